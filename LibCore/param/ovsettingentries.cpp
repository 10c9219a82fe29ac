// Reading and writing the entries of a list kept in one setting.
#include "LibCore/param/ovsettingentries.h"

#include <iterator>
#include <string_view>

namespace Omvari {

namespace SettingEntries {

// The set's order makes the result sorted and free of duplicates: b and a give "a|b". An empty
// entry sorts first and leaves no trace in the text.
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
    // The size test keeps the index in range. The separator test stops key "a" from claiming
    // "ab|c", while "a|c" is its entry.
    return entry.size() > key.size() && entry.compare(0, key.size(), key) == 0
        && entry[key.size()] == separator;
}

namespace {

// Calls take with each entry of text and its path, in one pass that makes no
// text of an entry that take does not keep: the list may hold thousands, and
// its parts are asked for at each write.
template <typename Take> void forEachEntry(const std::string& text, bool pairs, const Take& take)
{
    // The views point into text, so take must copy whatever it wants to keep.
    const std::string_view all(text);
    size_t start = 0;
    // start may equal the size: without pairs, "a|" yields "a" and then an empty entry.
    while (!all.empty() && start <= all.size()) {
        const size_t first = all.find(separator, start);
        // A last path without its second is dropped: "a|b|c" yields just "a|b".
        if (pairs && first == std::string_view::npos)
            return;
        // For "a|b|c|d" with pairs, first is 1 and end is 3, giving path "a" and entry "a|b"; the
        // next round starts at 4. Without pairs, path and entry are the same.
        const size_t end = pairs ? all.find(separator, first + 1) : first;
        const size_t entryEnd = end == std::string_view::npos ? all.size() : end;
        const size_t keyEnd = first == std::string_view::npos ? all.size() : first;
        take(all.substr(start, keyEnd - start), all.substr(start, entryEnd - start));
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

std::string joinedPart(const std::set<std::string>& entries)
{
    std::string part;
    for (const std::string& entry : entries)
        part += entry + separator;
    return part;
}

} // namespace

std::set<std::string> parsed(const std::string& text, bool pairs)
{
    std::set<std::string> entries;
    forEachEntry(
        text, pairs, [&](std::string_view, std::string_view entry) { entries.emplace(entry); });
    return entries;
}

// With pairs, key "a" in "a|x|b|y|a|w" gives "a|w|a|x|", sorted by the set.
std::string partOf(const std::string& text, const std::string& key, bool pairs)
{
    std::set<std::string> entries;
    forEachEntry(text, pairs, [&](std::string_view path, std::string_view entry) {
        if (path == key)
            entries.emplace(entry);
    });
    return joinedPart(entries);
}

std::map<std::string, std::string> partsOf(
    const std::string& text, bool pairs, const std::set<std::string>& keys)
{
    std::map<std::string, std::set<std::string>> entries;
    forEachEntry(text, pairs, [&](std::string_view path, std::string_view entry) {
        // The set is keyed by std::string and cannot be searched by a view, hence the short-lived
        // copy of each path.
        const auto wanted = keys.find(std::string(path));
        if (wanted != keys.end())
            entries[*wanted].emplace(entry);
    });
    std::map<std::string, std::string> parts;
    for (const auto& [key, ofKey] : entries)
        parts[key] = joinedPart(ofKey);
    return parts;
}

// With pairs, "a|x|b|y", key "a" and part "a|z|" give "a|z|b|y"; an empty part just removes the
// key's entries. The other entries come back sorted, with duplicates merged.
std::string withPart(
    const std::string& text, const std::string& key, bool pairs, const std::string& part)
{
    std::set<std::string> entries = parsed(text, pairs);
    for (auto it = entries.begin(); it != entries.end();)
        it = isEntryOf(*it, key, pairs) ? entries.erase(it) : std::next(it);
    // Drops the closing separator that partOf writes, which would otherwise parse as an extra
    // empty entry when there are no pairs.
    const std::string kept = part.empty() ? part : part.substr(0, part.size() - 1);
    // Entries in part that belong to another key are ignored, so only key's own can change.
    for (const std::string& entry : parsed(kept, pairs))
        if (isEntryOf(entry, key, pairs))
            entries.insert(entry);
    return joined(entries);
}

} // namespace SettingEntries

} // namespace Omvari
