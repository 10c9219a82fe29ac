// Tests of zone codes, the daylight-saving probe, zone names and zone resolution.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"
#include "tests/LibDate/zonescope.h"

using namespace Omvari;

TEST(TimeZoneCode, MakeSetOffsetAndCompare)
{
    EXPECT_EQ(setDaylightSavingBit(-36000, true), -36001);
    EXPECT_EQ(setDaylightSavingBit(-36001, false), -36000);
    EXPECT_EQ(setDaylightSavingBit(7200, true), 7201);
    EXPECT_EQ(setDaylightSavingBit(7201, false), 7200);
    EXPECT_EQ(setDaylightSavingBit(7201, true), 7201);
    EXPECT_EQ(setDaylightSavingBit(0, true), 1);

    EXPECT_EQ(timeZoneOffset(-36001, true), -14400);
    EXPECT_EQ(timeZoneOffset(-36001, false), -18000);
    EXPECT_EQ(timeZoneOffset(7201, true), 7200);

    EXPECT_EQ(makeTimeZoneCode(7200, true, true), 7201);
    EXPECT_EQ(makeTimeZoneCode(-18000, true, false), -36001);
    EXPECT_EQ(makeTimeZoneCode(90000, false, false), 0);
    EXPECT_EQ(makeTimeZoneCode(3600, false, false), 7200);

    EXPECT_TRUE(sameStandardZone(7200, 7201));
    EXPECT_FALSE(sameStandardZone(7200, -7200));
}

TEST(TimeZoneCode, Names)
{
    const struct
    {
        int code, other;
        const char* name;
    } cases[] = {
        { 7201, 90001, "GMT+01 DST" },
        { -39600, 90001, "GMT-05:30" },
        { -36001, 90001, "GMT-05 DST" },
        { 0, 90001, "GMT" },
        { 1, 90001, "GMT DST" },
        { 90001, 7200, "Keep (GMT+01)" },
        { 90001, 90000, "Keep (Local Time)" },
        { 90001, 90002, "Keep" },
        { 90000, 0, "Local Time" },
        { 2 * (5 * 3600 + 30 * 60 + 15), 0, "GMT+05:30:15" },
        { 2 * 45, 0, "GMT+00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeZoneName(c.code, c.other), c.name) << c.code << " " << c.other;
}

TEST(TimeZoneCode, DaylightProbeFollowsTheMachineRules)
{
    // An instant by its universal-time fields (month and day 0-based).
    const auto at = [](int year, int month, int day, int hour, int minute) {
        return OVDate(year, month, day, hour, minute, 0, 0, 0).toTimeT();
    };
    ZoneScope berlin(tzBerlin);
    EXPECT_FALSE(isDaylightSaving(at(2024, 0, 14, 12, 0))); // 15 January
    EXPECT_TRUE(isDaylightSaving(at(2024, 6, 14, 12, 0))); // 15 July
    // 31 March, the day the clocks move: from 01:00 universal time on.
    EXPECT_FALSE(isDaylightSaving(at(2024, 2, 30, 0, 59)));
    EXPECT_TRUE(isDaylightSaving(at(2024, 2, 30, 1, 0)));
    EXPECT_FALSE(isDaylightSaving(at(2024, 2, 29, 12, 0)));
    // Years up to 1900 are judged as 1970.
    EXPECT_EQ(isDaylightSaving(at(1800, 6, 14, 12, 0)), isDaylightSaving(at(1970, 6, 14, 12, 0)));
    EXPECT_EQ(OVLocale::instance().getLocalTimeZone() / 2, 3600);
    // The answers kept for speed follow a change of zone, and back.
    {
        ZoneScope sydney(tzSydney);
        EXPECT_TRUE(isDaylightSaving(at(2024, 0, 14, 12, 0)));
        EXPECT_FALSE(isDaylightSaving(at(2024, 6, 14, 12, 0)));
    }
    EXPECT_FALSE(isDaylightSaving(at(2024, 0, 14, 12, 0)));
    EXPECT_TRUE(isDaylightSaving(at(2024, 6, 14, 12, 0)));
}

TEST(TimeZoneCode, ResolveEndsOnAnExplicitCode)
{
    OVLocale& locale = OVLocale::instance();
    const int savedZone = locale.getTimeZone();
    const OVDate inPlusTwo(2024, 0, 10, 12, 0, 0, 0, 7200);
    EXPECT_EQ(resolveTimeZone(OVZoneKeep, inPlusTwo), 7200);
    EXPECT_EQ(resolveTimeZone(-7200, inPlusTwo), -7200);

    locale.setTimeZone(-10800);
    EXPECT_EQ(resolveTimeZone(100802, inPlusTwo), -10800);
    EXPECT_EQ(resolveTimeZone(OVZoneDefault, inPlusTwo), -10800);
    EXPECT_EQ(resolveTimeZone(86401, inPlusTwo), 86401);
    locale.setTimeZone(savedZone);

    {
        ZoneScope newYork(tzNewYork);
        const OVDate winter(2024, 0, 15, 12, 0, 0, 0, 0);
        const OVDate summer(2024, 6, 15, 12, 0, 0, 0, 0);
        EXPECT_EQ(resolveTimeZone(OVZoneLocal, winter), -36000);
        EXPECT_EQ(resolveTimeZone(OVZoneLocal, summer), -36001);
        // The locale's default is local time after setDefaults.
        EXPECT_EQ(resolveTimeZone(OVZoneDefault, summer), -36001);
    }
}

// Every offset up to 14 hours east or west is an explicit zone: named, made from its offset,
// resolved to itself, read back from its name and from its stored form; +12:30, which no zone
// in use has, stays the three special codes, each with its own meaning.
TEST(TimeZoneCode, ZonesBeyondTwelveHoursAreExplicitAndTheSpecialsStayApart)
{
    const ZoneScope berlin(tzBerlin);
    const struct
    {
        int code, offset;
        bool dst;
        const char* name;
    } cases[] = {
        { 86401, 43200, true, "GMT+12 DST" }, // Auckland in summer
        { 91800, 45900, false, "GMT+12:45" }, // Chatham
        { 91801, 45900, true, "GMT+12:45 DST" },
        { 93600, 46800, false, "GMT+13" }, // Tonga
        { 100800, 50400, false, "GMT+14" }, // Kiritimati
        { 93601, 46800, true, "GMT+13 DST" }, // Apia's summer, +14:00
        { -86401, -43200, true, "GMT-12 DST" },
        { -100800, -50400, false, "GMT-14" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(isExplicitTimeZone(c.code));
        EXPECT_EQ(makeTimeZoneCode(c.offset, c.dst, false), c.code);
        EXPECT_EQ(timeZoneName(c.code, OVZoneKeep), c.name);
        const OVDate date(2026, 11, 20, 17, 0, 0, 0, c.code);
        EXPECT_EQ(date.getTimeZone(), c.code);
        EXPECT_EQ(date.toTimeT(), 1797872400 - timeZoneOffset(c.code, true)); // 21/12/26 17:00
        EXPECT_EQ(parseDate(std::string("2026-12-21 17:00 ") + c.name, nullptr, nullptr), date);
        std::stringstream stored;
        stored << date;
        OVDate back;
        stored >> back;
        EXPECT_EQ(back, date) << stored.str();
    }
    for (const int special : { OVZoneLocal, OVZoneKeep, OVZoneDefault })
        EXPECT_FALSE(isExplicitTimeZone(special)) << special;
    for (const int beyond : { 45000, 50401, -50401 }) {
        EXPECT_EQ(makeTimeZoneCode(beyond, false, false), 0) << beyond;
        EXPECT_EQ(makeTimeZoneCode(beyond, true, false), 0) << beyond;
    }
    // Daylight saving's hour on +14:00 would be +15:00.
    EXPECT_EQ(makeTimeZoneCode(50400, true, false), 0);
    OVLocale& locale = OVLocale::instance();
    locale.setTimeZone(93600);
    const OVDate inChatham(2026, 0, 10, 12, 0, 0, 0, 91800);
    EXPECT_EQ(resolveTimeZone(OVZoneLocal, inChatham), 7200);
    EXPECT_EQ(resolveTimeZone(OVZoneKeep, inChatham), 91800);
    EXPECT_EQ(resolveTimeZone(OVZoneDefault, inChatham), 93600);
    EXPECT_EQ(timeZoneName(OVZoneLocal, 0), "Local Time");
    EXPECT_EQ(timeZoneName(OVZoneKeep, 91801), "Keep (GMT+12:45 DST)");
    EXPECT_EQ(timeZoneName(OVZoneDefault, 0), "GMT+13");
    locale.setTimeZone(OVZoneLocal);
}

// On a machine east of +12:00 its own zone is explicit: a time typed without a zone is that
// wall clock's instant in it, shown without the zone and read back, and named with it on a
// machine elsewhere.
TEST(TimeZoneCode, AMachineEastOfTwelveHoursKeepsItsOwnZone)
{
    const struct
    {
        const char* machine;
        const char* typed;
        OVDate instant;
    } cases[] = {
        { tzAuckland, "21/12/26 17:00", OVDate(2026, 11, 20, 4, 0, 0, 0, 0) },
        { tzChatham, "27/09/26 03:50", OVDate(2026, 8, 25, 14, 5, 0, 0, 0) },
        { tzChatham, "21/06/26 17:00", OVDate(2026, 5, 20, 4, 15, 0, 0, 0) },
        { tzTonga, "21/12/26 17:00", OVDate(2026, 11, 20, 4, 0, 0, 0, 0) },
        { tzKiritimati, "21/12/26 17:00", OVDate(2026, 11, 20, 3, 0, 0, 0, 0) },
        { tzNewYork, "21/12/26 17:00", OVDate(2026, 11, 20, 22, 0, 0, 0, 0) },
    };
    OVLocale& locale = OVLocale::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " " + c.typed);
        OVDate typed;
        {
            const ZoneScope machine(c.machine);
            locale.setDateFormat(0);
            locale.set24HourClock(true);
            typed = OVDate::readTyped(c.typed);
            EXPECT_EQ(typed.toTimeT(), c.instant.toTimeT());
            EXPECT_TRUE(sameStandardZone(typed.getTimeZone(), locale.getLocalTimeZone()));
            const std::string shown = typed.format("");
            EXPECT_EQ(shown.find("GMT"), std::string::npos) << shown;
            EXPECT_EQ(shown.find("Local"), std::string::npos) << shown;
            EXPECT_EQ(OVDate::readTyped(shown), typed) << shown;
            const std::string stored = formatDate(typed, storedDateTimeFormat);
            EXPECT_EQ(parseDate(stored, nullptr, nullptr), typed) << stored;
        }
        const ZoneScope berlin(tzBerlin);
        locale.setDateFormat(0);
        locale.set24HourClock(true);
        const std::string elsewhere = typed.format("");
        EXPECT_NE(elsewhere.find(timeZoneName(typed.getTimeZone(), OVZoneKeep)), std::string::npos)
            << elsewhere;
        EXPECT_EQ(OVDate::readTyped(elsewhere), typed) << elsewhere;
    }
}

// A zone typed that no clock shows is refused with a reason that names what was typed; the same
// text kept in a plan reads as the versions that let it be typed read it (an offset no code
// holds is universal time, a zone's minutes of 60 or more carry into its hour, a code a plan may
// hold keeps its offset), and keptZoneRefusal gives the reason the typed reader gives.  The
// zones nearest the limits read as typed.
TEST(TimeZoneCode, AnOffsetNoClockShowsIsRefusedTypedAndReadAsBeforeKept)
{
    const ZoneScope berlin(tzBerlin);
    const std::string limits = "a zone must be GMT-14 to GMT+14, daylight saving included";
    const std::int64_t utc10 = 1797933600; // 22/12/26 10:00 in universal time
    const struct
    {
        const char* zone;
        std::string reason; // typed: empty where it reads
        int code; // kept (and typed where it reads)
        std::int64_t utc; // the instant kept; 0: kept it names no date either
    } cases[] = {
        { "GMT+12:30", "no zone is GMT+12:30", 0, utc10 },
        { "GMT+15", "GMT+15 is no zone: " + limits, 0, utc10 },
        { "GMT-14:30", "GMT-14:30 is no zone: " + limits, 0, utc10 },
        { "GMT+14:15", "GMT+14:15 is no zone: " + limits, 0, utc10 },
        { "GMT+12:30 DST", "no zone is GMT+12:30", 1, utc10 - 3600 },
        { "GMT+14 DST", "GMT+14 DST is GMT+15: " + limits, 100801, utc10 - 54000 },
        { "GMT+13:45 DST", "GMT+13:45 DST is GMT+14:45: " + limits, 99001, utc10 - 53100 },
        { "GMT+13:15 DST", "GMT+13:15 DST is GMT+14:15: " + limits, 95401, utc10 - 51300 },
        { "GMT+5:75", "in GMT+5:75 the minutes of a zone must be 0 to 59", 45000, utc10 - 22500 },
        { "GMT-3:60", "in GMT-3:60 the minutes of a zone must be 0 to 59", -28800, utc10 + 14400 },
        { "UTC+3", "UTC+3 is no zone here: write it as GMT+3", 0, 0 },
        { "GMT+1:30:00",
            "GMT+1:30:00 is no zone: write its offset in hours and minutes, such as "
            "GMT+1:30",
            0, 0 },
        { "GMT+13:45", "", 99000, 1797884100 },
        { "GMT+14", "", 100800, 1797883200 },
        { "GMT-12", "", -86400, 1797976800 },
        { "GMT+13 DST", "", 93601, 1797883200 },
    };
    for (const auto& c : cases) {
        const std::string text = std::string("2026-12-22 10:00 ") + c.zone;
        SCOPED_TRACE(text);
        std::string reason;
        const OVDate typed = OVDate::readTyped(text, nullptr, nullptr, &reason);
        const OVDate kept = parseDate(text, nullptr, nullptr);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(typed.isNull(), !c.reason.empty());
        if (c.utc == 0) {
            EXPECT_TRUE(kept.isNull());
            continue;
        }
        EXPECT_EQ(kept.getTimeZone(), c.code);
        EXPECT_EQ(kept.toTimeT(), c.utc);
        EXPECT_EQ(keptZoneRefusal(text), c.reason);
        if (c.reason.empty())
            EXPECT_EQ(typed, kept);
    }
}

// Every code a plan may hold, the quarter hours from -14:00 to +14:00 with and without daylight
// saving (those whose daylight hour passes +14:00 were offered once), reads from its stored form
// with its offset and its code and is written back as it was; the ones no clock shows are named
// as refused if typed, the others are not.
TEST(TimeZoneCode, EveryCodeAPlanMayHoldKeepsItsOffsetAndCode)
{
    const ZoneScope berlin(tzBerlin);
    int heldFromBefore = 0;
    for (int offset = -OVZoneOffsetLimit; offset <= OVZoneOffsetLimit; offset += 900) {
        for (const bool dst : { false, true }) {
            const int code = setDaylightSavingBit(offset * 2, dst);
            if (code == OVZoneLocal || code == OVZoneKeep)
                continue; // +12:30
            SCOPED_TRACE(code);
            ASSERT_TRUE(isExplicitTimeZone(code));
            char zone[16];
            std::snprintf(zone, sizeof zone, "%06d", code); // as the stored form pads it
            const std::string stored = std::string("000714140002027") + zone;
            OVDate date;
            std::istringstream in(stored);
            in >> date;
            EXPECT_EQ(date.getTimeZone(), code);
            // The stored form holds universal time: 15/01/2027 14:07:00 whatever the code.
            EXPECT_EQ(date.toTimeT(), 1800022020);
            EXPECT_EQ(OVWallClock::of(date).second,
                (14 * 3600 + 7 * 60 + timeZoneOffset(code, true) + 86400) % 86400);
            std::ostringstream out;
            out << date;
            EXPECT_EQ(out.str(), stored);
            const bool shown = timeZoneOffset(code, true) <= OVZoneOffsetLimit;
            EXPECT_EQ(isClockZone(code), shown);
            EXPECT_EQ(zoneCodeRefusal(code).empty(), shown) << zoneCodeRefusal(code);
            heldFromBefore += shown ? 0 : 1;
        }
    }
    EXPECT_EQ(heldFromBefore, 4); // +13:15, +13:30, +13:45 and +14:00 in daylight saving
    EXPECT_EQ(zoneCodeRefusal(100801),
        "GMT+14 DST is GMT+15: a zone must be GMT-14 to GMT+14, "
        "daylight saving included");
    for (const int special : { OVZoneLocal, OVZoneKeep, OVZoneDefault })
        EXPECT_EQ(zoneCodeRefusal(special), "");
}
