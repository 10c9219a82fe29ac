// Tests of the calendar: entries, order and change counter, highlights, copies, reporters and the
// stored form.
#include "LibCore/error/overror.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/calendar/ovcalendarreporter.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovtimezone.h"
#include "LibObject/object/ovidlist.h"
#include "LibObject/object/ovobjectindex.h"
#include "LibObject/object/ovserialisation.h"

#include "tests/common/raisedcapture.h"
#include "tests/common/readobject.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

// 15 May 2024 at the given time, universal time.
OVDate at(int hour, int minute = 0)
{
    // Month and day count from zero here, so 4 is May and 14 is the 15th.
    return OVDate(2024, 4, 14, hour, minute, 0, 0, 0);
}

// Builds an entry in which summary, start and, for the highlight test, id and sequence vary. The
// caller receives a bare pointer and passes it on to a calendar.
OVCalendarEntry* item(
    const std::string& summary, const OVDate& start, int id = -1, int sequence = -1)
{
    return new OVCalendarEntry(id, sequence, 'T', 2, "task.png", summary, "",
        OVDateSlot(start, start + OVDuration(0, 3600, 0)), "", 3, 0, false);
}

// Lists the summaries in the order the calendar currently holds its entries, so comparing two
// lists compares order as well as content.
std::vector<std::string> summaries(const OVCalendar& calendar)
{
    std::vector<std::string> out;
    for (int i = 0; i < calendar.getEntryCount(); ++i)
        out.push_back(calendar.getEntry(i)->getSummary());
    return out;
}

using OvTest::textOf;

using OvTest::catchRaised;
using OvTest::Raised;

} // namespace

TEST(CalendarEntries, ClassesAreRegisteredAndTheEntryCreatorGivesTheDefaults)
{
    // Reading stored text has to find classes by name, so both must be registered along with a
    // create function.
    for (const char* name : { "OVCalendar", "OVCalendarEntry" }) {
        const OVObjectIndexEntry* entry = OVObjectIndex::instance()->findByName(name);
        ASSERT_NE(entry, nullptr) << name;
        ASSERT_NE(entry->getCreateFunction(), nullptr) << name;
    }
    OVObject* created = nullptr;
    const OVObjectIndexEntry* registered = OVObjectIndex::instance()->findByName("OVCalendarEntry");
    // A null source asks for a default object instead of a copy.
    ASSERT_EQ(registered->getCreateFunction()(&created, nullptr), OVErrC_ok);
    // Takes ownership before the cast is checked, so a failing assert does not leak the object.
    std::unique_ptr<OVObject> owner(created);
    const auto* entry = dynamic_cast<const OVCalendarEntry*>(created);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->classId(), registered->id());
    EXPECT_EQ(entry->getId(), -1);
    EXPECT_EQ(entry->getSequence(), -1);
    EXPECT_EQ(entry->getDataType(), -1);
    EXPECT_EQ(entry->getGrouping(), -1);
    // The view type defaults to 3, while the other numbers checked here default to -1.
    EXPECT_EQ(entry->getViewType(), 3);
    EXPECT_EQ(entry->getImage(), "");
    EXPECT_EQ(entry->getSummary(), "");
    EXPECT_EQ(entry->getDetails(), "");
    // A default entry has no real start, so it needs a time before a calendar will keep it.
    EXPECT_TRUE(entry->getTime().getStart().isNull());
    EXPECT_TRUE(entry->getTime().getEnd().isNull());
    EXPECT_FALSE(entry->isHighlighted());
}

TEST(CalendarEntries, CreatorsRefuseToCopyAnotherClass)
{
    OVCalendar calendar;
    OVCalendarEntry entry;
    // Holds the creator as a function pointer, so one loop can run the same checks for both
    // classes.
    struct Case
    {
        OVCreateFunction create;
        const OVObject* source;
        const char* details;
    };
    const Case cases[] = {
        { &OVCalendar::create, &entry, "Dynamic cast to OVCalendar failed." },
        { &OVCalendarEntry::create, &calendar, "Dynamic cast to OVCalendarEntry failed." },
    };
    for (const Case& c : cases) {
        OVObject* out = nullptr;
        const Raised raised = catchRaised([&] { c.create(&out, c.source); });
        // A refused copy must leave the output pointer as it was, null.
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(raised.code, OVErrC_DynamicCast);
        EXPECT_EQ(raised.details, c.details);
    }
}

TEST(CalendarEntries, SortKeepsEqualStartsInTheOrderAdded)
{
    OVCalendar calendar;
    // The starts go in as 10, 9, 10, 8, 10. The three equal ones carry their order of adding in
    // their names, so an unstable sort would show up in the result.
    calendar.addEntry(item("first ten", at(10)));
    calendar.addEntry(item("nine", at(9)));
    calendar.addEntry(item("second ten", at(10)));
    calendar.addEntry(item("eight", at(8)));
    calendar.addEntry(item("third ten", at(10)));
    EXPECT_EQ(calendar.sort(), OVErrC_ok);
    EXPECT_EQ(summaries(calendar),
        (std::vector<std::string> { "eight", "nine", "first ten", "second ten", "third ten" }));
}

TEST(CalendarEntries, CounterMovesOnClearAndOnEverySortThatSorts)
{
    OVCalendar calendar;
    EXPECT_EQ(calendar.getUpdateCount(), 0);
    // A new calendar counts as unsorted even when empty, so its first sort moves the counter to 1.
    // The next finds nothing to do and leaves it.
    calendar.sort();
    EXPECT_EQ(calendar.getUpdateCount(), 1);
    calendar.sort();
    EXPECT_EQ(calendar.getUpdateCount(), 1);

    // Clearing the entries moves the counter itself and leaves the empty list marked as sorted, so
    // the sort that follows adds nothing.
    calendar.clearEntries();
    EXPECT_EQ(calendar.getUpdateCount(), 2);
    calendar.sort();
    EXPECT_EQ(calendar.getUpdateCount(), 2);

    calendar.addEntry(item("a", at(9)));
    // Adding an entry just marks the list unsorted; the counter moves when the sort runs. Code
    // that watches the counter therefore sees additions after sorting.
    EXPECT_EQ(calendar.getUpdateCount(), 2);
    calendar.sort();
    EXPECT_EQ(calendar.getUpdateCount(), 3);

    // Changes to a held entry are not seen.
    calendar.getEntry(0)->setTime(OVDateSlot(at(1), at(2)));
    calendar.sort();
    EXPECT_EQ(calendar.getUpdateCount(), 3);

    calendar.addReporter(new OVCalendarReporter("Spent", "clock.png"));
    calendar.clear(false);
    // Unlike clearEntries, clear sets the counter back to 0 and also removes the reporters.
    EXPECT_EQ(calendar.getUpdateCount(), 0);
    EXPECT_EQ(calendar.getEntryCount(), 0);
    EXPECT_EQ(calendar.getReporterCount(), 0);
    calendar.sort(); // clear leaves the list unsorted
    EXPECT_EQ(calendar.getUpdateCount(), 1);
}

TEST(CalendarEntries, EntriesWithoutARealStartAreDropped)
{
    OVCalendar calendar;
    // Sorting first brings the counter to 1 and marks the list as sorted. Had a rejected entry
    // cleared that mark, the later sort would give 2.
    calendar.sort();
    calendar.addEntry(item("null", OVDate::nullDate()));
    calendar.addEntry(new OVCalendarEntry(-1, -1, -1, -1, "", "infinite", "",
        OVDateSlot(OVDate::infinite(), OVDate::infinite()), "", 3, 0, false));
    EXPECT_EQ(calendar.getEntryCount(), 0);
    calendar.sort(); // the rejected entries left the calendar sorted
    EXPECT_EQ(calendar.getUpdateCount(), 1);
    // An index outside the list gives null rather than failing, for entries and reporters alike.
    EXPECT_EQ(calendar.getEntry(0), nullptr);
    EXPECT_EQ(calendar.getEntry(-1), nullptr);
    EXPECT_EQ(calendar.getReporter(0), nullptr);
}

TEST(CalendarEntries, HighlightFollowsTheIdListIncludingWholeObjectPairs)
{
    OVCalendar calendar;
    calendar.addEntry(item("5/2", at(9), 5, 2));
    calendar.addEntry(item("5/3", at(9), 5, 3));
    calendar.addEntry(item("7/whole", at(9), 7, -1));
    calendar.addEntry(item("8/1", at(9), 8, 1));
    calendar.addEntry(item("9/4", at(9), 9, 4));
    // The entries share one start, so sorting keeps them in the order added and the expected flags
    // below can be read in that order.
    calendar.sort();
    const int count = calendar.getUpdateCount();

    OVIdList ids;
    // An exact pair marks 5/2 but not 5/3, which has the same id and another sequence.
    ids.add(5, 2);
    ids.add(7, 0); // an item standing for the whole object matches any pair of its id
    ids.add(8, -1); // a whole-object pair matches every item of the id
    calendar.setHighlighted(ids);
    std::vector<bool> highlighted;
    for (int i = 0; i < calendar.getEntryCount(); ++i)
        highlighted.push_back(calendar.getEntry(i)->isHighlighted());
    EXPECT_EQ(highlighted, (std::vector<bool> { true, false, true, true, false }));
    // Highlighting does not move the counter, so the counter cannot be used to notice a changed
    // highlight.
    EXPECT_EQ(calendar.getUpdateCount(), count);

    // The new list replaces the earlier one: an empty list removes the marks instead of leaving
    // them.
    calendar.setHighlighted(OVIdList());
    for (int i = 0; i < calendar.getEntryCount(); ++i)
        EXPECT_FALSE(calendar.getEntry(i)->isHighlighted()) << i;
}

TEST(CalendarEntries, CopyHasTheEntriesAndCounterButNoReporters)
{
    OVCalendar source;
    source.addEntry(item("late", at(11)));
    source.addEntry(item("early", at(9)));
    source.sort();
    source.addReporter(new OVCalendarReporter("Spent", "clock.png"));
    {
        // The inner scope destroys the copy before the source is checked again, which shows that
        // the source's entries survive it.
        OVCalendar copy(source);
        EXPECT_EQ(summaries(copy), summaries(source));
        // The counter is copied as it stands, 1 after the source's single sort.
        EXPECT_EQ(copy.getUpdateCount(), 1);
        EXPECT_EQ(copy.getReporterCount(), 0);
        // The entries are cloned, not shared, so each calendar has its own objects.
        EXPECT_NE(copy.getEntry(0), source.getEntry(0));
        copy.sort(); // the copy is not marked sorted
        EXPECT_EQ(copy.getUpdateCount(), 2);
    }
    EXPECT_EQ(summaries(source), (std::vector<std::string> { "early", "late" }));
    EXPECT_EQ(source.getReporterCount(), 1);
}

TEST(CalendarEntries, ReporterBaseReportsNothingAndDumpsTitleAndImage)
{
    OVCalendarReporter reporter("Spent time", "clock.png");
    // The base class has no report of its own and answers null even for a valid slot.
    EXPECT_EQ(reporter.createReport(OVDateSlot(at(0), at(23)), true), nullptr);
    std::ostringstream out;
    reporter.dump(out, 1);
    // Indent level 1 puts four blanks before the class name and one more before each member.
    EXPECT_EQ(out.str(),
        "    OVCalendarReporter\n"
        "     Title: Spent time\n"
        "     Image: clock.png\n");
}

TEST(CalendarEntries, StoredFormWritesEveryEntryMemberInOrderAndReadsBack)
{
    OVCalendar calendar;
    // The texts contain what the stored form has to protect: exclamation marks, which also delimit
    // tags, as well as quotes, a line break and a final backslash.
    calendar.addEntry(new OVCalendarEntry(12, 3, 'A', 7, "appt.png", "Review !x! \"y\"",
        "line one\nline two\\", OVDateSlot(at(9, 30), at(10, 45)), "Team", 1, 4, true));
    auto* plain = new OVCalendarEntry;
    // Without a start the calendar would drop this entry. 8:00 is earlier than the first entry's
    // 9:30, so the stored order differs from the sorted one.
    plain->setTime(OVDateSlot(at(8), at(8)));
    calendar.addEntry(plain);
    // Added to show that reporters are not stored: the calendar read back has none.
    calendar.addReporter(new OVCalendarReporter("Spent", "clock.png"));
    const std::string text = textOf(calendar);

    // The default entry still writes all twelve tags, in the stored order.
    std::istringstream lines(text.substr(text.rfind("{OVCalendarEntry")));
    std::string line;
    std::string tags;
    while (std::getline(lines, line)) {
        // Takes the tag with its closing mark. For a line starting "!gr!" the second mark is at
        // position 3, and three characters from position 1 give "gr!". Lines of braces or class
        // names do not start with the mark and are skipped.
        if (line.size() > 1 && line[0] == '!')
            tags += line.substr(1, line.find('!', 1));
    }
    EXPECT_EQ(tags, "i!q!a!gr!m!s!d!t!g!v!p!h!");

    OVObject* read = nullptr;
    ASSERT_EQ(createFromText(text, &read, 0), OVErrC_ok);
    std::unique_ptr<OVObject> owner(read);
    auto* copy = dynamic_cast<OVCalendar*>(read);
    ASSERT_NE(copy, nullptr);
    // Writing the object that was read must give the same text again, which covers the members not
    // compared one by one below.
    EXPECT_EQ(textOf(*copy), text);
    EXPECT_EQ(copy->getReporterCount(), 0);
    ASSERT_EQ(copy->getEntryCount(), 2);
    const OVCalendarEntry& first = *copy->getEntry(0);
    EXPECT_EQ(first.getId(), 12);
    EXPECT_EQ(first.getSequence(), 3);
    EXPECT_EQ(first.getDataType(), 'A');
    EXPECT_EQ(first.getGrouping(), 7);
    EXPECT_EQ(first.getImage(), "appt.png");
    EXPECT_EQ(first.getSummary(), "Review !x! \"y\"");
    EXPECT_EQ(first.getDetails(), "line one\nline two\\");
    EXPECT_EQ(first.getTime(), OVDateSlot(at(9, 30), at(10, 45)));
    EXPECT_EQ(first.getViewType(), 1);
    EXPECT_TRUE(first.isHighlighted());

    // The entries come back in stored order and unsorted.
    copy->sort();
    // After sorting, the default entry at 8:00 comes first, although it was stored second.
    EXPECT_EQ(copy->getEntry(0)->getSummary(), "");
}

TEST(CalendarEntries, ReadingAnEntryOfAnotherClassFails)
{
    OVObject* read = nullptr;
    // The member tagged Entry holds a calendar where an entry is expected, so the inner object is
    // well formed but of the wrong class.
    const Raised raised = catchRaised(
        [&] { createFromText("{OVCalendar\n@Entry\n{OVCalendar\n}\n}\n", &read, 0); });
    // Frees whatever the failed read may have left; deleting a null pointer does nothing.
    delete read;
    EXPECT_EQ(raised.code, OVErrC_DynamicCast);
    // A result of 0 means that the text starts with this sentence. What follows it is left open
    // and is printed if the check fails.
    EXPECT_EQ(raised.details.rfind("Object read failed.", 0), 0u) << raised.details;
}

TEST(CalendarEntries, ClearWithFlagAlsoDropsRetainedReadEntries)
{
    OVCalendar calendar;
    // The tag "future" is unknown to the class. The read still succeeds, and the entry is retained
    // instead of being dropped.
    ASSERT_EQ(calendar.readFromText("{OVCalendar\n!future!1\n}\n", 0), OVErrC_ok);
    ASSERT_EQ(calendar.readEntryCount(), 1);
    calendar.clear(false);
    // With false the retained entry survives the clear; just the call with true removes it.
    EXPECT_EQ(calendar.readEntryCount(), 1);
    calendar.clear(true);
    EXPECT_EQ(calendar.readEntryCount(), 0);
    EXPECT_GE(calendar.classId(), 0);
}
