// The recent-file list and the automatic save of a plan window.
#include "LibDatabase/db/database/ovdbmanager.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/param/ovparamfile.h"
#include "LibCore/param/ovparamoption.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/storage/ovdbstorage.h"

#include <algorithm>
#include <functional>

namespace Omvari {

namespace {

const char* const lastFileKey = "LastFile";
const char* const recentBookmarkKey = "RecentBookmark";
const std::size_t storedRecentFiles = 5;
// No automatic save within this many seconds of the user's last input.
const std::int64_t idleSeconds = 10;

// The application-data folder with a separator; created when missing.
std::string appDataFolder()
{
    const std::string folder = OVApplication::appDataLocation();
    makeDirectory(folder, true);
    return folder + "/";
}

} // namespace

struct OVDBManager::Impl
{
    OVDatabase* m_database; // the window's plan; not owned
    bool m_recordRecent = true; // record the file as most recent on close
    bool m_loadRecent = true; // open the most recent file when none is named
    std::vector<std::string> m_recentFile; // most recent first
    std::int64_t m_lastActivity = 0; // seconds since 1970
    PlanFileAccess m_planFile; // the open plan's file as last judged
};

OVDBManager::OVDBManager(OVDatabase* database)
    : impl(std::make_unique<Impl>())
{
    impl->m_database = database;
}

OVDBManager::~OVDBManager() = default;

std::ostream& OVDBManager::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDBManager", os, indent);
    OV_DUMP(d, impl->m_recordRecent);
    OV_DUMP(d, impl->m_loadRecent);
    d.addArray("impl->m_recentFile", impl->m_recentFile);
    return os;
}

void OVDBManager::addOptions(OVParamOptionGroup& group)
{
    group.addOption(OVParamOption(
        "noLastDBRecord", "Don't record this as the most recent DB.", OVParamOption::Flag, ""));
    group.addOption(
        OVParamOption("noLastDBLoad", "Don't load the most recent DB.", OVParamOption::Flag, ""));
}

std::string OVDBManager::makeDatabasePath(const std::string& name)
{
    std::string path;
    if (name.empty()) {
        path = appDataFolder() + OVApplication::instance()->application();
    } else {
        path = isAbsolutePath(name) ? name : appDataFolder() + name;
        if (!extensionPart(name).empty())
            return path;
    }
    const std::string& extension = OVApplication::instance()->extension();
    if (extension.empty() || extension[0] != '.')
        path += '.';
    return path + extension;
}

namespace {

// The stored list's text: each file once, the first five.
std::string recentFilesText(std::vector<std::string>& files)
{
    for (std::size_t i = 0; i < files.size(); ++i)
        files.erase(std::remove(files.begin() + i + 1, files.end(), files[i]), files.end());
    std::string text;
    for (std::size_t i = 0; i < files.size() && i < storedRecentFiles; ++i)
        text += files[i] + ";";
    return text;
}

// Changes the stored list as the settings file holds it when it is written:
// another running copy's files, and a list cleared by hand, stay as they are
// but for this change.  A setting that cannot be written must not stop the window.
void changeStoredRecentFiles(const std::function<void(std::vector<std::string>&)>& change)
{
    // Never given way: another copy's files are kept beside it.
    OVChangeRule alwaysMade;
    alwaysMade.part = [](const std::string&) { return std::string(); };
    OVParam::instance()->updateSystemValue(
        lastFileKey,
        [change](const std::string& stored) {
            std::string text = stored;
            cleanWhitespace(text, true, true, true, true);
            std::vector<std::string> files = splitText(text, ';');
            change(files);
            return recentFilesText(files);
        },
        alwaysMade);
}

} // namespace

int OVDBManager::addRecentFile(const std::string& path)
{
    std::vector<std::string>& files = impl->m_recentFile;
    if (files.empty() || files.front() != path) {
        files.insert(files.begin(), path);
        changeStoredRecentFiles(
            [path](std::vector<std::string>& stored) { stored.insert(stored.begin(), path); });
    }
    OV_CHECK(storeBookmark(recentBookmarkKey, path));
    return OVErrC_ok;
}

std::string OVDBManager::previousRecentFile(const std::string& missing)
{
    // Copied first: missing may be an entry of the list changed here.
    const std::string gone = missing;
    std::vector<std::string>& files = impl->m_recentFile;
    files.erase(std::remove(files.begin(), files.end(), gone), files.end());
    const std::string next = files.empty() ? std::string() : files.front();
    changeStoredRecentFiles([gone, next](std::vector<std::string>& stored) {
        stored.erase(std::remove(stored.begin(), stored.end(), gone), stored.end());
        if (!next.empty())
            stored.insert(stored.begin(), next);
    });
    return next;
}

int OVDBManager::loadRecentFiles()
{
    std::string text = OVParam::instance()->systemValue(lastFileKey);
    cleanWhitespace(text, true, true, true, true);
    impl->m_recentFile = splitText(text, ';');
    if (!impl->m_recentFile.empty())
        resolveBookmark(recentBookmarkKey);
    return OVErrC_ok;
}

int OVDBManager::autoSave(bool force)
{
    OVDatabase* db = impl->m_database;
    // A read-only plan is never written, however the setting stands.
    if (!db || !db->isLoaded() || db->isReadOnly() || !db->getAutoSave() || !db->isModified())
        return OVErrC_ok;
    if (!force && OVClock::nowSeconds() <= impl->m_lastActivity + idleSeconds)
        return OVErrC_ok;
    judgeForAutomaticSave();
    if (impl->m_planFile.refusal != 0)
        return OVErrC_ok;
    OV_CHECK(db->saveDatabase(true, false));
    return OVErrC_ok;
}

void OVDBManager::judgeForAutomaticSave()
{
    if (!impl->m_planFile.metBySave && impl->m_database)
        impl->m_planFile = judgePlanFile(impl->m_database->getCompleteFile());
}

void OVDBManager::noteFailedSave()
{
    const int failure = OVFileIO::lastFailure();
    if (!impl->m_database || !OVFileIO::isWriteRefusal(failure))
        return;
    const std::string plan = OVDBStorage::companionNames(impl->m_database->getCompleteFile()).plan;
    if (plan.empty() || directoryPart(OVFileIO::lastFailedFile()) != directoryPart(plan))
        return;
    impl->m_planFile.file = plan;
    impl->m_planFile.refusal = failure;
    impl->m_planFile.byFile = false;
    impl->m_planFile.metBySave = true;
}

OVDBManager::PlanFileAccess OVDBManager::judgePlanFile(const std::string& path)
{
    PlanFileAccess access;
    // The file a save replaces, named as the storage names it.
    access.file = OVDBStorage::companionNames(path).plan;
    if (access.file.empty()
        || (!fileExists(access.file) && !directoryExists(directoryPart(access.file))))
        return access;
    access.refusal = OVFileIO::replaceRefusal(access.file, access.byFile);
    return access;
}

void OVDBManager::setPlanFileAccess(const PlanFileAccess& access)
{
    impl->m_planFile = access;
}

const OVDBManager::PlanFileAccess& OVDBManager::planFileAccess() const
{
    return impl->m_planFile;
}

int OVDBManager::planFileRefusal() const
{
    return impl->m_planFile.refusal;
}

bool OVDBManager::hasExternals() const
{
    return impl->m_database && impl->m_database->getExternalCount() > 0;
}

bool OVDBManager::needsSave() const
{
    return impl->m_database && impl->m_database->needsSave();
}

int OVDBManager::importFromFile(const std::string&, bool)
{
    return OVErrC_ok;
}

std::vector<std::string>& OVDBManager::recentFiles()
{
    return impl->m_recentFile;
}
bool OVDBManager::recordRecent() const
{
    return impl->m_recordRecent;
}
void OVDBManager::setRecordRecent(bool record)
{
    impl->m_recordRecent = record;
}
bool OVDBManager::loadRecent() const
{
    return impl->m_loadRecent;
}
void OVDBManager::setLoadRecent(bool load)
{
    impl->m_loadRecent = load;
}
void OVDBManager::setLastActivity(std::int64_t seconds)
{
    impl->m_lastActivity = seconds;
}
std::int64_t OVDBManager::lastActivity() const
{
    return impl->m_lastActivity;
}

} // namespace Omvari
