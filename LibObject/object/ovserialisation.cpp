// The text form of stored objects: entry reader and writer, line writers, object reader.
#include "LibObject/object/ovserialisation.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibObject/object/ovobject.h"
#include "LibObject/object/ovsrl.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <typeinfo>
#include <vector>

namespace Omvari {

namespace {

// One line up to the next line feed, without its carriage returns; false when
// nothing can be read.  Zero bytes go too: the writer cannot write them back
// (escaping drops them), so a value read with them would not survive a write.
bool readLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    line.erase(
        std::remove_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\0'; }),
        line.end());
    return true;
}

int writeFailure(const std::string& location)
{
    return raiseInternalError(OVErrC_FileWrite, location, "%s", "Write operation failed.");
}

bool needsEscape(char c)
{
    // Every text written passes here character by character; the three
    // control characters are all at or below '\r', so most characters take
    // one comparison and the backslash test.
    return (static_cast<unsigned char>(c) <= '\r' && (c == '\n' || c == '\r' || c == '\0'))
        || c == '\\';
}

// A line, built in a buffer of the thread that is kept between lines.
class LineBuffer
{
public:
    LineBuffer()
    {
        if (t_depth == t_pool.size())
            t_pool.push_back(std::make_unique<std::string>());
        m_text = t_pool[t_depth++].get();
        m_text->clear();
    }
    ~LineBuffer() { --t_depth; }
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;
    std::string& operator*() const { return *m_text; }

private:
    static thread_local std::vector<std::unique_ptr<std::string>> t_pool;
    static thread_local size_t t_depth;
    std::string* m_text;
};

thread_local std::vector<std::unique_ptr<std::string>> LineBuffer::t_pool;
thread_local size_t LineBuffer::t_depth = 0;

// Skips to the next open line; false at the end of the input.
bool findOpenLine(std::istream& in, std::string& className)
{
    std::string line;
    while (readLine(in, line)) {
        if (!line.empty() && line[0] == '{') {
            className = line.substr(1);
            return true;
        }
    }
    return false;
}

// Counts the nesting of object blocks being read on this thread.  The reader
// recurses once per level (a member's class reads its own members), so the
// depth is bounded to keep hostile input from exhausting the stack.
thread_local int t_readDepth = 0;

struct NestingGuard
{
    NestingGuard() { ++t_readDepth; }
    ~NestingGuard() { --t_readDepth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

// The nesting of a member block, followed line by line: open lines start
// with "{", close lines with "}", and other lines may come before the open
// line.  A close line ahead of the open line would make the enclosing blocks
// count a different nesting than this one, so it is refused.
class BlockNesting
{
public:
    int take(std::string_view line)
    {
        if (!line.empty() && line[0] == '{') {
            ++m_depth;
            m_opened = true;
        } else if (!line.empty() && line[0] == '}') {
            if (!m_opened)
                return raiseInternalError(
                    OVErrC_FileInvalid, OV_HERE, "%s", "The member block closes before it opens.");
            --m_depth;
        }
        return OVErrC_ok;
    }
    // The block's own close line has been taken.
    bool closed() const { return m_opened && m_depth == 0; }

private:
    int m_depth = 0; // open lines taken less close lines taken
    bool m_opened = false; // the block's open line has been taken
};

} // namespace

// ---------------------------------------------------------------------------

OVSerialisationEntry::~OVSerialisationEntry() = default;

std::ostream& OVSerialisationEntry::dump(std::ostream& os, int indent) const
{
    OVDump d("OVSerialisationEntry", os, indent);
    OV_DUMP(d, m_entryType);
    OV_DUMP(d, m_tag);
    OV_DUMP(d, m_value);
    return os;
}

OVSerialisationEntry::OVSerialisationEntry(int entryType, std::string tag, std::string value)
    : m_entryType(entryType)
    , m_tag(std::move(tag))
    , m_value(std::move(value))
{
}

int OVSerialisationEntry::read(std::istream& in)
{
    std::string line;
    if (!readLine(in, line))
        return OVErrC_okEndOfRecord;
    if (line.empty()) {
        m_entryType = PlainValue;
        m_tag.clear();
        m_value.clear();
        return OVErrC_ok;
    }
    switch (line[0]) {
    case '!': {
        m_entryType = TaggedValue;
        const std::string text = unescapeText(line);
        const size_t mark = text.find('!', 1);
        m_tag = text.substr(1, mark == std::string::npos ? std::string::npos : mark - 1);
        m_value = mark == std::string::npos ? std::string() : text.substr(mark + 1);
        return OVErrC_ok;
    }
    case '@':
        m_entryType = Member;
        // The writer escapes member tags, so the reader unescapes them: a tag
        // reads back as the tag that was written.
        m_tag = unescapeText(line.substr(1));
        m_value.clear();
        return readMemberBlock(in);
    case '}':
        return OVErrC_okEndOfRecord;
    default:
        m_entryType = PlainValue;
        m_tag.clear();
        m_value = unescapeText(line[0] == '\\' ? line.substr(1) : line);
        return OVErrC_ok;
    }
}

// Collects the lines of the member's block: up to the first line at which an
// open line has been seen and the open and close lines balance.  Only lines
// that are neither open nor close lines may come before the open line.
int OVSerialisationEntry::readMemberBlock(std::istream& in)
{
    std::string line;
    BlockNesting nesting;
    for (;;) {
        if (!readLine(in, line))
            return raiseInternalError(
                OVErrC_FileTooShort, OV_HERE, "%s", "Could not find the end of the class marker.");
        m_value += line;
        m_value += '\n';
        if (const int status = nesting.take(line); status != OVErrC_ok)
            return status;
        if (nesting.closed())
            return OVErrC_ok;
    }
}

int OVSerialisationEntry::write(std::ostream& out) const
{
    try {
        switch (m_entryType) {
        case TaggedValue:
            OV_CHECK(writeTaggedValue(m_tag, m_value, out));
            break;
        case Member:
            OV_CHECK(writeMemberLine(m_tag, out));
            out << m_value;
            break;
        default:
            OV_CHECK(writePlainValue(m_value, out));
            break;
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return out.good() ? OVErrC_ok : writeFailure(OV_HERE);
}

// ---------------------------------------------------------------------------

// One search of the whole text spares the search of each line (of which
// most texts have none to leave out).
OVTextLines::OVTextLines(std::string_view text)
    : m_text(text)
    , m_plain(text.empty()
          || (text.find('\r') == std::string_view::npos
              && std::memchr(text.data(), '\0', text.size()) == nullptr))
{
}

bool OVTextLines::next(std::string_view& line)
{
    if (m_position >= m_text.size()) {
        m_exhausted = true;
        return false;
    }
    const char* start = m_text.data() + m_position;
    const size_t left = m_text.size() - m_position;
    const void* feed = std::memchr(start, '\n', left);
    const size_t length = feed ? static_cast<size_t>(static_cast<const char*>(feed) - start) : left;
    m_position += feed ? length + 1 : length;
    m_lastEnded = feed != nullptr;
    line = std::string_view(start, length);
    m_lastUnchanged = m_plain
        || (line.find('\r') == std::string_view::npos
            && std::memchr(start, '\0', length) == nullptr);
    if (m_lastUnchanged)
        return true;
    m_cleaned.clear();
    for (const char c : line) {
        if (c != '\r' && c != '\0')
            m_cleaned += c;
    }
    line = m_cleaned;
    return true;
}

struct OVEntryStore::Impl
{
    std::deque<std::string> texts; // stable addresses; the first m_used are in use
    size_t used = 0;
};

OVEntryStore::OVEntryStore()
    : impl(std::make_unique<Impl>())
{
}

OVEntryStore::~OVEntryStore() = default;

std::string& OVEntryStore::newText()
{
    if (impl->used == impl->texts.size())
        impl->texts.emplace_back();
    std::string& text = impl->texts[impl->used++];
    text.clear();
    return text;
}

void OVEntryStore::reset()
{
    impl->used = 0;
}

namespace {

// The text unescaped, viewed in place when it holds no backslash.
std::string_view unescapedView(std::string_view text, OVEntryStore& store)
{
    if (text.find('\\') == std::string_view::npos)
        return text;
    std::string& out = store.newText();
    out = unescapeText(std::string(text));
    return out;
}

// The member block after its member line, as readMemberBlock collects it;
// viewed in the text when every line was kept whole with its line feed.
int readMemberBlockView(OVTextLines& lines, std::string_view& value, OVEntryStore& store, bool* cut)
{
    const size_t start = lines.position();
    std::string* copy = nullptr;
    std::string_view line;
    BlockNesting nesting;
    for (;;) {
        const size_t lineStart = lines.position();
        if (!lines.next(line)) {
            if (cut) {
                *cut = true;
                return OVErrC_ok;
            }
            return raiseInternalError(
                OVErrC_FileTooShort, OV_HERE, "%s", "Could not find the end of the class marker.");
        }
        if (!copy && (!lines.lastLineUnchanged() || !lines.lastLineEnded())) {
            copy = &store.newText();
            copy->assign(lines.text().substr(start, lineStart - start));
        }
        if (copy) {
            copy->append(line);
            *copy += '\n';
        }
        if (const int status = nesting.take(line); status != OVErrC_ok)
            return status;
        if (nesting.closed())
            break;
    }
    value = copy ? std::string_view(*copy) : lines.text().substr(start, lines.position() - start);
    return OVErrC_ok;
}

} // namespace

int readEntryView(OVTextLines& lines, OVEntryView& entry, OVEntryStore& store, bool* cut)
{
    std::string_view line;
    if (!lines.next(line))
        return OVErrC_okEndOfRecord;
    // A line with bytes left out lives in the cursor only until the next one.
    if (!lines.lastLineUnchanged())
        line = store.newText().assign(line);
    entry.taken = false;
    entry.tag = std::string_view();
    entry.value = std::string_view();
    if (line.empty()) {
        entry.type = OVSerialisationEntry::PlainValue;
        return OVErrC_ok;
    }
    switch (line[0]) {
    case '!': {
        entry.type = OVSerialisationEntry::TaggedValue;
        const std::string_view text = unescapedView(line, store);
        const size_t mark = text.find('!', 1);
        entry.tag
            = text.substr(1, mark == std::string_view::npos ? std::string_view::npos : mark - 1);
        if (mark != std::string_view::npos)
            entry.value = text.substr(mark + 1);
        return OVErrC_ok;
    }
    case '@':
        entry.type = OVSerialisationEntry::Member;
        entry.tag = unescapedView(line.substr(1), store);
        return readMemberBlockView(lines, entry.value, store, cut);
    case '}':
        return OVErrC_okEndOfRecord;
    default:
        entry.type = OVSerialisationEntry::PlainValue;
        entry.value = unescapedView(line[0] == '\\' ? line.substr(1) : line, store);
        return OVErrC_ok;
    }
}

// ---------------------------------------------------------------------------

// Every character goes straight to the text: there is no buffer to flush.
class OVTextOutStream::Buffer : public std::streambuf
{
public:
    std::string m_text;
    size_t m_piece = 0;
    std::function<int(std::string_view)> m_spill; // empty: the text is kept whole
    size_t m_spilled = 0; // the characters handed to the spill so far

    int spill()
    {
        const int status = m_spill(m_text);
        m_spilled += m_text.size();
        m_text.clear();
        return status;
    }

protected:
    // The position (tellp) counts the characters spilled and those held;
    // the stream cannot seek.
    pos_type seekoff(
        off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override
    {
        if (offset != 0 || way != std::ios_base::cur || which != std::ios_base::out)
            return pos_type(off_type(-1));
        return pos_type(static_cast<off_type>(m_spilled + m_text.size()));
    }
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            m_text += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        m_text.append(text, static_cast<size_t>(count));
        return count;
    }
};

OVTextOutStream::OVTextOutStream()
    : std::ostream(nullptr)
    , m_buffer(std::make_unique<Buffer>())
{
    rdbuf(m_buffer.get());
}

OVTextOutStream::~OVTextOutStream() = default;

std::string& OVTextOutStream::text()
{
    return m_buffer->m_text;
}

void OVTextOutStream::spillEvery(size_t piece, std::function<int(std::string_view)> spill)
{
    m_buffer->m_piece = piece;
    m_buffer->m_spill = std::move(spill);
}

int OVTextOutStream::spillRest()
{
    if (!m_buffer->m_spill || m_buffer->m_text.empty())
        return OVErrC_ok;
    return m_buffer->spill();
}

int OVTextOutStream::lineEnded(std::ostream& out)
{
    std::streambuf* buffer = out.rdbuf();
    if (!buffer || typeid(*buffer) != typeid(Buffer))
        return OVErrC_ok;
    Buffer& own = *static_cast<Buffer*>(buffer);
    if (!own.m_spill || own.m_text.size() < own.m_piece)
        return OVErrC_ok;
    return own.spill();
}

std::string* OVTextOutStream::textOf(std::ostream& out)
{
    // A comparison of the type is cheap; a cast would search the class tree
    // for every line written.
    std::streambuf* buffer = out.rdbuf();
    if (!buffer || typeid(*buffer) != typeid(Buffer))
        return nullptr;
    return &static_cast<Buffer*>(buffer)->m_text;
}

int writeLineText(std::string_view text, std::ostream& out)
{
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.put('\n');
    return out.good() ? OVErrC_ok : writeFailure(OV_HERE);
}

namespace {

// Where a line is put together: at the end of the text of a text stream
// (no copy), else in a buffer of the thread that is written to the stream
// in one piece.  A line not finished (a failed conversion) is taken back.
class LineSink
{
public:
    explicit LineSink(std::ostream& out)
        : m_out(out)
        , m_text(OVTextOutStream::textOf(out))
    {
        if (!m_text) {
            m_pooled.emplace();
            m_text = &**m_pooled;
        }
        m_start = m_text->size();
    }
    ~LineSink()
    {
        if (!m_finished)
            m_text->resize(m_start);
    }
    LineSink(const LineSink&) = delete;
    LineSink& operator=(const LineSink&) = delete;

    std::string& text() const { return *m_text; }
    // Offset of the line in text().
    size_t start() const { return m_start; }

    // Ends the line with its line feed and writes it when it is not written yet.
    int finish()
    {
        m_finished = true;
        *m_text += '\n';
        if (m_pooled)
            m_out.write(m_text->data(), static_cast<std::streamsize>(m_text->size()));
        else
            OV_CHECK(OVTextOutStream::lineEnded(m_out));
        return m_out.good() ? OVErrC_ok : writeFailure(OV_HERE);
    }

private:
    std::ostream& m_out;
    std::string* m_text;
    std::optional<LineBuffer> m_pooled;
    size_t m_start = 0;
    bool m_finished = false;
};

} // namespace

void appendEscapedText(std::string& out, std::string_view text)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!needsEscape(c))
            continue;
        out.append(text.data() + start, i - start);
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
}

void escapeTextFrom(std::string& text, size_t from)
{
    size_t first = from;
    while (first < text.size() && !needsEscape(text[first]))
        ++first;
    if (first == text.size())
        return;
    LineBuffer rest;
    (*rest).assign(text, first, std::string::npos);
    text.resize(first);
    appendEscapedText(text, *rest);
}

int writeTaggedValue(const std::string& tag, const std::string& value, std::ostream& out)
{
    LineSink line(out);
    std::string& text = line.text();
    text += '!';
    appendEscapedText(text, tag);
    text += '!';
    appendEscapedText(text, value);
    return line.finish();
}

int writeTaggedSrlValue(
    std::string_view prefix, std::string_view tag, OVSrl& serialiser, int index, std::ostream& out)
{
    LineSink line(out);
    std::string& text = line.text();
    text += '!';
    if (!prefix.empty()) {
        appendEscapedText(text, prefix);
        text += '+';
    }
    appendEscapedText(text, tag);
    text += '!';
    const size_t valueStart = text.size();
    OV_CHECK(serialiser.appendText(text, index));
    escapeTextFrom(text, valueStart);
    return line.finish();
}

int writeTaggedValuef(const std::string& tag, std::ostream& out, const char* format, ...)
{
    // The value grows as needed rather than being cut at a fixed buffer.
    va_list args;
    va_start(args, format);
    const std::string value = vformatString(format, args);
    va_end(args);
    try {
        OV_CHECK(writeTaggedValue(tag, value, out));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int writeObjectMember(const std::string& tag, const OVObject& object, std::ostream& out, int flags)
{
    try {
        OV_CHECK(writeMemberLine(tag, out));
        OV_CHECK(object.writeObject(out, flags));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int writeMemberLine(const std::string& tag, std::ostream& out)
{
    LineSink line(out);
    line.text() += '@';
    appendEscapedText(line.text(), tag);
    return line.finish();
}

int writePlainValue(const std::string& value, std::ostream& out)
{
    LineSink line(out);
    std::string& text = line.text();
    appendEscapedText(text, value);
    // A leading backslash keeps the line from reading as another line kind.
    if (text.size() > line.start()
        && std::string_view("\\!@{}").find(text[line.start()]) != std::string_view::npos)
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(line.start()), '\\');
    return line.finish();
}

// ---------------------------------------------------------------------------

namespace {

// Exactly one of out (a new object) and into (an existing one) is given.
int checkReadTargets(OVObject** out, OVObject* into)
{
    if (out && into)
        return raiseInternalError(
            OVErrC_NullPointer, OV_HERE, "%s", "Both inClass and outClass were supplied.");
    if (!out && !into)
        return raiseInternalError(
            OVErrC_NullPointer, OV_HERE, "%s", "Both inClass and outClass were nullptr.");
    return OVErrC_ok;
}

// The registry entry of a class name.  A plan names a few classes a great
// many times, so the last answers of this thread are kept; the registry
// never removes an entry, so a kept answer stays right.
const OVObjectIndexEntry* findClassEntry(std::string_view className)
{
    struct Known
    {
        std::string name;
        const OVObjectIndexEntry* entry = nullptr;
    };
    thread_local Known known[4];
    thread_local size_t next = 0;
    for (const Known& each : known) {
        if (each.entry && each.name == className)
            return each.entry;
    }
    const std::string name(className);
    const OVObjectIndexEntry* entry = OVObjectIndex::instance()->findByName(name);
    if (entry) {
        Known& slot = known[next++ % 4];
        slot.name = name;
        slot.entry = entry;
    }
    return entry;
}

// The registered creator of the class named by an open line, refused when
// reading one more nested object would pass the nesting limit.
int findReadCreator(std::string_view className, OVCreateFunction& create)
{
    const OVObjectIndexEntry* entry = findClassEntry(className);
    if (!entry)
        return raiseInternalError(OVErrC_ObjectUnknown, OV_HERE, "Could not identify object %s",
            std::string(className).c_str());
    create = entry->getCreateFunction();
    if (!create)
        return raiseInternalError(OVErrC_ObjectFuncNotRegistered, OV_HERE,
            "No create function for %s", std::string(className).c_str());
    if (t_readDepth >= OVMaxObjectNesting)
        return raiseInternalError(OVErrC_FileInvalid, OV_HERE,
            "Objects are nested more than %d levels deep.", OVMaxObjectNesting);
    return OVErrC_ok;
}

// The object to read into: into, or a new one handed out through out.
int readTarget(OVCreateFunction create, std::string_view className, OVObject** out, OVObject* into,
    OVObject*& object)
{
    object = into;
    if (!out)
        return OVErrC_ok;
    OVObject* created = nullptr;
    OV_CHECK(create(&created, nullptr));
    *out = created;
    if (!created)
        return addErrorTrace(
            OV_HERE, "Create function failed for %s", std::string(className).c_str());
    object = created;
    return OVErrC_ok;
}

} // namespace

int readObject(std::istream& in, OVObject** out, OVObject* into, int flags)
{
    if (const int status = checkReadTargets(out, into); isError(status))
        return status;
    std::string className;
    if (!findOpenLine(in, className))
        return OVErrC_okEndOfFile;
    OVCreateFunction create = nullptr;
    if (const int status = findReadCreator(className, create); isError(status))
        return status;
    const NestingGuard guard;
    try {
        OVObject* object = nullptr;
        if (const int status = readTarget(create, className, out, into, object); isError(status))
            return status;
        OV_CHECK(object->readEntries(in));
        OV_CHECK(object->serialise(&in, nullptr, std::string(), flags));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int readObjectLines(OVTextLines& lines, OVObject** out, OVObject* into, int flags)
{
    if (const int status = checkReadTargets(out, into); isError(status))
        return status;
    std::string_view line;
    bool found = false;
    while (!found && lines.next(line))
        found = !line.empty() && line[0] == '{';
    if (!found)
        return OVErrC_okEndOfFile;
    const std::string_view className = line.substr(1);
    OVCreateFunction create = nullptr;
    if (const int status = findReadCreator(className, create); isError(status))
        return status;
    const NestingGuard guard;
    try {
        OVObject* object = nullptr;
        if (const int status = readTarget(create, className, out, into, object); isError(status))
            return status;
        OV_CHECK(object->readMembersFrom(lines, flags));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int createFromTextView(std::string_view text, OVObject** out, int flags)
{
    OVTextLines lines(text);
    int status = OVErrC_ok;
    try {
        status = readObjectLines(lines, out, nullptr, flags);
        OV_CHECK(status);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return status; // OVErrC_okEndOfFile when no block remained
}

int createFromStream(std::istream& in, OVObject** out, int flags)
{
    int status = OVErrC_ok;
    try {
        status = readObject(in, out, nullptr, flags);
        OV_CHECK(status);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return status; // OVErrC_okEndOfFile when no block remained
}

int createFromText(const std::string& text, OVObject** out, int flags)
{
    return createFromTextView(text, out, flags);
}

void composeTag(const std::string& prefix, const std::string& tag, std::string& out)
{
    out = prefix;
    if (!prefix.empty())
        out += '+';
    out += tag;
}

} // namespace Omvari
