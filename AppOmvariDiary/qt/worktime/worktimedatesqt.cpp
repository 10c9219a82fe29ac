// The working-time dialogs' date fields and their day picker.
#include "AppOmvariDiary/qt/worktime/worktimedatesqt.h"

#include "AppOmvariDiary/qt/editor/datefieldqt.h"
#include "LibCore/error/overror.h"
#include "LibGui/qt/kernel/ovslotrule.h"

namespace Omvari {

// Each browse slot gives chooseDayFor the field of its date, with this dialog and the slot that
// takes the picked day. The derived dialog supplies both fields and both answer slots.
WorkTimeDatesQt::WorkTimeDatesQt(QWidget* parent)
    : WorkTimeDialogQt(parent)
{
}

WorkTimeDatesQt::~WorkTimeDatesQt() = default;

void WorkTimeDatesQt::browse_start()
{
    OV_SLOT({ return chooseDayFor(startField(), this, SLOT(start_chosen(QString)), this); });
}

void WorkTimeDatesQt::browse_end()
{
    OV_SLOT({ return chooseDayFor(endField(), this, SLOT(end_chosen(QString)), this); });
}

} // namespace Omvari
