// OVErrHandlerStream: the user text of an error on a stream.
#include "LibCore/error/overrstreamhandler.h"

#include "LibCore/debug/ovdump.h"

#include <ostream>

namespace Omvari {

OVErrHandlerStream::OVErrHandlerStream(
    std::ostream* stream, bool triggerImmediate, bool triggerDelayed, bool manageDeletion)
    : OVErrHandler(triggerImmediate, triggerDelayed, manageDeletion)
    , m_stream(stream)
{
}

OVErrHandlerStream::~OVErrHandlerStream() = default;

// Written by hand: no members of its own, only the base part.
void OVErrHandlerStream::dump(std::ostream& out, int indent) const
{
    const std::string pad = OVDump::indentText(indent);
    out << pad << "OVErrHandlerStream\n" << pad << " Base Class\n";
    out.flush();
    OVErrHandler::dump(out, indent + 1);
}

int OVErrHandlerStream::handle(const OVErrDetails& details)
{
    if (m_stream) {
        *m_stream << details.aspect(1) << '\n';
        m_stream->flush();
    }
    return OVErrC_ok;
}

} // namespace Omvari
