// DiaryEntryQt: the dialog that edits one entry of the plan in place, as one undo step.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QResizeEvent;
class QTreeWidgetItem;

namespace Omvari {

class Diary;
class OVDate;
class OVDateSet;
class OVDateSlot;
class OVDuration;
class DiaryEntry;
class DiaryQtData;
class OVFormItemQt;
class OVFormQt;
class OVSlotQt;
class Ui_DiaryEntryQt;

// The editor never works on a copy: the entry is locked with a backup when
// the edit begins, every change the user makes is written into it at once,
// and the edit ends either as one undoable change "Edit Entry" (OK) or by
// restoring the backup (Cancel, Escape, the window frame's close).  While an
// editor exists the update cycle of the window that shows the plan waits, so
// that no merge, recalculation or autosave touches the half-edited entry.
//
// Loading never runs a change slot: every loader blocks the signals of the
// widgets it sets, so m_modified means the user changed something.
class DiaryEntryQt : public OVDialogQt
{
    Q_OBJECT

public:
    // Begins the edit of the entry and runs the editor modally; answers
    // OVErrC_ok after OK, OVErrC_okCancel after Cancel.  itemId of kind 'p'
    // or 's' edits that planned slot or spent session only, without the
    // editor, and commits "Edit Journal Entry".  A missing entry, or one
    // that another edit holds, is a warning and opens nothing.  caller
    // receives finished_closing(result) before the call returns.  Without
    // ownStep the editor's OK leaves its step to the caller (leaveStepToCaller).
    static int editEntry(Diary* diary, DiaryQtData* qtData, int entryId, int itemId, bool isNew,
        const OVSlotQt& caller, QWidget* parent, bool ownStep = true);

    DiaryEntryQt(Diary* diary, DiaryEntry* entry, DiaryQtData* qtData, QWidget* parent);
    ~DiaryEntryQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Tabs by entry type, then the first fill of every tab.
    int init();
    // Refills every tab from the entry; window title and icon.
    int load() override;
    // Copies the entered dates to the calculated ones; with commit, ends the
    // edit as "Edit Entry".
    int apply(bool commit) override;
    // OK ends the edit without committing it: the caller makes it one step
    // with the rest of its change, or takes the whole back.
    void leaveStepToCaller();
    // The Cancel step: asks when the entry's stored form has changed since
    // the editor opened, restores the entry, closes.
    int cancelDialog() override;
    void initWindow(bool finish);

    // Sub-record edits on the locked entry; OVErrC_ok also when the index
    // names nothing.
    int editPlannedSlot(int index);
    int editSession(int index);

    Ui_DiaryEntryQt& form() const;
    bool isModified() const;
    const std::string& validationMessage() const;

public slots:
    void titleform_modified(const QString& field, const QString& value);
    void on_entryDetails_textChanged();
    void on_makeRepeatButton_pressed();
    void on_excludeDateButton_pressed();
    void date_excluded(const QString& result);
    void on_excludeRangeButton_pressed();
    void range_start_selected(const QString& result);
    void range_end_selected(const QString& result);
    void on_removeButton_pressed();
    void on_typeCombo_currentIndexChanged(const QString& text);
    void on_changeButton_pressed();
    void on_resourceCombo_currentIndexChanged(int index);
    void make_repeat();
    void on_timeTypeCombo_currentIndexChanged(int index);
    void on_addDependSpecButton_pressed();
    void on_removeDependSpecButton_pressed();
    void depend_selected(int id);
    void on_addDependNameButton_pressed();
    void on_removeDependNameButton_pressed();
    void on_preventOthersCheckbox_toggled(bool checked);
    void on_preventDependCheckbox_toggled(bool checked);
    void on_dependencyDetailsButton_pressed();
    void on_addSpentButton_pressed();
    void on_editSpentButton_pressed();
    void on_deleteSpentButton_pressed();
    void on_spentList_itemActivated(QTreeWidgetItem* item, int column);
    void on_autoProgressCombo_currentIndexChanged(int index);
    void on_addPlanButton_pressed();
    void on_editPlanButton_pressed();
    void on_deletePlanButton_pressed();
    void on_planList_itemActivated(QTreeWidgetItem* item, int column);
    void on_urlField_textChanged();
    void on_bookmarkCheckBox_toggled(bool checked);
    void on_preserveCheckBox_toggled(bool checked);
    void on_reportCheckBox_toggled(bool checked);
    void dialog_open();
    void dialog_rendered();
    void ok_pressed();
    void cancel_pressed();
    void show_help();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The tabs (diaryentrytabsqt.cpp, diaryentrytasktabsqt.cpp).
    int loadDetailsTab();
    int loadDetailsFields();
    int loadRepeatFields();
    int loadDependLists();
    int loadSpentTab();
    int loadPlanTab();
    int loadPlanFields();
    int loadCommandField();
    int loadScriptList();
    int loadPropertiesTab();
    int fillResourceCombo();
    int fillTimeTypeCombo();
    // Makes the entry's own time type current in the plan tab's combo.
    void selectTimeType();
    // The picker's date as the text stored among the repeat exclusions;
    // empty when the pick names no day.
    static std::string exclusionDate(const OVDate& date);
    int removeRedundantVariables();
    // The session dialog on the row at index, which must be in the set.
    int editRow(OVDateSet& set, int index, const OVDuration& duration);
    // Runs a tab slot's step by the slot rule; m_modified only on success.
    void changeStep(const std::function<int()>& step);

    // Whether Cancel would take back something of the entry's stored form:
    // a slot may count a change that left the entry as it was.
    int wouldDiscard(bool& discards) const;
    // The entered slot keeps the length it had at opening, from its new start.
    int keepLength();
    // The slot as it opened, from start: moved by the time on the clock between the starts, its
    // end keeping the slot's hours on the clock; else its length at opening after start.
    OVDateSlot keptLength(const OVDate& start) const;
    // Whether the end keepLength gives an appointment's Start Time text (or picked date) stays
    // within the years a date may hold; reason says why not, in the date reader's words.
    bool keptEndHolds(const std::string& tag, const std::string& text, const OVDate* picked,
        std::string& reason) const;
    // Reads the text a field of the forms reported as it was left (or as OK or Cancel came):
    // nothing when it is the text the editor put in, else stored when valid, or kept as the
    // field's refused text with its reason.
    int readField(const std::string& tag, const std::string& text);
    // Reads the form field typed in that no leaving has read yet: OK and Cancel may come from
    // the keyboard, with the focus still in the field.
    int readTypedField();
    // The forms of the entry's fields, in the order of their tabs.
    std::vector<OVFormQt*> fieldForms() const;
    // The field of tag on any of those forms; null when none has it.
    OVFormItemQt* formItem(const std::string& tag) const;
    // The first field, in the forms' order, that shows a refused text; null when none does.
    OVFormItemQt* firstRefusedField() const;
    // Brings the field's tab to the front and gives the field the focus.
    void showField(OVFormItemQt& item);
    // Stores text in the field of tag, or picked (when given) as it is, with what a write of a
    // date or a start brings along; message: why a variable of the entry fails its check.
    int writeField(const std::string& tag, const std::string& text, std::string& message,
        const OVDate* picked = nullptr);
    // Reads again each refused text but that of changed, whose check may hang on the field
    // just written (an appointment's end on its start): one that reads now is stored, the
    // others keep their text with a reason of today.
    int recheckRefused(const std::string& changed, std::string& message);
    // Stores the notes the user typed since they were last stored, if any, and fills the tabs
    // anew: the notes are read whole once, when the user leaves them or the edit ends, so that
    // a keystroke costs what it changes.
    int storeTypedDetails();
    // Stores the command field's lines, or keeps the commands from before the
    // typing and says why while a line cannot be stored.
    int writeCommandLines();
    // A field whose text was refused shows that text, not the value kept.
    void keepRefusedTexts(OVFormQt& form) const;
    // Shows or hides the four task pages for the entered type.
    void showTabsForType();
    // Labels above their fields on a narrow screen.
    void fitFormsToScreen();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
