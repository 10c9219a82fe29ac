// OVQueryPrompt: stored form and registration.
#include "LibDatabase/db/spec/ovqueryprompt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"

namespace Omvari {

OVQueryPrompt::OVQueryPrompt()
{
    // In a constructor this virtual call resolves to OVQueryPrompt's own version, so each
    // constructor makes it itself, the copying one included.
    initClassId();
}

OVQueryPrompt::OVQueryPrompt(const std::string& title, const std::string& value)
    : m_title(title)
    , m_value(value)
{
    initClassId();
}

OVQueryPrompt::OVQueryPrompt(const OVQueryPrompt& source)
    : OVObject(source)
    , m_title(source.m_title)
    , m_value(source.m_value)
    , m_supplied(source.m_supplied)
{
    initClassId();
}

// No class id call is needed here, since the target got its id when it was constructed. Assigning
// an object to itself leaves its members as they were.
OVQueryPrompt& OVQueryPrompt::operator=(const OVQueryPrompt& source)
{
    OVObject::operator=(source);
    m_title = source.m_title;
    m_value = source.m_value;
    m_supplied = source.m_supplied;
    return *this;
}

OVQueryPrompt::~OVQueryPrompt() = default;

OV_STORED_CLASS(OVQueryPrompt);

std::ostream& OVQueryPrompt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVQueryPrompt", os, indent);
    OV_DUMP(d, m_title);
    OV_DUMP(d, m_value);
    OV_DUMP(d, m_supplied);
    return d.base<OVObject>(*this);
}

int OVQueryPrompt::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    // The supplied flag is left alone on reading: an object read in place keeps the flag it had, a
    // newly built one has false.
    OV_CHECK(serialiseString(in, out, prefix, "Title", m_title, false));
    OV_CHECK(serialiseString(in, out, prefix, "Value", m_value, false));
    return OVErrC_ok;
}

} // namespace Omvari
