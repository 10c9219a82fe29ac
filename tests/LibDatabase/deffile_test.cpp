// Definition files: splitting into spec and query blocks, reader errors, block writing and export.
#include "dbtestsupport.h"

#include "LibDatabase/db/spec/ovdefinitionfile.h"
#include "LibDatabase/db/spec/ovobjectspec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace OvDbTest {
namespace {

// Feeds definition text to OVDefinitionFile and compares what comes out with literal blocks and
// messages. The reader tests go through readText, which runs read over a string with a Recorder as
// receiver and returns the status, the raised error and the delivered blocks. The writer tests
// call writeBlock on a string stream, or write on a path in a temporary folder, and read the
// result back into a Recorder. Block is the common currency: the expected vectors and the recorded
// ones are compared whole, source position included.
struct Block
{
    char kind; // 's' or 'q'
    std::string name;
    std::string text;
    std::string fileName;
    int fileLine;

    // File name and line take part, so a block with the right body but a wrong opening line still
    // fails the vector comparisons.
    bool operator==(const Block& o) const
    {
        return kind == o.kind && name == o.name && text == o.text && fileName == o.fileName
            && fileLine == o.fileLine;
    }
};

// GoogleTest picks this up by argument-dependent lookup when a comparison fails; it has to stay in
// Block's namespace to be found.
std::ostream& operator<<(std::ostream& os, const Block& b)
{
    return os << b.kind << " " << b.name << " [" << b.text << "] " << b.fileName << ":"
              << b.fileLine;
}

// Keeps the blocks in file order; a spec named "Refused" fails.
class Recorder : public OVDefinitionReceiver
{
public:
    // A refusal returns before push_back, so a refused block leaves no trace in m_blocks.
    int applySpecBlock(const std::string& name, const std::string& text,
        const std::string& fileName, int fileLine) override
    {
        if (name == "Refused")
            return raiseUserError(OVErrC_InvalidValue, OV_HERE, "%s", "refused");
        m_blocks.push_back({ 's', name, text, fileName, fileLine });
        return OVErrC_ok;
    }
    int applyQueryBlock(const std::string& name, const std::string& text,
        const std::string& fileName, int fileLine) override
    {
        m_blocks.push_back({ 'q', name, text, fileName, fileLine });
        return OVErrC_ok;
    }

    std::vector<Block> m_blocks;
};

// status keeps its initial 0 unless read returns normally, because the assignment sits inside the
// lambda given to catchRaised.
struct ReadResult
{
    int status = 0;
    Raised raised;
    std::vector<Block> blocks;
};

// The path "dir/types.def" is just a label here: the content comes from the stream, and the label
// turns up in the blocks and the error messages.
ReadResult readText(const std::string& content)
{
    ReadResult result;
    Recorder recorder;
    std::istringstream in(content);
    result.raised = catchRaised(
        [&] { result.status = OVDefinitionFile::read(in, "dir/types.def", recorder); });
    result.blocks = recorder.m_blocks;
    return result;
}

TEST(DefinitionFileRead, BlocksCarryTheirBodyAndOpeningLine)
{
    const ReadResult result = readText("{Task\n"
                                       "  $<A> = init();\r\n"
                                       "\t# body comment\n"
                                       "\n"
                                       "  { <\n"
                                       "} trailing ignored\n"
                                       "\n"
                                       "# file comment\n"
                                       "  < \tAll tasks \n"
                                       "Condition x\n"
                                       ">\n"
                                       "{Task\n"
                                       "}\n");
    ASSERT_EQ(result.status, OVErrC_ok) << result.raised.details;
    // The line is that of the opening tag, hence 1, 9 and 12. A second "Task" is delivered as a
    // block of its own, and a block closed at once has an empty text.
    const std::vector<Block> expected = {
        { 's', "Task", "  $<A> = init();\n\t# body comment\n\n  { <\n", "dir/types.def", 1 },
        { 'q', "All tasks", "Condition x\n", "dir/types.def", 9 },
        { 's', "Task", "", "dir/types.def", 12 },
    };
    EXPECT_EQ(result.blocks, expected);
}

TEST(DefinitionFileRead, ErrorsNameTheFileAndLine)
{
    std::string longFile = "{Open\n";
    for (int i = 2; i <= 40; ++i)
        longFile += "x;\n";
    const struct
    {
        std::string content;
        // Quoted input is tidied first: "a\tb " appears as "a b", and "  }" without its indent.
        const char* message;
        // Blocks completed before the error have already gone to the receiver and are not taken
        // back.
        size_t blocksKept;
    } cases[] = {
        { "{Kept\n}\n{  \n}\n", "(dir/types.def:3): error: Empty spec name.", 1 },
        { "\n<\t\n", "(dir/types.def:2): error: Empty query name.", 0 },
        { "  }\n", "(dir/types.def:1): error: Unknown line \"}\" outside spec definition.", 0 },
        { "a\tb \n", "(dir/types.def:1): error: Unknown line \"a b\" outside spec definition.", 0 },
        { "{S\n  > x\n", "(dir/types.def:2): error: Extra \">\" tag.", 0 },
        { "<Q\n}\n", "(dir/types.def:2): error: Extra \"}\" tag.", 0 },
        { longFile, "(dir/types.def:40): error: Unterminated spec \"Open\"", 0 },
        { "{A\n}\n<Q\nCondition x\n", "(dir/types.def:4): error: Unterminated query \"Q\"", 1 },
        { "{A\n}\n{Refused\n}\n{B\n}\n", "refused", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const ReadResult result = readText(c.content);
        // A severity of 1 also shows that read returned a status, as the initial 0 would otherwise
        // remain.
        EXPECT_EQ(severityOf(result.status), 1);
        // For the "Refused" case the receiver's own message arrives unchanged, without the file
        // and line prefix of the reader's errors.
        EXPECT_EQ(result.raised.details, c.message);
        // In the "Refused" case just A is kept: reading stops at the refusal and B is never
        // delivered.
        EXPECT_EQ(result.blocks.size(), c.blocksKept);
    }
}

TEST(DefinitionFileRead, MissingFileIsAUserError)
{
    Recorder recorder;
    int status = 0;
    // This overload opens the path itself, so the error names the file without a line.
    const Raised raised
        = catchRaised([&] { status = OVDefinitionFile::read("/nonexistent/x.def", recorder); });
    EXPECT_EQ(severityOf(status), 1);
    EXPECT_EQ(raised.details, "Could not open the file /nonexistent/x.def");
}

TEST(DefinitionFileRead, CompileErrorsPointAtTheFileLine)
{
    const ReadResult result = readText("{Task\nbaseOnly;\nbogus;\n}\n");
    ASSERT_EQ(result.blocks.size(), 1u);
    const Block& block = result.blocks[0];
    OVObjectSpec spec(block.name);
    spec.setText(block.text);
    // The compiler needs the opening line to turn a line of the body into a line of the file.
    spec.setSourceLocation(block.fileName, block.fileLine);
    int line = 0;
    const Raised raised = catchRaised([&] { spec.compile(&line); });
    EXPECT_EQ(raised.details, "dir/types.def:3: error  Unknown symbol \"bogus\"");
    EXPECT_EQ(line, 2);
}

TEST(DefinitionFileWrite, BlocksThatWouldNotReadBackAreRefused)
{
    const struct
    {
        OVDefinitionFile::BlockKind kind;
        const char* name;
        const char* text;
        const char* message;
    } cases[] = {
        { OVDefinitionFile::SpecBlock, "Task", "a;\n  } b\n",
            "The spec \"Task\" cannot be exported: its line 2 begins with \"}\" or \">\"." },
        { OVDefinitionFile::QueryBlock, "Q", "x\n\n\t>y",
            "The query \"Q\" cannot be exported: its line 3 begins with \"}\" or \">\"." },
        { OVDefinitionFile::SpecBlock, "", "",
            "The spec name \"\" cannot be written to a definition file." },
        { OVDefinitionFile::SpecBlock, " Task", "",
            "The spec name \" Task\" cannot be written to a definition file." },
        { OVDefinitionFile::QueryBlock, "A\nB", "",
            "The query name \"A\nB\" cannot be written to a definition file." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ostringstream out;
        int status = 0;
        const Raised raised = catchRaised(
            [&] { status = OVDefinitionFile::writeBlock(out, c.kind, c.name, c.text); });
        EXPECT_EQ(severityOf(status), 1);
        EXPECT_EQ(raised.details, c.message);
        // The checks run before the first character is written, so a refused block leaves no
        // half-written output.
        EXPECT_EQ(out.str(), "");
    }
}

TEST(DefinitionFileWrite, ExportThenImportGivesTheSameBlocks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("types.def").toStdString();
    // The line numbers follow from one line written ahead of each opening tag: the first tag is on
    // 2, its four body lines on 3 to 6 and its end on 7, which puts the next tags on 9 and 12. The
    // bodies carry braces and a leading "<", which are harmless because a body line ends a block
    // just when it begins with "}" or ">".
    const std::vector<Block> blocks = {
        { 's', "Task", "# note\n\n  $<A> = init(\"{x}\");\n<not a query\n", path, 2 },
        { 's', "Empty", "", path, 9 },
        { 'q', "Open tasks", "  Condition }\n", path, 12 },
    };
    const auto writeAll = [&](std::ostream& out) {
        for (const Block& b : blocks)
            OV_CHECK(OVDefinitionFile::writeBlock(out,
                b.kind == 's' ? OVDefinitionFile::SpecBlock : OVDefinitionFile::QueryBlock, b.name,
                b.text));
        return OVErrC_ok;
    };
    ASSERT_EQ(OVDefinitionFile::write(path, writeAll), OVErrC_ok);
    Recorder recorder;
    ASSERT_EQ(OVDefinitionFile::read(path, recorder), OVErrC_ok);
    EXPECT_EQ(recorder.m_blocks, blocks);

    // A failing block leaves the earlier export untouched.
    const auto failing = [&](std::ostream& out) {
        // This block is valid on purpose, so that output has already been produced when the next
        // one fails.
        OV_CHECK(OVDefinitionFile::writeBlock(out, OVDefinitionFile::SpecBlock, "New", ""));
        OV_CHECK(OVDefinitionFile::writeBlock(out, OVDefinitionFile::SpecBlock, "Bad", "}\n"));
        return OVErrC_ok;
    };
    EXPECT_EQ(
        catchRaised([&] { OVDefinitionFile::write(path, failing); }).code, OVErrC_FileLineInvalid);
    Recorder again;
    ASSERT_EQ(OVDefinitionFile::read(path, again), OVErrC_ok);
    EXPECT_EQ(again.m_blocks, blocks);
    // The failed export leaves no second file beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(DefinitionFileWrite, UncreatableFileIsReported)
{
    QTemporaryDir dir;
    // The folder "missing" does not exist, and write does not create it.
    const std::string path = dir.filePath("missing/types.def").toStdString();
    int status = 0;
    // The callback reports success, so the error can come from nothing but creating the file.
    const Raised raised = catchRaised(
        [&] { status = OVDefinitionFile::write(path, [](std::ostream&) { return OVErrC_ok; }); });
    EXPECT_EQ(severityOf(status), 1);
    EXPECT_EQ(raised.code, OVErrC_FileCreate);
    EXPECT_EQ(raised.details, "Could not create the file " + path);
}

} // namespace
} // namespace OvDbTest
