// TimesheetQt: one person's week of spent time as an editable grid, submitted into the plan.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace Omvari {

class Diary;
class DiaryQtData;
class Timesheet;

// An embedded page, never run as a dialog.  Typed hours live in the grid
// and the sheet's rows until Submit or Discard; every way of leaving a
// changed sheet (another week or user, Close, the window's close, the move
// to the current week) first asks whether to submit or discard them.
class TimesheetQt : public OVDialogQt
{
    Q_OBJECT

public:
    explicit TimesheetQt(QWidget* parent = nullptr);
    ~TimesheetQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Neither is owned.  The window data gives the first user and the
    // product hook that submits; without it the process-wide one is used.
    void setDiary(Diary* plan, DiaryQtData* data = nullptr);

    // Rebuilds the user list, the column headers and the grid.
    int load() override;
    // OVErrC_ok when the page may be left (nothing changed, or the changes
    // were submitted or discarded), OVErrC_okCancel when the user cancelled.
    int confirmChanges();
    // Every way of closing the page: asks as confirmChanges, then emits
    // closed(); OVErrC_okCancel keeps the page and its hours.
    int closePage();
    // Brings the grid up to date with the plan; edits are kept.
    int refreshTimesheet();
    // Moves to the week holding today, asking first about unsubmitted
    // changes; OVErrC_okCancel keeps the week and the edits.
    int showCurrentWeek();
    int userId() const;
    // Delete on the page acts on what the highlighted day cells show (the current one when none
    // is highlighted), never on their tasks: after one question that names each task, day and
    // hours, the cells are emptied as if typed empty, and Submit then removes those hours from
    // the plan.  Cells that show nothing ask nothing, a parent's row is left as it sums its
    // children's; OVErrC_okCancel when the user keeps the hours.
    int removeCurrentHours();
    // Whether the sheet holds anything not yet submitted (a changed day or a refused cell): the
    // plan's Undo and Redo would then take a step that the sheet does not show.
    bool hasEdits() const;

    Timesheet& timesheet() const;
    QTableWidget* table() const;
    QComboBox* userCombo() const;
    QPushButton* submitButton() const;
    // Why typed cells were refused; hidden when none was.
    const QLabel* warningLabel() const;

signals:
    void idSelected(int id);
    void closed();
    // What the sheet holds unsubmitted may have changed.
    void edited();

public slots:
    // Esc on the page is its Close: unsubmitted hours get the leave question.
    void reject() override;
    void close_pressed();
    void last_week_pressed();
    void next_week_pressed();
    void on_userCombo_currentIndexChanged(int index);
    void submit_pressed();
    void on_table_cellChanged(int row, int col);
    void on_table_currentCellChanged(int row, int col, int row1, int col1);
    void on_table_itemSelectionChanged();

private:
    // A day cell that shows hours: where it is, its row's entry and what it shows.
    struct HeldHours
    {
        int row;
        int day;
        int id;
        std::string shown;
        bool onParent; // a parent's row, which sums its children's hours
    };
    std::vector<HeldHours> highlightedHours() const;
    void setupForm();
    int fillUsers();
    void setHeaders();
    // A partial fill keeps the current cell, which may hold typed text.
    void fillGrid(bool full);
    void fillTotals();
    // A cell whose text is no length keeps its day's hours and its text, and
    // is named in the warning line until it is mended or cleared.
    void readGrid();
    // The refused cells, named by task and day with their reasons; empty when none.
    std::string refusedCells() const;
    // Brings the first refused cell into view and makes it current.
    void showRefusedCell();
    // The row's title and the day's date, as a refusal names a cell.
    std::string dayName(int row, int day) const;
    int confirmRefusedChanges();
    // After a save: names the hours it could not record, as their entry is gone.
    void sayUnrecorded();
    int moveWeek(int days);
    // The sheet's user back in the combo after a cancelled change.
    void showSheetUser();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
