// OVDatabase: full save with backups, save as, snapshots, export, close and the save settings.
#include "LibDatabase/db/ovdatabase.h"

#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/param/ovparam.h"
#include "LibDatabase/db/ovdatabase_p.h"
#include "LibDatabase/db/ovdbcodes.h"
#include "LibObject/object/ovserialisation.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <sstream>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace Omvari {

namespace {

constexpr std::int64_t rotationSeconds = 7200;
constexpr char backupExtension[] = ".bk";
constexpr char preRestoreExtension[] = ".bkc";

std::string backupName(const std::string& partPath, int number)
{
    return partPath + backupExtension + std::to_string(number);
}

// The previous version beside the plan file, which itself stays in place:
// a second name for the same file where the file system allows it, else a
// copy.
int keepPreviousVersion(const std::string& plan, const std::string& old)
{
    OV_CHECK(deleteFile(old, false));
#ifndef _WIN32
    if (::link(plan.c_str(), old.c_str()) == 0)
        return OVErrC_ok;
#endif
    OV_CHECK(copyFile(plan, old, true));
    return OVErrC_ok;
}

bool isRotationDue(const OVDate& lastBackup)
{
    return OVDate::now().toTimeT() - lastBackup.toTimeT() > rotationSeconds;
}

} // namespace

// ---------------------------------------------------------------------------
// Full save

int OVDatabase::checkWritable() const
{
    OV_CHECK(checkNotReadOnly());
    return checkLoaded();
}

int OVDatabase::saveDatabase(bool syncExternals, bool includeManual)
{
    try {
        OV_CHECK(checkWritable());
        const std::string plan = impl->m_completeFile;
        if (plan.empty())
            return OVErrC_ok;
        if (syncExternals)
            OV_CHECK(pullExternals(false));
        OV_CHECK(recalculateStep());
        OV_CHECK(recalculate());
        for (OVExternalDB* external : impl->m_external)
            external->setCloudFileName(fileNamePart(plan));
        OV_CHECK(makeDirectory(directoryPart(plan), true));
        if (syncExternals) {
            impl->m_writeTime = OVDate::now();
            for (OVExternalDB* external : impl->m_external) {
                if ((!external->isManual() || includeManual) && external->canWrite())
                    external->setPushedNow();
            }
        }
        bool existed = false;
        OV_CHECK(replacePlanFile(existed));
        recordScriptTrust();
        const std::string old = plan + OVDBConst::OldExtension;
        if (verifyWrites()) {
            const int verified = verifyWrittenFile(plan, impl->m_appType);
            if (isError(verified))
                OV_TRACE();
            if (severityOf(verified) > OVSeverityWarning) {
                if (existed) {
                    OV_CHECK(renameFile(old, plan, true));
                    addErrorTrace(OV_HERE, "Moved %s back to %s", old.c_str(), plan.c_str());
                }
                return verified;
            }
        }
        OV_CHECK(rotateBackups(old));
        OV_CHECK(impl->m_dbIndex.markSaved());
        impl->m_lastFullWrite = OVUpdateCounter::getGlobalCount(true);
        impl->m_lastPartialWrite = impl->m_lastFullWrite;
        restartChangeList(impl->m_lastPartialWrite, {});
        if (syncExternals)
            OV_CHECK(pushExternals(includeManual));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// The text is written into one buffer, made about as large as the plan
// file is now, so that a save neither grows nor copies it.
int OVDatabase::writeWholeText(std::string& text)
{
    OVTextOutStream out;
    std::error_code failed;
    const std::uintmax_t previous = impl->m_completeFile.empty()
        ? 0
        : std::filesystem::file_size(impl->m_completeFile, failed);
    if (!failed && previous > 0 && previous < std::numeric_limits<size_t>::max() / 2)
        out.text().reserve(static_cast<size_t>(previous + previous / 16 + 4096));
    OV_CHECK(writeDatabaseStream(out, 0, false, std::string()));
    text = std::move(out.text());
    return OVErrC_ok;
}

// The new text goes to disk beside the plan file and is renamed over it in
// one step: at every moment the plan file exists and holds the old or the
// new text in full.  The previous version stays beside it (".old") for the
// base copy, the verification and the backups.  The text goes to the file
// in pieces while it is written: a large plan needs no buffer of its size,
// and the piece being filled stays in the processor's cache.
int OVDatabase::replacePlanFile(bool& existed)
{
    constexpr size_t piece = 1 << 20;
    const std::string& plan = impl->m_completeFile;
    const std::string newFile = plan + OVDBConst::NewExtension;
    const std::string old = plan + OVDBConst::OldExtension;
    {
        OVFileIO::DurableWriter writer(newFile);
        OV_CHECK(writer.open());
        OVTextOutStream out;
        out.text().reserve(piece + piece / 8);
        out.spillEvery(piece, [&writer](std::string_view text) { return writer.write(text); });
        OV_CHECK(writeDatabaseStream(out, 0, false, std::string()));
        OV_CHECK(out.spillRest());
        OV_CHECK(writer.finish());
    }
    existed = fileExists(plan);
    if (existed)
        OV_CHECK(keepPreviousVersion(plan, old));
    if (impl->m_baseFile.empty()) {
        impl->m_baseFile = makePartPath(plan, true) + OVDBConst::BaseExtension;
        if (existed) {
            OV_CHECK(makeDirectory(directoryPart(impl->m_baseFile), true));
            OV_CHECK(copyFile(old, impl->m_baseFile, true));
        }
    }
    OV_CHECK(renameFile(newFile, plan, true));
    OVFileIO::syncFolder(plan);
    return OVErrC_ok;
}

int OVDatabase::rotateBackups(const std::string& old)
{
    const int count = impl->m_backupCount;
    if (count <= 0 || !isRotationDue(impl->m_lastBackup)) {
        OV_CHECK(deleteFile(old, false));
        return OVErrC_ok;
    }
    const std::string partPath = makePartPath(impl->m_completeFile, true);
    if (fileExists(old))
        OV_CHECK(makeDirectory(directoryPart(partPath), true));
    for (int i = count - 1; i >= 0; --i) {
        const std::string source = i > 0 ? backupName(partPath, i - 1) : old;
        if (fileExists(source))
            OV_CHECK(renameFile(source, backupName(partPath, i), true));
    }
    impl->m_lastBackup = OVDate::now();
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Save as

int OVDatabase::saveAs(const std::string& newPath, bool includeManual)
{
    const std::string oldPlan = impl->m_completeFile;
    if (newPath == oldPlan)
        return saveDatabase(true, includeManual);
    const std::string oldIndex = impl->m_indexFile;
    const std::string oldBase = impl->m_baseFile;
    const std::string oldPartial = impl->m_partialFile;
    try {
        // The old content under the new name, so that the save finds it as
        // the previous version (base copy and first backup).
        if (!oldPlan.empty() && fileExists(oldPlan)) {
            std::string previous;
            OV_CHECK(OVFileIO::readWholeFile(oldPlan, previous));
            OV_CHECK(makeDirectory(directoryPart(newPath), true));
            OV_CHECK(OVFileIO::replaceDurably(newPath, previous));
        }
        setFileName(newPath);
        if (!oldBase.empty())
            impl->m_baseFile = makePartPath(newPath, true) + OVDBConst::BaseExtension;
        const int saved = saveDatabase(true, includeManual);
        if (isError(saved)) {
            // The plan keeps its old names and companion files.
            OV_TRACE();
            setFileName(oldPlan);
            impl->m_indexFile = oldIndex;
            impl->m_dbIndex.setFileName(oldIndex);
            impl->m_baseFile = oldBase;
            impl->m_partialFile = oldPartial;
            return saved;
        }
        OV_CHECK(moveCompanion(oldPartial, impl->m_partialFile));
        OV_CHECK(moveCompanion(oldBase, impl->m_baseFile));
        if (moveCompanionIndex(oldIndex))
            OV_CHECK(impl->m_dbIndex.markSaved());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::moveCompanion(const std::string& from, const std::string& to)
{
    if (from.empty() || from == to || !fileExists(from))
        return OVErrC_ok;
    OV_CHECK(makeDirectory(directoryPart(to), true));
    OV_CHECK(renameFile(from, to, true));
    return OVErrC_ok;
}

// The save has just written a saved mark under the new name; the moved
// index replaces that file, so the mark is written again.
bool OVDatabase::moveCompanionIndex(const std::string& from)
{
    if (from.empty() || from == impl->m_indexFile || !fileExists(from))
        return false;
    impl->m_dbIndex.closeFile();
    return !isError(moveCompanion(from, impl->m_indexFile));
}

// ---------------------------------------------------------------------------
// Snapshots

int OVDatabase::takeSnapshot(bool includeManual)
{
    const int keptCount = impl->m_backupCount;
    if (impl->m_backupCount == 0)
        impl->m_backupCount = 10;
    impl->m_lastBackup = OVDate::beginning();
    int status = OVErrC_ok;
    try {
        status = saveDatabase(true, includeManual);
    } catch (const OVErrDetails&) {
        impl->m_backupCount = keptCount;
        impl->m_lastBackup = OVDate::beginning();
        OV_RETHROW();
    }
    impl->m_backupCount = keptCount;
    impl->m_lastBackup = OVDate::beginning();
    if (isError(status))
        return OV_TRACE();
    return status;
}

int OVDatabase::restoreSnapshot(const std::string& snapshotName, std::string& outCopyPath)
{
    // A copy: the caller may pass the same string for both.
    const std::string snapshotPath = snapshotName;
    if (!fileExists(snapshotPath))
        return raiseWarning(OVErrC_FileOpen, OV_HERE, "Could not open %s.", snapshotPath.c_str());
    const std::string plan = impl->m_completeFile;
    outCopyPath = makePartPath(plan, true) + preRestoreExtension;
    if (outCopyPath == snapshotPath)
        outCopyPath += "1";
    try {
        OV_CHECK(exportDatabase(outCopyPath, nullptr, false));
        std::string snapshot;
        OV_CHECK(OVFileIO::readWholeFile(snapshotPath, snapshot));
        OV_CHECK(OVFileIO::replaceDurably(plan, snapshot));
        OV_CHECK(closeFiles());
        const int opened = openDatabase(plan, false, false, std::string(), false, false, true,
            false, std::string(), true, true);
        if (!isError(opened))
            return pushExternals(true);
        OV_TRACE();
        OV_CHECK(closeFiles());
        OV_CHECK(renameFile(outCopyPath, plan, true));
        OV_CHECK(openWritable(plan, false, std::string(), false, false, true, std::string(), true));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return raiseWarning(
        OVErrC_FileOpen, OV_HERE, "Could not restore snapshot %s", snapshotPath.c_str());
}

// ---------------------------------------------------------------------------
// Export

int OVDatabase::exportDatabase(const std::string& path, std::string* outText, bool recalc)
{
    try {
        OV_CHECK(checkLoaded());
        if (recalc) {
            OV_CHECK(recalculateStep());
            OV_CHECK(recalculate());
        }
        if (path.empty() && !outText)
            return OVErrC_ok;
        std::string text;
        OV_CHECK(writeWholeText(text));
        if (path.empty()) {
            *outText = std::move(text);
            return OVErrC_ok;
        }
        OV_CHECK(makeDirectory(directoryPart(path), true));
        OV_CHECK(OVFileIO::replaceDurably(path, text));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Close and settings

int OVDatabase::close()
{
    return closeFiles();
}

// Changes that no full save holds yet keep their partial-change file and
// index, so that the next open can replay them; only a discard (which
// deletes the partial-change file first) lets them go.
int OVDatabase::closeFiles()
{
    if (!impl->m_readOnly) {
        const bool unsaved = !impl->m_completeFile.empty() && hasChangedSince(impl->m_lastFullWrite)
            && fileExists(impl->m_partialFile);
        if (unsaved) {
            OV_CHECK(deleteFile(impl->m_completeFile + OVDBConst::NewExtension, false));
            OV_CHECK(deleteFile(impl->m_completeFile + OVDBConst::OldExtension, false));
            if (!impl->m_baseFile.empty())
                OV_CHECK(deleteFile(impl->m_baseFile, false));
            impl->m_baseFile.clear();
            impl->m_dbIndex.clear();
        } else {
            OV_CHECK(removeSessionFiles(false, true));
        }
    }
    OV_CHECK(emptyAllContainers());
    impl->m_object.clear();
    impl->m_discarded.clear();
    impl->m_isLoaded = false;
    impl->m_completeFile.clear();
    impl->m_partialFile.clear();
    impl->m_baseFile.clear();
    impl->m_indexFile.clear();
    impl->m_dbIndex.setFileName(std::string());
    impl->m_dbIndex.clear();
    return OVErrC_ok;
}

void OVDatabase::setAutoSave(bool on)
{
    impl->m_autoSave = on;
    OVParam::instance()->setSystemValue(OVDBConst::AutoSaveKey, on ? "1" : "0");
}

void OVDatabase::setBackupCount(int count)
{
    impl->m_backupCount = count;
    OVParam::instance()->setSystemValue(OVDBConst::BackupsKey, std::to_string(count));
}

} // namespace Omvari
