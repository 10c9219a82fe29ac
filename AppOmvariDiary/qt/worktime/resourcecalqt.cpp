// The resource calendar dialog: events, standard week and day types of one
// working-time calendar.
#include "AppOmvariDiary/qt/worktime/resourcecalqt.h"

#include "AppOmvariDiary/qt/worktime/worktimedialogqt.h"

#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/qt/worktime/daytypeqt.h"
#include "AppOmvariDiary/qt/worktime/resourcecalentryqt.h"
#include "AppOmvariDiary/qt/worktime/resourcesqt.h"
#include "AppOmvariDiary/qt/worktime/timetypemgrqt.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovduration.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <sstream>

namespace Omvari {

namespace {

// The values are tab positions and must match the order of the addTab calls in buildForm. The
// descriptions array in show_help is ordered the same way, so moving a tab means changing all
// three places.
enum Tab { EventsTab = 0, WeekTab = 1, DaysTab = 2 };

// A resource that left more than this long ago is no longer offered.
const OVDuration leftLimit(28 * 24 * 3600);

// "09:00-17:00 Work (comment)"; the blank stays when the time type is gone.
std::string slotText(const Diary& diary, const DayTypeEntry& slot)
{
    // The bounds are second counts turned into clock text: a slot from 32400 (9 * 3600) to 61200
    // (17 * 3600) starts the line with "09:00-17:00 ".
    std::string text = DayTypeEntry::secondsToText(slot.getStart()) + "-"
        + DayTypeEntry::secondsToText(slot.getEnd()) + " ";
    if (const TimeType* timeType = diary.getTimeType(slot.getTimeType()))
        text += timeType->getName();
    if (!slot.getComment().empty())
        text += " (" + slot.getComment() + ")";
    return text;
}

// The calendar as the plan file holds it; written from a copy, as writing takes a calendar that
// may change.
std::string storedForm(ResourceCalendar calendar)
{
    // changeOnCopy compares two of these texts to find out whether a dialog changed anything. Both
    // sides are written with the same arguments, so a difference in the text comes from the
    // calendars and not from the way they were written.
    std::ostringstream out;
    calendar.serialise(nullptr, &out, std::string(), 0);
    return out.str();
}

// The tab of the calendar's events (holidays and the like).
QWidget* newEventTab(OVTreeWidgetQt*& events)
{
    // Created without a parent, because QTabWidget::addTab in buildForm takes ownership of the
    // page. The list is a child of the page, so the pointer handed back through events is for
    // access and must not be deleted.
    auto* eventTab = new QWidget();
    eventTab->setObjectName(QStringLiteral("eventTab"));
    auto* eventLayout = new QVBoxLayout(eventTab);
    eventLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    eventLayout->setSpacing(0);
    eventLayout->setContentsMargins(0, 12, 0, 0);
    events = new OVTreeWidgetQt(eventTab);
    events->setObjectName(QStringLiteral("eventList"));
    events->setHeaderLabels({ ResourceCalQt::tr("Start"), ResourceCalQt::tr("End"),
        ResourceCalQt::tr("Day"), ResourceCalQt::tr("Event") });
    events->setToolTip(ResourceCalQt::tr("The list of calendar events, such as holidays."));
    events->setStatusTip(events->toolTip());
    // Event rows have no children, so the list is kept flat. The day type list does not set this,
    // as its rows hold time slots.
    events->setRootIsDecorated(false);
    events->setItemsExpandable(false);
    events->m_columnSpec.setMode(1);
    eventLayout->addWidget(events);
    return eventTab;
}

// The tab of the standard week: a day type for each weekday (weekday, by
// weekday, 0 Sunday).  margin: the top margin the grid takes by default,
// which the day types' tab takes too.
QWidget* newWeekTab(std::array<OVComboBoxQt*, 7>& weekday, int& margin)
{
    auto* weekTab = new QWidget();
    weekTab->setObjectName(QStringLiteral("weekTab"));
    auto* grid = new QGridLayout(weekTab);
    grid->setObjectName(QStringLiteral("gridLayout"));
    // The style's default top margin is handed back through margin so that the Days tab can line
    // up with this one. The other three margins are set to zero.
    margin = grid->contentsMargins().top();
    grid->setContentsMargins(0, margin, 0, 0);
    grid->setColumnStretch(1, 1);
    struct Day
    {
        int weekday;
        const char* label;
        const char* combo;
        const char* tip;
    };
    // The table is in display order, Monday first, while its first column is the weekday number
    // with Sunday as 0. The last row therefore fills weekday[0], and code that looks up a combo
    // must go by weekday number and not by row.
    static const Day days[] = {
        { 1, "Monday", "mondayCombo", "What type of day is Monday (usually)?" },
        { 2, "Tuesday", "tuesdayCombo", "What type of day is Tuesday (usually)?" },
        { 3, "Wednesday", "wednesdayCombo", "What type of day is Wednesday (usually)?" },
        { 4, "Thursday", "thursdayCombo", "What type of day is Thursday (usually)?" },
        { 5, "Friday", "fridayCombo", "What type of day is Friday (usually)?" },
        { 6, "Saturday", "saturdayCombo", "What type of day is Saturday (usually)?" },
        { 0, "Sunday", "sundayCombo", "What type of day is Sunday (usually)?" },
    };
    for (int row = 0; row < 7; ++row) {
        auto* label = new QLabel(ResourceCalQt::tr(days[row].label), weekTab);
        // Row 0 is named "label" and the following rows count from 2: row 1 gives "label_2" and
        // row 6 gives "label_7".
        label->setObjectName(
            row == 0 ? QStringLiteral("label") : QStringLiteral("label_%1").arg(row + 1));
        grid->addWidget(label, row, 0);
        auto* combo = new OVComboBoxQt(weekTab);
        combo->setObjectName(QString::fromLatin1(days[row].combo));
        combo->setToolTip(ResourceCalQt::tr(days[row].tip));
        grid->addWidget(combo, row, 1);
        weekday[days[row].weekday] = combo;
    }
    // Row 7 lies below the seven weekdays and stays empty. It takes the spare height, which keeps
    // the combos together at the top.
    grid->setRowStretch(7, 1);
    return weekTab;
}

// The tab of the calendar's day types.
QWidget* newDaysTab(OVTreeWidgetQt*& dayTypes, int margin)
{
    auto* daysTab = new QWidget();
    daysTab->setObjectName(QStringLiteral("daysTab"));
    auto* daysLayout = new QVBoxLayout(daysTab);
    daysLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    daysLayout->setSpacing(0);
    daysLayout->setContentsMargins(0, margin, 0, 0);
    dayTypes = new OVTreeWidgetQt(daysTab);
    dayTypes->setObjectName(QStringLiteral("dayTypeList"));
    dayTypes->setHeaderLabels({ ResourceCalQt::tr("Day") });
    dayTypes->setToolTip(ResourceCalQt::tr("The list of different types of days."));
    dayTypes->setStatusTip(dayTypes->toolTip());
    dayTypes->setAllColumnsShowFocus(true);
    dayTypes->m_columnSpec.setMode(1);
    daysLayout->addWidget(dayTypes);
    return daysTab;
}

} // namespace

// The widget pointers are null until buildForm sets them, and the widgets belong to their Qt
// parents. No copy of the calendar is kept here: methods look it up again from m_diary and
// m_resourceId through shownCalendar or editCalendar.
struct ResourceCalQt::Impl
{
    Diary* m_diary = nullptr; // the plan, not owned
    int m_resourceId = -1; // the resource whose calendar is shown; else the default calendar
    OVDialogFrameQt shell; // the bars and the main frame
    OVComboBoxQt* m_resourceCombo = nullptr;
    QTabWidget* m_tabWidget = nullptr;
    OVTreeWidgetQt* m_eventList = nullptr;
    OVTreeWidgetQt* m_dayTypeList = nullptr;
    std::array<OVComboBoxQt*, 7> m_weekday {}; // by weekday, 0 Sunday
};

// The order matters: buildForm creates the bottom bar that addButtons fills. The combos and lists
// are still empty when the constructor ends, since load is what fills them from the calendar.
ResourceCalQt::ResourceCalQt(Diary* diary, int resourceId, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_diary = diary;
    buildForm();
    addButtons();
    // DefaultCalendar must be tested before the sign, because it is the smallest int and negating
    // it would overflow. Otherwise an id and its negation mean the same resource: 7 and -7 both
    // give 7.
    if (resourceId == DefaultCalendar)
        impl->m_resourceId = -1;
    else
        impl->m_resourceId = resourceId < 0 ? -resourceId : resourceId;
    // The plan schedules on the hours given here: every change asks for new
    // availability at the next recalculation.
    connect(this, &ResourceCalQt::trigger_recalc, this, [this] {
        impl->m_diary->requestRecalculate(
            RecalcAvailability | RecalcTimeSlots, RecalcRun::Background);
    });
}

// Defined here because the unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
ResourceCalQt::~ResourceCalQt() = default;

void ResourceCalQt::buildForm()
{
    setWorkTimeLook(
        this, "ResourceCalQt", tr("Resource Calendar"), ":/images/16/Calendar.png", 331, 487);
    impl->shell = newDialogFrame(this, "verticalLayout_3");
    auto* frame = impl->shell.addMainFrame(1);
    // Must come before addButtons, which works on shell.bottomBar.
    impl->shell.addBottomBar();

    auto* layout = new QVBoxLayout(frame);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(5);
    layout->setContentsMargins(0, 5, 0, 0);
    impl->m_resourceCombo = new OVComboBoxQt(frame);
    impl->m_resourceCombo->setObjectName(QStringLiteral("resourceCombo"));
    impl->m_resourceCombo->setToolTip(tr("The resource to edit the calendar for."));
    impl->m_resourceCombo->setStatusTip(impl->m_resourceCombo->toolTip());
    layout->addWidget(impl->m_resourceCombo);
    impl->m_tabWidget = new QTabWidget(frame);
    impl->m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    layout->addWidget(impl->m_tabWidget, 1);

    // newWeekTab sets margin and newDaysTab uses it, so the Week tab has to be built first. In the
    // other order the Days tab would get a top margin of 0.
    int margin = 0;
    impl->m_tabWidget->addTab(newEventTab(impl->m_eventList), tr("Events"));
    impl->m_tabWidget->addTab(newWeekTab(impl->m_weekday, margin), tr("Week"));
    impl->m_tabWidget->addTab(newDaysTab(impl->m_dayTypeList, margin), tr("Days"));
    impl->m_tabWidget->setCurrentIndex(EventsTab);

    // QOverload picks the int form of the signal, which some Qt versions also offer with a
    // QString. The signal fires for changes made by code as well as by the user, and the slots
    // write to the calendar, so code that fills these combos has to block their signals.
    const auto connectDay = [this](int weekday, void (ResourceCalQt::*slot)(int)) {
        connect(impl->m_weekday[weekday], QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            slot);
    };
    connectDay(1, &ResourceCalQt::on_mondayCombo_currentIndexChanged);
    connectDay(2, &ResourceCalQt::on_tuesdayCombo_currentIndexChanged);
    connectDay(3, &ResourceCalQt::on_wednesdayCombo_currentIndexChanged);
    connectDay(4, &ResourceCalQt::on_thursdayCombo_currentIndexChanged);
    connectDay(5, &ResourceCalQt::on_fridayCombo_currentIndexChanged);
    connectDay(6, &ResourceCalQt::on_saturdayCombo_currentIndexChanged);
    connectDay(0, &ResourceCalQt::on_sundayCombo_currentIndexChanged);
    connect(
        impl->m_resourceCombo, &OVComboBoxQt::idSelected, this, &ResourceCalQt::resource_changed);
    connect(impl->m_eventList, &OVTreeWidgetQt::idActivated, this, &ResourceCalQt::event_activated);
    // A row reports two numbers, the day type's position and the slot's sequence within it, as
    // given to addItem and addChildItem in fillDayTypes.
    connect(impl->m_dayTypeList, &OVTreeWidgetQt::idSeqActivated, this,
        &ResourceCalQt::daytype_activated);
}

void ResourceCalQt::addButtons()
{
    // Each button but Close goes to the start, left of the one before.
    OVButtonBoxQt* bar = impl->shell.bottomBar;
    bar->setTouchBox(impl->shell.touchBar);
    bar->addCloseButton(this, &ResourceCalQt::close_pressed, "Close this dialog.", true);
    bar->addButton(":/LibGui/images/32/Clock.png", "Edit the time types.", OVButtonBoxQt::AtStart,
        this, &ResourceCalQt::timetypes_pressed, "Ctrl+T");
    bar->addDeleteButton("Delete the selected entry.", false, this, &ResourceCalQt::delete_pressed);
    bar->addEditButton(
        "Edit the selected day type or event.", false, this, &ResourceCalQt::edit_pressed);
    bar->addAddButton("Add an event on the Events tab, or a day type on the Days tab.", false, this,
        &ResourceCalQt::add_pressed);
    bar->addHelpButton(this, &ResourceCalQt::show_help);
}

int ResourceCalQt::run(Diary* diary, int resourceId, QWidget* parent)
{
    // Each change of the dialog is recorded in place as it is made.
    OV_CHECK(diary->commitRefusedStep());
    ResourceCalQt dialog(diary, resourceId, parent);
    // The dialog lives on the stack, so Qt must not delete it when it closes.
    dialog.setDeleteOnClose(false);
    execDialog(&dialog);
    return OVErrC_ok;
}

// True for a negative id and also for an id that the plan has no resource for. When it returns
// false, getResource is known to give a resource, which is why shownCalendar and editCalendar use
// the result without a null test.
bool ResourceCalQt::showsDefault() const
{
    return impl->m_resourceId < 0 || !impl->m_diary->getResource(impl->m_resourceId);
}

// The access for reading: it leaves the owner's stamp alone. The fill methods and the comparison
// in changeOnCopy use it, so that showing a calendar does not count as changing it.
const ResourceCalendar& ResourceCalQt::shownCalendar() const
{
    if (showsDefault())
        return *impl->m_diary->getCalendar();
    return impl->m_diary->getResource(impl->m_resourceId)->getCalendar();
}

// The call itself stamps the owner, whether or not the returned reference is then used;
// reloadChanged relies on that. Use shownCalendar where nothing is to be changed.
ResourceCalendar& ResourceCalQt::editCalendar()
{
    if (showsDefault())
        return *impl->m_diary->editCalendar();
    return impl->m_diary->getResource(impl->m_resourceId)->editCalendar();
}

// Safe to repeat, as the fill methods start their widgets afresh. It runs after a change and after
// a switch of resource. The weekday combos are refilled too, because their items are the
// calendar's day types and may have been added, renamed or removed.
int ResourceCalQt::load()
{
    OV_CHECK(fillResourceCombo());
    OV_CHECK(fillDayTypes());
    for (int weekday = 0; weekday < 7; ++weekday)
        fillWeekdayCombo(impl->m_weekday[weekday], weekday);
    OV_CHECK(fillEvents());
    return OVErrC_ok;
}

int ResourceCalQt::fillResourceCombo()
{
    OVComboBoxQt* combo = impl->m_resourceCombo;
    // Refilling changes the current row, and without the block this could reach resource_changed,
    // which calls load and so comes back here.
    const QSignalBlocker block(combo);
    combo->clear();
    OVPtrArray<Resource> listed(false);
    listManagedResources(*impl->m_diary, listed);
    const OVDate now = OVDate::now();
    for (int i = 0; i < listed.count(); ++i) {
        const Resource* resource = listed.valueAt(i);
        if (resource->isActiveAt(now, leftLimit))
            addComboItem(combo, resource->getId(), resource->getName());
    }
    // The id -1 makes showsDefault true once resource_changed stores it, so choosing this item
    // switches to the plan's default calendar.
    if (Diary::isProject())
        addComboItem(combo, -1, "<Default Calendar>");
    // Sorting moves the rows, so the selection is remembered as an id and looked up again
    // afterwards. If the shown resource is not listed, for instance because it left before the
    // limit, the id of the combo's current row is used. max turns a failed lookup, -1, into row 0.
    const int current = combo->findData(impl->m_resourceId, Qt::UserRole);
    const int currentId = current >= 0 ? impl->m_resourceId : currentComboId(combo);
    combo->model()->sort(0, Qt::AscendingOrder);
    combo->setCurrentIndex(std::max(0, combo->findData(currentId, Qt::UserRole)));
    combo->setVisible(Diary::isProject());
    return OVErrC_ok;
}

int ResourceCalQt::fillDayTypes()
{
    const ResourceCalendar& calendar = shownCalendar();
    OVTreeWidgetQt* list = impl->m_dayTypeList;
    OV_CHECK(list->beginFill());
    // The row's id is the day type's position in the calendar, and editing and deleting pass it
    // back as an index. Positions shift when day types are removed or sorted, so the list must be
    // refilled after such a change.
    for (int i = 0; i < calendar.getDayTypeCount(); ++i) {
        const DayType* dayType = calendar.getDayType(i);
        QTreeWidgetItem* row = list->addItem(i, -1, dayType->getName());
        // A slot row carries its day type's position i as well as its own j, so activating a slot
        // leads to the day type that holds it.
        for (int j = 0; j < dayType->getEntryCount(); ++j)
            list->addChildItem(row, i, j, slotText(*impl->m_diary, *dayType->getEntry(j)));
        row->setExpanded(true);
    }
    OV_CHECK(list->endFill());
    return OVErrC_ok;
}

int ResourceCalQt::fillEvents()
{
    const ResourceCalendar& calendar = shownCalendar();
    OVTreeWidgetQt* list = impl->m_eventList;
    OV_CHECK(list->beginFill());
    // As with day types, the row's id is the event's position in the calendar and holds until
    // entries are sorted or removed.
    for (int i = 0; i < calendar.getEntryCount(); ++i) {
        const ResourceCalEntry* event = calendar.getEntry(i);
        // An event stores the id of its day type. If the calendar has no such day type, the Day
        // column stays empty and the event is still listed.
        const DayType* dayType = calendar.findDayType(event->getDayType());
        list->addItem(i, -1, event->getDate().getStart().format("%E"),
            event->getDate().getEnd().format("%E"), dayType ? dayType->getName() : std::string(),
            event->getComment());
    }
    OV_CHECK(list->endFill());
    return OVErrC_ok;
}

void ResourceCalQt::fillWeekdayCombo(QComboBox* combo, int weekday)
{
    const ResourceCalendar& calendar = shownCalendar();
    // Without the block, clearing and filling would run the weekday slot, and setWeekdayType would
    // store a passing selection in the calendar as if the user had chosen it.
    const QSignalBlocker block(combo);
    combo->clear();
    // A resource's calendar may follow the default one, so it gets a first row with id -1 that
    // also names what it would inherit, such as "Default (Workday)". The default calendar has
    // nothing to inherit from and gets no such row.
    if (!showsDefault()) {
        std::string text = "Default";
        if (const DayType* inherited = impl->m_diary->getCalendar()->getStandardDay(weekday))
            text += " (" + inherited->getName() + ")";
        addComboItem(combo, -1, text);
    }
    for (int i = 0; i < calendar.getDayTypeCount(); ++i) {
        const DayType* dayType = calendar.getDayType(i);
        addComboItem(combo, dayType->getId(), dayType->getName());
    }
    const DayType* standard = calendar.getStandardDay(weekday);
    // For a resource with no standard day of its own on this weekday, current is -1 and max(0, -1)
    // = 0 selects the "Default" row.
    const int current = standard ? combo->findData(standard->getId(), Qt::UserRole) : -1;
    combo->setCurrentIndex(std::max(0, current));
}

// Stores the id of the chosen row, -1 for "Default", straight in the live calendar. Unlike the
// event and day type edits it needs no copy, since there is no dialog to cancel, and no load,
// since the combo already shows the choice. The change is recorded before the recalculation is
// requested.
void ResourceCalQt::setWeekdayType(QComboBox* combo, int weekday)
{
    OV_SLOT({
        editCalendar().setStandardDay(weekday, currentComboId(combo));
        OV_CHECK(impl->m_diary->commitInPlace());
        emit trigger_recalc();
        return OVErrC_ok;
    });
}

// Call it after the change has been made. It stamps the owner, records the change, refills the
// widgets and then asks for the recalculation; the positions held by the list rows are out of date
// until load has run.
int ResourceCalQt::reloadChanged()
{
    // Stamped once the change is in the calendar, so that no snapshot written
    // before it stands for the owner.  Calendars change in place, as no undo
    // step: recorded at once (after the stamp), so that no later step
    // carries them.
    editCalendar();
    OV_CHECK(impl->m_diary->commitInPlace());
    OV_CHECK(load());
    emit trigger_recalc();
    return OVErrC_ok;
}

// Switching is only a change of view: the id is stored and the widgets are refilled, with no
// stamp, no commit and no recalculation.
void ResourceCalQt::resource_changed(int id)
{
    OV_SLOT({
        impl->m_resourceId = id;
        return load();
    });
}

void ResourceCalQt::add_pressed()
{
    // The Week tab has no entries to add, so the slot returns before a copy is made. The tab is
    // read once and captured by value, so the dialog that opens matches the tab on which the
    // button was pressed.
    OV_SLOT({
        const int tab = impl->m_tabWidget->currentIndex();
        if (tab == WeekTab)
            return OVErrC_ok;
        return changeOnCopy([this, tab](ResourceCalendar& calendar) {
            // The index -1 asks for a new event, which the dialog appends to the copy;
            // changeOnCopy then decides whether the copy goes into the live calendar.
            if (tab == EventsTab)
                return ResourceCalEntryQt::run(impl->m_diary, &calendar, -1, this);
            return DayTypeQt::run(impl->m_diary, &calendar, -1, this);
        });
    });
}

void ResourceCalQt::edit_pressed()
{
    OV_SLOT({
        const int tab = impl->m_tabWidget->currentIndex();
        if (tab == DaysTab) {
            // A negative id means that no row is selected, and the button then does nothing. On
            // the Week tab neither branch applies.
            const int index = firstSelectedId(impl->m_dayTypeList);
            if (index >= 0)
                return editDayType(index);
        } else if (tab == EventsTab) {
            const int index = firstSelectedId(impl->m_eventList);
            if (index >= 0)
                return editEvent(index);
        }
        return OVErrC_ok;
    });
}

int ResourceCalQt::editDayType(int index)
{
    // index comes from a list row and is valid for the copy too, because the copy is made from the
    // shown calendar just before this runs. Sorting comes after the dialog, since it can move the
    // day type away from index, and it works on the copy, so a new order counts as a change in the
    // comparison.
    return changeOnCopy([this, index](ResourceCalendar& calendar) {
        OV_CHECK(DayTypeQt::run(impl->m_diary, &calendar, index, this));
        return calendar.sortDayTypes();
    });
}

int ResourceCalQt::editEvent(int index)
{
    // Sorted after the dialog for the same reason: a changed start date can move the event to
    // another position.
    return changeOnCopy([this, index](ResourceCalendar& calendar) {
        OV_CHECK(ResourceCalEntryQt::run(impl->m_diary, &calendar, index, this));
        return calendar.sortEntries();
    });
}

// The dialog called by change may write to the copy freely, as the live calendar is not touched
// until the comparison has found a difference. Comparing the stored text means that typing a value
// and restoring it counts as no change. In that case the widgets are refilled, but nothing is
// committed and no recalculation is asked for.
int ResourceCalQt::changeOnCopy(const std::function<int(ResourceCalendar&)>& change)
{
    ResourceCalendar copy(shownCalendar());
    OV_CHECK(change(copy));
    if (storedForm(copy) == storedForm(shownCalendar()))
        return load();
    // The whole calendar is replaced, so references to its day types or entries taken before this
    // line must not be used after it.
    editCalendar() = copy;
    return reloadChanged();
}

void ResourceCalQt::delete_pressed()
{
    OV_SLOT({
        ResourceCalendar& calendar = editCalendar();
        const int tab = impl->m_tabWidget->currentIndex();
        if (tab == EventsTab) {
            const int index = firstSelectedId(impl->m_eventList);
            if (index >= 0
                && askQuestion("Delete Event", "Are you sure you want to delete this event",
                       msgBoxYes, msgBoxNo, this)
                    == msgBoxYes)
                OV_CHECK(calendar.removeEntry(index));
        } else if (tab == DaysTab) {
            // For a selected slot row this is the position of the day type that holds it, so
            // deleting concerns the whole day type and not the single slot. A day type in use is
            // refused before the question is asked.
            const int index = firstSelectedId(impl->m_dayTypeList);
            const DayType* dayType = calendar.getDayType(index);
            if (dayType && calendar.isDayTypeUsed(dayType)) {
                showInformation("Delete Day Type", "That day type is currently in use.", this);
            } else if (dayType
                && askQuestion("Delete Day Type", "Are you sure you want to delete this day type",
                       msgBoxYes, msgBoxNo, this)
                    == msgBoxYes) {
                // Later day types move up by one position here, so the row ids in the list stay
                // wrong until reloadChanged refills it.
                OV_CHECK(calendar.removeDayType(index));
            }
        }
        return reloadChanged();
    });
}

// The sequence is ignored: activating a slot row opens the dialog of its day type, just as
// activating the day type's own row does.
void ResourceCalQt::daytype_activated(int id, int)
{
    OV_SLOT({ return id >= 0 ? editDayType(id) : OVErrC_ok; });
}

void ResourceCalQt::event_activated(int id)
{
    OV_SLOT({ return id >= 0 ? editEvent(id) : OVErrC_ok; });
}

void ResourceCalQt::timetypes_pressed()
{
    OV_SLOT({ return TimeTypeMgrQt::run(impl->m_diary, this); });
}

// The index from the signal is not needed, because setWeekdayType reads the id from the combo.
// Both arguments are the weekday number and must agree, or the choice would be stored for another
// day.
void ResourceCalQt::on_mondayCombo_currentIndexChanged(int)
{
    setWeekdayType(impl->m_weekday[1], 1);
}

void ResourceCalQt::on_tuesdayCombo_currentIndexChanged(int)
{
    setWeekdayType(impl->m_weekday[2], 2);
}

void ResourceCalQt::on_wednesdayCombo_currentIndexChanged(int)
{
    setWeekdayType(impl->m_weekday[3], 3);
}

void ResourceCalQt::on_thursdayCombo_currentIndexChanged(int)
{
    setWeekdayType(impl->m_weekday[4], 4);
}

void ResourceCalQt::on_fridayCombo_currentIndexChanged(int)
{
    setWeekdayType(impl->m_weekday[5], 5);
}

void ResourceCalQt::on_saturdayCombo_currentIndexChanged(int)
{
    setWeekdayType(impl->m_weekday[6], 6);
}

// Sunday is the last row on the tab but has the number 0, both in m_weekday and in the calendar.
void ResourceCalQt::on_sundayCombo_currentIndexChanged(int)
{
    setWeekdayType(impl->m_weekday[0], 0);
}

void ResourceCalQt::show_help()
{
    static const char* const descriptions[] = {
        "This tab shows a list of all calendar events that change the way time "
        "is allocated for "
        "tasks.",
        "This tab lets you set which type of day to use for each day in a "
        "standard week.",
        "This tab lets manage the list of different types of days that you use "
        "to manage your "
        "time.",
    };
    const int tab = impl->m_tabWidget->currentIndex();
    // The text follows the current tab. currentIndex is -1 when a QTabWidget has no current page,
    // and any value outside 0 to 2 falls back to the text for the Events tab.
    setHelp("workhours.html", descriptions[tab >= 0 && tab < 3 ? tab : 0]);
    impl->shell.bottomBar->show_intro();
}

// There is nothing to store on closing, since changes were recorded as they were made. This is
// also why the dialog has no Cancel button.
void ResourceCalQt::close_pressed()
{
    closeDialog(OVErrC_ok, false);
}

// Gives the id as stored, even when no resource has it and the default calendar is shown in its
// place.
int ResourceCalQt::resourceId() const
{
    return impl->m_resourceId;
}

OVComboBoxQt* ResourceCalQt::resourceCombo() const
{
    return impl->m_resourceCombo;
}

QTabWidget* ResourceCalQt::tabWidget() const
{
    return impl->m_tabWidget;
}

OVTreeWidgetQt* ResourceCalQt::eventList() const
{
    return impl->m_eventList;
}

OVTreeWidgetQt* ResourceCalQt::dayTypeList() const
{
    return impl->m_dayTypeList;
}

OVComboBoxQt* ResourceCalQt::weekdayCombo(int weekday) const
{
    // at throws std::out_of_range for a weekday outside 0 to 6, where the plain index used inside
    // the dialog would not check.
    return impl->m_weekday.at(weekday);
}

std::ostream& ResourceCalQt::dump(std::ostream& os, int indent) const
{
    OVDump d("ResourceCalQt", os, indent);
    d.add("m_resourceId", impl->m_resourceId);
    return d.base<OVDialogQt>(*this);
}

} // namespace Omvari
