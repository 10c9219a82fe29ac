// DiaryEntry: construction, aspects, stored form, dump, type letters, tree queries, child orders
// and item ids.
#include "AppOmvariDiary/diary/entry/diaryentry.h"

#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryconstants.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/ovdbcontainer.h"
#include "LibDatabase/db/ovdbobjectchild.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibObject/container/ovcalcpair.h"
#include "LibObject/object/ovsrl.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace Omvari {

namespace {

const OVObjectRegistrar registrar(DiaryClassName::DiaryEntry, &DiaryEntry::create);

const char* const childTag = "E";

using Aspect = OVDBObjectChild<DiaryEntry>;

// Labels of the aspects in the dump, in member order.
const char* const aspectLabels[DiaryEntry::AspectCount]
    = { "impl->m_props", "impl->m_time", "impl->m_baseline", "impl->m_repeat", "impl->m_priority",
          "impl->m_spent", "impl->m_plan", "impl->m_depend", "impl->m_command" };

} // namespace

struct DiaryEntry::Impl
{
    OVDBContainer<DiaryEntry> m_children { childTag }; // the child entries; owned by the database
    OVCalcPair<char> m_entryType; // orig entered letter, calc calculated letter
    // The aspects in member order; destroyed in reverse order before the
    // children's container.  A slot is empty while its class is not built.
    std::array<std::unique_ptr<Aspect>, AspectCount> m_aspect;
    bool m_needRecalculate = true; // calculate in full in the next pass run
    std::int32_t m_lastRecalculate = 0; // change counter at the end of the last calculation
};

// ---------------------------------------------------------------------------
// Values the child orders and the state tests read from the aspects.  An
// absent aspect answers as a cleared one would.

namespace {

OVDate calcDate(const DiaryEntry* entry)
{
    return entry->getDate();
}

double calcPriority(const DiaryEntry*)
{
    return 0.0;
}

double maxChildPriority(const DiaryEntry*)
{
    return 0.0;
}

int displayOrder(const DiaryEntry*)
{
    return 0;
}

OVDate calcDue(const DiaryEntry*)
{
    return OVDate::infinite();
}

OVDate calcStartAfter(const DiaryEntry*)
{
    return OVDate::infinite();
}

int activeDependCount(const DiaryEntry*)
{
    return 0;
}

const std::string& titleOf(const DiaryEntry* entry)
{
    static const std::string none;
    const EntryProperties* props = entry->getProps();
    return props ? props->getTitle() : none;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction, copy and registration

DiaryEntry::DiaryEntry()
    : impl(std::make_unique<Impl>())
{
    impl->m_aspect[PropsSlot] = std::make_unique<EntryProperties>();
    init(false);
}

DiaryEntry::DiaryEntry(const DiaryEntry& other)
    : OVDBObject(other)
    , impl(std::make_unique<Impl>())
{
    impl->m_aspect[PropsSlot] = std::make_unique<EntryProperties>();
    init(false);
    *this = other;
}

DiaryEntry& DiaryEntry::operator=(const DiaryEntry& other)
{
    if (this == &other)
        return *this;
    OVDBObject::copyFrom(other);
    impl->m_entryType = other.impl->m_entryType;
    *getProps() = *other.getProps();
    return *this;
}

DiaryEntry::~DiaryEntry() = default;

int DiaryEntry::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<DiaryEntry>(out, source, DiaryClassName::DiaryEntry);
}

void DiaryEntry::initClassId()
{
    identifyClass(DiaryClassName::DiaryEntry, &create);
}

void DiaryEntry::init(bool clearBase)
{
    for (auto& aspect : impl->m_aspect) {
        if (aspect)
            aspect->bind(this, this);
    }
    if (clearBase)
        OVDBObject::clear();
    impl->m_entryType.orig = 'O';
    impl->m_entryType.calc = 'O';
    getProps()->clear();
    impl->m_needRecalculate = true;
    impl->m_lastRecalculate = 0;
    initClassId();
    if (!getContainer(childTag))
        addContainer(&impl->m_children);
}

// ---------------------------------------------------------------------------
// Aspects

OVDBObjectChild<DiaryEntry>* DiaryEntry::getAspect(int slot) const
{
    if (slot < 0 || slot >= AspectCount)
        return nullptr;
    return impl->m_aspect[static_cast<size_t>(slot)].get();
}

EntryProperties* DiaryEntry::getProps() const
{
    return static_cast<EntryProperties*>(getAspect(PropsSlot));
}

// The aspects below are created here once their classes are part of the build.
EntryTime* DiaryEntry::getTime() const
{
    return nullptr;
}

EntryBaseline* DiaryEntry::getBaseline() const
{
    return nullptr;
}

EntryRepeat* DiaryEntry::getRepeat() const
{
    return nullptr;
}

EntryPriority* DiaryEntry::getPriority() const
{
    return nullptr;
}

EntrySpent* DiaryEntry::getSpent() const
{
    return nullptr;
}

EntryPlan* DiaryEntry::getPlan() const
{
    return nullptr;
}

EntryDepend* DiaryEntry::getDepend() const
{
    return nullptr;
}

EntryCommand* DiaryEntry::getCommand() const
{
    return nullptr;
}

// ---------------------------------------------------------------------------
// Overridable operations

int DiaryEntry::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    try {
        // No default: the letter is always written, and read as the entered one.
        OVSrlValue<char> entryType(&impl->m_entryType.orig);
        OV_CHECK(serialiseValue(in, out, prefix, "et", entryType));
        for (int slot = 0; slot < AspectCount; ++slot) {
            if (Aspect* aspect = getAspect(slot))
                OV_CHECK(aspect->serialise(in, out, prefix, flags));
        }
        OV_CHECK(OVDBObject::serialise(in, out, "D", flags));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

std::ostream& DiaryEntry::dump(std::ostream& os, int indent) const
{
    OVDump d("DiaryEntry", os, indent);
    d.add("impl->m_entryType.orig", impl->m_entryType.orig);
    d.add("impl->m_entryType.calc", impl->m_entryType.calc);
    for (int slot = 0; slot < AspectCount; ++slot)
        d.addObject(aspectLabels[slot], getAspect(slot));
    OV_DUMP(d, impl->m_needRecalculate);
    OV_DUMP(d, impl->m_lastRecalculate);
    return d.base<OVDBObject>(*this);
}

int DiaryEntry::changeId(int oldId, int newId)
{
    OV_CHECK(OVDBObject::changeId(oldId, newId));
    getProps()->changeId(oldId, newId);
    return OVErrC_ok;
}

bool DiaryEntry::createsChildren() const
{
    return true;
}

int DiaryEntry::onRemove()
{
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Type letters

char DiaryEntry::getEntryType() const
{
    return impl->m_entryType.orig;
}

char DiaryEntry::getCalcEntryType() const
{
    return impl->m_entryType.calc;
}

const OVCalcPair<char>& DiaryEntry::getEntryTypePair() const
{
    return impl->m_entryType;
}

void DiaryEntry::setEntryType(char type)
{
    if (type == impl->m_entryType.orig)
        return;
    impl->m_entryType.orig = type;
    impl->m_entryType.calc = computeCalcEntryType();
    getProps()->adjustTimeType();
    markModified();
}

char DiaryEntry::computeCalcEntryType() const
{
    if (impl->m_entryType.orig != 'O')
        return impl->m_entryType.orig;
    const int count = getChildCount();
    if (count == 0)
        return 'O';
    const char first = getChild(0)->getCalcEntryType();
    for (int i = 1; i < count; ++i) {
        if (getChild(i)->getCalcEntryType() != first)
            return 'O';
    }
    return first;
}

void DiaryEntry::setCalcEntryType(char type)
{
    impl->m_entryType.calc = type;
}

bool DiaryEntry::isType(char type) const
{
    return impl->m_entryType.orig == type && impl->m_entryType.calc == type;
}

std::string DiaryEntry::getEntryTypeName(char type)
{
    switch (type) {
    case 'T':
        return "Task";
    case 'A':
        return "Appointment";
    case 'J':
        return "Journal";
    case 'P':
        return "Person";
    case 'D':
        return "Address";
    default:
        return "Object";
    }
}

char DiaryEntry::textToEntryType(const std::string& text)
{
    for (char type : { 'J', 'P', 'D', 'T', 'A' }) {
        if (text == getEntryTypeName(type))
            return type;
    }
    return 'O';
}

// ---------------------------------------------------------------------------
// Tree

int DiaryEntry::getChildCount() const
{
    return impl->m_children.count();
}

DiaryEntry* DiaryEntry::getChild(int index) const
{
    return impl->m_children.objects()[index];
}

DiaryEntry* DiaryEntry::getParentEntry() const
{
    return dynamic_cast<DiaryEntry*>(getParent());
}

Diary* DiaryEntry::getDiary() const
{
    return dynamic_cast<Diary*>(getDatabase());
}

bool DiaryEntry::containsEntryType(char type) const
{
    if (impl->m_entryType.orig == type)
        return true;
    for (int i = 0; i < getChildCount(); ++i) {
        if (getChild(i)->containsEntryType(type))
            return true;
    }
    return false;
}

int DiaryEntry::getChildren(
    const OVDateSlot& slot, OVPtrArray<DiaryEntry>& out, int order, int depth) const
{
    if (depth < 0)
        return OVErrC_ok;
    const bool all = slot.getStart().isBeginning();
    try {
        for (int i = 0; i < getChildCount(); ++i) {
            DiaryEntry* child = getChild(i);
            const OVDate date = child->getDate();
            if (all || (date >= slot.getStart() && date <= slot.getEnd()))
                out.add(child);
            if (depth > 0)
                OV_CHECK(child->getChildren(slot, out, Unsorted, depth - 1));
        }
        if (CompareFunc compare = getCompareFunc(order))
            OV_CHECK(out.sort(compare));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Child orders.  Each test says whether x goes before y; the insertion sort
// asks compare(y, x), so every comparison below is handed over reversed.
// Ordered date comparisons are false when either date is null or infinite.

namespace {

int kindRank(char type)
{
    switch (type) {
    case 'A':
        return 0;
    case 'T':
        return 1;
    case 'D':
        return 2;
    case 'P':
        return 3;
    case 'J':
        return 4;
    default:
        return 5;
    }
}

bool beforeByKind(const DiaryEntry* x, const DiaryEntry* y)
{
    const char xType = x->getCalcEntryType();
    const char yType = y->getCalcEntryType();
    const int xRank = kindRank(xType);
    const int yRank = kindRank(yType);
    if (xRank != yRank)
        return xRank < yRank;
    switch (xType) {
    case 'A': {
        const bool xOpen = !x->isComplete();
        const bool yOpen = !y->isComplete();
        if (xOpen != yOpen)
            return xOpen;
        return !(calcDate(y) < calcDate(x));
    }
    case 'J':
        return !(calcDate(y) >= calcDate(x));
    case 'T': {
        const double xPriority = calcPriority(x);
        const double yPriority = calcPriority(y);
        if (xPriority != yPriority)
            return xPriority > yPriority;
        if (x->isComplete())
            return !(calcDate(y) >= calcDate(x));
        if (x->isActive()) {
            const OVDate xDue = calcDue(x);
            const OVDate yDue = calcDue(y);
            return xDue < yDue || (xDue == yDue && x->getId() < y->getId());
        }
        return !(calcStartAfter(y) <= calcStartAfter(x));
    }
    default:
        return titleOf(x) < titleOf(y);
    }
}

bool beforeByTitle(const DiaryEntry* x, const DiaryEntry* y)
{
    return !(titleOf(x) > titleOf(y));
}

bool beforeByDate(const DiaryEntry* x, const DiaryEntry* y)
{
    const OVDate xDate = calcDate(x);
    const OVDate yDate = calcDate(y);
    if (xDate == yDate)
        return beforeByKind(x, y);
    return !(yDate > xDate);
}

bool beforeByDisplayOrder(const DiaryEntry* x, const DiaryEntry* y)
{
    const int xOrder = displayOrder(x);
    const int yOrder = displayOrder(y);
    if (xOrder == yOrder)
        return beforeByKind(x, y);
    return xOrder < yOrder;
}

bool beforeByDueDate(const DiaryEntry* x, const DiaryEntry* y)
{
    const OVDate xDue = calcDue(x);
    const OVDate yDue = calcDue(y);
    if (xDue == yDue)
        return beforeByKind(x, y);
    return !(yDue > xDue);
}

bool beforeByPriority(const DiaryEntry* x, const DiaryEntry* y)
{
    const double xPriority = calcPriority(x);
    const double yPriority = calcPriority(y);
    if (xPriority != yPriority)
        return xPriority > yPriority;
    return beforeByDisplayOrder(x, y);
}

bool beforeByChildPriority(const DiaryEntry* x, const DiaryEntry* y)
{
    const double xMax = maxChildPriority(x);
    const double yMax = maxChildPriority(y);
    if (std::fabs(xMax - yMax) >= 1e-8)
        return !(xMax < yMax);
    return !(x->getId() > y->getId());
}

template <bool (*Before)(const DiaryEntry*, const DiaryEntry*)>
int compareReversed(const DiaryEntry* a, const DiaryEntry* b)
{
    return Before(b, a) ? 1 : 0;
}

} // namespace

DiaryEntry::CompareFunc DiaryEntry::getCompareFunc(int order)
{
    switch (order) {
    case SortByKind:
        return &compareReversed<beforeByKind>;
    case SortByTitle:
        return &compareReversed<beforeByTitle>;
    case SortByDate:
        return &compareReversed<beforeByDate>;
    case SortByDisplayOrder:
        return &compareReversed<beforeByDisplayOrder>;
    case SortByDueDate:
        return &compareReversed<beforeByDueDate>;
    case SortByPriority:
        return &compareReversed<beforeByPriority>;
    case SortByChildPriority:
        return &compareReversed<beforeByChildPriority>;
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// State

bool DiaryEntry::isComplete() const
{
    return false;
}

bool DiaryEntry::isActive() const
{
    if (isComplete() || activeDependCount(this) > 0)
        return false;
    const int count = getChildCount();
    if (count == 0) {
        const OVDate startAfter = calcStartAfter(this);
        return startAfter.isInfinite() || OVDate::now() >= startAfter;
    }
    for (int i = 0; i < count; ++i) {
        if (getChild(i)->isActive())
            return true;
    }
    return false;
}

OVDate DiaryEntry::getDate() const
{
    return OVDate();
}

void DiaryEntry::markChanged(bool recalculate)
{
    if (!recalculate)
        return;
    if (Diary* diary = getDiary())
        diary->requestRecalculate(true, true, false);
}

bool DiaryEntry::needsRecalculate() const
{
    return impl->m_needRecalculate;
}

void DiaryEntry::setNeedRecalculate(bool need)
{
    impl->m_needRecalculate = need;
}

int DiaryEntry::getLastRecalculate() const
{
    return impl->m_lastRecalculate;
}

void DiaryEntry::setLastRecalculate(int count)
{
    impl->m_lastRecalculate = count;
}

// ---------------------------------------------------------------------------
// Item ids

int DiaryEntry::makeItemId(int value, char kind)
{
    switch (kind) {
    case 'A':
    case 'D':
    case 'J':
    case 'O':
    case 'P':
    case 'T':
        return value;
    case 'a':
    case 'n':
    case 'p':
    case 'r':
    case 's':
        return value + kind * ItemKindFactor;
    default:
        return 0;
    }
}

int DiaryEntry::getItemKind(int itemId)
{
    return itemId / ItemKindFactor;
}

int DiaryEntry::getItemIndex(int itemId)
{
    return itemId % ItemKindFactor;
}

std::string DiaryEntry::getFieldNotes(const std::string& fieldName) const
{
    return std::string();
}

} // namespace Omvari
