// OVScriptEditQt: the dialog that edits one script's name, shortcut and text, with a test build.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <string>

namespace Omvari {

class OVButtonBoxQt;
class OVDatabase;
class OVDBObject;
class OVDBScript;
class OVLineEditQt;
class OVTextBrowserQt;
class OVTextEditQt;

// Editable for a user script (Ok, Cancel, test build), read-only for a
// script of the schema (Close only).  OK writes the fields into the held
// script and clears its stored error; Cancel writes nothing.
class OVScriptEditQt : public OVDialogQt
{
    Q_OBJECT

public:
    // Nothing is owned; the script is read when the dialog runs its load step.
    OVScriptEditQt(OVDatabase* database, OVDBObject* object, OVDBScript* script, bool editable,
        QWidget* parent = nullptr);
    ~OVScriptEditQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int load() override;
    // While the external editor runs, Cancel ends the program and the dialog
    // stays open: its end would pull the text's destination from under the
    // waiting edit.
    int cancelDialog() override;

    // Edits a copy of the object's script at index (a new one for a negative
    // index), or views its entry type's script read-only, and writes the
    // copy back after OK.  OVErrC_ok after OK and after Cancel alike.
    static int editScript(
        OVDatabase* database, OVDBObject* object, int index, bool userScript, QWidget* parent);

    OVLineEditQt* nameField() const;
    OVLineEditQt* shortcutField() const;
    OVTextEditQt* scriptField() const;
    OVTextBrowserQt* errorText() const;
    OVButtonBoxQt* buttonBox() const;
    // The external edit's temporary file for the edited object.
    std::string tempFilePath() const;
    bool externalEditRunning() const;

public slots:
    void ok_pressed();
    void cancel_pressed();
    void build_pressed();
    void edit_pressed();

private:
    void buildForm();
    void setUpButtons();
    int externalEdit();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
