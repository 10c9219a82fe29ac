// Dates on the days the machine's clocks change: typed times, shown and stored texts, and zones.
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovdateparser.h"
#include "tests/LibDate/datetextfixture.h"

#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace Omvari;

class DaylightChangeTest : public DateTextTest
{
protected:
    // The machine in tz, with the fixture's day-first dates, 24-hour clock and built-in names.
    static std::unique_ptr<ZoneScope> machine(const char* tz)
    {
        auto scope = std::make_unique<ZoneScope>(tz);
        OVLocale& locale = OVLocale::instance();
        locale.setDefaultLocale(true);
        locale.setDateFormat(0);
        locale.set24HourClock(true);
        locale.setFirstDay(1);
        locale.setTimeZone(OVZoneLocal);
        return scope;
    }
    // An instant by its universal-time fields, months and days from 1.
    static OVDate utc(int year, int month, int day, int hour, int minute)
    {
        return OVDate(year, month - 1, day - 1, hour, minute, 0, 0, 0);
    }
    // The date as the stored digit form keeps it and reads it back.
    static OVDate storedAndRead(const OVDate& date)
    {
        std::stringstream stream;
        stream << date;
        OVDate read;
        stream >> read;
        return read;
    }
    static std::string shown(const OVDate& date) { return date.format("%d %B %Y %H:%M:%S %Z"); }
};

// A time typed on the day the clocks change is the instant the wall clock shows: before the
// change with the offset before it, after it with the offset after it; in the hour a change
// repeats, the one of the date it is typed over, else the later one, also where daylight saving
// puts the clock back (Dublin's winter, Casablanca's Ramadan); in the hour spring skips, moved
// forward as the machine's rules move it.  Through the typed and the plain reader, and kept in
// the stored form.
TEST_F(DaylightChangeTest, ATypedTimeIsTheInstantItsWallClockShows)
{
    const OVDate edt(2040, 10, 3, 1, 30, 0, 0, -36001); // 4 November 2040 01:30 EDT
    const OVDate est(2040, 10, 3, 1, 30, 0, 0, -36000); // an hour later, 01:30 EST
    // Dublin's winter is its daylight saving: its repeated hour is 01:30 IST, then 01:30 GMT.
    const OVDate ist(2026, 9, 24, 1, 30, 0, 0, 7200);
    const OVDate gmt(2026, 9, 24, 1, 30, 0, 0, -7201);
    const struct
    {
        const char* tz;
        const char* text;
        const OVDate* base;
        OVDate instant;
    } cases[] = {
        { tzBerlin, "29/03/26 01:30", nullptr, utc(2026, 3, 29, 0, 30) }, // CET, before spring
        { tzBerlin, "29/03/26 03:30", nullptr, utc(2026, 3, 29, 1, 30) }, // CEST, after
        { tzBerlin, "29/03/26 02:30", nullptr, utc(2026, 3, 29, 1, 30) }, // skipped: 03:30 CEST
        { tzBerlin, "25/10/26 01:30", nullptr, utc(2026, 10, 24, 23, 30) }, // CEST, before autumn
        { tzBerlin, "25/10/26 03:30", nullptr, utc(2026, 10, 25, 2, 30) }, // CET, after
        { tzNewYork, "14/03/27 00:30", nullptr, utc(2027, 3, 14, 5, 30) }, // EST, before spring
        { tzNewYork, "14/03/27 01:30", nullptr, utc(2027, 3, 14, 6, 30) },
        { tzNewYork, "14/03/27 03:30", nullptr, utc(2027, 3, 14, 7, 30) }, // EDT, after
        { tzNewYork, "01/11/26 00:30", nullptr, utc(2026, 11, 1, 4, 30) }, // EDT, before autumn
        { tzNewYork, "01/11/26 02:30", nullptr, utc(2026, 11, 1, 7, 30) }, // EST, after
        { tzNewYork, "04/11/2040 01:30", nullptr, est }, // the repeated hour, standard time
        { tzNewYork, "04/11/2040 01:30", &edt, edt }, // typed over a due in its first 01:30
        { tzNewYork, "04/11/2040 01:30", &est, est },
        { tzSydney, "04/10/26 01:30", nullptr, utc(2026, 10, 3, 15, 30) }, // AEST, before spring
        { tzSydney, "04/10/26 03:30", nullptr, utc(2026, 10, 3, 16, 30) }, // AEDT, after
        { tzSydney, "05/04/26 01:30", nullptr, utc(2026, 4, 4, 14, 30) }, // AEDT, before autumn
        { tzSydney, "05/04/26 03:30", nullptr, utc(2026, 4, 4, 17, 30) }, // AEST, after
        { tzLordHowe, "04/10/26 01:45", nullptr, utc(2026, 10, 3, 15, 15) }, // +10:30, before
        { tzLordHowe, "04/10/26 02:45", nullptr, utc(2026, 10, 3, 15, 45) }, // +11, after
        { tzLordHowe, "05/04/26 01:15", nullptr, utc(2026, 4, 4, 14, 15) }, // +11, before
        { tzLordHowe, "05/04/26 02:15", nullptr, utc(2026, 4, 4, 15, 45) }, // +10:30, after
        // The later of the repeated hour with nothing held, whatever the sign of the change.
        { tzLondon, "25/10/26 01:30", nullptr, utc(2026, 10, 25, 1, 30) }, // GMT
        { tzDublin, "25/10/26 01:30", nullptr, utc(2026, 10, 25, 1, 30) }, // GMT
        { tzDublin, "25/10/26 01:30", &ist, ist }, { tzDublin, "25/10/26 01:30", &gmt, gmt },
        { tzCasablanca, "15/02/26 02:30", nullptr, utc(2026, 2, 15, 2, 30) }, // +00, Ramadan
    };
    for (const auto& c : cases) {
        const auto scope = machine(c.tz);
        SCOPED_TRACE(
            std::string(c.tz) + ", " + c.text + (c.base ? ", over " + shown(*c.base) : ""));
        const OVDate typed = parseTypedDate(c.text, nullptr, c.base, nullptr);
        EXPECT_EQ(storedAndRead(typed).toTimeT(), c.instant.toTimeT()) << shown(typed);
        EXPECT_EQ(parseDate(c.text, nullptr, c.base).toTimeT(), c.instant.toTimeT());
    }
}

// The machine's zone at an instant is the one its rules give that instant, with the offset they
// give it: half an hour of daylight saving on Lord Howe Island is carried as the hour's bit on a
// standard offset half an hour lower ("GMT+10 DST", +11:00), which reads the same on every
// machine, as every code written before does.
TEST_F(DaylightChangeTest, TheMachinesZoneIsJudgedForTheInstant)
{
    const struct
    {
        const char* tz;
        OVDate instant;
        int zone;
    } cases[] = {
        { tzNewYork, utc(2040, 11, 4, 0, 0), -36001 }, // 3 November 20:00 EDT
        { tzNewYork, utc(2040, 11, 4, 5, 59), -36001 }, // 01:59 EDT
        { tzNewYork, utc(2040, 11, 4, 6, 0), -36000 }, // 01:00 EST
        { tzBerlin, utc(2026, 3, 29, 0, 30), 7200 }, // 01:30 CET
        { tzBerlin, utc(2026, 3, 29, 1, 0), 7201 }, // 03:00 CEST
        { tzSydney, utc(2026, 10, 3, 20, 0), 72001 }, // 4 October 07:00 AEDT
        { tzLordHowe, utc(2027, 1, 15, 0, 0), 72001 }, // +11:00
        { tzLordHowe, utc(2027, 7, 15, 0, 0), 75600 }, // +10:30
    };
    for (const auto& c : cases) {
        const auto scope = machine(c.tz);
        SCOPED_TRACE(std::string(c.tz) + ", " + c.instant.format("%d %B %Y %H:%M:%S GMT"));
        EXPECT_EQ(resolveTimeZone(OVZoneLocal, c.instant), c.zone);
        OVDate date = c.instant;
        date.setTimeZone(OVZoneLocal);
        EXPECT_EQ(date.getTimeZone(), c.zone);
        EXPECT_EQ(storedAndRead(date), date);
    }
}

// A date of the machine's zone on the evening before the autumn change, when universal time has
// already reached the change day (20:00 EDT on Saturday 3 November 2040 in New York), and the
// first hours of the changes' days: shown and stored, their texts read back as the instant.
TEST_F(DaylightChangeTest, TextsOfTheEveningBeforeAChangeReadBackAsTheirInstant)
{
    const struct
    {
        const char* tz;
        OVDate instant;
        const char* shownText;
    } cases[] = {
        { tzNewYork, utc(2040, 11, 4, 0, 0), "Sat 03/11/2040 20:00:00" },
        { tzNewYork, utc(2027, 3, 14, 4, 30), "Sat 13/03/27 23:30:00" },
        { tzBerlin, utc(2026, 3, 29, 0, 30), "Sun 29/03/26 01:30:00" },
        { tzBerlin, utc(2026, 10, 25, 0, 30), "Sun 25/10/26 02:30:00 GMT+01 DST" },
        { tzSydney, utc(2026, 10, 3, 20, 0), "Sun 04/10/26 07:00:00" },
        { tzSydney, utc(2026, 4, 4, 14, 30), "Sun 05/04/26 01:30:00" },
    };
    for (const auto& c : cases) {
        const auto scope = machine(c.tz);
        OVDate date = c.instant;
        date.setTimeZone(OVZoneLocal);
        const std::string text = date.format("");
        const std::string stored = date.format(storedDateTimeFormat);
        SCOPED_TRACE(std::string(c.tz) + ", " + text + ", stored " + stored);
        EXPECT_EQ(text, c.shownText);
        const OVDate typed = parseTypedDate(text, nullptr, nullptr, nullptr, shownZone(date));
        EXPECT_EQ(storedAndRead(typed).toTimeT(), c.instant.toTimeT()) << shown(typed);
        EXPECT_EQ(parseDate(stored, nullptr, nullptr, OVZoneLocal).toTimeT(), c.instant.toTimeT());
    }
}

// Every quarter hour from a day before to a day after each change of a year, in zones with an
// hour and with half an hour of daylight saving, north and south, west and east: a date of the
// machine's zone, and one held in the machine's standard or daylight code (as a date moved by a
// duration keeps its code), shows and stores texts that read back as its instant.
TEST_F(DaylightChangeTest, OwnTextsReadBackAsTheirInstantAroundEveryChange)
{
    const struct
    {
        const char* tz;
        OVDate changes[2];
    } zones[] = {
        { tzBerlin, { utc(2026, 3, 29, 1, 0), utc(2026, 10, 25, 1, 0) } },
        { tzNewYork, { utc(2026, 3, 8, 7, 0), utc(2026, 11, 1, 6, 0) } },
        { tzSydney, { utc(2026, 4, 4, 16, 0), utc(2026, 10, 3, 16, 0) } },
        { tzLordHowe, { utc(2026, 4, 4, 15, 0), utc(2026, 10, 3, 15, 30) } },
        { tzStJohns, { utc(2026, 3, 8, 5, 30), utc(2026, 11, 1, 4, 30) } },
    };
    for (const auto& zone : zones) {
        const auto scope = machine(zone.tz);
        for (const OVDate& change : zone.changes) {
            const int codes[] = { OVZoneLocal, resolveTimeZone(OVZoneLocal, change - OVDuration(1)),
                resolveTimeZone(OVZoneLocal, change) };
            for (int quarter = -4 * 24; quarter <= 4 * 24; ++quarter) {
                for (const int code : codes) {
                    OVDate date = change + OVDuration(quarter * 900);
                    date.setTimeZone(code);
                    const std::string text = date.format("");
                    const std::string stored = date.format(storedDateTimeFormat);
                    const std::int64_t instant = date.toTimeT();
                    const OVDate typed
                        = parseTypedDate(text, nullptr, nullptr, nullptr, shownZone(date));
                    const OVDate read = parseDate(stored, nullptr, nullptr, OVZoneLocal);
                    if (typed.toTimeT() == instant && read.toTimeT() == instant
                        && storedAndRead(date) == date)
                        continue;
                    ADD_FAILURE() << zone.tz << ": " << shown(date) << " shown " << text
                                  << " reads " << shown(typed) << ", stored " << stored << " reads "
                                  << shown(read);
                }
            }
        }
    }
}

} // namespace
