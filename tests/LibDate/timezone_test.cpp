// Tests of zone codes, the daylight-saving probe, zone names and zone resolution.
#include <gtest/gtest.h>

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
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
    ZoneScope berlin(tzBerlin);
    EXPECT_FALSE(isDaylightSaving(14, 0, 2024)); // 15 January
    EXPECT_TRUE(isDaylightSaving(14, 6, 2024)); // 15 July
    EXPECT_TRUE(isDaylightSaving(30, 2, 2024)); // 31 March, the day the clocks move
    EXPECT_FALSE(isDaylightSaving(29, 2, 2024));
    // Years up to 1900 are probed as 1970.
    EXPECT_EQ(isDaylightSaving(14, 6, 1800), isDaylightSaving(14, 6, 1970));
    EXPECT_EQ(OVLocale::instance().getLocalTimeZone() / 2, 3600);
    // The answers kept for speed follow a change of zone, and back.
    {
        ZoneScope sydney("AEST-10AEDT,M10.1.0,M4.1.0/3");
        EXPECT_TRUE(isDaylightSaving(14, 0, 2024));
        EXPECT_FALSE(isDaylightSaving(14, 6, 2024));
    }
    EXPECT_FALSE(isDaylightSaving(14, 0, 2024));
    EXPECT_TRUE(isDaylightSaving(14, 6, 2024));
}

TEST(TimeZoneCode, ResolveEndsOnAnExplicitCode)
{
    OVLocale& locale = OVLocale::instance();
    const int savedZone = locale.getTimeZone();
    const OVDate inPlusTwo(2024, 0, 10, 12, 0, 0, 0, 7200);
    EXPECT_EQ(resolveTimeZone(OVZoneKeep, inPlusTwo), 7200);
    EXPECT_EQ(resolveTimeZone(-7200, inPlusTwo), -7200);

    locale.setTimeZone(-10800);
    EXPECT_EQ(resolveTimeZone(100000, inPlusTwo), -10800);
    EXPECT_EQ(resolveTimeZone(OVZoneDefault, inPlusTwo), -10800);
    EXPECT_EQ(resolveTimeZone(86401, inPlusTwo), -10800);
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
