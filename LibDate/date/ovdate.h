// OVDate: an instant in universal time with the zone it is shown in.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovtimezone.h"

namespace Omvari {

class OVWorkDayList;

// A date and time kept as year, day of year (0-based), seconds of day and
// microseconds, all universal time, plus the code of the zone it is shown in
// (see ovtimezone.h).  The zone never changes the instant.  Three reserved
// values stand for "not set" (null), "never" (infinite) and the beginning of
// time; ordered comparisons with a null or infinite side are always false.
// The class is not polymorphic: every stored object holds several dates, and
// a table pointer in each would take the date from 20 bytes to 32.  Nothing
// derives from it; dump is called on the date itself.
class OVDate
{
public:
    enum Kind { Null = 0, Beginning = 1, Infinite = 2 };
    // The years a typed date may fall in, as shown and (for the last) in
    // universal time: the reserved values are the first instant of year 0
    // (the beginning), of 9998 (null) and of 9999 (infinite), so a date
    // beyond these years could be one of them or sort and show as none is.
    static constexpr int firstYear = 1;
    static constexpr int lastYear = 9997;
    // The one check of those years, for a date read and a date moved alike: its year on its own
    // clock from firstYear to lastYear, and in universal time no later than lastYear.
    static bool holdsYears(std::int64_t shownYear, std::int64_t universalYear);
    // Why a date outside those years is refused, as the date reader says it.
    static std::string heldYearsReason();

    OVDate();
    explicit OVDate(int kind);
    // Fields read as local time in the given zone (month and day 0-based);
    // out-of-range fields are carried.  In the machine's zone they are the
    // instant its clock shows them (OVWallClock::instantOn): in the hour a
    // change repeats, the held code's hour, else the later one.
    OVDate(int year, int month, int day, int hour, int minute, int second, int micro, int zone,
        int held = OVZoneNoneHeld);
    OVDate(const OVDate&) = default;
    OVDate& operator=(const OVDate&) = default;

    static OVDate nullDate();
    static OVDate infinite();
    static OVDate beginning();
    // The current time, whole seconds, in the locale's default zone.
    static OVDate now();

    void setNull();
    void setInfinite();
    void setBeginning();
    bool isNull() const;
    bool isInfinite() const;
    bool isBeginning() const;
    bool isValid() const { return !isNull() && !isInfinite(); }
    // Whether this date lies in the years a date may hold (holdsYears), shown on its own clock;
    // a reserved value never does.
    bool isInHeldYears() const;

    int getYear() const { return m_date[0]; }
    int getDayOfYear() const { return m_date[1]; }
    int getSeconds() const { return m_date[2]; }
    int getMicro() const { return m_date[3]; }
    int getTimeZone() const { return m_timeZone; }
    // Resolves the code for this date; the instant is unchanged.
    void setTimeZone(int zone);

    // The instant 1970-01-01 00:00:00 UTC plus seconds, shown in zone.
    void setTimeT(std::int64_t seconds, int zone);
    // Seconds since 1970-01-01 00:00:00 UTC (microseconds dropped, rounding
    // towards the past), for any year; 0 for the three reserved values.
    std::int64_t toTimeT() const;

    bool operator==(const OVDate& other) const;
    bool operator!=(const OVDate& other) const { return !(*this == other); }
    bool operator<(const OVDate& other) const;
    bool operator<=(const OVDate& other) const;
    bool operator>(const OVDate& other) const { return other < *this; }
    bool operator>=(const OVDate& other) const { return other <= *this; }

    OVDate operator+(const OVDuration& duration) const;
    OVDate operator-(const OVDuration& duration) const;
    OVDate& operator+=(const OVDuration& duration);
    OVDate& operator-=(const OVDuration& duration);
    // This date minus other; the zones play no part.
    OVDuration operator-(const OVDate& other) const;

    // Carries the four parts into range.
    void normalise();

    // Date texts (ovdateparser.h): the date a text denotes, relative items
    // counting from base, working days asked of workDays, a text that names
    // no zone read in base's zone or else in zone (shownZone gives the one a
    // shown text leaves out); an empty text is the infinite date, an
    // unreadable one the null date.
    OVDate(const std::string& text, const OVWorkDayList* workDays, const OVDate* base);
    static OVDate parse(const std::string& text, const OVWorkDayList* workDays = nullptr,
        const OVDate* base = nullptr);
    static OVDate fromText(const std::string& text, const OVWorkDayList* workDays = nullptr,
        const OVDate* base = nullptr, int zone = OVZoneDefault);
    // What a user typed into a date field, read exactly or refused with a
    // reason (see parseTypedDate in ovdateparser.h).
    static OVDate readTyped(const std::string& text, const OVWorkDayList* workDays = nullptr,
        const OVDate* base = nullptr, std::string* reason = nullptr, int zone = OVZoneDefault);
    // False when the text gives the null date.
    bool setText(const std::string& text, const OVWorkDayList* workDays = nullptr,
        const OVDate* base = nullptr);
    // Display text through a format of codes (ovdateformat.h).
    std::string format(const std::string& format) const;

    std::ostream& dump(std::ostream& os, int indent) const;

private:
    void setParts(
        std::int64_t year, std::int64_t dayOfYear, std::int64_t seconds, std::int64_t micro);
    bool isReserved() const;

    int m_date[4] = { 9998, 0, 0, 0 }; // year, day of year, seconds of day, microseconds (UTC)
    int m_timeZone = 0; // zone code in which the date is shown
};

// Stored digit form: 21 digits, or 27 with microseconds first; always UTC.
std::ostream& operator<<(std::ostream& os, const OVDate& date);
// Reads the stored digit form, a number of seconds since 1970 (fewer than
// 12 characters) or a quoted date text; stops before any other character.
std::istream& operator>>(std::istream& is, OVDate& date);
// The same two forms for the member serialisers without a stream: the text
// is the whole stored digit form, or false leaves it to the stream operator.
bool parseSrlText(std::string_view text, OVDate& date);
bool appendSrlText(std::string& out, const OVDate& date, int precision);

} // namespace Omvari
