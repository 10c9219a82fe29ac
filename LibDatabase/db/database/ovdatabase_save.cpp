// OVDatabase: full save with backups, save as, snapshots, export, close and the save settings.
#include "LibDatabase/db/database/ovdatabase.h"

#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/param/ovparam.h"
#include "LibDatabase/db/database/ovdatabase_p.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibObject/object/ovserialisation.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <sstream>
#include <system_error>

namespace Omvari {

// ---------------------------------------------------------------------------
// Full save

int OVDatabase::checkWritable() const
{
    OV_CHECK(checkNotReadOnly());
    return checkLoaded();
}

int OVDatabase::saveDatabase(bool syncExternals, bool includeManual)
{
    impl->m_planWritten = false;
    try {
        OV_CHECK(checkWritable());
        const std::string plan = impl->m_storage.fileNames().plan;
        if (plan.empty())
            return OVErrC_ok;
        if (syncExternals)
            OV_CHECK(pullExternals(false));
        OV_CHECK(recalculateStep());
        OV_CHECK(recalculate());
        for (OVExternalDB* external : impl->m_external)
            external->setCloudFileName(fileNamePart(plan));
        // The plan's folder is never made here: one that is gone (a share
        // unmounted, a stick pulled) would come back empty on the disk below
        // it, and the plan written there would be hidden once the share is
        // back.  The write fails instead, and says so.
        if (syncExternals) {
            impl->m_writeTime = OVDate::now();
            for (OVExternalDB* external : impl->m_external) {
                if ((!external->isManual() || includeManual) && external->canWrite())
                    external->setPushedNow();
            }
        }
        bool existed = false;
        // Until the write is known whole, nothing says where the blocks lie.
        OVBlockPlaces kept = std::move(impl->m_blockPlaces);
        impl->m_blockPlaces.clear();
        const bool hadBase = impl->m_storage.committedSource() != plan;
        OVBlockPlaces written;
        OV_CHECK(impl->m_storage.writePlanFile(
            [&](std::ostream& out) {
                return writeStream(out, 0, false, std::string(), false, &written);
            },
            existed));
        keepBlockPlaces(kept, hadBase, written);
        recordScriptTrust();
        if (verifyWrites()) {
            int verified = OVErrC_ok;
            try {
                verified = verifyWrittenFile(plan, impl->m_appType);
            } catch (const OVErrDetails&) {
                // A damaged new version must not stay the plan file, also
                // when the check throws.
                if (existed)
                    OV_CHECK(putPreviousPlanBack());
                OV_RETHROW();
            }
            if (isError(verified))
                OV_TRACE();
            if (severityOf(verified) > OVSeverityWarning) {
                if (existed)
                    OV_CHECK(putPreviousPlanBack());
                return verified;
            }
        }
        impl->m_planWritten = true;
        // The plan holds every change: a backup that the disk refuses is
        // said once the rest of the save is done, and the next save keeps
        // the version it was to keep.
        const int rotated = impl->m_storage.rotateBackups();
        OV_CHECK(impl->m_storage.index().markSaved());
        // Steps from here on continue the plan just written.
        impl->m_storage.recordPlanInPartialFile();
        impl->m_lastFullWrite = OVUpdateCounter::getGlobalCount(true);
        impl->m_lastPartialWrite = impl->m_lastFullWrite;
        impl->m_committedModified = false;
        impl->m_changes.restart(impl->m_lastPartialWrite, {});
        if (syncExternals)
            OV_CHECK(pushExternals(includeManual));
        if (isError(rotated))
            return rotated;
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

bool OVDatabase::lastSaveWrotePlan() const
{
    return impl->m_planWritten;
}

void OVDatabase::keepBlockPlaces(OVBlockPlaces& kept, bool hadBase, OVBlockPlaces& written)
{
    const std::string& plan = impl->m_storage.fileNames().plan;
    const std::string& source = impl->m_storage.committedSource();
    if (source == plan) {
        written.setFile(plan);
        impl->m_blockPlaces = std::move(written);
        return;
    }
    if (!hadBase && kept.file() == plan)
        kept.setFile(source);
    impl->m_blockPlaces = std::move(kept);
}

// The places of the text taken back go with it.
int OVDatabase::putPreviousPlanBack()
{
    if (impl->m_storage.committedSource() == impl->m_storage.fileNames().plan)
        impl->m_blockPlaces.clear();
    OV_CHECK(impl->m_storage.putPreviousBack());
    return OVErrC_ok;
}

// The text is written into one buffer, made about as large as the plan
// file is now, so that a save neither grows nor copies it.
int OVDatabase::writeWholeText(std::string& text)
{
    OVTextOutStream out;
    std::error_code failed;
    const std::uintmax_t previous = impl->m_storage.fileNames().plan.empty()
        ? 0
        : std::filesystem::file_size(impl->m_storage.fileNames().plan, failed);
    if (!failed && previous > 0 && previous < std::numeric_limits<size_t>::max() / 2)
        out.text().reserve(static_cast<size_t>(previous + previous / 16 + 4096));
    OV_CHECK(writeDatabaseStream(out, 0, false, std::string()));
    text = std::move(out.text());
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Save as

int OVDatabase::saveAs(const std::string& newPath, bool includeManual)
{
    const OVDBStorage::FileNames old = impl->m_storage.fileNames();
    if (newPath == old.plan) {
        // Named anew by the user: written there, whatever lies there now.
        impl->m_storage.forgetPlanPlace();
        return saveDatabase(true, includeManual);
    }
    impl->m_planWritten = false;
    // The plan's path may hold another file than the session's (a share gone,
    // its mount point left): nothing of it is taken.
    const bool planLeft = !old.plan.empty() && impl->m_storage.planPlaceChange() != 0;
    // The file the steps so far apply to went with its folder before any
    // save of the session copied it: under the new name they would be taken
    // back from what already holds them.
    const std::string source = impl->m_storage.committedSource();
    const bool stepsOrphaned
        = !old.plan.empty() && (!fileExists(source) || (source == old.plan && planLeft));
    try {
        // What a session of the plan being replaced left is none of this
        // plan's: its steps would join this one's under the new name.
        if (OVDBStorage::companionNames(newPath).plan != old.plan)
            OV_CHECK(impl->m_storage.deletePartialFile(newPath));
        // The folder the user named for the plan, unlike the one it had.
        OV_CHECK(makeDirectory(directoryPart(newPath), true));
        // The old content under the new name, so that the save finds it as
        // the previous version (base copy and first backup).
        if (!old.plan.empty() && !planLeft && fileExists(old.plan)) {
            std::string previous;
            OV_CHECK(OVFileIO::readWholeFile(old.plan, previous));
            OV_CHECK(OVFileIO::replaceDurably(newPath, previous));
        }
        setFileName(newPath);
        if (!old.base.empty())
            impl->m_storage.setBaseFile(OVDBStorage::companionNames(newPath).base);
        const int saved = saveDatabase(true, includeManual);
        if (isError(saved) && !impl->m_planWritten) {
            // The plan keeps its old names and companion files.
            OV_TRACE();
            impl->m_storage.restoreFileNames(old);
            return saved;
        }
        // Written under the new name, the plan is there from now on, also
        // when a step after the write failed (its backup): that is said.
        if (stepsOrphaned) {
            // The plan written holds every step: it starts a session of its
            // own, and Undo reaches back to this save only.
            OV_CHECK(impl->m_storage.deletePartialFile(old.plan));
            OV_CHECK(impl->m_storage.deletePartialFile(newPath));
            return saved;
        }
        OV_CHECK(impl->m_storage.moveCompanions(old));
        return saved;
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

// ---------------------------------------------------------------------------
// Snapshots

int OVDatabase::takeSnapshot(bool includeManual)
{
    OVDBStorage& storage = impl->m_storage;
    const int keptCount = storage.getBackupCount();
    if (keptCount == 0)
        storage.setBackupCount(10);
    storage.makeRotationDue();
    int status = OVErrC_ok;
    try {
        status = saveDatabase(true, includeManual);
    } catch (const OVErrDetails&) {
        storage.setBackupCount(keptCount);
        storage.makeRotationDue();
        OV_RETHROW();
    }
    storage.setBackupCount(keptCount);
    storage.makeRotationDue();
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
    const std::string plan = impl->m_storage.fileNames().plan;
    outCopyPath = impl->m_storage.preRestorePath();
    if (outCopyPath == snapshotPath)
        outCopyPath += "1";
    try {
        OV_CHECK(exportDatabase(outCopyPath, nullptr, false));
        std::string snapshot;
        OV_CHECK(OVFileIO::readWholeFile(snapshotPath, snapshot));
        OV_CHECK(OVFileIO::replaceDurably(plan, snapshot));
        // The pre-restore copy holds the plan with its unsaved changes: their
        // steps go with the plan they were made on.
        OV_CHECK(impl->m_storage.deletePartialFile(plan));
        OV_CHECK(closeFiles());
        OVDBOpenOptions restored;
        restored.removeTemporaries = true;
        restored.continuePastUserErrors = true;
        restored.skipCompanionCheck = true;
        const int opened = open(plan, restored);
        if (!isError(opened))
            return pushExternals(true);
        OV_TRACE();
        OV_CHECK(closeFiles());
        OV_CHECK(renameFile(outCopyPath, plan, true));
        OVDBOpenOptions previous;
        previous.removeTemporaries = true;
        previous.pullExternals = true;
        previous.continuePastUserErrors = true;
        OV_CHECK(open(plan, previous));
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
    const OVDBStorage::FileNames& names = impl->m_storage.fileNames();
    const bool unsaved = !names.plan.empty() && hasChangedSince(impl->m_lastFullWrite)
        && fileExists(names.partial);
    OV_CHECK(impl->m_storage.closeFiles(unsaved));
    OV_CHECK(emptyAllContainers());
    impl->m_object.clear();
    impl->m_discarded.clear();
    // The next plan opened here gives its own objects every id.
    noteIdsGivenAgain(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    impl->m_isLoaded = false;
    forgetPlanValues();
    return OVErrC_ok;
}

void OVDatabase::setAutoSave(bool on)
{
    impl->m_autoSave = on;
    OVParam::instance()->setSystemValue(OVDBConst::AutoSaveKey, on ? "1" : "0");
    impl->m_settingsTaken = OVParam::instance()->takenFromFileCount();
}

void OVDatabase::setBackupCount(int count)
{
    impl->m_storage.setBackupCount(count);
    OVParam::instance()->setSystemValue(OVDBConst::BackupsKey, std::to_string(count));
}

} // namespace Omvari
