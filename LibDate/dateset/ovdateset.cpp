// OVDateSet: ordered insertion, tidying, merging and the booking of time between sets.
#include "LibDate/dateset/ovdateset.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/date/ovtimezone.h"
#include "LibObject/object/ovsrl.h"

#include <vector>

namespace Omvari {

namespace {

using EntryList = std::vector<OVDateSetEntry*>;

// An empty slot says "nothing" in the results of cut and merge.
bool hasLength(const OVDateSlot& slot)
{
    return slot.getStart() != slot.getEnd();
}
} // namespace

struct OVDateSet::Impl
{
    OVPtrArray<OVDateSetEntry> m_slot { true }; // the entries, in compareDateSetEntries order
    OVPtrArray<OVDateSetEntry> m_bulkSlot { true }; // staged by addBulkSlot, unordered
    bool m_keepDuration = false; // merging keeps the sum of the merged lengths

    void copyFrom(const Impl& other)
    {
        copyEntries(m_slot, other.m_slot);
        copyEntries(m_bulkSlot, other.m_bulkSlot);
        m_keepDuration = other.m_keepDuration;
    }

    // Overwrites the entries already held before making new ones: a set copied
    // over one of about its own size (a plan's results taken over after each
    // recalculation) then costs no allocation per slot.
    static void copyEntries(OVPtrArray<OVDateSetEntry>& to, const OVPtrArray<OVDateSetEntry>& from)
    {
        while (to.count() > from.count())
            delete to.take(to.count() - 1);
        for (int i = 0; i < to.count(); ++i)
            *to[i] = *from[i];
        for (int i = to.count(); i < from.count(); ++i)
            to.push(new OVDateSetEntry(*from[i]));
    }

    // Moves the entries out of m_slot, in order; the caller owns them until
    // putBack.  Nothing between the two may throw.
    EntryList takeAll()
    {
        EntryList entries(m_slot.begin(), m_slot.end());
        while (!m_slot.isEmpty())
            m_slot.take(m_slot.count() - 1);
        return entries;
    }
    void putBack(const EntryList& entries)
    {
        for (OVDateSetEntry* entry : entries)
            m_slot.push(entry);
    }

    // Before the first entry from position on that belongs after entry, or
    // the end.  A linear search: an allocation may have left the list out of
    // order, and the first such entry is what decides.
    int orderedPlace(const OVDateSetEntry& entry, int position) const
    {
        const int n = m_slot.count();
        while (position < n && !compareDateSetEntries(m_slot[position], &entry))
            ++position;
        return position;
    }
    int insertOrdered(OVDateSetEntry* entry)
    {
        const int place = orderedPlace(*entry, 0);
        m_slot.insert(place, entry);
        return place;
    }

    // Merges the entry at index into the one at into when their ids agree and
    // the slots meet; the absorbed entry is deleted.
    bool mergeAt(int into, int index)
    {
        OVDateSetEntry* target = m_slot[into];
        OVDateSetEntry* source = m_slot[index];
        if (target->getId() != source->getId())
            return false;
        if (!target->slot().merge(source->slot(), m_keepDuration))
            return false;
        m_slot.remove(index);
        return true;
    }

    void dropEmptyEntries();
    bool mergePass();
    bool bookPiece(OVDateSet& self, OVDateSet& target, int index, const OVDate& from,
        const OVDate& to, OVDuration& booked);
};

// ---------------------------------------------------------------------------

OVDateSet::OVDateSet()
{
    initClassId();
}

OVDateSet::OVDateSet(const OVDateSet& other)
    : OVObject(other)
{
    if (other.impl)
        edit().copyFrom(*other.impl);
    initClassId();
}

OVDateSet::OVDateSet(OVDateSet&& other)
    : OVObject(other)
    , impl(std::move(other.impl))
{
    initClassId();
}

OVDateSet& OVDateSet::operator=(const OVDateSet& other)
{
    if (this == &other)
        return *this;
    if (other.impl)
        edit().copyFrom(*other.impl);
    else
        impl.reset();
    return *this;
}

const OVDateSet::Impl& OVDateSet::view() const
{
    static const Impl none;
    return impl ? *impl : none;
}

OVDateSet::Impl& OVDateSet::edit()
{
    if (!impl)
        impl = std::make_unique<Impl>();
    return *impl;
}

void OVDateSet::swapContents(OVDateSet& other)
{
    std::swap(impl, other.impl);
}

void OVDateSet::prefetch() const
{
    if (impl)
        __builtin_prefetch(impl.get());
}

OVDateSet::~OVDateSet() = default;

OV_STORED_CLASS(OVDateSet);

std::ostream& OVDateSet::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDateSet", os, indent);
    const Impl& record = view();
    d.addObjects("impl->m_slot", record.m_slot);
    d.addObjects("impl->m_bulkSlot", record.m_bulkSlot);
    d.add("impl->m_keepDuration", record.m_keepDuration);
    return d.base<OVObject>(*this);
}

int OVDateSet::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    // A set without a record reads into one on the stack, and takes its
    // slots only if there are any: a set read empty stays without a record,
    // as it was before the read, and makes no heap block to drop again.
    Impl fresh;
    OVSrlValueArray<OVDateSetEntry> slots(&(impl ? *impl : fresh).m_slot);
    OV_CHECK(serialiseValue(in, out, prefix, "s", slots));
    OV_CHECK(OVObject::serialise(in, out, "OVObject", flags));
    if (!in)
        return OVErrC_ok;
    if (!fresh.m_slot.isEmpty())
        edit().m_slot.swap(fresh.m_slot);
    tidy(true);
    if (impl && impl->m_slot.isEmpty() && impl->m_bulkSlot.isEmpty() && !impl->m_keepDuration)
        impl.reset();
    return OVErrC_ok;
}

// --- Filling -------------------------------------------------------------------

void OVDateSet::addSlot(const OVDateSlot& slot, int id)
{
    edit().insertOrdered(new OVDateSetEntry(slot, id));
    tidy(false);
}

void OVDateSet::insertSlot(const OVDateSlot& slot, int id)
{
    const int place = edit().insertOrdered(new OVDateSetEntry(slot, id));
    if (place + 1 < impl->m_slot.count())
        impl->mergeAt(place, place + 1);
    if (place > 0)
        impl->mergeAt(place - 1, place);
}

void OVDateSet::addBulkSlot(const OVDateSlot& slot, int id)
{
    edit().m_bulkSlot.push(new OVDateSetEntry(slot, id));
}

int OVDateSet::commitBulk()
{
    if (!impl || impl->m_bulkSlot.isEmpty())
        return OVErrC_ok;
    for (OVDateSetEntry* entry : impl->m_bulkSlot)
        impl->m_slot.push(entry);
    // The entries now belong to m_slot: release them without deleting.
    while (!impl->m_bulkSlot.isEmpty())
        impl->m_bulkSlot.take(impl->m_bulkSlot.count() - 1);
    tidy(true);
    return OVErrC_ok;
}

// Inserts copies of other's entries with a running insertion point, in one
// walk over this set.  The part of this set still to be searched is a stack
// of copies just placed (its back is the front) followed by the rest of the
// original entries; an entry passed over is final.
void OVDateSet::merge(const OVDateSet& other)
{
    if (&other == this)
        return;
    if (!impl || impl->m_slot.isEmpty()) {
        *this = other;
        return;
    }
    const EntryList original = impl->takeAll();
    EntryList merged;
    merged.reserve(original.size() + static_cast<size_t>(other.size()));
    EntryList placed;
    size_t next = 0;
    const auto front = [&]() -> OVDateSetEntry* {
        if (!placed.empty())
            return placed.back();
        return next < original.size() ? original[next] : nullptr;
    };
    const auto passFront = [&]() {
        if (!placed.empty()) {
            merged.push_back(placed.back());
            placed.pop_back();
        } else {
            merged.push_back(original[next++]);
        }
    };
    bool atEnd = false;
    for (const OVDateSetEntry* source : other.view().m_slot) {
        auto* copy = new OVDateSetEntry(*source);
        if (!atEnd) {
            while (front() && !compareDateSetEntries(front(), copy))
                passFront();
            if (front()) {
                placed.push_back(copy);
                continue;
            }
            // Once a copy went to the end, the following copies go there too.
            atEnd = true;
        }
        merged.push_back(copy);
    }
    while (front())
        passFront();
    impl->putBack(merged);
    tidy(false);
}

// --- Tidying -------------------------------------------------------------------

void OVDateSet::Impl::dropEmptyEntries()
{
    if (m_slot.count() <= 1)
        return;
    EntryList kept;
    for (OVDateSetEntry* entry : takeAll()) {
        if (entry->isEmpty())
            delete entry;
        else
            kept.push_back(entry);
    }
    putBack(kept);
}

// One merge pass: j runs from the second-to-last entry down to the first.
// An entry meets its neighbour of the same id, or else scans on while later
// entries start no later than its end.  After a deletion inside the scan the
// scan goes on with the next index, so the entry that moved into the gap
// waits for the next pass.  Deletions only ever fall behind j; the list is
// walked through links and compacted once, keeping the pass linear.
bool OVDateSet::Impl::mergePass()
{
    const int n = m_slot.count();
    if (n < 2)
        return false;
    EntryList entries = takeAll();
    std::vector<int> nextOf(static_cast<size_t>(n));
    std::vector<int> previousOf(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        nextOf[static_cast<size_t>(i)] = i + 1;
        previousOf[static_cast<size_t>(i)] = i - 1;
    }
    const auto at = [&](int i) { return entries[static_cast<size_t>(i)]; };
    const auto following = [&](int i) { return i < n ? nextOf[static_cast<size_t>(i)] : n; };
    // Merges entry k into entry j and unlinks it when the slots meet.
    const auto absorb = [&](int j, int k) {
        if (!at(j)->slot().merge(at(k)->slot(), m_keepDuration))
            return false;
        delete at(k);
        entries[static_cast<size_t>(k)] = nullptr;
        const int before = previousOf[static_cast<size_t>(k)];
        const int after = nextOf[static_cast<size_t>(k)];
        nextOf[static_cast<size_t>(before)] = after;
        if (after < n)
            previousOf[static_cast<size_t>(after)] = before;
        return true;
    };

    bool merged = false;
    for (int j = n - 2; j >= 0; --j) {
        OVDateSetEntry* entry = at(j);
        int k = following(j);
        if (k >= n)
            continue;
        if (at(k)->getId() == entry->getId()) {
            merged = absorb(j, k) || merged;
            continue;
        }
        for (k = following(k);
             k < n && !(at(k)->getSlot().getStart() > entry->getSlot().getEnd());) {
            if (at(k)->getId() == entry->getId() && absorb(j, k)) {
                merged = true;
                k = following(following(k)); // skips the entry that took k's place
                continue;
            }
            k = following(k);
        }
    }
    EntryList kept;
    kept.reserve(static_cast<size_t>(n));
    for (OVDateSetEntry* entry : entries) {
        if (entry)
            kept.push_back(entry);
    }
    putBack(kept);
    return merged;
}

void OVDateSet::tidy(bool sort)
{
    if (!impl)
        return;
    impl->dropEmptyEntries();
    if (sort)
        impl->m_slot.sort(&compareDateSetEntries);
    while (impl->mergePass()) { }
}

// --- Booking -------------------------------------------------------------------

// Cuts (from, to) out of the entry at index: the cut-out part goes to target,
// a part left behind the piece comes back into this set, and an entry left
// empty is deleted (returns true; the next entry then sits at index).
bool OVDateSet::Impl::bookPiece(OVDateSet& self, OVDateSet& target, int index, const OVDate& from,
    const OVDate& to, OVDuration& booked)
{
    OVDateSetEntry* entry = m_slot[index];
    const int id = entry->getId();
    OVDateSlot removed;
    OVDateSlot after;
    entry->slot().cut(OVDateSlot(from, to, false), removed, after);
    if (hasLength(removed)) {
        target.insertSlot(removed, id);
        booked += removed.getDuration();
    }
    // A part behind the piece leaves the entry its part before the piece, so
    // an entry with a remainder is never empty.
    if (hasLength(after))
        self.insertSlot(after, id);
    if (!entry->isEmpty())
        return false;
    m_slot.remove(index);
    return true;
}

// Modes by the dates (a valid date is neither null nor infinite):
//   start and end not valid      forward over every entry from its start, no limits
//   start not valid, end valid   backward from end, no lower limit
//   both valid, backward         backward from end, not before start
//   both valid, forward          forward from start, not after end
//   start valid, end not valid   forward from start, no upper limit
// Pieces are taken earliest first (forward) or latest first (backward).  An
// entry whose first part is taken is shortened in place, which may leave it
// out of order against overlapping entries until the next sorting tidy; the
// scheduler relies on these orders.  The target is tidied (without sorting)
// only when it held entries before.
OVDuration OVDateSet::allocate(OVDateSet& target, const OVDuration& wanted, const OVDate& start,
    const OVDate& end, bool backward)
{
    OVDuration booked;
    // Booking into the set being walked would free entries still in use.
    if (&target == this)
        return booked;
    // A negative request books nothing, like a zero one.
    const OVDuration want = wanted < OVDurationZero ? OVDurationZero : wanted;
    const int targetSize = target.size();
    if (!impl) {
        if (targetSize > 0)
            target.tidy(false);
        return booked;
    }
    Impl& d = *impl;

    if (!start.isValid() && !end.isValid()) {
        for (int i = 0; i < d.m_slot.count();) {
            const OVDate from = d.m_slot[i]->getSlot().getStart();
            const OVDate to = from + (want - booked);
            if (!d.bookPiece(*this, target, i, from, to, booked))
                ++i;
            if (booked >= want)
                break;
        }
    } else if (!start.isValid() || (end.isValid() && backward)) {
        for (int i = d.m_slot.count() - 1; i >= 0; --i) {
            const OVDateSlot& slot = d.m_slot[i]->getSlot();
            if (!(slot.getStart() < end))
                continue;
            const OVDate to = slot.getEnd() < end ? slot.getEnd() : end;
            OVDate from = to - (want - booked);
            if (!start.isInfinite() && start > from) {
                from = start;
                if (!(to > from))
                    break;
            }
            d.bookPiece(*this, target, i, from, to, booked);
            if (booked >= want)
                break;
        }
    } else {
        for (int i = 0; i < d.m_slot.count();) {
            const OVDateSlot& slot = d.m_slot[i]->getSlot();
            if (!(slot.getEnd() > start)) {
                ++i;
                continue;
            }
            const OVDate from = slot.getStart() > start ? slot.getStart() : start;
            OVDate to = from + (want - booked);
            if (!end.isInfinite() && end < to) {
                to = end;
                if (!(to > from))
                    break;
            }
            if (!d.bookPiece(*this, target, i, from, to, booked))
                ++i;
            if (booked >= want)
                break;
        }
    }
    if (targetSize > 0)
        target.tidy(false);
    return booked;
}

void OVDateSet::removeTime(const OVDateSlot& slot, int id)
{
    if (!impl)
        return;
    for (int i = 0; i < impl->m_slot.count(); ++i) {
        OVDateSetEntry* entry = impl->m_slot[i];
        if (id >= 0 && entry->getId() != id)
            continue;
        OVDateSlot removed;
        OVDateSlot after;
        entry->slot().cut(slot, removed, after);
        // The loop reaches the remainder later and cuts nothing from it.
        if (hasLength(after))
            insertSlot(after, entry->getId());
    }
    tidy(false);
}

int OVDateSet::removeEntry(int index)
{
    if (index >= 0 && index < size())
        impl->m_slot.remove(index);
    return OVErrC_ok;
}

void OVDateSet::clear()
{
    if (impl)
        impl->m_slot.clear();
}

void OVDateSet::reset()
{
    impl.reset();
}

void OVDateSet::setKeepDuration(bool keep)
{
    if (keep || impl)
        edit().m_keepDuration = keep;
}

bool OVDateSet::isKeepDuration() const
{
    return view().m_keepDuration;
}

// --- Queries -------------------------------------------------------------------

int OVDateSet::size() const
{
    return view().m_slot.count();
}

OVDateSetEntry* OVDateSet::getEntry(int index) const
{
    return view().m_slot[index];
}

OVDate OVDateSet::getStart() const
{
    if (view().m_slot.isEmpty())
        return OVDate(0, 0, 0, 0, 0, 0, 0, OVZoneDefault);
    return view().m_slot[0]->getSlot().getStart();
}

OVDate OVDateSet::getEnd() const
{
    if (view().m_slot.isEmpty())
        return OVDate(0, 0, 0, 0, 0, 0, 0, OVZoneDefault);
    return view().m_slot[view().m_slot.count() - 1]->getSlot().getEnd();
}

OVDuration OVDateSet::getTotalDuration() const
{
    OVDuration total;
    for (const OVDateSetEntry* entry : view().m_slot)
        total += entry->getSlot().getDuration();
    return total;
}

OVDuration OVDateSet::getDuration(const OVDateSlot& range, int id) const
{
    const bool whole = !range.isValid();
    OVDuration total;
    for (const OVDateSetEntry* entry : view().m_slot) {
        if (id >= 0 && entry->getId() != id)
            continue;
        const OVDateSlot& slot = entry->getSlot();
        if (whole) {
            total += slot.getDuration();
            continue;
        }
        if (range.getStart() > slot.getEnd() || range.getEnd() < slot.getStart())
            continue;
        OVDateSlot common;
        if (slot.intersect(range, common))
            total += common.getDuration();
    }
    return total;
}

OVDate OVDateSet::advance(const OVDate& start, const OVDuration& duration) const
{
    OVDuration remaining = duration;
    for (const OVDateSetEntry* entry : view().m_slot) {
        const OVDateSlot& slot = entry->getSlot();
        if (!(slot.getEnd() > start))
            continue;
        const OVDate from = slot.getStart() > start ? slot.getStart() : start;
        const OVDuration usable = slot.getEnd() - from;
        if (usable >= remaining)
            return from + remaining;
        remaining -= usable;
    }
    return start;
}

OVDate OVDateSet::retreat(const OVDate& end, const OVDuration& duration) const
{
    OVDuration remaining = duration;
    for (int i = view().m_slot.count() - 1; i >= 0; --i) {
        const OVDateSlot& slot = view().m_slot[i]->getSlot();
        if (!(slot.getStart() < end))
            continue;
        const OVDate to = slot.getEnd() < end ? slot.getEnd() : end;
        const OVDuration usable = to - slot.getStart();
        if (usable >= remaining)
            return to - remaining;
        remaining -= usable;
    }
    return end;
}

OVDate OVDateSet::dateAfter(const OVDuration& duration) const
{
    OVDuration used;
    OVDate lastEnd;
    for (const OVDateSetEntry* entry : view().m_slot) {
        const OVDateSlot& slot = entry->getSlot();
        const OVDuration left = duration - used;
        if (left <= slot.getDuration())
            return slot.getStart() + left;
        used += slot.getDuration();
        lastEnd = slot.getEnd();
    }
    return lastEnd;
}

} // namespace Omvari
