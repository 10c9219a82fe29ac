// Test fixture of the working-time classes: a plan with time types, a default calendar and
// texts of the availability they give, in universal time with the clock fixed.
#pragma once

#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/diary/worktime/workdaylist.h"
#include "LibCore/base/ovclock.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetgroup.h"
#include "tests/LibDate/zonescope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace WorkTimeTest {

using namespace Omvari;

// A date of March 2026 in universal time; the 1st is a Sunday.
inline OVDate march(int day, int hour = 0, int minute = 0, int second = 0)
{
    return OVDate(2026, 2, day - 1, hour, minute, second, 0, 0);
}

// "d.hh:mm" (day of month) or "d.hh:mm:ss" when the seconds are not zero.
inline std::string stamp(const OVDate& date)
{
    const OVDateDetails fields(date, 0);
    char text[32];
    if (fields.m_second)
        std::snprintf(text, sizeof text, "%d.%02d:%02d:%02d", fields.m_dayMonth + 1, fields.m_hour,
            fields.m_minute, fields.m_second);
    else
        std::snprintf(text, sizeof text, "%d.%02d:%02d", fields.m_dayMonth + 1, fields.m_hour,
            fields.m_minute);
    return text;
}

// The slots of each named set that has any, as "Name: start-end start-end", joined by "; ".
inline std::string describe(const OVDateSetGroup& group, const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        const OVDateSet* set = group.findSet(name);
        if (!set || set->size() == 0)
            continue;
        text += (text.empty() ? "" : "; ") + name + ":";
        for (int i = 0; i < set->size(); ++i) {
            const OVDateSlot& slot = set->getEntry(i)->getSlot();
            text += " " + stamp(slot.getStart()) + "-" + stamp(slot.getEnd());
        }
    }
    return text;
}

// The listed days as "key:id,id" in key order ("key:" for a day without work), read
// from the list's dump, which writes each day's key and ids.
inline std::string listedDays(const WorkDayList& workDays)
{
    std::ostringstream dump;
    workDays.dump(dump, 0);
    static const std::regex day("([0-9]{7}):([0-9 ]*)");
    std::string text;
    const std::string all = dump.str();
    for (auto it = std::sregex_iterator(all.begin(), all.end(), day); it != std::sregex_iterator();
         ++it) {
        std::string ids = (*it)[2];
        std::replace(ids.begin(), ids.end(), ' ', ',');
        if (!ids.empty() && ids[0] == ',')
            ids.erase(0, 1);
        text += (text.empty() ? "" : " ") + (*it)[1].str() + ":" + ids;
    }
    return text;
}

// The key of a day of March 2026.
inline std::string marchKey(int day)
{
    return std::to_string(2026058 + day);
}

// A plan with the time types "Work" and "Travel" and the default calendar of a new
// project plan (Monday to Friday 09:00 to 17:00 of "Work").
class WorkTimeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OVClock::setFixed(march(1, 8).toTimeT() * 1000000);
        m_plan = std::make_unique<Diary>();
        m_work = addTimeType("Work");
        m_travel = addTimeType("Travel");
        ASSERT_EQ(
            m_default.createDefaultDayTypes(ResourceCalendar::CalendarOwner::Plan, true, m_work),
            OVErrC_ok);
    }
    void TearDown() override { OVClock::clearFixed(); }

    // A new time type of the plan; null when the plan refused it.
    TimeType* addTimeType(const std::string& name)
    {
        auto* timeType = new TimeType();
        timeType->setName(name);
        if (isError(m_plan->addObject(timeType, m_plan.get(), "T", "", -1, ""))) {
            if (m_plan->getObject(timeType->getId()) != timeType)
                delete timeType;
            return nullptr;
        }
        return timeType;
    }

    ZoneScope m_zone { "UTC0" };
    std::unique_ptr<Diary> m_plan;
    TimeType* m_work = nullptr;
    TimeType* m_travel = nullptr;
    ResourceCalendar m_default;
};

} // namespace WorkTimeTest
