// TimesheetQt: the weekly timesheet page of the main window.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

namespace Omvari {

class Diary;
class DiaryFunctions;
class DiaryQtData;

class TimesheetQt : public OVDialogQt
{
    Q_OBJECT

public:
    TimesheetQt(
        Diary* diary, DiaryQtData* data, DiaryFunctions* functions, QWidget* parent = nullptr);
    ~TimesheetQt() override;

    // OVErrC_okCancel when the user kept unsubmitted changes open.
    int confirmChanges();
    void showCurrentWeek();
    int refreshTimesheet();
    // The resource whose sheet is shown; -1 for none.
    int userId() const;

signals:
    void idSelected(int id);
    void closed();
};

} // namespace Omvari
