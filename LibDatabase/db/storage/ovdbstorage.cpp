// OVDBStorage: the plan file's names, part folder, durable writes, backups and partial-change file.
#include "LibDatabase/db/storage/ovdbstorage.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibDatabase/db/storage/ovdbindex.h"
#include "LibDate/date/ovdate.h"
#include "LibObject/object/ovserialisation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace Omvari {

namespace {

constexpr std::int64_t rotationSeconds = 7200;
constexpr char backupExtension[] = ".bk";
constexpr char preRestoreExtension[] = ".bkc";
// Says, while a full save may leave files beside the plan, that the files
// of that save's names there are this program's.
constexpr char saveRecordExtension[] = ".saving";

// The absolute path of the plan with its folder's links resolved, so that
// every way of naming the same plan gives the same text.  The file itself
// need not exist yet.
QString canonicalPlanPath(const std::string& path)
{
    const QFileInfo info(toQString(cleanPath(path, true)));
    const QDir folder = info.absoluteDir();
    QString folderPath = folder.canonicalPath();
    if (folderPath.isEmpty())
        folderPath = QDir::cleanPath(folder.absolutePath());
    return folderPath + QLatin1Char('/') + info.fileName();
}

// A folder name derived from the plan's canonical path: the same in every
// run, and different for plans of the same name in different folders.
std::string partFolderName(const std::string& path)
{
    const QByteArray digest
        = QCryptographicHash::hash(canonicalPlanPath(path).toUtf8(), QCryptographicHash::Sha256);
    return digest.toHex().left(16).toStdString();
}

// A missing file is no failure.
int deleteIfNamed(const std::string& path)
{
    if (path.empty())
        return OVErrC_ok;
    OV_CHECK(deleteFile(path, false));
    return OVErrC_ok;
}

std::string backupName(const std::string& partPath, int number)
{
    return partPath + backupExtension + std::to_string(number);
}

// The base copy is what every undo since the save starts from: it reaches
// the disk as the plan and the partial-change file do.
int copyDurably(const std::string& from, const std::string& to)
{
    std::string text;
    OV_CHECK(OVFileIO::readWholeFile(from, text));
    OV_CHECK(OVFileIO::replaceDurably(to, text));
    OVFileIO::syncFolder(to);
    return OVErrC_ok;
}

bool isRotationDue(const OVDate& lastBackup)
{
    return OVDate::now().toTimeT() - lastBackup.toTimeT() > rotationSeconds;
}

int moveCompanion(const std::string& from, const std::string& to)
{
    if (from.empty() || from == to || !fileExists(from))
        return OVErrC_ok;
    OV_CHECK(makeDirectory(directoryPart(to), true));
    OV_CHECK(renameFile(from, to, true));
    return OVErrC_ok;
}

} // namespace

namespace {

// What the record of an unfinished save lists: the names it chose beside
// the plan and which files it made under them.
struct SaveRecord
{
    std::string newFile; // the new version's name; empty: none recorded
    std::string old; // the previous version's
    std::string newIdentity; // the new version's number: its temporary's first
    std::string oldIdentity; // the previous version's; empty: not made
    // The new version's made files: under its name, or as its temporary.
    bool isNewVersion(const std::string& name) const;
    // The previous version, made by the save.
    bool isOldVersion() const;
};

bool SaveRecord::isNewVersion(const std::string& name) const
{
    return !newIdentity.empty() && OVFileIO::fileIdentity(name) == newIdentity;
}

bool SaveRecord::isOldVersion() const
{
    return !old.empty() && !oldIdentity.empty() && OVFileIO::fileIdentity(old) == oldIdentity;
}

// Removes the new version the save recorded made: under its name, or in
// its temporary; a file the user keeps under either name stays.  A record
// that names no file made (the save killed before it wrote anything there)
// leaves only temporaries of its writes, under names of a pattern nobody
// else chooses.
int removeNewVersion(const SaveRecord& record)
{
    if (record.newFile.empty())
        return OVErrC_ok;
    if (record.newIdentity.empty()) {
        OVFileIO::removeTemporariesOf(record.newFile);
        return OVErrC_ok;
    }
    OVFileIO::removeTemporariesOf(record.newFile, record.newIdentity);
    if (record.isNewVersion(record.newFile))
        OV_CHECK(deleteIfNamed(record.newFile));
    return OVErrC_ok;
}

} // namespace

struct OVDBStorage::Impl
{
    // Where the first full save of a session puts the base copy.
    std::string leftBaseFile() const;
    // With the new version written to newFile: keeps the previous one as old
    // and the base copy, then renames the new version over the plan, only
    // while the plan's file is the one last read or written.
    int replacePlanFile(const std::string& newFile, const std::string& old, bool existed);
    // The previous version beside the plan file, which itself stays in
    // place: a second name for the same file where the file system allows
    // it, else a copy.  newIdentity: the new version's, for the record.
    int keepPreviousVersion(const std::string& newIdentity, const std::string& old);
    // Raises why the save does not replace the plan's file: change is
    // what OVFileIO::placeChange found.
    int refusePlanChange(int change) const;
    // Whether the plan's file is as the last save refused it, changed by
    // another program: the same file, size and time.
    bool isKnownChanged() const;
    std::string unusedSuffix(const char* suffix) const;
    // No index, no base copy, and the next append starts a new file.
    void startNewSession();
    // Where the version a rotation keeps is, and whether it is moved from
    // there: the base copy while it holds that version alone, else the
    // previous version beside the plan.
    std::string backupSource(bool& move) const;
    // Puts source whole into the part folder first; only then are the
    // backups shifted and it becomes backup 0, so that a copy the disk
    // refuses shifts nothing.
    int keepAsBackup(const std::string& source, bool move);
    // Where a version waits, whole, until the backups have shifted for it.
    static std::string incomingBackup(const std::string& partPath);
    // A version waiting there becomes backup 0; none: nothing changes.
    int takeIncomingBackup(const std::string& partPath) const;
    // What a save killed on its way left beside the plan: see
    // clearInterruptedSave.
    int clearInterruptedSave();
    // Where a full save notes, before it makes anything beside the plan,
    // the names of the files it makes there: a file of such a name that the
    // user keeps there is then never taken for a leftover.
    std::string saveRecord() const;
    // Chooses the names of the save about to begin, names that no entry
    // beside the plan holds (the plan's name and ".new" or ".old", with a
    // number after where the user keeps a file so named), and records them.
    void beginSaveRecord();
    // Records which files the save makes under those names: the new version
    // by the temporary it is written in (it keeps its number when renamed),
    // the previous one by the file it is a second name of (or its copy);
    // their numbers (OVFileIO::fileIdentity), empty for none.
    void recordSaveFiles(const std::string& newIdentity, const std::string& oldIdentity);
    // What the record of an unfinished save lists; false when there is none.
    bool recordedNames(SaveRecord& record) const;
    // Nothing of a save is left beside the plan any more.
    void endSaveRecord();
    // The new and the previous version beside the plan, for a close under
    // this program's lock: only those a save of this program left.
    int removeSaveLeftovers();

    FileNames m_names;
    bool m_readOnly = false; // opened read-only: nothing is recorded or removed
    bool m_newPartialFile = true; // no partial write since the reset
    int m_backupCount = 5; // numbered backups to keep
    OVDate m_lastBackup = OVDate::beginning(); // time of the last numbered backup
    bool m_baseIsPrevious = false; // this save made the base copy of the version it replaced
    bool m_backupInBase = false; // a failed rotation's version is in the base copy alone
    mutable OVDBIndex m_index; // the transaction index of the plan file
    std::string m_newFile; // where the save under way writes the new version
    std::string m_oldFile; // where it keeps the previous one; empty: none
    std::string m_placeOf; // the plan file m_place was noted for
    OVFileIO::FilePlace m_place; // that file as opened or last written
    // The digest the partial-change file names last as the plan it
    // continues; empty when it names none (a new file, or one of the
    // version before).
    std::string m_recordedPlan;
    // The file as it was before the save under way: putPreviousBack puts
    // it back, under the same number.
    OVFileIO::FilePlace m_placeBefore;
    // The file another program changed, as the last refused save found it:
    // while it stays so, the next save is refused before its work.
    OVFileIO::FilePlace m_changedPlace;
};

OVDBStorage::OVDBStorage()
    : impl(std::make_unique<Impl>())
{
}

OVDBStorage::OVDBStorage(const OVDBStorage& other)
    : impl(std::make_unique<Impl>())
{
    *this = other;
}

OVDBStorage& OVDBStorage::operator=(const OVDBStorage& other)
{
    if (&other == this)
        return *this;
    impl->m_names = other.impl->m_names;
    impl->m_readOnly = other.impl->m_readOnly;
    impl->m_backupCount = other.impl->m_backupCount;
    impl->m_index = other.impl->m_index;
    return *this;
}

OVDBStorage::~OVDBStorage() = default;

void OVDBStorage::reset()
{
    impl->m_names = FileNames();
    impl->m_readOnly = false;
    impl->m_newPartialFile = true;
    impl->m_backupCount = 5;
    impl->m_lastBackup = OVDate::beginning();
    impl->m_baseIsPrevious = false;
    impl->m_backupInBase = false;
    impl->m_index.reset(true);
    impl->m_placeOf.clear();
    impl->m_recordedPlan.clear();
}

// ---------------------------------------------------------------------------
// Names

std::string OVDBStorage::makePartPath(const std::string& path, bool usePartDirectory)
{
    if (!usePartDirectory || path.empty())
        return path;
    // The companions belong to the plan a link names, whichever link named it.
    const std::string plan = followLinks(path);
    const std::string folder = joinPath(OVApplication::cacheLocation(), partFolderName(plan));
    return joinPath(folder, fileNamePart(plan));
}

std::string OVDBStorage::makePartialPath(const std::string& path)
{
    return companionNames(path).partial;
}

OVDBStorage::FileNames OVDBStorage::companionNames(const std::string& path)
{
    FileNames names;
    if (path.empty())
        return names;
    const std::string partPath = makePartPath(path, true);
    names.plan = followLinks(path);
    names.partial = partPath + OVDBConst::PartialExtension;
    names.index = partPath + OVDBConst::IndexExtension;
    names.base = partPath + OVDBConst::BaseExtension;
    names.clipboard = partPath + OVDBConst::ClipboardExtension;
    return names;
}

void OVDBStorage::setFileName(const std::string& path)
{
    FileNames& names = impl->m_names;
    if (path.empty()) {
        names.plan.clear();
        names.partial.clear();
        return;
    }
    // A plan opened through a link is saved where the link points: the save
    // replaces the file it writes, and the link must stay a link.
    const FileNames companions = companionNames(path);
    names.plan = companions.plan;
    names.partial = companions.partial;
    names.index = companions.index;
    impl->m_index.setFileName(names.index);
}

const OVDBStorage::FileNames& OVDBStorage::fileNames() const
{
    return impl->m_names;
}

void OVDBStorage::restoreFileNames(const FileNames& names)
{
    impl->m_names = names;
    impl->m_index.setFileName(names.index);
}

void OVDBStorage::setBaseFile(const std::string& path)
{
    impl->m_names.base = path;
}

// A base copy that was never made (the plan did not exist before its first
// save) leaves the plan file as the source.
const std::string& OVDBStorage::committedSource() const
{
    const FileNames& names = impl->m_names;
    return !names.base.empty() && fileExists(names.base) ? names.base : names.plan;
}

bool OVDBStorage::hasPartialFile(const std::string& path) const
{
    const std::string name = path.empty() ? impl->m_names.partial : makePartialPath(path);
    return !name.empty() && fileExists(name);
}

// ---------------------------------------------------------------------------
// State

bool OVDBStorage::isReadOnly() const
{
    return impl->m_readOnly;
}

void OVDBStorage::setReadOnly(bool readOnly)
{
    impl->m_readOnly = readOnly;
}

int OVDBStorage::getBackupCount() const
{
    return impl->m_backupCount;
}

void OVDBStorage::setBackupCount(int count)
{
    impl->m_backupCount = count;
}

void OVDBStorage::makeRotationDue()
{
    impl->m_lastBackup = OVDate::beginning();
}

OVDBIndex& OVDBStorage::index() const
{
    return impl->m_index;
}

// ---------------------------------------------------------------------------
// Session files

int OVDBStorage::removeSessionFiles(bool keepPartial, bool remove)
{
    FileNames& names = impl->m_names;
    const std::string& plan = names.plan;
    if (plan.empty())
        return OVErrC_ok;
    if (remove) {
        // The version a rotation could not keep leaves with the base copy:
        // it becomes backup 0 by a rename in its own folder, which needs no
        // room.  Best effort: the base copy goes all the same.
        if (impl->m_backupInBase && impl->m_backupCount > 0 && !names.base.empty()
            && fileExists(names.base) && isError(impl->keepAsBackup(names.base, true)))
            OVError::instance()->popPendingError();
        impl->m_backupInBase = false;
        OV_CHECK(impl->clearInterruptedSave());
        // The base copy an earlier session left belongs to its steps: it
        // goes with them, or it would become the source of this session's.
        // A step recorded after this starts a file of its own, with the
        // header that lets the next open read it.
        if (!keepPartial) {
            OV_CHECK(deleteIfNamed(names.partial));
            OV_CHECK(deleteIfNamed(impl->leftBaseFile()));
            impl->m_newPartialFile = true;
            impl->m_recordedPlan.clear();
        }
        if (!names.base.empty()) {
            OV_CHECK(deleteIfNamed(names.base));
            names.base.clear();
        }
        impl->m_index.closeFile();
        OV_CHECK(deleteIfNamed(names.index));
        impl->m_index.clear();
        return OVErrC_ok;
    }

    // A file named as a save's that no save of this program made is the user's.
    std::vector<std::string> leftovers;
    SaveRecord record;
    impl->recordedNames(record);
    if (record.isNewVersion(record.newFile))
        leftovers.push_back(record.newFile);
    if (record.isOldVersion())
        leftovers.push_back(record.old);
    if (!keepPartial) {
        leftovers.push_back(names.partial);
        leftovers.push_back(names.index);
    }
    for (const std::string& name : leftovers) {
        // A leftover of an earlier session is the user's to resolve, not a
        // fault of the program.
        if (!name.empty() && fileExists(name))
            return raiseUserError(
                OVErrC_FileExists, OV_HERE, "File %s exists with main database.", name.c_str());
    }
    return OVErrC_ok;
}

int OVDBStorage::closeFiles(bool keepForReplay)
{
    FileNames& names = impl->m_names;
    if (!impl->m_readOnly) {
        if (keepForReplay) {
            OV_CHECK(impl->removeSaveLeftovers());
            impl->m_index.clear();
        } else {
            OV_CHECK(removeSessionFiles(false, true));
        }
    }
    names = FileNames();
    impl->m_index.setFileName(std::string());
    impl->m_index.clear();
    return OVErrC_ok;
}

std::string OVDBStorage::Impl::leftBaseFile() const
{
    return companionNames(m_names.plan).base;
}

void OVDBStorage::takeLeftBase()
{
    const std::string left = impl->leftBaseFile();
    if (impl->m_names.base.empty() && !impl->m_names.plan.empty() && fileExists(left))
        impl->m_names.base = left;
}

// The first of suffix, suffix + "1", ... that none of the plan's companion
// files carries yet: nothing set aside before is overwritten.
std::string OVDBStorage::Impl::unusedSuffix(const char* suffix) const
{
    const FileNames left = companionNames(m_names.plan);
    std::string chosen = suffix;
    for (int n = 1; fileExists(left.partial + chosen) || fileExists(left.index + chosen)
         || fileExists(left.base + chosen);
         ++n)
        chosen = suffix + std::to_string(n);
    return chosen;
}

// The steps of the files set aside are none of this session's.
void OVDBStorage::Impl::startNewSession()
{
    m_index.clear();
    m_names.base.clear();
    m_backupInBase = false;
    m_newPartialFile = true;
    m_recordedPlan.clear();
}

int OVDBStorage::setLeftFilesAside(const char* suffix, std::string& aside)
{
    aside.clear();
    const FileNames left = companionNames(impl->m_names.plan);
    if (left.plan.empty())
        return OVErrC_ok;
    impl->m_index.closeFile();
    if (!fileExists(left.partial)) {
        OV_CHECK(deleteFile(left.index, false));
        OV_CHECK(deleteFile(left.base, false));
        impl->startNewSession();
        return OVErrC_ok;
    }
    const std::string chosen = impl->unusedSuffix(suffix);
    for (const std::string* name : { &left.index, &left.base }) {
        if (fileExists(*name))
            OV_CHECK(renameFile(*name, *name + chosen, false));
    }
    OV_CHECK(renameFile(left.partial, left.partial + chosen, false));
    OVFileIO::syncFolder(left.partial);
    aside = left.partial + chosen;
    impl->startNewSession();
    return OVErrC_ok;
}

int OVDBStorage::setBaseAside(std::string& aside)
{
    aside.clear();
    std::string& base = impl->m_names.base;
    const std::string name = base.empty() ? impl->leftBaseFile() : base;
    base.clear();
    if (name.empty() || !fileExists(name))
        return OVErrC_ok;
    aside = name + impl->unusedSuffix(OVDBConst::DamagedExtension);
    OV_CHECK(renameFile(name, aside, false));
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Full save

void OVDBStorage::notePlanPlace(const std::string& digest)
{
    impl->m_changedPlace = OVFileIO::FilePlace();
    impl->m_placeOf = impl->m_names.plan;
    impl->m_place = OVFileIO::filePlace(impl->m_placeOf);
    impl->m_place.digest = digest;
}

int OVDBStorage::planPlaceChange(bool readBytes) const
{
    if (impl->m_placeOf.empty() || impl->m_placeOf != impl->m_names.plan)
        return 0;
    return OVFileIO::placeChange(impl->m_place, impl->m_placeOf, readBytes);
}

std::string OVDBStorage::planDigest() const
{
    if (impl->m_placeOf.empty() || impl->m_placeOf != impl->m_names.plan)
        return std::string();
    return impl->m_place.digest;
}

void OVDBStorage::forgetPlanPlace()
{
    impl->m_changedPlace = OVFileIO::FilePlace();
    impl->m_placeOf.clear();
}

int OVDBStorage::clearInterruptedSave(const std::string& plan, int backupCount)
{
    OVDBStorage storage;
    storage.impl->m_names.plan = plan;
    storage.impl->m_backupCount = backupCount;
    OV_CHECK(storage.impl->clearInterruptedSave());
    return OVErrC_ok;
}

// A save killed after the previous version was set aside, and before the
// backups took it, leaves it beside the plan alone (".old"); after the new
// version replaced the plan it differs from it, and it is kept as a backup
// before it goes.  The same bytes as the plan (a save killed before the
// replace) or as the version waiting in the part folder are nothing new.
// Under this program's lock nobody else writes the plan: these files are
// the unfinished writes of a session that died, and left there they would
// stop every later open.
int OVDBStorage::Impl::clearInterruptedSave()
{
    const std::string& plan = m_names.plan;
    SaveRecord record;
    if (plan.empty() || !recordedNames(record))
        return OVErrC_ok;
    OV_CHECK(removeNewVersion(record));
    if (record.isOldVersion()) {
        const std::string& old = record.old;
        const std::string waiting = incomingBackup(makePartPath(plan, true));
        if (m_backupCount > 0 && !OVFileIO::sameContent(old, plan)
            && !OVFileIO::sameContent(old, waiting))
            OV_CHECK(keepAsBackup(old, true));
        OV_CHECK(deleteIfNamed(old));
    }
    endSaveRecord();
    return OVErrC_ok;
}

std::string OVDBStorage::Impl::saveRecord() const
{
    return makePartPath(m_names.plan, true) + saveRecordExtension;
}

namespace {

// Whether any entry holds name: a file, a folder, a link leading nowhere.
bool entryExists(const std::string& name)
{
    const QFileInfo info(toQString(name));
    return info.exists() || info.isSymLink();
}

std::string unusedName(const std::string& name)
{
    std::string chosen = name;
    for (int n = 1; entryExists(chosen); ++n)
        chosen = name + std::to_string(n);
    return chosen;
}

} // namespace

// The record is on disk before the first file beside the plan, so that
// whatever a kill or a power failure leaves there is named by it.  A cache
// disk that refuses it stops no save: what a kill then leaves beside the
// plan stays there, as files no open takes for the program's.
void OVDBStorage::Impl::beginSaveRecord()
{
    const std::string& plan = m_names.plan;
    m_newFile = unusedName(plan + OVDBConst::NewExtension);
    m_oldFile = unusedName(plan + OVDBConst::OldExtension);
    recordSaveFiles(std::string(), std::string());
}

// The names first, then the numbers of the files made under them, each
// before the file takes its name: a file of the user's that takes a name
// after a save died (the save killed between its record and its first
// file) has another number, and stays.  The lines after the two names are
// left alone by a version that reads the names only.
void OVDBStorage::Impl::recordSaveFiles(
    const std::string& newIdentity, const std::string& oldIdentity)
{
    const std::string record = saveRecord();
    QDir().mkpath(toQString(directoryPart(record)));
    std::string text = fileNamePart(m_newFile) + '\n' + fileNamePart(m_oldFile) + '\n';
    if (!newIdentity.empty())
        text += newIdentity + '\n' + oldIdentity + '\n';
    OVFileIO::replaceQuietly(record, text);
}

// Only names of the plan's own save beside it are taken from the record:
// whatever else it may hold names no file of the program's.
bool OVDBStorage::Impl::recordedNames(SaveRecord& record) const
{
    record = SaveRecord();
    std::string text;
    if (m_names.plan.empty()
        || OVFileIO::readRegularFile(saveRecord(), 4096, true, text)
            != OVFileIO::RegularFile::Opened)
        return false;
    const std::string own = fileNamePart(m_names.plan);
    const auto line = [&text] {
        const size_t end = text.find('\n');
        const std::string taken = text.substr(0, end);
        text.erase(0, end == std::string::npos ? text.size() : end + 1);
        return taken;
    };
    const auto take = [&](std::string& into, const char* extension) {
        const std::string name = line();
        if (name.rfind(own + extension, 0) == 0 && name.find('/') == std::string::npos)
            into = joinPath(directoryPart(m_names.plan), name);
    };
    take(record.newFile, OVDBConst::NewExtension);
    take(record.old, OVDBConst::OldExtension);
    record.newIdentity = line();
    record.oldIdentity = line();
    return true;
}

// A record left behind only makes the next open take the files it names
// beside the plan for leftovers.
void OVDBStorage::Impl::endSaveRecord()
{
    m_newFile.clear();
    m_oldFile.clear();
    QFile::remove(toQString(saveRecord()));
}

int OVDBStorage::Impl::removeSaveLeftovers()
{
    SaveRecord record;
    if (!recordedNames(record))
        return OVErrC_ok;
    OV_CHECK(removeNewVersion(record));
    if (record.isOldVersion())
        OV_CHECK(deleteIfNamed(record.old));
    endSaveRecord();
    return OVErrC_ok;
}

// The new text goes to disk beside the plan file and is renamed over it in
// one step: at every moment the plan file exists and holds the old or the
// new text in full.  The previous version stays beside it (".old") for the
// base copy, the verification and the backups.  The text goes to the file
// in pieces while it is written: a large plan needs no buffer of its size,
// and the piece being filled stays in the processor's cache.
int OVDBStorage::writePlanFile(const std::function<int(std::ostream&)>& write, bool& existed)
{
    constexpr size_t piece = 1 << 20;
    FileNames& names = impl->m_names;
    const std::string& plan = names.plan;
    impl->m_baseIsPrevious = false;
    // A plan whose file left its folder (a share gone, its empty mount point
    // left on the disk below) would be written there as a hidden copy; one
    // changed by another program would lose that change.  A first look,
    // before the work: the bytes are read right before the rename.
    if (const int change = planPlaceChange(false))
        return impl->refusePlanChange(change);
    if (impl->isKnownChanged())
        return impl->refusePlanChange(OVFileIO::changedElsewhere);
    impl->beginSaveRecord();
    const std::string newFile = impl->m_newFile;
    const std::string old = impl->m_oldFile;
    std::string digest;
    const auto writeNew = [&] {
        OVFileIO::DurableWriter writer(newFile);
        OV_CHECK(writer.open());
        impl->recordSaveFiles(writer.identity(), OVFileIO::fileIdentity(plan));
        OVTextOutStream out;
        out.text().reserve(piece + piece / 8);
        out.spillEvery(piece, [&writer](std::string_view text) { return writer.write(text); });
        OV_CHECK(write(out));
        OV_CHECK(out.spillRest());
        OV_CHECK(writer.finish());
        digest = writer.digest();
        return OVErrC_ok;
    };
    if (isError(writeNew())) {
        impl->endSaveRecord();
        return OV_TRACE();
    }
    existed = fileExists(plan);
    // A kill from here until the save is recorded leaves either version at
    // the name: the steps kept continue both.
    appendMarkQuietly(OVDBConst::SavingTag, digest);
    // A save that fails from here on (the cache folder full or gone, the
    // plan changed by another program) leaves the plan file as it was and
    // neither version beside it: the next save writes it again.
    if (isError(impl->replacePlanFile(newFile, old, existed))) {
        QFile::remove(toQString(newFile));
        if (existed)
            QFile::remove(toQString(old));
        impl->endSaveRecord();
        return OV_TRACE();
    }
    impl->m_placeBefore = impl->m_place;
    notePlanPlace(digest);
    return OVErrC_ok;
}

bool OVDBStorage::Impl::isKnownChanged() const
{
    if (!m_changedPlace.present || m_placeOf != m_names.plan)
        return false;
    const OVFileIO::FilePlace now = OVFileIO::filePlace(m_names.plan);
    return now.present && now.fileDevice == m_changedPlace.fileDevice
        && now.fileNumber == m_changedPlace.fileNumber && now.size == m_changedPlace.size
        && now.modified == m_changedPlace.modified;
}

int OVDBStorage::Impl::refusePlanChange(int change) const
{
    const std::string& plan = m_names.plan;
    OVFileIO::noteFileFailure(change, plan);
    if (change == OVFileIO::changedElsewhere)
        return raiseUserError(OVErrC_FileNotExist, OV_HERE,
            "The file %s was changed by another program since it was opened.", plan.c_str());
    if (change == ENOENT)
        return raiseUserError(
            OVErrC_FileNotExist, OV_HERE, "The file %s is no longer there.", plan.c_str());
    return raiseUserError(OVErrC_FileNotExist, OV_HERE,
        "The folder of %s is no longer on the disk the plan was opened from.", plan.c_str());
}

// The previous version is a second name of the plan's file (or a copy),
// recorded as made before it takes the name.
int OVDBStorage::Impl::keepPreviousVersion(const std::string& newIdentity, const std::string& old)
{
    const std::string& plan = m_names.plan;
    OV_CHECK(deleteFile(old, false));
#ifndef _WIN32
    if (::link(plan.c_str(), old.c_str()) == 0)
        return OVErrC_ok;
#endif
    OV_CHECK(copyFile(plan, old, true));
    recordSaveFiles(newIdentity, OVFileIO::fileIdentity(old));
    return OVErrC_ok;
}

int OVDBStorage::Impl::replacePlanFile(
    const std::string& newFile, const std::string& old, bool existed)
{
    FileNames& names = m_names;
    const std::string& plan = names.plan;
    if (existed)
        OV_CHECK(keepPreviousVersion(OVFileIO::fileIdentity(newFile), old));
    // The steps of the partial-change file apply to the plan as it was
    // before this save, or, for a plan this save makes, to what it writes.
    // The base copy is named only once it is whole.
    const bool madeBase = names.base.empty();
    if (madeBase) {
        const std::string base = leftBaseFile();
        OV_CHECK(makeDirectory(directoryPart(base), true));
        OV_CHECK(copyDurably(existed ? old : newFile, base));
        names.base = base;
        m_baseIsPrevious = existed;
    }
    // The last step before the rename: the file there is the one read or
    // written last, by its bytes.
    int change = 0;
    if (m_placeOf == plan)
        OV_CHECK(OVFileIO::renameOverUnchanged(newFile, m_place, plan, change));
    else
        OV_CHECK(renameFile(newFile, plan, true));
    if (change == OVFileIO::changedElsewhere)
        m_changedPlace = OVFileIO::filePlace(plan);
    if (change != 0) {
        // The base copy was taken of the file another program left.
        if (madeBase) {
            QFile::remove(toQString(names.base));
            names.base.clear();
            m_baseIsPrevious = false;
        }
        return refusePlanChange(change);
    }
    OVFileIO::syncFolder(plan);
    return OVErrC_ok;
}

// The previous version never stays beside the plan: when the rotation
// fails it goes, and the next rotation keeps it from the base copy when
// that holds it (the session's first save), else keeps the version before
// that save.
int OVDBStorage::rotateBackups()
{
    const std::string old = impl->m_oldFile;
    const bool baseIsPrevious = std::exchange(impl->m_baseIsPrevious, false);
    if (impl->m_backupCount <= 0 || !isRotationDue(impl->m_lastBackup)) {
        OV_CHECK(deleteIfNamed(old));
        impl->endSaveRecord();
        return OVErrC_ok;
    }
    bool move = false;
    const std::string source = impl->backupSource(move);
    const int kept = source.empty() ? OVErrC_ok : impl->keepAsBackup(source, move);
    QFile::remove(toQString(old));
    impl->endSaveRecord();
    if (isError(kept)) {
        impl->m_backupInBase = impl->m_backupInBase || baseIsPrevious;
        return OV_TRACE();
    }
    impl->m_backupInBase = false;
    impl->m_lastBackup = OVDate::now();
    return OVErrC_ok;
}

std::string OVDBStorage::Impl::backupSource(bool& move) const
{
    move = !m_backupInBase || m_names.base.empty() || !fileExists(m_names.base);
    if (!move)
        return m_names.base;
    return !m_oldFile.empty() && fileExists(m_oldFile) ? m_oldFile : std::string();
}

int OVDBStorage::Impl::keepAsBackup(const std::string& source, bool move)
{
    const std::string partPath = makePartPath(m_names.plan, true);
    OV_CHECK(makeDirectory(directoryPart(partPath), true));
    // A version that a killed save left on its way in is older than source:
    // it goes in first, never overwritten.
    OV_CHECK(takeIncomingBackup(partPath));
    const std::string incoming = incomingBackup(partPath);
    if (move)
        OV_CHECK(renameFile(source, incoming, true));
    else
        OV_CHECK(copyDurably(source, incoming));
    OV_CHECK(takeIncomingBackup(partPath));
    return OVErrC_ok;
}

std::string OVDBStorage::Impl::incomingBackup(const std::string& partPath)
{
    return partPath + backupExtension + OVDBConst::NewExtension;
}

// The backups shift from the lowest number that none holds (the last
// within the count when all do) down to 0: a shift that a kill cut short is
// finished by the next, which moves each backup once and overwrites none
// that the first moved already.
int OVDBStorage::Impl::takeIncomingBackup(const std::string& partPath) const
{
    const std::string incoming = incomingBackup(partPath);
    if (!fileExists(incoming))
        return OVErrC_ok;
    int free = m_backupCount - 1;
    for (int i = 0; i < m_backupCount - 1; ++i) {
        if (!fileExists(backupName(partPath, i))) {
            free = i;
            break;
        }
    }
    for (int i = free; i > 0; --i)
        OV_CHECK(renameFile(backupName(partPath, i - 1), backupName(partPath, i), true));
    OV_CHECK(renameFile(incoming, backupName(partPath, 0), true));
    OVFileIO::syncFolder(incoming);
    return OVErrC_ok;
}

int OVDBStorage::putPreviousBack()
{
    const std::string& plan = impl->m_names.plan;
    const std::string old = impl->m_oldFile;
    OV_CHECK(renameFile(old, plan, true));
    impl->m_place = impl->m_placeBefore;
    impl->endSaveRecord();
    addErrorTrace(OV_HERE, "Moved %s back to %s", old.c_str(), plan.c_str());
    return OVErrC_ok;
}

// The save has just written a saved mark under the new name; a moved index
// replaces that file, so the mark is written again.
int OVDBStorage::moveCompanions(const FileNames& oldNames)
{
    const FileNames& names = impl->m_names;
    OV_CHECK(moveCompanion(oldNames.partial, names.partial));
    // Moved, it names the plan of the old name last: now the one written.
    recordPlanInPartialFile();
    OV_CHECK(moveCompanion(oldNames.base, names.base));
    const std::string& from = oldNames.index;
    if (from.empty() || from == names.index || !fileExists(from))
        return OVErrC_ok;
    impl->m_index.closeFile();
    if (!isError(moveCompanion(from, names.index)))
        OV_CHECK(impl->m_index.markSaved());
    return OVErrC_ok;
}

std::string OVDBStorage::preRestorePath() const
{
    return makePartPath(impl->m_names.plan, true) + preRestoreExtension;
}

// ---------------------------------------------------------------------------
// Partial-change file

bool OVDBStorage::startsNewPartialFile() const
{
    return impl->m_newPartialFile;
}

// One append, on disk before the commit counts as done: a crash leaves the
// transaction whole or cuts only this last one.
int OVDBStorage::appendPartial(const std::function<int(std::ostream&)>& write)
{
    const std::string& partial = impl->m_names.partial;
    OV_CHECK(makeDirectory(directoryPart(partial), true));
    std::ostringstream text;
    OV_CHECK(write(text));
    const QFileInfo before(toQString(partial));
    const bool existed = before.exists();
    const qint64 size = before.size();
    if (isError(OVFileIO::appendDurably(partial, text.str(), true))) {
        // A transaction cut by a full disk would end the replay there, before
        // every later one: the file goes back to its last whole transaction.
        if (!existed)
            QFile::remove(toQString(partial));
        else
            QFile::resize(toQString(partial), size);
        return OV_TRACE();
    }
    impl->m_newPartialFile = false;
    return OVErrC_ok;
}

int OVDBStorage::deletePartialFile(const std::string& path)
{
    if (!path.empty()) {
        const FileNames left = companionNames(path);
        const bool ours = left.plan == impl->m_names.plan;
        if (ours)
            impl->m_index.closeFile();
        for (const std::string* name : { &left.partial, &left.index, &left.base })
            OV_CHECK(deleteFile(*name, false));
        if (ours)
            impl->startNewSession();
        return OVErrC_ok;
    }
    if (impl->m_names.plan.empty())
        return OVErrC_ok;
    OV_CHECK(deleteFile(impl->m_names.partial, false));
    impl->m_newPartialFile = true;
    impl->m_recordedPlan.clear();
    return OVErrC_ok;
}

int OVDBStorage::readPartialFile(std::string& text, bool& exists) const
{
    text.clear();
    const std::string& partial = impl->m_names.partial;
    exists = !partial.empty() && fileExists(partial);
    if (!exists)
        return OVErrC_ok;
    OV_CHECK(OVFileIO::readWholeFile(partial, text));
    return OVErrC_ok;
}

// The damaged file is kept under another name; the partial-change file goes
// on with its whole transactions only, so later appends follow sound text.
int OVDBStorage::setPartialFileAside(
    const std::string& text, std::int64_t wholeLength, std::string& aside)
{
    const std::string& partial = impl->m_names.partial;
    const size_t keep = static_cast<size_t>(
        std::max<std::int64_t>(0, std::min<std::int64_t>(wholeLength, text.size())));
    if (keep == 0) {
        // The text read is the file's: it goes aside as it is, with its
        // index and base copy.
        OV_CHECK(setLeftFilesAside(OVDBConst::DamagedExtension, aside));
        return OVErrC_ok;
    }
    const std::string chosen = impl->unusedSuffix(OVDBConst::DamagedExtension);
    aside = partial + chosen;
    OV_CHECK(OVFileIO::replaceDurably(aside, text));
    const std::string& index = impl->m_names.index;
    if (fileExists(index)) {
        impl->m_index.closeFile();
        OV_CHECK(copyDurably(index, index + chosen));
    }
    std::string whole = text.substr(0, keep);
    // The kept text ends where a line ended, but a file cut inside its
    // first line would not.
    if (whole.back() != '\n')
        whole += '\n';
    OV_CHECK(OVFileIO::replaceDurably(partial, whole));
    return OVErrC_ok;
}

// The partial-change file of an earlier session may have gone with its
// close: the next partial write must then start a file of its own.
void OVDBStorage::notePartialFileState()
{
    impl->m_newPartialFile = !hasPartialFile(std::string());
    if (impl->m_newPartialFile)
        impl->m_recordedPlan.clear();
}

void OVDBStorage::startNewPartialFile()
{
    impl->m_newPartialFile = true;
    impl->m_recordedPlan.clear();
}

// ---------------------------------------------------------------------------
// The plan the kept changes continue

std::string OVDBStorage::planToRecord() const
{
    const std::string digest = planDigest();
    return digest == impl->m_recordedPlan ? std::string() : digest;
}

void OVDBStorage::notePlanRecorded(const std::string& digest)
{
    impl->m_recordedPlan = digest;
}

void OVDBStorage::recordPlanInPartialFile()
{
    const std::string digest = planToRecord();
    if (!digest.empty() && appendMarkQuietly(OVDBConst::PlanTag, digest))
        impl->m_recordedPlan = digest;
}

bool OVDBStorage::appendMarkQuietly(const char* tag, const std::string& digest)
{
    if (digest.empty() || impl->m_readOnly || impl->m_newPartialFile
        || !hasPartialFile(std::string()))
        return false;
    int status = OVErrC_ok;
    try {
        status
            = appendPartial([&](std::ostream& out) { return writeTaggedValue(tag, digest, out); });
    } catch (const OVErrDetails&) {
        status = currentStatus();
    }
    if (!isError(status))
        return true;
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    return false;
}

namespace {

// The suffix of the files kept apart for the plan of that digest.
std::string keptForSuffix(const std::string& digest)
{
    return OVDBConst::KeptForPlanExtension + digest.substr(0, 16);
}

} // namespace

int OVDBStorage::keepApartFor(const std::string& digest, std::string& aside)
{
    OV_CHECK(setLeftFilesAside(keptForSuffix(digest).c_str(), aside));
    return OVErrC_ok;
}

int OVDBStorage::takeBackKeptFor(const std::string& digest, bool& taken)
{
    taken = false;
    const FileNames left = companionNames(impl->m_names.plan);
    if (digest.empty() || left.plan.empty() || impl->m_readOnly || fileExists(left.partial))
        return OVErrC_ok;
    const std::string suffix = keptForSuffix(digest);
    if (!fileExists(left.partial + suffix))
        return OVErrC_ok;
    impl->m_index.closeFile();
    // What the session left that was none of those steps' goes first.
    for (const std::string* name : { &left.index, &left.base }) {
        OV_CHECK(deleteFile(*name, false));
        if (fileExists(*name + suffix))
            OV_CHECK(renameFile(*name + suffix, *name, false));
    }
    OV_CHECK(renameFile(left.partial + suffix, left.partial, false));
    OVFileIO::syncFolder(left.partial);
    impl->startNewSession();
    taken = true;
    return OVErrC_ok;
}

std::string OVDBStorage::keptChangesOf(const std::string& path)
{
    const std::string partial = companionNames(path).partial;
    if (partial.empty())
        return std::string();
    if (fileExists(partial))
        return partial;
    // By its name's start, not a pattern: a plan's name may hold * or [.
    const QString prefix = toQString(fileNamePart(partial) + OVDBConst::KeptForPlanExtension);
    const QStringList files
        = QDir(toQString(directoryPart(partial))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& file : files) {
        if (file.startsWith(prefix))
            return joinPath(directoryPart(partial), file.toStdString());
    }
    return std::string();
}

} // namespace Omvari
