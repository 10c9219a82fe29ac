// OVSettingList: a set of paths, or pairs of paths, kept in one setting and held for the run.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace Omvari {

// What the user decided on this machine about files: the entries live for
// this run in the process and, when asked, in the setting of the given tag,
// where their paths follow each other separated by '|'.  An entry is one path
// or, with pairs, two paths, or with values a path and one value of its own
// (a text without '|').  Paths that hold '|' are never remembered.  The
// setting is read as the settings file holds it when asked, and a change
// goes into the file as it is then, entry by entry: what another running
// copy of the program decided meanwhile stays beside it.
class OVSettingList
{
public:
    OVSettingList(const char* tag, bool pairs);
    // A list of a value per path.
    struct Values
    {
    };
    OVSettingList(const char* tag, Values);
    ~OVSettingList();
    OVSettingList(const OVSettingList&) = delete;
    OVSettingList& operator=(const OVSettingList&) = delete;

    // One spelling per file, so that a plan cannot slip past by naming it
    // otherwise: the canonical path of a file that exists, else the cleaned
    // absolute path; empty for an empty name.
    static std::string pathKey(const std::string& fileName);

    // second is ignored unless the list holds pairs.
    bool contains(const std::string& first, const std::string& second = std::string()) const;
    // With pairs: every second that first holds, in this run or in the
    // setting, for asking about many at the cost of one contains.
    std::set<std::string> secondsOf(const std::string& first) const;
    // Counts the additions, values set and paths forgotten in this process: while it stands,
    // what secondsOf gave still holds, but for what another process stores.
    std::uint64_t generation() const;
    // keep: also store it in the setting, so that it holds in later runs.
    void add(const std::string& first, const std::string& second, bool keep);
    // How a value weighs where another running copy set the path's value
    // and which came later cannot be told.
    enum class Weight {
        Plain, // gives way
        // Lets something run (a Yes, a trust): one that cannot be written at
        // once over another value of the path holds for this run only, since
        // another copy may have set that value again meanwhile; over no
        // value, it is written later unless another copy set one since.
        LetsRun,
        // Keeps something from running (a No): it holds.
        KeepsFromRunning,
    };
    // With values: the path's value from now on, replacing the one it had.
    void setValue(const std::string& path, const std::string& value, bool keep,
        Weight weight = Weight::Plain);
    // With values: whether a value the path holds, in this run or in the
    // setting, passes test.
    bool holdsValue(const std::string& path, bool (*test)(const std::string&)) const;
    // Drops every entry of path (with pairs or values, those it is the first
    // path of), in this run and in the setting.
    void forget(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
