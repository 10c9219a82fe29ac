// TimeType: a named kind of time that resources work and entries need.
#pragma once

#include "LibDatabase/db/object/ovdbobject.h"

#include <memory>
#include <string>

namespace Omvari {

// A stored object of the plan.  Day-type slots and entries refer to it by its
// object id; its name names the availability date set of its time.  Names
// need be neither unique nor non-empty.
class TimeType : public OVDBObject
{
public:
    TimeType();
    TimeType(const TimeType& source);
    ~TimeType() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "name" (always written; absent, the name stays), then the base part under "D".
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    // No entry type applies to a time type.
    bool usesObjectSpec() const override;

    const std::string& getName() const;
    // Always stamps the object, also when the name stays the same.
    void setName(const std::string& name);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
