// OVQuestionsQt's number input: the real dialog's answers, and the recorder that stands in for it.
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/recorders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <string>

using namespace Omvari;
using OvTest::answerModal;

namespace {

struct NumberCase
{
    std::string name;
    std::function<void(QWidget*)> answer; // what the user does in the dialog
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
                spin->selectAll();
                QTest::keyClicks(spin, "4");
                QTest::keyClick(dialog, Qt::Key_Return);
            },
            4, true },
        { "above the range",
            [](QWidget* dialog) {
                auto* spin = dialog->findChild<QSpinBox*>();
                ASSERT_NE(spin, nullptr);
                spin->setValue(99);
                QTest::keyClick(dialog, Qt::Key_Return);
            },
            9, true },
        { "escaped", [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, -1, false },
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString title;
        answerModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            EXPECT_NE(qobject_cast<QInputDialog*>(dialog), nullptr);
            c.answer(dialog);
        });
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
    recorder.intAnswer = 3;
    bool ok = false;
    EXPECT_EQ(OVQuestionsQt::instance()->inputInt(
                  nullptr, "Export Tree View", "How many levels?", 2, 1, 9, 1, &ok),
        3);
    EXPECT_TRUE(ok);
    recorder.cancel = true;
    OVQuestionsQt::instance()->inputInt(nullptr, "Levels", "Depth", 5, 0, 10, 1, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(recorder.asked,
        (std::vector<std::string> {
            "Export Tree View|How many levels?|2|1..9", "Levels|Depth|5|0..10" }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
