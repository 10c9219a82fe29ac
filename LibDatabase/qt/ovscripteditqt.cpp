// The script editor: the fields of one script, its stored error, the test build, and editScript.
#include "LibDatabase/qt/ovscripteditqt.h"
#include "LibDatabase/qt/ovupdatepauseqt.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/help/ovhelp.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/ovdatabase.h"
#include "LibDatabase/db/ovdbobject.h"
#include "LibDatabase/db/ovdbscript.h"
#include "LibDatabase/db/ovobjectspec.h"
#include "LibGui/qt/ovbuttonboxqt.h"
#include "LibGui/qt/ovlineeditqt.h"
#include "LibGui/qt/ovtextbrowserqt.h"
#include "LibGui/qt/ovtexteditqt.h"
#include "LibGui/qt/ovwidgetmgrqt.h"
#include "LibProcess/process/ovprocess.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScriptEngine>
#include <QScriptSyntaxCheckResult>
#include <QVBoxLayout>

#include <cstdio>

namespace Omvari {

struct OVScriptEditQt::Impl
{
    std::unique_ptr<OVUpdatePauseQt> m_pause; // holds the plan window's cycle while open
    OVDatabase* m_database = nullptr; // of the edited object; not owned
    OVDBObject* m_object = nullptr; // whose script is edited; not owned
    OVDBScript* m_script = nullptr; // read by load, written by OK; not owned
    bool m_editable = false; // a user script; a schema script is read-only
    OVButtonBoxQt* mButtonBox = nullptr; // the touch bar
    OVLineEditQt* nameField = nullptr;
    OVLineEditQt* shortcutField = nullptr;
    OVTextEditQt* scriptField = nullptr;
    OVTextBrowserQt* errorText = nullptr; // the stored or the test build's error
    OVButtonBoxQt* buttonBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* buildButton = nullptr;
    QPushButton* editButton = nullptr; // only with an external editor named
    OVProcess* m_editor = nullptr; // the running external editor; on edit_pressed's stack
};

namespace {

const char* const noScript = "Could not locate the numbered script.";

QString qt(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string fromQt(const QString& text)
{
    return text.toUtf8().toStdString();
}

QLabel* fieldLabel(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMargin(5);
    return label;
}

OVButtonBoxQt* bar(QWidget* parent, const char* name)
{
    auto* box = new OVButtonBoxQt(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFrameShape(QFrame::StyledPanel);
    box->setFrameShadow(QFrame::Raised);
    return box;
}

} // namespace

OVScriptEditQt::OVScriptEditQt(
    OVDatabase* database, OVDBObject* object, OVDBScript* script, bool editable, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_database = database;
    impl->m_object = object;
    impl->m_script = script;
    impl->m_editable = editable;
    if (editable)
        impl->m_pause = std::make_unique<OVUpdatePauseQt>(database);
    buildForm();
    setUpButtons();
}

OVScriptEditQt::~OVScriptEditQt() = default;

void OVScriptEditQt::buildForm()
{
    setObjectName(QStringLiteral("OVScriptEditQt"));
    setWindowTitle(QStringLiteral("Script Edit"));
    resize(593, 634);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    impl->mButtonBox = bar(this, "mButtonBox");
    outer->addWidget(impl->mButtonBox);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("mainFrame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame, 1);
    auto* inner = new QVBoxLayout(frame);
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(5, 5, 5, 5);
    row->addWidget(fieldLabel(frame, "nameLabel", "Name"));
    impl->nameField = new OVLineEditQt(frame);
    impl->nameField->setObjectName(QStringLiteral("nameField"));
    impl->nameField->setToolTip(QStringLiteral("The name of the script."));
    row->addWidget(impl->nameField);
    row->addWidget(fieldLabel(frame, "shortcutLabel", "Shortcut"));
    impl->shortcutField = new OVLineEditQt(frame);
    impl->shortcutField->setObjectName(QStringLiteral("shortcutField"));
    impl->shortcutField->setMaximumWidth(60);
    impl->shortcutField->setMaxLength(10);
    impl->shortcutField->setToolTip(QStringLiteral("The shortcut to use for the script."));
    row->addWidget(impl->shortcutField);
    inner->addLayout(row);
    impl->scriptField = new OVTextEditQt(frame);
    impl->scriptField->setObjectName(QStringLiteral("scriptField"));
    impl->scriptField->setAcceptRichText(false);
    impl->scriptField->setToolTip(QStringLiteral("The actual text of the script."));
    inner->addWidget(impl->scriptField, 1);
    impl->errorText = new OVTextBrowserQt(frame);
    impl->errorText->setObjectName(QStringLiteral("errorText"));
    impl->errorText->setToolTip(QStringLiteral("Any errors reported about the script."));
    impl->errorText->setMaximumHeight(80);
    inner->addWidget(impl->errorText);

    impl->buttonBox = bar(this, "buttonBox");
    outer->addWidget(impl->buttonBox);
}

void OVScriptEditQt::setUpButtons()
{
    OVButtonBoxQt* box = impl->buttonBox;
    box->setTouchBox(impl->mButtonBox);
    if (impl->m_editable) {
        box->addOkCancel(this, &OVScriptEditQt::ok_pressed, this, &OVScriptEditQt::cancel_pressed);
        box->addButton(":/LibGui/images/32/Refresh.png",
            "Check the script for syntax errors without running it.", true, false, this,
            &OVScriptEditQt::build_pressed, "Ctrl+B");
    } else {
        box->addCloseButton(this, &OVScriptEditQt::cancel_pressed, "Close this window.", true);
        impl->nameField->setEnabled(false);
        impl->shortcutField->setEnabled(false);
        impl->scriptField->setEnabled(false);
    }
    box->addHelpButton(this, "script.html", "This dialog lets edit a Javascript script.");
}

OVLineEditQt* OVScriptEditQt::nameField() const
{
    return impl->nameField;
}
OVLineEditQt* OVScriptEditQt::shortcutField() const
{
    return impl->shortcutField;
}
OVTextEditQt* OVScriptEditQt::scriptField() const
{
    return impl->scriptField;
}
OVTextBrowserQt* OVScriptEditQt::errorText() const
{
    return impl->errorText;
}
OVButtonBoxQt* OVScriptEditQt::buttonBox() const
{
    return impl->buttonBox;
}

int OVScriptEditQt::load()
{
    const OVDBScript& script = *impl->m_script;
    impl->nameField->setText(qt(script.getName()));
    impl->shortcutField->setText(qt(script.getShortcut()));
    impl->scriptField->setPlainText(qt(script.getScript()));
    if (script.getErrorText().empty()) {
        impl->errorText->hide();
        return OVErrC_ok;
    }
    impl->errorText->setPlainText(
        QStringLiteral("Line %1, %2").arg(script.getErrorLine()).arg(qt(script.getErrorText())));
    impl->errorText->show();
    return OVErrC_ok;
}

void OVScriptEditQt::ok_pressed()
{
    OVDBScript& script = *impl->m_script;
    script.setName(fromQt(impl->nameField->text()));
    script.setShortcut(fromQt(impl->shortcutField->text()));
    script.setScript(fromQt(impl->scriptField->toPlainText()));
    script.clearError();
    closeDialog(OVErrC_ok, false);
}

void OVScriptEditQt::cancel_pressed()
{
    cancelDialog();
}

void OVScriptEditQt::build_pressed()
{
    const QScriptSyntaxCheckResult check
        = QScriptEngine::checkSyntax(impl->scriptField->toPlainText());
    if (check.errorLineNumber() < 0) {
        impl->errorText->hide();
        return;
    }
    // This engine's check can name the line of an error without a message;
    // an empty box would read as no error at all.
    const QString message = check.errorMessage().isEmpty()
        ? QStringLiteral("Line %1, syntax error.").arg(check.errorLineNumber())
        : check.errorMessage();
    impl->errorText->setPlainText(message);
    impl->errorText->show();
}

int OVScriptEditQt::cancelDialog()
{
    if (impl->m_editor)
        return OVErrC_ok;
    return OVDialogQt::cancelDialog();
}

std::string OVScriptEditQt::tempFilePath() const
{
    const std::string file = impl->m_database ? impl->m_database->getCompleteFile() : "";
    const int id = impl->m_object ? impl->m_object->getId() : -1;
    return joinPath(
        OVApplication::cacheLocation(), fileNamePart(file) + ".editSpec." + intToText(id, ""));
}

bool OVScriptEditQt::externalEditRunning() const
{
    return impl->m_editor != nullptr;
}

void OVScriptEditQt::edit_pressed()
{
    if (impl->m_editor || !impl->m_editable)
        return;
    OV_SLOT({
        OV_CHECK(externalEdit());
        return OVErrC_ok;
    });
}

int OVScriptEditQt::externalEdit()
{
    std::string program = OVParam::instance()->value(OVHelpEditorParam);
    if (program.empty())
        return OVErrC_ok;
    const std::string path = tempFilePath();
    QDir().mkpath(qt(directoryPart(path)));
    // The editor starts from what the field shows, so nothing typed is lost;
    // only OK writes the script.
    const QByteArray text = impl->scriptField->toPlainText().toUtf8();
    QFile out(qt(path));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size()
        || !out.flush()) {
        out.close();
        deleteFile(path, false);
        return raiseUserError(
            OVErrC_FileCreate, OV_HERE, "Could not create the file %s", path.c_str());
    }
    out.close();

    std::vector<std::string> arguments;
    takeFirstArgument(program, program, arguments);
    arguments.push_back(path);
    OVProcess editor;
    impl->m_editor = &editor;
    setEditing(true);
    // The window stays live meanwhile: repaints and timers go on.
    const int started = editor.start(program, arguments, 2, false);
    setEditing(false);
    impl->m_editor = nullptr;
    if (isError(started)) {
        deleteFile(path, false);
        return OV_TRACE();
    }
    QFile in(qt(path));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        deleteFile(path, false);
        return raiseUserError(OVErrC_FileRead, OV_HERE, "Could not read the file %s", path.c_str());
    }
    std::string edited;
    while (!in.atEnd()) {
        QByteArray line = in.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        edited += line.toStdString() + "\n";
    }
    in.close();
    deleteFile(path, false);
    impl->scriptField->setPlainText(qt(edited));
    return OVErrC_ok;
}

void OVScriptEditQt::setEditing(bool running)
{
    for (QPushButton* button :
        { impl->okButton, impl->cancelButton, impl->buildButton, impl->editButton }) {
        if (button)
            button->setEnabled(!running);
    }
    impl->nameField->setReadOnly(running);
    impl->shortcutField->setReadOnly(running);
    impl->scriptField->setReadOnly(running);
}

int OVScriptEditQt::editScript(
    OVDatabase* database, OVDBObject* object, int index, bool userScript, QWidget* parent)
{
    OVDBScript copy;
    if (userScript) {
        if (index >= 0) {
            const OVDBScript* stored = object->getScript(index);
            if (!stored)
                return raiseInternalError(OVErrC_NullPointer, OV_HERE, "%s", noScript);
            copy.copyFrom(*stored);
        }
    } else {
        const OVObjectSpec* spec = database->getObjectSpec(object->getSpecId());
        if (!spec) {
            return raiseInternalError(
                OVErrC_NullPointer, OV_HERE, "%s", "Could not locate the object spec.");
        }
        const OVDBScript* stored = spec->getScript(index);
        if (!stored)
            return raiseInternalError(OVErrC_NullPointer, OV_HERE, "%s", noScript);
        copy.copyFrom(*stored);
    }
    OVScriptEditQt dialog(database, object, &copy, userScript, parent);
    const int result = execDialog(&dialog);
    if (isError(result))
        return OV_TRACE();
    if (result != OVErrC_ok || !userScript)
        return OVErrC_ok;
    if (index < 0) {
        OV_CHECK(object->addScript(new OVDBScript(copy)));
        return OVErrC_ok;
    }
    OVDBScript* stored = object->getScript(index);
    if (!stored)
        return raiseInternalError(OVErrC_NullPointer, OV_HERE, "%s", noScript);
    stored->copyFrom(copy);
    return OVErrC_ok;
}

std::ostream& OVScriptEditQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVScriptEditQt", os, indent);
    return d.base<OVDialogQt>(*this);
}

} // namespace Omvari
