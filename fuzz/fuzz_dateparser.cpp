// Fuzzes the date-text parser and the formatter, on a machine in a zone the
// next-to-last byte picks: no crash, no hang, the work
// of one call stays bounded with a work-day list that never says yes, and a
// date read as typed shows, under every date format and under the day and
// month names of any locale, as a text that reads back as its own day, and
// under a zone preference as one that reads back as its own instant, on a
// machine in a zone the input picks, also on the days its clocks change; a time
// of day read as typed stays within its day and reads back from the way it
// is shown; a stray letter or two of a name, typed, names nothing; read as an offset, the text
// moves a slot near either end of the years into them or is refused, and what it moves reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <QList>
#include <QLocale>
#include <QString>
#include <QVector>

#include "LibCore/base/ovclock.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovslotoffset.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"
#include "LibDate/date/ovworkdaylist.h"
#include "fuzz/machinezones.h"

using namespace Omvari;

namespace {
class NoWorkDays : public OVWorkDayList
{
public:
    bool isWorkDay(const OVDateDetails&, const std::string&) const override
    {
        ++m_asked;
        return false;
    }
    mutable long m_asked = 0;
};

// Questions one call may ask at most: a search asks once per day stepped plus
// once before it starts, and each of the 1,000 passes asks once at its end.
constexpr long maxQuestions = 2 * 1000000 + 1000;

constexpr int dateFormats = 7;

// The day of date, shown in every date format, reads back as the same day by
// the typed reader and the plain one.
void checkShownDayReadsBack(const OVDate& date)
{
    OVLocale& locale = OVLocale::instance();
    const int before = locale.getDateFormatIndex();
    const std::string day = formatDate(date, storedDayFormat);
    for (int format = 0; format < dateFormats; ++format) {
        locale.setDateFormat(format);
        const std::string shown = formatDate(date, "");
        if (formatDate(parseTypedDate(shown, nullptr, nullptr, nullptr), storedDayFormat) != day
            || formatDate(parseDate(shown, nullptr, nullptr), storedDayFormat) != day)
            std::abort();
    }
    locale.setDateFormat(before);
}

// Under a zone preference picked by the input, date, shown in its own zone and in the machine's,
// reads back as its instant: the full shown form in the zone it was shown in, the stored form in
// the machine's.  Both leave out only the machine's zone in the daylight-saving state of the day
// shown, and name any other state ("GMT DST" on a machine in universal time, the first 01:30 of
// an autumn night).
void checkReadBackUnderZonePreference(const OVDate& date, std::uint8_t pick)
{
    static const int preferences[] = { OVZoneLocal, 36000, -57600, 39600, -57601, 86400, -86400,
        86401, 91801, 93600, 100800, -100801 };
    const int preference = preferences[pick % (sizeof preferences / sizeof preferences[0])];
    OVLocale& locale = OVLocale::instance();
    locale.setTimeZone(preference);
    OVDate inMachineZone = date;
    inMachineZone.setTimeZone(OVZoneLocal);
    for (const OVDate& shownDate : { date, inMachineZone }) {
        // Shown in another zone, a date at the edge of the years a text may name names none.
        const int year = OVDateDetails(shownDate, OVZoneKeep).m_year;
        if (year <= OVDate::firstYear || year >= OVDate::lastYear)
            continue;
        const std::string shown = formatDate(shownDate, "");
        const std::string stored = formatDate(shownDate, storedDateTimeFormat);
        const std::int64_t seconds = shownDate.toTimeT();
        if (parseTypedDate(shown, nullptr, nullptr, nullptr, shownZone(shownDate)).toTimeT()
                != seconds
            || parseDate(stored, nullptr, nullptr, OVZoneLocal).toTimeT() != seconds)
            std::abort();
    }
    locale.setTimeZone(OVZoneLocal);
}

// On a day the machine's clocks change, at an instant the last bytes pick: its wall clock, read
// with its daylight-saving state, is the instant, and its texts in the machine's zone and in the
// zones either side of the change read back as it.
void checkChangeDay(const std::uint8_t* data, std::size_t size)
{
    std::int64_t instant = 0;
    if (!OvFuzz::instantOnChangeDay(data, size, instant))
        return;
    OVDate date;
    date.setTimeT(instant, OVZoneLocal);
    const OVDateDetails shown(date, OVZoneKeep);
    if (OVDate(shown.m_year, shown.m_month, shown.m_dayMonth, shown.m_hour, shown.m_minute,
            shown.m_second, 0, OVZoneLocal, shown.m_heldZone)
        != date)
        std::abort();
    for (const int zone : { localZoneAt(instant - 86400), localZoneAt(instant + 86400) }) {
        OVDate inZone = date;
        inZone.setTimeZone(zone);
        checkReadBackUnderZonePreference(inZone, size > 0 ? data[size - 1] : 0);
    }
}

// Whether text is, case and ending dots aside, one of the day or month names in force or one of
// the built-in ones: such a text names that day or month, whatever its length.
bool isWholeName(const QString& text)
{
    const OVLocale& locale = OVLocale::instance();
    const auto withoutDots = [](QString name) {
        while (name.endsWith(QLatin1Char('.')))
            name.chop(1);
        return name;
    };
    const QString wanted = withoutDots(text);
    for (int index = 0; index < 12; ++index) {
        for (const bool shortForm : { false, true }) {
            for (const std::string& name :
                { locale.getMonthName(index, shortForm), locale.getDayName(index, shortForm),
                    OVLocale::builtInMonthName(index, shortForm),
                    OVLocale::builtInDayName(index, shortForm) }) {
                if (!name.empty()
                    && withoutDots(QString::fromStdString(name))
                            .compare(wanted, Qt::CaseInsensitive)
                        == 0)
                    return true;
            }
        }
    }
    return false;
}

// A letter or two that begin a day or month name in force (the bytes pick which) and are shorter
// than its short form, typed before text, make the whole refused: a stray key names no month.
// Passed over where those letters are a name in their own right, or begin one that runs on into
// text ("Th" of "Th 2").
void checkStrayLettersAreRefused(const std::uint8_t* pick, const std::string& text)
{
    const OVLocale& locale = OVLocale::instance();
    const bool month = pick[0] & 1;
    const int index = (pick[0] >> 1) % (month ? 12 : 7);
    const auto nameOf = [&](bool shortForm) {
        return QString::fromStdString(
            month ? locale.getMonthName(index, shortForm) : locale.getDayName(index, shortForm));
    };
    const QVector<uint> name = nameOf(pick[1] & 1).toUcs4();
    QString shortForm = nameOf(true);
    while (shortForm.endsWith(QLatin1Char('.')))
        shortForm.chop(1);
    const int letters = 1 + ((pick[1] >> 1) & 1);
    if (letters >= name.size() || letters >= shortForm.toUcs4().size())
        return;
    const QString beginning = QString::fromUcs4(name.data(), letters);
    for (const uint c : beginning.toUcs4()) {
        if (!QChar::isLetter(c))
            return;
    }
    if (isWholeName(beginning))
        return;
    const std::string stray = beginning.toStdString();
    const std::string typed = stray + " " + text;
    if (locale.translateNames(typed).compare(0, stray.size() + 1, stray + " ") != 0)
        return;
    if (!parseTypedDate(typed, nullptr, nullptr, nullptr).isNull())
        std::abort();
}

// Under the day and month names of a locale that the first two bytes pick, the system's or,
// when the first byte's high bit is set, the built-in ones: the rest read as typed, and a date
// that the bytes make, show in every date format, and with the long names, as texts that read
// back as their own days; a stray letter or two before the rest is refused.  The built-in names
// are in force again afterwards.
void checkUnderPickedNames(const std::uint8_t* data, std::size_t size)
{
    static const QList<QLocale> locales
        = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
    if (size < 4 || locales.isEmpty())
        return;
    QLocale::setDefault(locales[((data[0] & 0x7f) << 8 | data[1]) % locales.size()]);
    OVLocale& locale = OVLocale::instance();
    locale.setNames();
    locale.setDefaultLocale((data[0] & 0x80) != 0);

    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < size && i < 8; ++i)
        bits = bits << 8 | data[i];
    // Years clear of the reserved ones in every zone.
    constexpr std::uint64_t years = OVDate::lastYear - OVDate::firstYear - 1;
    const int year = OVDate::firstYear + 1 + int(bits % years);
    bits /= years;
    const OVDate made(year, int(bits % 12), int(bits / 12 % 28), int(bits / 336 % 24),
        int(bits / 8064 % 60), 0, 0, OVZoneLocal);
    const std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);
    for (const OVDate& date : { made, parseTypedDate(text, nullptr, nullptr, nullptr) }) {
        if (!date.isValid())
            continue;
        checkShownDayReadsBack(date);
        const std::string day = formatDate(date, storedDayFormat);
        const std::string named = formatDate(date, "%A %d %B %Y %T");
        if (formatDate(parseTypedDate(named, nullptr, nullptr, nullptr), storedDayFormat) != day
            || formatDate(parseDate(named, nullptr, nullptr), storedDayFormat) != day)
            std::abort();
    }
    checkStrayLettersAreRefused(data + 2, text);
    locale.setDefaultLocale(true);
}

// The text read as an offset moves an hour's slot from a start the first bytes pick, in the
// first, the last or a middle year, on the machine's clock or a fixed one from +14:00 to -12:00:
// the move is refused with the date reader's reason (or as a start put after its end) and leaves
// its outputs alone, or both ends lie in the years a date may hold and read back from their
// stored form.
void checkMoveStaysWithinTheYears(
    const std::uint8_t* data, std::size_t size, const std::string& text)
{
    OVSlotOffset offset;
    if (size < 4 || !OVSlotOffset::read(text, offset))
        return;
    static const int years[] = { 1, 2, 2026, 9996, 9997 };
    static const int zones[] = { OVZoneLocal, 0, 100800, -86400 };
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i)
        bits = bits << 8 | data[i];
    const OVDate start(years[bits % 5], int(bits / 5 % 12), int(bits / 60 % 31),
        int(bits / 1860 % 24), int(bits / 44640 % 60), 0, 0, zones[bits / 2678400 % 4]);
    if (!start.isInHeldYears())
        return;
    const OVDate hourLater = OVWallClock::after(start, OVDuration(3600));
    const OVDate end = hourLater.isInHeldYears() ? hourLater : start;
    OVDate movedStart = OVDate::infinite();
    OVDate movedEnd = OVDate::infinite();
    std::string why;
    if (!OVWallClock::moveSlotBy(start, end, offset, movedStart, movedEnd, why)) {
        if ((why != OVDate::heldYearsReason() && why != "the start would come after the end")
            || !movedStart.isInfinite() || !movedEnd.isInfinite())
            std::abort();
        return;
    }
    for (const OVDate& date : { movedStart, movedEnd }) {
        std::ostringstream out;
        out << date;
        std::istringstream in(out.str());
        OVDate back;
        in >> back;
        if (!date.isInHeldYears() || back != date)
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A fixed "now" keeps every run reproducible.
    OVClock::setFixed(std::int64_t(1710321300) * 1000000);
    const std::string text(reinterpret_cast<const char*>(data), size);
    OvFuzz::pickMachineZone(size > 1 ? data[size - 2] : 0);

    NoWorkDays never;
    const OVDate result = parseDate(text, &never, nullptr);
    if (never.m_asked > maxQuestions)
        std::abort();

    // Read as typed: bounded alike, and a reason only for a refused text.
    never.m_asked = 0;
    std::string reason;
    const OVDate typed = parseTypedDate(text, &never, nullptr, &reason);
    if (never.m_asked > maxQuestions || (!reason.empty() && !typed.isNull()))
        std::abort();
    // A date read is in a zone a code holds, and one typed in a zone a clock shows: a zone typed
    // that none holds is refused; kept, it reads as it did.
    for (const OVDate& read : { result, typed }) {
        if (read.isValid() && !isExplicitTimeZone(read.getTimeZone()))
            std::abort();
    }
    if (typed.isValid() && !isClockZone(typed.getTimeZone()))
        std::abort();
    keptZoneRefusal(text); // bounded alike
    if (typed.isValid()) {
        checkShownDayReadsBack(typed);
        checkReadBackUnderZonePreference(typed, size > 0 ? data[size - 1] : 0);
    }

    // Read as a time of day: within the day, a reason exactly when refused, and the time as
    // the program shows it reads back as itself.
    int seconds = -1;
    std::string why;
    if (parseTypedTimeOfDay(text, seconds, why)) {
        int back = -1;
        const OVDate shown(2000, 0, 3, seconds / 3600, seconds / 60 % 60, seconds % 60, 0, 0);
        if (seconds < 0 || seconds >= 86400 || !why.empty()
            || !parseTypedTimeOfDay(formatDate(shown, "%T"), back, why) || back != seconds)
            std::abort();
    } else if (why.empty() || seconds != -1) {
        std::abort();
    }

    const OVDate base(2024, 1, 14, 23, 59, 59, 0, -36001);
    const OVDate fromBase = parseDate(text, nullptr, &base);
    (void)formatDate(fromBase, text);
    (void)formatDate(result, "%C %F %c");

    checkChangeDay(data, size);
    checkUnderPickedNames(data, size);
    checkMoveStaysWithinTheYears(data, size, text);
    return 0;
}
