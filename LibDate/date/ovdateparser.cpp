// The date-text parser: items applied to a broken-down cursor, pass by pass.
#include "LibDate/date/ovdateparser.h"

#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibCore/textstr/ovtokenset.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"
#include "LibDate/date/ovworkdaylist.h"
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <utility>

namespace Omvari {

namespace {
// A FIXED text is applied again until it lands on a working day.
constexpr int maxPasses = 1000;
// The longest search for a working day before the search gives up where it is.
constexpr int maxSearchDays = 10000;
// Items read plus days stepped in one call.  Real texts use a few dozen; the
// limit keeps a long text repeated by FIXED, or a work-day list that never
// answers true, from holding the caller for long.
constexpr std::int64_t maxWork = 1000000;
// Numbers are read up to this value, so that sums and products of the
// cursor's fields stay far from the int range.
constexpr int maxNumber = 999999999;
// An ordinal beyond this count of weeks is no real date.
constexpr int maxOrdinal = 1000000;

bool isBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isWord(const std::string& token)
{
    return !token.empty() && isAsciiLetter(token[0]);
}
bool isNumberToken(const std::string& token)
{
    return !token.empty() && isAsciiDigit(token[0]);
}
bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The unit words a typed offset may name, each read as the offset reader
// reads its first letters.  Any other word (or none) after a typed offset
// would move nothing, or move by a unit the user never named.
bool isOffsetUnitWord(const std::string& word)
{
    static const char* const words[]
        = { "S", "SEC", "SECS", "SECOND", "SECONDS", "MIN", "MINS", "MINUTE", "MINUTES", "H", "HR",
              "HRS", "HOUR", "HOURS", "D", "DAY", "DAYS", "WORKDAY", "WORKDAYS", "W", "WK", "WKS",
              "WEEK", "WEEKS", "MO", "MONTH", "MONTHS", "Y", "YR", "YRS", "YEAR", "YEARS" };
    return std::any_of(
        std::begin(words), std::end(words), [&word](const char* unit) { return word == unit; });
}

// The value of a digit run, saturated; 0 for anything else.
int numberValue(const std::string& token)
{
    std::int64_t value = 0;
    for (char c : token) {
        if (!isAsciiDigit(c))
            return 0;
        value = std::min<std::int64_t>(value * 10 + (c - '0'), maxNumber);
    }
    return static_cast<int>(value);
}

// field + delta, held inside the int range.
void addTo(int& field, std::int64_t delta)
{
    field = DayNumber::clampToInt(std::int64_t(field) + delta);
}

int currentYear()
{
    return OVDateDetails(OVDate::now(), OVZoneKeep).m_year;
}

// A year written with two digits falls in the window around the current
// year; any other count of digits is the year as written.
int yearFromToken(const std::string& token)
{
    const int value = numberValue(token);
    return token.size() == 2 ? yearOfTwoDigits(value, currentYear()) : value;
}

// The digits after a decimal point as microseconds: exactly six digits are
// microseconds, any other count a fraction of a second (truncated).
int microFromFraction(const std::string& digits)
{
    if (digits.size() == 6)
        return numberValue(digits);
    std::string six = digits.substr(0, 6);
    six.resize(6, '0');
    return numberValue(six);
}

// The explicit zone code a cursor's zone stands for on the cursor's day.
int explicitZone(const OVDateDetails& cursor)
{
    if (isExplicitTimeZone(cursor.m_timeZone))
        return cursor.m_timeZone;
    return cursor.toDate(OVZoneKeep).getTimeZone();
}

// The fields a pass reads and writes are the same in both.
bool sameFields(const OVDateDetails& a, const OVDateDetails& b)
{
    return a.m_year == b.m_year && a.m_month == b.m_month && a.m_dayMonth == b.m_dayMonth
        && a.m_hour == b.m_hour && a.m_minute == b.m_minute && a.m_second == b.m_second
        && a.m_micro == b.m_micro && a.m_timeZone == b.m_timeZone;
}

const char* const notATimeOfDay = "write the time alone, such as 9:30, 17:00 or 5pm";
const char* const tooShortName = "write a day or month name whole or by its first three letters";
const char* const zoneLimits = "a zone must be GMT-14 to GMT+14, daylight saving included";

// An offset in seconds as a zone is written: "GMT+15", "GMT+14:45".
std::string offsetText(int offset)
{
    const int magnitude = std::abs(offset);
    std::string text
        = std::string("GMT") + (offset < 0 ? "-" : "+") + std::to_string(magnitude / 3600);
    if (magnitude % 3600 != 0)
        text += formatString(":%02d", magnitude % 3600 / 60);
    return text;
}

// Why a zone written as written names no zone a clock shows, naming the text: the one place
// that says it, for a text typed (refused) and a text kept (read as before, and told).
std::string zoneRefusal(const std::string& written, int code)
{
    if (code == OVZoneLocal)
        return "no zone is " + written;
    const int offset = timeZoneOffset(code, true);
    if (offset != timeZoneOffset(code, false))
        return written + " is " + offsetText(offset) + ": " + zoneLimits;
    return written + " is no zone: " + zoneLimits;
}

// The day words and their distance from today; noDayWord for other words.
constexpr int noDayWord = 2;
int daysFromNow(const std::string& word)
{
    static const std::pair<const char*, int> words[] = { { "TODAY", 0 }, { "TOD", 0 },
        { "TOMORROW", 1 }, { "TOM", 1 }, { "YESTERDAY", -1 }, { "YES", -1 } };
    for (const auto& [name, days] : words) {
        if (word == name)
            return days;
    }
    return noDayWord;
}

// A reading position in the tokens of a text cut once: OVTokenSet's reading operations, over tokens
// that every pass and every application of a kept rule share.
class TokenCursor
{
public:
    TokenCursor() = default;
    explicit TokenCursor(const std::vector<std::string>& tokens)
        : m_tokens(&tokens)
    {
    }
    // Tokens left, blank ones included.
    int count() const { return m_tokens ? static_cast<int>(m_tokens->size() - m_at) : 0; }
    // The first token, blank or not; empty when none is left.
    const std::string& front() const
    {
        static const std::string none;
        return count() > 0 ? (*m_tokens)[m_at] : none;
    }
    void skipSpaces()
    {
        while (count() > 0 && isBlankToken(front()))
            ++m_at;
    }
    // The first real token, taken.
    std::string take()
    {
        skipSpaces();
        if (count() == 0)
            return std::string();
        return (*m_tokens)[m_at++];
    }
    // Takes the first real token when it is exactly c.
    bool takeChar(char c)
    {
        skipSpaces();
        const std::string& token = front();
        if (count() == 0 || token.size() != 1 || token[0] != c)
            return false;
        ++m_at;
        return true;
    }
    // Takes the leading tokens whose joined text is text exactly.
    bool takeText(const std::string& text)
    {
        skipSpaces();
        if (count() == 0)
            return false;
        std::string joined;
        std::size_t used = m_at;
        do {
            joined += (*m_tokens)[used++];
        } while (joined.size() < text.size() && used < m_tokens->size());
        if (joined != text)
            return false;
        m_at = used;
        return true;
    }

private:
    static bool isBlankToken(const std::string& token)
    {
        return token.size() == 1 && token[0] == ' ';
    }

    const std::vector<std::string>* m_tokens = nullptr; // the text's tokens
    std::size_t m_at = 0; // the first token not taken
};

// AM or PM after an hour, as applyAmPm reads it, on any token reader.
template <typename Tokens> bool takeAmPm(Tokens& tokens, int hour, OVDateDetails& cursor)
{
    if (tokens.takeText("AM")) {
        cursor.m_hour = hour == 12 ? 0 : hour;
        return true;
    }
    if (tokens.takeText("PM")) {
        cursor.m_hour = hour >= 0 && hour < 12 ? hour + 12 : hour;
        return true;
    }
    return false;
}

// A cleaned text cut into tokens, once for every pass and application.
OVDateText cutDateText(const std::string& cleaned, OVDateNames names)
{
    OVDateText cut;
    cut.names = names;
    cut.blank = cleaned.empty();
    OVTokenSet tokens;
    cut.cut = tokeniseDateText(tokens, cleaned);
    cut.tokens.reserve(static_cast<std::size_t>(tokens.count()));
    for (int i = 0; i < tokens.count(); ++i)
        cut.tokens.push_back(tokens.at(i));
    return cut;
}

// The state of one call: the cursor and the flags of the current pass.
class DateTextParser
{
public:
    DateTextParser(const OVWorkDayList* workDays, const OVDate* base, int zone);
    OVDate parse(const OVDateText& text);
    // A cleaned text, cut into tokens for this one reading.
    OVDate parse(const std::string& cleaned);
    // Reads the text as typed into a field: see parseTypedDate.
    void readAsTyped() { m_typed = true; }
    // Reads it as typed into a time-of-day field: a written day refuses it.
    void readTimeOnly() { m_typed = m_timeOnly = true; }
    // Reads day and month names as the built-in ones alone.
    void readBuiltInNames() { m_builtInNames = true; }
    const std::string& refusal() const { return m_refusal; }
    const std::string& keptRefusal() const { return m_keptRefusal; }
    // Whether a typed word began a name and was too short to stand for it.
    bool metShortName() const { return m_shortName; }

private:
    bool readPass(const OVDateText& text);
    // The settled cursor as a date, or null and a refusal when it falls
    // outside the years of an ordinary date.
    OVDate ordinaryDate();
    bool readTypedItem();
    bool startsAbsoluteItem();
    bool startsRelativeItem();
    bool settle();
    bool readItem();
    bool readWord();
    bool nameDay(int day);
    bool agreesWithNamedDay();
    bool readKeyword(const std::string& word);
    bool readRelative(int sign);
    bool readZoneOffset();
    bool setZone(int code, const std::string& written);
    bool refuseZone(const std::string& reason);
    bool readNumber();
    bool readTime(int hour);
    bool isClockHour(int hour);
    bool readDate(int first);
    bool readYearFirstOrDate(int first);
    bool readYearFirst(int year);
    bool readOrdinal(int n);
    bool readOffset();
    void setDayFromNow(int days);

    // The day or month a word names in the names the text is read with, -1
    // for none.  Typed text reads a name only whole or by a beginning as long
    // as its short form: a letter or two is no name
    // (OVLocale::findTypedDayName), and is noted (metShortName).
    int dayNamed(const std::string& word);
    int monthNamed(const std::string& word);
    // Takes the next token when it is a day or month name; -1 when it is not.
    int takeDayName();
    int takeMonthName();
    bool takeDateSeparator();
    bool takeOrdinalSuffix();
    // Takes "OrLast" after a day's ordinal.
    bool takeOrLast();
    bool nextIsNumber();
    void dropDot();

    bool isWorkDay(const std::string& calendar) const;
    void stepDays(int days);
    bool rollToWorkDay(const std::string& calendar);
    bool stepToWorkDay(int sign, const std::string& calendar);
    bool addWorkDays(std::int64_t count);
    bool spend(std::int64_t units);

    const OVWorkDayList* m_workDays; // asked for working days; none: Monday to Friday
    TokenCursor m_tokens; // what is left of the text in this pass
    OVDateDetails m_cursor; // the date being built
    bool m_fixed = false; // FIXED or FIXEDFOR was read in this pass
    std::string m_fixedCalendar; // the calendar named by FIXEDFOR
    int m_monthCountdown = 0; // while above 0 a plain number is the day of the month
    bool m_repeatPass = false; // the text is applied again: NOW and TODAY stay put
    std::int64_t m_work = 0; // items read and days stepped so far
    // Typed text: the day, month, year and time written are kept as written
    // until a relative item or the end, and refused when they name no date.
    bool m_typed = false;
    bool m_movedInItem = false; // the current item stepped the cursor from where it was
    bool m_dateWritten = false; // this pass wrote a day, month or year
    int m_namedDay = -1; // a typed weekday name not yet checked against its date
    bool m_timeOnly = false; // a time of day alone: no day may be written
    std::string m_refusal; // why a typed text names no date
    // Why a kept text, read as the version that wrote it read it, would be refused if typed now
    // for a zone it writes; the first such reason.
    std::string m_keptRefusal;
    bool m_shortName = false; // a typed word was a beginning of a name too short to read
    bool m_builtInNames = false; // names are the built-in ones, whatever the user's are
};

DateTextParser::DateTextParser(const OVWorkDayList* workDays, const OVDate* base, int zone)
    : m_workDays(workDays)
{
    if (base && base->isValid()) {
        m_cursor.setDate(*base, OVZoneKeep);
        return;
    }
    m_cursor.setDate(OVDate::now(), zone);
    // A text read from today holds no date's zone: in the hour a change repeats it reads as the
    // later one, as its shown text leaves it.
    m_cursor.m_heldZone = OVZoneNoneHeld;
    m_cursor.m_hour = 12;
    m_cursor.m_minute = 0;
    m_cursor.m_second = 0;
    m_cursor.normalise();
}

OVDate DateTextParser::parse(const std::string& cleaned)
{
    return parse(cutDateText(cleaned, OVDateNames::User));
}

OVDate DateTextParser::parse(const OVDateText& text)
{
    for (int pass = 1;; ++pass) {
        const OVDateDetails before = m_cursor;
        m_fixed = false;
        m_fixedCalendar.clear();
        m_monthCountdown = 0;
        if (!readPass(text))
            return OVDate::nullDate();
        // Every repeated pass reads the text alike, so one that leaves the
        // cursor where it was would leave it there on every later pass too.
        if (!m_fixed || (m_repeatPass && sameFields(before, m_cursor)) || isWorkDay(m_fixedCalendar)
            || pass >= maxPasses)
            return m_typed ? ordinaryDate() : m_cursor.toDate(OVZoneKeep);
        m_repeatPass = true;
    }
}

// A typed date in the years of the reserved values would be stored as
// "never" or "not set", or shown as a date it is not.  The year as written
// and the universal one both count: 1 January 9998 00:30 in Berlin is still
// 9997 in universal time, and 31 December 9997 23:30 in New York no longer.
OVDate DateTextParser::ordinaryDate()
{
    const OVDate date = m_cursor.toDate(OVZoneKeep);
    if (OVDate::holdsYears(m_cursor.m_year, date.getYear()))
        return date;
    m_refusal = OVDate::heldYearsReason();
    return OVDate::nullDate();
}

bool DateTextParser::readPass(const OVDateText& text)
{
    m_tokens = TokenCursor(text.tokens);
    m_dateWritten = false;
    m_namedDay = -1;
    if (!text.cut || !spend(m_tokens.count()))
        return false;
    m_tokens.skipSpaces();
    while (m_tokens.count() > 0) {
        if (!spend(1) || !(m_typed ? readTypedItem() : readItem()))
            return false;
        m_tokens.skipSpaces();
        if (!m_typed)
            m_cursor.normalise();
        m_monthCountdown = std::max(0, m_monthCountdown - 1);
    }
    return !m_typed || (settle() && agreesWithNamedDay());
}

// The parts an absolute item writes stay as written, unnormalised, so that
// "29 feb 2028" is not carried into March while the year is still this
// year's, and a part out of range is seen by settle.  Relative items count
// from a settled cursor and are carried as date arithmetic is.
bool DateTextParser::readTypedItem()
{
    const bool absolute = startsAbsoluteItem();
    if (!absolute && !settle())
        return false;
    // A weekday names the date written before any item moves from it.
    if (startsRelativeItem() && !agreesWithNamedDay())
        return false;
    m_movedInItem = false;
    if (!readItem())
        return false;
    if (!absolute || m_movedInItem)
        m_cursor.normalise();
    return true;
}

// An offset or a word other than a day or month name: it may move the cursor.
bool DateTextParser::startsRelativeItem()
{
    const std::string& token = m_tokens.front();
    if (token == "+")
        return true;
    return isWord(token) && dayNamed(token) < 0 && monthNamed(token) < 0;
}

// A number or a month name begins an item that writes the parts it names.
bool DateTextParser::startsAbsoluteItem()
{
    const std::string& token = m_tokens.front();
    if (isNumberToken(token))
        return true;
    return isWord(token) && dayNamed(token) < 0 && monthNamed(token) >= 0;
}

// Refuses a cursor whose written parts are out of range, naming the first;
// then normalises it.
bool DateTextParser::settle()
{
    const OVDateDetails& c = m_cursor;
    // A day written in a time of day is no part of a time, whatever its range ("9.30").
    if (m_timeOnly && (m_dateWritten || m_namedDay >= 0))
        m_refusal = notATimeOfDay;
    else if (c.m_month < 0 || c.m_month > 11)
        m_refusal = "the month must be 1 to 12";
    else if (c.m_dayMonth < 0 || c.m_dayMonth >= daysInMonth(c.m_month, c.m_year))
        m_refusal = "the day must be 1 to " + std::to_string(daysInMonth(c.m_month, c.m_year))
            + " in " + OVLocale::instance().getMonthName(c.m_month, false)
            + (c.m_month == 1 ? " " + std::to_string(c.m_year) : std::string());
    else if (c.m_hour < 0 || c.m_hour > 23)
        m_refusal = "the hour must be 0 to 23";
    else if (c.m_minute < 0 || c.m_minute > 59)
        m_refusal = "the minute must be 0 to 59";
    else if (c.m_second < 0 || c.m_second > 59)
        m_refusal = "the second must be 0 to 59";
    if (!m_refusal.empty())
        return false;
    m_cursor.normalise();
    return true;
}

// A weekday typed with a date checks the date: a shown "Tue 05/01/27" read
// in another day order names another day, and must not be taken for it.
// The cursor is settled.
bool DateTextParser::agreesWithNamedDay()
{
    const int named = std::exchange(m_namedDay, -1);
    if (named < 0 || m_cursor.m_dayWeek == named)
        return true;
    const OVLocale& locale = OVLocale::instance();
    m_refusal = std::to_string(m_cursor.m_dayMonth + 1) + " "
        + locale.getMonthName(m_cursor.m_month, false) + " " + std::to_string(m_cursor.m_year)
        + " is a " + locale.getDayName(m_cursor.m_dayWeek, false) + ", not a "
        + locale.getDayName(named, false);
    return false;
}

bool DateTextParser::readItem()
{
    const std::string token = m_tokens.front();
    if (isWord(token))
        return readWord();
    if (isNumberToken(token))
        return readNumber();
    if (m_tokens.takeChar('+'))
        return readOffset();
    return m_tokens.takeChar('.') || m_tokens.takeChar(',');
}

bool DateTextParser::readWord()
{
    const std::string word = m_tokens.take();
    const int day = dayNamed(word);
    if (day >= 0) {
        dropDot();
        return nameDay(day);
    }
    const int month = monthNamed(word);
    if (month >= 0) {
        m_cursor.m_month = month;
        m_dateWritten = true;
        m_monthCountdown = 2;
        dropDot();
        return true;
    }
    return readKeyword(word);
}

// A weekday alone moves to that day of the week; typed with a date, it is
// that date's weekday, checked once the date is settled.
bool DateTextParser::nameDay(int day)
{
    if (m_typed)
        m_namedDay = day;
    if (!m_typed || !m_dateWritten)
        m_cursor.setDayInWeek(day, m_cursor.m_dayMonth, m_cursor.m_month, m_cursor.m_year);
    return true;
}

bool DateTextParser::readKeyword(const std::string& word)
{
    if (word == "NEXT" || word == "LAST")
        return readRelative(word == "NEXT" ? 1 : -1);
    if (word == "NOW") {
        if (!m_repeatPass)
            m_cursor.setDate(OVDate::now(), m_cursor.m_timeZone);
        return true;
    }
    const int dayFromNow = daysFromNow(word);
    if (dayFromNow != noDayWord) {
        if (!m_repeatPass)
            setDayFromNow(dayFromNow);
        return true;
    }
    if (word == "GMT")
        return readZoneOffset();
    if (word == "DST" || word == "NODST") {
        const int standard = setDaylightSavingBit(explicitZone(m_cursor), false);
        return setZone(setDaylightSavingBit(standard, word == "DST"),
            timeZoneName(standard, OVZoneKeep) + " " + word);
    }
    // Other names of universal time are no zone words here; the reason says how to write one.
    if (word == "UTC" || word == "UT") {
        std::string offset;
        while (m_tokens.front() == "+" || m_tokens.front() == "-" || m_tokens.front() == ":"
            || isNumberToken(m_tokens.front()))
            offset += m_tokens.take();
        m_refusal = word + offset + " is no zone here: write it as GMT" + offset;
        return false;
    }
    if (word == "DEFAULTZONE" || word == "LOCAL") {
        m_cursor.m_timeZone = word == "LOCAL" ? OVZoneLocal : OVZoneDefault;
        return true;
    }
    if (word == "WORKDAY")
        return rollToWorkDay(std::string());
    if (word == "WORKDAYFOR")
        return rollToWorkDay(m_tokens.take());
    if (word == "FIXED" || word == "FIXEDFOR") {
        m_fixed = true;
        if (word == "FIXEDFOR")
            m_fixedCalendar = m_tokens.take();
        return true;
    }
    return false;
}

bool DateTextParser::readRelative(int sign)
{
    const std::string word = m_tokens.take();
    if (!isWord(word))
        return false;
    const int day = dayNamed(word);
    if (day >= 0) {
        m_cursor.setDayInWeek(day, m_cursor.m_dayMonth, m_cursor.m_month, m_cursor.m_year);
        m_cursor.m_dayMonth += 7 * sign;
        dropDot();
        return true;
    }
    if (word == "WEEK") {
        m_cursor.m_dayMonth += 7 * sign;
        return true;
    }
    if (word == "MONTH" || word == "YEAR") {
        addTo(word == "MONTH" ? m_cursor.m_month : m_cursor.m_year, sign);
        return true;
    }
    if (word == "WORKDAY")
        return stepToWorkDay(sign, std::string());
    if (word == "WORKDAYFOR")
        return stepToWorkDay(sign, m_tokens.take());
    return false;
}

// GMT with an optional signed offset written right after it ("GMT+5:30");
// a blank ends it, so "GMT +1d" is universal time and then an offset.
bool DateTextParser::readZoneOffset()
{
    std::string written = "GMT";
    int sign = 1;
    if (m_tokens.front() == "+" || m_tokens.front() == "-") {
        sign = m_tokens.front() == "-" ? -1 : 1;
        written += m_tokens.take();
    }
    std::int64_t seconds = 0;
    if (isNumberToken(m_tokens.front())) {
        const std::string hours = m_tokens.take();
        written += hours;
        seconds = std::int64_t(numberValue(hours)) * 3600;
        if (m_tokens.front() == ":") {
            m_tokens.take();
            if (!isNumberToken(m_tokens.front()))
                return false;
            const std::string minutes = m_tokens.take();
            written += ":" + minutes;
            // Read exactly or refused: 5:75 is no offset, not 6:15.  A text kept from when it
            // was carried into the hour still reads so.
            if (numberValue(minutes) >= 60
                && !refuseZone("in " + written + " the minutes of a zone must be 0 to 59"))
                return false;
            seconds += std::int64_t(numberValue(minutes)) * 60;
            if (m_typed && m_tokens.front() == ":") {
                m_tokens.take();
                m_refusal = written + ":" + m_tokens.front()
                    + " is no zone: write its offset in hours and minutes, such as " + written;
                return false;
            }
        }
    }
    // Beyond the limit the offset is held just past it, where no code is explicit.
    const std::int64_t offset = std::min<std::int64_t>(seconds, OVZoneOffsetLimit + 1) * sign;
    // An offset written is the offset meant, also where the machine's clock has another then.
    return setZone(static_cast<int>(offset) * 2, written);
}

// A zone written that no clock shows (+12:30, past +-14:00, or past it with daylight saving's
// hour) is refused when typed: read as universal time, a date would move by as many hours.
// Kept, it reads as it always did: a code a plan may hold keeps its offset, any other offset is
// universal time.
bool DateTextParser::setZone(int code, const std::string& written)
{
    if (!isClockZone(code) && !refuseZone(zoneRefusal(written, code)))
        return false;
    m_cursor.m_timeZone = isExplicitTimeZone(code) ? code : 0;
    return true;
}

// Whether reading goes on past a zone that typed would be refused for reason: a typed text is
// refused, a kept one reads on and notes it.
bool DateTextParser::refuseZone(const std::string& reason)
{
    if (m_typed) {
        m_refusal = reason;
        return false;
    }
    if (m_keptRefusal.empty())
        m_keptRefusal = reason;
    return true;
}

void DateTextParser::setDayFromNow(int days)
{
    const OVDateDetails now(OVDate::now(), OVZoneKeep);
    m_cursor.m_year = now.m_year;
    m_cursor.m_month = now.m_month;
    m_cursor.m_dayMonth = now.m_dayMonth + days;
}

bool DateTextParser::readNumber()
{
    const std::string digits = m_tokens.take();
    const int n = numberValue(digits);
    m_tokens.skipSpaces();
    if (m_tokens.takeChar(':'))
        return readTime(n);
    if (takeDateSeparator())
        return digits.size() == 4 ? readYearFirstOrDate(n) : readDate(n);
    if (takeAmPm(m_tokens, n, m_cursor)) {
        if (!isClockHour(n))
            return false;
        m_cursor.m_minute = 0;
        m_cursor.m_second = 0;
        return true;
    }
    if (takeOrdinalSuffix())
        return readOrdinal(n);
    const int month = takeMonthName();
    if (month >= 0) {
        m_cursor.m_dayMonth = n - 1;
        m_cursor.m_month = month;
        m_dateWritten = true;
        dropDot();
        return true;
    }
    // Four digits are a year, "0099" as much as "2099": a date of the first
    // centuries is written with its zeros so that it reads back.
    if (n > 1000 || digits.size() == 4) {
        m_cursor.m_year = n;
        m_dateWritten = true;
        return true;
    }
    if (m_monthCountdown <= 0)
        return false; // a bare small number means nothing
    m_cursor.m_dayMonth = n - 1;
    m_dateWritten = true;
    m_monthCountdown = 0;
    return true;
}

bool DateTextParser::readTime(int hour)
{
    m_cursor.m_hour = hour;
    m_cursor.m_minute = 0;
    m_cursor.m_second = 0;
    if (!nextIsNumber())
        return false;
    m_cursor.m_minute = numberValue(m_tokens.take());
    if (m_tokens.takeChar(':')) {
        if (!nextIsNumber())
            return false;
        m_cursor.m_second = numberValue(m_tokens.take());
        if (m_tokens.takeChar('.') && nextIsNumber()) {
            m_cursor.m_micro = microFromFraction(m_tokens.take());
            return true;
        }
    }
    return !takeAmPm(m_tokens, hour, m_cursor) || isClockHour(hour);
}

// An hour written with AM or PM: a typed one must be an hour of the 12-hour clock, as "13pm"
// or "0pm" names no time; a stored or composed text keeps the reading it always had.
bool DateTextParser::isClockHour(int hour)
{
    if (!m_typed || (hour >= 1 && hour <= 12))
        return true;
    m_refusal = "with AM or PM the hour must be 1 to 12";
    return false;
}

// After "n-": a month name, or a number that is the month, the day or the
// year; then an optional year after another separator.
bool DateTextParser::readDate(int first)
{
    m_tokens.skipSpaces();
    const std::string token = m_tokens.front();
    if (isWord(token)) {
        const int month = monthNamed(m_tokens.take());
        if (month < 0)
            return false;
        m_cursor.m_dayMonth = first - 1;
        m_cursor.m_month = month;
        dropDot();
    } else if (isNumberToken(token)) {
        const std::string secondDigits = m_tokens.take();
        const int second = numberValue(secondDigits);
        if (second > 100 || secondDigits.size() == 4) {
            m_cursor.m_year = second;
            if (m_monthCountdown > 0) {
                m_cursor.m_dayMonth = first - 1;
                m_monthCountdown = 0;
            } else {
                m_cursor.m_month = first - 1;
            }
        } else if (OVLocale::instance().isUSDate()) {
            m_cursor.m_month = first - 1;
            m_cursor.m_dayMonth = second - 1;
        } else {
            m_cursor.m_dayMonth = first - 1;
            m_cursor.m_month = second - 1;
        }
    } else {
        return false;
    }
    m_dateWritten = true;
    if (!takeDateSeparator())
        return true;
    if (!nextIsNumber())
        return false;
    m_cursor.m_year = yearFromToken(m_tokens.take());
    return true;
}

// After "nnnn-": a year-first date, the form dates are stored in.  A typed
// text is nothing else; a stored or composed one that is no whole year-first
// date is read as readDate reads it, as it always was.
bool DateTextParser::readYearFirstOrDate(int first)
{
    if (m_typed)
        return readYearFirst(first);
    const TokenCursor tokens = m_tokens;
    const OVDateDetails cursor = m_cursor;
    if (readYearFirst(first))
        return true;
    m_tokens = tokens;
    m_cursor = cursor;
    return readDate(first);
}

// After "yyyy-": the month, as a number or a name, a separator and the day.
// The dot that may end a month name ("2027-Mar.-21") is also the separator
// of "2027.Mar.21"; after a number it is only the separator ("2027.03.21").
bool DateTextParser::readYearFirst(int year)
{
    m_tokens.skipSpaces();
    int month = -1;
    bool separated = false;
    if (isWord(m_tokens.front())) {
        month = monthNamed(m_tokens.take());
        if (month < 0)
            return false;
        separated = m_tokens.takeChar('.');
    } else if (isNumberToken(m_tokens.front())) {
        month = numberValue(m_tokens.take()) - 1;
    } else {
        return false;
    }
    if (!(takeDateSeparator() || separated) || !nextIsNumber())
        return false;
    m_cursor.m_year = year;
    m_cursor.m_month = month;
    m_cursor.m_dayMonth = numberValue(m_tokens.take()) - 1;
    m_dateWritten = true;
    return true;
}

bool DateTextParser::readOrdinal(int n)
{
    const int day = takeDayName();
    m_dateWritten = true;
    if (day < 0) {
        m_cursor.m_dayMonth = n - 1;
        // "30th OrLast": a month without that day takes its last day instead of carrying into
        // the next month, so that a monthly rule on the 29th to the 31st skips no month.
        if (takeOrLast())
            m_cursor.m_dayMonth
                = std::min(m_cursor.m_dayMonth, daysInMonth(m_cursor.m_month, m_cursor.m_year) - 1);
        return true;
    }
    // The n-th weekday counts from the month and year written so far.
    if (m_typed && !settle())
        return false;
    m_movedInItem = true;
    m_cursor.setWeekdayOfMonth(day, std::min(n, maxOrdinal) - 1, m_cursor.m_month, m_cursor.m_year);
    dropDot();
    return true;
}

// After "+": [-]k and a unit; the unit is chosen by how its word begins.
bool DateTextParser::readOffset()
{
    const int sign = m_tokens.takeChar('-') ? -1 : 1;
    if (!nextIsNumber())
        return false;
    const std::int64_t k = std::int64_t(numberValue(m_tokens.take())) * sign;
    const std::string unit = m_tokens.take();
    if (m_typed && unit != ":" && !isOffsetUnitWord(unit)) {
        m_refusal = "an offset needs its unit: seconds, minutes, hours, days, workdays, weeks, "
                    "months or years";
        return false;
    }
    if (unit == ":") {
        addTo(m_cursor.m_hour, k);
        if (nextIsNumber()) {
            addTo(m_cursor.m_minute, std::int64_t(numberValue(m_tokens.take())) * sign);
            if (m_tokens.takeChar(':'))
                addTo(m_cursor.m_second, std::int64_t(numberValue(m_tokens.take())) * sign);
        }
        return true;
    }
    switch (offsetUnitOf(unit)) {
    case OVOffsetUnit::Second:
        addTo(m_cursor.m_second, k);
        break;
    case OVOffsetUnit::Minute:
        addTo(m_cursor.m_minute, k);
        break;
    case OVOffsetUnit::Hour:
        addTo(m_cursor.m_hour, k);
        break;
    case OVOffsetUnit::Day:
        addTo(m_cursor.m_dayMonth, k);
        break;
    case OVOffsetUnit::WorkDay:
        return addWorkDays(k);
    case OVOffsetUnit::Week:
        addTo(m_cursor.m_dayMonth, 7 * k);
        break;
    case OVOffsetUnit::Month:
        addTo(m_cursor.m_month, k);
        break;
    case OVOffsetUnit::Year:
        addTo(m_cursor.m_year, k);
        break;
    case OVOffsetUnit::None:
        break;
    }
    return true;
}

int DateTextParser::dayNamed(const std::string& word)
{
    if (m_builtInNames)
        return OVLocale::findBuiltInDayName(word);
    const OVLocale& locale = OVLocale::instance();
    if (!m_typed)
        return locale.findDayName(word);
    bool tooShort = false;
    const int day = locale.findTypedDayName(word, &tooShort);
    m_shortName = m_shortName || tooShort;
    return day;
}

int DateTextParser::monthNamed(const std::string& word)
{
    if (m_builtInNames)
        return OVLocale::findBuiltInMonthName(word);
    const OVLocale& locale = OVLocale::instance();
    if (!m_typed)
        return locale.findMonthName(word);
    bool tooShort = false;
    const int month = locale.findTypedMonthName(word, &tooShort);
    m_shortName = m_shortName || tooShort;
    return month;
}

int DateTextParser::takeDayName()
{
    m_tokens.skipSpaces();
    if (!isWord(m_tokens.front()))
        return -1;
    const int day = dayNamed(m_tokens.front());
    if (day >= 0)
        m_tokens.take();
    return day;
}

int DateTextParser::takeMonthName()
{
    m_tokens.skipSpaces();
    if (!isWord(m_tokens.front()))
        return -1;
    const int month = monthNamed(m_tokens.front());
    if (month >= 0)
        m_tokens.take();
    return month;
}

bool DateTextParser::takeDateSeparator()
{
    return m_tokens.takeChar('-') || m_tokens.takeChar('/') || m_tokens.takeChar('.')
        || m_tokens.takeChar(',');
}

bool DateTextParser::takeOrLast()
{
    m_tokens.skipSpaces();
    if (m_tokens.front() != "ORLAST")
        return false;
    m_tokens.take();
    return true;
}

bool DateTextParser::takeOrdinalSuffix()
{
    return m_tokens.takeText("ST") || m_tokens.takeText("ND") || m_tokens.takeText("RD")
        || m_tokens.takeText("TH");
}

bool DateTextParser::nextIsNumber()
{
    m_tokens.skipSpaces();
    return isNumberToken(m_tokens.front());
}

void DateTextParser::dropDot()
{
    m_tokens.takeChar('.');
}

bool DateTextParser::isWorkDay(const std::string& calendar) const
{
    return m_workDays ? m_workDays->isWorkDay(m_cursor, calendar) : m_cursor.isWeekday();
}

void DateTextParser::stepDays(int days)
{
    m_cursor.m_dayMonth += days;
    m_cursor.normalise();
}

// Forward to the first working day, this day included; stops after
// maxSearchDays where it got to.
bool DateTextParser::rollToWorkDay(const std::string& calendar)
{
    for (int step = 0; step < maxSearchDays && !isWorkDay(calendar); ++step) {
        if (!spend(1))
            return false;
        stepDays(1);
    }
    return true;
}

// At least one day in the sign's direction, then on to a working day.
bool DateTextParser::stepToWorkDay(int sign, const std::string& calendar)
{
    for (int step = 0; step < maxSearchDays; ++step) {
        if (!spend(1))
            return false;
        stepDays(sign);
        if (isWorkDay(calendar))
            break;
    }
    return true;
}

// count working days forward (or back when negative); a run of maxSearchDays
// days without a working day ends the walk where it got to.
bool DateTextParser::addWorkDays(std::int64_t count)
{
    const int sign = count < 0 ? -1 : 1;
    int idle = 0;
    for (std::int64_t counted = 0; counted < count * sign && idle < maxSearchDays;) {
        if (!spend(1))
            return false;
        stepDays(sign);
        if (isWorkDay(std::string())) {
            ++counted;
            idle = 0;
        } else {
            ++idle;
        }
    }
    return true;
}

bool DateTextParser::spend(std::int64_t units)
{
    m_work += units;
    return m_work <= maxWork;
}
} // namespace

OVOffsetUnit offsetUnitOf(const std::string& word)
{
    if (startsWith(word, "S"))
        return OVOffsetUnit::Second;
    if (startsWith(word, "MI"))
        return OVOffsetUnit::Minute;
    if (startsWith(word, "H"))
        return OVOffsetUnit::Hour;
    if (startsWith(word, "D"))
        return OVOffsetUnit::Day;
    if (startsWith(word, "WORKDAY"))
        return OVOffsetUnit::WorkDay;
    if (startsWith(word, "W"))
        return OVOffsetUnit::Week;
    if (startsWith(word, "MO"))
        return OVOffsetUnit::Month;
    if (startsWith(word, "Y"))
        return OVOffsetUnit::Year;
    return OVOffsetUnit::None;
}

bool isTypedOffsetUnit(const std::string& word)
{
    return isOffsetUnitWord(word);
}

int yearOfTwoDigits(int digits, int currentYear)
{
    const int year = currentYear - DayNumber::floorMod(currentYear, 100) + digits;
    return year > currentYear + 10 ? year - 100 : year;
}

bool tokeniseDateText(OVTokenSet& tokens, const std::string& text)
{
    // The token functions count positions in an int.
    if (text.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    const int size = static_cast<int>(text.size());
    for (int pos = 0; pos < size;) {
        const char c = text[pos];
        int next = pos + 1;
        if (isAsciiDigit(c))
            next = tokeniseNumber(tokens, text, pos, 0);
        else if (isAsciiLetter(c))
            next = tokeniseWord(tokens, text, pos, true, 0);
        else if (isBlankChar(c))
            // A carriage return, blank to a date text, is none to the space tokeniser: passed
            // over all the same, so that a text not cleaned first (an offset's) ends.
            next = std::max(pos + 1, tokeniseSpace(tokens, text, pos));
        else
            tokens.addChar(c, 0);
        if (!isBlankChar(c) && static_cast<std::size_t>(next - pos) > maxDateTokenLength)
            return false;
        pos = next;
    }
    return true;
}

bool applyAmPm(OVTokenSet& tokens, int hour, OVDateDetails& cursor)
{
    return takeAmPm(tokens, hour, cursor);
}

namespace {
std::string cleanedDateText(const std::string& text, OVDateNames names = OVDateNames::User)
{
    const OVLocale& locale = OVLocale::instance();
    std::string cleaned = names == OVDateNames::BuiltIn || locale.isDefaultLocale()
        ? text
        : locale.translateNames(text);
    cleanWhitespace(cleaned, true, true, true, true);
    return cleaned;
}
} // namespace

OVDateText readDateText(const std::string& text, OVDateNames names)
{
    return cutDateText(cleanedDateText(text, names), names);
}

OVDate parseDateText(
    const OVDateText& text, const OVWorkDayList* workDays, const OVDate* base, int zone)
{
    if (text.blank)
        return OVDate::infinite();
    DateTextParser parser(workDays, base, zone);
    if (text.names == OVDateNames::BuiltIn)
        parser.readBuiltInNames();
    return parser.parse(text);
}

OVDate parseDate(const std::string& text, const OVWorkDayList* workDays, const OVDate* base,
    int zone, OVDateNames names)
{
    return parseDateText(readDateText(text, names), workDays, base, zone);
}

std::string zoneCodeRefusal(int code)
{
    if (!isExplicitTimeZone(code) || isClockZone(code))
        return std::string();
    return zoneRefusal(timeZoneName(code, OVZoneKeep), code);
}

std::string keptZoneRefusal(const std::string& text, OVDateNames names)
{
    // Only a zone written with GMT can be one no clock shows: a text without one is not read,
    // as every date of a plan is asked about as it opens.
    const auto gmt = std::search(text.begin(), text.end(), std::begin("GMT"), std::end("GMT") - 1,
        [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
    if (gmt == text.end())
        return std::string();
    const std::string cleaned = cleanedDateText(text, names);
    if (cleaned.empty())
        return std::string();
    // Any base does: whether a zone written is one a clock shows does not depend on the day.
    const OVDate base(2000, 0, 3, 0, 0, 0, 0, 0);
    DateTextParser parser(nullptr, &base, OVZoneDefault);
    if (names == OVDateNames::BuiltIn)
        parser.readBuiltInNames();
    parser.parse(cleaned);
    return parser.keptRefusal();
}

OVDate parseTypedDate(const std::string& text, const OVWorkDayList* workDays, const OVDate* base,
    std::string* reason, int zone)
{
    const std::string cleaned = cleanedDateText(text);
    if (cleaned.empty())
        return OVDate::infinite();
    DateTextParser parser(workDays, base, zone);
    parser.readAsTyped();
    const OVDate date = parser.parse(cleaned);
    if (!reason)
        return date;
    *reason = date.isNull() ? parser.refusal() : std::string();
    // Letters that only begin a name are the reason when the text reads
    // otherwise, as the plain reader, which takes them for the name, reads it
    // ("09:00d"); a text that is no date at all ("no date") is just unreadable.
    if (date.isNull() && reason->empty() && parser.metShortName()
        && parseDate(text, workDays, base, zone).isValid())
        *reason = tooShortName;
    return date;
}

namespace {
// The seconds into base's day at which cleaned reads as a typed time of day from base, or -1,
// with why in reason, when it reads as none or on another day.
int secondsIntoDay(const OVDate& base, const std::string& cleaned, std::string& reason)
{
    DateTextParser parser(nullptr, &base, OVZoneDefault);
    parser.readTimeOnly();
    const OVDate read = parser.parse(cleaned);
    reason = read.isNull() ? parser.refusal() : std::string();
    if (!read.isValid())
        return -1;
    const OVDateDetails day(base, OVZoneKeep);
    const OVDateDetails time(read, OVZoneKeep);
    if (time.m_year != day.m_year || time.m_dayYear != day.m_dayYear)
        return -1;
    if (time.m_micro != 0) {
        reason = "the seconds must be whole";
        return -1;
    }
    return time.m_hour * 3600 + time.m_minute * 60 + time.m_second;
}
} // namespace

bool parseTypedTimeOfDay(const std::string& text, int& seconds, std::string& reason)
{
    // A time of day reads as the same time whatever day and hour it is read from, where a
    // relative text ("now", "+1h") moves with them: so it is read from a Monday's midnight and
    // from the next day's noon, in universal time, which has no daylight saving to bend either.
    const std::string cleaned = cleanedDateText(text);
    if (cleaned.empty()) {
        reason = notATimeOfDay;
        return false;
    }
    const int fromMidnight = secondsIntoDay(OVDate(2000, 0, 3, 0, 0, 0, 0, 0), cleaned, reason);
    if (fromMidnight >= 0
        && secondsIntoDay(OVDate(2000, 0, 4, 12, 0, 0, 0, 0), cleaned, reason) == fromMidnight) {
        seconds = fromMidnight;
        return true;
    }
    if (fromMidnight >= 0 || reason.empty())
        reason = notATimeOfDay;
    return false;
}

int shownZone(const OVDate& shown)
{
    return shown.isValid() ? OVWallClock::clockOf(shown) : OVZoneDefault;
}

OVDate::OVDate(const std::string& text, const OVWorkDayList* workDays, const OVDate* base)
    : OVDate(parseDate(text, workDays, base))
{
}

OVDate OVDate::parse(const std::string& text, const OVWorkDayList* workDays, const OVDate* base)
{
    return parseDate(text, workDays, base);
}

OVDate OVDate::readTyped(const std::string& text, const OVWorkDayList* workDays, const OVDate* base,
    std::string* reason, int zone)
{
    return parseTypedDate(text, workDays, base, reason, zone);
}

OVDate OVDate::fromText(
    const std::string& text, const OVWorkDayList* workDays, const OVDate* base, int zone)
{
    return parseDate(text, workDays, base, zone);
}

bool OVDate::setText(const std::string& text, const OVWorkDayList* workDays, const OVDate* base)
{
    *this = parseDate(text, workDays, base);
    return !isNull();
}

} // namespace Omvari
