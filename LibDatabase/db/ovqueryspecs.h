// Spec lookups of the query run and the checker over the database's object table.
#pragma once

#include <string>

namespace Omvari {

class OVDatabase;
class OVObjectSpec;

// The live spec with that id; null when absent, deleted or not a spec.
OVObjectSpec* specWithId(const OVDatabase* database, int id);
// The first live spec, in table order, whose name equals name byte for byte.
OVObjectSpec* specNamed(const OVDatabase* database, const std::string& name);
// The ids are equal, or both are specs and the second names the first among
// the specs it inherits (one level).
bool specInherits(const OVDatabase* database, int baseId, int specId);

} // namespace Omvari
