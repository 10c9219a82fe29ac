// Member serialisers: the base, the text form of doubles and the string map.
#include "LibObject/object/ovsrl.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <locale>
#include <memory>
#include <sstream>
#include <vector>

namespace Omvari {

namespace {

// The streams of the default conversions, one per nesting level on this
// thread (a value read through a stream may read a member object whose own
// values need one too), made once and reset before each use.
template <class Stream> class PooledStream
{
public:
    PooledStream()
    {
        if (t_depth == t_pool.size()) {
            t_pool.push_back(std::make_unique<Stream>());
            t_pool.back()->imbue(std::locale::classic());
        }
        m_stream = t_pool[t_depth++].get();
        m_stream->clear();
        m_stream->flags(std::ios_base::dec | std::ios_base::skipws);
        m_stream->precision(6);
        m_stream->width(0);
        m_stream->fill(' ');
    }
    ~PooledStream() { --t_depth; }
    PooledStream(const PooledStream&) = delete;
    PooledStream& operator=(const PooledStream&) = delete;
    Stream& operator*() const { return *m_stream; }

private:
    static thread_local std::vector<std::unique_ptr<Stream>> t_pool;
    static thread_local size_t t_depth;
    Stream* m_stream;
};

template <class Stream>
thread_local std::vector<std::unique_ptr<Stream>> PooledStream<Stream>::t_pool;
template <class Stream> thread_local size_t PooledStream<Stream>::t_depth = 0;

template <class Integer> bool parseWhole(std::string_view text, Integer& value)
{
    Integer parsed {};
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, parsed);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    value = parsed;
    return true;
}

bool isStreamSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The shortest general form of value from six significant digits up that
// reads back exactly; 17 always does.
void appendShortestDouble(std::string& out, double value)
{
    char buffer[64];
    for (int digits = 6; digits <= 17; ++digits) {
        const auto written = std::to_chars(
            buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
        double back = 0;
        std::from_chars(buffer, written.ptr, back);
        if (back == value || digits == 17) {
            out.append(buffer, written.ptr);
            return;
        }
    }
}

} // namespace

bool parseSrlText(std::string_view text, int& value)
{
    return parseWhole(text, value);
}

// The stream reads a truth value as a number that must be 0 or 1.
bool parseSrlText(std::string_view text, bool& value)
{
    if (text.size() != 1 || (text[0] != '0' && text[0] != '1'))
        return false;
    value = text[0] == '1';
    return true;
}

// The stream skips blanks and takes the next character.
bool parseSrlText(std::string_view text, char& value)
{
    if (text.empty() || isStreamSpace(text[0]))
        return false;
    value = text[0];
    return true;
}

// Plain decimal forms only: the stream reads neither "inf" nor "nan", which
// the direct conversion would.
bool parseSrlText(std::string_view text, double& value)
{
    const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    if (first >= text.size() || !(isAsciiDigit(text[first]) || text[first] == '.'))
        return false;
    return parseWhole(text, value);
}

bool appendSrlText(std::string& out, int value, int)
{
    char buffer[16];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, written.ptr);
    return true;
}

bool appendSrlText(std::string& out, bool value, int)
{
    out += value ? '1' : '0';
    return true;
}

bool appendSrlText(std::string& out, char value, int)
{
    out += value;
    return true;
}

bool appendSrlText(std::string& out, double value, int precision)
{
    if (!std::isfinite(value))
        return false;
    if (precision <= 0) {
        appendShortestDouble(out, value);
        return true;
    }
    char buffer[400];
    const auto written
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (written.ec != std::errc())
        return false;
    out.append(buffer, written.ptr);
    return true;
}

OVSrl::~OVSrl() = default;

int OVSrl::readText(std::string_view text)
{
    PooledStream<std::istringstream> in;
    (*in).str(std::string(text));
    return readValue(*in);
}

int OVSrl::appendText(std::string& out, int index)
{
    PooledStream<std::ostringstream> stream;
    (*stream).str(std::string());
    const int status = writeValue(*stream, index);
    out += (*stream).str();
    return status;
}

std::ostream& OVSrl::dump(std::ostream& os, int indent) const
{
    OVDump d("OVSrl", os, indent);
    return os;
}

int OVSrl::rangeError(const std::string& location, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string details = vformatString(format, args);
    va_end(args);
    return raiseInternalError(OVErrC_ArrayBounds, location, "%s", details.c_str());
}

void writeDouble(std::ostream& out, double value, int precision)
{
    if (precision > 0 || !std::isfinite(value)) {
        writeSrlValue<double>(out, value, precision);
        return;
    }
    // Both conversions are locale independent.
    std::string text;
    appendShortestDouble(text, value);
    out << text;
}

// ---------------------------------------------------------------------------

std::ostream& OVSrlStringMapArray::dump(std::ostream& os, int indent) const
{
    OVDump d("OVSrlStringMapArray", os, indent);
    OV_DUMP(d, m_forceUnique);
    return d.base<OVSrl>(*this);
}

int OVSrlStringMapArray::count() const
{
    return m_map->count();
}

int OVSrlStringMapArray::clear()
{
    m_map->clear();
    return OVErrC_ok;
}

int OVSrlStringMapArray::readValue(std::istream& in)
{
    std::ostringstream whole;
    whole << in.rdbuf();
    return readText(whole.str());
}

// The key ends at the first "="; without one the whole text is the value of
// the empty key.
int OVSrlStringMapArray::readText(std::string_view text)
{
    const size_t at = text.find('=');
    const std::string key(at == std::string_view::npos ? std::string_view() : text.substr(0, at));
    const std::string value(at == std::string_view::npos ? text : text.substr(at + 1));
    if (std::string* existing = m_map->lookup(key)) {
        if (!m_forceUnique) {
            *existing = value;
            return OVErrC_ok;
        }
        m_map->removeByKey(key);
    }
    m_map->add(new std::string(value), key);
    return OVErrC_ok;
}

int OVSrlStringMapArray::writeValue(std::ostream& out, int index)
{
    std::string text;
    const int status = appendText(text, index);
    out << text;
    return status;
}

int OVSrlStringMapArray::appendText(std::string& out, int index)
{
    if (index < 0 || index >= count())
        return rangeError(OV_HERE, "Array index %d out of bounds %d.", index, count());
    const std::string* element = (*m_map)[index];
    for (const auto& [key, mapped] : m_map->index()) {
        if (mapped == element) {
            out += key;
            out += '=';
            out += *element;
            return OVErrC_ok;
        }
    }
    // Not reachable through the index: the map was changed outside the serialiser.
    return raiseInternalError(OVErrC_MapCorrupt, OV_HERE, "%s", "Corrupt map.");
}

} // namespace Omvari
