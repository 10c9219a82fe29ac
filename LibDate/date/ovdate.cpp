// OVDate: construction, comparison, arithmetic, the current time and the stored form.
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateparser.h"

#include <istream>
#include <mutex>
#include <ostream>

#include "LibCore/base/ovclock.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdaynumber.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovstoredform.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"

namespace Omvari {

using namespace DayNumber;

// Stored objects hold dates by the million: a date is its five ints.
static_assert(sizeof(OVDate) == 5 * sizeof(int), "OVDate carries nothing beyond its five ints");

namespace {
constexpr int nullYear = 9998;
constexpr int infiniteYear = 9999;
constexpr int beginningYear = 0;
constexpr std::int64_t daySeconds = 86400;
constexpr std::int64_t million = 1000000;
// Seconds since 1970 are kept within about a billion years either way, so
// the year always fits an int.
constexpr std::int64_t timeTLimit = 30000000000000000LL;

// Orders two ordinary dates: year, day of year, seconds, microseconds.
int compareInstants(const OVDate& a, const OVDate& b)
{
    const int left[4] = { a.getYear(), a.getDayOfYear(), a.getSeconds(), a.getMicro() };
    const int right[4] = { b.getYear(), b.getDayOfYear(), b.getSeconds(), b.getMicro() };
    for (int i = 0; i < 4; ++i) {
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

// The year and day of the year of day number n, as yearOfDay gives them.  The dates a thread
// places follow one another, mostly within a year: the last year found is tried first.
void yearOfDayNear(std::int64_t n, std::int64_t& year, std::int64_t& dayOfYear)
{
    struct Year
    {
        std::int64_t first = 1; // day number of its 1 January; none kept while above last
        std::int64_t last = 0; // day number of its 31 December
        std::int64_t year = 0;
    };
    thread_local Year recent;
    if (n >= recent.first && n <= recent.last) {
        year = recent.year;
        dayOfYear = n - recent.first;
        return;
    }
    yearOfDay(n, year, dayOfYear);
    recent.first = n - dayOfYear;
    recent.last = recent.first + daysBeforeMonth(12, year) - 1;
    recent.year = year;
}

bool isNullOrInfinite(const OVDate& date)
{
    return date.isNull() || date.isInfinite();
}

// Reads a quoted date text up to the closing quote or the end of the stream;
// only a bounded prefix is kept.
std::string readQuotedText(std::istream& is)
{
    constexpr std::size_t maxQuoted = 4096;
    std::string text;
    is.get();
    while (is.good()) {
        const int c = is.get();
        if (c == std::char_traits<char>::eof() || c == '"')
            break;
        if (text.size() < maxQuoted)
            text.push_back(static_cast<char>(c));
    }
    if (is.eof())
        is.clear(is.rdstate() & ~std::ios::failbit);
    return text;
}
} // namespace

OVDate::OVDate() = default;

OVDate::OVDate(int kind)
{
    if (kind == Beginning)
        setBeginning();
    else if (kind == Infinite)
        setInfinite();
}

OVDate::OVDate(
    int year, int month, int day, int hour, int minute, int second, int micro, int zone, int held)
{
    const std::int64_t seconds = std::int64_t(hour) * 3600 + std::int64_t(minute) * 60 + second;
    // Fields in range (every stored date read) carry nothing: the day of the
    // year is their sum, and with no zone offset the parts are final.
    const bool inRange = month >= 0 && month < 12 && day >= 0 && day < monthLength(month, year)
        && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60
        && micro >= 0 && micro < million;
    int dayYear = 0;
    if (inRange)
        dayYear = daysBeforeMonth(month, year) + day;
    else
        joinDayOfYear(year, month, day, year, dayYear);
    m_timeZone = askedTimeZone(zone, *this);
    if (m_timeZone == OVZoneLocal) {
        const OVWallClock clock
            = { daysBeforeYear(year) - daysBeforeYear(1970) + dayYear, seconds };
        setParts(1970, 0, clock.instantOn(OVZoneLocal, held, m_timeZone), micro);
        return;
    }
    const int offset = timeZoneOffset(m_timeZone, true);
    if (!inRange || offset != 0) {
        setParts(year, dayYear, seconds - offset, micro);
        return;
    }
    m_date[0] = year;
    m_date[1] = dayYear;
    m_date[2] = static_cast<int>(seconds);
    m_date[3] = micro;
}

// The reserved dates are made once: every new stored object starts with them.
OVDate OVDate::nullDate()
{
    static const OVDate date(Null);
    return date;
}

OVDate OVDate::infinite()
{
    static const OVDate date(Infinite);
    return date;
}

OVDate OVDate::beginning()
{
    static const OVDate date(Beginning);
    return date;
}

OVDate OVDate::now()
{
    struct Cache
    {
        std::mutex lock;
        bool filled = false;
        std::int64_t second = 0;
        int zone = 0;
        int machine = 0;
        OVDate date;
    };
    static Cache cache;
    const std::int64_t second = OVClock::nowSeconds();
    const int zone = OVLocale::instance().getTimeZone();
    // Under the machine's zone, its code then too: a clock held still (a test's) outlasts a
    // change of TZ.
    const int machine = zone == OVZoneLocal ? localZoneAt(second) : 0;
    std::lock_guard<std::mutex> guard(cache.lock);
    if (!cache.filled || cache.second != second || cache.zone != zone || cache.machine != machine) {
        cache.date.setTimeT(second, OVZoneDefault);
        cache.second = second;
        cache.zone = zone;
        cache.machine = machine;
        cache.filled = true;
    }
    return cache.date;
}

bool OVDate::holdsYears(std::int64_t shownYear, std::int64_t universalYear)
{
    return shownYear >= firstYear && shownYear <= lastYear && universalYear <= lastYear;
}

std::string OVDate::heldYearsReason()
{
    return "the year must be " + std::to_string(firstYear) + " to " + std::to_string(lastYear);
}

bool OVDate::isInHeldYears() const
{
    // A universal year outside these is shown outside the years on every clock, and is not
    // turned to a wall clock at all.
    if (!isValid() || m_date[0] < firstYear - 1 || m_date[0] > lastYear)
        return false;
    // No clock is a day away from universal time: only the first and last years need one.
    if (m_date[0] > firstYear && m_date[0] < lastYear)
        return true;
    std::int64_t shown = 0;
    int month = 0;
    int day = 0;
    civilOfDay(daysBeforeYear(1970) + OVWallClock::of(*this).day, shown, month, day);
    return holdsYears(shown, m_date[0]);
}

void OVDate::setNull()
{
    setParts(nullYear, 0, 0, 0);
    m_timeZone = 0;
}

void OVDate::setInfinite()
{
    setParts(infiniteYear, 0, 0, 0);
    m_timeZone = 0;
}

void OVDate::setBeginning()
{
    setParts(beginningYear, 0, 0, 0);
    m_timeZone = 0;
}

bool OVDate::isNull() const
{
    return m_date[0] == nullYear && m_date[1] == 0 && m_date[2] == 0 && m_date[3] == 0;
}

bool OVDate::isInfinite() const
{
    return m_date[0] == infiniteYear && m_date[1] == 0 && m_date[2] == 0 && m_date[3] == 0;
}

bool OVDate::isBeginning() const
{
    return m_date[0] == beginningYear && m_date[1] == 0 && m_date[2] == 0 && m_date[3] == 0;
}

void OVDate::setTimeZone(int zone)
{
    m_timeZone = resolveTimeZone(zone, *this);
}

void OVDate::setTimeT(std::int64_t seconds, int zone)
{
    if (seconds > timeTLimit)
        seconds = timeTLimit;
    if (seconds < -timeTLimit)
        seconds = -timeTLimit;
    setParts(1970, 0, seconds, 0);
    m_timeZone = 0;
    setTimeZone(zone);
}

std::int64_t OVDate::toTimeT() const
{
    if (isNull() || isInfinite() || isBeginning())
        return 0;
    const std::int64_t days = daysBeforeYear(m_date[0]) - daysBeforeYear(1970) + m_date[1];
    return days * daySeconds + m_date[2];
}

bool OVDate::operator==(const OVDate& other) const
{
    return compareInstants(*this, other) == 0 && m_timeZone == other.m_timeZone;
}

bool OVDate::operator<(const OVDate& other) const
{
    if (isNullOrInfinite(*this) || isNullOrInfinite(other))
        return false;
    return compareInstants(*this, other) < 0;
}

bool OVDate::operator<=(const OVDate& other) const
{
    if (isNullOrInfinite(*this) || isNullOrInfinite(other))
        return false;
    return compareInstants(*this, other) <= 0;
}

OVDate OVDate::operator+(const OVDuration& duration) const
{
    OVDate sum(*this);
    return sum += duration;
}

OVDate OVDate::operator-(const OVDuration& duration) const
{
    OVDate difference(*this);
    return difference -= duration;
}

OVDate& OVDate::operator+=(const OVDuration& duration)
{
    setParts(m_date[0], std::int64_t(m_date[1]) + duration.getDays(),
        std::int64_t(m_date[2]) + duration.getSeconds(),
        std::int64_t(m_date[3]) + duration.getMicro());
    return *this;
}

OVDate& OVDate::operator-=(const OVDuration& duration)
{
    setParts(m_date[0], std::int64_t(m_date[1]) - duration.getDays(),
        std::int64_t(m_date[2]) - duration.getSeconds(),
        std::int64_t(m_date[3]) - duration.getMicro());
    return *this;
}

OVDuration OVDate::operator-(const OVDate& other) const
{
    const std::int64_t days
        = daysBeforeYear(m_date[0]) - daysBeforeYear(other.m_date[0]) + m_date[1] - other.m_date[1];
    // The seconds difference is below a day and carries no overflow risk.
    return OVDuration(clampToInt(days), m_date[2] - other.m_date[2], m_date[3] - other.m_date[3]);
}

void OVDate::normalise()
{
    setParts(m_date[0], m_date[1], m_date[2], m_date[3]);
}

void OVDate::setParts(
    std::int64_t year, std::int64_t dayOfYear, std::int64_t seconds, std::int64_t micro)
{
    seconds += floorDiv(micro, million);
    micro = floorMod(micro, million);
    dayOfYear += floorDiv(seconds, daySeconds);
    seconds = floorMod(seconds, daySeconds);
    std::int64_t day = dayOfYear;
    if (dayOfYear < 0 || dayOfYear >= daysBeforeMonth(12, year))
        yearOfDayNear(daysBeforeYear(year) + dayOfYear, year, day);
    m_date[0] = clampToInt(year);
    m_date[1] = static_cast<int>(day);
    m_date[2] = static_cast<int>(seconds);
    m_date[3] = static_cast<int>(micro);
}

std::ostream& OVDate::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDate", os, indent);
    d.add("m_date", OVDump::toText(*this));
    OV_DUMP(d, m_timeZone);
    return os;
}

std::ostream& operator<<(std::ostream& os, const OVDate& date)
{
    std::string text;
    appendSrlText(text, date, -1);
    return os << text;
}

namespace {

// printf's "%0*d": a minus sign counts in the width.  Written at to (an int
// in a width up to 6 takes at most 11 characters); returns the end.
char* putPadded(char* to, long long value, int width)
{
    // The common case, a field that fills its width exactly, is written
    // from its last digit back without a buffer.
    if (value >= 0 && value < 1000000 && width <= 6) {
        static constexpr long long limits[7] = { 1, 10, 100, 1000, 10000, 100000, 1000000 };
        if (value < limits[width]) {
            for (int i = width - 1; i >= 0; --i) {
                to[i] = static_cast<char>('0' + value % 10);
                value /= 10;
            }
            return to + width;
        }
    }
    char digits[24];
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (negative)
        *to++ = '-';
    for (int pad = width - count - (negative ? 1 : 0); pad > 0; --pad)
        *to++ = '0';
    while (count > 0)
        *to++ = digits[--count];
    return to;
}

// One field of the stored form, as StoredForm::takeField reads it; a field
// of digits only (as the writer gives them all) is read here directly.
int storedField(std::string_view run, std::size_t& pos, std::size_t width)
{
    if (pos + width <= run.size()) {
        int value = 0;
        std::size_t i = pos;
        for (; i < pos + width && run[i] >= '0' && run[i] <= '9'; ++i)
            value = value * 10 + (run[i] - '0');
        if (i == pos + width) {
            pos = i;
            return value;
        }
    }
    return StoredForm::takeField(run, pos, width);
}

// The fields of the long stored form, read as the stream operator reads them.
OVDate storedDigitsDate(std::string_view run)
{
    std::size_t pos = 0;
    const int micro = run.size() >= 27 ? storedField(run, pos, 6) : 0;
    const int second = storedField(run, pos, 2);
    const int minute = storedField(run, pos, 2);
    const int hour = storedField(run, pos, 2);
    const int day = storedField(run, pos, 2);
    const int month = storedField(run, pos, 2);
    const int year = storedField(run, pos, 5);
    // "%06d" writes a zone west of -13:53:20 as seven characters, sign included;
    // take all seven so that such a zone reads back as written.
    const int zone = storedField(run, pos, run.size() == pos + 7 && run[pos] == '-' ? 7 : 6);
    OVDate date(year, month, day, hour, minute, second, micro, 0);
    date.setTimeZone(zone);
    return date;
}

} // namespace

bool appendSrlText(std::string& out, const OVDate& date, int)
{
    int year = 0, month = 0, day = 0;
    splitDayOfYear(date.getDayOfYear(), date.getYear(), year, month, day);
    const int seconds = date.getSeconds();
    // Eight fields of at most 11 characters each (an int and its sign).
    char text[8 * 12];
    char* end = text;
    if (date.getMicro() != 0)
        end = putPadded(end, date.getMicro(), 6);
    end = putPadded(end, seconds % 60, 2);
    end = putPadded(end, seconds % 3600 / 60, 2);
    end = putPadded(end, seconds / 3600, 2);
    end = putPadded(end, day, 2);
    end = putPadded(end, month, 2);
    end = putPadded(end, year, 5);
    end = putPadded(end, date.getTimeZone(), 6);
    out.append(text, end);
    return true;
}

bool parseSrlText(std::string_view text, OVDate& date)
{
    if (text.size() < 12 || text.size() > StoredForm::maxRun)
        return false;
    for (const char c : text) {
        if ((c < '0' || c > '9') && c != '-')
            return false;
    }
    date = storedDigitsDate(text);
    return true;
}

std::istream& operator>>(std::istream& is, OVDate& date)
{
    std::string run;
    if (StoredForm::collectRun(is, run) == '"') {
        const std::string text = readQuotedText(is);
        if (!text.empty()) {
            date = parseDate(text, nullptr, nullptr);
            return is;
        }
    }
    if (run.size() < 12) {
        date.setTimeT(StoredForm::runValue(run), OVZoneDefault);
        const bool dst = isDaylightSaving(date.toTimeT());
        date.setTimeZone(setDaylightSavingBit(date.getTimeZone(), dst));
        return is;
    }
    date = storedDigitsDate(run);
    return is;
}

} // namespace Omvari
