// OVQuestionsQt's number and choice inputs: the real dialogs' answers, and the recorder that stands
// in for them.
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/recorders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <string>

using namespace Omvari;
using OvTest::answerModal;

namespace {

// One run of the real dialog: what the user does in it, and what inputInt must then report.
struct NumberCase
{
    std::string name;
    std::function<void(QWidget*)> answer; // what the user does in the dialog
    // Compared only when expectedOk is true, so the -1 of the escaped case is a filler that no
    // check reads.
    int expected;
    bool expectedOk;
};

TEST(Questions, NumberInputAnswersTheTypedNumberInsideItsRangeOrNothing)
{
    const NumberCase cases[] = {
        { "typed and confirmed",
            [](QWidget* dialog) {
                auto* spin = dialog->findChild<QSpinBox*>();
                ASSERT_NE(spin, nullptr);
                // Selecting first makes the typed 4 replace the starting 2, rather than join it in
                // a two-digit number beyond the maximum of 9.
                spin->selectAll();
                QTest::keyClicks(spin, "4");
                QTest::keyClick(dialog, Qt::Key_Return);
            },
            4, true },
        { "above the range",
            [](QWidget* dialog) {
                auto* spin = dialog->findChild<QSpinBox*>();
                ASSERT_NE(spin, nullptr);
                // QSpinBox clamps a value set from code to its range, so 99 becomes 9, the maximum
                // passed to inputInt below.
                spin->setValue(99);
                QTest::keyClick(dialog, Qt::Key_Return);
            },
            9, true },
        { "escaped", [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, -1, false },
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString title;
        // Set up before inputInt, which does not return until its dialog is answered. The lambda
        // may capture by reference because title and c outlive that call.
        answerModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            EXPECT_NE(qobject_cast<QInputDialog*>(dialog), nullptr);
            c.answer(dialog);
        });
        // Starts as the opposite of what is expected, so a call that never writes ok fails the
        // check.
        bool ok = !c.expectedOk;
        const int value = OVQuestionsQt::instance()->inputInt(
            nullptr, "Export Tree View", "How many levels?", 2, 1, 9, 1, &ok);
        EXPECT_EQ(title, "Export Tree View");
        EXPECT_EQ(ok, c.expectedOk);
        if (c.expectedOk) {
            EXPECT_EQ(value, c.expected);
        }
    }

    // A test's stand-in answers at once and records what was asked.
    OvTest::BoxRecorder recorder;
    // While the recorder lives, the same instance() calls get their answers from it, so no
    // answerModal is needed from here on.
    recorder.intAnswer = 3;
    bool ok = false;
    EXPECT_EQ(OVQuestionsQt::instance()->inputInt(
                  nullptr, "Export Tree View", "How many levels?", 2, 1, 9, 1, &ok),
        3);
    EXPECT_TRUE(ok);
    // ok is still true from the call before, so the next check proves that cancelling writes
    // false.
    recorder.cancel = true;
    OVQuestionsQt::instance()->inputInt(nullptr, "Levels", "Depth", 5, 0, 10, 1, &ok);
    EXPECT_FALSE(ok);
    // Each entry joins title, label, starting value and range; the step is left out. The cancelled
    // question is recorded too.
    EXPECT_EQ(recorder.asked,
        (std::vector<std::string> {
            "Export Tree View|How many levels?|2|1..9", "Levels|Depth|5|0..10" }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A script's or a plan's choices show as written, a character that would
// hide or turn the text around it by its code, and so does the title; the
// answer is the item as given, whatever another item shows alike.
TEST(Questions, ChoiceShowsEachItemAsWrittenAndAnswersTheItemAsGiven)
{
    const QStringList items = { "plain", QString::fromUtf8("cp \u202eb a"),
        QString::fromUtf8("x\uFDD0y"), QStringLiteral("x\\ufdd0y") };
    const struct
    {
        const char* name;
        int picked; // -1: typed, -2: escaped
        // Escaping gives back items[1], the item at the starting index 1 passed to inputItem.
        QString answer;
        bool ok;
    } cases[] = {
        { "hidden character", 2, items[2], true },
        { "its look-alike", 3, items[3], true },
        { "typed", -1, "typed", true },
        { "escaped", -2, items[1], false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString title;
        QStringList shown;
        answerModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            auto* combo = dialog->findChild<QComboBox*>();
            ASSERT_NE(combo, nullptr);
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
            if (c.picked == -2) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            // Picking goes by index since two entries read alike; typing works because inputItem
            // is asked for an editable list.
            if (c.picked >= 0)
                combo->setCurrentIndex(c.picked);
            else
                combo->setEditText("typed");
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        bool ok = !c.ok;
        const QString answer = OVQuestionsQt::instance()->inputItem(
            nullptr, QString::fromUtf8("Pick \u202eone"), "Which file?", items, 1, true, &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(title, "Pick \\u202eone");
        EXPECT_EQ(shown, (QStringList { "plain", "cp \\u202eb a", "x\\ufdd0y", "x\\ufdd0y" }));
    }
}

} // namespace
