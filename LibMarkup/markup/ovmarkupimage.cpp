// The image element of a markup page.
#include "LibMarkup/markup/ovmarkupimage.h"

#include "LibCore/debug/ovdump.h"

namespace Omvari {

// Adds an image name to the inline style of a markup element. A new image starts from the current
// base style, and its name has no setter.
struct OVMarkupImage::Impl
{
    std::string m_imageName; // file name, or resource name beginning with ':'
};

OVMarkupImage::OVMarkupImage(const std::string& imageName)
    : OVMarkupElement(true)
    , impl(std::make_unique<Impl>(Impl { imageName }))
{
}

// The style comes from the source through the base copy, so the current base style is not applied
// again.
OVMarkupImage::OVMarkupImage(const OVMarkupImage& other)
    : OVMarkupElement(other)
    , impl(std::make_unique<Impl>(*other.impl))
{
}

OVMarkupImage::~OVMarkupImage() = default;

OVMarkupElement* OVMarkupImage::clone() const
{
    return new OVMarkupImage(*this);
}

std::ostream& OVMarkupImage::dump(std::ostream& os, int indent) const
{
    OVDump d("OVMarkupImage", os, indent);
    OV_DUMP(d, impl->m_imageName);
    d.base<OVMarkupElement>(*this);
    return os;
}

const std::string& OVMarkupImage::getImageName() const
{
    return impl->m_imageName;
}

} // namespace Omvari
