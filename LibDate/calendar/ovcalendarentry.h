// OVCalendarEntry: one dated display item of a calendar.
#pragma once

#include "LibObject/object/ovobject.h"

#include <memory>
#include <string>

namespace Omvari {

class OVDateSlot;

// A time slot with the texts and codes that the calendar views show.  The
// pair (id, sequence) names the item: the id of the object it stands for
// (negative for none) and which of that object's items it is.  The data
// type, grouping, group and priority are chosen by whoever fills the
// calendar; the views show an item in the day display when its view type is
// at least 0, in the week display at least 1 and in the month display at
// least 2.
class OVCalendarEntry : public OVObject
{
public:
    // Id, sequence, data type and grouping -1, view type 3, priority 0,
    // empty texts, a null slot and no highlight.
    OVCalendarEntry();
    OVCalendarEntry(int id, int sequence, int dataType, int grouping, const std::string& image,
        const std::string& summary, const std::string& details, const OVDateSlot& time,
        const std::string& group, int viewType, int priority, bool highlighted);
    OVCalendarEntry(const OVCalendarEntry& other);
    OVCalendarEntry& operator=(const OVCalendarEntry& other);
    ~OVCalendarEntry() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Every member is written, defaults included.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    static int create(OVObject** out, const OVObject* source);

    int getId() const;
    int getSequence() const;
    int getDataType() const;
    int getGrouping() const;
    int getViewType() const;
    const std::string& getImage() const;
    const std::string& getSummary() const;
    const std::string& getDetails() const;
    const OVDateSlot& getTime() const;
    bool isHighlighted() const;

    // Neither tells the calendar holding the entry: its order and change
    // counter stay as they were.
    void setTime(const OVDateSlot& time);
    void setHighlighted(bool highlighted);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
