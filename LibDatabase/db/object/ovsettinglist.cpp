// OVSettingList: the run's entries, the setting's text and the path keys.
#include "LibDatabase/db/object/ovsettinglist.h"

#include "LibCore/error/overror.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/param/ovparamfile.h"
#include "LibCore/param/ovsettingentries.h"
#include "LibCore/textstr/ovtextstr.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <vector>

namespace Omvari {

namespace {
using SettingEntries::isEntryOf;
using SettingEntries::parsed;
const char separator = SettingEntries::separator;
} // namespace

struct OVSettingList::Impl
{
    std::string m_tag; // the setting's tag
    bool m_pairs = false; // an entry is two paths
    bool m_values = false; // with m_pairs: the second is a value, not a path
    mutable std::mutex m_mutex; // the list is reached from any database of the process
    std::set<std::string> m_entries; // of this run: the paths joined by the separator
    // Additions, values set and paths forgotten in this run.
    std::atomic<std::uint64_t> m_generation { 0 };

    std::string entryOf(const std::string& first, const std::string& second) const
    {
        const std::string key = pathKey(first);
        if (!m_pairs)
            return key;
        return key + separator + (m_values ? second : pathKey(second));
    }

    // The entries as the settings file holds them now: another running copy
    // of the program may have kept the user's decision since this run began.
    std::set<std::string> stored() const
    {
        return parsed(OVParam::instance()->storedSystemValue(m_tag), m_pairs);
    }

    // Changes the entries of key as the settings file holds them when it is
    // written, so that what another copy kept meanwhile stays beside this
    // run's change, and another copy's change of key's entries, made while
    // this one waits to be written and so without having read it, holds over
    // it as weight says; nothing is written when the entries stay as they are.
    void update(const std::string& key, const std::function<void(std::set<std::string>&)>& change,
        Weight weight = Weight::Plain) const;
};

OVSettingList::OVSettingList(const char* tag, bool pairs)
    : impl(std::make_unique<Impl>())
{
    impl->m_tag = tag;
    impl->m_pairs = pairs;
}

OVSettingList::OVSettingList(const char* tag, Values)
    : OVSettingList(tag, true)
{
    impl->m_values = true;
}

OVSettingList::~OVSettingList() = default;

std::string OVSettingList::pathKey(const std::string& fileName)
{
    if (fileName.empty())
        return std::string();
    const QFileInfo info(toQString(fileName));
    const QString canonical = info.canonicalFilePath();
    return (canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical)
        .toStdString();
}

bool OVSettingList::contains(const std::string& first, const std::string& second) const
{
    const std::string entry = impl->entryOf(first, second);
    {
        std::lock_guard<std::mutex> hold(impl->m_mutex);
        if (impl->m_entries.count(entry))
            return true;
    }
    return impl->stored().count(entry) > 0;
}

std::set<std::string> OVSettingList::secondsOf(const std::string& first) const
{
    const std::string prefix = pathKey(first) + separator;
    std::set<std::string> seconds;
    const auto take = [&prefix, &seconds](const std::set<std::string>& entries) {
        for (auto it = entries.lower_bound(prefix);
             it != entries.end() && it->compare(0, prefix.size(), prefix) == 0; ++it)
            seconds.insert(it->substr(prefix.size()));
    };
    {
        std::lock_guard<std::mutex> hold(impl->m_mutex);
        take(impl->m_entries);
    }
    take(impl->stored());
    return seconds;
}

std::uint64_t OVSettingList::generation() const
{
    return impl->m_generation;
}

void OVSettingList::add(const std::string& first, const std::string& second, bool keep)
{
    const std::string firstKey = pathKey(first);
    const std::string secondKey = impl->m_pairs ? pathKey(second) : std::string();
    if (firstKey.find(separator) != std::string::npos
        || secondKey.find(separator) != std::string::npos)
        return;
    const std::string entry = impl->entryOf(first, second);
    {
        std::lock_guard<std::mutex> hold(impl->m_mutex);
        impl->m_entries.insert(entry);
    }
    ++impl->m_generation;
    // A plan without a file has nothing to be known by in a later run.
    if (!keep || firstKey.empty())
        return;
    impl->update(firstKey, [entry](std::set<std::string>& entries) { entries.insert(entry); });
}

void OVSettingList::setValue(
    const std::string& path, const std::string& value, bool keep, Weight weight)
{
    const std::string key = pathKey(path);
    if (!impl->m_values || key.find(separator) != std::string::npos
        || value.find(separator) != std::string::npos)
        return;
    const std::string prefix = key + separator;
    auto dropPath = [prefix](std::set<std::string>& entries) {
        for (auto it = entries.lower_bound(prefix);
             it != entries.end() && it->compare(0, prefix.size(), prefix) == 0;)
            it = entries.erase(it);
    };
    {
        std::lock_guard<std::mutex> hold(impl->m_mutex);
        dropPath(impl->m_entries);
        impl->m_entries.insert(prefix + value);
        ++impl->m_generation;
    }
    if (!keep || key.empty())
        return;
    impl->update(
        key,
        [dropPath, prefix, value](std::set<std::string>& entries) {
            dropPath(entries);
            entries.insert(prefix + value);
        },
        weight);
}

bool OVSettingList::holdsValue(const std::string& path, bool (*test)(const std::string&)) const
{
    const std::string prefix = pathKey(path) + separator;
    const auto passes = [&](const std::set<std::string>& entries) {
        for (auto it = entries.lower_bound(prefix);
             it != entries.end() && it->compare(0, prefix.size(), prefix) == 0; ++it) {
            if (test(it->substr(prefix.size())))
                return true;
        }
        return false;
    };
    if (!impl->m_values || prefix.size() == 1)
        return false;
    {
        std::lock_guard<std::mutex> hold(impl->m_mutex);
        if (passes(impl->m_entries))
            return true;
    }
    return passes(impl->stored());
}

void OVSettingList::forget(const std::string& path)
{
    const std::string key = pathKey(path);
    if (key.empty())
        return;
    const bool pairs = impl->m_pairs;
    const auto dropPath = [pairs, key](std::set<std::string>& entries) {
        for (auto it = entries.begin(); it != entries.end();)
            it = isEntryOf(*it, key, pairs) ? entries.erase(it) : std::next(it);
    };
    {
        std::lock_guard<std::mutex> hold(impl->m_mutex);
        dropPath(impl->m_entries);
        ++impl->m_generation;
    }
    impl->update(key, dropPath);
}

void OVSettingList::Impl::update(const std::string& key,
    const std::function<void(std::set<std::string>&)>& change, Weight weight) const
{
    // Kept by the settings file until written: they hold copies of what they read.
    const bool pairs = m_pairs;
    const auto changed = [pairs, change](const std::string& text) {
        const std::set<std::string> before = parsed(text, pairs);
        std::set<std::string> entries = before;
        change(entries);
        return entries == before ? text : SettingEntries::joined(entries);
    };
    OVChangeRule rule;
    rule.listKey = key;
    rule.listPairs = pairs;
    rule.givesWayInDoubt = weight == Weight::LetsRun;
    rule.holdsInDoubt = weight == Weight::KeepsFromRunning;
    // Without a parameter file the entry holds for this run only.
    if (isError(OVParam::instance()->updateSystemValue(m_tag, changed, rule)))
        OVError::instance()->popPendingError();
}

} // namespace Omvari
