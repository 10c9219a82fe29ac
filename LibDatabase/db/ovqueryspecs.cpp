// Spec lookups of the query run and the checker over the database's object table.
#include "LibDatabase/db/ovqueryspecs.h"

#include "LibDatabase/db/ovdatabase.h"
#include "LibDatabase/db/ovobjectspec.h"

namespace Omvari {

namespace {
// Finds object specs in the database's table by id or name and tests direct inheritance. Both
// lookups pass through liveSpec, so a null pointer, an object in state 'D' and a non-spec are all
// treated as absent.
OVObjectSpec* liveSpec(OVDBObject* object)
{
    if (!object || object->getState() == 'D')
        return nullptr;
    return dynamic_cast<OVObjectSpec*>(object);
}
} // namespace

OVObjectSpec* specWithId(const OVDatabase* database, int id)
{
    return database ? liveSpec(database->getObject(id)) : nullptr;
}

OVObjectSpec* specNamed(const OVDatabase* database, const std::string& name)
{
    if (!database)
        return nullptr;
    // Starts at 1, so position 0 is not examined; a count of 4 looks at 1, 2 and 3.
    for (int position = 1; position < database->getObjectCount(); ++position) {
        OVObjectSpec* spec = liveSpec(database->getObjectAt(position));
        if (spec && spec->getName() == name)
            return spec;
    }
    return nullptr;
}

bool specInherits(const OVDatabase* database, int baseId, int specId)
{
    // Equal ids answer true before any lookup, even with a null database or an unknown id.
    if (baseId == specId)
        return true;
    const OVObjectSpec* base = specWithId(database, baseId);
    const OVObjectSpec* spec = specWithId(database, specId);
    if (!base || !spec)
        return false;
    for (int i = 0; i < spec->getInheritCount(); ++i) {
        if (spec->getInherit(i) == base->getName())
            return true;
    }
    return false;
}

} // namespace Omvari
