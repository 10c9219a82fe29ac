// Tests of the one reader of typed numbers, and of a duration's hours read through it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <regex>
#include <string>

#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtypednumber.h"
#include "tests/common/thoroughness.h"
#include "tests/common/typednumbercases.h"

using namespace Omvari;

namespace {

long long durationSeconds(const OVDuration& d)
{
    return static_cast<long long>(d.getDays()) * 86400 + d.getSeconds();
}

} // namespace

TEST(TypedNumber, EachTextReadsAsItsLocaleWritesItOrIsRefusedWithHowToWriteIt)
{
    for (const char* locale : OvTest::typedNumberLocales) {
        OvTest::TypedNumberLocale scope(locale);
        for (const char* text : OvTest::typedNumberTexts) {
            const auto expected = OvTest::typedNumberExpected(locale, text);
            double value = -7;
            std::string why;
            const bool read = OVLocale::instance().readTypedNumber(text, value, &why);
            EXPECT_EQ(read, expected.has_value()) << locale << " " << text << " " << value;
            if (expected && read) {
                EXPECT_EQ(value, *expected) << locale << " " << text;
            }
            if (!expected) {
                EXPECT_EQ(value, -7) << locale << " " << text;
                EXPECT_NE(why.find("decimal point"), std::string::npos) << locale << " " << why;
            }
        }
    }
}

// A duration's hours are a typed number too; a blank parts a duration's numbers ("1 30"), so a
// blank before three digits is refused rather than taken as hours and minutes.
TEST(TypedNumber, ADurationInHoursReadsItsNumberAsTheLocaleWritesIt)
{
    for (const char* locale : OvTest::typedNumberLocales) {
        OvTest::TypedNumberLocale scope(locale);
        for (const std::string text : OvTest::typedNumberTexts) {
            auto expected = OvTest::typedNumberExpected(locale, text);
            if (text.find(' ') != std::string::npos)
                expected.reset();
            OVDuration read(5, 0, 0);
            std::string why;
            const bool ok = OVDuration::readTyped(text, read, &why);
            EXPECT_EQ(ok, expected.has_value()) << locale << " " << text;
            if (ok && expected) {
                EXPECT_EQ(durationSeconds(read), std::llround(*expected * 3600)) << locale << text;
            }
            if (!ok) {
                EXPECT_EQ(durationSeconds(read), 5 * 86400) << locale << " " << text;
                EXPECT_FALSE(why.empty()) << locale << " " << text;
            }
        }
    }
    // A kept text keeps the C form under every locale.
    OvTest::TypedNumberLocale german("de_DE");
    EXPECT_EQ(durationSeconds(OVDuration::fromText("1.500h")), 5400);
}

// Over texts of digits and separators: the reader takes exactly the texts a locale writes (its
// groups of three, its decimal point) and the C form where it cannot be a grouping, and reads
// each as that number; every number the locale writes reads back as itself.
TEST(TypedNumber, ReadsOnlyWhatTheLocaleOrTheUnambiguousCFormWrites)
{
    const std::string alphabet[]
        = { "0", "1", "5", "9", ".", ",", " ", "\xC2\xA0", "\xE2\x80\xAF", "-" };
    std::mt19937 random(138);
    const int rounds = 4000 * OvTest::thoroughness();
    for (const char* locale : OvTest::typedNumberLocales) {
        OvTest::TypedNumberLocale scope(locale);
        const std::string decimal = OVLocale::instance().getDecimal();
        const std::string group = OVLocale::instance().getGroupSep();
        const bool spaceGroups = group == "\xC2\xA0" || group == "\xE2\x80\xAF";
        const std::string g = spaceGroups ? "(?: |\xC2\xA0|\xE2\x80\xAF)" : "\\" + group;
        const std::regex localeForm(
            "[+-]?(?:[1-9][0-9]{0,2}(?:" + g + "[0-9]{3})+|[0-9]*)(?:\\" + decimal + "[0-9]*)?");
        const std::regex cForm("[+-]?[0-9]*(?:\\.[0-9]*)?");
        const std::regex dotGrouping("[+-]?[1-9][0-9]{0,2}\\.[0-9]{3}");
        const std::regex hasDigit(".*[0-9].*");
        for (int i = 0; i < rounds; ++i) {
            std::string text;
            const int length = 1 + static_cast<int>(random() % 8);
            for (int k = 0; k < length; ++k)
                text += alphabet[random() % std::size(alphabet)];
            // Blanks around a number are no part of it.
            const std::size_t first = text.find_first_not_of(' ');
            const std::string core = first == std::string::npos
                ? std::string()
                : text.substr(first, text.find_last_not_of(' ') - first + 1);
            const bool inLocale = std::regex_match(core, localeForm);
            const bool inC = decimal != "." && std::regex_match(core, cForm)
                && !std::regex_match(core, dotGrouping);
            const bool expectRead = std::regex_match(core, hasDigit) && (inLocale || inC);
            double value = 0;
            const bool read = OVLocale::instance().readTypedNumber(text, value);
            EXPECT_EQ(read, expectRead) << locale << " [" << text << "]";
            if (!read || !expectRead)
                continue;
            std::string plain = core;
            if (inLocale) {
                plain = std::regex_replace(plain, std::regex(g), "");
                plain = std::regex_replace(plain, std::regex("\\" + decimal), ".");
            }
            EXPECT_EQ(value, std::strtod(plain.c_str(), nullptr)) << locale << " [" << text << "]";
        }
        for (int i = 0; i < 200; ++i) {
            const double number = static_cast<double>(random() % 100000000) / 100.0;
            double back = -1;
            const std::string shown = OVLocale::instance().formatNumber(number, "%.2f");
            EXPECT_TRUE(OVLocale::instance().readTypedNumber(shown, back)) << locale << shown;
            EXPECT_EQ(back, number) << locale << " " << shown;
        }
    }
}
