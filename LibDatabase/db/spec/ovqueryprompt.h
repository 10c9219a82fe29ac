// OVQueryPrompt: a value the user supplies before a query runs, named by its title.
#pragma once

#include "LibObject/object/ovobject.h"

#include <string>

namespace Omvari {

class OVQueryPrompt : public OVObject
{
public:
    OVQueryPrompt();
    OVQueryPrompt(const std::string& title, const std::string& value);
    OVQueryPrompt(const OVQueryPrompt& source);
    OVQueryPrompt& operator=(const OVQueryPrompt& source);
    ~OVQueryPrompt() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "Title" and "Value"; the supplied flag is not stored.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    const std::string& getTitle() const { return m_title; }
    const std::string& getValue() const { return m_value; }
    void setValue(const std::string& value) { m_value = value; }
    bool isSupplied() const { return m_supplied; }

private:
    std::string m_title; // shown to the user; also the placeholder's name
    std::string m_value; // the default, then what the user entered
    bool m_supplied = false; // copied and dumped only
};

} // namespace Omvari
