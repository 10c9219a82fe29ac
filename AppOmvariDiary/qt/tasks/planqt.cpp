// The plan task dialog: manual plans booked slot by slot, or automatically, for a queue of entries.
#include "AppOmvariDiary/qt/tasks/planqt.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibGui/qt/dialogs/ovslotfieldsqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace Omvari {

namespace {

// Shared by every opening of the dialog, for the program's whole run.
OVDate s_mostRecentTime; // start of the last booking, where the list pre-selects
// Opening for another date moves the remembered booking time to that date. book() and automatic()
// also measure the time still to plan against this date.
OVDate s_mostRecentRange; // the date the dialog was last opened for
bool s_ignoreWorkHours = false; // "Ignore Work Hours", remembered between openings

// Limits the rows shown, not the slots kept: m_freeTime holds the whole search result, and
// automatic() allocates from all of it.
constexpr int maxListedSlots = 50;
// Equal to Qt::UserRole, the first item role Qt leaves to applications. Column 0 of each row keeps
// its slot's index in m_freeTime under it.
constexpr int indexRole = 256;

// A point size of 0 leaves the label with the font it inherits.
QLabel* newLabel(QWidget* parent, const char* name, const char* text, int pointSize)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (pointSize > 0) {
        QFont font = label->font();
        font.setPointSize(pointSize);
        label->setFont(font);
    }
    return label;
}

} // namespace

// The state of one opening. The entry on view has already been taken out of m_entryIds, so an
// empty queue means that this entry is the last.
struct PlanQt::Impl
{
    QLabel* planTaskLabel = nullptr;
    OVLineEditQt* startField = nullptr;
    OVLineEditQt* endField = nullptr;
    OVLineEditQt* durationField = nullptr;
    OVTreeWidgetQt* freeTimeList = nullptr;
    QCheckBox* ignoreCheckbox = nullptr;
    QLabel* planLabel = nullptr;
    QLabel* reasonLabel = nullptr;
    OVSlotFieldsQt* fields = nullptr; // reads the three fields; a child of the dialog
    Diary* m_diary = nullptr; // the plan; not owned
    std::vector<int> m_entryIds; // the entries still to come
    DiaryEntry* m_entry = nullptr; // the entry being planned; not owned
    int m_userId = -1; // the id OK and Automatic book under
    OVDate m_rangeDate; // the date the dialog was opened for
    OVDuration m_duration; // the entry's time still to plan
    OVDateSet m_freeTime; // the free slots found for the entry
    bool m_clash = false; // OK showed the fields cut to free time; said once
    bool m_refused = false; // OK refused the fields; the reason shows until they give a slot
    Reckoning m_reckoning = Reckoning::Calculated; // what the time still to plan comes from
};

// The order matters: buildForm() makes the line edits that the slot fields are built on, and
// nextEntry() shows its values through those slot fields.
PlanQt::PlanQt(Diary* diary, const std::vector<int>& entryIds, int userId, const OVDate& rangeDate,
    QWidget* parent, Reckoning reckoning)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_reckoning = reckoning;
    impl->m_diary = diary;
    impl->m_entryIds = entryIds;
    impl->m_userId = userId;
    impl->m_rangeDate = rangeDate;
    buildForm();
    initDialog();
    impl->fields = new OVSlotFieldsQt(impl->startField, impl->endField, impl->durationField,
        { "Start", "End", "Duration" }, "%C", true, this);
    connect(impl->fields, &OVSlotFieldsQt::fieldRead, this, &PlanQt::fieldRead);
    // The result is not looked at here, since a constructor cannot return it. A missing entry
    // leaves m_entry null, which run() tests before showing the dialog.
    nextEntry();
    // A new date starts the pre-selection at that date. Opening again for the same date keeps the
    // start of the last booking, so the user goes on from there.
    if (rangeDate != s_mostRecentRange) {
        s_mostRecentRange = rangeDate;
        s_mostRecentTime = rangeDate;
    }
    finishSetup();
}

PlanQt::~PlanQt() = default;

// Builds the widgets only; their values come later from nextEntry() and load(). The object names
// are more than labels, because two of the slots are connected through them.
void PlanQt::buildForm()
{
    Impl& m = *impl;
    setObjectName("PlanQt");
    setWindowTitle("Time Session");
    resize(363, 349);
    setStyleSheet("background: white");
    OVDialogFrameQt shell = newDialogFrame(this, "verticalLayout_3");
    auto* body = new QVBoxLayout;
    body->setObjectName("verticalLayout_2");
    body->setSpacing(10);
    body->setContentsMargins(12, 12, 12, 12);
    m.planTaskLabel = newLabel(this, "planTaskLabel", "Plan Task", 0);
    body->addWidget(m.planTaskLabel);
    auto* choices = new QVBoxLayout;
    choices->setObjectName("verticalLayout");
    choices->setSpacing(4);
    choices->addWidget(newLabel(this, "manualLabel", "Enter a time manually...", 10));
    auto* grid = new QGridLayout;
    grid->setObjectName("fieldGrid");
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(12, 0, 0, 0);
    const auto addField = [this, grid](int row, const char* labelName, const char* text,
                              const char* name, const char* tip) {
        grid->addWidget(newLabel(this, labelName, text, 0), row, 0);
        auto* field = new OVLineEditQt(this);
        field->setObjectName(name);
        field->setToolTip(tip);
        field->setSelectOnFocus(true);
        grid->addWidget(field, row, 1);
        return field;
    };
    m.startField
        = addField(0, "startLabel", "Start", "startField", "The starting time for the plan.");
    m.endField = addField(1, "endLabel", "End", "endField", "The end time of the plan.");
    m.durationField
        = addField(2, "durationLabel", "Duration", "durationField", "The duration of the plan.");
    choices->addLayout(grid);
    m.reasonLabel = newLabel(this, "reasonLabel", "", 0);
    m.reasonLabel->setStyleSheet("color:red");
    m.reasonLabel->setContentsMargins(12, 0, 0, 0);
    m.reasonLabel->hide();
    choices->addWidget(m.reasonLabel);
    choices->addWidget(newLabel(this, "selectLabel", "Or select a time from this list...", 10));
    m.freeTimeList = new OVTreeWidgetQt(this);
    m.freeTimeList->setObjectName("freeTimeList");
    m.freeTimeList->setToolTip("The list of available times.");
    m.freeTimeList->setColumnCount(3);
    m.freeTimeList->setHeaderLabels({ "Start", "End", "Duration" });
    m.freeTimeList->setRootIsDecorated(false);
    m.freeTimeList->setSelectionMode(QAbstractItemView::SingleSelection);
    choices->addWidget(m.freeTimeList);
    m.ignoreCheckbox = new QCheckBox("Ignore Work Hours", this);
    m.ignoreCheckbox->setObjectName("ignoreCheckbox");
    m.ignoreCheckbox->setLayoutDirection(Qt::RightToLeft);
    m.ignoreCheckbox->setToolTip("This lets you pick time that are outside your usual work hours.");
    choices->addWidget(m.ignoreCheckbox);
    body->addLayout(choices);
    m.planLabel = newLabel(this, "planLabel", "This task is fully planned", 16);
    m.planLabel->setStyleSheet("color:red");
    m.planLabel->setAlignment(Qt::AlignCenter);
    body->addWidget(m.planLabel);
    shell.column->addLayout(body);
    shell.addBottomBar();
    setTabOrder(m.startField, m.endField);
    setTabOrder(m.endField, m.durationField);
    setTabOrder(m.durationField, m.freeTimeList);
    // Connects on_ignoreCheckbox_clicked and on_freeTimeList_itemSelectionChanged by matching
    // their names to the children's object names. It has to come after the children are made and
    // named, and renaming either widget would silently drop its connection.
    QMetaObject::connectSlotsByName(this);
}

void PlanQt::initDialog()
{
    Impl& m = *impl;
    m.m_duration = OVDuration();
    m.m_freeTime.reset();
    m.m_clash = false;
    // Both button boxes are looked up by object name, so the bars have to exist before this runs,
    // which is why buildForm() is called first.
    auto* bar = findChild<OVButtonBoxQt*>("buttonBox");
    bar->setTouchBox(findChild<OVButtonBoxQt*>("mButtonBox"));
    bar->addOkCancel(this, &PlanQt::ok_pressed, this, &PlanQt::cancel_pressed);
    bar->addButton("Automatic",
        "Automatically fill in gaps from here until the task is completely planned.",
        OVButtonBoxQt::AtStart | OVButtonBoxQt::Spaced, this, &PlanQt::automatic_pressed, "Ctrl+T");
    bar->addHelpButton(this, "manualplanning.html",
        "This dialog lets you set manual plans for a task, and override the automatic planning.");
}

std::ostream& PlanQt::dump(std::ostream& os, int indent) const
{
    OVDump d("PlanQt", os, indent);
    d.addObject("slot", impl->fields->slot());
    d.addObject("m_duration", impl->m_duration);
    d.addObject("m_freeTime", impl->m_freeTime);
    d.addObject("m_mostRecentTime", s_mostRecentTime);
    d.addObject("m_mostRecentRange", s_mostRecentRange);
    d.add("m_ignoreWorkHours", s_ignoreWorkHours);
    d.base<OVDialogQt>(*this);
    return os;
}

// An empty queue counts as a cancel and opens nothing. Otherwise the constructor takes the first
// entry, and the rest follow inside the same dialog as each one is finished.
int PlanQt::run(Diary* diary, std::vector<int> entryIds, int userId, OVDate rangeDate,
    QWidget* parent, Reckoning reckoning)
{
    OV_ASSERT(diary != nullptr);
    if (entryIds.empty())
        return OVErrC_okCancel;
    auto* dialog = new PlanQt(diary, entryIds, userId, rangeDate, parent, reckoning);
    // The dialog needs an entry to show; the warning of a missing one is pending.
    if (!dialog->entry()) {
        delete dialog;
        return OV_TRACE();
    }
    dialog->startField()->setFocus();
    OV_CHECK(showDialog(dialog));
    return OVErrC_ok;
}

// Moves the first waiting id into m_entry and shows its time still to plan. With ids 4 and 9, the
// first call takes 4 and leaves 9. An empty queue returns OVErrC_okFinished and keeps the current
// entry. The id is removed before the lookup, so one that is not found is not tried again.
int PlanQt::nextEntry()
{
    Impl& m = *impl;
    if (m.m_entryIds.empty())
        return OVErrC_okFinished;
    const int id = m.m_entryIds.front();
    m.m_entryIds.erase(m.m_entryIds.begin());
    m.m_entry = m.m_diary->getEntry(id);
    if (!m.m_entry)
        return raiseWarning(OVErrC_Assert, OV_HERE, "%s", "Assertion Failed: m_entry != nullptr");
    m.m_duration = timeToPlan(m.m_rangeDate);
    m.fields->show(OVDateSlot(OVDate::infinite(), OVDate::infinite()), m.m_duration);
    return OVErrC_ok;
}

// Each reckoning of the time still to plan goes through here, so the first display, book() and
// automatic() all follow the mode the dialog was opened with. It needs a current entry.
OVDuration PlanQt::timeToPlan(const OVDate& date) const
{
    const EntryPlan& plan = *impl->m_entry->getPlan();
    return impl->m_reckoning == Reckoning::Entered ? plan.getTimeToPlanAsEntered(date)
                                                   : plan.getTimeToPlan(date);
}

// Searches the coming year for free slots and lists them. With select set, it also picks the first
// row that starts no earlier than the last booking.
int PlanQt::fillFreeTime(bool select)
{
    Impl& m = *impl;
    const OVDateSlot range(OVDate::now(), OVDate::fromText("now +1 year"), true);
    // An entry with nothing left to plan is searched for with its full duration. A 3 hour task
    // that is fully planned thus asks for 3 hours, not for none.
    const OVDuration wanted
        = m.m_duration == 0 ? m.m_entry->getTime()->getDuration() : m.m_duration;
    OVDateSet found;
    OV_CHECK(m.m_diary->getAvailableSlots(
        found, range, s_ignoreWorkHours ? -1 : m.m_entry->getId(), false, wanted));
    // Stored only after the search succeeded, so a failure leaves the earlier slots and their rows
    // still matching each other.
    m.m_freeTime = found;
    QTreeWidget* list = m.freeTimeList;
    QTreeWidgetItem* preselect = nullptr;
    {
        // Clearing and filling the list could raise the selection signal, whose slot writes to the
        // fields and calls load() while the rows are incomplete.
        const QSignalBlocker blocker(list);
        list->clear();
        const int shown = std::min(m.m_freeTime.size(), maxListedSlots);
        for (int i = 0; i < shown; ++i) {
            const OVDateSlot slot = m.m_freeTime.getEntry(i)->getSlot();
            // An empty slot offers nothing to book.
            if (!(slot.getStart() < slot.getEnd()))
                continue;
            auto* row = new QTreeWidgetItem(list,
                QStringList { toQString(slot.getStart().format("%C")),
                    toQString(slot.getEnd().format("%t")),
                    toQString(slot.getDuration().toText(true)) });
            // The index is stored because row numbers can differ from it: when slot 0 is empty and
            // skipped, the first row stands for slot 1.
            row->setData(0, indexRole, i);
            // Slots come in the order of the set, and the first match wins. With a last booking at
            // 10:00 and slots from 8:00, 10:00 and 13:00, the 10:00 row is chosen.
            if (!preselect && slot.getStart() >= s_mostRecentTime)
                preselect = row;
        }
        list->resizeColumnToContents(0);
        list->resizeColumnToContents(1);
    }
    // Done after the blocker has gone, because here the signal is wanted: its slot copies the
    // chosen time into the fields. That slot calls load() again, which finds rows in the list and
    // so does not search a second time.
    if (select && preselect)
        preselect->setSelected(true);
    return OVErrC_ok;
}

// Brings the whole dialog up to date and is the common end of the slots. It searches for free time
// only when the list has no rows, so clearing the list is how other methods ask for a new search.
int PlanQt::load()
{
    Impl& m = *impl;
    if (!m.m_entry)
        return OVErrC_ok;
    setElidedText(m.planTaskLabel, toQString(m.m_entry->getProps()->getTitle()));
    if (m.freeTimeList->topLevelItemCount() == 0) {
        {
            const QSignalBlocker blocker(m.ignoreCheckbox);
            m.ignoreCheckbox->setChecked(s_ignoreWorkHours);
        }
        OV_CHECK(fillFreeTime(true));
        m.startField->selectAll();
    }
    // A field that does not read says why as soon as the user leaves it.
    // A length typed with no date is kept, and says at once what it lacks.
    std::string refusal = m.fields->fieldRefusal();
    // A field that cannot be read comes first. The wider booking check is added only after a
    // refused OK or for a lone duration, so a half-filled form is not complained about while the
    // user is still typing.
    if (refusal.empty() && (m.m_refused || m.fields->isLengthAlone()))
        refusal = bookingRefusal();
    // Once the fields give a bookable slot the flag drops, and later gaps stay unmentioned until
    // the next refused OK.
    m.m_refused = m.m_refused && !refusal.empty();
    showReasons(m.reasonLabel, refusal);
    // The clash is said once, after the OK that showed the free part.
    std::string note;
    if (m.m_clash)
        note = "That time clashes with something else!";
    else if (m.m_duration == 0)
        note = "This task is fully planned!";
    m.m_clash = false;
    showReasons(m.planLabel, note);
    update();
    return OVErrC_ok;
}

// Returns why the fields cannot be booked, or an empty text when OK may go on. The tests run from
// unreadable text through missing dates to taken time, so each one can rely on those before it.
std::string PlanQt::bookingRefusal() const
{
    const std::string reasons = impl->fields->refusal();
    if (!reasons.empty())
        return reasons;
    // Blank dates book nothing, as an entry fully planned is passed by.
    const OVDateSlot slot = impl->fields->slot();
    const bool start = slot.getStart().isValid();
    const bool end = slot.getEnd().isValid();
    if (!start && !end) {
        return impl->fields->isLengthAlone()
            ? "Start: Enter when the time starts or ends; a Duration alone does not say when."
            : std::string();
    }
    // Just one of the two times is known here, and the fields could not work out the other from a
    // length.
    if (!start || !end)
        return "Enter when the time starts or ends, and its length or the other time.";
    if (slot.getStart() == slot.getEnd())
        return "End: The time ends when it starts; there is nothing to book.";
    // A slot wholly taken keeps what the fields show: an empty piece of it
    // would be no time to offer.
    if (slot.getStart() < slot.getEnd() && freePart(slot).getDuration() <= OVDuration())
        return "That time clashes with something else, and none of it is free to book.";
    return std::string();
}

// Returns the first free piece of the slot for the entry's resource. For 9:00 to 12:00 with 10:00
// to 11:00 taken, that is 9:00 to 10:00; the piece after 11:00 is not offered.
OVDateSlot PlanQt::freePart(const OVDateSlot& slot) const
{
    const int resource = impl->m_entry->getProps()->getResource();
    OVDateSet free;
    free.addSlot(slot, resource);
    impl->m_diary->getBusySlots(free, resource, false);
    // Nothing left is answered as a slot of no length at the same start, which bookingRefusal()
    // recognises by its duration.
    if (free.size() == 0)
        return OVDateSlot(slot.getStart(), slot.getStart());
    return free.getEntry(0)->getSlot();
}

void PlanQt::fieldRead()
{
    OV_SLOT({ return load(); });
}

// The setting is stored before load() runs, because both the search and the check box's state are
// taken from it. Emptying the list forces the new search, and the blocker keeps that from running
// the selection slot too early.
void PlanQt::on_ignoreCheckbox_clicked(bool state)
{
    Impl& m = *impl;
    s_ignoreWorkHours = state;
    m.m_clash = false;
    {
        const QSignalBlocker blocker(m.freeTimeList);
        m.freeTimeList->clear();
    }
    OV_SLOT({ return load(); });
}

// Picking a row replaces what was typed, so an earlier clash or refusal no longer applies.
void PlanQt::on_freeTimeList_itemSelectionChanged()
{
    Impl& m = *impl;
    m.m_clash = false;
    m.m_refused = false;
    const QList<QTreeWidgetItem*> rows = m.freeTimeList->selectedItems();
    if (!rows.isEmpty()) {
        // A row without a stored index would read as 0. The range test guards against an index
        // that no longer fits m_freeTime.
        const int index = rows.front()->data(0, indexRole).toInt();
        if (index >= 0 && index < m.m_freeTime.size())
            m.fields->show(m.m_freeTime.getEntry(index)->getSlot(), m.m_duration);
    }
    OV_SLOT({ return load(); });
}

// Handles OK in stages: refuse what cannot be booked, show a clashing slot cut to its free part,
// or book and go on. After a booking the dialog stays on the entry, moves to the next one, or
// closes when the queue is empty.
int PlanQt::book()
{
    Impl& m = *impl;
    // Takes in edited text before anything is judged, since OK can be reached from the keyboard
    // with the cursor still in a field.
    m.fields->readEdited();
    if (!bookingRefusal().empty()) {
        m.m_refused = true;
        return load();
    }
    const OVDateSlot slot = m.fields->slot();
    // False here means that both dates are blank, as a single one was refused above. Nothing is
    // then added, but the entry can still be passed by if it is fully planned.
    const bool booked = slot.getStart().isValid() && slot.getEnd().isValid();
    // A slot over another booking is shown cut first, whichever field was
    // typed last; the next OK books what then shows.
    const OVDateSlot free = booked ? freePart(slot) : slot;
    // If 9:00 to 12:00 is cut to 9:00 to 10:00, this OK only shows the shorter slot. On the next
    // OK the free part equals the slot, and it is booked.
    if (free != slot) {
        m.fields->show(free, m.m_duration);
        m.m_clash = true;
        return load();
    }
    if (booked) {
        s_mostRecentTime = slot.getStart();
        m.m_entry->getPlan()->editPlanned().addSlot(slot, m.m_userId);
    }
    // The entry is done when no time is left up to the date of the dialog, or when the slot just
    // booked starts after that day. With 2 hours left after a booking on the day itself, the entry
    // stays for another slot.
    const bool planned = timeToPlan(s_mostRecentRange) <= OVDuration()
        || (booked && slot.getStart() > endOfDay(s_mostRecentRange));
    if (planned) {
        if (m.m_entryIds.empty())
            return closeDialog(OVErrC_ok, false);
        OV_CHECK(nextEntry());
    }
    // Needed for an entry that stays, whose time still to plan has to be reckoned again after the
    // booking.
    m.m_duration = timeToPlan(s_mostRecentRange);
    // The dates are cleared so that another OK does not offer the slot just booked once more.
    m.fields->show(OVDateSlot(OVDate::infinite(), OVDate::infinite()), m.m_duration);
    m.startField->setFocus();
    {
        // The rows were found before this booking, and perhaps for another entry, so they are
        // dropped and load() searches again.
        const QSignalBlocker blocker(m.freeTimeList);
        m.freeTimeList->clear();
    }
    OV_CHECK(load());
    return OVErrC_ok;
}

// Fills free time for the current entry and then for each one waiting, without asking between
// them, and closes after the last. The first round uses the slots load() found; later rounds
// search again for their own entry.
int PlanQt::automatic()
{
    Impl& m = *impl;
    // Automatic starts from the start shown, which must read.
    m.fields->readEdited();
    // Only unreadable fields stop this. A missing end or a clash does not matter, as just the
    // start is used and the pieces come out of free time.
    if (!m.fields->fieldRefusal().empty())
        return load();
    const OVDate from = m.fields->slot().getStart();
    for (;;) {
        // Every piece goes under the id OK books with: the free slots' own
        // ids are no person when work hours are ignored.
        OVDateSet pieces;
        // Each entry is allocated from the same start, for as much as it still has to plan and no
        // further than the end of the free slots found. The pieces go into a set of their own, so
        // their ids can be replaced below.
        m.m_freeTime.allocate(
            pieces, timeToPlan(s_mostRecentRange), from, m.m_freeTime.getEnd(), false);
        OVDateSet& planned = m.m_entry->getPlan()->editPlanned();
        for (int i = 0; i < pieces.size(); ++i)
            planned.addSlot(pieces.getEntry(i)->getSlot(), m.m_userId);
        s_mostRecentTime = m.m_freeTime.getStart();
        if (m.m_entryIds.empty())
            return closeDialog(OVErrC_ok, false);
        OV_CHECK(nextEntry());
        // The next entry needs its own free slots, found after the pieces above were added to the
        // plan. Nothing is pre-selected, because a selection would write a slot into the fields.
        OV_CHECK(fillFreeTime(false));
    }
}

void PlanQt::ok_pressed()
{
    OV_SLOT({ return book(); });
}

void PlanQt::cancel_pressed()
{
    OV_SLOT({ return closeDialog(OVErrC_okCancel, false); });
}

void PlanQt::automatic_pressed()
{
    OV_SLOT({ return automatic(); });
}

// Ctrl+Enter is a second way to Automatic, beside the button's Ctrl+T. Control must be the only
// modifier; other keys go to the base class and keep their usual meaning in a dialog.
void PlanQt::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers() == Qt::ControlModifier) {
        automatic_pressed();
        return;
    }
    OVDialogQt::keyPressEvent(event);
}

// Null when the last lookup in nextEntry() failed, which is how run() learns that there is nothing
// to show.
DiaryEntry* PlanQt::entry() const
{
    return impl->m_entry;
}

QLineEdit* PlanQt::startField() const
{
    return impl->startField;
}

QLineEdit* PlanQt::endField() const
{
    return impl->endField;
}

QLineEdit* PlanQt::durationField() const
{
    return impl->durationField;
}

QTreeWidget* PlanQt::freeTimeList() const
{
    return impl->freeTimeList;
}

QCheckBox* PlanQt::ignoreCheckbox() const
{
    return impl->ignoreCheckbox;
}

QLabel* PlanQt::planLabel() const
{
    return impl->planLabel;
}

QLabel* PlanQt::reasonLabel() const
{
    return impl->reasonLabel;
}

} // namespace Omvari
