// Entry display rules: colours, icons, list columns, groups, sort ranks, view types, command help.
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/base/ovcolour.h"
#include "tests/AppOmvariDiary/entrytestplan.h"

#include <gtest/gtest.h>

namespace {

using namespace OvEntryTest;

// Asks the static functions of DiaryDisplay about entries in small plans and compares the answers
// with fixed text, numbers and colours, mostly through case tables run in a loop. A TestPlan makes
// the entries, entryIn or direct setters bring them into a state, and the display function is
// called last. The icon names are shared by the whole program, so a test that expects icons holds
// an IconScope while it runs. Tests whose answers hang on the current time hold a FixedClock at
// this moment, noon on 1 June 2026.
const OVDate now = utc(2026, 6, 1, 12);

// Icon names "1" to "23": the row numbers of the table.
class IconScope
{
public:
    // Index i gets the name i + 1, so an expected icon "11" stands for index 10 of the names.
    IconScope()
    {
        DiaryDisplay::IconNames names;
        for (size_t i = 0; i < names.size(); ++i)
            names[i] = std::to_string(i + 1);
        DiaryDisplay::setIcons(names);
    }
    // Puts default names in place, not the ones found at construction, so two scopes must not be
    // nested. The empty-icon checks of the first test rely on this having run after any other
    // test.
    ~IconScope() { DiaryDisplay::setIcons(DiaryDisplay::IconNames()); }
};

struct Rgb
{
    double red, green, blue;
};

// The comparison is exact, which suits the whole-number values in the tables. Opacity must be 100
// in every case, so a colour with the right parts but some transparency fails as well.
void expectColour(const OVColour& colour, Rgb expected)
{
    EXPECT_EQ(colour.red(), expected.red);
    EXPECT_EQ(colour.green(), expected.green);
    EXPECT_EQ(colour.blue(), expected.blue);
    EXPECT_EQ(colour.opacity(), 100);
}

// An entry of the type in a state: complete, or open and (in)active.
enum State { Open, Pending, Complete };

// Open leaves the entry as added. Complete sets the completion to 100. Pending sets a start-after
// one day past now, so it needs the clock to stand at now, and then fills the calculated values by
// hand because no plan calculation runs here.
DiaryEntry* entryIn(TestPlan& t, char type, State state, const std::string& title = "E")
{
    DiaryEntry* entry = t.add(title, nullptr, type);
    if (state == Complete)
        entry->getTime()->setCompletion(100);
    if (state == Pending) {
        // Pass 1 would make the own start-after the calculated one.
        entry->getTime()->setStartAfter(now + OVDuration(86400));
        entry->getTime()->initCalculated(nullptr, t.plan, std::string());
    }
    return entry;
}

TEST(DiaryDisplay, IconsAreEmptyUntilSetThenFollowTheTable)
{
    const FixedClock clock(now);
    TestPlan t;
    DiaryEntry* task = entryIn(t, 'T', Open);
    EXPECT_EQ(DiaryDisplay::getEntryIcon(*task, 1), "");
    EXPECT_EQ(DiaryDisplay::getTypeIcon('T'), "");
    EXPECT_EQ(DiaryDisplay::getBaselineIcon(*task), "");

    // Made only after the three checks for empty names and kept to the end of the test.
    const IconScope icons;
    struct Case
    {
        char type;
        State state;
        bool own;
        const char* row;
    };
    // The same letter gives different rows by state and by whose entry it is: an open task is "5"
    // for its own resource and "6" for another, a pending one "9" and "10".
    const Case cases[] = {
        { 'A', Open, true, "11" },
        { 'A', Complete, true, "13" },
        { 'A', Open, false, "12" },
        { 'A', Complete, false, "14" },
        { 'T', Complete, true, "7" },
        { 'T', Open, true, "5" },
        { 'T', Pending, true, "9" },
        { 'T', Complete, false, "8" },
        { 'T', Open, false, "6" },
        { 'T', Pending, false, "10" },
        { 'J', Open, true, "2" },
        { 'P', Open, true, "3" },
        { 'D', Open, true, "4" },
        { 'O', Open, true, "1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " " + std::to_string(c.state) + " " + c.row);
        DiaryEntry* entry = entryIn(t, c.type, c.state);
        // The entry belongs to resource 4 and the icon is asked for 4 or 5, so the column own
        // decides whether the two match.
        entry->getProps()->setResource(4);
        EXPECT_EQ(DiaryDisplay::getEntryIcon(*entry, c.own ? 4 : 5), c.row);
    }

    // The letter alone has no state or owner: 'A' and 'T' give the row of an open entry of one's
    // own, "11" and "5". An unknown letter such as 'x' falls back on the object row "1".
    const std::pair<char, const char*> kinds[]
        = { { 'A', "11" }, { 'D', "4" }, { 'J', "2" }, { 'P', "3" }, { 'T', "5" }, { 'a', "16" },
              { 'p', "17" }, { 'r', "18" }, { 's', "15" }, { 'O', "1" }, { 'x', "1" } };
    for (const auto& [kind, row] : kinds)
        EXPECT_EQ(DiaryDisplay::getTypeIcon(kind), row) << kind;
}

TEST(DiaryDisplay, BaselineIconAndColourByState)
{
    const FixedClock clock(now);
    const IconScope icons;
    struct Case
    {
        const char* name;
        double duration; // of the baseline; 0: none saved
        double spent;
        double remaining;
        const char* icon;
        Rgb colour;
    };
    // Against a baseline of 10 hours, spent plus remaining is 4 + 5 = 9 for good and 4 + 7 = 11
    // for marginal. For poor the 11 hours spent alone are above 10. Without a baseline the same
    // hours as for good give icon "19".
    const Case cases[] = {
        { "none", 0, 4, 5, "19", { 100, 100, 100 } },
        { "good", 10, 4, 5, "20", { 100, 100, 100 } },
        { "marginal", 10, 4, 7, "21", { 100, 100, 70 } },
        { "poor", 10, 11, 0, "22", { 100, 70, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlan t;
        DiaryEntry* task = t.add("Task");
        EntryBaseline& baseline = *task->getBaseline();
        baseline.setDuration(hours(c.duration));
        // The date arguments are the same in all cases, so only the hours can make the icons
        // differ.
        baseline.evaluate(hours(c.spent), hours(c.remaining), OVDate::infinite(), OVDuration(),
            OVDateSlot(OVDate::Infinite));
        EXPECT_EQ(DiaryDisplay::getBaselineIcon(*task), c.icon);
        expectColour(DiaryDisplay::getBaselineColour(*task), c.colour);
    }
    TestPlan t;
    DiaryEntry* task = t.add("Task");
    EntryBaseline& baseline = *task->getBaseline();
    baseline.setDuration(hours(10));
    baseline.setProgressive(true);
    // The period runs from 4 days before now to 6 days after it, so 4 of 10 days have gone, or 40
    // percent. Below, 5 of the 10 hours are spent, or 50 percent, which is ahead of the time
    // although the total of 10 hours still fits.
    baseline.setStartEnd(OVDateSlot(now - OVDuration(4 * 86400), now + OVDuration(6 * 86400)));
    baseline.evaluate(hours(5), hours(5), OVDate::infinite(), OVDuration(), OVDateSlot());
    // Stops here if the set-up no longer reaches this state, so a wrong icon below can only come
    // from the display.
    ASSERT_EQ(baseline.getBudgetState(), EntryBaseline::StateOverProgress);
    EXPECT_EQ(DiaryDisplay::getBaselineIcon(*task), "23");
}

TEST(DiaryDisplay, EntryColourByDimmingAndAlertLevel)
{
    const FixedClock clock(now);
    struct Case
    {
        char type;
        State state;
        int alert;
        bool dim;
        Rgb colour;
    };
    // Dimming beats the alert for completed entries: alert 3 gives 80, 80, 80 with dim and 100, 0,
    // 0 without. A journal entry is dimmed even when open, while an open person or task is not.
    // The unknown level 7 gives the plain 100, 100, 100.
    const Case cases[] = {
        { 'T', Complete, 3, true, { 80, 80, 80 } },
        { 'T', Complete, 3, false, { 100, 0, 0 } },
        { 'A', Complete, 2, true, { 80, 80, 80 } },
        { 'J', Open, 0, true, { 80, 80, 80 } },
        { 'J', Complete, 0, true, { 80, 80, 80 } },
        { 'T', Open, 1, true, { 100, 100, 70 } },
        { 'T', Open, 2, true, { 100, 70, 0 } },
        { 'P', Open, 0, true, { 100, 100, 100 } },
        { 'T', Open, 7, false, { 100, 100, 100 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " alert " + std::to_string(c.alert));
        TestPlan t;
        DiaryEntry* entry = entryIn(t, c.type, c.state);
        entry->getProps()->setAlertState(c.alert);
        expectColour(DiaryDisplay::getEntryColour(*entry, c.dim), c.colour);
    }
}

TEST(DiaryDisplay, ColumnTitlesAndTheColumnsOfAGroupWithATask)
{
    const std::string titles[] = { "Title", "Start", "End", "Completion", "Duration", "Spent",
        "Remain", "Priority", "Due" };
    for (int column = 0; column < 9; ++column)
        EXPECT_EQ(DiaryDisplay::getColumnTitle(column), titles[column]);
    const FixedClock clock(now);
    TestPlan t;
    DiaryEntry* group = t.add("Group", nullptr, 'O');
    DiaryEntry* task = t.add("Task", group);
    task->getTime()->setDuration(hours(10));
    task->getTime()->setDue(utc(2026, 6, 5, 17));
    // The task comes first because the group has no hours of its own: the 10:00:00 it shows below
    // stems from the task.
    for (DiaryEntry* entry : { task, group })
        ASSERT_EQ(entry->getTime()->calcProgress(true), OVErrC_ok);
    // The group is passed as the parent here, where entryIn passes nullptr for its top-level
    // entries.
    ASSERT_EQ(task->getTime()->initCalculated(group, t.plan, std::string()), OVErrC_ok);
    // These are the nearest numbers outside the valid columns 0 to 8. Both title and text answer
    // with an empty string.
    for (int column : { 9, -1 }) {
        EXPECT_EQ(DiaryDisplay::getColumnTitle(column), "");
        EXPECT_EQ(DiaryDisplay::getColumnText(column, *task), "");
    }
    EXPECT_EQ(DiaryDisplay::getColumnText(0, *group), "Group");
    EXPECT_EQ(DiaryDisplay::getColumnText(4, *group), "10:00:00");
    EXPECT_EQ(DiaryDisplay::getColumnText(5, *group), "00:00:00");
    EXPECT_EQ(DiaryDisplay::getColumnText(6, *group), "10:00:00");
    // The expected text is made with the same format call, so the check does not depend on how the
    // locale writes a date.
    EXPECT_EQ(DiaryDisplay::getColumnText(8, *task), utc(2026, 6, 5, 17).format("%E"));
    // The task has hours and a due date but no start, and the column stays empty.
    EXPECT_EQ(DiaryDisplay::getColumnText(1, *task), "");
    EXPECT_EQ(DiaryDisplay::getGroupTitle(*group), "");
    EXPECT_EQ(DiaryDisplay::getSortOrder(*group, 'O'), 200);
    // A person shows no work.
    DiaryEntry* person = t.add("Someone", nullptr, 'P');
    for (int column = 3; column <= 8; ++column)
        EXPECT_EQ(DiaryDisplay::getColumnText(column, *person), "") << column;
}

TEST(DiaryDisplay, CompletionShowsThePlusOfAFullyPlannedOpenTask)
{
    const FixedClock clock(now);
    OVLocale& locale = OVLocale::instance();
    const std::string decimal = locale.getDecimal();
    // A comma shows that the percentage takes its decimal sign from the locale and not from a
    // fixed point.
    locale.setDecimal(",");
    TestPlan t;
    DiaryEntry* task = t.add("Task");
    task->getTime()->setDuration(hours(10));
    task->getTime()->setCompletion(40);
    ASSERT_EQ(task->getTime()->calcProgress(true), OVErrC_ok);
    // The plus needs a planned task, so this is made sure of before the text is read.
    ASSERT_TRUE(task->getPlan()->isPlanned());
    EXPECT_EQ(DiaryDisplay::getColumnText(3, *task), "40,0%+");
    task->getTime()->setCompletion(100);
    // Progress is calculated again after the change. At 100 percent the plus is gone, as nothing
    // is left to plan.
    ASSERT_EQ(task->getTime()->calcProgress(true), OVErrC_ok);
    EXPECT_EQ(DiaryDisplay::getColumnText(3, *task), "100,0%");
    locale.setDecimal(decimal);
}

TEST(DiaryDisplay, PriorityColumnMarksADerivedPriority)
{
    struct Case
    {
        char childType;
        double parentPriority;
        double own; // the child's
        const char* text;
    };
    // The child takes over 12.4 from its parent, shown as 12. An own value of 12 equals the
    // rounded one and gives plain "12", while 5 differs and gives "(12)". Appointments show the
    // number without brackets, journal entries show nothing, and a priority of 0 gives an empty
    // text.
    const Case cases[] = {
        { 'T', 12.4, 12, "12" },
        { 'T', 12.4, 5, "(12)" },
        { 'T', 0, 0, "" },
        { 'A', 12.4, 5, "12" },
        { 'J', 12.4, 5, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestPlan t;
        DiaryEntry* parent = t.add("Parent");
        DiaryEntry* child = t.add("Child", parent, c.childType);
        parent->getPriority()->setPriority(c.parentPriority);
        child->getPriority()->setPriority(c.own);
        // Works through the whole plan, so both priorities must be set before it.
        ASSERT_EQ(EntryPriority::derivePlan(t.plan), OVErrC_ok);
        if (c.childType != 'J') {
            ASSERT_NEAR(child->getPriority()->getPriority(), c.parentPriority, 1e-6);
        }
        EXPECT_EQ(DiaryDisplay::getColumnText(7, *child), c.text);
    }
}

TEST(DiaryDisplay, GroupsRanksAndViewTypes)
{
    const FixedClock clock(now);
    struct Case
    {
        char type;
        State state;
        bool children;
        const char* title;
        int group;
        int rank;
        int view;
    };
    // By rising rank the order is open appointments (1), open tasks (5), pending tasks (10),
    // journal entries (15), completed appointments (20), completed tasks (30), addresses (100),
    // persons (101) and objects (200). The group numbers follow a different order: completed tasks
    // have 4 and open ones 30.
    const Case cases[] = {
        { 'T', Complete, false, "Completed Tasks", 4, 30, 0 },
        { 'T', Open, false, "Tasks", 30, 5, 3 },
        { 'T', Pending, false, "Pending Tasks", 5, 10, 1 },
        { 'A', Complete, false, "Completed Appointments", 6, 20, 1 },
        { 'A', Open, false, "Appointments", 40, 1, 3 },
        { 'D', Open, false, "Address", 14, 100, 3 },
        { 'P', Open, false, "Person", 15, 101, 3 },
        { 'J', Open, true, "Journal", 19, 15, 0 },
        { 'J', Open, false, "Journal", 20, 15, 3 },
        { 'O', Open, false, "", 0, 200, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " " + c.title);
        TestPlan t;
        DiaryEntry* entry = entryIn(t, c.type, c.state);
        // One child moves a journal entry from group 20 to 19 and from view 3 to 0, while its
        // title and rank stay the same.
        if (c.children)
            t.add("Child", entry, 'J');
        EXPECT_EQ(DiaryDisplay::getGroupTitle(*entry), c.title);
        EXPECT_EQ(DiaryDisplay::getGroupOrder(*entry), c.group);
        // The letter is passed apart from the entry. With the entry's own letter its state counts;
        // the letters below have fixed ranks, so 'p' at 7 and 'r' at 8 fall between open and
        // pending tasks.
        EXPECT_EQ(DiaryDisplay::getSortOrder(*entry, c.type), c.rank);
        EXPECT_EQ(DiaryDisplay::getViewType(*entry), c.view);
        // Sub-items rank by their kind whatever the entry.
        EXPECT_EQ(DiaryDisplay::getSortOrder(*entry, 'p'), 7);
        EXPECT_EQ(DiaryDisplay::getSortOrder(*entry, 'r'), 8);
        EXPECT_EQ(DiaryDisplay::getSortOrder(*entry, 's'), 35);
    }
}

TEST(DiaryDisplay, CommandHelpLines)
{
    // Adjacent literals join, so the text has four lines, each closed by a line break, the last
    // one too.
    EXPECT_EQ(DiaryDisplay::getCommandHelp(),
        "This field lets you set URLs that the application opens when you run a task.\n"
        "You can control when the URLs are run (i.e. when the task starts, or when it "
        "finishes)\n"
        "@AUTOSTART (start command automatically)\n"
        "@AUTOEND (complete task automatically)\n");
}

} // namespace
