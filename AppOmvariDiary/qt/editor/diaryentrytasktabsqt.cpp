// The entry editor's task tabs: repeating, depend, spent time and planned time.
#include "AppOmvariDiary/qt/editor/diaryentryqt.h"
#include "AppOmvariDiary/qt/editor/diaryentryqtimpl.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/editor/makerepeatqt.h"
#include "AppOmvariDiary/qt/tasks/itemsearchqt.h"
#include "AppOmvariDiary/qt/tasks/planqt.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibGui/qt/dialogs/ovdetailsqt.h"
#include "LibGui/qt/dialogs/ovsloteditqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"
#include "LibGui/qt/widgets/ovformqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

#include <iterator>
#include <memory>
#include <vector>

namespace Omvari {

namespace {

// Qt::UserRole, where addItem puts the progress mode; the fill and the change slot of the progress
// combo must both use it.
constexpr int idRole = 256;

struct RepeatField
{
    const char* tag;
    const char* tip;
    bool suggest; // offer the values the variable has elsewhere in the plan
};
// The fields join the form in this order. Without suggest a field is added as VarFieldNoChoices,
// so values from other entries are not offered for it.
const RepeatField repeatFields[] = {
    { "Repeating", "Should this task repeat on a regular basis.", true },
    { "Repeat_Start", "What to set the start after time to each time it repeats.", false },
    { "Repeat_Due", "What to set the due date to each time it repeats.", false },
    { "Begin_Repeating", "What date should we start the task repeating (blank = now)", true },
    { "Finish_Repeating", "What date should we finish the task repeating (blank = never)", true },
    { "Exclude_Repeating", "What days should we exclude from the repeating pattern.", false },
};

// The position is the stored value: loadPlanFields gives item 2 the data 2, and the change slot
// hands that to setAutoProgress. A new mode belongs at the end, as an insertion would change the
// meaning of stored numbers.
const char* const progressModes[] = {
    "Manual Progress",
    "Progress Match Time Spent",
    "Progress Match Time Range",
};

// The start of a range being picked: the end picker opens from the start
// picker's result, so the start waits here between the two.
OVDate& rangeStart()
{
    // One value for the whole program, set by range_start_selected and read by range_end_selected;
    // a start left from a broken-off pick is overwritten by the next one.
    static OVDate start;
    return start;
}

// Appends an exclusion item to the entry's exclusion text.
void appendExclusion(DiaryEntry& entry, const std::string& item)
{
    // An empty item is what exclusionDate gives for a pick that names no day, so such a pick ends
    // here without a change.
    EntryRepeat* repeat = entry.getRepeat();
    if (!repeat || item.empty())
        return;
    // Items are joined by commas, and a range is one item: with D1 stored, adding the range D2 to
    // D3 gives "D1,D2&D3". The first item gets no comma.
    std::string text = repeat->getExcludeRepeat();
    if (!text.empty())
        text += ",";
    repeat->setExcludeRepeat(text + item);
    // The repeat fields are filled from the entry's variables, so these must take up the new text
    // before loadRepeatFields runs.
    entry.updateVariables();
}

// One row per session and the total row: Start, End, Duration and, with
// names, the Resource of the session's id.
int fillSessionList(OVTreeWidgetQt* list, const OVDateSet& sessions, const Diary* names)
{
    // A row's id is the session's index in the set, which the edit and delete slots use to find it
    // again. Removing a session shifts the later ones, so the list has to be filled anew after
    // each change.
    list->beginFill();
    for (int i = 0; i < sessions.size(); ++i) {
        const OVDateSetEntry* session = sessions.getEntry(i);
        const OVDateSlot& slot = session->getSlot();
        const std::string start = slot.getStart().format("%C");
        const std::string end = slot.getEnd().format("%C");
        const std::string length = slot.getDuration().toText(true);
        if (!names) {
            list->addItem(i, -1, start, end, length);
            continue;
        }
        // A session whose id names no resource keeps its row, with an empty name.
        const Resource* owner = names->getResource(session->getId());
        list->addItem(i, -1, start, end, length, owner ? owner->getName() : std::string());
    }
    // The total row has the id -1, the same answer firstSelectedId gives for no selection, so
    // editing or deleting it does nothing.
    list->addItem(-1, -1, std::string(), "Total", sessions.getTotalDuration().toText(true));
    OV_CHECK(list->endFill());
    return OVErrC_ok;
}

// The first id of the list's selection, -1 when none; a row chosen with the
// keyboard counts as much as a clicked one.
int firstSelectedId(OVTreeWidgetQt* list)
{
    list->updateSelection();
    return list->m_selected.getFirstId();
}

} // namespace

// ---------------------------------------------------------------------------
// Repeating tab
// ---------------------------------------------------------------------------

int DiaryEntryQt::loadRepeatFields()
{
    try {
        for (const RepeatField& field : repeatFields) {
            // A tag the entry has no variable for adds nothing; the others go on.
            addObjectVarField(impl->m_diary, impl->m_entry,
                field.suggest ? VarFieldPlain : VarFieldNoChoices, field.tag, field.tip,
                impl->ui.repeatingForm);
        }
        // Comes after the loop, which puts in the stored values; a text still refused is laid over
        // them.
        keepRefusedTexts(*impl->ui.repeatingForm);
        OV_CHECK(impl->ui.repeatingForm->layoutItems());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// The dialog itself is opened by make_repeat; this slot just records the press.
void DiaryEntryQt::on_makeRepeatButton_pressed()
{
    // Whichever button closes the repeat dialog, the press counts as a change.
    impl->m_modified = true;
}

void DiaryEntryQt::make_repeat()
{
    // Takes the focus out of a field still being typed in, so that its text is read into the entry
    // before the dialog works on it.
    impl->ui.makeRepeatButton->setFocus(Qt::OtherFocusReason);
    // The variables are updated before the fields are loaded, or the form would show the pattern
    // from before the dialog. This slot does not go through changeStep and so sets m_modified
    // itself.
    OV_SLOT({
        OV_CHECK(MakeRepeatQt::run(impl->m_diary, impl->m_entry, this));
        impl->m_entry->updateVariables();
        loadRepeatFields();
        impl->m_modified = true;
        return OVErrC_ok;
    });
}

std::string DiaryEntryQt::exclusionDate(const OVDate& date)
{
    // The form exclusions are stored in: year first, which reads as the same
    // day under every date format.
    if (!date.isValid())
        return std::string();
    // Single days and both ends of a range go through here, so the exclusion text holds dates in
    // one form whatever format the user reads.
    return date.format(storedDayFormat);
}

void DiaryEntryQt::on_excludeDateButton_pressed()
{
    // An exclusion text half typed must be stored first: the picked day is appended to the stored
    // text, and the reload after it would replace what the field shows.
    impl->ui.makeRepeatButton->setFocus(Qt::OtherFocusReason);
    // The chooser reports to the slot by name. The leading 1 is what Qt's SLOT macro puts before a
    // signature, and the text is resolved at run time, so a renamed slot still compiles but is no
    // longer found.
    OV_SLOT({
        OV_CHECK(OVDateTimeSelectQt::openChooser(
            OVSlotQt(this, "1date_excluded( const QString& )"), false, OVDate::infinite(), this));
        return OVErrC_ok;
    });
}

void DiaryEntryQt::date_excluded(const QString& result)
{
    // An empty result adds nothing, but the fields are loaded in either case.
    OV_SLOT({
        if (!result.isEmpty())
            appendExclusion(*impl->m_entry, exclusionDate(OVDate::fromText(fromQString(result))));
        OV_CHECK(loadRepeatFields());
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_excludeRangeButton_pressed()
{
    impl->ui.makeRepeatButton->setFocus(Qt::OtherFocusReason);
    // First of two picks: range_start_selected keeps the start and opens the second chooser, and
    // range_end_selected writes the range. Nothing reaches the entry before both are in.
    OV_SLOT({
        OV_CHECK(OVDateTimeSelectQt::openChooser(
            OVSlotQt(this, "1range_start_selected( const QString& )"), false, OVDate::infinite(),
            this));
        return OVErrC_ok;
    });
}

void DiaryEntryQt::range_start_selected(const QString& result)
{
    // No start picked ends the whole range; the second chooser does not open.
    if (result.isEmpty())
        return;
    rangeStart() = OVDate::fromText(fromQString(result));
    // The second chooser opens from the start just picked, so the user need not look for the same
    // month again.
    const OVDate from = rangeStart();
    OV_SLOT({
        OV_CHECK(OVDateTimeSelectQt::openChooser(
            OVSlotQt(this, "1range_end_selected( const QString& )"), false, from, this));
        return OVErrC_ok;
    });
}

void DiaryEntryQt::range_end_selected(const QString& result)
{
    OV_SLOT({
        if (!result.isEmpty()) {
            // Both ends have to name a day, or nothing is added, as half a range could not be read
            // back. D2 and D3 become the single item "D2&D3".
            const std::string start = exclusionDate(rangeStart());
            const std::string end = exclusionDate(OVDate::fromText(fromQString(result)));
            if (!start.empty() && !end.empty())
                appendExclusion(*impl->m_entry, start + "&" + end);
        }
        OV_CHECK(loadRepeatFields());
        return OVErrC_ok;
    });
}

// ---------------------------------------------------------------------------
// Depend tab
// ---------------------------------------------------------------------------

int DiaryEntryQt::loadDependLists()
{
    Ui_DiaryEntryQt& ui = impl->ui;
    const EntryDepend* depend = impl->m_entry->getDepend();
    if (!depend)
        return OVErrC_ok;

    // The row id here is the other entry's id, not a position, because removeDependId takes an
    // entry id.
    ui.specificDependList->beginFill();
    for (int i = 0; i < depend->getDependIdCount(); ++i) {
        // A deleted entry stays a dependency until the user removes it here
        // or the entry comes back with an undo; it is only not shown.
        if (const DiaryEntry* other = impl->m_diary->getEntry(depend->getDependId(i)))
            ui.specificDependList->addItem(other->getId(), -1, other->getProps()->getTitle());
    }
    OV_CHECK(ui.specificDependList->endFill());

    // Titles that are derived belong to a rule and not to this entry, so their list is disabled.
    const OVVariable* names = impl->m_entry->findVariable("Depend_Title", false);
    ui.nameDependList->setEnabled(!(names && names->isDerived()));
    ui.nameDependList->beginFill();
    for (int i = 0; i < depend->getDependTitleCount(); ++i)
        ui.nameDependList->addItem(i, -1, depend->getDependTitle(i));
    OV_CHECK(ui.nameDependList->endFill());

    // Both blockers last to the end of the method and so cover the two setChecked calls; without
    // them a fill would write the flags back and count as a change.
    const QSignalBlocker othersBlocker(ui.preventOthersCheckbox);
    const QSignalBlocker dependBlocker(ui.preventDependCheckbox);
    ui.preventOthersCheckbox->setChecked(depend->getPreventOthers());
    ui.preventDependCheckbox->setChecked(depend->getPreventDepend());
    return OVErrC_ok;
}

void DiaryEntryQt::on_addDependSpecButton_pressed()
{
    // The entry is not changed here; the search reports the pick to depend_selected, found by its
    // signature at run time.
    OV_SLOT({
        // The entry, its family and its dependants: picking any of them
        // would close a circle of dependencies.
        std::vector<int> refused;
        EntryDepend::collectCircularIds(*impl->m_diary, *impl->m_entry, refused, false);
        OV_CHECK(ItemSearchQt::run(
            impl->m_diary, impl->m_qtData, refused, OVSlotQt(this, "1depend_selected(int)"), this));
        return OVErrC_ok;
    });
}

void DiaryEntryQt::depend_selected(int id)
{
    // A negative id means that nothing was picked: the entry stays as it is and m_modified is not
    // set, while the tabs are loaded in both cases.
    OV_SLOT({
        if (id >= 0) {
            impl->m_entry->getDepend()->addDepend(id);
            impl->m_modified = true;
        }
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_removeDependSpecButton_pressed()
{
    changeStep([this]() {
        // The selected row gives the id of the entry depended on, or -1 for none, which removes
        // nothing.
        const int id = firstSelectedId(impl->ui.specificDependList);
        if (id >= 0)
            impl->m_entry->getDepend()->removeDependId(id);
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_addDependNameButton_pressed()
{
    changeStep([this]() {
        bool ok = false;
        // ok stays false when the question is cancelled, which tells that case from an empty
        // answer; neither adds a title.
        const QString title = OVQuestionsQt::instance()->inputText(
            this, tr("Dependency Name"), tr("Dependency Name"), QString(), &ok);
        if (ok && !title.isEmpty())
            impl->m_entry->getDepend()->addDependTitle(fromQString(title));
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_removeDependNameButton_pressed()
{
    changeStep([this]() {
        // Several rows may be selected. Their titles are copied first and removed by text, so no
        // row number has to hold while the entry's list shrinks, and no item is used after load
        // has rebuilt the list.
        std::vector<std::string> titles;
        for (const QTreeWidgetItem* item : impl->ui.nameDependList->selectedItems())
            titles.push_back(fromQString(item->text(0)));
        for (const std::string& title : titles)
            impl->m_entry->getDepend()->removeDependTitle(title);
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_preventOthersCheckbox_toggled(bool checked)
{
    // Nothing is loaded afterwards, as the box already shows the new state; the same holds for the
    // slot below.
    changeStep([this, checked]() {
        impl->m_entry->getDepend()->setPreventOthers(checked);
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_preventDependCheckbox_toggled(bool checked)
{
    changeStep([this, checked]() {
        impl->m_entry->getDepend()->setPreventDepend(checked);
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_dependencyDetailsButton_pressed()
{
    // The order matters: setDoDebug comes before the recalculation, whose run gathers the text
    // that getDebugInfo then gives to the window. Nothing the user entered changes, so m_modified
    // is left alone.
    OV_SLOT({
        EntryDepend* depend = impl->m_entry->getDepend();
        depend->setDoDebug();
        impl->m_diary->requestRecalculate(
            RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
        OV_CHECK(impl->m_diary->recalculateStep());
        OV_CHECK(OVDetailsQt::run("Dependancy Details", depend->getDebugInfo(), false, this));
        return OVErrC_ok;
    });
}

// ---------------------------------------------------------------------------
// Spent tab
// ---------------------------------------------------------------------------

int DiaryEntryQt::loadSpentTab()
{
    try {
        // The plan is passed for the names, so each row also shows whose session it is; the
        // planned list passes none. An entry without a spent part leaves the list untouched.
        if (const EntrySpent* spent = impl->m_entry->getSpent())
            OV_CHECK(fillSessionList(impl->ui.spentList, spent->getSession(), impl->m_diary));
        // An editor opened without window data has no functions to ask, so the baseline form gets
        // no fields from here and is still laid out.
        DiaryFunctions* functions = impl->m_qtData ? impl->m_qtData->getFunctions() : nullptr;
        if (functions) {
            OVPtrArray<OVFormItemQt> items(false);
            OV_CHECK(functions->addEntryFields(impl->ui.baselineForm, impl->m_entry, items));
        }
        keepRefusedTexts(*impl->ui.baselineForm);
        OV_CHECK(impl->ui.baselineForm->layoutItems());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

void DiaryEntryQt::on_addSpentButton_pressed()
{
    changeStep([this]() {
        // Stays null when the dialog gives no slot back, and then no session is added.
        OVDateSlot* slot = nullptr;
        OV_CHECK(OVSlotEditQt::editSlot(&slot, this, OVDuration()));
        if (slot) {
            // The slot is ours to delete once the dialog has handed it over; the set gets it by
            // reference, and the pointer frees it even if adding throws.
            const std::unique_ptr<OVDateSlot> created(slot);
            // Without window data the user is -1. This number is stored as the session's id, and
            // on_deleteSpentButton_pressed compares it with the current user before it deletes.
            const int user = impl->m_qtData ? impl->m_qtData->getUser() : -1;
            impl->m_entry->getSpent()->editSession().addSlot(*created, user);
            impl->m_entry->markModified();
        }
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_editSpentButton_pressed()
{
    changeStep([this]() {
        // May pass -1, for the total row or no selection; editSession answers OVErrC_ok for an
        // index that names nothing.
        OV_CHECK(editSession(firstSelectedId(impl->ui.spentList)));
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_deleteSpentButton_pressed()
{
    changeStep([this]() {
        const int index = firstSelectedId(impl->ui.spentList);
        EntrySpent* spent = impl->m_entry->getSpent();
        // The range is checked before getEntry, which -1 must not reach.
        if (index >= 0 && index < spent->getSession().size()) {
            const int user = impl->m_qtData ? impl->m_qtData->getUser() : -1;
            // A session can be deleted by the user whose id it carries: with user 5, a session of
            // id 7 brings the message and stays. This is tested before the question, so no one
            // confirms a deletion that is then turned down.
            if (spent->getSession().getEntry(index)->getId() != user) {
                showInformation("Edit Session",
                    "You cannot delete that session because it belongs to another user.", this);
            } else if (askQuestion("Delete Session", "Are you sure you want to delete this session",
                           msgBoxYes, msgBoxNo, this)
                == msgBoxYes) {
                spent->editSession().removeEntry(index);
            }
        }
        // Runs after a refusal too; after a deletion it gives the rows their new indexes.
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_spentList_itemActivated(QTreeWidgetItem*, int)
{
    // Works on the list's selection and not on the item passed in, so activating a row does
    // exactly what the button does.
    on_editSpentButton_pressed();
}

void DiaryEntryQt::on_autoProgressCombo_currentIndexChanged(int index)
{
    const int mode = impl->ui.autoProgressCombo->itemData(index, idRole).toInt();
    changeStep([this, mode]() {
        impl->m_entry->getTime()->setAutoProgress(mode);
        return OVErrC_ok;
    });
}

// ---------------------------------------------------------------------------
// Plan tab
// ---------------------------------------------------------------------------

int DiaryEntryQt::loadPlanTab()
{
    // The choices must be in the combo before loadPlanFields, which begins by selecting the
    // entry's time type among them.
    OV_CHECK(fillTimeTypeCombo());
    OV_CHECK(loadPlanFields());
    return OVErrC_ok;
}

int DiaryEntryQt::loadPlanFields()
{
    selectTimeType();

    QComboBox* combo = impl->ui.autoProgressCombo;
    {
        // clear() reports index -1, whose missing data reads as mode 0; unblocked, each fill would
        // set the entry back to manual progress.
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (int mode = 0; mode < static_cast<int>(std::size(progressModes)); ++mode)
            combo->addItem(tr(progressModes[mode]), mode);
        const EntryTime* time = impl->m_entry->getTime();
        // Without a time part the combo shows mode 0, Manual Progress. A mode that has no item
        // gives -1 from findData and leaves the combo blank.
        const int mode = time ? time->getAutoProgress() : 0;
        combo->setCurrentIndex(combo->findData(mode, idRole));
    }

    // Passing no plan leaves the resource names out of the rows.
    if (const EntryPlan* plan = impl->m_entry->getPlan())
        OV_CHECK(fillSessionList(impl->ui.planList, plan->getPlanned(), nullptr));
    return OVErrC_ok;
}

void DiaryEntryQt::on_addPlanButton_pressed()
{
    changeStep([this]() {
        const int user = impl->m_qtData ? impl->m_qtData->getUser() : -1;
        // The entry's changes reach its calculated values only after OK.
        OV_CHECK(PlanQt::run(impl->m_diary, { impl->m_entry->getId() }, user, OVDate::now(), this,
            PlanQt::Reckoning::Entered));
        // The dialog works on the entry through the plan, by its id, so the tabs have to be read
        // from the entry again.
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_editPlanButton_pressed()
{
    changeStep([this]() {
        OV_CHECK(editPlannedSlot(firstSelectedId(impl->ui.planList)));
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_deletePlanButton_pressed()
{
    changeStep([this]() {
        const int index = firstSelectedId(impl->ui.planList);
        EntryPlan* plan = impl->m_entry->getPlan();
        // The index is tested first, so that the total row or an empty selection asks no question.
        // A planned slot has no test of its owner, unlike a spent session.
        if (index >= 0 && index < plan->getPlanned().size()
            && askQuestion("Delete Session", "Are you sure you want to delete this session",
                   msgBoxYes, msgBoxNo, this)
                == msgBoxYes) {
            plan->editPlanned().removeEntry(index);
        }
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_planList_itemActivated(QTreeWidgetItem*, int)
{
    // As in the spent list, the selected row counts and not the item passed in.
    on_editPlanButton_pressed();
}

} // namespace Omvari
