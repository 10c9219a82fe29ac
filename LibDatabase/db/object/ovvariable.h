// OVVariable: the value of one variable on a stored object, with its specification.
#pragma once

#include "LibDatabase/db/object/ovdbscriptcache.h"
#include "LibDatabase/db/object/ovvarspec.h"

#include <memory>
#include <string>

namespace Omvari {

// The var spec part is the definition (a record of its own until attachSpec
// shares a spec's); the object that owns the variable drives its states.
class OVVariable : public OVVarSpec
{
public:
    // Only the tag: empty definition, no flags, type none; the value is current.
    explicit OVVariable(const std::string& tag = std::string(),
        const std::string& value = std::string(), bool initialised = false);
    // A variable of spec, sharing its definition record from the start (as
    // attachSpec would after the constructor above): a plan makes one for
    // every field of every object, and a record of its own would be dropped
    // at once.
    OVVariable(const OVVarSpec& spec, const std::string& value, bool initialised);
    // The definition is copied into a record of its own; the copy's value is
    // not current.
    OVVariable(const OVVariable& other);
    OVVariable& operator=(const OVVariable& other) = delete;
    ~OVVariable() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "v", "i", then the var spec part under the prefix "VS".
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    // Shares spec's definition record from now on.
    void attachSpec(const OVVarSpec& spec);

    const std::string& getValue() const { return m_value; }
    bool isCached() const { return m_isCached; }
    bool isInitialised() const { return m_isInitialised; }
    // The value becomes current with the given fixed flag.
    void setValue(const std::string& value, bool initialised);
    // A fixed variable that is not derived keeps its value; any other goes
    // back to the definition text, current and not fixed.
    void resetValue();
    // Fixes a prompt variable that is not derived (true); false otherwise.
    bool markInitialised();
    // The results of the value's "$=(" expressions, kept for the variable's
    // life; made on first use.
    OVDBScriptCache& getScriptCache();

private:
    std::string m_value; // the current value text
    // The state flags m_isCached and m_isInitialised are the base's.
    // Last expression and result per "$=(" part; null until a value is
    // computed, which most variables (the fields' mirrors of a read plan) never are.
    std::unique_ptr<OVDBScriptCache> m_scriptCache;
};

} // namespace Omvari
