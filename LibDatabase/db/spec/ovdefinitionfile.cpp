// OVDefinitionFile: splitting definition files into blocks and writing them back.
#include "LibDatabase/db/spec/ovdefinitionfile.h"

#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovdbconstants.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <istream>
#include <sstream>

namespace Omvari {

namespace {

// The form used to classify a line: tabs made blanks, trimmed at both ends.
std::string trimmedLine(const std::string& line)
{
    return cleanedText(line, true, false, true, true);
}

struct BlockSyntax
{
    char open; // first byte of the opening line
    char close; // first byte of the closing line
    const char* kind; // the word in messages
};

const BlockSyntax blockSyntax[] = {
    { '{', '}', "spec" },
    { '<', '>', "query" },
};

const BlockSyntax& syntaxOf(OVDefinitionFile::BlockKind kind)
{
    return blockSyntax[kind == OVDefinitionFile::SpecBlock ? 0 : 1];
}

// The state of one read: at most one block is open.
class BlockReader
{
public:
    BlockReader(const std::string& path, OVDefinitionReceiver& receiver)
        : m_path(path)
        , m_receiver(receiver)
    {
    }

    int readLine(std::string line, int lineNo)
    {
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        const std::string trimmed = trimmedLine(line);
        if (m_open)
            return readBodyLine(line, trimmed, lineNo);
        if (trimmed.empty() || trimmed[0] == '#')
            return OVErrC_ok;
        if (trimmed[0] == '{')
            return openBlock(OVDefinitionFile::SpecBlock, trimmed, lineNo);
        if (trimmed[0] == '<')
            return openBlock(OVDefinitionFile::QueryBlock, trimmed, lineNo);
        return raiseUserError(OVErrC_FileLineInvalid, OV_HERE,
            "(%s:%d): error: Unknown line \"%s\" outside spec definition.", m_path.c_str(), lineNo,
            trimmed.c_str());
    }

    // An open block at the end of the file is unterminated, whatever its kind.
    int finish(int lineCount) const
    {
        if (!m_open)
            return OVErrC_ok;
        return raiseUserError(OVErrC_FileLineInvalid, OV_HERE,
            "(%s:%d): error: Unterminated %s \"%s\"", m_path.c_str(), lineCount,
            syntaxOf(m_kind).kind, m_name.c_str());
    }

private:
    int openBlock(OVDefinitionFile::BlockKind kind, const std::string& trimmed, int lineNo)
    {
        const std::string name = trimmedLine(trimmed.substr(1));
        if (name.empty())
            return raiseUserError(OVErrC_FileLineInvalid, OV_HERE, "(%s:%d): error: Empty %s name.",
                m_path.c_str(), lineNo, syntaxOf(kind).kind);
        m_open = true;
        m_kind = kind;
        m_name = name;
        m_openLine = lineNo;
        m_text.clear();
        return OVErrC_ok;
    }

    int readBodyLine(const std::string& line, const std::string& trimmed, int lineNo)
    {
        const char first = trimmed.empty() ? '\0' : trimmed[0];
        const BlockSyntax& own = syntaxOf(m_kind);
        const BlockSyntax& other
            = syntaxOf(m_kind == OVDefinitionFile::SpecBlock ? OVDefinitionFile::QueryBlock
                                                             : OVDefinitionFile::SpecBlock);
        if (first == own.close)
            return closeBlock();
        if (first == other.close)
            return raiseUserError(OVErrC_FileLineInvalid, OV_HERE,
                "(%s:%d): error: Extra \"%c\" tag.", m_path.c_str(), lineNo, other.close);
        m_text += line;
        m_text += '\n';
        return OVErrC_ok;
    }

    int closeBlock()
    {
        m_open = false;
        const int status = m_kind == OVDefinitionFile::SpecBlock
            ? m_receiver.applySpecBlock(m_name, m_text, m_path, m_openLine)
            : m_receiver.applyQueryBlock(m_name, m_text, m_path, m_openLine);
        m_name.clear();
        m_text.clear();
        OV_CHECK(status);
        return status;
    }

    const std::string& m_path; // as given to the reader
    OVDefinitionReceiver& m_receiver; // takes the closed blocks
    bool m_open = false; // a block is open
    OVDefinitionFile::BlockKind m_kind = OVDefinitionFile::SpecBlock; // of the open block
    std::string m_name; // of the open block
    int m_openLine = 0; // line of its opening line
    std::string m_text; // its body so far
};

// Whether a name reads back the same from an opening line.
bool isWritableName(const std::string& name)
{
    return !name.empty() && name.find_first_of("\r\n") == std::string::npos
        && trimmedLine(name) == name;
}

// Line number (from 1) of the first text line that a block could not hold
// (one whose trimmed form begins with a closer), or 0.
int firstUnwritableLine(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    for (int lineNo = 1; std::getline(lines, line); ++lineNo) {
        const std::string trimmed = trimmedLine(line);
        if (!trimmed.empty() && (trimmed[0] == '}' || trimmed[0] == '>'))
            return lineNo;
    }
    return 0;
}

} // namespace

OVDefinitionReceiver::~OVDefinitionReceiver() = default;

int OVDefinitionFile::read(const std::string& path, OVDefinitionReceiver& receiver)
{
    QFile file(toQString(path));
    if (!file.open(QIODevice::ReadOnly))
        return raiseUserError(OVErrC_FileOpen, OV_HERE, "Could not open the file %s", path.c_str());
    const QByteArray content = file.readAll();
    std::istringstream in(
        std::string(content.constData(), static_cast<std::size_t>(content.size())));
    OV_CHECK(read(in, path, receiver));
    return OVErrC_ok;
}

int OVDefinitionFile::read(
    std::istream& in, const std::string& path, OVDefinitionReceiver& receiver)
{
    BlockReader reader(path, receiver);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line))
        OV_CHECK(reader.readLine(line, ++lineNo));
    OV_CHECK(reader.finish(lineNo));
    return OVErrC_ok;
}

int OVDefinitionFile::writeBlock(
    std::ostream& out, BlockKind kind, const std::string& name, const std::string& text)
{
    const BlockSyntax& syntax = syntaxOf(kind);
    if (!isWritableName(name))
        return raiseUserError(OVErrC_FileLineInvalid, OV_HERE,
            "The %s name \"%s\" cannot be written to a definition file.", syntax.kind,
            name.c_str());
    const int badLine = firstUnwritableLine(text);
    if (badLine > 0)
        return raiseUserError(OVErrC_FileLineInvalid, OV_HERE,
            "The %s \"%s\" cannot be exported: its line %d begins with \"}\" or \">\".",
            syntax.kind, name.c_str(), badLine);
    out << OVDBConst::SeparatorLine << '\n' << syntax.open << name << '\n' << text;
    if (!text.empty() && text.back() != '\n')
        out << '\n';
    out << syntax.close << '\n';
    return OVErrC_ok;
}

int OVDefinitionFile::write(
    const std::string& path, const std::function<int(std::ostream&)>& writeBlocks)
{
    std::ostringstream out;
    OV_CHECK(writeBlocks(out));
    return OVFileIO::replaceDurably(path, out.str());
}

} // namespace Omvari
