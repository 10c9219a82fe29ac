// OVCalendarEntry: members, copies, dump and the stored form of a calendar item.
#include "LibDate/calendar/ovcalendarentry.h"

#include "LibCore/debug/ovdump.h"
#include "LibDate/date/ovdateslot.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

namespace {

// The time of an entry made with the defaults.
const OVDateSlot& nullSlot()
{
    // Built on the first call and shared from then on. The constructor that receives the reference
    // copies the slot into the entry, so no entry ends up tied to this object.
    static const OVDateSlot slot;
    return slot;
}
} // namespace

// Holds the item's own data as plain values, so the implicit copy operations duplicate all of it.
// A field added here is copied without further work, but needs its own lines in the full
// constructor, in dump and in serialise.
struct OVCalendarEntry::Impl
{
    int m_id = -1; // object the item stands for; negative: none
    int m_sequence = -1; // which of the object's items this is
    int m_dataType = -1; // kind code chosen by the filler
    // Compared before the start time: an item of rank 1 at 15:00 comes ahead of one of rank 2 at
    // 09:00, and the default -1 comes ahead of rank 0.
    int m_grouping = -1; // rank in a query's sorted results, lower first
    std::string m_image; // image name shown in front of the item
    std::string m_summary; // one-line text
    std::string m_details; // longer text of the detailed day display
    OVDateSlot m_time; // when the item takes place
    std::string m_group; // group label, kept for the filler
    // A value of 1 shows the item by day and by week but not by month; the default 3 passes all
    // three thresholds.
    int m_viewType = 3; // coarsest display that shows the item
    int m_priority = 0; // kept for the filler
    bool m_highlighted = false; // drawn highlighted
};

// These arguments overwrite the initialisers in Impl, so a changed default has to be changed in
// both places.
OVCalendarEntry::OVCalendarEntry()
    : OVCalendarEntry(-1, -1, -1, -1, "", "", "", nullSlot(), "", 3, 0, false)
{
}

// Takes the values unchecked. A slot without a valid start is accepted here, and it is
// OVCalendar::addEntry that later deletes such an entry.
OVCalendarEntry::OVCalendarEntry(int id, int sequence, int dataType, int grouping,
    const std::string& image, const std::string& summary, const std::string& details,
    const OVDateSlot& time, const std::string& group, int viewType, int priority, bool highlighted)
    : impl(std::make_unique<Impl>())
{
    impl->m_id = id;
    impl->m_sequence = sequence;
    impl->m_dataType = dataType;
    impl->m_grouping = grouping;
    impl->m_image = image;
    impl->m_summary = summary;
    impl->m_details = details;
    impl->m_time = time;
    impl->m_group = group;
    impl->m_viewType = viewType;
    impl->m_priority = priority;
    impl->m_highlighted = highlighted;
    initClassId();
}

// Gives the copy an Impl of its own, so changing one entry never shows in the other.
OVCalendarEntry::OVCalendarEntry(const OVCalendarEntry& other)
    : OVObject(other)
    , impl(std::make_unique<Impl>(*other.impl))
{
    initClassId();
}

OVCalendarEntry& OVCalendarEntry::operator=(const OVCalendarEntry& other)
{
    if (this == &other)
        return *this;
    // The base part is assigned separately because Impl holds only this class's data. The existing
    // Impl is then overwritten in place, so references handed out by the getters stay valid but
    // show the new values.
    OVObject::operator=(other);
    *impl = *other.impl;
    return *this;
}

// Defined here because unique_ptr can delete Impl only where the type is complete.
OVCalendarEntry::~OVCalendarEntry() = default;

OV_STORED_CLASS(OVCalendarEntry);

std::ostream& OVCalendarEntry::dump(std::ostream& os, int indent) const
{
    OVDump d("OVCalendarEntry", os, indent);
    OV_DUMP(d, impl->m_id);
    OV_DUMP(d, impl->m_sequence);
    OV_DUMP(d, impl->m_dataType);
    OV_DUMP(d, impl->m_grouping);
    OV_DUMP(d, impl->m_image);
    OV_DUMP(d, impl->m_summary);
    OV_DUMP(d, impl->m_details);
    d.addObject("impl->m_time", impl->m_time);
    OV_DUMP(d, impl->m_group);
    OV_DUMP(d, impl->m_viewType);
    OV_DUMP(d, impl->m_priority);
    OV_DUMP(d, impl->m_highlighted);
    return d.base<OVObject>(*this);
}

int OVCalendarEntry::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    // The wrappers point at the members themselves, so one sequence of calls serves both reading
    // and writing.
    OVSrlValue<int> id(&impl->m_id);
    OVSrlValue<int> sequence(&impl->m_sequence);
    OVSrlValue<int> dataType(&impl->m_dataType);
    OVSrlValue<int> grouping(&impl->m_grouping);
    OVSrlValue<OVDateSlot> time(&impl->m_time);
    OVSrlValue<int> viewType(&impl->m_viewType);
    OVSrlValue<int> priority(&impl->m_priority);
    OVSrlValue<bool> highlighted(&impl->m_highlighted);
    OV_CHECK(serialiseValue(in, out, prefix, "i", id));
    OV_CHECK(serialiseValue(in, out, prefix, "q", sequence));
    OV_CHECK(serialiseValue(in, out, prefix, "a", dataType));
    OV_CHECK(serialiseValue(in, out, prefix, "gr", grouping));
    OV_CHECK(serialiseString(in, out, prefix, "m", impl->m_image, false));
    OV_CHECK(serialiseString(in, out, prefix, "s", impl->m_summary, false));
    OV_CHECK(serialiseString(in, out, prefix, "d", impl->m_details, false));
    OV_CHECK(serialiseValue(in, out, prefix, "t", time));
    OV_CHECK(serialiseString(in, out, prefix, "g", impl->m_group, false));
    OV_CHECK(serialiseValue(in, out, prefix, "v", viewType));
    OV_CHECK(serialiseValue(in, out, prefix, "p", priority));
    OV_CHECK(serialiseValue(in, out, prefix, "h", highlighted));
    OV_CHECK(OVObject::serialise(in, out, "OVObject", flags));
    return OVErrC_ok;
}

int OVCalendarEntry::getId() const
{
    return impl->m_id;
}

int OVCalendarEntry::getSequence() const
{
    return impl->m_sequence;
}

int OVCalendarEntry::getDataType() const
{
    return impl->m_dataType;
}

int OVCalendarEntry::getGrouping() const
{
    return impl->m_grouping;
}

int OVCalendarEntry::getViewType() const
{
    return impl->m_viewType;
}

const std::string& OVCalendarEntry::getImage() const
{
    return impl->m_image;
}

const std::string& OVCalendarEntry::getSummary() const
{
    return impl->m_summary;
}

const std::string& OVCalendarEntry::getDetails() const
{
    return impl->m_details;
}

const OVDateSlot& OVCalendarEntry::getTime() const
{
    return impl->m_time;
}

bool OVCalendarEntry::isHighlighted() const
{
    return impl->m_highlighted;
}

// Only start and end are taken over from the slot, whereas the constructor copies it whole. To
// count in the calendar's order, the time has to be set before addEntry, since a calendar already
// marked sorted returns from sort() at once.
void OVCalendarEntry::setTime(const OVDateSlot& time)
{
    impl->m_time = OVDateSlot(time.getStart(), time.getEnd());
}

// The queries select by time and order by grouping and start, so a changed highlight needs no
// refresh of their results.
void OVCalendarEntry::setHighlighted(bool highlighted)
{
    impl->m_highlighted = highlighted;
}

} // namespace Omvari
