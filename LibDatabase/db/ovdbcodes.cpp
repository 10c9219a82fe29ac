// Registration of the object database's error codes, in their fixed order.
#include "LibDatabase/db/ovdbcodes.h"

#include "LibCore/error/overror.h"

namespace Omvari {

namespace {
// Runs as the initialiser of each code below, so registering them needs no explicit call. C++ runs
// such initialisers of one source file from top to bottom, which is what keeps the order fixed.
// Until its own initialiser has run, a code holds zero, so a global in another source file must
// not rely on these values while it is being initialised.
int registerCode(const char* name, const char* description)
{
    // The number returned becomes the code's value. It is known only at run time, so these codes
    // cannot be case labels in a switch.
    return OVError::instance()->registerErrorCode(name, description);
}
} // namespace

// The order of these definitions is the order of registration.
int OVErrC_CorruptDatabase = registerCode("OVErrC_CorruptDatabase", "Corrupt database file.");
int OVErrC_CorruptPartial = registerCode("OVErrC_CorruptPartial", "Corrupt database session file.");
int OVErrC_DatabaseAlreadyLoaded
    = registerCode("OVErrC_DatabaseAlreadyLoaded", "Database file already loaded.");
int OVErrC_DatabaseNotLoaded = registerCode("OVErrC_DatabaseNotLoaded", "No database file loaded.");
int OVErrC_DatabaseReadOnly = registerCode("OVErrC_DatabaseReadOnly", "Database opened read-only.");
int OVErrC_ExtraVariables
    = registerCode("OVErrC_ExtraVariables", "This object has extra un-needed variables.");
int OVErrC_InvalidChild
    = registerCode("OVErrC_InvalidChild", "This object type cannot have a child of that type.");
int OVErrC_InvalidDatabaseVersion
    = registerCode("OVErrC_InvalidDatabaseVersion", "The database file version is not recognised.");
// OVDBObject::applyObjectSpec raises this for an object whose usesObjectSpec() is false.
int OVErrC_InvalidObjectSpec = registerCode(
    "OVErrC_InvalidObjectSpec", "Cannot use that object spec with this type of object.");
int OVErrC_NewerAppVersion = registerCode(
    "OVErrC_NewerAppVersion", "The database file was written with a newer version of the app.");
int OVErrC_NotADatabase
    = registerCode("OVErrC_NotADatabase", "The specified file is not a OVDatabase file.");
int OVErrC_ObjectIdNotFound = registerCode(
    "OVErrC_ObjectIdNotFound", "Could not find the specified object ID in the database.");
int OVErrC_UnfilledVariables
    = registerCode("OVErrC_UnfilledVariables", "Not all variables have been filled in.");
int OVErrC_WrongAppType
    = registerCode("OVErrC_WrongAppType", "Database file for different application type.");
int OVErrC_ObjectLocked
    = registerCode("OVErrC_ObjectLocked", "The specified record is locked elsewhere.");
int OVErrC_ObjectNotLocked
    = registerCode("OVErrC_ObjectNotLocked", "Attempting to edit a record that is not locked.");
// Last to register: a new code placed after this one leaves the order of the existing ones as it
// is.
int OVErrC_MissingObjectType
    = registerCode("OVErrC_MissingObjectType", "Object type missing from the query.");

} // namespace Omvari
