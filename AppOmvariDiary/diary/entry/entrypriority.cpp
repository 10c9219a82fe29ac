// EntryPriority: stored form, the derivation entry by entry and plan-wide, the pass-5 steps and
// the plan's orders.
#include "AppOmvariDiary/diary/entry/entrypriority.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/entry/prioritygraph.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibObject/container/ovcalcpair.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

// Works out an entry's derived priority from the entered ones across the tree and its
// dependencies, and numbers the plan's entries for listing. The steps build on each other.
// updatePriorityOrder hands out the small tie-breaking fractions, resetCalculated puts the derived
// value back to its start, and derivePlan, or calculate entry by entry, spreads values to children
// and prerequisites. finishPriority then adds the fraction and the urgency steps and lifts
// parents, and updateDisplayOrder numbers the result. They all share one record per entry, so a
// step run twice or out of turn works on values another step has already changed.
const char* const EntryPriority::OwnNotes = "Own task priority.";
const char* const EntryPriority::CompleteNotes = "Task marked as complete.";

namespace {
// Steps of pass 5.
constexpr double CompleteValue = PriorityGraph::CompleteValue;
// finishPriority applies at most one of these steps, the first case that holds, so they do not add
// up. The positive ones lie 100 apart: an overdue entry with priority 0 reaches 400 and still
// passes a must-start entry with priority 99, which reaches 399.
constexpr double InactiveStep = -100;
constexpr double OverdueStep = 400;
constexpr double MustStartStep = 300;
constexpr double BegunStep = 200;
constexpr double StartedWorkStep = 100;

const std::string& titleOf(const DiaryEntry& entry)
{
    // The result is a reference, so the empty title for an entry without properties needs storage
    // that outlives the call.
    static const std::string none;
    const EntryProperties* props = entry.getProps();
    return props ? props->getTitle() : none;
}

bool isTaskOrAppointment(const DiaryEntry& entry)
{
    return entry.getEntryType() == 'T' || entry.getEntryType() == 'A';
}

bool isRunning(const DiaryEntry& entry)
{
    // A session counts as running when the current session's slot has a valid start; its end is
    // not looked at.
    const EntrySpent* spent = entry.getSpent();
    return spent && spent->getCurrentSession().getSlot().getStart().isValid();
}

// The children of entry in a sort order, all of them.
int sortedChildren(const DiaryEntry& entry, int order, OVPtrArray<DiaryEntry>& out)
{
    OV_CHECK(entry.getChildren(OVDateSlot(OVDate::Beginning), out, order, 0));
    return OVErrC_ok;
}

int sortedTopEntries(const DiaryBase& plan, int order, OVPtrArray<DiaryEntry>& out)
{
    for (int i = 0; i < plan.getTopEntryCount(); ++i)
        out.add(plan.getTopEntry(i));
    // When the sort order has no compare function, the entries stay in the plan's own order and
    // the call still succeeds.
    if (DiaryEntry::CompareFunc compare = DiaryEntry::getCompareFunc(order))
        OV_CHECK(out.sort(compare));
    return OVErrC_ok;
}
} // namespace

struct EntryPriority::Impl
{
    OVCalcPair<double> m_priority; // entered (orig) and derived (calc), with notes
    double m_nonDueEntryPriority = 0; // derived plus order, before the pass-5 steps
    double m_maxChildPriority = 0; // highest entered priority of the active subtree
    int m_displayOrder = 0; // position in the depth-first listing
    double m_priorityOrder = 0; // small fraction separating equal priorities
};

EntryPriority::EntryPriority() { }

EntryPriority::EntryPriority(const EntryPriority& other)
    : OVDBObjectChild<DiaryEntry>(other)
    , impl(other.impl)
{
}

EntryPriority& EntryPriority::operator=(const EntryPriority& other)
{
    if (this != &other)
        impl = other.impl;
    return *this;
}

EntryPriority::~EntryPriority() = default;

void EntryPriority::clear()
{
    // Without a record the aspect already answers as a cleared one, so there is nothing to reset.
    if (!impl.exists())
        return;
    Impl& m = *impl;
    m.m_priority.orig = 0;
    m.m_priority.calc = 0;
    m.m_nonDueEntryPriority = 0;
    m.m_maxChildPriority = 0;
    m.m_displayOrder = 0;
    m.m_priorityOrder = 0;
}

int EntryPriority::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    // The pair is serialised with the owning entry as context. An aspect without a parent
    // therefore reads and writes nothing and still reports success.
    OVObject* owner = get_parent();
    if (!owner)
        return OVErrC_ok;
    const auto members = [&](Impl& m) -> int {
        OV_CHECK(m.m_priority.serialise(*owner, in, out, prefix, "pr"));
        return OVErrC_ok;
    };
    // Reading goes through the record holder together with readsCleared, the test for stored
    // values that equal a cleared aspect's. Writing runs the same member list, so both directions
    // keep one format.
    return in ? impl.read(members, &readsCleared) : members(impl.forWriting());
}

std::ostream& EntryPriority::dump(std::ostream& os, int indent) const
{
    const Impl& m = *impl;
    OVDump d("EntryPriority", os, indent);
    d.add("impl->m_priority.orig", m.m_priority.orig);
    d.add("impl->m_priority.calc", m.m_priority.calc);
    d.add("impl->m_priority.notes", m.m_priority.notes);
    OV_DUMP(d, impl->m_nonDueEntryPriority);
    OV_DUMP(d, impl->m_maxChildPriority);
    OV_DUMP(d, impl->m_displayOrder);
    OV_DUMP(d, impl->m_priorityOrder);
    return d.base<OVDBObjectChild<DiaryEntry>>(*this);
}

double EntryPriority::getOwnPriority() const
{
    return impl->m_priority.orig;
}

double EntryPriority::getPriority() const
{
    return impl->m_priority.calc;
}

const std::string& EntryPriority::getPriorityNotes() const
{
    return impl->m_priority.notes;
}

const OVCalcPair<double>& EntryPriority::getPriorityPair() const
{
    return impl->m_priority;
}

double EntryPriority::getNonDueEntryPriority() const
{
    return impl->m_nonDueEntryPriority;
}

double EntryPriority::getMaxChildPriority() const
{
    return impl->m_maxChildPriority;
}

int EntryPriority::getDisplayOrder() const
{
    return impl->m_displayOrder;
}

double EntryPriority::getPriorityOrder() const
{
    return impl->m_priorityOrder;
}

void EntryPriority::setPriority(double priority)
{
    // Entering the same value again returns before touch, so it does not mark the entry or the
    // plan's structure as changed.
    if (impl->m_priority.orig == priority)
        return;
    impl->m_priority.orig = priority;
    // The derived value follows at once, so getPriority answers with the new number until the next
    // recalculation. The notes are left alone and may still describe the earlier derivation.
    impl->m_priority.calc = priority;
    // Touched first: the plan takes the entry's new change count as its
    // structure change, and an older one would leave the edit unseen by the
    // recalculation.
    touch();
    if (DiaryEntry* entry = get_parent())
        entry->markStructureChanged();
}

void EntryPriority::setDerived(double value, const std::string& notes)
{
    impl->m_priority.calc = value;
    impl->m_priority.notes = notes;
}

std::string EntryPriority::parentNotes(const DiaryEntry& entry)
{
    return "Parent task \"" + titleOf(entry) + "\"";
}

std::string EntryPriority::childNotes(const DiaryEntry& entry)
{
    return "Child task \"" + titleOf(entry) + "\"";
}

std::string EntryPriority::dependantNotes(const DiaryEntry& entry)
{
    return "Dependant task \"" + titleOf(entry) + "\" ID " + std::to_string(entry.getId());
}

// ---------------------------------------------------------------------------
// Derivation entry by entry

void EntryPriority::resetCalculated()
{
    impl->m_priority.calc = PriorityGraph::ResetValue;
}

// Reads the parent's derived priority, so the parent must have been settled before its children. A
// non-task returns its fixed value and leaves notes as the caller passed them. The parent wins
// only when strictly higher: with 5 entered and a parent at 8 the result is 8 with the parent's
// notes, while a parent at 5 leaves the entry's own.
double EntryPriority::getInheritedPriority(std::string& notes) const
{
    const DiaryEntry* entry = get_parent();
    if (entry && !isTaskOrAppointment(*entry))
        return PriorityGraph::NonTaskValue;
    if (entry && entry->isComplete()) {
        notes = CompleteNotes;
        return CompleteValue;
    }
    notes = OwnNotes;
    double value = impl->m_priority.orig;
    const DiaryEntry* parent = entry ? entry->getParentEntry() : nullptr;
    if (parent && parent->getPriority()->getPriority() > value) {
        value = parent->getPriority()->getPriority();
        notes = parentNotes(*parent);
    }
    return value;
}

int EntryPriority::calculate(DiaryBase& plan)
{
    std::string notes = impl->m_priority.notes;
    const double value = getInheritedPriority(notes);
    const DiaryEntry* entry = get_parent();
    // The fixed values are where such entries start, not raises: -300 is
    // below the pass-1 value and would never be taken, and a complete entry
    // is never raised.  A value a parent already passed down stays.
    if (entry && !isTaskOrAppointment(*entry)) {
        // Only a value still at the pass-1 reset is replaced; the notes are not written on this
        // path.
        if (impl->m_priority.calc == PriorityGraph::ResetValue)
            impl->m_priority.calc = value;
        return OVErrC_ok;
    }
    if (entry && entry->isComplete()) {
        setDerived(value, notes);
        return OVErrC_ok;
    }
    // The entry is offered its own start value. If a parent or dependant has already raised it at
    // least that high, the offer is refused and nothing is pushed on from here.
    applyPriority(value, plan, notes, true);
    return OVErrC_ok;
}

// Works as a chain of offers: an entry that accepts a value stores it and queues its children or
// prerequisites, which are then offered theirs. A refused offer ends that branch, so parts of the
// plan that are already high enough are not walked again.
double EntryPriority::applyPriority(
    double value, DiaryBase& plan, const std::string& notes, bool addOrder)
{
    // Depth first as a recursion would go, on a stack of our own: a
    // dependency chain may be thousands of entries long.
    struct Frame
    {
        const DiaryEntry* entry; // whose children or prerequisites are pushed onto
        double value; // what they are offered
        std::string notes; // with this explanation
        bool addOrder; // handed on to the children
        bool children; // children, else prerequisites
        int next; // targets left, taken from the last to the first
    };
    std::vector<Frame> stack;
    auto offer = [&stack](
                     EntryPriority& target, double offered, const std::string& why, bool flag) {
        const DiaryEntry* entry = target.get_parent();
        Impl& m = *target.impl;
        // The priority order is part of the threshold, so a raise smaller than the entry's own
        // tie-breaking fraction is ignored. With a derived 5 and an order of 0.002, an offer of
        // 5.001 is refused and 5.01 is taken. Complete entries refuse every offer.
        if (!(offered > m.m_priority.calc + m.m_priorityOrder) || (entry && entry->isComplete()))
            return;
        target.setDerived(offered, why);
        if (!entry)
            return;
        // An entry with children passes its value to them and not to its own prerequisites;
        // dependencies are followed from childless entries only. derivePlan keeps the same rule.
        if (entry->getChildCount() > 0) {
            stack.push_back(
                { entry, offered, parentNotes(*entry), flag, true, entry->getChildCount() });
            return;
        }
        const EntryDepend* depend = entry->getDepend();
        if (!depend || depend->getFullDepend().empty())
            return;
        // A prerequisite has to rank above the entry waiting for it, hence the small step. The
        // order is added on the first hop only, because the frame below hands on false: 5 with an
        // order of 0.002 offers about 5.002001, and the following hop adds just the step.
        double pushed = offered + PriorityGraph::DependStep;
        if (flag)
            pushed += m.m_priorityOrder;
        stack.push_back({ entry, pushed, dependantNotes(*entry), false, false,
            static_cast<int>(depend->getFullDepend().size()) });
    };
    offer(*this, value, notes, addOrder);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == 0) {
            stack.pop_back();
            continue;
        }
        // The frame is counted down and its fields copied before the next offer. That offer may
        // push onto the stack and move its storage, after which top would no longer refer to a
        // valid frame.
        const int index = --top.next;
        const double offered = top.value;
        const std::string why = top.notes;
        const bool flag = top.addOrder;
        const DiaryEntry* target = top.children
            ? top.entry->getChild(index)
            : plan.getEntry(top.entry->getDepend()->getFullDepend()[static_cast<size_t>(index)]);
        // An id in the dependency list may have no entry in the plan, so the target is tested
        // before use.
        if (target && target->getPriority() && !(!top.children && target->isComplete()))
            offer(*target->getPriority(), offered, why, flag);
    }
    return impl->m_priority.calc;
}

// ---------------------------------------------------------------------------
// Derivation of the whole plan

namespace {
// Appends entry and its descendants, parents first, in pass order.
void collectNodes(DiaryEntry* entry, int parent, std::vector<DiaryEntry*>& entries,
    std::vector<PriorityGraph::Node>& nodes)
{
    // The new entry's index is taken before it is appended, and entries and nodes grow together,
    // so the same index addresses both.
    const int index = static_cast<int>(entries.size());
    entries.push_back(entry);
    nodes.emplace_back();
    PriorityGraph::Node& node = nodes.back();
    const EntryPriority* priority = entry->getPriority();
    node.own = priority->getOwnPriority();
    node.order = priority->getPriorityOrder();
    node.value = priority->getPriority();
    node.task = isTaskOrAppointment(*entry);
    node.complete = entry->isComplete();
    node.parent = parent;
    for (int i = 0; i < entry->getChildCount(); ++i) {
        const int child = static_cast<int>(entries.size());
        // The child's index is known before the recursion, since the child is the first thing the
        // call appends. A parent at 0 whose first child has one child of its own gets children 1
        // and 3. The node is looked up by index because a reference taken earlier would dangle if
        // the vector grew.
        nodes[static_cast<size_t>(index)].children.push_back(child);
        collectNodes(entry->getChild(i), index, entries, nodes);
    }
}

} // namespace

// Copies the tree into a flat graph, lets the graph settle the values and writes them back with
// their notes. Positions in entries, ids and graph.nodes match throughout, which is what links a
// node to its entry.
int EntryPriority::derivePlan(DiaryBase& plan)
{
    std::vector<DiaryEntry*> entries;
    PriorityGraph graph;
    // Every entry is one of the plan's objects: room for all at once.
    entries.reserve(static_cast<size_t>(plan.getObjectCount()));
    graph.nodes.reserve(entries.capacity());
    for (int i = 0; i < plan.getTopEntryCount(); ++i)
        collectNodes(plan.getTopEntry(i), -1, entries, graph.nodes);
    std::vector<int> ids;
    ids.reserve(entries.size());
    for (const DiaryEntry* entry : entries)
        ids.push_back(entry->getId());
    graph.indexOfId = IdPositions(ids);
    for (size_t i = 0; i < entries.size(); ++i) {
        const EntryDepend* depend = entries[i]->getDepend();
        // The node points at the entry's own dependency list rather than a copy, so the lists must
        // not change until derive has returned. Entries with children get none, as in
        // applyPriority.
        if (graph.nodes[i].children.empty() && depend)
            graph.nodes[i].dependIds = &depend->getFullDepend();
    }
    graph.derive();
    for (size_t i = 0; i < entries.size(); ++i) {
        const PriorityGraph::Node& node = graph.nodes[i];
        Impl& m = *entries[i]->getPriority()->impl;
        m.m_priority.calc = node.value;
        // from is the index of the entry the value came from, negative when there is none. The
        // parent and dependant cases below dereference it, so those sources must come with a valid
        // index.
        const DiaryEntry* from = node.from >= 0 ? entries[static_cast<size_t>(node.from)] : nullptr;
        switch (node.source) {
        case PriorityGraph::FromOwn:
            m.m_priority.notes = OwnNotes;
            break;
        case PriorityGraph::FromComplete:
            m.m_priority.notes = CompleteNotes;
            break;
        case PriorityGraph::FromParent:
            m.m_priority.notes = parentNotes(*from);
            break;
        case PriorityGraph::FromDependant:
            m.m_priority.notes = dependantNotes(*from);
            break;
        // For other sources the value is written but the previous notes stay.
        default:
            break;
        }
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Pass 5

bool EntryPriority::isOverdue(const DiaryEntry& entry, const OVDate& due, const OVDate& now)
{
    if (due.isValid() && now >= due)
        return true;
    const EntrySpent* spent = entry.getSpent();
    // Past this point only an appointment can be overdue, by the end of its calculated time. A
    // running session holds that back, but not the due date test above.
    if (entry.getEntryType() != 'A' || !spent || isRunning(entry))
        return false;
    const OVDate end = spent->getCalcDate().getEnd();
    return end.isValid() && now >= end;
}

// Must run on the children before their parent, since the loop at the end reads their finished
// values. It adds to the derived value in place, so it may run only once per derivation; a second
// call would add the order and the step again.
int EntryPriority::finishPriority()
{
    Impl& m = *impl;
    m.m_priority.calc += m.m_priorityOrder;
    // Taken before the steps so that the value without urgency remains available. A derived 5 with
    // an order of 0.002 keeps 5.002 here, while the priority of an overdue entry goes on to
    // 405.002.
    m.m_nonDueEntryPriority = m.m_priority.calc;
    const DiaryEntry* entry = get_parent();
    if (!entry)
        return OVErrC_ok;
    const OVDate now = OVDate::now();
    const EntryTime* time = entry->getTime();
    const EntryPlan* planAspect = entry->getPlan();
    const OVDate due = time ? time->getDue() : OVDate::infinite();
    const DiaryBase* plan = entry->getDiary();
    const EntryProperties* props = entry->getProps();
    const OVDate mustStart = planAspect ? planAspect->getMustStart() : OVDate::infinite();

    // The order of the cases decides: a complete entry gets its fixed value however late it is,
    // and an inactive one is lowered without being tested for lateness. Must-start applies to
    // childless entries only; a parent gets that lift through its children.
    if (entry->isComplete())
        m.m_priority.calc = CompleteValue;
    else if (!entry->isActive())
        m.m_priority.calc += InactiveStep;
    else if (isOverdue(*entry, due, now))
        m.m_priority.calc += OverdueStep;
    else if (mustStart.isValid() && now >= mustStart && entry->getChildCount() == 0)
        m.m_priority.calc += MustStartStep;
    else if (planAspect && planAspect->shouldStart())
        m.m_priority.calc += BegunStep;
    else if (plan && props && plan->isDueWithinStartedWork(props->getResource(), due))
        m.m_priority.calc += StartedWorkStep;

    for (int i = 0; i < entry->getChildCount(); ++i) {
        const DiaryEntry* child = entry->getChild(i);
        const double value = child->getPriority()->getPriority();
        // Only a strictly higher child replaces the value, and the notes then name that child.
        // With several, the highest wins and the first among equals is named. This comes after the
        // steps, so even a complete or inactive parent is lifted by an urgent child.
        if (value > m.m_priority.calc) {
            m.m_priority.calc = value;
            m.m_priority.notes = childNotes(*child);
        }
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Orders

void EntryPriority::clearDisplayOrder()
{
    if (const DiaryEntry* entry = get_parent()) {
        for (int i = 0; i < entry->getChildCount(); ++i)
            entry->getChild(i)->getPriority()->clearDisplayOrder();
    }
    impl->m_displayOrder = 0;
}

// Numbers the entry first and its subtree after it, and returns the next free position. Starting
// at 4 with two childless children, the entry gets 4, the children 5 and 6, and the result is 7.
// If sorting the children fails, they keep the position they had and the count goes on after the
// entry.
int EntryPriority::setDisplayOrder(int sortOrder, int first)
{
    impl->m_displayOrder = first;
    int next = first + 1;
    const DiaryEntry* entry = get_parent();
    if (!entry || entry->getChildCount() == 0)
        return next;
    OVPtrArray<DiaryEntry> children(false);
    if (isError(sortedChildren(*entry, sortOrder, children)))
        return next;
    for (int i = 0; i < children.count(); ++i)
        next = children[i]->getPriority()->setDisplayOrder(sortOrder, next);
    return next;
}

void EntryPriority::calcMaxChildPriority()
{
    const DiaryEntry* entry = get_parent();
    if (!entry)
        return;
    // The children are computed before the active test, so entries below an inactive one are
    // refreshed too.
    for (int i = 0; i < entry->getChildCount(); ++i)
        entry->getChild(i)->getPriority()->calcMaxChildPriority();
    Impl& m = *impl;
    if (!entry->isActive()) {
        m.m_maxChildPriority = 0;
        return;
    }
    m.m_maxChildPriority = m.m_priority.orig;
    for (int i = 0; i < entry->getChildCount(); ++i) {
        const DiaryEntry* child = entry->getChild(i);
        const double childMax = child->getPriority()->getMaxChildPriority();
        // An inactive child holds 0 and must be left out by its state, not its value: otherwise
        // that 0 would beat an active parent whose entered priority is negative.
        if (child->isActive() && childMax > m.m_maxChildPriority)
            m.m_maxChildPriority = childMax;
    }
}

// Hands out rising fractions, from the last entry in the sort order to the first and children
// before their parent, so an active parent's is larger than those of its subtree. From 0 with a
// step of 0.0001 and two active childless children, the last child gets 0, the first 0.0001 and
// the parent 0.0002; 0.0003 is returned for the next entry.
double EntryPriority::setPriorityOrder(double next, double step)
{
    double value = next;
    const DiaryEntry* entry = get_parent();
    if (!entry)
        return value;
    if (entry->getChildCount() > 0) {
        OVPtrArray<DiaryEntry> children(false);
        if (!isError(sortedChildren(*entry, DiaryEntry::SortByChildPriority, children))) {
            for (int i = children.count(); i-- > 0;)
                value = children[i]->getPriority()->setPriorityOrder(value, step);
        }
    }
    // An entry that is not active has no order: one kept from when it last
    // was would make the result depend on the plan's history.
    if (entry->isActive()) {
        impl->m_priorityOrder = value;
        value += step;
    } else if (impl.exists()) {
        impl->m_priorityOrder = 0;
    }
    return value;
}

// Divides the step by ten until it is small enough that objectCount steps together stay below 0.1.
// For 99 objects n goes 100, 10, 1, giving 0.001 and a total of 0.099; for 100 objects it takes
// one more division, giving 0.0001. An empty plan gets 0.1.
double EntryPriority::priorityStep(int objectCount)
{
    double n = objectCount + 1.0;
    double step = 0.1;
    while (n > 1) {
        n /= 10;
        step /= 10;
    }
    return step;
}

int EntryPriority::updatePriorityOrder(DiaryBase& plan)
{
    // The highest active priorities are brought up to date over the whole tree before any sorting
    // by child priority starts.
    for (int i = 0; i < plan.getTopEntryCount(); ++i)
        plan.getTopEntry(i)->getPriority()->calcMaxChildPriority();
    const double step = priorityStep(plan.getObjectCount());
    OVPtrArray<DiaryEntry> tops(false);
    OV_CHECK(sortedTopEntries(plan, DiaryEntry::SortByChildPriority, tops));
    double value = 0;
    // One running value goes through all top entries, so the fractions of active entries differ
    // across the whole plan and not just within one subtree.
    for (int i = tops.count(); i-- > 0;)
        value = tops[i]->getPriority()->setPriorityOrder(value, step);
    return OVErrC_ok;
}

int EntryPriority::updateDisplayOrder(DiaryBase& plan, int sortOrder)
{
    // All positions are cleared before the sort. If sorting then fails, entries are left at 0
    // rather than at a position from an earlier listing.
    for (int i = 0; i < plan.getTopEntryCount(); ++i)
        plan.getTopEntry(i)->getPriority()->clearDisplayOrder();
    OVPtrArray<DiaryEntry> tops(false);
    OV_CHECK(sortedTopEntries(plan, sortOrder, tops));
    int next = 0;
    for (int i = 0; i < tops.count(); ++i)
        next = tops[i]->getPriority()->setDisplayOrder(sortOrder, next);
    return OVErrC_ok;
}

bool EntryPriority::hasRecord() const
{
    return impl.exists();
}

// Compares the entered priority only. A record with derived values or orders would pass as well,
// so the answer is good for dropping a record only while nothing but a read has filled it.
bool EntryPriority::readsCleared(const Impl& m)
{
    const Impl& c = AspectRecord<Impl>::cleared();
    return m.m_priority.orig == c.m_priority.orig;
}

void EntryPriority::dropRecordIfCleared()
{
    impl.dropIf(&readsCleared);
}

} // namespace Omvari
