// A plan with entries of every kind, nested three levels, is written, read back and written
// again byte for byte the same.
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/exchange/diaryimport.h"
#include "AppOmvariDiary/diary/exchange/importtasks.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/dateset/ovdateset.h"
#include "plantestsupport.h"
#include "tests/AppOmvariDiary/entrytestplan.h"
#include "tests/LibDate/zonescope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Omvari;
using OvPlanTest::addEntry;
using OvPlanTest::planText;
using OvPlanTest::readPlan;

// The time, spent-time, dependency and command aspects' stored values,
// varied by n.
void fillAspects(DiaryEntry& entry, int n)
{
    EntryTime& time = *entry.getTime();
    time.setStartAfter(OVDate(2026, 4, n, 9, 30, 0, 0, 0));
    time.setDue(n % 4 == 0 ? OVDate::infinite() : OVDate(2026, 5, n, 17, 0, 0, 0, 0));
    time.setDuration(OVDuration(1800 * (n + 1)));
    time.setCompletion(n * 7 % 100);
    time.setAutoProgress(n % 3);
    EntrySpent& spent = *entry.getSpent();
    spent.initDate(
        OVDateSlot(OVDate(2026, 3, n, 8, 0, 0, 0, 0), OVDate(2026, 3, n, 9, 15, 0, 0, 0)));
    if (n % 2 == 0)
        spent.addSpent(OVDate(2026, 3, n, 10, 0, 0, 0, 0), OVDuration(2700), 10 + n);
    EntryDepend& depend = *entry.getDepend();
    if (n > 0)
        depend.addDepend(entry.getId() - 1);
    if (n % 3 == 0)
        depend.addDependTitle("T level 0");
    depend.setPreventOthers(n % 5 == 1);
    depend.setPreventDepend(n % 5 == 2);
    EntryCommand& command = *entry.getCommand();
    command.setCommandsText("@AUTOSTART\nopen " + std::to_string(n) + "\n@AUTOEND\nclose");
    bool complete = false;
    if (n % 2 == 1)
        command.runCommand("open " + std::to_string(n), complete);
}

// The stored values of the repeat, priority, plan and baseline aspects.
void fillScheduling(DiaryEntry& entry, int n)
{
    const OVDate day(2024, 1, n, 9, 0, 0, 0, 0);
    EntryRepeat& repeat = *entry.getRepeat();
    repeat.setRepeating(n % 2 == 0);
    repeat.setStartRepeat(n % 3 != 0 ? "+1 Week" : "");
    repeat.setDueRepeat("+1 Month 1st 12:00AM");
    repeat.setRepeatRange(
        OVDateSlot(day, n % 4 != 0 ? OVDate::infinite() : day + OVDuration(30 * 86400)));
    repeat.setExcludeRepeat(n % 2 != 0 ? "15/03/24,20/03/24&25/03/24" : "");
    entry.getPriority()->setPriority(n * 1.5 - 4);
    entry.getPlan()->editPlanned().addSlot(
        OVDateSlot(day, day + OVDuration(3600 * (1 + n % 3))), n % 4);
    EntryBaseline& baseline = *entry.getBaseline();
    baseline.setDuration(OVDuration(1800 * n));
    baseline.setStartEnd(
        n % 3 != 0 ? OVDateSlot(day, day + OVDuration(86400)) : OVDateSlot(OVDate::Infinite));
    baseline.setProgressive(n % 2 == 1);
    baseline.setAutoMode(n % 5);
}

// Every entry kind at the top, each with a child and a grandchild of
// another kind, with the properties an entry stores.
void fillPlan(Diary& plan)
{
    const char kinds[] = { 'T', 'A', 'J', 'P', 'D', 'O' };
    int n = 0;
    for (char kind : kinds) {
        DiaryEntry* parent = nullptr;
        for (int level = 0; level < 3; ++level) {
            const char type = kinds[(n + level) % 6];
            parent = addEntry(
                plan, parent, type, std::string(1, type) + " level " + std::to_string(level));
            EntryProperties& props = *parent->getProps();
            props.setDetails("Details of " + props.getTitle() + "\nsecond line");
            props.setResource(n % 3 == 0 ? DiaryId::Parent : 10 + n);
            props.setTimeType(type == 'A' ? DiaryId::Free : 20 + n);
            props.setBookmark(n % 2 == 0);
            props.setPreserve(n % 3 == 1);
            props.setReport(n % 4 == 2);
            fillAspects(*parent, n);
            fillScheduling(*parent, n);
            ++n;
        }
        (void)kind;
    }
    plan.getSettings().setSortOrder(5);
    plan.getSettings().setSetUp(true);
}

// Two time types, the default calendar of a new plan with a holiday, and two
// resources with working dates and calendars of their own.
void fillWorkTime(Diary& plan)
{
    TimeType* work = nullptr;
    for (const char* name : { "Work", "Travel" }) {
        auto* timeType = new TimeType();
        timeType->setName(name);
        ASSERT_EQ(plan.addObject(timeType, &plan, "T", "", -1, ""), OVErrC_ok);
        work = work ? work : timeType;
    }
    const OVDate may(2026, 4, 0, 0, 0, 0, 0, 0);
    ResourceCalendar& fallback = *plan.editCalendar();
    ASSERT_EQ(fallback.createDefaultDayTypes(ResourceCalendar::CalendarOwner::Plan, true, work),
        OVErrC_ok);
    auto* holiday = new ResourceCalEntry();
    holiday->setDate(OVDateSlot(may, may + OVDuration(1, 0, 0)));
    holiday->setDayType(fallback.findDayTypeByName("Public Holiday")->getId());
    holiday->setComment("Labour Day");
    fallback.addEntry(holiday);
    for (const char* name : { "Ann", "Bert" }) {
        auto* resource = new Resource();
        resource->setName(name);
        resource->setStartDate(may);
        ResourceCalendar& own = resource->editCalendar();
        own.createDefaultDayTypes(ResourceCalendar::CalendarOwner::Resource, true, work);
        auto* leave = new ResourceCalEntry();
        leave->setDate(OVDateSlot(may + OVDuration(10, 0, 0), may + OVDuration(20, 0, 0)));
        leave->setDayType(own.findDayTypeByName("On Leave")->getId());
        leave->setAppliesToDay(3, false);
        own.addEntry(leave);
        ASSERT_EQ(plan.addObject(resource, &plan, "R", "", -1, ""), OVErrC_ok);
    }
}

// A task-import definition (plan queries need a loaded plan: their stored
// form is tested with the queries).
void fillExchange(Diary& plan)
{
    ImportTasks definition;
    definition.setName("Weekly");
    definition.setFile("tasks.csv");
    definition.setEntry(plan.getId());
    definition.setClearTime(true);
    plan.getDiaryImport()->setImportTasks(definition, 0);
}

TEST(PlanFile, EveryEntryKindReadsBackAndWritesTheSameText)
{
    Diary plan;
    fillPlan(plan);
    fillWorkTime(plan);
    fillExchange(plan);
    const std::string written = planText(plan);

    Diary back;
    ASSERT_EQ(readPlan(back, written), OVErrC_ok);
    EXPECT_EQ(back.getTopEntryCount(), 6);
    for (int i = 0; i < back.getTopEntryCount(); ++i) {
        const DiaryEntry* top = back.getTopEntry(i);
        ASSERT_EQ(top->getChildCount(), 1);
        ASSERT_EQ(top->getChild(0)->getChildCount(), 1);
        EXPECT_EQ(top->getProps()->getTitle(), plan.getTopEntry(i)->getProps()->getTitle());
        EXPECT_EQ(top->getEntryType(), plan.getTopEntry(i)->getEntryType());
        const DiaryEntry* original = plan.getTopEntry(i);
        EXPECT_EQ(top->getPriority()->getOwnPriority(), original->getPriority()->getOwnPriority());
        EXPECT_EQ(top->getRepeat()->getStartRepeat(), original->getRepeat()->getStartRepeat());
        EXPECT_EQ(
            top->getRepeat()->getRepeatRange(), original->getRepeat()->getRepeatRangePair().orig);
        EXPECT_EQ(top->getPlan()->getPlanned().getTotalDuration(),
            original->getPlan()->getPlanned().getTotalDuration());
        EXPECT_EQ(top->getBaseline()->getDuration(), original->getBaseline()->getDuration());
        EXPECT_EQ(top->getBaseline()->getAutoMode(), original->getBaseline()->getAutoMode());
    }
    EXPECT_EQ(back.getSettings().getSortOrder(), 5);
    EXPECT_TRUE(back.getSettings().isSetUp());
    ASSERT_EQ(back.getTimeTypeCount(), 2);
    EXPECT_EQ(back.getTimeTypeAt(1)->getName(), "Travel");
    ASSERT_EQ(back.getResourceCount(), 2);
    EXPECT_EQ(back.getResourceAt(1)->getCalendar().getEntryCount(), 1);
    EXPECT_EQ(back.getCalendar()->getEntry(0)->getComment(), "Labour Day");
    ASSERT_EQ(back.getDiaryImport()->getCount(), 1);
    EXPECT_TRUE(back.getDiaryImport()->findImportTasks("Weekly")->getClearTime());
    EXPECT_EQ(planText(back), written);
    for (const char* tag : { "!sa!", "!du!", "!ap!", "!dr!", "!Jd!", "@se", "!dp!", "!dt!", "!dpo!",
             "!dpd!", "!cd!", "!ex!", "!bd!", "!st!", "!pg!", "!ab!", "!rp!", "!rs!", "!rd!",
             "!rr!", "!er!", "!pr!", "@pl" })
        EXPECT_NE(written.find(tag), std::string::npos) << tag;
}

// Excluded repeat days keep their meaning whatever the Date Format: typed in
// one format they are stored year first, read back as the same days in
// another and shown in it; a plan written before, with the days as typed,
// reads as it did and keeps its text until the user changes the list.
TEST(PlanFile, ExcludedDaysKeepTheirMeaningAcrossDateFormats)
{
    OVLocale& locale = OVLocale::instance();
    const int formatBefore = locale.getDateFormatIndex();
    const int dayFirst = 0; // "dd/mm/yy"
    const int monthFirst = 4; // "mm/dd/yy"
    const auto excluded = [](const Diary& plan, const char* day) {
        EntryRepeat* repeat = plan.getTopEntry(0)->getRepeat();
        repeat->buildExclusions();
        return repeat->isExcluded(OVDate::readTyped(std::string(day) + " 12:00"));
    };
    const auto shown = [](const Diary& plan) {
        return plan.getTopEntry(0)->getFieldText("Exclude_Repeating", "");
    };

    locale.setDateFormat(dayFirst);
    Diary plan;
    DiaryEntry* entry = addEntry(plan, nullptr, 'T', "Weekly");
    ASSERT_EQ(
        entry->setFieldText("Exclude_Repeating", "", "05/01/27, 17/12/26&18/12/26"), OVErrC_ok);
    const std::string written = planText(plan);
    EXPECT_NE(written.find("!er!2027-01-05,2026-12-17&2026-12-18\n"), std::string::npos) << written;
    EXPECT_EQ(shown(plan), "05/01/2027, 17/12/2026&18/12/2026");

    locale.setDateFormat(monthFirst);
    Diary back;
    ASSERT_EQ(readPlan(back, written), OVErrC_ok);
    for (const char* day : { "2027-01-05", "2026-12-17", "2026-12-18" })
        EXPECT_TRUE(excluded(back, day)) << day;
    EXPECT_FALSE(excluded(back, "2027-05-01"));
    EXPECT_EQ(shown(back), "01/05/2027, 12/17/2026&12/18/2026");
    // The list shown, written back unchanged, leaves the stored text alone.
    ASSERT_EQ(back.getTopEntry(0)->setFieldText("Exclude_Repeating", "", shown(back)), OVErrC_ok);
    EXPECT_EQ(
        back.getTopEntry(0)->getRepeat()->getExcludeRepeat(), "2027-01-05,2026-12-17&2026-12-18");

    // Written before: the days as typed, read in the format in force.
    locale.setDateFormat(dayFirst);
    std::string old = written;
    old.replace(old.find("2027-01-05,2026-12-17&2026-12-18"), 32, "17/12/26,05/01/27");
    Diary before;
    ASSERT_EQ(readPlan(before, old), OVErrC_ok);
    EXPECT_TRUE(excluded(before, "2026-12-17"));
    EXPECT_TRUE(excluded(before, "2027-01-05"));
    EXPECT_FALSE(excluded(before, "2027-05-01"));
    EXPECT_EQ(shown(before), "17/12/2026, 05/01/2027");
    DiaryEntry* oldEntry = before.getTopEntry(0);
    ASSERT_EQ(oldEntry->setFieldText("Exclude_Repeating", "", shown(before)), OVErrC_ok);
    EXPECT_EQ(oldEntry->getRepeat()->getExcludeRepeat(), "17/12/26,05/01/27");
    ASSERT_EQ(oldEntry->setFieldText("Exclude_Repeating", "", "17/12/2026, 06/01/2027"), OVErrC_ok);
    EXPECT_EQ(oldEntry->getRepeat()->getExcludeRepeat(), "2026-12-17,2027-01-06");

    // A list refused names its bad item.
    std::string message;
    EXPECT_FALSE(
        oldEntry->checkFieldValue("Exclude_Repeating", "", "21/12/26, 12abc, 22/12/26", message));
    EXPECT_EQ(
        message, "Exclude Repeating: 21/12/26, 12abc, 22/12/26 is no date list: 12abc is no date");
    locale.setDateFormat(formatBefore);
}

// A plan holds instants: opened on a machine in another zone and recalculated, it moves none and
// stamps nothing.  Made on a machine at home, with a weekly repeat from a Monday 09:00 in March
// 2040 not begun yet, whose first occurrence a week later comes after the home clock has changed
// (New York on 11 March, Europe on 25 March, the south on 1 April), and a weekly task due on a
// Monday in the home's daylight saving, the plan is opened and saved away, at home and away again:
// each time it writes the text it was saved as, the due's own shown text written back keeps it,
// and Complete and Postpone 1 Day there give the instants they give at home.  New York is the
// control, and east of +12:00 Auckland (in its summer), Chatham, Tonga and Kiritimati; away, the
// zone of Lagos and of Brisbane is the plan's own in its other season, Dublin's winter is daylight
// saving, and Lord Howe's daylight saving is half an hour.  Each opening is an hour after the
// last, so that a stamp would show.
TEST(PlanFile, APlanMovesNothingOnAMachineInAnotherZone)
{
    struct Trip
    {
        const char* home;
        const char* away;
        int rangeDay; // the repeat's range starts that day of March 2040
        int month; // the task's month in 2026, 0-based
        int monday; // the day of that month the task is due, a Monday
    };
    const Trip trips[] = { { tzNewYork, tzBerlin, 5, 11, 21 }, { tzAuckland, tzBerlin, 5, 11, 21 },
        { tzChatham, tzBerlin, 5, 11, 21 }, { tzTonga, tzBerlin, 5, 11, 21 },
        { tzKiritimati, tzBerlin, 5, 11, 21 }, { tzBerlin, tzNewYork, 19, 6, 20 },
        { tzBerlin, tzLagos, 19, 6, 20 }, { tzSydney, tzBrisbane, 26, 11, 21 },
        { tzDublin, tzBerlin, 19, 6, 20 }, { tzBerlin, tzDublin, 19, 6, 20 },
        { tzLordHowe, tzBrisbane, 26, 11, 21 } };
    for (const Trip& trip : trips) {
        SCOPED_TRACE(std::string(trip.home) + " away in " + trip.away);
        // A day of the task's month on the home clock; the fixed clocks run on its Sunday before.
        const auto atHome = [&trip](int day, int hour) {
            return OVDate(2026, trip.month, day - 1, hour, 0, 0, 0, OVZoneLocal);
        };
        const auto sunday = [&trip](int hour) {
            return OVDate(2026, trip.month, trip.monday - 2, hour, 0, 0, 0, 0);
        };
        std::string saved;
        OVDate completed[2], postponed[2]; // start and due, as home gives them
        {
            const OvEntryTest::FixedClock saving(sunday(12));
            const ZoneScope zone(trip.home);
            Diary plan;
            DiaryEntry* entry = addEntry(plan, nullptr, 'T', "Weekly");
            EntryRepeat& repeat = *entry->getRepeat();
            repeat.setRepeating(true);
            repeat.setStartRepeat("+1 Week");
            repeat.setDueRepeat("+1 Week 05:00PM");
            repeat.setRepeatRange(OVDateSlot(
                OVDate(2040, 2, trip.rangeDay - 1, 9, 0, 0, 0, OVZoneLocal), OVDate::infinite()));
            DiaryEntry* report = addEntry(plan, nullptr, 'T', "Weekly report");
            report->getTime()->setStartAfter(atHome(trip.monday, 9));
            report->getTime()->setDue(atHome(trip.monday, 17));
            report->getRepeat()->setRepeating(true);
            report->getRepeat()->setStartRepeat("+1 Week Mon 09:00AM");
            report->getRepeat()->setDueRepeat("+1 Week Mon 05:00PM");
            ASSERT_EQ(plan.recalculate(), OVErrC_ok);
            ASSERT_EQ(entry->getTime()->getOwnStartAfter(),
                OVDate(2040, 2, trip.rangeDay + 6, 9, 0, 0, 0, OVZoneLocal));
            ASSERT_EQ(entry->getTime()->getOwnDue(),
                OVDate(2040, 2, trip.rangeDay + 6, 17, 0, 0, 0, OVZoneLocal));
            ASSERT_EQ(report->getTime()->getOwnDue(), atHome(trip.monday, 17));
            saved = planText(plan);
            completed[0] = atHome(trip.monday + 7, 9);
            completed[1] = atHome(trip.monday + 7, 17);
            postponed[0] = atHome(trip.monday + 8, 9);
            postponed[1] = atHome(trip.monday + 8, 17);
        }
        int hour = 13;
        for (const char* machine : { trip.away, trip.home, trip.away, trip.home }) {
            SCOPED_TRACE(machine);
            const OvEntryTest::FixedClock opening(sunday(hour++));
            const ZoneScope zone(machine);
            Diary opened;
            ASSERT_EQ(readPlan(opened, saved), OVErrC_ok);
            ASSERT_EQ(opened.recalculate(), OVErrC_ok);
            EXPECT_EQ(planText(opened), saved);
            DiaryEntry* report = opened.getTopEntry(1);
            const OVDate due = report->getTime()->getOwnDue();
            const std::string shown = report->getFieldText("Due_Date", "");
            ASSERT_EQ(report->setFieldText("Due_Date", "", shown), OVErrC_ok);
            EXPECT_EQ(report->getTime()->getOwnDue(), due) << shown;
            ASSERT_EQ(report->complete(OVDate::now()), OVErrC_ok);
            ASSERT_EQ(opened.recalculate(), OVErrC_ok);
            EXPECT_EQ(report->getTime()->getOwnStartAfter(), completed[0]);
            EXPECT_EQ(report->getTime()->getOwnDue(), completed[1]);
            ASSERT_EQ(report->setTimeItem("+1 day", "+1 day", 0), OVErrC_ok);
            EXPECT_EQ(report->getTime()->getOwnStartAfter(), postponed[0]);
            EXPECT_EQ(report->getTime()->getOwnDue(), postponed[1]);
        }
    }
}

// Complete places an overdue repeat's next occurrence after now as taken on the clock of the
// repeat's own dates, so that away it gives what home gives at the same moment.  On Wednesday 16
// December 2026 12:00 universal time, a weekly task due Monday 7 December 09:00 and a daily
// appointment at 08:00 from 10 December, made at home, are completed at home and, opened there,
// on a machine away: the dates each stores are the same.
TEST(PlanFile, CompletingAnOverdueRepeatAwayGivesWhatHomeGives)
{
    const struct
    {
        const char* home;
        const char* away;
    } trips[] = { { tzBerlin, tzNewYork }, { tzAuckland, tzBerlin } };
    const OVDate noon(2026, 11, 15, 12, 0, 0, 0, 0);
    for (const auto& trip : trips) {
        SCOPED_TRACE(std::string(trip.home) + " away in " + trip.away);
        std::string saved;
        {
            const OvEntryTest::FixedClock clock(noon);
            const ZoneScope zone(trip.home);
            Diary plan;
            DiaryEntry* task = addEntry(plan, nullptr, 'T', "Weekly");
            task->getTime()->setDue(OVDate(2026, 11, 6, 9, 0, 0, 0, OVZoneLocal));
            task->getRepeat()->setRepeating(true);
            task->getRepeat()->setDueRepeat("+1 Week Mon 09:00AM");
            DiaryEntry* meeting = addEntry(plan, nullptr, 'A', "Daily");
            const OVDate eight(2026, 11, 9, 8, 0, 0, 0, OVZoneLocal);
            meeting->getSpent()->initDate(OVDateSlot(eight, eight + OVDuration(3600)));
            meeting->getRepeat()->setRepeating(true);
            meeting->getRepeat()->setStartRepeat("+1 Day 08:00AM");
            meeting->getRepeat()->setDueRepeat("+1 Day 09:00AM");
            ASSERT_EQ(plan.recalculate(), OVErrC_ok);
            saved = planText(plan);
        }
        std::vector<OVDate> atHome;
        int second = 0; // a second apart, so that each machine reads its own now
        for (const char* machine : { trip.home, trip.away }) {
            SCOPED_TRACE(machine);
            const OvEntryTest::FixedClock clock(noon + OVDuration(second++));
            const ZoneScope zone(machine);
            Diary opened;
            ASSERT_EQ(readPlan(opened, saved), OVErrC_ok);
            ASSERT_EQ(opened.recalculate(), OVErrC_ok);
            DiaryEntry* task = opened.getTopEntry(0);
            DiaryEntry* meeting = opened.getTopEntry(1);
            ASSERT_EQ(task->complete(OVDate::now()), OVErrC_ok);
            ASSERT_EQ(meeting->complete(OVDate::now()), OVErrC_ok);
            const std::vector<OVDate> stored
                = { task->getTime()->getOwnDue(), meeting->getSpent()->getDate().getStart(),
                      meeting->getSpent()->getDate().getEnd() };
            if (atHome.empty())
                atHome = stored;
            EXPECT_EQ(stored, atHome);
        }
    }
}

// An excluded day is a day where the plan was made, on every machine: a daily appointment and a
// daily task at 20:00 or 03:00 from 15 December 2026, with 17 December typed as excluded, made in
// New York or in Berlin and opened a day later on a machine in Berlin, Kolkata, Sydney or New
// York, skip the occurrence on 17 December at home and only that one.  The list shows as typed,
// and the plan written there is the one saved.
TEST(PlanFile, AnExcludedDayIsTheDayWhereThePlanWasMadeOnEveryMachine)
{
    // The days of the occurrences up to 20 December, each on its own zone's calendar.
    const auto daysRun = [](const DiaryEntry& entry) {
        EntryRepeat& repeat = *entry.getRepeat();
        repeat.buildSlots(OVDate(2026, 11, 22, 12, 0, 0, 0, 0), RepeatAppointments | RepeatTasks,
            EntryRepeat::SlotCache::Rebuild);
        std::vector<int> days;
        for (const OVDateSlot& occurrence : repeat.getSlotCache()) {
            const OVDateDetails end(occurrence.getEnd(), OVZoneKeep);
            if (end.m_dayMonth + 1 <= 20)
                days.push_back(end.m_dayMonth + 1);
        }
        return days;
    };
    const std::vector<int> expected { 15, 16, 18, 19, 20 };
    for (const char* home : { tzNewYork, tzBerlin }) {
        for (const int hour : { 20, 3 }) {
            std::string saved;
            {
                const OvEntryTest::FixedClock making(OVDate(2026, 11, 0, 12, 0, 0, 0, 0));
                const ZoneScope zone(home);
                OVLocale::instance().setDateFormat(0); // "dd/mm/yy"
                Diary plan;
                const OVDate due(2026, 11, 14, hour, 0, 0, 0, OVZoneLocal);
                DiaryEntry* appointment = addEntry(plan, nullptr, 'A', "Daily appointment");
                appointment->getSpent()->initDate(OVDateSlot(due - OVDuration(3600), due));
                DiaryEntry* task = addEntry(plan, nullptr, 'T', "Daily task");
                task->getTime()->setStartAfter(due - OVDuration(3600));
                task->getTime()->setDue(due);
                for (DiaryEntry* entry : { appointment, task }) {
                    EntryRepeat& repeat = *entry->getRepeat();
                    repeat.setRepeating(true);
                    repeat.setStartRepeat("+1 Day");
                    repeat.setDueRepeat("+1 Day");
                    ASSERT_EQ(
                        entry->setFieldText("Exclude_Repeating", "", "17/12/2026"), OVErrC_ok);
                }
                ASSERT_EQ(plan.recalculate(), OVErrC_ok);
                saved = planText(plan);
            }
            for (const char* machine : { tzBerlin, tzKolkata, tzSydney, tzNewYork }) {
                SCOPED_TRACE(std::string("made in ") + home + " at " + std::to_string(hour)
                    + ":00, opened in " + machine);
                const OvEntryTest::FixedClock opening(OVDate(2026, 11, 1, 12, 0, 0, 0, 0));
                const ZoneScope zone(machine);
                OVLocale::instance().setDateFormat(0);
                Diary opened;
                ASSERT_EQ(readPlan(opened, saved), OVErrC_ok);
                ASSERT_EQ(opened.recalculate(), OVErrC_ok);
                for (int i = 0; i < opened.getTopEntryCount(); ++i) {
                    DiaryEntry& entry = *opened.getTopEntry(i);
                    SCOPED_TRACE(entry.getProps()->getTitle());
                    EXPECT_EQ(daysRun(entry), expected);
                    const std::string shown = entry.getFieldText("Exclude_Repeating", "");
                    EXPECT_EQ(shown, "17/12/2026");
                    std::string why;
                    EXPECT_TRUE(entry.checkFieldValue("Exclude_Repeating", "", shown, why)) << why;
                    ASSERT_EQ(entry.setFieldText("Exclude_Repeating", "", shown), OVErrC_ok);
                }
                EXPECT_EQ(planText(opened), saved);
            }
        }
    }
}

TEST(PlanFile, PlanBlockNamingAParentStillWritesAReadablePlan)
{
    Diary plan;
    addEntry(plan, nullptr, 'T', "task");
    std::string text = planText(plan);
    const std::string rootId = "!D+I!0\n";
    const size_t at = text.find(rootId);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + rootId.size(), "!D+P!0\n");

    Diary damaged;
    ASSERT_EQ(readPlan(damaged, text), OVErrC_ok);
    EXPECT_EQ(damaged.getParentId(), -1);
    Diary again;
    EXPECT_EQ(readPlan(again, planText(damaged)), OVErrC_ok);
    EXPECT_EQ(again.getTopEntryCount(), 1);
}

} // namespace
