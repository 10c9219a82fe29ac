// RepeatRun: occurrence generation, back counting, the next occurrence and exclusion texts.
#include "AppOmvariDiary/diary/entry/repeatrun.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

namespace Omvari {

bool RepeatRun::isExcluded(const OVDate& date) const
{
    if (!exclusions)
        return false;
    for (const OVDateSlot& slot : *exclusions) {
        if (slot.getStart() <= date && date <= slot.getEnd())
            return true;
    }
    return false;
}

OVDate RepeatRun::apply(const std::string& rule, const OVDate& date) const
{
    return parseDate(rule, workDays, &date, OVZoneDefault, namesOf(rule));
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
    Elsewhere, // after a blank: a weekday ("+1 Week Mon"), or the work-day piece ending the rule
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
        own = isOneOf(days, word) || (last && isOneOf(workDays, word));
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

bool RepeatRun::generate(
    const OVDateSlot& first, const OVDate& horizon, std::vector<OVDateSlot>& out) const
{
    const OVDate rangeStart = range.getStart();
    const OVDate rangeEnd = range.getEnd();
    OVDate start = first.getStart();
    OVDate end = first.getEnd();
    const bool lengthKept = keepsLength && !startRule.empty() && first.isValid();
    const OVDuration length = lengthKept ? first.getDuration() : OVDuration();
    out.push_back(first);
    // Passed-over occurrences count as steps too: a rule stepping over a long
    // run of excluded days must end as surely as one that keeps them.
    for (int steps = 1;
         (end < rangeEnd || rangeEnd.isInfinite()) && end < horizon && start < horizon; ++steps) {
        if (steps >= limit)
            return false;
        const OVDate prevStart = start;
        const OVDate prevEnd = end;
        if (!startRule.empty())
            start = apply(startRule, start);
        if (lengthKept)
            end = OVWallClock::after(start, length);
        else if (!dueRule.empty())
            end = apply(dueRule, end);
        if ((start == prevStart && end == prevEnd) || start < prevStart || end < prevEnd)
            break;
        if (rangeEnd.isValid() && start >= rangeEnd)
            break;
        // An occurrence starting at or after the horizon lies wholly beyond
        // it: built, it would be the one an undated dependant waits for.
        if (!(start < horizon))
            break;
        if ((end >= rangeStart || rangeStart.isInfinite()) && !isExcluded(end))
            out.emplace_back(start, end);
    }
    return true;
}

bool RepeatRun::countBack(const OVDate& now, int& count) const
{
    count = 0;
    if (dueRule.empty() || !range.getStart().isValid())
        return true;
    OVDate q = range.getStart();
    for (int steps = 0; steps < limit; ++steps) {
        const OVDate t = apply(dueRule, q);
        if (t <= q || t >= now || !t.isValid())
            return true;
        ++count;
        q = t;
    }
    return false;
}

void RepeatRun::next(const OVDate& date, OVDate& start, OVDate& due, bool& more) const
{
    start = OVDate::infinite();
    due = OVDate::infinite();
    more = true;
    auto step = [this, &date](const std::string& rule, OVDate& value) {
        if (rule.empty())
            return;
        value = date;
        for (int i = 0; i < RepeatSkipLimit; ++i) {
            value = apply(rule, value);
            if (!isExcluded(value))
                break;
        }
    };
    step(startRule, start);
    step(dueRule, due);
    if (range.getEnd().isValid() && start >= range.getEnd())
        more = false;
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

} // namespace

std::string RepeatRun::storedExclusions(const std::string& typed)
{
    return rewriteItems(typed, ",", storedDay);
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

bool RepeatRun::isExclusionText(const std::string& text, std::string* reason)
{
    for (const auto& [first, last] : exclusionItems(text)) {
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
    return true;
}

} // namespace Omvari
