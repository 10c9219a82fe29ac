// ResourceCalQt: the dialog that edits a resource's or the plan's default
// working-time calendar.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <functional>
#include <limits>
#include <memory>

class QComboBox;
class QTabWidget;

namespace Omvari {

class Diary;
class OVComboBoxQt;
class OVTreeWidgetQt;
class ResourceCalendar;

// Three tabs: the calendar's events, the day type of each weekday of the
// standard week, and the day types with their time slots.  Every change goes
// straight into the live calendar, taken through the owner's edit accessor
// (which stamps the owner as modified), is recorded in place (no undo
// step) and asks the plan for a recalculation with new availability.  An
// event or day type dialog works on a copy of the calendar: what it changed
// goes in when it closes, stamped then; a Cancel, or an Ok that changed
// nothing, leaves the calendar, its owner's stamp and the plan file as they
// were.
class ResourceCalQt : public OVDialogQt
{
    Q_OBJECT

public:
    // Opens on the plan's default calendar; no resource id takes this value.
    static constexpr int DefaultCalendar = std::numeric_limits<int>::min();

    // resourceId: a resource, its negated id (as the main window passes the
    // current user), or DefaultCalendar.
    ResourceCalQt(Diary* diary, int resourceId, QWidget* parent);
    ~ResourceCalQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Opens the dialog modally; OVErrC_ok whatever happened.
    static int run(Diary* diary, int resourceId, QWidget* parent);

    int load() override;

    // The resource whose calendar is shown; -1 (or no resource's id) the
    // default calendar.
    int resourceId() const;
    OVComboBoxQt* resourceCombo() const;
    QTabWidget* tabWidget() const;
    OVTreeWidgetQt* eventList() const;
    OVTreeWidgetQt* dayTypeList() const;
    // Weekday 0 Sunday .. 6 Saturday.
    OVComboBoxQt* weekdayCombo(int weekday) const;

signals:
    void trigger_recalc();

public slots:
    void close_pressed();
    void add_pressed();
    void edit_pressed();
    void delete_pressed();
    void timetypes_pressed();
    void daytype_activated(int id, int sequence);
    void event_activated(int id);
    void resource_changed(int id);
    void on_mondayCombo_currentIndexChanged(int index);
    void on_tuesdayCombo_currentIndexChanged(int index);
    void on_wednesdayCombo_currentIndexChanged(int index);
    void on_thursdayCombo_currentIndexChanged(int index);
    void on_fridayCombo_currentIndexChanged(int index);
    void on_saturdayCombo_currentIndexChanged(int index);
    void on_sundayCombo_currentIndexChanged(int index);
    void show_help();

private:
    void buildForm();
    void addButtons();
    bool showsDefault() const;
    const ResourceCalendar& shownCalendar() const;
    // The shown calendar for change; stamps its owner as modified.
    ResourceCalendar& editCalendar();
    int fillResourceCombo();
    int fillDayTypes();
    int fillEvents();
    void fillWeekdayCombo(QComboBox* combo, int weekday);
    void setWeekdayType(QComboBox* combo, int weekday);
    // The dialog of the day type or event at index, through changeOnCopy.
    int editDayType(int index);
    int editEvent(int index);
    // Runs an event or day type dialog on a copy of the shown calendar; a copy that the dialog
    // changed goes into the calendar and reloadChanged follows.  A Cancel, or an Ok that leaves
    // the calendar as it was, records nothing and stamps nothing.
    int changeOnCopy(const std::function<int(ResourceCalendar&)>& change);
    // Reloads and asks for the recalculation.
    int reloadChanged();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
