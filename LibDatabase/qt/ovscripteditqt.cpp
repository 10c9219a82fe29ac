// The script editor: the fields of one script, its stored error, the test build, and editScript.
#include "LibDatabase/qt/ovscripteditqt.h"
#include "LibDatabase/qt/ovexternaleditqt.h"
#include "LibDatabase/qt/ovupdatepauseqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovfieldtextqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScriptEngine>
#include <QScriptSyntaxCheckResult>
#include <QVBoxLayout>

namespace Omvari {

// Edits one script on a working copy, so that the stored script changes only after OK. editScript
// makes the copy from the object or its spec, runs the dialog on it and, for a user script, puts
// the result back into the object. Inside the dialog, load fills the fields from the copy and
// ok_pressed writes them back to it; the syntax check and the external edit touch only the fields.
// A schema script uses the same form with its fields disabled and only a Close button.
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
    OVExternalEditQt m_external; // the editor program, while it runs
};

namespace {

const char* const noScript = "Could not locate the numbered script.";

// The length is passed along, so a zero byte inside the text does not cut it short.
QString qt(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string fromQt(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The label belongs to the parent widget, which deletes it.
QLabel* fieldLabel(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMargin(5);
    return label;
}

} // namespace

// The script is held by pointer and must outlive the dialog. buildForm has to run before
// setUpButtons, which uses the two button boxes and disables the fields it creates.
OVScriptEditQt::OVScriptEditQt(
    OVDatabase* database, OVDBObject* object, OVDBScript* script, bool editable, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_database = database;
    impl->m_object = object;
    impl->m_script = script;
    impl->m_editable = editable;
    // A schema script is only viewed, so the plan window's cycle is not held for it. For a user
    // script the pause lasts until the dialog is destroyed.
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
    OVDialogFrameQt shell = newDialogFrame(this, "");
    impl->mButtonBox = shell.touchBar;

    auto* frame = shell.addMainFrame(1);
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
    // Pasted text loses its formatting, as a script is plain text.
    impl->scriptField->setAcceptRichText(false);
    impl->scriptField->setToolTip(QStringLiteral("The actual text of the script."));
    inner->addWidget(impl->scriptField, 1);
    impl->errorText = new OVTextBrowserQt(frame);
    impl->errorText->setObjectName(QStringLiteral("errorText"));
    impl->errorText->setToolTip(QStringLiteral("Any errors reported about the script."));
    impl->errorText->setMaximumHeight(80);
    inner->addWidget(impl->errorText);

    impl->buttonBox = shell.addBottomBar();
}

void OVScriptEditQt::setUpButtons()
{
    OVButtonBoxQt* box = impl->buttonBox;
    box->setTouchBox(impl->mButtonBox);
    // In the read-only branch the okButton, cancelButton, buildButton and editButton pointers stay
    // null.
    if (impl->m_editable) {
        const auto okCancel = box->addOkCancel(
            this, &OVScriptEditQt::ok_pressed, this, &OVScriptEditQt::cancel_pressed);
        impl->okButton = okCancel.first;
        impl->cancelButton = okCancel.second;
        impl->buildButton = box->addButton(":/LibGui/images/32/Refresh.png",
            "Check the script for syntax errors without running it.", OVButtonBoxQt::AtStart, this,
            &OVScriptEditQt::build_pressed, "Ctrl+B");
        // With no editor named there is no button, and editButton stays null.
        if (OVExternalEditQt::editorNamed()) {
            impl->editButton = box->addEditButton(
                "Edit using the external editor.", false, this, &OVScriptEditQt::edit_pressed);
        }
    } else {
        // Close shares the Cancel path, so nothing is written to the script.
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
    setFieldText(impl->scriptField, script.getScript());
    // An empty error text stands for no error, whatever line is stored.
    if (script.getErrorText().empty()) {
        impl->errorText->hide();
        return OVErrC_ok;
    }
    // The run stores the line counted from 0; the script's author counts from 1.
    impl->errorText->setPlainText(QStringLiteral("Line %1, %2")
                                      .arg(script.getErrorLine() + 1)
                                      .arg(qt(script.getErrorText())));
    impl->errorText->show();
    return OVErrC_ok;
}

// Writes the fields into the script the dialog was given, which is editScript's copy. No syntax
// check runs here, so an unfinished script can be kept.
void OVScriptEditQt::ok_pressed()
{
    OVDBScript& script = *impl->m_script;
    script.setName(fromQt(impl->nameField->text()));
    script.setShortcut(fromQt(impl->shortcutField->text()));
    script.setScript(fieldText(impl->scriptField));
    // The stored error belongs to the text as it was before this edit, so it is dropped even if
    // the text stayed the same.
    script.clearError();
    closeDialog(OVErrC_ok, false);
}

void OVScriptEditQt::cancel_pressed()
{
    cancelDialog();
}

void OVScriptEditQt::build_pressed()
{
    // Checks what the field shows now, not the stored script. The outcome only appears in
    // errorText and is not kept with the script.
    const QScriptSyntaxCheckResult check
        = QScriptEngine::checkSyntax(qt(fieldText(impl->scriptField)));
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
    // During the external edit Cancel ends the editor program and the
    // dialog stays: the waiting edit still writes into its fields.
    if (impl->m_external.running()) {
        OV_CHECK(impl->m_external.cancel());
        // Reports success although the dialog stays open; once the editor has ended, a further
        // Cancel takes the normal path below.
        return OVErrC_ok;
    }
    return OVDialogQt::cancelDialog();
}

std::string OVScriptEditQt::tempFilePath() const
{
    // Without an object the path is formed with the id -1.
    return OVExternalEditQt::tempFilePath(
        impl->m_database, impl->m_object ? impl->m_object->getId() : -1);
}

bool OVScriptEditQt::externalEditRunning() const
{
    return impl->m_external.running();
}

void OVScriptEditQt::edit_pressed()
{
    // The slot guards itself: a second editor must not start while one runs, and a read-only
    // script is not to be edited by this way either.
    if (impl->m_external.running() || !impl->m_editable)
        return;
    OV_SLOT({
        OV_CHECK(externalEdit());
        return OVErrC_ok;
    });
}

int OVScriptEditQt::externalEdit()
{
    // The editor starts from what the field shows, so nothing typed is lost;
    // only OK writes the script.
    std::optional<std::string> edited;
    OV_CHECK(impl->m_external.edit(tempFilePath(), fieldText(impl->scriptField),
        { impl->okButton, impl->buildButton, impl->editButton, impl->nameField, impl->shortcutField,
            impl->scriptField },
        edited));
    // No value means the editor brought nothing back, and the field keeps its text. A returned
    // text goes only into the field, so Cancel can still discard it.
    if (edited)
        setFieldText(impl->scriptField, *edited);
    return OVErrC_ok;
}

// Runs the dialog for one script. For a user script a negative index means a new one, which starts
// blank and is added on OK; an index of 0 or more edits the script at that place. A schema script
// is read from the object's spec and is never written back.
int OVScriptEditQt::editScript(
    OVDatabase* database, OVDBObject* object, int index, bool userScript, QWidget* parent)
{
    // Declared before the dialog, which points to it, so it is destroyed after the dialog.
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
        // A schema script must already exist, so there is no case for a new one here.
        const OVDBScript* stored = spec->getScript(index);
        if (!stored)
            return raiseInternalError(OVErrC_NullPointer, OV_HERE, "%s", noScript);
        copy.copyFrom(*stored);
    }
    // The dialog lives until this function returns, so its update pause still holds while the
    // script is added or copied back below.
    OVScriptEditQt dialog(database, object, &copy, userScript, parent);
    const int result = execDialog(&dialog);
    if (isError(result))
        return OV_TRACE();
    // Any result other than OVErrC_ok, such as a cancel, leaves the object untouched, and so does
    // closing a schema script. The caller gets OVErrC_ok and cannot tell a cancel from a stored
    // edit.
    if (result != OVErrC_ok || !userScript)
        return OVErrC_ok;
    if (index < 0) {
        // The working copy ends with this function, so the object is given a script of its own on
        // the heap.
        OV_CHECK(object->addScript(new OVDBScript(copy)));
        return OVErrC_ok;
    }
    // Looked up again by index instead of reusing the pointer from before the dialog ran; a script
    // that is gone by now raises an error and is not written through.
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
