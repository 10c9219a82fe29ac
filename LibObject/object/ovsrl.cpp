// Member serialisers: the base, the text form of doubles and the string map.
#include "LibObject/object/ovsrl.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <sstream>

namespace Omvari {

OVSrl::~OVSrl() = default;

std::ostream& OVSrl::dump(std::ostream& os, int indent) const
{
    OVDump d("OVSrl", os, indent);
    return os;
}

int OVSrl::rangeError(const std::string& location, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string details = vformatString(format, args);
    va_end(args);
    return raiseInternalError(OVErrC_ArrayBounds, location, "%s", details.c_str());
}

void writeDouble(std::ostream& out, double value, int precision)
{
    if (precision > 0 || !std::isfinite(value)) {
        writeSrlValue<double>(out, value, precision);
        return;
    }
    // %g with the fewest significant digits, from six up, that reads back
    // exactly; 17 always does.  Both conversions are locale independent.
    char buffer[64];
    for (int digits = 6; digits <= 17; ++digits) {
        const auto written = std::to_chars(
            buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
        double back = 0;
        std::from_chars(buffer, written.ptr, back);
        if (back == value || digits == 17) {
            out.write(buffer, written.ptr - buffer);
            return;
        }
    }
}

// ---------------------------------------------------------------------------

std::ostream& OVSrlStringMapArray::dump(std::ostream& os, int indent) const
{
    OVDump d("OVSrlStringMapArray", os, indent);
    OV_DUMP(d, m_forceUnique);
    return d.base<OVSrl>(*this);
}

int OVSrlStringMapArray::count() const
{
    return m_map->count();
}

int OVSrlStringMapArray::clear()
{
    m_map->clear();
    return OVErrC_ok;
}

int OVSrlStringMapArray::readValue(std::istream& in)
{
    std::ostringstream whole;
    whole << in.rdbuf();
    std::string key;
    std::string value;
    splitAtChar(whole.str(), '=', key, value);
    if (std::string* existing = m_map->lookup(key)) {
        if (!m_forceUnique) {
            *existing = value;
            return OVErrC_ok;
        }
        m_map->removeByKey(key);
    }
    m_map->add(new std::string(value), key);
    return OVErrC_ok;
}

int OVSrlStringMapArray::writeValue(std::ostream& out, int index)
{
    if (index < 0 || index >= count())
        return rangeError(OV_HERE, "Array index %d out of bounds %d.", index, count());
    const std::string* element = (*m_map)[index];
    for (const auto& [key, mapped] : m_map->index()) {
        if (mapped == element) {
            out << key << '=' << *element;
            return OVErrC_ok;
        }
    }
    // Not reachable through the index: the map was changed outside the serialiser.
    return raiseInternalError(OVErrC_MapCorrupt, OV_HERE, "%s", "Corrupt map.");
}

} // namespace Omvari
