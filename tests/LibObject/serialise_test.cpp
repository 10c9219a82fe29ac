// Tests of the text form: entry lines, the object reader and writer, leftovers and damaged input.
#include "testobjects.h"

#include <gtest/gtest.h>

#include <random>

using namespace Omvari;
using namespace OvTest;

namespace {

// This is the exact text standardDayType() must write, so the two change together. The inner "}"
// closes the entry and the outer one the day type. An empty comment still gets its line,
// "!comment!" with nothing after it.
const std::string kDayTypeText = "{DayType\n"
                                 "!id!3\n"
                                 "!name!Standard\n"
                                 "@entry\n"
                                 "{DayTypeEntry\n"
                                 "!start!480\n"
                                 "!end!960\n"
                                 "!timeType!1\n"
                                 "!comment!\n"
                                 "}\n"
                                 "}\n";

// Builds the object that kDayTypeText spells out. The entry is handed to m_entry as a raw pointer
// and is not deleted here.
DayType standardDayType()
{
    DayType dayType;
    dayType.m_id = 3;
    dayType.m_name = "Standard";
    auto* entry = new DayTypeEntry;
    entry->m_start = 480;
    entry->m_end = 960;
    entry->m_timeType = 1;
    dayType.m_entry.add(entry);
    return dayType;
}

// Puts a carriage return before every line feed without looking at what precedes it, so the input
// must use bare line feeds: "a\r\n" would become "a\r\r\n".
std::string withCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// write(read(text)) for a text naming a registered class.
std::string rewrite(const std::string& text)
{
    // Starts as null so that a read which creates nothing leaves the owner empty and the result is
    // "". The check below is an EXPECT because gtest's ASSERT macros return without a value and
    // cannot be used in a function that returns a string.
    OVObject* object = nullptr;
    EXPECT_EQ(createFromText(text, &object, 0), OVErrC_ok);
    std::unique_ptr<OVObject> owner(object);
    return owner ? textOf(*owner) : std::string();
}

} // namespace

TEST(TextForm, DayTypeWritesTheDocumentedLinesAndReadsBackFromLfOrCrLf)
{
    EXPECT_EQ(textOf(standardDayType()), kDayTypeText);
    // Both line endings must give the same object, and the text written at the end of the loop has
    // bare line feeds in either case.
    for (const std::string& text : { kDayTypeText, withCrLf(kDayTypeText) }) {
        auto dayType = readAs<DayType>(text);
        ASSERT_TRUE(dayType);
        EXPECT_EQ(dayType->m_id, 3);
        EXPECT_EQ(dayType->m_name, "Standard");
        ASSERT_EQ(dayType->m_entry.count(), 1);
        EXPECT_EQ(dayType->m_entry[0]->m_end, 960);
        // Zero leftovers on both levels means that each line was claimed by a member. An unclaimed
        // line would be appended on writing and the final comparison would fail.
        EXPECT_EQ(dayType->readEntryCount(), 0);
        EXPECT_EQ(dayType->m_entry[0]->readEntryCount(), 0);
        EXPECT_EQ(textOf(*dayType), kDayTypeText);
    }
}

// Type 0 is a tagged value, 1 a member block (tested separately below) and 2 a plain value. The
// first byte decides, so a leading backslash is what lets a plain value start with a reserved
// character.
TEST(TextForm, EntryLinesAreClassifiedByTheirFirstByte)
{
    struct Case
    {
        std::string line;
        int type;
        std::string tag;
        std::string value;
    };
    // Only the second "!" separates tag from value, so "!name!a!b" gives "name" and "a!b"; without
    // it the rest of the line is the tag. A lone backslash at the end of a value is kept. The case
    // with an explicit length of 7 holds a NUL, at which a plain literal would stop; the NUL and
    // the carriage return are both dropped. In the plain line of three backslashes and an n, the
    // first backslash is the marker and the next two are one escaped backslash, leaving a
    // backslash and an n.
    const Case cases[] = {
        { "!name!a!b", 0, "name", "a!b" },
        { "!name", 0, "name", "" },
        { "!!x", 0, "", "x" },
        { "!t!a\\nb\\\\c\\", 0, "t", "a\nb\\c\\" },
        { "!t! lead\ttrail ", 0, "t", " lead\ttrail " },
        { "!t!x\r", 0, "t", "x" },
        { std::string("!t!a\0b\r", 7), 0, "t", "ab" },
        { "\\{x", 2, "", "{x" },
        { "\\\\\\n", 2, "", "\\n" },
        { "plain\\n", 2, "", "plain\n" },
        { "", 2, "", "" },
    };
    for (const Case& c : cases) {
        // The line feed is added here, so the table holds the lines without their ends.
        std::istringstream in(c.line + "\n");
        OVSerialisationEntry entry;
        EXPECT_EQ(entry.read(in), OVErrC_ok) << c.line;
        EXPECT_EQ(entry.getEntryType(), c.type) << c.line;
        EXPECT_EQ(entry.getTag(), c.tag) << c.line;
        EXPECT_EQ(entry.getValue(), c.value) << c.line;
        std::ostringstream back;
        EXPECT_EQ(entry.write(back), OVErrC_ok);
        OVSerialisationEntry again;
        std::istringstream reread(back.str());
        again.read(reread);
        // The value is compared rather than the line, because the line need not come back byte for
        // byte: "!t!x\r" has lost its carriage return by now.
        EXPECT_EQ(again.getValue(), c.value) << "written back as " << back.str();
    }
    // Whatever follows the "}" is ignored. Running out of input gives the same code as a close
    // line, so this code alone does not tell a finished block from one that was cut off.
    for (const char* end : { "}\n", "}anything\n", "" }) {
        std::istringstream in(end);
        OVSerialisationEntry entry;
        EXPECT_EQ(entry.read(in), OVErrC_okEndOfRecord) << end;
    }
}

TEST(TextForm, MemberEntryKeepsItsBlockExactly)
{
    // The block opens with {A at depth one, {B makes it two, the first "}" brings it back to one
    // and the second ends it. Stopping at the first "}" would cut the outer block short.
    std::istringstream in("@m\n\n{A\r\n@n\n{B\n}\n}\n!after!1\n");
    OVSerialisationEntry entry;
    ASSERT_EQ(entry.read(in), OVErrC_ok);
    EXPECT_EQ(entry.getEntryType(), 1);
    EXPECT_EQ(entry.getTag(), "m");
    // The blank line before the open line belongs to the value, and so does the line feed after
    // the last "}". The carriage return after {A is the one byte that is lost.
    EXPECT_EQ(entry.getValue(), "\n{A\n@n\n{B\n}\n}\n");
    std::string rest;
    // The stream must stand exactly behind the close line, or the next entry would lose its start.
    std::getline(in, rest);
    EXPECT_EQ(rest, "!after!1");
}

TEST(TextForm, TaggedValueTakesOneLineAndLosesOnlyCarriageReturns)
{
    std::ostringstream out;
    // The value holds a line feed, a backslash and a carriage return. The first two are escaped so
    // that the value stays on one line; the third is dropped, so "c\rd" is written as "cd" and
    // cannot be recovered by reading.
    ASSERT_EQ(writeTaggedValue("t", "a\nb\\c\rd", out), OVErrC_ok);
    EXPECT_EQ(out.str(), "!t!a\\nb\\\\cd\n");

    std::ostringstream formatted;
    ASSERT_EQ(writeTaggedValuef("n", formatted, "%d", 42), OVErrC_ok);
    EXPECT_EQ(formatted.str(), "!n!42\n");

    // A value of 2000 characters shows that formatted text is written whole and not cut to some
    // fixed length.
    const std::string longValue(2000, 'x');
    std::ostringstream longOut;
    ASSERT_EQ(writeTaggedValuef("l", longOut, "%s", longValue.c_str()), OVErrC_ok);
    EXPECT_EQ(longOut.str(), "!l!" + longValue + "\n");
}

TEST(TextForm, PlainValuesGetALeadingBackslashOnlyWhenNeeded)
{
    // The backslash is needed where the first byte would otherwise make the line another kind of
    // entry. A value that itself starts with a backslash gets the marker and has its own backslash
    // doubled, which makes three. In "x{" the brace is not first, so nothing is added, and an
    // empty value is an empty line.
    const std::pair<std::string, std::string> cases[] = {
        { "{x", "\\{x\n" },
        { "}x", "\\}x\n" },
        { "!x", "\\!x\n" },
        { "@x", "\\@x\n" },
        { "\\x", "\\\\\\x\n" },
        { "x{", "x{\n" },
        { "", "\n" },
    };
    for (const auto& [value, line] : cases) {
        std::ostringstream out;
        ASSERT_EQ(writePlainValue(value, out), OVErrC_ok);
        EXPECT_EQ(out.str(), line) << value;
    }
}

TEST(TextForm, NestedBlocksKeepTheirLeftoversWithTheirOwnObject)
{
    // Each level has one unknown line, placed before the lines its object knows. A reader that
    // mixed up the levels would report "inner" on the day type or "outer" on the entry.
    const std::string text = "{DayType\n"
                             "!outer!o\n"
                             "@entry\n"
                             "{DayTypeEntry\n"
                             "!inner!i\n"
                             "!start!1\n"
                             "}\n"
                             "!name!N\n"
                             "}\n";
    // The text reader and the stream reader must agree, and each pass starts with a fresh object
    // so that nothing carries over.
    for (const bool fromStream : { false, true }) {
        DayType dayType;
        std::istringstream in(text);
        ASSERT_EQ(
            fromStream ? dayType.readFromStream(in, 0) : dayType.readFromText(text, 0), OVErrC_ok);
        EXPECT_EQ(dayType.m_name, "N");
        // Only "outer" is left: the entry block and the name were claimed, although the name comes
        // after the block.
        ASSERT_EQ(dayType.readEntryCount(), 1);
        EXPECT_EQ(dayType.readEntryAt(0)->getTag(), "outer");
        ASSERT_EQ(dayType.m_entry.count(), 1);
        EXPECT_EQ(dayType.m_entry[0]->m_start, 1);
        ASSERT_EQ(dayType.m_entry[0]->readEntryCount(), 1);
        EXPECT_EQ(dayType.m_entry[0]->readEntryAt(0)->getTag(), "inner");
    }
}

TEST(TextForm, LeftoversAreWrittenBackAfterTheMembersInReadOrder)
{
    // The line before the first open line is skipped and is not kept as a leftover. The first
    // !start! line sets the member; the later !start!2 and the @start block have the same tag but
    // find the member already served, so they remain.
    const std::string text = "junk before\n"
                             "{DayTypeEntry\n"
                             "!unknown!u\n"
                             "!start!1\n"
                             "\\{x\n"
                             "@odd\\\\tag\n"
                             "{DayTypeEntry\n"
                             "!mystery!m\n"
                             "}\n"
                             "!start!2\n"
                             "@start\n"
                             "{DayTypeEntry\n"
                             "}\n"
                             "}\n";
    auto entry = readAs<DayTypeEntry>(text);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->m_start, 1);
    // The five are "unknown", the plain "{x", the odd member block, the second "start" value and
    // the "start" block.
    EXPECT_EQ(entry->readEntryCount(), 5);
    // The four members come first in their own order, including the three the text did not
    // mention, and the leftovers follow in the order they were read.
    const std::string expected = "{DayTypeEntry\n"
                                 "!start!1\n"
                                 "!end!0\n"
                                 "!timeType!0\n"
                                 "!comment!\n"
                                 "!unknown!u\n"
                                 "\\{x\n"
                                 "@odd\\\\tag\n"
                                 "{DayTypeEntry\n"
                                 "!mystery!m\n"
                                 "}\n"
                                 "!start!2\n"
                                 "@start\n"
                                 "{DayTypeEntry\n"
                                 "}\n"
                                 "}\n";
    const std::string written = textOf(*entry);
    EXPECT_EQ(written, expected);
    // Writing members before leftovers is what makes this stable: !start!1 comes ahead of
    // !start!2, so on the next read the member takes 1 again. In the opposite order the leftover
    // would become the member's value.
    EXPECT_EQ(rewrite(written), written);

    // Copies keep the leftovers; changing the copy's leaves the original's.
    std::unique_ptr<OVObject> copy(entry->clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->serialisedEquals(*entry, 0));
    copy->clearReadEntries();
    EXPECT_EQ(entry->readEntryCount(), 5);
    // The members of both objects are still equal, so the difference comes from the leftovers
    // alone: they count as content in this comparison.
    EXPECT_FALSE(copy->serialisedEquals(*entry, 0));
}

TEST(TextForm, ReaderSkipsToTheNextOpenLineAndReportsTheEndOfInput)
{
    // Everything up to the first open line is passed over, even a stray "}". After the block only
    // a blank line and noise remain, so the next read from the same stream finds no object.
    std::istringstream in("x\n\n!a!b\n}\n{DayTypeEntry\n!start!7\n}\n\nnoise\n");
    OVObject* object = nullptr;
    ASSERT_EQ(createFromStream(in, &object, 0), OVErrC_ok);
    std::unique_ptr<OVObject> owner(object);
    // The static_cast on the next line is valid only for this class, so a wrong type has to end
    // the test here.
    ASSERT_TRUE(dynamic_cast<DayTypeEntry*>(object));
    EXPECT_EQ(static_cast<DayTypeEntry*>(object)->m_start, 7);

    OVObject* none = nullptr;
    // Finding no further object is reported by an "ok" code and leaves the pointer null, so a
    // caller reading until the end must look at the code or the pointer.
    EXPECT_EQ(createFromStream(in, &none, 0), OVErrC_okEndOfFile);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(createFromText("", &none, 0), OVErrC_okEndOfFile);
}

TEST(TextForm, DamagedInputIsReportedNotAcceptedAsWhole)
{
    struct Case
    {
        const char* name;
        std::string text;
        int code;
        std::string details;
    };
    // Class names are compared exactly: "DayType " with a trailing blank is unknown and the
    // message keeps the blank. An unknown class and a class that has no create function give
    // different codes. In the case of the early close, "}" comes where the member's open line
    // should be. The last case has a well-formed block whose class does not fit the member.
    const Case cases[] = {
        { "block cut after tagged lines", "{DayTypeEntry\n!start!1\n!end!2\n", OVErrC_FileTooShort,
            "Could not find the end of the object block." },
        { "member block cut", "{DayType\n@entry\n{DayTypeEntry\n!start!1\n", OVErrC_FileTooShort,
            "Could not find the end of the class marker." },
        { "unknown class", "{Unknown\n}\n", OVErrC_ObjectUnknown,
            "Could not identify object Unknown" },
        { "name with a trailing blank", "{DayType \n}\n", OVErrC_ObjectUnknown,
            "Could not identify object DayType " },
        { "class without create function", "{NoCreate\n}\n", OVErrC_ObjectFuncNotRegistered,
            "No create function for NoCreate" },
        { "member closing before it opens", "{DayType\n@entry\n}\n{DayTypeEntry\n}\n}\n",
            OVErrC_FileInvalid, "The member block closes before it opens." },
        { "member of the wrong class", "{DayType\n@entry\n{Node\n}\n}\n", OVErrC_DynamicCast,
            "Object read failed." },
    };
    for (const Case& c : cases) {
        OVObject* object = nullptr;
        // The error is caught for each case, so that one case does not keep the rest of the table
        // from running.
        const Raised raised = catchRaised([&] { createFromText(c.text, &object, 0); });
        delete object; // the reader hands over what it created
        EXPECT_EQ(raised.code, c.code) << c.name;
        EXPECT_EQ(raised.details, c.details) << c.name;
    }
}

TEST(TextForm, CutOffBlockKeepsTheEntriesReadBeforeIt)
{
    DayTypeEntry entry;
    // The last line has no line feed and still counts as an entry, which makes two.
    const Raised raised
        = catchRaised([&] { entry.readFromText("{DayTypeEntry\n!start!1\n!other!2", 0); });
    EXPECT_EQ(raised.code, OVErrC_FileTooShort);
    EXPECT_EQ(entry.readEntryCount(), 2);
    // The !start!1 line was read as an entry but has not reached the member: members take their
    // values only once the block is complete, so a cut block leaves them as they were.
    EXPECT_EQ(entry.m_start, 0);
}

TEST(TextForm, ReadObjectNeedsExactlyOneTarget)
{
    DayTypeEntry target;
    OVObject* created = nullptr;
    std::istringstream in("{DayTypeEntry\n}\n");
    const Raised both = catchRaised([&] { readObject(in, &created, &target, 0); });
    EXPECT_EQ(both.code, OVErrC_NullPointer);
    EXPECT_EQ(both.details, "Both inClass and outClass were supplied.");
    const Raised neither = catchRaised([&] { readObject(in, nullptr, nullptr, 0); });
    EXPECT_EQ(neither.details, "Both inClass and outClass were nullptr.");
    // The position is still zero, so both refusals came before anything was read from the stream.
    EXPECT_EQ(in.tellg(), 0);
}

TEST(TextForm, NestingBeyondTheLimitIsAnErrorNotACrash)
{
    // Opens all levels first and then closes them. A depth of 2 gives a Node with its value line,
    // an @child line, the inner Node with its value line, and two "}" lines. The value stands
    // before the child because the result is also compared with the writer's output.
    const auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += i == 0 ? "{Node\n!v!0\n" : "@child\n{Node\n!v!0\n";
        for (int i = 0; i < depth; ++i)
            text += "}\n";
        return text;
    };
    auto within = readAs<Node>(nested(OVMaxObjectNesting));
    ASSERT_TRUE(within);
    // The writer has to manage the deepest nesting the reader accepts, or an object could be read
    // and then not be saved.
    EXPECT_EQ(textOf(*within), nested(OVMaxObjectNesting));

    OVObject* object = nullptr;
    // One level more than the limit is refused. The outer object may exist by then, which is why
    // it is deleted below.
    const Raised raised
        = catchRaised([&] { createFromText(nested(OVMaxObjectNesting + 1), &object, 0); });
    delete object;
    EXPECT_EQ(raised.code, OVErrC_FileInvalid);
}

TEST(TextForm, WriteFailureIsReported)
{
    std::ostringstream out;
    // With the bad bit set beforehand every insertion fails, so the first write already has to
    // report it.
    out.setstate(std::ios::badbit);
    const Raised tagged = catchRaised([&] { writeTaggedValue("a", "b", out); });
    EXPECT_EQ(tagged.code, OVErrC_FileWrite);
    EXPECT_EQ(tagged.details, "Write operation failed.");
    // The same failure must also come out of a whole object's write, through the members that do
    // the writing.
    const Raised object = catchRaised([&] { standardDayType().writeObject(out, 0); });
    EXPECT_EQ(object.code, OVErrC_FileWrite);
}

// A whole plan is written through a text that goes to its file in pieces, and the writer notes
// where each block lands by the stream's position: it counts what went to the file before.
TEST(TextForm, TheTextStreamsPositionIsWhereItsNextBlockLandsInTheWholeOutput)
{
    std::string whole;
    OVTextOutStream out;
    // A limit of 16 is far below the size of one block, whose text alone is 97 bytes, so pieces
    // have left the stream before the later positions are taken.
    out.spillEvery(16, [&](std::string_view piece) {
        whole += piece;
        return static_cast<int>(OVErrC_ok);
    });
    // Written through an ordinary stream, this is the text expected at each noted position.
    std::ostringstream one;
    ASSERT_EQ(writeObjectMember("O", standardDayType(), one, 0), OVErrC_ok);
    std::vector<std::streamoff> starts;
    for (int i = 0; i < 3; ++i) {
        // The position is taken before the write, so it marks the block's first byte.
        starts.push_back(out.tellp());
        ASSERT_EQ(writeObjectMember("O", standardDayType(), out, 0), OVErrC_ok);
    }
    // Taken before the rest is passed on, so it has to count both the text already handed over and
    // the text still held.
    const std::streamoff end = out.tellp();
    ASSERT_EQ(out.spillRest(), OVErrC_ok);
    // This must end the test on a mismatch, because substr throws when its start lies beyond the
    // end of the string.
    ASSERT_EQ(end, static_cast<std::streamoff>(whole.size()));
    for (const std::streamoff start : starts)
        EXPECT_EQ(whole.substr(static_cast<size_t>(start), one.str().size()), one.str()) << start;
}

TEST(TextForm, CopyFromSerialisedAndSerialisedEquals)
{
    const DayType source = standardDayType();
    std::unique_ptr<OVObject> clone(source.clone());
    ASSERT_TRUE(clone);
    EXPECT_TRUE(clone->serialisedEquals(source, 0));
    // The change is made inside a nested entry of the clone, so the comparison has to reach below
    // the top level.
    static_cast<DayType*>(clone.get())->m_entry[0]->m_start = 1;
    EXPECT_FALSE(clone->serialisedEquals(source, 0));

    DayType target;
    // The target starts with another name and no entries, and must end up writing the source's
    // text with nothing of its own left.
    target.m_name = "old";
    ASSERT_EQ(target.copyFromSerialised(source, 0), OVErrC_ok);
    EXPECT_EQ(textOf(target), kDayTypeText);
}

// Texts the writer produced read back into objects that write the same text,
// whatever bytes the values hold.
TEST(TextForm, WriteOfReadIsAFixedPointOfWriterOutput)
{
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 random(7);
    // Besides ordinary characters this holds those the line format treats specially: the four lead
    // characters, the backslash, both line end characters and the "=" that splits map entries.
    const std::string alphabet = "ab \t!@{}\\\n\r=+-.0";
    const auto someText = [&] {
        std::string text;
        const int length = static_cast<int>(random() % 8);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 50; ++round) {
        SampleChild sample;
        sample.m_extra = static_cast<int>(random() % 100) - 50;
        // The default of this member is -2, so odd rounds leave its line out and even rounds use a
        // random number.
        sample.m_withDefault = round % 2 ? -2 : static_cast<int>(random());
        // Drawn in a statement of its own: two calls of random() among the arguments of ldexp
        // could run in either order, and the sequence would then depend on the compiler.
        const auto mantissa = static_cast<double>(random());
        sample.m_real = std::ldexp(mantissa, -static_cast<int>(random() % 40));
        sample.m_flag = random() % 2;
        sample.m_letter = "Tx!{"[random() % 4];
        sample.m_text = someText();
        sample.m_label = someText();
        sample.m_numbers = { static_cast<int>(random() % 9), -3 };
        sample.m_notes.add(new std::string(someText()));
        sample.m_words = { someText(), someText() };
        sample.m_qualifier.add(new std::string(someText()), "k" + std::to_string(round));
        sample.m_inner.m_comment = someText();
        auto* entry = new DayTypeEntry;
        entry->m_comment = someText();
        sample.m_entries.add(entry);
        sample.m_priority.orig = random() % 1000 / 7.0;

        const std::string first = textOf(sample);
        const std::string second = rewrite(first);
        // The texts are compared, not the fields with the sample's. A carriage return in a value
        // is dropped by the first write, so the object read back may differ from the sample while
        // its text does not.
        EXPECT_EQ(second, first);
        EXPECT_EQ(rewrite(second), second);
    }
}

namespace {

// Takes "a", drops the first leftover it finds by looking at the read
// entries, then takes "c": a class may inspect its entries mid-read.
class Inspecting : public OVObject
{
public:
    // One method serves both directions; a non-null input stream means reading. The two values are
    // taken in separate steps so that the entries can be inspected between them.
    int serialise(std::istream* in, std::ostream* out, const std::string& prefix, int) override
    {
        OVSrlValue<int> a(&m_a);
        OV_CHECK(serialiseValue(in, out, prefix, "a", a));
        // Only a read may drop an entry. Doing it on a write would lose a leftover each time the
        // object is saved.
        if (in) {
            m_seen = readEntryCount();
            if (m_seen > 0)
                OV_CHECK(removeReadEntry(0));
        }
        OVSrlValue<int> c(&m_c);
        OV_CHECK(serialiseValue(in, out, prefix, "c", c));
        return OVErrC_ok;
    }
    int m_a = 0;
    int m_c = 0;
    // Starts at -1 so that never having looked differs from having found no entries.
    int m_seen = -1;
};

} // namespace

TEST(TextForm, AClassLookingAtItsEntriesMidReadSeesTheSameFromATextAsFromAStream)
{
    // There is no open line, because both ways of reading used here start behind it. Taking "a"
    // leaves b, c and d; dropping index 0 removes b; then "c" is taken and d remains.
    const std::string body = "!b!2\n!a!1\n!c!3\n!d!4\n}\n";
    Inspecting fromText;
    OVTextLines lines(body);
    ASSERT_EQ(fromText.readMembersFrom(lines, 0), OVErrC_ok);

    Inspecting fromStream;
    std::istringstream in(body);
    // The stream way has two steps in a fixed order: this call collects the entries up to the
    // close line, and serialise then takes its values from them. The stream passed to serialise is
    // used up by then and serves to select reading.
    ASSERT_EQ(fromStream.readEntries(in), OVErrC_ok);
    ASSERT_EQ(fromStream.serialise(&in, nullptr, std::string(), 0), OVErrC_ok);

    for (const Inspecting* read : { &fromText, &fromStream }) {
        EXPECT_EQ(read->m_a, 1);
        EXPECT_EQ(read->m_c, 3);
        EXPECT_EQ(read->m_seen, 3); // b, c and d were left when it looked
        ASSERT_EQ(read->readEntryCount(), 1);
        EXPECT_EQ(read->readEntryAt(0)->getTag(), "d");
    }
}
