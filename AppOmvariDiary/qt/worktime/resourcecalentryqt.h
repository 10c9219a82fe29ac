// ResourceCalEntryQt: the dialog that edits one dated exception (an event) of a resource calendar.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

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
class ResourceCalEntryQt : public OVDialogQt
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
    // date that does not read, or an empty start, is a user error naming the
    // field, and nothing is written.
    int apply(bool final) override;

    OVLineEditQt* startField() const;
    OVLineEditQt* endField() const;
    OVLineEditQt* commentField() const;
    OVComboBoxQt* dayTypeCombo() const;
    OVTreeWidgetQt* applicableList() const;

public slots:
    void ok_pressed();
    void cancel_pressed();
    void browse_start();
    void browse_end();
    // The picker's answers.
    void start_chosen(const QString& text);
    void end_chosen(const QString& text);

private:
    void buildForm();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
