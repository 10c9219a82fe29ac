// MakeRepeatQt: the dialog that turns a task or appointment into a repeating one.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace Omvari {

class Diary;
class DiaryEntry;

// From a unit, a count and an optional work-day restriction the dialog
// builds the entry's start and due repeat expressions, which step from one
// occurrence to the next, and a readable description of the rule.  OK
// writes the flag and both expressions into the entry, inside the edit the
// caller has begun; Cancel, Escape and the window frame leave it untouched.
class MakeRepeatQt : public OVDialogQt
{
    Q_OBJECT

public:
    MakeRepeatQt(Diary* diary, DiaryEntry* entry, QWidget* parent = nullptr);
    ~MakeRepeatQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Builds the expressions and the description; write stores them.
    int apply(bool write) override;
    int load() override;

    // Runs the dialog modally; OVErrC_ok however it closed.
    static int run(Diary* diary, DiaryEntry* entry, QWidget* parent);

    const std::string& description() const;
    QLineEdit* repeatField() const;
    QComboBox* repeatCombo() const;
    QCheckBox* workCheckBox() const;
    QComboBox* timeCombo() const;

public slots:
    void ok_pressed();
    void cancel_pressed();
    void form_changed();

private:
    void buildForm();
    void initDialog();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
