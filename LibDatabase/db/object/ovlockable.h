// OVLockable: the edit lock of one stored object, with the id of its holder.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>

namespace Omvari {

// A copy is a new, unlocked lock: a lock belongs to one object instance.
class OVLockable
{
public:
    OVLockable();
    OVLockable(const OVLockable& other);
    OVLockable& operator=(const OVLockable& other);
    virtual ~OVLockable();

    // "OVLockable", then the holder's id and the state (1 unlocked, 0 locked).
    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Read without the mutex.
    bool isLocked() const;
    // Fails with OVErrC_ObjectLocked while locked, by anyone.
    int lock(int id);
    // Fails with OVErrC_ObjectNotLocked while unlocked.
    int unlock();

private:
    // The state and the holder's id in one word, changed together by one
    // atomic exchange: every stored object carries a lock, so it holds no
    // mutex and no private record of its own (two allocations an object).
    std::atomic<std::uint64_t> m_word;
};

} // namespace Omvari
