// OVDateSet: time slots with ids kept in start order, and the booking of time out of them.
#pragma once

#include "LibDate/dateset/ovdatesetentry.h"
#include "LibObject/object/ovobject.h"

#include <memory>

namespace Omvari {

// A set of free or used stretches of time.  After any operation that ends in
// a tidy, the entries are in compareDateSetEntries order (except where
// allocate shortened an entry in place), no two entries of one id overlap or
// touch, and a set of two or more entries holds no zero-length entry.
//
// An id below 0 stands for every id where an operation filters by id.
class OVDateSet : public OVObject
{
public:
    OVDateSet();
    OVDateSet(const OVDateSet& other);
    // Takes the entries without copying them; other is left empty.
    OVDateSet(OVDateSet&& other);
    OVDateSet& operator=(const OVDateSet& other);
    // Exchanges the entries and settings, not the object's own identity.
    void swapContents(OVDateSet& other);
    // Asks the processor to start loading the entries' list, for a walk over
    // many sets that would otherwise wait on each one in turn.
    void prefetch() const;
    ~OVDateSet() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Stores the entries only; reading ends with a sorting tidy.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    static int create(OVObject** out, const OVObject* source);

    // --- Filling ---------------------------------------------------------------
    // Ordered insertion, then a tidy without sorting.
    void addSlot(const OVDateSlot& slot, int id);
    // Ordered insertion, merging only with the neighbours of the same id.
    void insertSlot(const OVDateSlot& slot, int id);
    // Stages a slot, unordered and invisible to every query until commitBulk.
    void addBulkSlot(const OVDateSlot& slot, int id);
    // Appends the staged slots in staging order, then sorts and merges once.
    int commitBulk();
    // Adds copies of other's entries; into an empty set, other is copied whole.
    void merge(const OVDateSet& other);

    // --- Booking and removing --------------------------------------------------
    // Books up to wanted out of this set into target and returns what was
    // booked; the dates choose the direction and window (see the .cpp).  This
    // set loses exactly the booked time; the pieces keep their entries' ids.
    OVDuration allocate(OVDateSet& target, const OVDuration& wanted, const OVDate& start,
        const OVDate& end, bool backward);
    // Cuts the slot out of every entry of the id, then tidies without sorting.
    void removeTime(const OVDateSlot& slot, int id);
    // Deletes the entry at index; an index out of range is ignored.
    int removeEntry(int index);
    // Drops zero-length entries (when there are two or more), optionally
    // sorts, and merges same-id entries until nothing more merges.
    void tidy(bool sort);
    // Deletes the entries; the staged slots and the merge mode stay.
    void clear();
    // Empties both lists and clears the merge mode.
    void reset();
    // When set, merging two slots keeps the sum of their lengths.
    void setKeepDuration(bool keep);
    bool isKeepDuration() const;

    // --- Queries ---------------------------------------------------------------
    int size() const;
    // The caller keeps 0 <= index < size().
    OVDateSetEntry* getEntry(int index) const;
    // Start of the first entry; of an empty set, year 0 day 0 in the default zone.
    OVDate getStart() const;
    // End of the last entry in order (not necessarily the latest end).
    OVDate getEnd() const;
    OVDuration getTotalDuration() const;
    // Length of the id's entries, only their parts inside range when it is valid.
    OVDuration getDuration(const OVDateSlot& range, int id) const;
    // The date reached by using duration of slot time forward from start;
    // start itself when the slots run out.
    OVDate advance(const OVDate& start, const OVDuration& duration) const;
    // The mirror of advance, backward from end.
    OVDate retreat(const OVDate& end, const OVDuration& duration) const;
    // The date reached by using duration from the beginning of the first
    // slot; the end of the last entry when they run out, null when empty.
    OVDate dateAfter(const OVDuration& duration) const;

private:
    struct Impl;
    // The record, or one shared empty record while the set has none.
    const Impl& view() const;
    // The record, made first when the set has none.
    Impl& edit();

    // Null while the set is empty and merges as it does by default: most sets an entry carries
    // (its bookings, its predictions before the first recalculation) stay so.
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
