// The line-based text form of stored objects: entries, line writers, object reader.
#pragma once

#include "LibCore/error/overror.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace Omvari {

class OVObject;
class OVSrl;

// One entry line of an object block as read: a tagged value, a member (its
// tag and its whole block as text) or a plain value.
class OVSerialisationEntry
{
public:
    enum Type { TaggedValue = 0, Member = 1, PlainValue = 2 };

    OVSerialisationEntry() = default;
    OVSerialisationEntry(int entryType, std::string tag, std::string value);
    OVSerialisationEntry(const OVSerialisationEntry& other) = default;
    OVSerialisationEntry& operator=(const OVSerialisationEntry& other) = default;
    virtual ~OVSerialisationEntry();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Reads the next entry.  OVErrC_okEndOfRecord at a close line or when
    // nothing more can be read; a member block cut off by the end of the input
    // raises OVErrC_FileTooShort.
    int read(std::istream& in);
    // Writes the entry back in the form in which it was read.
    int write(std::ostream& out) const;

    int getEntryType() const { return m_entryType; }
    const std::string& getTag() const { return m_tag; }
    const std::string& getValue() const { return m_value; }

private:
    int readMemberBlock(std::istream& in);

    int m_entryType = PlainValue; // 0 tagged value, 1 member, 2 plain value
    std::string m_tag; // empty for a plain value
    std::string m_value; // unescaped value, or a member's block lines each ending in "\n"
};

// The lines of a text as the readers take them: up to each line feed, with
// carriage returns and zero bytes left out (the writer cannot write them
// back).  A line is a view into the text, or into the cursor's own copy when
// something was left out; it stays valid until the next line is taken.
class OVTextLines
{
public:
    explicit OVTextLines(std::string_view text);
    // False at the end of the text.
    bool next(std::string_view& line);
    // Offset of the next line in the text.
    size_t position() const { return m_position; }
    // Whether the last line taken ended with a line feed.
    bool lastLineEnded() const { return m_lastEnded; }
    // Whether the last line taken is the text's own bytes.
    bool lastLineUnchanged() const { return m_lastUnchanged; }
    // Whether a line was asked for after the last one.
    bool exhausted() const { return m_exhausted; }
    std::string_view text() const { return m_text; }

private:
    std::string_view m_text;
    size_t m_position = 0;
    bool m_lastEnded = true;
    bool m_lastUnchanged = true;
    bool m_exhausted = false;
    bool m_plain; // the text holds no byte that a line leaves out
    std::string m_cleaned; // the last line, when bytes were left out
};

// One entry as read from a text, the same as OVSerialisationEntry reads it;
// its tag and value view the text or the reader's storage.
struct OVEntryView
{
    int type = OVSerialisationEntry::PlainValue;
    std::string_view tag;
    std::string_view value;
    bool taken = false; // a member took it
};

// Texts that an entry view may need beyond the text read: unescaped values
// and member blocks put together again.  Addresses stay while it lives.
class OVEntryStore
{
public:
    OVEntryStore();
    ~OVEntryStore();
    OVEntryStore(const OVEntryStore&) = delete;
    OVEntryStore& operator=(const OVEntryStore&) = delete;
    // An empty text that lives until reset.
    std::string& newText();
    // Every text is free again (their memory is kept for reuse).
    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Reads the next entry from lines, as OVSerialisationEntry::read does from
// a stream, with the same statuses and errors.  With cut given, lines may be
// the first part of a longer text: a member block that they end inside sets
// it and returns without an error, so that the caller can read on and take
// the entry again.
int readEntryView(OVTextLines& lines, OVEntryView& entry, OVEntryStore& store, bool* cut = nullptr);

// An output stream that appends to a text of its own, which can be taken
// without a copy: a whole plan is written into one buffer that goes to disk
// in one write.  The line writers append to that text directly.  Its
// position (tellp) is the count of characters written, spilled ones
// included, while nobody empties the text.
class OVTextOutStream : public std::ostream
{
public:
    OVTextOutStream();
    ~OVTextOutStream() override;
    OVTextOutStream(const OVTextOutStream&) = delete;
    OVTextOutStream& operator=(const OVTextOutStream&) = delete;

    std::string& text();
    // The text of out when out is a stream of this kind, else null.
    static std::string* textOf(std::ostream& out);

    // From now on, each time a line ends with the text at least piece long,
    // the text is handed to spill and emptied (its memory is kept): a large
    // text goes to its file while it is being written, through a buffer
    // that stays in the processor's cache.  A failing spill fails the line.
    void spillEvery(size_t piece, std::function<int(std::string_view)> spill);
    // Hands the rest of the text to the spill.
    int spillRest();
    // The line writers call this after each line written to out.
    static int lineEnded(std::ostream& out);

private:
    class Buffer;
    std::unique_ptr<Buffer> m_buffer;
};

// Line writers.  Each line ends with a line feed (the caller flushes once
// at the end); a stream that is not good afterwards raises OVErrC_FileWrite.
int writeTaggedValue(const std::string& tag, const std::string& value, std::ostream& out);
// printf-formatted value; outside input never becomes the format.
int writeTaggedValuef(const std::string& tag, std::ostream& out, const char* format, ...)
    OV_PRINTF_FORMAT(3, 4);
int writeObjectMember(const std::string& tag, const OVObject& object, std::ostream& out, int flags);
int writePlainValue(const std::string& value, std::ostream& out);
// The member line ("@" and the escaped tag) that precedes a member's block.
int writeMemberLine(const std::string& tag, std::ostream& out);
// The tagged line of the serialiser's value at index.
// The tag is composed of prefix and tag (composeTag).
int writeTaggedSrlValue(
    std::string_view prefix, std::string_view tag, OVSrl& serialiser, int index, std::ostream& out);
// Writes the text and a line feed as they are.
int writeLineText(std::string_view text, std::ostream& out);
// Appends text escaped as the writers escape a line: a line feed becomes
// "\n", a backslash is doubled, carriage returns and zero bytes are dropped.
void appendEscapedText(std::string& out, std::string_view text);
// Escapes, in place, the part of text from position from on.
void escapeTextFrom(std::string& text, size_t from);

// The object reader: skips to the next open line, then creates an object of
// the class it names (out) or reads into an existing one (into); exactly one
// of the two is given.  OVErrC_okEndOfFile when no block remains.  When
// creating, *out is set as soon as the object exists: from then on the
// caller owns it, also when a later step fails or throws.
int readObject(std::istream& in, OVObject** out, OVObject* into, int flags);
int createFromStream(std::istream& in, OVObject** out, int flags);
int createFromText(const std::string& text, OVObject** out, int flags);
// The object reader over a text's lines, as readObject over a stream.
int readObjectLines(OVTextLines& lines, OVObject** out, OVObject* into, int flags);
int createFromTextView(std::string_view text, OVObject** out, int flags);

// The tag alone for an empty prefix, else prefix + "+" + tag.
void composeTag(const std::string& prefix, const std::string& tag, std::string& out);

// Deepest nesting of object blocks that the reader follows.
constexpr int OVMaxObjectNesting = 200;

} // namespace Omvari
