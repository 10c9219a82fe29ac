// RepeatRun: occurrence generation, back counting, the next occurrence and exclusion texts.
#include "AppOmvariDiary/diary/entry/repeatrun.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Omvari {

bool RepeatRun::isExcluded(const OVDate& date) const
{
    return exclusionOf(date) != nullptr;
}

const OVDateSlot* RepeatRun::exclusionOf(const OVDate& date) const
{
    if (!exclusions)
        return nullptr;
    for (const OVDateSlot& slot : *exclusions) {
        if (slot.getStart() <= date && date <= slot.getEnd())
            return &slot;
    }
    return nullptr;
}

OVDate RepeatRun::apply(const std::string& rule, const OVDate& date) const
{
    return apply(readDateText(rule, namesOf(rule)), date);
}

OVDate RepeatRun::apply(const OVDateText& rule, const OVDate& date) const
{
    return parseDateText(rule, workDays, &date, OVZoneDefault);
}

namespace {

// Where a word of a rule stands, which alone decides what it may be among the repeat dialog's
// words.  A locale's day or month name stands where the dialog puts a day or month name, never
// glued to a number or after a step's count, so no word of another place is taken for one:
// Czech and Slovak "st" (Wednesday) is no ordinal ending in "+1 Week st 10:00AM".
enum class WordPlace {
    AfterNumber, // glued to a number: an ordinal ending ("1st") or the clock's half ("10:00AM")
    AfterDayNumber, // after a day number and "-": a month ("30-Mar")
    AfterCount, // after a step's count and a blank: a unit ("+1 Week", "+-1 Day", "+1 Workday")
    Elsewhere, // after a blank: a weekday ("+1 Week Mon"), "OrLast", or the work-day piece ending
               // the rule
};

// Whether a step's count ends at end: "+" or "+-" and digits ("+1", "+-1").
bool endsCount(std::string_view rule, std::size_t end)
{
    std::size_t start = end;
    while (start > 0 && isAsciiDigit(rule[start - 1]))
        --start;
    if (start == end || start == 0)
        return false;
    if (rule[start - 1] == '-' && --start == 0)
        return false;
    return rule[start - 1] == '+';
}

WordPlace placeOf(std::string_view rule, std::size_t at)
{
    if (at == 0)
        return WordPlace::Elsewhere;
    if (isAsciiDigit(rule[at - 1]))
        return WordPlace::AfterNumber;
    if (rule[at - 1] == '-' && at >= 2 && isAsciiDigit(rule[at - 2]))
        return WordPlace::AfterDayNumber;
    if (rule[at - 1] == ' ' && endsCount(rule, at - 1))
        return WordPlace::AfterCount;
    return WordPlace::Elsewhere;
}

// The built-in short names of a kind, as rules are composed with them.
std::vector<std::string> builtInShortNames(int count, std::string (*name)(int, bool))
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(name(i, true));
    return names;
}

template <typename Words> bool isOneOf(const Words& words, std::string_view word)
{
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// What a word is to the repeat dialog's words where it stands.
enum class WordVerdict {
    Foreign, // none of them: the rule was written with a locale's names or typed
    Own, // one of them
    OwnToTheEnd, // the work-day piece naming a time type, whose name, as its user named it, follows
};

// The one table of the repeat dialog's words, each as it writes it and where it puts it.  last:
// nothing but blanks follows the word.
WordVerdict verdictOf(WordPlace place, std::string_view word, bool last)
{
    static const std::vector<std::string> days = builtInShortNames(7, OVLocale::builtInDayName);
    static const std::vector<std::string> months
        = builtInShortNames(12, OVLocale::builtInMonthName);
    static const std::string_view endings[] = { "st", "nd", "rd", "th", "AM", "PM" };
    // A step in working days reads alike under every names; "Fixed" as a unit moves nothing.
    static const std::string_view units[] = { "Day", "Days", "Week", "Weeks", "Month", "Months",
        "Year", "Years", "Workday", "Workdays", "Fixed" };
    static const std::string_view workDays[] = { "Workday", "Fixed" };
    static const std::string_view namedWorkDays[] = { "WorkdayFor", "FixedFor" };
    bool own = false;
    switch (place) {
    case WordPlace::AfterNumber:
        own = isOneOf(endings, word);
        break;
    case WordPlace::AfterDayNumber:
        own = isOneOf(months, word);
        break;
    case WordPlace::AfterCount:
        own = isOneOf(units, word);
        break;
    case WordPlace::Elsewhere:
        if (isOneOf(namedWorkDays, word))
            return WordVerdict::OwnToTheEnd;
        // "OrLast" after a month day's ordinal ("1st +1 Month 30th OrLast 09:00AM").
        own = isOneOf(days, word) || (last && isOneOf(workDays, word)) || word == "OrLast";
        break;
    }
    return own ? WordVerdict::Own : WordVerdict::Foreign;
}

} // namespace

OVDateNames RepeatRun::namesOf(const std::string& rule)
{
    for (std::size_t at = 0; at < rule.size();) {
        if (static_cast<unsigned char>(rule[at]) >= 0x80)
            return OVDateNames::User; // no word of the dialog has such a letter
        if (!isAsciiLetter(rule[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < rule.size() && isAsciiLetter(rule[end]))
            ++end;
        const std::string_view word = std::string_view(rule).substr(at, end - at);
        const bool last = rule.find_first_not_of(' ', end) == std::string::npos;
        switch (verdictOf(placeOf(rule, at), word, last)) {
        case WordVerdict::Foreign:
            return OVDateNames::User;
        case WordVerdict::OwnToTheEnd:
            return OVDateNames::BuiltIn;
        case WordVerdict::Own:
            break;
        }
        at = end;
    }
    return OVDateNames::BuiltIn;
}

namespace {

// The widest change daylight saving makes to a clock: an hour (Lord Howe Island's is half of one).
constexpr int daylightChange = 3600;

// Both show the same day and time in codes at most a change of daylight saving apart: the held
// date's state was judged by the clock where the rule last placed it, which a machine of other
// rules cannot judge again.  Its zone may share the offset of the plan's in one season (Lagos and
// Berlin, Brisbane and Sydney) or call the other season daylight saving (Dublin), so whether
// either code is the machine's own decides nothing here.
bool differOnlyByDaylightSaving(const OVDate& a, const OVDate& b)
{
    if (!a.isValid() || !b.isValid() || a.getTimeZone() == b.getTimeZone())
        return false;
    const int apart = timeZoneOffset(a.getTimeZone(), true) - timeZoneOffset(b.getTimeZone(), true);
    if (apart < -daylightChange || apart > daylightChange)
        return false;
    const OVWallClock x = OVWallClock::of(a);
    const OVWallClock y = OVWallClock::of(b);
    return x.day == y.day && x.second == y.second && a.getMicro() == b.getMicro();
}

} // namespace

OVDate RepeatRun::first(const std::string& rule, const OVDate& held) const
{
    const OVDate placed = apply(rule, range.getStart());
    return differOnlyByDaylightSaving(placed, held) ? held : placed;
}

namespace {

bool sameWall(const OVWallClock& a, const OVWallClock& b)
{
    return a.wallSeconds() == b.wallSeconds();
}

// Where a rule puts the dates it steps, and how each step moves a date that stands there, as its
// words alone tell it.  Applied to a date on a clock that neither skips nor repeats, every rule of
// one of these shapes puts the date there at its first step, whatever the date was:
//
// - a step of seconds to weeks, at most with a day of the week and a time of day ("+15 Minutes",
//   "+1 Day 10:00AM", "+2 Weeks Mon 10:00AM"; a day of the week only after days or weeks): from
//   there every step moves the day and time shown by the same time (even);
// - a step of months to a day of the month from the 1st to the 28th, at most with a time of day
//   ("+1 Month 23th 09:00AM"), or to the month's last day ("1st +2 Months +-1 Day 05:00PM", which
//   steps one month), or from the 1st to a day from the 29th on or the month's last where it is
//   shorter ("1st +1 Month 30th OrLast 09:00AM"): from there every step moves so many months to
//   that day (months).
//
// No work day, zone, month name or moment is read.  A date's day of the month is kept while the
// months move only where no month lacks it: the 29th to the 31st are a day of such a shape only
// with the shorter month's last day named beside them.
struct StepShape
{
    bool even = false;
    // An even step's move where the rule tells it (at most a year): a step without a time of day,
    // or of days or weeks with one within the day; 0 where two steps alike must tell it.
    std::int64_t stride = 0;
    int months = 0; // the months a step moves; 0 for none of that shape
    // The day of the month it puts the date on, 1 to 31, a shorter month's last day for the 29th
    // on; 0 for the last.
    int monthDay = 0;
    int weekday = -1; // the day of the week the rule names, 0 Sunday; -1 for none
    std::int64_t time = -1; // the time of day it names, in seconds, within the day; -1 for none

    // Whether date, whose day and time on its clock is wall, already stands where the rule puts
    // its steps, so that its next step is the shape's.  Only a shape that names all it puts the
    // date on (no time past its day) knows.
    bool holds(const OVDate& date, const OVWallClock& wall) const
    {
        if (!date.isValid() || (!(even && stride > 0) && months == 0))
            return false;
        const std::int64_t day = wall.day + DayNumber::daysBeforeYear(1970);
        if (time >= 0 && wall.second != time)
            return false;
        if (months == 0)
            return weekday < 0 || DayNumber::weekdayOf(day) == weekday;
        std::int64_t year = 0;
        int month = 0;
        int dayOfMonth = 0;
        DayNumber::civilOfDay(day, year, month, dayOfMonth);
        return dayOfMonth + 1 == dayIn(month, year);
    }
    // The most one step moves a date that stands where the shape puts it: an even step's move, or
    // its months at their longest; 0 where the words do not tell.
    std::int64_t longest() const
    {
        return even && stride > 0 ? stride : std::int64_t(months) * 31 * 86400;
    }
    // The day of the month, from 1, that the shape puts a date on in month (0 to 11) of year.
    int dayIn(int month, std::int64_t year) const
    {
        const int length = DayNumber::monthLength(month, year);
        return monthDay > 0 ? std::min(monthDay, length) : length;
    }
};

// The words of a read rule, blanks left out: the reader skips a blank before every word it takes.
std::vector<std::string> wordsOf(const OVDateText& rule)
{
    std::vector<std::string> words;
    for (const std::string& token : rule.tokens) {
        if (token != " ")
            words.push_back(token);
    }
    return words;
}

bool isNumberWord(const std::vector<std::string>& words, std::size_t at, std::size_t digits)
{
    return at < words.size() && !words[at].empty() && words[at].size() <= digits
        && std::all_of(words[at].begin(), words[at].end(), isAsciiDigit);
}

// The time of day that ends words from at, as the reader reads "10:00", "10:00AM" or "10:00PM";
// true, with its seconds (-1 for a time past its day, which carries the date into the next one,
// or for none), where the words end so or at at.
bool readTimeOfDay(const std::vector<std::string>& words, std::size_t at, std::int64_t& seconds)
{
    seconds = -1;
    if (at == words.size())
        return true;
    if (!isNumberWord(words, at, 6) || words.size() < at + 3 || words[at + 1] != ":"
        || !isNumberWord(words, at + 2, 6))
        return false;
    const bool half = words.size() == at + 4 && (words[at + 3] == "AM" || words[at + 3] == "PM");
    if (words.size() != at + 3 && !half)
        return false;
    int hour = std::stoi(words[at]);
    const int minute = std::stoi(words[at + 2]);
    if (half && words[at + 3] == "AM")
        hour = hour == 12 ? 0 : hour;
    else if (half)
        hour = hour < 12 ? hour + 12 : hour;
    if (hour < 24 && minute < 60)
        seconds = hour * 3600 + minute * 60;
    return true;
}

// The day of the week a word of the rule names as the reader reads it there; -1 for none.  Only
// the built-in names, which read alike under every setting, are looked at.
int weekdayNamed(const OVDateText& rule, const std::string& word)
{
    return rule.names == OVDateNames::BuiltIn ? OVLocale::findBuiltInDayName(word) : -1;
}

bool isMonthWord(const std::string& word)
{
    return word == "MONTH" || word == "MONTHS";
}

// "+N unit [weekday] [time]": a step of seconds to weeks.
bool readEvenShape(const OVDateText& rule, const std::vector<std::string>& words, StepShape& shape)
{
    struct Unit
    {
        std::string_view name;
        std::int64_t seconds;
        bool days; // a time of day keeps the step's length, and a day of the week may follow
    };
    static const Unit units[] = { { "SECOND", 1, false }, { "SECONDS", 1, false },
        { "MINUTE", 60, false }, { "MINUTES", 60, false }, { "HOUR", 3600, false },
        { "HOURS", 3600, false }, { "DAY", 86400, true }, { "DAYS", 86400, true },
        { "WEEK", 604800, true }, { "WEEKS", 604800, true } };
    if (words.size() < 3 || words[0] != "+" || !isNumberWord(words, 1, 511))
        return false;
    const Unit* unit = std::find_if(
        std::begin(units), std::end(units), [&words](const Unit& u) { return u.name == words[2]; });
    if (unit == std::end(units))
        return false;
    std::size_t at = 3;
    if (unit->days && words.size() > at)
        shape.weekday = weekdayNamed(rule, words[at]);
    if (shape.weekday >= 0 && ++at < words.size() && words[at] == ".")
        ++at;
    if (!readTimeOfDay(words, at, shape.time))
        return false;
    const bool timed = at < words.size();
    const std::int64_t length = words[1].size() <= 6 ? std::stoll(words[1]) * unit->seconds : 0;
    const bool known = length > 0 && length <= 366 * 86400;
    // A step of days to a day of the week moves as far as that day lies from the step's end.
    const bool weekdayKnown = shape.weekday < 0 || length % 604800 == 0;
    const bool timeKnown = !timed || (unit->days && shape.time >= 0);
    shape.even = true;
    shape.stride = known && weekdayKnown && timeKnown ? length : 0;
    return true;
}

// "+N Months Dth [time]", "1st +N Months Dth OrLast [time]" or "1st +K Months +-1 Day [time]": a
// step of months to a day of the month, or to a day from the 29th on or a shorter month's last,
// or of K - 1 months to the month's last day.
bool readMonthShape(const std::vector<std::string>& words, StepShape& shape)
{
    const auto ordinal = [&words](std::size_t at) {
        return at < words.size()
            && (words[at] == "ST" || words[at] == "ND" || words[at] == "RD" || words[at] == "TH");
    };
    // "1st +N Months", the start of the forms that step from the month's 1st.
    const bool fromTheFirst = words.size() >= 5 && words[0] == "1" && words[1] == "ST"
        && words[2] == "+" && isNumberWord(words, 3, 4) && isMonthWord(words[4]);
    std::size_t at = 0;
    int months = 0;
    int day = 0;
    if (words.size() >= 5 && words[0] == "+" && isNumberWord(words, 1, 4) && isMonthWord(words[2])
        && isNumberWord(words, 3, 2) && ordinal(4)) {
        months = std::stoi(words[1]);
        day = std::stoi(words[3]);
        if (day < 1 || day > 28)
            return false;
        at = 5;
    } else if (fromTheFirst && words.size() >= 8 && isNumberWord(words, 5, 2) && ordinal(6)
        && words[7] == "ORLAST") {
        months = std::stoi(words[3]);
        day = std::stoi(words[5]);
        if (day < 1 || day > 31)
            return false;
        at = 8;
    } else if (fromTheFirst && words.size() >= 9 && words[5] == "+" && words[6] == "-"
        && words[7] == "1" && (words[8] == "DAY" || words[8] == "DAYS")) {
        months = std::stoi(words[3]) - 1;
        at = 9;
    } else {
        return false;
    }
    std::int64_t time = -1;
    if (months < 1 || !readTimeOfDay(words, at, time) || (at < words.size() && time < 0))
        return false;
    shape.months = months;
    shape.monthDay = day;
    shape.time = time;
    return true;
}

StepShape shapeOf(const OVDateText& rule)
{
    StepShape shape;
    if (!rule.cut)
        return shape;
    const std::vector<std::string> words = wordsOf(rule);
    if (!readEvenShape(rule, words, shape) && !readMonthShape(words, shape))
        return StepShape();
    return shape;
}

// A rule of the repeat as a walk steps by it: its text read once, for every step.
struct WalkRule
{
    explicit WalkRule(const std::string& text)
        : written(!text.empty())
        , read(readDateText(text, RepeatRun::namesOf(text)))
        , shape(shapeOf(read))
    {
    }
    bool empty() const { return !written; }

    bool written; // a rule is set: without one the date stays
    OVDateText read;
    StepShape shape;
};

// Rules kept read, at most as many: a plan's entries share few rule texts, and every calendar
// shown and every Complete walks them again.
constexpr std::size_t keptRuleLimit = 4096;

// text's rule read once for as long as it reads alike.  One read with the user's names hangs on
// the locale's names and date format: it is kept only while the built-in names are in use, and
// read again at every walk otherwise.
std::shared_ptr<const WalkRule> walkRuleOf(const std::string& text)
{
    thread_local std::unordered_map<std::string, std::shared_ptr<const WalkRule>> kept;
    const bool plainNames = OVLocale::instance().isDefaultLocale();
    const auto found = kept.find(text);
    if (found != kept.end() && (plainNames || found->second->read.names == OVDateNames::BuiltIn))
        return found->second;
    auto rule = std::make_shared<const WalkRule>(text);
    if (!plainNames && rule->read.names != OVDateNames::BuiltIn)
        return rule;
    if (kept.size() >= keptRuleLimit)
        kept.clear();
    kept.emplace(text, rule);
    return rule;
}

// The date rule named where the machine's clock shows date: date, unless the clock skipped
// forward within the hour before it and date is where it moved a skipped time.  That time is the
// rule's where the rule keeps it and not date's own: a daily 23:30 moved to 00:30 by a change at
// 23:00 steps to 23:30 the next day, not to the day after.
OVDate namedOf(const RepeatRun& run, const WalkRule& rule, const OVDate& date)
{
    if (rule.empty())
        return date;
    const OVDate skipped = OVWallClock::standsFor(date);
    if (skipped.getTimeZone() == date.getTimeZone())
        return date;
    const auto keepsTime = [&run, &rule](const OVDate& from) {
        const OVDate next = run.apply(rule.read, OVWallClock::steadyOf(from));
        return next.isValid() && OVWallClock::of(next).second == OVWallClock::of(from).second;
    };
    return keepsTime(skipped) && !keepsTime(date) ? skipped : date;
}

// Occurrences this thread's walks have stepped to one by one (RepeatRun::walkSteps).
thread_local long long stepsTaken = 0;

// The dates one rule steps through, each from the one before as the rule named it, on a clock
// that neither skips nor repeats, and placed on the clock of the date the chain began with (or
// of a zone the rule names).
class RuleChain
{
public:
    // stored: first is an occurrence placed before, read back as its rule named it.
    RuleChain(const RepeatRun& run, const WalkRule& rule, const OVDate& first, bool stored)
        : m_run(run)
        , m_rule(rule)
        , m_like(first)
        , m_likeClock(OVWallClock::clockOf(first))
        , m_named(OVWallClock::steadyOf(stored ? namedOf(run, rule, first) : first))
        , m_wall(OVWallClock::of(m_named))
    {
        m_placed = rule.shape.holds(m_named, m_wall);
    }

    bool moves() const { return !m_rule.empty(); }
    void step()
    {
        if (m_rule.empty())
            return;
        // Once the date stands where the rule puts it (its first step put it there, or it stood
        // there already), or two steps moved it alike by a rule that steps evenly, a step is the
        // rule's shape, as pass() makes it, far from the last years a date may hold.
        const std::int64_t move = evenStep();
        const bool known = (move != 0 || monthly()) && m_named.isValid()
            && m_named.getYear() < OVDate::lastYear - 2;
        m_placed = m_rule.shape.even || m_rule.shape.months > 0;
        if (known && move != 0) {
            // Only the day and time move: the date's code keeps its offset on any clock, and
            // no reading of the rule asks for a steady one.
            nameMovedBy(move);
            m_evenSteps = m_rule.shape.even ? m_evenSteps + 1 : 0;
            m_lastStep = move;
            return;
        }
        OVDate next;
        if (known)
            next = movedByMonths(m_named, 1);
        else
            next = m_run.apply(m_rule.read, OVWallClock::steadyOf(m_named));
        if (next.isValid() && next.getTimeZone() != m_named.getTimeZone()) {
            m_like = next;
            m_likeClock = OVWallClock::clockOf(next);
        }
        const std::int64_t before = wallSeconds();
        name(OVWallClock::steadyOf(next));
        const std::int64_t moved = wallSeconds() - before;
        m_evenSteps = m_rule.shape.even && m_named.isValid() && moved > 0 && moved == m_lastStep
            ? m_evenSteps + 1
            : 0;
        m_lastStep = moved;
    }
    // The time each further step moves the date's day and time by, where the rule steps evenly
    // and the date stands where the rule puts it or two steps in a row moved it alike; 0 when
    // that is not known.
    std::int64_t evenStep() const
    {
        if (m_run.readsEachStep)
            return 0;
        if (m_placed && m_rule.shape.stride > 0)
            return m_rule.shape.stride;
        return m_evenSteps > 0 ? m_lastStep : 0;
    }
    // Whether each further step moves the date by the rule's months, to its day of the month.
    bool monthly() const { return m_placed && m_rule.shape.months > 0 && !m_run.readsEachStep; }
    // Whether the moves of further steps are known: even or monthly.
    bool known() const { return evenStep() > 0 || monthly(); }
    // The most one further step moves the date on the clock, where known.
    std::int64_t longestStep() const
    {
        return evenStep() > 0 ? evenStep() : m_rule.shape.longest();
    }
    // Whether other steps as this chain's: alike even moves, or alike months.
    bool samePace(const RuleChain& other) const
    {
        return evenStep() > 0
            ? evenStep() == other.evenStep()
            : monthly() && other.monthly() && m_rule.shape.months == other.m_rule.shape.months;
    }
    // How many further steps at once leave the date at least margin before until, and 26 hours
    // more, which no clock moves a date by (a change of the clocks, or a zone's change of its
    // offset by a day), where the moves are known; 0 otherwise.
    std::int64_t stepsShortOf(const OVDate& until, std::int64_t margin) const
    {
        if (!moves() || !known() || !m_named.isValid() || !until.isValid())
            return 0;
        const std::int64_t longest = longestStep();
        const std::int64_t ahead = static_cast<std::int64_t>(until.toTimeT())
            - static_cast<std::int64_t>(m_named.toTimeT()) - margin - 26 * 3600;
        return ahead > 0 ? ahead / longest : 0;
    }
    // Where steps more steps would put the date, each moving it as the rule's shape does.
    void pass(std::int64_t steps)
    {
        if (monthly() && evenStep() == 0)
            name(movedByMonths(m_named, steps));
        else
            nameMovedBy(steps * evenStep());
    }
    // Once placed where the rule named it, the date steps on from its true instant, which the
    // work days and exclusions the rule asks about are judged by.
    void settle(const OVDate& placed)
    {
        // Steps known to be even read no rule, and move the day and time alike from any instant.
        if (evenStep() > 0)
            return;
        // The same day and time: the wall kept stays the date's.
        if (placed.isValid() && m_named.isValid() && sameWall(OVWallClock::of(placed), m_wall))
            m_named = OVWallClock::steadyOf(placed);
    }
    const OVDate& named() const { return m_named; }
    const OVDate& like() const { return m_like; }
    int likeClock() const { return m_likeClock; }
    const OVWallClock& wall() const { return m_wall; }
    // The date placed on its clock by itself.
    OVDate placed() const { return m_named.isValid() ? wall().placedLike(m_like) : m_named; }

private:
    static OVDate movedBy(const OVDate& date, std::int64_t seconds)
    {
        return date
            + OVDuration(static_cast<int>(seconds / 86400), static_cast<int>(seconds % 86400), 0);
    }
    // steps of the rule's months from a date that stands on its day: the month moved as the
    // reader moves it, and the month's last day taken as "1st +K Months +-1 Day" takes it.
    OVDate movedByMonths(const OVDate& date, std::int64_t steps) const
    {
        // On a clock that neither skips nor repeats, the fields move as the day on the clock.
        if (isExplicitTimeZone(date.getTimeZone()) && OVWallClock::clockOf(date) != OVZoneLocal)
            return movedOnFixedClock(date, steps);
        OVDateDetails d(date, OVZoneKeep);
        const std::int64_t months = steps * m_rule.shape.months;
        if (m_rule.shape.monthDay > 28) {
            d.m_dayMonth = 0;
            d.m_month = static_cast<int>(d.m_month + months);
            d.normalise();
            d.m_dayMonth = m_rule.shape.dayIn(d.m_month, d.m_year) - 1;
        } else if (m_rule.shape.monthDay > 0) {
            d.m_month = static_cast<int>(d.m_month + months);
            d.normalise();
        } else {
            d.m_dayMonth = 0;
            d.m_month = static_cast<int>(d.m_month + months + 1);
            d.normalise();
            d.m_dayMonth -= 1;
            d.normalise();
        }
        return d.toDate(OVZoneKeep);
    }
    // The same for a date on a fixed offset, whose day and time are m_wall: its day moved on
    // the calendar, its time of day and code kept.
    OVDate movedOnFixedClock(const OVDate& date, std::int64_t steps) const
    {
        const std::int64_t epoch = DayNumber::daysBeforeYear(1970);
        std::int64_t year = 0;
        int month = 0;
        int dayOfMonth = 0;
        DayNumber::civilOfDay(m_wall.day + epoch, year, month, dayOfMonth);
        const std::int64_t months = month + steps * m_rule.shape.months;
        std::int64_t day = 0;
        if (m_rule.shape.monthDay > 28) {
            const std::int64_t toYear = year + DayNumber::floorDiv(months, 12);
            const int toMonth = static_cast<int>(DayNumber::floorMod(months, 12));
            day = DayNumber::dayOfCivil(toYear, toMonth, m_rule.shape.dayIn(toMonth, toYear) - 1);
        } else if (m_rule.shape.monthDay > 0) {
            day = DayNumber::dayOfCivil(year, months, dayOfMonth);
        } else {
            day = DayNumber::dayOfCivil(year, months + 1, 0) - 1;
        }
        return movedBy(date, (day - epoch - m_wall.day) * 86400);
    }
    std::int64_t wallSeconds() const { return m_named.isValid() ? m_wall.wallSeconds() : 0; }
    void name(const OVDate& date)
    {
        m_named = date;
        m_wall = OVWallClock::of(date);
    }
    // The date named seconds later, whose day and time on a fixed offset move as much.
    void nameMovedBy(std::int64_t seconds)
    {
        if (!isExplicitTimeZone(m_named.getTimeZone())) {
            name(movedBy(m_named, seconds));
            return;
        }
        m_named = movedBy(m_named, seconds);
        const std::int64_t wall = m_wall.wallSeconds() + seconds;
        m_wall = { DayNumber::floorDiv(wall, 86400), DayNumber::floorMod(wall, 86400) };
    }

    const RepeatRun& m_run;
    const WalkRule& m_rule;
    std::int64_t m_lastStep = 0; // the day and time the last step moved the date by
    int m_evenSteps = 0; // steps in a row that moved it by m_lastStep
    bool m_placed = false; // the date stands where the rule's shape puts it
    OVDate m_like; // the clock the dates are placed on, and their microseconds
    int m_likeClock; // that clock (OVWallClock::clockOf)
    OVDate m_named; // the current date as the rule named it
    OVWallClock m_wall; // its day and time on its clock
};

// The occurrences after a first one: each end stepped by its own rule, both placed on the clock
// as a slot.  An appointment's end without a rule follows the other at the first's hours.
class OccurrenceWalk
{
public:
    OccurrenceWalk(const RepeatRun& run, const OVDateSlot& first)
        : m_startRule(walkRuleOf(run.startRule))
        , m_endRule(walkRuleOf(run.dueRule))
        , m_starts(run, *m_startRule, first.getStart(), true)
        , m_ends(run, *m_endRule, first.getEnd(), true)
        , m_start(first.getStart())
        , m_end(first.getEnd())
    {
        m_slot = run.keepsHours && first.getStart().isValid() && first.getEnd().isValid()
            && first.getStart() <= first.getEnd();
        const bool follows = m_slot && m_starts.moves() != m_ends.moves();
        m_startFollows = follows && !m_starts.moves();
        m_endFollows = follows && !m_ends.moves();
        if (m_slot)
            m_hours = OVWallClock::of(first.getEnd()).wallSeconds()
                - OVWallClock::of(first.getStart()).wallSeconds();
    }

    // The next occurrence; false when no rule moves its date forward or one moves it back.
    bool step()
    {
        ++stepsTaken;
        const OVDate start = m_starts.named();
        const OVDate end = m_ends.named();
        m_starts.step();
        m_ends.step();
        if (m_starts.named() < start || m_ends.named() < end
            || (m_starts.named() == start && m_ends.named() == end))
            return false;
        place();
        return true;
    }
    const OVDate& start() const { return m_start; }
    const OVDate& end() const { return m_end; }

    // Passes at once the occurrences that would start (byEnd: end) well before until where each
    // moving rule's steps are known and alike (RuleChain::samePace): those a walk passes step by
    // step to reach an appointment completed long ago, or over a long run of excluded days.  The
    // occurrences after them are the ones the steps would give.
    void passTowards(const OVDate& until, bool byEnd)
    {
        if (!knowsSteps())
            return;
        const bool byStart = m_starts.moves() && !(byEnd && m_ends.moves());
        // An end that follows its start lies the slot's hours after it.
        const std::int64_t margin = byStart && byEnd ? followingHours() : 0;
        const std::int64_t steps = (byStart ? m_starts : m_ends).stepsShortOf(until, margin);
        if (steps >= 2)
            pass(steps);
    }
    // Passes at once, as passTowards does, the occurrences that end well before until, where the
    // end moves or follows its start (an end that stays decides alone which occurrences a range
    // holds); the count passed.
    std::int64_t passEndingBefore(const OVDate& until)
    {
        if (!knowsSteps() || !(m_ends.moves() || m_endFollows))
            return 0;
        // Where the end's rule puts it before its start, it ends the slot's hours after it too.
        const std::int64_t hours = m_slot ? std::max<std::int64_t>(m_hours, 0) : 0;
        std::int64_t steps = std::numeric_limits<std::int64_t>::max();
        if (m_starts.moves())
            steps = m_starts.stepsShortOf(until, hours);
        if (m_ends.moves())
            steps = std::min(steps, m_ends.stepsShortOf(until, 0));
        if (steps < 2)
            return 0;
        pass(steps);
        return steps;
    }

    // Whether each moving rule's further steps are known, at the same pace as the other's.
    bool knowsSteps() const
    {
        if ((m_starts.moves() && !m_starts.known()) || (m_ends.moves() && !m_ends.known()))
            return false;
        return !(m_starts.moves() && m_ends.moves()) || m_starts.samePace(m_ends);
    }

private:
    // The hours on the clock an end that follows its start lies after it; 0 for any other end.
    std::int64_t followingHours() const
    {
        return m_endFollows ? std::max<std::int64_t>(m_hours, 0) : 0;
    }
    // The occurrence steps more steps on, placed as the steps would place it.
    void pass(std::int64_t steps)
    {
        if (m_starts.moves())
            m_starts.pass(steps);
        if (m_ends.moves())
            m_ends.pass(steps);
        place();
    }
    void place()
    {
        OVWallClock startWall = m_starts.wall();
        OVWallClock endWall = m_ends.wall();
        if (m_endFollows)
            endWall = { startWall.day, startWall.second + m_hours };
        if (m_startFollows)
            startWall = { endWall.day, endWall.second - m_hours };
        // An end its rule puts before its start (a month's last day for an end on the 29th, in
        // a February whose 28th the start falls on) keeps the first occurrence's hours instead:
        // an appointment never ends before it begins.
        if (m_slot && m_starts.moves() && m_ends.moves()
            && endWall.wallSeconds() < startWall.wallSeconds())
            endWall = { startWall.day, startWall.second + m_hours };
        const bool startPlaced = m_starts.moves() || m_startFollows;
        const bool endPlaced = m_ends.moves() || m_endFollows;
        const bool startValid = (m_startFollows ? m_ends : m_starts).named().isValid();
        const bool endValid = (m_endFollows ? m_starts : m_ends).named().isValid();
        if (startPlaced && endPlaced && startValid && endValid) {
            OVWallClock::placeSlotOn(startWall, endWall, m_starts.likeClock(), m_ends.likeClock(),
                m_starts.like().getMicro(), m_ends.like().getMicro(), m_start, m_end);
        } else {
            if (startPlaced)
                m_start = startValid ? startWall.placedLike(m_starts.like()) : m_starts.named();
            if (endPlaced)
                m_end = endValid ? endWall.placedLike(m_ends.like()) : m_ends.named();
        }
        m_starts.settle(m_start);
        m_ends.settle(m_end);
    }

    const std::shared_ptr<const WalkRule> m_startRule; // read once for the whole walk
    const std::shared_ptr<const WalkRule> m_endRule;
    RuleChain m_starts;
    RuleChain m_ends;
    OVDate m_start; // the occurrence as placed on the clock
    OVDate m_end;
    bool m_startFollows = false;
    bool m_endFollows = false;
    bool m_slot = false; // an appointment's slot, whose first ends after it starts
    std::int64_t m_hours = 0; // the first's end after its start on the clock
};

} // namespace

bool RepeatRun::generate(
    const OVDateSlot& first, const OVDate& horizon, std::vector<OVDateSlot>& out) const
{
    return generate(first, OVDate::infinite(), horizon, out);
}

bool RepeatRun::generate(const OVDateSlot& first, const OVDate& from, const OVDate& horizon,
    std::vector<OVDateSlot>& out) const
{
    const bool fromAll = !from.isValid();
    const OVDate rangeStart = range.getStart();
    const OVDate rangeEnd = range.getEnd();
    // The occurrences that end well before from are passed at once where the rules' steps are
    // known, short of where the walk could stop: a repeat's age sets no cost.
    OVDate passUntil = from;
    if (horizon < passUntil)
        passUntil = horizon;
    if (rangeEnd.isValid() && rangeEnd < passUntil)
        passUntil = rangeEnd;
    bool passing = !fromAll;
    const OVDateSlot& walkFrom = origin ? *origin : first;
    OVDate start = walkFrom.getStart();
    OVDate end = walkFrom.getEnd();
    OccurrenceWalk walk(*this, walkFrom);
    out.push_back(first);
    const auto goesOn = [&]() {
        return (end < rangeEnd || rangeEnd.isInfinite()) && end < horizon && start < horizon;
    };
    // Passed-over occurrences count as steps too: a rule stepping over a long
    // run of excluded days must end as surely as one that keeps them.
    for (std::int64_t steps = 1; goesOn(); ++steps) {
        // Once the steps are known, the walk passes at once or never: the range only comes
        // nearer.  A start that stays put must lie before until, or the walk stops at it.
        if (passing && walk.knowsSteps()) {
            passing = false;
            const std::int64_t passed = start < passUntil ? walk.passEndingBefore(passUntil) : 0;
            if (passed > 0) {
                // The whole walk would have stopped at the limit among those passed.
                if (steps + passed - 1 >= limit)
                    return false;
                steps += passed;
                // The last passed is the one the next is told apart from.
                start = walk.start();
                end = walk.end();
                if (!goesOn())
                    break;
            }
        }
        if (steps >= limit)
            return false;
        if (!walk.step())
            break;
        const OVDate prevStart = start;
        const OVDate prevEnd = end;
        start = walk.start();
        end = walk.end();
        if (rangeEnd.isValid() && start >= rangeEnd)
            break;
        // An occurrence starting at or after the horizon lies wholly beyond
        // it: built, it would be the one an undated dependant waits for.
        if (!(start < horizon))
            break;
        // Where the clock moved a skipped time onto the occurrence before, it is that one.
        const bool later = start > prevStart || end > prevEnd;
        // Walked from an origin, those due by the task's own due are the task's own occurrence.
        const bool own = origin && !(end > first.getEnd());
        if (later && !own && (end >= rangeStart || rangeStart.isInfinite())
            && (fromAll || !(end < from)) && !isExcluded(end))
            out.emplace_back(start, end);
    }
    return true;
}

long long RepeatRun::walkSteps()
{
    return stepsTaken;
}

bool RepeatRun::countBack(const OVDate& now, int& count) const
{
    count = 0;
    // An appointment's end without a rule follows its start: the starts count its occurrences.
    const std::string& counted = keepsHours && dueRule.empty() ? startRule : dueRule;
    if (counted.empty() || !range.getStart().isValid())
        return true;
    const std::shared_ptr<const WalkRule> rule = walkRuleOf(counted);
    RuleChain dues(*this, *rule, range.getStart(), false);
    for (int steps = 0; steps < limit; ++steps) {
        const OVDate q = dues.named();
        dues.step();
        const OVDate t = dues.placed();
        if (!(dues.named() > q) || t >= now || !t.isValid())
            return true;
        dues.settle(t);
        ++count;
    }
    return false;
}

namespace {

// A date a task's rule steps from: set, and not the beginning of time.
bool isDated(const OVDate& date)
{
    return date.isValid() && !date.isBeginning();
}

// The occurrence a task's walk begins with: a date the task does not have is stepped by its rule
// from the other one, or from now without either, so that both rules step one occurrence.
OVDateSlot taskWalkStart(const OVDateSlot& current, const OVDate& now)
{
    const OVDate& start = current.getStart();
    const OVDate& due = current.getEnd();
    const OVDate either = isDated(due) ? due : isDated(start) ? start : now;
    return OVDateSlot(isDated(start) ? start : either, isDated(due) ? due : either);
}

// The occurrence a walk to the next one reaches.
struct Reached
{
    bool found = false;
    OVDate start;
    OVDate due;
    OVDate startBefore; // the start of the occurrence before it
};

// The first occurrence after first that the repeat's walk gives still to come: completed late,
// those passed meanwhile are done with it; on time or early, that is the one after first.  Still
// to come is an appointment's start after now, a task's due after now (its start where no rule
// moves the due).  With passExcluded, an occurrence is passed whole where an appointment's end,
// or that same date of a task, falls on an excluded day.
Reached walkToNext(
    const RepeatRun& run, const OVDateSlot& first, const OVDate& now, bool passExcluded)
{
    const bool task = !run.keepsHours;
    const bool byEnd = task && !run.dueRule.empty();
    const auto comesAt = [&](const OccurrenceWalk& walk) -> const OVDate& {
        if (byEnd || (!task && !walk.start().isValid()))
            return walk.end();
        return walk.start();
    };
    const auto excludedAt = [&](const OccurrenceWalk& walk) -> const OVDate& {
        return task ? comesAt(walk) : walk.end();
    };
    Reached reached;
    OccurrenceWalk walk(run, first);
    bool excludedOn = false; // the walk was last carried over excluded days
    for (int i = 0; i < RepeatNextStepLimit; ++i) {
        reached.startBefore = walk.start();
        if (!walk.step())
            break;
        const OVDate anchor = comesAt(walk);
        // Past the years of an ordinary date the walk stops: on that occurrence, for the caller
        // to refuse, unless excluded days carried it there and none is left.
        if (anchor.getYear() > OVDate::lastYear) {
            reached.found = !excludedOn;
            break;
        }
        reached.found = anchor > now && !(passExcluded && run.isExcluded(excludedAt(walk)));
        if (reached.found)
            break;
        excludedOn = anchor > now;
        if (!(anchor > now))
            walk.passTowards(now, byEnd);
        else if (const OVDateSlot* days = run.exclusionOf(excludedAt(walk)))
            walk.passTowards(days->getEnd(), true);
    }
    reached.start = walk.start();
    reached.due = walk.end();
    return reached;
}

// A task's date without a rule stays as the task has it: given infinite.
void keepUnruled(const RepeatRun& run, OVDate& start, OVDate& due)
{
    if (run.startRule.empty())
        start = OVDate::infinite();
    if (run.dueRule.empty())
        due = OVDate::infinite();
}

// Whether a task's start, as stepped, may stand after its due: only where the user put its own
// dates in that order (a start on one clock after a due on another), which step as they are.
bool startsAfterDue(const OVDateSlot& first, const OVDate& start, const OVDate& due)
{
    return start.isValid() && due.isValid() && due < start && !(first.getEnd() < first.getStart());
}

// The dates a task's held date may have been stepped from over excluded days, the latest first:
// the date itself, then each step of its rule before it while that one is excluded.  A date
// stepped over excluded days stops on the first that is not, so an excluded held date was not
// stepped.  Steps are told backwards only where the rule's steps are known.
std::vector<OVDate> steppedFrom(const RepeatRun& run, RuleChain chain, const OVDate& held)
{
    std::vector<OVDate> dates { held };
    if (run.isExcluded(held))
        return dates;
    for (int i = 0; i < RepeatSkipLimit; ++i) {
        chain.pass(-1);
        const OVDate before = chain.placed();
        if (!before.isValid() || !run.isExcluded(before))
            break;
        dates.push_back(before);
    }
    return dates;
}

// Whether some excluded day ends at or after the moment from (in seconds) and begins before until.
bool excludesAfter(const RepeatRun& run, std::int64_t from, const OVDate& until)
{
    return std::any_of(run.exclusions->begin(), run.exclusions->end(), [&](const OVDateSlot& days) {
        return days.getStart() < until
            && static_cast<std::int64_t>(days.getEnd().toTimeT()) >= from;
    });
}

// The occurrence of the rules a task's held dates came from, as if no excluded day had moved
// them: once a Complete stepped one of them over excluded days, the two no longer make one
// occurrence, and a walk on from both would pair each start with another occurrence's due.  Of
// the dates each may have been stepped from, the pair whose due comes soonest after its start: an
// occurrence has a length, and a start and a due its rules put on the same dates lie a step
// apart.  held stays as it is where neither date may have been stepped, where no pair has its
// due after its start, or where the rules' steps are not known backwards or keep other paces;
// otherwise it becomes that occurrence, and after, the moment the next one's due must come
// after, the due it held where that is later.
void takeOrigin(const RepeatRun& run, OVDateSlot& held, OVDate& after)
{
    if (!run.exclusions || run.exclusions->empty() || run.startRule.empty() || run.dueRule.empty())
        return;
    const OVDate start = held.getStart();
    const OVDate due = held.getEnd();
    // A date is stepped only over excluded days before it, within a step, which no clock moves
    // by more than 26 hours.  A task due before its start was put so by the user: stepping never
    // turns the order round.
    if (!isDated(start) || !isDated(due) || due < start
        || !excludesAfter(run, std::numeric_limits<std::int64_t>::min(), due))
        return;
    const std::shared_ptr<const WalkRule> startRule = walkRuleOf(run.startRule);
    const std::shared_ptr<const WalkRule> dueRule = walkRuleOf(run.dueRule);
    const std::int64_t reach = std::max(startRule->shape.longest(), dueRule->shape.longest());
    if (reach == 0
        || !excludesAfter(run, static_cast<std::int64_t>(start.toTimeT()) - reach - 26 * 3600, due))
        return;
    const RuleChain starts(run, *startRule, start, true);
    const RuleChain dues(run, *dueRule, due, true);
    if (!starts.known() || !dues.known() || !starts.samePace(dues))
        return;
    const std::vector<OVDate> startsFrom = steppedFrom(run, starts, start);
    const std::vector<OVDate> duesFrom = steppedFrom(run, dues, due);
    if (startsFrom.size() == 1 && duesFrom.size() == 1)
        return;
    // Both lists run back in time: the further back the start, the further back the first due
    // at or after it.  A task of no length pairs its start with a due at the same moment.
    std::int64_t shortest = std::numeric_limits<std::int64_t>::max();
    std::size_t d = 0;
    for (const OVDate& from : startsFrom) {
        while (d + 1 < duesFrom.size() && !(duesFrom[d + 1] < from))
            ++d;
        if (duesFrom[d] < from)
            continue;
        const std::int64_t length = static_cast<std::int64_t>(duesFrom[d].toTimeT())
            - static_cast<std::int64_t>(from.toTimeT());
        if (length < shortest) {
            shortest = length;
            held = OVDateSlot(from, duesFrom[d]);
        }
    }
    if (due > after)
        after = due;
}

// The next occurrence as last completed, passing whole occurrences over excluded days, and a
// task's start kept no later than its due: rules of other paces, or a start stepped from a due
// on a day the next month lacks ("+1 Month 1st" from 31 January is 1 March), may start an
// occurrence after its due; it starts where the one before started, and never after its due.
bool nextByWhole(const RepeatRun& run, const OVDateSlot& first, const OVDate& now, OVDate& start,
    OVDate& due, OVDateSlot& occurrence)
{
    const Reached reached = walkToNext(run, first, now, true);
    if (!reached.found)
        return false;
    start = reached.start;
    due = reached.due;
    if (!run.keepsHours) {
        keepUnruled(run, start, due);
        if (startsAfterDue(first, start, due)) {
            const OVDate& before = reached.startBefore;
            start = before.isValid() && !(due < before) ? before : due;
        }
    }
    // Passed whole, no date of it is stepped: a start kept no later than the due is walked on from
    // as it stands, as it always was.
    occurrence = OVDateSlot(start, due);
    return true;
}

// date stepped again by its rule while it falls on an excluded day, a run of excluded days
// passed at once where the rule's steps are known; false where that ends on no ordinary date
// out of the excluded days (the rule stops moving forward, leaves the years a date may hold, or
// RepeatSkipLimit steps one by one end on an excluded day).
bool stepOverExcluded(const RepeatRun& run, const std::string& text, OVDate& date)
{
    if (text.empty() || !run.isExcluded(date))
        return true;
    const std::shared_ptr<const WalkRule> rule = walkRuleOf(text);
    RuleChain chain(run, *rule, date, true);
    for (int i = 0; i < RepeatSkipLimit; ++i) {
        const OVDate before = chain.named();
        chain.step();
        if (!(chain.named() > before))
            return false;
        date = chain.placed();
        if (!date.isValid() || date.getYear() > OVDate::lastYear)
            return false;
        const OVDateSlot* days = run.exclusionOf(date);
        if (!days)
            return true;
        chain.settle(date);
        const std::int64_t steps = chain.stepsShortOf(days->getEnd(), 0);
        if (steps >= 2)
            chain.pass(steps);
    }
    return false;
}

// A task's next occurrence with each of its dates stepped on its own over excluded days, from
// the occurrence the walk reaches without passing any: a working day before a holiday stays, and
// the plans made in it with it.  False where that leaves a date on no ordinary day out of the
// excluded ones, or the start after the due, for the walk that passes whole occurrences to
// answer.
bool nextByEachDate(const RepeatRun& run, const OVDateSlot& first, const OVDate& now, OVDate& start,
    OVDate& due, OVDateSlot& occurrence)
{
    const Reached reached = walkToNext(run, first, now, false);
    if (!reached.found)
        return false;
    start = reached.start;
    due = reached.due;
    keepUnruled(run, start, due);
    occurrence = OVDateSlot(start, due);
    for (OVDate* date : { &start, &due }) {
        if (date->isValid() && date->getYear() > OVDate::lastYear)
            return false;
    }
    return stepOverExcluded(run, run.startRule, start) && stepOverExcluded(run, run.dueRule, due)
        && !startsAfterDue(first, start, due);
}

// The occurrence a task's walk from first reaches, as the rules give it on the work days as they
// would be without the exclusions (RepeatRun::plainWorkDays): a rule of working days passes an
// excluded day by itself, and the day it passes is the occurrence's.  reached where the rules
// read no work days (their steps are known) or no day is excluded.
OVDateSlot plainOccurrence(
    const RepeatRun& run, const OVDateSlot& first, const OVDate& after, const OVDateSlot& reached)
{
    if (!run.plainWorkDays || !run.exclusions || run.exclusions->empty())
        return reached;
    const auto readsWorkDays = [](const std::string& text) {
        return !text.empty() && walkRuleOf(text)->shape.longest() == 0;
    };
    if (!readsWorkDays(run.startRule) && !readsWorkDays(run.dueRule))
        return reached;
    RepeatRun plain = run;
    plain.workDays = run.plainWorkDays;
    const Reached found = walkToNext(plain, first, after, false);
    if (!found.found)
        return reached;
    OVDate start = found.start;
    OVDate due = found.due;
    keepUnruled(run, start, due);
    return OVDateSlot(start, due);
}

} // namespace

OVDateSlot RepeatRun::originOf(const OVDateSlot& held) const
{
    OVDateSlot origin = held;
    OVDate unused = OVDate::infinite();
    if (!keepsHours)
        takeOrigin(*this, origin, unused);
    return origin;
}

bool RepeatRun::next(const OVDateSlot& current, const OVDate& now, OVDate& start, OVDate& due,
    bool& more, OVDateSlot* occurrence) const
{
    start = OVDate::infinite();
    due = OVDate::infinite();
    more = true;
    const bool task = !keepsHours;
    // A task whose rules name no date keeps its dates.
    if (task && startRule.empty() && dueRule.empty())
        return true;
    OVDateSlot first = task ? taskWalkStart(current, now) : current;
    // A task walks on from the occurrence its dates were put on, to the first whose due comes
    // after the due it holds and is still to come.
    OVDate after = now;
    if (task && origin) {
        first = taskWalkStart(*origin, now);
        const OVDate& heldDue = current.getEnd();
        if (!dueRule.empty() && isDated(heldDue) && heldDue > after)
            after = heldDue;
    } else if (task) {
        takeOrigin(*this, first, after);
    }
    // A task's dates each step on their own over excluded days; an appointment's occurrence, and
    // a task's where that would start it after its due, is passed whole.
    OVDateSlot reached;
    const bool found = (task && nextByEachDate(*this, first, after, start, due, reached))
        || nextByWhole(*this, first, after, start, due, reached);
    if (occurrence)
        *occurrence = found && task ? plainOccurrence(*this, first, after, reached) : reached;
    if (!found) {
        start = OVDate::infinite();
        due = OVDate::infinite();
        return false;
    }
    if (range.getEnd().isValid() && start >= range.getEnd())
        more = false;
    return true;
}

namespace {

// The first and last day each item of an exclusion text names, blanks
// trimmed; a blank item is none, and an item without "&" is one day.
std::vector<std::pair<std::string, std::string>> exclusionItems(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> out;
    if (text.empty())
        return out;
    std::vector<std::string> items;
    splitText(text, ',', items);
    for (const std::string& item : items) {
        std::vector<std::string> parts;
        splitText(item, '&', parts);
        if (parts.empty())
            continue;
        std::string first = parts[0];
        cleanWhitespace(first, true, true, true, true);
        if (first.empty())
            continue;
        std::string last = parts.size() >= 2 ? parts[1] : parts[0];
        cleanWhitespace(last, true, true, true, true);
        if (last.empty())
            last = first;
        out.emplace_back(first, last);
    }
    return out;
}

// An item reads as it was typed ("2027-03-21" is the 21st of March); one
// stored before typed items were read exactly may still name no date, and
// keeps the reading it had then.  The day is one in zone: read in the zone
// preference or on a machine elsewhere, a day would start hours away from
// the occurrences shown on it, and skip the one on another day.
OVDate exclusionDay(const std::string& text, int zone)
{
    const OVDate typed = OVDate::readTyped(text, nullptr, nullptr, nullptr, zone);
    return typed.isNull() ? OVDate::fromText(text, nullptr, nullptr, zone) : typed;
}

// The day of one date of an item as stored: year first, which every date
// format reads alike.  A text that is no typed date stays as it was.
std::string storedDay(const std::string& typed)
{
    const OVDate day = OVDate::readTyped(typed);
    return day.isValid() ? day.format(storedDayFormat) : typed;
}

// The day of one date of an item as the user reads it: the date format's
// day order with the year in full (two digits would move a day 10 years
// ahead back a century when read again), and no "," for the list to split
// at.  A text that names no day is shown as stored.
std::string shownDay(const std::string& stored)
{
    // Read and shown in one zone, the day is the one written.
    const OVDate day = exclusionDay(stored + " 12:00", OVZoneLocal);
    if (!day.isValid())
        return stored;
    return day.format(replaceText(enteredDateFormat(false), ",", ""));
}

// The items of text, each date rewritten by form, joined again.
template <typename Form>
std::string rewriteItems(const std::string& text, const char* separator, Form form)
{
    std::string out;
    for (const auto& [first, last] : exclusionItems(text)) {
        if (!out.empty())
            out += separator;
        out += form(first);
        if (last != first)
            out += "&" + form(last);
    }
    return out;
}

// The items of a list, blanks around each trimmed; blank items are none.
std::vector<std::string> listItems(const std::string& text)
{
    std::vector<std::string> items;
    splitText(text, ',', items);
    for (std::string& item : items)
        cleanWhitespace(item, true, true, true, true);
    items.erase(std::remove(items.begin(), items.end(), std::string()), items.end());
    return items;
}

// Whether a stored item is in the form items are stored in, year first, which reads alike
// under every date format.  An item stored before that form was read in the format in force.
bool isYearFirst(const std::string& item)
{
    return item.size() > 4 && std::all_of(item.begin(), item.begin() + 4, isAsciiDigit)
        && !isAsciiDigit(item[4]);
}

// The items of a stored list in the stored form, each with the text the list shows for it.  An
// item of a list typed over the shown one that still shows that text is the item the user left
// alone.  An item stored in an older form is none: rewritten year first, it keeps the day the
// format in force reads it as, and stops hanging on that format.
class HeldItems
{
public:
    explicit HeldItems(const std::string& stored)
    {
        for (std::string& item : listItems(stored)) {
            if (!isYearFirst(item))
                continue;
            std::string shown = rewriteItems(item, ", ", shownDay);
            m_items.push_back({ std::move(item), std::move(shown), false });
        }
    }
    // The stored text of the first item not taken yet that shows as typed, taken now; null
    // when none does.
    const std::string* take(const std::string& typed)
    {
        for (Item& item : m_items) {
            if (!item.taken && item.shown == typed) {
                item.taken = true;
                return &item.stored;
            }
        }
        return nullptr;
    }

private:
    struct Item
    {
        std::string stored; // as the list holds it, zone and all
        std::string shown; // as the list shows it
        bool taken; // matched by an item typed already
    };
    std::vector<Item> m_items;
};

} // namespace

std::string RepeatRun::storedExclusions(const std::string& typed, const std::string& held)
{
    HeldItems untouched(held);
    std::string out;
    for (const std::string& item : listItems(typed)) {
        const std::string* kept = untouched.take(item);
        out += (out.empty() ? "" : ",") + (kept ? *kept : rewriteItems(item, ",", storedDay));
    }
    return out;
}

std::string RepeatRun::shownExclusions(const std::string& stored)
{
    return rewriteItems(stored, ", ", shownDay);
}

void RepeatRun::parseExclusions(const std::string& text, std::vector<OVDateSlot>& out, int zone)
{
    out.clear();
    for (const auto& [first, last] : exclusionItems(text)) {
        const OVDate start = exclusionDay(first + " 12:00AM", zone);
        const OVDate end = exclusionDay(last + " 23:59:59", zone);
        out.emplace_back(start, end, true);
    }
}

std::string RepeatRun::exclusionZoneRefusal(const std::string& text)
{
    for (const auto& [first, last] : exclusionItems(text)) {
        for (const std::string& day : { first, last }) {
            const std::string why = keptZoneRefusal(day);
            if (!why.empty())
                return why;
        }
    }
    return std::string();
}

bool RepeatRun::isExclusionText(
    const std::string& text, std::string* reason, const std::string& held)
{
    HeldItems untouched(held);
    for (const std::string& item : listItems(text)) {
        if (untouched.take(item))
            continue;
        for (const auto& [first, last] : exclusionItems(item)) {
            for (const std::string& day : { first, last }) {
                std::string why;
                if (!OVDate::readTyped(day, nullptr, nullptr, &why).isNull())
                    continue;
                // The item is named whatever the reader says, so that a long
                // list shows which of its items is wrong.
                if (reason)
                    *reason = day + " is no date" + (why.empty() ? "" : ": " + why);
                return false;
            }
        }
    }
    return true;
}

} // namespace Omvari
