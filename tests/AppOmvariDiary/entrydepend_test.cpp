// Entry dependencies: expansion, circles, titles, link checks, stored form, large plans.
#include "entrytestplan.h"

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

using namespace OvEntryTest;

// These texts are compared with the reported findings by exact equality, so a change in the
// expansion's wording has to be repeated here, down to the full stop.
const char* const itself = "This entry depends on itself.";
const char* const parentOn = "One of its parent tasks depends on this.";
// The "#" is a slot filled in two steps: withName() puts the entry's letter after it, and named()
// swaps both for the title and id once the plan exists.
const char* const back = "This depends on #, which depends back on this.";

// One entry of a table plan: its title, its parent's title (empty: top
// level), the titles it depends on by id, and its flags.
struct Spec
{
    std::string title;
    // The parent must stand earlier in the table than its children, because it is looked up while
    // the entries are being created; an unknown title makes at() throw.
    std::string parent;
    // These may name entries further down the table or the entry itself, since they are linked
    // after all entries exist.
    std::vector<std::string> dependsOn;
    bool complete = false;
    bool preventOthers = false;
    bool preventDepend = false;
};

// What one entry holds after the expansion; a finding's "#X" names entry X
// with its id.
struct Expect
{
    std::string title;
    // Compared as whole vectors, so the order counts as well as the content. An empty list is a
    // real expectation: the entry must have no such leaves.
    std::vector<std::string> full;
    std::vector<std::string> dependOnThis;
    std::vector<std::string> findings;
};

struct TablePlan : TestPlan
{
    // Builds the plan in two passes, entries first and dependencies second, so that a table can
    // describe circles such as A on B, B on C, C on A, where some link always points forward.
    explicit TablePlan(const std::vector<Spec>& specs)
    {
        for (const Spec& spec : specs) {
            DiaryEntry* parent = spec.parent.empty() ? nullptr : byTitle.at(spec.parent);
            DiaryEntry* entry = add(spec.title, parent);
            // Titles must be unique within one table. A repeated title would replace the earlier
            // pointer, and later lookups would reach the newer entry.
            byTitle[spec.title] = entry;
            if (spec.complete)
                entry->getTime()->setCompletion(100);
            entry->getDepend()->setPreventOthers(spec.preventOthers);
            entry->getDepend()->setPreventDepend(spec.preventDepend);
        }
        for (const Spec& spec : specs) {
            for (const std::string& on : spec.dependsOn)
                dependOn(byTitle.at(spec.title), byTitle.at(on));
        }
    }

    // "#X" becomes "X (ID n)" for the entry titled X (one letter).
    std::string named(std::string text) const
    {
        // Handles the first "#" alone and returns text without one unchanged. With B holding id 2,
        // "This depends on #B, which" becomes "This depends on B (ID 2), which"; the two replaced
        // characters are the "#" and its letter.
        const auto at = text.find('#');
        if (at == std::string::npos)
            return text;
        const std::string title(1, text[at + 1]);
        return text.replace(
            at, 2, title + " (ID " + std::to_string(byTitle.at(title)->getId()) + ")");
    }

    std::map<std::string, DiaryEntry*> byTitle;
};

// Returns a one-element list so that it can stand directly as an Expect's findings. The "#" stays
// in the text because the id is unknown until the plan is built. The text must contain a "#",
// otherwise replace() throws.
std::vector<std::string> withName(const std::string& text, const std::string& title)
{
    std::string out = text;
    out.replace(out.find('#'), 1, "#" + title);
    return { out };
}

TEST(EntryDepend, CircleCodeIsRegisteredWithItsMessage)
{
    const OVErrCode& code = OVError::instance()->errorCode(OVErrC_CircularDependancy);
    EXPECT_EQ(code.name(), "OVErrC_CircularDependancy");
    EXPECT_EQ(code.description(), "The entries contain a circular dependancy.");
    TablePlan t({ { "A", "", { "A" } } });
    ASSERT_EQ(t.expand(), OVErrC_ok);
    ASSERT_EQ(t.plan.getChecker().getItemCount(), 1);
    EXPECT_EQ(t.plan.getChecker().getItem(0)->getMessage(), "Circular Dependancy");
}

// Runs small plans through the expansion and compares the leaf-level result. Entries absent from a
// case's expectations are not checked; in "on a group", for instance, nothing is asserted about P
// itself.
TEST(EntryDepend, ExpansionOfTablePlans)
{
    struct Case
    {
        const char* name;
        std::vector<Spec> specs;
        std::vector<Expect> expects;
    };
    // A dependency on a group turns into its leaves, and one entered on a group passes down to its
    // leaves. In "circle", C loses its link to A and carries the finding, while A still gets B and
    // C through the chain. In "mutual" both sides lose the link and both report. In "complete in
    // between", T skips the complete C and waits for D, and D lists T but not C, although C's own
    // list keeps D.
    const Case cases[] = {
        { "self", { { "A", "", { "A" } } }, { { "A", {}, {}, { itself } } } },
        { "on a group",
            { { "P", "", {} }, { "B", "P", {} }, { "C", "P", {} }, { "A", "", { "P" } } },
            { { "A", { "B", "C" }, {}, {} }, { "B", {}, { "A" }, {} }, { "C", {}, { "A" }, {} } } },
        { "group depends",
            { { "X", "", {} }, { "P", "", { "X" } }, { "Q", "P", {} }, { "R", "Q", {} },
                { "S", "P", {} } },
            { { "R", { "X" }, {}, {} }, { "S", { "X" }, {}, {} }, { "X", {}, { "R", "S" }, {} } } },
        { "circle", { { "A", "", { "B" } }, { "B", "", { "C" } }, { "C", "", { "A" } } },
            { { "A", { "B", "C" }, {}, {} }, { "B", { "C" }, { "A" }, {} },
                { "C", {}, { "A", "B" }, withName(back, "A") } } },
        { "mutual", { { "A", "", { "B" } }, { "B", "", { "A" } } },
            { { "A", {}, {}, withName(back, "B") }, { "B", {}, {}, withName(back, "A") } } },
        { "parent depends on its child",
            { { "P", "", { "B" } }, { "B", "P", {} }, { "C", "P", {} } },
            { { "B", {}, { "C" }, { parentOn } }, { "C", { "B" }, {}, {} } } },
        { "complete in between",
            { { "D", "", {} }, { "C", "", { "D" }, true }, { "T", "", { "C" } } },
            { { "T", { "D" }, {}, {} }, { "D", {}, { "T" }, {} }, { "C", { "D" }, {}, {} } } },
        { "prevent others",
            { { "P", "", {}, false, true }, { "B", "P", {} }, { "A", "", { "P" } },
                { "Z", "", { "B" } } },
            { { "A", {}, {}, {} }, { "Z", {}, {}, {} }, { "B", {}, {}, {} } } },
        { "prevent depend",
            { { "X", "", {} }, { "Y", "", {} }, { "P", "", { "X" }, false, false, true },
                { "B", "P", { "Y" } } },
            { { "B", {}, {}, {} }, { "X", {}, {}, {} }, { "Y", {}, {}, {} } } },
    };
    for (const Case& c : cases) {
        TablePlan t(c.specs);
        ASSERT_EQ(t.expand(), OVErrC_ok) << c.name;
        for (const Expect& e : c.expects) {
            const EntryDepend& depend = *t.byTitle.at(e.title)->getDepend();
            EXPECT_EQ(t.titles(depend.getFullDepend()), e.full) << c.name << " " << e.title;
            EXPECT_EQ(t.titles(depend.getDependOnThis()), e.dependOnThis)
                << c.name << " " << e.title;
            std::vector<std::string> findings;
            // The names are filled in here because the ids exist only after this case's plan has
            // been built.
            for (const std::string& f : e.findings)
                findings.push_back(t.named(f));
            EXPECT_EQ(t.circles(t.byTitle.at(e.title)), findings) << c.name << " " << e.title;
        }
    }
}

TEST(EntryDepend, DirectListsKeepTheEnteredOnesAndNameTheBlockedGroup)
{
    // A depends on itself and on the group P with its leaf B, which separates three levels: the
    // entered list holds both ids, the base list drops A's own and keeps P as a group, and the
    // full list holds the leaf B.
    TablePlan t({ { "A", "", { "A", "P" } }, { "P", "", {} }, { "B", "P", {} } });
    ASSERT_EQ(t.expand(), OVErrC_ok);
    const EntryDepend& a = *t.byTitle["A"]->getDepend();
    EXPECT_EQ(a.getDependIdCount(), 2) << "the entered list keeps the own id";
    EXPECT_EQ(t.titles(a.getBaseDepend()), std::vector<std::string>({ "P" }));
    EXPECT_EQ(
        t.titles(t.byTitle["P"]->getDepend()->getBaseBlock()), std::vector<std::string>({ "A" }));
    EXPECT_EQ(a.getBaseDependTitles(t.plan), std::vector<std::string>({ "P" }));
    EXPECT_EQ(
        t.byTitle["P"]->getDepend()->getBaseBlockTitles(t.plan), std::vector<std::string>({ "A" }));
    // A second expansion gives the same lists and findings, not more.
    ASSERT_EQ(t.expand(), OVErrC_ok);
    EXPECT_EQ(t.circles(t.byTitle["A"]), std::vector<std::string>({ itself }));
    EXPECT_EQ(t.titles(a.getFullDepend()), std::vector<std::string>({ "B" }));
}

// Resolves titles as seen from E. Two entries are called "Target", so the case shows which one
// wins, and the -1 cases show that relatives in E's own line are passed over and that a title must
// match whole and in the same case.
TEST(EntryDepend, TitlesResolveToTheNearestOtherEntry)
{
    // P { E { Own }, S { Target } }, Q "Target" { Cousin }
    TestPlan t;
    DiaryEntry* p = t.add("P");
    DiaryEntry* e = t.add("E", p);
    t.add("Own", e);
    DiaryEntry* s = t.add("S", p);
    t.add("Target", s);
    DiaryEntry* q = t.add("Target");
    DiaryEntry* cousin = t.add("Cousin", q);
    struct Case
    {
        const char* title;
        int expected;
    };
    const Case cases[] = {
        { "Target", q->getId() }, // the parent's sibling before the sibling's child
        { "Cousin", cousin->getId() }, // only the second sweep reaches it
        { "S", s->getId() },
        { "Own", -1 }, // a descendant
        { "P", -1 }, // an ancestor
        { "E", -1 }, // itself
        { "Targe", -1 },
        { "target", -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryDepend::resolveTitle(c.title, t.plan, *e), c.expected) << c.title;

    // The repeated title is stored once, giving a count of 2. "Nobody" is kept as entered although
    // it matches no entry; it just adds nothing to the base list.
    e->getDepend()->addDependTitle("Cousin");
    e->getDepend()->addDependTitle("Cousin");
    e->getDepend()->addDependTitle("Nobody");
    EXPECT_EQ(e->getDepend()->getDependTitleCount(), 2);
    ASSERT_EQ(t.expand(), OVErrC_ok);
    EXPECT_EQ(t.titles(e->getDepend()->getBaseDepend()), std::vector<std::string>({ "Cousin" }));
}

TEST(EntryDepend, CircularIdsAreDescendantsSelfAncestorsAndDependants)
{
    TestPlan t;
    DiaryEntry* p = t.add("P");
    DiaryEntry* e = t.add("E", p);
    DiaryEntry* s = t.add("S", p);
    DiaryEntry* x = t.add("X");
    // X waits for E, so E's list must include X: letting E depend on X would close a circle. P's
    // list below does not include X, even though X depends on P's child.
    t.dependOn(x, e);
    ASSERT_EQ(t.expand(), OVErrC_ok);
    std::vector<int> ids;
    EntryDepend::collectCircularIds(t.plan, *e, ids, false);
    EXPECT_EQ(ids, std::vector<int>({ e->getId(), p->getId(), x->getId() }));
    // Emptied so that the second comparison sees just the ids collected for P.
    ids.clear();
    EntryDepend::collectCircularIds(t.plan, *p, ids, false);
    EXPECT_EQ(ids, std::vector<int>({ e->getId(), s->getId(), p->getId() }));
}

TEST(EntryDepend, EnteredListsTouchAndStore)
{
    TestPlan t;
    DiaryEntry* a = t.add("A");
    EntryDepend& depend = *a->getDepend();
    // Read before the adds, since the check is that entering dependencies moves the update stamp
    // forward.
    const int stamp = a->getLastUpdate();
    depend.addDepend(5);
    depend.addDepend(9);
    depend.addDepend(5);
    EXPECT_GT(a->getLastUpdate(), stamp);
    EXPECT_EQ(depend.getDependIdCount(), 2);
    // With two ids stored, -1 and 2 are the nearest indexes outside the range; both give -1 rather
    // than an error. A missing title gives an empty string.
    for (int index : { -1, 2 })
        EXPECT_EQ(depend.getDependId(index), -1);
    EXPECT_EQ(depend.getDependTitle(0), "");

    std::string text = textOf(*a);
    // The ids are written one per line in the order entered, and the repeated 5 appears once.
    // While neither flag is set, neither flag tag may appear in the text.
    EXPECT_NE(text.find("!dp!5\n!dp!9\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("dpo"), std::string::npos);
    EXPECT_EQ(text.find("dpd"), std::string::npos);

    // The title contains spaces and a semicolon, so the round trip also shows that such characters
    // survive the stored form.
    depend.addDependTitle("Write report; then send");
    depend.setPreventOthers(true);
    depend.setPreventDepend(true);
    // The id is swapped in place: after reading back, index 0 still holds 5 and index 1 holds 12.
    depend.changeId(9, 12);
    text = textOf(*a);
    DiaryEntry copy;
    ASSERT_EQ(copy.readFromText(text, 0), OVErrC_ok);
    const EntryDepend& read = *copy.getDepend();
    EXPECT_EQ(read.getDependIdCount(), 2);
    EXPECT_EQ(read.getDependId(0), 5);
    EXPECT_EQ(read.getDependId(1), 12);
    EXPECT_EQ(read.getDependTitle(0), "Write report; then send");
    EXPECT_TRUE(read.getPreventOthers());
    EXPECT_TRUE(read.getPreventDepend());

    depend.removeDependId(5);
    depend.removeDependTitle("Write report; then send");
    EXPECT_EQ(depend.getDependIdCount(), 1);
    EXPECT_EQ(depend.getDependTitleCount(), 0);
}

TEST(EntryDepend, ExplanationOnceWhenAsked)
{
    TablePlan t({ { "B", "", {} }, { "A", "", { "B" } }, { "C", "", { "A" } } });
    // The request must come before the expansion that is to be explained, and it covers one run:
    // after the second expansion the text is empty. A section without entries, such as "From
    // Parent" for the top-level A, still prints its heading.
    t.byTitle["A"]->getDepend()->setDoDebug();
    ASSERT_EQ(t.expand(), OVErrC_ok);
    EXPECT_EQ(t.byTitle["A"]->getDepend()->getDebugInfo(),
        "Direct Dependencies\n- B\n\nFrom Parent\n\nDirect Leaf Nodes\n- B\n\n"
        "Full Dependancy List\n- B\n\nDepends on this...\n- C\n\n");
    ASSERT_EQ(t.expand(), OVErrC_ok);
    EXPECT_EQ(t.byTitle["A"]->getDepend()->getDebugInfo(), "");
}

// --- Random plans ------------------------------------------------------------------

// The leaf-level dependencies the entered ones stand for, before any circle
// is cut: built here independently of the expansion's steps.
class EnteredGraph
{
public:
    // Collects all edges at once by walking down from each top entry. The plan is held by
    // reference, so it must outlive this object.
    explicit EnteredGraph(const Diary& plan)
        : m_plan(plan)
    {
        for (int i = 0; i < plan.getTopEntryCount(); ++i)
            walk(plan.getTopEntry(i), {}, false);
    }

    // The groups of leaves that lie on a common circle of the entered
    // dependencies (a leaf waiting for itself included).
    std::vector<std::vector<int>> circles()
    {
        // Every leaf gets its index entry before the search starts, including leaves that wait for
        // nothing. walk() records each leaf as a key, so the lookups in connect() find existing
        // entries.
        for (const auto& [leaf, unused] : m_edges)
            m_index.emplace(leaf, Visit());
        for (auto& [leaf, visit] : m_index) {
            if (visit.order < 0)
                connect(leaf);
        }
        return m_circles;
    }

private:
    std::vector<int> own(const DiaryEntry* entry) const
    {
        std::vector<int> ids;
        const EntryDepend& depend = *entry->getDepend();
        for (int i = 0; i < depend.getDependIdCount(); ++i) {
            // Ids without an entry are dropped here; otherwise walk() would hand a null entry to
            // leavesOf(), which dereferences it.
            if (m_plan.getEntry(depend.getDependId(i)))
                ids.push_back(depend.getDependId(i));
        }
        for (int i = 0; i < depend.getDependTitleCount(); ++i) {
            const int id = EntryDepend::resolveTitle(depend.getDependTitle(i), m_plan, *entry);
            if (id >= 0)
                ids.push_back(id);
        }
        return ids;
    }

    // The leaves a dependency on entry stands for.
    void leavesOf(const DiaryEntry* entry, std::set<int>& out) const
    {
        // A block on the entry or on a group above it makes the whole dependency count for
        // nothing, matching the "prevent others" table case, where Z depends on B inside the
        // blocked P.
        for (const DiaryEntry* up = entry; up; up = up->getParentEntry()) {
            if (up->getDepend()->getPreventOthers())
                return;
        }
        std::vector<const DiaryEntry*> todo { entry };
        while (!todo.empty()) {
            const DiaryEntry* at = todo.back();
            todo.pop_back();
            // A blocked subgroup is skipped with everything below it, while its siblings still
            // contribute their leaves.
            if (at->getDepend()->getPreventOthers())
                continue;
            if (at->getChildCount() == 0)
                out.insert(at->getId());
            for (int i = 0; i < at->getChildCount(); ++i)
                todo.push_back(at->getChild(i));
        }
    }

    // The inherited set is passed by value, so what one child adds does not leak to its siblings.
    // The prevented flag, once set, holds for everything below.
    void walk(const DiaryEntry* entry, std::set<int> inherited, bool prevented)
    {
        prevented = prevented || entry->getDepend()->getPreventDepend();
        for (int id : own(entry))
            inherited.insert(id);
        // An entry does not inherit a dependency on itself, and neither do the entries below it.
        // With P depending on its child B, B gets no edge while its sibling C gets one to B. A
        // leaf can still wait for itself by depending on its own group, because leavesOf() then
        // returns that leaf too.
        inherited.erase(entry->getId());
        if (entry->getChildCount() == 0) {
            // Creates the key even when the leaf is prevented from depending, so it is still a
            // node that others can point to.
            std::set<int>& next = m_edges[entry->getId()];
            if (!prevented) {
                for (int id : inherited)
                    leavesOf(m_plan.getEntry(id), next);
            }
        }
        for (int i = 0; i < entry->getChildCount(); ++i)
            walk(entry->getChild(i), inherited, prevented);
    }

    // Tarjan's strongly connected components; the recursion is as deep as
    // the plan has leaves.
    struct Visit
    {
        // A negative order marks a leaf not yet visited.
        int order = -1;
        // The smallest order known to be reachable from this leaf among leaves still on the stack.
        int low = -1;
        bool onStack = false;
    };
    // For A on B, B on C, C on A, the orders are 0, 1, 2. C finds A on the stack and takes low 0,
    // which passes back through B to A. A's low equals its order, so A closes the component and
    // pops C, B and A.
    void connect(int leaf)
    {
        Visit& visit = m_index[leaf];
        visit.order = visit.low = m_counter++;
        m_stack.push_back(leaf);
        visit.onStack = true;
        for (int next : m_edges[leaf]) {
            Visit& other = m_index[next];
            if (other.order < 0) {
                connect(next);
                m_index[leaf].low = std::min(m_index[leaf].low, m_index[next].low);
            } else if (other.onStack) {
                // Leaves already popped belong to a finished component and must not lower this
                // value, or separate circles could be merged or lost.
                m_index[leaf].low = std::min(m_index[leaf].low, other.order);
            }
        }
        if (m_index[leaf].low != m_index[leaf].order)
            return;
        std::vector<int> component;
        int member = -1;
        do {
            member = m_stack.back();
            m_stack.pop_back();
            m_index[member].onStack = false;
            component.push_back(member);
        } while (member != leaf);
        // A component of one leaf is no circle unless the leaf waits for itself.
        if (component.size() > 1 || m_edges[leaf].count(leaf))
            m_circles.push_back(component);
    }

    const Diary& m_plan;
    std::map<int, std::set<int>> m_edges; // leaf -> the leaves it waits for
    std::map<int, Visit> m_index;
    // Visited leaves whose component is not closed yet.
    std::vector<int> m_stack;
    int m_counter = 0;
    std::vector<std::vector<int>> m_circles;
};

// Fills the plan from the given generator. The draws share one sequence, so adding, removing or
// reordering one changes everything generated after it.
void buildRandomPlan(TestPlan& t, std::mt19937& random, int count)
{
    std::vector<DiaryEntry*> entries;
    for (int i = 0; i < count; ++i) {
        // Parents come from entries already made, so the tree itself cannot loop. The emptiness
        // test comes first and keeps the modulo from dividing by zero.
        DiaryEntry* parent
            = entries.empty() || random() % 4 == 0 ? nullptr : entries[random() % entries.size()];
        // Drawing from 300 titles gives many duplicates in a plan of 1000, so a dependency by
        // title often has several candidates.
        DiaryEntry* entry = t.add("t" + std::to_string(random() % 300), parent);
        if (random() % 7 == 0)
            entry->getTime()->setCompletion(100);
        entry->getDepend()->setPreventOthers(random() % 50 == 0);
        entry->getDepend()->setPreventDepend(random() % 50 == 0);
        entries.push_back(entry);
    }
    // Linking waits until all entries exist, so a dependency can point forward, backward, to a
    // relative or to the entry itself.
    for (DiaryEntry* entry : entries) {
        if (random() % 3 == 0) {
            for (int k = 1 + random() % 3; k > 0; --k)
                entry->getDepend()->addDepend(entries[random() % entries.size()]->getId());
        }
        // Exercises an entered id for which the plan has no entry; own() leaves such ids out of
        // the comparison graph.
        if (random() % 40 == 0)
            entry->getDepend()->addDepend(987654);
        if (random() % 10 == 0)
            entry->getDepend()->addDependTitle("t" + std::to_string(random() % 300));
    }
}

// Looks for a neighbouring pair whose left value is not smaller than the right one, so true means
// strictly ascending: {3, 5, 8} passes, {3, 5, 5} fails, and an empty list passes.
bool sortedUnique(const std::vector<int>& list)
{
    return std::adjacent_find(list.begin(), list.end(), std::greater_equal<int>()) == list.end();
}

TEST(EntryDepend, RandomPlansExpandToSoundLists)
{
    // The fixed seed makes a failure repeatable. The generator lives outside the loop, so each
    // round continues the sequence and gets a different plan.
    std::mt19937 random(31415);
    for (int round = 0; round < 4; ++round) {
        TestPlan t;
        buildRandomPlan(t, random, 1000);
        ASSERT_EQ(t.expand(), OVErrC_ok);
        std::map<int, const DiaryEntry*> all;
        for (int i = 1; i < t.plan.getObjectCount(); ++i) {
            if (const auto* entry = dynamic_cast<const DiaryEntry*>(t.plan.getObjectAt(i)))
                all[entry->getId()] = entry;
        }
        for (const auto& [id, entry] : all) {
            const EntryDepend& depend = *entry->getDepend();
            const auto& full = depend.getFullDepend();
            const auto& dependants = depend.getDependOnThis();
            // Checked before the searches below, because binary_search() gives meaningless answers
            // on an unsorted list.
            ASSERT_TRUE(sortedUnique(full) && sortedUnique(dependants)) << id;
            ASSERT_TRUE(sortedUnique(depend.getBaseDepend())) << id;
            ASSERT_FALSE(std::binary_search(full.begin(), full.end(), id)) << id;
            ASSERT_FALSE(std::binary_search(dependants.begin(), dependants.end(), id)) << id;
            for (int other : full) {
                const DiaryEntry* prerequisite = all.at(other);
                ASSERT_FALSE(prerequisite->isComplete()) << id << " waits for complete " << other;
                // Inverse over open entries.
                const auto& back = prerequisite->getDepend()->getDependOnThis();
                // Lists of dependants hold open entries alone, so the reverse link must exist
                // exactly when this entry is open. A complete entry may keep its own prerequisites
                // but must be missing from their lists.
                ASSERT_EQ(std::binary_search(back.begin(), back.end(), id), !entry->isComplete());
            }
            for (int other : dependants) {
                const DiaryEntry* dependant = all.at(other);
                ASSERT_FALSE(dependant->isComplete());
                const auto& back = dependant->getDepend()->getFullDepend();
                ASSERT_TRUE(std::binary_search(back.begin(), back.end(), id));
            }
        }
        // The expanded relation holds no circle: a depth-first walk meets no
        // entry that is still on its way.
        std::map<int, int> state; // 1 on the way, 2 done
        for (const auto& [root, unused] : all) {
            // Each stack item is an entry id and the position of the next prerequisite to visit,
            // which replaces recursion on long chains.
            std::vector<std::pair<int, size_t>> stack { { root, 0 } };
            if (state[root])
                continue;
            state[root] = 1;
            while (!stack.empty()) {
                auto& [at, next] = stack.back();
                const auto& full = all.at(at)->getDepend()->getFullDepend();
                if (next == full.size()) {
                    state[at] = 2;
                    stack.pop_back();
                    continue;
                }
                // The position advances before anything is pushed, because emplace_back() may move
                // the stack's storage and leave the references "at" and "next" dangling.
                const int to = full[next++];
                ASSERT_NE(state[to], 1) << "circle through " << to;
                if (state[to] == 0) {
                    state[to] = 1;
                    stack.emplace_back(to, 0);
                }
            }
        }
        // Every circle of the entered dependencies was cut with a finding on
        // one of its leaves or on a group above one.
        EnteredGraph entered(t.plan);
        const auto circles = entered.circles();
        for (const std::vector<int>& circle : circles) {
            bool reported = false;
            for (int leaf : circle) {
                // Climbs from the leaf through its groups, since a finding may sit on the group
                // where the dependency was entered. One finding anywhere on the circle is enough.
                for (const DiaryEntry* up = all.at(leaf); up && !reported;
                     up = up->getParentEntry())
                    reported = !t.circles(up).empty();
            }
            ASSERT_TRUE(reported) << "circle through " << circle.front() << " not reported";
        }
        // Without a circle in the plan the loop above would pass while checking nothing.
        EXPECT_FALSE(circles.empty()) << "the random plans hold circles";
    }
}

} // namespace
