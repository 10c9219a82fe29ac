// The planner main window at work: its first display and refresh, the command path with the
// actions' availability, and the one selection shared by the views.
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/entry/repeatrule.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "AppOmvariDiary/qt/window/welcomeqt.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/qt/ovsearchfieldqt.h"
#include "LibDate/calendar/ovcalendarquery.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibDateQt/ovdayviewqt.h"
#include "LibDateQt/ovmonthviewqt.h"
#include "LibDateQt/ovweekviewqt.h"
#include "LibGui/qt/kernel/ovactionmapperqt.h"
#include "LibObject/object/ovidlist.h"
#include "tests/AppOmvariDiary/qt/mainwindowfixture.h"
#include "tests/AppOmvariDiary/scheduleworkload.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/recorders.h"
#include "tests/common/errorscope.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Omvari;

using OvMainTest::ProductHooks;

// Records the actions the window hands to the manager; a chosen one throws.
class RecordingWindow : public DiaryMainQt
{
public:
    using DiaryMainQt::DiaryMainQt;
    int doAction(const std::string& action, OVActionParam* param,
        const std::string& outerTransaction) override
    {
        actions.push_back(action);
        if (action == throwOn)
            raiseInternalError(OVErrC_Error, OV_HERE, "%s", "broken action");
        return DiaryMainQt::doAction(action, param, outerTransaction);
    }
    int count(const std::string& action) const
    {
        int n = 0;
        for (const std::string& one : actions)
            n += one == action ? 1 : 0;
        return n;
    }
    std::vector<std::string> actions;
    std::string throwOn;
};

// Leaves the welcome by its "Start" button.
void pressStart(WelcomeQt* welcome)
{
    for (QPushButton* button : welcome->findChildren<QPushButton*>()) {
        if (button->text() == "Start")
            return QTest::mousePress(button, Qt::LeftButton);
    }
    ADD_FAILURE() << "no Start button";
    welcome->close();
}

class MainViewsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        DiaryMainQt::closeMainWindows();
        Diary::setProject(true);
        OvTest::dropPendingErrors();
    }
    // A window over a new plan file, shown the first time at that width.
    // Without a welcome answer the plan counts as set up and greets nobody;
    // with one, the welcome shows and is answered by it.
    RecordingWindow* showWindow(
        int width, bool project = true, const std::function<void(WelcomeQt*)>& welcome = nullptr)
    {
        return OvMainTest::openPlanWindow<RecordingWindow>(
            dir, files, params, &hooks, plan, project, width, welcome);
    }
    DiaryEntry* addEntry(DiaryEntry* parent, const std::string& title)
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(plan->createEntry(parent, std::string(), -1, &entry), OVErrC_ok);
        entry->setEntryType('T');
        entry->getProps()->setTitle(title);
        EXPECT_EQ(plan->commitTransaction("Add " + title), OVErrC_ok);
        return entry;
    }
    static std::string tips(const QAction* action)
    {
        return action->toolTip().toStdString() + "|" + action->statusTip().toStdString();
    }

    OvTest::TempParams params;
    OvTest::BoxRecorder boxes;
    ProductHooks hooks;
    QTemporaryDir dir;
    Diary* plan = nullptr;
    int files = 0; // each window opens a new plan file
};

// Windows wider than the offscreen screen: a first display is cut to the
// screen it shows on, so these run on a real one.
using LayoutMainViews = MainViewsTest;

TEST_F(LayoutMainViews, TheFirstDisplayLaysOutTheWindowFromTheStoredLayout)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    const struct
    {
        const char* share;
        int width;
        bool details;
        double tabsShare;
    } cases[] = { { "", 1000, false, 1.0 }, { "0.4", 1400, true, 0.4 }, { "", 1200, true, 0.65 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        params.set("SplitterPercentage", c.share);
        params.set("DetailsView", "1");
        params.set("DiaryMainQt.mainTab.selectedTab", "dayTab");
        RecordingWindow* window = showWindow(c.width, true, pressStart);
        const Ui_DiaryMainQt& ui = window->form();
        EXPECT_EQ(window->isDetailsShown(), c.details);
        const QList<int> sizes = ui.splitter->sizes();
        EXPECT_NEAR(sizes[0], (sizes[0] + sizes[1]) * c.tabsShare, 2.0);
        // A new plan greets its user on the tree page, once.
        EXPECT_EQ(ui.mainTab->currentWidget(), ui.treeTab);
        EXPECT_TRUE(plan->getSettings().isSetUp());
        EXPECT_EQ(window->windowTitle(), "OmvariProject");
        EXPECT_FALSE(ui.searchField->isVisible());
        EXPECT_FALSE(window->statusBar()->isVisible());
        QStringList menus;
        for (QAction* menu : window->menuBar()->actions()) {
            if (menu->isVisible())
                menus << menu->text().remove('&');
        }
        EXPECT_EQ(menus.join(",").toStdString(), "File,Edit,View,Calendar,Add,Entry,Go,Tools,Help");
        // The manager answers the window's tips now.
        EXPECT_EQ(window->getActionMapper()->getActionName(ui.actionUndo), "Undo");
        DiaryMainQt::closeMainWindows();
    }
    // Set up, the plan opens on the remembered page.
    params.set("DiaryMainQt.mainTab.selectedTab", "dayTab");
    RecordingWindow* window = showWindow(1200);
    EXPECT_EQ(window->form().mainTab->currentWidget(), window->form().dayTab);
}

// A generated plan as built, committed like an opened plan's; saved unset-up, so that the window's
// open sets its entries up from their specs.
class BuiltPlan : public Diary
{
public:
    BuiltPlan() { setLoaded(true); }
};

// The titles with the Start and End texts of the tree's top rows, in the order of the titles
// (the rows' order follows the priorities, which the recalculations work out).
std::vector<std::string> shownDates(const Ui_DiaryMainQt& ui)
{
    std::vector<std::string> texts;
    for (int i = 0; i < ui.treeView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ui.treeView->topLevelItem(i);
        texts.push_back((row->text(0) + " " + row->text(1) + " " + row->text(2)).toStdString());
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

// A small plan reopened shows the dates of a recalculation from its first display: none of its
// rows waits blank for a background run.
TEST_F(MainViewsTest, ASmallPlanReopenedShowsItsDatesFromTheFirstDisplay)
{
    OVClock::setFixed(1772352000LL * 1000000); // 1 March 2026, within the workload's year
    const std::string file = dir.filePath("dated.ovp").toStdString();
    {
        BuiltPlan built;
        ScheduleWorkload::buildPlan(built, ScheduleWorkload::makeWorkload(40));
        built.getSettings().setSetUp(true);
        built.setFileName(file);
        built.setBackupCount(0);
        ASSERT_EQ(built.saveDatabase(false, false), OVErrC_ok);
    }
    plan = new Diary();
    DiaryMainQt::planDocuments().add(plan);
    auto* window = new RecordingWindow(plan, &hooks, true);
    ASSERT_EQ(window->openOrCreate(file, DiaryMainQt::OpenExisting), OVErrC_ok);
    window->resize(1200, 700);
    ASSERT_EQ(window->showWindow(), OVErrC_ok);
    const Ui_DiaryMainQt& ui = window->form();
    ui.mainTab->setCurrentWidget(ui.treeTab);
    const std::vector<std::string> first = shownDates(ui);

    plan->requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    ASSERT_EQ(plan->recalculateStep(), OVErrC_ok);
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    const std::vector<std::string> recalculated = shownDates(ui);
    ASSERT_GT(recalculated.size(), 3u);
    EXPECT_FALSE(ui.treeView->topLevelItem(0)->text(1).isEmpty()) << recalculated[0];
    EXPECT_EQ(first, recalculated);
    OVClock::clearFixed();
}

// A weekly appointment without an end shows in the month view a year and more ahead: moving the
// view past the occurrences the calendar holds fills it again before the view is drawn.
TEST_F(MainViewsTest, TheMonthViewShowsAnOpenWeeklyAppointmentAsFarAheadAsItIsMoved)
{
    RecordingWindow* window = showWindow(1200);
    const int owner = plan->getResourceAt(0)->getId();
    window->getQtData()->setUser(owner);
    DiaryEntry* gym = addEntry(nullptr, "Gym");
    gym->setEntryType('A');
    gym->getProps()->setResource(owner);
    const OVDate start = OVDate::fromText("next monday 18:00");
    gym->getSpent()->setDate(OVDateSlot(start, start + OVDuration(3600)));
    RepeatRule::Choice weekly;
    weekly.unit = RepeatRule::Week;
    RepeatRule::compose(*gym, weekly).applyTo(*gym);
    ASSERT_EQ(plan->commitTransaction("Gym weekly"), OVErrC_ok);
    plan->requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    ASSERT_EQ(plan->recalculateStep(), OVErrC_ok);
    ASSERT_EQ(window->recalculated(), OVErrC_ok);

    const Ui_DiaryMainQt& ui = window->form();
    ui.mainTab->setCurrentWidget(ui.monthTab);
    OVCalendarMgrQt* manager = window->getCalendarMgr();
    ASSERT_EQ(manager->goToday(), OVErrC_ok);
    for (int months = 1; months <= 13; ++months) {
        ASSERT_EQ(manager->nextMonth(), OVErrC_ok);
        if (months < 11)
            continue;
        SCOPED_TRACE(months);
        int mondays = 0;
        for (int i = 0; i < 42; ++i) {
            const OVDayViewQt* cell = ui.monthView->cell(i);
            mondays += cell && !cell->isHidden() && cell->toPlainText().contains("Gym") ? 1 : 0;
        }
        EXPECT_GE(mondays, 4);
    }
}

TEST_F(MainViewsTest, EachRefreshShowsTheKindsActionsAndLeavesAnIdleSessionButtonAlone)
{
    for (bool project : { true, false }) {
        SCOPED_TRACE(project);
        RecordingWindow* window = showWindow(1200, project);
        const Ui_DiaryMainQt& ui = window->form();
        ui.actionTimesheet->setVisible(true);
        ASSERT_EQ(window->updateWindow(), OVErrC_ok);
        for (QAction* action :
            { ui.actionTimesheet, ui.actionBaselineHours, ui.actionBaselineHoursDate })
            EXPECT_EQ(action->isVisible(), project) << action->objectName().toStdString();
        EXPECT_EQ(ui.actionResources->isVisible(), project);
        EXPECT_EQ(ui.actionOwnerDetails->isVisible(), !project);
        EXPECT_FALSE(ui.actionExportQuery->isVisible());
        EXPECT_EQ(
            ui.projectTab->parent() != nullptr && ui.mainTab->indexOf(ui.projectTab) >= 0, project);

        QPushButton* session = nullptr;
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (button->styleSheet().contains("lightgreen"))
                session = button;
        }
        ASSERT_NE(session, nullptr);
        session->setText("untouched");
        window->show_active();
        EXPECT_EQ(session->text(), "untouched");
        DiaryMainQt::closeMainWindows();
    }
}

TEST_F(MainViewsTest, ATabChangeFillsTheNewPageAtOnceAndRefreshesOnceAfterwards)
{
    RecordingWindow* window = showWindow(1200);
    const Ui_DiaryMainQt& ui = window->form();
    addEntry(nullptr, "Alpha");
    QCoreApplication::processEvents();
    window->actions.clear();
    ui.mainTab->setCurrentWidget(ui.summaryTab);
    ui.mainTab->setCurrentWidget(ui.treeTab);
    // Filled at once, before any later turn of the event loop.
    ASSERT_EQ(ui.treeView->topLevelItemCount(), 1);
    EXPECT_EQ(ui.treeView->topLevelItem(0)->text(0), "Alpha");
    EXPECT_EQ(window->count("Refresh"), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->count("Refresh"), 2) << "one for each change";
    EXPECT_EQ(params.value("DiaryMainQt.mainTab.selectedTab"), "treeTab");
}

// Entry > Postpone and Postpone Day follow the selected entry: a task with an
// entered due date or start, repeating or not, an appointment with a time and
// a journal note may be postponed; a task whose dates are only calculated
// (here its parent's due), a complete task and a person may not.
TEST_F(MainViewsTest, PostponeIsOfferedForEntriesWithDatesOfTheirOwn)
{
    RecordingWindow* window = showWindow(1200);
    const Ui_DiaryMainQt& ui = window->form();
    ui.mainTab->setCurrentWidget(ui.treeTab);
    const OVDate january(2027, 0, 14, 17, 0, 0, 0, 0);
    const auto entry = [&](const std::string& title, char type, DiaryEntry* parent = nullptr) {
        DiaryEntry* made = addEntry(parent, title);
        made->setEntryType(type);
        return made;
    };
    DiaryEntry* due = entry("Due", 'T');
    due->getTime()->setDue(january);
    DiaryEntry* start = entry("Start", 'T');
    start->getTime()->setStartAfter(january);
    DiaryEntry* weekly = entry("Weekly", 'T');
    weekly->getTime()->setDue(january);
    weekly->getRepeat()->setDueRepeat("+1 Week");
    weekly->getRepeat()->setRepeating(true);
    DiaryEntry* inherits = entry("Inherits", 'T', due);
    DiaryEntry* done = entry("Done", 'T');
    done->getTime()->setDue(january);
    done->getTime()->setCompletion(100);
    DiaryEntry* meeting = entry("Meeting", 'A');
    meeting->getSpent()->setDate(OVDateSlot(january, january + OVDuration(3600)));
    DiaryEntry* note = entry("Note", 'J');
    DiaryEntry* person = entry("Person", 'P');
    ASSERT_EQ(plan->commitTransaction("Dates"), OVErrC_ok);
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    const struct
    {
        DiaryEntry* entry;
        const char* refusal; // empty: offered
    } cases[] = {
        { due, "" },
        { start, "" },
        { weekly, "" },
        { meeting, "" },
        { note, "" },
        { inherits, "Must have a due date or a start date." },
        { done, "The task is complete." },
        { person, "Must be a task, appointment or journal." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry->getProps()->getTitle());
        window->selected_id(c.entry->getId());
        window->refreshActions();
        for (QAction* action : { ui.actionPostpone, ui.actionPostponeDay }) {
            EXPECT_EQ(action->isEnabled(), *c.refusal == '\0')
                << action->objectName().toStdString();
            if (*c.refusal) {
                EXPECT_NE(tips(action).find(c.refusal), std::string::npos) << tips(action);
            }
        }
    }
}

// A title of two thousand characters keeps Start, End and Due in view.
TEST_F(LayoutMainViews, AVeryLongTitleLeavesTheDatesInView)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    RecordingWindow* window = showWindow(1200);
    const Ui_DiaryMainQt& ui = window->form();
    ui.mainTab->setCurrentWidget(ui.treeTab);
    addEntry(nullptr, std::string(2000, 'W'));
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    OvTest::settleLayouts();
    const OVTreeWidgetQt& tree = *ui.treeView;
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    const int due = tree.columnCount() - 1;
    ASSERT_EQ(tree.headerItem()->text(due), "Due");
    EXPECT_LE(tree.columnViewportPosition(due) + tree.columnWidth(due), tree.viewport()->width());
    EXPECT_GE(tree.columnWidth(0), tree.viewport()->width() / 3);
}

// The first display fills the page it makes current itself: the tab change it makes queues no
// Refresh behind the update pass that the start runs anyway, and the page is remembered as a tab
// change remembers it.
TEST_F(MainViewsTest, TheFirstDisplaysTabChangeQueuesNoRefresh)
{
    const std::pair<const char*, const char*> cases[]
        = { { "", "treeTab" }, { "dayTab", "dayTab" }, { "noSuchTab", "treeTab" } };
    for (const auto& [stored, shown] : cases) {
        SCOPED_TRACE(stored);
        params.set("DiaryMainQt.mainTab.selectedTab", stored);
        RecordingWindow* window = showWindow(1200);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->form().mainTab->currentWidget()->objectName().toStdString(), shown);
        EXPECT_EQ(window->count("Refresh"), 0);
        EXPECT_EQ(params.value("DiaryMainQt.mainTab.selectedTab"), shown);
        DiaryMainQt::closeMainWindows();
    }
}

TEST_F(MainViewsTest, EachTabAsksForItsHelpPage)
{
    RecordingWindow* window = showWindow(1200);
    const Ui_DiaryMainQt& ui = window->form();
    const std::pair<QWidget*, const char*> pages[] = { { ui.projectTab, "projectview.html" },
        { ui.summaryTab, "summaryview.html" }, { ui.treeTab, "treeview.html" },
        { ui.dayTab, "dayview.html" }, { ui.journalTab, "journalview.html" },
        { ui.weekTab, "weekview.html" }, { ui.monthTab, "monthview.html" } };
    for (const auto& [page, manual] : pages) {
        ui.mainTab->setCurrentWidget(page);
        window->show_help();
        EXPECT_EQ(window->getManual(), manual);
        EXPECT_FALSE(window->getDescription().empty());
    }
}

TEST_F(MainViewsTest, RefusedActionsCarryTheirReasonOnceAndStayOutOfMenus)
{
    RecordingWindow* window = showWindow(1200);
    const Ui_DiaryMainQt& ui = window->form();
    OVActionMapperQt* mapper = window->getActionMapper();
    ui.mainTab->setCurrentWidget(ui.treeTab);
    window->refreshActions();
    window->refreshActions();
    const std::string unavailable = " - Unavailable: ";
    const struct
    {
        QAction* action;
        const char* reason; // empty: available
    } cases[] = {
        { ui.actionPaste, "There is nothing on the clipboard." },
        { ui.actionPasteAs, "There is nothing on the clipboard." },
        { ui.actionEdit, "No item has been selected." },
        { ui.actionDelete, "No item has been selected." },
        { ui.actionAddTask, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        const std::string text = tips(c.action);
        EXPECT_EQ(c.action->isEnabled(), *c.reason == '\0');
        if (*c.reason) {
            const std::string suffix = unavailable + c.reason;
            const size_t at = text.find(suffix);
            ASSERT_NE(at, std::string::npos) << text;
            EXPECT_EQ(text.find(unavailable, at + 1), text.find(suffix, at + suffix.size()))
                << "each tip carries the reason once";
        } else {
            EXPECT_EQ(text.find(unavailable), std::string::npos) << text;
        }
    }
    // An action that the mapper does not know is refused by name.
    for (QAction* action : { ui.actionLockDay, ui.actionLockAll, ui.actionClearDay,
             ui.actionClearAll, ui.actionPlanTime, ui.actionMovePlanUp }) {
        if (mapper->getActionName(action).empty()) {
            EXPECT_FALSE(action->isEnabled());
            EXPECT_NE(
                tips(action).find(unavailable + "Could not find the action."), std::string::npos)
                << action->objectName().toStdString();
        }
    }
    EXPECT_FALSE(ui.actionDetails->isEnabled());
    QMenu menu;
    window->buildContextMenu(menu);
    EXPECT_TRUE(menu.actions().isEmpty()) << "nothing applies without a selection";

    // A selected task: its commands enter the menu, never the empty clipboard's.
    DiaryEntry* task = addEntry(nullptr, "Alpha");
    window->selected_id(task->getId());
    ASSERT_EQ(window->showDetails(false, false), OVErrC_ok);
    window->refreshActions();
    EXPECT_TRUE(ui.actionDetails->isEnabled());
    QMenu taskMenu;
    window->buildContextMenu(taskMenu);
    const QList<QAction*> entries = taskMenu.actions();
    EXPECT_TRUE(entries.contains(ui.actionEdit));
    EXPECT_TRUE(entries.contains(ui.actionCut));
    EXPECT_FALSE(entries.contains(ui.actionPaste));
    EXPECT_FALSE(entries.contains(ui.actionPasteAs));
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_FALSE(entries.front()->isSeparator());
    for (int i = 1; i < entries.size(); ++i)
        EXPECT_FALSE(entries[i]->isSeparator() && entries[i - 1]->isSeparator());
}

TEST_F(MainViewsTest, TheBarsShowEachTabsButtons)
{
    RecordingWindow* window = showWindow(1200);
    const Ui_DiaryMainQt& ui = window->form();
    const struct
    {
        QWidget* tab;
        int daySort;
        bool byTime; // actionSortDayTime shown
        bool byType; // actionSortDayType shown
        bool paste;
        bool closeTab;
    } cases[] = { { ui.dayTab, 2, false, true, false, false },
        { ui.dayTab, 0, true, false, false, false }, { ui.dayTab, 1, true, true, false, false },
        { ui.treeTab, 1, false, false, true, false },
        { window->form().summaryTab, 2, false, false, false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab->objectName().toStdString() + std::to_string(c.daySort));
        ui.mainTab->setCurrentWidget(c.tab);
        plan->getSettings().setDaySortOrder(c.daySort);
        EXPECT_EQ(window->isActionShown(ui.actionSortDayTime), c.byTime);
        EXPECT_EQ(window->isActionShown(ui.actionSortDayType), c.byType);
        EXPECT_EQ(window->isActionShown(ui.actionPaste), c.paste);
        EXPECT_EQ(window->isActionShown(ui.actionCloseTab), c.closeTab);
        EXPECT_TRUE(window->isActionShown(ui.actionEdit));
    }
}

TEST_F(MainViewsTest, TheCommandPathReleasesTheWaitCursorAndWholeEntriesOnlyOnTheTree)
{
    RecordingWindow* window = showWindow(1200);
    const Ui_DiaryMainQt& ui = window->form();
    window->show();
    DiaryEntry* task = addEntry(nullptr, "Alpha");

    window->throwOn = "Refresh";
    EXPECT_THROW(window->runAction(ui.actionRefresh, true, nullptr), OVErrDetails);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    OvTest::dropPendingErrors();
    window->throwOn.clear();

    // Overrides replace the window's context.
    DiaryActionParam chosen;
    OVIdList one;
    one.add(task->getId(), -1);
    chosen.setContext(one, OVIdList(), -1, OVDateSlot(), nullptr);
    ASSERT_EQ(window->runAction(ui.actionComplete, true, &chosen), OVErrC_ok);
    EXPECT_EQ(window->count("Complete"), 1);
    EXPECT_TRUE(plan->getEntry(task->getId())->isComplete());

    for (QWidget* tab : { ui.dayTab, ui.treeTab }) {
        ui.mainTab->setCurrentWidget(tab);
        QCoreApplication::processEvents();
        window->selected_id_seq(task->getId(), 3);
        window->selectWholeEntries();
        EXPECT_EQ(window->selection().getFirstSeq(), tab == ui.treeTab ? -1 : 3);
    }
}

TEST_F(MainViewsTest, OneSelectionOpensTheTreeToItAndCompletesALink)
{
    RecordingWindow* window = showWindow(1200);
    const Ui_DiaryMainQt& ui = window->form();
    window->show();
    ui.mainTab->setCurrentWidget(ui.treeTab);
    DiaryEntry* folder = addEntry(nullptr, "Folder");
    DiaryEntry* deep = addEntry(folder, "Deep");
    DiaryEntry* other = addEntry(nullptr, "Other");
    addEntry(other, "Inside");
    DiaryEntry* first = addEntry(nullptr, "First");
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    // The user opens a branch of their own.
    QTreeWidgetItem* otherRow = nullptr;
    for (int i = 0; i < ui.treeView->topLevelItemCount(); ++i) {
        if (ui.treeView->topLevelItem(i)->text(0) == "Other")
            otherRow = ui.treeView->topLevelItem(i);
    }
    ASSERT_NE(otherRow, nullptr);
    otherRow->setExpanded(true);

    // Chosen in the week view.
    window->selected_id_seq(deep->getId(), 0);
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    QList<QTreeWidgetItem*> selected = ui.treeView->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front()->text(0), "Deep");
    EXPECT_TRUE(selected.front()->parent()->isExpanded());
    for (int i = 0; i < ui.treeView->topLevelItemCount(); ++i) {
        if (ui.treeView->topLevelItem(i)->text(0) == "Other") {
            EXPECT_TRUE(ui.treeView->topLevelItem(i)->isExpanded());
        }
    }

    // Undo replaces the entries: they are found again by id.
    const int deepId = deep->getId();
    const int folderId = folder->getId();
    // A link from First made by the next choice, as one undo step.
    window->setLinkFromId(first->getId());
    window->selected_id(deepId);
    EXPECT_EQ(window->linkFromId(), -1);
    EXPECT_EQ(plan->getEntry(deepId)->getDepend()->getDependId(0), first->getId());
    EXPECT_NE(window->undoText().find("Link Tasks"), std::string::npos) << window->undoText();
    ASSERT_EQ(window->undo(), OVErrC_ok);
    EXPECT_EQ(plan->getEntry(deepId)->getDepend()->getDependIdCount(), 0);

    // A link to an ancestor is refused with its reason and waits.
    OvTest::DelayedHandlerCount shown;
    window->setLinkFromId(folderId);
    window->selected_id(deepId);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(window->linkFromId(), folderId);
    EXPECT_EQ(plan->getEntry(deepId)->getDepend()->getDependIdCount(), 0);
    OvTest::dropPendingErrors();
}

// "day/month" of a date in universal time.
std::string dayOf(const OVDate& date)
{
    const OVDateDetails fields(date, 0);
    return std::to_string(fields.m_dayMonth + 1) + "/" + std::to_string(fields.m_month + 1);
}

// The days on which the week and the month view list an item of that title, as "week d/m" and
// "month d/m".
std::vector<std::string> daysShowing(
    const Ui_DiaryMainQt& ui, OVCalendarMgrQt& manager, const OVDate& date, const QString& title)
{
    const auto show = [&](QWidget* tab) {
        ui.mainTab->setCurrentWidget(tab);
        QCoreApplication::processEvents();
        manager.setCurrentDate(date);
        EXPECT_EQ(manager.refreshViews(), OVErrC_ok);
    };
    std::vector<std::string> days;
    show(ui.weekTab);
    for (int i = 0; i < 7; ++i) {
        const OVDayViewQt* pane = ui.weekView->pane(i);
        if (pane && pane->toPlainText().contains(title))
            days.push_back(
                "week " + dayOf(manager.weekQuery()->getSubQuery(i)->getRange().getStart()));
    }
    show(ui.monthTab);
    for (int i = 0; i < 42; ++i) {
        const OVDayViewQt* cell = ui.monthView->cell(i);
        if (cell && !cell->isHidden() && cell->toPlainText().contains(title))
            days.push_back(
                "month " + dayOf(manager.monthQuery()->getSubQuery(i)->getRange().getStart()));
    }
    return days;
}

// A task's due date moves when its successor grows: the week and the month view draw the task
// on the day the tree and the details show as its Due By, after the edit's recalculation and
// after Recalculate.
TEST_F(MainViewsTest, TheCalendarViewsShowTheDueDateTheTreeShows)
{
    const OVDate monday(2026, 11, 13, 8, 0, 0, 0, 0); // Monday 14 December 2026, 08:00
    OVClock::setFixed(monday.toTimeT() * 1000000);
    const struct ClockScope
    {
        ~ClockScope() { OVClock::clearFixed(); }
    } clock;
    RecordingWindow* window = showWindow(1200);
    const Ui_DiaryMainQt& ui = window->form();
    const int owner = plan->getResourceAt(0)->getId();
    window->getQtData()->setUser(owner);
    const OVDate friday(2026, 11, 17, 17, 0, 0, 0, 0);
    DiaryEntry* hire = addEntry(nullptr, "Hire movers");
    DiaryEntry* pack = addEntry(nullptr, "Pack boxes");
    for (DiaryEntry* task : { hire, pack }) {
        task->getProps()->setResource(owner);
        task->getTime()->setDuration(OVDuration(2 * 3600));
    }
    pack->getTime()->setDue(friday);
    pack->getDepend()->addDepend(hire->getId());
    ASSERT_EQ(plan->commitTransaction("Plan the move"), OVErrC_ok);
    const int hireId = hire->getId();
    const int packId = pack->getId();
    ui.actionRecalculate->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);

    int dueColumn = -1;
    for (int c = 0; c < ui.treeView->columnCount(); ++c) {
        if (ui.treeView->headerItem()->text(c) == "Due")
            dueColumn = c;
    }
    ASSERT_GE(dueColumn, 0);
    const auto treeDue = [&] {
        ui.mainTab->setCurrentWidget(ui.treeTab);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->updateWindow(), OVErrC_ok);
        QTreeWidgetItem* row = ui.treeView->findItem(hireId, -1);
        return row ? row->text(dueColumn).toStdString() : std::string("(no row)");
    };
    const auto expectAgreement = [&](const char* when) {
        SCOPED_TRACE(when);
        const OVDate due = plan->getEntry(hireId)->getTime()->getDue();
        ASSERT_FALSE(due.isInfinite());
        ui.mainTab->setCurrentWidget(ui.weekTab);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->updateWindow(), OVErrC_ok);
        const std::vector<std::string> expected = { "week " + dayOf(due), "month " + dayOf(due) };
        EXPECT_EQ(daysShowing(ui, *window->getCalendarMgr(), due, "Hire movers"), expected);
    };
    expectAgreement("first recalculation");
    const std::string before = treeDue();
    const OVDate dueBefore = plan->getEntry(hireId)->getTime()->getDue();

    // Packing now takes three days: the movers are due earlier.
    plan->getEntry(packId)->getTime()->setDuration(OVDuration(24 * 3600));
    ASSERT_EQ(plan->commitTransaction("Longer packing"), OVErrC_ok);
    plan->requestPromptRecalculate();
    ASSERT_EQ(window->OVDBManagerQt::update(), OVErrC_ok);
    QCoreApplication::processEvents();
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    ASSERT_TRUE(plan->getEntry(hireId)->getTime()->getDue() < dueBefore)
        << dayOf(plan->getEntry(hireId)->getTime()->getDue());
    EXPECT_NE(treeDue(), before);
    expectAgreement("after the edit");

    ui.actionRecalculate->trigger();
    QCoreApplication::processEvents();
    expectAgreement("after Recalculate");
}

// The rows of the tree by their shown title, at every depth.
QTreeWidgetItem* rowTitled(QTreeWidget* tree, const QString& title)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it) {
        if ((*it)->text(0) == title)
            return *it;
    }
    return nullptr;
}

// The titles of the rows the tree shows open, in the tree's order.
std::vector<std::string> openRows(QTreeWidget* tree)
{
    std::vector<std::string> open;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->isExpanded())
            open.push_back((*it)->text(0).toStdString());
    }
    return open;
}

// The user's open branches stay open through every command, however the row acted on was chosen
// (in the tree, or in a calendar view while its branch was already open), and the row acted on
// stays the current one and in view: a command never leaves another task under the pointer.
TEST_F(MainViewsTest, TheTreeKeepsTheUsersOpenBranchesAndTheRowActedOnInView)
{
    RecordingWindow* window = nullptr;
    QTreeWidget* tree = nullptr;
    // A click on the row of a title, scrolled to first as the user would.
    const auto click = [&](const QString& title) {
        QTreeWidgetItem* row = rowTitled(tree, title);
        ASSERT_NE(row, nullptr) << title.toStdString();
        tree->scrollToItem(row);
        // On the title: the row reaches past the viewport's right edge.
        const QRect shown = tree->visualItemRect(row);
        const QPoint at(std::max(shown.left(), 0) + 30, shown.center().y());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        ASSERT_EQ(tree->currentItem(), rowTitled(tree, title)) << title.toStdString();
    };
    const auto settle = [&] {
        QCoreApplication::processEvents();
        ASSERT_EQ(window->updateWindow(), OVErrC_ok);
        QCoreApplication::processEvents();
    };
    const auto trigger = [](QAction* action) {
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
    };
    const std::vector<std::string> userOpen = { "Alpha", "Alpha 2", "Beta", "Gamma" };
    const struct
    {
        const char* name;
        std::function<void(const Ui_DiaryMainQt&)> act; // on the current row
    } actions[] = {
        { "Start Session", [&](const Ui_DiaryMainQt& ui) { trigger(ui.actionStartSession); } },
        { "Recalculate", [&](const Ui_DiaryMainQt& ui) { trigger(ui.actionRecalculate); } },
        { "Refresh", [&](const Ui_DiaryMainQt& ui) { trigger(ui.actionRefresh); } },
        { "Complete and Undo",
            [&](const Ui_DiaryMainQt& ui) {
                trigger(ui.actionComplete);
                settle();
                trigger(ui.actionUndo);
            } },
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.name);
        DiaryMainQt::closeMainWindows();
        window = showWindow(1200);
        const Ui_DiaryMainQt& ui = window->form();
        tree = ui.treeView;
        ui.mainTab->setCurrentWidget(ui.treeTab);
        QCoreApplication::processEvents();
        DiaryEntry* alpha = addEntry(nullptr, "Alpha");
        const int alphaOne = addEntry(alpha, "Alpha 1")->getId();
        addEntry(addEntry(alpha, "Alpha 2"), "Alpha 2a");
        addEntry(addEntry(nullptr, "Beta"), "Beta 1");
        for (int i = 1; i <= 30; ++i)
            addEntry(nullptr, QString("Filler %1").arg(i, 2, 10, QChar('0')).toStdString());
        DiaryEntry* gamma = addEntry(nullptr, "Gamma");
        addEntry(gamma, "Gamma 1");
        addEntry(gamma, "Gamma 2");
        settle();
        // The user opens the branches by hand.
        for (const std::string& title : userOpen) {
            QTreeWidgetItem* row = rowTitled(tree, QString::fromStdString(title));
            ASSERT_NE(row, nullptr) << title;
            row->setExpanded(true);
            settle();
        }
        ASSERT_EQ(openRows(tree), userOpen);
        // Alpha 1 chosen in a calendar view while its branch was open, then acted on.
        window->selected_id_seq(alphaOne, 0);
        settle();
        action.act(ui);
        settle();
        EXPECT_EQ(openRows(tree), userOpen) << "after the command on Alpha 1";
        // Then a row far below, chosen in the tree.
        click("Gamma 1");
        action.act(ui);
        settle();
        EXPECT_EQ(openRows(tree), userOpen) << "after the command on Gamma 1";
        QTreeWidgetItem* current = tree->currentItem();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->text(0).toStdString(), "Gamma 1");
        EXPECT_TRUE(current->isSelected());
        const QRect shown = tree->visualItemRect(current);
        EXPECT_TRUE(shown.top() >= 0 && shown.bottom() < tree->viewport()->height())
            << "the current row is out of view: row at " << shown.y() << "+" << shown.height()
            << ", viewport " << tree->viewport()->height();
        EXPECT_EQ(window->selection().getFirstId(), current->data(0, Qt::UserRole).toInt());
    }
}

TEST_F(LayoutMainViews, EachSearchOpensAPageOfItsOwnAndTheSplitterKeepsAShare)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    RecordingWindow* window = showWindow(1200);
    const Ui_DiaryMainQt& ui = window->form();
    window->show();
    addEntry(nullptr, "Alpha");
    const int pages = ui.mainTab->count();
    for (const char* phrase : { "Alpha", "Beta" }) {
        ASSERT_EQ(ui.searchField->openSearch(plan, "E", "Title", phrase), OVErrC_ok);
        window->search_done();
        EXPECT_EQ(ui.mainTab->tabText(ui.mainTab->currentIndex()).toStdString(), phrase);
    }
    EXPECT_EQ(ui.mainTab->count(), pages + 2);
    EXPECT_TRUE(window->isActionShown(ui.actionCloseTab));

    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    ui.splitter->setSizes({ 700, 300 });
    window->splitter_adjusted();
    EXPECT_NEAR(window->splitterPercentage(), 0.7, 0.01);
    ui.splitter->setSizes({ 0, 1000 });
    window->splitter_adjusted();
    EXPECT_NEAR(window->splitterPercentage(), 0.7, 0.01);
}

// The screen checks run by suite name under a real X server.
using LayoutMainWindowTabs = MainViewsTest;

TEST_F(LayoutMainWindowTabs, EveryTabOverASmallPlan)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    RecordingWindow* window = showWindow(1300);
    const Ui_DiaryMainQt& ui = window->form();
    window->show();
    DiaryEntry* project = addEntry(nullptr, "Garden");
    DiaryEntry* task = addEntry(project, "Dig the beds");
    addEntry(project, "Order seeds");
    addEntry(nullptr, "Call the plumber");
    window->selected_id(task->getId());
    for (int i = 0; i < ui.mainTab->count(); ++i) {
        ui.mainTab->setCurrentIndex(i);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->updateWindow(), OVErrC_ok);
        OvTest::settleLayouts();
        const std::string name = ui.mainTab->widget(i)->objectName().toStdString();
        // Qt widens a thin splitter handle's grab area over both panes; the
        // closed details pane keeps no width inside the splitter; the macro
        // strip has no buttons yet, so its row is squeezed to a sliver.
        const QStringList problems = OvTest::layoutProblems(window).filter(QRegularExpression(
            "^(?!QSplitterHandle .* (overlaps|lies outside)|QFrame \"itemFrame\" lies outside "
            "QSplitter|.*lies outside (QFrame \"\"|Omvari::OVButtonBoxQt \"macroBox\")$)"));
        EXPECT_EQ(problems.join("\n").toStdString(), "") << name;
        OvTest::saveScreenshot(window, QString::fromStdString("main_window_" + name));
    }
}

} // namespace
