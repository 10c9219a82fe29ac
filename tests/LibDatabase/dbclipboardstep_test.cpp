// OVDBClipboard: a paste inside the caller's unit of work, undone with what the caller added to it.
#include "dbplanfixture.h"
#include "dbtestentry.h"

#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/database/ovdbclipboard.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace OvDbTest {
namespace {

class StepDatabase : public EntryPlan
{
public:
    StepDatabase()
        : EntryPlan("ClipStepTest")
    {
    }
};

class ClipboardStepTest : public OpenPlanTest<StepDatabase, TestEntry>
{
protected:
    // A committed parent whose spec takes tasks under "Sub", and a copy of a
    // committed task on the clipboard.
    void SetUp() override
    {
        OpenPlanTest::SetUp();
        const int task = spec("Task", "$[Sub] = ${Task}[];\n");
        TestEntry* parent = entry(nullptr, "parent", "", task);
        parentId = parent->getId();
        TestEntry* copied = entry(parent, "copied", "Sub", task);
        ASSERT_EQ(db.commitTransaction("Before"), OVErrC_ok);
        std::unique_ptr<OVDBObject> copy;
        ASSERT_EQ(db.duplicateObject(copied->getId(), copy), OVErrC_ok);
        clipboard.getObjects().add(copy.release());
        before = db.getObjectCount();
    }

    // Undo reloads the plan: the parent is looked up afresh for every paste.
    OVDBObject* parent() const { return db.getObject(parentId); }

    int parentId = -1;
    OVDBClipboard clipboard { &db };
    int before = 0;
};

TEST_F(ClipboardStepTest, AnOuterStepKeepsThePasteOpenUntilTheCallerCommits)
{
    using PasteCall = std::function<int(OVPtrArray<OVDBObject>&, const std::string&)>;
    const std::vector<std::pair<std::string, PasteCall>> calls {
        { "paste",
            [&](OVPtrArray<OVDBObject>& out, const std::string& outer) {
                return clipboard.paste(parent(), out, "Sub", outer);
            } },
        { "pasteAs",
            [&](OVPtrArray<OVDBObject>& out, const std::string& outer) {
                return clipboard.pasteAs(parent(), out, "Sub", "Task", outer);
            } },
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        OVPtrArray<OVDBObject> pasted(false);
        ASSERT_EQ(call(pasted, "Paste objects"), OVErrC_ok);
        ASSERT_EQ(pasted.count(), 1);
        EXPECT_EQ(db.getObjectCount(), before + 1);
        EXPECT_EQ(db.getUndoText(), "Before");

        // The caller's own change to the pasted copy joins the same step.
        auto* copy = static_cast<TestEntry*>(pasted[0]);
        const int copyId = copy->getId();
        copy->setName("renamed");
        copy->markModified();
        ASSERT_EQ(db.commitTransaction("Paste objects"), OVErrC_ok);
        EXPECT_EQ(db.getUndoText(), "Paste objects");

        ASSERT_EQ(db.undo(), OVErrC_ok);
        EXPECT_EQ(db.getObject(copyId), nullptr);
        EXPECT_EQ(db.getObjectCount(), before);
        EXPECT_EQ(db.getUndoText(), "Before");
    }

    // Without an outer step the paste is a step of its own, as before.
    OVPtrArray<OVDBObject> pasted(false);
    ASSERT_EQ(clipboard.paste(parent(), pasted, "Sub"), OVErrC_ok);
    EXPECT_EQ(db.getUndoText(), "Paste objects");
    ASSERT_EQ(db.undo(), OVErrC_ok);
    EXPECT_EQ(db.getObjectCount(), before);
}

} // namespace
} // namespace OvDbTest
