// SettingOrder: the marks of the settings' parts, read and written as the file holds them.
#include "LibCore/param/ovsettingorder.h"

#include <QRandomGenerator>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string_view>

namespace Omvari {

namespace {

// An entry of the line: the part's id, ':' and its mark.
constexpr char entrySeparator = ',';
constexpr char markSeparator = ':';

bool isHex(std::string_view text)
{
    for (const char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return !text.empty();
}

} // namespace

const char* SettingOrder::lineName()
{
    return "SettingOrder";
}

std::string SettingOrder::idOf(const std::string& partName)
{
    // FNV-1a, 48 bits: two parts that met under one id would only look
    // changed by each other's changes, which makes a change wait on the safe side.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char c : partName) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char text[13];
    std::snprintf(
        text, sizeof text, "%012llx", static_cast<unsigned long long>(hash & 0xffffffffffffULL));
    return text;
}

std::string SettingOrder::nextMark(const std::string& seen)
{
    // The count says how many changes the part has had; the random tail
    // tells apart two copies' changes made over the same mark.
    unsigned long long count = 0;
    if (isMark(seen))
        count = std::stoull(seen.substr(0, seen.find('.')));
    char tail[13];
    std::snprintf(tail, sizeof tail, "%012llx",
        static_cast<unsigned long long>(
            QRandomGenerator::global()->generate64() & 0xffffffffffffULL));
    return std::to_string(count + 1) + "." + tail;
}

bool SettingOrder::isMark(const std::string& text)
{
    const std::string::size_type dot = text.find('.');
    if (dot == 0 || dot == std::string::npos || dot > 18)
        return false;
    for (std::string::size_type i = 0; i < dot; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return isHex(std::string_view(text).substr(dot + 1));
}

void SettingOrder::clear()
{
    m_read.clear();
    m_set.clear();
}

void SettingOrder::addLine(const std::string& entries)
{
    if (entries.empty())
        return;
    m_read += entrySeparator;
    m_read += entries;
}

std::string SettingOrder::markOf(const std::string& id) const
{
    const auto set = m_set.find(id);
    if (set != m_set.end())
        return set->second;
    const std::string lead = entrySeparator + id + markSeparator;
    const std::string::size_type at = m_read.find(lead);
    if (at == std::string::npos)
        return std::string();
    const std::string::size_type start = at + lead.size();
    const std::string::size_type end = m_read.find(entrySeparator, start);
    return m_read.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void SettingOrder::setMark(const std::string& id, const std::string& mark)
{
    m_set[id] = mark;
}

void SettingOrder::write(std::ostream& out)
{
    std::string line;
    if (m_set.empty()) {
        line = m_read;
    } else {
        line.reserve(m_read.size() + m_set.size() * 32);
        // Entries of the parts not set since are copied as they stand, a
        // damaged one too: only a part set since is looked at.
        const std::string_view read(m_read);
        std::string id;
        for (std::size_t start = 0; start < read.size();) {
            const std::size_t end = std::min(read.find(entrySeparator, start + 1), read.size());
            const std::string_view entry = read.substr(start, end - start);
            id.assign(entry.substr(1, entry.find(markSeparator) - 1));
            if (!m_set.count(id))
                line += entry;
            start = end;
        }
        for (const auto& [setId, mark] : m_set)
            if (!mark.empty())
                line += entrySeparator + setId + markSeparator + mark;
    }
    m_read = line;
    m_set.clear();
    if (!line.empty())
        out << lineName() << '=' << std::string_view(line).substr(1) << '\n';
}

} // namespace Omvari
