// DayTypeEntry: one time slot of a day type, in seconds from midnight.
#pragma once

#include "LibObject/object/ovobject.h"

#include <string>

namespace Omvari {

// A span of a day (0 to 86,400 seconds; 86,400 is the next midnight) with
// the time type it provides.  Order and overlaps are the editors' concern.
class DayTypeEntry : public OVObject
{
public:
    DayTypeEntry();
    DayTypeEntry(int start, int end, int timeType, const std::string& comment);
    DayTypeEntry(const DayTypeEntry& source);
    DayTypeEntry& operator=(const DayTypeEntry& source);
    ~DayTypeEntry() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "start", "end", "timeType", "comment", all always written.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    int getStart() const { return m_start; }
    void setStart(int start) { m_start = start; }
    int getEnd() const { return m_end; }
    void setEnd(int end) { m_end = end; }
    int getTimeType() const { return m_timeType; }
    void setTimeType(int timeType) { m_timeType = timeType; }
    std::string getComment() const { return m_comment; }
    void setComment(const std::string& comment);

    // Which end of a slot a typed time is for: only an end may be 24:00, the
    // next midnight.
    enum class Edge { Start, End };

    // A time of day as typed ("9:00", "17:30:15", "5pm", "12AM"), read
    // exactly as a typed date's time is read: hours 0 to 23, minutes and
    // seconds 0 to 59, and "24:00" for the end of the day as an End only.
    // OVErrC_ok with seconds from midnight in seconds; otherwise
    // OVErrC_InvalidValue, seconds untouched, and in reason why ("the minute
    // must be 0 to 59").  A text that names a day or counts from the moment it
    // is read ("tomorrow 9:00", "now", "+1h") is no time of day.
    static int readTimeOfDay(const std::string& text, Edge edge, int& seconds, std::string& reason);
    // readTimeOfDay of an end (0 .. 86,400), for callers that take 0 for a
    // text that names no time of day.
    static int textToSeconds(const std::string& text);
    // "09:00", "24:00", "01:00:01": seconds only when not zero.
    static std::string secondsToText(int seconds);

private:
    int m_start = 0; // seconds from midnight
    int m_end = 0; // seconds from midnight, 86,400 at most
    int m_timeType = -1; // id of the time type provided; -1 none
    std::string m_comment; // shown with the slot
};

} // namespace Omvari
