// The working-time dialogs' shared look and the ends of OK and Cancel.
#include "AppOmvariDiary/qt/worktime/worktimedialogqt.h"

#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"
#include "LibGui/qt/kernel/ovslotrule.h"

#include <QIcon>
#include <QString>

namespace Omvari {

// Carries OK and Cancel for the dialogs derived from it: the subclass stores its fields in
// storeForOk(), and the status it answers decides whether the dialog closes.
WorkTimeDialogQt::WorkTimeDialogQt(QWidget* parent)
    : OVDialogQt(parent)
{
}

WorkTimeDialogQt::~WorkTimeDialogQt() = default;

void WorkTimeDialogQt::ok_pressed()
{
    // The called-off case returns before closeDialog is reached, so it counts as success but
    // leaves the dialog open; any other status must pass the check first.
    OV_SLOT({
        const int status = storeForOk();
        if (status == OVErrC_okCancel)
            return OVErrC_ok;
        OV_CHECK(status);
        return closeDialog(OVErrC_ok, false);
    });
}

void WorkTimeDialogQt::cancel_pressed()
{
    OV_SLOT({ return cancelDialog(); });
}

void setWorkTimeLook(QWidget* dialog, const char* name, const QString& title, const char* icon,
    int width, int height)
{
    dialog->setObjectName(QString::fromUtf8(name));
    dialog->setWindowTitle(title);
    dialog->setWindowIcon(QIcon(QString::fromUtf8(icon)));
    dialog->resize(width, height);
}

} // namespace Omvari
