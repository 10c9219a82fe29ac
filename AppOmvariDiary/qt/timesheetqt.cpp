// TimesheetQt: the weekly timesheet page of the main window.
#include "AppOmvariDiary/qt/timesheetqt.h"

#include "LibCore/error/overror.h"

namespace Omvari {

TimesheetQt::TimesheetQt(Diary*, DiaryQtData*, DiaryFunctions*, QWidget* parent)
    : OVDialogQt(parent)
{
}

TimesheetQt::~TimesheetQt() = default;

int TimesheetQt::confirmChanges()
{
    return OVErrC_ok;
}

void TimesheetQt::showCurrentWeek() { }

int TimesheetQt::refreshTimesheet()
{
    return OVErrC_ok;
}

int TimesheetQt::userId() const
{
    return -1;
}

} // namespace Omvari
