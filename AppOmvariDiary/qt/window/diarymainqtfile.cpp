// DiaryMainQt: the File and Help commands, Preferences, the application menu, the Tools commands
// and the commands that no menu item reaches.
#include "AppOmvariDiary/diary/actions/commandnotes.h"
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/views/timesheetqt.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "AppOmvariDiary/qt/window/diarymainqtimpl.h"
#include "AppOmvariDiary/qt/window/loginqt.h"
#include "AppOmvariDiary/qt/window/propertiesqt.h"
#include "AppOmvariDiary/qt/worktime/resourcecalqt.h"
#include "AppOmvariDiary/qt/worktime/resourceqt.h"
#include "AppOmvariDiary/qt/worktime/resourcesqt.h"
#include "LibCore/application/ovapplication.h"
#include "LibCore/error/overror.h"
#include "LibCore/help/ovhelp.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/qt/ovglobalscriptqt.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibGui/qt/app/ovapppageqt.h"
#include "LibGui/qt/dialogs/ovaboutboxqt.h"
#include "LibGui/qt/dialogs/ovlocaleqt.h"
#include "LibGui/qt/dialogs/ovsettingsqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibObject/object/ovidlist.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTabWidget>

#include <string>
#include <vector>

namespace Omvari {

namespace {

// The longest reminder ahead of an appointment the Preferences take, a week in minutes.
constexpr int maxReminderMinutes = 7 * 24 * 60;

// A step whose outcome the command does not depend on: its failure is
// neither shown nor left pending for a later step to inherit.
void dropStatus(int status)
{
    if (isError(status))
        OVError::instance()->popPendingError();
}

// How a date is written as the user reads it: a day with its day and month
// names in the full date-and-time format.  Its day, month and year differ, so
// that every order writes it differently.
std::string dateWriting()
{
    const OVDate sample(2003, 1, 12, 13, 0, 0, 0, OVZoneLocal);
    return sample.format("") + " " + sample.format("%A %B");
}

std::string planFilter(const DiaryQtData& data)
{
    return "*" + data.getFileExtension();
}

} // namespace

// Closing a plan stops its worker, and only the first display starts one: a plan that a File
// command put in the window would never be recalculated without this.  A small plan is
// recalculated here, before the window first shows it, so that it never shows without its
// dates; a large one shows the dates it holds while the worker computes, which starts at the
// window's next step.
int DiaryMainQt::startPlanWorker()
{
    if (!m_diary->isLoaded())
        return OVErrC_ok;
    // Its first open saves a plan made from a template: a disk that refuses
    // that save is said as any save's refusal is.
    if (m_functions && !m_diary->getSettings().isSetUp()) {
        const int prepared
            = writePlan([this] { return m_functions->prepareNewPlan(*m_diary); }, true);
        if (isError(prepared))
            return OV_TRACE();
    }
    OV_CHECK(m_diary->startBackgroundThread(0));
    if (m_diary->requestPromptRecalculate())
        OV_CHECK(m_diary->recalculateStep());
    return OVErrC_ok;
}

namespace {

} // namespace

// ---------------------------------------------------------------------------
// File and Help

void DiaryMainQt::new_selected()
{
    OV_SLOT({
        const std::string caption = m_qtData->isProject() ? "New Project" : "New Diary";
        const std::string path
            = OVDBManager::makeDatabasePath(OVApplication::instance()->application());
        const int made = newFile(caption, planFilter(*m_qtData), path, true);
        OV_CHECK(made);
        OV_CHECK(startPlanWorker());
        OV_CHECK(update());
        if (made == OVErrC_ok && m_diary->isLoaded())
            OV_CHECK(greetNewPlan());
        return OVErrC_ok;
    });
}

void DiaryMainQt::open_selected()
{
    OV_SLOT({
        const std::string caption = m_qtData->isProject() ? "Open Project" : "Open Diary";
        OV_CHECK(openFile(caption, planFilter(*m_qtData), true));
        OV_CHECK(startPlanWorker());
        OV_CHECK(update());
        return OVErrC_ok;
    });
}

void DiaryMainQt::import_selected()
{
    OV_SLOT({
        OV_CHECK(importFile("Diary to import", planFilter(*m_qtData), true, false));
        OV_CHECK(updateWindow());
        return OVErrC_ok;
    });
}

void DiaryMainQt::export_selected()
{
    OV_SLOT({ return exportAs(); });
}

void DiaryMainQt::save_selected()
{
    OV_SLOT({ return save(); });
}

void DiaryMainQt::saveas_selected()
{
    OV_SLOT({
        // The plan under its new name holds the commands it held: their notes go with it.
        const std::string before = m_diary->getCompleteFile();
        OV_CHECK(saveAs());
        if (m_diary->getCompleteFile() != before)
            CommandNotes::copy(before, m_diary->getCompleteFile());
        return OVErrC_ok;
    });
}

void DiaryMainQt::recent_selected()
{
    // The recent-file items carry the whole path as their text.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const std::string path = action->text().toStdString();
    if (path.empty())
        return;
    OV_SLOT({
        const int status = loadFile(path);
        OV_CHECK(status);
        // A close the user cancelled leaves the window as it was.
        if (status == OVErrC_ok) {
            OV_CHECK(startPlanWorker());
            OV_CHECK(update());
        }
        return OVErrC_ok;
    });
}

void DiaryMainQt::about_selected()
{
    OV_SLOT({ return OVAboutBoxQt::showAbout(this); });
}

void DiaryMainQt::manual_selected()
{
    // The empty topic is the manual's home page.
    dropStatus(OVHelp::instance()->showHelp(std::string(), this));
}

// ---------------------------------------------------------------------------
// Preferences

void DiaryMainQt::preferences_selected()
{
    OV_SLOT({
        // Owned by the window until shown, then deleted when it closes.
        auto* settings = new OVSettingsQt(this);
        settings->addIntegerSetting(
            DiaryKeyword::ReminderTime, "Appointment Reminder (mins)", 0, maxReminderMinutes);
        dropStatus(settings->addNotifyPage(getNotifyList()));
        auto* properties = new PropertiesQt(this);
        OV_CHECK(properties->setDiary(m_diary));
        dropStatus(settings->addPage(properties, ":/images/32/Calculate.png"));
        dropStatus(settings->addPage(new OVLocaleQt(this), ":/LibGui/images/32/Clock.png"));
        const int pages = OVDBManagerQt::showSettingsPages(settings, m_diary, false);
        if (isError(pages)) {
            delete settings;
            return OV_TRACE();
        }
        const std::string writingBefore = dateWriting();
        OV_CHECK(settings->showSettings(1));
        // The texts the plan's objects keep of their dates were written the
        // old way, and a form showing one would read it as another day.
        if (m_diary && dateWriting() != writingBefore)
            m_diary->refreshAllSysValueTexts();
        // Whatever the answer: the settings may have moved today or the week.
        m_calendarMgr->setCurrentDate(OVDate::now());
        dropStatus(m_timesheet->showCurrentWeek());
        OV_CHECK(updateWindow());
        return OVErrC_ok;
    });
}

// ---------------------------------------------------------------------------
// The application menu

void DiaryMainQt::appButton_pressed()
{
    OV_SLOT({
        std::vector<OVAppMenuItem> items = { { "Search", "1do_search()", nullptr },
            { "Link", "1do_link()", nullptr }, { "Sort Tree", "1tree_sort_menu()", nullptr },
            { "Sort Plan", "1day_sort_menu()", nullptr }, { "", "", nullptr },
            { "", "", ui->actionObjectSpecs }, { "", "", ui->actionToolsWorkHours } };
        if (m_qtData->isProject()) {
            items.push_back({ "People", "1on_actionResources_triggered()", nullptr });
            items.push_back({ "Timesheet", "1on_actionTimesheet_triggered()", nullptr });
            items.push_back({ "Change User", "1on_actionChangeUser_triggered()", nullptr });
        }
        return OVAppPageQt::showMenu("1preferences_selected()", items, this, "", this);
    });
}

void DiaryMainQt::schema_applied()
{
    ui->menuQuery->clear();
    ui->menuQuery->menuAction()->setVisible(false);
}

// ---------------------------------------------------------------------------
// Tools

void DiaryMainQt::on_actionObjectSpecs_triggered()
{
    OV_SLOT({ return editSpecs(); });
}

void DiaryMainQt::on_actionGlobalScripts_triggered()
{
    OV_SLOT({ return OVGlobalScriptQt::showGlobalScripts(m_diary, this); });
}

// The people and working-time dialogs commit their own steps: the views show
// them once the dialog has closed, whatever it answered.

void DiaryMainQt::on_actionResources_triggered()
{
    const int changes = m_diary->getLastChangeCount();
    dropStatus(ResourcesQt::run(m_diary, this));
    OV_SLOT({ return showChanges(changes); });
}

void DiaryMainQt::on_actionOwnerDetails_triggered()
{
    // The diary kind's owner is the plan's first resource.
    Resource* owner = m_diary->getResourceAt(0);
    if (!owner)
        return;
    const int changes = m_diary->getLastChangeCount();
    OV_SLOT({
        const int status = ResourceQt::run(m_diary, owner, this);
        OV_CHECK(showChanges(changes));
        return status;
    });
}

void DiaryMainQt::on_actionToolsWorkHours_triggered()
{
    const bool timesheetShown = ui->mainTab->currentWidget() == m_timesheet.get();
    const int user = timesheetShown ? m_timesheet->userId() : m_qtData->getUser();
    const int changes = m_diary->getLastChangeCount();
    // Refused (a step the disk refused still waits), the dialog does not open, and says why.
    OV_SLOT({
        OV_CHECK(ResourceCalQt::run(m_diary, user, this));
        return showChanges(changes);
    });
}

void DiaryMainQt::on_actionChangeUser_triggered()
{
    OV_SLOT({
        const int user = LoginQt::run(m_diary, m_qtData->getUser(), this);
        m_qtData->setUser(user);
        // The calendar shows the user's own items: refilled for the new one.
        impl->m_calendarUpdateCount = 0;
        OV_CHECK(recalculated());
        OV_CHECK(updateWindow());
        return OVErrC_ok;
    });
}

// ---------------------------------------------------------------------------
// Commands that no menu item reaches

int DiaryMainQt::undo()
{
    OV_CHECK(runAction(ui->actionUndo, true, nullptr));
    return OVErrC_ok;
}

int DiaryMainQt::redo()
{
    OV_CHECK(runAction(ui->actionRedo, true, nullptr));
    return OVErrC_ok;
}

void DiaryMainQt::undo_selected()
{
    OV_SLOT({ return undoFromCommand(false); });
}

void DiaryMainQt::redo_selected()
{
    OV_SLOT({ return undoFromCommand(true); });
}

void DiaryMainQt::import_tasks()
{
    OV_SLOT({ return runAction(ui->actionImportTasks, true, nullptr); });
}

void DiaryMainQt::query_menu()
{
    ui->menuQuery->exec(QCursor::pos());
}

// Query results are not shown in the window: a chosen query changes nothing.
void DiaryMainQt::query_triggered(bool) { }

void DiaryMainQt::run_script(bool)
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const std::string name = action->text().toStdString();
    OV_SLOT({
        // The scripts change their entries before they commit: a step the disk refused goes
        // first, on its own.
        OV_CHECK(m_diary->commitRefusedStep());
        // The first failure stops the walk; earlier entries keep their runs.
        DiaryActionParam rows;
        OV_CHECK(makeRunParam(rows));
        for (const OVIdSeq& pair : rows.getSelectedId()) {
            DiaryEntry* entry = m_diary->getEntry(pair.m_id);
            OVDBScript* script = entry ? entry->findScript(name) : nullptr;
            if (!script)
                continue;
            OV_CHECK(script->run(entry));
            OV_CHECK(m_diary->recalculate());
        }
        OV_CHECK(update());
        return OVErrC_ok;
    });
}

} // namespace Omvari
