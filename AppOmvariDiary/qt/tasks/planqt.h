// PlanQt: the "Time Session" dialog that books planned time for a queue of tasks and appointments.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace Omvari {

class Diary;
class DiaryEntry;
class OVDate;
class OVDateSlot;
class OVDuration;

// One entry at a time: the user types a slot (start, end and length, each
// field read when the user leaves it, a field not typed worked out from the
// others as OVSlotFieldsQt does), or picks one of the free slots of the
// coming year, and OK books it under the caller's user until the entry
// counts as planned; then the next entry comes up.  Automatic books all that
// is left of this entry and of every entry still queued.  Every booking goes
// straight into the entry's planned times; closing the dialog takes none of
// them back.  OK books only what the fields show: a typed text that is no
// value is refused with its reason, and a slot over another booking of the
// resource is first shown cut back to its first free piece (one with no free
// piece is refused).  A length typed with neither date is kept and refused
// until a date says when it lies.
class PlanQt : public OVDialogQt
{
    Q_OBJECT

public:
    // Where the time still to plan comes from: the last recalculation, or
    // the entered values of an entry being edited, whose changes no
    // recalculation takes over before the edit ends.
    enum class Reckoning { Calculated, Entered };

    PlanQt(Diary* diary, const std::vector<int>& entryIds, int userId, const OVDate& rangeDate,
        QWidget* parent = nullptr, Reckoning reckoning = Reckoning::Calculated);
    ~PlanQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int load() override;

    // Opens the dialog for the entries (modal on the desktop).  An empty
    // queue opens nothing and answers OVErrC_okCancel; an id that names no
    // entry, or a failure to open, answers its failure.  OVErrC_ok however
    // the dialog closed.
    static int run(Diary* diary, std::vector<int> entryIds, int userId, OVDate rangeDate,
        QWidget* parent, Reckoning reckoning = Reckoning::Calculated);

    // The entry now being planned; null when the queue named none.
    DiaryEntry* entry() const;
    QLineEdit* startField() const;
    QLineEdit* endField() const;
    QLineEdit* durationField() const;
    QTreeWidget* freeTimeList() const;
    QCheckBox* ignoreCheckbox() const;
    QLabel* planLabel() const;
    // Why the fields give nothing to book, under the fields; hidden while they do.
    QLabel* reasonLabel() const;

public slots:
    void ok_pressed();
    void cancel_pressed();
    void automatic_pressed();
    void on_ignoreCheckbox_clicked(bool state);
    void on_freeTimeList_itemSelectionChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildForm();
    void initDialog();
    // Takes the next queued entry and shows the time it has still to plan;
    // OVErrC_okFinished when none is left.
    int nextEntry();
    // The free slots of the coming year for the entry; select picks the
    // first that starts at or after the last booking.
    int fillFreeTime(bool select);
    // The first piece of slot free of the resource's bookings; the slot's
    // start twice when none of it is free.
    OVDateSlot freePart(const OVDateSlot& slot) const;
    // Why OK books nothing from the fields; empty when they give a slot to
    // book, or none at all.
    std::string bookingRefusal() const;
    // After a field was read: its reason, or the refusal of OK, follows it.
    void fieldRead();
    // The current entry's time still to plan as of date, by the dialog's reckoning.
    OVDuration timeToPlan(const OVDate& date) const;
    int book();
    int automatic();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
