// PostponeQt: the "Postpone" dialog that asks for a new start and due of the selected entries.
#pragma once

#include "AppOmvariDiary/diary/entry/itemdatemove.h"
#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <string>

class QAbstractButton;
class QLineEdit;

namespace Omvari {

class Diary;
class DiaryEntry;
class OVIdList;

// The dialog changes nothing itself: it hands the caller where each date goes
// (ItemDateMove), which the postpone action applies to each entry's present
// date.  A date the dialog knows as a value (the entry's own, after quick
// adjustments, picked with the browse button) goes back as that date, so a
// date held at a code no longer offered moves or stays as it is; a typed text
// goes back as typed; without an entry the adjustments go back as an offset.
// The quick adjustments add up from the dates as they were when adjusting
// began and are placed in one move of the date library
// (OVWallClock::moveSlotBy): an appointment's slot moves whole, a press that
// would put its start after its end is refused, with why under the fields.
// A typed text is read as the action reads it, when the user leaves its field
// and on OK: one that names no date shows why under the fields, and OK then
// keeps the dialog open on that field.
class PostponeQt : public OVDialogQt
{
    Q_OBJECT

public:
    explicit PostponeQt(DiaryEntry* entry, QWidget* parent = nullptr);
    ~PostponeQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int load() override;
    // Empties both texts before closing: a cancelled dialog postpones nothing.
    int cancelDialog() override;

    // Runs the dialog for the selection's entry when the selection is one
    // whole entry, else for none.  The moves are handed back only after OK;
    // any other end of the run gives two that move nothing (isNone).  Answers
    // the failure of opening the dialog (moves untouched), else OVErrC_ok.
    static int run(Diary* diary, const OVIdList& selection, ItemDateMove& start, ItemDateMove& end,
        QWidget* parent);

    // Where the dialog puts each date, as handed back after OK.
    const ItemDateMove& startMove() const;
    const ItemDateMove& endMove() const;
    QLineEdit* startField() const;
    QLineEdit* endField() const;
    // A child widget of the form by object name ("dayButton", "endRadio" ...).
    QAbstractButton* button(const char* name) const;

public slots:
    void ok_pressed();
    void cancel_pressed();
    void on_hourButton_pressed();
    void on_dayButton_pressed();
    void on_weekButton_pressed();
    void on_monthButton_pressed();
    void on_yearButton_pressed();
    void browse_start();
    void browse_end();
    void start_changed(const QString& text);
    void end_changed(const QString& text);

private:
    void buildForm();
    void initDialog(DiaryEntry* entry);
    // Moves the dates the radio buttons choose by step ("+1 Day" as unit
    // names it), or back when Reverse is checked.
    int adjust(const char* unit, const OVSlotOffset& step);
    int browse(bool start);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
