// RepeatRun: occurrence generation, back counting, the next occurrence and exclusion texts.
#include "AppOmvariDiary/diary/entry/repeatrun.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"

#include <algorithm>
#include <iterator>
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

// Whether a rule read is a step of seconds, minutes, hours, days or weeks, at most with a time of
// day ("+15 Minutes", "+1 Day 10:00AM"): applied to a date on a clock that neither skips nor
// repeats, it moves the day and time shown by the same time at every step once the date stands at
// its time of day, whatever else the date holds.  No work day, name, zone or month is read.
// stride is that time where the rule alone tells it (a step of seconds to hours without a time of
// day, or of days or weeks with a time within the day or none, of at most a year), else 0.
bool stepsEvenly(const OVDateText& rule, std::int64_t& stride)
{
    stride = 0;
    std::vector<std::string> tokens;
    for (const std::string& token : rule.tokens) {
        if (token != " ")
            tokens.push_back(token);
    }
    struct Unit
    {
        std::string_view name;
        std::int64_t seconds;
        bool withTime; // a time of day keeps the step's length
    };
    static const Unit units[] = { { "SECOND", 1, false }, { "SECONDS", 1, false },
        { "MINUTE", 60, false }, { "MINUTES", 60, false }, { "HOUR", 3600, false },
        { "HOURS", 3600, false }, { "DAY", 86400, true }, { "DAYS", 86400, true },
        { "WEEK", 604800, true }, { "WEEKS", 604800, true } };
    const auto isNumber = [&tokens](std::size_t at) {
        return at < tokens.size() && !tokens[at].empty()
            && std::all_of(tokens[at].begin(), tokens[at].end(), isAsciiDigit);
    };
    if (!rule.cut || tokens.size() < 3 || tokens[0] != "+" || !isNumber(1))
        return false;
    const Unit* unit = std::find_if(std::begin(units), std::end(units),
        [&tokens](const Unit& u) { return u.name == tokens[2]; });
    if (unit == std::end(units))
        return false;
    const bool counted = tokens[1].size() <= 6;
    const std::int64_t length = counted ? std::stoll(tokens[1]) * unit->seconds : 0;
    const bool known = length > 0 && length <= 366 * 86400;
    if (tokens.size() == 3) {
        stride = known ? length : 0;
        return true;
    }
    // The time of day: "10:00", with AM or PM or without.
    const bool time = tokens.size() >= 6 && isNumber(3) && tokens[4] == ":" && isNumber(5);
    const bool half = tokens.size() == 7 && (tokens[6] == "AM" || tokens[6] == "PM");
    if (!time || !(tokens.size() == 6 || half))
        return false;
    // A time written past its day ("25:00") carries the date into the next one at every step.
    const auto below = [&tokens](std::size_t at, int limit) {
        return tokens[at].size() <= 2 && std::stoi(tokens[at]) < limit;
    };
    stride = known && unit->withTime && below(3, 24) && below(5, 60) ? length : 0;
    return true;
}

// A rule of the repeat as a walk steps by it: its text read once, for every step.
struct WalkRule
{
    explicit WalkRule(const std::string& text)
        : written(!text.empty())
        , read(readDateText(text, RepeatRun::namesOf(text)))
    {
        even = stepsEvenly(read, stride);
    }
    bool empty() const { return !written; }

    bool written; // a rule is set: without one the date stays
    OVDateText read;
    bool even = false; // stepsEvenly
    std::int64_t stride = 0; // every step's move after the first, where the rule tells it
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
    const OVDate skipped = OVWallClock::standsFor(date);
    if (rule.empty() || skipped.getTimeZone() == date.getTimeZone())
        return date;
    const auto keepsTime = [&run, &rule](const OVDate& from) {
        const OVDate next = run.apply(rule.read, OVWallClock::steadyOf(from));
        return next.isValid() && OVWallClock::of(next).second == OVWallClock::of(from).second;
    };
    return keepsTime(skipped) && !keepsTime(date) ? skipped : date;
}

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
        , m_named(OVWallClock::steadyOf(stored ? namedOf(run, rule, first) : first))
    {
    }

    bool moves() const { return !m_rule.empty(); }
    void step()
    {
        if (m_rule.empty())
            return;
        // Once the rule steps evenly (its first step put the date at its time of day, or two
        // steps moved it alike), a step is that move on the clock, as pass() makes it, far from
        // the last years a date may hold.
        const std::int64_t move = m_stepped && m_rule.stride > 0 ? m_rule.stride : evenStep();
        const bool even
            = move != 0 && m_named.isValid() && m_named.getYear() < OVDate::lastYear - 2;
        const OVDate next = even ? movedBy(m_named, move) : m_run.apply(m_rule.read, m_named);
        m_stepped = true;
        if (next.isValid() && next.getTimeZone() != m_named.getTimeZone())
            m_like = next;
        const std::int64_t before = wallSecondsOf(m_named);
        m_named = OVWallClock::steadyOf(next);
        const std::int64_t moved = wallSecondsOf(m_named) - before;
        m_evenSteps = m_rule.even && m_named.isValid() && moved > 0 && moved == m_lastStep
            ? m_evenSteps + 1
            : 0;
        m_lastStep = moved;
    }
    // The time each further step moves the date's day and time by, once two steps in a row have
    // moved it alike by a rule that steps evenly; 0 when that is not known.
    std::int64_t evenStep() const { return m_evenSteps > 0 ? m_lastStep : 0; }
    // Where steps more steps would put the date: each moves it by evenStep() on its clock.
    void pass(std::int64_t steps) { m_named = movedBy(m_named, steps * m_lastStep); }
    // Once placed where the rule named it, the date steps on from its true instant, which the
    // work days and exclusions the rule asks about are judged by.
    void settle(const OVDate& placed)
    {
        if (placed.isValid() && m_named.isValid()
            && sameWall(OVWallClock::of(placed), OVWallClock::of(m_named)))
            m_named = OVWallClock::steadyOf(placed);
    }
    const OVDate& named() const { return m_named; }
    const OVDate& like() const { return m_like; }
    OVWallClock wall() const { return OVWallClock::of(m_named); }
    // The date placed on its clock by itself.
    OVDate placed() const { return m_named.isValid() ? wall().placedLike(m_like) : m_named; }

private:
    static OVDate movedBy(const OVDate& date, std::int64_t seconds)
    {
        return date
            + OVDuration(static_cast<int>(seconds / 86400), static_cast<int>(seconds % 86400), 0);
    }
    static std::int64_t wallSecondsOf(const OVDate& date)
    {
        return date.isValid() ? OVWallClock::of(date).wallSeconds() : 0;
    }

    const RepeatRun& m_run;
    const WalkRule& m_rule;
    std::int64_t m_lastStep = 0; // the day and time the last step moved the date by
    int m_evenSteps = 0; // steps in a row that moved it by m_lastStep
    bool m_stepped = false; // the rule has stepped the date once
    OVDate m_like; // the clock the dates are placed on, and their microseconds
    OVDate m_named; // the current date as the rule named it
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
    // moving rule steps evenly: those a walk passes step by step to reach an appointment
    // completed long ago, or over a long run of excluded days.  The occurrences after them are
    // the ones the steps would give.
    void passTowards(const OVDate& until, bool byEnd)
    {
        const std::int64_t startStep = m_starts.evenStep();
        const std::int64_t endStep = m_ends.evenStep();
        // Both ends keep their distance on the clock from step to step, or the one without a rule
        // stays or follows the other.
        if ((m_starts.moves() && startStep == 0) || (m_ends.moves() && endStep == 0)
            || (m_starts.moves() && m_ends.moves() && startStep != endStep))
            return;
        const bool byStart = m_starts.moves() && !(byEnd && m_ends.moves());
        const RuleChain& lead = byStart ? m_starts : m_ends;
        const std::int64_t step = byStart ? startStep : endStep;
        if (step == 0 || !lead.named().isValid() || !until.isValid())
            return;
        // A margin of two steps and a day keeps every occurrence that may start after until, on
        // whatever clock, for the steps.
        const std::int64_t ahead = static_cast<std::int64_t>(until.toTimeT())
            - static_cast<std::int64_t>(lead.named().toTimeT()) - 2 * step - 26 * 3600;
        const std::int64_t steps = ahead / step;
        if (steps < 2)
            return;
        if (m_starts.moves())
            m_starts.pass(steps);
        if (m_ends.moves())
            m_ends.pass(steps);
    }

private:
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
            OVWallClock::placeSlot(
                startWall, endWall, m_starts.like(), m_ends.like(), m_start, m_end);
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

// date on the clock of own, as a rule stepping own reads it; date's own where own has none.
OVDate onClockOf(const OVDate& date, const OVDate& own)
{
    OVDate shown = date;
    if (date.isValid() && own.isValid())
        shown.setTimeZone(OVWallClock::clockOf(own));
    return shown;
}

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
    OVDate start = first.getStart();
    OVDate end = first.getEnd();
    OccurrenceWalk walk(*this, first);
    out.push_back(first);
    // Passed-over occurrences count as steps too: a rule stepping over a long
    // run of excluded days must end as surely as one that keeps them.
    for (int steps = 1;
         (end < rangeEnd || rangeEnd.isInfinite()) && end < horizon && start < horizon; ++steps) {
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
        if (later && (end >= rangeStart || rangeStart.isInfinite()) && (fromAll || !(end < from))
            && !isExcluded(end))
            out.emplace_back(start, end);
    }
    return true;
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

bool RepeatRun::next(
    const OVDateSlot& current, const OVDate& now, OVDate& start, OVDate& due, bool& more) const
{
    bool found = true;
    start = OVDate::infinite();
    due = OVDate::infinite();
    more = true;
    const OVDate occurrence = current.getStart().isValid() ? current.getStart() : current.getEnd();
    const bool ahead = occurrence.isValid() && occurrence > now;
    if (keepsHours) {
        // The first occurrence after the current one that starts after now: completed late, those
        // passed meanwhile are done with it.
        found = false;
        OccurrenceWalk walk(*this, current);
        bool excludedOn = false; // the walk was last carried over excluded days
        for (int i = 0; !found && i < RepeatNextStepLimit && walk.step(); ++i) {
            const OVDate anchor = walk.start().isValid() ? walk.start() : walk.end();
            // Past the years of an ordinary date the walk stops: on that occurrence, for the
            // caller to refuse, unless excluded days carried it there and none is left.
            if (anchor.getYear() > OVDate::lastYear) {
                found = !excludedOn;
                break;
            }
            found = anchor > now && !isExcluded(walk.end());
            if (found)
                break;
            excludedOn = anchor > now;
            if (!(anchor > now))
                walk.passTowards(now, false);
            else if (const OVDateSlot* run = exclusionOf(walk.end()))
                walk.passTowards(run->getEnd(), true);
        }
        if (found) {
            start = walk.start();
            due = walk.end();
        }
    } else {
        auto step = [&](const std::string& text, const OVDate& own, OVDate& value) {
            if (text.empty())
                return;
            const std::shared_ptr<const WalkRule> rule = walkRuleOf(text);
            const OVDate from = ahead ? (own.isValid() ? own : occurrence) : onClockOf(now, own);
            RuleChain chain(*this, *rule, from, ahead);
            for (int i = 0; i < RepeatSkipLimit; ++i) {
                chain.step();
                value = chain.placed();
                if (!isExcluded(value))
                    break;
                chain.settle(value);
            }
        };
        step(startRule, current.getStart(), start);
        step(dueRule, current.getEnd(), due);
    }
    if (range.getEnd().isValid() && start >= range.getEnd())
        more = false;
    return found;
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
