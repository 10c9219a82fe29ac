// WorkTimeDialogQt: what the dialogs of working time share: their look and the ends of OK and
// Cancel.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

class QString;

namespace Omvari {

// OK stores the fields for good and closes the dialog; a store that the
// user called off keeps it open.  Cancel runs cancelDialog(), as Escape and
// the window frame do.
class WorkTimeDialogQt : public OVDialogQt
{
    Q_OBJECT

public:
    explicit WorkTimeDialogQt(QWidget* parent);
    ~WorkTimeDialogQt() override;

public slots:
    void ok_pressed();
    void cancel_pressed();

protected:
    // Stores the fields for good: a status, OVErrC_okCancel when the user
    // called the store off.
    virtual int storeForOk() = 0;
};

// A working-time dialog's object name, title, picture and first size.
void setWorkTimeLook(QWidget* dialog, const char* name, const QString& title, const char* icon,
    int width, int height);

} // namespace Omvari
