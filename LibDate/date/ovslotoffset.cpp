// OVSlotOffset: an offset's calendar and elapsed parts, and the reader of offset texts.
#include "LibDate/date/ovslotoffset.h"

#include "LibCore/textstr/ovtokenset.h"
#include "LibDate/date/ovdateparser.h"

#include <algorithm>

namespace Omvari {

namespace {

// Counts are read up to the date reader's own bound, so that sums stay far from overflow.
constexpr std::int64_t maxCount = 999999999;

// all_of is true for an empty range, so an empty token has to be refused separately.
bool isDigits(const std::string& token)
{
    return !token.empty()
        && std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A sum of counts stays within this, however many items a text holds: far beyond any move a
// date can make, far from overflow.
constexpr std::int64_t maxSum = 1000000000000000LL;

// Clamping after each digit keeps value * 10 within 64 bits however long the text is: "1234567890"
// gives 999999999.
std::int64_t countOf(const std::string& digits)
{
    std::int64_t value = 0;
    for (const char c : digits)
        value = std::min(maxCount, value * 10 + (c - '0'));
    return value;
}

void addCount(std::int64_t& sum, std::int64_t count)
{
    sum = std::clamp(sum + count, -maxSum, maxSum);
}

// One "+[-]k unit" or "+[-]h:m[:s]" after its "+"; false when it names no clock offset.
bool readItem(OVTokenSet& tokens, OVSlotOffset& offset, std::string* reason)
{
    // The sign covers the whole item: "+-1:30" adds -3600 and then -1800, together -5400 seconds.
    const std::int64_t sign = tokens.takeChar('-') ? -1 : 1;
    const std::string count = tokens.take();
    if (!isDigits(count))
        return false;
    const std::int64_t k = countOf(count) * sign;
    const std::string unit = tokens.take();
    if (unit == ":") {
        addCount(offset.seconds, k * 3600);
        // Minutes may be left out, so "+1:" is one hour, but a second colon needs digits after it.
        // Minutes are not held to 59: "+1:90" adds 9000 seconds.
        if (isDigits(tokens.front())) {
            addCount(offset.seconds, countOf(tokens.take()) * sign * 60);
            if (tokens.takeChar(':')) {
                const std::string secs = tokens.take();
                if (!isDigits(secs))
                    return false;
                addCount(offset.seconds, countOf(secs) * sign);
            }
        }
        return true;
    }
    // Only this refusal fills reason; a count that is not all digits returns without one.
    if (!isTypedOffsetUnit(unit)) {
        if (reason)
            *reason = "an offset needs its unit: seconds, minutes, hours, days, weeks, months or "
                      "years";
        return false;
    }
    switch (offsetUnitOf(unit)) {
    case OVOffsetUnit::Second:
        addCount(offset.seconds, k);
        return true;
    case OVOffsetUnit::Minute:
        addCount(offset.seconds, k * 60);
        return true;
    case OVOffsetUnit::Hour:
        addCount(offset.seconds, k * 3600);
        return true;
    case OVOffsetUnit::Day:
        addCount(offset.days, k);
        return true;
    case OVOffsetUnit::Week:
        addCount(offset.weeks, k);
        return true;
    case OVOffsetUnit::Month:
        addCount(offset.months, k);
        return true;
    case OVOffsetUnit::Year:
        addCount(offset.years, k);
        return true;
    // OVSlotOffset has no field for workdays, so they are refused rather than counted as calendar
    // days.
    case OVOffsetUnit::WorkDay:
    case OVOffsetUnit::None:
        break;
    }
    return false;
}

} // namespace

// Nothing carries from one field to another: 86400 seconds stay elapsed time and do not become a
// day.
OVSlotOffset& OVSlotOffset::operator+=(const OVSlotOffset& other)
{
    years += other.years;
    months += other.months;
    weeks += other.weeks;
    days += other.days;
    seconds += other.seconds;
    clockSeconds += other.clockSeconds;
    return *this;
}

// The comparison is by field, not by distance, so "+7 Days" and "+1 Week" are unequal.
bool OVSlotOffset::operator==(const OVSlotOffset& other) const
{
    return years == other.years && months == other.months && weeks == other.weeks
        && days == other.days && seconds == other.seconds && clockSeconds == other.clockSeconds;
}

OVSlotOffset OVSlotOffset::reversed() const
{
    // The values follow the member order in the header. All members share one type, so reordering
    // them there would still compile and fill the wrong fields.
    return { -years, -months, -weeks, -days, -seconds, -clockSeconds };
}

bool OVSlotOffset::read(const std::string& text, OVSlotOffset& offset, std::string* reason)
{
    if (reason)
        reason->clear();
    OVTokenSet tokens;
    if (!tokeniseDateText(tokens, text))
        return false;
    // Items collect in a local value because readItem may have added hours and minutes before it
    // refuses the rest, as in "+1:30:".
    OVSlotOffset read;
    bool any = false;
    for (;;) {
        tokens.skipSpaces();
        if (tokens.count() == 0)
            break;
        // Each item needs its own '+', so "+1 Day 2 Hours" is refused at the 2.
        if (!tokens.takeChar('+') || !readItem(tokens, read, reason))
            return false;
        any = true;
    }
    // The flag decides, not the sum: "+0 Days" counts as an offset although its fields are all
    // zero, while a blank text does not.
    if (any)
        offset = read;
    return any;
}

} // namespace Omvari
