// Tests of the resource dialog: creation committed or taken back, the edit cycle, dates and names.
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/qt/worktime/resourceqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "tests/AppOmvariDiary/qt/resourceplan.h"
#include "tests/LibGui/qt/guitest.h"

#include <functional>

namespace {

using namespace ResourcePlanTest;

class ResourceDialog : public ResourcePlan
{
protected:
    // Runs the dialog on resource; answer acts on it.
    int run(Resource*& resource, std::function<void(ResourceQt*)> answer)
    {
        OvTest::answerModal([answer](QWidget* modal) {
            auto* dialog = qobject_cast<ResourceQt*>(modal);
            ASSERT_NE(dialog, nullptr);
            answer(dialog);
        });
        return ResourceQt::run(m_plan.get(), resource, nullptr);
    }
};

TEST_F(ResourceDialog, CancellingACreationLeavesNoResourceAndANullPointer)
{
    const int people = m_plan->getResourceCount();
    const std::vector<std::function<void(ResourceQt*)>> ways = {
        [](ResourceQt* d) { d->cancel_pressed(); },
        [](ResourceQt* d) { d->close(); }, // the window frame
        [](ResourceQt* d) { d->reject(); }, // Escape
    };
    for (const auto& way : ways) {
        Resource* resource = nullptr;
        EXPECT_EQ(run(resource,
                      [&way](ResourceQt* d) {
                          d->nameField()->setText(QStringLiteral("Temp"));
                          way(d);
                      }),
            OVErrC_ok);
        EXPECT_EQ(resource, nullptr);
        EXPECT_EQ(m_plan->getResourceCount(), people);
        EXPECT_EQ(m_plan->findResource("Temp"), nullptr);
    }
}

TEST_F(ResourceDialog, OkRecordsCreationTimeTypeOnlyWithoutWorkAndTheEdit)
{
    for (const bool hasWork : { true, false }) {
        SCOPED_TRACE(hasWork);
        if (!hasWork) {
            m_plan->findTimeType("Work")->setName("Labour");
            ASSERT_EQ(m_plan->commitTransaction("Rename"), OVErrC_ok);
        }
        const int first = transactionCount();
        Resource* resource = nullptr;
        EXPECT_EQ(run(resource,
                      [](ResourceQt* d) {
                          EXPECT_TRUE(d->startField()->text().isEmpty());
                          d->nameField()->setText(QStringLiteral("Ann"));
                          d->ok_pressed();
                      }),
            OVErrC_ok);
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(m_plan->findResource("Ann"), resource);
        EXPECT_TRUE(resource->getStartDate().isInfinite()) << "an empty date stays open";
        EXPECT_TRUE(resource->getEndDate().isInfinite());
        std::vector<std::string> expected { "Create Resource", "Edit Resource" };
        if (!hasWork)
            expected.insert(expected.begin() + 1, "Create Time Type");
        EXPECT_EQ(captionsSince(first), expected);
        ASSERT_EQ(m_plan->deleteResource(resource->getId()), OVErrC_ok);
    }
}

TEST_F(ResourceDialog, EditKeepsTypedNamesAndDatesAndCancelRestoresThem)
{
    Resource* zoe = addResource("Ann");
    zoe->setStartDate(march(2, 9));
    const std::string typed = "Zo\xc3\xab";
    Resource* edited = zoe;
    EXPECT_EQ(run(edited,
                  [](ResourceQt* d) {
                      // The full date-and-time form, with the year in full.
                      EXPECT_NE(d->startField()->text().indexOf(QStringLiteral("02/03/2026")), -1)
                          << d->startField()->text().toStdString();
                      EXPECT_TRUE(d->endField()->text().isEmpty());
                      d->nameField()->setText(QString::fromUtf8("Zo\xc3\xab"));
                      d->endField()->setText(QStringLiteral("31/12/26"));
                      d->ok_pressed();
                  }),
        OVErrC_ok);
    EXPECT_EQ(edited, zoe);
    EXPECT_EQ(zoe->getName(), typed);
    EXPECT_EQ(zoe->getStartDate(), march(2, 9));
    EXPECT_EQ(zoe->getEndDate(), OVDate(2026, 11, 30, 12, 0, 0, 0, 0));
    EXPECT_EQ(m_plan->getUndoText(), "Edit Resource");

    // Shown back as typed; a refused date keeps the dialog open, and Cancel
    // then drops everything typed.
    OvTest::DelayedHandlerCount shown;
    bool stayedOpen = false;
    EXPECT_EQ(run(edited,
                  [&stayedOpen](ResourceQt* d) {
                      EXPECT_EQ(d->nameField()->text(), QString::fromUtf8("Zo\xc3\xab"));
                      d->nameField()->setText(QStringLiteral("Other"));
                      d->startField()->setText(QStringLiteral("31/02/2027"));
                      d->ok_pressed();
                      stayedOpen = d->isVisible();
                      d->cancel_pressed();
                  }),
        OVErrC_ok);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(edited, zoe) << "an existing resource is kept after Cancel";
    EXPECT_EQ(zoe->getName(), typed);
    EXPECT_EQ(zoe->getStartDate(), march(2, 9));

    // Nothing stays locked: the next edit begins.
    EXPECT_EQ(run(edited, [](ResourceQt* d) { d->close(); }), OVErrC_ok);
    EXPECT_EQ(zoe->getName(), typed);
}

} // namespace
