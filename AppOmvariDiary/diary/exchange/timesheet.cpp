// Timesheet: the days of a period, loading the rows from the plan, and saving edits as spent time.
#include "AppOmvariDiary/diary/exchange/timesheet.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/exchange/timesheetrow.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovslotoffset.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"
#include "LibDate/dateset/ovdateset.h"

#include <utility>
#include <vector>

namespace Omvari {

namespace {

constexpr int DaysInWeek = 7;
constexpr char DeletedState = 'D';
// Completed work this long before the period still shows, and open work starting this long
// after it: weeks on the clock, as a slot moves.
const OVSlotOffset RecentSpan { 0, 0, -2, 0, 0 };
const OVSlotOffset AheadSpan { 0, 0, 4, 0, 0 };

// The period moved by span; the period itself where it holds no dates to move.
OVDateSlot movedPeriod(const OVDateSlot& period, const OVSlotOffset& span)
{
    OVDate start;
    OVDate end;
    std::string why;
    if (!period.getStart().isValid() || !period.getEnd().isValid()
        || !OVWallClock::moveSlotBy(period.getStart(), period.getEnd(), span, start, end, why))
        return period;
    return OVDateSlot(start, end);
}

// Sort by title in byte order: non-zero when a belongs after b.
int titleAfter(const TimesheetRow* a, const TimesheetRow* b)
{
    return a->getTitle() > b->getTitle() ? 1 : 0;
}

} // namespace

struct Timesheet::Impl
{
    int m_user = -1; // resource whose time is shown
    OVDate m_startDate; // first day as given to setPeriod
    int m_days = DaysInWeek; // the usual length; the real one is m_day's size
    std::vector<OVDateSlot> m_day; // one slot per day, in date order
    std::vector<OVDuration> m_avail; // the user's available time per day, once loaded
    OVPtrArray<TimesheetRow> m_row { true }; // the rows, sorted by title after load
    // The plan's id mark when the rows were read: a row's id names its entry only while the
    // plan has given that id to no other entry since.
    std::size_t m_idMark = 0;
    std::string m_unrecorded; // what the last save could not record

    OVDateSlot period() const
    {
        if (m_day.empty())
            return OVDateSlot(1);
        return OVDateSlot(m_day.front().getStart(), m_day.back().getEnd(), true);
    }

    // Day d to the next day's first instant: a session that fills the day
    // counts its last second too, and a change of the day takes all of it
    // away.  A day the clock skipped holds nothing.
    OVDateSlot wholeDay(size_t d) const
    {
        const OVDateSlot& day = m_day[d];
        if (day.getStart() == day.getEnd())
            return day;
        return OVDateSlot(day.getStart(), day.getEnd() + OVDuration(1));
    }

    // The entry the row was read from, or null when the plan no longer holds it.
    DiaryEntry* entryOf(DiaryBase& plan, const TimesheetRow& row) const
    {
        DiaryEntry* entry = plan.getEntry(row.getId());
        if (!entry || entry->getState() == DeletedState || !plan.idKeptSince(row.getId(), m_idMark))
            return nullptr;
        return entry;
    }
    // The row's changed days, as the sheet shows them, for a message.
    std::string changedDays(const TimesheetRow& row) const;

    bool isPlannedWork(const DiaryEntry& entry, const OVDateSlot& period) const;
    bool spentValues(
        const DiaryEntry& entry, const OVDateSlot& period, std::vector<OVDuration>& values) const;
};

// ---------------------------------------------------------------------------
// Construction and days

Timesheet::Timesheet()
    : impl(std::make_unique<Impl>())
{
    clear(false);
    setThisWeek();
}

Timesheet::~Timesheet() = default;

void Timesheet::initClassId() { }

std::ostream& Timesheet::dump(std::ostream& os, int indent) const
{
    OVDump d("Timesheet", os, indent);
    OV_DUMP(d, impl->m_user);
    d.add("impl->m_startDate", impl->m_startDate.format("%E"));
    OV_DUMP(d, impl->m_days);
    for (size_t i = 0; i < impl->m_day.size(); ++i)
        d.add("impl->m_day", impl->m_day[i].getStart().format("%E"), static_cast<int>(i));
    for (size_t i = 0; i < impl->m_avail.size(); ++i)
        d.add("impl->m_avail", impl->m_avail[i].toText(true), static_cast<int>(i));
    d.addObjects("impl->m_row", impl->m_row);
    return d.base<OVObject>(*this);
}

void Timesheet::clear(bool resetBase)
{
    if (resetBase)
        clearReadEntries();
    impl->m_user = -1;
    impl->m_startDate = OVDate(2);
    impl->m_days = DaysInWeek;
    impl->m_day.clear();
    impl->m_avail.clear();
    impl->m_row.clear();
    initClassId();
}

void Timesheet::setUser(int resourceId)
{
    impl->m_user = resourceId;
    impl->m_row.clear();
}

int Timesheet::getUser() const
{
    return impl->m_user;
}

int Timesheet::setThisWeek()
{
    const OVDate now = OVDate::now();
    OVDateDetails day(now, now.getTimeZone());
    day.setDayInWeek(OVLocale::instance().getFirstDay(), day.m_dayMonth, day.m_month, day.m_year);
    return setPeriod(day.toDate(now.getTimeZone()), DaysInWeek);
}

int Timesheet::setPeriod(const OVDate& start, int count)
{
    impl->m_day.clear();
    impl->m_row.clear();
    impl->m_startDate = start;
    for (int d = 0; d < count; ++d)
        impl->m_day.push_back(daySlotOn(start, d, OVZoneDefault));
    return OVErrC_ok;
}

const OVDate& Timesheet::getStartDate() const
{
    return impl->m_startDate;
}

int Timesheet::getDayCount() const
{
    return static_cast<int>(impl->m_day.size());
}

const OVDateSlot* Timesheet::getDay(int index) const
{
    if (index < 0 || index >= getDayCount())
        return nullptr;
    return &impl->m_day[static_cast<size_t>(index)];
}

OVDuration Timesheet::getAvailable(int index) const
{
    if (index < 0 || index >= static_cast<int>(impl->m_avail.size()))
        return OVDuration(0);
    return impl->m_avail[static_cast<size_t>(index)];
}

int Timesheet::getRowCount() const
{
    return impl->m_row.count();
}

TimesheetRow* Timesheet::getRow(int index) const
{
    return impl->m_row.valueAt(index);
}

// ---------------------------------------------------------------------------
// Loading

// The user's own open (or lately finished) task or appointment that lies
// near the period.
bool Timesheet::Impl::isPlannedWork(const DiaryEntry& entry, const OVDateSlot& period) const
{
    const char type = entry.getCalcEntryType();
    if ((type != 'T' && type != 'A') || entry.getChildCount() > 0
        || entry.getProps()->getResource() != m_user)
        return false;
    const OVDateSlot spentDate = entry.getSpent()->getCalcDate();
    const bool ofInterest = !entry.isComplete()
        || (spentDate.isValid() && spentDate.getEnd() > movedPeriod(period, RecentSpan).getStart())
        || entry.getPlan()->getPredicted().size() > 0;
    if (!ofInterest)
        return false;
    const OVDate horizon = movedPeriod(period, AheadSpan).getEnd();
    if (type == 'A')
        return spentDate.getStart() < horizon;
    const OVDate startAfter = entry.getTime()->getStartAfter();
    if (!startAfter.isValid() || startAfter < horizon)
        return true;
    const EntryRepeat& repeat = *entry.getRepeat();
    const OVDate repeatStart = repeat.getRepeatRange().getStart();
    return repeat.isRepeating() && (!repeatStart.isValid() || repeatStart < period.getEnd());
}

// The user's time on the entry per day, when its sessions reach into the
// period; true when some day has any.
bool Timesheet::Impl::spentValues(
    const DiaryEntry& entry, const OVDateSlot& period, std::vector<OVDuration>& values) const
{
    const OVDateSet& sessions = entry.getSpent()->getSession();
    if (sessions.size() == 0 || period.getEnd() < sessions.getStart()
        || sessions.getEnd() < period.getStart())
        return false;
    bool any = false;
    for (size_t d = 0; d < m_day.size(); ++d) {
        values[d] = entry.sumTimeSpent(wholeDay(d), m_user);
        any = any || values[d].getTotalSeconds() > 0;
    }
    return any;
}

int Timesheet::load(DiaryBase& plan)
{
    const OVDateSlot period = impl->period();
    impl->m_idMark = plan.idMark();
    impl->m_row.clear();
    impl->m_avail.clear();
    for (const OVDateSlot& day : impl->m_day) {
        impl->m_avail.push_back(plan.getAvailableTime(day, impl->m_user));
    }
    for (int i = 0; i < plan.getObjectCount(); ++i) {
        const auto* entry = dynamic_cast<const DiaryEntry*>(plan.getObjectAt(i));
        if (!entry || entry->getState() == DeletedState)
            continue;
        std::vector<OVDuration> values(impl->m_day.size(), OVDuration(0));
        const bool planned = impl->isPlannedWork(*entry, period);
        const bool spent = impl->spentValues(*entry, period, values);
        if (!planned && !spent)
            continue;
        auto* row = new TimesheetRow(entry->getId(), getDayCount());
        row->setTitle(entry->getProps()->getTitle());
        for (int d = 0; d < getDayCount(); ++d)
            row->setLoaded(d, values[static_cast<size_t>(d)]);
        row->setReadOnly(entry->getChildCount() > 0);
        impl->m_row.add(row);
    }
    impl->m_row.sort(&titleAfter);
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Changes

bool Timesheet::isChanged() const
{
    for (const TimesheetRow* row : impl->m_row) {
        if (row->isChanged())
            return true;
    }
    return false;
}

void Timesheet::takeSubmitted()
{
    for (TimesheetRow* row : impl->m_row) {
        for (int d = 0; d < row->getDayCount(); ++d) {
            if (row->isChanged(d) && !row->isReadOnly())
                row->setLoaded(d, row->getUpdated(d));
        }
    }
}

int Timesheet::clearChanges()
{
    for (TimesheetRow* row : impl->m_row)
        row->clearChanges();
    return OVErrC_ok;
}

std::string Timesheet::Impl::changedDays(const TimesheetRow& row) const
{
    std::string days;
    for (int d = 0; d < row.getDayCount() && d < static_cast<int>(m_day.size()); ++d) {
        if (!row.isChanged(d))
            continue;
        const OVDuration hours = row.getUpdated(d);
        days += (days.empty() ? "" : ", ") + m_day[static_cast<size_t>(d)].getStart().format("%D")
            + " " + (hours > 0 ? hours.toText(true) : std::string("emptied"));
    }
    return "\"" + row.getTitle() + "\" (" + days + ")";
}

const char* const Timesheet::submitCaption = "Submit Timesheet";

int Timesheet::save(DiaryBase& plan)
{
    impl->m_unrecorded.clear();
    if (!isChanged())
        return OVErrC_ok;
    // Submitted hours are recorded in place, where no Undo reaches: a step the disk refused goes
    // first as its own step, else its Undo would be lost with them.
    OV_CHECK(plan.commitRefusedStep());
    const int days = getDayCount();
    // Each row's entry is found once, before anything changes the plan.
    std::vector<std::pair<const TimesheetRow*, DiaryEntry*>> changed;
    for (const TimesheetRow* row : impl->m_row) {
        if (!row->isChanged() || row->isReadOnly())
            continue;
        DiaryEntry* entry = impl->entryOf(plan, *row);
        if (entry) {
            changed.emplace_back(row, entry);
            continue;
        }
        impl->m_unrecorded += (impl->m_unrecorded.empty() ? "" : "; ") + impl->changedDays(*row);
    }
    for (const auto& [row, entry] : changed) {
        for (int d = 0; d < days && d < row->getDayCount(); ++d) {
            if (row->isChanged(d))
                entry->getSpent()->editSession().removeTime(
                    impl->wholeDay(static_cast<size_t>(d)), impl->m_user);
        }
    }
    for (const auto& [row, entry] : changed) {
        for (int d = 0; d < days && d < row->getDayCount(); ++d) {
            if (!row->isChanged(d))
                continue;
            const OVDate midnight = impl->m_day[static_cast<size_t>(d)].getStart();
            if (isError(entry->getSpent()->addSpent(midnight, row->getUpdated(d), impl->m_user)))
                return OV_TRACE();
        }
    }
    // Submitted time is no undo step, and no later step may take it back.  A write the disk
    // refuses keeps the hours in the plan, as the step that waits for room: the rows hold
    // nothing unsubmitted any more.
    const int recorded = plan.commitInPlace(submitCaption);
    if (isError(recorded) && plan.refusedStep() == submitCaption)
        takeSubmitted();
    return isError(recorded) ? OV_TRACE() : OVErrC_ok;
}

const std::string& Timesheet::getUnrecorded() const
{
    return impl->m_unrecorded;
}

} // namespace Omvari
