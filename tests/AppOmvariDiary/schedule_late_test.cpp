// Tests of the late-request exchanges on hand-made bookings of one resource.
#include "AppOmvariDiary/diary/schedule/timeallocator.h"
#include "tests/AppOmvariDiary/schedulefixture.h"

using namespace ScheduleTest;

namespace {

// Lays out short lists of time requests with their bookings already in place, runs a sweep of
// exchanges over them, and checks the count returned and the slots held afterwards. Table rows
// become requests through make, which uses the row position as id, so a test looks a request up by
// its place in the table. Must-start dates and bookings are written by hand, and the booked hours
// of each row add up to its work.
struct Made
{
    const char* title;
    OVDate startAfter;
    OVDate due;
    OVDate mustStart;
    double work;
    std::vector<OVDateSlot> booked;
    int resource = 1;
    const char* timeType = "Work";
    std::vector<int> depends = {}; // positions of its predecessors
};

// The requests in array order.
void make(TimeRequestArray& requests, const std::vector<Made>& made)
{
    for (const Made& m : made) {
        const int id = requests.count();
        auto* r = new TimeRequest(id);
        r->setTitle(m.title);
        r->setStartAfter(m.startAfter, "");
        r->setDue(m.due, "");
        r->setMustStart(m.mustStart);
        r->setWork(hours(m.work), 0, m.resource, m.timeType);
        for (const OVDateSlot& slot : m.booked)
            r->allocated().addSlot(slot, 1);
        requests.add(r, id);
    }
    // Links wait until all requests are in the array, because a row may depend on a later one: in
    // the link test Late, at 0, can depend on Slack, at 1. Each link is stored on both of its
    // ends.
    for (size_t i = 0; i < made.size(); ++i) {
        for (int d : made[i].depends) {
            requests.lookup(static_cast<int>(i))->addDepend(d);
            requests.lookup(d)->addRDepend(static_cast<int>(i));
        }
    }
}

// Means "no date" in the tables: a request with this due date has nothing to be late for.
const OVDate inf = OVDate::infinite();

OVDateSlot on(int day, int from, int to)
{
    return OVDateSlot(march(day, from), march(day, to));
}

TEST(LateRequests, LateRequestTakesTheSlackOfAMoreImportantOne)
{
    TimeRequestArray requests;
    make(requests,
        {
            { "Late", inf, march(3, 17), inf, 8, { on(4, 9, 17) } },
            { "Slack", inf, march(10, 17), march(9, 9), 16, { on(2, 9, 17), on(3, 9, 17) } },
        });
    // Late ends on the 4th but is due on the 3rd. Slack need not start before the 9th, so it can
    // hand over the 3rd, take the 4th and still finish long before the 10th.
    EXPECT_EQ(TimeAllocator::resolveSweep(requests), 1);
    EXPECT_EQ(slotsOf(requests.lookup(0)->allocated()), "3.09:00-3.17:00");
    EXPECT_EQ(slotsOf(requests.lookup(1)->allocated()), "2.09:00-2.17:00 4.09:00-4.17:00");
}

// Late takes Slack's Tuesday and gives it Wednesday, unless that books one
// of them against a dependency link.
TEST(LateRequests, ExchangeThatWouldBreakALinkIsNotMade)
{
    struct Case
    {
        const char* name;
        std::vector<int> lateDepends;
        int afterDay; // the day Slack's dependant (another resource) is booked
        int exchanges;
    };
    // After an exchange Slack would end on the 4th at 17:00. Late on the 3rd would then precede
    // its own predecessor, and a dependant starting on the 4th at 09:00 would start too soon; one
    // starting on the 5th is unaffected.
    const Case cases[] = {
        { "Late depends on Slack", { 1 }, 9, 0 },
        { "Slack's dependant starts Wednesday", {}, 4, 0 },
        { "Slack's dependant starts Thursday", {}, 5, 1 },
    };
    for (const Case& c : cases) {
        TimeRequestArray requests;
        make(requests,
            {
                { "Late", inf, march(3, 17), inf, 8, { on(4, 9, 17) }, 1, "Work", c.lateDepends },
                { "Slack", inf, march(10, 17), march(9, 9), 16, { on(2, 9, 17), on(3, 9, 17) } },
                { "After", inf, inf, inf, 8, { on(c.afterDay, 9, 17) }, 2, "Work", { 1 } },
            });
        EXPECT_EQ(TimeAllocator::resolveSweep(requests), c.exchanges) << c.name;
        const char* late = c.exchanges ? "3.09:00-3.17:00" : "4.09:00-4.17:00";
        EXPECT_EQ(slotsOf(requests.lookup(0)->allocated()), late) << c.name;
    }
}

TEST(LateRequests, NoExchangeWithoutSlackOrAcrossResourcesAndTimeTypes)
{
    struct Case
    {
        const char* name;
        OVDate mustStart;
        int resource;
        const char* timeType;
    };
    // Each row changes one thing that rules the exchange out. In the first, the must-start equals
    // the first booking, so there is no slack although the due date is a week off; the other two
    // have no must-start, leaving only the resource or time type in the way.
    const Case cases[] = {
        { "starts at its must-start", march(2, 9), 1, "Work" },
        { "another resource", inf, 2, "Work" },
        { "another time type", inf, 1, "Travel" },
    };
    for (const Case& c : cases) {
        TimeRequestArray requests;
        make(requests,
            {
                { "Late", inf, march(3, 17), inf, 8, { on(4, 9, 17) } },
                { "Other", inf, march(10, 17), c.mustStart, 16, { on(2, 9, 17), on(3, 9, 17) },
                    c.resource, c.timeType },
            });
        EXPECT_EQ(TimeAllocator::resolveSweep(requests), 0) << c.name;
        EXPECT_EQ(slotsOf(requests.lookup(0)->allocated()), "4.09:00-4.17:00") << c.name;
    }
}

TEST(LateRequests, EarlierRequestGivesTimeTheLateOneCanUse)
{
    TimeRequestArray requests;
    make(requests,
        {
            { "Less important", march(3, 9), inf, inf, 8, { on(3, 9, 17) } },
            { "Late", inf, march(3, 17), inf, 8, { on(4, 9, 17) } },
        });
    // The giver stands before the late request this time. It has no due date and may start from
    // the 3rd, so the 4th suits it.
    EXPECT_EQ(TimeAllocator::resolveSweep(requests), 1);
    EXPECT_EQ(slotsOf(requests.lookup(1)->allocated()), "3.09:00-3.17:00");
    EXPECT_EQ(slotsOf(requests.lookup(0)->allocated()), "4.09:00-4.17:00");
}

// Pooled time before both start-after dates would be taken back by neither:
// such an exchange is undone and not counted.
TEST(LateRequests, ExchangeThatWouldLoseBookedTimeIsUndone)
{
    TimeRequestArray requests;
    make(requests,
        {
            { "Less important", march(4, 9), inf, inf, 6, { on(4, 9, 11), on(4, 13, 17) } },
            { "Late", march(4, 9), march(4, 12), inf, 4, { on(3, 9, 11), on(4, 11, 13) } },
        });
    // The two need 6 + 4 = 10 hours, and their pooled slots hold 10. Two of those, on the 3rd from
    // 09:00 to 11:00, lie before both start-after dates, leaving 8 usable hours, so both must get
    // their old slots back.
    EXPECT_EQ(TimeAllocator::resolveSweep(requests), 0);
    EXPECT_EQ(slotsOf(requests.lookup(1)->allocated()), "3.09:00-3.11:00 4.11:00-4.13:00");
    EXPECT_EQ(slotsOf(requests.lookup(0)->allocated()), "4.09:00-4.11:00 4.13:00-4.17:00");
}

TEST(LateRequests, UndatedRequestIsNeverLateButGivesTime)
{
    TimeRequestArray requests;
    make(requests,
        {
            { "Undated", inf, inf, inf, 8, { on(9, 9, 17) } },
            { "Less important", inf, inf, inf, 8, { on(2, 9, 17) } },
        });
    // Being booked a week after the other request is not lateness when there is no due date to
    // miss.
    EXPECT_EQ(TimeAllocator::resolveSweep(requests), 0);
    EXPECT_EQ(slotsOf(requests.lookup(0)->allocated()), "9.09:00-9.17:00");
}

} // namespace
