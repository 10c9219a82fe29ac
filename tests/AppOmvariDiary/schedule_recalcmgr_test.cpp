// Tests of background recalculation: the deferral, the hand-over to the worker, the take-over
// of its results, and their agreement with a recalculation at once.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/schedule/recalculatemgr.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdbchecker.h"
#include "LibDatabase/db/object/ovdbscriptcache.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/dateset/ovdateset.h"
#include "tests/AppOmvariDiary/entrystates.h"
#include "tests/AppOmvariDiary/plantestsupport.h"
#include "tests/AppOmvariDiary/schedulecheck.h"
#include "tests/AppOmvariDiary/scheduleworkload.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Omvari;
using OvPlanTest::waitForResult;
using OvPlanTest::waitUntil;

namespace {

// A plan that takes captioned transactions as after opening a file (or one
// that opens a file).  Its worker waits at a gate before each run while the
// test holds it closed, so that a snapshot can wait untaken.
class OpenedPlan : public Diary
{
public:
    explicit OpenedPlan(bool loaded = true) { setLoaded(loaded); }
    ~OpenedPlan() override { stopBackgroundThread(); }

    void setGateOpen(bool open)
    {
        {
            std::lock_guard<std::mutex> hold(m_gateMutex);
            m_gateOpen = open;
        }
        m_gateChanged.notify_all();
    }

    int backgroundRecalculate() override
    {
        std::unique_lock<std::mutex> hold(m_gateMutex);
        while (!m_gateOpen && !stopRequested())
            m_gateChanged.wait_for(hold, std::chrono::milliseconds(5));
        hold.unlock();
        return Diary::backgroundRecalculate();
    }

private:
    std::mutex m_gateMutex;
    std::condition_variable m_gateChanged;
    bool m_gateOpen = true;
};

// 1 March 2026, 08:00 UTC: the workload's year has begun.
constexpr std::int64_t startMicros = 1772352000LL * 1000000;

// How many entries the plan's last recalculation booked time for.
int scheduledEntries(const Diary& plan)
{
    int count = 0;
    std::function<void(const DiaryEntry&)> walk = [&](const DiaryEntry& entry) {
        count += entry.getPlan()->getPredicted().size() > 0 ? 1 : 0;
        for (int i = 0; i < entry.getChildCount(); ++i)
            walk(*entry.getChild(i));
    };
    for (int i = 0; i < plan.getTopEntryCount(); ++i)
        walk(*plan.getTopEntry(i));
    return count;
}

class BackgroundRecalc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OVClock::setFixed(startMicros);
        m_emitted = 0;
    }
    void TearDown() override
    {
        if (m_plan)
            m_plan->stopBackgroundThread();
        m_plan.reset();
        Diary::setProject(false);
        OVClock::clearFixed();
    }

    // Outside a project only the first of the generated plans' people has
    // working time: the other people's tasks, and those that wait for them,
    // are never booked.
    static void scheduleEveryone() { Diary::setProject(true); }

    // An opened plan of tasks with its worker running.
    OpenedPlan& openPlan(int tasks, bool worker)
    {
        m_plan = std::make_unique<OpenedPlan>();
        ScheduleWorkload::buildPlan(*m_plan, ScheduleWorkload::makeWorkload(tasks));
        return startPlan(worker);
    }

    // The plan of the text, opened, with its worker running.
    OpenedPlan& readPlan(const std::string& text, bool worker)
    {
        m_plan = std::make_unique<OpenedPlan>();
        EXPECT_EQ(OvPlanTest::readPlan(*m_plan, text), OVErrC_ok);
        return startPlan(worker);
    }

    OpenedPlan& startPlan(bool worker)
    {
        EXPECT_EQ(m_plan->initialise(false), OVErrC_ok);
        QObject::connect(m_plan->getRecalculateMgr(), &RecalculateMgr::recalculate_needed,
            [this] { ++m_emitted; });
        if (worker) {
            EXPECT_EQ(m_plan->startBackgroundThread(0), OVErrC_ok);
        }
        return *m_plan;
    }

    // A request as an edit files it, then one step.
    int editStep()
    {
        m_plan->requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Background);
        return m_plan->recalculateStep();
    }

    // The timer runs out (a second later than the last emission), then the
    // main window's request and step: the snapshot goes to the worker.
    void handOver()
    {
        // The last emission is process-wide: every hand-over gets a second of its own.
        static std::int64_t seconds = 0;
        OVClock::setFixed(startMicros + (++seconds) * 1000000);
        m_plan->getRecalculateMgr()->timer_expired();
        ASSERT_EQ(editStep(), OVErrC_ok);
    }

    std::unique_ptr<OpenedPlan> m_plan;
    int m_emitted = 0;
};

// A generated plan saved as a user's plan file: set up right after being
// built, its entries (made without their specs) would take the specs' empty
// values and leave nothing to schedule.
void saveWorkload(const ScheduleWorkload::Workload& w, const std::string& file)
{
    OpenedPlan built;
    ScheduleWorkload::buildPlan(built, w);
    built.setFileName(file);
    built.setBackupCount(0);
    ASSERT_EQ(built.saveDatabase(false, false), OVErrC_ok);
}

void saveGeneratedPlan(int tasks, const std::string& file)
{
    saveWorkload(ScheduleWorkload::makeWorkload(tasks), file);
}

// Entries whose whole states differ between two plans; each differing
// field is named with the number of entries it differs in, and the first
// few differing lines are shown.
int differingEntries(
    const std::vector<std::string>& gotStates, const std::vector<std::string>& expectedStates)
{
    EXPECT_EQ(gotStates.size(), expectedStates.size());
    const OvPlanTest::StateDifferences d = OvPlanTest::compareStates(gotStates, expectedStates);
    for (const std::string& line : d.lines)
        ADD_FAILURE() << line;
    for (const auto& [field, count] : d.fields)
        ADD_FAILURE() << field << " differs in " << count << " entries";
    return static_cast<int>(d.entries);
}

int differingEntries(const Diary& got, const Diary& expected)
{
    return differingEntries(OvPlanTest::entryStates(got), OvPlanTest::entryStates(expected));
}

// The open tasks of the plan without children, in the order of the tree.
std::vector<DiaryEntry*> leafTasks(Diary& plan)
{
    std::vector<DiaryEntry*> tasks;
    std::function<void(DiaryEntry&)> walk = [&](DiaryEntry& entry) {
        if (entry.getChildCount() == 0 && entry.isType('T') && !entry.isComplete())
            tasks.push_back(&entry);
        for (int i = 0; i < entry.getChildCount(); ++i)
            walk(*entry.getChild(i));
    };
    for (int i = 0; i < plan.getTopEntryCount(); ++i)
        walk(*plan.getTopEntry(i));
    return tasks;
}

TEST_F(BackgroundRecalc, WorkerResultsEqualARecalculationAtOnce)
{
    scheduleEveryone();
    // Two copies of one plan file, each opened by one plan.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string liveFile = QDir(dir.path()).filePath("live.ovp").toStdString();
    const std::string foregroundFile = QDir(dir.path()).filePath("foreground.ovp").toStdString();
    saveGeneratedPlan(1000, liveFile);
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(liveFile), QString::fromStdString(foregroundFile)));
    m_plan = std::make_unique<OpenedPlan>(false);
    Diary& live = *m_plan;
    ASSERT_EQ(live.openWritable(liveFile, false, "", false, false, true, "", true), OVErrC_ok);
    ASSERT_EQ(live.startBackgroundThread(0), OVErrC_ok);
    ASSERT_EQ(editStep(), OVErrC_ok);
    handOver();
    ASSERT_TRUE(waitForResult(live));
    // Taken over by a step, as the window's update does: its passes bring
    // what follows from the results up to date.
    ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
    ASSERT_EQ(live.getRecalcCount(), 1);
    EXPECT_TRUE(live.needsCalendarUpdate());
    EXPECT_FALSE(live.needsCalendarUpdate());

    // The same plan at the same instant, recalculated at once.
    OpenedPlan foreground(false);
    ASSERT_EQ(foreground.openWritable(foregroundFile, false, "", false, false, true, "", true),
        OVErrC_ok);
    foreground.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    ASSERT_EQ(foreground.recalculateStep(), OVErrC_ok);
    ASSERT_EQ(foreground.getRecalcCount(), 1);
    // Hundreds of tasks were scheduled: the comparison is not one of blank plans.
    EXPECT_GT(scheduledEntries(foreground), 400);
    EXPECT_EQ(differingEntries(live, foreground), 0);
}

// A recalculation of a plan that nothing changed since the last one gives
// every entry the state the last one gave, and so does the first one after
// the plan is saved and opened again: pressing recalculate moves no date.
TEST_F(BackgroundRecalc, ARecalculationOfAnUnchangedPlanChangesNothing)
{
    scheduleEveryone();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = QDir(dir.path()).filePath("plan.ovp").toStdString();
    const std::string again = QDir(dir.path()).filePath("again.ovp").toStdString();
    auto recalculate = [](Diary& plan) {
        plan.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
        EXPECT_EQ(plan.recalculateStep(), OVErrC_ok);
    };
    for (unsigned seed : { 1u, 2u }) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        saveWorkload(ScheduleWorkload::makeWorkload(300, 4, false, seed), file);
        OpenedPlan plan(false);
        ASSERT_EQ(plan.openWritable(file, false, "", false, false, true, "", true), OVErrC_ok);
        recalculate(plan);
        EXPECT_GT(scheduledEntries(plan), 100);
        const std::vector<std::string> first = OvPlanTest::entryStates(plan);
        recalculate(plan);
        EXPECT_EQ(differingEntries(OvPlanTest::entryStates(plan), first), 0);
        plan.setFileName(again);
        ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        OpenedPlan reopened(false);
        ASSERT_EQ(reopened.openWritable(again, false, "", false, false, true, "", true), OVErrC_ok);
        recalculate(reopened);
        EXPECT_EQ(differingEntries(OvPlanTest::entryStates(reopened), first), 0);
    }
}

// Tasks with a predicted finish whose booked and planned time falls short of
// their remaining work and that do not say so (likely overdue).
std::vector<std::string> silentShortTasks(Diary& plan)
{
    std::vector<std::string> silent;
    for (const DiaryEntry* task : leafTasks(plan)) {
        const EntryPlan& booked = *task->getPlan();
        const OVDuration remaining = task->getTime()->getRemaining();
        if (booked.getPredDue().orig.isInfinite() || !(remaining > 0))
            continue;
        const OVDuration total
            = booked.getPredicted().getTotalDuration() + booked.getPlanned().getTotalDuration();
        if (total < remaining && !booked.isLikelyOverdue())
            silent.push_back(task->getProps()->getTitle());
    }
    return silent;
}

// The schedule of generated plans of a few hundred tasks, checked from the
// workload alone: recalculated at once, then edited and recalculated in the
// background and taken over.  Every finish-to-start link holds, all booked
// time lies in its person's working time and nobody else's booking, nothing
// starts before its start-after date, and a task whose booking falls short
// of its work says so.
TEST_F(BackgroundRecalc, GeneratedSchedulesPassTheIndependentCheck)
{
    scheduleEveryone();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = QDir(dir.path()).filePath("plan.ovp").toStdString();
    for (unsigned seed : { 4u, 5u }) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const ScheduleWorkload::Workload built
            = ScheduleWorkload::makeWorkload(300, 3, false, seed);
        saveWorkload(built, file);
        m_plan = std::make_unique<OpenedPlan>(false);
        OpenedPlan& live = *m_plan;
        ASSERT_EQ(live.openWritable(file, false, "", false, false, true, "", true), OVErrC_ok);
        ASSERT_EQ(live.startBackgroundThread(0), OVErrC_ok);
        auto expectSound = [&live](const ScheduleWorkload::Workload& w, const char* when) {
            SCOPED_TRACE(when);
            const ScheduleWorkload::Check c
                = ScheduleWorkload::check(w, ScheduleWorkload::bookingsOf(live));
            EXPECT_GT(c.bookedHours, 500);
            EXPECT_GT(c.links, 50);
            EXPECT_EQ(c.brokenLinks, 0);
            EXPECT_EQ(c.outsideHours, 0);
            EXPECT_EQ(c.foreignHours, 0);
            EXPECT_EQ(c.overlapHours, 0);
            EXPECT_EQ(c.beforeStartAfter, 0);
            EXPECT_EQ(silentShortTasks(live), std::vector<std::string>());
        };
        live.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
        ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
        expectSound(built, "as built");
        auto task = [&live](int i) {
            for (DiaryEntry* t : leafTasks(live)) {
                if (t->getProps()->getTitle() == "Task " + std::to_string(i))
                    return t;
            }
            return static_cast<DiaryEntry*>(nullptr);
        };
        // Edits that move work, dates and links, made to the plan and to
        // the workload the check reads.
        ScheduleWorkload::Workload w = built;
        ASSERT_NE(task(40), nullptr);
        task(40)->getDepend()->addDepend(task(120)->getId());
        w.tasks[40].depends.push_back(120);
        task(120)->getTime()->setStartAfter(ScheduleWorkload::day(90, 9));
        w.tasks[120].startAfter = 90;
        task(200)->getTime()->setDuration(OVDuration(8 * 3600));
        w.tasks[200].hours = 8;
        live.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
        ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
        expectSound(w, "after an edit");
        // Back again in the background, taken over by a step.
        task(200)->getTime()->setDuration(OVDuration(7 * 3600));
        w.tasks[200].hours = 7;
        ASSERT_EQ(editStep(), OVErrC_ok);
        handOver();
        ASSERT_TRUE(waitForResult(live));
        ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
        ASSERT_EQ(live.getRecalcCount(), 3);
        expectSound(w, "after a background run");
        live.stopBackgroundThread();
        m_plan.reset();
    }
}

// A plan edited and recalculated in the background round after round ends
// as the same plan opened afresh, given the same edits and recalculated once:
// nothing carried from one round to the next may shape the result.
TEST_F(BackgroundRecalc, RoundsOfEditsEndAsAFreshRecalculation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string liveFile = QDir(dir.path()).filePath("live.ovp").toStdString();
    const std::string freshFile = QDir(dir.path()).filePath("fresh.ovp").toStdString();
    saveGeneratedPlan(1500, liveFile);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(liveFile), QString::fromStdString(freshFile)));
    m_plan = std::make_unique<OpenedPlan>(false);
    Diary& live = *m_plan;
    ASSERT_EQ(live.openWritable(liveFile, false, "", false, false, true, "", true), OVErrC_ok);
    ASSERT_EQ(live.startBackgroundThread(0), OVErrC_ok);
    std::vector<int> ids;
    for (const DiaryEntry* task : leafTasks(live))
        ids.push_back(task->getId());
    ASSERT_GT(ids.size(), 500u);
    // Edits that move priorities, activity and dependencies between rounds.
    using Edit = std::function<void(Diary&)>;
    const std::vector<Edit> edits = {
        [](Diary&) {},
        [&](Diary& plan) { plan.getEntry(ids[17])->getPriority()->setPriority(2500); },
        [&](Diary& plan) { plan.getEntry(ids[40])->getTime()->setCompletion(100); },
        [&](Diary& plan) {
            plan.getEntry(ids[100])->getTime()->setStartAfter(ScheduleWorkload::day(200, 9));
        },
        [&](Diary& plan) { plan.getEntry(ids[300])->getDepend()->addDepend(ids[500]); },
    };
    for (size_t round = 0; round < edits.size(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        edits[round](live);
        ASSERT_EQ(editStep(), OVErrC_ok);
        handOver();
        ASSERT_TRUE(waitForResult(live));
        // A worker still leaving its run would refuse the next snapshot.
        ASSERT_TRUE(waitUntil([&live] { return !live.isRecalculating(); }));
        ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
        ASSERT_EQ(live.getRecalcCount(), static_cast<int>(round) + 1);
    }

    OpenedPlan fresh(false);
    ASSERT_EQ(fresh.openWritable(freshFile, false, "", false, false, true, "", true), OVErrC_ok);
    for (const Edit& edit : edits)
        edit(fresh);
    fresh.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    ASSERT_EQ(fresh.recalculateStep(), OVErrC_ok);
    ASSERT_EQ(fresh.getRecalcCount(), 1);
    // Only the first person's tasks are booked (not a project).
    EXPECT_GT(scheduledEntries(fresh), 60);
    EXPECT_EQ(differingEntries(live, fresh), 0);
}

// The calculated date slot of every entry that has one, by id, as the tree shows it.
std::map<int, std::string> shownDates(const Diary& plan)
{
    std::map<int, std::string> dates;
    std::function<void(const DiaryEntry&)> walk = [&](const DiaryEntry& entry) {
        const OVDateSlot slot = entry.getSpent()->getCalcDate();
        if (!slot.getStart().isInfinite())
            dates[entry.getId()] = slot.format("");
        for (int i = 0; i < entry.getChildCount(); ++i)
            walk(*entry.getChild(i));
    };
    for (int i = 0; i < plan.getTopEntryCount(); ++i)
        walk(*plan.getTopEntry(i));
    return dates;
}

// An edit confirmed as the editor's OK does it, an undo and a redo each leave the dates of the
// last recalculation on show until the recalculation they ask for replaces them: none goes
// blank while the worker waits or computes.
TEST_F(BackgroundRecalc, DatesStayOnShowThroughAnEditAnUndoAndARedo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = QDir(dir.path()).filePath("plan.ovp").toStdString();
    saveGeneratedPlan(300, file);
    m_plan = std::make_unique<OpenedPlan>(false);
    Diary& live = *m_plan;
    ASSERT_EQ(live.openWritable(file, false, "", false, false, true, "", true), OVErrC_ok);
    ASSERT_EQ(live.startBackgroundThread(0), OVErrC_ok);
    live.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
    const std::map<int, std::string> dated = shownDates(live);
    ASSERT_GT(dated.size(), 20u);

    DiaryEntry* task = nullptr;
    for (DiaryEntry* leaf : leafTasks(live)) {
        if (!task && dated.count(leaf->getId()))
            task = leaf;
    }
    ASSERT_NE(task, nullptr);
    const int id = task->getId();
    ASSERT_EQ(live.beginEdit(id, false, -1), OVErrC_ok);
    task->getTime()->setDuration(task->getTime()->getDuration() + task->getTime()->getDuration());
    task->getSpent()->initDate(task->getSpent()->getDate());
    ASSERT_EQ(live.endEdit(id, "Longer"), OVErrC_ok);
    EXPECT_EQ(shownDates(live), dated) << "after the edit";
    // The edit's own request waits for the deferral: nothing replaced the dates yet.
    EXPECT_EQ(live.getRecalcCount(), 1);

    ASSERT_EQ(live.undoKeepingDates(false), OVErrC_ok);
    EXPECT_EQ(shownDates(live), dated) << "after the undo";
    ASSERT_EQ(live.undoKeepingDates(true), OVErrC_ok);
    EXPECT_EQ(shownDates(live), dated) << "after the redo";

    // A request without the deferral (a large plan's prompt one) hands the plan to the worker
    // at the next step, and its result replaces the dates kept with those of a fresh
    // recalculation.
    live.getRecalculateMgr()->requestWithoutDeferral();
    ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
    ASSERT_TRUE(waitForResult(live));
    EXPECT_EQ(m_emitted, 0);
    ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
    ASSERT_EQ(live.getRecalcCount(), 2);
    OpenedPlan fresh(false);
    ASSERT_EQ(fresh.openWritable(file, false, "", false, false, true, "", true), OVErrC_ok);
    EntryTime& time = *fresh.getEntry(id)->getTime();
    time.setDuration(time.getDuration() + time.getDuration());
    fresh.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    ASSERT_EQ(fresh.recalculateStep(), OVErrC_ok);
    EXPECT_EQ(differingEntries(live, fresh), 0);
}

// A plan whose set-up changes an entry after the specs were applied (after the start-up
// triggers), as a start-up script that ran would.
class StartUpChangedPlan : public OpenedPlan
{
public:
    StartUpChangedPlan()
        : OpenedPlan(false)
    {
    }

private:
    int checkFeatureCount(int count) override
    {
        if (getTopEntryCount() > 0)
            getTopEntry(0)->getPriority()->setPriority(900);
        return count;
    }
};

// Every object's variables, tag and value, as scripts, queries and exports read them.
std::vector<std::string> variableValues(const Diary& plan)
{
    std::vector<std::string> values;
    for (int i = 0; i < plan.getObjectCount(); ++i) {
        const OVDBObject* object = plan.getObjectAt(i);
        for (int v = 0; object && v < object->getVariableCount(false); ++v)
            values.push_back(std::to_string(object->getId()) + " " + object->getVariableTag(v) + "="
                + object->getVariableValue(v));
    }
    return values;
}

// The specs applied once more as the set-up's second application applies them.
int applyAgainAsTheSetUp(Diary& plan)
{
    plan.getRecalculateMgr()->setInitialising(true);
    const int status = plan.applyAllSpecs();
    plan.getRecalculateMgr()->setInitialising(false);
    return status;
}

// An opened plan's set-up applies the specs and recalculates a second time only when the first
// application could find something new: a change after the first (the start-up's, the plan's own
// set-up steps) or a variable that computes its value.  Left out, the plan is what the second
// would have made of it, to the byte of its text and every entry's whole state, and the next
// recalculation starts from that same state.
TEST_F(BackgroundRecalc, ASetUpRunOnceEqualsOneRunTwice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string plain = QDir(dir.path()).filePath("plain.ovp").toStdString();
    const std::string computed = QDir(dir.path()).filePath("computed.ovp").toStdString();
    {
        // Tasks with dependencies and repeats, appointments, and notes, one repeating.
        OpenedPlan built;
        ScheduleWorkload::buildPlan(built, ScheduleWorkload::makeWorkload(300));
        const OVDate noon = ScheduleWorkload::day(3, 12);
        for (const char* title : { "note", "weekly note" }) {
            DiaryEntry* note = OvPlanTest::addEntry(built, nullptr, 'J', title);
            ASSERT_NE(note, nullptr);
            note->getSpent()->setDate(OVDateSlot(noon, noon));
        }
        EntryRepeat& weekly = *built.getTopEntry(built.getTopEntryCount() - 1)->getRepeat();
        weekly.setRepeating(true);
        weekly.setStartRepeat("+1 Week");
        built.setFileName(plain);
        built.setBackupCount(0);
        ASSERT_EQ(built.saveDatabase(false, false), OVErrC_ok);
        auto* spec = new OVObjectSpec("Calculated");
        spec->setText("$<Calc> = eval(\"$=(6*7)\");\n");
        ASSERT_EQ(built.addObjectSpec(spec), OVErrC_ok);
        ASSERT_EQ(built.resolveSpecInheritance(spec, nullptr), OVErrC_ok);
        DiaryEntry* entry = nullptr;
        ASSERT_EQ(built.createEntry(nullptr, std::string(), spec->getId(), &entry), OVErrC_ok);
        built.setFileName(computed);
        ASSERT_EQ(built.saveDatabase(false, false), OVErrC_ok);
    }
    struct Case
    {
        const char* what;
        const std::string& file;
        bool changedByTheStartUp;
        int applications;
    };
    const Case cases[] = {
        { "nothing new", plain, false, 1 },
        { "a computed variable", computed, false, 2 },
        { "changed by the start-up", plain, true, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto open = [&c](std::unique_ptr<OpenedPlan>& plan) {
            plan = c.changedByTheStartUp ? std::make_unique<StartUpChangedPlan>()
                                         : std::make_unique<OpenedPlan>(false);
            return plan->openWritable(c.file, false, "", false, false, true, "", true);
        };
        std::unique_ptr<OpenedPlan> once;
        const int passes = Diary::getPassCounter();
        ASSERT_EQ(open(once), OVErrC_ok);
        // Each application recalculates, running the entry passes once.
        EXPECT_EQ(Diary::getPassCounter() - passes, c.applications);
        const std::string text = OvPlanTest::planText(*once);
        const std::vector<std::string> states = OvPlanTest::entryStates(*once);
        const std::vector<std::string> values = variableValues(*once);

        std::unique_ptr<OpenedPlan> twice;
        ASSERT_EQ(open(twice), OVErrC_ok);
        ASSERT_EQ(applyAgainAsTheSetUp(*twice), OVErrC_ok);
        EXPECT_EQ(OvPlanTest::planText(*twice), text);
        EXPECT_EQ(differingEntries(OvPlanTest::entryStates(*twice), states), 0);
        EXPECT_EQ(variableValues(*twice), values);

        for (Diary* plan : { static_cast<Diary*>(once.get()), static_cast<Diary*>(twice.get()) }) {
            plan->requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
            ASSERT_EQ(plan->recalculateStep(), OVErrC_ok);
        }
        EXPECT_EQ(OvPlanTest::planText(*twice), OvPlanTest::planText(*once)) << "recalculated";
        EXPECT_EQ(differingEntries(*twice, *once), 0) << "recalculated";
        EXPECT_EQ(variableValues(*twice), variableValues(*once)) << "recalculated";
    }
}

// A booking made while the worker runs counts in the entry's total from the
// take-over on: the worker brings the predicted slots, and the bookings are
// the live plan's own, not those the snapshot carried.
TEST_F(BackgroundRecalc, ABookingMadeDuringARunCountsInTheTakenTotal)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = QDir(dir.path()).filePath("plan.ovp").toStdString();
    saveGeneratedPlan(300, file);
    m_plan = std::make_unique<OpenedPlan>(false);
    OpenedPlan& live = *m_plan;
    ASSERT_EQ(live.openWritable(file, false, "", false, false, true, "", true), OVErrC_ok);
    ASSERT_EQ(live.startBackgroundThread(0), OVErrC_ok);
    RecalculateMgr& mgr = *live.getRecalculateMgr();
    ASSERT_EQ(editStep(), OVErrC_ok);
    handOver();
    ASSERT_TRUE(waitForResult(live));
    ASSERT_EQ(mgr.applyResults(live), OVErrC_ok);
    ASSERT_EQ(live.getRecalcCount(), 1);
    ASSERT_TRUE(waitUntil([&live] { return !live.isRecalculating(); }));

    // A scheduled task is booked two hours after the snapshot is written.
    const std::vector<DiaryEntry*> tasks = leafTasks(live);
    const auto scheduled = std::find_if(tasks.begin(), tasks.end(),
        [](const DiaryEntry* task) { return task->getPlan()->getPredicted().size() > 0; });
    ASSERT_NE(scheduled, tasks.end());
    DiaryEntry& booked = **scheduled;
    live.setGateOpen(false);
    handOver();
    booked.getPlan()->editPlanned().addSlot(
        OVDateSlot(ScheduleWorkload::day(300, 9), ScheduleWorkload::day(300, 11)),
        live.getResourceAt(0)->getId());
    live.setGateOpen(true);
    ASSERT_TRUE(waitForResult(live));
    ASSERT_EQ(mgr.applyResults(live), OVErrC_ok);
    ASSERT_EQ(live.getRecalcCount(), 2) << "the result was taken over";

    EXPECT_EQ(booked.getPlan()->getPlanned().getTotalDuration(), OVDuration(2 * 3600));
    EXPECT_GT(booked.getPlan()->getPredicted().size(), 0);
    std::function<void(const DiaryEntry&)> check = [&](const DiaryEntry& entry) {
        const EntryPlan& plan = *entry.getPlan();
        EXPECT_EQ(plan.getTotalPlan(),
            plan.getPlanned().getTotalDuration() + plan.getPredicted().getTotalDuration())
            << entry.getId();
        for (int i = 0; i < entry.getChildCount(); ++i)
            check(*entry.getChild(i));
    };
    for (int i = 0; i < live.getTopEntryCount(); ++i)
        check(*live.getTopEntry(i));
}

// The snapshot writes anew only the objects changed since the last one: its
// text stays that of a whole write through edits of every kind, additions,
// removals and recalculations at once between them.
TEST_F(BackgroundRecalc, SnapshotTextIsAWholeWriteThroughEdits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = QDir(dir.path()).filePath("plan.ovp").toStdString();
    saveGeneratedPlan(200, file);
    m_plan = std::make_unique<OpenedPlan>(false);
    Diary& plan = *m_plan;
    ASSERT_EQ(plan.openWritable(file, false, "", false, false, true, "", true), OVErrC_ok);
    std::vector<int> ids;
    for (const DiaryEntry* task : leafTasks(plan))
        ids.push_back(task->getId());
    ASSERT_GT(ids.size(), 100u);
    using Edit = std::function<void()>;
    const std::vector<Edit> edits = {
        [] {},
        [&] { plan.getEntry(ids[3])->getProps()->setTitle("Renamed"); },
        [&] { plan.getEntry(ids[4])->getPriority()->setPriority(77); },
        [&] { plan.getEntry(ids[5])->getTime()->setCompletion(100); },
        [&] { plan.getEntry(ids[6])->getDepend()->addDepend(ids[60]); },
        [&] { OvPlanTest::addEntry(plan, plan.getEntry(ids[7]), 'T', "Added"); },
        [&] { ASSERT_EQ(plan.deleteObject(ids[8], "Delete"), OVErrC_ok); },
        // Stamped as the windows stamp what they change outside an entry.
        [&] {
            plan.getResourceAt(0)->setName("Renamed resource");
            plan.getResourceAt(0)->markModified();
        },
        // A repeating task completed moves on to its next occurrence.
        [&] {
            const auto repeating = std::find_if(ids.begin(), ids.end(),
                [&](int id) { return plan.getEntry(id)->getRepeat()->isRepeating(); });
            ASSERT_NE(repeating, ids.end());
            plan.getEntry(*repeating)->getTime()->setCompletion(100);
        },
    };
    std::shared_ptr<OVDatabase::WrittenObjects> written;
    for (size_t round = 0; round < edits.size(); ++round) {
        SCOPED_TRACE("edit " + std::to_string(round));
        edits[round]();
        std::string text;
        ASSERT_EQ(plan.writeDatabaseText(text, written), OVErrC_ok);
        EXPECT_TRUE(text == OvPlanTest::planText(plan));
        plan.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
        ASSERT_EQ(plan.recalculateStep(), OVErrC_ok);
        ASSERT_EQ(plan.writeDatabaseText(text, written), OVErrC_ok);
        EXPECT_TRUE(text == OvPlanTest::planText(plan)) << "after a recalculation";
    }
}

TEST_F(BackgroundRecalc, RequestsDuringTheWaitStartNoRun)
{
    Diary& live = openPlan(20, true);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(editStep(), OVErrC_ok);
        EXPECT_TRUE(live.isRecalculating()) << "the 6 s wait runs";
    }
    // No snapshot went out: nothing comes back.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(live.takeRecalcRequest());
    EXPECT_EQ(live.getRecalcCount(), 0);

    // Twice within one second: one emission.
    OVClock::setFixed(startMicros - 1000000);
    live.getRecalculateMgr()->timer_expired();
    live.getRecalculateMgr()->timer_expired();
    EXPECT_EQ(m_emitted, 1);
    EXPECT_FALSE(live.isRecalculating());
    ASSERT_EQ(editStep(), OVErrC_ok);
    ASSERT_TRUE(waitForResult(live));
    ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
    EXPECT_EQ(live.getRecalcCount(), 1);
}

// What the window shows as a recalculation running lasts from the hand-over of its snapshot to
// the end of the worker's run, and the worker wakes the window only once the run is over: the step
// the window runs then shows none running.  Woken while the run still went on, the window would
// show one until a later step.
TEST_F(BackgroundRecalc, ARunShowsFromItsHandOverAndWakesTheWindowOnceOver)
{
    OpenedPlan& live = openPlan(20, true);
    std::atomic<int> wakes { 0 };
    std::atomic<int> wokenWhileBusy { 0 };
    live.setRecalcWake([&live, &wakes, &wokenWhileBusy] {
        ++wakes;
        wokenWhileBusy += live.isRecalculating() ? 1 : 0;
    });
    live.setGateOpen(false);
    ASSERT_EQ(editStep(), OVErrC_ok);
    handOver();
    EXPECT_TRUE(live.isRecalculating()) << "the snapshot waits for the worker";
    live.setGateOpen(true);
    ASSERT_TRUE(waitForResult(live));
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_EQ(wokenWhileBusy.load(), 0);
    EXPECT_FALSE(live.isRecalculating());
    ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
    EXPECT_EQ(live.getRecalcCount(), 1);
    live.setRecalcWake(nullptr);
}

TEST_F(BackgroundRecalc, ForegroundRunDropsTheBackgroundResult)
{
    OpenedPlan& live = openPlan(200, true);
    RecalculateMgr& mgr = *live.getRecalculateMgr();
    // A result waiting when the foreground run comes is dropped by it.
    ASSERT_EQ(editStep(), OVErrC_ok);
    handOver();
    ASSERT_TRUE(waitForResult(live));
    live.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    ASSERT_EQ(mgr.recalculate(live), OVErrC_ok);
    EXPECT_EQ(live.getRecalcCount(), 1);
    ASSERT_EQ(mgr.applyResults(live), OVErrC_ok);
    EXPECT_EQ(live.getRecalcCount(), 1) << "the waiting result is not taken over";
    ASSERT_TRUE(waitUntil([&live] { return !live.isRecalculating(); }));

    // So is one written before the foreground run and finished after it.
    live.setGateOpen(false);
    ASSERT_EQ(editStep(), OVErrC_ok);
    handOver();
    live.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
    EXPECT_EQ(live.getRecalcCount(), 2);
    live.setGateOpen(true);
    ASSERT_TRUE(waitForResult(live));
    ASSERT_EQ(mgr.applyResults(live), OVErrC_ok);
    EXPECT_EQ(live.getRecalcCount(), 2);
}

// The worker's copy runs what the plan may run and nothing else: a plan
// whose content is not trusted (read, not yet agreed to) holds back the
// copy's expressions too, while a plan made here has them calculated.
TEST_F(BackgroundRecalc, TheWorkersCopyRunsOnlyWhatThePlanMayRun)
{
    for (const bool trusted : { true, false }) {
        SCOPED_TRACE(trusted ? "trusted" : "not trusted");
        m_plan = std::make_unique<OpenedPlan>();
        ScheduleWorkload::buildPlan(*m_plan, ScheduleWorkload::makeWorkload(20));
        auto* spec = new OVObjectSpec("Calculated");
        spec->setText("$<Calc> = eval(\"$=(6*7)\");\n");
        ASSERT_EQ(m_plan->addObjectSpec(spec), OVErrC_ok);
        ASSERT_EQ(m_plan->resolveSpecInheritance(spec, nullptr), OVErrC_ok);
        for (int i = 0; i < 3; ++i) {
            DiaryEntry* entry = nullptr;
            ASSERT_EQ(
                m_plan->createEntry(nullptr, std::string(), spec->getId(), &entry), OVErrC_ok);
        }
        if (!trusted) {
            const std::string text = OvPlanTest::planText(*m_plan);
            m_plan = std::make_unique<OpenedPlan>();
            ASSERT_EQ(OvPlanTest::readPlan(*m_plan, text), OVErrC_ok);
        }
        ASSERT_EQ(m_plan->initialise(false), OVErrC_ok);
        EXPECT_EQ(m_plan->mayRunScripts(), trusted);
        ASSERT_EQ(m_plan->startBackgroundThread(0), OVErrC_ok);
        const long long before = OVDBScriptCache::evaluationCount();
        ASSERT_EQ(editStep(), OVErrC_ok);
        handOver();
        ASSERT_TRUE(waitForResult(*m_plan));
        if (trusted) {
            EXPECT_GT(OVDBScriptCache::evaluationCount(), before);
        } else {
            EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);
        }
        m_plan->stopBackgroundThread();
    }
}

TEST_F(BackgroundRecalc, StepDuringInitialisationConsumesTheRequest)
{
    Diary& live = openPlan(20, false);
    RecalculateMgr& mgr = *live.getRecalculateMgr();
    mgr.setInitialising(true);
    live.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
    mgr.setInitialising(false);
    ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
    EXPECT_EQ(live.getRecalcCount(), 0);
    live.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
    EXPECT_EQ(live.getRecalcCount(), 1);
}

TEST_F(BackgroundRecalc, StructuralChangeDuringARunDiscardsIt)
{
    Diary& live = openPlan(20, true);
    ASSERT_EQ(editStep(), OVErrC_ok);
    handOver();
    DiaryEntry* added = OvPlanTest::addEntry(live, nullptr, 'T', "Added");
    ASSERT_NE(added, nullptr);
    ASSERT_TRUE(waitForResult(live));
    ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
    EXPECT_EQ(live.getRecalcCount(), 0);
    EXPECT_TRUE(live.isRecalculating()) << "a new wait for a new snapshot";
    handOver();
    ASSERT_TRUE(waitForResult(live));
    ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
    EXPECT_EQ(live.getRecalcCount(), 1);
}

// A plan set up again (as when it is read again) while the worker runs
// takes nothing computed before: neither the values nor the list of the
// entries that the snapshot was written from.
TEST_F(BackgroundRecalc, APlanSetUpAgainDuringARunTakesNoResultOfBefore)
{
    OpenedPlan& live = openPlan(20, true);
    ASSERT_EQ(editStep(), OVErrC_ok);
    live.setGateOpen(false);
    handOver();
    ASSERT_EQ(live.initialise(false), OVErrC_ok);
    const int before = live.getRecalcCount();
    live.setGateOpen(true);
    ASSERT_TRUE(waitForResult(live));
    ASSERT_EQ(live.getRecalculateMgr()->applyResults(live), OVErrC_ok);
    EXPECT_EQ(live.getRecalcCount(), before) << "the result of before is not taken over";
}

TEST_F(BackgroundRecalc, ASecondSnapshotReplacesOneNotYetTaken)
{
    OpenedPlan& live = openPlan(20, true);
    RecalculateMgr& mgr = *live.getRecalculateMgr();
    // What one background run costs in entry passes, as the reference; the
    // gate keeps the step's own passes out of the count.
    live.setGateOpen(false);
    ASSERT_EQ(editStep(), OVErrC_ok);
    handOver();
    int passes = Diary::getPassCounter();
    live.setGateOpen(true);
    ASSERT_TRUE(waitForResult(live));
    const int passesOfOneRun = Diary::getPassCounter() - passes;
    ASSERT_EQ(mgr.applyResults(live), OVErrC_ok);
    ASSERT_EQ(live.getRecalcCount(), 1);

    // The worker is held before it takes the first snapshot; the plan then
    // changes and a second snapshot is written.
    live.setGateOpen(false);
    ASSERT_EQ(editStep(), OVErrC_ok);
    handOver();
    DiaryEntry* added = OvPlanTest::addEntry(live, nullptr, 'T', "Added");
    ASSERT_NE(added, nullptr);
    handOver();
    passes = Diary::getPassCounter();
    live.setGateOpen(true);
    ASSERT_TRUE(waitForResult(live));
    EXPECT_EQ(Diary::getPassCounter() - passes, passesOfOneRun) << "one copy computed";
    // The copy knew the added entry: its result is current and taken over.
    ASSERT_EQ(mgr.applyResults(live), OVErrC_ok);
    EXPECT_EQ(live.getRecalcCount(), 2);
}

// The circle findings of the circular-dependency code on the plan's checker.
int circleFindings(const Diary& plan)
{
    int count = 0;
    const OVDBChecker& checker = plan.getChecker();
    for (int i = 0; i < checker.getItemCount(); ++i)
        count += checker.getItem(i)->getErrorCode() == OVErrC_CircularDependancy ? 1 : 0;
    return count;
}

TEST_F(BackgroundRecalc, TakenOverCircleFindingsReplaceTheOldOnes)
{
    OpenedPlan& live = openPlan(20, true);
    RecalculateMgr& mgr = *live.getRecalculateMgr();
    DiaryEntry* first = OvPlanTest::addEntry(live, nullptr, 'T', "First");
    DiaryEntry* second = OvPlanTest::addEntry(live, nullptr, 'T', "Second");
    first->getDepend()->addDepend(second->getId());
    second->getDepend()->addDepend(first->getId());
    const auto backgroundRun = [&] {
        ASSERT_EQ(editStep(), OVErrC_ok);
        handOver();
        ASSERT_TRUE(waitForResult(live));
        ASSERT_EQ(mgr.applyResults(live), OVErrC_ok);
        // A worker still leaving its run would refuse the next snapshot.
        ASSERT_TRUE(waitUntil([&live] { return !live.isRecalculating(); }));
    };
    backgroundRun();
    const int found = circleFindings(live);
    EXPECT_GT(found, 0);
    backgroundRun();
    EXPECT_EQ(circleFindings(live), found) << "found again, not added again";
    // The user breaks the circle.
    second->getDepend()->removeDependId(first->getId());
    backgroundRun();
    EXPECT_EQ(circleFindings(live), 0);
    EXPECT_EQ(live.getRecalcCount(), 3);
}

TEST_F(BackgroundRecalc, WorkerFailureIsReportedOnceAndRecalculationGoesOn)
{
    Diary& live = openPlan(5, true);
    // A tree too deep to be read back: the worker's copy fails to read.
    DiaryEntry* parent = nullptr;
    DiaryEntry* top = nullptr;
    for (int depth = 0; depth <= Diary::MaxEntryDepth; ++depth) {
        parent = OvPlanTest::addEntry(live, parent, 'T', "Deep");
        if (!top)
            top = parent;
    }
    ASSERT_EQ(editStep(), OVErrC_ok);
    handOver();
    // The worker wakes the window to report it, as it does with a result.
    ASSERT_TRUE(waitForResult(live));
    EXPECT_FALSE(live.isRecalculating());
    EXPECT_TRUE(isError(live.recalculateStep()));
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    EXPECT_EQ(live.recalculateStep(), OVErrC_ok) << "reported once";
    EXPECT_TRUE(live.isRunning()) << "the worker goes on";

    ASSERT_EQ(live.deleteObject(top->getId(), "Delete"), OVErrC_ok);
    ASSERT_EQ(editStep(), OVErrC_ok);
    handOver();
    ASSERT_TRUE(waitForResult(live));
    ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
    EXPECT_EQ(live.getRecalcCount(), 1);
}

TEST_F(BackgroundRecalc, StopDuringARunAppliesNoPartialResult)
{
    Diary& live = openPlan(1000, true);
    ASSERT_EQ(editStep(), OVErrC_ok);
    handOver();
    // The hand-over stopped the wait: busy now means that the snapshot waits or the worker
    // computes.
    ASSERT_TRUE(waitUntil([&live] { return live.isRecalculating(); }));
    ASSERT_EQ(live.stopBackgroundThread(), OVErrC_ok);
    EXPECT_FALSE(live.isRecalculating());
    EXPECT_FALSE(live.takeRecalcRequest());
    ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
    EXPECT_EQ(live.getRecalcCount(), 0);
}

// Edits, requests, steps, results and a stop, with the worker running all along.
TEST_F(BackgroundRecalc, StressOfEditsStepsAndResults)
{
    Diary& live = openPlan(60, true);
    // A fixed number of rounds, so that every machine does the same work.
    for (int round = 1; round <= 500; ++round) {
        if (round % 3 == 0)
            OvPlanTest::addEntry(live, nullptr, 'T', "Edit " + std::to_string(round));
        if (round % 2 == 0) {
            handOver();
        } else {
            ASSERT_EQ(editStep(), OVErrC_ok);
        }
        live.takeRecalcRequest();
        if (round % 7 == 0)
            live.recalculateAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(live.stopBackgroundThread(), OVErrC_ok);
    ASSERT_EQ(live.recalculateStep(), OVErrC_ok);
    // Without its worker the plan recalculates at once.
    const int count = live.getRecalcCount();
    ASSERT_EQ(editStep(), OVErrC_ok);
    EXPECT_EQ(live.getRecalcCount(), count + 1);
}

} // namespace
