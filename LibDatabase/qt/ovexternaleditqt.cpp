// The external edit the schema and script editors share: temporary file, editor program, read-back.
#include "LibDatabase/qt/ovexternaleditqt.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/help/ovhelp.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibProcess/process/ovprocess.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace Omvari {

namespace {

// The length is passed along, so a zero byte inside the text does not cut it short.
QString qt(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Holds the named widgets for its lifetime: text fields read-only, so their
// text can still be read and copied, everything else disabled.  A widget
// gone meanwhile is skipped when the state is given back.
class WaitingWidgets
{
public:
    // Null entries are skipped. Name each widget once: a second entry would record the state
    // already held, and being given back last would leave the widget held.
    explicit WaitingWidgets(const std::vector<QWidget*>& widgets)
    {
        for (QWidget* widget : widgets) {
            if (widget)
                m_held.push_back({ widget, hold(widget, true) });
        }
    }
    ~WaitingWidgets()
    {
        for (const Held& held : m_held) {
            if (held.widget)
                hold(held.widget, held.before);
        }
    }
    WaitingWidgets(const WaitingWidgets&) = delete;
    WaitingWidgets& operator=(const WaitingWidgets&) = delete;

private:
    // Sets the widget's waiting state; answers the state it had.
    static bool hold(QWidget* widget, bool waiting)
    {
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            const bool before = line->isReadOnly();
            line->setReadOnly(waiting);
            return before;
        }
        if (auto* text = qobject_cast<QTextEdit*>(widget)) {
            const bool before = text->isReadOnly();
            text->setReadOnly(waiting);
            return before;
        }
        if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
            const bool before = text->isReadOnly();
            text->setReadOnly(waiting);
            return before;
        }
        // Inverted, so that true means held here just as it does for the read-only fields above.
        const bool before = !widget->isEnabled();
        widget->setEnabled(!waiting);
        return before;
    }

    struct Held
    {
        QPointer<QWidget> widget;
        bool before; // read-only or disabled before the edit
    };
    std::vector<Held> m_held;
};

int writeWhole(const std::string& path, const std::string& text)
{
    // The folder may not exist yet. The result is not tested, because opening the file fails if
    // the folder could not be made.
    QDir().mkpath(qt(directoryPart(path)));
    // QFile buffers what is written, so a full disk may show only at the flush. That is why the
    // flush belongs to the test along with the byte count.
    QFile out(qt(path));
    // A file not written whole must not be edited and read back: it could
    // hold an older edit.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || out.write(text.data(), static_cast<qint64>(text.size()))
            != static_cast<qint64>(text.size())
        || !out.flush()) {
        // Closed first, since Windows does not delete a file that is still open.
        out.close();
        deleteFile(path, false);
        return raiseUserError(
            OVErrC_FileCreate, OV_HERE, "Could not create the file %s", path.c_str());
    }
    out.close();
    return OVErrC_ok;
}

// Appends to text without clearing it, so the caller passes an empty string. Text mode turns
// "\r\n" into "\n", and a last line without a break gains one: "a\r\nb" comes back as "a\nb\n". An
// empty file adds nothing.
int readLines(const std::string& path, std::string& text)
{
    QFile in(qt(path));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return raiseUserError(OVErrC_FileRead, OV_HERE, "Could not read the file %s", path.c_str());
    while (!in.atEnd()) {
        QByteArray line = in.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        text.append(line.constData(), static_cast<size_t>(line.size()));
        text += '\n';
    }
    return OVErrC_ok;
}

} // namespace

OVExternalEditQt::OVExternalEditQt() = default;

OVExternalEditQt::~OVExternalEditQt() = default;

bool OVExternalEditQt::editorNamed()
{
    return !OVParam::instance()->value(OVHelpEditorParam).empty();
}

// The object id keeps the files of two objects in the same plan apart.
std::string OVExternalEditQt::tempFilePath(const OVDatabase* database, int objectId)
{
    const std::string file = database ? database->getCompleteFile() : std::string();
    return joinPath(OVApplication::cacheLocation(),
        fileNamePart(file) + ".editSpec." + intToText(objectId, ""));
}

// Runs in a fixed order: write the file, hold the widgets while the program runs, give them back,
// read the file, delete it. edited is set only at the very end, so an unset value means there is
// nothing to take over, while an emptied file still yields a set, empty text.
int OVExternalEditQt::edit(const std::string& path, const std::string& text,
    const std::vector<QWidget*>& waiting, std::optional<std::string>& edited)
{
    edited.reset();
    // Events go on during the wait, so a slot can call edit again. The second call returns here,
    // before it could overwrite the file being edited.
    if (m_editor)
        return OVErrC_ok;
    std::string program;
    std::vector<std::string> arguments;
    takeFirstArgument(OVParam::instance()->value(OVHelpEditorParam), program, arguments);
    if (program.empty())
        return OVErrC_ok;
    OV_CHECK(writeWhole(path, text));
    arguments.push_back(path);

    OVProcess editor;
    // Points to a local object so that cancel and running can reach it from events handled during
    // the wait. It must be cleared before this function returns.
    m_editor = &editor;
    // Reset for each run, or an earlier cancel would discard this edit too.
    m_cancelled = false;
    int started = OVErrC_ok;
    {
        // The inner block ends the hold as soon as the program is done, so the widgets have their
        // state back on the failure and cancel paths as well.
        const WaitingWidgets held(waiting);
        started = editor.start(program, arguments, OVProcess::Blocking, false);
    }
    m_editor = nullptr;
    // A cancelled run drops the file even if the user had saved in it.
    if (isError(started) || m_cancelled) {
        deleteFile(path, false);
        return isError(started) ? OV_TRACE() : OVErrC_ok;
    }
    std::string back;
    // The status is kept rather than checked at once, so that the file is deleted after a failed
    // read too.
    const int read = readLines(path, back);
    deleteFile(path, false);
    OV_CHECK(read);
    edited = std::move(back);
    return OVErrC_ok;
}

bool OVExternalEditQt::running() const
{
    return m_editor != nullptr;
}

// Meant to be called from an event handled while edit waits; with no program running it does
// nothing.
int OVExternalEditQt::cancel()
{
    if (!m_editor)
        return OVErrC_ok;
    // Set before the program is ended, so edit finds the flag whenever its blocking start returns.
    m_cancelled = true;
    OV_CHECK(m_editor->cancel());
    return OVErrC_ok;
}

} // namespace Omvari
