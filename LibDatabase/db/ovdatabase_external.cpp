// OVDatabase: the external databases: adding, removing, pulling, pushing and the write guard.
#include "LibDatabase/db/ovdatabase.h"

#include "LibCore/error/overror.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/ovdatabase_p.h"
#include "LibDatabase/db/ovdbcodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <set>

namespace Omvari {

namespace {

// The setting that lists the targets the user set up or confirmed on this
// machine, separated by '|', which no file path holds.
const char* const confirmedTargetsKey = "ConfirmedExternals";
const char targetSeparator = '|';
const char planMagic[] = "OVDatabase:7685";

// The confirmed targets of this run; the setting carries them to the next.
struct ConfirmedTargets
{
    std::mutex m_mutex; // the set is reached from any database of the process
    std::set<std::string> m_paths; // absolute, cleaned paths
};

ConfirmedTargets& confirmedTargets()
{
    static ConfirmedTargets targets;
    return targets;
}

// One spelling per file, so that a plan cannot slip past by naming it otherwise.
std::string targetKey(const std::string& fileName)
{
    const QFileInfo info(toQString(fileName));
    return QDir::cleanPath(info.absoluteFilePath()).toStdString();
}

std::set<std::string> storedTargets()
{
    std::set<std::string> paths;
    const std::string stored = OVParam::instance()->systemValue(confirmedTargetsKey);
    size_t start = 0;
    while (start < stored.size()) {
        size_t end = stored.find(targetSeparator, start);
        if (end == std::string::npos)
            end = stored.size();
        if (end > start)
            paths.insert(stored.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

bool isConfirmedTarget(const std::string& fileName)
{
    const std::string key = targetKey(fileName);
    {
        ConfirmedTargets& targets = confirmedTargets();
        std::lock_guard<std::mutex> hold(targets.m_mutex);
        if (targets.m_paths.count(key))
            return true;
    }
    return storedTargets().count(key) > 0;
}

void rememberTarget(const std::string& fileName)
{
    const std::string key = targetKey(fileName);
    if (key.find(targetSeparator) != std::string::npos)
        return;
    {
        ConfirmedTargets& targets = confirmedTargets();
        std::lock_guard<std::mutex> hold(targets.m_mutex);
        targets.m_paths.insert(key);
    }
    std::set<std::string> paths = storedTargets();
    if (!paths.insert(key).second)
        return;
    std::string joined;
    for (const std::string& path : paths)
        joined += (joined.empty() ? "" : std::string(1, targetSeparator)) + path;
    // Without a parameter file the confirmation holds for this run only.
    if (isError(OVParam::instance()->setSystemValue(confirmedTargetsKey, joined)))
        OVError::instance()->popPendingError();
}

// A file that is absent or holds a plan may be replaced by one.
bool holdsPlanOrNothing(const std::string& fileName)
{
    QFile file(toQString(fileName));
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(sizeof(planMagic) - 1);
    return start == QByteArray(planMagic);
}

} // namespace

// ---------------------------------------------------------------------------
// The list

int OVDatabase::addExternal(
    int type, const std::string& fileName, int mode, OVExternalDB** outExternal)
{
    try {
        auto* external = new OVExternalDB(type, fileName);
        if (outExternal)
            *outExternal = external;
        impl->m_external.add(external);
        markModified();
        // Added by the user's own action on this machine.
        if (!fileName.empty())
            rememberTarget(fileName);
        std::string details;
        if (mode == 1) {
            impl->m_writeTime = OVDate::infinite();
            const int status = mergeNewerData(external, true, details);
            OV_CHECK(status);
            // A replacement reopened the plan with the list of the data taken.
            if (status == OVErrC_okFileChanged && outExternal)
                *outExternal = findExternalByFile(fileName);
            if (OVExternalDB* listed = findExternalByFile(fileName))
                listed->setDetails(details);
        } else if (mode == 0) {
            OV_CHECK(pushExternal(external));
        } else {
            OV_CHECK(pullExternals(false));
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::removeExternal(int type)
{
    for (int i = impl->m_external.count() - 1; i >= 0; --i) {
        if (impl->m_external[i]->getType() == type)
            impl->m_external.remove(i);
    }
    markModified();
    return OVErrC_ok;
}

OVExternalDB* OVDatabase::getExternal(int type) const
{
    for (OVExternalDB* external : impl->m_external) {
        if (external->getType() == type)
            return external;
    }
    return nullptr;
}

int OVDatabase::getExternalCount() const
{
    return impl->m_external.count();
}

OVExternalDB* OVDatabase::getExternalAt(int index) const
{
    return impl->m_external.at(index);
}

std::string OVDatabase::getExternalDetails() const
{
    std::string text;
    for (const OVExternalDB* external : impl->m_external) {
        if (!text.empty())
            text += "--------------\n";
        text += external->getSummary() + "\n" + external->getSyncText();
    }
    return text;
}

// ---------------------------------------------------------------------------
// Pull and push

int OVDatabase::pullExternals(bool mayReplace)
{
    try {
        impl->m_mergeState = 1;
        // Two copies that list each other could hand the plan back and forth
        // for ever: each store replaces the plan at most once per pull.
        std::set<std::string> replacedFrom;
        for (int i = 0; i < impl->m_external.count();) {
            OVExternalDB* entry = impl->m_external[i];
            if (!entry)
                return raiseInternalError(
                    OVErrC_Assert, OV_HERE, "%s", "Assertion Failed: ext != nullptr");
            const std::string name = entry->getFileName();
            const bool replaceable = mayReplace && !impl->m_readOnly && !replacedFrom.count(name);
            std::string details;
            const int status = mergeNewerData(entry, replaceable, details);
            OV_CHECK(status);
            if (status != OVErrC_okFileChanged) {
                entry->setDetails(details);
                ++i;
                continue;
            }
            replacedFrom.insert(name);
            for (OVExternalDB* external : impl->m_external) {
                if (external->getFileName() != name)
                    continue;
                external->setReplacedNow();
                external->setPullTime(impl->m_writeTime);
                external->setDetails(details);
            }
            i = 0;
        }
        OV_CHECK(relinkObjects());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::pushExternals(bool includeManual)
{
    try {
        for (OVExternalDB* entry : impl->m_external) {
            if (!entry)
                return raiseInternalError(
                    OVErrC_Assert, OV_HERE, "%s", "Assertion Failed: ext != nullptr");
            if (entry->isManual() && !includeManual)
                continue;
            OV_CHECK(pushExternal(entry));
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::pushExternal(OVExternalDB* external)
{
    try {
        OV_ASSERT(external != nullptr);
        const std::string& name = external->getFileName();
        if (name.empty() || !external->canWrite())
            return OVErrC_ok;
        if (!isExternalConfirmed(external))
            return raiseWarning(OVErrC_FileWrite, OV_HERE,
                "The external copy %s was not written: it was not set up on this computer.",
                name.c_str());
        if (!isTargetSafeToWrite(*external))
            return raiseWarning(OVErrC_FileWrite, OV_HERE,
                "The external copy %s was not written: the file there is not a plan file.",
                name.c_str());
        std::string text;
        OV_CHECK(exportDatabase(std::string(), &text, false));
        OV_CHECK(external->write(text));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// The write guard: a plan received from someone else names its external
// copies, and every save writes to them; so only targets the user set up or
// confirmed on this machine are written, and only over a plan or nothing.

bool OVDatabase::isExternalConfirmed(const OVExternalDB* external) const
{
    return external && !external->getFileName().empty()
        && isConfirmedTarget(external->getFileName());
}

void OVDatabase::confirmExternal(const OVExternalDB* external)
{
    if (external && !external->getFileName().empty())
        rememberTarget(external->getFileName());
}

bool OVDatabase::isTargetSafeToWrite(const OVExternalDB& external) const
{
    return holdsPlanOrNothing(external.getFileName());
}

} // namespace Omvari
