// OVSchemaEditQt: what the spec and query editors share: name and text fields, test build, external
// edit, OK and Cancel.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <string>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace Omvari {

class OVDatabase;
class OVDBObject;

// Edits one schema object that the caller has begun editing in the
// database.  Every change of name or text goes straight into the object;
// OK ends the edit as one undoable step (refused while the text does not
// build), Cancel restores the object.  The dialog closes with the object's
// id after OK and -1 after Cancel.
class OVSchemaEditQt : public OVDialogQt
{
    Q_OBJECT

public:
    // What differs between the twins.
    struct Texts
    {
        const char* dialogName; // object name and geometry key
        const char* title;
        const char* nameField; // object name of the name field
        const char* textField; // object name of the text field
        const char* buildError; // OK's message when the text does not build
        const char* caption; // the undo caption of OK
    };

    OVSchemaEditQt(OVDatabase* database, OVDBObject* object, const Texts& texts, QWidget* parent);
    ~OVSchemaEditQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // The test build: "Passed", or the error's text with the cursor moved to
    // its line.  The build's status; only a fatal one is traced.
    int build();
    int showResults();
    // Cancel, Escape and the window frame: asks after a change, then
    // restores the object and closes with -1.  During an external edit it
    // ends the editor program instead and keeps the dialog open.
    int cancelDialog() override;

    // The external edit's temporary file for this object.
    std::string tempFilePath() const;
    bool changed() const;
    const std::string& buildResults() const;
    bool externalEditRunning() const;
    QLineEdit* nameField() const;
    QTextEdit* textField() const;
    QGroupBox* buildBox() const;
    QTextEdit* resultsView() const;

public slots:
    void ok_pressed();
    void cancel_pressed();
    void build_pressed();
    void build_close_pressed();
    void edit_pressed();

protected:
    // Compiles the object's text; the line of the first error, or -1.
    virtual int runBuild(int* line) = 0;
    virtual std::string editedName() const = 0;
    virtual std::string editedText() const = 0;
    virtual void setEditedName(const std::string& name) = 0;
    virtual void setEditedText(const std::string& text) = 0;

    OVDatabase* database() const;
    int objectId() const;
    // Fills the fields from the object without marking a change.
    void fillFields();
    void nameChanged(const QString& text);
    void textChanged();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm(const Texts& texts);
    // Stores the text the user typed since it was last stored, if any: the text is read whole
    // once, when the user leaves it or a build or an external edit needs it, so that a
    // keystroke costs what it changes.
    void storeTypedText();
    int endEditing();
    int externalEdit();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
