// OVMarkupImage: an image, by file or Qt resource name, inside a page.
#pragma once

#include "LibMarkup/markup/ovmarkupelement.h"

namespace Omvari {

class OVMarkupImage : public OVMarkupElement
{
public:
    // Resource names begin with ':'.
    explicit OVMarkupImage(const std::string& imageName);
    OVMarkupImage(const OVMarkupImage& other);
    ~OVMarkupImage() override;

    OVMarkupElement* clone() const override;
    std::ostream& dump(std::ostream& os, int indent) const override;

    const std::string& getImageName() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
