// OVMarkupPage: a read-only rich-text page of block elements.
#pragma once

#include "LibMarkup/markup/ovmarkupelement.h"

namespace Omvari {

// Pages are built in code, rendered and dropped; they have no stored form.
class OVMarkupPage : public OVMarkupElement
{
public:
    explicit OVMarkupPage(bool useStyle = true);
    // A deep copy: the copy's elements are independent of the source's.
    OVMarkupPage(const OVMarkupPage& other);
    ~OVMarkupPage() override;

    OVMarkupElement* clone() const override;
    std::ostream& dump(std::ostream& os, int indent) const override;

    void setTitle(const std::string& title);
    const std::string& getTitle() const;

    // Takes over a block element; a null element is an assertion failure.
    void addElement(OVMarkupElement* element);
    // One plain paragraph per line of the text; a final line feed adds no
    // empty paragraph.  Returns success.
    int addText(const std::string& text);
    // The caller keeps 0 <= index < size().
    OVMarkupElement* getElement(int index) const;
    int size() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
