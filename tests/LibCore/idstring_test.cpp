// Id-to-name tables: lookups at and beyond the ends, and the dump layout.
#include "LibCore/idstring/ovidstring.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace Omvari;

// Checks that an id table keeps its entries in the order added, duplicates included, answers
// positions outside it with -1 or an empty name, and dumps in a fixed layout.
TEST(OVIdString, LookupsAndOutOfRangePositions)
{
    OVIdString table;
    table.add(-1, "<None>");
    table.add(5, "Task");
    table.add(7, "Milestone");
    table.add(5, "Again");

    EXPECT_EQ(table.count(), 4);
    EXPECT_EQ(table.idAt(0), -1);
    EXPECT_EQ(table.nameAt(0), "<None>");
    // Id 5 stands at positions 1 and 3; the search gives the first.
    EXPECT_EQ(table.indexOfId(5), 1);
    EXPECT_EQ(table.indexOfId(9), -1);
    EXPECT_EQ(table.nameAt(3), "Again");
    // Position 4 equals the count, so it is the first one past the end. The -1 given there is also
    // the real id at position 0.
    for (int position : { -1, 4, 100 }) {
        EXPECT_EQ(table.idAt(position), -1) << position;
        EXPECT_EQ(table.nameAt(position), "") << position;
    }
}

TEST(OVIdString, DumpLayout)
{
    OVIdString table;
    std::ostringstream empty;
    table.dump(empty, 0);
    EXPECT_EQ(empty.str(), "OVIdString\n");

    table.add(12, "Weekend");
    std::ostringstream os;
    table.dump(os, 0);
    EXPECT_EQ(os.str(),
        "OVIdString\n"
        " entry[0]\n"
        "    OVIdEntry\n"
        "     id:   12\n"
        "     name: Weekend\n");
}
