// OVDateSetGroup: date sets held under names, created on the first slot of each name.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

class OVDateSet;
class OVDateSlot;

// A resource's availability by time type: filled in bulk from the calendars,
// committed once, then read set by set or merged into one.  Names are exact,
// case-sensitive byte strings.  The group owns its sets; it has no stored form.
class OVDateSetGroup
{
public:
    OVDateSetGroup();
    // Deep copies: every set is copied, and each name maps to the copy of
    // the set it mapped to.
    OVDateSetGroup(const OVDateSetGroup& other);
    OVDateSetGroup& operator=(const OVDateSetGroup& other);
    virtual ~OVDateSetGroup();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Adds the slot to the set of the name (created empty when missing):
    // staged with bulk, else added at once.
    int addSlot(const OVDateSlot& slot, int id, const std::string& name, bool bulk);
    // Commits every set's staged slots in creation order; the first failure
    // ends the loop.
    int commitBulk();
    // Merges every set, in creation order, into target.
    void mergeInto(OVDateSet& target) const;
    // Takes the slot out of every entry of every set.
    int removeTime(const OVDateSlot& slot);

    // Null when no set has the name.
    OVDateSet* findSet(const std::string& name) const;
    // In creation order; null outside 0 .. size() - 1.
    OVDateSet* getSet(int index) const;
    int size() const;
    // Deletes every set.
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
