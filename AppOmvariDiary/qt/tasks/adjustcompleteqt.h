// AdjustCompleteQt: the "Adjust Completion" dialog that keeps a task's spent, remaining, total and
// percentage in step.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>

class QLineEdit;

namespace Omvari {

class Diary;
class DiaryEntry;
class OVDuration;
class OVSlotQt;

// The task is edited in place inside one edit of the plan, begun by run():
// OK and Adjust Total end it under "Adjust Completion", Cancel, Escape and
// the window frame cancel it, so the task leaves the dialog either
// committed or exactly as it was.  The field being typed in keeps the
// user's text; the others follow it.  The dialog opens on the completion
// and total the task holds (a finished task with nothing remaining); a
// field whose text is as it opened gives the value the task holds, and OK
// on those values changes nothing and leaves no step.  A typed text is
// read exactly or refused: OK and Adjust Total then stay open on the field,
// saying why, and store nothing.
class AdjustCompleteQt : public OVDialogQt
{
    Q_OBJECT

public:
    AdjustCompleteQt(Diary* diary, DiaryEntry* entry, QWidget* parent = nullptr);
    ~AdjustCompleteQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Opens the dialog on the task, its finished_closing(int) going to slot.
    // Nothing opens (OVErrC_ok) for a task with children, and for one whose
    // progress is recorded automatically when quiet or when the user keeps
    // it automatic; otherwise the failure of the edit's begin or of opening.
    static int run(
        Diary* diary, DiaryEntry* entry, bool quiet, const OVSlotQt& slot, QWidget* parent);

    // Fills the fields for the edit begun on the task.
    int prepare(bool quiet);
    // Shows the four values again; initial ignores what was typed.
    int recompute(bool initial);
    // Cancels the edit before closing; the edit stays when that fails.
    int cancelDialog() override;

    QLineEdit* timeSpentField() const;
    QLineEdit* timeRemainingField() const;
    QLineEdit* totalDurationField() const;
    QLineEdit* percentageField() const;

public slots:
    void ok_pressed();
    void cancel_pressed();
    void adjust_total_pressed();
    void on_timeSpentField_textEdited(const QString& text);
    void on_timeRemainingField_textEdited(const QString& text);
    void on_totalDurationField_textEdited(const QString& text);
    void on_percentageField_textEdited(const QString& text);

private:
    void buildForm();
    void initDialog();
    // Shows why the fields' texts are refused and moves the focus to the first such field;
    // false when every text reads.
    bool isRefused();
    // Writes percent and total into the task and ends the edit.
    int store(double percent, const OVDuration& total);
    // Ends the edit leaving the task as the user found it (or as the switch
    // to manual progress the user agreed to left it), and closes.
    int keepAsItWas();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
