// Layout of the dump writer: class lines, aligned groups, headings and nesting.
#include "LibCore/debug/ovdump.h"
#include "LibCore/ptrarray/ovptrarray.h"

#include <gtest/gtest.h>
#include <sstream>
#include <vector>

using namespace Omvari;

namespace {

// Smallest dumpable object, used alone and as an element of the containers below.
struct Leaf
{
    int m_value = 7;
    std::ostream& dump(std::ostream& os, int indent) const
    {
        // The writer holds lines back to align them and has written the last of them once it is
        // destroyed. Its scope must therefore end before the output is read.
        OVDump d("Leaf", os, indent);
        OV_DUMP(d, m_value);
        return os;
    }
};

// Supplies the base part of the nested layout; its flag shows that a bool is written as 1.
struct Base
{
    virtual ~Base() = default;
    virtual std::ostream& dump(std::ostream& os, int indent) const
    {
        OVDump d("Base", os, indent);
        d.add("m_flag", true);
        return os;
    }
};

// Combines plain members, a vector of objects and a base class in one dump.
struct DayType : Base
{
    int m_id = 3;
    std::string m_name = "Weekend";
    std::vector<Leaf> m_entry { Leaf() };
    std::ostream& dump(std::ostream& os, int indent) const override
    {
        OVDump d("DayType", os, indent);
        OV_DUMP(d, m_id);
        OV_DUMP(d, m_name);
        d.addObjects("m_entry", m_entry);
        // The base part must come from Base's own dump. A virtual call on this object would enter
        // this override again and never end.
        d.base<Base>(*this);
        return os;
    }
};

} // namespace

// An indent of 1 puts the class name after four spaces and its members one space further in.
// Nested objects start one full level deeper, at eight spaces. The value of id is padded to line
// up with the one after the longer "name:".
TEST(OVDump, NestedObjectAndBaseClassLayout)
{
    std::ostringstream os;
    DayType().dump(os, 1);
    EXPECT_EQ(os.str(),
        "    DayType\n"
        "     id:   3\n"
        "     name: Weekend\n"
        "     entry[0]\n"
        "        Leaf\n"
        "         value: 7\n"
        "     Base Class\n"
        "        Base\n"
        "         flag: 1\n");
}

TEST(OVDump, ClassWithoutMembersWritesOnlyItsClassLine)
{
    std::ostringstream os;
    {
        OVDump d("Empty", os, 0);
    }
    EXPECT_EQ(os.str(), "Empty\n");
}

// Continuation lines are padded to the value column: " ab: " is five wide, so y follows five
// spaces. A final newline adds no line, an inner blank line is kept, and an empty label still
// takes the two places of its colon and space.
TEST(OVDump, ValuesSplitIntoAlignedLines)
{
    struct Case
    {
        std::string label, value, expected;
    };
    const std::vector<Case> cases = {
        { "m_ab", "x\ny", " ab: x\n     y\n" },
        { "m_ab", "x\n", " ab: x\n" },
        { "m_ab", "", " ab: \n" },
        { "m_ab", "x\n\ny", " ab: x\n     \n     y\n" },
        { "", "v", "   v\n" },
    };
    for (const auto& c : cases) {
        std::ostringstream os;
        {
            OVDump d("C", os, 0);
            d.add(c.label, c.value);
        }
        EXPECT_EQ(os.str(), "C\n" + c.expected) << "value '" << c.value << "'";
    }
}

// A heading closes the group before it. "a" is padded to the width of "longer", while the
// unlabelled "e" after the heading lines up with the value of "bb" only.
TEST(OVDump, GroupsAlignSeparatelyAroundHeadings)
{
    std::ostringstream os;
    {
        OVDump d("G", os, 0);
        d.add("m_a", 1);
        d.add("m_longer", "x\ny");
        d.heading("h", 2);
        d.add("", "e");
        d.add("m_bb", 2);
    }
    EXPECT_EQ(os.str(),
        "G\n"
        " a:      1\n"
        " longer: x\n"
        "         y\n"
        " h[2]\n"
        "     e\n"
        " bb: 2\n");
}

// One leading "impl->" is removed first and then one leading "m_", each at most once. So
// "m_impl->x" keeps its "impl->", and "impl->impl->m_x" keeps its "m_". An index from 0 upwards is
// added in brackets; a negative one means no index.
TEST(OVDump, MemberLabels)
{
    struct Case
    {
        std::string name;
        int index;
        std::string label;
    };
    const std::vector<Case> cases = {
        { "impl->m_startDate", -1, "startDate" },
        { "m_entry", 2, "entry[2]" },
        { "Base Class", -1, "Base Class" },
        { "m_impl->x", -1, "impl->x" },
        { "impl->impl->m_x", -1, "impl->m_x" },
        { "x", 0, "x[0]" },
        { "x", -5, "x" },
        { "m_m_x", -1, "m_x" },
        { "", -1, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(OVDump::memberLabel(c.name, c.index), c.label) << c.name;
}

// A level is four spaces wide, and zero or negative levels give no indent.
TEST(OVDump, IndentTextAndValueForms)
{
    EXPECT_EQ(OVDump::indentText(0), "");
    EXPECT_EQ(OVDump::indentText(-2), "");
    EXPECT_EQ(OVDump::indentText(2), std::string(8, ' '));
    EXPECT_EQ(OVDump::toText(false), "0");
    EXPECT_EQ(OVDump::toText(2.5), "2.5");
    EXPECT_EQ(OVDump::toText(-12), "-12");
}

TEST(OVDump, ArraysAndNullObjects)
{
    std::ostringstream os;
    {
        OVDump d("A", os, 0);
        const int values[] = { 4, 5 };
        d.addArray("m_v", values);
        const Leaf* none = nullptr;
        // A null object writes its heading and nothing below it.
        d.addObject("m_leaf", none);
        // Declared after the writer, the array is destroyed before it. The writer therefore cannot
        // go back to the array when it writes its last lines.
        OVPtrArray<Leaf> leaves(true);
        leaves.add(new Leaf());
        d.addObjects("impl->m_leaves", leaves);
    }
    EXPECT_EQ(os.str(), "A\n v[0]: 4\n v[1]: 5\n leaf\n leaves[0]\n    Leaf\n     value: 7\n");
}

// Dumping the writer itself shows an entry still queued, with its label already shortened to "x"
// and its line break not yet split. The writer's own indent of 3 appears as a value, while the
// layout follows the 1 passed to dump.
TEST(OVDump, OwnDumpShowsQueueAndDumpObjectStartsAtZero)
{
    std::ostringstream own;
    OVDump d("Owner", own, 3);
    d.add("m_x", "a\nb");
    std::ostringstream os;
    d.dump(os, 1);
    EXPECT_EQ(os.str(),
        "    OVDump\n"
        "     name:   Owner\n"
        "     indent: 3\n"
        "     entry: x:a\nb\n");

    std::ostringstream top;
    // The returned stream is the one passed in, so calls can be chained.
    EXPECT_EQ(&dumpObject(top, Leaf()), &top);
    EXPECT_EQ(top.str(), "Leaf\n value: 7\n");
}
