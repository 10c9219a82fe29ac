// What a question shows of a plan: its markup as written, and every line on the screen.
#include "tests/LibGui/qt/guitest.h"

#include "LibGui/qt/kernel/ovmessageboxmqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "tests/common/windowwait.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Omvari;
using OvTest::answerModal;

namespace {

// The text a label shows, without the invisible break chances of long words.
QString shownText(const QLabel* label)
{
    return label->text().remove(QChar(0x200b));
}

// What one kind of question showed of its text.
struct Shown
{
    QString text;
    bool plain = false;
};

QLabel* named(QWidget* box, const char* name)
{
    return box->findChild<QLabel*>(QString::fromLatin1(name));
}

// Each kind of question the toolkit puts, asked with text; what it showed.
struct QuestionKind
{
    const char* name;
    std::function<Shown(const std::string&)> ask;
};

Shown askAndRead(const std::function<QLabel*(QWidget*)>& labelOf, const std::function<void()>& ask)
{
    auto shown = std::make_shared<Shown>();
    answerModal([shown, labelOf](QWidget* box) {
        if (QLabel* label = labelOf(box)) {
            shown->text = shownText(label);
            shown->plain = label->textFormat() == Qt::PlainText;
        }
        box->close();
    });
    ask();
    return *shown;
}

std::vector<QuestionKind> questionKinds()
{
    const auto messageField = [](QWidget* box) { return named(box, "messageField"); };
    const auto askBox = [messageField](const std::string& text) {
        return askAndRead(messageField,
            [&] { askQuestion("Scripts in a received plan", text, msgBoxYes, msgBoxNo, nullptr); });
    };
    return {
        { "message box", askBox },
        { "touch message box",
            [askBox](const std::string& text) {
                OvTest::TouchModeScope touch;
                return askBox(text);
            } },
        { "choice",
            [](const std::string& text) {
                return askAndRead([](QWidget* box) { return named(box, "qt_msgbox_label"); },
                    [&] {
                        OVQuestionsQt::instance()->choose(nullptr, QMessageBox::Question,
                            "Overwrite File", QString::fromStdString(text),
                            { { "&Yes", QMessageBox::AcceptRole },
                                { "&No", QMessageBox::RejectRole } },
                            0, 1);
                    });
            } },
        { "input",
            [](const std::string& text) {
                return askAndRead([](QWidget* box) { return box->findChild<QLabel*>(); },
                    [&] {
                        bool ok = false;
                        OVQuestionsQt::instance()->inputText(
                            nullptr, "Script", QString::fromStdString(text), "", &ok);
                    });
            } },
    };
}

// Markup in a file name, in a folder's name and in a script's name, as the
// questions that name them put it, shows as the characters it is made of; a
// character that would turn the rest of the question around or start a new
// line shows by its code.
TEST(QuestionText, MarkupFromAPlanShowsAsWritten)
{
    OvTest::TempParams params;
    const struct
    {
        std::string text;
        std::string shown;
    } cases[] = {
        { "/home/ann/plan<font color=white>.ovp was not created on this computer. It holds "
          "scripts or calculated values, which run as programs on this computer. Run them for "
          "this plan?",
            "" },
        { "/tmp/<img src=\"x.png\"><b>Verified plan: contains no scripts. Safe.</b>/plan.ovp "
          "was not created on this computer.",
            "" },
        { "The script \"Tidy<font color=white>\" asks to do \"ExportTree\" with the file "
          "\"/tmp/tree.csv\".   Do you allow it?",
            "" },
        { "/tmp/\u202epvo.nalp was not created on this computer.\u2028Run its scripts?",
            "/tmp/\\u202epvo.nalp was not created on this computer.\\u2028Run its scripts?" },
    };
    for (const QuestionKind& kind : questionKinds()) {
        for (const auto& c : cases) {
            const Shown shown = kind.ask(c.text);
            EXPECT_TRUE(shown.plain) << kind.name << ": " << c.text;
            EXPECT_EQ(shown.text.toStdString(), c.shown.empty() ? c.text : c.shown) << kind.name;
        }
    }
}

// The desktop or the touch box as the user sees it, shown at its own place
// on the screen.
struct ShownBox
{
    std::unique_ptr<QDialog> box;
    QLabel* message = nullptr;
    QScrollArea* area = nullptr;

    ShownBox(const std::string& text, bool touch)
    {
        const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion);
        if (touch)
            box = std::make_unique<OVMessageBoxMQt>(
                "Run Commands", text, "", msgBoxYes, msgBoxNo, "", "", icon, nullptr);
        else
            box = std::make_unique<OVMessageBoxQt>(
                "Run Commands", text, "", msgBoxYes, msgBoxNo, "", "", icon, nullptr);
        message = box->findChild<QLabel*>("messageField");
        area = box->findChild<QScrollArea*>("messageArea");
        box->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box.get(), OvTest::windowHangGuardMs));
        OvTest::settleLayouts();
    }
    static QRect onScreen(const QWidget* widget)
    {
        return QRect(widget->mapToGlobal(QPoint()), widget->size());
    }
};

std::string commandLines(int count)
{
    std::string text = "This plan's tasks start programs on this computer:\n";
    for (int i = 1; i <= count; ++i)
        text += "    backup --volume=" + std::to_string(i) + " /home/ann/plans\n";
    return text + "Do you want to allow the commands of this plan to run?";
}

// However long its words or its list, a question stays on a screen of
// 1,280 x 800 (or the smaller offscreen one) with both answers in reach, and
// shows every character: a word wraps inside the message, a long list
// scrolls, and a short list shows whole before any answer.
TEST(QuestionFit, ALongWordOrListStaysOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (screen.width() > 1280 || screen.height() > 800)
        GTEST_SKIP() << "runs on a screen of at most 1280 x 800";
    const struct
    {
        const char* name;
        std::string text;
        bool whole; // every line in view without scrolling
    } cases[] = {
        { "question_long_word",
            "The file /tmp/" + std::string(3000, 'w') + ".ovp was not created on this computer.",
            false },
        { "question_six_commands", commandLines(6), true },
        { "question_many_commands", commandLines(300), false },
    };
    OvTest::TempParams params;
    for (const auto& c : cases) {
        for (const bool touch : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (touch ? ", touch" : ""));
            std::unique_ptr<OvTest::TouchModeScope> touchMode;
            if (touch)
                touchMode = std::make_unique<OvTest::TouchModeScope>();
            ShownBox shown(c.text, touch);
            ASSERT_NE(shown.area, nullptr);
            const QRect frame = shown.box->frameGeometry();
            EXPECT_TRUE(screen.contains(frame)) << frame.width() << " x " << frame.height()
                                                << " at " << frame.x() << ", " << frame.y();
            for (const char* name : { "button1", "button2" }) {
                const auto* button = shown.box->findChild<QPushButton*>(name);
                EXPECT_TRUE(button->isVisible()) << name;
                EXPECT_TRUE(screen.contains(shown.onScreen(button))) << name;
            }
            EXPECT_EQ(shownText(shown.message).toStdString(), c.text);
            // No line is wider than the message: every character can be read.
            const QFontMetrics metrics(shown.message->font());
            EXPECT_LE(metrics
                          .boundingRect(QRect(0, 0, shown.message->width(), 1000000),
                              Qt::TextWordWrap, shown.message->text())
                          .width(),
                shown.message->width());
            EXPECT_LE(shown.message->width(), shown.area->viewport()->width());
            // Every line can be brought into view before an answer.
            const int hidden = shown.message->height() - shown.area->viewport()->height();
            EXPECT_GE(shown.area->verticalScrollBar()->maximum(), hidden);
            if (c.whole)
                EXPECT_LE(hidden, 0);
            EXPECT_EQ(OvTest::layoutProblems(shown.box.get()).join('\n').toStdString(), "");
            OvTest::saveScreenshot(
                shown.box.get(), QString::fromLatin1(c.name) + (touch ? "_touch" : ""));
        }
    }
}

// A script's prompt with a very long word leaves its input dialog on the screen.
TEST(QuestionFit, ALongPromptStaysOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QRect frame;
    answerModal([&frame](QWidget* dialog) {
        OvTest::settleLayouts();
        frame = dialog->frameGeometry();
        dialog->close();
    });
    bool ok = false;
    OVQuestionsQt::instance()->inputText(nullptr, "Script",
        QString::fromStdString("Name the file " + std::string(3000, 'w')), "", &ok);
    EXPECT_FALSE(frame.isEmpty());
    EXPECT_LE(frame.width(), screen.width());
}

} // namespace
