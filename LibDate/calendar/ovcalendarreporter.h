// OVCalendarReporter: a report writer that adds a table under a calendar day.
#pragma once

#include <iosfwd>
#include <string>

namespace Omvari {

class OVDateSlot;
class OVMarkupElement;

// The calendar views ask each reporter of a calendar, in the order added, for
// an element to show under a day's items, headed by the image and the title.
// Subclasses override createReport; the base reports nothing.
class OVCalendarReporter
{
public:
    OVCalendarReporter(const std::string& title, const std::string& image);
    OVCalendarReporter(const OVCalendarReporter&) = delete;
    OVCalendarReporter& operator=(const OVCalendarReporter&) = delete;
    virtual ~OVCalendarReporter();

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    // A new element for the day or days of range, owned by the caller, or
    // null when there is nothing to report.  detailed is set only for the
    // single-day display.
    virtual OVMarkupElement* createReport(const OVDateSlot& range, bool detailed);

    const std::string& getTitle() const { return m_title; }
    const std::string& getImage() const { return m_image; }

private:
    std::string m_title; // written above the report
    std::string m_image; // image name written in front of the title
};

} // namespace Omvari
