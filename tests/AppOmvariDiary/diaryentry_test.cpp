// Plan entries: type letters, item ids, the calculated letter of groups, copying, the stored
// form, the dump and the child orders.
#include "AppOmvariDiary/diary/base/diaryconstants.h"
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
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/dateset/ovdateset.h"
#include "plantestsupport.h"
#include "tests/common/paramstorescope.h"
#include "tests/common/readobject.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Omvari;
using OvPlanTest::addEntry;

// Checks how a DiaryEntry keeps its type letter, its aspects and its children, in plans held in
// memory and in one case saved to a file. An entry has an entered letter and a calculated one, and
// for a group the second comes from the children. The aspects from the time aspect on keep their
// values in a record that is made when a value is given; recordsOf, clearedRecordsOf, aspectsDump
// and makeEveryRecord look at these records or force them. Tests of child orders call getChildren
// with this slot, an order and a depth, and compare the titles found.
const OVDateSlot allSlot(1); // both ends at the beginning of time

// Keeps the order of the array, so a sorted result can be compared in one step with a list of
// titles.
std::vector<std::string> titlesOf(const OVPtrArray<DiaryEntry>& entries)
{
    std::vector<std::string> titles;
    for (const DiaryEntry* entry : entries)
        titles.push_back(entry->getProps()->getTitle());
    return titles;
}

TEST(DiaryEntry, DefaultEntryIsAnIncompleteObjectWithoutChildren)
{
    DiaryEntry entry;
    EXPECT_EQ(entry.getEntryType(), 'O');
    EXPECT_EQ(entry.getCalcEntryType(), 'O');
    EXPECT_EQ(entry.getChildCount(), 0);
    EXPECT_FALSE(entry.isComplete());
    // A new entry asks for calculation from the start. It belongs to no plan and has no parent, so
    // both pointers are null.
    EXPECT_TRUE(entry.needsRecalculate());
    EXPECT_EQ(entry.getDiary(), nullptr);
    EXPECT_EQ(entry.getParentEntry(), nullptr);
}

TEST(DiaryEntry, TypeNamesAndLetters)
{
    const struct
    {
        char letter;
        const char* name;
    } types[] = { { 'T', "Task" }, { 'A', "Appointment" }, { 'J', "Journal" }, { 'P', "Person" },
        { 'D', "Address" }, { 'O', "Object" } };
    for (const auto& type : types) {
        EXPECT_EQ(DiaryEntry::getEntryTypeName(type.letter), type.name);
        EXPECT_EQ(DiaryEntry::textToEntryType(type.name), type.letter);
    }
    // An unknown letter falls back on the object name, and an unknown name on 'O'. Names must
    // match in case as well, so "task" is not a task.
    EXPECT_EQ(DiaryEntry::getEntryTypeName('X'), "Object");
    EXPECT_EQ(DiaryEntry::textToEntryType("task"), 'O');
    EXPECT_EQ(DiaryEntry::textToEntryType(""), 'O');
}

// The kinds 'a', 'n', 'p', 'r' and 's' give their character code times 100000 plus the value: 'p'
// is 112, so 7 becomes 11200007. 'T' and 'O' leave the value as it is, and the unknown kind 'x'
// gives 0.
TEST(DiaryEntry, ItemIdsCarryKindAndIndex)
{
    const struct
    {
        int value;
        char kind;
        // The index has five digits. With 'r', code 114, the value 99999 gives 11499999, the last
        // number before the range of 's' begins at 11500000.
        int itemId;
    } cases[] = { { 7, 'p', 11200007 }, { 7, 'x', 0 }, { 7, 'T', 7 }, { 42, 'O', 42 },
        { 3, 's', 11500003 }, { 0, 'a', 9700000 }, { 99999, 'r', 11499999 }, { 5, 'n', 11000005 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind));
        EXPECT_EQ(DiaryEntry::makeItemId(c.value, c.kind), c.itemId);
    }
    // Dividing by 100000 undoes the sum: 11200007 gives kind 112 and remainder 7.
    EXPECT_EQ(DiaryEntry::getItemKind(11200007), 112);
    EXPECT_EQ(DiaryEntry::getItemIndex(11200007), 7);
}

TEST(DiaryEntry, GroupTakesItsChildrensCommonLetter)
{
    Diary plan;
    DiaryEntry* group = addEntry(plan, nullptr, 'O', "group");
    EXPECT_EQ(group->computeCalcEntryType(), 'O'); // no children
    addEntry(plan, group, 'T', "one");
    addEntry(plan, group, 'T', "two");
    EXPECT_EQ(group->computeCalcEntryType(), 'T');
    // One journal entry beside the two tasks is enough to lose the common letter, and the group
    // falls back on 'O'.
    addEntry(plan, group, 'J', "note");
    EXPECT_EQ(group->computeCalcEntryType(), 'O');

    // A group whose only child is a group of tasks counts as tasks.
    DiaryEntry* outer = addEntry(plan, nullptr, 'O', "outer");
    DiaryEntry* inner = addEntry(plan, outer, 'O', "inner");
    addEntry(plan, inner, 'T', "a");
    addEntry(plan, inner, 'T', "b");
    // The letter of the inner group is stored before the outer group is asked, since the outer one
    // judges by the letters of its children and the inner entry was entered as 'O'.
    inner->setCalcEntryType(inner->computeCalcEntryType());
    EXPECT_EQ(outer->computeCalcEntryType(), 'T');

    // An entered letter other than 'O' wins over the children.
    group->setEntryType('P');
    EXPECT_EQ(group->getCalcEntryType(), 'P');
    EXPECT_TRUE(group->isType('P'));
    // The only direct child of outer was entered as 'O'; the entries entered as 'T' lie one level
    // below it.
    EXPECT_TRUE(outer->containsEntryType('T'));
    EXPECT_FALSE(outer->containsEntryType('J'));
}

TEST(DiaryEntry, ChangingTheTypeAdaptsTheTimeType)
{
    // One entry goes through task, appointment and task again, so the last check shows that the
    // blocking time type set by 'A' is taken back and does not stick.
    DiaryEntry task;
    task.setEntryType('T');
    EXPECT_EQ(task.getProps()->getOwnTimeType(), DiaryId::Parent);
    task.setEntryType('A');
    EXPECT_EQ(task.getProps()->getOwnTimeType(), DiaryId::Blocking);
    task.setEntryType('T');
    EXPECT_EQ(task.getProps()->getOwnTimeType(), DiaryId::Parent);

    DiaryEntry appointment;
    appointment.setEntryType('A');
    // Free is set by hand here, not by the type change. Turning the appointment into a journal
    // entry resets that value to Parent too.
    appointment.getProps()->setTimeType(DiaryId::Free);
    appointment.setEntryType('J');
    EXPECT_EQ(appointment.getProps()->getOwnTimeType(), DiaryId::Parent);
}

TEST(DiaryEntry, CopyTakesTypeAndAspectsButNoChildren)
{
    Diary plan;
    DiaryEntry* source = addEntry(plan, nullptr, 'T', "source");
    // Gives the source a child, so that a child count of 0 in the copy means something.
    addEntry(plan, source, 'T', "child");
    source->getProps()->setDetails("details");
    // Sets both values away from those of a new entry. The copy's true and 0 below then show that
    // it starts afresh and does not take over the source's state.
    source->setNeedRecalculate(false);
    source->setLastRecalculate(12);

    DiaryEntry copy(*source);
    EXPECT_EQ(copy.getEntryType(), 'T');
    EXPECT_EQ(copy.getCalcEntryType(), 'T');
    EXPECT_EQ(copy.getProps()->getTitle(), "source");
    EXPECT_EQ(copy.getProps()->getDetails(), "details");
    EXPECT_EQ(copy.getChildCount(), 0);
    EXPECT_TRUE(copy.needsRecalculate());
    EXPECT_EQ(copy.getLastRecalculate(), 0);
    // The copy's aspects belong to the copy.
    EXPECT_EQ(copy.getProps()->get_parent(), &copy);
}

TEST(DiaryEntry, StoresTheEnteredLetterOnly)
{
    DiaryEntry task;
    task.setEntryType('T');
    std::ostringstream out;
    ASSERT_EQ(task.writeObject(out, 0), OVErrC_ok);
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the text begins with the class name and the entered letter.
    EXPECT_EQ(out.str().rfind("{DiaryEntry\n!et!T\n", 0), 0u) << out.str();

    auto back = OvTest::readAs<DiaryEntry>(out.str());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getEntryType(), 'T');
    // The calculated letter is not in the text, so a lone entry read back has 'O' there until
    // something calculates it. Writing it again still gives the same text.
    EXPECT_EQ(back->getCalcEntryType(), 'O');
    std::ostringstream again;
    ASSERT_EQ(back->writeObject(again, 0), OVErrC_ok);
    EXPECT_EQ(again.str(), out.str());
}

// Which of the lazily made aspects of an entry hold a record, in slot order
// from the time aspect on.
std::string recordsOf(const DiaryEntry& entry)
{
    // A full string is "TBRPSLDC". Priority has the 'P', so the plan aspect is marked 'L'. Since
    // the time aspect is slot 1, the mark of a slot stands at index slot - 1, which
    // clearedRecordsOf relies on.
    std::string held;
    held += entry.getTime()->hasRecord() ? 'T' : '-';
    held += entry.getBaseline()->hasRecord() ? 'B' : '-';
    held += entry.getRepeat()->hasRecord() ? 'R' : '-';
    held += entry.getPriority()->hasRecord() ? 'P' : '-';
    held += entry.getSpent()->hasRecord() ? 'S' : '-';
    held += entry.getPlan()->hasRecord() ? 'L' : '-';
    held += entry.getDepend()->hasRecord() ? 'D' : '-';
    held += entry.getCommand()->hasRecord() ? 'C' : '-';
    return held;
}

TEST(DiaryEntry, AnAspectHoldsARecordOnlyOnceGivenAValue)
{
    const OVDate may(2026, 4, 4, 9, 0, 0, 0, 0);
    struct Case
    {
        const char* what;
        std::function<void(DiaryEntry&, int otherId)> give;
        const char* held; // after the plan is written and read back
    };
    // Each function gives one value to one aspect, and the expected string has exactly that one
    // mark, or none for the first case.
    const Case cases[] = {
        { "nothing", [](DiaryEntry&, int) {}, "--------" },
        { "due date", [&](DiaryEntry& e, int) { e.getTime()->setDue(may); }, "T-------" },
        { "work", [](DiaryEntry& e, int) { e.getTime()->setDuration(OVDuration(7200)); },
            "T-------" },
        { "baseline", [](DiaryEntry& e, int) { e.getBaseline()->setDuration(OVDuration(3600)); },
            "-B------" },
        { "repeat rule", [](DiaryEntry& e, int) { e.getRepeat()->setStartRepeat("+1 Week"); },
            "--R-----" },
        { "priority", [](DiaryEntry& e, int) { e.getPriority()->setPriority(7); }, "---P----" },
        { "date", [&](DiaryEntry& e, int) { e.getSpent()->setDate(OVDateSlot(may, may)); },
            "----S---" },
        { "booking",
            [&](DiaryEntry& e, int) {
                // Both ends of the slot are the same moment, and even this booking without length
                // is enough for a record that survives writing and reading.
                e.getPlan()->editPlanned().addSlot(OVDateSlot(may, may), 1);
            },
            "-----L--" },
        { "dependency", [](DiaryEntry& e, int other) { e.getDepend()->addDepend(other); },
            "------D-" },
        { "command", [](DiaryEntry& e, int) { e.getCommand()->setCommandsText("echo done"); },
            "-------C" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new plan for each case keeps the records of one case out of the next. The second entry
        // gives the dependency case a real id to point to.
        Diary plan;
        DiaryEntry* other = addEntry(plan, nullptr, 'T', "other");
        DiaryEntry* entry = addEntry(plan, nullptr, 'T', "entry");
        ASSERT_TRUE(other && entry);
        // Questions and the entry's own set-up give no aspect a value.
        EXPECT_FALSE(entry->isComplete());
        EXPECT_FALSE(entry->getDate().isValid());
        EXPECT_EQ(entry->getPriority()->getPriority(), 0);
        // Taken after the questions above and before the value is given, so a getter that made a
        // record would show here.
        EXPECT_EQ(recordsOf(*entry), "--------");
        c.give(*entry, other->getId());
        const std::string text = OvPlanTest::planText(plan);

        Diary back;
        ASSERT_EQ(OvPlanTest::readPlan(back, text), OVErrC_ok);
        // The id is stored with the entry, so the same number finds it in the plan read back.
        const DiaryEntry* read = back.getEntry(entry->getId());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(recordsOf(*read), c.held);
        // Being the target of a dependency leaves no record either: only the entry that waits
        // holds one.
        EXPECT_EQ(recordsOf(*back.getEntry(other->getId())), "--------");
        // Without a record an aspect writes as a cleared one: the same bytes.
        EXPECT_EQ(OvPlanTest::planText(back), text);
    }
}

// Every aspect's dump: every value it answers, with or without a record.
std::string aspectsDump(const DiaryEntry& entry)
{
    std::ostringstream out;
    // Starts at slot 0, which recordsOf leaves out, so the properties are compared too.
    for (int slot = 0; slot < DiaryEntry::AspectCount; ++slot)
        entry.getAspect(slot)->dump(out, 0);
    return out.str();
}

// The aspects whose record holds nothing but the values of a cleared aspect.
std::string clearedRecordsOf(const DiaryEntry& entry)
{
    // A new entry serves as the measure: a record whose dump equals that of the new entry's aspect
    // holds nothing of its own.
    DiaryEntry cleared;
    std::string found;
    for (int slot = DiaryEntry::TimeSlot; slot < DiaryEntry::AspectCount; ++slot) {
        std::ostringstream held, none;
        entry.getAspect(slot)->dump(held, 0);
        cleared.getAspect(slot)->dump(none, 0);
        // The result lists slot numbers, for example "2 " for a baseline record without values. An
        // empty string means that each record found has a reason to exist.
        if (recordsOf(entry)[static_cast<size_t>(slot - 1)] != '-' && held.str() == none.str())
            found += std::to_string(slot) + " ";
    }
    return found;
}

// Gives the aspects whose values the calculation passes write a record
// without changing a value, as every entry had them before aspects were made
// on first use.
void makeEveryRecord(DiaryEntry& entry)
{
    // Read before anything is written, because the plan aspect gets another date for a moment
    // further down.
    const OVDate mustStart = entry.getPlan()->getMustStart();
    entry.getBaseline()->setAutoMode(entry.getBaseline()->getAutoMode());
    entry.getRepeat()->setRepeating(entry.getRepeat()->isRepeating());
    // Writes back only the orig half of the pair, so that a calculated date does not turn into an
    // entered one.
    entry.getSpent()->setDate(entry.getSpent()->getDatePair().orig);
    // A different date goes in first, so that the plan aspect really has something to store, and
    // the next line restores the kept one.
    entry.getPlan()->setMustStart(OVDate(2026, 1, 1, 0, 0, 0, 0, 0));
    entry.getPlan()->setMustStart(mustStart);
    entry.getDepend()->setPreventDepend(entry.getDepend()->getPreventDepend());
    const std::string held = recordsOf(entry);
    // Positions 1 and 2 are "BR" and positions 4 to 6 are "SLD". Time, priority and command, at 0,
    // 3 and 7, are not written here and so not checked.
    EXPECT_EQ(held.substr(1, 2) + held.substr(4, 3), "BRSLD") << entry.getProps()->getTitle();
    // Goes on through the children, so the whole branch below the entry gets its records.
    for (int i = 0; i < entry.getChildCount(); ++i)
        makeEveryRecord(*entry.getChild(i));
}

// Saves one plan to a file and opens it twice. The first copy is left as the open made it, the
// second gets all the records makeEveryRecord can force. Both must give the same answers after the
// open and after a recalculation, which shows that a missing record changes no result.
TEST(DiaryEntry, CalculationsMakeNoRecordToHoldAClearedValue)
{
    // Declared first and so destroyed last, after the settings scope and the plans that use files
    // in it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ParamStoreScope settings(joinPath(dir.path().toStdString(), "settings.ini"));
    const std::string file = joinPath(dir.path().toStdString(), "plan.ovp");
    const OVDate may(2026, 4, 4, 9, 0, 0, 0, 0);
    const OVDate later(2026, 4, 6, 17, 0, 0, 0, 0);
    struct Case
    {
        const char* title;
        char type;
        std::function<void(DiaryEntry&, Diary&)> give;
        const char* opened; // records after the open, from the time aspect on
    };
    // Even the bare task has "T--P-L--" after the open, as the calculation itself gives values to
    // time, priority and plan. The note has a date and no 'L', the meeting a date and an 'L', and
    // only the waiting task has a 'D'.
    const Case cases[] = {
        { "bare", 'T', [](DiaryEntry&, Diary&) {}, "T--P-L--" },
        { "work", 'T', [](DiaryEntry& e, Diary&) { e.getTime()->setDuration(OVDuration(7200)); },
            "T--P-L--" },
        { "due", 'T',
            [&](DiaryEntry& e, Diary&) {
                e.getTime()->setDuration(OVDuration(3600));
                e.getTime()->setDue(later);
            },
            "T--P-L--" },
        { "waits", 'T',
            [](DiaryEntry& e, Diary& plan) {
                // Top entry 1 is "work", the second row of the table, so this case depends on the
                // order of the rows.
                e.getDepend()->addDepend(plan.getTopEntry(1)->getId());
            },
            "T--P-LD-" },
        { "spent", 'T',
            [&](DiaryEntry& e, Diary&) {
                e.getTime()->setDuration(OVDuration(7200));
                e.getSpent()->editSession().addSlot(OVDateSlot(may, may + OVDuration(3600)), -1);
            },
            "T--PSL--" },
        { "note", 'J', [&](DiaryEntry& e, Diary&) { e.getSpent()->setDate(OVDateSlot(may, may)); },
            "T--PS---" },
        { "meeting", 'A',
            [&](DiaryEntry& e, Diary&) {
                e.getSpent()->setDate(OVDateSlot(may, may + OVDuration(3600)));
            },
            "T--PSL--" },
        { "group", 'O', [](DiaryEntry&, Diary&) {}, "T--P-L--" },
    };
    {
        // The inner block ends the life of the writing plan before the file is opened again, so
        // what follows sees only what was saved.
        Diary plan;
        ASSERT_EQ(plan.openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
        for (const Case& c : cases)
            OvPlanTest::addEntry(plan, nullptr, c.type, c.title);
        // The last top entry is "group", so that row has to stay at the end of the table.
        for (const char* child : { "first", "second" })
            OvPlanTest::addEntry(plan, plan.getTopEntry(plan.getTopEntryCount() - 1), 'T', child);
        // A second loop, after all entries have been added, lets a case refer to another entry of
        // the plan. The index of a row is also the index of its top entry.
        for (size_t i = 0; i < std::size(cases); ++i)
            cases[i].give(*plan.getTopEntry(static_cast<int>(i)), plan);
        ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(plan.close(), OVErrC_ok);
    }

    // The two plans are compared with each other, so both are opened and
    // calculated at one "now": a second that ticks between them is no
    // difference between them.
    struct OneNow
    {
        OneNow() { OVClock::setFixed(OVClock::nowMicroseconds()); }
        // Runs on an early return from a failed ASSERT too, so later tests get the running clock
        // back.
        ~OneNow() { OVClock::clearFixed(); }
    } oneNow;

    Diary lazy;
    ASSERT_EQ(lazy.openWritable(file, false, "", false, false, true, "", true), OVErrC_ok);
    ASSERT_EQ(lazy.getTopEntryCount(), static_cast<int>(std::size(cases)));
    // Shows that the values came back from the file: 7200 seconds for "work". Two plans that both
    // lost their values would also agree with each other.
    EXPECT_EQ(lazy.getTopEntry(1)->getTime()->getDuration(), OVDuration(7200));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const DiaryEntry& entry = *lazy.getTopEntry(static_cast<int>(i));
        SCOPED_TRACE(cases[i].title);
        EXPECT_EQ(recordsOf(entry), cases[i].opened);
        EXPECT_EQ(clearedRecordsOf(entry), "");
    }

    // The same plan with every record made gives every entry the same
    // answers, after the open and after a recalculation.
    Diary full;
    ASSERT_EQ(full.openWritable(file, false, "", false, false, true, "", true), OVErrC_ok);
    // Done only after the open, so the calculation during the open ran without these records in
    // both plans.
    for (int i = 0; i < full.getTopEntryCount(); ++i)
        makeEveryRecord(*full.getTopEntry(i));
    const auto compare = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int i = 0; i < lazy.getTopEntryCount(); ++i) {
            const DiaryEntry& entry = *lazy.getTopEntry(i);
            SCOPED_TRACE(entry.getProps()->getTitle());
            // The partner is found by its id, not by its position. Top entries and one level of
            // children are enough here, as the plan goes no deeper.
            EXPECT_EQ(aspectsDump(entry), aspectsDump(*full.getEntry(entry.getId())));
            for (int c = 0; c < entry.getChildCount(); ++c)
                EXPECT_EQ(aspectsDump(*entry.getChild(c)),
                    aspectsDump(*full.getEntry(entry.getChild(c)->getId())));
        }
    };
    compare("opened");
    for (Diary* plan : { &lazy, &full }) {
        // Both plans get the same request and one step each, so a difference afterwards can only
        // come from the records.
        plan->requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
        ASSERT_EQ(plan->recalculateStep(), OVErrC_ok);
    }
    compare("recalculated");
    // Looks at the lazy plan alone. In the full one makeEveryRecord made records that hold cleared
    // values on purpose, so it could not pass this check.
    for (int i = 0; i < lazy.getTopEntryCount(); ++i) {
        SCOPED_TRACE(lazy.getTopEntry(i)->getProps()->getTitle());
        EXPECT_EQ(clearedRecordsOf(*lazy.getTopEntry(i)), "");
    }
}

TEST(DiaryEntry, DumpNamesTheTypeLettersAndEveryAspect)
{
    DiaryEntry entry;
    entry.setEntryType('J');
    std::ostringstream out;
    entry.dump(out, 0);
    const std::string text = out.str();
    EXPECT_EQ(text.rfind("DiaryEntry\n", 0), 0u);
    // The spaces and line breaks in the labels tie them to headings of the dump, so the same word
    // inside a value does not match. "EntryProperties" shows that the dump of an aspect is nested
    // in that of the entry. The order of the labels is not checked.
    for (const char* label :
        { " entryType.orig:", " entryType.calc:", " props\n", " time\n", " baseline\n", " repeat\n",
            " priority\n", " spent\n", " plan\n", " depend\n", " command\n", " needRecalculate",
            " lastRecalculate", " Base Class\n", "EntryProperties" })
        EXPECT_NE(text.find(label), std::string::npos) << label;
}

TEST(DiaryEntry, ChildrenByTitleKeepTheContainerOrderOfEqualTitles)
{
    Diary plan;
    DiaryEntry* parent = addEntry(plan, nullptr, 'O', "parent");
    for (const char* title : { "b", "a", "b", "c", "a", "b", "a" })
        addEntry(plan, parent, 'T', title);
    // Details tell the equal titles apart.
    for (int i = 0; i < parent->getChildCount(); ++i)
        parent->getChild(i)->getProps()->setDetails(std::to_string(i));

    OVPtrArray<DiaryEntry> children(false);
    ASSERT_EQ(parent->getChildren(allSlot, children, DiaryEntry::SortByTitle, 0), OVErrC_ok);
    std::vector<std::string> order;
    for (const DiaryEntry* child : children)
        order.push_back(child->getProps()->getTitle() + child->getProps()->getDetails());
    // The "a" entries were added at 1, 4 and 6 and the "b" entries at 0, 2 and 5. They keep these
    // orders within their title, so the sort must be stable.
    EXPECT_EQ(order, (std::vector<std::string> { "a1", "a4", "a6", "b0", "b2", "b5", "c3" }));
}

TEST(DiaryEntry, ChildrenByKindGroupLettersAndSortNamesByTitle)
{
    Diary plan;
    DiaryEntry* parent = addEntry(plan, nullptr, 'O', "parent");
    const struct
    {
        char type;
        const char* title;
    } children[] = { { 'P', "zoe" }, { 'J', "j1" }, { 'D', "b-street" }, { 'O', "misc" },
        { 'T', "t1" }, { 'P', "adam" }, { 'A', "a1" }, { 'J', "j2" }, { 'T', "t2" },
        { 'D', "a-street" }, { 'A', "a2" }, { 'X', "extra" } };
    // The table mixes the letters on purpose, so no group of equal letters is already together
    // before the sort.
    for (const auto& child : children)
        addEntry(plan, parent, child.type, child.title);

    OVPtrArray<DiaryEntry> sorted(false);
    ASSERT_EQ(parent->getChildren(allSlot, sorted, DiaryEntry::SortByKind, 0), OVErrC_ok);
    // Appointments and journal notes without dates keep their order; open
    // tasks without due dates go by id; the rest by title.
    const std::vector<std::string> byKind { "a1", "a2", "t1", "t2", "a-street", "b-street", "adam",
        "zoe", "j1", "j2", "extra", "misc" };
    EXPECT_EQ(titlesOf(sorted), byKind);

    // With their own keys all equal, the date, display-order, due-date and
    // priority orders fall back on the kind order; the child-priority order
    // on the ids.
    for (int order : { DiaryEntry::SortByDate, DiaryEntry::SortByDisplayOrder,
             DiaryEntry::SortByDueDate, DiaryEntry::SortByPriority }) {
        SCOPED_TRACE(order);
        OVPtrArray<DiaryEntry> fallback(false);
        ASSERT_EQ(parent->getChildren(allSlot, fallback, order, 0), OVErrC_ok);
        EXPECT_EQ(titlesOf(fallback), byKind);
    }
    OVPtrArray<DiaryEntry> byId(false);
    ASSERT_EQ(parent->getChildren(allSlot, byId, DiaryEntry::SortByChildPriority, 0), OVErrC_ok);
    std::vector<std::string> inOrder;
    // Ids rise as entries are added, so the order by id is the order of the table.
    for (const auto& child : children)
        inOrder.push_back(child.title);
    EXPECT_EQ(titlesOf(byId), inOrder);
}

TEST(DiaryEntry, ChildrenFollowTheirParentDownToTheDepth)
{
    Diary plan;
    DiaryEntry* top = addEntry(plan, nullptr, 'O', "top");
    DiaryEntry* middle = addEntry(plan, top, 'O', "middle");
    addEntry(plan, middle, 'T', "leaf");
    addEntry(plan, top, 'T', "second");

    OVPtrArray<DiaryEntry> found(false);
    // Depth 1 goes one level below the direct children. Each entry is followed by its own children
    // before its next sibling, so "leaf" stands between "middle" and "second".
    ASSERT_EQ(top->getChildren(allSlot, found, DiaryEntry::Unsorted, 1), OVErrC_ok);
    EXPECT_EQ(titlesOf(found), (std::vector<std::string> { "middle", "leaf", "second" }));

    OVPtrArray<DiaryEntry> none(false);
    // A negative depth is no error: the call succeeds and adds nothing, not even the direct
    // children.
    ASSERT_EQ(top->getChildren(allSlot, none, DiaryEntry::SortByTitle, -1), OVErrC_ok);
    EXPECT_TRUE(none.isEmpty());
}

} // namespace
