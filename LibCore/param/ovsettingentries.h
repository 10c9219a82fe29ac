// The entries of a list kept in one setting: paths, or pairs, separated by '|'.
#pragma once

#include <map>
#include <set>
#include <string>

namespace Omvari {

namespace SettingEntries {

constexpr char separator = '|';

// The entries of a setting's text: paths, or with pairs a path and its second.
std::set<std::string> parsed(const std::string& text, bool pairs);
// The setting's text of entries.
std::string joined(const std::set<std::string>& entries);
// Whether entry is one of key's (with pairs, key is its first path).
bool isEntryOf(const std::string& entry, const std::string& key, bool pairs);
// key's entries of text, each followed by the separator.
std::string partOf(const std::string& text, const std::string& key, bool pairs);
// The entries of each of keys in text, as partOf gives them, read in one pass;
// a key without entries is left out.
std::map<std::string, std::string> partsOf(
    const std::string& text, bool pairs, const std::set<std::string>& keys);
// text with key's entries replaced by those of part, as partOf gives them.
std::string withPart(
    const std::string& text, const std::string& key, bool pairs, const std::string& part);

} // namespace SettingEntries

} // namespace Omvari
