// A colour of the GUI-independent code: red, green, blue and opacity in percent.
#pragma once

#include <iosfwd>
#include <string>

namespace Omvari {

// Values are stored as given, even outside 0 to 100; only the conversions
// bring them into range.  The default is opaque black.
class OVColour
{
public:
    OVColour(double red = 0.0, double green = 0.0, double blue = 0.0, double opacity = 100.0);
    OVColour(const OVColour& other) = default;
    OVColour& operator=(const OVColour& other) = default;
    virtual ~OVColour();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    void reset();
    void set(double red, double green, double blue, double opacity);

    // "#RRGGBB" of the three colour channels; the opacity plays no part.
    std::string toHtml() const;

    double red() const { return m_red; }
    double green() const { return m_green; }
    double blue() const { return m_blue; }
    double opacity() const { return m_opacity; }

private:
    double m_red; // percent
    double m_green; // percent
    double m_blue; // percent
    double m_opacity; // percent; 100 is opaque
};

} // namespace Omvari
