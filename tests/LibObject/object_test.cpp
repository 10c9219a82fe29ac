// Tests of the object base and the class registry: ids, lookups, cloning, create functions, dumps.
#include "testobjects.h"

#include "LibObject/object/ovsignal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace Omvari;
using namespace OvTest;

namespace {

// Runs a dump that needs a C stream and returns its output as a string. The stream writes into
// memory that open_memstream() allocates; buffer and size are only dependable after a flush or
// close, so the text is copied after fclose(). The memory belongs to the caller and has to be
// freed here.
std::string fileDump(const std::function<void(std::FILE*)>& write)
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    write(stream);
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Only the address of this function matters: it has to differ from DayType::create.
int otherCreate(OVObject**, const OVObject*)
{
    return OVErrC_ok;
}

} // namespace

TEST(ClassRegistry, StaticRegistrationGivesIdsInOrderAndExactNameLookup)
{
    OVObjectIndex* index = OVObjectIndex::instance();
    // The position of a name is its expected id, so this order has to follow the order of
    // registration, and another registered class would change the count below.
    const char* names[]
        = { "DayTypeEntry", "DayType", "Sample", "SampleChild", "Node", "NoCreate" };
    ASSERT_EQ(index->count(), 6);
    for (int id = 0; id < 6; ++id) {
        const OVObjectIndexEntry* entry = index->findByName(names[id]);
        ASSERT_NE(entry, nullptr) << names[id];
        EXPECT_EQ(entry->id(), id);
        EXPECT_EQ(index->findById(id), entry);
    }
    EXPECT_EQ(index->findByName("daytype"), nullptr);
    // An id of -1 is answered with null, but an id equal to the count is an error.
    EXPECT_EQ(index->findById(-1), nullptr);
    EXPECT_EQ(catchRaised([&] { index->findById(index->count()); }).code, OVErrC_ArrayBounds);

    EXPECT_EQ(DayType().classId(), index->findByName("DayType")->id());
    EXPECT_EQ(SampleChild().classId(), index->findByName("SampleChild")->id());
}

TEST(ClassRegistry, RegistersItsThreeCodesInOrder)
{
    const OVError& registry = *OVError::instance();
    const std::pair<int, const char*> codes[] = {
        { OVErrC_ObjectFuncNotRegistered, "OVErrC_ObjectFuncNotRegistered" },
        { OVErrC_ObjectUnknown, "OVErrC_ObjectUnknown" },
        { OVErrC_ObjectNotRegistered, "OVErrC_ObjectNotRegistered" },
    };
    for (int i = 0; i < 3; ++i) {
        // The codes must be consecutive, starting with the first.
        EXPECT_EQ(codes[i].first, OVErrC_ObjectFuncNotRegistered + i);
        EXPECT_EQ(registry.errorCode(codes[i].first).name(), codes[i].second);
    }
}

TEST(ClassRegistry, FirstRegistrationOfANameWins)
{
    OVObjectIndex* index = OVObjectIndex::instance();
    int id = -1;
    // DayType already has id 1, so the call reports 1 and stores it in id, while the create
    // function passed here is dropped.
    EXPECT_EQ(index->add("DayType", &otherCreate, id), 1);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(index->findByName("DayType")->getCreateFunction(), &DayType::create);
    EXPECT_EQ(index->count(), 6);
}

TEST(ClassRegistry, ObjectsWithoutAStoredClassCanBeNeitherClonedNorWritten)
{
    OVObject plain;
    EXPECT_EQ(plain.classId(), -1);
    // A marker that is never dereferenced. It survives only if clone() leaves without returning a
    // value, which a null start value could not tell apart from a null result.
    OVObject* copy = reinterpret_cast<OVObject*>(1);
    Raised raised = catchRaised([&] { copy = plain.clone(); });
    EXPECT_EQ(raised.code, OVErrC_ObjectNotRegistered);
    EXPECT_EQ(raised.details, "Object has invalid id -1");
    EXPECT_EQ(copy, reinterpret_cast<OVObject*>(1));

    OVObjectIndexEntry* entry = nullptr;
    // DayType is a registered name, yet the call fails: the object's own id is checked before the
    // name is looked up.
    raised = catchRaised([&] { plain.getIndexEntry("DayType", &entry); });
    EXPECT_EQ(raised.details, "Object has invalid id -1");
    EXPECT_EQ(entry, nullptr);

    std::ostringstream out;
    raised = catchRaised([&] { plain.writeObject(out, 0); });
    EXPECT_EQ(raised.code, OVErrC_ObjectNotRegistered);
    EXPECT_EQ(out.str(), "");

    DayType dayType;
    raised = catchRaised([&] { dayType.getIndexEntry("Missing", &entry); });
    EXPECT_EQ(raised.details, "Object Missing not in class index");
    // Any object with a valid id can fetch the entry of another class.
    ASSERT_EQ(dayType.getIndexEntry("Node", &entry), OVErrC_ok);
    EXPECT_EQ(entry->name(), "Node");

    // This class is registered and has a valid id but lacks a create function, hence a different
    // error code from the plain object's.
    NoCreate noCreate;
    raised = catchRaised([&] { noCreate.clone(); });
    EXPECT_EQ(raised.code, OVErrC_ObjectFuncNotRegistered);
    EXPECT_EQ(raised.details, formatString("Object %d has no cloner.", noCreate.classId()));
}

TEST(ClassRegistry, CloneCopiesMembersClassIdAndReadEntries)
{
    DayType original;
    // DayType has no member for the extra tag, so its value "e" is kept as a read entry, whereas
    // id and entry go into members.
    ASSERT_EQ(original.readFromText(
                  "{DayType\n!id!4\n!extra!e\n@entry\n{DayTypeEntry\n!end!9\n}\n}\n", 0),
        OVErrC_ok);
    // The caller owns the clone.
    std::unique_ptr<OVObject> copy(original.clone());
    auto* dayType = dynamic_cast<DayType*>(copy.get());
    ASSERT_NE(dayType, nullptr);
    EXPECT_EQ(dayType->classId(), original.classId());
    EXPECT_EQ(dayType->m_id, 4);
    ASSERT_EQ(dayType->m_entry.count(), 1);
    // The pointers must differ while the values agree: the nested entry is copied, not shared.
    EXPECT_NE(dayType->m_entry[0], original.m_entry[0]);
    EXPECT_EQ(dayType->m_entry[0]->m_end, 9);
    ASSERT_EQ(dayType->readEntryCount(), 1);
    EXPECT_EQ(dayType->readEntryAt(0)->getValue(), "e");
    // Removing the read entry from the copy must leave the original's in place.
    ASSERT_EQ(dayType->removeReadEntry(0), OVErrC_ok);
    EXPECT_EQ(original.readEntryCount(), 1);
    // With one read entry, index 1 is past the end: reading there gives null, removing there
    // raises an error.
    EXPECT_EQ(original.readEntryAt(1), nullptr);
    EXPECT_EQ(catchRaised([&] { original.removeReadEntry(1); }).code, OVErrC_ArrayBounds);
}

TEST(ClassRegistry, CreateFunctionRefusesASourceOfAnotherClass)
{
    const Node node;
    OVObject* out = nullptr;
    // The source is a Node, so the cast to DayType fails before anything is stored in out.
    const Raised raised = catchRaised([&] { DayType::create(&out, &node); });
    EXPECT_EQ(raised.code, OVErrC_DynamicCast);
    EXPECT_EQ(raised.details, "Dynamic cast to DayType failed.");
    EXPECT_EQ(out, nullptr);
}

TEST(ClassRegistry, ObjectDumpShowsReadEntriesAndConnections)
{
    DayTypeEntry entry;
    // A tagged line is kept as type 0 with its tag and value, a line without a tag as type 2 with
    // an empty tag.
    ASSERT_EQ(entry.readFromText("{DayTypeEntry\n!a!1\nplain\n}\n", 0), OVErrC_ok);
    std::ostringstream out;
    // The qualified name calls the base class's dump even where the derived class has its own.
    entry.OVObject::dump(out, 0);
    EXPECT_EQ(out.str(),
        "OVObject\n"
        " Read Entries\n"
        "    OVSerialisationEntry\n"
        "     entryType: 0\n"
        "     tag:       a\n"
        "     value:     1\n"
        "    OVSerialisationEntry\n"
        "     entryType: 2\n"
        "     tag:       \n"
        "     value:     plain\n"
        " Connections\n");
}

TEST(ClassRegistry, RegistryDumpsOnACStream)
{
    const OVObjectIndexEntry entry(3, "DayType", nullptr);
    // Level 1 indents by four blanks, the same depth at which the registry, dumped at level 0,
    // prints its entries.
    EXPECT_EQ(fileDump([&](std::FILE* f) { entry.dump(f, 1); }),
        "    OVObjectIndexEntry Object:\n     ID   = 3\n     Name = DayType\n");
    const std::string registry
        = fileDump([](std::FILE* f) { OVObjectIndex::instance()->dump(f, 0); });
    const std::string head
        = "OVObjectIndex Object:\n    OVObjectIndexEntry Object:\n     ID   = 0\n";
    // Only the start is compared, up to the id of the first entry, so the test does not depend on
    // the entries that follow.
    EXPECT_EQ(registry.substr(0, head.size()), head);
}
