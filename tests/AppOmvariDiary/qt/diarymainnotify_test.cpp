// The planner window's notifications: its kinds with the stored responses, the entries'
// notifications in the bar, a notification opening its entry, and the calendar refill.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/qt/editor/diaryentryqt.h"
#include "AppOmvariDiary/qt/views/entrydetailsqt.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/object/ovupdatecounter.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibGui/base/ovcolour.h"
#include "LibGui/base/ovnotifylist.h"
#include "LibGui/qt/notify/ovnotifybarqt.h"
#include "LibGui/qt/notify/ovnotifydialogqt.h"
#include "LibGui/qt/notify/ovnotifylistqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovbuttonqt.h"
#include "LibGui/qt/widgets/ovqttable.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "LibObject/object/ovidlist.h"
#include "tests/AppOmvariDiary/qt/mainwindowfixture.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/recorders.h"
#include "tests/common/errorscope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Omvari;

// Monday 1 June 2026, 12:00 UTC.
const OVDate now(2026, 5, 0, 12, 0, 0, 0, 0);

class ProductHooks : public DiaryFunctions
{
};

// Counts the manager's calls of the recalculation hook.
class CountingWindow : public DiaryMainQt
{
public:
    using DiaryMainQt::DiaryMainQt;
    int recalculated() override
    {
        ++recalculations;
        return DiaryMainQt::recalculated();
    }
    int recalculations = 0;
};

class MainNotifyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        OVClock::setFixed(now.toTimeT() * 1000000);
        params.set("ReminderTime", "15");
    }
    void TearDown() override
    {
        DiaryMainQt::closeMainWindows();
        Diary::setProject(true);
        OVClock::clearFixed();
        OvTest::dropPendingErrors();
    }
    // A window over a new plan file that needs no greeting.
    CountingWindow* showWindow(bool project = true)
    {
        auto* window
            = OvMainTest::openPlanWindow<CountingWindow>(dir, files, params, &hooks, plan, project);
        return window;
    }
    DiaryEntry* addEntry(const std::string& title, char type)
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(plan->createEntry(nullptr, std::string(), -1, &entry), OVErrC_ok);
        entry->setEntryType(type);
        entry->getProps()->setTitle(title);
        return entry;
    }
    // A task due two days ago and a meeting in ten minutes, recalculated at once.
    void addReportAndMeeting(CountingWindow* window)
    {
        report = addEntry("Report", 'T');
        report->getTime()->setDuration(OVDuration(7200));
        report->getTime()->setDue(now - OVDuration(2 * 86400));
        meeting = addEntry("Meeting", 'A');
        const OVDate start = now + OVDuration(600);
        meeting->getSpent()->initDate(OVDateSlot(start, start + OVDuration(3600)));
        ASSERT_EQ(plan->commitTransaction("Add"), OVErrC_ok);
        plan->requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
        ASSERT_EQ(window->update(), OVErrC_ok);
    }
    static QTreeWidgetItem* findRow(QTreeWidget* tree, const QString& start)
    {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            if (tree->topLevelItem(i)->text(0).startsWith(start))
                return tree->topLevelItem(i);
        }
        return nullptr;
    }

    OvTest::TempParams params;
    OvTest::BoxRecorder boxes;
    OvTest::DesktopRecorder desktop;
    ProductHooks hooks;
    QTemporaryDir dir;
    Diary* plan = nullptr;
    DiaryEntry* report = nullptr;
    DiaryEntry* meeting = nullptr;
    int files = 0; // each window opens a new plan file
};

TEST_F(MainNotifyTest, TheNineKindsTakeTheKindsPicturesAndTheStoredResponses)
{
    // Stored choices: a pop-up the tray cannot show falls back to the list.
    params.set("NotifyScheme700", "40");
    params.set("NotifyScheme900", "20");
    params.set("NotifyScheme600", "80");
    struct Row
    {
        int id;
        const char* name;
        int response; // with a tray that shows no messages
        const char* icon;
        double green, blue; // red is 100, the opacity 100
    };
    const Row rows[] = {
        { 1000, "Database error", 100, "Alert", 0, 0 },
        { 900, "Item overdue", 20, "Alert", 0, 0 },
        { 800, "Clashing plans", 100, "Alert", 0, 0 },
        { 600, "Item urgent", 40, "Warning", 70, 0 },
        { 400, "Item delayed", 40, "Due", 100, 70 },
        { 700, "Reminder", 40, "Warning", 70, 0 },
        { 300, "Should start now", 40, "Due", 100, 70 },
        { 500, "Over-spent time", 40, "Warning", 70, 0 },
        { 200, "May over-spend", 40, "Due", 100, 70 },
    };
    for (bool project : { true, false }) {
        SCOPED_TRACE(project);
        DiaryMainQt* window = showWindow(project);
        const std::string kind = project ? "Project" : "Diary";
        OVNotifyList* list = window->getNotifyList();
        ASSERT_EQ(list->schemeCount(), 9);
        for (int i = 0; i < 9; ++i) {
            const OVNotifyScheme* scheme = list->getScheme(i);
            const Row& row = rows[i];
            SCOPED_TRACE(row.name);
            EXPECT_EQ(scheme->getId(), row.id);
            EXPECT_EQ(scheme->getName(), row.name);
            EXPECT_EQ(scheme->getResponse(), row.response);
            EXPECT_EQ(scheme->getIcon(), ":images/32/" + kind + row.icon + "W.png");
            EXPECT_EQ(scheme->getColour().red(), 100);
            EXPECT_EQ(scheme->getColour().green(), row.green);
            EXPECT_EQ(scheme->getColour().blue(), row.blue);
            EXPECT_EQ(scheme->getColour().opacity(), 100);
            // Every kind may be listed only.
            EXPECT_GE(scheme->getResponseChoices().indexOfId(OVNotifyScheme::ListOnly), 0);
        }
        DiaryMainQt::closeMainWindows();
    }
    // Where the tray shows messages, the pop-ups stay, stored or by default.
    desktop.trayMessages = true;
    const OVNotifyList* list = showWindow()->getNotifyList();
    EXPECT_EQ(list->findScheme(600)->getResponse(), OVNotifyScheme::PopUp);
    EXPECT_EQ(list->findScheme(300)->getResponse(), OVNotifyScheme::PopUp);
    EXPECT_EQ(list->findScheme(700)->getResponse(), OVNotifyScheme::ListOnly);
}

TEST_F(MainNotifyTest, TheEntriesRemindersAndProblemsReachTheBarInTheirKindsColours)
{
    CountingWindow* window = showWindow();
    addReportAndMeeting(window);
    QTreeWidget* tree = window->form().notifyBar->notifyTree();
    QTreeWidgetItem* overdue = findRow(tree, "OVERDUE: Report");
    QTreeWidgetItem* reminder = findRow(tree, "Reminder: Meeting at ");
    ASSERT_NE(overdue, nullptr);
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(overdue->background(0).color(), toQColor(OVColour(100, 0, 0)));
    EXPECT_EQ(reminder->background(0).color(), toQColor(OVColour(100, 70, 0)));
    // Higher kinds first.
    EXPECT_LT(tree->indexOfTopLevelItem(overdue), tree->indexOfTopLevelItem(reminder));
}

TEST_F(MainNotifyTest, ANotificationSelectsAndOpensItsEntryThenUpdates)
{
    CountingWindow* window = showWindow();
    addReportAndMeeting(window);
    const int id = report->getId();
    QTreeWidget* tree = window->form().notifyBar->notifyTree();

    // Selecting notifications selects their entries.
    QTreeWidgetItem* row = findRow(tree, "OVERDUE: Report");
    ASSERT_NE(row, nullptr);
    row->setSelected(true);
    OVIdList whole;
    whole.add(id, -1);
    EXPECT_EQ(window->selection(), whole);

    // A negative id is the manager's own and does nothing here.
    const int before = window->recalculations;
    EXPECT_EQ(window->notificationTriggered(-5), OVErrC_ok);
    EXPECT_EQ(window->selection(), whole);
    EXPECT_EQ(window->recalculations, before);

    bool edited = false;
    OvTest::answerModal([&](QWidget* modal) {
        auto* editor = qobject_cast<DiaryEntryQt*>(modal);
        ASSERT_NE(editor, nullptr) << modal->metaObject()->className();
        edited = plan->getEntry(id)->isLocked();
        editor->cancel_pressed();
    });
    row = findRow(tree, "OVERDUE: Report");
    ASSERT_NE(row, nullptr);
    emit tree->itemActivated(row, 0);
    EXPECT_TRUE(edited);
    EXPECT_FALSE(plan->getEntry(id)->isLocked());
    OVIdList occurrence;
    occurrence.add(id, 0);
    EXPECT_EQ(window->selection(), occurrence);
    EXPECT_GT(window->recalculations, before);
    EXPECT_FALSE(window->isUpdatePaused());
}

// The alert's Options offers the commands of the notification's entry, as a right click on the
// entry does, and leaves the alert as it is.
TEST_F(MainNotifyTest, TheAlertsOptionsOffersTheEntrysCommands)
{
    CountingWindow* window = showWindow();
    addReportAndMeeting(window);
    OVNotifyDialogQt* alert = window->getNotifyListQt()->dialog();
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(alert->addNotification(OVNotifyItem("OVERDUE: Report", report->getId(), 900, now)),
        OVErrC_ok);
    ASSERT_TRUE(alert->isVisible());
    QPushButton* options = alert->findChild<QPushButton*>("optionsButton");
    QTest::mousePress(options, Qt::LeftButton);

    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->actions().contains(window->form().actionEdit));
    OVIdList whole;
    whole.add(report->getId(), -1);
    EXPECT_EQ(window->selection(), whole);
    EXPECT_EQ(alert->pendingCount(), 1);
    menu->close();
}

// The reminder of an entry other than the one selected, used while the window is out of
// sight: its Options, Edit, then Esc in the editor.  Back in sight, the details pane shows the
// entry that the selection, the pane's pencil and the window's commands now act on.
TEST_F(MainNotifyTest, TheDetailsFollowAnEntryTheAlertsOptionsSelectedOutOfSight)
{
    struct Case
    {
        const char* name;
        void (*putAway)(QWidget*);
    };
    const Case cases[] = {
        { "minimised", [](QWidget* window) { window->showMinimized(); } },
        { "hidden", [](QWidget* window) { window->hide(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingWindow* window = showWindow();
        addReportAndMeeting(window);
        const Ui_DiaryMainQt& ui = window->form();
        const auto shownPage
            = [&] { return ui.entryDisplay->detailsField()->toPlainText().toStdString(); };
        // Which entry the next editor opens on: the editor holds its entry locked.
        const auto editorOpensOn = [&](const std::function<void()>& open) {
            std::string title;
            OvTest::answerModal([&](QWidget* modal) {
                auto* editor = qobject_cast<DiaryEntryQt*>(modal);
                ASSERT_NE(editor, nullptr) << modal->metaObject()->className();
                for (DiaryEntry* entry : { report, meeting }) {
                    if (entry->isLocked())
                        title = entry->getProps()->getTitle();
                }
                QTest::keyClick(editor, Qt::Key_Escape);
            });
            open();
            QCoreApplication::processEvents();
            return title;
        };

        OVIdList task;
        task.add(report->getId(), -1);
        window->selected_ids(task);
        ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
        ASSERT_NE(shownPage().find("Report"), std::string::npos) << shownPage();
        c.putAway(window);
        QApplication::processEvents();

        OVNotifyDialogQt* alert = window->getNotifyListQt()->dialog();
        QApplication::setActiveWindow(nullptr);
        ASSERT_EQ(alert->addNotification(
                      OVNotifyItem("Reminder: Meeting at 12:10", meeting->getId(), 700, now)),
            OVErrC_ok);
        ASSERT_TRUE(alert->isVisible());
        QTest::mousePress(alert->findChild<QPushButton*>("optionsButton"), Qt::LeftButton);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->actions().contains(ui.actionEdit));
        EXPECT_EQ(editorOpensOn([&] {
            // Clicked from within an event loop, as a user's click is: the menu deletes itself
            // on closing, and only a loop below the editor's may carry that out.
            QEventLoop loop;
            QTimer::singleShot(0, menu, [&] {
                QTest::mouseClick(
                    menu, Qt::LeftButton, {}, menu->actionGeometry(ui.actionEdit).center());
                loop.quit();
            });
            loop.exec();
        }),
            "Meeting");

        window->showNormal();
        OvTest::settleLayouts();
        EXPECT_EQ(window->selection().getFirstId(), meeting->getId());
        const std::string page = shownPage();
        EXPECT_NE(page.find("Meeting"), std::string::npos) << page;
        EXPECT_EQ(page.find("Report"), std::string::npos) << page;
        OVButtonQt* pencil = nullptr;
        for (auto* button : ui.entryDisplay->getButtonBox(0)->findChildren<OVButtonQt*>()) {
            if (button->action() == ui.actionEdit)
                pencil = button;
        }
        ASSERT_NE(pencil, nullptr);
        ASSERT_TRUE(window->isDetailsShown());
        ASSERT_TRUE(pencil->isVisible());
        EXPECT_EQ(editorOpensOn([&] { QTest::mouseClick(pencil, Qt::LeftButton); }), "Meeting");
        alert->close_single();
        DiaryMainQt::closeMainWindows();
    }
}

// A cycle over an unchanged plan changes nothing in it (the window's checker
// and calendar rely on that to leave their passes out), and the clock and an
// edit still move the notifications.
TEST_F(MainNotifyTest, AnUnchangedCycleChangesNothingAndTheClockAndEditsStillCount)
{
    CountingWindow* window = showWindow();
    addReportAndMeeting(window);
    ASSERT_EQ(window->update(), OVErrC_ok);
    QTreeWidget* tree = window->form().notifyBar->notifyTree();
    const int count = OVUpdateCounter::getGlobalCount(false);
    ASSERT_EQ(window->update(), OVErrC_ok);
    EXPECT_EQ(OVUpdateCounter::getGlobalCount(false), count);
    EXPECT_NE(findRow(tree, "Reminder: Meeting at "), nullptr);
    EXPECT_EQ(findRow(tree, "OVERDUE: Meeting"), nullptr);

    // The meeting's start passes: under way, it is not overdue.
    OVClock::setFixed((now + OVDuration(1200)).toTimeT() * 1000000);
    ASSERT_EQ(window->update(), OVErrC_ok);
    EXPECT_EQ(findRow(tree, "Reminder: Meeting at "), nullptr);
    EXPECT_EQ(findRow(tree, "OVERDUE: Meeting"), nullptr);
    // Its end passes.
    OVClock::setFixed((now + OVDuration(4800)).toTimeT() * 1000000);
    ASSERT_EQ(window->update(), OVErrC_ok);
    EXPECT_NE(findRow(tree, "OVERDUE: Meeting"), nullptr);

    report->getProps()->setTitle("Final report");
    ASSERT_EQ(plan->commitTransaction("Rename"), OVErrC_ok);
    ASSERT_EQ(window->update(), OVErrC_ok);
    EXPECT_NE(findRow(tree, "OVERDUE: Final report"), nullptr);
    EXPECT_EQ(findRow(tree, "OVERDUE: Report"), nullptr);
}

// The cycle lists the checker's findings.  Over an unchanged plan it leaves
// them as they stand (a value filled in behind the plan's back is not seen:
// no check ran), and what the user mends, a value given or a variable
// removed, is gone at the next cycle.
TEST_F(MainNotifyTest, CheckerFindingsStandUntilTheUserMendsThem)
{
    CountingWindow* window = showWindow();
    DiaryEntry* entry = addEntry("Asks", 'T');
    std::vector<OVVariable*> prompts;
    for (const char* tag : { "ask", "also" }) {
        prompts.push_back(entry->addVariable(new OVVariable(tag, "", false)));
        prompts.back()->setPrompt(true);
    }
    ASSERT_EQ(plan->commitTransaction("Add"), OVErrC_ok);
    // The second cycle takes over what the first one's recalculation changed.
    ASSERT_EQ(window->update(), OVErrC_ok);
    ASSERT_EQ(window->update(), OVErrC_ok);
    QTreeWidget* tree = window->form().notifyBar->notifyTree();
    const QString both = "This entry has the following unfilled variables: ask, also.";
    const QString also = "This entry has the following unfilled variables: also.";
    ASSERT_NE(findRow(tree, both), nullptr);

    const int count = OVUpdateCounter::getGlobalCount(false);
    prompts[0]->setValue("behind the plan's back", true);
    ASSERT_EQ(window->update(), OVErrC_ok);
    ASSERT_EQ(window->update(), OVErrC_ok);
    ASSERT_EQ(OVUpdateCounter::getGlobalCount(false), count);
    EXPECT_NE(findRow(tree, both), nullptr) << "the unchanged plan was checked again";

    entry->setVariable("ask", "given");
    ASSERT_EQ(plan->commitTransaction("Edit"), OVErrC_ok);
    ASSERT_EQ(window->update(), OVErrC_ok);
    EXPECT_EQ(findRow(tree, both), nullptr);
    EXPECT_NE(findRow(tree, also), nullptr);

    ASSERT_EQ(entry->removeVariable(entry->findVariableIndex("also")), OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Remove"), OVErrC_ok);
    ASSERT_EQ(window->update(), OVErrC_ok);
    EXPECT_EQ(findRow(tree, also), nullptr);
}

TEST_F(MainNotifyTest, TheCalendarIsRefilledOnlyAfterAChange)
{
    CountingWindow* window = showWindow();
    addReportAndMeeting(window);
    const OVCalendar* calendar = window->getCalendarMgr()->calendar();
    // The recalculation also asks for a refill, which the next cycle makes.
    ASSERT_EQ(window->update(), OVErrC_ok);
    const int filled = calendar->getUpdateCount();
    const int entries = calendar->getEntryCount();
    EXPECT_GT(entries, 0);

    const int before = window->recalculations;
    ASSERT_EQ(window->update(), OVErrC_ok);
    ASSERT_EQ(window->update(), OVErrC_ok);
    ASSERT_EQ(window->recalculations, before + 2);
    EXPECT_EQ(calendar->getUpdateCount(), filled) << "nothing changed";

    report->getProps()->setTitle("Final report");
    ASSERT_EQ(plan->commitTransaction("Rename"), OVErrC_ok);
    ASSERT_EQ(window->update(), OVErrC_ok);
    EXPECT_GT(calendar->getUpdateCount(), filled);
    EXPECT_EQ(calendar->getEntryCount(), entries);
}

} // namespace
