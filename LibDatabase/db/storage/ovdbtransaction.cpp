// OVDBTransaction: one recorded transaction, its stored form and its text.
#include "LibDatabase/db/storage/ovdbtransaction.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibObject/object/ovsrl.h"

#include <cctype>
#include <climits>

namespace Omvari {

// A new transaction starts as Done, because m_status is left to its member initialiser.
OVDBTransaction::OVDBTransaction(int id, const std::string& caption)
    : m_id(id)
    , m_operation(caption)
{
    // Called from a constructor, a virtual function runs as this class defines it, so a derived
    // class has to call its own version in its own constructors.
    initClassId();
}

OVDBTransaction::OVDBTransaction(const OVDBTransaction& other)
    : OVObject(other)
    , m_id(other.m_id)
    , m_status(other.m_status)
    , m_operation(other.m_operation)
{
    initClassId();
}

OVDBTransaction& OVDBTransaction::operator=(const OVDBTransaction& other)
{
    if (&other == this)
        return *this;
    OVObject::operator=(other);
    m_id = other.m_id;
    m_status = other.m_status;
    m_operation = other.m_operation;
    return *this;
}

OVDBTransaction::~OVDBTransaction() = default;

OV_STORED_CLASS(OVDBTransaction);

std::ostream& OVDBTransaction::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDBTransaction", os, indent);
    OV_DUMP(d, m_id);
    OV_DUMP(d, m_status);
    OV_DUMP(d, m_operation);
    return d.base<OVObject>(*this);
}

int OVDBTransaction::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    try {
        // The wrapper is given the member's address, so one sequence of calls serves both reading
        // and writing.
        OVSrlValue<int> id(&m_id);
        OV_CHECK(serialiseValue(in, out, prefix, "id", id));
        OVSrlValue<int> status(&m_status);
        OV_CHECK(serialiseValue(in, out, prefix, "st", status));
        OV_CHECK(serialiseString(in, out, prefix, "op", m_operation, false));
        OV_CHECK(OVObject::serialise(in, out, prefix, flags));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

std::string OVDBTransaction::toText() const
{
    return std::to_string(m_id) + ":" + m_operation;
}

// Reads back the id that toText puts before the colon: for "12:Move" value goes 1, 12, and the
// colon ends the loop. "-1:Move" gives 0, as the minus sign is no digit.
int OVDBTransaction::parseId(const std::string& text)
{
    long long value = 0;
    for (const char c : text) {
        // A plain char may be negative, which isdigit does not accept, hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        value = value * 10 + (c - '0');
        // Tested after each digit, so value is at most INT_MAX before the next step and cannot
        // overflow the long long.
        if (value > INT_MAX)
            return 0;
    }
    return static_cast<int>(value);
}

} // namespace Omvari
