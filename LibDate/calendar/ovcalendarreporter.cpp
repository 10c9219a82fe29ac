// OVCalendarReporter: the base report writer, which reports nothing.
#include "LibDate/calendar/ovcalendarreporter.h"

#include "LibCore/debug/ovdump.h"

#include <ostream>

namespace Omvari {

OVCalendarReporter::OVCalendarReporter(const std::string& title, const std::string& image)
    : m_title(title)
    , m_image(image)
{
}

OVCalendarReporter::~OVCalendarReporter() = default;

// The field lines carry one space beyond the pad, so they sit indented under the class name.
std::ostream& OVCalendarReporter::dump(std::ostream& os, int indent) const
{
    const std::string pad = OVDump::indentText(indent);
    os << pad << "OVCalendarReporter\n";
    os << pad << " Title: " << m_title << '\n';
    os << pad << " Image: " << m_image << '\n';
    return os;
}

// Null means nothing to report, so a subclass that doesn't override this adds no element; neither
// argument is looked at.
OVMarkupElement* OVCalendarReporter::createReport(const OVDateSlot&, bool)
{
    return nullptr;
}

} // namespace Omvari
