// DayTypeQt: the dialog that edits a day type of a resource calendar, its name and time slots.
#pragma once

#include "AppOmvariDiary/qt/worktime/worktimedialogqt.h"

#include <memory>

namespace Omvari {

class DayType;
class Diary;
class OVLineEditQt;
class OVTreeWidgetQt;
class ResourceCalendar;

// Edits a private copy of the day type; the calendar changes only on a
// successful Ok, once no two slots overlap: a new day type is added with
// the next free id, an existing one is replaced in place and keeps its id.
// Cancel, Escape and the window frame leave the calendar as it was.  No
// database transaction is opened here: the caller stores the calendar.
class DayTypeQt : public WorkTimeDialogQt
{
    Q_OBJECT

public:
    // index: the day type's position in calendar; negative for a new one.
    DayTypeQt(Diary* diary, ResourceCalendar* calendar, int index, QWidget* parent = nullptr);
    ~DayTypeQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // The name and one row per slot, whose id is the slot's position.
    int load() override;
    // The name into the copy; when final, the overlap check and the write
    // into the calendar.  OVErrC_okCancel when slots overlap.
    int apply(bool final) override;

    // Opens the dialog modally; OVErrC_ok once it has closed.  An index
    // that names no day type of the calendar is a program fault.
    static int run(Diary* diary, ResourceCalendar* calendar, int index, QWidget* parent);

    // The working copy.
    const DayType& dayType() const;
    OVLineEditQt* nameField() const;
    OVTreeWidgetQt* timeList() const;

public slots:
    void on_nameField_textChanged(const QString& text);
    void item_activated(int id);
    void add_pressed();
    void edit_pressed();
    void delete_pressed();
    void timetypes_pressed();

protected:
    // OK's final store.
    int storeForOk() override;

private:
    void buildForm();
    int selectedId() const;
    int editSlot(int index);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
