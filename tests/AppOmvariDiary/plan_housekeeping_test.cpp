// Tests of the plan's set-up after opening, its housekeeping, the resources' free and busy
// time, free slots and plan moves.
#include "AppOmvariDiary/diary/schedule/recalculatemgr.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "LibDatabase/db/object/ovupdatecounter.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/db/storage/ovdbindex.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovduration.h"
#include "tests/AppOmvariDiary/plantestsupport.h"
#include "tests/AppOmvariDiary/schedulefixture.h"
#include "tests/common/errorscope.h"
#include "tests/common/paramstorescope.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace ScheduleTest;

namespace {

// A plan that takes captioned transactions as after opening a file.
class OpenedPlan : public Diary
{
public:
    // The flag is set by hand, with no file opened, so the tests that use this class work on a
    // plan held in memory.
    OpenedPlan() { setLoaded(true); }
};

// Goes through either the resources or the time types and counts the names equal to the one given,
// upper and lower case being the same. A plan holding both WORK and Work would thus count 2 for
// Work, which is how a time type added beside the user's own spelling would show.
int countNamed(const Diary& plan, const std::string& name, bool resources)
{
    int count = 0;
    const int total = resources ? plan.getResourceCount() : plan.getTimeTypeCount();
    for (int i = 0; i < total; ++i) {
        const std::string own
            = resources ? plan.getResourceAt(i)->getName() : plan.getTimeTypeAt(i)->getName();
        if (QString::fromStdString(own).compare(QString::fromStdString(name), Qt::CaseInsensitive)
            == 0)
            ++count;
    }
    return count;
}

// Runs set-up on a plan with no time type and on plans that already have one named WORK or Work.
// In each, one default resource and one work time type must result, and the plan's calendar must
// use that time type.
TEST(PlanSetUp, OpeningGivesOneDefaultResourceAndOneWorkTimeType)
{
    for (const char* existing : { "", "WORK", "Work" }) {
        SCOPED_TRACE(existing);
        OpenedPlan plan;
        // The empty name stands for a plan without any time type, where set-up has to make the
        // time type itself.
        if (*existing) {
            auto* timeType = new TimeType();
            timeType->setName(existing);
            ASSERT_EQ(plan.addObject(timeType, &plan, "T", "", -1, ""), OVErrC_ok);
        }
        // The second round repeats set-up on a plan that is already complete: the counts must stay
        // at 1, so set-up has to look for what exists before it adds anything.
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(plan.initialise(false), OVErrC_ok);
            EXPECT_EQ(plan.getResourceCount(), 1);
            EXPECT_EQ(countNamed(plan, "Default", true), 1);
            EXPECT_EQ(countNamed(plan, "Work", false), 1);
            EXPECT_TRUE(plan.getCalendar()->isDefaultCreated());
            EXPECT_TRUE(plan.getResourceAt(0)->getCalendar().isDefaultCreated());
        }
        // The look-up has to ignore case as well: in the WORK round it must return that time type,
        // whose own spelling is compared below.
        const TimeType* work = plan.findTimeType("Work");
        ASSERT_NE(work, nullptr);
        std::string dayType;
        // The work days must refer to the id of the time type found by name. Work days tied to any
        // other id would leave the plan with a Work time type that its calendar gives no time to.
        EXPECT_TRUE(plan.getCalendar()->isTimeTypeUsed(work->getId(), dayType));
        if (*existing) {
            EXPECT_EQ(work->getName(), existing) << "the plan's own spelling is kept";
        }
        // The count is taken before the call, so a change that ensureWorkTimeType made to the plan
        // would show as newer than it.
        const int count = OVUpdateCounter::getGlobalCount(false);
        ASSERT_EQ(plan.ensureWorkTimeType(), OVErrC_ok);
        EXPECT_FALSE(plan.hasChangedSince(count)) << "nothing is left to complete";
    }
}

// The captions of the undo steps that set-up and housekeeping leave in a saved plan.
// File, New reuses the document of the plan it closes: the new plan must not inherit the old
// one's calendar, or it lacks a time type for its work days and schedules nothing.
TEST(PlanSetUp, ANewPlanInAReusedDocumentGetsACalendarOfItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ParamStoreScope settings(QDir(dir.path()).filePath("settings.ini").toStdString());
    // The second argument is true here, where a new plan file is made, and false where a test
    // opens a file that exists.
    const auto create = [&dir](Diary& plan, const char* name) {
        const std::string file = QDir(dir.path()).filePath(name).toStdString();
        return plan.openWritable(file, true, "", false, false, false, "", true);
    };
    // One Diary object serves both files. With a second object the test would prove nothing, as no
    // calendar could be carried over from the first plan.
    Diary plan;
    ASSERT_EQ(create(plan, "first.ovp"), OVErrC_ok);
    ASSERT_EQ(plan.close(), OVErrC_ok);
    ASSERT_EQ(create(plan, "second.ovp"), OVErrC_ok);
    EXPECT_EQ(countNamed(plan, "Work", false), 1);
    // The work days give work time of the new plan's own time type.
    const DayType* workDay = plan.getCalendar()->findDayTypeByName("Standard Work Day");
    // Both checks come before getEntry(0) is used: the day type must exist and must hold at least
    // one entry.
    ASSERT_NE(workDay, nullptr);
    ASSERT_GT(workDay->getEntryCount(), 0);
    ASSERT_NE(plan.findTimeType("Work"), nullptr);
    EXPECT_EQ(workDay->getEntry(0)->getTimeType(), plan.findTimeType("Work")->getId());
    ASSERT_EQ(plan.close(), OVErrC_ok);
    // OVError::instance() is shared by the whole test program, so errors still pending are taken
    // off here rather than left for the next test to find.
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

TEST(PlanSetUp, UndoStepsCarryTheirCaptions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ParamStoreScope settings(QDir(dir.path()).filePath("settings.ini").toStdString());
    const std::string file = QDir(dir.path()).filePath("plan.ovp").toStdString();
    const auto captions = [](const Diary& plan) {
        std::vector<std::string> out;
        // The captions are read from the index of recorded transactions in their order, so the
        // steps that set-up made last stand at the end of the list.
        const OVDBIndex& index = plan.getDBIndex();
        for (int i = 0; i < index.getTransactionCount(); ++i)
            out.push_back(index.getTransaction(i)->getOperation());
        return out;
    };
    Diary plan;
    ASSERT_EQ(plan.openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
    // The default specifications come first, with captions of their own.
    std::vector<std::string> setUp = captions(plan);
    // Keeps the last two captions only: of five, the first three are erased. The min covers a list
    // shorter than two, where stepping back two from the end would pass the beginning; nothing is
    // erased then and the comparison below fails cleanly.
    setUp.erase(setUp.begin(), setUp.end() - std::min<std::size_t>(setUp.size(), 2));
    EXPECT_EQ(setUp, (std::vector<std::string> { "Initialise", "Create Time Type" }));
    auto* travel = new TimeType();
    travel->setName("Travel");
    ASSERT_EQ(plan.addObject(travel, &plan, "T", "", -1, "Add"), OVErrC_ok);
    ASSERT_EQ(plan.deleteResource(plan.getResourceAt(0)->getId()), OVErrC_ok);
    // getUndoText gives the caption of the latest step alone, so it is read after each deletion,
    // before the next one takes its place.
    EXPECT_EQ(plan.getUndoText(), "Delete Resource");
    ASSERT_EQ(plan.deleteTimeType(travel->getId()), OVErrC_ok);
    EXPECT_EQ(plan.getUndoText(), "Delete Time Type");
    ASSERT_EQ(plan.close(), OVErrC_ok);
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

// Every read of the plan's files (a drop of uncommitted changes, an undo, a redo, an open)
// gives an entry the spec it was recorded with when its place may hold that spec; one its
// place may not hold takes the place's spec, at every read alike.
TEST(PlanSetUp, EveryReadKeepsTheSpecsThePlacesAllow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ParamStoreScope settings(QDir(dir.path()).filePath("settings.ini").toStdString());
    const std::string file = QDir(dir.path()).filePath("plan.ovp").toStdString();
    Diary plan;
    ASSERT_EQ(plan.openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
    // Adds a specification with the given body, resolves what it inherits, so that a line such as
    // "inherits Default;" takes effect, and returns the id that entries are then created with.
    const auto addSpec = [&plan](const std::string& name, const std::string& text) {
        auto* spec = new OVObjectSpec(name);
        spec->setText(text);
        EXPECT_EQ(plan.addObjectSpec(spec), OVErrC_ok);
        EXPECT_EQ(plan.resolveSpecInheritance(spec, nullptr), OVErrC_ok);
        return spec->getId();
    };
    const int job = addSpec("Job", "");
    // Project inherits Default and has a member E that takes Job entries. Job and Loose have empty
    // bodies and inherit nothing, so Job fits below a Project in E, while Loose does not fit at
    // the top level.
    const int project = addSpec("Project", "inherits Default;\n$[E] = ${Job}[];\n");
    const int loose = addSpec("Loose", "");
    const int defaults = plan.findObjectSpec("Default")->getId();
    DiaryEntry* folder = OvPlanTest::addEntry(plan, nullptr, 'O', "Folder", "", project);
    // Pairs of an entry's id and the specification that each read must give it. Folder and Job
    // stand where their own specification is allowed and keep it; the third entry is created as
    // Loose at the top level and must come back with Default.
    const std::vector<std::pair<int, int>> expected { { folder->getId(), project },
        { OvPlanTest::addEntry(plan, folder, 'T', "Job", "E", job)->getId(), job },
        { OvPlanTest::addEntry(plan, nullptr, 'T', "Loose", "", loose)->getId(), defaults } };
    ASSERT_EQ(plan.commitTransaction("Add"), OVErrC_ok);
    // Shows that the entry really was recorded with the specification its place does not allow.
    // Were it corrected on creation, the reads below would have nothing to put right.
    ASSERT_EQ(plan.getEntry(expected[2].first)->getSpecId(), loose) << "not yet read back";
    // This step is there for the undo and redo to work on, so that neither touches the three
    // entries under test. The entry after it stays uncommitted to give the drop something to
    // discard.
    OvPlanTest::addEntry(plan, nullptr, 'T', "Later");
    ASSERT_EQ(plan.commitTransaction("Later"), OVErrC_ok);
    OvPlanTest::addEntry(plan, nullptr, 'T', "Uncommitted");

    const auto specsOf = [&expected](const Diary& read) {
        std::vector<std::pair<int, int>> specs;
        for (const auto& entry : expected) {
            const DiaryEntry* found = read.getEntry(entry.first);
            // An entry that is gone is listed with -2, so it shows up as a difference between the
            // two lists instead of a null pointer being read.
            specs.emplace_back(entry.first, found ? found->getSpecId() : -2);
        }
        return specs;
    };
    // The order matters: the drop first clears the uncommitted entry, the undo then takes back the
    // step "Later", and the redo needs that undo before it.
    const std::pair<const char*, std::function<int()>> reads[] = {
        { "drop", [&] { return plan.dropUncommittedChanges(); } },
        { "undo", [&] { return plan.undo(); } },
        { "redo", [&] { return plan.redo(); } },
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.first);
        ASSERT_EQ(read.second(), OVErrC_ok);
        EXPECT_EQ(specsOf(plan), expected);
    }
    ASSERT_EQ(plan.close(), OVErrC_ok);
    // A second Diary reads the file after the first has closed it, so the specifications compared
    // come from what was saved and not from objects still in memory.
    Diary reopened;
    ASSERT_EQ(reopened.openWritable(file, false, "", true, true, false, "", true), OVErrC_ok);
    EXPECT_EQ(specsOf(reopened), expected);
    ASSERT_EQ(reopened.close(), OVErrC_ok);
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

// Adds nothing to the schedule fixture; it gives these tests a suite name of their own.
class Housekeeping : public ScheduleFixture
{
};

TEST_F(Housekeeping, TimeTypeInUseMessages)
{
    Resource* alice = addResource("Alice");
    // A time type that only the second resource's own calendar uses.
    auto* onsite = new TimeType();
    onsite->setName("Onsite");
    ASSERT_EQ(m_plan->addObject(onsite, m_plan.get(), "T", "", -1, ""), OVErrC_ok);
    Resource* bob = addResource("Bob");
    ASSERT_EQ(bob->editCalendar().createDefaultDayTypes(
                  ResourceCalendar::CalendarOwner::Resource, false, onsite),
        OVErrC_ok);
    // The message is filled with this text before each call, so the test can tell a string left
    // alone from one set to something else or emptied.
    const std::string untouched = "untouched";
    struct Case
    {
        int id;
        bool used;
        std::string message;
    };
    // Two time types are in use, one through the plan's calendar and one through Bob's. The other
    // ids must all answer false and leave the message alone: a time type nobody uses, a negative
    // id, the id of a resource and an id that no object has.
    const Case cases[] = {
        { m_work->getId(), true,
            "The Work time type is used by the default calendar/Standard Work Day day type." },
        { onsite->getId(), true,
            "The Onsite time type is used by Bob/Standard Work Day day type." },
        { m_travel->getId(), false, untouched },
        { -4, false, untouched },
        { alice->getId(), false, untouched },
        { 987654, false, untouched },
    };
    for (const Case& c : cases) {
        std::string message = untouched;
        EXPECT_EQ(m_plan->checkTimeTypeUsed(c.id, &message), c.used) << c.id;
        EXPECT_EQ(message, c.message) << c.id;
        // The message is optional: a null pointer must give the same answer as a string does.
        EXPECT_EQ(m_plan->checkTimeTypeUsed(c.id, nullptr), c.used) << c.id;
    }
    // An entry naming a time type that no calendar uses.
    DiaryEntry* task = addTask("Trip", 1, alice);
    // Travel was unused in the table above, so this one assignment is what turns the answer to
    // true. It shows that entries are searched as well as calendars; the message then names the
    // entry by its title.
    task->getProps()->setTimeType(m_travel->getId());
    std::string message;
    EXPECT_TRUE(m_plan->checkTimeTypeUsed(m_travel->getId(), &message));
    EXPECT_EQ(message, "The Travel is used by the entry \"Trip\"");
}

// A second resource, Bob, and a second time type, Travel.
void addBobAndTravel(Diary& plan, Resource*& bob, TimeType*& travel)
{
    // The pointers are passed by reference, so the caller gets the very objects the plan holds. A
    // failed ASSERT ends only this function, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE; otherwise they would go on with null pointers.
    bob = new Resource();
    bob->setName("Bob");
    ASSERT_EQ(plan.addObject(bob, &plan, "R", "", -1, "Add"), OVErrC_ok);
    travel = new TimeType();
    travel->setName("Travel");
    ASSERT_EQ(plan.addObject(travel, &plan, "T", "", -1, "Add"), OVErrC_ok);
}

// With the worker running, an edit's request waits for the deferral; a deleted person's work is
// given new dates by the next step, as a confirmed edit's is.
TEST(PlanHousekeeping, DeletingAPersonRecalculatesAtTheNextStep)
{
    OpenedPlan plan;
    ASSERT_EQ(plan.initialise(false), OVErrC_ok);
    Resource* bob = nullptr;
    TimeType* travel = nullptr;
    ASSERT_NO_FATAL_FAILURE(addBobAndTravel(plan, bob, travel));
    DiaryEntry* review = OvPlanTest::addEntry(plan, nullptr, 'T', "Review");
    review->getTime()->setDuration(OVDuration(4 * 3600));
    review->getProps()->setResource(bob->getId());
    // Time type 0 is the one set-up made, as Travel was added after it. The task therefore asks
    // for ordinary work time.
    review->getProps()->setTimeType(plan.getTimeTypeAt(0)->getId());
    ASSERT_EQ(plan.startBackgroundThread(0), OVErrC_ok);
    // A foreground request makes the first step calculate at once. That gives the count of 1 from
    // which the later step is measured.
    plan.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    ASSERT_EQ(plan.recalculateStep(), OVErrC_ok);
    const int before = plan.getRecalcCount();
    ASSERT_EQ(before, 1);
    // Only the plan's first person has working time outside a project.
    ASSERT_FALSE(review->getSpent()->getCalcDate().getEnd().isValid());

    // No recalculation is requested after this call, so the rise of the count in the next step
    // must come from the deletion itself.
    ASSERT_EQ(plan.deleteResource(bob->getId()), OVErrC_ok);
    ASSERT_EQ(plan.recalculateStep(), OVErrC_ok);
    EXPECT_EQ(plan.getRecalcCount(), before + 1) << "recalculated without the deferral";
    EXPECT_FALSE(plan.getRecalculateMgr()->isBusy());
    // The only person left takes the task over during that step, and schedules it.
    EXPECT_EQ(review->getProps()->getResource(), plan.getResourceAt(0)->getId());
    EXPECT_TRUE(review->getSpent()->getCalcDate().getEnd().isValid());
    // The worker is stopped while the plan it works on still exists.
    plan.stopBackgroundThread();
}

// A deleted person's entries go to the person named, else to the plan's first other person, and
// their work is scheduled again with that person's time: nothing is left without a person while
// someone is left to do it.  The project product schedules every person.
TEST(PlanHousekeeping, DeletingAPersonHandsTheirWorkOverSoThatItStaysScheduled)
{
    // The project setting is static and thus shared by every plan in the test program. The
    // destructor puts it back even when a failed ASSERT leaves the test early, so later tests are
    // not run as the project product.
    const struct ProjectScope
    {
        // Initialised before the constructor's body runs, so it holds the setting as it was before
        // the change.
        const bool was = Diary::isProject();
        ProjectScope() { Diary::setProject(true); }
        ~ProjectScope() { Diary::setProject(was); }
    } project;
    for (const bool named : { false, true }) {
        SCOPED_TRACE(named ? "successor named" : "the plan's first person");
        OpenedPlan plan;
        ASSERT_EQ(plan.initialise(false), OVErrC_ok);
        Resource* bob = nullptr;
        TimeType* travel = nullptr;
        ASSERT_NO_FATAL_FAILURE(addBobAndTravel(plan, bob, travel));
        // The people are now the default one, Bob and Carol, in that order. Carol is last so that
        // naming her gives a different result from the default choice, which is the first person
        // other than the one deleted.
        auto* carol = new Resource();
        carol->setName("Carol");
        ASSERT_EQ(plan.addObject(carol, &plan, "R", "", -1, "Add"), OVErrC_ok);
        // Called again because initialise ran before Bob and Carol were in the plan and could
        // complete nothing for them.
        ASSERT_EQ(plan.ensureWorkTimeType(), OVErrC_ok);
        const int bobId = bob->getId();
        DiaryEntry* folder = OvPlanTest::addEntry(plan, nullptr, 'T', "Folder");
        folder->getProps()->setResource(bobId);
        folder->getProps()->setTimeType(plan.getTimeTypeAt(0)->getId());
        DiaryEntry* task = OvPlanTest::addEntry(plan, folder, 'T', "Task");
        task->getTime()->setDuration(OVDuration(4 * 3600));
        DiaryEntry* own = OvPlanTest::addEntry(plan, folder, 'T', "Own");
        own->getTime()->setDuration(OVDuration(2 * 3600));
        own->getProps()->setResource(bobId);
        // Folder and Own name Bob themselves, which makes 2. Task names nobody and takes its
        // person from Folder, so it is not counted.
        EXPECT_EQ(plan.countResourceEntries(bobId), 2);
        EXPECT_EQ(plan.getSuccessorResource(bobId), plan.getResourceAt(0)->getId());

        const int successor = named ? carol->getId() : plan.getResourceAt(0)->getId();
        ASSERT_EQ(
            named ? plan.deleteResource(bobId, successor) : plan.deleteResource(bobId), OVErrC_ok);
        EXPECT_EQ(plan.countResourceEntries(bobId), 0);
        // Again 2, not 3: the handover changes the entries that named Bob and does not write a
        // person into Task, which goes on taking its parent's.
        EXPECT_EQ(plan.countResourceEntries(successor), 2);
        plan.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
        ASSERT_EQ(plan.recalculateStep(), OVErrC_ok);
        // Task is reached through its folder and Own directly, so the loop checks both ways an
        // entry can come by its new person.
        for (const DiaryEntry* work : { task, own }) {
            SCOPED_TRACE(work->getProps()->getTitle());
            EXPECT_EQ(work->getProps()->getResource(), successor);
            EXPECT_TRUE(work->getSpent()->getCalcDate().getEnd().isValid());
        }
    }
}

TEST(PlanHousekeeping, DeletingAResourceOrTimeTypeLeavesEntriesTheParentsChoice)
{
    OpenedPlan plan;
    ASSERT_EQ(plan.initialise(false), OVErrC_ok);
    Resource* bob = nullptr;
    TimeType* travel = nullptr;
    ASSERT_NO_FATAL_FAILURE(addBobAndTravel(plan, bob, travel));
    // This is the resource that set-up made. Only the variable calls it Alice.
    const int aliceId = plan.getResourceAt(0)->getId();
    DiaryEntry* task = OvPlanTest::addEntry(plan, nullptr, 'T', "Task");
    DiaryEntry* child = OvPlanTest::addEntry(plan, task, 'T', "Child");
    DiaryEntry* other = OvPlanTest::addEntry(plan, nullptr, 'T', "Other");
    child->getProps()->setResource(aliceId);
    other->getProps()->setResource(bob->getId());
    // Months and days count from zero here, so this is 3 March 2026 at 09:00, in zone 0.
    const OVDate nine(2026, 2, 2, 9, 0, 0, 0, 0);
    OVDateSet& sessions = child->getSpent()->editSession();
    // The first session runs from 09:00 to 10:00 and the second from 11:00 to 12:00. The free hour
    // between them and the different resource ids keep them two separate slots.
    sessions.addSlot(OVDateSlot(nine, nine + OVDuration(3600)), aliceId);
    sessions.addSlot(OVDateSlot(nine + OVDuration(7200), nine + OVDuration(10800)), bob->getId());
    EXPECT_TRUE(plan.isResourceUsed(aliceId));
    EXPECT_FALSE(plan.isResourceUsed(987654));

    // The one left takes the entries over; spent time names nobody in their place.
    ASSERT_EQ(plan.deleteResource(aliceId), OVErrC_ok);
    ASSERT_EQ(plan.getResourceCount(), 1);
    // The resource list skips the deleted one, so Bob moves from index 1 to index 0. Code that
    // keeps an index across a deletion would reach another resource.
    EXPECT_EQ(plan.getResourceAt(0), bob);
    EXPECT_EQ(child->getProps()->getOwnResource(), bob->getId());
    EXPECT_EQ(other->getProps()->getOwnResource(), bob->getId());
    const OVDateSet& kept = child->getSpent()->getSession();
    // The time spent stays on record although the person is gone: both slots remain and only the
    // id of the first changes.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept.getEntry(0)->getId(), -1) << "spent by a resource no longer known";
    EXPECT_EQ(kept.getEntry(1)->getId(), bob->getId());
    EXPECT_FALSE(plan.isResourceUsed(aliceId));
    // With nobody left, the entries take their parent's choice.
    ASSERT_EQ(plan.deleteResource(bob->getId()), OVErrC_ok);
    // The own value is what the entry itself stores, and -2 there means that the parent decides.
    // It differs from the -1 of a session, which names nobody at all.
    EXPECT_EQ(child->getProps()->getOwnResource(), -2);
    EXPECT_EQ(other->getProps()->getOwnResource(), -2);

    const int travelId = travel->getId();
    other->getProps()->setTimeType(travelId);
    ASSERT_EQ(plan.deleteTimeType(travelId), OVErrC_ok);
    EXPECT_EQ(plan.findTimeType("Travel"), nullptr);
    // Its tombstone keeps the id in the table, but names no time type.
    EXPECT_NE(plan.getObject(travelId), nullptr);
    EXPECT_EQ(plan.getTimeType(travelId), nullptr);
    EXPECT_EQ(plan.getTimeTypeName(travelId), "");
    // Time types have no handover: the entry falls back to its parent's choice at once, where a
    // resource is first replaced by another one.
    EXPECT_EQ(other->getProps()->getOwnTimeType(), -2);
}

// What each look-up by id finds: the name of a live entry, resource or time
// type, else nothing.
std::vector<std::string> foundById(const Diary& plan, const std::vector<int>& ids)
{
    // The three look-ups are made one after the other and not as alternatives. An id that two of
    // them answered would give both names in one text and fail the comparison.
    std::vector<std::string> out;
    for (int id : ids) {
        std::string found;
        if (const DiaryEntry* entry = plan.getEntry(id))
            found += "entry " + entry->getProps()->getTitle();
        if (const Resource* resource = plan.getResource(id))
            found += "resource " + resource->getName();
        if (const TimeType* timeType = plan.getTimeType(id))
            found += "time type " + timeType->getName();
        out.push_back(found);
    }
    return out;
}

// A deleted object stays in the table for undo and for the save that records
// its deletion, but no reader finds it by id; its undo brings it back whole.
TEST(PlanLookups, ADeletedObjectIsFoundByIdOnlyAgainAfterItsUndo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ParamStoreScope settings(QDir(dir.path()).filePath("settings.ini").toStdString());
    Diary plan;
    ASSERT_EQ(plan.openWritable(QDir(dir.path()).filePath("plan.ovp").toStdString(), true, "",
                  false, false, false, "", true),
        OVErrC_ok);
    Resource* bob = nullptr;
    TimeType* travel = nullptr;
    ASSERT_NO_FATAL_FAILURE(addBobAndTravel(plan, bob, travel));
    DiaryEntry* project = OvPlanTest::addEntry(plan, nullptr, 'T', "Project");
    DiaryEntry* step = OvPlanTest::addEntry(plan, project, 'T', "Step");
    step->getProps()->setResource(bob->getId());
    // Committed as a step of its own, so that each undo below takes back the deletion alone and
    // leaves these entries in place.
    ASSERT_EQ(plan.commitTransaction("Add"), OVErrC_ok);
    // The order is project, step, Bob, Travel. The cases pick their target by index from this
    // list, and their expected names follow the same order, with an empty text for whatever must
    // not be found.
    const std::vector<int> ids { project->getId(), step->getId(), bob->getId(), travel->getId() };
    const std::vector<std::string> all { "entry Project", "entry Step", "resource Bob",
        "time type Travel" };
    ASSERT_EQ(foundById(plan, ids), all);

    const struct
    {
        const char* caption;
        // The deletion is held as a function and runs only inside the loop, after the undo of the
        // case before it has made the plan whole again.
        std::function<int()> remove;
        std::vector<std::string> after;
    } cases[] = {
        { "Delete Resource", [&] { return plan.deleteResource(ids[2]); },
            { "entry Project", "entry Step", "", "time type Travel" } },
        { "Delete Time Type", [&] { return plan.deleteTimeType(ids[3]); },
            { "entry Project", "entry Step", "resource Bob", "" } },
        // An entry goes with its children.
        { "Delete Entry", [&] { return plan.deleteObject(ids[0], "Delete Entry"); },
            { "", "", "resource Bob", "time type Travel" } },
        { "Delete Entry", [&] { return plan.deleteObject(ids[1], "Delete Entry"); },
            { "entry Project", "", "resource Bob", "time type Travel" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        ASSERT_EQ(c.remove(), OVErrC_ok);
        EXPECT_EQ(foundById(plan, ids), c.after);
        for (int id : ids) {
            ASSERT_NE(plan.getObject(id), nullptr) << "the tombstone stays for undo";
        }
        EXPECT_EQ(plan.getUndoText(), c.caption);
        ASSERT_EQ(plan.undo(), OVErrC_ok);
        EXPECT_EQ(foundById(plan, ids), all);
        // The entry is looked up again by id, so the check does not rely on the pointer named step
        // after an undo. In the first case the deletion had handed it to another person, so the
        // undo has to restore Bob here too.
        const DiaryEntry* restored = plan.getEntry(ids[1]);
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->getProps()->getOwnResource(), ids[2]);
    }
    ASSERT_EQ(plan.close(), OVErrC_ok);
    OvTest::dropPendingErrors();
}

TEST_F(Housekeeping, CurrentTimeItemOnlyWhenNowLiesInTheSlot)
{
    // The item's time is compared with this very value further down, so the plan has to see the
    // same current time as the test does.
    const OVDate now = OVDate::now();
    const OVDuration day(86400);
    struct Case
    {
        const char* what;
        OVDateSlot slot;
        int items;
    };
    // The start of the slot belongs to it and the end does not: a slot that begins now shows the
    // item, and one that ends now does not. Two adjoining views therefore never both show it.
    const Case cases[] = {
        { "yesterday to tomorrow", OVDateSlot(now - day, now + day), 1 },
        { "last week", OVDateSlot(now - OVDuration(8 * 86400), now - day), 0 },
        { "ending now", OVDateSlot(now - day, now), 0 },
        { "starting now", OVDateSlot(now, now + day), 1 },
    };
    for (const Case& c : cases) {
        OVCalendar calendar;
        // A blank item is put in first, so the counts of 1 and 0 below hold only if fillCalendar
        // clears the calendar before it fills it.
        calendar.addEntry(new OVCalendarEntry());
        ASSERT_EQ(m_plan->fillCalendar(c.slot, calendar, -1), OVErrC_ok);
        ASSERT_EQ(calendar.getEntryCount(), c.items) << c.what << ": the old items are gone";
        if (c.items) {
            const OVCalendarEntry* item = calendar.getEntry(0);
            EXPECT_EQ(item->getId(), -110);
            EXPECT_EQ(item->getDataType(), 'n');
            EXPECT_EQ(item->getSummary(), "Current Time");
            EXPECT_EQ(item->getGrouping(), -2);
            EXPECT_EQ(item->getViewType(), 10);
            // Start and end are both the current time: the item marks a moment and has no length.
            EXPECT_EQ(item->getTime().getStart(), now);
            EXPECT_EQ(item->getTime().getEnd(), now);
        }
    }
}

// Resource time: Monday 2 and Tuesday 3 March are 09:00-17:00 working days.
class ResourceTime : public ScheduleFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it provides the plan that the next lines add to and
        // calculate.
        ScheduleFixture::SetUp();
        m_alice = addResource("Alice");
        // Free slots and moves draw on the availability built here for March, so the dates used in
        // the tests have to lie within it.
        ASSERT_EQ(m_plan->buildAvailability(march(1), march(31)), OVErrC_ok);
    }

    // Writes the slots straight into the entry's plan under Alice's id, without the scheduler
    // choosing them. An empty list gives an entry with no planned time. Tests that need the plan's
    // derived data brought up to date call runEntryPasses afterwards.
    DiaryEntry* planned(const std::string& title, std::vector<OVDateSlot> pieces)
    {
        DiaryEntry* entry = addTask(title, 1, m_alice);
        for (const OVDateSlot& slot : pieces)
            entry->getPlan()->editPlanned().addSlot(slot, m_alice->getId());
        return entry;
    }

    Resource* m_alice = nullptr;
};

TEST_F(ResourceTime, FreeTimeIsNeverNegative)
{
    const OVDateSlot monday(march(2), march(3));
    struct Case
    {
        int plannedHours;
        int freeHours;
    };
    // The planned hours start at 08:00, before the working day, yet count in full: 2 hours from
    // 08:00 to 10:00 leave 8 - 2 = 6 free, although only one of them lies in working time. With 10
    // planned the difference would be -2, and the result must be zero.
    for (const Case& c : { Case { 0, 8 }, Case { 2, 6 }, Case { 8, 0 }, Case { 10, 0 } }) {
        SetUp();
        if (c.plannedHours)
            planned("Task", { OVDateSlot(march(2, 8), march(2, 8 + c.plannedHours)) });
        EXPECT_EQ(m_plan->getFreeTime(monday, m_alice->getId()), hours(c.freeHours))
            << c.plannedHours;
        EXPECT_EQ(m_plan->getPlannedTime(monday, m_alice->getId()), hours(c.plannedHours));
        TearDown();
    }
    EXPECT_EQ(m_plan->getAvailableTime(monday, m_work->getId()), OVDuration())
        << "the id of a time type";
    EXPECT_EQ(m_plan->getFreeTime(monday, m_work->getId()), OVDuration());
}

TEST_F(ResourceTime, LeaveDaysCountAgainstTheFirstResource)
{
    Resource* bob = addResource("Bob");
    ResourceCalendar& own = bob->editCalendar();
    ASSERT_EQ(own.createDefaultDayTypes(ResourceCalendar::CalendarOwner::Resource, true, m_work),
        OVErrC_ok);
    auto* leave = new ResourceCalEntry();
    // From midnight to midnight this is one whole day, which is the 1 expected for Bob in the week
    // below.
    leave->setDate(OVDateSlot(march(3), march(4)));
    leave->setDayType(own.findDayTypeByName("On Leave")->getId());
    own.addEntry(leave);
    const OVDateSlot week(march(2), march(7));
    EXPECT_EQ(m_plan->getLeaveDays(week, m_alice->getId()), 0);
    EXPECT_EQ(m_plan->getLeaveDays(week, bob->getId()), 1);
    EXPECT_EQ(m_plan->getLeaveDays(week, m_work->getId()), 0);
    // A plan with no resources must answer zero rather than fail on the missing one.
    Diary empty;
    EXPECT_EQ(empty.getLeaveDays(week, 1), 0);
}

TEST_F(ResourceTime, FreeSlotsCutToTheMaximumLength)
{
    DiaryEntry* task = planned("Task", {});
    m_plan->runEntryPasses();
    // The range starts before the working day and ends after it, so the 09:00 and 17:00 in the
    // result come from Alice's working time and not from the range.
    const OVDateSlot days(march(2, 8), march(3, 23));
    OVDateSet whole;
    ASSERT_EQ(
        m_plan->getAvailableSlots(whole, days, task->getId(), false, OVDuration()), OVErrC_ok);
    EXPECT_EQ(slotsOf(whole), "2.09:00-2.17:00 3.09:00-3.17:00");
    OVDateSet cut;
    // With a limit of one hour, each free stretch gives its first hour only: 09:00-17:00 becomes
    // 09:00-10:00, and the remaining seven hours are not returned as further pieces.
    ASSERT_EQ(m_plan->getAvailableSlots(cut, days, task->getId(), true, hours(1)), OVErrC_ok);
    EXPECT_EQ(slotsOf(cut), "2.09:00-2.10:00 3.09:00-3.10:00");
    OVDate shown = march(2);
    shown.setTimeZone(90002);
    for (int i = 0; i < cut.size(); ++i) {
        EXPECT_EQ(cut.getEntry(i)->getSlot().getStart().getTimeZone(), shown.getTimeZone());
        EXPECT_EQ(cut.getEntry(i)->getSlot().getEnd().getTimeZone(), shown.getTimeZone());
    }
    // No entry: the slot itself less what anyone is busy with.
    planned("Busy", { OVDateSlot(march(3, 13), march(3, 15)) });
    OVDateSet open;
    ASSERT_EQ(m_plan->getAvailableSlots(
                  open, OVDateSlot(march(3, 8), march(3, 18)), 987654, false, OVDuration()),
        OVErrC_ok);
    // The hours from 08:00 to 09:00 and from 17:00 to 18:00 lie outside the working day and are
    // still returned, because without an entry there is no resource whose working time could limit
    // the range.
    EXPECT_EQ(slotsOf(open), "3.08:00-3.13:00 3.15:00-3.18:00");
    // A plan without resources answers nothing and does not fail.
    Diary bare;
    DiaryEntry* lone = nullptr;
    ASSERT_EQ(bare.createEntry(nullptr, "", -1, &lone), OVErrC_ok);
    OVDateSet nothing;
    EXPECT_EQ(bare.getAvailableSlots(nothing, days, lone->getId(), false, hours(1)), OVErrC_ok);
    EXPECT_EQ(nothing.size(), 0);
    // Nor does a resource without availability sets.
    m_alice->getAvailability().clear();
    for (const bool allTimeTypes : { false, true }) {
        OVDateSet none;
        EXPECT_EQ(m_plan->getAvailableSlots(none, days, task->getId(), allTimeTypes, OVDuration()),
            OVErrC_ok);
        EXPECT_EQ(none.size(), 0);
    }
}

// The view's calendar: one 'p' item per planned slot.
void addItems(OVCalendar& calendar, const DiaryEntry* entry)
{
    // An item's id is made from the slot's index in this set, and movePlan is given the same kind
    // of id. Once a move has changed the set, the items are out of date and have to be built
    // again.
    const OVDateSet& set = entry->getPlan()->getPlanned();
    for (int i = 0; i < set.size(); ++i)
        calendar.addEntry(new OVCalendarEntry(entry->getId(), DiaryEntry::makeItemId(i, 'p'), 'p',
            -1, "", "", "", set.getEntry(i)->getSlot(), "", 3, 0, false));
}

TEST_F(ResourceTime, MovesIntoFreeTimeOrSwapsWithTheNeighbour)
{
    struct Case
    {
        bool up;
        OVDateSlot other; // the neighbour's slot; the moved one is 3.13:00-3.15:00
        const char* moved;
        const char* neighbour;
    };
    // Touching slots of one entry and resource merge.
    const Case cases[] = {
        { true, { march(3, 11), march(3, 13) }, "3.11:00-3.13:00", "3.13:00-3.15:00" },
        { true, { march(3, 12), march(3, 13) }, "3.12:00-3.14:00", "3.14:00-3.15:00" },
        { true, { march(3, 10), march(3, 13) }, "3.10:00-3.12:00", "3.12:00-3.15:00" },
        { false, { march(3, 15), march(3, 17) }, "3.15:00-3.17:00", "3.13:00-3.15:00" },
        { false, { march(3, 15), march(3, 16) }, "3.14:00-3.16:00", "3.13:00-3.14:00" },
        { false, { march(3, 15), march(3, 18) }, "3.16:00-3.18:00", "3.13:00-3.16:00" },
    };
    for (const Case& c : cases) {
        // Each case starts with a fresh plan; otherwise the slots of earlier cases would still be
        // there as further neighbours.
        SetUp();
        // No availability: nothing is free, so every move is a swap.
        m_alice->getAvailability().clear();
        DiaryEntry* moved = planned("Moved", { OVDateSlot(march(3, 13), march(3, 15)) });
        DiaryEntry* other = planned("Other", { c.other });
        OVCalendar calendar;
        addItems(calendar, moved);
        // The neighbour has to be in this calendar, as movePlan looks there for what to swap with.
        addItems(calendar, other);
        // A swap keeps both lengths and the span they cover together. Moving 13:00-15:00 up past
        // 12:00-13:00 gives the moved slot 12:00-14:00 and its neighbour 14:00-15:00; moving it
        // down past 15:00-16:00 gives the neighbour 13:00-14:00 and the moved slot 14:00-16:00.
        ASSERT_EQ(m_plan->movePlan(moved->getId(), DiaryEntry::makeItemId(0, 'p'), c.up, calendar),
            OVErrC_ok);
        EXPECT_EQ(slotsOf(moved->getPlan()->getPlanned()), c.moved)
            << (c.up ? "up " : "down ") << stamp(c.other.getStart());
        EXPECT_EQ(slotsOf(other->getPlan()->getPlanned()), c.neighbour)
            << (c.up ? "up " : "down ") << stamp(c.other.getStart());
        TearDown();
    }
}

TEST_F(ResourceTime, MovesToTheEdgeOfAdjacentFreeTime)
{
    DiaryEntry* task = planned("Task", { OVDateSlot(march(3, 13), march(3, 15)) });
    m_plan->runEntryPasses();
    OVCalendar calendar;
    addItems(calendar, task);
    // The free time before the slot runs from 09:00 to 13:00. The slot goes to its far edge,
    // 09:00-11:00, and not to the nearest place that fits, 11:00-13:00.
    ASSERT_EQ(
        m_plan->movePlan(task->getId(), DiaryEntry::makeItemId(0, 'p'), true, calendar), OVErrC_ok);
    EXPECT_EQ(slotsOf(task->getPlan()->getPlanned()), "3.09:00-3.11:00");
    // The old item still shows 13:00-15:00, so the calendar is filled again from the plan before
    // the next move.
    calendar.clearEntries();
    addItems(calendar, task);
    // Free time now runs from the slot's end at 11:00 to 17:00, and moving down again takes the
    // far edge, the last two hours of the day.
    ASSERT_EQ(m_plan->movePlan(task->getId(), DiaryEntry::makeItemId(0, 'p'), false, calendar),
        OVErrC_ok);
    EXPECT_EQ(slotsOf(task->getPlan()->getPlanned()), "3.15:00-3.17:00");
}

TEST_F(ResourceTime, MovesIntoTheNearestFreeTimeUnlessTheNeighbourIsNearer)
{
    struct Case
    {
        bool up;
        OVDateSlot other; // empty: no neighbour in the view
        const char* moved; // from 3.13:00-3.15:00
        const char* neighbour;
    };
    // In the third case only 09:00-10:00 is free on the 3rd, too short for two hours, so the
    // neighbour is nearer than free time that fits. The swap shares out the hours both hold,
    // 10:00-11:00 and 13:00-15:00: the moved entry takes the first two, 10:00-11:00 and
    // 13:00-14:00, and the neighbour the last. Moving down, the hour from 16:00 is too short as
    // well, so the slot goes to the 4th.
    const Case cases[] = {
        { true, {}, "3.09:00-3.11:00", "" },
        { true, { march(2, 9), march(2, 11) }, "3.09:00-3.11:00", "2.09:00-2.11:00" },
        // The neighbour ends after the free time that fits: a swap.
        { true, { march(3, 10), march(3, 11) }, "3.10:00-3.11:00 3.13:00-3.14:00",
            "3.14:00-3.15:00" },
        { false, {}, "4.09:00-4.11:00", "" },
        { false, { march(5, 9), march(5, 11) }, "4.09:00-4.11:00", "5.09:00-5.11:00" },
    };
    for (const Case& c : cases) {
        SetUp();
        // Busy time that the view does not show keeps the free time apart
        // from the moved slot; after it only an hour is free on the 3rd.
        planned("Hidden",
            { OVDateSlot(march(3, 11), march(3, 13)), OVDateSlot(march(3, 15), march(3, 16)) });
        DiaryEntry* moved = planned("Moved", { OVDateSlot(march(3, 13), march(3, 15)) });
        DiaryEntry* other = planned("Other", {});
        // A case without a neighbour has a slot of no length. It is not added, so Other then has
        // no planned time and gives the calendar no item.
        if (OVDuration() < c.other.getDuration())
            other->getPlan()->editPlanned().addSlot(c.other, m_alice->getId());
        // Run once all slots are in place, so that the free time the move looks for leaves out
        // what Hidden and Other take.
        m_plan->runEntryPasses();
        OVCalendar calendar;
        addItems(calendar, moved);
        addItems(calendar, other);
        ASSERT_EQ(m_plan->movePlan(moved->getId(), DiaryEntry::makeItemId(0, 'p'), c.up, calendar),
            OVErrC_ok);
        const std::string what = (c.up ? "up " : "down ") + std::string(c.neighbour);
        EXPECT_EQ(slotsOf(moved->getPlan()->getPlanned()), c.moved) << what;
        EXPECT_EQ(slotsOf(other->getPlan()->getPlanned()), c.neighbour) << what;
        TearDown();
    }
}

TEST_F(ResourceTime, MovingTheLaterOfTwoOwnSlotsMovesTheEarlierOne)
{
    // Nothing but the night lies between the two.
    DiaryEntry* task = planned(
        "Task", { OVDateSlot(march(2, 15), march(2, 17)), OVDateSlot(march(3, 9), march(3, 11)) });
    m_plan->runEntryPasses();
    OVCalendar calendar;
    addItems(calendar, task);
    // Item 1 is the second slot, 09:00-11:00 on the 3rd, as items count from zero in the order of
    // the planned set.
    ASSERT_EQ(
        m_plan->movePlan(task->getId(), DiaryEntry::makeItemId(1, 'p'), true, calendar), OVErrC_ok);
    // The slot asked for keeps its place. The one before it goes from 15:00-17:00 to the start of
    // the free time on the 2nd, 09:00-11:00.
    EXPECT_EQ(slotsOf(task->getPlan()->getPlanned()), "2.09:00-2.11:00 3.09:00-3.11:00");
}

TEST_F(ResourceTime, MovesThatChangeNothing)
{
    DiaryEntry* task = planned("Task", { OVDateSlot(march(3, 13), march(3, 15)) });
    const OVCalendar calendar;
    // The entry has a single slot, so there is no item 1, and an item of kind 's' is not a planned
    // slot. Like the unknown entry below, both count as nothing to do: the call returns OVErrC_ok
    // and the plan stays as it is.
    for (int item : { DiaryEntry::makeItemId(1, 'p'), DiaryEntry::makeItemId(0, 's') })
        EXPECT_EQ(m_plan->movePlan(task->getId(), item, true, calendar), OVErrC_ok);
    EXPECT_EQ(m_plan->movePlan(987654, DiaryEntry::makeItemId(0, 'p'), true, calendar), OVErrC_ok);
    EXPECT_EQ(slotsOf(task->getPlan()->getPlanned()), "3.13:00-3.15:00");
}

} // namespace
