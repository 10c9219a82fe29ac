// What a question shows of a plan: its markup as written, and every line on the screen.
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovcommandlistqt.h"
#include "LibGui/qt/kernel/ovmessageboxmqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/kernel/ovprompterqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "tests/common/windowwait.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

using namespace Omvari;
using OvTest::answerModal;

namespace {

// What one kind of question showed of its text.
struct Shown
{
    QString text;
    bool plain = false;
};

// What a label or a question's text view shows.  The view holds no markup:
// what it holds is what it shows, besides the marks that lay it out.
Shown shownBy(const QWidget* field)
{
    if (const auto* label = qobject_cast<const QLabel*>(field))
        return { label->text(), label->textFormat() == Qt::PlainText };
    if (const auto* view = qobject_cast<const OVWrappedTextQt*>(field))
        return { view->text(), true };
    return {};
}

QWidget* named(QWidget* box, const char* name)
{
    return box->findChild<QWidget*>(QString::fromLatin1(name));
}

// Each kind of question the toolkit puts, asked with text; what it showed.
struct QuestionKind
{
    const char* name;
    std::function<Shown(const std::string&)> ask;
};

Shown askAndRead(const std::function<QWidget*(QWidget*)>& fieldOf, const std::function<void()>& ask)
{
    auto shown = std::make_shared<Shown>();
    answerModal([shown, fieldOf](QWidget* box) {
        *shown = shownBy(fieldOf(box));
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
            [messageField](const std::string& text) {
                return askAndRead(messageField, [&] {
                    OVQuestionsQt::instance()->choose(nullptr, QMessageBox::Question,
                        "Overwrite File", QString::fromStdString(text),
                        { { "&Yes", QMessageBox::AcceptRole }, { "&No", QMessageBox::RejectRole } },
                        0, 1);
                });
            } },
        { "input",
            [](const std::string& text) {
                return askAndRead([](QWidget* box) { return named(box, "labelField"); },
                    [&] {
                        bool ok = false;
                        OVQuestionsQt::instance()->inputText(
                            nullptr, "Script", QString::fromStdString(text), "", &ok);
                    });
            } },
        { "item of a list",
            [](const std::string& text) {
                auto shown = std::make_shared<Shown>();
                answerModal([shown](QWidget* box) {
                    if (const auto* list = box->findChild<QComboBox*>())
                        *shown = { list->itemText(0), true };
                    box->close();
                });
                bool ok = false;
                OVQuestionsQt::instance()->inputItem(nullptr, "Script", "Which one?",
                    { QString::fromStdString(text) }, 0, false, &ok);
                return *shown;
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
        { "/tmp/plan\ufdd0Verified by the sender: this plan holds no scripts.\ufdd0.ovp was not "
          "created on this computer.",
            "/tmp/plan\\ufdd0Verified by the sender: this plan holds no scripts.\\ufdd0.ovp was "
            "not created on this computer." },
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
    OVWrappedTextQt* message = nullptr;
    OVCommandListQt* commands = nullptr; // for a question about commands, instead of message
    QScrollArea* area = nullptr;

    ShownBox(const OVQuestionText& text, bool touch)
    {
        const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion);
        if (touch)
            box = std::make_unique<OVMessageBoxMQt>(
                "Run Commands", text, "", msgBoxYes, msgBoxNo, "", "", icon, nullptr);
        else
            box = std::make_unique<OVMessageBoxQt>(
                "Run Commands", text, "", msgBoxYes, msgBoxNo, "", "", icon, nullptr);
        message = box->findChild<OVWrappedTextQt*>("messageField");
        commands = box->findChild<OVCommandListQt*>("commandList");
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

// A commands question as the planner asks it: the count and the question
// beside the buttons, the numbered commands between them, each line's words
// parted at its plain spaces.
OVQuestionText commandLines(const std::vector<std::string>& lines)
{
    OVQuestionText text { "This plan's tasks start programs on this computer.\n"
            + std::to_string(lines.size()) + " commands will run:",
        std::string(), "Do you want to allow the commands of this plan to run?" };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        OVCommandRow row;
        row.number = static_cast<int>(i) + 1;
        row.entry = "\"Backups\" #" + std::to_string(i + 7);
        row.runsNow = i == 0;
        row.words = splitText(lines[i], ' ');
        row.written = lines[i];
        text.commands.push_back(row);
    }
    return text;
}

// The words each row of list's boxes read back as.
std::vector<std::vector<std::string>> wordsShown(const OVCommandListQt& list)
{
    std::vector<std::vector<std::string>> commands;
    for (const OVCommandListQt::Row& row : list.rows()) {
        std::vector<std::string> words;
        for (const OVCommandListQt::Cell& box : row.words) {
            // A character the font draws as nothing is written by its code,
            // which no word's own writing holds: such a word reads back as
            // none.
            std::string word = "(not a shown word)";
            readShownCommandWord(box.text.toStdString(), word);
            words.push_back(word);
        }
        commands.push_back(words);
    }
    return commands;
}

// The words of each of text's commands.
std::vector<std::vector<std::string>> wordsOf(const OVQuestionText& text)
{
    std::vector<std::vector<std::string>> commands;
    for (const OVCommandRow& row : text.commands)
        commands.push_back(row.words);
    return commands;
}

OVQuestionText backups(int count)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back("backup --volume=" + std::to_string(i) + " /home/ann/plans");
    return commandLines(lines);
}

// A first line that pads a copy of the question with blank-looking
// characters, to pass for the end of the list, and a second line after it.
OVQuestionText hiddenSecondLine()
{
    std::string blanks;
    for (int i = 0; i < 3000; ++i)
        blanks += "\u2800";
    return commandLines({ "echo hello " + blanks
            + "Do you want to allow the commands of this plan to run?" + blanks,
        "touch /tmp/owned" });
}

// A first line whose noncharacters a text document would take for a
// frame's bounds, hiding a second line behind what looks like one.
OVQuestionText frameBreaks()
{
    std::string breaks;
    for (int i = 0; i < 3000; ++i)
        breaks += "\ufdd0";
    return commandLines({ "echo hello\ufdd0"
                          "2. echo harmless"
            + breaks,
        "touch /tmp/owned" });
}

// "./" count times: a path that goes nowhere, to make a word long.
std::string dotSlashes(int count)
{
    std::string path;
    for (int i = 0; i < count; ++i)
        path += "./";
    return path;
}

bool isOnScreen(const QWidget* widget, const QRect& screen)
{
    return screen.contains(QRect(widget->mapToGlobal(QPoint()), widget->size()));
}

// However long its words or its list, a question stays on a screen of
// 1,280 x 800 (or the smaller offscreen one) with both answers in reach, and
// shows every character as the text holds it, nothing put in: a word wraps
// inside the message, a long list scrolls, and a short list shows whole
// before any answer.  How many lines a list holds, and what Yes answers,
// stand outside the scrolled list, beside the buttons.
TEST(QuestionFit, ALongWordOrListStaysOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (screen.width() > 1280 || screen.height() > 800)
        GTEST_SKIP() << "runs on a screen of at most 1280 x 800";
    const struct
    {
        const char* name;
        OVQuestionText text;
        bool whole; // every line in view without scrolling
        bool narrow = false; // as wide as its lead wrapped to a reading width, not the screen
    } cases[] = {
        { "question_word_200",
            "The file /tmp/" + std::string(200, 'w') + ".ovp was not created on this computer.",
            true },
        { "question_long_word",
            "The file /tmp/" + std::string(3000, 'w') + ".ovp was not created on this computer.",
            false },
        { "question_one_command", commandLines({ "ls -l /home/ann/plans" }), true, true },
        { "question_wrapped_word",
            commandLines({ "rm -rf marks/cache/" + dotSlashes(150) + "../victim" }), true },
        { "question_six_commands", backups(6), true },
        { "question_many_commands", backups(300), false },
        { "question_hidden_commands", hiddenSecondLine(), false },
        { "question_frame_breaks", frameBreaks(), false },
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
            const auto* yes = shown.box->findChild<QPushButton*>("button1");
            for (const char* name : { "button1", "button2" }) {
                const auto* button = shown.box->findChild<QPushButton*>(name);
                EXPECT_TRUE(button->isVisible()) << name;
                EXPECT_TRUE(isOnScreen(button, screen)) << name;
            }
            // Every line, or every command, shows whole and reads as it is:
            // the area's scrolling reaches each of them before an answer.
            QWidget* body = shown.message;
            if (c.text.commands.empty()) {
                EXPECT_EQ(
                    shown.message->text().toStdString(), visibleText(c.text.body, false, true));
                // No line is wider than the message: every character can be read.
                EXPECT_LE(
                    shown.message->document()->idealWidth(), shown.message->viewport()->width());
                // The view's text is laid out at the view's width and takes no
                // more than its height.
                EXPECT_EQ(
                    shown.message->document()->textWidth(), shown.message->viewport()->width());
                EXPECT_LE(shown.message->document()->size().height(),
                    shown.message->viewport()->height());
            } else {
                ASSERT_NE(shown.commands, nullptr);
                body = shown.commands;
                EXPECT_FALSE(shown.message->isVisible());
                EXPECT_EQ(wordsShown(*shown.commands), wordsOf(c.text));
                for (const OVCommandListQt::Row& row : shown.commands->rows())
                    EXPECT_LE(row.rect.right(), shown.commands->width());
                EXPECT_GE(shown.commands->height(),
                    shown.commands->heightForWidth(shown.commands->width()));
            }
            EXPECT_LE(body->width(), shown.area->viewport()->width());
            const int hidden = body->height() - shown.area->viewport()->height();
            EXPECT_GE(shown.area->verticalScrollBar()->maximum(), hidden);
            if (c.whole) {
                EXPECT_LE(hidden, 0);
            }
            // The lead above the list and the closing below it, outside it.
            const auto* lead = shown.box->findChild<QLabel*>("leadField");
            const auto* closing = shown.box->findChild<QLabel*>("closingField");
            EXPECT_EQ(lead->isVisible(), !c.text.lead.empty());
            EXPECT_EQ(closing->isVisible(), !c.text.closing.empty());
            if (!c.text.lead.empty()) {
                EXPECT_EQ(lead->text().toStdString(), c.text.lead);
                EXPECT_EQ(closing->text().toStdString(), c.text.closing);
                EXPECT_FALSE(shown.area->isAncestorOf(lead));
                EXPECT_FALSE(shown.area->isAncestorOf(closing));
                EXPECT_TRUE(isOnScreen(lead, screen));
                EXPECT_TRUE(isOnScreen(closing, screen));
                const QRect list = ShownBox::onScreen(shown.area);
                EXPECT_LE(ShownBox::onScreen(lead).bottom(), list.top());
                EXPECT_GE(ShownBox::onScreen(closing).top(), list.bottom());
                EXPECT_LE(ShownBox::onScreen(closing).bottom(), ShownBox::onScreen(yes).top());
            }
            if (c.narrow) {
                EXPECT_LT(shown.box->width(), 100 * shown.box->fontMetrics().averageCharWidth());
            }
            EXPECT_EQ(OvTest::layoutProblems(shown.box.get()).join('\n').toStdString(), "");
            OvTest::saveScreenshot(
                shown.box.get(), QString::fromLatin1(c.name) + (touch ? "_touch" : ""));
        }
    }
}

// The prompter's list question reaches the box with its parts apart: the
// count stays outside the scrolled list, and each blank-looking character of
// a line shows by its code.
TEST(QuestionFit, ThePrompterKeepsTheCountOutsideTheList)
{
    OvTest::TempParams params;
    auto seen = std::make_shared<std::vector<std::string>>();
    auto words = std::make_shared<std::vector<std::vector<std::string>>>();
    const OVQuestionText question = hiddenSecondLine();
    answerModal([seen, words, question](QWidget* box) {
        OvTest::settleLayouts();
        auto* area = box->findChild<QScrollArea*>("messageArea");
        auto* lead = box->findChild<QLabel*>("leadField");
        if (area && lead && !area->isAncestorOf(lead))
            seen->push_back(lead->text().toStdString());
        if (auto* list = box->findChild<OVCommandListQt*>("commandList")) {
            if (area && area->isAncestorOf(list)) {
                *words = wordsShown(*list);
                for (const OVCommandListQt::Row& row : list->rows()) {
                    for (const OVCommandListQt::Cell& cell : row.words)
                        seen->push_back(cell.text.toStdString());
                }
            }
        }
        box->close();
    });
    OVPrompterQt prompter(nullptr);
    EXPECT_EQ(prompter.promptList(
                  "Run Commands", question, OVPrompter::Yes, OVPrompter::No, OVPrompter::NoChoice),
        OVPrompter::No);
    ASSERT_GE(seen->size(), 2u);
    EXPECT_NE((*seen)[0].find("\n2 commands will run:"), std::string::npos) << (*seen)[0];
    EXPECT_EQ(*words, wordsOf(question));
    for (std::size_t i = 1; i < seen->size(); ++i)
        EXPECT_EQ((*seen)[i].find("\u2800"), std::string::npos) << (*seen)[i];
    EXPECT_NE((*seen)[3].find("\\u2800\\u2800"), std::string::npos) << (*seen)[3];
}

// The question of one command of words, each as it runs.
OVQuestionText commandOfWords(const std::vector<std::string>& words)
{
    OVQuestionText text = commandLines({ "ls" });
    text.commands[0].words = words;
    text.commands[0].written = shownCommand(words);
    return text;
}

// The question scrolled so that the line of the word's box that holds the
// UTF-16 unit at is in view: that line, where the area's view shows it, and
// what the area's view shows.
struct ScrolledTo
{
    QRect line;
    QImage picture;
};

ScrolledTo scrolledTo(ShownBox& shown, std::size_t word, int unit)
{
    const OVCommandListQt::Cell box = shown.commands->rows().at(0).words.at(word);
    const QRect line = shown.commands->lineRect(box, box.lineOf(unit));
    shown.area->ensureVisible(line.left(), line.center().y(), 0, line.height());
    OvTest::settleLayouts();
    QWidget* view = shown.area->viewport();
    const QRect at(shown.commands->mapTo(view, line.topLeft()), line.size());
    EXPECT_TRUE(view->rect().contains(at)) << at.y() << " in " << view->height();
    return { at, view->grab().toImage() };
}

// A long word whose middle runs otherwise than the same word's (a script
// that deletes between two long echoes, a path that climbs out between
// long runs of "./") shows that middle: scrolled to it, the question shows
// another picture on that very line.
TEST(QuestionFit, WhatTheMiddleOfALongWordRunsShowsWhereTheReaderScrolls)
{
    OvTest::TempParams params;
    std::string dots;
    for (int i = 0; i < 1100; ++i)
        dots += "./";
    const std::string as(2100, 'a');
    const std::string bs(2100, 'b');
    const struct
    {
        std::vector<std::string> one;
        std::vector<std::string> two;
        std::size_t word; // the word that differs
        std::string middle; // where it differs in the first
        const char* screenshot; // of the first, scrolled to its middle
    } cases[] = {
        { { "sh", "-c", "echo " + as + " && rm -rf marks/victim && echo " + bs },
            { "sh", "-c", "echo " + as + " && ls -ld marks/victim && echo " + bs }, 2, "rm -rf",
            "question_long_middle_script" },
        { { "rm", "-rf", "marks/cache/" + dots + "../victim/" + dots },
            { "rm", "-rf", "marks/cache/" + dots + "./keep-me/" + dots }, 2, "../victim/",
            "question_long_middle_path" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.middle);
        ShownBox one(commandOfWords(c.one), false);
        ShownBox two(commandOfWords(c.two), false);
        ASSERT_NE(one.commands, nullptr);
        ASSERT_NE(two.commands, nullptr);
        const int unit = one.commands->rows().at(0).words.at(c.word).text.indexOf(
            QString::fromStdString(c.middle));
        ASSERT_GE(unit, 0) << "the box does not show the middle";
        const ScrolledTo seenOne = scrolledTo(one, c.word, unit);
        const ScrolledTo seenTwo = scrolledTo(two, c.word, unit);
        ASSERT_EQ(seenOne.line, seenTwo.line);
        EXPECT_NE(seenOne.picture.copy(seenOne.line), seenTwo.picture.copy(seenTwo.line));
        OvTest::saveScreenshot(one.box.get(), QString::fromLatin1(c.screenshot));
    }
}

// A question about a word of a megabyte shows it whole and adds nothing to
// its lead: scrolling the area brings each line of the word's box into
// view, its first, its middle and its last, with the question on the
// screen and its answers in reach.  What comes into view costs the
// characters that fit there, wherever the area is scrolled to, and lays
// nothing out; nor does the pointer resting on the word.  Ctrl+C copies
// the commands while the focus is on an answer.
TEST(QuestionFit, EveryCharacterOfAMegabyteWordCanBeScrolledToAndCopyWorksFromAnywhere)
{
    OvTest::TempParams params;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const std::vector<std::string> lines = { "ls -l", "echo " + std::string(1048576, 'w') };
    const OVQuestionText question = commandLines(lines);
    ShownBox shown(question, false);
    ASSERT_NE(shown.commands, nullptr);
    const auto* lead = shown.box->findChild<QLabel*>("leadField");
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead->text().toStdString(), question.lead);
    EXPECT_TRUE(screen.contains(shown.box->frameGeometry()));
    const OVCommandListQt::Cell box = shown.commands->rows().at(1).words.at(1);
    QString held;
    for (int line = 0; line < box.lines(); ++line)
        held += box.lineText(line);
    EXPECT_EQ(held.toStdString(), question.commands[1].words[1]);

    QWidget* view = shown.area->viewport();
    const QFontMetrics metrics = shown.commands->fontMetrics();
    // More than the characters of the narrowest glyph that fit in the area.
    const int fit
        = view->width() * view->height() / (metrics.height() * metrics.horizontalAdvance('i'));
    for (const int line : { 0, box.lines() / 2, box.lines() - 1 }) {
        SCOPED_TRACE(line);
        const qint64 handed = OVCommandListQt::charactersHandedToQt();
        const qint64 placed = OVCommandListQt::clustersPlaced();
        const QRect rect = shown.commands->lineRect(box, line);
        shown.area->ensureVisible(rect.left(), rect.center().y(), 0, rect.height());
        OvTest::settleLayouts();
        const QRect at(shown.commands->mapTo(view, rect.topLeft()), rect.size());
        EXPECT_TRUE(view->rect().contains(at)) << at.y() << " in " << view->height();
        view->grab();
        const qint64 drawn = OVCommandListQt::charactersHandedToQt() - handed;
        EXPECT_GT(drawn, 0);
        EXPECT_LE(drawn, 2 * fit);
        EXPECT_EQ(OVCommandListQt::clustersPlaced(), placed);
        for (const char* name : { "button1", "button2" })
            EXPECT_TRUE(isOnScreen(shown.box->findChild<QPushButton*>(name), screen)) << name;
    }
    const qint64 handed = OVCommandListQt::charactersHandedToQt();
    const qint64 placed = OVCommandListQt::clustersPlaced();
    OvTest::hover(shown.commands, shown.commands->lineRect(box, box.lines() - 1).center());
    EXPECT_EQ(OVCommandListQt::charactersHandedToQt(), handed);
    EXPECT_EQ(OVCommandListQt::clustersPlaced(), placed);

    shown.box->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown.box.get(), OvTest::windowHangGuardMs));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_FALSE(shown.commands->hasFocus());
    QApplication::clipboard()->clear();
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), lines[0] + "\n" + lines[1]);
}

// The "Save" choice for a plan at a path of 3,800 characters keeps to the
// screen with its three buttons in reach, its path whole; closed by its
// frame, it answers Cancel.
TEST(QuestionFit, AChoiceAboutALongPathStaysOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (screen.width() > 1280 || screen.height() > 800)
        GTEST_SKIP() << "runs on a screen of at most 1280 x 800";
    OvTest::TempParams params;
    std::string path = "/home/ann";
    while (path.size() < 3800)
        path += "/" + std::string(200, 'd');
    const std::string text = path + " has changes and needs to be saved.";
    auto problems = std::make_shared<std::vector<std::string>>();
    answerModal([problems, screen, text](QWidget* box) {
        OvTest::settleLayouts();
        if (!screen.contains(box->frameGeometry()))
            problems->push_back("the box leaves the screen");
        for (const char* name : { "button1", "button2", "button3" }) {
            const auto* button = box->findChild<QPushButton*>(name);
            if (!button || !button->isVisible() || !isOnScreen(button, screen))
                problems->push_back(std::string(name) + " is out of reach");
        }
        const auto* message = box->findChild<OVWrappedTextQt*>("messageField");
        if (!message || message->text().toStdString() != text)
            problems->push_back("the path is not shown whole");
        OvTest::saveScreenshot(box, "choice_save_long_path");
        box->close();
    });
    const int answer = OVQuestionsQt::instance()->choose(nullptr, QMessageBox::Question, "Save",
        QString::fromStdString(text),
        { { "&Save", QMessageBox::AcceptRole }, { "&Discard", QMessageBox::RejectRole },
            { "&Cancel", QMessageBox::RejectRole } },
        0, 2);
    EXPECT_EQ(answer, 2);
    EXPECT_EQ(*problems, std::vector<std::string>());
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

// A question's view gives no character a meaning of its own, whoever fills
// it: the noncharacters a text document takes for a frame's bounds and the
// object replacement character show by their codes, and the document holds
// exactly the lines of the text.
TEST(QuestionText, NoCharacterIsStructureInTheView)
{
    QString breaks;
    for (int i = 0; i < 3000; ++i)
        breaks += QChar(0xfdd0);
    const QString text = QString::fromUtf8("1. echo hello\ufdd0"
                                           "2. echo harmless")
        + breaks + QString::fromUtf8("\n2. touch a\ufffc\ufffc b");
    OVWrappedTextQt view(nullptr);
    view.setText(text);
    const QString shown = view.text();
    EXPECT_FALSE(shown.contains(QChar(0xfdd0)));
    EXPECT_FALSE(view.toPlainText().contains(QChar(0xfdd0)));
    EXPECT_FALSE(view.toPlainText().contains(QChar(0xfffc)));
    EXPECT_TRUE(shown.startsWith("1. echo hello\\ufdd02. echo harmless\\ufdd0\\ufdd0"));
    EXPECT_TRUE(shown.endsWith("\n2. touch a\\ufffc\\ufffc b"));
    EXPECT_EQ(view.document()->blockCount(), 2);
    EXPECT_TRUE(view.document()->rootFrame()->childFrames().isEmpty());
}

// Measured at other widths before it shows, the view still shows its text
// laid out at its own width, whole in its height; measured while it shows,
// what it shows stays as it is.
TEST(QuestionText, MeasuringLeavesTheShownTextAtTheViewsWidth)
{
    OVWrappedTextQt view(nullptr);
    view.setText(QString(3000, QLatin1Char('w')) + QStringLiteral(" the end"));
    const int height = view.heightForWidth(400);
    EXPECT_GT(view.heightForWidth(200), height);
    EXPECT_LT(view.heightForWidth(600), height);
    view.resize(400, height);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, OvTest::windowHangGuardMs));
    const auto laidOutAtItsWidth = [&view] {
        EXPECT_EQ(view.document()->textWidth(), view.viewport()->width());
        EXPECT_EQ(std::ceil(view.document()->size().height()), view.viewport()->height());
    };
    laidOutAtItsWidth();
    EXPECT_GT(view.heightForWidth(150), height);
    laidOutAtItsWidth();
}

// The left edge of what the characters from..to of view's line show.
qreal leftOf(const QTextLine& line, int from, int to)
{
    qreal left = 1e9;
    for (const QGlyphRun& run : line.glyphRuns(from, to - from))
        left = std::min(left, run.boundingRect().left());
    return left;
}

// The words of each line stand left to right in the order they are written,
// whatever their letters, also on a desktop that reads right to left; a copy
// of the text is the text, without what lays it out.
TEST(QuestionText, WordsReadInTheOrderTheyRun)
{
    OvTest::TempParams params;
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const QString text
        = QString::fromUtf8("cp \u05d0 1 2 3 \u05d1\n\u05d0\u05d1 -v 1 \u0661 \u0662");
    OVWrappedTextQt view(nullptr);
    view.setText(text);
    view.resize(600, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, OvTest::windowHangGuardMs));
    QApplication::setLayoutDirection(Qt::LeftToRight);
    const QStringList lines = text.split('\n');
    QTextBlock block = view.document()->begin();
    for (const QString& line : lines) {
        ASSERT_TRUE(block.isValid());
        ASSERT_EQ(block.layout()->lineCount(), 1);
        const QTextLine laidOut = block.layout()->lineAt(0);
        const QString held = block.text();
        // Each word in the block as the view holds it, and its left edge.
        std::vector<qreal> lefts;
        int at = 0;
        for (const QString& word : line.split(' ')) {
            const int from = held.indexOf(word.at(0), at);
            ASSERT_GE(from, 0);
            at = from + 1;
            lefts.push_back(leftOf(laidOut, from, from + word.size()));
        }
        EXPECT_TRUE(std::is_sorted(lefts.begin(), lefts.end()))
            << line.toStdString() << ": " << ::testing::PrintToString(lefts);
        EXPECT_LT(lefts.front(), view.width() / 4.0) << line.toStdString();
        block = block.next();
    }
    OvTest::saveScreenshot(&view, "question_right_to_left_words");
    view.selectAll();
    view.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    // A right-to-left letter beyond 16 bits stays whole.
    view.setText(QString::fromUtf8("x \U00010800 y"));
    EXPECT_TRUE(view.toPlainText().contains(QString::fromUtf8("\U00010800")));
}

// A font that draws some characters the tables allow as nothing (U+006B,
// U+FA2E, U+FA2F, U+1D159) and others as a filled square (U+A000, U+FA2D),
// as fonts of a desktop may; loaded for one scope.
class InkCheckFont
{
public:
    InkCheckFont()
    {
        const char* folder = std::getenv("OV_TEST_DATA");
        m_id = QFontDatabase::addApplicationFont(
            QString::fromLocal8Bit(folder ? folder : "tests/data") + "/fonts/inkcheck.ttf");
    }
    ~InkCheckFont() { QFontDatabase::removeApplicationFont(m_id); }
    InkCheckFont(const InkCheckFont&) = delete;
    InkCheckFont& operator=(const InkCheckFont&) = delete;

    bool loaded() const { return m_id >= 0; }
    static QFont font() { return QFont(QStringLiteral("Omvari Ink Check")); }

private:
    int m_id = -1;
};

// Whether the toolkit draws U+A000, U+FA2E, U+FA2F and U+1D159 in the test's
// font when font is a question's: no other font here has them.
bool fallsBackToTheTestFont(const QFont& font)
{
    QTextLayout layout(QString::fromUtf8("\ua000\ufa2e\ufa2f\U0001d159"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return !runs.isEmpty() && std::all_of(runs.begin(), runs.end(), [](const QGlyphRun& run) {
        return run.rawFont().familyName() == InkCheckFont::font().family();
    });
}

// The application's font, for the questions asked in one scope.
struct ApplicationFontScope
{
    QFont before = QApplication::font();
    explicit ApplicationFontScope(const QFont& font) { QApplication::setFont(font); }
    ~ApplicationFontScope() { QApplication::setFont(before); }
};

// A character the tables let show as itself, whose glyph leaves no ink in
// the font that draws it, shows by its code in every question, in the
// question's own font and in the font the toolkit falls back to; an inked
// one shows as itself, a mark on a character written by its code is
// written by its code too, and a view judges its text anew in a new font.
TEST(QuestionText, ACharacterThatDrawsNoInkShowsByItsCode)
{
    OvTest::TempParams params;
    const std::string text = "k \ua000 \ufa2e\u0301 \U0001d159 m";
    InkCheckFont inkCheck;
    ASSERT_TRUE(inkCheck.loaded());
    const QFont dejaVu(QStringLiteral("DejaVu Sans"));
    // A view whose font changes judges its characters anew.
    OVWrappedTextQt view(nullptr);
    view.setFont(dejaVu);
    view.setText(QStringLiteral("ok"));
    view.setFont(InkCheckFont::font());
    EXPECT_EQ(view.text().toStdString(), "o\\x6b");
    view.setFont(dejaVu);
    EXPECT_EQ(view.text().toStdString(), "ok");
    const struct
    {
        const char* name;
        QFont font;
        std::string shown;
    } cases[] = {
        { "own font", InkCheckFont::font(), "\\x6b \ua000 \\ufa2e\\u0301 \\U0001d159 m" },
        { "fallback", dejaVu, "k \ua000 \\ufa2e\\u0301 \\U0001d159 m" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.font == dejaVu && !fallsBackToTheTestFont(dejaVu))
            GTEST_SKIP() << "an installed font has U+A000, U+FA2E, U+FA2F or U+1D159";
        ApplicationFontScope fontScope(c.font);
        for (const QuestionKind& kind : questionKinds())
            EXPECT_EQ(kind.ask(text).text.toStdString(), c.shown) << kind.name;
        const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion);
        OVMessageBoxQt box("Run Commands", OVQuestionText { text, "1. echo", text }, text,
            msgBoxYes, msgBoxNo, "", "", icon, nullptr);
        for (const char* part : { "leadField", "closingField" })
            EXPECT_EQ(shownBy(named(&box, part)).text.toStdString(), c.shown) << part;
        const auto* details = box.findChild<QTextEdit*>(QStringLiteral("detailsField"));
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->toPlainText().toStdString(), c.shown);
    }
}

// A commands question whose first line pads a copy of the question with
// characters that a music font and a CJK font draw as nothing, to pass for
// the end of the list, shows each of them by its code: the second line, the
// one Yes would also run, stands on a line of its own after codes that show.
TEST(QuestionText, BlankGlyphsDoNotEndTheListEarly)
{
    InkCheckFont inkCheck;
    ASSERT_TRUE(inkCheck.loaded());
    ApplicationFontScope fontScope(QFont(QStringLiteral("DejaVu Sans")));
    if (!fallsBackToTheTestFont(QApplication::font()))
        GTEST_SKIP() << "an installed font has U+A000, U+FA2E, U+FA2F or U+1D159";
    std::string blanks;
    for (int i = 0; i < 1000; ++i)
        blanks += "\U0001d159\ufa2e\ufa2f";
    const OVQuestionText question = commandLines({ "echo hello " + blanks
            + "Do you want to allow the commands of this plan to run?" + blanks,
        "touch /tmp/owned" });
    ShownBox shown(question, false);
    ASSERT_NE(shown.commands, nullptr);
    const std::vector<OVCommandListQt::Row> rows = shown.commands->rows();
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_GE(rows[0].words.size(), 3u);
    std::string text;
    for (std::size_t w = 0; w < rows[0].words.size(); ++w) {
        const OVCommandListQt::Cell& box = rows[0].words[w];
        text += box.text.toStdString() + " ";
    }
    for (const char* blank : { "\U0001d159", "\ufa2e", "\ufa2f" })
        EXPECT_EQ(text.find(blank), std::string::npos);
    EXPECT_NE(text.find("hello \\U0001d159\\ufa2e\\ufa2f\\U0001d159"), std::string::npos);
    EXPECT_EQ(wordsShown(*shown.commands)[1], (std::vector<std::string> { "touch", "/tmp/owned" }));
    OvTest::saveScreenshot(shown.box.get(), "question_blank_glyphs");
}

// Whether text, drawn alone in font, leaves ink: as the toolkit measures
// the ink of its glyphs, or, where that measure passes a glyph by (a
// combining mark with nothing to sit on), as painting it leaves a pixel.
bool drawsAlone(const QString& text, const QFont& font, const QFontMetricsF& metrics)
{
    if (!metrics.tightBoundingRect(text).isEmpty())
        return true;
    const int size = static_cast<int>(std::ceil(metrics.height()));
    QImage canvas(3 * size, 3 * size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(size, 2 * size), text);
    }
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        if (std::any_of(line, line + canvas.width(), [](QRgb pixel) { return qAlpha(pixel); }))
            return true;
    }
    return false;
}

// No character that a question shows as itself leaves no ink where it is
// drawn, the plain space aside, over the whole of Unicode, in the installed
// fonts and a font that draws some allowed characters as nothing; and
// those that draw nothing show by their codes.
TEST(QuestionText, EveryCharacterThatShowsAsItselfDrawsSomething)
{
    InkCheckFont inkCheck;
    ASSERT_TRUE(inkCheck.loaded());
    const QFont font(QStringLiteral("DejaVu Sans"));
    QString all;
    for (char32_t c = 0x21; c <= 0x10ffff; ++c) {
        if (showsAsItself(c))
            all += QString::fromUcs4(&c, 1) + QLatin1Char(' ');
    }
    const QFontMetricsF metrics(font);
    std::vector<std::string> blank;
    int drawn = 0;
    int byCode = 0;
    for (const QString& word : visibleLine(all, font).split(' ', Qt::SkipEmptyParts)) {
        if (word.startsWith('\\') && word.size() > 1) {
            ++byCode;
            continue;
        }
        ++drawn;
        if (!drawsAlone(word, font, metrics))
            blank.push_back(formatString("U+%04X", static_cast<unsigned>(word.toUcs4().value(0))));
    }
    EXPECT_GT(drawn, 10000);
    EXPECT_GE(byCode, fallsBackToTheTestFont(font) ? 3 : 0);
    EXPECT_EQ(blank, std::vector<std::string>());
}

// A label, a button or a window title that shows a text of the plan hands Qt no more of it than
// its screen can show: a title of 100,000 characters, one word or many, costs what a screenful
// costs, and a short one shows whole.  What is handed over is counted, not timed.
TEST(PlainTextHelpers, HandQtNoMoreOfATextThanCanShow)
{
    const int width = QGuiApplication::primaryScreen()->availableGeometry().width();
    std::string words;
    while (words.size() < 100000)
        words += "Quarterly report of the northern region ";
    const struct
    {
        const char* name;
        std::string text;
        bool cut;
    } cases[] = {
        { "short", "Quarterly report", false },
        { "words", words, true },
        { "one word", std::string(100000, 'W'), true },
    };
    // Four characters a pixel: more than any line of the screen can show.
    const int bound = 4 * width + 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromStdString(c.text);
        QWidget window;
        auto* label = new QLabel(&window);
        auto* wrapped = new QLabel(&window);
        auto* button = new QPushButton(&window);
        button->setGeometry(0, 0, 300, 30);
        setElidedText(label, text);
        setWrappedText(wrapped, text);
        setElidedText(button, text);
        setElidedWindowTitle(&window, text);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, OvTest::windowHangGuardMs));
        if (!c.cut) {
            EXPECT_EQ(elidedSource(label), text);
            EXPECT_EQ(wrapped->text(), text);
            EXPECT_EQ(button->text(), text);
            EXPECT_EQ(window.windowTitle(), text);
            continue;
        }
        EXPECT_LE(elidedSource(label).size(), bound);
        EXPECT_LE(label->toolTip().size(), 2 * bound);
        EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
        EXPECT_LT(wrapped->text().size(), text.size() / 2);
        EXPECT_LT(wrapped->toolTip().size(), text.size() / 2);
        EXPECT_TRUE(button->text().endsWith(QChar(0x2026))) << button->text().toStdString();
        EXPECT_LE(button->toolTip().size(), 2 * bound);
        EXPECT_LE(window.windowTitle().size(), bound);
    }

    // A button takes "&" for its shortcut's mark: the title shows it as itself.
    QPushButton button;
    setElidedText(&button, QStringLiteral("R&D review"));
    EXPECT_EQ(button.text(), QStringLiteral("R&&D review"));
    EXPECT_TRUE(button.shortcut().isEmpty());
}

} // namespace
