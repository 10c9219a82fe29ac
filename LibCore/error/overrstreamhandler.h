// OVErrHandlerStream: shows the user text of an error on an output stream.
#pragma once

#include "LibCore/error/overror.h"

#include <iosfwd>

namespace Omvari {

// Writes aspect 1 (the text meant for the user) and a newline; in the
// application the stream is the standard error stream.
class OVErrHandlerStream : public OVErrHandler
{
public:
    OVErrHandlerStream(
        std::ostream* stream, bool triggerImmediate, bool triggerDelayed, bool manageDeletion);
    ~OVErrHandlerStream() override;

    void dump(std::ostream& out, int indent) const override;
    // Always answers OVErrC_ok, so the notification goes on.
    int handle(const OVErrDetails& details) override;

private:
    std::ostream* m_stream; // not owned; null writes nothing
};

} // namespace Omvari
