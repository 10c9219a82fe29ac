// Tests of the first-run welcome: the owner's name it shows and takes, the texts of both kinds and
// the tutorial page it asks for.
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/window/welcomeqt.h"
#include "LibCore/help/ovhelp.h"
#include "LibCore/help/ovhelpviewer.h"
#include "tests/AppOmvariDiary/qt/taskdialogfixture.h"
#include "tests/common/viewerrecorder.h"

#include <QLabel>
#include <QTextBrowser>

#include <functional>
#include <vector>

namespace {

using namespace TaskDialogTest;

using OvTest::ViewerRecorder;

bool endsWith(const std::string& text, const std::string& end)
{
    // The length is compared first, as the sizes are unsigned and their difference would wrap
    // around for a text shorter than the ending.
    return text.size() >= end.size()
        && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Types the text key by key, as the user does; also letters that no key
// names, as a keyboard layout gives them.
void typeName(QLineEdit* field, const char* text)
{
    field->setFocus();
    field->clear();
    // The field inserts the text an event carries, not its key code, so Qt::Key_A serves for every
    // letter, "ü" included. The loop goes by QChar, so a character outside the basic plane would
    // be sent as two halves.
    for (const QChar letter : QString::fromUtf8(text))
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_A, QString(letter), Qt::NoModifier);
}

// The kind, diary or project, is a static setting of Diary that outlives a test. It is saved
// before each test and put back afterwards, so a test may switch it freely.
class Welcome : public TaskDialogFixture
{
protected:
    void SetUp() override
    {
        TaskDialogFixture::SetUp();
        m_kind = Diary::isProject();
    }
    void TearDown() override
    {
        Diary::setProject(m_kind);
        TaskDialogFixture::TearDown();
    }

    // The owner is the plan's first resource, so the plan needs at least one.
    Resource* owner() const { return m_plan->getResourceAt(0); }

    // Runs the welcome on plan, answered by answer once it shows.
    static void run(Diary* plan, const std::function<void(WelcomeQt*)>& answer)
    {
        // Set up before run, which blocks until the window closes; that is also why capturing
        // answer by reference is sound.
        OvTest::answerModal([&](QWidget* window) {
            auto* dialog = qobject_cast<WelcomeQt*>(window);
            ASSERT_NE(dialog, nullptr);
            answer(dialog);
        });
        EXPECT_EQ(WelcomeQt::run(plan, nullptr), OVErrC_ok);
    }

    static void press(WelcomeQt* dialog, const char* text)
    {
        QPushButton* button = buttonOf(dialog, text);
        ASSERT_NE(button, nullptr) << text;
        // Sends the press without a release, so the welcome's buttons have to act on the press
        // itself.
        QTest::mousePress(button, Qt::LeftButton);
    }

    bool m_kind = true;
};

TEST_F(Welcome, TheOwnerIsRenamedOnlyByANameTheUserGave)
{
    // The name "Default" counts as not yet given: the field opens empty for it, and a blank answer
    // leaves it alone. Start takes a typed name, while Escape and the frame discard it.
    const struct
    {
        const char* first; // the first resource's name before
        const char* shown; // the field as it opens
        const char* typed; // typed into the field; null when untouched
        const char* close; // "Start", "Escape" or "frame"
        const char* after; // the first resource's name after
    } cases[] = {
        { "Default", "", "Anna Müller", "Start", "Anna Müller" },
        { "Default", "", nullptr, "Start", "Default" },
        { "Default", "", "", "Start", "Default" },
        { "Default", "", "   ", "Start", "Default" },
        { "Bob", "Bob", nullptr, "Start", "Bob" },
        { "Bob", "Bob", "Robert", "Start", "Robert" },
        { "Default", "", "Anna", "Escape", "Default" },
        { "Default", "", "Anna", "frame", "Default" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            std::string(c.first) + " / " + (c.typed ? c.typed : "untouched") + " / " + c.close);
        // The rows share one plan, so the name is set afresh in each. The change count is read
        // after this, or the reset itself would pass for a change made by the welcome.
        owner()->setName(c.first);
        const int count = m_plan->getLastChangeCount();
        run(m_plan.get(), [&c](WelcomeQt* dialog) {
            EXPECT_EQ(dialog->nameField()->text(), QString::fromUtf8(c.shown));
            // Null means the field is not touched at all, while an empty string means it is edited
            // and then emptied, here by typing "x" and deleting it.
            if (c.typed) {
                typeName(dialog->nameField(), c.typed);
                if (!*c.typed) {
                    // Edited, and left empty.
                    QTest::keyClicks(dialog->nameField(), "x");
                    QTest::keyClick(dialog->nameField(), Qt::Key_Backspace);
                }
            }
            if (std::string(c.close) == "Escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (std::string(c.close) == "frame")
                dialog->close();
            else
                press(dialog, c.close);
        });
        EXPECT_EQ(owner()->getName(), c.after);
        // A new name is stamped on the resource, so that the next save writes it.
        EXPECT_EQ(m_plan->hasChangedSince(count), std::string(c.after) != c.first);
    }
}

// With no resource there is no owner to show or rename: the field opens empty, and a typed name
// must neither create a resource nor fail the run.
TEST_F(Welcome, APlanWithoutResourcesChangesNothing)
{
    Diary empty;
    ViewerRecorder viewers;
    for (const char* button : { "Start", "Tutorial" }) {
        run(&empty, [button](WelcomeQt* dialog) {
            EXPECT_EQ(dialog->nameField()->text(), "");
            typeInto(dialog->nameField(), "Anna");
            press(dialog, button);
        });
        EXPECT_EQ(empty.getResourceCount(), 0);
    }
    // The recorder spans both runs, so the single page comes from "Tutorial"; "Start" opens none.
    EXPECT_EQ(viewers.pages.size(), 1u);
}

TEST_F(Welcome, TextsPictureAndTutorialFollowTheKind)
{
    const struct
    {
        bool project;
        const char* heading;
        const char* page;
    } kinds[] = {
        { false, "Welcome to Omvari Diary.", "diary_intro.html" },
        { true, "Welcome to Omvari Project.", "project_intro.html" },
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.page);
        // Set before the dialog is built, since its texts and its tutorial page depend on the
        // kind.
        Diary::setProject(kind.project);
        ViewerRecorder viewers;
        run(m_plan.get(), [&kind](WelcomeQt* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Welcome");
            const QString text = dialog->welcomeLabel()->toPlainText();
            EXPECT_TRUE(text.contains(kind.heading)) << text.toStdString();
            // Only the capitalised name changes with the kind.
            EXPECT_TRUE(text.contains("we have filled the diary with some sample data"));
            EXPECT_TRUE(text.contains("To view the details of a diary entry"));
            EXPECT_TRUE(text.contains("press Start to go straight to the app."));
            EXPECT_FALSE(dialog->iconLabel()->pixmap(Qt::ReturnByValue).isNull());
            EXPECT_EQ(dialog->iconLabel()->pixmap(Qt::ReturnByValue).size(), QSize(128, 128));
            // A search from the end limited to position 0 gives 0 only if the tool tip begins with
            // this text, so whatever follows it is left open.
            EXPECT_EQ(buttonOf(dialog, "Start")
                          ->toolTip()
                          .toStdString()
                          .rfind("Start the application.", 0),
                0u);
            EXPECT_EQ(buttonOf(dialog, "Tutorial")
                          ->toolTip()
                          .toStdString()
                          .rfind("Start the tutorial.", 0),
                0u);
            typeInto(dialog->nameField(), "Anna");
            press(dialog, "Tutorial");
        });
        ASSERT_EQ(viewers.pages.size(), 1u);
        EXPECT_TRUE(endsWith(viewers.pages[0], kind.page)) << viewers.pages[0];
        // Leaving by "Tutorial" takes the typed name just as "Start" does.
        EXPECT_EQ(owner()->getName(), "Anna");
        // Put back so that the second kind has to rename the owner again; otherwise "Anna" from
        // the first pass would satisfy the check.
        owner()->setName("Default");
    }
}

} // namespace
