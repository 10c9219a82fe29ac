// The day type dialog.
#include "AppOmvariDiary/qt/worktime/daytypeqt.h"

#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/qt/worktime/daytypeentryqt.h"
#include "AppOmvariDiary/qt/worktime/timetypemgrqt.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <string>

namespace Omvari {

// The slot dialog is handed the address of m_dayType, so slots that are added, edited or deleted
// change this copy and not the calendar. That is why Cancel has nothing to undo.
struct DayTypeQt::Impl
{
    Diary* m_diary = nullptr; // not owned; names the time types
    ResourceCalendar* m_calendar = nullptr; // not owned; written only by a final apply
    DayType m_dayType; // the working copy
    int m_index = -1; // the day type's position in m_calendar; negative a new one
    OVDialogFrameQt shell; // the bars and the main frame
    OVLineEditQt* nameField = nullptr;
    OVTreeWidgetQt* timeList = nullptr;
};

// buildForm() comes first because the buttons and connections need its widgets. If the calendar
// has no day type at index, as for a new one, the working copy simply stays as constructed.
DayTypeQt::DayTypeQt(Diary* diary, ResourceCalendar* calendar, int index, QWidget* parent)
    : WorkTimeDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_diary = diary;
    impl->m_calendar = calendar;
    impl->m_index = index;
    buildForm();
    impl->shell.addOkCancel(this, &DayTypeQt::ok_pressed, &DayTypeQt::cancel_pressed);
    OVButtonBoxQt* bar = impl->shell.bottomBar;
    bar->addDeleteButton("Delete the selected entry.", true, this, &DayTypeQt::delete_pressed);
    bar->addEditButton("Edit the selected time slice.", false, this, &DayTypeQt::edit_pressed);
    bar->addAddButton("Add a new time slice.", false, this, &DayTypeQt::add_pressed);
    bar->addHelpButton(this, "workhours.html",
        "This dialog lets you add or edit a new type of day to use in the calendar.");
    impl->timeList->m_columnSpec.setMode(1);
    connect(impl->timeList, &OVTreeWidgetQt::idActivated, this, &DayTypeQt::item_activated);
    // Needed because load() rewrites the name field from the working copy and also runs after slot
    // edits. Storing the name at each change keeps a typed name from being lost when the list is
    // refilled.
    connect(impl->nameField, &QLineEdit::textChanged, this, &DayTypeQt::on_nameField_textChanged);
    if (const DayType* source = calendar->getDayType(index))
        impl->m_dayType = *source;
    finishSetup();
}

DayTypeQt::~DayTypeQt() = default;

void DayTypeQt::buildForm()
{
    setWorkTimeLook(
        this, "DayTypeQt", QStringLiteral("Day Type"), ":/images/128/Calendar.png", 358, 344);
    impl->shell = newDialogFrame(this, "verticalLayout_2");

    impl->shell.addMainFrame();
    auto* column = new QVBoxLayout(impl->shell.mainFrame);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(5);
    column->setContentsMargins(0, 5, 0, 0);
    auto* nameRow = new QHBoxLayout;
    nameRow->setObjectName(QStringLiteral("nameLayout"));
    auto* nameLabel = new QLabel(QStringLiteral("Name"), impl->shell.mainFrame);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameRow->addWidget(nameLabel);
    impl->nameField = new OVLineEditQt(impl->shell.mainFrame);
    impl->nameField->setObjectName(QStringLiteral("nameField"));
    impl->nameField->setToolTip(QStringLiteral("The name to give the day type."));
    nameRow->addWidget(impl->nameField);
    column->addLayout(nameRow);
    OVTreeWidgetQt* list = new OVTreeWidgetQt(impl->shell.mainFrame);
    impl->timeList = list;
    list->setObjectName(QStringLiteral("timeList"));
    // The rows have no children, so the space for expand arrows is given up.
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setColumnCount(4);
    // The order of these headings has to match the order of the texts load() passes to addItem():
    // start, end, time type, comment.
    list->setHeaderLabels({ QStringLiteral("Start"), QStringLiteral("End"),
        QStringLiteral("Time Type"), QStringLiteral("Comment") });
    list->setToolTip(QStringLiteral("The list of entries (time slots) for this day type."));
    column->addWidget(list);

    impl->shell.addBottomBar();
}

std::ostream& DayTypeQt::dump(std::ostream& os, int indent) const
{
    OVDump d("DayTypeQt", os, indent);
    return d.base<OVDialogQt>(*this);
}

const DayType& DayTypeQt::dayType() const
{
    return impl->m_dayType;
}

OVLineEditQt* DayTypeQt::nameField() const
{
    return impl->nameField;
}

OVTreeWidgetQt* DayTypeQt::timeList() const
{
    return impl->timeList;
}

// A negative index asks for a new day type and skips the check. An index from 0 up has to name an
// existing one; otherwise the error is raised before a dialog is created, and not as late as OK.
int DayTypeQt::run(Diary* diary, ResourceCalendar* calendar, int index, QWidget* parent)
{
    if (index >= 0 && !calendar->getDayType(index))
        return raiseInternalError(OVErrC_NullPointer, OV_HERE, "Invalid index %d", index);
    auto* dialog = new DayTypeQt(diary, calendar, index, parent);
    dialog->setDeleteOnClose(true);
    OV_CHECK(showDialog(dialog));
    return OVErrC_ok;
}

// Shows the working copy, not the calendar. Setting the name can fire textChanged, which only
// writes the same name back into the copy through apply(false).
int DayTypeQt::load()
{
    const DayType& dayType = impl->m_dayType;
    impl->nameField->setText(QString::fromStdString(dayType.getName()));
    OVTreeWidgetQt* list = impl->timeList;
    OV_CHECK(list->beginFill());
    for (int i = 0; i < dayType.getEntryCount(); ++i) {
        const DayTypeEntry* slot = dayType.getEntry(i);
        // The plan may not know the slot's time type; the row is then still listed, with an empty
        // type column.
        const TimeType* timeType = impl->m_diary->getTimeType(slot->getTimeType());
        // The row's id is the slot's position, which lets the slots below pass a row id straight
        // to editSlot() and removeEntry(). The ids are out of date as soon as slots are sorted or
        // removed, so the list has to be filled again after either.
        list->addItem(i, -1, DayTypeEntry::secondsToText(slot->getStart()),
            DayTypeEntry::secondsToText(slot->getEnd()),
            timeType ? timeType->getName() : std::string(), slot->getComment());
    }
    OV_CHECK(list->endFill());
    return OVErrC_ok;
}

// The name goes into the working copy on each call. Only a final call goes further, and it checks
// for overlaps before it writes, so a refused day type leaves the calendar unchanged.
int DayTypeQt::apply(bool final)
{
    impl->m_dayType.setName(impl->nameField->text().toStdString());
    if (!final)
        return OVErrC_ok;
    std::string message;
    // Overlaps are judged here and not in the slot dialog, so the user may pass through an
    // overlapping state while moving several slots. For example, 09:00 to 12:00 beside 11:00 to
    // 13:00 can be listed but not stored.
    if (!impl->m_dayType.checkOverlaps(message)) {
        showInformation("Time Slot Warning", message, this);
        return OVErrC_okCancel;
    }
    if (impl->m_index < 0) {
        // The calendar gets a separate copy made with new, since m_dayType is a member of this
        // dialog and ends with it.
        OV_CHECK(impl->m_calendar->addDayType(new DayType(impl->m_dayType)));
        return OVErrC_ok;
    }
    // The day type is looked up by position at the moment of writing, so no pointer into the
    // calendar has to stay valid while the dialog is open.
    DayType* target = impl->m_calendar->getDayType(impl->m_index);
    if (!target)
        return raiseInternalError(OVErrC_NullPointer, OV_HERE, "Invalid index %d", impl->m_index);
    *target = impl->m_dayType;
    return OVErrC_ok;
}

// With several rows selected, the first id counts. The callers take a negative result to mean that
// nothing is selected.
int DayTypeQt::selectedId() const
{
    return impl->timeList->m_selected.getFirstId();
}

// Serves adding, with -1, and editing, with a slot's position. The list is refilled however the
// slot dialog closed, since its result does not tell OK from Cancel. With slots at 08:00, 12:00
// and 14:00, a new one at 10:00 takes position 1 and moves the last two to 2 and 3, so the old row
// ids no longer fit.
int DayTypeQt::editSlot(int index)
{
    OV_CHECK(DayTypeEntryQt::run(impl->m_diary, &impl->m_dayType, index, this));
    OV_CHECK(impl->m_dayType.sortEntries());
    return load();
}

void DayTypeQt::on_nameField_textChanged(const QString&)
{
    OV_SLOT({ return apply(false); });
}

// A row's id is its slot's position, so activating a row opens the same editor as the Edit button,
// without consulting the selection.
void DayTypeQt::item_activated(int id)
{
    OV_SLOT({ return editSlot(id); });
}

void DayTypeQt::add_pressed()
{
    OV_SLOT({ return editSlot(-1); });
}

void DayTypeQt::edit_pressed()
{
    // Read outside the slot block, so that pressing Edit with nothing selected ends quietly and
    // does not reach editSlot() with a negative position, which would start a new slot.
    const int id = selectedId();
    if (id < 0)
        return;
    OV_SLOT({ return editSlot(id); });
}

// The id is taken before the question is asked, so the slot deleted is the one that was selected
// when the button was pressed. The removal affects only the working copy: Cancel in the dialog
// still leaves the calendar with the slot.
void DayTypeQt::delete_pressed()
{
    const int id = selectedId();
    if (id < 0)
        return;
    OV_SLOT({
        const std::string answer = askQuestion(
            "Delete Time Type", "Are you sure you want to delete?", msgBoxYes, msgBoxNo, this);
        if (answer != msgBoxYes)
            return OVErrC_ok;
        OV_CHECK(impl->m_dayType.removeEntry(id));
        return load();
    });
}

void DayTypeQt::timetypes_pressed()
{
    OV_SLOT({ return TimeTypeMgrQt::run(impl->m_diary, this); });
}

// OK goes through the same apply() as a change of the name, but with true, which adds the overlap
// check and the write to the calendar.
int DayTypeQt::storeForOk()
{
    return apply(true);
}

} // namespace Omvari
