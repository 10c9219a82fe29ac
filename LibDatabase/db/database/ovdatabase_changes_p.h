// OVDBChangeList: the objects of a database changed since a count, which a commit writes.
#pragma once

#include "LibComms/thread/ovmutex.h"

#include <atomic>
#include <vector>

namespace Omvari {

class OVDBObject;
class OVDBObjectTable;

// The ids of the objects changed after a count, possibly repeated, complete
// only between a restart and a drop.  The recalculation worker changes
// objects too, so every call may come from either thread; noting a change
// while the list is not complete only reads a flag.
class OVDBChangeList
{
public:
    // The object with that id changed.
    void note(int id);
    // The objects of the table changed after since, in the order entered;
    // false when the list cannot tell and the table must be searched.
    bool list(int since, const OVDBObjectTable& table, std::vector<const OVDBObject*>& out) const;
    // The list holds exactly the given objects, changed after since.
    void restart(int since, const std::vector<const OVDBObject*>& changed);
    // Given up until the next restart.
    void drop();

private:
    std::vector<int> m_changedIds; // guarded by m_mutex
    int m_changesSince = 0; // guarded by m_mutex
    std::atomic<bool> m_complete { false };
    mutable OVMutex m_mutex;
};

} // namespace Omvari
