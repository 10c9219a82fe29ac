// OVWorkDayList: the question "is this a working day?" that date texts ask.
#pragma once

#include <string>

namespace Omvari {

class OVDateDetails;

// Answers for the date parser whether a day is a working day, so that
// working-day offsets follow the calendar of whoever does the work.  The
// planner's entries implement it; without one the parser takes Monday to
// Friday.
class OVWorkDayList
{
public:
    virtual ~OVWorkDayList() = default;

    // day is read as shown in its own zone; calendar names the calendar to
    // ask (upper case as the parser read it), empty for the default one.
    virtual bool isWorkDay(const OVDateDetails& day, const std::string& calendar) const = 0;
};

} // namespace Omvari
