// Tests of ResourceCalendar apart from availability: day types and ids, week, exceptions,
// defaults, stored form and the calendar view items.
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"

#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovdate.h"
#include "tests/common/raisedcapture.h"
#include "tests/common/readobject.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Omvari;

namespace {

using OvTest::textOf;

// "name=id" of every day type in array order.
std::string dayTypesOf(const ResourceCalendar& calendar)
{
    std::string text;
    for (int i = 0; i < calendar.getDayTypeCount(); ++i) {
        const DayType* dayType = calendar.getDayType(i);
        // The separator is added only when text already holds a name, so the list has no leading
        // comma.
        text += (text.empty() ? "" : ", ") + dayType->getName() + "="
            + std::to_string(dayType->getId());
    }
    return text;
}

// The day-type name of each weekday from Sunday, "-" where none.
std::string weekOf(const ResourceCalendar& calendar)
{
    std::string text;
    for (int weekday = 0; weekday < 7; ++weekday) {
        // A null result covers both a weekday without a day type and one whose stored id matches
        // no day type in the calendar.
        const DayType* dayType = calendar.getStandardDay(weekday);
        // Names are cut to three letters, so "Standard Work Day" shows as "Sta". Day types used in
        // one week must differ within those letters to be told apart.
        text += (weekday ? " " : "") + (dayType ? dayType->getName().substr(0, 3) : "-");
    }
    return text;
}

// Returns a new day type that the caller must hand on, normally to addDayType. The id given here
// is only a proposal, since adding the day type assigns another.
DayType* named(const std::string& name, int id = -1)
{
    auto* dayType = new DayType();
    dayType->setName(name);
    dayType->setId(id);
    return dayType;
}

// The dayType argument is the id of a day type, not its position in the calendar's sorted array.
ResourceCalEntry* exception(
    const OVDate& start, const OVDate& end, int dayType, const std::string& comment = "")
{
    auto* entry = new ResourceCalEntry();
    entry->setDate(OVDateSlot(start, end));
    entry->setDayType(dayType);
    entry->setComment(comment);
    return entry;
}

// OVDate counts months and days from zero, so march(10) passes month 2 and day 9.
OVDate march(int dayOfMonth, int hour = 0)
{
    return OVDate(2026, 2, dayOfMonth - 1, hour, 0, 0, 0, 0);
}

TEST(ResourceCalendar, DayTypesSortByNameAndTakeTheNextId)
{
    ResourceCalendar calendar;
    ASSERT_EQ(calendar.addDayType(named("Weekend")), OVErrC_ok);
    calendar.addDayType(named("Training"));
    calendar.addDayType(named("Away"));
    calendar.addDayType(named("Short", 1));
    // Ids follow the order of adding while the array follows the names. Weekend came first and has
    // id 0 but stands last; Short asked for id 1, which Training already had, and got 3.
    EXPECT_EQ(dayTypesOf(calendar), "Away=2, Short=3, Training=1, Weekend=0");
    // A copied day type keeps no id of its own: it lands one above the highest.
    calendar.addDayType(named("Copied", 7));
    // The highest id includes the one the new day type brings: the calendar's own highest is 3,
    // the newcomer's is 7, so it gets 8. Ids can therefore have gaps, and 5 finds nothing.
    EXPECT_EQ(calendar.findDayType(8)->getName(), "Copied");
    EXPECT_EQ(calendar.findDayTypeByName("Short")->getId(), 3);
    EXPECT_EQ(calendar.findDayTypeByName("short"), nullptr);
    EXPECT_EQ(calendar.findDayType(5), nullptr);
    // getDayType takes a position, unlike findDayType, which takes an id. Five day types fill
    // positions 0 to 4, so 5 gives null.
    EXPECT_EQ(calendar.getDayType(5), nullptr);

    calendar.findDayTypeByName("Away")->setName("Zoo");
    calendar.sortDayTypes();
    // Sorting moves the renamed day type to the end but keeps its id 2. References by id survive a
    // sort, positions do not.
    EXPECT_EQ(dayTypesOf(calendar), "Copied=8, Short=3, Training=1, Weekend=0, Zoo=2");
    // removeDayType works by position and accepts one outside the array without changing anything.
    // Position 0 is Copied, so that goes, while Weekend with id 0 stays.
    EXPECT_EQ(calendar.removeDayType(9), OVErrC_ok);
    EXPECT_EQ(calendar.removeDayType(-1), OVErrC_ok);
    EXPECT_EQ(calendar.removeDayType(0), OVErrC_ok);
    EXPECT_EQ(dayTypesOf(calendar), "Short=3, Training=1, Weekend=0, Zoo=2");

    const OvTest::Raised raised = OvTest::catchRaised([&] { calendar.addDayType(nullptr); });
    EXPECT_EQ(raised.code, OVErrC_Assert);
    EXPECT_EQ(raised.details, "Assertion Failed: nentry != nullptr");
    // The rejected null leaves no empty slot behind: the count is still the four day types from
    // before.
    EXPECT_EQ(calendar.getDayTypeCount(), 4);
}

TEST(ResourceCalendar, ExceptionsSortByStartAndRemoveChecksTheIndex)
{
    ResourceCalendar calendar;
    calendar.addEntry(exception(march(10), march(11), 0, "b"));
    // Added second but starting earlier, this entry must move to the front. Its end is later than
    // the other's, so an order by end date would fail the checks below.
    calendar.addEntry(exception(march(1), march(20), 0, "a"));
    ASSERT_EQ(calendar.getEntryCount(), 2);
    EXPECT_EQ(calendar.getEntry(0)->getComment(), "a");
    EXPECT_EQ(calendar.getEntry(1)->getComment(), "b");
    EXPECT_EQ(calendar.getEntry(2), nullptr);

    // Unlike removeDayType, removeEntry raises on a position outside the array, and the array
    // keeps both items.
    const OvTest::Raised raised = OvTest::catchRaised([&] { calendar.removeEntry(5); });
    EXPECT_EQ(raised.code, OVErrC_ArrayBounds);
    EXPECT_EQ(raised.details, "Element 5 out of bounds (2 items)");
    EXPECT_EQ(calendar.getEntryCount(), 2);
    EXPECT_EQ(calendar.removeEntry(0), OVErrC_ok);
    EXPECT_EQ(calendar.getEntry(0)->getComment(), "b");

    const OvTest::Raised null = OvTest::catchRaised([&] { calendar.addEntry(nullptr); });
    EXPECT_EQ(null.details, "Assertion Failed: nentry != nullptr");
    EXPECT_EQ(calendar.getEntryCount(), 1);
}

TEST(ResourceCalendar, DefaultsOfANewPlan)
{
    TimeType work;
    // The id is set by hand so that the default work slot can be checked for naming this time
    // type.
    work.setId(12, OVDate(2026, 0, 0, 0, 0, 0, 0, 0));

    ResourceCalendar planCalendar;
    ASSERT_EQ(
        planCalendar.createDefaultDayTypes(ResourceCalendar::CalendarOwner::Plan, true, &work),
        OVErrC_ok);
    // The ids show the order of creation: work day, weekend, public holiday. The list itself is in
    // name order.
    EXPECT_EQ(dayTypesOf(planCalendar), "Public Holiday=2, Standard Work Day=0, Weekend=1");
    // Monday to Friday work, Saturday and Sunday are the weekend.
    EXPECT_EQ(weekOf(planCalendar), "Wee Sta Sta Sta Sta Sta Wee");
    EXPECT_TRUE(planCalendar.isDefaultCreated());
    const DayType* standard = planCalendar.findDayTypeByName("Standard Work Day");
    ASSERT_EQ(standard->getEntryCount(), 1);
    EXPECT_EQ(standard->getEntry(0)->getStart(), 32400);
    EXPECT_EQ(standard->getEntry(0)->getEnd(), 61200);
    EXPECT_EQ(standard->getEntry(0)->getTimeType(), 12);
    EXPECT_EQ(standard->getEntry(0)->getComment(), "Work Hours");

    ResourceCalendar resourceCalendar;
    ASSERT_EQ(resourceCalendar.createDefaultDayTypes(
                  ResourceCalendar::CalendarOwner::Resource, true, &work),
        OVErrC_ok);
    // With the flag true, a resource's calendar gets only its leave day and no standard week.
    EXPECT_EQ(dayTypesOf(resourceCalendar), "On Leave=0");
    EXPECT_EQ(weekOf(resourceCalendar), "- - - - - - -");
    // The mark is set even though no weekday was filled, so it cannot be used to tell whether a
    // week exists.
    EXPECT_TRUE(resourceCalendar.isDefaultCreated());

    ResourceCalendar diaryCalendar;
    ASSERT_EQ(diaryCalendar.createDefaultDayTypes(
                  ResourceCalendar::CalendarOwner::Resource, false, &work),
        OVErrC_ok);
    // With the flag false, the leave day joins the three plan defaults instead of replacing them,
    // and it is created last, hence id 3.
    EXPECT_EQ(
        dayTypesOf(diaryCalendar), "On Leave=3, Public Holiday=2, Standard Work Day=0, Weekend=1");
    EXPECT_EQ(weekOf(diaryCalendar), "Wee Sta Sta Sta Sta Sta Wee");

    // Besides emptying the day types, the reset clears the mark that defaults were created.
    diaryCalendar.reset(false);
    EXPECT_FALSE(diaryCalendar.isDefaultCreated());
    EXPECT_EQ(diaryCalendar.getDayTypeCount(), 0);
}

TEST(ResourceCalendar, DefaultsKeepWhatIsThere)
{
    ResourceCalendar calendar;
    // This shares its name with a default, so creating the defaults must use it and not add a
    // second Weekend.
    DayType* weekend = named("Weekend");
    weekend->addEntry(new DayTypeEntry(36000, 43200, 1, "Saturday shop"));
    calendar.addDayType(weekend);
    calendar.addDayType(named("Late"));
    calendar.setStandardDay(3, calendar.findDayTypeByName("Late")->getId());
    calendar.setStandardDay(6, 99); // an id the calendar lacks stays as it is
    calendar.setStandardDay(7, 0); // outside the week: ignored
    ASSERT_EQ(calendar.createDefaultDayTypes(ResourceCalendar::CalendarOwner::Plan, true, nullptr),
        OVErrC_ok);
    // Weekend and Late keep ids 0 and 1, and only the two missing defaults are created, as 2 and
    // 3.
    EXPECT_EQ(dayTypesOf(calendar), "Late=1, Public Holiday=3, Standard Work Day=2, Weekend=0");
    // The single entry is the shop slot added above, so the existing day type was not refilled.
    EXPECT_EQ(calendar.findDayTypeByName("Weekend")->getEntryCount(), 1);
    // Only weekdays without an id are filled. Weekday 3 keeps Late, and weekday 6 keeps the
    // unknown id 99, which shows as "-" rather than becoming Weekend.
    EXPECT_EQ(weekOf(calendar), "Wee Sta Sta Lat Sta Sta -");
    // Without a work time type the standard slot names none.
    EXPECT_EQ(calendar.findDayTypeByName("Standard Work Day")->getEntry(0)->getTimeType(), -1);
}

TEST(ResourceCalendar, UsedDayTypesAndTimeTypes)
{
    ResourceCalendar calendar;
    DayType* first = named("A");
    first->addEntry(new DayTypeEntry(0, 60, 5, ""));
    DayType* second = named("B");
    second->addEntry(new DayTypeEntry(0, 60, 6, ""));
    second->addEntry(new DayTypeEntry(60, 120, 5, ""));
    calendar.addDayType(second);
    calendar.addDayType(first);
    DayType* unused = named("C");
    calendar.addDayType(unused);
    // The id must be read after addDayType, because a day type from named() carries -1 until the
    // calendar numbers it.
    calendar.setStandardDay(1, first->getId());
    // The exception is the only thing that uses the second day type, so either a weekday or an
    // exception counts as use.
    calendar.addEntry(exception(march(1), march(2), second->getId()));
    EXPECT_TRUE(calendar.isDayTypeUsed(first));
    EXPECT_TRUE(calendar.isDayTypeUsed(second));
    EXPECT_FALSE(calendar.isDayTypeUsed(unused));

    std::string name = "untouched";
    // The name is written only on a hit, so callers must test the result before they use it.
    EXPECT_FALSE(calendar.isTimeTypeUsed(7, name));
    EXPECT_EQ(name, "untouched");
    EXPECT_TRUE(calendar.isTimeTypeUsed(5, name));
    // Time type 5 occurs in both A and B. A is reported although B was added first, because the
    // search follows the name order of the array.
    EXPECT_EQ(name, "A");
    EXPECT_TRUE(calendar.isTimeTypeUsed(6, name));
    EXPECT_EQ(name, "B");
}

TEST(ResourceCalendar, StoredFormKeepsOrderAndIds)
{
    ResourceCalendar calendar;
    calendar.createDefaultDayTypes(ResourceCalendar::CalendarOwner::Plan, true, nullptr);
    // The later exception is added first. Adding sorts them, so the text already holds them by
    // start date and reading it back gives the same order.
    calendar.addEntry(exception(march(10), march(11), 2, "Holiday"));
    calendar.addEntry(exception(march(1), march(3), 1, "Bridge"));
    const std::string text = textOf(calendar);
    auto read = OvTest::readAs<ResourceCalendar>(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(textOf(*read), text);
    EXPECT_TRUE(read->isDefaultCreated());
    EXPECT_EQ(weekOf(*read), weekOf(calendar));

    // Reading takes the stored order as it is, unsorted and unnumbered.
    const std::string unsorted = "{ResourceCalendar\n!standardDay!5\n!standardDay!4\n"
                                 "@dayType\n{DayType\n!id!5\n!name!Zed\n}\n"
                                 "@dayType\n{DayType\n!id!4\n!name!Abe\n}\n"
                                 "@nonstandard\n{ResourceCalEntry\n!dayType!5\n}\n"
                                 "!defaultCreated!0\n}\n";
    auto stored = OvTest::readAs<ResourceCalendar>(unsorted);
    ASSERT_TRUE(stored);
    EXPECT_EQ(dayTypesOf(*stored), "Zed=5, Abe=4");
    // The two standardDay lines fill Sunday and Monday in turn, and the weekdays without a line
    // stay empty.
    EXPECT_EQ(weekOf(*stored), "Zed Abe - - - - -");
    EXPECT_EQ(stored->getEntryCount(), 1);

    // A nested block of another class fails the read.
    ResourceCalendar target;
    // The read raises instead of returning an error code, so it has to run inside catchRaised.
    const OvTest::Raised raised = OvTest::catchRaised(
        [&] { target.readFromText("{ResourceCalendar\n@dayType\n{DayTypeEntry\n}\n}\n", 0); });
    EXPECT_EQ(raised.details, "Object read failed.");
}

TEST(ResourceCalendar, CopiesAreDeep)
{
    ResourceCalendar source;
    // The flag is false, so the plan's calendar also gets the leave day, which makes the four day
    // types counted below.
    source.createDefaultDayTypes(ResourceCalendar::CalendarOwner::Plan, false, nullptr);
    source.addEntry(exception(march(1), march(2), 0, "x"));
    ResourceCalendar copy(source);
    EXPECT_EQ(textOf(copy), textOf(source));
    // Emptying the source after the copy is the real check: a copy that shared the source's day
    // types or entries would lose them here.
    source.reset(false);
    EXPECT_EQ(copy.getDayTypeCount(), 4);
    EXPECT_EQ(copy.getEntryCount(), 1);
    EXPECT_TRUE(copy.isDefaultCreated());
    const ResourceCalendar& same = copy;
    // Assigning the calendar to itself must not empty it before it is copied.
    copy = same;
    EXPECT_EQ(copy.getDayTypeCount(), 4);
}

TEST(ResourceCalendar, ExceptionsAsCalendarItems)
{
    ResourceCalendar calendar;
    calendar.addEntry(exception(march(2, 14), march(4, 9), 0, "Fair"));
    calendar.addEntry(new ResourceCalEntry()); // undated: the calendar drops it
    OVCalendar view;
    ASSERT_EQ(calendar.addToCalendar(&view), OVErrC_ok);
    // The count must be exactly one before the item is fetched, since the pointer is used without
    // a further check.
    ASSERT_EQ(view.getEntryCount(), 1);
    const OVCalendarEntry* item = view.getEntry(0);
    EXPECT_EQ(item->getId(), -1);
    EXPECT_EQ(item->getSequence(), 0);
    EXPECT_EQ(item->getDataType(), -1);
    EXPECT_EQ(item->getGrouping(), -1);
    EXPECT_EQ(item->getImage(), ":/LibGui/images/16/Calendar.png");
    EXPECT_EQ(item->getSummary(), "Fair");
    EXPECT_EQ(item->getDetails(), "");
    EXPECT_EQ(item->getViewType(), 3);
    EXPECT_FALSE(item->isHighlighted());
    // The item covers whole days: 2 March 14:00 to 4 March 9:00 becomes 2 March 0:00 to 4 March
    // 23:59:59. The end is written with zero-based day 3, which is 4 March.
    EXPECT_EQ(item->getTime(), OVDateSlot(march(2), OVDate(2026, 2, 3, 23, 59, 59, 0, 0)));
    const std::string stored = textOf(*item);
    EXPECT_NE(stored.find("!g!Calendar\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("!p!45\n"), std::string::npos) << stored;
}

} // namespace
