// Windows on a screen smaller than their designed size: each fits, with its buttons reachable.
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/tasks/planqt.h"
#include "AppOmvariDiary/qt/views/entrydetailsqt.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibGui/base/ovnotifylist.h"
#include "LibGui/qt/dialogs/ovdetailsqt.h"
#include "LibGui/qt/dialogs/ovselectboxqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/notify/ovnotifydialogqt.h"
#include "LibObject/object/ovidlist.h"
#include "tests/AppOmvariDiary/qt/mainwindowfixture.h"
#include "tests/AppOmvariDiary/qt/taskdialogfixture.h"
#include "tests/common/windowwait.h"

#include <QCheckBox>
#include <QLabel>
#include <QScreen>

#include <functional>

namespace {

using namespace TaskDialogTest;

// Measures windows against the area of the screen left free for them, expecting frames that fit
// and buttons that can be reached. A check of one widget answers with a reason, empty when it is
// reachable, so a failed expectation prints its cause. One group of tests feeds texts of 2,000
// characters to dialogs; the other opens the main window and shrinks it, with and without a
// selected task. Layouts are settled before geometry is read, since positions taken earlier could
// still change.
QRect availableArea(const QWidget* window)
{
    return window->screen()->availableGeometry();
}

// Where the widget would be reached: inside its window and on the screen.
std::string unreachable(const QWidget* widget)
{
    // The first reason that applies is returned. Null has to be ruled out before the widget is
    // used, and a hidden widget before its geometry is compared, because a hidden one may never
    // have been laid out.
    if (!widget)
        return "missing";
    if (!widget->isVisible())
        return "hidden";
    const QWidget* window = widget->window();
    // The widget's own rectangle in the window's coordinates. In a window 500 wide, a button 80
    // wide at x 470 would end at 550 and count as cut off.
    const QRect inWindow(widget->mapTo(window, QPoint()), widget->size());
    if (!window->rect().contains(inWindow))
        return "cut off by its window";
    // The same rectangle in global coordinates, because a widget well inside its window is still
    // out of reach where the window hangs over the screen's edge.
    const QRect onScreen(widget->mapToGlobal(QPoint()), widget->size());
    if (!availableArea(window).contains(onScreen))
        return "off the screen";
    return "";
}

std::string sizeText(const QSize& size)
{
    return std::to_string(size.width()) + " x " + std::to_string(size.height());
}

class ScreenFit : public TaskDialogFixture
{
};

TEST_F(ScreenFit, TimeSessionWithALongTitle)
{
    std::string title;
    // The phrase has 40 characters with its closing space, so 50 rounds give exactly 2,000.
    while (title.size() < 2000)
        title += "Quarterly report of the northern region ";
    DiaryEntry* entry = addEntry('T', title, hours(4));
    m_plan->runEntryPasses();
    PlanQt dialog(m_plan.get(), { entry->getId() }, m_plan->getResourceAt(0)->getId(), march(2, 9));
    dialog.setDeleteOnClose(false);
    ASSERT_EQ(dialog.showWindow(), OVErrC_ok);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, OvTest::windowHangGuardMs));
    OvTest::settleLayouts();

    // The frame includes the title bar and borders, which the plain geometry leaves out and which
    // must fit on the screen too.
    EXPECT_TRUE(availableArea(&dialog).contains(dialog.frameGeometry())) << sizeText(
        dialog.frameGeometry().size()) << " on " << sizeText(availableArea(&dialog).size());
    for (const char* button : { "Ok", "Cancel", "Automatic" })
        EXPECT_EQ(unreachable(buttonOf(&dialog, button)), "") << button;
    EXPECT_EQ(unreachable(dialog.ignoreCheckbox()), "");
    // The title is cut where the dialog ends, and whole in its tooltip.
    const auto* label = dialog.findChild<QLabel*>("planTaskLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(unreachable(label), "");
    // The label's visible text is shortened, so the full title is compared through its elision
    // source instead.
    EXPECT_EQ(elidedSource(label), QString::fromStdString(title));
    // U+2026 is the single ellipsis character; three full stops would not match.
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_TRUE(label->toolTip().contains("northern region"));
    OvTest::saveScreenshot(&dialog, "plan_task_long_title");
}

// A 2,000-character title, and a word as long that cannot wrap.
std::vector<std::pair<const char*, std::string>> longPlanTexts()
{
    std::string title;
    while (title.size() < 2000)
        title += "Quarterly report of the northern region ";
    return { { "long title", title }, { "long word", std::string(2000, 'W') } };
}

// Each dialog that shows a text of the plan in its title or its labels,
// made to show that text.
struct PlanTextDialog
{
    // Goes into the failure trace and the screenshot's name, so it should differ from the other
    // names in the table.
    const char* name;
    // Returns a new dialog that the caller owns and deletes. The plan is for makers that need an
    // entry in it; the others ignore it.
    std::function<OVDialogQt*(Diary* plan, const std::string& text)> make;
};

// The test runs each row with both long texts, so a dialog added here is covered without further
// code.
const PlanTextDialog planTextDialogs[] = {
    { "time session",
        [](Diary* plan, const std::string& text) -> OVDialogQt* {
            // The entry gets its type, title and duration before the commit, and the passes run
            // after it, so the dialog is built on a finished task that it finds by id.
            DiaryEntry* entry = nullptr;
            plan->createEntry(nullptr, std::string(), -1, &entry);
            entry->setEntryType('T');
            entry->getProps()->setTitle(text);
            entry->getTime()->setDuration(hours(4));
            plan->commitTransaction("Add the task");
            plan->runEntryPasses();
            return new PlanQt(
                plan, { entry->getId() }, plan->getResourceAt(0)->getId(), march(2, 9));
        } },
    { "details",
        [](Diary*, const std::string& text) -> OVDialogQt* {
            return new OVDetailsQt(text, text, false, nullptr);
        } },
    { "select box",
        [](Diary*, const std::string& text) -> OVDialogQt* {
            return new OVSelectBoxQt("Open " + text + "?", { text, "Other" }, "", nullptr);
        } },
    { "notification",
        [](Diary*, const std::string& text) -> OVDialogQt* {
            // This dialog takes its text from a notification added after construction, not from
            // the constructor.
            auto* dialog = new OVNotifyDialogQt();
            dialog->addNotification(OVNotifyItem(text + " is due", 0, 0, OVDate()));
            return dialog;
        } },
};

TEST_F(ScreenFit, DialogsShowingPlanTextFitWithTheirButtonsReachable)
{
    for (const PlanTextDialog& kind : planTextDialogs) {
        for (const auto& [textName, text] : longPlanTexts()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + textName);
            // The smart pointer deletes the dialog at the end of each round, so delete-on-close is
            // turned off next to avoid a second deletion.
            std::unique_ptr<OVDialogQt> dialog(kind.make(m_plan.get(), text));
            dialog->setDeleteOnClose(false);
            // A failed assertion here ends the whole test, not just this round; the trace says
            // which dialog and text it was.
            ASSERT_EQ(dialog->showWindow(), OVErrC_ok);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), OvTest::windowHangGuardMs));
            OvTest::settleLayouts();
            EXPECT_TRUE(availableArea(dialog.get()).contains(dialog->frameGeometry()))
                << sizeText(dialog->frameGeometry().size()) << " on "
                << sizeText(availableArea(dialog.get()).size());
            int buttons = 0;
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                // Buttons the dialog itself keeps hidden are passed over; they would otherwise be
                // reported as "hidden".
                if (!button->isVisibleTo(dialog.get()))
                    continue;
                ++buttons;
                EXPECT_EQ(unreachable(button), "") << button->text().toStdString();
            }
            // Without this a dialog showing no buttons would pass, as the loop would have had
            // nothing to check.
            EXPECT_GT(buttons, 0);
            OvTest::saveScreenshot(dialog.get(),
                QString::fromStdString("plan_text_" + std::string(kind.name) + "_" + textName));
            dialog->hide();
        }
    }
}

// The planner's main window over a new plan, as it first opens, on a screen
// of a laptop (the offscreen one is smaller than the window's least size).
class ScreenFitMain : public ::testing::Test
{
protected:
    // A skip here keeps the test body from running, but TearDown still runs and then has no window
    // of this test to close.
    void SetUp() override
    {
        if (!OvTest::onRealScreen())
            GTEST_SKIP() << "runs under xvfb-run";
    }
    // Runs before the fixture's members are destroyed, so the windows are gone while the directory
    // and the hooks they were given still exist.
    void TearDown() override { DiaryMainQt::closeMainWindows(); }

    // Hands the opened plan back through the reference as well as returning the window.
    DiaryMainQt* open(Diary*& plan)
    {
        return OvMainTest::openPlanWindow<DiaryMainQt>(m_dir, m_files, m_params, &m_hooks, plan);
    }

    QTemporaryDir m_dir;
    int m_files = 0;
    OvTest::TempParams m_params;
    // Passed to the windows by address, so it must outlive them.
    OvMainTest::ProductHooks m_hooks;
};

TEST_F(ScreenFitMain, FirstSizeFitsTheScreen)
{
    // The kind is static, so it is set before the plan and the window are made.
    Diary::setProject(true);
    auto* plan = new Diary();
    DiaryMainQt::planDocuments().add(plan);
    auto* window = new DiaryMainQt(plan, &m_hooks, true);
    // Blanks the stored width, height and maximised state before the window shows, so that a
    // remembered size cannot stand in for the first one.
    for (const char* key : { "DiaryMainQt.width", "DiaryMainQt.height", "DiaryMainQt.max" })
        m_params.set(key, "");
    ASSERT_EQ(
        window->openOrCreate(m_dir.filePath("plan.ovp").toStdString(), DiaryMainQt::OpenCreates),
        OVErrC_ok);
    plan->getSettings().setSetUp(true);
    ASSERT_EQ(window->showWindow(), OVErrC_ok);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, OvTest::windowHangGuardMs));
    OvTest::settleLayouts();
    EXPECT_TRUE(availableArea(window).contains(window->frameGeometry())) << sizeText(
        window->frameGeometry().size()) << " on " << sizeText(availableArea(window).size());
    OvTest::saveScreenshot(window, "main_window_first_size");
}

TEST_F(ScreenFitMain, DetailsCloseIsReachableAtTheSmallestSize)
{
    Diary* plan = nullptr;
    DiaryMainQt* window = open(plan);
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    // Qt raises a size below the minimum to that minimum, so asking for 1 x 1 gives the smallest
    // size the window allows without naming it here.
    window->resize(1, 1);
    OvTest::settleLayouts();
    auto* details = window->findChild<EntryDetailsQt*>();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(unreachable(details), "");
    EXPECT_EQ(unreachable(buttonOf(details, "Close")), "") << "at " << sizeText(window->size());
    OvTest::saveScreenshot(window, "main_window_smallest");
}

// Every button the details pane shows, reachable.
void expectPaneButtonsReachable(EntryDetailsQt* details)
{
    int buttons = 0;
    for (QPushButton* button : details->findChildren<QPushButton*>()) {
        // Asked relative to the window, so buttons inside a hidden part of the pane are left out
        // too.
        if (!button->isVisibleTo(details->window()))
            continue;
        ++buttons;
        // The tooltip is printed as well, since a button with only an icon has no text to tell it
        // by.
        EXPECT_EQ(unreachable(button), "")
            << button->text().toStdString() << button->toolTip().toStdString();
    }
    EXPECT_GT(buttons, 0);
}

// With a task selected the pane's own bar holds more buttons than with none;
// the window's least size keeps them all, with the extended rows open too.
TEST_F(ScreenFitMain, DetailsButtonsAreReachableWithATaskSelected)
{
    Diary* plan = nullptr;
    DiaryMainQt* window = open(plan);
    // A task selected, its fields in the pane.
    DiaryEntry* task = nullptr;
    ASSERT_EQ(plan->createEntry(nullptr, std::string(), -1, &task), OVErrC_ok);
    task->setEntryType('T');
    // A title without a single break, which must not widen the pane beyond what the window can
    // show.
    task->getProps()->setTitle(std::string(2000, 'W'));
    ASSERT_EQ(plan->commitTransaction("Add the task"), OVErrC_ok);
    OVIdList selected;
    selected.add(task->getId(), 0);
    // The selection is told to the window directly, with no click in the tree.
    ASSERT_EQ(window->selectNotified(&selected), OVErrC_ok);
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    // Settled before the window shrinks as well, so that the least size already counts the buttons
    // the selected task brings.
    OvTest::settleLayouts();
    window->resize(1, 1);
    OvTest::settleLayouts();
    auto* details = window->findChild<EntryDetailsQt*>();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(unreachable(details), "");
    EXPECT_EQ(unreachable(buttonOf(details, "Close")), "") << "at " << sizeText(window->size());
    expectPaneButtonsReachable(details);
    OvTest::saveScreenshot(window, "main_window_smallest_task");

    // The extended rows opened on a wide window share one row while it fits,
    // and part again as the window narrows.
    window->resize(availableArea(window).size());
    OvTest::settleLayouts();
    // Opened while the window is wide on purpose: opening them at the least size would not test
    // how a shared row parts again.
    details->open_toolbars();
    OvTest::settleLayouts();
    window->resize(1, 1);
    OvTest::settleLayouts();
    // Rows that part need more height, so the least size is measured against the screen once more.
    EXPECT_TRUE(availableArea(window).contains(window->frameGeometry()))
        << sizeText(window->frameGeometry().size());
    expectPaneButtonsReachable(details);
    OvTest::saveScreenshot(window, "main_window_smallest_task_toolbars");
}

} // namespace
