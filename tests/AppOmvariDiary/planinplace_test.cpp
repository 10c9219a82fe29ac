// Changes the plan takes in place, outside any undo step: they outlive the undo and redo of
// other steps, a full save between, and a reopening.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/exchange/diaryimport.h"
#include "AppOmvariDiary/diary/exchange/importtasks.h"
#include "AppOmvariDiary/diary/exchange/timesheet.h"
#include "AppOmvariDiary/diary/exchange/timesheetrow.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/dateset/ovdateset.h"
#include "tests/AppOmvariDiary/plantestsupport.h"
#include "tests/common/errorscope.h"
#include "tests/common/paramstorescope.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <string>

using namespace Omvari;

namespace {

// Durations are built from seconds, so 3600 is one hour; the sums below such as 9 * 3600 and 7 *
// 24 * 3600 use the same unit.
const OVDuration hour(3600);

// Monday 2 March 2026, the first day of the timesheet's week.
OVDate monday()
{
    // Month and day both count from zero here: 2 is March and 1 is the second of the month.
    return OVDate(2026, 2, 1, 0, 0, 0, 0, 0);
}

// Fetched again on each call instead of being kept, since an undo reads the plan again. The
// callers use the result unchecked, so the plan must hold at least one resource.
Resource* owner(const Diary& plan)
{
    return plan.getResourceAt(0);
}

// The plan's only entry of that title; null when there is none.
DiaryEntry* entryTitled(const Diary& plan, const std::string& title)
{
    // Looks at top-level entries only, without descending; that is enough because addTask creates
    // its tasks with no parent.
    for (int i = 0; i < plan.getTopEntryCount(); ++i) {
        DiaryEntry* entry = plan.getTopEntry(i);
        if (entry && entry->getProps()->getTitle() == title)
            return entry;
    }
    return nullptr;
}

// A task of the owner with an hour spent on Monday, committed as its own step.
int addTask(Diary& plan, const std::string& title)
{
    DiaryEntry* task = OvPlanTest::addEntry(plan, nullptr, 'T', title);
    if (!task)
        return OVErrC_Error;
    // The task and its spent hour both carry the owner's id, the same id submitTimesheet sets as
    // the user of its sheet.
    task->getProps()->setResource(owner(plan)->getId());
    // The hour starts at 09:00 on Monday, inside the seven days the timesheet covers.
    OV_CHECK(
        task->getSpent()->addSpent(monday() + OVDuration(9 * 3600), hour, owner(plan)->getId()));
    // The step's name is what the test expects from getUndoText after the second task is added.
    OV_CHECK(plan.commitTransaction("Create Task"));
    return OVErrC_ok;
}

// What each dialog writes in place, called as the dialog calls it.
int welcome(Diary& plan)
{
    // Two separate objects change here, the resource and the settings, and a single commitInPlace
    // follows both.
    owner(plan)->setName("Zoë Test");
    owner(plan)->markModified();
    plan.getSettings().setSetUp(true);
    return plan.commitInPlace();
}

int submitTimesheet(Diary& plan)
{
    Timesheet sheet;
    sheet.setUser(owner(plan)->getId());
    // The period starts on Monday, so day 0 in setUpdated below is the day addTask booked its hour
    // on.
    OV_CHECK(sheet.setPeriod(monday(), 7));
    OV_CHECK(sheet.load(plan));
    // The change runs while "Work" is the plan's only task. Calling it after "Unrelated" is added
    // could give another row and end in the error.
    if (sheet.getRowCount() != 1)
        return OVErrC_Error;
    // Three hours differ from the one already booked, so the text hoursOnWork gives has to change.
    sheet.getRow(0)->setUpdated(0, OVDuration(3 * 3600));
    return sheet.save(plan);
}

int setWorkHours(Diary& plan)
{
    // The value must differ from what a new plan starts with, or the test stops at its check that
    // the change shows.
    plan.getSettings().setWorkHours(7.5);
    return plan.commitInPlace();
}

int workOnSaturdays(Diary& plan)
{
    const DayType* workDay = plan.getCalendar()->findDayTypeByName("Standard Work Day");
    if (!workDay)
        return OVErrC_Error;
    // Index 6 is the one saturday() reads back; the two must stay the same.
    plan.editCalendar()->setStandardDay(6, workDay->getId());
    return plan.commitInPlace();
}

int addLeave(Diary& plan)
{
    auto* leave = new ResourceCalEntry();
    // Seven days after Monday 2 March is Monday 9 March, and the slot ends one day later, on 10
    // March.
    leave->setDate(OVDateSlot(
        monday() + OVDuration(7 * 24 * 3600), monday() + OVDuration(8 * 24 * 3600), true));
    leave->setComment("Leave");
    // This goes into the owner's own calendar, which ownersEvents reads, while workOnSaturdays
    // edits the plan's calendar.
    OV_CHECK(owner(plan)->editCalendar().addEntry(leave));
    return plan.commitInPlace();
}

int storeImportTemplate(Diary& plan)
{
    ImportTasks definition;
    definition.setName("Weekly CSV");
    OV_CHECK(plan.getDiaryImport()->setImportTasks(definition, -1));
    plan.markModified();
    return plan.commitInPlace();
}

// What each change shows, read afresh (an undo reads the plan again).
std::string ownerAndGreeting(const Diary& plan)
{
    // Name and flag are joined in one text, so losing either of them makes the comparison fail.
    return owner(plan)->getName() + (plan.getSettings().isSetUp() ? ", greeted" : "");
}

std::string hoursOnWork(const Diary& plan)
{
    // The task is looked up by title on each call; a missing one gives "no task", which fails as a
    // readable mismatch.
    const DiaryEntry* work = entryTitled(plan, "Work");
    return work
        ? std::to_string(work->getSpent()->getSession().getTotalDuration().getTotalSeconds() / 3600)
        : "no task";
}

std::string workHours(const Diary& plan)
{
    return std::to_string(plan.getSettings().getWorkHours());
}

std::string saturday(const Diary& plan)
{
    const DayType* day = plan.getCalendar()->getStandardDay(6);
    return day ? day->getName() : "none";
}

std::string ownersEvents(const Diary& plan)
{
    // Each comment is followed by a semicolon, so an entry that was lost or doubled shows:
    // "Leave;" against "" or "Leave;Leave;".
    std::string out;
    const ResourceCalendar& calendar = owner(plan)->getCalendar();
    for (int i = 0; i < calendar.getEntryCount(); ++i)
        out += calendar.getEntry(i)->getComment() + ";";
    return out;
}

std::string importTemplates(const Diary& plan)
{
    std::string out;
    const DiaryImport* list = plan.getDiaryImport();
    for (int i = 0; i < list->getCount(); ++i)
        out += list->getImportTasks(i)->getName() + ";";
    return out;
}

// Each change in place, made after a first step, then an unrelated step,
// with or without a full save between (as the autosave makes one): the undo
// and redo of that step keep the change, and so do a reopening after a
// session that ended without closing and one after a save.
TEST(PlanInPlace, ChangesMadeInPlaceOutliveUndoRedoAndReopening)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared after the directory, so it is destroyed first, while the directory that holds its
    // settings file still exists.
    const ParamStoreScope settings(QDir(dir.path()).filePath("settings.ini").toStdString());
    // The locale is one instance shared by the whole process, so its hours per day are noted here
    // and put back after the last case.
    const double hoursPerDay = OVLocale::instance().getHoursPerDay();
    const struct
    {
        const char* name;
        std::function<int(Diary&)> change;
        std::function<std::string(const Diary&)> shown;
    } cases[] = {
        { "first-run welcome", welcome, ownerAndGreeting },
        { "timesheet submit", submitTimesheet, hoursOnWork },
        { "plan properties", setWorkHours, workHours },
        { "resource calendar", workOnSaturdays, saturday },
        { "calendar entry", addLeave, ownersEvents },
        { "import template", storeImportTemplate, importTemplates },
    };
    // Whether a partial file exists is asked at the time of the call, so the same lambda serves
    // both the session that never closed and the one that did.
    const auto reopen = [](Diary& plan, const std::string& file) {
        return plan.openWritable(file, false, "", true, plan.hasPartialFile(file), false, "", true);
    };
    for (const auto& c : cases) {
        for (const bool autosaved : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (autosaved ? ", saved before the step" : ""));
            // Case name and flag together give each run its own plan file, so no run opens what
            // another one wrote.
            const std::string file = QDir(dir.path())
                                         .filePath(QString("%1-%2.ovp").arg(c.name).arg(autosaved))
                                         .toStdString();
            // Declared outside the inner block because the text is compared again after that
            // block's plan is gone.
            std::string changed;
            {
                Diary plan;
                ASSERT_EQ(
                    plan.openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
                // This first step comes before the change and gives the timesheet its row.
                ASSERT_EQ(addTask(plan, "Work"), OVErrC_ok);
                const std::string before = c.shown(plan);
                ASSERT_EQ(c.change(plan), OVErrC_ok);
                changed = c.shown(plan);
                // Without a visible difference, the later comparisons would pass even if the
                // change had been lost.
                ASSERT_NE(changed, before);
                if (autosaved) {
                    ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
                }
                ASSERT_EQ(addTask(plan, "Unrelated"), OVErrC_ok);

                // Both tasks commit under this same name, so the text alone can't tell which step
                // is next; the search for "Unrelated" after the undo settles it.
                ASSERT_EQ(plan.getUndoText(), "Create Task");
                ASSERT_EQ(plan.undo(), OVErrC_ok);
                ASSERT_EQ(entryTitled(plan, "Unrelated"), nullptr);
                EXPECT_EQ(c.shown(plan), changed) << "after Undo";
                ASSERT_EQ(plan.redo(), OVErrC_ok);
                ASSERT_NE(entryTitled(plan, "Unrelated"), nullptr);
                EXPECT_EQ(c.shown(plan), changed) << "after Redo";
                // The session ends with the second task undone, so the recovery is tried on a plan
                // whose last act was an undo.
                ASSERT_EQ(plan.undo(), OVErrC_ok);
                // The session ends here without closing.
            }
            Diary recovered;
            ASSERT_EQ(reopen(recovered, file), OVErrC_ok);
            EXPECT_EQ(c.shown(recovered), changed) << "after a session that never closed";
            // Saved before closing, so that the next opening tests the change as read from a full
            // save.
            ASSERT_EQ(recovered.saveDatabase(false, false), OVErrC_ok);
            ASSERT_EQ(recovered.close(), OVErrC_ok);
            Diary reopened;
            ASSERT_EQ(reopen(reopened, file), OVErrC_ok);
            EXPECT_EQ(c.shown(reopened), changed) << "after a save and a close";
            ASSERT_EQ(reopened.close(), OVErrC_ok);
        }
    }
    OVLocale::instance().setHoursPerDay(hoursPerDay);
    OvTest::dropPendingErrors();
}

} // namespace
