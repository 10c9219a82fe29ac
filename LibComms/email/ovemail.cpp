// The mailto: link and the message piped into the mail program.
#include "LibComms/email/ovemail.h"

#include "LibCore/application/ovdesktop.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Omvari {

namespace {

// How long the mail program may take to start, and then to finish.
constexpr int mailProgramWaitMs = 30000;

QByteArray percentEncoded(const std::string& text, const QByteArray& keep = QByteArray())
{
    return QByteArray(text.data(), static_cast<int>(text.size())).toPercentEncoding(keep);
}

QUrl mailtoLink(const std::string& subject, const std::string& to, const std::string& body)
{
    // '@' may stand in the address part; everything that could end the
    // address or a field ('?', '&', '=', '#', '%', line breaks) is encoded.
    const QByteArray link = "mailto:" + percentEncoded(to, "@")
        + "?Subject=" + percentEncoded(subject) + "&body=" + percentEncoded(body);
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

bool hasLineBreak(const std::string& field)
{
    return field.find_first_of("\r\n") != std::string::npos;
}

std::string composeMessage(const std::string& subject, const std::string& to,
    const std::string& body, const std::string& from)
{
    std::string message = "From: " + from + "\nTo: " + to + "\nSubject: " + subject + "\n";
    if (body.find("<html") != std::string::npos)
        message += "Mime-Version: 1.0\nContent-type: text/html; charset=\"iso-8859-1\"\n";
    // The blank line ends the header: without it the body's first line would
    // be read as one more header field.
    return message + "\n" + body;
}

int mailAgentFailed(const std::string& location)
{
    return raiseWarning(OVErrC_InvalidValue, location, "%s", "Could not run email agent.");
}

} // namespace

int sendEmail(const std::string& subject, const std::string& to, const std::string& body,
    const std::string& from, bool useMailClient)
{
    try {
        if (useMailClient)
            OV_CHECK(openMailClient(subject, to, body));
        else
            OV_CHECK(sendmailMessage(subject, to, body, from));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int openMailClient(const std::string& subject, const std::string& to, const std::string& body)
{
    OVDesktop::instance()->openUrl(mailtoLink(subject, to, body));
    return OVErrC_ok;
}

int sendmailMessage(const std::string& subject, const std::string& to, const std::string& body,
    const std::string& from)
{
    // A line break in a header field would add header lines of the caller's
    // making (more recipients, for one).
    for (const std::string* field : { &subject, &to, &from }) {
        if (hasLineBreak(*field))
            return raiseWarning(
                OVErrC_InvalidValue, OV_HERE, "%s", "An e-mail header field holds a line break.");
    }
    const std::string message = composeMessage(subject, to, body, from);

    QProcess mailer;
    mailer.start(QStringLiteral("sendmail"),
        { QStringLiteral("-t"), QStringLiteral("-f"), toQString(from) });
    if (!mailer.waitForStarted(mailProgramWaitMs))
        return mailAgentFailed(OV_HERE);
    mailer.write(message.data(), static_cast<qint64>(message.size()));
    mailer.closeWriteChannel();
    // A mail program still running when this returns is ended with the
    // process object.
    if (!mailer.waitForFinished(mailProgramWaitMs))
        return mailAgentFailed(OV_HERE);
    return OVErrC_ok;
}

} // namespace Omvari
