// OVDump: class line, aligned member groups and headings of a debug dump.
#include "LibCore/debug/ovdump.h"

#include <algorithm>

namespace Omvari {

namespace {

// Lays out one object's debug dump as indented text. The constructor writes the class line at
// once, while add() only queues pairs of label and value. flush() writes the queue as one aligned
// group; heading() and the destructor both call it, so queued entries come before whatever is
// written next. Code that writes to the stream itself must go through heading() or flush() first,
// or its text lands ahead of the queued entries.
const int indentUnit = 4;

bool startsWith(const std::string& text, const char* prefix, std::size_t length)
{
    return text.compare(0, length, prefix) == 0;
}

// The value's lines, a final newline ending the last one rather than
// starting another; a value with no pieces still counts as one empty line.
// The dump sits below the text helpers, so it cuts the lines itself.
std::vector<std::string> valueLines(const std::string& value)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = value.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(value.substr(start, end - start));
    // For "a\nb\n" the loop leaves start at 4, the size of the text, so no third line is added. An
    // empty value still yields one line, which flush() relies on when it calls front().
    if (start < value.size() || lines.empty())
        lines.push_back(value.substr(start));
    return lines;
}

} // namespace

OVDump::OVDump(const std::string& className, std::ostream& stream, int indent)
    : m_className(className)
    , m_stream(stream)
    , m_indent(indent)
{
    m_stream << indentText() << m_className;
    endLine();
}

OVDump::~OVDump()
{
    flush();
}

void OVDump::add(const std::string& member, const std::string& value, int index)
{
    m_queue.emplace_back(memberLabel(member, index), value);
}

void OVDump::add(const std::string& member, const char* value, int index)
{
    add(member, std::string(value ? value : ""), index);
}

std::ostream& OVDump::heading(const std::string& name, int index)
{
    flush();
    m_stream << indentText() << ' ' << memberLabel(name, index);
    endLine();
    return m_stream;
}

std::ostream& OVDump::flush()
{
    std::size_t width = 0;
    for (const auto& entry : m_queue)
        width = std::max(width, entry.first.size());

    const std::string indentStr = indentText();
    for (const auto& [label, value] : m_queue) {
        const std::vector<std::string> lines = valueLines(value);
        // With labels "id" and "name" the width is 4, so "id: " gets two more blanks and both
        // values start in the same column.
        m_stream << indentStr << ' ' << label << (label.empty() ? "  " : ": ")
                 << std::string(width - label.size(), ' ') << lines.front();
        endLine();
        // The 3 covers the blank before the label and the two characters after it.
        const std::string continuation = indentStr + std::string(width + 3, ' ');
        for (std::size_t i = 1; i < lines.size(); ++i) {
            m_stream << continuation << lines[i];
            endLine();
        }
    }
    m_queue.clear();
    return m_stream;
}

int OVDump::indent() const
{
    return m_indent;
}

std::ostream& OVDump::stream() const
{
    return m_stream;
}

std::string OVDump::indentText() const
{
    return indentText(m_indent);
}

std::string OVDump::indentText(int indent)
{
    // The test keeps a negative level from becoming a huge size in the cast.
    return indent > 0 ? std::string(static_cast<std::size_t>(indent) * indentUnit, ' ')
                      : std::string();
}

std::string OVDump::memberLabel(const std::string& name, int index)
{
    static const char implPrefix[] = "impl->";
    static const char memberPrefix[] = "m_";
    std::string label = name;
    // The order matters: "impl->m_name" starts with "m_" only once "impl->" is gone. With index 2
    // it ends as "name[2]".
    if (startsWith(label, implPrefix, sizeof implPrefix - 1))
        label.erase(0, sizeof implPrefix - 1);
    if (startsWith(label, memberPrefix, sizeof memberPrefix - 1))
        label.erase(0, sizeof memberPrefix - 1);
    if (index >= 0)
        label += "[" + std::to_string(index) + "]";
    return label;
}

std::ostream& OVDump::dump(std::ostream& os, int indent) const
{
    const std::string pad = indentText(indent);
    os << pad << "OVDump\n";
    os << pad << " name:   " << m_className << '\n';
    os << pad << " indent: " << m_indent << '\n';
    for (const auto& [label, value] : m_queue)
        os << pad << " entry: " << label << ':' << value << '\n';
    return os;
}

void OVDump::endLine() const
{
    m_stream << '\n';
    m_stream.flush();
}

} // namespace Omvari
