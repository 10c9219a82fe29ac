// Tests of TimeType: stored form, the always-touching name setter and its creator.
#include "AppOmvariDiary/diary/worktime/timetype.h"

#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "LibCore/base/ovclock.h"
#include "LibDate/date/ovdate.h"
#include "tests/common/raisedcapture.h"
#include "tests/common/readobject.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Omvari;

namespace {

using OvTest::textOf;

// Checks how TimeType keeps its name through writing, reading and copying, and when a change of
// name counts as an update. An empty name is still written as a line of its own, which keeps it
// distinct from a block that has no name line. The update test fixes the shared clock and has to
// release it again at the end.
TEST(TimeType, EmptyNameIsWrittenAndReadBack)
{
    TimeType timeType;
    const std::string text = textOf(timeType);
    EXPECT_EQ(text.rfind("{TimeType\n!name!\n", 0), 0u) << text;
    auto read = OvTest::readAs<TimeType>(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getName(), "");
    EXPECT_EQ(textOf(*read), text);
}

TEST(TimeType, MissingNameLeavesTheNameAlone)
{
    TimeType timeType;
    timeType.setName("Travel");
    // Reading works on the existing object and changes only what the text mentions, so "Travel"
    // survives a block without a name.
    ASSERT_EQ(timeType.readFromText("{TimeType\n}\n", 0), OVErrC_ok);
    EXPECT_EQ(timeType.getName(), "Travel");
    ASSERT_EQ(timeType.readFromText("{TimeType\n!name!Work\n}\n", 0), OVErrC_ok);
    EXPECT_EQ(timeType.getName(), "Work");
}

TEST(TimeType, SetNameAlwaysTouches)
{
    TimeType timeType;
    timeType.setName("Work");
    // The clock takes microseconds, so the seconds from toTimeT are multiplied by 1000000.
    OVClock::setFixed(OVDate(2026, 5, 1, 8, 0, 0, 0, 0).toTimeT() * 1000000);
    const int before = timeType.getLastUpdate();
    // The name is the same as before, and still the counter and the modify time must move.
    timeType.setName(timeType.getName());
    EXPECT_GT(timeType.getLastUpdate(), before);
    EXPECT_EQ(timeType.getModifyTime(), OVDate(2026, 5, 1, 8, 0, 0, 0, 0));
    EXPECT_EQ(timeType.getName(), "Work");
    // The fixed time would otherwise carry over into later tests. The checks above use EXPECT, so
    // a failure among them does not skip this line.
    OVClock::clearFixed();
}

TEST(TimeType, CopiesAndCreator)
{
    TimeType source;
    source.setName("Work");
    OVObject* out = nullptr;
    ASSERT_EQ(TimeType::create(&out, &source), OVErrC_ok);
    // Takes ownership before the next assertion, which could leave the test early and leak the
    // copy.
    std::unique_ptr<OVObject> copy(out);
    ASSERT_TRUE(dynamic_cast<TimeType*>(out));
    EXPECT_EQ(static_cast<TimeType*>(out)->getName(), "Work");
    EXPECT_FALSE(source.usesObjectSpec());

    ResourceCalEntry other;
    // Without this reset, out would still point to the first copy, and the null check below could
    // not show that a failed create leaves it alone.
    out = nullptr;
    const OvTest::Raised raised = OvTest::catchRaised([&] { TimeType::create(&out, &other); });
    EXPECT_EQ(raised.code, OVErrC_DynamicCast);
    EXPECT_EQ(raised.details, "Dynamic cast to TimeType failed.");
    EXPECT_EQ(out, nullptr);
}

} // namespace
