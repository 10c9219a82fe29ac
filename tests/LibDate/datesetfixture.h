// Helpers of the date-set tests: clock times on one test day and a compact text of a set.
#pragma once

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"

#include <cstdio>
#include <initializer_list>
#include <string>

namespace DateSetTest {

using namespace Omvari;

// hour:minute on 15 March 2024 (universal time), plus whole days.
inline OVDate at(int hour, int minute = 0, int day = 0)
{
    return OVDate(2024, 2, 14 + day, hour, minute, 0, 0, 0);
}

inline OVDateSlot span(int fromHour, int toHour)
{
    return OVDateSlot(at(fromHour), at(toHour));
}

struct SlotSpec
{
    int from; // hour
    int to; // hour
    int id;
};

// Entries added one by one with addSlot (so the set is tidied).
inline OVDateSet setOf(std::initializer_list<SlotSpec> slots, bool keepDuration = false)
{
    OVDateSet set;
    set.setKeepDuration(keepDuration);
    for (const SlotSpec& s : slots)
        set.addSlot(span(s.from, s.to), s.id);
    return set;
}

// "HH:MM" counted from midnight of the test day (hours may pass 24).
inline std::string clockOf(const OVDate& date)
{
    if (date.isNull())
        return "null";
    if (date.isInfinite())
        return "inf";
    const int minutes = (date - at(0)).getTotalSeconds() / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
    return text;
}

// The entries in list order, e.g. "09:00-10:00/1 14:00-18:00/2".
inline std::string describe(const OVDateSet& set)
{
    std::string text;
    for (int i = 0; i < set.size(); ++i) {
        const OVDateSetEntry* entry = set.getEntry(i);
        if (!text.empty())
            text += ' ';
        text += clockOf(entry->getSlot().getStart()) + '-' + clockOf(entry->getSlot().getEnd())
            + '/' + std::to_string(entry->getId());
    }
    return text;
}

inline OVDuration hours(int h)
{
    return OVDuration(h * 3600);
}

} // namespace DateSetTest
