// OVMarkupParagraph: a paragraph or heading of inline markup elements.
#pragma once

#include "LibMarkup/markup/ovmarkupelement.h"

namespace Omvari {

class OVMarkupParagraph : public OVMarkupElement
{
public:
    // One text run (not preformatted).  Header levels 1 to 7 make a heading;
    // the indent level is the list nesting depth.
    OVMarkupParagraph(const std::string& text, int headerLevel, int indentLevel);
    OVMarkupParagraph();
    OVMarkupParagraph(const OVMarkupParagraph& other);
    // Assigns style, levels and a deep copy of the elements.
    OVMarkupParagraph& operator=(const OVMarkupParagraph& other);
    ~OVMarkupParagraph() override;

    OVMarkupElement* clone() const override;
    std::ostream& dump(std::ostream& os, int indent) const override;
    // The texts of the elements, in order, without separators.
    std::string toText() const override;

    // Takes over the element; a null element is an assertion failure.
    void addElement(OVMarkupElement* element);
    // The caller keeps 0 <= index < size().
    OVMarkupElement* getElement(int index) const;
    int size() const;

    int getHeaderLevel() const;
    void setHeaderLevel(int level);
    int getIndentLevel() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
