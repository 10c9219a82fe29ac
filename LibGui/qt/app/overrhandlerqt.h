// OVErrHandlerQt: the error handler that shows an error in a message box.
#pragma once

#include "LibCore/error/overror.h"

namespace Omvari {

// The newest handler of the GUI program: a delayed handler, deleted by the
// registry.  It shows the error and lets the user read its details and mail
// a report; an error of severity 3 or 4 then ends the event loop.
class OVErrHandlerQt : public OVErrHandler
{
public:
    OVErrHandlerQt();
    ~OVErrHandlerQt() override;

    void dump(std::ostream& out, int indent) const override;
    // Answers the details' status, so that older handlers run too.
    int handle(const OVErrDetails& details) override;

    // Shows the error in a modal box without a parent; null shows nothing.
    // Always OVErrC_ok: a report that could not be handed to the mail
    // program is not an error of its own.
    static int showError(const OVErrDetails* details);

    // The report's subject and body, as handed to the mail program.
    static std::string reportSubject();
    static std::string reportBody(const OVErrDetails& details);
};

} // namespace Omvari
