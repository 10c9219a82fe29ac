// OVLockable: taking and giving back the edit lock by one atomic exchange of its state and holder.
#include "LibDatabase/db/object/ovlockable.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/object/ovdbcodes.h"

namespace Omvari {

namespace {
constexpr int stateLocked = 0;
constexpr int stateUnlocked = 1;

// The state in the high half, the holder's id (-1 while unlocked) in the low half.
constexpr std::uint64_t word(int state, int id)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(state)) << 32)
        | static_cast<std::uint32_t>(id);
}
int stateOf(std::uint64_t word)
{
    return static_cast<int>(static_cast<std::uint32_t>(word >> 32));
}
int idOf(std::uint64_t word)
{
    return static_cast<int>(static_cast<std::uint32_t>(word));
}
constexpr std::uint64_t unlockedWord = word(stateUnlocked, -1);
} // namespace

OVLockable::OVLockable()
    : m_word(unlockedWord)
{
}

OVLockable::OVLockable(const OVLockable&)
    : m_word(unlockedWord)
{
}

OVLockable& OVLockable::operator=(const OVLockable&)
{
    return *this;
}

OVLockable::~OVLockable() = default;

std::ostream& OVLockable::dump(std::ostream& os, int indent) const
{
    const std::uint64_t now = m_word.load();
    OVDump d("OVLockable", os, indent);
    d.add("id", idOf(now));
    d.add("state", stateOf(now));
    return os;
}

bool OVLockable::isLocked() const
{
    return stateOf(m_word.load()) == stateLocked;
}

int OVLockable::lock(int id)
{
    // Unlocked always carries the id -1, so one exchange tests and takes.
    std::uint64_t expected = unlockedWord;
    if (m_word.compare_exchange_strong(expected, word(stateLocked, id)))
        return OVErrC_ok;
    return raiseInternalError(OVErrC_ObjectLocked, OV_HERE, "Could not lock for ID %d", id);
}

int OVLockable::unlock()
{
    std::uint64_t now = m_word.load();
    while (stateOf(now) == stateLocked) {
        if (m_word.compare_exchange_weak(now, unlockedWord))
            return OVErrC_ok;
    }
    return raiseInternalError(OVErrC_ObjectNotLocked, OV_HERE, "%s", "Object already unlocked.");
}

} // namespace Omvari
