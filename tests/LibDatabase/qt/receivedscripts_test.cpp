// The question whether a received plan's scripts may run, put in the real message box and
// answered by key.
#include "dbqtfixture.h"

#include "LibDatabase/db/object/ovdbscript.h"
#include "LibGui/qt/app/ovdesktopqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace OvDbQtTest {
namespace {

// Asks through the real box, as the application does.
class ReceivedScriptsTest : public PlanTest
{
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        OVScriptPrompter::install(&prompter);
    }
    void TearDown() override
    {
        OVScriptPrompter::install(nullptr);
        PlanTest::TearDown();
    }

    // A plan file made elsewhere whose one script is global.
    std::string receivedPlan(const std::string& name)
    {
        OVDatabase sender("OmvariProject");
        EXPECT_EQ(sender.openWritable("", false, "", false, false, false, "", true), OVErrC_ok);
        EXPECT_EQ(
            sender.addScript(new OVDBScript("Tidy", "OVSet('Title', 'tidied');", "")), OVErrC_ok);
        std::string text;
        EXPECT_EQ(sender.exportDatabase("", &text, false), OVErrC_ok);
        sender.close();
        writeFile(path(name), text);
        return path(name);
    }

    OvTest::TempParams params;
    OVScriptPrompterQt prompter;
};

// No is the default: Enter, y, Space and Escape leave the scripts held back
// (a key that leaves the box open is followed by its frame's close), and
// only a press of Yes lets them run.
TEST_F(ReceivedScriptsTest, OnlyAPressOfYesTrustsTheScripts)
{
    const auto typed = [](Qt::Key key) {
        return [key](QWidget* box) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused && box->isAncestorOf(focused) ? focused : box, key);
            if (box->isVisible())
                box->close();
        };
    };
    const struct
    {
        const char* name;
        std::function<void(QWidget*)> answer;
        bool trusted;
    } cases[] = {
        { "Enter", typed(Qt::Key_Return), false },
        { "y", typed(Qt::Key_Y), false },
        { "Space", typed(Qt::Key_Space), false },
        { "Escape", typed(Qt::Key_Escape), false },
        { "Yes pressed",
            [](QWidget* box) {
                QTest::mouseClick(box->findChild<QPushButton*>("button1"), Qt::LeftButton);
            },
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A plan refused is not asked about again in the run: each case has its own.
        const std::string file = receivedPlan(std::string(c.name) + ".ovp");
        std::string title;
        std::string shown;
        OvTest::answerModal([&title, &shown, &c](QWidget* box) {
            title = box->windowTitle().toStdString();
            for (const QLabel* label : box->findChildren<QLabel*>())
                shown += label->text().toStdString() + "\n";
            for (const OVWrappedTextQt* view : box->findChildren<OVWrappedTextQt*>())
                shown += view->text().toStdString() + "\n";
            c.answer(box);
        });
        OVDatabase db("OmvariProject");
        ASSERT_EQ(openPlan(db, file), OVErrC_ok);
        EXPECT_EQ(title, "Scripts in a received plan");
        // The box says what its No holds back besides the scripts.
        EXPECT_NE(
            shown.find("No also holds back every command of the plan's tasks"), std::string::npos)
            << shown;
        EXPECT_EQ(db.mayRunScripts(), c.trusted);
        db.close();
    }
}

} // namespace
} // namespace OvDbQtTest
