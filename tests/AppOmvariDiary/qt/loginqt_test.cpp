// Tests of the current-user choice: when it asks at all, the order it lists the resources in, and
// the id it answers.
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/window/loginqt.h"
#include "tests/AppOmvariDiary/qt/taskdialogfixture.h"

#include <QComboBox>

#include <functional>

namespace {

using namespace TaskDialogTest;

// Drives the modal login dialog over the fixture's plan and checks the id that comes back. Tests
// that need a choice first call zoeAndAdam, which leaves two resources and records their ids. They
// then call run, which queues an answer for the modal before opening it. Inside that answer, pick
// and press act on the dialog's own widgets.
class Login : public TaskDialogFixture
{
protected:
    int addResource(const std::string& name)
    {
        auto* resource = new Resource();
        resource->setName(name);
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value.
        EXPECT_EQ(m_plan->addObject(resource, m_plan.get(), "R", "", -1, ""), OVErrC_ok);
        return resource->getId();
    }

    // The plan's own first resource renamed Zoe, then Adam added after her.
    void zoeAndAdam()
    {
        m_plan->getResourceAt(0)->setName("Zoe");
        zoe = m_plan->getResourceAt(0)->getId();
        adam = addResource("Adam");
    }

    static QStringList shown(const QComboBox* combo)
    {
        QStringList names;
        for (int i = 0; i < combo->count(); ++i)
            names << combo->itemText(i);
        return names;
    }

    // Runs the choice for currentUser, answered by answer once it shows.
    int run(int currentUser, const std::function<void(LoginQt*)>& answer)
    {
        // Queued before LoginQt::run, which blocks while the dialog is open.
        OvTest::answerModal([&](QWidget* window) {
            auto* dialog = qobject_cast<LoginQt*>(window);
            // A failure leaves only this lambda, so answer never receives a null dialog.
            ASSERT_NE(dialog, nullptr);
            answer(dialog);
        });
        return LoginQt::run(m_plan.get(), currentUser, nullptr);
    }

    // The name must be in the list: findText gives -1 for an unknown one, which would clear the
    // selection.
    static void pick(LoginQt* dialog, const QString& name)
    {
        // As the user picks: the combo's own signal reaches the dialog.
        dialog->resourceCombo()->setCurrentIndex(dialog->resourceCombo()->findText(name));
    }
    static void press(LoginQt* dialog, const char* text)
    {
        QTest::mousePress(buttonOf(dialog, text), Qt::LeftButton);
    }

    // Both ids stay -1 until zoeAndAdam sets them.
    int zoe = -1;
    int adam = -1;
};

TEST_F(Login, NothingToChooseShowsNothing)
{
    // A modal would block here: the run must answer at once.
    const int only = m_plan->getResourceAt(0)->getId();
    EXPECT_EQ(LoginQt::run(m_plan.get(), -1, nullptr), only);
    // An id that no resource has still yields the single resource.
    EXPECT_EQ(LoginQt::run(m_plan.get(), only + 100, nullptr), only);

    Diary empty;
    EXPECT_EQ(empty.getResourceCount(), 0);
    // With no resources the answer is -1, not the 7 passed in.
    EXPECT_EQ(LoginQt::run(&empty, 7, nullptr), -1);
}

TEST_F(Login, ListsByNameAndOpensOnTheFirstResourceOfThePlan)
{
    zoeAndAdam();
    // No user is given, so the dialog opens on Zoe, first in the plan though second in the sorted
    // list.
    const int chosen = run(-1, [this](LoginQt* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Omvari Project Login");
        EXPECT_EQ(shown(dialog->resourceCombo()), QStringList({ "Adam", "Zoe" }));
        EXPECT_EQ(dialog->resourceCombo()->currentText(), "Zoe");
        EXPECT_EQ(dialog->resourceCombo()->currentData(Qt::UserRole).toInt(), zoe);
        press(dialog, "Ok");
    });
    EXPECT_EQ(chosen, zoe);
}

TEST_F(Login, OkAnswersThePickAndCancelTheGivenUser)
{
    zoeAndAdam();
    // Built after zoeAndAdam, since the rows copy the ids. Adam is picked in each row, so the
    // Cancel rows show that the pick is dropped, even when the given user is -1.
    const struct
    {
        const char* button;
        int given;
        int expected;
    } cases[] = {
        { "Ok", zoe, adam },
        { "Cancel", zoe, zoe },
        { "Cancel", -1, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " from " + std::to_string(c.given));
        EXPECT_EQ(run(c.given,
                      [&c](LoginQt* dialog) {
                          pick(dialog, "Adam");
                          press(dialog, c.button);
                      }),
            c.expected);
    }

    // Opening on the given user, and the keys of the two buttons.
    EXPECT_EQ(run(adam,
                  [](LoginQt* dialog) {
                      EXPECT_EQ(dialog->resourceCombo()->currentText(), "Adam");
                      pick(dialog, "Zoe");
                      QTest::keyClick(dialog, Qt::Key_Return, Qt::ControlModifier);
                  }),
        zoe);
    // Escape discards the pick of Zoe and returns adam.
    EXPECT_EQ(run(adam,
                  [](LoginQt* dialog) {
                      pick(dialog, "Zoe");
                      QTest::keyClick(dialog, Qt::Key_Escape);
                  }),
        adam);
}

TEST_F(Login, AUserWhoIsNoResourceGetsTheResourceShown)
{
    zoeAndAdam();
    // The sum matches neither id. With two resources the dialog does show, and Ok returns Zoe's id
    // instead of the unknown one.
    EXPECT_EQ(run(adam + zoe + 50,
                  [](LoginQt* dialog) {
                      EXPECT_EQ(dialog->resourceCombo()->currentText(), "Zoe");
                      press(dialog, "Ok");
                  }),
        zoe);
}

TEST_F(Login, NamesShowAsTypedAndSortWithoutLetterCase)
{
    zoeAndAdam();
    addResource("Müller");
    addResource("bert");
    run(-1, [](LoginQt* dialog) {
        // A case-sensitive order would put "bert" last, after "Zoe".
        EXPECT_EQ(shown(dialog->resourceCombo()), QStringList({ "Adam", "bert", "Müller", "Zoe" }));
        press(dialog, "Cancel");
    });
}

} // namespace
