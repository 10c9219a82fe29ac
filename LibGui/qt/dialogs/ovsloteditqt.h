// OVSlotEditQt: the "Time Session" dialog that edits a session by its start, end or length.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <string>

class QLineEdit;

namespace Omvari {

class OVDateSlot;
class OVDuration;

// Any two of the three fields decide the third while the user types; which
// value is kept depends on the fields typed in before.  The field being
// typed in is never rewritten.  OK keeps what the fields describe, and only
// when every field reads as a value and they make a session with both ends,
// not ending before it starts; otherwise the dialog stays open and says why.
class OVSlotEditQt : public OVDialogQt
{
    Q_OBJECT

public:
    OVSlotEditQt(const OVDateSlot& slot, const OVDuration& duration, QWidget* parent = nullptr);
    ~OVSlotEditQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int load() override;

    // Edits *slot, creating one when it is null; the edit is kept only after
    // OK, and a slot created here goes to the caller then.  OVErrC_ok.
    static int editSlot(OVDateSlot** slot, QWidget* parent, const OVDuration& duration);

    OVDateSlot slot() const;
    QLineEdit* startField() const;
    QLineEdit* endField() const;
    QLineEdit* durationField() const;

public slots:
    void ok_pressed();
    void cancel_pressed();
    void on_startField_textEdited(const QString& text);
    void on_endField_textEdited(const QString& text);
    void on_durationField_textEdited(const QString& text);

private:
    void initialise();
    void track(QLineEdit* field);
    // The length the duration field reads as; zero for no number.
    OVDuration typedLength() const;
    // Why OK records nothing, one reason a line; empty when it may.
    std::string refusal() const;
    void showRefusal(const std::string& reasons);
    // Reloads the other fields, ending the slot by the slot rule.
    void reload();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
