// RepeatRule: the repeat dialog's forms of the start and due rules, per unit and count.
#include "AppOmvariDiary/diary/entry/repeatrule.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibObject/container/ovcalcpair.h"

namespace Omvari {

namespace {

// The entry's dates as entered, which the rules are anchored on.
struct Anchors
{
    OVDate start; // the occurrence's start, when valid
    OVDate due; // its due or end, when valid
    // The time the description names: a task's due, an appointment's start,
    // as the user knows each by it.
    OVDate described;
};

Anchors anchorsOf(const DiaryEntry& entry)
{
    Anchors a;
    const char type = entry.getEntryType();
    if (type == 'T' && entry.getTime()) {
        a.start = entry.getTime()->getStartAfterPair().orig;
        a.due = entry.getTime()->getDuePair().orig;
        a.described = a.due;
    } else if (type == 'A' && entry.getSpent()) {
        const OVDateSlot slot = entry.getSpent()->getDatePair().orig;
        a.start = slot.getStart();
        a.due = slot.getEnd();
        a.described = a.start;
    }
    return a;
}

// date through format in the form a rule is kept in: "%a" and "%b" give the built-in names, so
// that the rule reads the same whatever names the user has chosen since.
std::string ruleText(const OVDate& date, std::string format)
{
    const OVDateDetails d(date, OVZoneKeep);
    for (const auto& [code, name] :
        { std::pair { std::string("%a"), OVLocale::builtInDayName(d.m_dayWeek, true) },
            std::pair { std::string("%b"), OVLocale::builtInMonthName(d.m_month, true) } }) {
        for (std::size_t at = format.find(code); at != std::string::npos;
             at = format.find(code, at + name.size()))
            format.replace(at, code.size(), name);
    }
    return date.format(format);
}

int dayOfMonth(const OVDate& date)
{
    return OVDateDetails(date, OVZoneKeep).m_dayMonth + 1;
}

// single for a count of 1 or less, else the count between before and after.
std::string counted(int count, const char* single, const char* before, const char* after)
{
    return count <= 1 ? single : before + std::to_string(count) + after;
}

// The last day of the month count months on, at time.  The day is set to
// the 1st before the months are added, so that no month's end overflows
// into the month after ("+1 Month" from 31 July alone would give
// 31 September, that is 1 October).
std::string lastDayOfMonth(int count, const std::string& time)
{
    return "1st +" + std::to_string(count <= 1 ? 2 : count + 1) + " Months +-1 Day " + time;
}

// The monthly rule for date's day of the month at its time of day.  The 29th to the 31st are
// missing from some months: there it takes the month's last day, and it comes back to its own
// day in the next month that has it, so that no month is skipped and no day is lost.  Those
// step from the month's 1st, as a day carried past a short month's end ("+1 Month" alone from
// 30 January gives 2 March) would skip that month.
std::string monthlyOn(const OVDate& date, const std::string& step, int count)
{
    if (dayOfMonth(date) <= 28)
        return step + ruleText(date, "%dth %I:%M%p");
    return "1st " + counted(count, "+1 Month ", "+", " Months ")
        + ruleText(date, "%dth OrLast %I:%M%p");
}

bool isMonthsLastDay(const OVDate& date)
{
    const OVDateDetails d(date, OVZoneKeep);
    return d.m_dayMonth + 1 == daysInMonth(d.m_month, d.m_year);
}

bool sameMonth(const OVDate& a, const OVDate& b)
{
    const OVDateDetails x(a, OVZoneKeep);
    const OVDateDetails y(b, OVZoneKeep);
    return x.m_month == y.m_month && x.m_year == y.m_year;
}

// Whether an end (or due) on its month's last day repeats on each month's last day: a booking
// from a day of its month to the month's end.  Only a start on the 1st to the 27th, or none,
// comes before the last day in every month; from any other the month's end would come before
// the start, or shorten the occurrence, in a shorter month.
bool keepsMonthsEnd(const OVDate& start, const OVDate& end)
{
    if (!isMonthsLastDay(end))
        return false;
    return !start.isValid() || (sameMonth(start, end) && dayOfMonth(start) <= 27);
}

// The monthly rule of an appointment's end.  A booking to the month's end (keepsMonthsEnd) repeats
// on each month's last day, and an end on the 1st to the 28th of its start's month on that day of
// each month.  Any other end has none: it keeps the first occurrence's days and hours on the clock
// after the start, so that no occurrence is shorter than the first: 28 to 29 January repeats 28 to
// 29 March, not 28 to 31, 30 to 31 January repeats 28 February to 1 March, and 25 January to
// 5 February repeats 25 March to 5 April, not to the 5th.
std::string monthlyEnd(const OVDate& start, const OVDate& end, const std::string& step, int count)
{
    if (keepsMonthsEnd(start, end))
        return lastDayOfMonth(count, ruleText(end, "%I:%M%p"));
    return sameMonth(start, end) && dayOfMonth(end) <= 28 ? monthlyOn(end, step, count)
                                                          : std::string();
}

// The monthly rule of a task's due, which a rule must step: on the 1st to the 28th that day, on
// the 29th to the 31st its day or the month's last, unless it ends a booking to the month's end.
std::string monthlyDue(const OVDate& start, const OVDate& due, const std::string& step, int count)
{
    if (dayOfMonth(due) > 28 && keepsMonthsEnd(start, due))
        return lastDayOfMonth(count, ruleText(due, "%I:%M%p"));
    return monthlyOn(due, step, count);
}

// The unit words of the steps compose writes, singular and plural, by unit.
struct UnitWords
{
    int unit;
    const char* single;
    const char* plural;
};
const UnitWords unitWords[]
    = { { RepeatRule::Day, "Day", "Days" }, { RepeatRule::Week, "Week", "Weeks" },
          { RepeatRule::Month, "Month", "Months" }, { RepeatRule::Year, "Year", "Years" } };

// The count written at the start of text, 1 or more, the digits taken from text; false when
// it writes none.
bool takeCount(std::string& text, int& count)
{
    std::size_t digits = 0;
    while (digits < text.size() && digits < 9 && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0 || text[0] == '0')
        return false;
    count = std::stoi(text.substr(0, digits));
    text.erase(0, digits);
    return true;
}

bool takePrefix(std::string& text, const std::string& prefix)
{
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    text.erase(0, prefix.size());
    return true;
}

// The work-day piece at the end of rule, taken off it: " Workday" or " Fixed", or either with
// "For" and a time type's name.
void takeWorkDays(std::string& rule, RepeatRule::Shown& shown)
{
    for (const char* named : { " WorkdayFor ", " FixedFor " }) {
        const std::size_t at = rule.find(named);
        if (at != std::string::npos) {
            shown.workDays = true;
            shown.timeType = rule.substr(at + std::string(named).size());
            rule.erase(at);
            return;
        }
    }
    for (const char* piece : { " Workday", " Fixed" }) {
        const std::string plain = piece;
        if (rule.size() >= plain.size()
            && rule.compare(rule.size() - plain.size(), plain.size(), plain) == 0) {
            shown.workDays = true;
            rule.erase(rule.size() - plain.size());
            return;
        }
    }
}

// The step of a rule: "+N Unit" followed by a blank or the end, the month-end form
// "1st +K Months +-1 Day " that steps K - 1 months, or the form "1st +N Months " of a day from
// the 29th on.
bool readStep(std::string rule, RepeatRule::Shown& shown)
{
    if (takePrefix(rule, "1st +")) {
        int months = 0;
        if (!takeCount(rule, months))
            return false;
        shown.unit = RepeatRule::Month;
        shown.count = months;
        if (months >= 2 && takePrefix(rule, " Months +-1 Day ")) {
            shown.count = months - 1;
            return true;
        }
        return takePrefix(rule, months == 1 ? " Month " : " Months ");
    }
    if (!takePrefix(rule, "+") || !takeCount(rule, shown.count))
        return false;
    for (const UnitWords& words : unitWords) {
        const std::string word
            = std::string(" ") + (shown.count == 1 ? words.single : words.plural);
        if (takePrefix(rule, word) && (rule.empty() || rule[0] == ' ')) {
            shown.unit = words.unit;
            return true;
        }
    }
    return false;
}

bool readRuleShown(const std::string& rule, RepeatRule::Shown& shown)
{
    std::string steps = rule;
    takeWorkDays(steps, shown);
    return readStep(steps, shown) && (!shown.workDays || RepeatRule::takesWorkDays(shown.unit));
}

} // namespace

bool RepeatRule::readShown(const std::string& start, const std::string& due, Shown& shown)
{
    if (start.empty() && due.empty())
        return false;
    Shown fromStart;
    Shown fromDue;
    if ((!start.empty() && !readRuleShown(start, fromStart))
        || (!due.empty() && !readRuleShown(due, fromDue)))
        return false;
    if (!start.empty() && !due.empty()
        && (fromStart.unit != fromDue.unit || fromStart.count != fromDue.count
            || fromStart.workDays != fromDue.workDays || fromStart.timeType != fromDue.timeType))
        return false;
    shown = start.empty() ? fromDue : fromStart;
    return true;
}

RepeatRule RepeatRule::compose(const DiaryEntry& entry, const Choice& c)
{
    const Anchors a = anchorsOf(entry);
    const bool hasStart = a.start.isValid();
    const bool hasDue = a.due.isValid();
    const bool described = a.described.isValid();
    const OVLocale& locale = OVLocale::instance();
    RepeatRule rule;
    switch (c.unit) {
    case Week: {
        const std::string step = counted(c.count, "+1 Week ", "+", " Weeks ");
        const int first = locale.getFirstDay();
        rule.start = step
            + (hasStart ? ruleText(a.start, "%a %I:%M%p")
                        : OVLocale::builtInDayName(first, true) + " 12:00AM")
            + c.work;
        rule.due = step
            + (hasDue ? ruleText(a.due, "%a %I:%M%p")
                      : OVLocale::builtInDayName((first + 6) % 7, true) + " 11:59PM")
            + c.work;
        rule.description = counted(c.count, "Weekly ", "Every ", " weeks ")
            + (described ? "on " + a.described.format("%a at %I:%M %p") : std::string())
            + c.workText;
        break;
    }
    case Month: {
        const std::string step = counted(c.count, "+1 Month ", "+", " Months ");
        rule.start = hasStart ? monthlyOn(a.start, step, c.count) : step + "1st 12:00AM";
        if (entry.getEntryType() == 'A' && hasStart && hasDue)
            rule.due = monthlyEnd(a.start, a.due, step, c.count);
        else
            rule.due = hasDue ? monthlyDue(a.start, a.due, step, c.count)
                              : lastDayOfMonth(c.count, "11:59PM");
        rule.description = counted(c.count, "Monthly ", "Every ", " months ")
            + (described && dayOfMonth(a.described) <= 28 ? "on day " + a.described.format("%d")
                                                          : std::string());
        break;
    }
    case Year: {
        const std::string step = counted(c.count, "+1 Year ", "+", " Years ");
        rule.start = step + (hasStart ? ruleText(a.start, "%d-%b %I:%M%p") : "1-Jan 12:00AM");
        rule.due = step + (hasDue ? ruleText(a.due, "%d-%b %I:%M%p") : "31-Dec 11:59PM");
        rule.description = counted(c.count, "Annual ", "Every ", " years ")
            + (described ? "on " + a.described.format("%d-%b") : std::string());
        break;
    }
    default: {
        const std::string step = counted(c.count, "+1 Day ", "+", " Days ");
        rule.start = step + (hasStart ? ruleText(a.start, "%I:%M%p") : " 12:00AM") + c.work;
        rule.due = step + (hasDue ? ruleText(a.due, "%I:%M%p") : " 11:59PM") + c.work;
        rule.description = counted(c.count, "Daily ", "Every ", " days ")
            + (described ? a.described.format("%I:%M %p") : std::string()) + c.workText;
        break;
    }
    }
    return rule;
}

bool RepeatRule::takesWorkDays(int unit)
{
    return unit != Month && unit != Year;
}

void RepeatRule::applyTo(DiaryEntry& entry) const
{
    EntryRepeat* repeat = entry.getRepeat();
    if (!repeat)
        return;
    repeat->setRepeating(true);
    repeat->setStartRepeat(start);
    repeat->setDueRepeat(due);
}

} // namespace Omvari
