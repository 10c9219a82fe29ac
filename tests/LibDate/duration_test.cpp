// Tests of OVDuration: normalising, scaling, entered text, display text and stored form.
#include <gtest/gtest.h>

#include <sstream>

#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"

using namespace Omvari;

namespace {
// Compares the parts one at a time, so a wrong carry between days, seconds and microseconds shows
// in which part it ended up.
void expectParts(const OVDuration& d, int days, int seconds, int micro)
{
    EXPECT_EQ(d.getDays(), days);
    EXPECT_EQ(d.getSeconds(), seconds);
    EXPECT_EQ(d.getMicro(), micro);
}

std::string stored(const OVDuration& duration)
{
    std::ostringstream out;
    out << duration;
    return out.str();
}

// Reads one duration and, when asked, hands back what the reader left in the stream, so a test can
// see exactly where reading stopped.
OVDuration readStored(const std::string& text, std::string* rest = nullptr)
{
    std::istringstream in(text);
    // Starts from a value no test expects, so a reader that left the duration untouched on empty
    // or short input would be noticed.
    OVDuration duration(12345);
    in >> duration;
    // The iterator takes characters straight from the stream's buffer, so the rest is found even
    // after the read has set the end or fail state.
    if (rest)
        *rest = std::string(std::istreambuf_iterator<char>(in), {});
    return duration;
}

// Sets the locale's hours per working day for the scope.
struct HoursPerDayScope
{
    // The old value is saved in the initialiser, before the body overwrites it. The locale is the
    // shared instance, so the change reaches the duration reader without being passed to it.
    explicit HoursPerDayScope(double hours)
        : m_saved(OVLocale::instance().getHoursPerDay())
    {
        OVLocale::instance().setHoursPerDay(hours);
    }
    // Runs on an early return from a failed assertion too; otherwise later tests would count a day
    // with this test's hours.
    ~HoursPerDayScope() { OVLocale::instance().setHoursPerDay(m_saved); }
    double m_saved;
};
} // namespace

// The microseconds are carried into the seconds first, then the seconds into the days. For 0, -5,
// 300000 the sum is -4.7 seconds, written -4 and -700000. For 2, 0, -2500000 the first step gives
// -2 seconds and -500000, then one day is borrowed: 1 day, 86398 seconds, with the microseconds
// still negative.
TEST(Duration, SignsAreHarmonised)
{
    const struct
    {
        int days, seconds, micro;
        int outDays, outSeconds, outMicro;
    } cases[] = {
        { 0, 90000, 0, 1, 3600, 0 },
        { 0, -90000, 0, -1, -3600, 0 },
        { 0, 0, 1500000, 0, 1, 500000 },
        { 1, -3600, 0, 0, 82800, 0 },
        { -1, 3600, 0, 0, -82800, 0 },
        { 0, -5, 300000, 0, -4, -700000 },
        { 0, 5, -300000, 0, 4, 700000 },
        { 0, 0, -300000, 0, 0, -300000 }, // no seconds: the micro keep their sign
        // The seconds change sign in the day step; the micro are not revisited.
        { 1, -10, 300000, 0, 86391, -700000 },
        { 2, 0, -2500000, 1, 86398, -500000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.days << " " << c.seconds << " " << c.micro);
        expectParts(OVDuration(c.days, c.seconds, c.micro), c.outDays, c.outSeconds, c.outMicro);
    }
    // Sums and differences are normalised like constructed values: 600000 twice is 1200000, one
    // second and 200000 over.
    expectParts(OVDuration(0, 0, 600000) + OVDuration(0, 0, 600000), 0, 1, 200000);
    expectParts(OVDuration(0, 10, 0) - OVDuration(0, 20, 500000), 0, -10, -500000);
}

TEST(Duration, ComparisonsAndRatios)
{
    // A plain number is taken as seconds, both in the constructor and in a comparison: 90000 is
    // 86400 + 3600, one day and an hour.
    EXPECT_TRUE(OVDuration(90000) == OVDuration(1, 3600, 0));
    EXPECT_TRUE(OVDuration(59) < 60);
    EXPECT_TRUE(OVDuration(0, 60, 1) > 60);
    EXPECT_TRUE(OVDuration(-1) < OVDurationZero);
    EXPECT_TRUE(OVDuration(0, 0, 1) >= OVDurationZero);
    EXPECT_TRUE(OVDuration(3600) == 3600);
    EXPECT_DOUBLE_EQ(OVDuration(43200).toDays(), 0.5);
    EXPECT_DOUBLE_EQ(OVDuration(1, 0, 500000).toDays(), 1.0 + 500000.0 / 86400000000.0);
    EXPECT_DOUBLE_EQ(OVDuration(7200) / OVDuration(3600), 2.0);
    // A zero divisor answers 0 instead of infinity or a value that is not a number.
    EXPECT_EQ(OVDuration(7200) / OVDurationZero, 0.0);
    // 2 x 86400 + 7; the 9 microseconds do not count.
    EXPECT_EQ(OVDuration(2, 7, 9).getTotalSeconds(), 172807);
}

// A fraction of a day is carried into the seconds, so 1 day x 1.5 is 1 day and 43200 seconds.
// Seconds and microseconds get a half added before truncation: 3 microseconds x 0.5 is 1.5, plus
// 0.5 gives 2.
TEST(Duration, Scaling)
{
    const struct
    {
        int days, seconds, micro;
        double factor;
        int outDays, outSeconds, outMicro;
    } cases[] = {
        { 1, 0, 0, 1.5, 1, 43200, 0 },
        { 0, 3, 0, 0.5, 0, 2, 0 }, // 1.5 rounds up
        { 0, -3, 0, 0.5, 0, -1, 0 }, // -1.5 + 0.5 truncates toward zero
        { 0, 0, 3, 0.5, 0, 0, 2 },
        { 2, 100, 0, -1.0, -2, -99, 0 }, // -99.5 truncates toward zero
        { 0, 7200, 0, 0.0, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.days << " " << c.seconds << " x " << c.factor);
        expectParts(
            OVDuration(c.days, c.seconds, c.micro) * c.factor, c.outDays, c.outSeconds, c.outMicro);
    }
}

TEST(Duration, EnteredText)
{
    // A day in entered text is a working day of the locale's length, not 24 hours: 1.5D is 1.5 x 8
    // x 3600 = 43200 seconds, and 3D comes to exactly one calendar day.
    HoursPerDayScope eightHours(8.0);
    const struct
    {
        // Numbers without a unit are taken in the order hours, minutes, seconds, microseconds,
        // days, so 1:2:3:4:5 is 3723 seconds, 4 microseconds and five working days. A lone 2.5 is
        // therefore hours.
        const char* text;
        int days, seconds, micro;
    } cases[] = {
        { "1:30", 0, 5400, 0 }, { "2.5", 0, 9000, 0 }, { "1:30:15.25", 0, 5415, 250000 },
        { "1.5D", 0, 43200, 0 }, { "2h 45m", 0, 9900, 0 }, { "2H45M", 0, 9900, 0 },
        { "90 min", 0, 5400, 0 }, { "3D", 0, 86400, 0 }, { "1d 2h", 0, 36000, 0 },
        { "10s", 0, 10, 0 }, { "1h 1h", 0, 3600, 0 }, // a later value replaces an earlier one
        { "-2h", 0, 7200, 0 }, // signs are ignored
        { "1.5m", 0, 90, 0 }, { "2x", 0, 77, 0 }, // an unknown unit ignores the number
        { "", 0, 77, 0 }, { "abc", 0, 77, 0 },
        { "5u", 0, 77, 0 }, // microseconds alone give the default
        { "1:2:3:4:5", 0, 3600 * 8 * 5 + 3723, 4 },
        { "1 2 3 4 5 6", 0, 3600 * 8 * 5 + 3723, 4 }, // the sixth number is ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OVDuration duration;
        // The second argument is the default in seconds, taken when no usable length is found. The
        // call answers true even then, so its result does not tell whether the text was
        // understood; isEnteredText does that.
        EXPECT_TRUE(duration.setText(c.text, 77));
        EXPECT_EQ(duration, OVDuration(c.days, c.seconds, c.micro));
    }
    EXPECT_EQ(OVDuration::fromText("90 min").toText(false), "01:30");
    EXPECT_EQ(OVDuration::fromText("nothing"), OVDurationZero);
}

TEST(Duration, EnteredTextBoundsLongRuns)
{
    // A run beyond 511 characters is cut, and huge values saturate instead of overflowing.
    const std::string huge(5000, '9');
    // Only a positive day count is asked for: an overflow could wrap to a negative value, while
    // the exact limit is left open.
    OVDuration duration;
    EXPECT_TRUE(duration.setText(huge + "h " + std::string(3000, 'x'), 0));
    EXPECT_GT(duration.getDays(), 0);
    EXPECT_TRUE(duration.setText(huge + "d", 0));
    EXPECT_GT(duration.getDays(), 0);
}

// Days are shown as 24 hours each, whatever the working day: 2 days and 10800 seconds give 51:00.
// Seconds appear when asked for or when seconds or microseconds are not zero, and each part
// carries its own sign, hence -1:-30.
TEST(Duration, DisplayText)
{
    const struct
    {
        OVDuration duration;
        bool withSeconds;
        const char* text;
    } cases[] = {
        { OVDuration(5400), false, "01:30" },
        { OVDuration(5405), false, "01:30:05" },
        { OVDuration(5400), true, "01:30:00" },
        { OVDuration(0, 5400, 250), false, "01:30:00.000250" },
        { OVDuration(2, 10800, 0), false, "51:00" },
        { OVDuration(-5400), false, "-1:-30" },
        { OVDuration(400, 0, 0), false, "9600:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.duration.toText(c.withSeconds), c.text);
}

// Eight places of days, eight of seconds, microseconds in at least six places only when not zero,
// then @ as the end mark. A minus sign uses up one of the places, as in -0000001, but -250000
// needs a seventh.
TEST(Duration, StoredForm)
{
    const struct
    {
        OVDuration duration;
        const char* text;
    } cases[] = {
        { OVDuration(1, 9000, 0), "0000000100009000@" },
        { OVDuration(1, 9000, 250000), "0000000100009000250000@" },
        { OVDuration(-1, 0, 0), "-000000100000000@" },
        { OVDuration(0, 0, -250000), "0000000000000000-250000@" },
        { OVDuration(0, -5, -1), "00000000-0000005-00001@" },
        { OVDuration(0), "0000000000000000@" },
        // The day step leaves these signs mixed; they are kept as written.
        { OVDuration(1, -10, 300000), "0000000000086391-700000@" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stored(c.duration), c.text);
        // Negative microseconds read back as written, too.
        EXPECT_EQ(readStored(c.text), c.duration) << c.text;
    }
    std::string rest;
    // The end mark is consumed with the value; any other character that stops the reading, such as
    // the = below, stays in the stream. Fields cut short keep the digits they have, and absent
    // ones are zero.
    expectParts(readStored("0000000100009000@rest", &rest), 1, 9000, 0);
    EXPECT_EQ(rest, "rest");
    expectParts(readStored("00000001000090=x", &rest), 1, 90, 0);
    EXPECT_EQ(rest, "=x");
    expectParts(readStored("", &rest), 0, 0, 0);
    expectParts(readStored("0000000200", &rest), 2, 0, 0);
    // Field widths bound the reading, however long the digits run: 11111111 days, 11111111
    // seconds, 111111 microseconds. The seconds hold 128 whole days with 51911 left, which makes
    // 11111239 days.
    expectParts(readStored(std::string(100000, '1')), 11111239, 51911, 111111);
}

TEST(Duration, OnlyAWholeLengthIsEnteredText)
{
    for (const char* text : { "", "  ", "1:30", "2.5", "1:30:15.25", "1.5D", "2h 45m", "2H45M",
             "90 min", "3 days", "1 hour 30 minutes", "10 secs", "1d 2h" }) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(OVDuration::isEnteredText(text));
    }
    // Stricter than setText, which accepts several of these: it reads -2h as two hours and gives
    // the default for abc or 2x.
    for (const char* text : { "abc", "5 mangos", "2!h", "1,5", "-2h", "+3h", "1.2.3", "2h abc",
             "2x", "h2", "3 hours!", "1/2", "#4", "\xef\xbc\x95h" /* a fullwidth digit */ }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(OVDuration::isEnteredText(text));
    }
    // Minutes and seconds written as a clock time are below 60: "1:75" would
    // be carried into 02:15.  Hours have no bound.
    struct ClockCase
    {
        const char* text;
        const char* reason; // empty: a length
    };
    for (const ClockCase& c : std::initializer_list<ClockCase> {
             { "1:75", "the minutes must be below 60" }, { "1:60", "the minutes must be below 60" },
             { "0:99:00", "the minutes must be below 60" },
             { "1:30:99", "the seconds must be below 60" },
             { "1:30:60.5", "the seconds must be below 60" }, { "1:59", "" }, { "100:00", "" },
             { "1:59:59.9", "" }, { "90 min", "" }, { "75 secs", "" } }) {
        SCOPED_TRACE(c.text);
        std::string reason;
        // The answer and the reason must agree: an accepted text leaves the reason empty, a
        // refused clock time names the part that is out of range. Only clock parts are bounded, so
        // 90 min and 75 secs pass.
        EXPECT_EQ(OVDuration::isEnteredText(c.text, &reason), *c.reason == 0);
        EXPECT_EQ(reason, c.reason);
    }
    // Every byte that is no part of a length's writing, anywhere in one, makes
    // the text none.
    for (int byte = 1; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        // Spelt out as ASCII ranges instead of asking the C library, so the process locale cannot
        // change which bytes are tested. Newline and the bytes above 127 are among those refused.
        const bool writesLengths = (c >= '0' && c <= '9') || c == '.' || c == ':' || c == ' '
            || c == '\t' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (writesLengths)
            continue;
        // Puts the byte before, inside and after a valid length, since a reader that skips leading
        // characters or stops early would miss one of these places.
        for (const std::string& text :
            { std::string(1, c) + "2h", "2" + std::string(1, c) + "h", "2h" + std::string(1, c) }) {
            SCOPED_TRACE(byte);
            EXPECT_FALSE(OVDuration::isEnteredText(text));
        }
    }
}
