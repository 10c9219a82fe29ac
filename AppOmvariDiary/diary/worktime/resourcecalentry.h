// ResourceCalEntry: one dated exception of a resource calendar.
#pragma once

#include "LibDate/date/ovdateslot.h"
#include "LibObject/object/ovobject.h"

#include <string>
#include <vector>

namespace Omvari {

// Over its dates and on its chosen weekdays a day follows the exception's day
// type (an id among the owning calendar's day types) instead of the standard
// week.  None of the setters marks anything modified: the owner of the
// calendar is marked when the calendar is taken for change.
class ResourceCalEntry : public OVObject
{
public:
    ResourceCalEntry();
    ResourceCalEntry(const ResourceCalEntry& source);
    ResourceCalEntry& operator=(const ResourceCalEntry& source);
    ~ResourceCalEntry() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "date", "dayType", one "dayApplic" per flag, "comment".
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    // Both dates infinite, day type -1, seven true flags, no comment.
    void reset(bool clearRead);

    const OVDateSlot& getDate() const { return m_date; }
    void setDate(const OVDateSlot& date);
    int getDayType() const { return m_dayType; }
    void setDayType(int dayType) { m_dayType = dayType; }
    const std::string& getComment() const { return m_comment; }
    void setComment(const std::string& comment);

    // Weekday 0 Sunday .. 6 Saturday.  A weekday without a flag, or outside
    // 0 .. 6, applies.
    bool appliesToDay(int weekday) const;
    // Fills the list up to seven flags first.
    void setAppliesToDay(int weekday, bool applies);

    // The exceptions' sort order: true when a does not start at or before b
    // (so also when either start is null or infinite).
    static bool compareStart(const ResourceCalEntry& a, const ResourceCalEntry& b);

private:
    OVDateSlot m_date; // the dates covered
    int m_dayType = -1; // day-type id in the owning calendar; -1 none
    std::vector<bool> m_dayApplic; // by weekday; a file may hold fewer or more than 7
    std::string m_comment; // the user's note, shown as the item's summary
};

} // namespace Omvari
