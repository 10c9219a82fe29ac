// OVLocale: system defaults, stored settings, names and number texts.
#include "LibDate/date/ovlocale.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <ctime>
#include <mutex>
#include <ostream>
#include <string_view>

#include <QLocale>
#include <QString>

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovtypednumber.h"

namespace Omvari {

const char* const OVLocale::moneyMarker = "$$$$";

namespace {
using Names = std::vector<std::string>;

const Names builtInDayShort = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
const Names builtInDayLong
    = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
const Names builtInMonthShort
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
const Names builtInMonthLong = { "January", "February", "March", "April", "May", "June", "July",
    "August", "September", "October", "November", "December" };

// Setting keys of the parameter store.
const char* const keyFirstDay = "DateFirstDay";
const char* const keyDayFormat = "DateDayFormat";
const char* const key24Hours = "DateIs24Hours";
const char* const keyDefaultLocale = "DateDefaultLocale";
const char* const keyTimeZone = "DateTimezone";
const char* const keyCurrency = "LocaleCurrency";
const char* const keyGroupSep = "LocaleGroupSep";
const char* const keyDecimal = "LocaleDecimal";

// Row of the format table that a system short date format (Qt's tokens) matches.
int rowForSystemDateFormat(const std::string& qtFormat)
{
    static const char* const rewrites[][2] = { { "yyyy", "%Y" }, { "MMMM", "%B" }, { "dddd", "%A" },
        { "MMM", "%b" }, { "ddd", "%a" }, { "yy", "%y" }, { "MM", "%m" }, { "dd", "%D" },
        { "M", "%m" }, { "d", "%D" }, { "%D", "%d" } };
    std::string format = qtFormat;
    for (const auto& rewrite : rewrites)
        format = replaceText(format, rewrite[0], rewrite[1]);
    const auto positionOf = [&format](const char* token) {
        const std::size_t pos = format.find(token);
        return pos == std::string::npos ? -1 : static_cast<int>(pos);
    };
    const bool fourDigitYear = positionOf("%Y") >= 0;
    int monthPos = positionOf("%b");
    if (monthPos < 0)
        monthPos = positionOf("%m") >= 0 ? positionOf("%m") : 0;
    const int dayPos = positionOf("%d");
    const bool slash = format.find('/') != std::string::npos;
    if (dayPos <= monthPos)
        return fourDigitYear ? (slash ? 1 : 3) : (slash ? 0 : 2);
    return fourDigitYear ? 6 : (slash ? 4 : 5);
}

// Inserts separator before every third digit counted leftwards from end,
// only where a digit stands in front.
std::string groupDigits(std::string text, std::size_t end, const std::string& separator)
{
    if (separator.empty())
        return text;
    const auto isDigit = [&text](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    int count = 0;
    for (std::size_t i = end; i > 0 && isDigit(i - 1); --i) {
        if (++count % 3 == 0 && i - 1 > 0 && isDigit(i - 2))
            text.insert(i - 1, separator);
    }
    return text;
}

int findName(const std::string& text, std::initializer_list<const Names*> lists)
{
    for (const Names* names : lists) {
        const int index = findUniqueEntry(text, *names, true, true);
        if (index >= 0)
            return index;
    }
    return -1;
}

std::string nameAt(const Names& names, int index)
{
    return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : std::string();
}

// The built-in long names are what the local ones are read as: each stands
// for its own kind alone, whatever local name of the other kind it begins.
int findLocalName(const std::string& text, const Names& ownKind, const Names& otherKind,
    std::initializer_list<const Names*> lists)
{
    const int own = findUniqueEntry(text, ownKind, false, true);
    if (own >= 0 || findUniqueEntry(text, otherKind, false, true) >= 0)
        return own;
    return findName(text, lists);
}

// A beginning of a name that a person types stands for the name from this
// many letters on, the length of the usual short forms ("Dec", "paź").
constexpr std::size_t typedNameLetters = 3;

// A name as typed without the dots that end an abbreviation ("wt." as "wt").
QString withoutEndingDots(QString name)
{
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}

// The letters of a UTF-8 text before the dots that end it.
std::size_t lettersBeforeEndingDots(const std::string& text)
{
    const std::size_t end = text.find_last_not_of('.') + 1; // 0 when all dots
    return static_cast<std::size_t>(std::count_if(text.begin(), text.begin() + end,
        [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Whether typed, a beginning of the index-th name of one of the lists, is
// long enough to stand for it: three letters or more, or one of the index-th
// names whole, case and ending dots aside.  A shorter beginning is a stray
// key, not a day or month.
bool typedNameReads(const std::string& typed, int index, std::initializer_list<const Names*> lists)
{
    if (lettersBeforeEndingDots(typed) >= typedNameLetters)
        return true;
    const QString text = withoutEndingDots(QString::fromStdString(typed));
    for (const Names* names : lists) {
        const QString name = withoutEndingDots(QString::fromStdString(nameAt(*names, index)));
        if (!name.isEmpty() && name.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

uint codePointAt(const QString& text, int at)
{
    if (QChar::isHighSurrogate(text[at].unicode()) && at + 1 < text.size())
        return QChar::surrogateToUcs4(text[at], text[at + 1]);
    return text[at].unicode();
}

uint codePointBefore(const QString& text, int at)
{
    if (QChar::isLowSurrogate(text[at - 1].unicode()) && at >= 2)
        return QChar::surrogateToUcs4(text[at - 2], text[at - 1]);
    return text[at - 1].unicode();
}

// Letters, digits and marks join into one word with a name they touch.
bool isWordChar(uint c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// What a local name stands for of each kind: an index, none, or several (a
// name that two days share can carry neither).
constexpr int namesNone = -1;
constexpr int namesSeveral = -2;

struct LocalName
{
    QString m_text; // as the system writes it
    int m_day = namesNone; // 0 Sunday .. 6 Saturday
    int m_month = namesNone; // 0 January .. 11 December
    bool m_wordFirst = true; // begins with a letter, digit or mark
    bool m_wordLast = true; // ends with one
};
using LocalNames = std::vector<LocalName>;

// Adds name as the index-th of its kind; a name met before, case aside,
// stands for both.
void addLocalName(LocalNames& names, const std::string& name, int LocalName::*kind, int index)
{
    if (name.empty())
        return;
    const QString text = QString::fromStdString(name);
    for (LocalName& known : names) {
        if (known.m_text.compare(text, Qt::CaseInsensitive) == 0) {
            int& slot = known.*kind;
            slot = slot == namesNone || slot == index ? index : namesSeveral;
            return;
        }
    }
    LocalName added;
    added.m_text = text;
    added.*kind = index;
    added.m_wordFirst = isWordChar(codePointAt(text, 0));
    added.m_wordLast = isWordChar(codePointBefore(text, text.size()));
    names.push_back(added);
}

// Whether name stands at at in text as a whole name, case aside: no letter,
// digit or mark joins it on either side, so that "1月" is not read inside
// "11月", nor "ma" inside "maalisk.".  afterWord: a letter, digit or mark
// stands before at.
bool standsWhole(const QString& text, int at, bool afterWord, const LocalName& name)
{
    const int end = at + name.m_text.size();
    if (end > text.size() || (afterWord && name.m_wordFirst)
        || text.midRef(at, name.m_text.size()).compare(name.m_text, Qt::CaseInsensitive) != 0)
        return false;
    return end == text.size() || !name.m_wordLast || !isWordChar(codePointAt(text, end));
}

// The longest local name standing whole at at; none when no name does.
const LocalName* wholeNameAt(const LocalNames& names, const QString& text, int at)
{
    const bool afterWord = at > 0 && isWordChar(codePointBefore(text, at));
    const LocalName* found = nullptr;
    for (const LocalName& name : names) {
        if ((!found || name.m_text.size() > found->m_text.size())
            && standsWhole(text, at, afterWord, name))
            found = &name;
    }
    return found;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A name after a number and a date separator or blanks ("05-mar", "05 mar",
// "2040-mar") stands where the reader takes a month; the minutes of a time
// ("14:00 mar") are no such number.
bool followsDateNumber(const QString& text, int at)
{
    const auto blanksBefore = [&text](int i) {
        while (i > 0 && isBlank(text[i - 1]))
            --i;
        return i;
    };
    int end = blanksBefore(at);
    if (end > 0 && QStringLiteral("-/.,").contains(text[end - 1]))
        end = blanksBefore(end - 1);
    int start = end;
    while (start > 0 && isAsciiDigit(text[start - 1]))
        --start;
    return start < end && (start == 0 || text[start - 1] != QLatin1Char(':'));
}

// A name before blanks and a day number that neither a date separator nor a
// time follows ("mar 05, 2040", not "mar 05/03/40" nor "mar 14:00").
bool precedesDayNumber(const QString& text, int end)
{
    int start = end;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    int digitsEnd = start;
    while (digitsEnd < text.size() && isAsciiDigit(text[digitsEnd]))
        ++digitsEnd;
    return start > end && digitsEnd > start
        && (digitsEnd == text.size() || isBlank(text[digitsEnd])
            || text[digitsEnd] == QLatin1Char(','));
}

// A name that is a day and a month alike ("mar" in Spanish) is the month
// where the Date Formats put one: after the day number, or before it where
// the month comes first.  Elsewhere it is the weekday that leads every date
// the program writes.
bool readsAsMonth(const LocalName& name, const QString& text, int at, int end, bool monthFirst)
{
    if (name.m_day == namesNone || name.m_month == namesNone)
        return name.m_day == namesNone;
    return followsDateNumber(text, at) || (monthFirst && precedesDayNumber(text, end));
}

// The built-in long name a local name is read as, or "?", which the reader
// refuses, for a name that stands for several of its kind.
QString readingOf(int index, const Names& builtIn)
{
    return index >= 0 ? QString::fromStdString(builtIn[index]) : QStringLiteral("?");
}
} // namespace

struct OVLocale::Impl
{
    bool m_USDate = false; // month before day in dates
    int m_firstDay = 0; // first day of the week, 0 Sunday .. 6 Saturday
    bool m_24hourClock = true;
    std::string m_dateFormat; // full date and time format
    std::string m_dayFormat; // date with the year
    std::string m_shortDayFormat; // date without the year
    std::string m_timeFormat; // time with seconds
    std::string m_shortTimeFormat; // time without seconds
    int m_timeZone = OVZoneLocal; // default zone of new dates: 90000 or explicit, never else
    int m_localTimeZone = 0; // the machine's standard zone, with its daylight bit of now
    double m_hoursPerDay = 24.0; // hours of a working day; set from the plan, never stored here
    bool m_defaultLocale = true; // built-in English names instead of the system's
    Names m_weekdayShort, m_weekdayLong, m_weekdayDShort, m_weekdayDLong;
    Names m_monthShort, m_monthLong, m_monthDShort, m_monthDLong;
    LocalNames m_localNames; // the system's day and month names as the reader meets them
    std::string m_currency;
    std::string m_groupSep;
    std::string m_decimal;
};

OVLocale::OVLocale()
    : impl(std::make_unique<Impl>())
{
    setDefaults();
}

OVLocale::~OVLocale() = default;

OVLocale& OVLocale::instance()
{
    static std::once_flag created;
    std::call_once(created, [] {
        auto* locale = new OVLocale();
        locale->load();
        OVSingleton<OVLocale>::setInstance(locale, true);
        if (OVSingleton<OVLocale>::instance() != locale)
            delete locale; // another was installed first and is kept
    });
    return *OVSingleton<OVLocale>::instance();
}

const std::vector<OVLocaleDateFormat>& OVLocale::dateFormatTable()
{
    static const std::vector<OVLocaleDateFormat> table = {
        { "dd/mm/yy", "%d/%m/%y", "%d/%m", false },
        { "dd/mmm/yyyy", "%d/%b/%Y", "%d/%b", false },
        { "dd-mm-yy", "%d-%m-%y", "%d-%m", false },
        { "dd-mmm-yyyy", "%d-%b-%Y", "%d-%b", false },
        { "mm/dd/yy", "%m/%d/%y", "%m/%d", true },
        { "mm-dd-yy", "%m-%d-%y", "%m-%d", true },
        { "mmm dd, yyyy", "%b %d, %Y", "%b %d", true },
    };
    return table;
}

void OVLocale::setDefaults()
{
    const QLocale system;
    impl->m_USDate = false;
    impl->m_firstDay = static_cast<int>(system.firstDayOfWeek()) % 7;
    setDateFormat(rowForSystemDateFormat(fromQString(system.dateFormat(QLocale::ShortFormat))));
    set24HourClock(
        !system.timeFormat(QLocale::ShortFormat).contains(QLatin1Char('a'), Qt::CaseInsensitive));
    rereadMachineZone();
    impl->m_localTimeZone
        = makeTimeZoneCode(static_cast<int>(-timezone), systemIsDaylightSaving(), false);
    impl->m_timeZone = OVZoneLocal;
    impl->m_hoursPerDay = 24.0;
    impl->m_defaultLocale = true;
    setNames();
    impl->m_currency = fromQString(system.currencySymbol(QLocale::CurrencySymbol));
    // UTF-8 rather than a single Latin-1 byte: texts are UTF-8 throughout, and
    // some locales group with a no-break space.
    impl->m_groupSep = fromQString(QString(system.groupSeparator()));
    impl->m_decimal = fromQString(QString(system.decimalPoint()));
}

int OVLocale::load()
{
    const OVParam& param = *OVParam::instance();
    const std::string firstDay = param.systemValue(keyFirstDay);
    if (!firstDay.empty())
        impl->m_firstDay = textToInt(firstDay, impl->m_firstDay);
    impl->m_dayFormat = param.systemValue(keyDayFormat);
    setDateFormat(getDateFormatIndex());
    const std::string clock = param.systemValue(key24Hours);
    if (!clock.empty())
        set24HourClock(textToBool(clock, impl->m_24hourClock));
    const std::string defaultLocale = param.systemValue(keyDefaultLocale);
    if (!defaultLocale.empty())
        impl->m_defaultLocale = textToBool(defaultLocale, impl->m_defaultLocale);
    // Through the same checks as the settings page: a hand-edited code that
    // the zone resolution cannot end on is refused, keeping the current zone.
    const std::string zone = param.systemValue(keyTimeZone);
    if (!zone.empty())
        setTimeZone(textToInt(zone, impl->m_timeZone));
    for (const auto& [key, member] : { std::pair { keyCurrency, &impl->m_currency },
             std::pair { keyGroupSep, &impl->m_groupSep },
             std::pair { keyDecimal, &impl->m_decimal } }) {
        const std::string value = param.systemValue(key);
        if (!value.empty())
            *member = value;
    }
    return 0;
}

int OVLocale::save()
{
    const std::pair<const char*, std::string> settings[] = {
        { keyFirstDay, formatString("%d", impl->m_firstDay) },
        { keyDayFormat, impl->m_dayFormat },
        { key24Hours, boolToText(impl->m_24hourClock) },
        { keyDefaultLocale, boolToText(impl->m_defaultLocale) },
        { keyTimeZone, formatString("%d", impl->m_timeZone) },
        { keyCurrency, impl->m_currency },
        { keyGroupSep, impl->m_groupSep },
        { keyDecimal, impl->m_decimal },
    };
    // Every key is attempted; the first failure is answered, not hidden.
    int firstFailure = 0;
    for (const auto& [key, value] : settings) {
        int status = 0;
        try {
            status = OVParam::instance()->setSystemValue(key, value);
        } catch (const OVErrDetails& details) {
            status = details.status();
        }
        if (isError(status) && firstFailure == 0)
            firstFailure = status;
    }
    return firstFailure;
}

void OVLocale::setNames()
{
    const QLocale system;
    impl->m_weekdayShort.clear();
    impl->m_weekdayLong.clear();
    impl->m_monthShort.clear();
    impl->m_monthLong.clear();
    for (int day = 0; day < 7; ++day) {
        const int qtDay = day == 0 ? 7 : day; // Qt counts Monday 1 .. Sunday 7
        impl->m_weekdayShort.push_back(fromQString(system.dayName(qtDay, QLocale::ShortFormat)));
        impl->m_weekdayLong.push_back(fromQString(system.dayName(qtDay, QLocale::LongFormat)));
    }
    for (int month = 0; month < 12; ++month) {
        impl->m_monthShort.push_back(
            fromQString(system.monthName(month + 1, QLocale::ShortFormat)));
        impl->m_monthLong.push_back(fromQString(system.monthName(month + 1, QLocale::LongFormat)));
    }
    impl->m_weekdayDShort = builtInDayShort;
    impl->m_weekdayDLong = builtInDayLong;
    impl->m_monthDShort = builtInMonthShort;
    impl->m_monthDLong = builtInMonthLong;
    impl->m_localNames.clear();
    for (int day = 0; day < 7; ++day) {
        for (const Names* names : { &impl->m_weekdayShort, &impl->m_weekdayLong })
            addLocalName(impl->m_localNames, (*names)[day], &LocalName::m_day, day);
    }
    for (int month = 0; month < 12; ++month) {
        for (const Names* names : { &impl->m_monthShort, &impl->m_monthLong })
            addLocalName(impl->m_localNames, (*names)[month], &LocalName::m_month, month);
    }
}

void OVLocale::setDateFormat(int index)
{
    const auto& table = dateFormatTable();
    if (index < 0 || index >= static_cast<int>(table.size()))
        index = 0;
    impl->m_USDate = table[index].m_monthFirst;
    impl->m_dayFormat = table[index].m_dayFormat;
    impl->m_shortDayFormat = table[index].m_shortDayFormat;
    setDateTimeFormat(std::string());
}

int OVLocale::getDateFormatIndex() const
{
    const auto& table = dateFormatTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].m_dayFormat == impl->m_dayFormat)
            return static_cast<int>(i);
    }
    return 0;
}

void OVLocale::setDateTimeFormat(const std::string& format)
{
    impl->m_dateFormat
        = format.empty() ? "%a " + impl->m_dayFormat + " " + impl->m_timeFormat : format;
}

void OVLocale::set24HourClock(bool on)
{
    impl->m_24hourClock = on;
    impl->m_timeFormat = on ? "%H:%M:%S %z" : "%I:%M:%S %p %z";
    impl->m_shortTimeFormat = on ? "%H:%M %z" : "%I:%M %p %z";
    setDateTimeFormat(std::string());
}

void OVLocale::setTimeZone(int code)
{
    if (code == OVZoneDefault)
        code = OVZoneLocal;
    if (code == OVZoneLocal || isExplicitTimeZone(code))
        impl->m_timeZone = code;
}

void OVLocale::setFirstDay(int day)
{
    impl->m_firstDay = day;
}
void OVLocale::setDefaultLocale(bool on)
{
    impl->m_defaultLocale = on;
}
void OVLocale::setHoursPerDay(double hours)
{
    impl->m_hoursPerDay = hours;
}
void OVLocale::setCurrency(const std::string& symbol)
{
    impl->m_currency = symbol;
}
void OVLocale::setGroupSep(const std::string& separator)
{
    impl->m_groupSep = separator;
}
void OVLocale::setDecimal(const std::string& point)
{
    impl->m_decimal = point;
}

bool OVLocale::isUSDate() const
{
    return impl->m_USDate;
}
int OVLocale::getFirstDay() const
{
    return impl->m_firstDay;
}
bool OVLocale::is24HourClock() const
{
    return impl->m_24hourClock;
}
std::string OVLocale::getDateFormat() const
{
    return impl->m_dateFormat;
}

std::string OVLocale::getDayFormat(bool shortForm) const
{
    return shortForm ? impl->m_shortDayFormat : impl->m_dayFormat;
}

std::string OVLocale::getTimeFormat(bool shortForm) const
{
    return shortForm ? impl->m_shortTimeFormat : impl->m_timeFormat;
}

int OVLocale::getTimeZone() const
{
    return impl->m_timeZone;
}
int OVLocale::getLocalTimeZone() const
{
    return impl->m_localTimeZone;
}
bool OVLocale::isDefaultLocale() const
{
    return impl->m_defaultLocale;
}
double OVLocale::getHoursPerDay() const
{
    return impl->m_hoursPerDay;
}
std::string OVLocale::getCurrency() const
{
    return impl->m_currency;
}
std::string OVLocale::getGroupSep() const
{
    return impl->m_groupSep;
}
std::string OVLocale::getDecimal() const
{
    return impl->m_decimal;
}

std::string OVLocale::getDayName(int index, bool shortForm) const
{
    if (impl->m_defaultLocale)
        return nameAt(shortForm ? impl->m_weekdayDShort : impl->m_weekdayDLong, index);
    return nameAt(shortForm ? impl->m_weekdayShort : impl->m_weekdayLong, index);
}

std::string OVLocale::getMonthName(int index, bool shortForm) const
{
    if (impl->m_defaultLocale)
        return nameAt(shortForm ? impl->m_monthDShort : impl->m_monthDLong, index);
    return nameAt(shortForm ? impl->m_monthShort : impl->m_monthLong, index);
}

std::string OVLocale::builtInDayName(int index, bool shortForm)
{
    return nameAt(shortForm ? builtInDayShort : builtInDayLong, index);
}

std::string OVLocale::builtInMonthName(int index, bool shortForm)
{
    return nameAt(shortForm ? builtInMonthShort : builtInMonthLong, index);
}

int OVLocale::findBuiltInDayName(const std::string& text)
{
    return findName(text, { &builtInDayLong });
}

int OVLocale::findBuiltInMonthName(const std::string& text)
{
    return findName(text, { &builtInMonthLong });
}

int OVLocale::findDayName(const std::string& text) const
{
    if (impl->m_defaultLocale)
        return findName(text, { &impl->m_weekdayDLong });
    return findLocalName(text, impl->m_weekdayDLong, impl->m_monthDLong,
        { &impl->m_weekdayLong, &impl->m_weekdayShort, &impl->m_weekdayDShort });
}

int OVLocale::findMonthName(const std::string& text) const
{
    if (impl->m_defaultLocale)
        return findName(text, { &impl->m_monthDLong });
    return findLocalName(text, impl->m_monthDLong, impl->m_weekdayDLong,
        { &impl->m_monthLong, &impl->m_monthShort, &impl->m_monthDLong });
}

int OVLocale::findTypedDayName(const std::string& text, bool* tooShort) const
{
    const int day = findDayName(text);
    const bool read = day < 0
        || (impl->m_defaultLocale
                ? typedNameReads(text, day, { &impl->m_weekdayDShort, &impl->m_weekdayDLong })
                : typedNameReads(text, day,
                    { &impl->m_weekdayShort, &impl->m_weekdayLong, &impl->m_weekdayDShort,
                        &impl->m_weekdayDLong }));
    if (tooShort)
        *tooShort = !read;
    return read ? day : -1;
}

int OVLocale::findTypedMonthName(const std::string& text, bool* tooShort) const
{
    const int month = findMonthName(text);
    const bool read = month < 0
        || (impl->m_defaultLocale
                ? typedNameReads(text, month, { &impl->m_monthDShort, &impl->m_monthDLong })
                : typedNameReads(text, month,
                    { &impl->m_monthShort, &impl->m_monthLong, &impl->m_monthDShort,
                        &impl->m_monthDLong }));
    if (tooShort)
        *tooShort = !read;
    return read ? month : -1;
}

std::string OVLocale::translateNames(const std::string& text) const
{
    // One pass from the left: a name put in is never read again.
    const QString source = QString::fromStdString(text);
    QString result;
    int copied = 0;
    for (int at = 0; at < source.size();) {
        const LocalName* name = wholeNameAt(impl->m_localNames, source, at);
        if (!name) {
            ++at;
            continue;
        }
        const int end = at + name->m_text.size();
        result += source.midRef(copied, at - copied);
        result += readsAsMonth(*name, source, at, end, impl->m_USDate)
            ? readingOf(name->m_month, impl->m_monthDLong)
            : readingOf(name->m_day, impl->m_weekdayDLong);
        copied = at = end;
    }
    if (copied == 0)
        return text; // no name: not even a byte that is no UTF-8 is touched
    result += source.midRef(copied);
    return result.toStdString();
}

OVIdString OVLocale::getTimeZoneList(int held) const
{
    OVIdString zones;
    zones.add(OVZoneLocal, timeZoneName(OVZoneLocal, OVZoneKeep));
    // Every quarter hour that has an explicit code, east to west, and the same in daylight saving
    // where its hour passes no limit: the zones a machine can be in.
    for (int offset = OVZoneOffsetLimit; offset >= -OVZoneOffsetLimit; offset -= 900) {
        for (const int code : { offset * 2, setDaylightSavingBit(offset * 2, true) }) {
            if (isClockZone(code) || (code == held && isExplicitTimeZone(held)))
                zones.add(code, timeZoneName(code, OVZoneKeep));
        }
    }
    return zones;
}

std::string OVLocale::formatInt(int value, const std::string& format) const
{
    // The text utilities refuse a format that does not fit the value; "%d"
    // and the default "%ld" print an int alike.
    const std::string text = intToText(value, format);
    const std::size_t lastDigit = text.find_last_of("0123456789");
    if (lastDigit == std::string::npos)
        return text;
    return groupDigits(text, lastDigit + 1, impl->m_groupSep);
}

std::string OVLocale::formatNumber(double value, const std::string& format) const
{
    if (format.find(moneyMarker) != std::string::npos)
        return formatCurrency(value, replaceText(format, moneyMarker, ""), std::string());
    // DBL_MAX stands for "no value".
    const std::string text = doubleToText(value, format.empty() ? "%f" : format, DBL_MAX);
    const std::size_t point = std::min(text.find('.'), text.size());
    const std::string integerPart = groupDigits(text.substr(0, point), point, impl->m_groupSep);
    return integerPart + replaceText(text.substr(point), ".", impl->m_decimal);
}

std::string OVLocale::formatCurrency(
    double value, const std::string& format, const std::string& symbol) const
{
    return (symbol.empty() ? impl->m_currency : symbol)
        + formatNumber(value, format.empty() ? "%.2f" : format);
}

std::string OVLocale::normaliseNumber(const std::string& text) const
{
    std::string result = replaceText(text, impl->m_currency, "");
    result = replaceText(result, impl->m_groupSep, "");
    return replaceText(result, impl->m_decimal, ".");
}

double OVLocale::toDouble(const std::string& text) const
{
    double value = 0.0;
    return readTypedNumber(text, value) ? value : 0.0;
}

bool OVLocale::readTypedNumber(const std::string& text, double& value, std::string* reason) const
{
    std::string_view number = text;
    const std::string& currency = impl->m_currency;
    const std::size_t first = number.find_first_not_of(" \t");
    if (first != std::string_view::npos) {
        number = number.substr(first, number.find_last_not_of(" \t") - first + 1);
        if (!currency.empty() && number.substr(0, currency.size()) == currency)
            number.remove_prefix(currency.size());
        else if (!currency.empty() && number.size() >= currency.size()
            && number.substr(number.size() - currency.size()) == currency)
            number.remove_suffix(currency.size());
    }
    return OVTypedNumber::read(
        std::string(number), { impl->m_decimal, impl->m_groupSep }, value, reason);
}

bool OVLocale::readTypedInt(const std::string& text, int& value, std::string* reason) const
{
    double number = 0.0;
    if (!readTypedNumber(text, number, reason) || number != std::trunc(number) || number < INT_MIN
        || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

int OVLocale::toInt(const std::string& text) const
{
    int value = 0;
    return readTypedInt(text, value) ? value : 0;
}

std::ostream& OVLocale::dump(std::ostream& os, int indent) const
{
    OVDump d("OVLocale", os, indent);
    OV_DUMP(d, impl->m_USDate);
    OV_DUMP(d, impl->m_firstDay);
    OV_DUMP(d, impl->m_24hourClock);
    OV_DUMP(d, impl->m_dateFormat);
    OV_DUMP(d, impl->m_dayFormat);
    OV_DUMP(d, impl->m_timeFormat);
    OV_DUMP(d, impl->m_timeZone);
    OV_DUMP(d, impl->m_localTimeZone);
    OV_DUMP(d, impl->m_defaultLocale);
    d.addArray("impl->m_weekdayDShort", impl->m_weekdayDShort);
    d.addArray("impl->m_weekdayDLong", impl->m_weekdayDLong);
    OV_DUMP(d, impl->m_currency);
    OV_DUMP(d, impl->m_groupSep);
    OV_DUMP(d, impl->m_decimal);
    return os;
}

} // namespace Omvari
