// DayTypeEntryQt: the dialog that edits one time slot of a day type.
#pragma once

#include "AppOmvariDiary/qt/worktime/worktimedialogqt.h"

#include <memory>

namespace Omvari {

class DayType;
class Diary;
class OVComboBoxQt;
class OVLineEditQt;

// Works on a copy of the slot; Ok refuses a time field that names no time of
// day and a start at or after the end, and otherwise adds the copy to the
// day type, or puts it in place of the slot it was taken from, and sorts the
// day type's slots by start.  What the time fields show reads back as the
// slot's times, 24:00 as the end of the day included.  Overlaps between
// slots are the day type dialog's concern.
class DayTypeEntryQt : public WorkTimeDialogQt
{
    Q_OBJECT

public:
    // index: the slot's position in dayType; a position that names no slot
    // (such as -1) edits a new slot.
    DayTypeEntryQt(Diary* diary, DayType* dayType, int index, QWidget* parent = nullptr);
    ~DayTypeEntryQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // The fields from the working slot; the time types of the plan by name.
    int load() override;
    // The fields into the working slot; when final, the check and the write
    // into the day type.  OVErrC_okCancel when the range was refused.  A time
    // field that names no time of day (DayTypeEntry::readTimeOfDay) is a user
    // error that names the field and why; it takes the focus, keeps its text,
    // and nothing is written.
    int apply(bool final) override;

    // Opens the dialog modally; OVErrC_ok once it has closed, whichever way.
    static int run(Diary* diary, DayType* dayType, int index, QWidget* parent);

    OVLineEditQt* commentField() const;
    OVLineEditQt* startField() const;
    OVLineEditQt* endField() const;
    OVComboBoxQt* timeTypeCombo() const;

protected:
    // OK's final store.
    int storeForOk() override;

private:
    void buildForm();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
