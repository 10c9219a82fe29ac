// Profiler: frame arithmetic, the report layout and its output file.
#include "LibCore/application/ovdebug.h"
#include "tests/common/testfiles.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace Omvari;
using OvTest::readFile;

namespace {

// Count defaults to one, as for a frame that was entered and left a single time.
OVStackFrame frame(const std::string& name, double duration, int count = 1)
{
    OVStackFrame f;
    f.setName(name);
    f.setDuration(duration);
    f.setCount(count);
    return f;
}

// As wide as one table row, 79 characters, so the expected reports below line up.
const std::string rule = std::string(79, '=') + "\n";

int sevenThreadId()
{
    // Any value but 0 would do, since 0 is what the profiler reports with no function set.
    return 7;
}

// A profiler reporting into a file of its own, read back after it is gone.
class ProfilerReport : public ::testing::Test
{
protected:
    // Must stay declared before path, whose initializer asks it for the folder name. The folder
    // goes away with the fixture.
    QTemporaryDir dir;
    std::string path = dir.filePath("report.txt").toStdString();
};

} // namespace

// "b" is finished first but is listed last. The two "A" frames become one with count 2 and 0.2 +
// 0.4 = 0.6 seconds; the second row of each block holds the values per call, here 0.6 / 2 = 0.3.
TEST_F(ProfilerReport, MergesFramesByNameInByteOrder)
{
    {
        OVDebug debug;
        debug.setOutput(path);
        debug.addFinishedFrame(frame("b", 1.0));
        debug.addFinishedFrame(frame("A", 0.2));
        debug.addFinishedFrame(frame("A", 0.4));
    }
    EXPECT_EQ(readFile(path),
        rule
            + "| A                                                 |   2 | 0.60000 | 0.60000 |\n"
              "|                                                   |   1 | 0.30000 | 0.30000 |\n"
            + rule
            + "| b                                                 |   1 | 1.00000 | 1.00000 |\n"
              "|                                                   |   1 | 1.00000 | 1.00000 |\n");
}

TEST_F(ProfilerReport, NothingFinishedWritesNothing)
{
    {
        OVDebug debug;
        debug.setOutput(path);
    }
    EXPECT_EQ(readFile(path), "");
}

TEST(OVStackFrame, ReferencesAndSelfTime)
{
    OVStackFrame f = frame("work", 1.0, 2);
    // Both references count against the self time although they share a name: 1.0 - 0.04 - 0.06 =
    // 0.9.
    f.addCallee(OVStackReference("inner", 1, 0.04));
    f.addCallee(OVStackReference("inner", 2, 0.06));
    f.addCaller(OVStackReference("main", 2, 0.0));
    EXPECT_DOUBLE_EQ(f.selfTime(), 0.9);

    OVStackFrame other = frame("work", 0.5);
    other.setStart(42);
    other.addCaller(OVStackReference("idle", 1, 0.0));
    // Both frames now start at 42, yet the merged one reports 0: a merge drops the start even when
    // the two agree. Counts and durations add up, 2 + 1 and 1.0 + 0.5, and the callers "main" and
    // "idle" are kept apart.
    f.setStart(42);
    f.merge(other);
    EXPECT_EQ(f.start(), 0);
    EXPECT_EQ(f.count(), 3);
    EXPECT_DOUBLE_EQ(f.duration(), 1.5);
    EXPECT_EQ(f.callers().size(), 2u);

    OVStackFrame g = frame("w", 1.0, 2);
    g.addCallee(OVStackReference("x", 3, 0.1));
    g.addCaller(OVStackReference("top", 2, 0.0));
    std::ostringstream block;
    // The caller row shows its 2 calls undivided and no time. The callee row is per call of the
    // frame: 3 / 2 calls is cut to 1, and 0.1 / 2 gives 0.05.
    g.report(block);
    EXPECT_EQ(block.str(),
        rule
            + "| w                                                 |   2 | 1.00000 | 0.90000 |\n"
              "|                                                   |   1 | 0.50000 | 0.45000 |\n"
              "|                                               top |   2 |         |         |\n"
              "|                                                 x |   1 | 0.05000 |         |\n");
}

TEST(OVStackFrame, ZeroCountIsReportedWithoutDividingByZero)
{
    OVStackFrame f = frame("z", 1.0, 0);
    // With no calls to divide by, the callee row must show its raw totals, 3 and 0.5.
    f.addCallee(OVStackReference("x", 3, 0.5));
    std::ostringstream block;
    f.report(block);
    EXPECT_NE(
        block.str().find("|                                                 x |   3 | 0.50000 |"),
        std::string::npos);
}

TEST(OVDebug, OutputAndThreadIdFunction)
{
    OVDebug debug;
    EXPECT_EQ(debug.threadId(), 0);
    // The setter returns the id under the new function, so passing null brings back 0.
    EXPECT_EQ(debug.setThreadIdFunction(sevenThreadId), 7);
    EXPECT_EQ(debug.threadId(), 7);
    EXPECT_EQ(debug.setThreadIdFunction(nullptr), 0);

    // Neither the empty name nor an unopenable path moves the (empty) report.
    debug.setOutput("");
    debug.setOutput("/nonexistent-folder/report.txt");

    std::ostringstream os;
    debug.dump(os, 1);
    EXPECT_EQ(os.str(),
        "  OVDebug:\n   Start:  " + std::to_string(debug.startTime()) + "\n   Thread: 0\n");
}

TEST(OVDebug, FrameAndReferenceDumps)
{
    OVStackFrame f = frame("load", 0.25, 3);
    f.setSilent(true);
    std::ostringstream os;
    f.dump(os, 1);
    // Level 0 puts the heading at the margin and fields one space in; level 1 above shifts both by
    // two more.
    OVStackReference("x", 4, 0.5).dump(os, 0);
    EXPECT_EQ(os.str(),
        "  OVStackFrame:\n"
        "   Name:       load\n"
        "   Start:      0\n"
        "   Duration:   0.25\n"
        "   Count:      3\n"
        "   Silent:     1\n"
        "   Restricted: 0\n"
        "OVStackReference:\n"
        " Name:  x\n"
        " Calls: 4\n"
        " Spent: 0.5\n");
}
