// Registration of the object database's error codes, in their fixed order.
#include "LibDatabase/db/object/ovdbcodes.h"

#include "LibCore/error/overror.h"

namespace Omvari {

// The order of these definitions is the order of registration.
OV_ERROR_CODE(OVErrC_CorruptDatabase, "Corrupt database file.");
// Keep each definition at the same position as its extern declaration in ovdbcodes.h; inserting
// one in the middle changes the registration order of those after it.
OV_ERROR_CODE(OVErrC_CorruptPartial, "Corrupt database session file.");
OV_ERROR_CODE(OVErrC_DatabaseAlreadyLoaded, "Database file already loaded.");
OV_ERROR_CODE(OVErrC_DatabaseNotLoaded, "No database file loaded.");
OV_ERROR_CODE(OVErrC_DatabaseReadOnly, "Database opened read-only.");
OV_ERROR_CODE(OVErrC_ExtraVariables, "This object has extra un-needed variables.");
OV_ERROR_CODE(OVErrC_InvalidChild, "This object type cannot have a child of that type.");
OV_ERROR_CODE(OVErrC_InvalidDatabaseVersion, "The database file version is not recognised.");
OV_ERROR_CODE(OVErrC_InvalidObjectSpec, "Cannot use that object spec with this type of object.");
OV_ERROR_CODE(
    OVErrC_NewerAppVersion, "The database file was written with a newer version of the app.");
OV_ERROR_CODE(OVErrC_NotADatabase, "The specified file is not a OVDatabase file.");
// OVQuery's run raises this with a text of its own when an object's spec id finds no spec.
OV_ERROR_CODE(OVErrC_ObjectIdNotFound, "Could not find the specified object ID in the database.");
OV_ERROR_CODE(OVErrC_UnfilledVariables, "Not all variables have been filled in.");
OV_ERROR_CODE(OVErrC_WrongAppType, "Database file for different application type.");
OV_ERROR_CODE(OVErrC_ObjectLocked, "The specified record is locked elsewhere.");
OV_ERROR_CODE(OVErrC_ObjectNotLocked, "Attempting to edit a record that is not locked.");
// OVQuery raises this when a field names a container tag its row has no object for, or when an
// object spec is asked for without an object. As the seventeenth definition it matches
// OVDatabaseModuleCodeCount, which must grow with any code added.
OV_ERROR_CODE(OVErrC_MissingObjectType, "Object type missing from the query.");

} // namespace Omvari
