// Test fixture of the date text tests: a set clock, a Berlin system zone and
// built-in English names with day-first dates, a 24-hour clock and Monday weeks.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "LibCore/base/ovclock.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "tests/LibDate/zonescope.h"

namespace Omvari {

class DateTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_zone = std::make_unique<ZoneScope>(tzBerlin);
        OVLocale& locale = OVLocale::instance();
        locale.setDefaultLocale(true);
        locale.setDateFormat(0); // %d/%m/%y
        locale.set24HourClock(true);
        locale.setFirstDay(1);
        locale.setTimeZone(OVZoneLocal);
        // Wednesday 13 March 2024, 10:15:00 in Berlin (CET).
        setNow(local(2024, 3, 13, 10, 15, 0));
    }

    void TearDown() override
    {
        OVClock::clearFixed();
        m_zone.reset(); // also restores the locale's system defaults
    }

    // A date from calendar fields (month and day from 1) read in Berlin time.
    static OVDate local(int year, int month, int day, int hour, int minute, int second)
    {
        return OVDate(year, month - 1, day - 1, hour, minute, second, 0, OVZoneLocal);
    }

    static OVDate inZone(int zone, int year, int month, int day, int hour, int minute, int second)
    {
        return OVDate(year, month - 1, day - 1, hour, minute, second, 0, zone);
    }

    static void setNow(const OVDate& date) { OVClock::setFixed(date.toTimeT() * 1000000); }

private:
    std::unique_ptr<ZoneScope> m_zone;
};

} // namespace Omvari
