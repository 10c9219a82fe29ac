// Stored object base and users: stored form, copies, child copies, scripts and the edit steps.
#include "dbtestsupport.h"

#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovdbuser.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDate/date/ovdate.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace OvDbTest {
namespace {

// The lines stand in the order the writer uses, because the tests compare the text byte for byte.
// The two variables cover both flags: Cost is initialised with a value, Notes is not and has none.
const char exampleObject[] = "{OVDBObject\n"
                             "!I!42\n"
                             "!P!7\n"
                             "!C!E\n"
                             "!O!3\n"
                             "!V!Cost#1 12\n"
                             "!V!Notes#0 \n"
                             "!CT!053014140202024007200\n"
                             "!MT!001509150202024007200\n"
                             "}\n";

// The same stored values as exampleObject, with the base part's lines marked "D+" after the user's
// own name. Change both texts together: a user read from this one and copied as its base part must
// give exactly exampleObject.
const char exampleUser[] = "{OVDBUser\n"
                           "!Name!Design Team\n"
                           "!D+I!42\n"
                           "!D+P!7\n"
                           "!D+C!E\n"
                           "!D+O!3\n"
                           "!D+V!Cost#1 12\n"
                           "!D+V!Notes#0 \n"
                           "!D+CT!053014140202024007200\n"
                           "!D+MT!001509150202024007200\n"
                           "}\n";

OVDate utcDate(std::int64_t seconds, int zone)
{
    OVDate date;
    date.setTimeT(seconds, zone);
    return date;
}

// Its create function makes an object of the wrong kind, so it cannot be backed up.
class UncopyableObject : public OVDBObject
{
public:
    // A virtual call in a constructor runs the version of the class under construction, so this
    // registers the create function below and not the base's.
    UncopyableObject() { initClassId(); }
    // Reports success although the object is a script. The failure therefore shows only when the
    // backup step checks the type of what it got, which is the path FailedBackupReleasesTheLock
    // needs.
    static int create(OVObject** out, const OVObject*)
    {
        *out = new OVDBScript();
        return OVErrC_ok;
    }
    void initClassId() override { identifyClass("UncopyableObject", &create); }
};

// Both texts are read through the base type, so the class named on the first line must decide what
// is made; a plain OVDBObject could not write the user's name line back.
TEST(DBObjectStoredForm, WorkedExamplesRoundTripByteForByte)
{
    for (const char* text : { exampleObject, exampleUser }) {
        auto object = readAs<OVDBObject>(text);
        ASSERT_TRUE(object) << text;
        EXPECT_EQ(textOf(*object), text);
    }
}

TEST(DBObjectStoredForm, ExampleReadsIntoItsMembers)
{
    auto user = readAs<OVDBUser>(exampleUser);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->getName(), "Design Team");
    EXPECT_EQ(user->getId(), 42);
    EXPECT_EQ(user->getParentId(), 7);
    EXPECT_EQ(user->getContainerTag(), "E");
    // The text has no member tag line and no state line, so these two read as the defaults, empty
    // and 'N'.
    EXPECT_EQ(user->getMemberTag(), "");
    EXPECT_EQ(user->getSpecId(), 3);
    EXPECT_EQ(user->getState(), 'N');
    EXPECT_EQ(user->getCreateTime(), utcDate(1710513005, 7200));
    EXPECT_EQ(user->getModifyTime(), utcDate(1710580500, 7200));
    ASSERT_EQ(user->getVariableCount(), 2);
    EXPECT_EQ(user->getVariable(0)->getTag(), "Cost");
    EXPECT_EQ(user->getVariable(0)->getValue(), "12");
    // The digit after "#" is the initialised flag: "Cost#1 12" gives true, "Notes#0 " gives false.
    EXPECT_TRUE(user->getVariable(0)->isInitialised());
    EXPECT_EQ(user->getVariable(1)->getTag(), "Notes");
    EXPECT_EQ(user->getVariable(1)->getValue(), "");
    EXPECT_FALSE(user->getVariable(1)->isInitialised());
    EXPECT_TRUE(user->isObjectSerialised());
    // Reading fills in the parent's id, 7, but no pointer, as no object with that id is at hand.
    EXPECT_EQ(user->getParent(), nullptr);
}

TEST(DBObjectStoredForm, DefaultsWriteNoMemberLines)
{
    EXPECT_EQ(textOf(OVDBObject()), "{OVDBObject\n}\n");
    // The name is written even when empty.
    EXPECT_EQ(textOf(OVDBUser()), "{OVDBUser\n!Name!\n}\n");

    // The reader must supply the same defaults that the writer leaves out, or an object with
    // default members would change when stored and read.
    auto read = readAs<OVDBObject>("{OVDBObject\n}\n");
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isObjectSerialised());
    EXPECT_EQ(read->getId(), -1);
    EXPECT_EQ(read->getSpecId(), -1);
    EXPECT_TRUE(read->getCreateTime().isInfinite());
    EXPECT_TRUE(read->getModifyTime().isInfinite());
}

// With no modify line the reader takes the create time for both, and the writer omits the line
// when they are equal. exampleObject covers the other case, with two different times.
TEST(DBObjectStoredForm, ModifyTimeIsWrittenOnlyWhenItDiffers)
{
    const char sameTimes[] = "{OVDBObject\n!I!5\n!CT!053014140202024007200\n}\n";
    auto object = readAs<OVDBObject>(sameTimes);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->getModifyTime(), object->getCreateTime());
    EXPECT_EQ(textOf(*object), sameTimes);
}

// The state has two sides here: getState() answers 'N' for the unknown Q, while the text written
// back still holds Q, so a plan does not lose a state this code cannot interpret.
TEST(DBObjectStoredForm, OldLinesAndUnknownStatesSurviveAsStored)
{
    // The edit flag of older text is consumed; an unknown state is kept.
    auto object = readAs<OVDBObject>("{OVDBObject\n!I!5\n!S!Q\n!E!1\n}\n");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->getState(), 'N');
    EXPECT_EQ(textOf(*object), "{OVDBObject\n!I!5\n!S!Q\n}\n");
}

TEST(DBObjectStoredForm, VariableRecords)
{
    // For a record that is not valid only the first two fields count, since the loop moves on
    // before it looks at the others.
    struct Case
    {
        const char* record;
        bool valid;
        const char* tag;
        bool initialised;
        const char* value;
    };
    // A record is a tag, "#" or a blank, a flag digit, a blank and the value. The first separator
    // ends the tag, so in "Cost 1 a#b" the "#" belongs to the value. "Cost#1" fails for want of
    // the blank after the flag, and "Cost#12" because a digit stands in its place.
    const Case cases[] = {
        { "Cost#1 12", true, "Cost", true, "12" },
        { "Cost 1 12", true, "Cost", true, "12" }, // blank in place of "#"
        { "Notes#0 ", true, "Notes", false, "" },
        { "Cost 1 a#b", true, "Cost", true, "a#b" },
        { "Cost#x 12", false, "", false, "" },
        { "Cost#1", false, "", false, "" },
        { "Cost#12", false, "", false, "" },
        { "Cost", false, "", false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        OVDBObject object;
        // Keep comes ahead of the record under test, so that it shows whether the reader applied
        // what preceded a failure.
        const std::string text = std::string("{OVDBObject\n!V!Keep#1 k\n!V!") + c.record + "\n}\n";
        const Raised raised = catchRaised([&] { object.readFromText(text, 0); });
        // Records before a bad one are applied.
        ASSERT_NE(object.findVariable("Keep"), nullptr);
        if (!c.valid) {
            EXPECT_EQ(raised.code, OVErrC_FileLineInvalid);
            EXPECT_EQ(raised.details, std::string("Invalid embedded variable ") + c.record);
            continue;
        }
        EXPECT_EQ(raised.code, -1);
        const OVVariable* variable = object.findVariable(c.tag);
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(variable->isInitialised(), c.initialised);
        EXPECT_EQ(variable->getValue(), c.value);
    }
}

// A record takes one line, so a line break in the value has to be written in another form. The
// value also holds a backslash followed by n, which must not come back as a line break, and ends
// in a backslash.
TEST(DBObjectStoredForm, VariableValuesKeepLineBreaksAndBackslashes)
{
    OVDBObject object;
    object.addVariable(new OVVariable("Memo", "one\ntwo \\n three\\", true));
    OVDBObject copy;
    copy.addVariable(new OVVariable("Memo", "old", false));
    // Held to show that reading updates this very variable; a replacement with the same tag would
    // leave such pointers dangling.
    const OVVariable* existing = copy.findVariable("Memo");
    ASSERT_EQ(copy.readFromText(textOf(object), 0), OVErrC_ok);
    // The existing variable takes the stored value rather than gaining a twin.
    ASSERT_EQ(copy.getVariableCount(), 1);
    EXPECT_EQ(copy.findVariable("Memo"), existing);
    EXPECT_EQ(existing->getValue(), "one\ntwo \\n three\\");
    EXPECT_TRUE(existing->isInitialised());
}

// A derived variable is left out even when initialised. A system value is left out once
// initialised but written while it is not, so SysOpen appears and SysDone does not.
TEST(DBObjectStoredForm, ComputedVariablesAreNotStored)
{
    OVDBObject object;
    object.addVariable(new OVVariable("Plain", "p", false));
    object.addVariable(new OVVariable("Derived", "d", true))->setDerived(true);
    object.addVariable(new OVVariable("SysOpen", "s", false))->setSysValue(true);
    object.addVariable(new OVVariable("SysDone", "t", true))->setSysValue(true);
    EXPECT_EQ(textOf(object), "{OVDBObject\n!V!Plain#0 p\n!V!SysOpen#0 s\n}\n");
}

TEST(DBObjectStoredForm, ChildCopiesAndScriptsTravelWithTheObject)
{
    OVDBObject carrier;
    auto* kid = new OVDBUser();
    kid->setName("Kid");
    // Each child copy goes in at the front: the user is inserted first, yet the text lists the
    // plain object before it.
    ASSERT_EQ(carrier.insertChildCopy(kid), OVErrC_ok);
    ASSERT_EQ(carrier.insertChildCopy(new OVDBObject()), OVErrC_ok);
    ASSERT_EQ(carrier.addScript(new OVDBScript("Run", "x = 1;", "K")), OVErrC_ok);
    const std::string text = textOf(carrier);
    EXPECT_EQ(text,
        "{OVDBObject\n@MC\n{OVDBObject\n}\n@MC\n{OVDBUser\n!Name!Kid\n}\n"
        "@SC\n{OVDBScript\n!name!Run\n!script!x = 1;\n!shortcut!K\n}\n}\n");

    auto read = readAs<OVDBObject>(text);
    ASSERT_TRUE(read);
    // Reading must keep the stored order; putting each child read at the front would reverse the
    // two on every round trip.
    EXPECT_EQ(textOf(*read), text);
    ASSERT_EQ(read->getScriptCount(), 1);
    EXPECT_EQ(read->getScript(0)->getName(), "Run");

    // A copy carries copies of its own, made by each child's class.
    OVDBObject copy(carrier);
    EXPECT_EQ(textOf(copy), text);
    // takeChildCopy() takes from the front and leaves the object to the caller to delete, so the
    // plain object comes first, then the user, then null.
    std::unique_ptr<OVDBObject> first(copy.takeChildCopy());
    std::unique_ptr<OVDBObject> second(copy.takeChildCopy());
    EXPECT_EQ(copy.takeChildCopy(), nullptr);
    auto* user = dynamic_cast<OVDBUser*>(second.get());
    ASSERT_NE(user, nullptr);
    // The carrier still holds kid, so a different address proves that the child was copied and not
    // shared.
    EXPECT_NE(user, kid);
    EXPECT_EQ(user->getName(), "Kid");
}

// The script section accepts only scripts. A user there is well formed in itself, but the type
// check ends the read before anything is added.
TEST(DBObjectStoredForm, ScriptMemberOfAnotherClassStopsTheRead)
{
    OVDBObject object;
    const Raised raised = catchRaised(
        [&] { object.readFromText("{OVDBObject\n@SC\n{OVDBUser\n!Name!x\n}\n}\n", 0); });
    EXPECT_EQ(raised.code, OVErrC_DynamicCast);
    EXPECT_EQ(raised.details, "Object read failed.");
    EXPECT_EQ(object.getScriptCount(), 0);
}

TEST(DBObjectCopy, CopyTakesStoredStateAndAdvancesTheCounter)
{
    auto source = readAs<OVDBUser>(exampleUser);
    ASSERT_TRUE(source);
    OVDBUser copy(*source);
    EXPECT_EQ(textOf(copy), exampleUser);
    EXPECT_GT(copy.getLastUpdate(), source->getLastUpdate());
    EXPECT_TRUE(copy.isObjectSerialised());

    // A user copied as its base part is a plain stored object.
    OVObject* created = nullptr;
    // The class whose create function is called decides the result, not the class of the source:
    // the user's name is dropped and the base lines lose their "D+" mark.
    ASSERT_EQ(OVDBObject::create(&created, source.get()), OVErrC_ok);
    std::unique_ptr<OVObject> plain(created);
    EXPECT_EQ(textOf(*plain), exampleObject);
}

// Children in the same place share one record of their tags: each object
// keeps its own tags whatever the others do, and a place taken again after
// its last holder has gone reads the same.
TEST(DBObjectPlace, EachObjectKeepsItsTagsWhateverTheOthersDo)
{
    OVDBUser parent;
    // Held by pointer so that it can be destroyed midway, while the others still use the same
    // place.
    auto first = std::make_unique<OVDBUser>();
    first->setParent(&parent, "Children", "Task", nullptr);
    OVDBUser second;
    second.setParent(&parent, "Children", "Task", nullptr);
    OVDBUser copy(second);
    const std::string stored = "{OVDBUser\n!Name!\n!D+P!1\n!D+C!Children\n!D+M!Task\n}\n";
    OVDBUser read;
    ASSERT_EQ(read.readFromText(stored, 0), OVErrC_ok);

    first.reset();
    // Without a parent the tags passed in are ignored and the object's own are emptied.
    second.setParent(nullptr, "Children", "Task", nullptr);
    EXPECT_EQ(second.getContainerTag(), "");
    EXPECT_EQ(second.getMemberTag(), "");
    // One of these got its place by copying and the other from text; neither may notice that the
    // two objects placed by setParent have left it.
    for (const OVDBUser* object : { &copy, &read }) {
        EXPECT_EQ(object->getContainerTag(), "Children");
        EXPECT_EQ(object->getMemberTag(), "Task");
    }
    EXPECT_EQ(textOf(read), stored);

    // This and the next line remove the last holders of Children and Task, so again below has to
    // take up a place that nobody holds.
    copy.clear();
    read.setParent(&parent, "Children", "", nullptr);
    EXPECT_EQ(read.getMemberTag(), "");
    OVDBUser again;
    again.setParent(&parent, "Children", "Task", nullptr);
    EXPECT_EQ(again.getContainerTag(), "Children");
    EXPECT_EQ(again.getMemberTag(), "Task");
    // Taking the place again must not reach back to an object that has moved to another one.
    EXPECT_EQ(read.getContainerTag(), "Children");
}

// The recalculation worker's plan copy places and drops its objects on its
// own thread while the live plan does the same.
TEST(DBObjectPlace, ThreadsTakeAndLeaveTheSamePlacesAtOnce)
{
    // Each thread has its own parent and children, so the shared record of tags is all that the
    // two runs can contend for.
    const auto work = [] {
        OVDBUser parent;
        // Odd rounds use Children and even ones Notes. Child and copy end with each round, so both
        // places are emptied and taken again over and over.
        for (int i = 0; i < 500; ++i) {
            OVDBUser child;
            child.setParent(&parent, i % 2 ? "Children" : "Notes", "Task", nullptr);
            const OVDBUser copy(child);
            if (copy.getContainerTag() != (i % 2 ? "Children" : "Notes"))
                ADD_FAILURE() << "place lost at " << i;
        }
    };
    std::thread worker(work);
    // The same work runs here while the worker is busy; joining first would leave nothing at once.
    work();
    worker.join();
}

TEST(DBObjectFields, NamedFieldsReadAsVariableReferences)
{
    OVDBObject object;
    EXPECT_EQ(object.getFieldTextByName("Cost"), "$<Cost>");
    // Everything from the first colon on is dropped. The object has no variable Cost, so the
    // reference is made from the name alone.
    EXPECT_EQ(object.getFieldTextByName("Cost:Week:2"), "$<Cost>");
    EXPECT_EQ(object.getDisplayName(), "");
    EXPECT_EQ(OVDBUser().getDisplayName(), "");
    EXPECT_FALSE(OVDBUser().usesTriggers());
    EXPECT_TRUE(OVDBUser().usesObjectSpec());
}

class DBObjectEdit : public ::testing::Test
{
protected:
    // The error texts below quote the id 3, and the cancel test expects the value 12 back.
    void SetUp() override
    {
        object.setId(3, utcDate(1710513005, 0));
        object.addVariable(new OVVariable("Cost", "12", true));
    }
    OVDBObject object;
};

TEST_F(DBObjectEdit, CancelRestoresTheStoredStateButKeepsANewId)
{
    ASSERT_EQ(object.beginEdit(3, true), OVErrC_ok);
    EXPECT_TRUE(object.isLocked());
    EXPECT_TRUE(object.isNew());
    object.setState('D');
    object.findVariable("Cost")->setValue("99", true);
    // The id is the one change here that cancelling must not take back.
    object.setId(99, utcDate(1710580500, 0));

    ASSERT_EQ(object.cancelEdit(), OVErrC_ok);
    EXPECT_FALSE(object.isLocked());
    EXPECT_EQ(object.getState(), 'N');
    EXPECT_EQ(object.findVariable("Cost")->getValue(), "12");
    EXPECT_EQ(object.getId(), 99);
    // The backup is gone: a second cancel has nothing to restore.
    EXPECT_EQ(catchRaised([&] { object.cancelEdit(); }).code, OVErrC_ObjectNotLocked);
}

TEST_F(DBObjectEdit, EndFixesPromptsAndUnlocks)
{
    object.addVariable(new OVVariable("Asked", "", false))->setPrompt(true);
    ASSERT_EQ(object.beginEdit(3, true), OVErrC_ok);
    // Taken after beginEdit(), so that the rise checked below comes from endEdit() alone.
    const int before = object.getLastUpdate();
    ASSERT_EQ(object.endEdit(), OVErrC_ok);
    EXPECT_FALSE(object.isLocked());
    EXPECT_FALSE(object.isNew());
    // Ending the edit counts as an answer to the prompt, even though no value was given.
    EXPECT_TRUE(object.findVariable("Asked")->isInitialised());
    EXPECT_GT(object.getLastUpdate(), before);
}

TEST_F(DBObjectEdit, SecondBeginFailsAndLeavesTheFirstEdit)
{
    ASSERT_EQ(object.beginEdit(3, false), OVErrC_ok);
    // The refused call differs from the first in both arguments: the error must name 4, the id
    // asking, and the new flag shows how far the call got.
    const Raised raised = catchRaised([&] { object.beginEdit(4, true); });
    EXPECT_EQ(raised.code, OVErrC_ObjectLocked);
    EXPECT_EQ(raised.details, "Could not lock for ID 4");
    EXPECT_TRUE(object.isLocked());
    EXPECT_TRUE(object.isNew()); // set before the lock is tried
    // Succeeds only if the refused call left the first edit's backup in place.
    EXPECT_EQ(object.endEdit(), OVErrC_ok);
}

TEST_F(DBObjectEdit, EndingWithoutAnEditFails)
{
    for (bool cancel : { false, true }) {
        const Raised raised = catchRaised([&] { cancel ? object.cancelEdit() : object.endEdit(); });
        EXPECT_EQ(raised.code, OVErrC_ObjectNotLocked);
        EXPECT_EQ(raised.details, "The object 3 was not locked.");
    }
    // Locked without a backup: refused, and the lock stays with its holder.
    ASSERT_EQ(object.lock(8), OVErrC_ok);
    const Raised raised = catchRaised([&] { object.endEdit(); });
    EXPECT_EQ(raised.code, OVErrC_NullPointer);
    EXPECT_EQ(raised.details, "The object 3 was not backed up.");
    EXPECT_TRUE(object.isLocked());
}

// The lock is taken before the backup is made, so a failed backup has to give it back, or no later
// edit could begin.
TEST(DBObjectEditFailure, FailedBackupReleasesTheLock)
{
    UncopyableObject object;
    const Raised raised = catchRaised([&] { object.beginEdit(1, false); });
    EXPECT_EQ(raised.code, OVErrC_DynamicCast);
    EXPECT_EQ(raised.details, "Could not duplicate this object.");
    EXPECT_FALSE(object.isLocked());
}

TEST(DBObjectEditFailure, FailedRestoreReleasesTheLock)
{
    // A tag with a blank cannot be read back, so the restore fails.
    OVDBObject object;
    // Stored as "bad tag#1 x", the blank ends the tag at "bad" and the "t" stands where the flag
    // belongs, so the reader refuses the record.
    object.addVariable(new OVVariable("bad tag", "x", true));
    ASSERT_EQ(object.beginEdit(1, false), OVErrC_ok);
    const Raised raised = catchRaised([&] { object.cancelEdit(); });
    EXPECT_EQ(raised.code, OVErrC_FileLineInvalid);
    EXPECT_FALSE(object.isLocked());
    // A new edit can begin and end, so the failed cancel left neither a lock nor a backup in the
    // way.
    EXPECT_EQ(object.beginEdit(1, false), OVErrC_ok);
    EXPECT_EQ(object.endEdit(), OVErrC_ok);
}

} // namespace
} // namespace OvDbTest
