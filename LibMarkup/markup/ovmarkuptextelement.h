// OVMarkupTextElement: a run of plain text inside a paragraph.
#pragma once

#include "LibMarkup/markup/ovmarkupelement.h"

namespace Omvari {

class OVMarkupTextElement : public OVMarkupElement
{
public:
    // The text is plain: the renderer escapes it.  A preformatted run keeps
    // its line breaks and spacing.
    OVMarkupTextElement(const std::string& text, bool preformatted);
    OVMarkupTextElement(const OVMarkupTextElement& other);
    ~OVMarkupTextElement() override;

    OVMarkupElement* clone() const override;
    std::ostream& dump(std::ostream& os, int indent) const override;
    std::string toText() const override;

    const std::string& getText() const;
    bool isPreformatted() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
