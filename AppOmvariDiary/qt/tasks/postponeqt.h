// PostponeQt: the "Postpone" dialog that asks for a new start and due of the selected entries.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <string>

class QAbstractButton;
class QLineEdit;

namespace Omvari {

class Diary;
class DiaryEntry;
class OVIdList;

// The dialog changes nothing itself: it hands the caller two date texts that
// the postpone action reads after each entry's present date.  A date the
// dialog knows as a value (the entry's own, after quick adjustments, picked
// with the browse button) goes back in its stored form; a typed text goes
// back as typed; without an entry the adjustments collect as relative text.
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
    // whole entry, else for none.  The texts are handed back only after OK;
    // any other end of the run gives two empty texts.  Answers the failure
    // of opening the dialog (texts untouched), else OVErrC_ok.
    static int run(Diary* diary, const OVIdList& selection, std::string& startText,
        std::string& endText, QWidget* parent);

    const std::string& startText() const;
    const std::string& endText() const;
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
    // Moves the dates the radio buttons choose by the phrase ("+1 Day"), or
    // back when Reverse is checked.
    int adjust(const char* unit);
    // Moves an appointment's slot whole by the phrase, by its elapsed time for an hour.
    int moveWhole(bool elapsed, const std::string& phrase);
    int browse(bool start);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
