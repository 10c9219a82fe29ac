// OVVarSpec: a typed variable specification (tag, value text and how the value arises).
#pragma once

#include <memory>
#include <string>

namespace Omvari {

// The definition is one record that several specifications and variables may
// share, so a change of a spec's definition reaches every object at once.
// A copy gets a record of its own.
class OVVarSpec
{
public:
    explicit OVVarSpec(const std::string& tag = std::string());
    OVVarSpec(const OVVarSpec& other);
    OVVarSpec& operator=(const OVVarSpec& other);
    virtual ~OVVarSpec();

    const std::string& getTag() const;
    // The initial value, counter start or expression of the variable.
    const std::string& getSpecText() const;
    void setSpecText(const std::string& text);

    bool isDerived() const;
    bool isPrompt() const;
    bool isAuto() const;
    bool isSysValue() const;
    // Derived and prompt exclude each other: setting one true clears the other.
    void setDerived(bool derived);
    void setPrompt(bool prompt);
    void setAuto(bool isAuto);
    void setSysValue(bool sysValue);

    // With a ":" in name: tag and assoc are the texts before and after the
    // first one, and the answer is true; otherwise false, outs unchanged.
    static bool splitTag(const std::string& name, std::string& tag, std::string& assoc);

protected:
    // Shares other's definition record.
    void shareDefinition(const OVVarSpec& other);

private:
    struct Definition;
    std::shared_ptr<Definition> m_definition; // never null
};

} // namespace Omvari
