// The schema editors' shared form, test build, external edit, OK and Cancel.
#include "LibDatabase/qt/ovschemaeditqt.h"
#include "LibDatabase/qt/ovexternaleditqt.h"
#include "LibDatabase/qt/ovupdatepauseqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovfieldtextqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace Omvari {

namespace {

// Runs the editing of one schema object: its form, the test build, the external edit and the two
// ways to end. Data reaches the object only through the virtual editedName, editedText and their
// setters, which a derived class supplies along with runBuild. Typing in the text field only sets
// a flag; storeTypedText later moves the whole text into the object, and build and externalEdit
// call it first so that they work on what the field shows. A derived class has to call fillFields
// itself and route the fields' change signals to nameChanged and textChanged.
QString qtText(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

} // namespace

// The two flags have different lives: m_changed stays set once anything was edited and decides
// whether Cancel asks, while m_textTyped is cleared at each store and only says that the field is
// ahead of the object.
struct OVSchemaEditQt::Impl
{
    std::unique_ptr<OVUpdatePauseQt> m_pause; // holds the plan window's cycle while open
    OVDatabase* m_database = nullptr; // not owned
    OVDBObject* m_object = nullptr; // in the database, which owns it
    Texts m_texts {};
    std::string m_buildResults; // the latest build result
    bool m_changed = false; // name or text changed, or edited outside
    bool m_textTyped = false; // the text field changed since its text was last stored
    OVExternalEditQt m_external; // the editor program, while it runs
    QLineEdit* nameField = nullptr;
    QTextEdit* textField = nullptr;
    QGroupBox* buildBox = nullptr;
    QTextEdit* resultsView = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* buildButton = nullptr;
    QPushButton* editButton = nullptr;
};

// The fields stay empty here. Filling them needs editedName and editedText, which are pure virtual
// and cannot reach the derived class while this base constructor is still running.
OVSchemaEditQt::OVSchemaEditQt(
    OVDatabase* database, OVDBObject* object, const Texts& texts, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_database = database;
    impl->m_pause = std::make_unique<OVUpdatePauseQt>(database);
    impl->m_object = object;
    impl->m_texts = texts;
    buildForm(texts);
    finishSetup();
}

OVSchemaEditQt::~OVSchemaEditQt() = default;

void OVSchemaEditQt::buildForm(const Texts& texts)
{
    QDialog::setObjectName(QString::fromUtf8(texts.dialogName));
    setWindowTitle(QString::fromUtf8(texts.title));
    resize(640, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* touchBox = new OVButtonBoxQt(this);
    touchBox->setObjectName(QStringLiteral("mButtonBox"));
    layout->addWidget(touchBox);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->setSpacing(4);
    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral("Name"), this);
    nameRow->addWidget(nameLabel);
    impl->nameField = new QLineEdit(this);
    impl->nameField->setObjectName(QString::fromUtf8(texts.nameField));
    pasteAsOneLine(impl->nameField);
    nameRow->addWidget(impl->nameField, 1);
    body->addLayout(nameRow);
    impl->textField = new QTextEdit(this);
    impl->textField->setObjectName(QString::fromUtf8(texts.textField));
    impl->textField->setAcceptRichText(false);
    // Without wrapping, one cursor step down is one line of the text, which build relies on when
    // it moves to the line of an error.
    impl->textField->setLineWrapMode(QTextEdit::NoWrap);
    // Lets eventFilter see the field lose focus, the moment at which typed text is stored.
    impl->textField->installEventFilter(this);
    impl->textField->setFont(QFont(QStringLiteral("Monospace")));
    body->addWidget(impl->textField, 1);

    impl->buildBox = new QGroupBox(QStringLiteral("Build Results"), this);
    impl->buildBox->setObjectName(QStringLiteral("buildBox"));
    impl->buildBox->setMaximumHeight(140);
    auto* buildRow = new QHBoxLayout(impl->buildBox);
    impl->resultsView = new QTextEdit(impl->buildBox);
    impl->resultsView->setObjectName(QStringLiteral("resultsText"));
    impl->resultsView->setReadOnly(true);
    buildRow->addWidget(impl->resultsView, 1);
    auto* closeResults = new QPushButton(impl->buildBox);
    closeResults->setObjectName(QStringLiteral("buildCloseButton"));
    closeResults->setIcon(QIcon(QStringLiteral(":/LibGui/images/32/Close.png")));
    closeResults->setMaximumSize(24, 24);
    closeResults->setToolTip(QStringLiteral("Close the build results view."));
    buildRow->addWidget(closeResults, 0, Qt::AlignBottom);
    // The results stay out of sight until build_pressed, or an OK whose build fails, shows them.
    impl->buildBox->hide();
    body->addWidget(impl->buildBox);
    layout->addLayout(body, 1);

    auto* buttons = new OVButtonBoxQt(this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    buttons->setTouchBox(touchBox);
    const auto ok = buttons->addOkCancel(
        this, &OVSchemaEditQt::ok_pressed, this, &OVSchemaEditQt::cancel_pressed);
    // The buttons are kept because externalEdit hands them, with the two fields, to the external
    // editor object.
    impl->okButton = ok.first;
    impl->buildButton = buttons->addButton("Build", "Test build the text.", OVButtonBoxQt::AtStart,
        this, &OVSchemaEditQt::build_pressed, "Ctrl+B");
    impl->editButton = buttons->addButton("External Edit", "Edit the text in your own editor.",
        OVButtonBoxQt::AtStart, this, &OVSchemaEditQt::edit_pressed, "Ctrl+Shift+E");

    connect(closeResults, &QPushButton::pressed, this, &OVSchemaEditQt::build_close_pressed);
}

std::ostream& OVSchemaEditQt::dump(std::ostream& os, int indent) const
{
    OVDump d(impl->m_texts.dialogName, os, indent);
    d.add("m_buildResults", impl->m_buildResults);
    d.add("m_changed", impl->m_changed ? 1 : 0);
    return d.base<OVDialogQt>(*this);
}

void OVSchemaEditQt::fillFields()
{
    // Setting the fields would otherwise emit their change signals and count as an edit by the
    // user. The blockers end with this function, so later typing is reported again.
    const QSignalBlocker nameBlock(impl->nameField);
    const QSignalBlocker textBlock(impl->textField);
    impl->nameField->setText(qtText(editedName()));
    setFieldText(impl->textField, editedText());
}

// Unlike the text, the name is stored at each change, so it never waits for a later store.
void OVSchemaEditQt::nameChanged(const QString& text)
{
    setEditedName(text.toStdString());
    impl->m_changed = true;
}

// While the field has focus this only sets flags: ten typed characters give ten calls here but a
// single setEditedText when the focus leaves.
void OVSchemaEditQt::textChanged()
{
    impl->m_changed = true;
    impl->m_textTyped = true;
    // A text set while the user is elsewhere is one change, stored now.
    if (!impl->textField->hasFocus())
        storeTypedText();
}

void OVSchemaEditQt::storeTypedText()
{
    if (!impl->m_textTyped)
        return;
    // Cleared before the store, so a call that arrives while setEditedText runs finds nothing left
    // to do.
    impl->m_textTyped = false;
    setEditedText(fieldText(impl->textField));
}

bool OVSchemaEditQt::eventFilter(QObject* watched, QEvent* event)
{
    // The text is stored before the field handles the event, and the event is still passed on
    // below so that the field can finish losing its focus.
    if (watched == impl->textField && event->type() == QEvent::FocusOut)
        storeTypedText();
    return OVDialogQt::eventFilter(watched, event);
}

OVDatabase* OVSchemaEditQt::database() const
{
    return impl->m_database;
}

int OVSchemaEditQt::objectId() const
{
    return impl->m_object->getId();
}

// Stores what was typed, compiles it and keeps the outcome in m_buildResults for showResults. An
// ordinary compile error is taken off the pending errors here, but its status is still returned so
// that callers can tell it from a pass.
int OVSchemaEditQt::build()
{
    storeTypedText();
    int line = -1;
    const int status = runBuild(&line);
    // A fatal error stays pending and m_buildResults keeps its previous text.
    if (isFatalError(status))
        return OV_TRACE();
    if (!isError(status)) {
        impl->m_buildResults = "Passed";
        return status;
    }
    // The message has to be read before the pop, which removes the error it comes from.
    impl->m_buildResults = pendingErrorMessage();
    OVError::instance()->popPendingError();
    QTextEdit* text = impl->textField;
    text->setFocus();
    text->moveCursor(QTextCursor::Start);
    for (int i = 1; i < line; ++i)
        text->moveCursor(QTextCursor::Down);
    return status;
}

int OVSchemaEditQt::showResults()
{
    impl->resultsView->setPlainText(qtText(impl->m_buildResults));
    return OVErrC_ok;
}

void OVSchemaEditQt::build_pressed()
{
    // A text that does not compile is a normal outcome here: its message goes into the box and the
    // slot ends with OVErrC_ok. Only a fatal status is passed on.
    OV_SLOT({
        impl->buildBox->show();
        const int status = build();
        if (isFatalError(status))
            return status;
        OV_CHECK(showResults());
        return OVErrC_ok;
    });
}

void OVSchemaEditQt::build_close_pressed()
{
    impl->buildBox->hide();
}

void OVSchemaEditQt::ok_pressed()
{
    // The external edit is still waiting to write its text into the object, so the edit must not
    // be ended under it.
    if (impl->m_external.running())
        return;
    OV_SLOT({
        OV_CHECK(endEditing());
        return OVErrC_ok;
    });
}

int OVSchemaEditQt::endEditing()
{
    const int status = build();
    if (isFatalError(status))
        return status;
    // build has already popped the error, so it is shown to the user here and OVErrC_ok is
    // returned. The dialog stays open with the cursor at the failing line.
    if (isError(status)) {
        impl->buildBox->show();
        OV_CHECK(showResults());
        showInformation("Build Error", impl->m_texts.buildError, this);
        return OVErrC_ok;
    }
    // The edit is ended before the dialog closes; if endEdit fails, closeDialog is not reached.
    OV_CHECK(impl->m_database->endEdit(objectId(), impl->m_texts.caption));
    return closeDialog(objectId(), false);
}

void OVSchemaEditQt::cancel_pressed()
{
    OV_SLOT({
        OV_CHECK(cancelDialog());
        return OVErrC_ok;
    });
}

int OVSchemaEditQt::cancelDialog()
{
    if (impl->m_external.running()) {
        // Ends the external editor; its file is not read back.
        OV_CHECK(impl->m_external.cancel());
        return OVErrC_ok;
    }
    if (impl->m_changed) {
        // The answer is compared with the whole button description, so the same string must serve
        // as the button and as the value tested. Anything but yes keeps the dialog open.
        const std::string yes = "Yes#Default#Shortcut:y";
        const std::string answer = askQuestion("Cancel Edit",
            "If you Cancel, you will lose your changes. Are you sure you want to cancel?", yes,
            "No#Escape#Shortcut:n", this);
        if (answer != yes)
            return OVErrC_ok;
    }
    // What was typed goes with the edit: the field's leaving must not store it again.
    impl->m_textTyped = false;
    // The object is put back first and the dialog closes only once that has worked.
    OV_CHECK(impl->m_database->cancelEdit(objectId()));
    return closeDialog(-1, false);
}

std::string OVSchemaEditQt::tempFilePath() const
{
    return OVExternalEditQt::tempFilePath(impl->m_database, objectId());
}

void OVSchemaEditQt::edit_pressed()
{
    // Ignores a second press while an editor is already running.
    if (impl->m_external.running())
        return;
    OV_SLOT({
        OV_CHECK(externalEdit());
        return OVErrC_ok;
    });
}

int OVSchemaEditQt::externalEdit()
{
    // The editor is given editedText, which lacks the latest typing until it is stored.
    storeTypedText();
    std::optional<std::string> edited;
    OV_CHECK(impl->m_external.edit(tempFilePath(), editedText(),
        { impl->okButton, impl->buildButton, impl->editButton, impl->nameField, impl->textField },
        edited));
    // No value means there is no text to take over, so the object, the fields and m_changed stay
    // as they are.
    if (!edited)
        return OVErrC_ok;
    setEditedText(*edited);
    fillFields();
    // fillFields blocks the change signals, so the change has to be marked by hand or Cancel would
    // drop it without asking.
    impl->m_changed = true;
    return OVErrC_ok;
}

bool OVSchemaEditQt::changed() const
{
    return impl->m_changed;
}

const std::string& OVSchemaEditQt::buildResults() const
{
    return impl->m_buildResults;
}

bool OVSchemaEditQt::externalEditRunning() const
{
    return impl->m_external.running();
}

QLineEdit* OVSchemaEditQt::nameField() const
{
    return impl->nameField;
}

QTextEdit* OVSchemaEditQt::textField() const
{
    return impl->textField;
}

QGroupBox* OVSchemaEditQt::buildBox() const
{
    return impl->buildBox;
}

QTextEdit* OVSchemaEditQt::resultsView() const
{
    return impl->resultsView;
}

} // namespace Omvari
