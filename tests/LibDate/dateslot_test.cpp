// Tests of date slots: order, overlap, intersect, merge, cut, format and stored form.
#include <gtest/gtest.h>

#include <sstream>

#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "tests/LibDate/datetextfixture.h"

using namespace Omvari;

namespace {
using DateSlotTest = DateTextTest;

// 15 March 2024 at the given hour, universal time.
OVDate at(int hour)
{
    // This constructor counts months and days from 0, so 2 and 14 mean 15 March.
    return OVDate(2024, 2, 14, hour, 0, 0, 0, 0);
}
OVDateSlot slot(int from, int to)
{
    return OVDateSlot(at(from), at(to));
}
// An empty slot still has a position. The tests compare it, so they also pin down where an
// operation leaves its empty results.
OVDateSlot empty(int hour)
{
    return slot(hour, hour);
}
} // namespace

TEST_F(DateSlotTest, OrderingConstructor)
{
    EXPECT_EQ(OVDateSlot(at(12), at(9), true), slot(9, 12));
    EXPECT_EQ(OVDateSlot(at(12), at(9), false).getStart(), at(12));
    // An infinite start is not swapped with the earlier end, even when ordering is asked for.
    const OVDateSlot open(OVDate::infinite(), at(9), true);
    EXPECT_TRUE(open.getStart().isInfinite());
    EXPECT_TRUE(OVDateSlot().getStart().isNull());
    EXPECT_TRUE(OVDateSlot(OVDate::Beginning).getEnd().isBeginning());
    EXPECT_EQ(slot(9, 17).getDuration(), OVDuration(8 * 3600));
    // An open end makes a slot invalid; the tests below show what each operation then does with
    // it.
    EXPECT_FALSE(OVDateSlot(at(9), OVDate::infinite()).isValid());
}

TEST_F(DateSlotTest, OverlapIntersectContain)
{
    OVDateSlot out;
    // Slots that only touch at 12 do not overlap, yet contains() below accepts the end itself.
    EXPECT_FALSE(slot(9, 12).overlaps(slot(12, 15)));
    EXPECT_FALSE(slot(9, 12).intersect(slot(12, 15), out));
    // A failed intersection still writes its output: an empty slot at the start of the slot it was
    // called on.
    EXPECT_EQ(out, empty(9));
    EXPECT_TRUE(slot(9, 12).intersect(slot(11, 15), out));
    EXPECT_EQ(out, slot(11, 12));
    EXPECT_TRUE(slot(11, 15).intersect(slot(9, 12), out));
    EXPECT_EQ(out, slot(11, 12));
    EXPECT_TRUE(slot(9, 17).intersect(slot(10, 11), out));
    EXPECT_EQ(out, slot(10, 11));

    EXPECT_TRUE(slot(9, 12).contains(at(9)));
    EXPECT_TRUE(slot(9, 12).contains(at(12)));
    EXPECT_FALSE(slot(9, 12).contains(at(13)));
    const OVDateSlot open(at(9), OVDate::infinite());
    EXPECT_FALSE(open.contains(at(10)));
    EXPECT_FALSE(open.overlaps(slot(8, 10)));
    EXPECT_FALSE(open.intersect(slot(8, 10), out));
}

TEST_F(DateSlotTest, Merge)
{
    // On success the first slot takes the union and the second becomes empty at the union's end;
    // slots with a gap between them both stay as they were. Keeping the duration adds the lengths
    // instead: 09-12 and 11-13 are three and two hours, so the result runs five hours from the
    // earlier start, to 14:00, whichever slot comes first.
    const struct
    {
        OVDateSlot first, second;
        bool keepDuration, merged;
        OVDateSlot result, rest;
    } cases[] = {
        { slot(9, 12), slot(12, 15), false, true, slot(9, 15), empty(15) },
        { slot(9, 12), slot(11, 13), false, true, slot(9, 13), empty(13) },
        { slot(9, 12), slot(11, 13), true, true, slot(9, 14), empty(14) },
        { slot(11, 13), slot(9, 12), true, true, slot(9, 14), empty(14) },
        { slot(9, 10), slot(11, 13), false, false, slot(9, 10), slot(11, 13) },
    };
    for (const auto& c : cases) {
        OVDateSlot first = c.first, second = c.second;
        EXPECT_EQ(first.merge(second, c.keepDuration), c.merged);
        EXPECT_EQ(first, c.result) << first.format("%H:%M");
        EXPECT_EQ(second, c.rest) << second.format("%H:%M");
    }
    OVDateSlot open(at(9), OVDate::infinite());
    OVDateSlot other = slot(8, 10);
    // Merging accepts an open slot although overlaps() refuses the same pair: the start moves back
    // to 08:00 and the end stays infinite.
    EXPECT_TRUE(open.merge(other, false));
    EXPECT_EQ(open, OVDateSlot(at(8), OVDate::infinite()));
}

TEST_F(DateSlotTest, Cut)
{
    // Each row cuts 09-17. Only a removal strictly inside fills the last slot: 10-11 leaves 09-10
    // and 11-17. When the removal covers the start, what remains stays in the slot itself, so
    // 08-10 leaves 10-17 there. The removed part is clipped to the slot, and a removal that only
    // touches the end at 17 cuts nothing.
    const struct
    {
        OVDateSlot removal;
        bool cut;
        OVDateSlot kept, removed, after;
    } cases[] = {
        { slot(10, 11), true, slot(9, 10), slot(10, 11), slot(11, 17) },
        { slot(8, 10), true, slot(10, 17), slot(9, 10), empty(17) },
        { slot(8, 18), true, empty(9), slot(9, 17), empty(17) },
        { slot(12, 18), true, slot(9, 12), slot(12, 17), empty(17) },
        { slot(17, 18), false, slot(9, 17), empty(17), empty(17) },
    };
    for (const auto& c : cases) {
        OVDateSlot kept = slot(9, 17), removed, after;
        EXPECT_EQ(kept.cut(c.removal, removed, after), c.cut);
        EXPECT_EQ(kept, c.kept) << kept.format("%H:%M");
        EXPECT_EQ(removed, c.removed) << removed.format("%H:%M");
        EXPECT_EQ(after, c.after) << after.format("%H:%M");
    }
    OVDateSlot open(at(9), OVDate::infinite()), removed, after;
    EXPECT_FALSE(open.cut(slot(10, 11), removed, after));
}

TEST_F(DateSlotTest, FormatAndDaySlot)
{
    EXPECT_EQ(slot(9, 17).format("%H:%M %z"), "09:00 GMT to 17:00 GMT");
    const OVDateSlot day = daySlot(local(2024, 3, 15, 14, 30, 0));
    // The day ends at its last second, not at the next midnight, so its length is one second short
    // of the full day.
    EXPECT_EQ(day, OVDateSlot(local(2024, 3, 15, 0, 0, 0), local(2024, 3, 15, 23, 59, 59)));
    OVDateSlot shown = slot(9, 17);
    // Changing the zone moves only the hours shown, not the instants: 09:00 GMT reads as 10.
    shown.setTimeZone(7200);
    EXPECT_EQ(shown.format("%H"), "10 to 18");
}

// On the days Berlin's clocks change, from any time of the day (in either of the hours autumn
// repeats), the day runs from its own midnight to the last second before the next one: 23 and 25
// hours.
TEST_F(DateSlotTest, ADaysBoundsAreItsOwnOnTheDaysTheClocksChange)
{
    // These are zone codes, not offsets in seconds: 7200 is one hour ahead of universal time and
    // 7201, its daylight saving form, two.
    const int cet = 7200;
    const int cest = 7201;
    struct Case
    {
        const char* name;
        OVDate date;
        OVDate start, end;
        int hours;
    };
    // The clocks change between a day's two bounds, so its start and end need different codes.
    const OVDate springStart = inZone(cet, 2026, 3, 29, 0, 0, 0);
    const OVDate springEnd = inZone(cest, 2026, 3, 29, 23, 59, 59);
    const OVDate autumnStart = inZone(cest, 2026, 10, 25, 0, 0, 0);
    const OVDate autumnEnd = inZone(cet, 2026, 10, 25, 23, 59, 59);
    // The two 02:30 rows differ only in their code and lie an hour apart, yet must give the same
    // day.
    const Case cases[] = {
        { "spring, before the change", inZone(cet, 2026, 3, 29, 0, 30, 0), springStart, springEnd,
            23 },
        { "spring, 22:30 CEST", inZone(cest, 2026, 3, 29, 22, 30, 0), springStart, springEnd, 23 },
        { "autumn, the first 02:30", inZone(cest, 2026, 10, 25, 2, 30, 0), autumnStart, autumnEnd,
            25 },
        { "autumn, the second 02:30", inZone(cet, 2026, 10, 25, 2, 30, 0), autumnStart, autumnEnd,
            25 },
        { "autumn, 22:30 CET", inZone(cet, 2026, 10, 25, 22, 30, 0), autumnStart, autumnEnd, 25 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(startOfDay(c.date), c.start) << c.name;
        EXPECT_EQ(endOfDay(c.date), c.end) << c.name;
        const OVDateSlot day = daySlot(c.date);
        EXPECT_EQ(day, OVDateSlot(c.start, c.end)) << c.name;
        // The bounds are instants, so the lost or repeated hour counts: 23 * 3600 - 1 = 82799
        // seconds in spring, 25 * 3600 - 1 = 89999 in autumn.
        EXPECT_EQ(day.getDuration(), OVDuration(c.hours * 3600 - 1)) << c.name;
    }
}

TEST_F(DateSlotTest, StoredForm)
{
    std::ostringstream out;
    out << slot(9, 17);
    EXPECT_EQ(out.str(), "000009140202024000000=000017140202024000000");

    // The end may be written as a date after "=" or as seconds after "+"; 28800 is the eight hours
    // from 09:00 to 17:00. A negative count runs back from the given date, and the slot still
    // comes out in order.
    const char* equalForms[]
        = { "000009140202024000000=000017140202024000000", "000009140202024000000+28800",
              "000017140202024000000+-28800", "000009140202024000000+ 28800" };
    for (const char* text : equalForms) {
        std::istringstream in(text);
        OVDateSlot read;
        in >> read;
        EXPECT_FALSE(in.fail()) << text;
        EXPECT_EQ(read, slot(9, 17)) << text;
    }

    std::istringstream trailing("000009140202024000000+60;");
    OVDateSlot read;
    trailing >> read;
    // Reading stops right after the number, so whatever follows the slot stays in the stream.
    EXPECT_EQ(trailing.get(), ';');

    for (const char* text :
        { "000009140202024000000", "000009140202024000000;x", "000009140202024000000+x" }) {
        std::istringstream in(text);
        // The slot starts with known hours to show what a failed read changes: the start is
        // already replaced by 09:00 when the separator or the number proves missing, while the end
        // keeps 02:00. A caller must therefore check the stream before using the slot.
        OVDateSlot failed(at(1), at(2));
        in >> failed;
        EXPECT_TRUE(in.fail()) << text;
        EXPECT_EQ(failed.getStart(), at(9)) << text;
        EXPECT_EQ(failed.getEnd(), at(2)) << text;
    }
}
