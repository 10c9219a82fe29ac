// EntryDepend: entered dependencies, their stored form, and the expansion over the plan.
#include "AppOmvariDiary/diary/entry/entrydepend.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/entry/dependencyspread.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/database/ovdbchecker.h"
#include "LibObject/object/ovsrl.h"

#include <algorithm>
#include <unordered_map>

namespace Omvari {

// Turns the dependencies entered on entries, by id or by title, into two lists for a leaf: the
// open leaves it waits for and the open leaves waiting for it. expandPlan runs the steps in a
// fixed order: direct ids, leaves, inheritance from parents, the transitive walk, dependants, and
// a closing pass. Later steps read lists that earlier ones left in the shared Impl records, so the
// order matters. One Expansion serves the id look-ups of a whole run. A loop is reported to the
// plan's checker and its link skipped, and the expansion goes on.
OV_ERROR_CODE(OVErrC_CircularDependancy, "The entries contain a circular dependancy.");

namespace {

const char* const circularMessage = "Circular Dependancy";
const char* const dependsOnItself = "This entry depends on itself.";
const char* const parentDependsOnThis = "One of its parent tasks depends on this.";

DiaryEntry* entryOf(const DiaryBase& plan, int id)
{
    return plan.getEntry(id);
}

// An entry without properties reads as one with an empty title.
std::string titleOf(const DiaryEntry& entry)
{
    const EntryProperties* props = entry.getProps();
    return props ? props->getTitle() : std::string();
}

std::string dependsBackText(const DiaryEntry& other)
{
    return formatString("This depends on %s (ID %d), which depends back on this.",
        titleOf(other).c_str(), other.getId());
}

// The entries at one level of the tree: the children of parent, or the
// plan's top-level entries when parent is null.
int levelCount(const DiaryBase& plan, const DiaryEntry* parent)
{
    return parent ? parent->getChildCount() : plan.getTopEntryCount();
}

DiaryEntry* levelAt(const DiaryBase& plan, const DiaryEntry* parent, int index)
{
    return parent ? parent->getChild(index) : plan.getTopEntry(index);
}

// A binary search, so the list must be in ascending order; m_baseDepend is once expandBaseIn has
// run.
bool contains(const std::vector<int>& sorted, int id)
{
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

// The first entry titled title in entry's subtree, entry excluded; children
// in order, each followed by its own subtree.
DiaryEntry* findInSubtree(const DiaryEntry& entry, const std::string& title)
{
    for (int i = 0; i < entry.getChildCount(); ++i) {
        DiaryEntry* child = entry.getChild(i);
        if (!child)
            continue;
        if (titleOf(*child) == title)
            return child;
        if (DiaryEntry* found = findInSubtree(*child, title))
            return found;
    }
    return nullptr;
}

} // namespace

// Needs a list already in ascending order and keeps it so. An id already there is not added again:
// 5 into {2, 5, 9} changes nothing, 7 gives {2, 5, 7, 9}.
void insertSorted(std::vector<int>& list, int id)
{
    const auto at = std::lower_bound(list.begin(), list.end(), id);
    if (at == list.end() || *at != id)
        list.insert(at, id);
}

// Both lists must be sorted and free of duplicates, and the result is too: {2, 5} and {3, 5} give
// {2, 3, 5}. The two early returns spare the union when one side is empty.
void mergeSorted(std::vector<int>& into, const std::vector<int>& from)
{
    if (from.empty())
        return;
    if (into.empty()) {
        into = from;
        return;
    }
    std::vector<int> merged;
    merged.reserve(into.size() + from.size());
    std::set_union(into.begin(), into.end(), from.begin(), from.end(), std::back_inserter(merged));
    into.swap(merged);
}

void sortUnique(std::vector<int>& list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

struct EntryDepend::Impl
{
    std::vector<int> m_dependId; // entered ids, in the order added
    std::vector<std::string> m_dependTitle; // entered titles, resolved at each expansion
    bool m_preventOthers = false; // nothing may depend on this entry or below it
    bool m_preventDepend = false; // this entry and everything below it depend on nothing
    std::vector<int> m_baseDepend; // direct dependencies, own then inherited; sorted
    std::vector<int> m_baseBlock; // entries whose own direct dependencies name this one
    std::vector<int> m_leafNode; // the leaves a dependency on this entry stands for; sorted
    std::vector<int> m_nonExpanded; // a leaf's direct leaves before the transitive step; sorted
    bool m_isExpanded = false; // the transitive step is done in this expansion
    std::vector<int> m_fullDepend; // every open entry waited for; sorted
    std::vector<int> m_dependOnThis; // every open leaf waiting for this one; sorted
    int m_activeDepends = 0; // -1 unknown, 0 none active, 1 some prerequisite active
    bool m_doDebug = false; // the next expansion explains itself
    std::string m_debugInfo; // the last explanation
};

// The live entries of one plan by id, for the expansion's many look-ups.
struct EntryDepend::Expansion
{
    explicit Expansion(DiaryBase& plan)
        : plan(plan)
    {
        // The positions are built once, from the tree as it stands. The raw pointers and positions
        // hold only while no entry is added to the plan or removed from it, so an Expansion must
        // not outlive the run it was made for.
        std::vector<int> ids;
        for (int i = 0; i < plan.getTopEntryCount(); ++i)
            collect(plan.getTopEntry(i), ids);
        positions = IdPositions(ids);
    }

    DiaryEntry* entry(int id) const
    {
        const int at = positions.find(id);
        return at < 0 ? nullptr : entries[static_cast<size_t>(at)];
    }
    EntryDepend* depend(int id) const
    {
        const int at = positions.find(id);
        return at < 0 ? nullptr : depends[static_cast<size_t>(at)];
    }

    DiaryBase& plan;
    std::vector<DiaryEntry*> entries; // parents before children
    std::vector<EntryDepend*> depends; // the entries' aspects, by the same position
    IdPositions positions; // id -> position in entries
    // Over the whole plan the dependants are gathered in one sweep after the
    // transitive step (collectDependants) instead of leaf by leaf.
    bool deferDependants = false;
    std::vector<DiaryEntry*> finished; // leaves expanded, while deferred

private:
    void collect(DiaryEntry* at, std::vector<int>& ids)
    {
        // An entry without a depend aspect ends the walk here, so its subtree is missing from the
        // look-ups too and ids in it are answered with null.
        if (!at || !at->getDepend())
            return;
        // The three lists grow together, so one position serves them all. A top entry 10 with
        // child 20, followed by a top entry 30, gives positions 0, 1 and 2.
        entries.push_back(at);
        depends.push_back(at->getDepend());
        ids.push_back(at->getId());
        for (int i = 0; i < at->getChildCount(); ++i)
            collect(at->getChild(i), ids);
    }
};

EntryDepend::EntryDepend() { }

EntryDepend::EntryDepend(const EntryDepend& other)
    : OVDBObjectChild<DiaryEntry>(other)
    , impl(other.impl)
{
}

EntryDepend& EntryDepend::operator=(const EntryDepend& other)
{
    // Only the record is taken over; the base class part is not assigned and stays as it was.
    if (this != &other)
        impl = other.impl;
    return *this;
}

EntryDepend::~EntryDepend() = default;

int EntryDepend::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    DiaryEntry* owner = get_parent();
    OV_ASSERT(owner != nullptr);
    // One lambda serves reading and writing, so keys and defaults cannot drift apart. Only the
    // four entered members pass through it; the calculated lists are left out because the
    // expansion rebuilds them. A member added here must also be compared in readsCleared, or a
    // record holding nothing else would count as cleared.
    const auto members = [&](Impl& m) -> int {
        OVSrlValueVector<int> ids(&m.m_dependId);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "dp", ids));
        OV_CHECK(owner->serialiseStringVector(in, out, prefix, "dt", m.m_dependTitle));
        OVSrlValue<bool> preventOthers(&m.m_preventOthers, false);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "dpo", preventOthers));
        OVSrlValue<bool> preventDepend(&m.m_preventDepend, false);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "dpd", preventDepend));
        return OVErrC_ok;
    };
    return in ? impl.read(members, &readsCleared) : members(impl.forWriting());
}

std::ostream& EntryDepend::dump(std::ostream& os, int indent) const
{
    OVDump d("EntryDepend", os, indent);
    d.addArray("m_dependId", impl->m_dependId);
    d.addArray("m_dependTitle", impl->m_dependTitle);
    d.add("m_preventOthers", impl->m_preventOthers);
    d.add("m_preventDepend", impl->m_preventDepend);
    d.addArray("m_baseDepend", impl->m_baseDepend);
    d.addArray("m_baseBlock", impl->m_baseBlock);
    d.addArray("m_leafNode", impl->m_leafNode);
    d.addArray("m_nonExpanded", impl->m_nonExpanded);
    d.add("m_isExpanded", impl->m_isExpanded);
    d.addArray("m_fullDepend", impl->m_fullDepend);
    d.addArray("m_dependOnThis", impl->m_dependOnThis);
    d.add("m_activeDepends", impl->m_activeDepends);
    d.add("m_doDebug", impl->m_doDebug);
    d.add("m_debugInfo", impl->m_debugInfo);
    return d.base<OVDBObjectChild<DiaryEntry>>(*this);
}

void EntryDepend::clear()
{
    impl.reset();
}

// Swaps the lists instead of copying them, so other is left with the ones this aspect held. The
// entered values, the active state and the working lists of the expansion stay where they are.
void EntryDepend::takeCalculated(EntryDepend& other)
{
    // With no record on either side there is nothing to exchange.
    if (!impl.exists() && !other.impl.exists())
        return;
    Impl& to = *impl;
    Impl& from = *other.impl;
    to.m_fullDepend.swap(from.m_fullDepend);
    to.m_dependOnThis.swap(from.m_dependOnThis);
    to.m_debugInfo.swap(from.m_debugInfo);
    to.m_baseDepend.swap(from.m_baseDepend);
    to.m_baseBlock.swap(from.m_baseBlock);
}

// Hints the processor to load the five members that takeCalculated swaps. It fetches the vector
// and string objects themselves, not the elements they point to, and changes no state.
void EntryDepend::prefetchCalculated() const
{
    if (!impl.exists())
        return;
    const Impl& m = *impl;
    __builtin_prefetch(&m.m_baseDepend);
    __builtin_prefetch(&m.m_baseBlock);
    __builtin_prefetch(&m.m_fullDepend);
    __builtin_prefetch(&m.m_dependOnThis);
    __builtin_prefetch(&m.m_debugInfo);
}

// For edits that change which entries are linked: besides the touch, the owner is told that its
// structure changed. The two prevent setters touch only.
void EntryDepend::touchStructure()
{
    touch();
    if (DiaryEntry* owner = get_parent())
        owner->markStructureChanged();
}

void EntryDepend::addDepend(int id)
{
    // An id is kept once, in the order of entry. It is not checked against the plan here;
    // expandBaseIn passes over ids that have no live entry.
    auto& ids = impl->m_dependId;
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
    touchStructure();
}

void EntryDepend::addDependTitle(const std::string& title)
{
    auto& titles = impl->m_dependTitle;
    if (std::find(titles.begin(), titles.end(), title) == titles.end())
        titles.push_back(title);
    touchStructure();
}

void EntryDepend::removeDependId(int id)
{
    auto& ids = impl->m_dependId;
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    touchStructure();
}

void EntryDepend::removeDependTitle(const std::string& title)
{
    auto& titles = impl->m_dependTitle;
    titles.erase(std::remove(titles.begin(), titles.end(), title), titles.end());
    touchStructure();
}

// Rewrites the entered ids only, without a touch. The calculated lists keep the old id until the
// next expansion rebuilds them.
void EntryDepend::changeId(int oldId, int newId)
{
    std::replace(impl->m_dependId.begin(), impl->m_dependId.end(), oldId, newId);
}

void EntryDepend::setPreventDepend(bool prevent)
{
    impl->m_preventDepend = prevent;
    touch();
}

void EntryDepend::setPreventOthers(bool prevent)
{
    impl->m_preventOthers = prevent;
    touch();
}

bool EntryDepend::getPreventDepend() const
{
    return impl->m_preventDepend;
}

bool EntryDepend::getPreventOthers() const
{
    return impl->m_preventOthers;
}

int EntryDepend::getDependIdCount() const
{
    return static_cast<int>(impl->m_dependId.size());
}

int EntryDepend::getDependId(int index) const
{
    // An index out of range gives -1, the same answer resolveTitle gives for no match.
    if (index < 0 || index >= getDependIdCount())
        return -1;
    return impl->m_dependId[static_cast<size_t>(index)];
}

int EntryDepend::getDependTitleCount() const
{
    return static_cast<int>(impl->m_dependTitle.size());
}

std::string EntryDepend::getDependTitle(int index) const
{
    if (index < 0 || index >= getDependTitleCount())
        return std::string();
    return impl->m_dependTitle[static_cast<size_t>(index)];
}

const std::vector<int>& EntryDepend::getFullDepend() const
{
    return impl->m_fullDepend;
}

const std::vector<int>& EntryDepend::getDependOnThis() const
{
    return impl->m_dependOnThis;
}

const std::vector<int>& EntryDepend::getBaseDepend() const
{
    return impl->m_baseDepend;
}

const std::vector<int>& EntryDepend::getBaseBlock() const
{
    return impl->m_baseBlock;
}

namespace {
std::vector<std::string> titlesOf(const DiaryBase& plan, const std::vector<int>& ids)
{
    // Ids that no longer have an entry are passed over, so the result can be shorter than ids and
    // its positions need not match.
    std::vector<std::string> titles;
    for (int id : ids) {
        if (const DiaryEntry* entry = entryOf(plan, id))
            titles.push_back(titleOf(*entry));
    }
    return titles;
}
} // namespace

std::vector<std::string> EntryDepend::getBaseDependTitles(const DiaryBase& plan) const
{
    // With no direct dependencies calculated, as before the first expansion, the entered ids stand
    // in for them. Titles entered but not yet resolved do not show in that case.
    return titlesOf(plan, impl->m_baseDepend.empty() ? impl->m_dependId : impl->m_baseDepend);
}

std::vector<std::string> EntryDepend::getBaseBlockTitles(const DiaryBase& plan) const
{
    return titlesOf(plan, impl->m_baseBlock);
}

int EntryDepend::getActiveDepends() const
{
    return impl->m_activeDepends;
}

void EntryDepend::setActiveDepends(int active)
{
    impl.assign(&Impl::m_activeDepends, active);
}

// Must be set before the expansion it is meant for: explain writes only while the flag is on, and
// finishExpansionIn turns it off again.
void EntryDepend::setDoDebug()
{
    impl->m_doDebug = true;
}

const std::string& EntryDepend::getDebugInfo() const
{
    return impl->m_debugInfo;
}

// Empties everything an expansion builds up, the last explanation included. The debug flag is
// kept, since it was set for the expansion now starting, and so is the active state, which the
// expansion does not calculate.
void EntryDepend::clearExpansion()
{
    if (!impl.exists())
        return;
    impl->m_baseDepend.clear();
    impl->m_baseBlock.clear();
    impl->m_leafNode.clear();
    impl->m_nonExpanded.clear();
    impl->m_fullDepend.clear();
    impl->m_dependOnThis.clear();
    impl->m_isExpanded = false;
    impl->m_debugInfo.clear();
}

// Appends a heading and one line per entry of list to the explanation. It does nothing without the
// debug flag, so the steps can call it unconditionally.
void EntryDepend::explain(
    const Expansion& x, const std::string& heading, const std::vector<int>& list)
{
    if (!impl->m_doDebug)
        return;
    std::string& info = impl->m_debugInfo;
    info += heading + "\n";
    for (int id : list) {
        if (const DiaryEntry* entry = x.entry(id))
            info += "- " + titleOf(*entry) + "\n";
    }
    info += "\n";
}

void EntryDepend::addCircular(
    const Expansion& x, DiaryEntry& entry, const std::string& shortMessage)
{
    x.plan.getChecker().addItem(&entry, OVErrC_CircularDependancy, shortMessage, circularMessage);
}

// --- Expansion ----------------------------------------------------------------

int EntryDepend::expandBaseIn(Expansion& x, DiaryEntry& entry)
{
    // This also empties m_baseBlock, which expandInheritedIn fills from other entries. That is why
    // every entry must have passed this step before the first one is given its inheritance.
    clearExpansion();
    std::vector<int>& base = impl->m_baseDepend;
    for (int id : impl->m_dependId) {
        if (x.entry(id))
            base.push_back(id);
    }
    for (const std::string& title : impl->m_dependTitle) {
        const int id = resolveTitle(title, x.plan, entry);
        // resolveTitle answers -1 when nothing bears the title; such a title is left out of this
        // expansion without a report.
        if (id >= 0)
            base.push_back(id);
    }
    // Walks from the back, so that erasing an element does not shift those still to be looked at.
    // resolveTitle never picks the entry itself, so a hit here comes from an entered id.
    for (auto at = base.size(); at-- > 0;) {
        if (base[at] == entry.getId()) {
            base.erase(base.begin() + static_cast<std::ptrdiff_t>(at));
            addCircular(x, entry, dependsOnItself);
        }
    }
    sortUnique(base);
    explain(x, "Direct Dependencies", base);
    return OVErrC_ok;
}

// Gathers bottom up: a leaf stands for itself, a group for the union of its children's leaves. A
// group with leaves 4 and 7 and a subgroup with leaf 5 gives {4, 5, 7}.
int EntryDepend::collectLeavesIn(Expansion& x, DiaryEntry& entry)
{
    impl->m_leafNode.clear();
    // The list stays empty, so a dependency on this entry adds no leaves to wait for. The walk
    // does not go down either, and a group above merges nothing from here.
    if (impl->m_preventOthers)
        return OVErrC_ok;
    if (entry.getChildCount() == 0) {
        impl->m_leafNode.push_back(entry.getId());
        return OVErrC_ok;
    }
    for (int i = 0; i < entry.getChildCount(); ++i) {
        DiaryEntry* child = entry.getChild(i);
        EntryDepend* depend = child ? child->getDepend() : nullptr;
        if (!depend)
            continue;
        OV_CHECK(depend->collectLeavesIn(x, *child));
        mergeSorted(impl->m_leafNode, depend->impl->m_leafNode);
    }
    return OVErrC_ok;
}

// Hands dependencies down the tree: parentList is what the parent waits for, and the merged list
// goes on to the children. Needs the direct ids and the leaves of the whole plan, as it reads both
// from other entries.
int EntryDepend::expandInheritedIn(
    const std::vector<int>& parentList, DiaryEntry& entry, Expansion& x)
{
    // Returning here also keeps the children from being visited. m_nonExpanded is filled only
    // further down, so neither this entry nor anything below it gets leaves to wait for in the
    // transitive step.
    if (impl->m_preventDepend)
        return OVErrC_ok;
    explain(x, "From Parent", parentList);
    std::vector<int>& base = impl->m_baseDepend;
    // Done before the parent's list is merged in, so m_baseBlock names only the entries that hold
    // the dependency themselves, not the children that inherit it.
    for (int id : base) {
        DiaryEntry* other = x.entry(id);
        if (EntryDepend* depend = other ? other->getDepend() : nullptr)
            depend->impl->m_baseBlock.push_back(entry.getId());
    }
    // With own ids {3, 9} and {2, 9} from the parent, the list becomes {2, 3, 9}. It stays sorted,
    // which the search for links back relies on.
    mergeSorted(base, parentList);
    // The entry's own id can come only from the parent's list now, since expandBaseIn took it out
    // of the direct ones. Here it means that a parent waits for something inside itself.
    for (auto at = base.size(); at-- > 0;) {
        if (base[at] == entry.getId()) {
            base.erase(base.begin() + static_cast<std::ptrdiff_t>(at));
            addCircular(x, entry, parentDependsOnThis);
        }
    }
    for (int i = 0; i < entry.getChildCount(); ++i) {
        DiaryEntry* child = entry.getChild(i);
        EntryDepend* depend = child ? child->getDepend() : nullptr;
        if (depend)
            OV_CHECK(depend->expandInheritedIn(base, *child, x));
    }
    for (int id : base) {
        DiaryEntry* other = x.entry(id);
        EntryDepend* depend = other ? other->getDepend() : nullptr;
        if (!depend)
            continue;
        // Two entries that name each other are caught here, and neither takes the other's leaves.
        // With 1 waiting for 2 and 2 for 1, both get a report. Longer loops show only in
        // expandFullIn, when the walk meets an id already on its path.
        if (contains(depend->impl->m_baseDepend, entry.getId())) {
            addCircular(x, entry, dependsBackText(*other));
            continue;
        }
        const std::vector<int>& leaves = depend->impl->m_leafNode;
        impl->m_nonExpanded.insert(impl->m_nonExpanded.end(), leaves.begin(), leaves.end());
    }
    // Two dependencies can share leaves, for instance a group and one of its own children, so
    // duplicates are removed.
    sortUnique(impl->m_nonExpanded);
    explain(x, "Direct Leaf Nodes", impl->m_nonExpanded);
    return OVErrC_ok;
}

namespace {

// One entry on the way of the transitive step: a group walks its children,
// a leaf its direct leaves.
struct FullFrame
{
    DiaryEntry* entry;
    EntryDepend* depend;
    size_t next; // the next child or direct leaf to look at
    EntryDepend* awaited; // the leaf being expanded, whose list is merged on return
};

} // namespace

// Fills m_fullDepend depth first: a leaf's list is its open direct leaves plus the full lists of
// all its direct leaves. With open leaves 1 waiting for 2 and 2 for 3, leaf 3 ends with {}, 2 with
// {3} and 1 with {2, 3}.
int EntryDepend::expandFullIn(DiaryEntry& entry, Expansion& x, std::vector<int>& path)
{
    // The walk follows dependencies as deep as the plan's chains go, so it
    // keeps its own stack instead of recursing.  The path stays the list of
    // ids from the top down; a count per id answers "is it on the path" at once.
    std::unordered_map<int, int> onPath;
    for (int id : path)
        ++onPath[id];
    std::vector<FullFrame> stack;
    const size_t pathBase = path.size();

    auto enter = [&](DiaryEntry* next, EntryDepend* depend) {
        path.push_back(next->getId());
        ++onPath[next->getId()];
        stack.push_back(FullFrame { next, depend, 0, nullptr });
    };
    auto leave = [&]() {
        --onPath[path.back()];
        path.pop_back();
        stack.pop_back();
    };

    enter(&entry, this);
    while (!stack.empty()) {
        // Frames are reached by index rather than by reference, because enter may grow the stack
        // and move them.
        const size_t top = stack.size() - 1;
        DiaryEntry* current = stack[top].entry;
        Impl& data = *stack[top].depend->impl;
        // The walk is back from the leaf it went down into, whose list is now final. It is merged
        // before the next direct leaf is looked at.
        if (EntryDepend* awaited = stack[top].awaited) {
            mergeSorted(data.m_fullDepend, awaited->impl->m_fullDepend);
            stack[top].awaited = nullptr;
        }
        // A group only passes the walk on to its children, one per turn of the loop. No frame
        // awaits them, so its own m_fullDepend gets nothing.
        if (current->getChildCount() > 0) {
            if (stack[top].next < static_cast<size_t>(current->getChildCount())) {
                DiaryEntry* child = current->getChild(static_cast<int>(stack[top].next++));
                if (EntryDepend* depend = child ? child->getDepend() : nullptr)
                    enter(child, depend);
            } else {
                leave();
            }
            continue;
        }
        // A leaf that several others wait for is worked out once. On later visits it is left at
        // once, and the frame below merges the finished list.
        if (data.m_isExpanded) {
            leave();
            continue;
        }
        bool descended = false;
        while (stack[top].next < data.m_nonExpanded.size()) {
            const int id = data.m_nonExpanded[stack[top].next++];
            DiaryEntry* other = x.entry(id);
            EntryDepend* depend = other ? other->getDepend() : nullptr;
            if (!depend)
                continue;
            // The link would close a loop, so it is reported and not followed. Going down would
            // never end, because a leaf on the path is not marked as expanded yet.
            if (onPath[id] > 0) {
                addCircular(x, *current, dependsBackText(*other));
                continue;
            }
            // A complete leaf is not itself waited for, but the walk still enters it, so open
            // prerequisites behind it do reach this list.
            if (!other->isComplete())
                insertSorted(data.m_fullDepend, id);
            stack[top].awaited = depend;
            enter(other, depend);
            descended = true;
            break;
        }
        if (descended)
            continue;
        stack[top].depend->explain(x, "Full Dependancy List", data.m_fullDepend);
        // Both ways record who waits for whom: one sweep at the end for the whole plan, or
        // straight away when expandFull is called for a single entry.
        if (x.deferDependants)
            x.finished.push_back(current);
        else
            addDependant(x, *current, data.m_fullDepend);
        // The working lists are no longer needed for this leaf: those waiting for it have already
        // copied its leaves into their own m_nonExpanded.
        data.m_leafNode.clear();
        data.m_nonExpanded.clear();
        data.m_isExpanded = true;
        leave();
    }
    path.resize(pathBase);
    return OVErrC_ok;
}

// Lists leaf on each of its prerequisites. A complete leaf waits for nothing any more and is left
// out.
void EntryDepend::addDependant(
    const Expansion& x, const DiaryEntry& leaf, const std::vector<int>& prerequisites)
{
    if (leaf.isComplete())
        return;
    // Appended; finishExpansion puts the lists in order once.
    for (int id : prerequisites) {
        if (EntryDepend* depend = x.depend(id))
            depend->impl->m_dependOnThis.push_back(leaf.getId());
    }
}

void EntryDepend::collectDependants(Expansion& x)
{
    // Every open expanded leaf joins the lists of what it waits for, in id
    // order, so each list comes out sorted.  The sizes are counted first and
    // each list is written through its own cursor: along a long chain these
    // lists hold millions of ids.
    std::vector<DiaryEntry*>& leaves = x.finished;
    // Complete leaves are dropped before the counting, so that counting and writing go over the
    // same leaves and the reserved places match the ids written.
    leaves.erase(std::remove_if(leaves.begin(), leaves.end(),
                     [](const DiaryEntry* leaf) { return leaf->isComplete(); }),
        leaves.end());
    std::sort(leaves.begin(), leaves.end(),
        [](const DiaryEntry* a, const DiaryEntry* b) { return a->getId() < b->getId(); });
    std::vector<size_t> counts(x.depends.size(), 0);
    for (const DiaryEntry* leaf : leaves) {
        for (int id : leaf->getDepend()->impl->m_fullDepend) {
            const int at = x.positions.find(id);
            if (at >= 0)
                ++counts[static_cast<size_t>(at)];
        }
    }
    std::vector<int*> cursors(x.depends.size(), nullptr);
    // Each list gets its final size here. The cursors point into the lists' storage, so no list
    // may be resized until the writing is done.
    for (size_t i = 0; i < x.depends.size(); ++i) {
        std::vector<int>& list = x.depends[i]->impl->m_dependOnThis;
        const size_t before = list.size();
        list.resize(before + counts[i]);
        cursors[i] = list.data() + before;
    }
    // The lists are written a band of ids at a time, so that the few lists
    // of a band stay in the cache while the leaves pass; each leaf's sorted
    // list is read on from where the band before stopped.  A leaf waits only
    // in the band of the next id it has to write, and each band takes its
    // leaves in id order: the work follows the ids written, not the number
    // of bands times the number of leaves.
    std::vector<int> ids;
    ids.reserve(x.entries.size());
    for (const DiaryEntry* entry : x.entries)
        ids.push_back(entry->getId());
    std::sort(ids.begin(), ids.end());
    constexpr size_t band = 512;
    // Rounds up, so a partly filled last band counts: 1200 ids give (1200 + 511) / 512 = 3 bands,
    // the last one holding 176 ids.
    const size_t bandCount = (ids.size() + band - 1) / band;
    // Ids above the plan's highest belong to no band and are never written.
    auto bandOf = [&](int id) {
        return static_cast<size_t>(std::lower_bound(ids.begin(), ids.end(), id) - ids.begin())
            / band;
    };
    std::vector<std::vector<size_t>> waiting(bandCount);
    for (size_t i = 0; i < leaves.size(); ++i) {
        const std::vector<int>& full = leaves[i]->getDepend()->impl->m_fullDepend;
        if (!full.empty() && bandOf(full.front()) < bandCount)
            waiting[bandOf(full.front())].push_back(i);
    }
    std::vector<size_t> readFrom(leaves.size(), 0);
    for (size_t b = 0; b < bandCount; ++b) {
        // The highest id of the band; the last band is cut at the end of ids.
        const int high = ids[std::min((b + 1) * band, ids.size()) - 1];
        // The band's list can be moved out because a leaf that is put back has its next id above
        // high, which places it in a later band.
        std::vector<size_t> inBand = std::move(waiting[b]);
        // Leaves were put in by different earlier bands, so their order is restored. Positions
        // follow the leaves' ids, so each list receives its dependants in ascending order.
        std::sort(inBand.begin(), inBand.end());
        for (size_t i : inBand) {
            const std::vector<int>& full = leaves[i]->getDepend()->impl->m_fullDepend;
            const int id = leaves[i]->getId();
            size_t& next = readFrom[i];
            for (; next < full.size() && full[next] <= high; ++next) {
                const int at = x.positions.find(full[next]);
                if (at >= 0)
                    *cursors[static_cast<size_t>(at)]++ = id;
            }
            if (next < full.size() && bandOf(full[next]) < bandCount)
                waiting[bandOf(full[next])].push_back(i);
        }
    }
    leaves.clear();
}

int EntryDepend::finishExpansionIn(DiaryEntry& entry, Expansion& x)
{
    for (int i = 0; i < entry.getChildCount(); ++i) {
        DiaryEntry* child = entry.getChild(i);
        if (EntryDepend* depend = child ? child->getDepend() : nullptr)
            OV_CHECK(depend->finishExpansionIn(*child, x));
    }
    std::vector<int>& dependants = impl->m_dependOnThis;
    // Lists from the sweep arrive in order and skip the sort; those that addDependant appended to
    // may need it.
    if (!std::is_sorted(dependants.begin(), dependants.end()))
        sortUnique(dependants);
    explain(x, "Depends on this...", dependants);
    impl->m_doDebug = false;
    return OVErrC_ok;
}

// This and the four wrappers after it run one step for a single entry. Each call builds its own
// look-ups by walking the whole tree, so expandPlan shares one Expansion instead of calling them.
int EntryDepend::expandBase(DiaryBase& plan, DiaryEntry& entry)
{
    Expansion x(plan);
    return expandBaseIn(x, entry);
}

int EntryDepend::collectLeaves(DiaryBase& plan, DiaryEntry& entry)
{
    Expansion x(plan);
    return collectLeavesIn(x, entry);
}

int EntryDepend::expandInherited(
    const std::vector<int>& parentList, DiaryEntry& entry, DiaryBase& plan)
{
    Expansion x(plan);
    return expandInheritedIn(parentList, entry, x);
}

int EntryDepend::expandFull(DiaryEntry& entry, DiaryBase& plan, std::vector<int>& path)
{
    Expansion x(plan);
    return expandFullIn(entry, x, path);
}

int EntryDepend::finishExpansion(DiaryEntry& entry, DiaryBase& plan)
{
    Expansion x(plan);
    return finishExpansionIn(entry, x);
}

int EntryDepend::expandPlan(DiaryBase& plan)
{
    // Removes the circular items of earlier runs first; otherwise loops since resolved would stay
    // listed beside the new findings.
    plan.getChecker().removeItems(OVErrC_CircularDependancy);
    Expansion x(plan);
    // Goes over all the plan's objects rather than down the tree, and finishes before any later
    // step starts.
    for (int i = 0; i < plan.getObjectCount(); ++i) {
        DiaryEntry* entry = dynamic_cast<DiaryEntry*>(plan.getObjectAt(i));
        EntryDepend* depend = entry ? entry->getDepend() : nullptr;
        if (depend && entry->getState() != 'D')
            OV_CHECK(depend->expandBaseIn(x, *entry));
    }
    // A failure in one of the later steps cuts short that step for its
    // top-level entry only; the error stays pending for whoever looks.
    const int count = plan.getTopEntryCount();
    auto eachTop = [&](auto step) {
        for (int i = 0; i < count; ++i) {
            DiaryEntry* top = plan.getTopEntry(i);
            if (EntryDepend* depend = top ? top->getDepend() : nullptr)
                step(*depend, *top);
        }
    };
    // Leaves come before inheritance, which turns each dependency into the leaves it stands for.
    // Inheritance is complete for every top entry before the transitive walk, which can cross from
    // one top entry's tree into another's.
    eachTop([&](EntryDepend& d, DiaryEntry& e) { d.collectLeavesIn(x, e); });
    eachTop([&](EntryDepend& d, DiaryEntry& e) { d.expandInheritedIn({}, e, x); });
    x.deferDependants = true;
    eachTop([&](EntryDepend& d, DiaryEntry& e) {
        // Each top entry starts with an empty path, since a loop is judged by the chain being
        // followed, not by what earlier walks visited.
        std::vector<int> path;
        d.expandFullIn(e, x, path);
    });
    collectDependants(x);
    eachTop([&](EntryDepend& d, DiaryEntry& e) { d.finishExpansionIn(e, x); });
    return OVErrC_ok;
}

// --- Title resolution and link checks -------------------------------------------

int EntryDepend::resolveTitle(
    const std::string& title, const DiaryBase& plan, const DiaryEntry& entry)
{
    // Sweep 1 compares the candidates themselves, sweep 2 also their subtrees.
    for (int sweep = 0; sweep < 2; ++sweep) {
        const DiaryEntry* node = &entry;
        while (node) {
            const DiaryEntry* parent = node->getParentEntry();
            for (int i = 0; i < levelCount(plan, parent); ++i) {
                const DiaryEntry* candidate = levelAt(plan, parent, i);
                // Skipping the node the climb came from rules out the entry, its ancestors and its
                // own descendants, so a title never resolves to any of them.
                if (!candidate || candidate == node)
                    continue;
                if (titleOf(*candidate) == title)
                    return candidate->getId();
                if (sweep == 1) {
                    if (const DiaryEntry* found = findInSubtree(*candidate, title))
                        return found->getId();
                }
            }
            node = parent;
        }
    }
    return -1;
}

// Appends to out the ids related to entry in a way that would make a dependency on them circular:
// everything below it, itself, its ancestors, and the leaves that wait for it as of the last
// expansion. The recursive calls add descendants only.
void EntryDepend::collectCircularIds(
    const DiaryBase& plan, const DiaryEntry& entry, std::vector<int>& out, bool descendantsOnly)
{
    for (int i = 0; i < entry.getChildCount(); ++i) {
        if (const DiaryEntry* child = entry.getChild(i))
            collectCircularIds(plan, *child, out, true);
    }
    if (descendantsOnly) {
        out.push_back(entry.getId());
        return;
    }
    for (const DiaryEntry* node = &entry; node; node = node->getParentEntry())
        out.push_back(node->getId());
    if (const EntryDepend* depend = entry.getDepend()) {
        for (int id : depend->impl->m_dependOnThis) {
            if (std::find(out.begin(), out.end(), id) == out.end())
                out.push_back(id);
        }
    }
}

bool EntryDepend::hasRecord() const
{
    return impl.exists();
}

// Compares just the members that serialise handles. Calculated values are not looked at, so a
// record holding only those counts as cleared.
bool EntryDepend::readsCleared(const Impl& m)
{
    const Impl& c = AspectRecord<Impl>::cleared();
    return m.m_dependId.empty() && m.m_dependTitle.empty() && m.m_preventOthers == c.m_preventOthers
        && m.m_preventDepend == c.m_preventDepend;
}

void EntryDepend::dropRecordIfCleared()
{
    impl.dropIf(&readsCleared);
}

} // namespace Omvari
