// Tests of an object block's fields: which differ, and a block with some of them taken from
// another.
#include "testobjects.h"

#include "LibObject/object/ovobjectfields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Omvari;

namespace {

// Repeated members form one field; a member's own block is part of its entry.
const std::string committed = "{Task\n!Name!Old\n@V:\n{Var\n!v!1\n}\n@V:\n{Var\n!v!2\n}\n"
                              "!Done!0\n!Note!kept\n}\n";

TEST(ObjectFields, ChangedFieldsAreMergedIntoAnotherStateOfTheObject)
{
    // The step changed the second variable and dropped the note.
    const std::string after
        = "{Task\n!Name!Old\n@V:\n{Var\n!v!1\n}\n@V:\n{Var\n!v!9\n}\n!Done!0\n}\n";
    OVObjectFields before;
    ASSERT_EQ(before.parse(committed), OVErrC_ok);
    OVObjectFields now;
    ASSERT_EQ(now.parse(after), OVErrC_ok);
    EXPECT_EQ(now.className(), "Task");
    const std::vector<std::string> tags = now.changedTags(before);
    EXPECT_EQ(tags, (std::vector<std::string> { "V:", "Note" }));
    const std::string record = now.blockOf(tags);
    EXPECT_EQ(record, "{Task\n@V:\n{Var\n!v!1\n}\n@V:\n{Var\n!v!9\n}\n}\n");

    // Merged into the object as another step left it (renamed, done), that step's fields stay.
    OVObjectFields fields;
    ASSERT_EQ(fields.parse(record), OVErrC_ok);
    OVObjectFields other;
    ASSERT_EQ(
        other.parse("{Task\n!Name!New\n@V:\n{Var\n!v!1\n}\n!Done!1\n!Note!kept\n}\n"), OVErrC_ok);
    EXPECT_EQ(other.mergedWith(tags, fields),
        "{Task\n!Name!New\n@V:\n{Var\n!v!1\n}\n@V:\n{Var\n!v!9\n}\n!Done!1\n}\n");
    // A field the object lacks is added at its end.
    OVObjectFields bare;
    ASSERT_EQ(bare.parse("{Task\n!Name!New\n}\n"), OVErrC_ok);
    EXPECT_EQ(bare.mergedWith(tags, fields),
        "{Task\n!Name!New\n@V:\n{Var\n!v!1\n}\n@V:\n{Var\n!v!9\n}\n}\n");
}

TEST(ObjectFields, TextsThatAreNoWholeBlockAreRefused)
{
    for (const char* text : { "", "!Name!x\n}\n", "{Task\n!Name!x\n", "{Task\n@V:\n{Var\n" }) {
        SCOPED_TRACE(text);
        OVObjectFields fields;
        const OvTest::Raised raised = OvTest::catchRaised([&] { fields.parse(text); });
        EXPECT_NE(raised.code, -1) << "refused with a reason";
    }
}

} // namespace
