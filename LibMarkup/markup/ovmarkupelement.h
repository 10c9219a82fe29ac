// OVMarkupElement: the base of every markup element and its inline style.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

// Every element of a markup page carries the same small inline style:
// foreground and background colour (HTML colour texts, empty for none),
// bold, italics and a link target (empty for none).
class OVMarkupElement
{
public:
    // With useStyle the element starts from the current base style.
    explicit OVMarkupElement(bool useStyle);
    OVMarkupElement(const OVMarkupElement& other);
    OVMarkupElement& operator=(const OVMarkupElement& other);
    virtual ~OVMarkupElement();

    // A deep copy of the same class, owned by the caller.
    virtual OVMarkupElement* clone() const;
    virtual std::ostream& dump(std::ostream& os, int indent) const;
    // The element's plain text; empty unless the element holds text.
    virtual std::string toText() const;

    const std::string& getForegroundColour() const;
    const std::string& getBackgroundColour() const;
    const std::string& getAnchor() const;
    bool getBold() const;
    // Italics has no setter: it only comes with a copied style.
    bool getItalics() const;

    void setForegroundColour(const std::string& colour);
    void setBackgroundColour(const std::string& colour);
    void setAnchor(const std::string& anchor);
    void setBold(bool bold);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
