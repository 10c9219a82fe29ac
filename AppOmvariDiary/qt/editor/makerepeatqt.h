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
// It opens on the entry's own rules: their unit, count and work days where
// the dialog composes such rules, else no unit and the rules named in the
// title.  Until the user changes a choice OK keeps them as they are.  A
// count that is no whole number of 1 or more is refused: OK stays open on
// the field, saying why.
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
    // Shows the entry's own rules where it has any: their unit, count and work days where
    // they are of the forms the dialog composes, else no unit.
    void openOnOwnRule();
    // Shows why the count is refused, hidden when it reads or the own rules are kept; focus
    // moves to the field of a refused count.  True when it is refused.
    bool isRefused(bool focus);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
