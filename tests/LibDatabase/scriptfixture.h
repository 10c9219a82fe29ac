// Shared fixture of the script tests: a small database of nodes with variables and scripts.
#pragma once

#include "dbtestentry.h"
#include "dbtestsupport.h"

#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/script/ovdbscriptbudget.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "tests/common/errorscope.h"

#include <gtest/gtest.h>

#include <string>

namespace OvDbTest {

// A loaded database without a file, with a top-level container "E".
class ScriptDatabase : public OVDatabase
{
public:
    ScriptDatabase()
    {
        addContainer(&m_entries);
        setLoaded(true);
    }

private:
    OVDBContainer<OVDBObject> m_entries { "E" };
};

class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override { OVScriptEvaluation::setBudgets(0, 0); }
    void TearDown() override
    {
        OVScriptEvaluation::setBudgets(0, 0);
        OvTest::dropPendingErrors();
    }

    // A new node under parent (the database when null) with a variable "Out".
    TestEntry* add(OVDBObject* parent = nullptr, int specId = -1)
    {
        auto* node = new TestEntry;
        node->addVariable(new OVVariable("Out", "", true));
        OVDBObject* under = parent ? parent : static_cast<OVDBObject*>(&db);
        EXPECT_EQ(db.addObject(node, under, parent ? "E" : "E", "", specId, ""), OVErrC_ok);
        return node;
    }
    // Adds a script to owner and returns it.
    static OVDBScript& script(OVDBObject& owner, const std::string& name, const std::string& text)
    {
        auto* added = new OVDBScript(name, text, "");
        owner.addScript(added);
        return *added;
    }
    // Runs text as a script on object; the script object keeps the outcome.
    static OVDBScript runText(OVDBObject& object, const std::string& text)
    {
        OVDBScript run("test", text, "");
        EXPECT_EQ(run.run(&object), OVErrC_ok);
        return run;
    }
    static std::string out(const OVDBObject& object)
    {
        return object.findVariable("Out", false)->getValue();
    }

    ScriptDatabase db;
};

} // namespace OvDbTest
