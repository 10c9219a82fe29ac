// OVSlotEditQt: the "Time Session" dialog that edits a session by its start, end or length.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <string>

class QLineEdit;

namespace Omvari {

class OVDateSlot;
class OVDuration;

// The three fields are read as OVSlotFieldsQt reads them: each when the
// user leaves it, a field the user has not typed worked out from the others
// (the length given by the caller is kept when a date is typed alone).  OK
// reads what is still unread and keeps what the fields then give, only when
// every field reads and they make a session with both ends, not ending
// before it starts; otherwise the dialog stays open and says why, and the
// reasons follow the fields from then on.  A field that does not read says
// why as soon as the user leaves it.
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

private:
    void initialise();
    // Why OK records nothing, one reason a line; empty when it may.
    std::string refusal() const;
    // After a field was read: the reasons shown follow the fields.
    void fieldRead();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
