// OVDBLookup: what queries and scripts look up in the database that holds their objects.
#pragma once

#include <string>
#include <vector>

namespace Omvari {

class OVDBObject;
class OVObjectSpec;

// Queries and scripts build below the database and reach it only through
// this interface, which the database implements; each call means what the
// database's call of the same name means.  Owner's thread only.
class OVDBLookup
{
public:
    virtual ~OVDBLookup() = default;

    // id 0 is the own part; tombstones are found too.
    virtual OVDBObject* getObject(int id) const = 0;
    // 0 is the own part, n the n-th object of the table.
    virtual OVDBObject* getObjectAt(int position) const = 0;
    // The table's size plus the own part.
    virtual int getObjectCount() const = 0;
    // Null when absent, deleted or of another class.
    virtual OVObjectSpec* getObjectSpec(int id) const = 0;
    // The first spec of that exact name, or null.
    virtual OVObjectSpec* findObjectSpec(const std::string& name) const = 0;
    // The spec that applies to the object where it stands.
    virtual OVObjectSpec* getSpecForObject(const OVDBObject* object) const = 0;
    // Equal ids, or specId's spec names baseSpecId's among its inherited ones.
    virtual bool inheritsSpec(int baseSpecId, int specId) const = 0;
    // The spec's own name, then the names of the specs that inherit it.
    virtual std::vector<std::string> getSpecsInheriting(
        const OVObjectSpec* spec, bool allowBaseOnly, bool allowDefunct) const = 0;

protected:
    OVDBLookup() = default;
    OVDBLookup(const OVDBLookup&) = default;
    OVDBLookup& operator=(const OVDBLookup&) = default;
};

} // namespace Omvari
