// Reading and writing the entries of a list kept in one setting.
#include "LibCore/param/ovsettingentries.h"

#include <iterator>
#include <vector>

namespace Omvari {

namespace SettingEntries {

std::set<std::string> parsed(const std::string& text, bool pairs)
{
    std::set<std::string> entries;
    std::vector<std::string> paths;
    size_t start = 0;
    while (!text.empty() && start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        paths.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const size_t step = pairs ? 2 : 1;
    for (size_t i = 0; i + step <= paths.size(); i += step)
        entries.insert(pairs ? paths[i] + separator + paths[i + 1] : paths[i]);
    return entries;
}

std::string joined(const std::set<std::string>& entries)
{
    std::string text;
    for (const std::string& each : entries)
        text += (text.empty() ? "" : std::string(1, separator)) + each;
    return text;
}

bool isEntryOf(const std::string& entry, const std::string& key, bool pairs)
{
    if (!pairs)
        return entry == key;
    return entry.size() > key.size() && entry.compare(0, key.size(), key) == 0
        && entry[key.size()] == separator;
}

std::string partOf(const std::string& text, const std::string& key, bool pairs)
{
    std::string part;
    for (const std::string& entry : parsed(text, pairs))
        if (isEntryOf(entry, key, pairs))
            part += entry + separator;
    return part;
}

std::map<std::string, std::string> partsByKey(const std::string& text, bool pairs)
{
    std::map<std::string, std::string> parts;
    for (const std::string& entry : parsed(text, pairs))
        parts[pairs ? entry.substr(0, entry.find(separator)) : entry] += entry + separator;
    return parts;
}

std::string withPart(
    const std::string& text, const std::string& key, bool pairs, const std::string& part)
{
    std::set<std::string> entries = parsed(text, pairs);
    for (auto it = entries.begin(); it != entries.end();)
        it = isEntryOf(*it, key, pairs) ? entries.erase(it) : std::next(it);
    const std::string kept = part.empty() ? part : part.substr(0, part.size() - 1);
    for (const std::string& entry : parsed(kept, pairs))
        if (isEntryOf(entry, key, pairs))
            entries.insert(entry);
    return joined(entries);
}

} // namespace SettingEntries

} // namespace Omvari
