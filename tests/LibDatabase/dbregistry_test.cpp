// The database library's error codes and stored classes are all registered.
#include "dbtestsupport.h"

#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovdbuser.h"
#include "LibObject/object/ovobjectindex.h"

#include <gtest/gtest.h>

namespace OvDbTest {
namespace {

// Walks a hand-written table beside the library's registry: each row must be found under its own
// code with the same name and text, and the codes must run without gaps from the first row's.
TEST(DBRegistry, ErrorCodesAreRegisteredInOrder)
{
    struct Code
    {
        const int& code;
        const char* name;
        const char* message;
    };
    // Row order is part of the check: the row at index i must hold the first code plus i.
    // OVErrC_ObjectLocked sits at index 14, so its value must be that of OVErrC_CorruptDatabase
    // plus 14. A row moved or inserted out of place fails from there on.
    const Code codes[] = {
        { OVErrC_CorruptDatabase, "OVErrC_CorruptDatabase", "Corrupt database file." },
        { OVErrC_CorruptPartial, "OVErrC_CorruptPartial", "Corrupt database session file." },
        { OVErrC_DatabaseAlreadyLoaded, "OVErrC_DatabaseAlreadyLoaded",
            "Database file already loaded." },
        { OVErrC_DatabaseNotLoaded, "OVErrC_DatabaseNotLoaded", "No database file loaded." },
        { OVErrC_DatabaseReadOnly, "OVErrC_DatabaseReadOnly", "Database opened read-only." },
        { OVErrC_ExtraVariables, "OVErrC_ExtraVariables",
            "This object has extra un-needed variables." },
        { OVErrC_InvalidChild, "OVErrC_InvalidChild",
            "This object type cannot have a child of that type." },
        { OVErrC_InvalidDatabaseVersion, "OVErrC_InvalidDatabaseVersion",
            "The database file version is not recognised." },
        { OVErrC_InvalidObjectSpec, "OVErrC_InvalidObjectSpec",
            "Cannot use that object spec with this type of object." },
        { OVErrC_NewerAppVersion, "OVErrC_NewerAppVersion",
            "The database file was written with a newer version of the app." },
        { OVErrC_NotADatabase, "OVErrC_NotADatabase",
            "The specified file is not a OVDatabase file." },
        { OVErrC_ObjectIdNotFound, "OVErrC_ObjectIdNotFound",
            "Could not find the specified object ID in the database." },
        { OVErrC_UnfilledVariables, "OVErrC_UnfilledVariables",
            "Not all variables have been filled in." },
        { OVErrC_WrongAppType, "OVErrC_WrongAppType",
            "Database file for different application type." },
        { OVErrC_ObjectLocked, "OVErrC_ObjectLocked", "The specified record is locked elsewhere." },
        { OVErrC_ObjectNotLocked, "OVErrC_ObjectNotLocked",
            "Attempting to edit a record that is not locked." },
        { OVErrC_MissingObjectType, "OVErrC_MissingObjectType",
            "Object type missing from the query." },
    };
    // Catches a code added to the library without a row here, or the reverse. It asserts, so the
    // rows are not compared when the counts differ.
    ASSERT_EQ(std::size(codes), static_cast<std::size_t>(OVDatabaseModuleCodeCount));
    const OVError& registry = *OVError::instance();
    for (std::size_t i = 0; i < std::size(codes); ++i) {
        SCOPED_TRACE(codes[i].name);
        const OVErrCode& entry = registry.errorCode(codes[i].code);
        // The row checks are EXPECTs, so one run reports each mismatched row, with the traced name
        // telling which.
        EXPECT_EQ(entry.name(), codes[i].name);
        EXPECT_EQ(entry.description(), codes[i].message);
        EXPECT_EQ(codes[i].code, codes[0].code + static_cast<int>(i));
    }
}

// Each name serves as the key of the lookup, as the name expected back and as part of the expected
// cast error.
const char* const storedClasses[] = { "OVDBObject", "OVDBScript", "OVDBUser" };

// Goes round the index for each class: name to entry, entry to object, and the object's class id
// back to the same name.
TEST(DBRegistry, StoredClassesAreRegisteredAndCreateTheirObjects)
{
    OVObjectIndex& index = *OVObjectIndex::instance();
    for (const char* name : storedClasses) {
        SCOPED_TRACE(name);
        const OVObjectIndexEntry* entry = index.findByName(name);
        // Must stop here on a null entry, since the next line dereferences it; the classes after
        // it then go unchecked.
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->getCreateFunction(), nullptr);

        OVObject* created = nullptr;
        ASSERT_EQ(entry->getCreateFunction()(&created, nullptr), OVErrC_ok);
        // Takes ownership of what the create function handed out, so the object is freed at the
        // end of each pass.
        std::unique_ptr<OVObject> object(created);
        ASSERT_TRUE(object);
        EXPECT_EQ(index.findById(object->classId())->name(), name);

        // A source of another class is refused and nothing is made.
        const OVObject& stranger = std::string(name) == "OVDBScript"
            ? static_cast<const OVObject&>(OVDBObject())
            : static_cast<const OVObject&>(OVDBScript());
        // Starts at the live object instead of null, so that a refused call that cleared or
        // replaced the pointer would show. It owns nothing; the unique_ptr still does.
        OVObject* untouched = object.get();
        const Raised raised
            = catchRaised([&] { entry->getCreateFunction()(&untouched, &stranger); });
        EXPECT_EQ(raised.code, OVErrC_DynamicCast);
        EXPECT_EQ(raised.details, std::string("Dynamic cast to ") + name + " failed.");
        EXPECT_EQ(untouched, object.get());
    }
}

TEST(DBRegistry, StoredObjectsReadBackFromTextByClassName)
{
    // The text opens with the class name, then gives one !key!value pair a line; the 4 in the
    // second must come back from getId().
    auto user = readAs<OVDBUser>("{OVDBUser\n!Name!Ada\n!D+I!4\n}\n");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->getName(), "Ada");
    EXPECT_EQ(user->getId(), 4);

    OVObject* created = nullptr;
    const Raised raised
        = catchRaised([&] { createFromText("{OVNoSuchClass\n!I!4\n}\n", &created, 0); });
    // A code of -1 means that nothing was raised, so this accepts whichever error the unknown
    // class name causes.
    EXPECT_NE(raised.code, -1);
    EXPECT_EQ(created, nullptr);
}

} // namespace
} // namespace OvDbTest
