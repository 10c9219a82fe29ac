// Query fields with date division, row id lists and prompts.
#include "LibDatabase/db/spec/ovqueryfield.h"
#include "LibDatabase/db/spec/ovqueryid.h"
#include "LibDatabase/db/spec/ovqueryprompt.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "tests/LibDatabase/dbtestsupport.h"
#include "tests/LibDate/zonescope.h"

#include <gtest/gtest.h>

using namespace Omvari;
using OvDbTest::readAs;
using OvDbTest::textOf;

namespace {

// Builds a date range field and returns the slots it expands to. An empty result means the range
// or the step gave no column.
std::vector<OVDateSlot> division(
    const std::string& start, const std::string& end, const std::string& step)
{
    const OVQueryField field("%d-%b", "E", "v", "", OVQueryField::DateRange, start, end, step);
    std::vector<OVDateSlot> slots;
    field.expandDateRange(slots);
    return slots;
}

TEST(QueryField, MonthInWeeksGivesFiveInclusiveSlots)
{
    // January has 31 days, so weekly steps start on the 1st, 8th, 15th, 22nd and 29th, which makes
    // five slots.
    const auto slots = division("1-Jan-2024 00:00", "1-Feb-2024 00:00", "1 week");
    ASSERT_EQ(slots.size(), 5u);
    const OVDate first = parseDate("1-Jan-2024 00:00", nullptr, nullptr);
    EXPECT_EQ(slots[0].getStart(), first);
    // Both ends belong to a slot, so it stops one second before the next one starts. The loop
    // below checks that the slots join without gap or overlap.
    EXPECT_EQ(formatDate(slots[0].getEnd(), "%Y-%m-%d %H:%M:%S"), "2024-01-07 23:59:59");
    for (size_t i = 1; i < slots.size(); ++i)
        EXPECT_EQ(slots[i].getStart(), slots[i - 1].getEnd() + OVDuration(1));
    // The last slot reaches past the range end.
    EXPECT_EQ(formatDate(slots[4].getStart(), "%Y-%m-%d"), "2024-01-29");
    EXPECT_EQ(formatDate(slots[4].getEnd(), "%Y-%m-%d"), "2024-02-04");
}

// The columns are stepped through date texts that keep the century and read alike under every
// date format: a range more than ten years ahead is divided as any other.
TEST(QueryField, DivisionsFarAheadAndInEveryDateFormatAdvance)
{
    // The locale is shared by the whole program, so the format found here is kept and put back
    // after the loop, or later tests would run under another one.
    OVLocale& locale = OVLocale::instance();
    const int formatBefore = locale.getDateFormatIndex();
    for (int format = 0; format < 7; ++format) {
        locale.setDateFormat(format);
        // The slots are January and February. The range end is itself a month start, but it opens
        // no third slot.
        const auto slots = division("1-Jan-2050 00:00", "1-Mar-2050 00:00", "1 month");
        ASSERT_EQ(slots.size(), 2u) << format;
        EXPECT_EQ(formatDate(slots[1].getStart(), "%Y-%m-%d %H:%M"), "2050-02-01 00:00") << format;
        // The column keeps the slot's start as text. Reading it back under the same date format
        // must give the same moment, which fails if day and month swap places or the century is
        // lost.
        const OVQueryField column("Feb", "E", "v", "", slots[1]);
        EXPECT_EQ(parseDate(column.getMapValue("Start"), nullptr, nullptr), slots[1].getStart())
            << format;
    }
    locale.setDateFormat(formatBefore);
}

// A query's range and the steps through it are kept texts, read in the machine's zone: the zone
// preference, which says where new dates are made, moves no column.
TEST(QueryField, DivisionsAreTheMachinesUnderEveryZonePreference)
{
    OVLocale& locale = OVLocale::instance();
    for (const char* machine : { "UTC0", tzNewYork }) {
        SCOPED_TRACE(machine);
        // The scope sets the machine's zone for one pass of the loop, so it has to be in place
        // before any date text is read.
        const ZoneScope zone(machine);
        locale.setTimeZone(OVZoneLocal);
        // These slots, made under the local preference, are the yardstick for the other
        // preferences below.
        const auto local = division("1-Mar-2024 00:00", "1-Apr-2024 00:00", "1 week");
        ASSERT_EQ(local.size(), 5u);
        // Month and day both count from zero in this constructor, so 2024, 2, 0 is 1 March 2024.
        EXPECT_EQ(local[0].getStart(), OVDate(2024, 2, 0, 0, 0, 0, 0, OVZoneLocal));
        for (const int preference : { 36000, -57600 }) {
            SCOPED_TRACE(preference);
            locale.setTimeZone(preference);
            // The whole lists are compared, so a shift in any slot, not just in the first, fails
            // the test.
            EXPECT_EQ(division("1-Mar-2024 00:00", "1-Apr-2024 00:00", "1 week"), local);
        }
        // The preference belongs to the shared locale and outlives the zone scope, so it is set
        // back to local on each pass.
        locale.setTimeZone(OVZoneLocal);
    }
}

TEST(QueryField, DivisionsThatCannotAdvanceGiveNoSlot)
{
    // An end before the start, an unreadable start, an empty end and a step of zero each give an
    // empty list. The zero step matters most, since stepping by nothing would never reach the end.
    EXPECT_TRUE(division("1-Feb-2024", "1-Jan-2024", "1 week").empty());
    EXPECT_TRUE(division("not a date", "1-Jan-2024", "1 week").empty());
    EXPECT_TRUE(division("1-Jan-2024", "", "1 week").empty());
    EXPECT_TRUE(division("1-Jan-2024", "1-Feb-2024", "0 days").empty());
    // An unreadable step ends the columns instead of adding a bogus one.
    EXPECT_TRUE(division("1-Jan-2024", "1-Feb-2024", "fortnightly-ish").empty());
}

TEST(QueryField, DivisionColumnCarriesItsSlotAsQualifiers)
{
    const auto slots = division("1-Jan-2024", "1-Feb-2024", "1 week");
    ASSERT_FALSE(slots.empty());
    // This constructor takes a finished slot in place of start, end and step, and adds Start and
    // End to the qualifiers it was given.
    const OVQueryField column("01-Jan", "E", "v", "Format=%H", slots[0]);
    EXPECT_EQ(column.getRangeType(), OVQueryField::DateRange);
    // The column is still of the date range type but has no division of its own, so it is not
    // there to be split again.
    EXPECT_FALSE(column.hasDivision());
    EXPECT_EQ(column.getMapValue("Format"), "%H");
    // The dates are compared after parsing, so the test does not depend on how the qualifier text
    // is written.
    EXPECT_EQ(parseDate(column.getMapValue("Start"), nullptr, nullptr), slots[0].getStart());
    EXPECT_EQ(parseDate(column.getMapValue("End"), nullptr, nullptr), slots[0].getEnd());
}

TEST(QueryField, StoredFormsRoundTrip)
{
    const OVQueryField field("T", "A+B", "v", "Format=%d", 2, "now", "now +1 week", "1 day");
    auto back = readAs<OVQueryField>(textOf(field));
    ASSERT_TRUE(back);
    EXPECT_EQ(textOf(*back), textOf(field));
    EXPECT_EQ(back->getTitle(), "T");
    EXPECT_TRUE(back->hasDivision());
    // Range type, start, end and step are stored as members of their own and do not show up among
    // the qualifiers.
    EXPECT_EQ(back->getQualifierText(), "Format=%d");

    OVQueryId ids;
    ids.addId(4);
    ids.addId(9);
    EXPECT_EQ(textOf(ids), "{OVQueryId\n!i!4\n!i!9\n}\n");
    auto idsBack = readAs<OVQueryId>(textOf(ids));
    ASSERT_TRUE(idsBack);
    EXPECT_EQ(idsBack->getCount(), 2);
    EXPECT_EQ(idsBack->getId(1), 9);
    // An index outside the list, on either side, gives -1 instead of failing.
    EXPECT_EQ(idsBack->getId(-1), -1);
    EXPECT_EQ(idsBack->getId(2), -1);

    const OVQueryPrompt prompt("Year", "2024");
    EXPECT_EQ(textOf(prompt), "{OVQueryPrompt\n!Title!Year\n!Value!2024\n}\n");
    auto promptBack = readAs<OVQueryPrompt>(textOf(prompt));
    ASSERT_TRUE(promptBack);
    EXPECT_EQ(promptBack->getValue(), "2024");
    // A value read from the stored form does not count as supplied, even though getValue returns
    // it.
    EXPECT_FALSE(promptBack->isSupplied());
}

} // namespace
