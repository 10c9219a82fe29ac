// ResourceCalEntryQt: the dialog that edits one dated exception (an event) of a resource calendar.
#pragma once

#include "AppOmvariDiary/qt/worktime/worktimedatesqt.h"

#include <memory>

class QString;

namespace Omvari {

class Diary;
class OVComboBoxQt;
class OVLineEditQt;
class OVTreeWidgetQt;
class ResourceCalendar;

// Works on a private copy of the event; only OK writes it into the calendar
// (appended for a new event, replaced in place for index k), and Cancel or
// the window frame write nothing.  The caller re-sorts and recalculates.
class ResourceCalEntryQt : public WorkTimeDatesQt
{
    Q_OBJECT

public:
    // index: the event's position in calendar, -1 for a new event.
    ResourceCalEntryQt(Diary* diary, ResourceCalendar* calendar, int index, QWidget* parent);
    ~ResourceCalEntryQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Opens the dialog modally; OVErrC_ok whatever the user chose.
    static int run(Diary* diary, ResourceCalendar* calendar, int index, QWidget* parent);

    int load() override;
    // Reads the widgets into the copy and, when final, into the calendar.  A
    // date field whose text the user did not change gives the date it was
    // filled with; a changed one that does not read exactly, or an empty
    // start, is a user error naming the field, and nothing is written.
    int apply(bool final) override;

    OVLineEditQt* startField() const override;
    OVLineEditQt* endField() const override;
    OVLineEditQt* commentField() const;
    OVComboBoxQt* dayTypeCombo() const;
    OVTreeWidgetQt* applicableList() const;

public slots:
    void start_chosen(const QString& text) override;
    void end_chosen(const QString& text) override;

protected:
    // OK's final store.
    int storeForOk() override;

private:
    void buildForm();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
