// Tests of Resource apart from availability: stored form, copies, dates and name order.
#include "AppOmvariDiary/diary/worktime/resource.h"

#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "AppOmvariDiary/diary/worktime/workdaylist.h"
#include "LibCore/base/ovclock.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetgroup.h"
#include "tests/common/raisedcapture.h"
#include "tests/common/readobject.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Omvari;

namespace {

using OvTest::textOf;

// Checks how a Resource is stored, copied, dated and ordered by name, mostly by comparing stored
// text, which covers fields that have no check of their own. Dates come from this helper, which
// turns a calendar day into the zero-based month and day that OVDate takes: march(15) passes month
// 2 and day 14. The date tests use start and end separately, and the copy test follows the
// calendar and availability that a resource carries with it.
OVDate march(int dayOfMonth, int hour = 0)
{
    return OVDate(2026, 2, dayOfMonth - 1, hour, 0, 0, 0, 0);
}

TEST(Resource, StoredFormRoundTrips)
{
    Resource fresh;
    std::ostringstream infinite;
    infinite << OVDate::infinite();
    const std::string text = textOf(fresh);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this prefix.
    EXPECT_EQ(text.rfind("{Resource\n!start!" + infinite.str() + "\n!end!" + infinite.str()
                      + "\n@calendar\n{ResourceCalendar\n",
                  0),
        0u)
        << text;
    EXPECT_NE(text.find("!U+Name!"), std::string::npos) << text;

    Resource person;
    person.setName("Müller");
    person.setStartDate(march(15));
    // The end is set to the other extreme, so the round trip shows that beginning and infinite
    // stay distinct in the text.
    person.setEndDate(OVDate::beginning());
    person.editCalendar().createDefaultDayTypes(
        ResourceCalendar::CalendarOwner::Resource, true, nullptr);
    auto* leave = new ResourceCalEntry();
    leave->setDate(OVDateSlot(march(1), march(20)));
    leave->setDayType(0);
    person.editCalendar().addEntry(leave);
    const std::string stored = textOf(person);
    auto read = OvTest::readAs<Resource>(stored);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getName(), "Müller");
    EXPECT_EQ(read->getStartDate(), march(15));
    EXPECT_TRUE(read->getEndDate().isBeginning());
    EXPECT_EQ(read->getCalendar().getEntryCount(), 1);
    EXPECT_EQ(textOf(*read), stored);
    EXPECT_FALSE(read->usesObjectSpec());

    // Absent dates leave the dates as they are.
    ASSERT_EQ(read->readFromText("{Resource\n}\n", 0), OVErrC_ok);
    EXPECT_EQ(read->getStartDate(), march(15));
}

TEST(Resource, CopiesCarryAvailabilityButNotWorkDays)
{
    Resource source;
    source.setName("Ann");
    source.getAvailability().addSlot(OVDateSlot(march(2, 9), march(2, 17)), 4, "Work", false);
    ResourceCalendar& calendar = source.editCalendar();
    calendar.createDefaultDayTypes(ResourceCalendar::CalendarOwner::Plan, false, nullptr);

    Resource copy(source);
    EXPECT_EQ(copy.getName(), "Ann");
    EXPECT_EQ(textOf(copy.getCalendar()), textOf(source.getCalendar()));
    // The assertion stops the test here if the set is missing, because the next line dereferences
    // it.
    ASSERT_NE(copy.getAvailability().findSet("Work"), nullptr);
    EXPECT_EQ(copy.getAvailability().findSet("Work")->size(), 1);
    // The pointers must differ: each resource has its own date set, so a change to one cannot
    // reach the other.
    EXPECT_NE(copy.getAvailability().findSet("Work"), source.getAvailability().findSet("Work"));
    // An empty work-day list answers by the weekday alone.
    EXPECT_EQ(copy.getWorkDays().getDayCount(-1), 0);

    Resource other;
    other = source;
    // The alias makes the next line a self-assignment. An operator that cleared its target before
    // copying would lose the name and the slots here.
    const Resource& same = other;
    other = same;
    EXPECT_EQ(other.getName(), "Ann");
    EXPECT_EQ(other.getAvailability().size(), 1);

    OVObject* out = nullptr;
    // The calendar is an OVObject but not a Resource, so create raises on the cast and leaves out
    // untouched.
    const OvTest::Raised raised = OvTest::catchRaised([&] { Resource::create(&out, &calendar); });
    EXPECT_EQ(raised.details, "Dynamic cast to Resource failed.");
    EXPECT_EQ(out, nullptr);
}

TEST(Resource, OnlyEditCalendarTouches)
{
    Resource resource;
    const int before = resource.getLastUpdate();
    resource.setStartDate(march(1));
    resource.setEndDate(march(30));
    // The date setters leave the update counter alone, so a caller that relies on it gets no sign
    // of a changed date.
    EXPECT_EQ(resource.getLastUpdate(), before);
    resource.editCalendar();
    EXPECT_GT(resource.getLastUpdate(), before);
}

TEST(Resource, StartedAndActive)
{
    Resource later;
    later.setStartDate(march(15));
    // The end lies before the start on purpose, which shows that each check looks at its own date
    // only: on 10 March the resource is active although it starts on the 15th.
    later.setEndDate(march(10));
    const OVDuration none(0);
    const OVDuration days14(14, 0, 0);
    const OVDuration days10(10, 0, 0);
    EXPECT_FALSE(later.isStartedAt(march(1), none));
    // The duration lets the start be reached early: 1 March plus 14 days is 15 March, exactly the
    // start, and the boundary counts as started.
    EXPECT_TRUE(later.isStartedAt(march(1), days14));
    EXPECT_TRUE(later.isStartedAt(march(15), none));
    EXPECT_FALSE(later.isActiveAt(march(20), none));
    // Here the duration extends the end: 10 March plus 10 days is 20 March, and that last moment
    // still counts as active.
    EXPECT_TRUE(later.isActiveAt(march(20), days10));
    EXPECT_TRUE(later.isActiveAt(march(10), none));

    Resource always;
    // A new resource has infinite dates, and these act as no limit, so it is both started and
    // active.
    EXPECT_TRUE(always.isStartedAt(march(1), none));
    EXPECT_TRUE(always.isActiveAt(march(1), none));
    always.setStartDate(OVDate::beginning());
    EXPECT_TRUE(always.isStartedAt(OVDate(1900, 0, 0, 0, 0, 0, 0, 0), none));
}

TEST(Resource, NameOrder)
{
    Resource a;
    a.setName("Anna");
    Resource b;
    b.setName("Bert");
    Resource twin;
    twin.setName("Anna");
    EXPECT_FALSE(Resource::compareByName(a, b));
    EXPECT_TRUE(Resource::compareByName(b, a));
    // Equal names answer true in both directions, so the result means "not before" rather than
    // "after".
    EXPECT_TRUE(Resource::compareByName(a, twin));
    EXPECT_TRUE(Resource::compareByName(twin, a));
}

} // namespace
