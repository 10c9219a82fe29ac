// DiaryEntry: construction, aspects, stored form, dump, type letters, tree queries, child orders
// and item ids.
#include "AppOmvariDiary/diary/entry/diaryentry.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/object/ovdbobjectchild.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibObject/container/ovcalcpair.h"
#include "LibObject/object/ovserialisation.h"
#include "LibObject/object/ovsrl.h"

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
    // The aspects in member order, held in the record itself (each makes its
    // own record of values only once it is given one); destroyed in reverse
    // order before the children's container.
    EntryProperties m_props;
    EntryTime m_time;
    EntryBaseline m_baseline;
    EntryRepeat m_repeat;
    EntryPriority m_priority;
    EntrySpent m_spent;
    EntryPlan m_plan;
    EntryDepend m_depend;
    EntryCommand m_command;
    bool m_needRecalculate = true; // calculate in full in the next pass run
    // The type letters lie in the padding after the flag: a calculated letter
    // needs no explanation, so they carry none.
    struct TypeLetters
    {
        char orig = 'O'; // as entered
        char calc = 'O'; // as calculated
    } m_entryType;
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

// Whether an aspect holds values of its own, and dropping a record that
// holds only cleared values: the properties always hold theirs (a new entry
// is stamped with its creation).
template <class A> bool hasRecordOf(Aspect* aspect)
{
    return static_cast<A*>(aspect)->hasRecord();
}

template <class A> void dropRecordIfClearedOf(Aspect* aspect)
{
    static_cast<A*>(aspect)->dropRecordIfCleared();
}

struct RecordOps
{
    bool (*has)(Aspect*);
    void (*dropIfCleared)(Aspect*);
};

template <class A> constexpr RecordOps opsOf()
{
    return { &hasRecordOf<A>, &dropRecordIfClearedOf<A> };
}

const RecordOps recordOps[DiaryEntry::AspectCount] = { { nullptr, nullptr }, opsOf<EntryTime>(),
    opsOf<EntryBaseline>(), opsOf<EntryRepeat>(), opsOf<EntryPriority>(), opsOf<EntrySpent>(),
    opsOf<EntryPlan>(), opsOf<EntryDepend>(), opsOf<EntryCommand>() };

double calcPriority(const DiaryEntry* entry)
{
    return entry->getPriority()->getPriority();
}

double maxChildPriority(const DiaryEntry* entry)
{
    return entry->getPriority()->getMaxChildPriority();
}

int displayOrder(const DiaryEntry* entry)
{
    return entry->getPriority()->getDisplayOrder();
}

OVDate calcDue(const DiaryEntry* entry)
{
    return entry->getTime()->getDue();
}

OVDate calcStartAfter(const DiaryEntry* entry)
{
    return entry->getTime()->getStartAfter();
}

int activeDependCount(const DiaryEntry* entry)
{
    return entry->getDepend()->getActiveDepends();
}

const std::string& titleOf(const DiaryEntry* entry)
{
    static const std::string none;
    const EntryProperties* props = entry->getProps();
    return props ? props->getTitle() : none;
}

// Takes every block of a member and keeps none of them.
class IgnoredBlocks : public OVSrl
{
public:
    bool isMultiple() const override { return true; }
    int count() const override { return 0; }
    int readText(std::string_view) override { return OVErrC_ok; }
};

} // namespace

// ---------------------------------------------------------------------------
// Construction, copy and registration

DiaryEntry::DiaryEntry()
{
    init(false);
}

DiaryEntry::DiaryEntry(const DiaryEntry& other)
    : OVDBObject(other)
{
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
    *getTime() = *other.getTime();
    *getBaseline() = *other.getBaseline();
    *getRepeat() = *other.getRepeat();
    *getPriority() = *other.getPriority();
    *getSpent() = *other.getSpent();
    *getPlan() = *other.getPlan();
    *getDepend() = *other.getDepend();
    *getCommand() = *other.getCommand();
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
    for (int slot = 0; slot < AspectCount; ++slot)
        getAspect(slot)->bind(this);
    if (clearBase)
        OVDBObject::clear();
    impl->m_entryType.orig = 'O';
    impl->m_entryType.calc = 'O';
    getProps()->clear();
    getTime()->clear();
    getBaseline()->clear(false);
    getRepeat()->clear();
    getPriority()->clear();
    getSpent()->clear();
    getPlan()->clear();
    getDepend()->clear();
    getCommand()->clear();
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
    switch (slot) {
    case PropsSlot:
        return &impl->m_props;
    case TimeSlot:
        return &impl->m_time;
    case BaselineSlot:
        return &impl->m_baseline;
    case RepeatSlot:
        return &impl->m_repeat;
    case PrioritySlot:
        return &impl->m_priority;
    case SpentSlot:
        return &impl->m_spent;
    case PlanSlot:
        return &impl->m_plan;
    case DependSlot:
        return &impl->m_depend;
    case CommandSlot:
        return &impl->m_command;
    default:
        return nullptr;
    }
}

EntryProperties* DiaryEntry::getProps() const
{
    return &impl->m_props;
}

EntryTime* DiaryEntry::getTime() const
{
    return &impl->m_time;
}

EntryBaseline* DiaryEntry::getBaseline() const
{
    return &impl->m_baseline;
}

EntryRepeat* DiaryEntry::getRepeat() const
{
    return &impl->m_repeat;
}

EntryPriority* DiaryEntry::getPriority() const
{
    return &impl->m_priority;
}

EntrySpent* DiaryEntry::getSpent() const
{
    return &impl->m_spent;
}

EntryPlan* DiaryEntry::getPlan() const
{
    return &impl->m_plan;
}

EntryDepend* DiaryEntry::getDepend() const
{
    return &impl->m_depend;
}

EntryCommand* DiaryEntry::getCommand() const
{
    return &impl->m_command;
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
            Aspect* aspect = getAspect(slot);
            // An aspect that reads only cleared values stays without a
            // record, as it was before the read.
            const RecordOps& ops = recordOps[slot];
            const bool fresh = in && ops.has && !ops.has(aspect);
            if (slot == BaselineSlot)
                OV_CHECK(serialiseBaseline(in, out, prefix, flags));
            else
                OV_CHECK(aspect->serialise(in, out, prefix, flags));
            if (fresh)
                ops.dropIfCleared(aspect);
        }
        OV_CHECK(OVDBObject::serialise(in, out, "D", flags));
        // The commands expand the entry's variables, read only now.
        if (in)
            OV_CHECK(getCommand()->parseCommands());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

void DiaryEntry::appendScriptBearingText(std::string& out) const
{
    OVDBObject::appendScriptBearingText(out);
    const EntryCommand* commands = getCommand();
    if (!commands || commands->getCommandsSource().empty())
        return;
    // The words of a command are the values it expands as much as the line.
    appendTrustField(out, 'c', commands->getCommandsSource());
    appendReachableValues(out, commands->getCommandsSource());
}

int DiaryEntry::serialiseBaseline(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    EntryBaseline* baseline = getBaseline();
    OV_CHECK(baseline->serialiseInEntry(in, out, prefix, flags));
    if (in) {
        // An older file holds the baseline as a member object "bl" instead
        // of the inline tags.  It is read after them, since the inline
        // defaults would otherwise wipe what it gave; only the inline form is
        // written, so such a block is converted at the next save.
        OVSrlObject<EntryBaseline> older(baseline, flags);
        OV_CHECK(serialiseObject(in, nullptr, prefix, "bl", older));
        // Further "bl" blocks would stay behind as unread entries and be
        // written out again, to be taken as the baseline at the next read:
        // they are taken unread, whatever class they name.
        IgnoredBlocks further;
        OV_CHECK(serialiseObject(in, nullptr, prefix, "bl", further));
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
    getDepend()->changeId(oldId, newId);
    return OVErrC_ok;
}

bool DiaryEntry::createsChildren() const
{
    return true;
}

int DiaryEntry::onRemove()
{
    getDepend()->clearExpansion();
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

DiaryBase* DiaryEntry::getDiary() const
{
    return dynamic_cast<DiaryBase*>(getDatabase());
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
    return getTime()->getCompletion() >= 100;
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
    return getSpent()->getCalcDate().getStart();
}

void DiaryEntry::markChanged(bool recalculate)
{
    getRepeat()->clearSlotCache();
    if (!recalculate) {
        getPlan()->clearPredicted();
        return;
    }
    // An edit keeps the last prediction on show (the tree's dates, the
    // calendars' bookings) until the recalculation it asks for replaces it:
    // dropped here, the entry's dates would stay blank for the whole wait.
    getPlan()->markPredictionStale();
    if (DiaryBase* diary = getDiary())
        diary->requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Background);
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
    const EntryPriority* priority = getPriority();
    const EntryTime* time = getTime();
    if (fieldName == "Priority" && priority)
        return priority->getPriorityNotes();
    if (fieldName == "Due_Date" && time)
        return time->getDueNotes();
    if (fieldName == "Start_After" && time)
        return time->getStartAfterNotes();
    return std::string();
}

} // namespace Omvari
