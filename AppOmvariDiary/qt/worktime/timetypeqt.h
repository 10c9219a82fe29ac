// TimeTypeQt: the dialog that names a new or an existing time type of the plan.
#pragma once

#include "AppOmvariDiary/qt/worktime/worktimedialogqt.h"

#include <memory>

namespace Omvari {

class Diary;
class OVLineEditQt;
class TimeType;

// Works on the plan's own time type, which is in edit (locked, with a
// backup) while the dialog is open: Ok ends the edit as the change "Edit
// Time Type"; Cancel, Escape and the window frame cancel it, which takes a
// type created for the dialog out of the plan again.
class TimeTypeQt : public WorkTimeDialogQt
{
    Q_OBJECT

public:
    TimeTypeQt(Diary* diary, TimeType* timeType, QWidget* parent = nullptr);
    ~TimeTypeQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int load() override;
    int cancelDialog() override;

    // Names the time type timeTypeId, or a new one for an id below 0 (added
    // to the plan as "Create Time Type" before the dialog opens).  An id that
    // names no time type is the user's error and opens nothing.  OVErrC_ok
    // once the dialog has closed, whichever way.
    static int run(Diary* diary, int timeTypeId, QWidget* parent);

    OVLineEditQt* timeTypeField() const;

protected:
    // OK's final store.
    int storeForOk() override;

private:
    void buildForm();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
