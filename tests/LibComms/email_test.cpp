// Tests of the mailto: link and of the message piped into the mail program.
#include "LibComms/email/ovemail.h"
#include "LibCore/application/ovdesktop.h"
#include "LibCore/error/overror.h"
#include "tests/common/errorscope.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

// Stands in for the desktop and keeps every address it was asked to open.
class RecordingDesktop : public OVDesktop
{
public:
    // Reports success without opening anything, so the caller carries on as if a mail window had
    // appeared.
    bool openUrl(const QUrl& url) override
    {
        opened.push_back(url);
        return true;
    }
    std::vector<QUrl> opened;
};

// The marker tells a file that was never written from an empty one; the tests use it to prove that
// the mail program did not run.
std::string readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

// Installs the recorder and a fake "sendmail" that is the only program on
// PATH; the fake writes its arguments (one a line) and its input to files.
class EmailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousDesktop = OVDesktop::install(&desktop);
        // The old value must be read before PATH is replaced below, or TearDown would put back the
        // test's own directory.
        previousPath = qgetenv("PATH");
        QFile script(dir.filePath("sendmail"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        const QByteArray out = QFile::encodeName(dir.path());
        // cat is named by its full path because the script inherits a PATH holding only the
        // temporary directory. Each run overwrites both files, so they show the latest message
        // alone.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out
            + "/args'\n/bin/cat > '" + out + "/stdin'\n");
        // Closing writes out the buffered text before anything can run the script.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(dir.path()));
        OvTest::dropPendingErrors();
    }
    void TearDown() override
    {
        // PATH and the installed desktop belong to the whole process, so tests that run later
        // would otherwise inherit the fakes.
        qputenv("PATH", previousPath);
        OVDesktop::install(previousDesktop);
        OvTest::dropPendingErrors();
    }
    std::string args() const { return readFile(dir.filePath("args")); }
    std::string input() const { return readFile(dir.filePath("stdin")); }

    QTemporaryDir dir;
    RecordingDesktop desktop;
    OVDesktop* previousDesktop = nullptr;
    QByteArray previousPath;
};

// Full decoding turns every percent escape back into its character, so the result can be compared
// with the text given to sendEmail.
std::string queryValue(const QUrl& url, const QString& key)
{
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded).toStdString();
}

} // namespace

TEST_F(EmailTest, MailLinkCarriesEveryPartWholeAndOnlyThoseFields)
{
    // The first body holds characters with a meaning in a link. Its "100%41" would come back as
    // "100A" if the percent sign were not escaped itself.
    const struct
    {
        std::string subject, to, body;
    } cases[] = {
        { "Error report", "support@example.com", "a & b ? c = d\nnext line\r\n# 100%41 + more" },
        { "Größe & Zeit", "x@y.org", "" },
        // A recipient cannot smuggle in a second recipient or field.
        { "s", "victim@x.org?cc=other@x.org&body=", "b" },
    };
    for (const auto& c : cases) {
        // The recorder keeps links from earlier rows, so each row checks for exactly one more.
        const std::size_t before = desktop.opened.size();
        EXPECT_EQ(sendEmail(c.subject, c.to, c.body, "me@x.org", true), OVErrC_ok);
        ASSERT_EQ(desktop.opened.size(), before + 1);
        const QUrl& link = desktop.opened.back();
        SCOPED_TRACE(link.toString().toStdString());
        EXPECT_TRUE(link.isValid());
        EXPECT_EQ(link.scheme(), "mailto");
        EXPECT_EQ(link.path(QUrl::FullyDecoded).toStdString(), c.to);
        const auto items = QUrlQuery(link).queryItems();
        // Exactly two items also shows that the sender passed to sendEmail is not carried in the
        // link.
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0].first, "Subject");
        EXPECT_EQ(items[1].first, "body");
        EXPECT_EQ(queryValue(link, "Subject"), c.subject);
        EXPECT_EQ(queryValue(link, "body"), c.body);
    }
    // Forty characters end right after "Error", so the check does not depend on how the blank that
    // follows is encoded.
    EXPECT_EQ(desktop.opened[0].toEncoded().left(40),
        QByteArray("mailto:support@example.com?Subject=Error"));
    EXPECT_EQ(args(), "<missing>"); // the mail-link way starts no process
}

TEST_F(EmailTest, MailProgramReceivesTheComposedMessage)
{
    const std::string head = "From: me@x.org\nTo: you@y.org\nSubject: Hello there\n";
    const std::string mime = "Mime-Version: 1.0\nContent-type: text/html; charset=\"iso-8859-1\"\n";
    // The head is followed by a blank line even when the body is empty. The MIME lines are
    // expected for the lower-case html body, though text precedes the tag, and not for the
    // upper-case one.
    const struct
    {
        std::string body, expected;
    } cases[] = {
        { "Line one\nLine two\n", head + "\nLine one\nLine two\n" },
        { "", head + "\n" },
        { "x <html><body>hi</body></html>", head + mime + "\nx <html><body>hi</body></html>" },
        { "<HTML>caps</HTML>", head + "\n<HTML>caps</HTML>" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sendmailMessage("Hello there", "you@y.org", c.body, "me@x.org"), OVErrC_ok);
        EXPECT_EQ(input(), c.expected);
        // The recipient is not among the arguments; it reaches the program only in the To line of
        // its input.
        EXPECT_EQ(args(), "-t\n-f\nme@x.org\n");
    }
    // A sender with blanks and quotes stays one argument, untouched by any shell.
    EXPECT_EQ(
        sendEmail("s", "you@y.org", "b", "Me \"Boss\" <me@x.org>; rm -rf ~", false), OVErrC_ok);
    // The script prints one argument a line, so a sender split at its blanks would show as extra
    // lines.
    EXPECT_EQ(args(), "-t\n-f\nMe \"Boss\" <me@x.org>; rm -rf ~\n");
}

TEST_F(EmailTest, FailuresAreWarningsAndSendNothing)
{
    // Each row puts a line break in a different header value: subject, recipient, then sender.
    // Written out as it stands, the break would begin a new header line.
    const struct
    {
        std::string subject, to, from;
    } refused[] = {
        { "Hi\nBcc: other@x.org", "you@y.org", "me@x.org" },
        { "Hi", "you@y.org\r\nCc: other@x.org", "me@x.org" },
        { "Hi", "you@y.org", "me@x.org\n" },
    };
    for (const auto& r : refused) {
        const int status = sendEmail(r.subject, r.to, "body", r.from, false);
        EXPECT_EQ(status, 2 * 100000 + OVErrC_InvalidValue);
        // The directory is new for this test, so a missing file means that no row so far has
        // started the program.
        EXPECT_EQ(args(), "<missing>");
    }

    // An empty directory as the whole PATH leaves no sendmail to find, which forces the failure to
    // start; TearDown restores the real value.
    QTemporaryDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    const int status = sendmailMessage("s", "you@y.org", "b", "me@x.org");
    EXPECT_EQ(status, 2 * 100000 + OVErrC_InvalidValue);
    EXPECT_EQ(OVError::instance()->pendingAspect(0), "Could not run email agent.");
}
