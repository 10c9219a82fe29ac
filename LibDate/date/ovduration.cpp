// OVDuration: normalising, arithmetic, scaling, entered text and stored form.
#include "LibDate/date/ovduration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <istream>
#include <iterator>
#include <ostream>
#include <vector>

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovstoredform.h"

namespace Omvari {

static_assert(
    sizeof(OVDuration) == 3 * sizeof(int), "OVDuration carries nothing beyond its three ints");

const OVDuration OVDurationZero;

namespace {
constexpr std::int64_t daySeconds = 86400;
constexpr std::int64_t million = 1000000;

// Truncates toward zero into the int range; NaN gives 0.
int truncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

// Rounds a product as the scaling rule does: add a half, then truncate.
int roundUpHalf(double value)
{
    return truncToInt(value + 0.5);
}

// Whole seconds of one working day.
int workingDaySeconds()
{
    return truncToInt(OVLocale::instance().getHoursPerDay() * 3600.0);
}
} // namespace

OVDuration::OVDuration(int seconds)
{
    set(0, seconds, 0);
}

OVDuration::OVDuration(int days, int seconds, int micro)
{
    set(days, seconds, micro);
}

void OVDuration::set(int days, int seconds, int micro)
{
    // Wide arithmetic so that carrying never overflows; days saturate.
    std::int64_t d = days, s = seconds, u = micro;
    if (u >= million || u <= -million) {
        s += u / million;
        u %= million;
    }
    if (s >= daySeconds || s <= -daySeconds) {
        d += s / daySeconds;
        s %= daySeconds;
    }
    // Seconds before days: after a sign change of the seconds below, the
    // microseconds are deliberately not revisited.
    if (s < 0 && u > 0) {
        s += 1;
        u -= million;
    } else if (s > 0 && u < 0) {
        s -= 1;
        u += million;
    }
    if (d < 0 && s > 0) {
        d += 1;
        s -= daySeconds;
    } else if (d > 0 && s < 0) {
        d -= 1;
        s += daySeconds;
    }
    m_days = DayNumber::clampToInt(d);
    m_seconds = static_cast<int>(s);
    m_micro = static_cast<int>(u);
}

void OVDuration::clear()
{
    m_days = m_seconds = m_micro = 0;
}

int OVDuration::getTotalSeconds() const
{
    return DayNumber::clampToInt(static_cast<std::int64_t>(m_days) * daySeconds + m_seconds);
}

double OVDuration::toDays() const
{
    return m_days + m_seconds / 86400.0 + m_micro / 86400000000.0;
}

bool OVDuration::operator==(const OVDuration& other) const
{
    return m_days == other.m_days && m_seconds == other.m_seconds && m_micro == other.m_micro;
}

bool OVDuration::operator<(const OVDuration& other) const
{
    if (m_days != other.m_days)
        return m_days < other.m_days;
    if (m_seconds != other.m_seconds)
        return m_seconds < other.m_seconds;
    return m_micro < other.m_micro;
}

OVDuration OVDuration::operator+(const OVDuration& other) const
{
    OVDuration sum(*this);
    return sum += other;
}

OVDuration OVDuration::operator-(const OVDuration& other) const
{
    OVDuration difference(*this);
    return difference -= other;
}

OVDuration& OVDuration::operator+=(const OVDuration& other)
{
    set(DayNumber::clampToInt(static_cast<std::int64_t>(m_days) + other.m_days),
        m_seconds + other.m_seconds, m_micro + other.m_micro);
    return *this;
}

OVDuration& OVDuration::operator-=(const OVDuration& other)
{
    set(DayNumber::clampToInt(static_cast<std::int64_t>(m_days) - other.m_days),
        m_seconds - other.m_seconds, m_micro - other.m_micro);
    return *this;
}

OVDuration OVDuration::operator*(double factor) const
{
    const double scaledDays = m_days * factor;
    const int days = truncToInt(scaledDays);
    const int seconds = DayNumber::clampToInt(
        static_cast<std::int64_t>(roundUpHalf((scaledDays - days) * 86400.0))
        + roundUpHalf(m_seconds * factor));
    return OVDuration(days, seconds, roundUpHalf(m_micro * factor));
}

double OVDuration::operator/(const OVDuration& other) const
{
    const double divisor = other.toDays();
    return divisor == 0.0 ? 0.0 : toDays() / divisor;
}

namespace {
// Longest number or word of an entered text that is kept; the rest of a
// longer run is skipped.
constexpr std::size_t maxToken = 511;

bool isDigitOrPoint(char c)
{
    return isAsciiDigit(c) || c == '.';
}
// How a text's numbers are written: a kept text in the C form, digits and a '.'; a typed one
// as the user's locale writes numbers, its decimal comma and group separators included (a
// blank still parts a length's numbers: "1 30" is an hour and a half).
enum class NumberForm { Kept, Typed };
bool isTypedNumberCharacter(char c)
{
    return isDigitOrPoint(c) || c == ',' || c == '\'';
}
bool isNumberToken(const std::string& token)
{
    return !token.empty() && isTypedNumberCharacter(token[0]);
}
char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool isOwnToken(char c)
{
    return c == ':' || c == '+' || c == '/' || c == '-' || c == '#';
}

std::vector<std::string> tokeniseDuration(const std::string& text, NumberForm form)
{
    bool (*inNumber)(char) = form == NumberForm::Typed ? isTypedNumberCharacter : isDigitOrPoint;
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isOwnToken(c)) {
            tokens.emplace_back(1, c);
            ++i;
            continue;
        }
        bool (*inRun)(char) = inNumber(c) ? inNumber : isAsciiLetter(c) ? isAsciiLetter : nullptr;
        if (!inRun) {
            ++i;
            continue;
        }
        std::string token;
        for (; i < text.size() && inRun(text[i]); ++i) {
            if (token.size() < maxToken)
                token.push_back(asciiUpper(text[i]));
        }
        tokens.push_back(token);
    }
    return tokens;
}

// A run of digits and points as a decimal value, in no locale: the digits up
// to the second point count.
double decimalValue(const std::string& number)
{
    double value = 0.0;
    double scale = 0.0;
    for (char c : number) {
        if (c == '.') {
            if (scale != 0.0)
                break;
            scale = 1.0;
            continue;
        }
        if (scale == 0.0) {
            value = value * 10.0 + (c - '0');
        } else {
            scale /= 10.0;
            value += (c - '0') * scale;
        }
    }
    return value;
}

// The parts of an entered text; a part is set once a number gave it a value.
struct EnteredParts
{
    enum Part { Hours, Minutes, Seconds, Micro, Days, Count };
    int value[Count] = { 0, 0, 0, 0, 0 };
    bool isSet[Count] = { false, false, false, false, false };

    void put(Part part, int v)
    {
        value[part] = v;
        isSet[part] = true;
    }
    // The whole part of v, with its fraction carried into the next smaller part.
    void putWithFraction(Part part, double v)
    {
        const int whole = truncToInt(v);
        const double fraction = v - whole;
        put(part, whole);
        if (part == Micro)
            return;
        if (part == Seconds) {
            const int micro = truncToInt(fraction * 1000000.0);
            if (micro > 0)
                put(Micro, micro);
            return;
        }
        const Part smaller = part == Hours ? Minutes : Seconds;
        const double unit = part == Days ? workingDaySeconds() : 60.0;
        const int carried = roundUpHalf(fraction * unit);
        if (carried > 0)
            put(smaller, carried);
    }
    void putUnitless(double v)
    {
        for (Part part : { Hours, Minutes, Seconds, Micro }) {
            if (!isSet[part]) {
                putWithFraction(part, v);
                return;
            }
        }
        if (!isSet[Days])
            putWithFraction(Days, v);
    }
};

// The value of a number token; false, with the reason, for a typed number its locale refuses.
bool numberValue(const std::string& token, NumberForm form, double& value, std::string* reason)
{
    if (form == NumberForm::Kept) {
        value = decimalValue(token);
        return true;
    }
    return OVLocale::instance().readTypedNumber(token, value, reason) && value >= 0;
}

// Reads text into duration (defaultSeconds when no number sets a part); false when a number
// of a typed text is refused, leaving duration as it was.
bool readDuration(const std::string& text, NumberForm form, int defaultSeconds,
    OVDuration& duration, std::string* reason)
{
    const std::vector<std::string> tokens = tokeniseDuration(text, form);
    EnteredParts parts;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!isNumberToken(tokens[i]))
            continue;
        double v = 0;
        if (!numberValue(tokens[i], form, v, reason))
            return false;
        if (i + 1 >= tokens.size() || !isAsciiLetter(tokens[i + 1][0])) {
            parts.putUnitless(v);
            continue;
        }
        switch (tokens[i + 1][0]) {
        case 'D':
            parts.putWithFraction(EnteredParts::Days, v);
            break;
        case 'H':
            parts.putWithFraction(EnteredParts::Hours, v);
            break;
        case 'M':
            parts.putWithFraction(EnteredParts::Minutes, v);
            break;
        case 'S':
            parts.put(EnteredParts::Seconds, truncToInt(v));
            break;
        case 'U':
            parts.put(EnteredParts::Micro, truncToInt(v));
            break;
        default:
            break;
        }
    }
    using P = EnteredParts;
    if (!parts.isSet[P::Hours] && !parts.isSet[P::Minutes] && !parts.isSet[P::Seconds]
        && !parts.isSet[P::Days]) {
        duration.set(0, defaultSeconds, 0);
        return true;
    }
    const std::int64_t total
        = static_cast<std::int64_t>(
              truncToInt(OVLocale::instance().getHoursPerDay() * 3600.0 * parts.value[P::Days]))
        + 3600LL * parts.value[P::Hours] + 60LL * parts.value[P::Minutes] + parts.value[P::Seconds];
    duration.set(DayNumber::clampToInt(total / daySeconds), static_cast<int>(total % daySeconds),
        parts.value[P::Micro]);
    return true;
}

} // namespace

bool OVDuration::setText(const std::string& text, int defaultSeconds)
{
    return readDuration(text, NumberForm::Kept, defaultSeconds, *this, nullptr);
}

OVDuration OVDuration::fromText(const std::string& text)
{
    OVDuration duration(0);
    duration.setText(text, 0);
    return duration;
}

namespace {

// The words a unit may be written as; setText reads only their first letter,
// so any other word would still give a unit and pass for a length.
bool isUnitWord(const std::string& word)
{
    static const char* const words[] = { "D", "DAY", "DAYS", "H", "HR", "HRS", "HOUR", "HOURS", "M",
        "MIN", "MINS", "MINUTE", "MINUTES", "S", "SEC", "SECS", "SECOND", "SECONDS", "U" };
    return std::any_of(
        std::begin(words), std::end(words), [&word](const char* unit) { return word == unit; });
}

// Characters a typed length is written with: the digits and separators of its numbers, the
// colon, ASCII letters of unit words and blanks.  Everything else (signs, other punctuation,
// any other script) would be read past and change nothing, so a text holding one says
// something the length does not.
bool isLengthCharacter(char c)
{
    return isTypedNumberCharacter(c) || isAsciiLetter(c) || c == ':' || c == ' ' || c == '\t';
}

// Minutes and seconds written as a clock time ("1:30", "1:30:15") are below
// 60: reading would carry "1:75" into 02:15.  Empty when they are.
std::string clockPartRefusal(
    const std::vector<std::string>& tokens, const std::vector<double>& values)
{
    int colons = 0;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i - 1] != ":")
            continue;
        ++colons;
        if (isNumberToken(tokens[i]) && values[i] >= 60.0)
            return colons == 1 ? "the minutes must be below 60" : "the seconds must be below 60";
    }
    return std::string();
}

// Why the words and numbers of a typed length say no length, empty when they say one.  A
// word must be a unit after a number; a number of three digits after a blank, as in "1 000",
// is a thousands grouping to many who type it, while a blank parts a length's numbers.
bool wordsOfLength(const std::vector<std::string>& tokens, std::string* reason)
{
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        const bool afterNumber = i > 0 && isNumberToken(tokens[i - 1]);
        if (isAsciiLetter(token[0]) && (!afterNumber || !isUnitWord(token)))
            return false;
        if (afterNumber && token.size() == 3
            && token.find_first_not_of("0123456789") == std::string::npos) {
            if (reason)
                *reason = "a blank parts the hours from the minutes, as in \"1 30\": write a "
                          "number of hours without spaces";
            return false;
        }
    }
    return true;
}

} // namespace

bool OVDuration::readTyped(const std::string& text, OVDuration& duration, std::string* reason)
{
    if (text.find_first_not_of(" \t") == std::string::npos) {
        duration = OVDuration(0);
        return true;
    }
    if (!std::all_of(text.begin(), text.end(), isLengthCharacter))
        return false;
    const std::vector<std::string> tokens = tokeniseDuration(text, NumberForm::Typed);
    std::vector<double> values(tokens.size(), 0.0);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (isNumberToken(tokens[i])
            && !numberValue(tokens[i], NumberForm::Typed, values[i], reason))
            return false;
    }
    const std::string clockRefusal = clockPartRefusal(tokens, values);
    if (!clockRefusal.empty()) {
        if (reason)
            *reason = clockRefusal;
        return false;
    }
    if (!wordsOfLength(tokens, reason))
        return false;
    // Only a text that sets no part at all gives the default instead.
    OVDuration withZero;
    OVDuration withOne;
    readDuration(text, NumberForm::Typed, 0, withZero, nullptr);
    readDuration(text, NumberForm::Typed, 1, withOne, nullptr);
    if (withZero != withOne)
        return false;
    duration = withZero;
    return true;
}

bool OVDuration::isEnteredText(const std::string& text, std::string* reason)
{
    OVDuration read;
    return readTyped(text, read, reason);
}

std::string OVDuration::toText(bool withSeconds) const
{
    const long long hours = static_cast<long long>(m_days) * 24 + m_seconds / 3600;
    const int minutes = m_seconds % 3600 / 60;
    const int seconds = m_seconds % 60;
    if (m_micro != 0)
        return formatString("%02lld:%02d:%02d.%06d", hours, minutes, seconds, m_micro);
    if (withSeconds || seconds != 0)
        return formatString("%02lld:%02d:%02d", hours, minutes, seconds);
    return formatString("%02lld:%02d", hours, minutes);
}

std::ostream& OVDuration::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDuration", os, indent);
    OV_DUMP(d, m_days);
    OV_DUMP(d, m_seconds);
    OV_DUMP(d, m_micro);
    return os;
}

std::ostream& operator<<(std::ostream& os, const OVDuration& duration)
{
    if (duration.getMicro() == 0)
        return os << formatString("%08d%08d@", duration.getDays(), duration.getSeconds());
    return os << formatString(
               "%08d%08d%06d@", duration.getDays(), duration.getSeconds(), duration.getMicro());
}

std::istream& operator>>(std::istream& is, OVDuration& duration)
{
    std::string run;
    if (StoredForm::collectRun(is, run) == '@')
        is.get();
    duration = durationFromRun(run);
    return is;
}

OVDuration durationFromRun(std::string_view run)
{
    OVDuration duration;
    std::size_t pos = 0;
    const int days = StoredForm::takeField(run, pos, 8);
    const int seconds = StoredForm::takeField(run, pos, 8);
    // "%06d" writes negative microseconds as seven characters, sign included;
    // take all seven so that such a value reads back as written.
    int micro = 0;
    if (run.size() >= pos + 6)
        micro = StoredForm::takeField(run, pos, run[pos] == '-' ? 7 : 6);
    // set() leaves the seconds and microseconds of opposite signs when the day
    // step flipped the seconds, and would change such parts if run again; parts
    // that set() could have produced are therefore taken as written.
    const bool inRange
        = seconds > -daySeconds && seconds < daySeconds && micro > -million && micro < million;
    const bool signsAgree = days == 0 || seconds == 0 || (days > 0) == (seconds > 0);
    if (inRange && signsAgree) {
        duration.m_days = days;
        duration.m_seconds = seconds;
        duration.m_micro = micro;
    } else {
        duration.set(days, seconds, micro);
    }
    return duration;
}

} // namespace Omvari
