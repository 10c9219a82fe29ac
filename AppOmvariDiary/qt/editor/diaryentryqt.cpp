// The entry editor's frame: opening, the edit's begin and end, tabs by type, OK, Cancel and help.
#include "AppOmvariDiary/qt/editor/diaryentryqt.h"
#include "AppOmvariDiary/qt/editor/diaryentryqtimpl.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibDatabase/qt/ovscriptlistqt.h"
#include "LibDatabase/qt/ovupdatepauseqt.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovslotoffset.h"
#include "LibDate/date/ovwallclock.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibGui/qt/dialogs/ovsloteditqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovformqt.h"
#include "LibGui/qt/widgets/ovscrollareaqt.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include <sstream>

namespace Omvari {

namespace {

const char* const helpPage = "entryedit.html";
const char* const editCaption = "Edit Entry";
const char* const subRecordCaption = "Edit Journal Entry";

// The pages that only tasks and appointments show, in the order they are
// put back at index 1 (so that they end up Plan, Spent, Depend, Repeating).
struct TaskPage
{
    QWidget* Ui_DiaryEntryQt::*page;
    const char* label;
};
const TaskPage taskPages[] = {
    { &Ui_DiaryEntryQt::repeatingTab, "&Repeating" },
    { &Ui_DiaryEntryQt::dependTab, "&Depend" },
    { &Ui_DiaryEntryQt::spentTab, "&Spent" },
    { &Ui_DiaryEntryQt::planTab, "&Plan" },
};

bool isTaskLike(char type)
{
    return type == 'T' || type == 'A';
}

bool isNarrowScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->geometry().width() < 1000;
}

// The entry as the plan file would hold it, without its modification times (the lines of its
// stored base part "D", and of the child copies it carries): a change that was taken back
// leaves a new stamp, but nothing that Cancel would discard.
int storedForm(DiaryEntry& entry, std::string& text)
{
    std::ostringstream out;
    OV_CHECK(entry.serialise(nullptr, &out, std::string(), 0));
    static const std::string stampLine = "!D+MT!";
    std::istringstream lines(out.str());
    text.clear();
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, stampLine.size(), stampLine) != 0)
            text += line + '\n';
    }
    return OVErrC_ok;
}

// Stores a date the picker gave in the date field of tag as it is, with what a write through
// the entry's variables brings: their update and their check (message: why one fails it).  The
// date the field holds already is no change.
int writePickedDate(
    DiaryEntry& entry, const std::string& tag, const OVDate& date, std::string& message)
{
    message.clear();
    const std::string before = entry.getFieldText(tag, std::string());
    OV_CHECK(entry.setFieldDate(tag, date));
    if (entry.getFieldText(tag, std::string()) == before)
        return OVErrC_ok;
    entry.setTriggerUpdateVars();
    entry.markModified();
    OV_CHECK(entry.updateVariables());
    if (!entry.validateVariables(message))
        return OVErrC_InvalidValue;
    return OVErrC_ok;
}

// Ends a begun edit that the editor did not end, so that no entry stays
// locked after a failed open; the first failure stays the answer.
void cancelBegunEdit(Diary* diary, int entryId)
{
    const DiaryEntry* entry = diary->getEntry(entryId);
    if (!entry || !entry->isLocked())
        return;
    try {
        diary->cancelEdit(entryId);
    } catch (const OVErrDetails&) {
        // The open's own failure is the one to report.
    }
}

// The open of one sub-record (a planned slot or a spent session) on a
// begun edit, with an editor that is never shown.
int editSubRecord(
    Diary* diary, DiaryEntry* entry, DiaryQtData* qtData, char kind, int index, QWidget* parent)
{
    DiaryEntryQt editor(diary, entry, qtData, parent);
    OV_CHECK(editor.init());
    if (kind == 'p')
        OV_CHECK(editor.editPlannedSlot(index));
    else
        OV_CHECK(editor.editSession(index));
    return OVErrC_ok;
}

int openEditor(Diary* diary, DiaryEntry* entry, DiaryQtData* qtData, const OVSlotQt& caller,
    QWidget* parent, bool ownStep)
{
    auto* editor = new DiaryEntryQt(diary, entry, qtData, parent);
    editor->setDeleteOnClose(true);
    if (!ownStep)
        editor->leaveStepToCaller();
    const auto dropEditor = [editor]() {
        const int status = OV_TRACE();
        delete editor;
        return status;
    };
    if (isError(editor->init()))
        return dropEditor();
    if (isError(caller.connect(editor, "2finished_closing( int )")))
        return dropEditor();
    const int result = showDialog(editor);
    if (isError(result))
        return OV_TRACE();
    return result;
}

// Whether the user is still typing in the field of tag on the form that reported it: a line
// field reports every key, and its text once more when it loses the focus.  A list or a check
// box reports a whole choice.
bool isStillTyping(const QObject* reporter, const std::string& tag)
{
    const auto* form = qobject_cast<const OVFormQt*>(reporter);
    const OVFormItemQt* item = form ? form->findItem(tag) : nullptr;
    const auto* field = item ? qobject_cast<const QLineEdit*>(item->fieldWidget()) : nullptr;
    return field && field->hasFocus();
}

} // namespace

// ---------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------

int DiaryEntryQt::editEntry(Diary* diary, DiaryQtData* qtData, int entryId, int itemId, bool isNew,
    const OVSlotQt& caller, QWidget* parent, bool ownStep)
{
    // A list or a notification may still show an entry that is gone, and
    // another editor may hold this one: both are the user's to know, not a
    // fault of the program.
    DiaryEntry* entry = diary->getEntry(entryId);
    if (!entry) {
        return raiseUserError(
            OVErrC_ObjectIdNotFound, OV_HERE, "The entry %d no longer exists.", entryId);
    }
    if (entry->isLocked()) {
        return raiseUserError(OVErrC_ObjectLocked, OV_HERE, "%s",
            "This entry is already open in another editor. Close that editor first.");
    }
    OV_CHECK(diary->beginEdit(entryId, isNew, -1));

    const char kind = static_cast<char>(DiaryEntry::getItemKind(itemId));
    const int index = DiaryEntry::getItemIndex(itemId);
    int status = OVErrC_ok;
    try {
        if (kind == 'p' || kind == 's') {
            status = editSubRecord(diary, entry, qtData, kind, index, parent);
            if (!isError(status))
                status = diary->endEdit(entryId, subRecordCaption);
            if (!isError(status))
                diary->requestPromptRecalculate();
        } else {
            status = openEditor(diary, entry, qtData, caller, parent, ownStep);
        }
    } catch (const OVErrDetails&) {
        status = OV_TRACE();
    }
    if (isError(status)) {
        cancelBegunEdit(diary, entryId);
        return status;
    }
    return status;
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

DiaryEntryQt::DiaryEntryQt(Diary* diary, DiaryEntry* entry, DiaryQtData* qtData, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_diary = diary;
    impl->m_entry = entry;
    impl->m_qtData = qtData;
    impl->m_pause = std::make_unique<OVUpdatePauseQt>(diary);
    impl->m_written = std::make_unique<WrittenCommands>(*diary, *entry);
    impl->ui.setupUi(this);
    initWindow(false);
    impl->ui.scriptForm->setObject(diary, entry);
}

DiaryEntryQt::~DiaryEntryQt()
{
    // The forms' fields go after the entry's parts: a text one of them reports as it goes
    // (the focus it loses when the completion list goes) must not reach titleform_modified.
    disconnectWidgets();
}

void DiaryEntryQt::initWindow(bool finish)
{
    if (finish)
        finishSetup();
    Ui_DiaryEntryQt& ui = impl->ui;
    impl->m_modified = false;

    {
        const QSignalBlocker blocker(ui.typeCombo);
        for (const char type : { 'O', 'J', 'P', 'D', 'T', 'A' }) {
            const QIcon icon
                = type == 'O' || !impl->m_qtData ? QIcon() : impl->m_qtData->getTypeIcon(type);
            ui.typeCombo->addItem(
                icon, toQString(DiaryEntry::getEntryTypeName(type)), static_cast<int>(type));
        }
    }

    for (OVFormQt* form : { ui.variableForm, ui.repeatingForm, ui.baselineForm })
        connect(form, &OVFormQt::value_changed, this, &DiaryEntryQt::titleform_modified);
    connect(this, &OVDialogQt::finish_opening, this, &DiaryEntryQt::dialog_open);
    ui.entryDetails->setFont(QApplication::font());

    ui.variableForm->setColumns(2);
    for (OVFormQt* form : { ui.variableForm, ui.repeatingForm, ui.baselineForm })
        form->setDialog(this);
    ui.repeatingForm->setColumns(2);
    ui.baselineForm->setColumns(2);

    if (impl->m_qtData && impl->m_qtData->isDiary()) {
        ui.spentList->setColumnHidden(3, true);
        ui.resourceCombo->hide();
        ui.resourceLabel->hide();
    }
    for (OVTreeWidgetQt* list :
        { ui.spentList, ui.planList, ui.specificDependList, ui.nameDependList })
        list->m_columnSpec.setMode(1);

    impl->m_validationMessage.clear();
    impl->m_moveToRepeat = false;
    impl->m_duration = OVDuration();
    impl->m_opened = OVDateSlot();

    connect(ui.makeRepeatButton, &QPushButton::pressed, this, &DiaryEntryQt::make_repeat);
    connect(ui.entryDetails, &OVTextEditQt::editing_finished, this, [this]() {
        if (impl->m_entry && !isClosing())
            changeStep([this]() { return storeTypedDetails(); });
    });

    ui.buttonBox->setTouchBox(ui.mButtonBox);
    ui.buttonBox->addOkCancel(this, &DiaryEntryQt::ok_pressed, this, &DiaryEntryQt::cancel_pressed);
    ui.buttonBox->addHelpButton(this, &DiaryEntryQt::show_help);

    ui.detailsScroll->setScrollMode(1, 0, 600);
    fitFormsToScreen();
}

void DiaryEntryQt::fitFormsToScreen()
{
    if (!isNarrowScreen())
        return;
    impl->ui.variableForm->setColumns(1);
    impl->ui.repeatingForm->setColumns(1);
}

// ---------------------------------------------------------------------------
// Tabs and loading
// ---------------------------------------------------------------------------

void DiaryEntryQt::showTabsForType()
{
    Ui_DiaryEntryQt& ui = impl->ui;
    const bool shown = isTaskLike(impl->m_entry->getEntryType());
    for (const TaskPage& page : taskPages) {
        QWidget* widget = ui.*page.page;
        const int index = ui.tabWidget->indexOf(widget);
        if (shown && index < 0) {
            ui.tabWidget->insertTab(1, widget, tr(page.label));
        } else if (!shown && index >= 0) {
            ui.tabWidget->removeTab(index);
            // The page stays a child of the tab widget's stack, which owns
            // it; shown, it would lie over the current page.
            widget->hide();
        }
    }
}

int DiaryEntryQt::init()
{
    Ui_DiaryEntryQt& ui = impl->ui;
    // The first init comes before any change; a later one (a new entry
    // type) must not forget what Cancel would restore.
    if (impl->m_openForm.empty())
        OV_CHECK(storedForm(*impl->m_entry, impl->m_openForm));
    impl->m_validationMessage.clear();
    // The forms are filled anew from the entry.
    impl->m_refused.clear();
    impl->m_editStart.clear();
    impl->m_typedField.clear();
    impl->m_moveToRepeat = impl->m_entry->moveToRepeat(true);
    showTabsForType();

    OV_CHECK(loadDetailsTab());
    ui.repeatingForm->clearItems();
    OV_CHECK(loadRepeatFields());
    OV_CHECK(loadDependLists());
    ui.baselineForm->clearItems();
    OV_CHECK(loadSpentTab());
    OV_CHECK(loadPlanTab());
    OV_CHECK(loadCommandField());
    OV_CHECK(loadScriptList());
    OV_CHECK(loadPropertiesTab());

    ui.baselineForm->focusFirstItem();
    ui.repeatingForm->focusFirstItem();
    ui.variableForm->focusFirstItem();

    const EntrySpent* spent = impl->m_entry->getSpent();
    impl->m_duration = spent ? spent->getDate().getDuration() : OVDuration();
    impl->m_opened = spent ? spent->getDate() : OVDateSlot();
    return OVErrC_ok;
}

int DiaryEntryQt::load()
{
    OV_CHECK(loadDetailsFields());
    OV_CHECK(loadRepeatFields());
    OV_CHECK(loadDependLists());
    OV_CHECK(loadSpentTab());
    OV_CHECK(loadPlanFields());
    OV_CHECK(loadCommandField());
    OV_CHECK(loadScriptList());
    OV_CHECK(loadPropertiesTab());

    const DiaryEntry& entry = *impl->m_entry;
    std::string title
        = DiaryEntry::getEntryTypeName(entry.getEntryType()) + ": " + entry.getProps()->getTitle();
    if (const OVObjectSpec* spec = impl->m_diary->getObjectSpec(entry.getSpecId()))
        title += " - " + spec->getName();
    title += ", ID " + std::to_string(entry.getId());
    setElidedWindowTitle(this, toQString(title));
    if (impl->m_qtData) {
        setWindowIcon(impl->m_qtData->getEntryIcon(entry, 0, entry.getProps()->getResource()));
    }
    return OVErrC_ok;
}

int DiaryEntryQt::loadScriptList()
{
    OV_CHECK(impl->ui.scriptForm->refresh());
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Writing a form value
// ---------------------------------------------------------------------------

void DiaryEntryQt::titleform_modified(const QString& field, const QString& value)
{
    // A field that loses the focus while OK or Cancel closes the dialog
    // reports its text once more; the edit is over by then.
    if (isClosing())
        return;
    const std::string tag = fromQString(field);
    // What is typed is read whole, once: a prefix on the way may read as a value (a first
    // letter as a day name) and is never stored.
    if (isStillTyping(sender(), tag)) {
        impl->m_typedField = tag;
        return;
    }
    OV_SLOT({ return readField(tag, fromQString(value)); });
}

int DiaryEntryQt::readField(const std::string& tag, const std::string& text)
{
    // A field reports its text as it loses the focus, also when the user only passed over it.
    // Its text as the editor put it in is no edit: written back, a text made for showing could
    // name another value (two year digits read back in another century).
    if (impl->m_typedField == tag)
        impl->m_typedField.clear();
    OVFormItemQt* item = formItem(tag);
    if (item && item->isAsLoaded(text))
        return OVErrC_ok;
    DiaryEntry& entry = *impl->m_entry;
    // Only a write that changed the entry is a change of the user's.
    std::string before;
    OV_CHECK(storedForm(entry, before));
    std::string reason;
    std::string message;
    // A date the picker gave is stored as it is; its text is read only once the user types.
    OVDate picked;
    const bool isPicked = item && item->pickedDate(text, picked) && DiaryEntry::isDateField(tag);
    const bool takes = (isPicked ? entry.checkAppointmentEndDate(tag, picked, reason)
                                 : entry.checkFieldText(tag, text, reason)
                                   && entry.checkAppointmentEnd(tag, text, reason))
        && keptEndHolds(tag, text, isPicked ? &picked : nullptr, reason);
    if (takes) {
        impl->m_refused.erase(tag);
        OV_CHECK(writeField(tag, text, message, isPicked ? &picked : nullptr));
        OV_CHECK(recheckRefused(tag, message));
    } else {
        // Nothing of the text was stored: the field keeps its value.
        impl->m_refused[tag] = { text, reason };
    }
    // Read once: the same report again, as the field loses the focus after Ok or Cancel read
    // it, is no new edit (a relative text would move the date once more).
    if (item)
        item->setTakenText(text);
    impl->m_validationMessage = impl->warningText(message);
    OV_CHECK(load());
    std::string after;
    OV_CHECK(storedForm(entry, after));
    if (after != before)
        impl->m_modified = true;
    return OVErrC_ok;
}

int DiaryEntryQt::readTypedField()
{
    const OVFormItemQt* item = formItem(impl->m_typedField);
    const auto* line = item ? qobject_cast<const QLineEdit*>(item->fieldWidget()) : nullptr;
    if (!line)
        return OVErrC_ok;
    OV_CHECK(readField(item->label(), fromQString(line->text())));
    return OVErrC_ok;
}

std::vector<OVFormQt*> DiaryEntryQt::fieldForms() const
{
    const Ui_DiaryEntryQt& ui = impl->ui;
    return { ui.variableForm, ui.baselineForm, ui.repeatingForm };
}

OVFormItemQt* DiaryEntryQt::formItem(const std::string& tag) const
{
    for (const OVFormQt* form : fieldForms()) {
        if (OVFormItemQt* item = form->findItem(tag))
            return item;
    }
    return nullptr;
}

int DiaryEntryQt::writeField(
    const std::string& tag, const std::string& text, std::string& message, const OVDate* picked)
{
    DiaryEntry& entry = *impl->m_entry;
    const int status = picked ? writePickedDate(entry, tag, *picked, message)
                              : setObjectVarText(tag, text, &entry, false, message);
    if (isError(status))
        return OV_TRACE();
    const char type = entry.getEntryType();
    if (tag == "Start_Time" && (type == 'A' || type == 'J'))
        OV_CHECK(keepLength());
    if (tag == "Start_Time" || tag == "End_Time" || tag == "Start_After" || tag == "Due_Date")
        impl->m_moveToRepeat = entry.moveToRepeat(true);
    if (impl->m_moveToRepeat)
        entry.moveToRepeat(false);
    return OVErrC_ok;
}

OVFormItemQt* DiaryEntryQt::firstRefusedField() const
{
    for (const OVFormQt* form : fieldForms()) {
        for (int i = 0; i < form->itemCount(); ++i) {
            OVFormItemQt* item = form->item(i);
            // A field that became read-only cannot be mended; it shows what the entry holds.
            if (item->dataType() != 0 && item->fieldWidget()
                && impl->m_refused.count(item->label()))
                return item;
        }
    }
    return nullptr;
}

void DiaryEntryQt::showField(OVFormItemQt& item)
{
    QWidget* field = item.fieldWidget();
    QTabWidget* tabs = impl->ui.tabWidget;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(field))
            tabs->setCurrentIndex(i);
    }
    if (impl->ui.detailsScroll->isAncestorOf(field))
        impl->ui.detailsScroll->ensureWidgetVisible(field);
    item.setFieldFocus();
}

int DiaryEntryQt::recheckRefused(const std::string& changed, std::string& message)
{
    DiaryEntry& entry = *impl->m_entry;
    // Copied: a text that now reads leaves the map.
    const auto refused = impl->m_refused;
    for (const auto& [tag, was] : refused) {
        // The command lines are checked on their own; the field just written holds its text.
        if (tag == changed || tag == commandLinesTag)
            continue;
        std::string reason;
        if (entry.checkFieldText(tag, was.text, reason)
            && entry.checkAppointmentEnd(tag, was.text, reason)
            && keptEndHolds(tag, was.text, nullptr, reason)) {
            impl->m_refused.erase(tag);
            OV_CHECK(writeField(tag, was.text, message));
        } else {
            // Still refused, but the reason may quote the other field's new value.
            impl->m_refused[tag].reason = reason;
        }
    }
    return OVErrC_ok;
}

void DiaryEntryQt::keepRefusedTexts(OVFormQt& form) const
{
    for (const auto& refused : impl->m_refused) {
        OVFormItemQt* item = form.findItem(refused.first);
        // A field that became read-only shows what the entry holds.
        if (item && item->dataType() != 0)
            item->setValueText(refused.second.text);
    }
}

std::string DiaryEntryQt::Impl::warningText(const std::string& message) const
{
    std::string text;
    for (const auto& refused : m_refused)
        text += (text.empty() ? "" : "; ") + refused.second.reason;
    if (!message.empty())
        text += (text.empty() ? "" : "; ") + message;
    return text;
}

OVDateSlot DiaryEntryQt::keptLength(const OVDate& start) const
{
    // The slot as opened moves by the time on the clock from its start to the typed one, by the
    // date library's one move: the end keeps the slot's hours on the clock after the typed start
    // (a 22:00 to 06:00 shift is eight hours on the clock wherever it starts).  The start stays
    // as typed, in its pass of a repeated hour too.  A start on another clock keeps the elapsed
    // length after it.
    const OVDateSlot& opened = impl->m_opened;
    const OVDate& was = opened.getStart();
    if (was.isValid() && opened.getEnd().isValid() && !(opened.getEnd() < was)
        && OVWallClock::clockOf(start) == OVWallClock::clockOf(was)) {
        OVSlotOffset offset;
        offset.clockSeconds
            = OVWallClock::of(start).wallSeconds() - OVWallClock::of(was).wallSeconds();
        OVDate movedStart;
        OVDate movedEnd;
        std::string why;
        if (OVWallClock::moveSlotBy(was, opened.getEnd(), offset, movedStart, movedEnd, why))
            return OVDateSlot(start, movedEnd);
    }
    return OVDateSlot(start, OVWallClock::after(start, impl->m_duration));
}

bool DiaryEntryQt::keptEndHolds(const std::string& tag, const std::string& text,
    const OVDate* picked, std::string& reason) const
{
    const DiaryEntry& entry = *impl->m_entry;
    const char type = entry.getEntryType();
    if (tag != "Start_Time" || (type != 'A' && type != 'J') || impl->m_duration < OVDuration())
        return true;
    const OVDate start = picked ? *picked : entry.readFieldDate(tag, text);
    if (!start.isValid() || keptLength(start).getEnd().isInHeldYears())
        return true;
    reason = fieldLabel(tag) + ": " + refusedValueText(text)
        + " would move the end out of the years a date may hold: " + OVDate::heldYearsReason();
    return false;
}

int DiaryEntryQt::keepLength()
{
    // The length is the one the entry had when the editor opened, so that
    // moving the start never shrinks a meeting to the typed end, nor leaves
    // one of no length ending before it starts.
    EntrySpent* spent = impl->m_entry->getSpent();
    if (!spent)
        return OVErrC_ok;
    OVDateSlot slot = spent->getDate();
    if (impl->m_duration < OVDuration() || !slot.getStart().isValid())
        return OVErrC_ok;
    spent->setDate(keptLength(slot.getStart()));
    OV_CHECK(impl->m_entry->updateVariables());
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// OK, Cancel, help
// ---------------------------------------------------------------------------

int DiaryEntryQt::apply(bool commit)
{
    OV_CHECK(storeTypedDetails());
    if (EntrySpent* spent = impl->m_entry->getSpent())
        spent->initDate(spent->getDate());
    if (commit) {
        OV_CHECK(impl->m_diary->endEdit(
            impl->m_entry->getId(), impl->m_ownStep ? editCaption : std::string()));
        // The command lines the user wrote here run without asking.
        impl->m_written->allow(*impl->m_diary, *impl->m_entry);
        // The new dates come with the window's next step, not after the
        // wait that collapses the requests of an edit still in progress.
        impl->m_diary->requestPromptRecalculate();
    }
    return OVErrC_ok;
}

void DiaryEntryQt::leaveStepToCaller()
{
    impl->m_ownStep = false;
}

void DiaryEntryQt::ok_pressed()
{
    if (isClosing())
        return;
    OV_SLOT({
        OV_CHECK(storeTypedDetails());
        OV_CHECK(readTypedField());
        // Commands that cannot be stored as typed are not dropped in silence:
        // the user mends them first (or cancels).
        const auto refused = impl->m_refused.find(commandLinesTag);
        if (refused != impl->m_refused.end()) {
            impl->ui.tabWidget->setCurrentWidget(impl->ui.scriptTab);
            impl->ui.urlField->setFocus(Qt::OtherFocusReason);
            showInformation(fromQString(impl->ui.urlLabel->text()), refused->second.reason, this);
            return OVErrC_ok;
        }
        // Nor is a field's refused text: Ok stays on the field, whose reason the warning line
        // shows, until the user mends the text or cancels.  Nothing is stored meanwhile.
        if (OVFormItemQt* field = firstRefusedField()) {
            showField(*field);
            return OVErrC_ok;
        }
        // A new entry left as it opened, without a title, is no entry: Ok (or an Enter meant for
        // a list of places that a plan of one place never shows) stores nothing, as Cancel.
        bool discards = false;
        OV_CHECK(wouldDiscard(discards));
        if (!discards && impl->m_entry->isNew() && impl->m_entry->getProps()->getTitle().empty())
            return cancelDialog();
        OV_CHECK(apply(true));
        OV_CHECK(closeDialog(OVErrC_ok, false));
        return OVErrC_ok;
    });
}

void DiaryEntryQt::cancel_pressed()
{
    if (isClosing())
        return;
    OV_SLOT({ return cancelDialog(); });
}

int DiaryEntryQt::wouldDiscard(bool& discards) const
{
    discards = false;
    if (!impl->m_modified)
        return OVErrC_ok;
    std::string now;
    OV_CHECK(storedForm(*impl->m_entry, now));
    discards = now != impl->m_openForm;
    return OVErrC_ok;
}

int DiaryEntryQt::cancelDialog()
{
    // Notes typed and not yet stored, and a field still being typed in, are changes that Cancel
    // discards too.
    OV_CHECK(storeTypedDetails());
    OV_CHECK(readTypedField());
    bool discards = false;
    OV_CHECK(wouldDiscard(discards));
    if (discards) {
        const std::string answer = askQuestion("Discard Changes",
            "Are you sure you want to discard your changes?", msgBoxYes, msgBoxNo, this);
        if (answer != msgBoxYes)
            return OVErrC_ok;
    }
    OV_CHECK(impl->m_diary->cancelEdit(impl->m_entry->getId()));
    // A new entry is deleted by the cancel: nothing may reach it any more.
    impl->m_entry = nullptr;
    OV_CHECK(OVDialogQt::cancelDialog());
    return OVErrC_ok;
}

void DiaryEntryQt::show_help()
{
    struct TabHelp
    {
        QWidget* Ui_DiaryEntryQt::*page;
        const char* description;
    };
    static const TabHelp tabs[] = {
        { &Ui_DiaryEntryQt::detailsTab, "This tab lets you edit the main details of the entry." },
        { &Ui_DiaryEntryQt::repeatingTab,
            "This tab lets you make repeating tasks and appointments." },
        { &Ui_DiaryEntryQt::dependTab,
            "This tab lets you specify that this task depends on others." },
        { &Ui_DiaryEntryQt::planTab, "This tab lets you manually plan time to spend for a task." },
        { &Ui_DiaryEntryQt::spentTab, "This tab lets you view the time actually spent on a task." },
        { &Ui_DiaryEntryQt::scriptTab,
            "This tab lets you add scripts and URLs to be run for a task." },
        { &Ui_DiaryEntryQt::propertiesTab,
            "This tab lets you edit some advanced properties of the entry." },
    };
    const QWidget* current = impl->ui.tabWidget->currentWidget();
    for (const TabHelp& tab : tabs) {
        if (impl->ui.*tab.page == current) {
            setHelp(helpPage, tab.description);
            break;
        }
    }
    impl->ui.buttonBox->show_intro();
}

void DiaryEntryQt::dialog_open()
{
    QTimer::singleShot(100, this, &DiaryEntryQt::dialog_rendered);
}

void DiaryEntryQt::dialog_rendered()
{
    impl->ui.variableForm->focusFirstItem();
}

void DiaryEntryQt::resizeEvent(QResizeEvent* event)
{
    impl->ui.detailsScroll->setScrollMode(1, 0, 600);
    fitFormsToScreen();
    OVDialogQt::resizeEvent(event);
}

// ---------------------------------------------------------------------------
// Sub-records
// ---------------------------------------------------------------------------

int DiaryEntryQt::editPlannedSlot(int index)
{
    EntryPlan* plan = impl->m_entry->getPlan();
    if (!plan || index < 0 || index >= plan->getPlanned().size())
        return OVErrC_ok;
    OVDateSet& planned = plan->editPlanned();
    OV_CHECK(editRow(planned, index, planned.getEntry(index)->slot().getDuration()));
    return OVErrC_ok;
}

int DiaryEntryQt::editSession(int index)
{
    EntrySpent* spent = impl->m_entry->getSpent();
    if (!spent || index < 0 || index >= spent->getSession().size())
        return OVErrC_ok;
    OVDateSetEntry* session = spent->getSession().getEntry(index);
    const int user = impl->m_qtData ? impl->m_qtData->getUser() : -1;
    if (session->getId() != user) {
        showInformation("Edit Session",
            "You cannot delete that session because it belongs to another user.", this);
        return OVErrC_ok;
    }
    OV_CHECK(editRow(spent->editSession(), index, OVDuration()));
    return OVErrC_ok;
}

// A changed row takes its place as an added one does: sorted in, and merged
// with the rows of its owner that it now overlaps or touches, so that the set
// holds its stored form.  Reading a set back sorts and merges it, and Undo,
// Redo and the next open read it back: any other form would come back changed,
// and would count overlapping time twice until then.
int DiaryEntryQt::editRow(OVDateSet& set, int index, const OVDuration& duration)
{
    OVDateSlot* slot = &set.getEntry(index)->slot();
    const OVDateSlot before = *slot;
    OV_CHECK(OVSlotEditQt::editSlot(&slot, this, duration));
    if (!(*slot == before))
        set.tidy(true);
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Access and dump
// ---------------------------------------------------------------------------

Ui_DiaryEntryQt& DiaryEntryQt::form() const
{
    return impl->ui;
}

bool DiaryEntryQt::isModified() const
{
    return impl->m_modified || impl->m_detailsTyped;
}

const std::string& DiaryEntryQt::validationMessage() const
{
    return impl->m_validationMessage;
}

std::ostream& DiaryEntryQt::dump(std::ostream& os, int indent) const
{
    OVDump d("DiaryEntryQt", os, indent);
    d.add("m_entry", impl->m_entry ? impl->m_entry->getId() : -1);
    d.add("m_validationMessage", impl->m_validationMessage);
    d.add("m_duration", impl->m_duration.toText(false));
    return d.base<OVDialogQt>(*this);
}

} // namespace Omvari
