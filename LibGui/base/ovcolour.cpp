// The colour value of the GUI-independent code and its HTML form.
#include "LibGui/base/ovcolour.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"

namespace Omvari {

namespace {

// One channel as a byte: percent × 255 / 100, truncated toward zero.  Out of
// range percentages are clamped first, so the result always fits two hex
// digits; NaN counts as 0.
int channelByte(double percent)
{
    if (!(percent > 0.0)) {
        return 0;
    }
    if (percent > 100.0) {
        percent = 100.0;
    }
    return static_cast<int>(percent * 255.0 / 100.0);
}

} // namespace

OVColour::OVColour(double red, double green, double blue, double opacity)
    : m_red(red)
    , m_green(green)
    , m_blue(blue)
    , m_opacity(opacity)
{
}

OVColour::~OVColour() = default;

void OVColour::reset()
{
    set(0.0, 0.0, 0.0, 100.0);
}

void OVColour::set(double red, double green, double blue, double opacity)
{
    m_red = red;
    m_green = green;
    m_blue = blue;
    m_opacity = opacity;
}

std::string OVColour::toHtml() const
{
    return formatString(
        "#%02X%02X%02X", channelByte(m_red), channelByte(m_green), channelByte(m_blue));
}

std::ostream& OVColour::dump(std::ostream& os, int indent) const
{
    OVDump d("OVColour", os, indent);
    OV_DUMP(d, m_red);
    OV_DUMP(d, m_green);
    OV_DUMP(d, m_blue);
    OV_DUMP(d, m_opacity);
    return os;
}

} // namespace Omvari
