// OVDefinitionFile: the block reader and writer of spec and query definition files.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace Omvari {

// Takes the blocks of a definition file as they close, in file order.
class OVDefinitionReceiver
{
public:
    virtual ~OVDefinitionReceiver();
    // A failing status ends reading; the blocks taken before stay.
    virtual int applySpecBlock(
        const std::string& name, const std::string& text, const std::string& fileName, int fileLine)
        = 0;
    virtual int applyQueryBlock(
        const std::string& name, const std::string& text, const std::string& fileName, int fileLine)
        = 0;
};

// A definition file holds spec blocks ("{" name ... "}") and query blocks
// ("<" name ... ">") between comment and empty lines.  Inside a block every
// line is body text except one whose trimmed form begins with a closer, so a
// body line beginning with "}" or ">" cannot be written.
class OVDefinitionFile
{
public:
    enum BlockKind {
        SpecBlock,
        QueryBlock,
    };

    // Reads the file at path, handing each closed block to receiver.  Every
    // failure is a user error; the first one ends reading.
    static int read(const std::string& path, OVDefinitionReceiver& receiver);
    // The same from a stream; path names it in messages and to the receiver.
    static int read(std::istream& in, const std::string& path, OVDefinitionReceiver& receiver);

    // Writes one block: a line of 72 "#", the opener and the name, the text
    // (with a line break added when it does not end in one), the closer.  A
    // name or a text line that would not read back the same is refused with
    // a user error and nothing is written.
    static int writeBlock(
        std::ostream& out, BlockKind kind, const std::string& name, const std::string& text);
    // Replaces the file at path crash-safely with what writeBlocks writes; a
    // failing writeBlocks leaves the file as it was.
    static int write(const std::string& path, const std::function<int(std::ostream&)>& writeBlocks);
};

} // namespace Omvari
