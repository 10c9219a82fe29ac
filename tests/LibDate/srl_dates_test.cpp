// Tests of the member serialisers over the date value types: stored forms, defaults and pairs.
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovprogress.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibObject/container/ovcalcpair.h"
#include "LibObject/object/ovobject.h"
#include "LibObject/object/ovsrl.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

using namespace Omvari;

namespace {

// An owner of date members; the helpers need no registered class, so its
// lines are written and read through serialise directly.
class DateHolder : public OVObject
{
public:
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override
    {
        OVSrlValue<OVDate> date(&m_date, OVDate());
        OV_CHECK(serialiseValue(in, out, prefix, "d", date));
        OVSrlValue<OVDuration> duration(&m_duration);
        OV_CHECK(serialiseValue(in, out, prefix, "du", duration));
        OVSrlValue<OVDateSlot> slot(&m_slot);
        OV_CHECK(serialiseValue(in, out, prefix, "sl", slot));
        OVSrlValue<OVProgress> progress(&m_progress);
        OV_CHECK(serialiseValue(in, out, prefix, "pg", progress));
        OVSrlValueArray<OVDateSetEntry> entries(&m_entries);
        OV_CHECK(serialiseValue(in, out, prefix, "s", entries));
        OV_CHECK(m_due.serialise(*this, in, out, prefix, "du2"));
        return OVObject::serialise(in, out, "OVObject", flags);
    }

    std::string lines()
    {
        std::ostringstream out;
        EXPECT_EQ(serialise(nullptr, &out, "", 0), OVErrC_ok);
        return out.str();
    }

    void read(const std::string& lines)
    {
        std::istringstream in(lines + "}\n");
        ASSERT_EQ(readEntries(in), OVErrC_ok);
        ASSERT_EQ(serialise(&in, nullptr, "", 0), OVErrC_ok);
    }

    OVDate m_date;
    OVDuration m_duration;
    OVDateSlot m_slot;
    OVProgress m_progress;
    OVPtrArray<OVDateSetEntry> m_entries { true };
    OVCalcPair<OVDate> m_due;
};

} // namespace

TEST(DateSerialisers, DateValuesRoundTripInTheirStoredForms)
{
    DateHolder holder;
    const OVDate start(2024, 3, 1, 9, 30, 0, 0, 0);
    const OVDate end(2024, 3, 1, 17, 0, 0, 250, 0);
    holder.m_date = start;
    holder.m_duration = OVDuration(1, 3600, 5);
    holder.m_slot = OVDateSlot(start, end);
    holder.m_progress.setDuration(OVDuration(0, 7200, 0));
    holder.m_progress.setCompletion(50);
    holder.m_entries.add(new OVDateSetEntry(OVDateSlot(start, end), 7));
    holder.m_due.orig = end;
    holder.m_due.calc = start;

    const std::string lines = holder.lines();
    std::ostringstream expectedDate;
    expectedDate << "!d!" << start << "\n";
    EXPECT_EQ(lines.substr(0, expectedDate.str().size()), expectedDate.str());
    EXPECT_NE(lines.find("!du!0000000100003600000005@\n"), std::string::npos);

    DateHolder back;
    back.read(lines);
    EXPECT_EQ(back.m_date, start);
    EXPECT_EQ(back.m_duration, holder.m_duration);
    EXPECT_TRUE(back.m_slot == holder.m_slot);
    EXPECT_TRUE(back.m_progress == holder.m_progress);
    ASSERT_EQ(back.m_entries.count(), 1);
    EXPECT_EQ(back.m_entries[0]->getId(), 7);
    EXPECT_EQ(back.m_due.orig, end);
    EXPECT_EQ(back.m_due.calc, end); // reading sets the calculated date from the stored one
    EXPECT_EQ(back.lines(), lines);
    EXPECT_EQ(back.readEntryCount(), 0);
}

// The value read from text directly and the one read through the stream
// operator, each into a copy of start; the two must print alike.
template <class T> std::pair<T, T> readBothWays(const std::string& text, const T& start)
{
    std::pair<T, T> read(start, start);
    if constexpr (std::is_same_v<T, OVDateSetEntry>) {
        // A date set reads its slots one by one, as a stored value does, but a slot has no
        // equality for a stored value's default: the direct form, else the stream.
        if (!parseSrlText(text, read.first)) {
            std::istringstream fallback(text);
            fallback >> read.first;
        }
    } else {
        OVSrlValue<T> direct(&read.first);
        EXPECT_EQ(direct.readText(text), OVErrC_ok);
    }
    std::istringstream in(text);
    in >> read.second;
    std::ostringstream a;
    std::ostringstream b;
    a << read.first;
    b << read.second;
    EXPECT_EQ(a.str(), b.str());
    return read;
}

// Dates read and written without a stream give what the stream operators give.
TEST(DateSerialisers, DirectDateConversionsAgreeWithTheStream)
{
    const char* texts[] = { "000010140202024007200", "123456000011140202024007200",
        "000000000009999000000", "000000000009998000000", "-00001-0001-0001-0001-0001-0001-03600",
        "999999999999999999999999999", "1709294400", "170929440012", "0000101402020240072001234",
        "00001014020202400720", "000010140202024007200x", " 000010140202024007200", "\"today\"", "",
        "12-34", "--------------------------------------------------------------------" };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        OVDate direct = readBothWays(text, OVDate(2020, 1, 1, 0, 0, 0, 0, 0)).first;
        std::string appended;
        ASSERT_EQ(OVSrlValue<OVDate>(&direct).appendText(appended, 0), OVErrC_ok);
        std::ostringstream printed;
        printed << direct;
        EXPECT_EQ(appended, printed.str());
    }
}

// Slots, date set slots and progress values read without a stream give
// what the stream gives, for the stored forms and for any other text.
TEST(DateSerialisers, DirectSlotAndProgressReadsAgreeWithTheStream)
{
    const std::string date = "000010140202024007200";
    const std::string later = "000030170202024007200";
    const std::string slots[] = { date + "=" + later, later + "=" + date,
        "000000000009999000000=000000000009999000000", date + "+3600", date + "=", "=" + date,
        date + "=" + later + "x", date + " =" + later, date + "==" + later, date + "=1709294400",
        "1709294400=" + later, date + "=" + std::string(70, '1'), date, "", "=", "x=y" };
    for (const std::string& text : slots) {
        SCOPED_TRACE(text);
        readBothWays(
            text, OVDateSlot(OVDate(2020, 1, 1, 0, 0, 0, 0, 0), OVDate(2020, 1, 2, 0, 0, 0, 0, 0)));
    }

    // A date set's slots add their id: "start=end=id".
    const std::string entries[] = { date + "=" + later + "=7", date + "=" + later + "=-3",
        date + "+3600=5", date + "=" + later, date + "=" + later + "=", date + "=" + later + "=x",
        date + "=" + later + "=7x", date + "=" + later + "= 7", "=" + later + "=7",
        date + "=" + later + "=7=8", date + "=" + later + "=99999999999", "", "=", "==" };
    for (const std::string& text : entries) {
        SCOPED_TRACE(text);
        const auto [direct, streamed] = readBothWays(text,
            OVDateSetEntry(
                OVDateSlot(OVDate(2020, 1, 1, 0, 0, 0, 0, 0), OVDate(2020, 1, 2, 0, 0, 0, 0, 0)),
                4));
        EXPECT_EQ(direct.getId(), streamed.getId());
    }

    const std::string progress[]
        = { "0000000000003600@0.000000000000@", "0000000100003600@37.500000000000@",
              "00000000000036001234@12.5@", "0000000000003600-123456@-5@", "-0000001-0003600@100@",
              "0000000000003600@@", "@@", "0000000000003600@0.5", "0000000000003600@0.5@x",
              "0000000000003600@0x5@", "0000000000003600@" + std::string(70, '9') + "@",
              std::string(70, '1') + "@1@", "00000000000036@5@", "1.5@5@", "", "@" };
    for (const std::string& text : progress) {
        SCOPED_TRACE(text);
        OVProgress start;
        start.setDuration(OVDuration(0, 60, 0));
        start.setCompletion(40);
        const auto [direct, streamed] = readBothWays(text, start);
        EXPECT_EQ(direct.getDuration(), streamed.getDuration());
        EXPECT_EQ(direct.getCompletion(), streamed.getCompletion());
        EXPECT_EQ(direct.getRemaining(), streamed.getRemaining());
    }
}

TEST(DateSerialisers, NullDateIsTheDefaultAndIsRestoredWhenAbsent)
{
    DateHolder holder;
    EXPECT_EQ(holder.lines().find("!d!"), std::string::npos);
    holder.m_date = OVDate(2020, 1, 2, 3, 4, 5, 0, 0);
    holder.read("");
    EXPECT_EQ(holder.m_date, OVDate());
}
