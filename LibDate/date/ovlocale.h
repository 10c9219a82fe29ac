// OVLocale: the user's date, time and number conventions, process-wide.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "LibCore/base/ovsingleton.h"

namespace Omvari {

class OVIdString;

// One selectable date format of the settings page.
struct OVLocaleDateFormat
{
    std::string m_display; // shown to the user, such as "dd/mm/yy"
    std::string m_dayFormat; // with the year, such as "%d/%m/%y"
    std::string m_shortDayFormat; // without the year, such as "%d/%m"
    bool m_monthFirst = false;
};

// Created on first use from the system's conventions, then overridden by the
// user's stored settings (the "System" entries of the parameter store).
// Not locked: set up on the GUI thread, read from anywhere.
class OVLocale : public OVSingleton<OVLocale>
{
public:
    OVLocale();
    ~OVLocale() override;
    OVLocale(const OVLocale&) = delete;
    OVLocale& operator=(const OVLocale&) = delete;

    // The one instance, with the stored settings applied.
    static OVLocale& instance();

    // The seven formats the settings page offers, in row order.
    static const std::vector<OVLocaleDateFormat>& dateFormatTable();

    void setDefaults();
    int load();
    int save();
    void setNames();

    void setDateFormat(int index);
    int getDateFormatIndex() const;
    void setDateTimeFormat(const std::string& format);
    void set24HourClock(bool on);
    // Accepts 90000, 90002 (kept as 90000) and explicit codes; ignores the rest.
    void setTimeZone(int code);
    void setFirstDay(int day);
    void setDefaultLocale(bool on);
    void setHoursPerDay(double hours);
    void setCurrency(const std::string& symbol);
    void setGroupSep(const std::string& separator);
    void setDecimal(const std::string& point);

    bool isUSDate() const;
    int getFirstDay() const;
    bool is24HourClock() const;
    std::string getDateFormat() const;
    std::string getDayFormat(bool shortForm) const;
    std::string getTimeFormat(bool shortForm) const;
    int getTimeZone() const;
    int getLocalTimeZone() const;
    bool isDefaultLocale() const;
    double getHoursPerDay() const;
    std::string getCurrency() const;
    std::string getGroupSep() const;
    std::string getDecimal() const;

    // Empty for an index out of range.
    std::string getDayName(int index, bool shortForm) const;
    std::string getMonthName(int index, bool shortForm) const;
    // The built-in names, which the date reader reads under every setting: the names a text
    // kept in a plan (a repeat rule) is written with.  Empty for an index out of range.
    static std::string builtInDayName(int index, bool shortForm);
    static std::string builtInMonthName(int index, bool shortForm);
    // The built-in day or month a text names, read as findDayName and findMonthName read it
    // with the built-in names in use, whatever names are in use: -1 when none or several.
    static int findBuiltInDayName(const std::string& text);
    static int findBuiltInMonthName(const std::string& text);
    // Unique prefix, case ignored; -1 when none or several match.  With the
    // system's names in use, a whole built-in long name is first read as
    // what it names: a day for findDayName, a month for findMonthName.
    int findDayName(const std::string& text) const;
    int findMonthName(const std::string& text) const;
    // As findDayName and findMonthName, for what a person types: a beginning
    // of a name is read only from three letters on, or when it is one of
    // that day's or month's names whole (the system's "wt." with or without
    // its dot), so that a stray letter or two ("d", "P") names nothing.
    // tooShort, when given, tells whether the text was such a beginning.
    int findTypedDayName(const std::string& text, bool* tooShort = nullptr) const;
    int findTypedMonthName(const std::string& text, bool* tooShort = nullptr) const;
    // The system's day and month names that stand in text as whole names
    // (case aside, no letter, digit or mark joined to them) replaced by the
    // built-in long ones.  A name that is a day and a month alike is the
    // month where the Date Formats put one, right after a day number or
    // year, or before a day number under a month-first format; otherwise it
    // is the day.  A name that stands for two days (or two months) is
    // replaced by a mark the date reader refuses.
    std::string translateNames(const std::string& text) const;
    // The zones of the settings page: local time, then every quarter hour from
    // +14:00 down to -14:00 that has an explicit code, each without and with
    // daylight saving where a clock shows it, and held among them in its place
    // where it is such a code that no clock shows (one an earlier list offered);
    // 0, universal time, is one the list holds anyway.
    OVIdString getTimeZoneList(int held = 0) const;

    std::string formatInt(int value, const std::string& format) const;
    // A format holding "$$$$" gives a money text.
    std::string formatNumber(double value, const std::string& format) const;
    std::string formatCurrency(
        double value, const std::string& format, const std::string& symbol) const;
    std::string normaliseNumber(const std::string& text) const;
    // A typed text's number (readTypedNumber), 0 when it is refused.
    double toDouble(const std::string& text) const;
    // The number a person typed, read by OVTypedNumber with this locale's decimal point and
    // group separator; the currency symbol may stand before or after it.  value is set only
    // when the text is read, reason (when given) says otherwise how to write it.  An empty text
    // is no number.
    bool readTypedNumber(
        const std::string& text, double& value, std::string* reason = nullptr) const;
    // A typed whole number that an int holds, read by readTypedNumber; false for any other
    // text, reason as readTypedNumber gives it.  value is set only when the text is read.
    bool readTypedInt(const std::string& text, int& value, std::string* reason = nullptr) const;
    // A typed text's whole number, 0 when it is refused or not whole.
    int toInt(const std::string& text) const;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Marks a number format as a money format.
    static const char* const moneyMarker;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
