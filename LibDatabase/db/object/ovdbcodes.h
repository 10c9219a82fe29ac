// Error codes of the object database library.
#pragma once

namespace Omvari {

// Registered in this order by ovdbcodes.cpp; each variable holds the number
// its registration returned.
extern int OVErrC_CorruptDatabase;
extern int OVErrC_CorruptPartial;
extern int OVErrC_DatabaseAlreadyLoaded;
extern int OVErrC_DatabaseNotLoaded;
extern int OVErrC_DatabaseReadOnly;
extern int OVErrC_ExtraVariables;
extern int OVErrC_InvalidChild;
extern int OVErrC_InvalidDatabaseVersion;
extern int OVErrC_InvalidObjectSpec;
extern int OVErrC_NewerAppVersion;
extern int OVErrC_NotADatabase;
extern int OVErrC_ObjectIdNotFound;
extern int OVErrC_UnfilledVariables;
extern int OVErrC_WrongAppType;
extern int OVErrC_ObjectLocked;
extern int OVErrC_ObjectNotLocked;
extern int OVErrC_MissingObjectType;

// Number of codes the database library registers.
constexpr int OVDatabaseModuleCodeCount = 17;

} // namespace Omvari
