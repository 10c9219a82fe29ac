// The calendar entry dialog: dates, day type, weekdays and comment of one calendar event.
#include "AppOmvariDiary/qt/worktime/resourcecalentryqt.h"

#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "AppOmvariDiary/qt/editor/datefieldqt.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Omvari {

namespace {

constexpr const char* expandIcon = ":/LibGui/images/32/Expand.png";

// Goes through UTF-8 explicitly, so that accented and non-Latin letters in a comment are kept.
std::string fieldText(const OVLineEditQt* field)
{
    return field->text().toUtf8().toStdString();
}

// The day the picker's answer names, at midday as a typed day reads; its
// text carries the year in full.  Anything unreadable gives the null date.
OVDate pickedDay(const QString& chosen)
{
    // The answer is read twice: the first reading finds the date, the second reads back only its
    // day form, so a time of day in the answer does not carry over. The validity test comes
    // between them, so an unreadable date is not formatted.
    const OVDate picked = OVDate::readTyped(chosen.toStdString());
    return picked.isValid() ? OVDate::readTyped(picked.format(storedDayFormat))
                            : OVDate::nullDate();
}

// A date as the dialog shows it: the locale's day form.
std::string shownDay(const OVDate& date)
{
    return date.format("%E");
}

} // namespace

// Each HeldDateField belongs to one line edit: m_start goes with m_startField and m_end with
// m_endField, both when a date is shown and when apply() reads it. Mixing the pairs would set the
// held date of one field against the text of the other.
struct ResourceCalEntryQt::Impl
{
    Diary* m_diary = nullptr; // the plan, not owned
    ResourceCalendar* m_calendar = nullptr; // the calendar written on OK, not owned
    ResourceCalEntry m_entry; // the working copy
    int m_index = -1; // the event's position in the calendar; -1 new
    OVDialogFrameQt shell; // the bars and the main frame
    OVLineEditQt* m_commentField = nullptr;
    OVLineEditQt* m_startField = nullptr;
    OVLineEditQt* m_endField = nullptr;
    HeldDateField m_start; // the start date shown in m_startField
    HeldDateField m_end; // the end date shown in m_endField
    OVComboBoxQt* m_dayTypeCombo = nullptr;
    OVTreeWidgetQt* m_applicableList = nullptr;
};

// The range is tested before getEntry() because its result is dereferenced at once. An index
// outside the list, such as -1, leaves m_entry as a default event.
ResourceCalEntryQt::ResourceCalEntryQt(
    Diary* diary, ResourceCalendar* calendar, int index, QWidget* parent)
    : WorkTimeDatesQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_diary = diary;
    impl->m_calendar = calendar;
    impl->m_index = index;
    buildForm();
    if (index >= 0 && index < calendar->getEntryCount())
        impl->m_entry = *calendar->getEntry(index);
}

ResourceCalEntryQt::~ResourceCalEntryQt() = default;

void ResourceCalEntryQt::buildForm()
{
    setWorkTimeLook(
        this, "ResourceCalEntryQt", tr("Calendar Entry"), ":/images/16/Calendar.png", 406, 329);
    impl->shell = newDialogFrame(this, "verticalLayout");
    auto* frame = impl->shell.addMainFrame(1);
    // The bar has to exist before the OK, Cancel and help buttons are put on it further down.
    impl->shell.addBottomBar();

    auto* grid = new QGridLayout(frame);
    grid->setObjectName(QStringLiteral("gridLayout"));
    // Puts the label in column 0 and the editor in column 1 of the given row. Unlike the label,
    // the editor must already have its object name, since only the label is named here.
    const auto addRow = [&](int row, const char* labelName, const QString& label, QWidget* editor,
                            const QString& tip) {
        auto* text = new QLabel(label, frame);
        text->setObjectName(QString::fromLatin1(labelName));
        grid->addWidget(text, row, 0);
        grid->addWidget(editor, row, 1);
        editor->setToolTip(tip);
    };
    // Makes the three text fields alike; selecting on focus means that typing replaces the old
    // date or comment without clearing it first.
    const auto lineEdit = [&](const char* name) {
        auto* field = new OVLineEditQt(frame);
        field->setObjectName(QString::fromLatin1(name));
        field->setSelectOnFocus(true);
        return field;
    };
    impl->m_commentField = lineEdit("commentField");
    addRow(0, "commentLabel", tr("Comment"), impl->m_commentField,
        tr("An optional description of the event."));
    impl->m_startField = lineEdit("startField");
    // SLOT() matches the slot by its text at run time, so renaming browse_start() would still
    // compile and leave this button without effect. The same holds for browse_end() below.
    impl->m_startField->setFieldButton(expandIcon, SLOT(browse_start()), this);
    addRow(1, "startLabel", tr("Start Date"), impl->m_startField,
        tr("The start date of the calendar event."));
    impl->m_endField = lineEdit("endField");
    impl->m_endField->setFieldButton(expandIcon, SLOT(browse_end()), this);
    addRow(
        2, "endLabel", tr("End Date"), impl->m_endField, tr("The end date of the calendar event."));
    impl->m_dayTypeCombo = new OVComboBoxQt(frame);
    impl->m_dayTypeCombo->setObjectName(QStringLiteral("dayTypeCombo"));
    addRow(3, "typeLabel", tr("Day Type"), impl->m_dayTypeCombo,
        tr("The type of day that this calendar event uses."));
    impl->m_applicableList = new OVTreeWidgetQt(frame);
    impl->m_applicableList->setObjectName(QStringLiteral("applicableList"));
    addRow(4, "applicableLabel", tr("Applicable\nDays"), impl->m_applicableList,
        tr("Which days does this calendar event apply to."));
    // The list makes its row much taller than the label, which would otherwise sit halfway down
    // beside it. Row 4, column 0 is the label just added, so this has to follow that addRow()
    // call.
    grid->setAlignment(grid->itemAtPosition(4, 0)->widget(), Qt::AlignTop);

    OVTreeWidgetQt* list = impl->m_applicableList;
    list->setColumnCount(2);
    // The headings are blank because the columns explain themselves: load() leaves the first
    // column's text empty and puts the day's name in the second.
    list->setHeaderLabels({ QString(), QString() });
    list->setRootIsDecorated(false);
    list->setColumnWidth(0, 50);
    // The first column is held at 50, the width set just above, by giving it the same lower and
    // upper limit. The second takes the remaining width, anywhere from 0 to 10000.
    list->m_columnSpec.addColumn(OVColumnSpec::ColumnKept, 50, 50);
    list->m_columnSpec.addColumn(OVColumnSpec::ColumnFills, 0, 10000);
    list->setMode(2, 0);

    impl->shell.addOkCancel(
        this, &ResourceCalEntryQt::ok_pressed, &ResourceCalEntryQt::cancel_pressed);
    impl->shell.bottomBar->addHelpButton(
        this, "workhours.html", "This dialog lets you edit a specific event in your calendar.");
    // The tab order differs from the order on screen: start, end, day type, days and then the
    // comment, which stands at the top of the form. The optional field thus comes after those that
    // define the event.
    setTabOrder(impl->m_startField, impl->m_endField);
    setTabOrder(impl->m_endField, impl->m_dayTypeCombo);
    setTabOrder(impl->m_dayTypeCombo, impl->m_applicableList);
    setTabOrder(impl->m_applicableList, impl->m_commentField);
}

int ResourceCalEntryQt::run(Diary* diary, ResourceCalendar* calendar, int index, QWidget* parent)
{
    auto* dialog = new ResourceCalEntryQt(diary, calendar, index, parent);
    dialog->impl->m_commentField->setFocus();
    showDialog(dialog);
    return OVErrC_ok;
}

// Fills the widgets from the working copy; the calendar is asked only for the day types on offer.
int ResourceCalEntryQt::load()
{
    const ResourceCalEntry& entry = impl->m_entry;
    const OVDateSlot& dates = entry.getDate();
    // The date goes in together with its text, because the shown form follows the locale and
    // apply() later reads the field through the same holder.
    impl->m_start.show(impl->m_startField, dates.getStart(), shownDay(dates.getStart()));
    impl->m_end.show(impl->m_endField, dates.getEnd(), shownDay(dates.getEnd()));
    impl->m_commentField->setText(QString::fromStdString(entry.getComment()));

    OVComboBoxQt* combo = impl->m_dayTypeCombo;
    // Holds back the combo's signals while it is cleared, refilled and set to the event's day
    // type, so listeners do not act on a passing selection.
    const QSignalBlocker block(combo);
    combo->clear();
    for (int i = 0; i < impl->m_calendar->getDayTypeCount(); ++i) {
        const DayType* dayType = impl->m_calendar->getDayType(i);
        addComboItem(combo, dayType->getId(), dayType->getName());
        // The item has just been added, so it sits at count minus one: for the third day type that
        // is index 2.
        if (dayType->getId() == entry.getDayType())
            combo->setCurrentIndex(combo->count() - 1);
    }

    OVTreeWidgetQt* list = impl->m_applicableList;
    OV_CHECK(list->beginFill());
    // Without this, days ticked before a second load() would stay ticked even if the event does
    // not apply to them.
    list->m_ticked.clear();
    const OVLocale& locale = OVLocale::instance();
    // The numbers 0 to 6 are shared by the event, the ticks, the row ids and the locale's day
    // names, and apply() runs through the same range. A day renumbered in one place would tick or
    // store the wrong weekday.
    for (int day = 0; day < 7; ++day) {
        if (entry.appliesToDay(day))
            list->m_ticked.add(day, -1);
        list->addItem(day, -1, std::string(), locale.getDayName(day, false));
    }
    OV_CHECK(list->endFill());
    return OVErrC_ok;
}

// Both dates are read before the working copy is changed, so a refused date leaves the event as it
// was. The calendar is written only in a final call.
int ResourceCalEntryQt::apply(bool final)
{
    OVDate start;
    OVDate end;
    OV_CHECK(impl->m_start.read(impl->m_startField, "Start Date", true, start));
    // An empty end means an event of one day: with 3 March as the start and nothing as the end,
    // the slot runs from 3 March to 3 March. The end field is not read in that case, so emptiness
    // is not reported as an error.
    if (impl->m_endField->text().isEmpty())
        end = start;
    else
        OV_CHECK(impl->m_end.read(impl->m_endField, "End Date", true, end));

    ResourceCalEntry& entry = impl->m_entry;
    entry.setDate(OVDateSlot(start, end, true));
    entry.setDayType(currentComboId(impl->m_dayTypeCombo));
    entry.setComment(fieldText(impl->m_commentField));
    // Writes the unticked days as well as the ticked ones. With 0 and 2 ticked, those two are set
    // and the other five cleared, so a tick the user removed does not survive from the earlier
    // event. The -1 is the same second key load() used when adding ticks.
    for (int day = 0; day < 7; ++day)
        entry.setAppliesToDay(day, impl->m_applicableList->m_ticked.contains(day, -1));
    if (!final)
        return OVErrC_ok;
    if (impl->m_index < 0) {
        // The calendar receives its own copy, because the working event is a member of the dialog
        // and is destroyed with it.
        OV_CHECK(impl->m_calendar->addEntry(new ResourceCalEntry(entry)));
    } else if (ResourceCalEntry* stored = impl->m_calendar->getEntry(impl->m_index)) {
        *stored = entry;
    }
    return OVErrC_ok;
}

// The final form of apply(): the same reading of the fields, followed by the write to the
// calendar.
int ResourceCalEntryQt::storeForOk()
{
    return apply(true);
}

// Takes the picker's answer for the start. If the end is empty and 5 May is chosen, both fields
// show 5 May; choosing 7 May afterwards moves only the start, because the end is no longer empty.
// Nothing reaches the working copy until apply() reads the fields.
void ResourceCalEntryQt::start_chosen(const QString& text)
{
    const OVDate day = pickedDay(text);
    impl->m_start.show(impl->m_startField, day, shownDay(day));
    // A single day is the usual event: an empty end follows the start.
    if (impl->m_endField->text().isEmpty())
        impl->m_end.show(impl->m_endField, day, shownDay(day));
}

// Changes the end alone. An empty start is not filled from it, unlike the other way round, so the
// start still has to be given.
void ResourceCalEntryQt::end_chosen(const QString& text)
{
    const OVDate day = pickedDay(text);
    impl->m_end.show(impl->m_endField, day, shownDay(day));
}

OVLineEditQt* ResourceCalEntryQt::startField() const
{
    return impl->m_startField;
}

OVLineEditQt* ResourceCalEntryQt::endField() const
{
    return impl->m_endField;
}

OVLineEditQt* ResourceCalEntryQt::commentField() const
{
    return impl->m_commentField;
}

OVComboBoxQt* ResourceCalEntryQt::dayTypeCombo() const
{
    return impl->m_dayTypeCombo;
}

OVTreeWidgetQt* ResourceCalEntryQt::applicableList() const
{
    return impl->m_applicableList;
}

std::ostream& ResourceCalEntryQt::dump(std::ostream& os, int indent) const
{
    OVDump d("ResourceCalEntryQt", os, indent);
    return d.base<OVDialogQt>(*this);
}

} // namespace Omvari
