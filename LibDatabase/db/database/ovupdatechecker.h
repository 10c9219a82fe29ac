// OVUpdateChecker: answers whether an update is due, from a database's change counts and a
// time-out.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

namespace Omvari {

class OVDatabase;

// Checks may come from the GUI thread and the recalculation worker at once.
class OVUpdateChecker
{
public:
    // What the checker watches.
    enum ActionType { AnyChange = 0, StructureChange = 1, NoChange = 2 };

    OVUpdateChecker();
    virtual ~OVUpdateChecker();
    OVUpdateChecker(const OVUpdateChecker&) = delete;
    OVUpdateChecker& operator=(const OVUpdateChecker&) = delete;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // timeout in seconds, 0 for none.  The next check is due.  Always success.
    int watch(OVDatabase* database, int actionType, std::int64_t timeout);
    // True when an action is due now; records the action.
    bool isUpdateDue();
    // Makes the next check due.
    void reset();
    // Back to the constructed state, watching nothing.
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
