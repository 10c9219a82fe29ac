// Sending an e-mail: through the user's mail program (a mailto: link) or piped into sendmail.
#pragma once

#include <string>

namespace Omvari {

// With useMailClient the user's mail program opens on the prepared message
// (from is not used); otherwise the message is piped into sendmail.
int sendEmail(const std::string& subject, const std::string& to, const std::string& body,
    const std::string& from, bool useMailClient);

// Hands a mailto: link to the desktop.  Every part is percent-encoded, so
// whatever the texts hold, the link has exactly one recipient and the two
// fields Subject and body.  Always OVErrC_ok: the desktop's answer is not
// looked at.
int openMailClient(const std::string& subject, const std::string& to, const std::string& body);

// Composes the message and pipes it into "sendmail -t -f <from>", started
// without a shell.  Header fields holding a line break are refused.  A mail
// program that does not start or finish within 30 seconds is a warning; its
// exit code is not looked at.
int sendmailMessage(const std::string& subject, const std::string& to, const std::string& body,
    const std::string& from);

} // namespace Omvari
