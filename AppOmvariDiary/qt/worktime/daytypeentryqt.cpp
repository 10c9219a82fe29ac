// The day type time-slot dialog.
#include "AppOmvariDiary/qt/worktime/daytypeentryqt.h"

#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Omvari {

namespace {

// The seconds from midnight that field's text gives, or a user error naming
// the field and why.  A refused field takes the focus and keeps what was
// typed, so that the user corrects it where the reason points.
int readTimeField(OVLineEditQt* field, const char* name, DayTypeEntry::Edge edge, int& seconds)
{
    // Taken once and used for the reading and for the message, so that the error quotes exactly
    // the text that was refused.
    const std::string text = field->text().toUtf8().toStdString();
    std::string reason;
    if (DayTypeEntry::readTimeOfDay(text, edge, seconds, reason) == OVErrC_ok)
        return OVErrC_ok;
    // Both errors below need the focus moved, so it is done ahead of them. The text itself is not
    // touched.
    field->setFocus(Qt::OtherFocusReason);
    // An empty field gets its own wording, "The Start Time is empty.", as the general message
    // would quote nothing between its quotation marks.
    if (text.empty())
        return raiseUserError(OVErrC_Error, OV_HERE, "The %s is empty.", name);
    // A long paste is quoted by its head, so that the reason still reads in a line or two.
    return raiseUserError(OVErrC_Error, OV_HERE, "The %s \"%s\" is refused: %s.", name,
        refusedValueText(text).c_str(), reason.c_str());
}

} // namespace

// m_entry is a value, not a pointer into the day type: the fields are read into it freely, and
// m_dayType changes only at the end of a final apply().
struct DayTypeEntryQt::Impl
{
    Diary* m_diary = nullptr; // not owned; its time types fill the combo
    DayType* m_dayType = nullptr; // not owned; the day type dialog's working copy
    DayTypeEntry m_entry; // the working slot
    int m_index = -1; // the slot's position in m_dayType; -1 a new slot
    OVDialogFrameQt shell; // the bars and the main frame
    OVLineEditQt* commentField = nullptr;
    OVLineEditQt* startField = nullptr;
    OVLineEditQt* endField = nullptr;
    OVComboBoxQt* timeTypeCombo = nullptr;
};

// buildForm() has to run first, as the OK, Cancel and help buttons go on the bar it creates and
// the loop below needs its fields.
DayTypeEntryQt::DayTypeEntryQt(Diary* diary, DayType* dayType, int index, QWidget* parent)
    : WorkTimeDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_diary = diary;
    impl->m_dayType = dayType;
    buildForm();
    impl->shell.addOkCancel(this, &DayTypeEntryQt::ok_pressed, &DayTypeEntryQt::cancel_pressed);
    OVButtonBoxQt* bar = impl->shell.bottomBar;
    bar->addHelpButton(this, "workhours.html",
        "This dialog lets you add or edit a new time slice for a day type for your calendar.");
    for (OVLineEditQt* field : { impl->commentField, impl->startField, impl->endField })
        field->setSelectOnFocus(true);
    // A position past the slots is a new slot: writing it in place would
    // reach beyond the day type's list.
    if (const DayTypeEntry* slot = dayType->getEntry(index)) {
        // The copy and the position are set together or not at all. With two slots in the day
        // type, index 1 copies the second one and will overwrite it; index 2 or -1 leaves a
        // default slot and m_index at -1, which apply() treats as an addition.
        impl->m_entry = *slot;
        impl->m_index = index;
    }
    finishSetup();
}

DayTypeEntryQt::~DayTypeEntryQt() = default;

void DayTypeEntryQt::buildForm()
{
    setWorkTimeLook(this, "DayTypeEntryQt", QStringLiteral("Day Type Entry"),
        ":/images/128/Calendar.png", 334, 271);
    impl->shell = newDialogFrame(this, "verticalLayout");

    impl->shell.addMainFrame(1);
    auto* grid = new QGridLayout(impl->shell.mainFrame);
    grid->setObjectName(QStringLiteral("gridLayout"));
    // Gives the rows one shape: label in column 0, field in column 1. The object names set here
    // are what a findChild() or a style sheet would look for, so they are part of each row's
    // identity and not just decoration.
    const auto addRow = [&](int row, const char* labelName, const char* text, QWidget* field,
                            const char* fieldName, const char* tip) {
        auto* label = new QLabel(QString::fromUtf8(text), impl->shell.mainFrame);
        label->setObjectName(QString::fromUtf8(labelName));
        grid->addWidget(label, row, 0);
        field->setObjectName(QString::fromUtf8(fieldName));
        field->setToolTip(QString::fromUtf8(tip));
        grid->addWidget(field, row, 1);
    };
    impl->commentField = new OVLineEditQt(impl->shell.mainFrame);
    addRow(0, "commentLabel", "Comment", impl->commentField, "commentField",
        "Describe this entry (optional).");
    impl->startField = new OVLineEditQt(impl->shell.mainFrame);
    addRow(1, "startLabel", "Start Time", impl->startField, "startField",
        "The time of day this entry starts.");
    impl->endField = new OVLineEditQt(impl->shell.mainFrame);
    addRow(
        2, "endLabel", "End Time", impl->endField, "endField", "The time of day this entry ends.");
    impl->timeTypeCombo = new OVComboBoxQt(impl->shell.mainFrame);
    addRow(3, "timeTypeLabel", "Time Type", impl->timeTypeCombo, "timeTypeCombo",
        "What Time Type is this entry.");
    // Row 4 lies below the four field rows and takes up the spare height, which keeps those rows
    // together at the top when the dialog grows.
    grid->addItem(new QSpacerItem(20, 93, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 1);

    impl->shell.addBottomBar();
}

std::ostream& DayTypeEntryQt::dump(std::ostream& os, int indent) const
{
    OVDump d("DayTypeEntryQt", os, indent);
    return d.base<OVDialogQt>(*this);
}

OVLineEditQt* DayTypeEntryQt::commentField() const
{
    return impl->commentField;
}

OVLineEditQt* DayTypeEntryQt::startField() const
{
    return impl->startField;
}

OVLineEditQt* DayTypeEntryQt::endField() const
{
    return impl->endField;
}

OVComboBoxQt* DayTypeEntryQt::timeTypeCombo() const
{
    return impl->timeTypeCombo;
}

// The dialog is made on the heap and deletes itself on closing, so there is no delete here and the
// pointer must not be used after showDialog(). dayType is written through on OK and has to outlive
// the dialog.
int DayTypeEntryQt::run(Diary* diary, DayType* dayType, int index, QWidget* parent)
{
    auto* dialog = new DayTypeEntryQt(diary, dayType, index, parent);
    dialog->setDeleteOnClose(true);
    dialog->commentField()->setFocus();
    OV_CHECK(showDialog(dialog));
    return OVErrC_ok;
}

// Fills the fields from the working slot and not from the day type, so apply() can call it again
// to show how the typed times were understood.
int DayTypeEntryQt::load()
{
    const DayTypeEntry& entry = impl->m_entry;
    impl->startField->setText(
        QString::fromStdString(DayTypeEntry::secondsToText(entry.getStart())));
    impl->endField->setText(QString::fromStdString(DayTypeEntry::secondsToText(entry.getEnd())));
    impl->commentField->setText(QString::fromStdString(entry.getComment()));

    // Byte order of the names, so that capitals come first; the id settles
    // equal names.
    std::vector<std::pair<std::string, int>> timeTypes;
    for (int i = 0; i < impl->m_diary->getTimeTypeCount(); ++i) {
        if (const TimeType* timeType = impl->m_diary->getTimeTypeAt(i))
            timeTypes.emplace_back(timeType->getName(), timeType->getId());
    }
    std::sort(timeTypes.begin(), timeTypes.end());
    OVComboBoxQt* combo = impl->timeTypeCombo;
    // Keeps the combo silent until the function returns, so that nothing connected to it reacts to
    // the emptied or half-filled list.
    const QSignalBlocker blocker(combo);
    combo->clear();
    int current = 0;
    for (const auto& [name, id] : timeTypes) {
        // The count before the item is added is the position it is about to get: if the slot's
        // type comes third, the count is 2 and so is its index. When no type matches, current
        // stays 0, the first type is shown, and the next apply() stores that one.
        if (id == entry.getTimeType())
            current = combo->count();
        addComboItem(combo, id, name);
    }
    // With no time types in the plan there is no item to select, and -1 is Qt's index for no
    // selection.
    combo->setCurrentIndex(combo->count() > 0 ? current : -1);
    return OVErrC_ok;
}

// Both times are read before the working slot is changed, so an unreadable end time does not leave
// a new start beside an old end. The range is checked only in a final call; until then the working
// slot may hold a start after its end.
int DayTypeEntryQt::apply(bool final)
{
    int start = 0;
    int end = 0;
    // The edge tells the reader which end of the slot the text stands for; it matters for
    // midnight, since 24:00 is accepted as the end of a day.
    OV_CHECK(readTimeField(impl->startField, "Start Time", DayTypeEntry::Edge::Start, start));
    OV_CHECK(readTimeField(impl->endField, "End Time", DayTypeEntry::Edge::End, end));
    DayTypeEntry& entry = impl->m_entry;
    entry.setStart(start);
    entry.setEnd(end);
    entry.setTimeType(currentComboId(impl->timeTypeCombo));
    entry.setComment(impl->commentField->text().toStdString());
    if (!final)
        return OVErrC_ok;
    // Equal times are refused too, so no slot of zero length is stored. 09:00 to 17:30 passes, as
    // 32400 is less than 63000 seconds; 22:00 to 06:00 is refused, as 79200 is not less than
    // 21600.
    if (entry.getStart() >= entry.getEnd()) {
        // The fields show how the times were read.
        OV_CHECK(load());
        showInformation("Time Range", "The start time is equal to or after the end time.", this);
        return OVErrC_okCancel;
    }
    // An m_index of -1 finds no slot and leads to the addition. The day type is given a new copy,
    // because m_entry is a member of this dialog and goes away with it.
    if (DayTypeEntry* slot = impl->m_dayType->getEntry(impl->m_index))
        *slot = entry;
    else
        OV_CHECK(impl->m_dayType->addEntry(new DayTypeEntry(entry)));
    // A changed start can move the slot: if the second of two slots goes from 13:00 to 08:00 and
    // the first starts at 09:00, it becomes the first. Positions taken before this call, m_index
    // included, may then name another slot.
    OV_CHECK(impl->m_dayType->sortEntries());
    return OVErrC_ok;
}

// Passing true is what turns on the range check and the write into the day type.
int DayTypeEntryQt::storeForOk()
{
    return apply(true);
}

} // namespace Omvari
