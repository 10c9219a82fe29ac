// Tests of the member serialisers: defaults, value forms, lists, member objects, maps and pairs.
#include "testobjects.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>
#include <vector>

using namespace Omvari;
using namespace OvTest;

namespace {

// The entry lines of an object's block, without its class and close lines.
std::string bodyOf(const OVObject& object)
{
    // Cuts off the first line and the last two characters, "}" and its line feed. For
    // "{Sample\n!x!4\n}\n" the body starts at 8 and has 15 - 8 - 2 = 5 characters, "!x!4\n".
    const std::string text = textOf(object);
    const size_t first = text.find('\n') + 1;
    return text.substr(first, text.size() - first - 2);
}

// The body of a fresh Sample, written before each test's own lines.
const std::string kFreshSample = "!pl!0\n!re!0\n!fl!0\n!le!O\n!lb!\n@in\n{DayTypeEntry\n"
                                 "!start!0\n!end!0\n!timeType!0\n!comment!\n}\n!pr!0\n";

// The close line is appended directly, so a body that is not empty must end with a line feed.
std::unique_ptr<Sample> sampleFrom(const std::string& body)
{
    return readAs<Sample>("{Sample\n" + body + "}\n");
}

// Gives the written form of a number by sending it through a whole Sample and cutting out what
// stands between "!re!" and the line end: "!re!0.5\n" gives "0.5".
std::string doubleText(double value)
{
    Sample sample;
    sample.m_real = value;
    const std::string body = bodyOf(sample);
    const size_t start = body.find("!re!") + 4;
    return body.substr(start, body.find('\n', start) - start);
}

} // namespace

TEST(MemberSerialisers, FreshObjectWritesOnlyMembersWithoutDefaults)
{
    // The member with a declared default, the text that counts empty as default and the empty
    // lists leave no line. Members without a default are written even when they are zero or empty.
    EXPECT_EQ(bodyOf(Sample()), kFreshSample);
}

TEST(MemberSerialisers, DeclaredDefaultIsNotWrittenAndIsRestoredWhenAbsent)
{
    Sample sample;
    sample.m_withDefault = 5;
    // The default is -2, so 5 has to be written.
    EXPECT_EQ(bodyOf(sample), "!wd!5\n" + kFreshSample);
    EXPECT_EQ(sampleFrom("!wd!5\n")->m_withDefault, 5);

    Sample target;
    target.m_withDefault = 9;
    target.m_plain = 4;
    ASSERT_EQ(target.readFromText("{Sample\n}\n", 0), OVErrC_ok);
    EXPECT_EQ(target.m_withDefault, -2); // default restored
    EXPECT_EQ(target.m_plain, 4); // no default: unchanged
}

TEST(MemberSerialisers, DefaultIsWrittenWhenALeftoverCarriesTheSameTag)
{
    // Otherwise the leftover 7 would become the member's value on the next read.
    auto sample = sampleFrom("!wd!-2\n!wd!7\n");
    EXPECT_EQ(sample->m_withDefault, -2);
    const std::string body = bodyOf(*sample);
    // The value equals its default and would normally be left out. It is written ahead of the
    // leftover, so the next read takes -2 and leaves 7 over again.
    EXPECT_EQ(body, "!wd!-2\n" + kFreshSample + "!wd!7\n");
    EXPECT_EQ(sampleFrom(body)->m_withDefault, -2);
}

TEST(MemberSerialisers, AbsentTagReportsEndOfFileAsSuccess)
{
    Sample sample;
    sample.m_plain = 4;
    // A stream is passed only to select reading. The sample holds no entries, so the tag cannot be
    // found and the value stays as it was.
    std::istringstream in;
    OVSrlValue<int> plain(&sample.m_plain);
    const int status = sample.serialiseValue(&in, nullptr, "", "pl", plain);
    EXPECT_EQ(status, OVErrC_okEndOfFile);
    EXPECT_FALSE(isError(status));
    EXPECT_EQ(sample.m_plain, 4);
}

TEST(MemberSerialisers, TextMembersFollowTheirEmptyIsDefaultFlag)
{
    Sample sample;
    sample.m_text = "was";
    ASSERT_EQ(sample.readFromText("{Sample\n!lb!kept\n}\n", 0), OVErrC_ok);
    // For this member an absent line stands for the empty text, so the old "was" must not survive
    // the read.
    EXPECT_EQ(sample.m_text, "");
    EXPECT_EQ(sample.m_label, "kept");
    EXPECT_EQ(bodyOf(sample).find("!tx!"), std::string::npos);
    sample.m_text = "a\nb";
    EXPECT_NE(bodyOf(sample).find("!tx!a\\nb\n"), std::string::npos);
}

TEST(MemberSerialisers, ValueFormsOfNumbersBooleansAndCharacters)
{
    // Each text has just enough digits to read back as the same double, as 0.1 and 1.0 / 3 show.
    // 25e6 is written as "2.5e+07", which is shorter than "25000000", while 123456789 is shorter
    // without an exponent.
    const std::pair<double, const char*> doubles[] = {
        { 25e6, "2.5e+07" },
        { 0.5, "0.5" },
        { 0.1, "0.1" },
        { -1234.5, "-1234.5" },
        { 1e-7, "1e-07" },
        { 123456789.0, "123456789" },
        { 1.0 / 3, "0.3333333333333333" },
        { 100, "100" },
    };
    for (const auto& [value, text] : doubles) {
        EXPECT_EQ(doubleText(value), text);
        EXPECT_EQ(sampleFrom(std::string("!re!") + text + "\n")->m_real, value) << text;
    }
    double fixed = 3.14159;
    // A precision of 2 fixes the number of decimals, so 3.14159 becomes "3.14" and the rest is
    // lost.
    OVSrlValue<double> twoDecimals(&fixed, 0.0, 2);
    std::ostringstream out;
    twoDecimals.writeValue(out, 0);
    EXPECT_EQ(out.str(), "3.14");

    Sample sample;
    sample.m_flag = true;
    sample.m_letter = 'T';
    const std::string body = bodyOf(sample);
    EXPECT_NE(body.find("!fl!1\n"), std::string::npos);
    EXPECT_NE(body.find("!le!T\n"), std::string::npos);
    auto back = sampleFrom("!fl!1\n!le!T\n!pl!junk\n");
    EXPECT_TRUE(back->m_flag);
    EXPECT_EQ(back->m_letter, 'T');
    EXPECT_EQ(back->m_plain, 0); // what the failed extraction left
}

// The direct conversions must read and write exactly what the stream does,
// for the writer's own forms and for every odd text alike.
template <class T> void expectSameAsStream(const std::vector<std::string>& texts, const T& start)
{
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // Both readers begin with the same start value, so a text that sets nothing in one of them
        // and zero in the other shows up as a difference.
        T direct = start;
        OVSrlValue<T> directSrl(&direct);
        ASSERT_EQ(directSrl.readText(text), OVErrC_ok);
        T streamed = start;
        OVSrlValue<T> streamSrl(&streamed);
        std::istringstream in(text);
        // The classic locale keeps the decimal point a "." whatever the global locale is.
        in.imbue(std::locale::classic());
        ASSERT_EQ(streamSrl.readValue(in), OVErrC_ok);
        // A NaN is not equal to itself, so for "nan" this would fail even if both readers produced
        // one.
        EXPECT_EQ(direct, streamed);

        for (const int precision : { -1, 2 }) {
            std::string appended;
            OVSrlValue<T> writer(&direct, start, precision);
            ASSERT_EQ(writer.appendText(appended, 0), OVErrC_ok);
            std::ostringstream written;
            written.imbue(std::locale::classic());
            ASSERT_EQ(writer.writeValue(written, 0), OVErrC_ok);
            EXPECT_EQ(appended, written.str());
        }
    }
}

TEST(MemberSerialisers, DirectConversionsAgreeWithTheStream)
{
    // Shared by all four types: empty and blank texts, leading blanks and signs, a lone sign,
    // digits with something behind them and a hexadecimal form.
    const std::vector<std::string> odd = { "", " ", "x", " 7", "+3", "-", "12abc", "\t5", "0x1A" };
    std::vector<std::string> ints
        = { "0", "12", "-5", "2147483647", "-2147483648", "2147483648", "99999999999", "007" };
    ints.insert(ints.end(), odd.begin(), odd.end());
    // The numbers around 2147483647 and -2147483648 test both ends of a 32-bit int and one step
    // past the upper one. The start value 42 differs from 0, so an untouched variable can be told
    // from a zeroed one.
    expectSameAsStream<int>(ints, 42);

    std::vector<std::string> bools = { "0", "1", "2", "-1", "01", "true" };
    bools.insert(bools.end(), odd.begin(), odd.end());
    expectSameAsStream<bool>(bools, true);

    std::vector<std::string> chars = { "N", "D", "ab", "\n", "!" };
    chars.insert(chars.end(), odd.begin(), odd.end());
    expectSameAsStream<char>(chars, 'Q');

    // Includes values too large and too small for a double, the largest finite one and the
    // smallest above zero, and texts where the number ends early, such as "1.5.2".
    std::vector<std::string> doubles = { "0", "1.5", "-0", "-0.25", "1e5", "1E-7", ".5", "-.5",
        "5e", "inf", "-inf", "nan", "1e400", "-1e-400", "0.1", "12.50", "1.7976931348623157e308",
        "4.9406564584124654e-324", "1.", "1.5.2" };
    doubles.insert(doubles.end(), odd.begin(), odd.end());
    expectSameAsStream<double>(doubles, 3.25);
}

TEST(MemberSerialisers, ValueListsWriteOneLinePerElementAndAreEmptiedBeforeReading)
{
    Sample sample;
    // The repeated 3 shows that order and duplicates are kept.
    sample.m_numbers = { 3, 1, 3 };
    sample.m_bits = { true, false };
    sample.m_values.add(new int(8));
    const std::string body = bodyOf(sample);
    EXPECT_NE(body.find("!nu!3\n!nu!1\n!nu!3\n!bi!1\n!bi!0\n"), std::string::npos);
    EXPECT_NE(body.find("!va!8\n"), std::string::npos);

    auto back = sampleFrom(body);
    EXPECT_EQ(back->m_numbers, (std::vector<int> { 3, 1, 3 }));
    EXPECT_EQ(back->m_bits, (std::vector<bool> { true, false }));
    ASSERT_EQ(back->m_values.count(), 1);
    EXPECT_EQ(*back->m_values[0], 8);

    // A list has no line to say that it is empty, so absence must mean empty. Keeping the old
    // elements would bring removed ones back.
    ASSERT_EQ(back->readFromText("{Sample\n}\n", 0), OVErrC_ok);
    EXPECT_TRUE(back->m_numbers.empty());
    EXPECT_EQ(back->m_values.count(), 0);
}

TEST(MemberSerialisers, TextListsTakeEveryEntryOfTheirTag)
{
    Sample sample;
    sample.m_notes.add(new std::string("")).add(new std::string("n"));
    sample.m_words = { "w1", "" };
    const std::string body = bodyOf(sample);
    EXPECT_NE(body.find("!no!\n!no!n\n!wo!w1\n!wo!\n"), std::string::npos);

    auto back = sampleFrom("!wo!a\n@wo\n{DayTypeEntry\n}\n!no!x\n");
    // A member block with the list's tag is taken as well, as the raw text of its block, so no
    // entry is left over.
    EXPECT_EQ(back->m_words, (std::vector<std::string> { "a", "{DayTypeEntry\n}\n" }));
    ASSERT_EQ(back->m_notes.count(), 1);
    EXPECT_EQ(*back->m_notes[0], "x");
    EXPECT_EQ(back->readEntryCount(), 0);
}

TEST(MemberSerialisers, ObjectArrayReadsEachBlockIntoANewObjectInOrder)
{
    Sample sample;
    for (int start : { 10, 20 }) {
        auto* entry = new DayTypeEntry;
        entry->m_start = start;
        sample.m_entries.add(entry);
    }
    const std::string body = bodyOf(sample);
    EXPECT_NE(body.find("@entry\n{DayTypeEntry\n!start!10\n"), std::string::npos);
    auto back = sampleFrom(body);
    ASSERT_EQ(back->m_entries.count(), 2);
    EXPECT_EQ(back->m_entries[0]->m_start, 10);
    EXPECT_EQ(back->m_entries[1]->m_start, 20);

    // A block of another class is refused; the entry stays unread.
    const Raised raised
        = catchRaised([&] { back->readFromText("{Sample\n@entry\n{Sample\n}\n}\n", 0); });
    EXPECT_EQ(raised.code, OVErrC_DynamicCast);
    // The array was emptied before the block was refused, so the earlier two entries are gone even
    // though the read failed.
    EXPECT_EQ(back->m_entries.count(), 0);
    EXPECT_EQ(back->readEntryCount(), 1);
}

TEST(MemberSerialisers, MemberObjectIsReadInPlace)
{
    Sample sample;
    DayTypeEntry* inner = &sample.m_inner;
    inner->m_end = 77;
    ASSERT_EQ(sample.readFromText("{Sample\n@in\n{DayTypeEntry\n!start!5\n}\n}\n", 0), OVErrC_ok);
    EXPECT_EQ(&sample.m_inner, inner);
    EXPECT_EQ(sample.m_inner.m_start, 5);
    // The block does not mention the end and the existing object is reused, so 77 stays. A newly
    // created entry would have 0.
    EXPECT_EQ(sample.m_inner.m_end, 77);
}

TEST(MemberSerialisers, StringMapKeepsOneValuePerKeyAndEscapesOnce)
{
    // The second "a" replaces the first, and a text without "=" is stored under the empty key,
    // which gives two keys in all.
    auto sample = sampleFrom("!qualifier!a=1\n!qualifier!a=2\n!qualifier!noequals\n");
    ASSERT_EQ(sample->m_qualifier.count(), 2);
    EXPECT_EQ(*sample->m_qualifier.lookup("a"), "2");
    EXPECT_EQ(*sample->m_qualifier.lookup(""), "noequals");

    Sample other;
    // The value contains "=" itself. The key ends at the first one, so "z=w" stays together on
    // reading. The line feed and backslash are escaped a single time; escaping them again would
    // change the value on each save.
    other.m_qualifier.add(new std::string("x\ny\\z=w"), "k");
    EXPECT_NE(bodyOf(other).find("!qualifier!k=x\\ny\\\\z=w\n"), std::string::npos);
    auto back = sampleFrom(bodyOf(other));
    EXPECT_EQ(*back->m_qualifier.lookup("k"), "x\ny\\z=w");

    OVSrlStringMapArray::Map map;
    map.add(new std::string("1"), "a");
    // Even with the flag false, an existing key has its value replaced and no second "a" is added.
    OVSrlStringMapArray inPlace(&map, false);
    std::istringstream again("a=3");
    inPlace.readValue(again);
    ASSERT_EQ(map.count(), 1);
    EXPECT_EQ(*map.lookup("a"), "3");
}

TEST(MemberSerialisers, WritingAnIndexOutOfRangeIsABoundsError)
{
    std::vector<int> vector { 1 };
    OVSrlValueVector<int> values(&vector);
    OVSrlStringMapArray::Map map;
    OVSrlStringMapArray strings(&map, true);
    OVPtrArray<DayTypeEntry> array;
    OVSrlObjectArray<DayTypeEntry> objects(&array, 0);
    std::ostringstream out;
    // Index 1 is the first one past the end of the vector with one element; the other two
    // containers are empty. The messages differ in wording, even in the final full stop.
    const std::pair<OVSrl*, const char*> cases[] = {
        { &values, "Index 1 out of range 1" },
        { &strings, "Array index 1 out of bounds 0." },
        { &objects, "Array index 1 out of bounds 0" },
    };
    for (const auto& c : cases) {
        const Raised raised = catchRaised([&] { c.first->writeValue(out, 1); });
        EXPECT_EQ(raised.code, OVErrC_ArrayBounds);
        EXPECT_EQ(raised.details, c.second);
    }
    // The index is checked before anything is written, so a refused call leaves no partial output.
    EXPECT_EQ(out.str(), "");
}

TEST(MemberSerialisers, BaseMembersCarryTheBasePrefix)
{
    SampleChild child;
    child.m_extra = 4;
    child.m_plain = 6;
    const std::string body = bodyOf(child);
    // Fourteen characters cover the child's own line (5), the base line (8) and the "!" of the
    // next. The prefix "D+" keeps a base tag apart from an equal tag in the child.
    EXPECT_EQ(body.substr(0, 14), "!x!4\n!D+pl!6\n!");
    auto back = readAs<SampleChild>(textOf(child));
    EXPECT_EQ(back->m_plain, 6);
    EXPECT_EQ(back->m_extra, 4);
}

TEST(MemberSerialisers, CalcPairStoresOnlyTheEnteredValue)
{
    Sample sample;
    sample.m_priority.orig = 2.5;
    sample.m_priority.calc = 9;
    sample.m_priority.notes = "from parent";
    EXPECT_NE(bodyOf(sample).find("!pr!2.5\n"), std::string::npos);

    Sample target;
    target.m_priority.notes = "kept";
    ASSERT_EQ(target.readFromText(textOf(sample), 0), OVErrC_ok);
    EXPECT_EQ(target.m_priority.orig, 2.5);
    // Only the entered 2.5 is stored. Reading sets the calculated value to it, so the source's 9
    // does not come across, and the notes of the target stay untouched.
    EXPECT_EQ(target.m_priority.calc, 2.5);
    EXPECT_EQ(target.m_priority.notes, "kept");

    target.m_priority.calc = 1;
    ASSERT_EQ(target.readFromText("{Sample\n}\n", 0), OVErrC_ok);
    EXPECT_EQ(target.m_priority.orig, 2.5);
    // Even without a line for the pair, reading sets the calculated value back to the entered one,
    // so the 1 assigned above is gone.
    EXPECT_EQ(target.m_priority.calc, 2.5);
}

TEST(MemberSerialisers, Dumps)
{
    OVCalcPair<char> pair;
    pair.orig = 'T';
    pair.calc = 'M';
    std::ostringstream unnamed;
    pair.dump(unnamed, 0, "");
    EXPECT_EQ(unnamed.str(), "OVCalcPair\n orig:  T\n calc:  M\n notes: \n");
    std::ostringstream named;
    pair.dump(named, 1, "m_due");
    // The first line is 21 characters long: four blanks for level 1, the type, a blank, the name
    // and the line feed.
    EXPECT_EQ(named.str().substr(0, 21), "    OVCalcPair m_due\n");

    OVSrlStringMapArray::Map map;
    std::ostringstream srl;
    OVSrlStringMapArray(&map, true).dump(srl, 0);
    EXPECT_EQ(srl.str(), "OVSrlStringMapArray\n forceUnique: 1\n Base Class\n    OVSrl\n");
}
