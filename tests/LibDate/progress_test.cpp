// Tests of progress values: setting, adding into totals and the stored form.
#include <gtest/gtest.h>

#include <sstream>

#include "LibDate/date/ovprogress.h"

using namespace Omvari;

namespace {
constexpr int hour = 3600;

OVProgress progress(int seconds, double percent)
{
    OVProgress p;
    p.setDuration(OVDuration(seconds));
    p.setCompletion(percent);
    return p;
}
} // namespace

TEST(Progress, SetCompletionAndDuration)
{
    OVProgress p = progress(hour, 50);
    EXPECT_EQ(p.getRemaining(), OVDuration(hour / 2));
    EXPECT_DOUBLE_EQ(p.getCompletion(), 50);

    OVProgress none = progress(0, 50);
    EXPECT_DOUBLE_EQ(none.getCompletion(), 50);
    EXPECT_EQ(none.getRemaining(), OVDuration(0));

    OVProgress quarter = progress(0, 25);
    quarter.setDuration(OVDuration(4 * hour));
    EXPECT_EQ(quarter.getRemaining(), OVDuration(3 * hour));

    // The percentage becomes the one the rounded done part gives.
    OVProgress third = progress(10, 33.33);
    EXPECT_DOUBLE_EQ(third.getCompletion(), 30);
}

TEST(Progress, AddingIntoTotals)
{
    OVProgress mean;
    mean += progress(0, 20);
    mean += progress(0, 60);
    EXPECT_DOUBLE_EQ(mean.getCompletion(), 40);
    OVProgress expected = progress(0, 40);
    expected += OVProgress();
    EXPECT_FALSE(mean == expected); // same percentage, different add counts

    // A total of two counts twice when added into another.
    OVProgress outer;
    outer += mean;
    outer += progress(0, 100);
    EXPECT_DOUBLE_EQ(outer.getCompletion(), 60);

    OVProgress sum;
    sum += progress(8 * hour, 25);
    sum += progress(8 * hour, 75);
    EXPECT_EQ(sum.getDuration(), OVDuration(16 * hour));
    EXPECT_EQ(sum.getRemaining(), OVDuration(8 * hour));
    EXPECT_DOUBLE_EQ(sum.getCompletion(), 50);

    OVProgress own = progress(0, 30); // add count 0: its own 30 % is not counted
    own += progress(0, 60);
    EXPECT_DOUBLE_EQ(own.getCompletion(), 60);
}

TEST(Progress, NearlyDoneCountsAsDone)
{
    // One hour in all, of which all but the last few microseconds are done.
    const auto total = [](int doneMicro) {
        OVProgress done, open, sum;
        done.setDuration(OVDuration(0, 3599, doneMicro));
        done.setCompletion(100);
        open.setDuration(OVDuration(0, 0, 1000000 - doneMicro));
        sum += done;
        sum += open;
        return sum;
    };
    EXPECT_DOUBLE_EQ(total(996400).getCompletion(), 100); // 99.9999 %
    EXPECT_NEAR(total(640000).getCompletion(), 99.99, 1e-9);
}

TEST(Progress, StoredForm)
{
    std::ostringstream out;
    out << progress(8 * hour, 25);
    EXPECT_EQ(out.str(), "0000000000028800@25.000000000000@");

    OVProgress summed;
    summed += progress(8 * hour, 25);
    std::istringstream in(out.str() + "0000000000003600@12.5x");
    OVProgress read = summed, second;
    in >> read >> second;
    EXPECT_EQ(read, progress(8 * hour, 25)); // add count 0 again
    EXPECT_EQ(read.getRemaining(), OVDuration(6 * hour));
    EXPECT_EQ(second, progress(hour, 12.5));
    EXPECT_EQ(in.get(), 'x');

    std::istringstream noPercent("0000000000003600@");
    noPercent >> read;
    EXPECT_EQ(read, progress(hour, 0));
}
