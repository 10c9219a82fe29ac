// Entry commands: parsing with markers and variables, run state, the complete flag, stored form.
#include "entrytestplan.h"

#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibObject/object/ovserialisation.h"
#include "tests/common/thoroughness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using namespace OvEntryTest;

struct Parsed
{
    std::string command;
    bool autoStart;
    bool autoEnd;
};

std::vector<Parsed> parsedOf(const std::string& text)
{
    std::vector<Parsed> out;
    for (const DiaryCommand& c : DiaryCommand::parse(text, "", {}))
        out.push_back({ c.getCommand(), c.isAutoStart(), c.isAutoEnd() });
    return out;
}

bool operator==(const Parsed& a, const Parsed& b)
{
    return a.command == b.command && a.autoStart == b.autoStart && a.autoEnd == b.autoEnd;
}

void PrintTo(const Parsed& p, std::ostream* os)
{
    *os << "{" << p.command << "," << p.autoStart << "," << p.autoEnd << "}";
}

TEST(EntryCommand, ParsesMarkersSeparatorsAndBlanks)
{
    struct Case
    {
        const char* text;
        std::vector<Parsed> expected;
    };
    const Case cases[] = {
        { "@AUTOSTART;open a;open b;@AUTOSTART=0;open c;@AUTOEND;open d",
            { { "open a", true, false }, { "open b", true, false }, { "open c", false, false },
                { "open d", false, true } } },
        // The word before "=" ends in a blank, so the marker is no marker word.
        { "@AUTOSTART = 1;x", { { "x", false, false } } },
        { "@AUTOSTART now;x", { { "x", true, false } } },
        { "@AUTOEND=7;x;@AUTOEND=none;y", { { "x", false, true }, { "y", false, false } } },
        { "@OTHER;@;@=1;x", { { "x", false, false } } },
        { "open a;;open b",
            { { "open a", false, false }, { "", false, false }, { "open b", false, false } } },
        { "open a;open b;", { { "open a", false, false }, { "open b", false, false } } },
        { ";a", { { "", false, false }, { "a", false, false } } },
        { "\t open\ta \r\n;  b  ", { { "open a", false, false }, { "b", false, false } } },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsedOf(c.text), c.expected) << c.text;
}

TEST(EntryCommand, RunCommandRecordsOnceAndReportsCompletion)
{
    struct Case
    {
        const char* commands;
        std::vector<std::string> runBefore;
        const char* run;
        bool complete;
        const char* executedAfter;
    };
    const Case cases[] = {
        { "a;@AUTOEND;b", { "a" }, "b", true, "a;b;" },
        { "a;b", { "a" }, "b", false, "a;b;" },
        // Skipping a while b is still open completes nothing.
        { "a;@AUTOEND;b", {}, "a", false, "a;" },
        // Already recorded: not added a second time, still reported.
        { "a;@AUTOEND;b", { "a", "b" }, "b", true, "a;b;" },
        // Every command run, but the last one does not end the entry.
        { "@AUTOEND;a;@AUTOEND=0;b", { "a" }, "b", false, "a;b;" },
    };
    for (const Case& c : cases) {
        TestPlan t;
        DiaryEntry* entry = t.add("T");
        EntryCommand& command = *entry->getCommand();
        command.setCommands(c.commands);
        bool complete = false;
        for (const std::string& done : c.runBefore)
            ASSERT_EQ(command.runCommand(done, complete), OVErrC_ok);
        const int stampBefore = entry->getLastUpdate();
        ASSERT_EQ(command.runCommand(c.run, complete), OVErrC_ok) << c.commands;
        EXPECT_EQ(complete, c.complete) << c.commands << " run " << c.run;
        EXPECT_EQ(command.getExecutedCommands(), c.executedAfter);
        EXPECT_GT(entry->getLastUpdate(), stampBefore) << "runCommand touches";
        // The parse follows the run state.
        for (const DiaryCommand& parsed : command.getCommands())
            EXPECT_EQ(parsed.isExecuted(),
                DiaryCommand::isInExecuted(parsed.getCommand(), c.executedAfter));
    }
}

TEST(EntryCommand, ClearAndResetForgetRunCommands)
{
    TestPlan t;
    DiaryEntry* entry = t.add("T");
    EntryCommand& command = *entry->getCommand();
    command.setCommands("a;b;c");
    bool complete = false;
    for (const char* done : { "a", "b", "", "c" })
        command.runCommand(done, complete);
    EXPECT_EQ(command.getExecutedCommands(), "a;b;;c;");
    ASSERT_EQ(command.clearCommand("b"), OVErrC_ok);
    EXPECT_EQ(command.getExecutedCommands(), "a;c;");
    EXPECT_FALSE(command.getCommands()[1].isExecuted());
    EXPECT_TRUE(command.getCommands()[2].isExecuted());

    const int stamp = entry->getLastUpdate();
    ASSERT_EQ(command.resetCommands(), OVErrC_ok);
    EXPECT_EQ(command.getExecutedCommands(), "");
    EXPECT_GT(entry->getLastUpdate(), stamp);
    for (const DiaryCommand& parsed : command.getCommands())
        EXPECT_FALSE(parsed.isExecuted());
}

TEST(EntryCommand, EditorLinesAndFieldSetterTouchOnlyOnChange)
{
    TestPlan t;
    DiaryEntry* entry = t.add("T");
    EntryCommand& command = *entry->getCommand();
    command.setCommandsText("a\nb");
    EXPECT_EQ(command.getCommandsSource(), "a;b");
    EXPECT_EQ(command.getCommandsText(), "a\nb");
    ASSERT_EQ(command.getCommands().size(), 2u) << "the editor's form parses at once";

    int stamp = entry->getLastUpdate();
    command.setCommandsText("a\nb");
    command.setCommands("a;b");
    EXPECT_EQ(entry->getLastUpdate(), stamp);

    command.setCommands("a;b;c");
    EXPECT_GT(entry->getLastUpdate(), stamp);
    EXPECT_EQ(command.getCommands().size(), 2u) << "the field setter leaves the parse to the entry";
    stamp = entry->getLastUpdate();
    command.setCommandsText("x\r\ny");
    EXPECT_EQ(command.getCommandsSource(), "x\r;y") << "a carriage return stays in its line";
    EXPECT_GT(entry->getLastUpdate(), stamp);
}

// The stored form parts lines at each ";": a line holding one is refused whole, naming the line,
// so that it never comes back as two commands.
TEST(EntryCommand, ALineHoldingASemicolonIsRefusedNotSplit)
{
    TestPlan t;
    DiaryEntry* entry = t.add("T");
    EntryCommand& command = *entry->getCommand();
    ASSERT_EQ(command.setCommandsText("echo start"), OVErrC_ok);
    const struct
    {
        const char* text;
        int line; // the line named
    } cases[] = {
        { "sh -c \"echo one > a; echo two > b\"", 1 },
        { "echo start\nsh -c \"a; b\"", 2 },
        { "a\r\nb\r\nc;", 3 },
        { "a\rb;", 1 },
        { ";", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string reason;
        EXPECT_FALSE(EntryCommand::checkCommandsText(c.text, reason));
        EXPECT_NE(
            reason.find("Line " + std::to_string(c.line) + " holds a \";\""), std::string::npos)
            << reason;
        const int stamp = entry->getLastUpdate();
        EXPECT_EQ(command.setCommandsText(c.text), OVErrC_InvalidValue);
        EXPECT_EQ(command.getCommandsSource(), "echo start");
        EXPECT_EQ(command.getCommands().size(), 1u);
        EXPECT_EQ(entry->getLastUpdate(), stamp);
    }
    std::string reason;
    EXPECT_TRUE(EntryCommand::checkCommandsText("sh -c \"echo one\"\necho two", reason));
    EXPECT_EQ(reason, "");
}

TEST(EntryCommand, RunStateFollowsTheExpandedText)
{
    TestPlan t;
    DiaryEntry* entry = t.add("T");
    entry->addVariable(new OVVariable("File", "one.txt", true));
    EntryCommand& command = *entry->getCommand();
    command.setCommandsText("open $<File>");
    ASSERT_EQ(command.getCommands().size(), 1u);
    EXPECT_EQ(command.getCommands()[0].getCommand(), "open one.txt");
    bool complete = false;
    command.runCommand("open one.txt", complete);
    EXPECT_TRUE(command.getCommands()[0].isExecuted());

    entry->setVariable("File", "two.txt");
    command.parseCommands();
    EXPECT_EQ(command.getCommands()[0].getCommand(), "open two.txt");
    EXPECT_FALSE(command.getCommands()[0].isExecuted());
}

// Recording runs one after another keeps the parse a fresh one would give,
// duplicates and all; once the plan changed between two runs, the second
// reads what the commands expand to again.
TEST(EntryCommand, RecordedRunsMatchAFreshParse)
{
    TestPlan t;
    DiaryEntry* entry = t.add("T");
    entry->addVariable(new OVVariable("File", "one.txt", true));
    EntryCommand& command = *entry->getCommand();
    command.setCommandsText("a\nopen $<File>\nb\na\n@AUTOEND\nclose");
    bool complete = false;
    for (const char* run : { "a", "b", "a" })
        ASSERT_EQ(command.runCommand(run, complete), OVErrC_ok);
    const auto flags = [](const std::vector<DiaryCommand>& commands) {
        std::vector<std::pair<std::string, bool>> out;
        for (const DiaryCommand& each : commands)
            out.emplace_back(each.getCommand(), each.isExecuted());
        return out;
    };
    const std::vector<DiaryCommand> fresh
        = DiaryCommand::parse(command.getCommandsSource(), command.getExecutedCommands(),
            [entry](std::string& text) { entry->expandReferences(text, false); });
    EXPECT_EQ(flags(command.getCommands()), flags(fresh));
    EXPECT_EQ(command.getExecutedCommands(), "a;b;");
    EXPECT_FALSE(complete);

    entry->setVariable("File", "two.txt");
    ASSERT_EQ(command.runCommand("open two.txt", complete), OVErrC_ok);
    EXPECT_EQ(command.getCommands()[1].getCommand(), "open two.txt");
    EXPECT_TRUE(command.getCommands()[1].isExecuted());
    EXPECT_FALSE(complete);
    ASSERT_EQ(command.runCommand("close", complete), OVErrC_ok);
    EXPECT_TRUE(complete);
}

// A run is recorded by its whole expanded text, whatever a value gives it: a value holding ";" or
// a backslash neither splits the run nor makes it name another line, and the stored plan reads
// back the same.  A record written before, each run followed by ";", reads as it did.
TEST(EntryCommand, ARunIsRecordedWholeWhateverItsValueHolds)
{
    const std::string tail = "mkdir never-made";
    // The first line's run with the value below holds the second line after a ";".
    const std::string lines = "sh $<x>\n" + tail + "\nsh $<x>\\";
    const struct
    {
        const char* name;
        std::string value; // of x
        std::vector<int> run; // the lines run, in order
        std::vector<bool> executed; // of each line after
    } cases[] = {
        { "a value with ;", "a;" + tail, { 0 }, { true, false, false } },
        { "the line its tail names", "a;" + tail, { 1 }, { false, true, false } },
        { "both", "a;" + tail, { 1, 0 }, { true, true, false } },
        { "a run ending in a backslash", "a;" + tail, { 2 }, { false, false, true } },
        { "backslashes and ;", "\\;\\" + tail + "\\;", { 0, 1, 2 }, { true, true, true } },
        { "a plain value", "a", { 0, 2 }, { true, false, true } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlan t;
        DiaryEntry* entry = t.add("T");
        entry->addVariable(new OVVariable("x", c.value, true));
        EntryCommand& command = *entry->getCommand();
        ASSERT_EQ(command.setCommandsText(lines), OVErrC_ok);
        bool complete = false;
        for (const int k : c.run) {
            const std::string text
                = command.getCommands()[static_cast<std::size_t>(k)].getCommand();
            ASSERT_EQ(command.runCommand(text, complete), OVErrC_ok);
        }
        DiaryEntry copy;
        ASSERT_EQ(copy.readFromText(textOf(*entry), 0), OVErrC_ok);
        ASSERT_EQ(command.parseCommands(), OVErrC_ok);
        for (const DiaryEntry* each : { entry, &copy }) {
            std::vector<bool> executed;
            for (const DiaryCommand& parsed : each->getCommand()->getCommands())
                executed.push_back(parsed.isExecuted());
            EXPECT_EQ(executed, c.executed) << (each == entry ? "as run" : "as read back");
        }
    }

    const struct
    {
        const char* record;
        std::vector<std::string> runs;
    } before[] = {
        { "a;b;", { "a", "b" } },
        { "a;;b;", { "a", "", "b" } },
        { "echo a\\;sh x;", { "echo a\\", "sh x" } },
    };
    for (const auto& b : before) {
        SCOPED_TRACE(b.record);
        for (const std::string& run : b.runs)
            EXPECT_TRUE(DiaryCommand::isInExecuted(run, b.record)) << run;
        EXPECT_FALSE(DiaryCommand::isInExecuted("a;b", b.record));
    }
}

// The entry's stored text with its record of runs replaced by record, as a received plan holds it.
std::string withRecord(const DiaryEntry& entry, const std::string& record)
{
    DiaryEntry copy;
    EXPECT_EQ(copy.readFromText(textOf(entry), 0), OVErrC_ok);
    EntryCommand& command = *copy.getCommand();
    command.resetCommands();
    bool complete = false;
    command.runCommand("placeholder", complete);
    std::string text = textOf(copy);
    std::string from;
    appendEscapedText(from, command.getExecutedCommands());
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos);
    std::string stored;
    appendEscapedText(stored, record);
    DiaryEntry probe;
    EXPECT_EQ(probe.readFromText(text.replace(at, from.size(), stored), 0), OVErrC_ok);
    EXPECT_EQ(probe.getCommand()->getExecutedCommands(), record) << "stored as given";
    return text;
}

// The lines of an entry that read as run, in order.
std::vector<bool> executedOf(const EntryCommand& command)
{
    std::vector<bool> executed;
    for (const DiaryCommand& parsed : command.getCommands())
        executed.push_back(parsed.isExecuted());
    return executed;
}

// The lines of an entry whose run the record may name but cannot tell apart, in order.
std::vector<bool> doubtfulOf(const EntryCommand& command)
{
    std::vector<bool> doubtful;
    for (const DiaryCommand& parsed : command.getCommands())
        doubtful.push_back(parsed.isDoubtful());
    return doubtful;
}

// The forms of the record are told apart by marks that only their writer puts.  A plain record
// reads plainly, however its runs hold "\"; the escaped form the version before wrote only where
// the record ends in its closing "\"; the marked form where its runs reach their closing mark.
// One run that a version knowing only the plain form appended after the marked form reads as
// itself; where more follow, one run holding ";" cannot be told from two, and none counts.  A
// plain record that also reads as the escaped form with such appends counts only what both
// hold.  A run appended after reads as itself, the lines that counted still count, and so they
// do in the plan as stored and read again.
TEST(EntryCommand, ARecordReadsByTheMarksOfItsWriter)
{
    const std::string split = "sh a;mkdir"; // the run of "sh $<x>"
    const std::string lines = "echo c\nsh a\nmkdir\nfrag\necho b\nsh $<x>\n"
                              "dir C:\\\nls\nprintf 'ok\\n'\none\ntwo";
    const std::string joined = lines + "\n$<y>"; // its last line's text is "one;two"
    const struct
    {
        const char* name;
        std::string lines;
        std::string record;
        std::vector<bool> executed; // of each line
    } records[] = {
        { "plain, a run ending in \\ and a later one holding \\", lines,
            "dir C:\\;ls;printf 'ok\\n';",
            { false, false, false, false, false, false, true, true, true, false, false } },
        { "plain, a run beginning with \\ after one ending in it", lines, "dir C:\\;\\x;ls;",
            { false, false, false, false, false, false, true, true, false, false, false } },
        // A run cut short cannot be told from another that begins so.
        { "plain without its last ;", lines, "echo b;frag",
            { false, false, false, false, true, false, false, false, false, false, false } },
        { "plain, pieces that a line's text holding ; joins", lines, "sh a;mkdir;ls;",
            { false, true, true, false, false, false, false, true, false, false, false } },
        { "escaped as written before", lines, "sh a\\;mkdir;echo b;\\",
            { false, false, false, false, true, true, false, false, false, false, false } },
        { "escaped, a fragment before its closing \\", lines, "sh a\\;mkdir;frag\\",
            { false, false, false, false, false, true, false, false, false, false, false } },
        // Escaped, then a run an older version appended, or plain: only a run both hold counts.
        { "escaped then an older run, or plain", lines, "x\\;echo b;\\one;",
            { false, false, false, false, false, false, false, false, false, false, false } },
        { "escaped then an older run, or plain, after a run both hold", lines,
            "ls;x\\;echo b;\\one;",
            { false, false, false, false, false, false, false, true, false, false, false } },
        { "marked, then one older run", lines, DiaryCommand::executedRecord({ split }) + "one;",
            { false, false, false, false, false, true, false, false, false, true, false } },
        // Two runs or one holding ";": which cannot be told.
        { "marked, then two older pieces", lines,
            DiaryCommand::executedRecord({ split }) + "one;two;",
            { false, false, false, false, false, true, false, false, false, false, false } },
        { "marked, then two older pieces that a third line's text joins", joined,
            DiaryCommand::executedRecord({ split }) + "one;two;",
            { false, false, false, false, false, true, false, false, false, false, false, false } },
        { "marked, then an older run holding ;", lines,
            DiaryCommand::executedRecord({ "echo b" }) + split + ";",
            { false, true, true, false, true, false, false, false, false, false, false } },
        { "a plain record beginning with the mark, never closed", lines, "\\<;one;",
            { false, false, false, false, false, false, false, false, false, true, false } },
    };
    for (const auto& r : records) {
        for (const char* appended : { "echo c", "ls" }) {
            SCOPED_TRACE(std::string(r.name) + ", appending " + appended);
            TestPlan t;
            DiaryEntry* entry = t.add("T");
            entry->addVariable(new OVVariable("x", "a;mkdir", true));
            entry->addVariable(new OVVariable("y", "one;two", true));
            ASSERT_EQ(entry->getCommand()->setCommandsText(r.lines), OVErrC_ok);
            // Read into the plan's entry, whose values the lines read.
            ASSERT_EQ(entry->readFromText(withRecord(*entry, r.record), 0), OVErrC_ok);
            EntryCommand& command = *entry->getCommand();
            ASSERT_EQ(command.parseCommands(), OVErrC_ok);
            EXPECT_EQ(executedOf(command), r.executed);
            std::vector<bool> after = r.executed;
            const std::size_t ran = std::string(appended) == "ls" ? 7 : 0;
            after[ran] = true;
            // What a line may have run stays in doubt, to be asked about, after another's run
            // where the record can hold it.
            std::vector<bool> doubtful = doubtfulOf(command);
            doubtful[ran] = false;
            bool complete = false;
            ASSERT_EQ(command.runCommand(appended, complete), OVErrC_ok);
            EXPECT_EQ(executedOf(command), after) << command.getExecutedCommands();
            ASSERT_EQ(entry->readFromText(textOf(*entry), 0), OVErrC_ok);
            ASSERT_EQ(entry->getCommand()->parseCommands(), OVErrC_ok);
            EXPECT_EQ(executedOf(*entry->getCommand()), after) << "read back";
            // After the marked form, what an older version appended stays as it stands.
            if (r.record.rfind("\\<;", 0) == 0)
                EXPECT_EQ(doubtfulOf(*entry->getCommand()), doubtful) << "read back";
        }
    }
}

// A record is read in one pass whatever its shape: a reading keeps at most four pieces for each
// ";" of the record (and four), each by its place, and copies no more of it than its length into
// the runs it names, at 1 KB as at 64 KB and 1 MB.  Each shape reads as it does when small: the
// line named beyond doubt counts as run, the one it may name is asked about.
TEST(EntryCommand, ARecordOfAnyShapeIsReadInOnePass)
{
    const auto times = [](const std::string& unit, std::size_t size) {
        std::string text;
        while (text.size() < size)
            text += unit;
        return text;
    };
    const std::string marked = DiaryCommand::executedRecord({ "C:\\x\\" });
    const std::string open = marked.substr(0, marked.size() - 3); // before its closing mark
    // "\\;" and "\;;" each begin at a place where the escaped form may close.
    const std::string escapes = "\\\\;\\;;";
    const struct
    {
        const char* name;
        std::string head;
        std::string unit; // repeated to the size
        std::string tail;
        std::string run; // a line the record names beyond doubt, if any
        std::string doubtful; // a line it may name, if any
    } shapes[] = {
        { "plain", "", "echo a;", "", "echo a", "" },
        { "plain, cut short", "", "echo a;", "frag", "echo a", "frag" },
        { "marked", open, "C:\\\\x\\\\;", "\\>;", "C:\\x\\", "" },
        { "marked, then one older run", open, "C:\\\\x\\\\;", "\\>;one;", "one", "" },
        { "marked, then older pieces", marked, "p;", "", "C:\\x\\", "p" },
        { "escaped", "a\\;b;", "c;", "\\", "c", "" },
        { "escaped, then older pieces at each place it may close", "a\\;b;", escapes, "", "", "b" },
        { "plain, or escaped and older runs", "", "ls;x\\;echo b;\\one;", "", "ls", "echo b" },
        { "beginning with the mark, never closed", "\\<;", "a;", "", "a", "" },
        { "rebuilt while it held doubt", "\\<;z;\\>;\\?;a\\;b;", escapes, "", "z", "b" },
        { "kept with lines about to run", "\\<;z;\\>;\\?;\\!;", "ab;", "\\>;", "z", "ab" },
        { "lines about to run never closed", "\\<;z;\\>;\\?;\\!;", "ab;", "", "z", "" },
        { "lines about to run, then such records nested", "\\<;z;\\>;\\?;\\!;ab;\\>;",
            "\\<;\\>;\\?;\\!;ab;\\>;", "", "z", "ab" },
    };
    for (const auto& shape : shapes) {
        // 1 MB under OV_TEST_THOROUGH: the counts at 64 KB already tell a linear reading.
        const std::size_t largest = OvTest::thoroughness() > 1 ? 1u << 20 : 1u << 16;
        for (std::size_t size = 1u << 10; size <= largest; size <<= 6) {
            SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(size) + " bytes");
            const std::string record = shape.head + times(shape.unit, size) + shape.tail;
            const DiaryCommand::RecordReading reading = DiaryCommand::readRecord(record);
            const std::size_t ends = std::count(record.begin(), record.end(), ';');
            ASSERT_LE(reading.keptPieces(), 4 * ends + 4);
            ASSERT_LE(reading.copiedBytes, record.size());
            const std::vector<DiaryCommand> parsed
                = DiaryCommand::parse((shape.run.empty() ? "never" : shape.run) + ";"
                        + (shape.doubtful.empty() ? "never" : shape.doubtful) + ";other",
                    record, {});
            EXPECT_EQ(parsed[0].isExecuted(), !shape.run.empty());
            EXPECT_EQ(parsed[1].isDoubtful(), !shape.doubtful.empty());
            EXPECT_FALSE(parsed.back().isExecuted() || parsed.back().isDoubtful());
        }
    }
}

// Two pieces that a version knowing only the plain form appended, which may be one run holding
// ";" or two, are in doubt joined as well as each alone: the line whose text is the two joined is
// asked about before it runs, not taken as never run.  So after the escaped form written before,
// after the marked form, and in a record rebuilt while it held that doubt; a line the record
// cannot name is neither run nor in doubt.
TEST(EntryCommand, ALineTheRecordHoldsAsTwoJoinedPiecesIsInDoubt)
{
    // The first line's text is "echo one;two".
    const std::string lines = "echo $<y>\necho one\ntwo\nother";
    const struct
    {
        const char* name;
        std::string record;
    } records[] = {
        { "escaped, then two older pieces", "a\\;b;\\echo one;two;" },
        { "marked, then two older pieces", "\\<;a\\:b;\\>;echo one;two;" },
        { "rebuilt while it held that doubt", "\\<;z;\\>;\\?;a\\;b;\\echo one;two;" },
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.name);
        TestPlan t;
        DiaryEntry* entry = t.add("T");
        entry->addVariable(new OVVariable("y", "one;two", true));
        ASSERT_EQ(entry->getCommand()->setCommandsText(lines), OVErrC_ok);
        ASSERT_EQ(entry->readFromText(withRecord(*entry, r.record), 0), OVErrC_ok);
        const EntryCommand& command = *entry->getCommand();
        ASSERT_EQ(entry->getCommand()->parseCommands(), OVErrC_ok);
        ASSERT_EQ(command.getCommands().front().getCommand(), "echo one;two");
        EXPECT_EQ(executedOf(command), (std::vector<bool> { false, false, false, false }));
        EXPECT_EQ(doubtfulOf(command), (std::vector<bool> { true, true, true, false }));
    }
}

// A record kept as lines are about to start reads each of them as one that may have started,
// whatever it holds (";", "\\", the marks' own characters), beside its runs and what it held in
// doubt before, also kept so a second time; a run recorded after takes its own line out of doubt
// and leaves the others so.  Kept with no line about to run, the record is as it was.
TEST(EntryCommand, LinesKeptAsAboutToRunMayHaveStartedUntilTheirRunsAreRecorded)
{
    const std::vector<std::string> about { "sh a;b", "c:\\x\\", "\\>;", "" };
    const struct
    {
        const char* name;
        std::string record;
        std::vector<std::string> doubtfulBefore; // what it held in doubt itself
    } records[] = {
        { "none", "", {} },
        { "plain", "ls;pwd;", {} },
        { "marked", DiaryCommand::executedRecord({ "ls", "x;y" }), {} },
        { "rebuilt while it held doubt", "\\<;ls;\\>;\\?;a\\;b;\\echo one;two;",
            { "echo one", "two", "echo one;two" } },
        { "marked, then older pieces", "\\<;ls;\\>;p;q;", { "p", "q", "p;q" } },
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.name);
        const std::vector<std::string> runs = DiaryCommand::executedRuns(r.record);
        const std::string kept = DiaryCommand::recordAboutToRun(r.record, about);
        const DiaryCommand::RecordReading reading = DiaryCommand::readRecord(kept);
        EXPECT_EQ(reading.runs, runs);
        const DiaryCommand::Doubts doubts(kept, reading);
        for (const std::string& text : about)
            EXPECT_TRUE(doubts.started(text) && doubts.holds(text)) << text;
        for (const std::string& text : r.doubtfulBefore)
            EXPECT_TRUE(doubts.holds(text) && !doubts.started(text)) << text;
        for (const std::string& run : runs)
            EXPECT_FALSE(doubts.holds(run)) << run;
        EXPECT_FALSE(doubts.holds("other"));

        // Kept so twice, as a crash after a crash leaves it: the first lines stay in doubt too.
        const std::string twice = DiaryCommand::recordAboutToRun(kept, { "later" });
        const DiaryCommand::RecordReading again = DiaryCommand::readRecord(twice);
        EXPECT_TRUE(DiaryCommand::Doubts(twice, again).started(about.front()));
        EXPECT_TRUE(DiaryCommand::Doubts(twice, again).started("later"));

        std::string ran = kept;
        DiaryCommand::appendExecuted(ran, about.front());
        const DiaryCommand::RecordReading after = DiaryCommand::readRecord(ran);
        std::vector<std::string> expected = runs;
        expected.push_back(about.front());
        EXPECT_EQ(after.runs, expected);
        EXPECT_TRUE(DiaryCommand::Doubts(ran, after).started(about[1]));
        EXPECT_EQ(DiaryCommand::recordAboutToRun(r.record, {}), r.record);
    }
}

// Clear Command forgets one run of a record of runs holding ";", also one that an older version
// extended: the others still read as run, in the plan as stored and read again, and a run
// recorded after reads back as itself.
TEST(EntryCommand, ClearForgetsOneRunOfAnEscapedRecord)
{
    const std::string split = "sh a;mkdir";
    const struct
    {
        const char* name;
        std::string record;
    } records[] = {
        { "marked", DiaryCommand::executedRecord({ split, "echo b", "c:\\x\\" }) },
        { "marked, then a run appended by an older version",
            DiaryCommand::executedRecord({ split, "c:\\x\\" }) + "echo b;" },
        { "escaped as written before", "sh a\\;mkdir;echo b;c:\\\\x\\\\;\\" },
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.name);
        TestPlan t;
        DiaryEntry* entry = t.add("T");
        entry->addVariable(new OVVariable("x", "a;mkdir", true));
        ASSERT_EQ(
            entry->getCommand()->setCommandsText("sh $<x>\necho b\nc:\\x\\\nmkdir"), OVErrC_ok);
        DiaryEntry received;
        ASSERT_EQ(received.readFromText(withRecord(*entry, r.record), 0), OVErrC_ok);
        EntryCommand& command = *received.getCommand();
        ASSERT_EQ(command.parseCommands(), OVErrC_ok);
        ASSERT_EQ(command.clearCommand("echo b"), OVErrC_ok);
        bool complete = false;
        ASSERT_EQ(command.runCommand("mkdir", complete), OVErrC_ok);
        DiaryEntry reopened;
        ASSERT_EQ(reopened.readFromText(textOf(received), 0), OVErrC_ok);
        ASSERT_EQ(reopened.getCommand()->parseCommands(), OVErrC_ok);
        EXPECT_EQ(
            executedOf(*reopened.getCommand()), (std::vector<bool> { true, false, true, true }));
        std::vector<std::string> runs
            = DiaryCommand::executedRuns(reopened.getCommand()->getExecutedCommands());
        std::sort(runs.begin(), runs.end());
        EXPECT_EQ(runs, (std::vector<std::string> { "c:\\x\\", "mkdir", split }));
    }
}

// A line is recorded by its words kept apart: a value holding a blank stays one word, so the line
// that runs it never reads as the line whose text is the same with two words, and two lines that
// run the same words read as one.  Lines of plain words are recorded as they always were.
TEST(EntryCommand, ARunIsRecordedByItsWordsKeptApart)
{
    TestPlan t;
    DiaryEntry* entry = t.add("T");
    entry->addVariable(new OVVariable("x", "b c", true));
    EntryCommand& command = *entry->getCommand();
    ASSERT_EQ(command.setCommandsText("echo $<x>\necho b c\necho \"b c\"\necho 'b c'"), OVErrC_ok);
    std::vector<std::string> texts;
    for (const DiaryCommand& parsed : command.getCommands())
        texts.push_back(parsed.getCommand());
    EXPECT_NE(texts[0], texts[1]);
    EXPECT_EQ(texts[1], "echo b c");
    EXPECT_EQ(texts[2], "echo \"b c\"");
    EXPECT_EQ(EntryCommand::runTextOf(*entry, "echo $<x>"), texts[0]);
    bool complete = false;
    ASSERT_EQ(command.runCommand(texts[0], complete), OVErrC_ok);
    EXPECT_EQ(executedOf(command), (std::vector<bool> { true, false, true, false }));
    DiaryEntry reopened;
    ASSERT_EQ(reopened.readFromText(textOf(*entry), 0), OVErrC_ok);
    ASSERT_EQ(reopened.getCommand()->parseCommands(), OVErrC_ok);
    EXPECT_EQ(executedOf(*reopened.getCommand()), (std::vector<bool> { true, false, true, false }));
    ASSERT_EQ(command.runCommand(texts[1], complete), OVErrC_ok);
    EXPECT_EQ(executedOf(command), (std::vector<bool> { true, true, true, false }));

    // Whatever the words hold, the text they are recorded by splits back into exactly them.
    for (const std::string value : { "", "a\"b", "a\\b c", "'", "a\tb", "\"\\\"" }) {
        SCOPED_TRACE(value);
        entry->setVariable("x", value);
        const std::string text = EntryCommand::runTextOf(*entry, "echo $<x>");
        EXPECT_EQ(DiaryCommand::splitWords(text, {}), (std::vector<std::string> { "echo", value }))
            << text;
    }
}

// A version that knows only the plain form parts a record at each ";": it reads no piece of a run
// that holds one, reads each other run as itself, and its appended run reads back here as
// itself.  A record of the escaped form written before reads as it did, and a plain record too.
TEST(EntryCommand, ARecordReadsTheSameToAnOlderVersionAsFarAsItCan)
{
    const std::vector<std::string> runs = { "sh a;mkdir never-made", "echo b", "C:\\tools\\x" };
    const std::string record = DiaryCommand::executedRecord(runs);
    const std::vector<std::string> pieces = splitText(record, ';');
    for (const char* never : { "sh a", "mkdir never-made", "sh a\\", "a" })
        EXPECT_EQ(std::find(pieces.begin(), pieces.end(), never), pieces.end()) << never;
    EXPECT_NE(std::find(pieces.begin(), pieces.end(), "echo b"), pieces.end());
    // Runs without ";" or a last "\" stay plain, as records always were; a run ending in "\",
    // which the version before would read as closing the escaped form, is marked.
    EXPECT_EQ(DiaryCommand::executedRecord({ "a", "", "C:\\x" }), "a;;C:\\x;");
    EXPECT_EQ(DiaryCommand::executedRecord({ "C:\\x\\", "b" }), "\\<;C:\\\\x\\\\;b;\\>;");

    const struct
    {
        const char* record;
        std::vector<std::string> runs;
    } before[] = {
        { "a\\;b;c;\\", { "a;b", "c" } },
        { "\\\\x\\;y;\\\\;\\", { "\\x;y", "\\" } },
        { "a;b\\;c;", { "a", "b\\", "c" } },
        { "C:\\x;\\\\srv\\a;", { "C:\\x", "\\\\srv\\a" } },
    };
    for (const auto& b : before) {
        SCOPED_TRACE(b.record);
        EXPECT_EQ(DiaryCommand::executedRuns(b.record), b.runs);
    }
}

TEST(EntryCommand, StoredFormWritesOnlyWhatIsSetAndParsesAfterReading)
{
    TestPlan t;
    DiaryEntry* entry = t.add("T");
    EXPECT_EQ(textOf(*entry).find("cd"), std::string::npos);
    EXPECT_EQ(textOf(*entry).find("ex"), std::string::npos);
    entry->getCommand()->setCommands("@AUTOEND;a;b");
    bool complete = false;
    entry->getCommand()->runCommand("a", complete);
    const std::string text = textOf(*entry);
    DiaryEntry copy;
    ASSERT_EQ(copy.readFromText(text, 0), OVErrC_ok);
    EXPECT_EQ(copy.getCommand()->getCommandsSource(), "@AUTOEND;a;b");
    EXPECT_EQ(copy.getCommand()->getExecutedCommands(), "a;");
    ASSERT_EQ(copy.getCommand()->getCommands().size(), 2u);
    EXPECT_TRUE(copy.getCommand()->getCommands()[0].isExecuted());
    EXPECT_TRUE(copy.getCommand()->getCommands()[1].isAutoEnd());
    EXPECT_EQ(text.find("sf"), std::string::npos);

    // The settled failed runs are counted per line as written and read back.
    entry->getCommand()->settleFailedRun("a");
    entry->getCommand()->settleFailedRun("b c");
    entry->getCommand()->settleFailedRun("a");
    DiaryEntry settled;
    ASSERT_EQ(settled.readFromText(textOf(*entry), 0), OVErrC_ok);
    EXPECT_EQ(settled.getCommand()->settledRuns("a"), 2);
    EXPECT_EQ(settled.getCommand()->settledRuns("b c"), 1);
    EXPECT_EQ(settled.getCommand()->settledRuns("b"), 0);
}

} // namespace
