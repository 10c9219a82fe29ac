// The plan document: application type, lookups, value lists, selections, sessions, the depth
// limit of a read entry tree, and the dump.
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "plantestsupport.h"
#include "tests/common/raisedcapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Omvari;
using OvPlanTest::addEntry;
using OvPlanTest::planText;
using OvPlanTest::readPlan;

const OVDateSlot allSlot(1); // both ends at the beginning of time

// Titles come out in array order, so comparing the result with a list checks the order of the
// entries as well as which ones are there.
std::vector<std::string> titlesOf(const OVPtrArray<DiaryEntry>& entries)
{
    std::vector<std::string> titles;
    for (const DiaryEntry* entry : entries)
        titles.push_back(entry->getProps()->getTitle());
    return titles;
}

// Fixes the clock for one scope.
class FixedClock
{
public:
    explicit FixedClock(std::int64_t secondsSinceEpoch)
    {
        // The clock takes microseconds. The product is worked out in 64 bits: 1104494400 seconds
        // become 1104494400000000, far beyond a 32-bit integer.
        OVClock::setFixed(secondsSinceEpoch * 1000000);
    }
    // Clearing goes back to the running clock, not to a time fixed earlier, so two of these scopes
    // must not be nested.
    ~FixedClock() { OVClock::clearFixed(); }
};

// 43200 seconds before 2005 begins in UTC; the constant below lies 129600 seconds, a day and a
// half, after that moment.
constexpr std::int64_t dec31of2004Noon = 1104494400;
constexpr std::int64_t jan2of2005Noon = 1104667200;

// The flag is static and is read when a plan is constructed, so two plans made on either side of a
// change keep different types side by side.
TEST(Diary, ApplicationTypeFollowsTheProductFlag)
{
    Diary::setProject(true);
    auto project = std::make_unique<Diary>();
    Diary::setProject(false);
    auto diary = std::make_unique<Diary>();
    EXPECT_EQ(project->getAppType(), "OmvariProject");
    EXPECT_EQ(diary->getAppType(), "OmvariDiary");
    EXPECT_NE(planText(*project).find("!D+AppType!OmvariProject\n"), std::string::npos);
    // A later change of the flag does not rename an existing plan.
    Diary::setProject(true);
    EXPECT_EQ(diary->getAppType(), "OmvariDiary");
    // The flag outlives the test, so it is left at false for the plans that later tests construct.
    Diary::setProject(false);
}

TEST(Diary, ValueListsNameExactly)
{
    Diary plan;
    addEntry(plan, nullptr, 'P', "Ada");
    addEntry(plan, nullptr, 'T', "not a person");
    DiaryEntry* group = addEntry(plan, nullptr, 'O', "group");
    // Bob sits inside a group, so the expected list shows that the search goes below the top
    // level.
    addEntry(plan, group, 'P', "Bob");

    const struct
    {
        const char* name;
        std::vector<std::string> values;
    } cases[] = { { "PEOPLE", { "Ada", "Bob" } }, { "people", {} }, { "RESOURCES", {} },
        { "OTHER", {} } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh vector for each name keeps the people found for the first case out of the empty
        // lists expected after it.
        std::vector<std::string> values;
        // A name without a list, even one that differs only in case, is not an error: the call
        // succeeds and yields no values.
        EXPECT_EQ(plan.getValueList(c.name, values), OVErrC_ok);
        EXPECT_EQ(values, c.values);
    }
}

TEST(Diary, LookupsNeverRaise)
{
    Diary plan;
    DiaryEntry* entry = addEntry(plan, nullptr, 'T', "task");
    EXPECT_EQ(plan.getEntry(entry->getId()), entry);
    EXPECT_EQ(plan.getEntry(0), nullptr); // the plan itself
    EXPECT_EQ(plan.getEntry(999), nullptr);
    EXPECT_EQ(plan.getTopEntryCount(), 1);
    EXPECT_EQ(plan.getTopEntry(0), entry);

    EXPECT_EQ(plan.getTimeTypeName(DiaryId::Blocking), "<Blocking>");
    EXPECT_EQ(plan.getTimeTypeName(DiaryId::Free), "<Free>");
    // A real entry's id gives an empty name here, not the entry's title.
    EXPECT_EQ(plan.getTimeTypeName(entry->getId()), "");
    EXPECT_EQ(plan.getTimeTypeName(DiaryId::Parent), "");
}

TEST(Diary, OldDatesAreModificationsAfterTheFirstOf2005)
{
    // The plan is declared outside the clock scopes because it has to live through both: made in
    // 2004, changed in 2005.
    std::unique_ptr<Diary> plan;
    DiaryEntry* entry = nullptr;
    {
        FixedClock clock(dec31of2004Noon);
        plan = std::make_unique<Diary>();
        entry = addEntry(*plan, nullptr, 'T', "task");
    }
    // The clock runs freely again here, so the present time alone does not make a plan count as
    // having old dates.
    EXPECT_FALSE(plan->hasOldDates());
    {
        FixedClock clock(jan2of2005Noon);
        entry->markModified();
    }
    EXPECT_TRUE(plan->hasOldDates());
}

TEST(Diary, EntriesAreGatheredWithTheirChildrenAndSorted)
{
    Diary plan;
    DiaryEntry* b = addEntry(plan, nullptr, 'O', "b");
    addEntry(plan, b, 'T', "b2");
    addEntry(plan, b, 'T', "a1");
    addEntry(plan, nullptr, 'O', "a");

    // The array does not own its entries; they stay the plan's, and getEntries insists on this.
    OVPtrArray<DiaryEntry> gathered(false);
    ASSERT_EQ(plan.getEntries(allSlot, gathered, DiaryEntry::Unsorted, 1), OVErrC_ok);
    // The last argument is the depth: 1 takes the children too, 0 the top entries alone. Unsorted,
    // each parent is followed by its children.
    EXPECT_EQ(titlesOf(gathered), (std::vector<std::string> { "b", "b2", "a1", "a" }));
    ASSERT_EQ(plan.getEntries(allSlot, gathered, DiaryEntry::SortByTitle, 0), OVErrC_ok);
    // Two titles after a call that gathered four: each successful gathering replaces what the
    // array held.
    EXPECT_EQ(titlesOf(gathered), (std::vector<std::string> { "a", "b" }));
    ASSERT_EQ(plan.getEntries(allSlot, gathered, DiaryEntry::SortByTitle, 1), OVErrC_ok);
    // Sorting runs over the whole gathered list and not within each parent: a1 is a child of b,
    // yet it comes before b.
    EXPECT_EQ(titlesOf(gathered), (std::vector<std::string> { "a", "a1", "b", "b2" }));

    // A negative depth leaves the array alone; an owning array is refused.
    ASSERT_EQ(plan.getEntries(allSlot, gathered, DiaryEntry::SortByTitle, -1), OVErrC_ok);
    EXPECT_EQ(gathered.count(), 4);
    OVPtrArray<DiaryEntry> owning(true);
    const OvTest::Raised raised = OvTest::catchRaised(
        [&] { plan.getEntries(allSlot, owning, DiaryEntry::SortByTitle, 0); });
    EXPECT_EQ(raised.code, OVErrC_ArrayEmpty);
    EXPECT_EQ(raised.details, "Array is managed, should not be managed...");
    EXPECT_TRUE(owning.isEmpty());
}

TEST(Diary, ReportEntriesAreTheLiveFlaggedOnes)
{
    Diary plan;
    DiaryEntry* top = addEntry(plan, nullptr, 'O', "top");
    addEntry(plan, top, 'T', "child")->getProps()->setReport(true);
    addEntry(plan, nullptr, 'T', "unflagged");
    DiaryEntry* gone = addEntry(plan, nullptr, 'T', "deleted");
    gone->getProps()->setReport(true);
    top->getProps()->setReport(true);
    // The entry keeps its report flag, so only its deleted state can leave it out of the report.
    gone->setState('D');

    // The caller owns the returned array and must delete it, while the entries in it still belong
    // to the plan.
    std::unique_ptr<OVPtrArray<DiaryEntry>> report(plan.getReportEntries());
    EXPECT_FALSE(report->isOwning());
    EXPECT_EQ(titlesOf(*report), (std::vector<std::string> { "top", "child" }));
}

TEST(Diary, OneSessionRunsAtATime)
{
    Diary plan;
    DiaryEntry* a = addEntry(plan, nullptr, 'T', "A");
    DiaryEntry* b = addEntry(plan, nullptr, 'T', "B");
    EXPECT_EQ(plan.stopSession(), OVErrC_ok); // nothing runs: no-op
    EXPECT_EQ(plan.getSessionEntry(), nullptr);

    // An infinite start marks a current session that is not running.
    const auto running = [](DiaryEntry* entry) {
        return !entry->getSpent()->getCurrentSession().getSlot().getStart().isInfinite();
    };
    ASSERT_EQ(plan.startSession(a->getId(), 1), OVErrC_ok);
    EXPECT_EQ(plan.getSessionEntry(), a);
    EXPECT_TRUE(running(a));
    ASSERT_EQ(plan.startSession(b->getId(), 1), OVErrC_ok);
    EXPECT_EQ(plan.getSessionEntry(), b);
    EXPECT_FALSE(running(a)); // A's session ended before B's began
    EXPECT_TRUE(running(b));
    // An id that names no entry ends the running session and starts none.
    ASSERT_EQ(plan.startSession(999, 1), OVErrC_ok);
    // -1 stands for no session; the failed lookup has still stopped B's.
    EXPECT_EQ(plan.getSessionId(), -1);
}

// A chain of entries levels deep, as a plan file's text.
std::string chainText(int levels)
{
    // Each entry becomes the parent of the next, and the null parent of the first puts it at the
    // top level.
    Diary plan;
    DiaryEntry* parent = nullptr;
    for (int i = 0; i < levels; ++i)
        parent = addEntry(plan, parent, 'T', "level");
    return planText(plan);
}

TEST(Diary, ReadingRefusesAnEntryTreeDeeperThanTheLimit)
{
    Diary deepest;
    ASSERT_EQ(readPlan(deepest, chainText(Diary::MaxEntryDepth)), OVErrC_ok);
    EXPECT_EQ(deepest.getTopEntryCount(), 1);

    Diary tooDeep;
    // The text is built outside the lambda, so whatever is caught below was raised by reading and
    // not by building the chain.
    const std::string text = chainText(Diary::MaxEntryDepth + 1);
    const OvTest::Raised raised = OvTest::catchRaised([&] { readPlan(tooDeep, text); });
    EXPECT_EQ(raised.code, OVErrC_CorruptDatabase);
    EXPECT_NE(raised.details.find("1000"), std::string::npos) << raised.details;
}

TEST(Diary, CopyTakesSettingsAndSession)
{
    Diary plan;
    DiaryEntry* entry = addEntry(plan, nullptr, 'T', "task");
    plan.getSettings().setSortOrder(4);
    ASSERT_EQ(plan.startSession(entry->getId(), 1), OVErrC_ok);
    plan.setHasPlans(true);

    Diary copy(plan);
    EXPECT_EQ(copy.getSettings().getSortOrder(), 4);
    EXPECT_EQ(copy.getSessionId(), entry->getId());
    // The plans mark is not carried over, although it was set on the source before the copy.
    EXPECT_FALSE(copy.hasPlans());
    // The copied settings must point to their new plan; a pointer to the source would dangle once
    // the source is gone.
    EXPECT_EQ(copy.getSettings().get_parent(), &copy);
}

TEST(Diary, DumpListsItsMembersThenTheDatabase)
{
    Diary plan;
    std::ostringstream out;
    plan.dump(out, 0);
    const std::string text = out.str();
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(text.rfind("Diary\n", 0), 0u);
    size_t at = 0;
    for (const char* label : { " calendar\n", "hasPlans", " settings\n", "DiarySettings",
             "sessionId", " recalcMgr\n", " diaryImport\n", " Base Class\n", "OVDatabase" }) {
        // Each search starts at the previous hit, so the labels must appear in this order. The
        // assertion stops at the first one missing, since a search from npos would find nothing
        // more.
        const size_t found = text.find(label, at);
        ASSERT_NE(found, std::string::npos) << label;
        at = found;
    }
}

} // namespace

TEST(Diary, OnlyAParentsFirstChildStartsWithItsDates)
{
    Diary plan;
    DiaryEntry* parent = addEntry(plan, nullptr, 'T', "parent");
    const OVDateSlot slot(OVDate(2026, 3, 2, 9, 0, 0, 0, 0), OVDate(2026, 3, 6, 17, 0, 0, 0, 0));
    // The parent gets its dates before it has children: the first child takes them over as it is
    // added, the second does not.
    parent->getSpent()->setDate(slot);
    DiaryEntry* first = addEntry(plan, parent, 'T', "first");
    DiaryEntry* second = addEntry(plan, parent, 'T', "second");
    EXPECT_TRUE(first->getSpent()->getDate() == slot);
    EXPECT_FALSE(second->getSpent()->getDate() == slot);
}
