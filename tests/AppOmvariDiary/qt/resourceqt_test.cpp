// Tests of the resource dialog: creation committed or taken back, the edit cycle, dates and names.
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/qt/worktime/resourceqt.h"
#include "LibDate/date/ovdateslot.h"
#include "LibGui/qt/app/overrhandlerqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "tests/AppOmvariDiary/dateformatcases.h"
#include "tests/AppOmvariDiary/qt/resourceplan.h"
#include "tests/LibGui/qt/guitest.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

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

// Adding a person is one step, which one Undo takes back whole; a plan without the time type
// "Work" gets it in a step before.
TEST_F(ResourceDialog, OkRecordsTheTimeTypeOnlyWithoutWorkAndThePersonAsOneStep)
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
        std::vector<std::string> expected { "Create Resource" };
        if (!hasWork)
            expected.insert(expected.begin(), "Create Time Type");
        EXPECT_EQ(captionsSince(first), expected);
        const int people = m_plan->getResourceCount();
        ASSERT_EQ(m_plan->undo(), OVErrC_ok);
        EXPECT_EQ(m_plan->findResource("Ann"), nullptr);
        EXPECT_EQ(m_plan->getResourceCount(), people - 1);
    }
}

// Each person with the names of their calendar's day types, and the plan's own calendar.
std::vector<std::string> calendars(const Diary& plan)
{
    const auto named = [](const std::string& owner, const ResourceCalendar& calendar) {
        std::string line = owner + (calendar.isDefaultCreated() ? ":" : " (not set up):");
        for (int i = 0; i < calendar.getDayTypeCount(); ++i)
            line += " " + calendar.getDayType(i)->getName();
        return line;
    };
    std::vector<std::string> out { named("plan", *plan.getCalendar()) };
    for (int i = 0; i < plan.getResourceCount(); ++i)
        out.push_back(
            named(plan.getResourceAt(i)->getName(), plan.getResourceAt(i)->getCalendar()));
    return out;
}

// Undo and redo, in any run, reach only plans the user saw: the day types that the new plan gave
// its first person and that adding a person gave them stay with the people.
TEST_F(ResourceDialog, UndoAndRedoKeepTheDayTypesThatAddingAPersonMade)
{
    const std::vector<std::string> before = calendars(*m_plan);
    ASSERT_NE(before.back().find("On Leave"), std::string::npos) << before.back();
    Resource* bo = nullptr;
    ASSERT_EQ(run(bo,
                  [](ResourceQt* d) {
                      d->nameField()->setText(QStringLiteral("Bo"));
                      d->ok_pressed();
                  }),
        OVErrC_ok);
    const std::vector<std::string> added = calendars(*m_plan);
    ASSERT_EQ(added.size(), before.size() + 1);
    for (std::size_t i = 1; i < added.size(); ++i)
        EXPECT_NE(added[i].find("On Leave"), std::string::npos) << added[i];

    // Adding the person is one step; whatever an undo reaches, nobody is in the plan without
    // the day types that adding gave them.
    std::vector<std::string> created = added;
    ASSERT_EQ(created.back().rfind("Bo:", 0), 0u);
    created.back().erase(0, 2);
    const auto undoOne = [&] {
        ASSERT_EQ(m_plan->undo(), OVErrC_ok);
        const std::vector<std::string> now = calendars(*m_plan);
        EXPECT_TRUE(now == before || now == created) << ::testing::PrintToString(now);
    };
    for (int step = 0; step < 10; ++step) {
        SCOPED_TRACE(step);
        undoOne();
        ASSERT_EQ(m_plan->redo(), OVErrC_ok);
        EXPECT_EQ(calendars(*m_plan), added);
    }
    undoOne();
    EXPECT_EQ(calendars(*m_plan), before);
    EXPECT_EQ(m_plan->findResource("Bo"), nullptr);
    for (int step = 0; step < 10; ++step)
        ASSERT_EQ(m_plan->undo(), OVErrC_ok);
    for (int step = 0; step < 10; ++step)
        ASSERT_EQ(m_plan->redo(), OVErrC_ok);
    EXPECT_EQ(calendars(*m_plan), added);
    EXPECT_NE(m_plan->findResource("Bo"), nullptr);
}

// A name copied as a whole line is pasted without its line break, as every one-line field
// takes a paste: no two-line row of people.
TEST_F(ResourceDialog, APastedNameDropsItsTrailingLineBreak)
{
    int round = 0;
    for (const char* lineBreak : { "\n", "\r\n", "\r" }) {
        const QString name = QStringLiteral("Ann Lee %1").arg(++round);
        Resource* person = addResource("Person " + std::to_string(round));
        QApplication::clipboard()->setText(name + QLatin1String(lineBreak));
        Resource* edited = person;
        EXPECT_EQ(run(edited,
                      [&name](ResourceQt* d) {
                          d->nameField()->setFocus(Qt::TabFocusReason);
                          d->nameField()->selectAll();
                          QTest::keyClick(d->nameField(), Qt::Key_V, Qt::ControlModifier);
                          EXPECT_EQ(d->nameField()->text(), name);
                          d->ok_pressed();
                      }),
            OVErrC_ok);
        EXPECT_EQ(person->getName(), name.toStdString());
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

// A long paste refused as a date is quoted in the error box by its head and how much more
// follows, as every field's reason quotes it, so that the box stays readable.
TEST_F(ResourceDialog, ARefusedLongDateIsQuotedByItsHead)
{
    Resource* zoe = addResource("Zoe");
    const OVDate started = zoe->getStartDate();
    // The program's error box, as the application installs it.
    auto* errorBox = new OVErrHandlerQt();
    OVError::instance()->addHandler(errorBox);
    const std::string pasted = "12/03/2026 " + std::string(4989, '7');
    ASSERT_EQ(pasted.size(), 5000u);
    std::string title;
    std::string shown; // the message as the box shows it
    bool stayedOpen = false;
    EXPECT_EQ(
        run(zoe,
            [&](ResourceQt* d) {
                d->startField()->setText(QString::fromStdString(pasted));
                OvTest::answerModal([&](QWidget* box) {
                    title = box->windowTitle().toStdString();
                    if (const auto* message = box->findChild<OVWrappedTextQt*>("messageField"))
                        shown = message->text().toStdString();
                    box->close();
                });
                d->ok_pressed();
                stayedOpen = d->isVisible();
                d->cancel_pressed();
            }),
        OVErrC_ok);
    OVError::instance()->removeHandler(errorBox);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(title, "Warning");
    EXPECT_NE(shown.find("The Start Date \"12/03/2026 777"), std::string::npos) << shown;
    EXPECT_NE(shown.find("more characters)"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(pasted), std::string::npos);
    EXPECT_LT(shown.size(), 400u) << shown;
    EXPECT_EQ(zoe->getStartDate(), started);
}

// A person's dates go back as they were when only the name is changed, under every Date Format,
// whatever their shown text would read back as: "mmm dd, yyyy" shows the year 99 where a day
// is read.
TEST_F(ResourceDialog, DatesNotEditedKeepTheirDayUnderEveryDateFormat)
{
    const OVDateSlot kept[]
        = { OVDateSlot(OVDate(2040, 0, 6, 12, 0, 0, 0, 0), OVDate(2040, 0, 8, 17, 30, 0, 0, 0)),
              OVDateSlot(OVDate(99, 6, 3, 12, 0, 0, 0, 0), OVDate(99, 6, 5, 12, 0, 0, 0, 0)) };
    Resource* person = addResource("Ann");
    OvDateFormatTest::forEachDateFormat([&] {
        for (const OVDateSlot& dates : kept) {
            person->setStartDate(dates.getStart());
            person->setEndDate(dates.getEnd());
            ASSERT_EQ(m_plan->commitTransaction("Dates"), OVErrC_ok);
            const std::string name = "Ann " + std::to_string(dates.getStart().getYear());
            Resource* edited = person;
            EXPECT_EQ(run(edited,
                          [&name](ResourceQt* d) {
                              d->nameField()->setText(QString::fromStdString(name));
                              d->ok_pressed();
                              const bool refused = d->isVisible();
                              if (refused)
                                  d->cancel_pressed();
                              EXPECT_FALSE(refused) << d->startField()->text().toStdString();
                          }),
                OVErrC_ok);
            EXPECT_EQ(person->getName(), name);
            EXPECT_EQ(person->getStartDate(), dates.getStart())
                << person->getStartDate().format("%d %B %Y");
            EXPECT_EQ(person->getEndDate(), dates.getEnd())
                << person->getEndDate().format("%d %B %Y");
        }
    });
}

} // namespace
