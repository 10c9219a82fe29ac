// Message boxes: the answer of every way a box can end, the prompter, the
// question interface and the busy cursor.
#include "tests/LibGui/qt/guitest.h"

#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovprompterqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/kernel/ovsetcursorqt.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Omvari;
using OvTest::answerModal;

namespace {

// How the user ends the box.
using Action = std::function<void(QWidget*)>;

Action key(Qt::Key k)
{
    // The key is captured by value because the action runs later, after this function has
    // returned.
    return [k](QWidget* box) { QTest::keyClick(box, k); };
}

Action click(const char* button)
{
    // Captures the pointer and not a copy of the name, so callers must pass text that outlives the
    // action, such as a string literal.
    return [button](QWidget* box) {
        QTest::mouseClick(box->findChild<QPushButton*>(button), Qt::LeftButton);
    };
}

void closeWindow(QWidget* box)
{
    // Takes the path of the window frame, with no button involved.
    box->close();
}

std::string ask(const std::string (&specs)[4], const Action& action)
{
    // The action has to be set up first: showMessageBox does not return until the box has ended.
    answerModal(action);
    return showMessageBox(
        "Question", "Go on?", "", specs[0], specs[1], specs[2], specs[3], QIcon(), nullptr);
}

struct AnswerCase
{
    const char* name;
    std::string specs[4];
    Action action;
    // The whole spec comes back, flags included, and not the caption: "Stop#Default#Escape" is
    // answered in full, not as "Stop".
    std::string answer;
};

// Every way a box can end, with the answer callers compare.
std::vector<AnswerCase> answerTable()
{
    const std::string yes = msgBoxYes;
    const std::string no = msgBoxNo;
    // The closing rows show that the position of a button does not settle the answer. Alpha and
    // Beta give the first, "Alpha", while Ok and Plain give the second, "Plain". With yes, no and
    // cancel it is cancel, and four empty specs give an empty answer.
    return {
        { "information, Enter", { msgBoxOk, "", "", "" }, key(Qt::Key_Return), msgBoxOk },
        { "information, click", { msgBoxOk, "", "", "" }, click("button1"), msgBoxOk },
        { "information, Escape", { msgBoxOk, "", "", "" }, key(Qt::Key_Escape), msgBoxOk },
        { "information, close", { msgBoxOk, "", "", "" }, closeWindow, msgBoxOk },
        { "yes/no, Y", { yes, no, "", "" }, key(Qt::Key_Y), yes },
        { "yes/no, Enter", { yes, no, "", "" }, key(Qt::Key_Return), yes },
        { "yes/no, N", { yes, no, "", "" }, key(Qt::Key_N), no },
        { "yes/no, Escape", { yes, no, "", "" }, key(Qt::Key_Escape), no },
        { "yes/no, close", { yes, no, "", "" }, closeWindow, no },
        { "yes/no, click No", { yes, no, "", "" }, click("button2"), no },
        { "yes/no/cancel, close", { yes, no, msgBoxCancel, "" }, closeWindow, msgBoxCancel },
        { "two plain captions, close", { "Alpha", "Beta", "", "" }, closeWindow, "Alpha" },
        { "empty, Ok, plain, empty, close", { "", msgBoxOk, "Plain", "" }, closeWindow, "Plain" },
        { "four empty, close", { "", "", "", "" }, closeWindow, "" },
        { "Escape and Default in one, Enter", { "Go", "Stop#Default#Escape", "", "" },
            key(Qt::Key_Return), "Stop#Default#Escape" },
        { "Escape and Default in one, close", { "Go", "Stop#Default#Escape", "", "" }, closeWindow,
            "Stop#Default#Escape" },
        { "empty and unknown flags", { "Go##Nonsense#Shortcut:g#", "Stay", "", "" }, key(Qt::Key_G),
            "Go##Nonsense#Shortcut:g#" },
        { "Details, then close", { msgBoxOk, msgBoxDetails, "", "" },
            [](QWidget* box) {
                // This click opens the details and leaves the box up, so the close on the next
                // line is what ends it.
                QTest::mouseClick(box->findChild<QPushButton*>("button2"), Qt::LeftButton);
                box->close();
            },
            msgBoxDetails },
    };
}

TEST(MessageBox, AnswersBySpecForEveryWayOfEnding)
{
    // An EXPECT and not an ASSERT, so one wrong row does not hide the rows after it; the name
    // tells which one failed.
    for (const AnswerCase& c : answerTable())
        EXPECT_EQ(ask(c.specs, c.action), c.answer) << c.name;
}

TEST(TouchMessageBox, AnswersExactlyAsTheDesktopBox)
{
    // The scope covers the whole table, and showMessageBox picks the touch box by itself while it
    // lasts.
    OvTest::TouchModeScope touch;
    OvTest::TempParams params;
    for (const AnswerCase& c : answerTable()) {
        // Without this check the test would also pass if the desktop box had answered.
        bool touchBox = false;
        answerModal([&](QWidget* box) {
            // Asked before the action runs, because the action may end the box.
            touchBox = box->inherits("Omvari::OVMessageBoxMQt");
            c.action(box);
        });
        const std::string answer = showMessageBox("Question", "Go on?", "", c.specs[0], c.specs[1],
            c.specs[2], c.specs[3], QIcon(), nullptr);
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_TRUE(touchBox) << c.name;
    }
}

TEST(MessageBox, HiddenSpecsTakeNoButtonAndFlagsSetTheirButtons)
{
    // The first and last specs are empty, so Ok lands on button2 and the plain one on button3.
    OVMessageBoxQt box(
        "T", "Text", "", "", msgBoxOk, "Plain#Tooltip:Says so", "", QIcon(), nullptr);
    box.show();
    // isVisible() is true only if the parents are visible too, hence the show() before it.
    const auto shown = [&](const char* name) { return box.findChild<QWidget*>(name)->isVisible(); };
    EXPECT_FALSE(shown("button1group"));
    EXPECT_TRUE(shown("button2group"));
    EXPECT_TRUE(shown("button3group"));
    EXPECT_FALSE(shown("button4group"));
    auto* ok = box.findChild<QPushButton*>("button2");
    auto* plain = box.findChild<QPushButton*>("button3");
    EXPECT_EQ(ok->text(), "Ok");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(plain->toolTip(), "Says so");
    // button2 stands right of button3.
    EXPECT_GT(ok->mapTo(&box, QPoint()).x(), plain->mapTo(&box, QPoint()).x());
    // No button has been pressed yet: this is the answer a plain close would give, and it is not
    // the default button Ok.
    EXPECT_EQ(box.answer(), "Plain#Tooltip:Says so");

    // The flag here reads "x Tooltip:no". The word does not stand at its start, so it sets no
    // tooltip.
    OVMessageBoxQt late("T", "Text", "", "A#x Tooltip:no", "", "", "", QIcon(), nullptr);
    EXPECT_TRUE(late.findChild<QPushButton*>("button1")->toolTip().isEmpty());
}

TEST(MessageBox, DetailsButtonTogglesTheFieldAndKeepsTheBoxOpen)
{
    bool openAfterFirst = false;
    int shownHeightMin = 0;
    int shownHeightMax = 0;
    bool hiddenAfterSecond = false;
    // The box can be looked at only while it is open, so the lambda stores what it sees and the
    // checks follow after the call.
    answerModal([&](QWidget* box) {
        auto* details = box->findChild<QTextBrowser*>("detailsField");
        auto* button = box->findChild<QPushButton*>("button2");
        QTest::mouseClick(button, Qt::LeftButton);
        openAfterFirst = box->isVisible() && details->isVisible();
        shownHeightMin = details->minimumHeight();
        shownHeightMax = details->maximumHeight();
        // The second press has to hide the field again and still leave the box open.
        QTest::mouseClick(button, Qt::LeftButton);
        hiddenAfterSecond = box->isVisible() && !details->isVisible();
        box->close();
    });
    const std::string answer = showMessageBox(
        "Error", "It failed.", "At line 3", msgBoxOk, msgBoxDetails, "", "", QIcon(), nullptr);
    EXPECT_TRUE(openAfterFirst);
    EXPECT_EQ(shownHeightMin, 200);
    EXPECT_EQ(shownHeightMax, 300);
    EXPECT_TRUE(hiddenAfterSecond);
    EXPECT_EQ(answer, msgBoxDetails);
}

TEST(MessageBox, ShowInformationEndsOnEnter)
{
    // Stays false if no box ever came up, so the check below also proves that one did.
    bool asked = false;
    answerModal([&](QWidget* box) {
        asked = box->findChild<QPushButton*>("button1")->text() == "Ok";
        QTest::keyClick(box, Qt::Key_Return);
    });
    showInformation("Done", "Saved.", nullptr);
    EXPECT_TRUE(asked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(Prompter, AnswersTheKindOfTheButton)
{
    struct Case
    {
        int kinds[3];
        Action action;
        // The kind of the button and not its position: with kinds 4, 4 and 2 a click on the third
        // button answers 2.
        int answer;
    };
    // Closing follows the kinds as well: 0, 1, 4 answers 1, but 0, 1, 3 answers 3. The Default
    // flag is not part of the answer, so 1 | Default comes back as 1.
    const Case cases[] = {
        { { 0, 1, 4 }, click("button1"), 0 },
        { { 0, 1, 4 }, key(Qt::Key_Y), 0 },
        { { 0, 1, 4 }, key(Qt::Key_Return), 0 },
        { { 0, 1, 4 }, click("button2"), 1 },
        { { 0, 1, 4 }, key(Qt::Key_N), 1 },
        { { 0, 1, 4 }, key(Qt::Key_Escape), 1 },
        { { 0, 1, 4 }, closeWindow, 1 },
        { { 2, 3, 4 }, click("button1"), 2 },
        { { 2, 3, 4 }, key(Qt::Key_Escape), 3 },
        { { 2, 3, 4 }, closeWindow, 3 },
        { { 0, 1, 3 }, closeWindow, 3 },
        { { 4, 4, 4 }, closeWindow, 4 },
        { { 4, 4, 2 }, closeWindow, 4 },
        { { 4, 4, 2 }, click("button3"), 2 },
        // No made the default: Enter and Escape answer No; Yes only when pressed.
        { { 0, 1 | OVPrompter::Default, 4 }, key(Qt::Key_Return), 1 },
        { { 0, 1 | OVPrompter::Default, 4 }, key(Qt::Key_Escape), 1 },
        { { 0, 1 | OVPrompter::Default, 4 }, closeWindow, 1 },
        { { 0, 1 | OVPrompter::Default, 4 },
            [](QWidget* box) {
                // If Y still counted here the answer would be 0. The expected 1 comes from the
                // close that follows.
                QTest::keyClick(box, Qt::Key_Y);
                box->close();
            },
            1 },
        { { 0, 1 | OVPrompter::Default, 4 }, click("button1"), 0 },
    };
    // One prompter serves all the cases, so an answer must not carry over from one prompt to the
    // next.
    OVPrompterQt prompter(nullptr);
    for (const Case& c : cases) {
        answerModal(c.action);
        EXPECT_EQ(prompter.prompt("Q", "Sure?", c.kinds[0], c.kinds[1], c.kinds[2]), c.answer)
            << c.kinds[0] << c.kinds[1] << c.kinds[2];
    }
}

// Types k with mods into the widget of the box that has the keyboard focus,
// as a user's typing reaches it.
void type(QWidget* box, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The focus may lie outside the box or nowhere at all; the key then goes to the box itself.
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused && box->isAncestorOf(focused) ? focused : box, Qt::Key(k), mods);
}

// A question whose Yes starts programs or trusts scripts defaults to No:
// Enter, Escape, Space and the frame answer No, and no key, alone or with
// any modifier, says Yes; only a press of the button does.
TEST(Prompter, AQuestionThatDefaultsToNoTakesNoKeyForYes)
{
    OvTest::TempParams params;
    OVPrompterQt prompter(nullptr);
    // Hides the ask() above within this test and puts the same question each time, with No as the
    // default.
    const auto ask = [&prompter](const Action& action) {
        answerModal(action);
        return prompter.prompt("Run Commands", "Run them?", OVPrompter::Yes,
            OVPrompter::No | OVPrompter::Default, OVPrompter::NoChoice);
    };
    for (const bool touch : { false, true }) {
        SCOPED_TRACE(touch ? "touch" : "desktop");
        // Held by pointer so that touch mode can be switched on for the second round only and
        // still last until that round ends.
        std::unique_ptr<OvTest::TouchModeScope> touchMode;
        if (touch)
            touchMode = std::make_unique<OvTest::TouchModeScope>();
        for (const int k : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space }) {
            // If the key left the box open, the lambda closes it, and that answers No too. Only
            // this flag tells the two apart.
            bool open = false;
            EXPECT_EQ(ask([k, &open](QWidget* box) {
                type(box, k);
                open = box->isVisible();
                if (open)
                    box->close();
            }),
                OVPrompter::No)
                << k;
            EXPECT_FALSE(open) << k;
        }
        EXPECT_EQ(ask(closeWindow), OVPrompter::No);
        EXPECT_EQ(ask(click("button1")), OVPrompter::Yes);
        // Every printable key and function key, alone and with each
        // modifier, on one box, which none of them may end.
        bool stillOpen = false;
        // The close at the end gives No in either case, so stillOpen carries the real result of
        // the key presses.
        EXPECT_EQ(ask([&stillOpen](QWidget* box) {
            const int modifiers[] = { Qt::NoModifier, Qt::ShiftModifier, Qt::AltModifier,
                Qt::ControlModifier, Qt::MetaModifier, Qt::AltModifier | Qt::ShiftModifier };
            for (const int mods : modifiers) {
                // The range begins right after Space, which does end the box with No and is tested
                // above.
                for (int k = Qt::Key_Exclam; k <= Qt::Key_AsciiTilde; ++k) {
                    // N is No's own key; Qt has no keys of lower-case letters.
                    if (k != Qt::Key_N && (k < 'a' || k > 'z'))
                        type(box, k, Qt::KeyboardModifiers(mods));
                }
                for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
                    type(box, k, Qt::KeyboardModifiers(mods));
            }
            // Has to be read before the close on the next line.
            stillOpen = box->isVisible();
            box->close();
        }),
            OVPrompter::No);
        EXPECT_TRUE(stillOpen);
    }
}

TEST(Prompter, YesNoShowsYesAtTheRightAndNoThirdButton)
{
    OVPrompterQt prompter(nullptr);
    bool laidOut = false;
    answerModal([&](QWidget* box) {
        auto* yes = box->findChild<QPushButton*>("button1");
        auto* no = box->findChild<QPushButton*>("button2");
        // Yes is button1 and yet stands to the right of button2. Kind 4 in the third place leaves
        // that group hidden.
        laidOut = yes->text() == "Yes" && no->text() == "No"
            && yes->mapTo(box, QPoint()).x() > no->mapTo(box, QPoint()).x()
            && !box->findChild<QWidget*>("button3group")->isVisible();
        box->close();
    });
    prompter.prompt("Q", "Sure?", 0, 1, 4);
    EXPECT_TRUE(laidOut);
}

TEST(BusyCursor, ScopesRestoreInOrder)
{
    const auto shape = [] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        // -1 stands for no override cursor at all, which the test expects both before the first
        // scope and after the last.
        return cursor ? int(cursor->shape()) : -1;
    };
    EXPECT_EQ(shape(), -1);
    {
        OVSetCursorQt wait(Qt::WaitCursor);
        EXPECT_EQ(shape(), Qt::WaitCursor);
        {
            OVSetCursorQt arrow(Qt::ArrowCursor);
            EXPECT_EQ(shape(), Qt::ArrowCursor);
        }
        // Leaving the inner scope brings back the cursor of the outer one and does not clear the
        // override altogether.
        EXPECT_EQ(shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(shape(), -1);
}

// Answers every question at once, as a test sets it up.
class AnsweringQuestions : public OVQuestionsQt
{
public:
    std::string messageBox(const std::string& title, const OVQuestionText&, const std::string&,
        const std::string&, const std::string& spec2, const std::string&, const std::string&,
        const QIcon&, QWidget*) override
    {
        // Keeps the title, so a test can check which questions were asked and in what order.
        asked.push_back(title);
        // The second spec is the answer whatever the question, so a yes/no question is answered
        // with No.
        return spec2;
    }
    QString openFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        // File questions go into the same list as the message boxes, which keeps the order across
        // both kinds.
        asked.push_back(caption.toStdString());
        return QStringLiteral("/tmp/plan.ovd");
    }
    std::vector<std::string> asked;
};

TEST(Questions, AnInstalledAnswererAnswersWithoutAnyWindow)
{
    AnsweringQuestions answers;
    // The answerer is a local object installed by pointer, so it has to be taken out again before
    // this test ends.
    OVQuestionsQt::install(&answers);
    bool windowShown = false;
    // The timer fires only once events are processed. A modal box would do that in its own loop,
    // and the timer would then find it; otherwise processEvents below runs it with no box in
    // sight.
    QTimer::singleShot(0, [&] { windowShown = QApplication::activeModalWidget() != nullptr; });
    EXPECT_EQ(askQuestion("Delete?", "Delete it?", msgBoxYes, msgBoxNo, nullptr), msgBoxNo);
    EXPECT_EQ(OVQuestionsQt::instance()->openFileName(nullptr, "Open Plan", "", "*.ovd"),
        "/tmp/plan.ovd");
    OVPrompterQt prompter(nullptr);
    // The prompter asks through the installed answerer as well: the second spec belongs to kind 1,
    // and so 1 comes back.
    EXPECT_EQ(prompter.prompt("Sure?", "", 0, 1, 4), 1);
    QCoreApplication::processEvents();
    // Done before the checks, so that later tests get the ordinary questions back.
    OVQuestionsQt::install(nullptr);
    EXPECT_FALSE(windowShown);
    // The timer looks for a modal window only; this loop also catches windows that are not modal.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible()) << widget->metaObject()->className();
    EXPECT_EQ(answers.asked, (std::vector<std::string> { "Delete?", "Open Plan", "Sure?" }));
}

} // namespace
