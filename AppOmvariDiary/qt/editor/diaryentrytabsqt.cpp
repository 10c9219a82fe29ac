// The entry editor's tabs: the details and properties tabs, the command field, the assignment
// combos.
#include "AppOmvariDiary/qt/editor/diaryentryqt.h"
#include "AppOmvariDiary/qt/editor/diaryentryqtimpl.h"

#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/database/ovdbchecker.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/qt/ovdbclipboardqt.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibDate/date/ovdate.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovfieldtextqt.h"
#include "LibGui/qt/widgets/ovformqt.h"
#include "LibGui/qt/widgets/ovscrollareaqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"
#include "LibMarkup/html/ovhtmlrenderer.h"
#include "LibMarkup/markup/ovmarkuppage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <vector>

namespace Omvari {

namespace {

// The entered ids of the assignment combos that are no object.
constexpr int parentId = -2;
// The combo slots pass these ids unchanged to setResource and setTimeType, and selectAssignment
// looks them up by what getOwnResource or getOwnTimeType answers, so each number must stay the one
// the entry's properties use for that choice.
constexpr int unassignedId = -3;
constexpr int blockingId = -4;
constexpr int freeId = -5;
// 256 is Qt::UserRole, the role under which QComboBox::addItem keeps its data argument; itemData
// and findData must ask for the same role to get the ids back.
constexpr int idRole = 256;

// Resources that ended longer ago than this are not offered any more.
const OVDuration resourceGrace(28, 0, 0);

struct DetailField
{
    char type; // 0 for every type
    const char* tag;
    const char* tip;
};
// The order here is the order in which the fields join the form. A tag may stand in several rows
// with a tip per type: an 'A' entry takes Title, Start_Time, End_Time and Complete, a 'J' entry
// Title and the two times, a 'D' or 'P' entry Title alone.
const DetailField detailFields[] = {
    { 0, "Title", "The title of the entry." },
    { 'J', "Start_Time", "The start time of the journal entry." },
    { 'J', "End_Time", "The end time of the journal entry." },
    { 'T', "Priority", "The priority of the task (0-100 where 100 is most urgent)" },
    { 'T', "Duration", "The amount of time the task should take." },
    { 'T', "Start_After", "Don't start the task until after this time (blank = start any time)" },
    { 'T', "Due_Date", "The due date of the task (blank = no due date)" },
    { 'T', "Complete", "The percentage complete for the task." },
    { 'A', "Start_Time", "The start time for the appointment." },
    { 'A', "End_Time", "The end time for the appointment." },
    { 'A', "Complete", "The percent complete for the appointment." },
};

// A tag without a variable counts as not derived, so the widget whose state hangs on the answer
// stays enabled.
bool isOwnDerived(const DiaryEntry& entry, const char* tag)
{
    const OVVariable* var = entry.findVariable(tag, false);
    return var && var->isDerived();
}

std::string dateText(const OVDate& date)
{
    return date.isBeginning() || date.isNull() ? std::string() : date.format("%E");
}

// Makes the item of the entered id current (none when no item has it) and
// sorts the items by text; the current item stays current through the sort.
void selectAssignment(QComboBox* combo, int id)
{
    const QSignalBlocker blocker(combo);
    // findData answers -1 for an id without an item, such as a resource that fillResourceCombo
    // left out, and setCurrentIndex(-1) then shows a blank combo. The blocker keeps that from the
    // change slot, so the entry keeps its id.
    combo->setCurrentIndex(combo->findData(id, idRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // After the sort a row number says nothing about the order of adding, which is why the change
    // slots read the id from the item's data.
    combo->model()->sort(0, Qt::AscendingOrder);
}

// The numbers are rows of typeCombo, so they must follow the order of its items. The way back, in
// on_typeCombo_currentIndexChanged, goes by the item's text and does not use them.
int typeIndex(char type)
{
    switch (type) {
    case 'A':
        return 5;
    case 'D':
        return 3;
    case 'J':
        return 1;
    case 'P':
        return 2;
    case 'T':
        return 4;
    default:
        return 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Details tab
// ---------------------------------------------------------------------------

int DiaryEntryQt::loadDetailsTab()
{
    impl->ui.variableForm->clearItems();
    // Must come before loadDetailsFields, which selects the entry's resource among these items and
    // would find none in an empty combo.
    OV_CHECK(fillResourceCombo());
    OV_CHECK(loadDetailsFields());
    return OVErrC_ok;
}

int DiaryEntryQt::fillResourceCombo()
{
    const Diary& diary = *impl->m_diary;
    QComboBox* combo = impl->ui.resourceCombo;
    // clear() reports index -1, whose missing data reads as 0, and the first addItem makes row 0
    // current. Without the blocker the change slot would write to the entry and count it as the
    // user's change.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItem(QStringLiteral("<Unassigned>"), unassignedId);
    combo->addItem(toQString(diary.getResourceText(parentId, *impl->m_entry)), parentId);
    const OVDate now = OVDate::now();
    for (int i = 0; i < diary.getResourceCount(); ++i) {
        const Resource* resource = diary.getResourceAt(i);
        if (resource && resource->isActiveAt(now, resourceGrace))
            combo->addItem(toQString(resource->getName()), resource->getId());
    }
    return OVErrC_ok;
}

int DiaryEntryQt::loadDetailsFields()
{
    Ui_DiaryEntryQt& ui = impl->ui;
    DiaryEntry& entry = *impl->m_entry;
    const char type = entry.getEntryType();
    const EntryTime* time = entry.getTime();
    // An entry without a time part has no progress mode and counts as manual.
    const bool autoProgress = time && time->getAutoProgress() != 0;
    for (const DetailField& field : detailFields) {
        if (field.type != 0 && field.type != type)
            continue;
        // A progress mode other than 0 sets the percentage by rule, so typing is not offered. A
        // task in mode 1 (Progress Match Time Spent) gets a read-only Complete, one in mode 0 a
        // plain one; an appointment's Complete stays plain whatever the mode.
        const bool readOnly = type == 'T' && autoProgress && std::string(field.tag) == "Complete";
        OV_CHECK(addObjectVarField(impl->m_diary, &entry,
            readOnly ? VarFieldReadOnly : VarFieldPlain, field.tag, field.tip, ui.variableForm));
    }
    OV_CHECK(addObjectVarFields(impl->m_diary, &entry, VarFieldPlain, ui.variableForm));

    // While the user types in it, the text stays as typed: a reload would
    // move the cursor to the start.
    if (!ui.entryDetails->hasFocus()) {
        // Unblocked, the set text would raise m_detailsTyped and, with the focus elsewhere, go
        // through storeTypedDetails into load, which comes back here.
        const QSignalBlocker blocker(ui.entryDetails);
        setFieldText(ui.entryDetails, entry.getProps()->getDetails());
    }
    // The own value is the choice made on this entry, so an entry left to its parent shows the
    // parent item (-2) and not the resource that results from it.
    selectAssignment(ui.resourceCombo, entry.getProps()->getOwnResource());
    // Comes after the fields are added, as these show the stored values: a text still refused has
    // to be laid over them, or the user would lose what was typed.
    keepRefusedTexts(*ui.variableForm);
    OV_CHECK(ui.variableForm->layoutItems());
    ui.detailsScroll->update();
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Plan tab's time type
// ---------------------------------------------------------------------------

void DiaryEntryQt::selectTimeType()
{
    // Needs the items of fillTimeTypeCombo for the present entry type: -2, the parent's choice,
    // has no item among an appointment's, and the combo would then be blank.
    selectAssignment(impl->ui.timeTypeCombo, impl->m_entry->getProps()->getOwnTimeType());
}

int DiaryEntryQt::fillTimeTypeCombo()
{
    const Diary& diary = *impl->m_diary;
    QComboBox* combo = impl->ui.timeTypeCombo;
    const QSignalBlocker blocker(combo);
    combo->clear();
    // An appointment gets two choices of its own in place of unassigned and parent. The items thus
    // depend on the entry type, and a change of type has to fill this combo again, which
    // on_typeCombo_currentIndexChanged leaves to init.
    if (impl->m_entry->getEntryType() == 'A') {
        combo->addItem(QStringLiteral("<Blocking>"), blockingId);
        combo->addItem(QStringLiteral("<Free>"), freeId);
    } else {
        std::string parentName;
        // A missing parent, or one without a time type, leaves the name empty; the parent item is
        // added all the same, so the choice can still be made and shown.
        if (const DiaryEntry* parent = diary.getEntry(impl->m_entry->getParentId())) {
            if (const TimeType* timeType = diary.getTimeType(parent->getProps()->getTimeType()))
                parentName = timeType->getName();
        }
        combo->addItem(QStringLiteral("<Unassigned>"), unassignedId);
        combo->addItem(toQString(Diary::parentAssignmentText(parentName)), parentId);
    }
    for (int i = 0; i < diary.getTimeTypeCount(); ++i) {
        if (const TimeType* timeType = diary.getTimeTypeAt(i))
            combo->addItem(toQString(timeType->getName()), timeType->getId());
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Script tab's command field
// ---------------------------------------------------------------------------

int DiaryEntryQt::loadCommandField()
{
    OVTextEditQt* field = impl->ui.urlField;
    const EntryCommand* command = impl->m_entry->getCommand();
    // Lines that were refused stay as typed, with their reason, until they are valid.
    const auto refused = impl->m_refused.find(commandLinesTag);
    // Refused lines win over the stored commands, and an entry without a command part shows an
    // empty field. Showing the stored commands first would wipe what the user still has to
    // correct.
    const std::string shown = refused != impl->m_refused.end() ? refused->second.text
        : command                                              ? command->getCommandsText()
                                                               : std::string();
    // Set again only when it differs, so that the cursor stays where the user types.
    if (fieldText(field) != shown) {
        // Without it the change slot would take the loaded lines for typed ones, write them back
        // and set m_modified.
        const QSignalBlocker blocker(field);
        setFieldText(field, shown);
    }
    field->setEnabled(!isOwnDerived(*impl->m_entry, "Command"));
    field->setToolTip(toQString(DiaryDisplay::getCommandHelp()));
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Properties tab
// ---------------------------------------------------------------------------

int DiaryEntryQt::loadPropertiesTab()
{
    Ui_DiaryEntryQt& ui = impl->ui;
    const DiaryEntry& entry = *impl->m_entry;
    const EntryProperties& props = *entry.getProps();
    ui.createdField->setText(toQString(dateText(props.getCreation())));
    ui.modifiedField->setText(toQString(dateText(props.getModification())));

    // A checker of its own finds the extra variables for display, so a mere refill of the page
    // leaves the plan's checker, which removeRedundantVariables works with, as it is.
    OVDBChecker checker;
    checker.setDatabase(impl->m_diary);
    std::vector<std::string> extra;
    checker.findExtraVariables(entry.getId(), extra);
    std::string removeText = "No redundant fields.";
    if (!extra.empty()) {
        removeText = "Redundant Fields: \n";
        for (const std::string& tag : extra)
            removeText += "- " + tag + "\n";
    }
    setWrappedText(ui.removeLabel, toQString(removeText));
    ui.removeButton->setEnabled(!extra.empty());

    // A refused text's reason stays in view beside the note: Ok stays on the field for it.
    std::string warning = impl->m_validationMessage;
    if (!extra.empty()) {
        // The separator goes in only between two parts: a message X gives "X; This entry has extra
        // fields (see properties).", no message gives the note alone.
        warning += (warning.empty() ? "" : "; ");
        warning += "This entry has extra fields (see properties).";
    }
    setWrappedText(ui.warningLabel, toQString(warning));
    ui.warningLabel->setVisible(!warning.empty());

    ui.typeCombo->setEnabled(!isOwnDerived(entry, "EntryType"));
    {
        // Without it, showing the type would run the type slot, which sets the type and calls
        // init, and so fills the tabs again from inside a fill.
        const QSignalBlocker blocker(ui.typeCombo);
        ui.typeCombo->setCurrentIndex(typeIndex(entry.getEntryType()));
    }

    const OVObjectSpec* spec = impl->m_diary->getObjectSpec(entry.getSpecId());
    setWrappedText(ui.specLabel, toQString("Object Spec - " + (spec ? spec->getName() : "N/A")));

    // The tag names the variable that decides whether the box can be changed, while the state
    // comes from the properties; a new flag needs both here and a slot of its own.
    const struct
    {
        QCheckBox* box;
        const char* tag;
        bool checked;
    } flags[] = {
        { ui.bookmarkCheckBox, "Bookmark", props.isBookmark() },
        { ui.preserveCheckBox, "Preserve", props.isPreserve() },
        { ui.reportCheckBox, "Report", props.isReport() },
    };
    for (const auto& flag : flags) {
        flag.box->setEnabled(!isOwnDerived(entry, flag.tag));
        // Lives for one pass of the loop. setChecked emits toggled when the state differs, and the
        // flag's slot would then mark the entry as changed by the user.
        const QSignalBlocker blocker(flag.box);
        flag.box->setChecked(flag.checked);
    }

    // The window's display presents the plan; an editor opened without a
    // window (none set) builds its own for the page.
    std::unique_ptr<DiaryDisplay> ownDisplay;
    const DiaryDisplay* display = DiaryDisplay::instance();
    if (!display) {
        ownDisplay = std::make_unique<DiaryDisplay>(impl->m_diary);
        display = ownDisplay.get();
    }
    // Built anew at each fill, so the page shows the entry as it stands now, changes not yet
    // committed included.
    const OVMarkupPage page = display->getEntryDetails(entry.getId(), -1, true);
    ui.debugField->setHtml(toQString(OVHtmlRenderer::toHtml(page)));
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Change slots
// ---------------------------------------------------------------------------

void DiaryEntryQt::changeStep(const std::function<int()>& step)
{
    const int status = OV_SLOT({
        OV_CHECK(step());
        return OVErrC_ok;
    });
    // A step that ends well counts even when the user answered No or had nothing selected. That is
    // allowed, because wouldDiscard compares the stored form before Cancel asks.
    if (!isError(status))
        impl->m_modified = true;
}

void DiaryEntryQt::on_resourceCombo_currentIndexChanged(int index)
{
    // The item's data is stored as it is: -3 for unassigned, -2 for the parent's choice, otherwise
    // the resource's id. The combo shows the choice already, so nothing is loaded afterwards.
    const int id = impl->ui.resourceCombo->itemData(index, idRole).toInt();
    changeStep([this, id]() {
        impl->m_entry->getProps()->setResource(id);
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_timeTypeCombo_currentIndexChanged(int index)
{
    const int id = impl->ui.timeTypeCombo->itemData(index, idRole).toInt();
    changeStep([this, id]() {
        impl->m_entry->getProps()->setTimeType(id);
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_entryDetails_textChanged()
{
    // Must be set before storeTypedDetails runs, which returns at once while the flag is down.
    // With the focus in the field, the flag is all a keystroke leaves behind.
    impl->m_detailsTyped = true;
    // A text set while the user is elsewhere (the details window's) is one change, stored now.
    if (!impl->ui.entryDetails->hasFocus())
        changeStep([this]() { return storeTypedDetails(); });
}

int DiaryEntryQt::storeTypedDetails()
{
    // Makes the call free when nothing was typed, so it can be made at the end of an edit without
    // a check and without a needless refill.
    if (!impl->m_detailsTyped)
        return OVErrC_ok;
    // Lowered before load, so that a call that comes back here during the refill finds nothing
    // left to store.
    impl->m_detailsTyped = false;
    impl->m_entry->getProps()->setDetails(fieldText(impl->ui.entryDetails));
    // Stored at OK or Cancel too, where no change slot runs: Cancel must ask, and OK keep them.
    impl->m_modified = true;
    OV_CHECK(load());
    return OVErrC_ok;
}

void DiaryEntryQt::on_urlField_textChanged()
{
    changeStep([this]() { return writeCommandLines(); });
}

int DiaryEntryQt::writeCommandLines()
{
    EntryCommand* command = impl->m_entry->getCommand();
    if (!command)
        return OVErrC_ok;
    // Read as stored wherever the user did not type: a line the field's own
    // round trip changed would count as a line written here.
    const std::string text = fieldText(impl->ui.urlField);
    // As for a typed field: refused lines bring back what was stored before
    // the typing, not a prefix stored on the way.
    impl->m_editStart.emplace(commandLinesTag, command->getCommandsText());
    std::string reason;
    // The emplace above keeps an existing key, so m_editStart still holds the commands from before
    // the first keystroke. If A was stored, AB passed on the way and ABC is refused, the entry
    // goes back to A, not AB, while the field keeps ABC.
    if (EntryCommand::checkCommandsText(text, reason)) {
        impl->m_refused.erase(commandLinesTag);
        OV_CHECK(command->setCommandsText(text));
    } else {
        impl->m_refused[commandLinesTag] = { text, reason };
        OV_CHECK(command->setCommandsText(impl->m_editStart[commandLinesTag]));
    }
    // With the focus elsewhere the typing is over; the next change then takes the commands stored
    // at that time as its start.
    if (!impl->ui.urlField->hasFocus())
        impl->m_editStart.erase(commandLinesTag);
    // Must precede loadPropertiesTab, which copies this message into the warning line. An accepted
    // text has left m_refused by now, so its reason goes away here.
    impl->m_validationMessage = impl->warningText(std::string());
    OV_CHECK(loadPropertiesTab());
    return OVErrC_ok;
}

void DiaryEntryQt::on_bookmarkCheckBox_toggled(bool checked)
{
    changeStep([this, checked]() {
        impl->m_entry->getProps()->setBookmark(checked);
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_preserveCheckBox_toggled(bool checked)
{
    changeStep([this, checked]() {
        impl->m_entry->getProps()->setPreserve(checked);
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_reportCheckBox_toggled(bool checked)
{
    changeStep([this, checked]() {
        impl->m_entry->getProps()->setReport(checked);
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_typeCombo_currentIndexChanged(const QString& text)
{
    changeStep([this, text]() {
        impl->m_entry->setEntryType(DiaryEntry::textToEntryType(fromQString(text)));
        // init rather than load, because the set of tabs, the detail fields and the time type
        // choices all hang on the type.
        OV_CHECK(init());
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_changeButton_pressed()
{
    changeStep([this]() {
        // The change reports its own refusals; the tabs follow whatever it did.
        OVDBClipboardQt::changeSpec(impl->m_diary, impl->m_entry, this);
        OV_CHECK(init());
        return OVErrC_ok;
    });
}

void DiaryEntryQt::on_removeButton_pressed()
{
    changeStep([this]() {
        OV_CHECK(removeRedundantVariables());
        // Needed after a removal, which leaves three forms empty; after a No it just shows the
        // same values again.
        OV_CHECK(load());
        return OVErrC_ok;
    });
}

int DiaryEntryQt::removeRedundantVariables()
{
    const std::string answer = askQuestion("Remove Variables",
        "Are you sure you want to remove these variables.", msgBoxYes, msgBoxNo, this);
    if (answer != msgBoxYes)
        return OVErrC_ok;
    OVDBChecker& checker = impl->m_diary->getChecker();
    OV_CHECK(checker.removeExtraVariables(impl->m_entry->getId()));
    // The plan's checker is shared and may hold findings from before the removal, so they are
    // dropped and the check runs anew.
    checker.reset();
    OV_CHECK(checker.runCheck(0, true));
    Ui_DiaryEntryQt& ui = impl->ui;
    // The items may stand for variables that were just removed, so they go before
    // on_removeButton_pressed loads the fields that remain.
    for (OVFormQt* form : { ui.variableForm, ui.repeatingForm, ui.baselineForm })
        form->clearItems();
    return OVErrC_ok;
}

} // namespace Omvari
