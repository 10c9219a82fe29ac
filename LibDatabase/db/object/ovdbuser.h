// OVDBUser: a stored object with a name; the planner's resources derive from it.
#pragma once

#include "LibDatabase/db/object/ovdbobject.h"

#include <memory>
#include <string>

namespace Omvari {

class OVDBUser : public OVDBObject
{
public:
    OVDBUser();
    OVDBUser(const OVDBUser& source);
    ~OVDBUser() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "Name" (always written; absent, the name stays), then the base part under "D".
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    bool usesTriggers() const override;
    bool usesObjectSpec() const override;

    using OVDBObject::copyFrom;
    // The base copy, then the name.
    int copyFrom(const OVDBUser& source);
    const std::string& getName() const;
    // Does not stamp the object.
    void setName(const std::string& name);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
