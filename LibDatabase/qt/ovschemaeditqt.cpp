// The schema editors' shared form, test build, external edit, OK and Cancel.
#include "LibDatabase/qt/ovschemaeditqt.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/help/ovhelp.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/ovdatabase.h"
#include "LibDatabase/db/ovdbobject.h"
#include "LibGui/qt/ovbuttonboxqt.h"
#include "LibGui/qt/ovmessageboxqt.h"
#include "LibGui/qt/ovslotrule.h"
#include "LibProcess/process/ovprocess.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextStream>
#include <QVBoxLayout>

#include <cstdio>

namespace Omvari {

namespace {

QString qtText(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

} // namespace

struct OVSchemaEditQt::Impl
{
    OVDatabase* m_database = nullptr; // not owned
    OVDBObject* m_object = nullptr; // in the database, which owns it
    Texts m_texts {};
    std::string m_buildResults; // the latest build result
    bool m_changed = false; // name or text changed, or edited outside
    OVProcess* m_editor = nullptr; // the running external editor; on edit_pressed's stack
    bool m_editCancelled = false; // Cancel ended the external editor
    QLineEdit* nameField = nullptr;
    QTextEdit* textField = nullptr;
    QGroupBox* buildBox = nullptr;
    QTextEdit* resultsView = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* buildButton = nullptr;
    QPushButton* editButton = nullptr;
};

OVSchemaEditQt::OVSchemaEditQt(
    OVDatabase* database, OVDBObject* object, const Texts& texts, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_database = database;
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
    nameRow->addWidget(impl->nameField, 1);
    body->addLayout(nameRow);
    impl->textField = new QTextEdit(this);
    impl->textField->setObjectName(QString::fromUtf8(texts.textField));
    impl->textField->setAcceptRichText(false);
    impl->textField->setLineWrapMode(QTextEdit::NoWrap);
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
    impl->buildBox->hide();
    body->addWidget(impl->buildBox);
    layout->addLayout(body, 1);

    auto* buttons = new OVButtonBoxQt(this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    buttons->setTouchBox(touchBox);
    const auto ok = buttons->addOkCancel(
        this, &OVSchemaEditQt::ok_pressed, this, &OVSchemaEditQt::cancel_pressed);
    impl->okButton = ok.first;
    impl->buildButton = buttons->addButton("Build", "Test build the text.", true, false, this,
        &OVSchemaEditQt::build_pressed, "Ctrl+B");
    impl->editButton = buttons->addButton("External Edit", "Edit the text in your own editor.",
        true, false, this, &OVSchemaEditQt::edit_pressed, "Ctrl+Shift+E");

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
    const QSignalBlocker nameBlock(impl->nameField);
    const QSignalBlocker textBlock(impl->textField);
    impl->nameField->setText(qtText(editedName()));
    impl->textField->setPlainText(qtText(editedText()));
}

void OVSchemaEditQt::nameChanged(const QString& text)
{
    setEditedName(text.toStdString());
    impl->m_changed = true;
}

void OVSchemaEditQt::textChanged()
{
    setEditedText(impl->textField->toPlainText().toStdString());
    impl->m_changed = true;
}

OVDatabase* OVSchemaEditQt::database() const
{
    return impl->m_database;
}

int OVSchemaEditQt::objectId() const
{
    return impl->m_object->getId();
}

int OVSchemaEditQt::build()
{
    int line = -1;
    const int status = runBuild(&line);
    if (isFatalError(status))
        return OV_TRACE();
    if (!isError(status)) {
        impl->m_buildResults = "Passed";
        return status;
    }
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
    if (impl->m_editor)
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
    if (isError(status)) {
        impl->buildBox->show();
        OV_CHECK(showResults());
        showInformation("Build Error", impl->m_texts.buildError, this);
        return OVErrC_ok;
    }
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
    if (impl->m_editor) {
        // Ends the external editor; its file is not read back.
        impl->m_editCancelled = true;
        OV_CHECK(impl->m_editor->cancel());
        return OVErrC_ok;
    }
    if (impl->m_changed) {
        const std::string yes = "Yes#Default#Shortcut:y";
        const std::string answer = askQuestion("Cancel Edit",
            "If you Cancel, you will lose your changes. Are you sure you want to cancel?", yes,
            "No#Escape#Shortcut:n", this);
        if (answer != yes)
            return OVErrC_ok;
    }
    OV_CHECK(impl->m_database->cancelEdit(objectId()));
    return closeDialog(-1, false);
}

std::string OVSchemaEditQt::tempFilePath() const
{
    const std::string name = fileNamePart(impl->m_database->getCompleteFile()) + ".editSpec."
        + intToText(objectId(), "");
    return joinPath(OVApplication::cacheLocation(), name);
}

void OVSchemaEditQt::edit_pressed()
{
    if (impl->m_editor)
        return;
    OV_SLOT({
        OV_CHECK(externalEdit());
        return OVErrC_ok;
    });
}

int OVSchemaEditQt::externalEdit()
{
    std::string program = OVParam::instance()->value(OVHelpEditorParam);
    if (program.empty())
        return OVErrC_ok;
    const std::string path = tempFilePath();
    QDir().mkpath(qtText(directoryPart(path)));
    QFile out(qtText(path));
    const QByteArray text = QByteArray::fromStdString(editedText());
    // A file that was not written whole must not be edited and read back:
    // it could hold an older edit.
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
    impl->m_editCancelled = false;
    setButtonsEnabled(false);
    // The window stays live meanwhile: repaints, timers and Cancel go on.
    const int started = editor.start(program, arguments, 2, false);
    setButtonsEnabled(true);
    impl->m_editor = nullptr;
    if (isError(started)) {
        deleteFile(path, false);
        return OV_TRACE();
    }
    if (impl->m_editCancelled) {
        deleteFile(path, false);
        return OVErrC_ok;
    }

    QFile in(qtText(path));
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
    setEditedText(edited);
    deleteFile(path, false);
    fillFields();
    impl->m_changed = true;
    return OVErrC_ok;
}

void OVSchemaEditQt::setButtonsEnabled(bool on)
{
    for (QPushButton* button : { impl->okButton, impl->buildButton, impl->editButton })
        button->setEnabled(on);
    impl->nameField->setReadOnly(!on);
    impl->textField->setReadOnly(!on);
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
    return impl->m_editor != nullptr;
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
