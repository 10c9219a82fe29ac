// OVDuration: a signed length of time in days, seconds and microseconds.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace Omvari {

// A length of time whose parts are kept normalised: seconds within a day,
// microseconds within a second, and the parts agreeing in sign where set()
// makes them.  Entered text counts its day unit "D" as one working day of
// the locale's hours per day; everything else counts 24-hour days.
// A plain value without virtual functions: a loaded plan holds millions.
class OVDuration
{
public:
    OVDuration(int seconds = 0);
    OVDuration(int days, int seconds, int micro);
    OVDuration(const OVDuration&) = default;
    OVDuration& operator=(const OVDuration&) = default;

    // Assigns the parts and normalises them.
    void set(int days, int seconds, int micro);
    void clear();

    int getDays() const { return m_days; }
    int getSeconds() const { return m_seconds; }
    int getMicro() const { return m_micro; }
    // days x 86,400 + seconds; the microseconds are ignored.
    int getTotalSeconds() const;
    double toDays() const;

    bool operator==(const OVDuration& other) const;
    bool operator!=(const OVDuration& other) const { return !(*this == other); }
    bool operator==(int seconds) const { return *this == OVDuration(seconds); }
    bool operator<(const OVDuration& other) const;
    bool operator<=(const OVDuration& other) const { return !(other < *this); }
    bool operator>(const OVDuration& other) const { return other < *this; }
    bool operator>=(const OVDuration& other) const { return !(*this < other); }
    bool operator<(int seconds) const { return *this < OVDuration(seconds); }
    bool operator>(int seconds) const { return *this > OVDuration(seconds); }

    OVDuration operator+(const OVDuration& other) const;
    OVDuration operator-(const OVDuration& other) const;
    OVDuration& operator+=(const OVDuration& other);
    OVDuration& operator-=(const OVDuration& other);
    // Scales each part; see the implementation for the rounding rule.
    OVDuration operator*(double factor) const;
    // Ratio of the two lengths in days; 0 when other is zero.
    double operator/(const OVDuration& other) const;

    // Reads a kept text such as "2h 30m", "1:30" or "1.5D", its numbers in the C
    // form; a text without a usable number gives defaultSeconds.  Never rejects
    // a text.  What a person typed is read by readTyped instead.
    bool setText(const std::string& text, int defaultSeconds);
    static OVDuration fromText(const std::string& text);
    // Reads what a person typed as a duration as a whole: blank (zero), or
    // numbers that give hours, minutes, seconds or days, each followed at most
    // by its unit word ("h", "hours", "min", ...), apart by blanks or colons.
    // Each number is read as the user's locale writes it (OVLocale::readTypedNumber:
    // "1,5" is an hour and a half under a decimal comma, and refused where the comma
    // groups thousands).  "abc", "5 apples", "2!h" or "-2h" say no length at all.
    // Minutes and seconds after a colon are below 60 ("1:75" is refused, not read
    // as 02:15).  duration is set only when the text is read; reason (when given)
    // may say why it was not.
    static bool readTyped(
        const std::string& text, OVDuration& duration, std::string* reason = nullptr);
    // Whether readTyped takes text.
    static bool isEnteredText(const std::string& text, std::string* reason = nullptr);
    // "hh:mm", or "hh:mm:ss[.micro]" with seconds or when they are not zero.
    std::string toText(bool withSeconds) const;

    std::ostream& dump(std::ostream& os, int indent) const;

private:
    friend std::istream& operator>>(std::istream& is, OVDuration& duration);
    friend OVDuration durationFromRun(std::string_view run);

    int m_days = 0; // whole days of 86,400 seconds
    int m_seconds = 0; // -86,399..86,399
    int m_micro = 0; // -999,999..999,999
};

// The zero length, for comparing entered durations with.
extern const OVDuration OVDurationZero;

// Stored form: "%08ld%08ld@" of days and seconds, with six digits of
// microseconds before the "@" when they are not zero.
std::ostream& operator<<(std::ostream& os, const OVDuration& duration);
std::istream& operator>>(std::istream& is, OVDuration& duration);
// The stored digits of a duration (up to its "@"), as the stream operator
// reads them.
OVDuration durationFromRun(std::string_view run);

} // namespace Omvari
