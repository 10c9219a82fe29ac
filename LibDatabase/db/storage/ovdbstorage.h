// OVDBStorage: the plan file and its companions on disk: names, durable writes, backups, index.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

class OVDBIndex;

// The storage knows files and text, never objects: the database writes and
// reads the text, the storage decides where it goes and how it reaches the
// disk.  A file the user would miss is never left half-written: a new
// version is flushed beside the old one and renamed over it, an append is
// flushed before it counts.  Everything belongs to the database's owner thread.
class OVDBStorage
{
public:
    // The names of a plan's files; empty while the plan has no file.
    struct FileNames
    {
        std::string plan; // the plan file
        std::string partial; // the partial-change file
        std::string base; // the base copy; set by the first full save after an open
        std::string index; // the transaction index
        // The object clipboard's file; the window's clipboard keeps it, the
        // storage never writes it.
        std::string clipboard;
    };

    OVDBStorage();
    // The names, the read-only state, the backup count and the index; not
    // the session's write state.
    OVDBStorage(const OVDBStorage& other);
    OVDBStorage& operator=(const OVDBStorage& other);
    ~OVDBStorage();

    // Forgets the files: no names, writable, five backups, a fresh index.
    void reset();

    // --- Names -----------------------------------------------------------------
    // An empty path forgets the plan file and the partial-change file.
    void setFileName(const std::string& path);
    const FileNames& fileNames() const;
    // Puts names taken before back, the index's included.
    void restoreFileNames(const FileNames& names);
    void setBaseFile(const std::string& path);
    // The file that the steps of the partial-change file apply to: the base
    // copy when there is one, else the plan file.
    const std::string& committedSource() const;
    // With usePartDirectory: the file name of path inside its part folder, a
    // folder of the cache location named after the plan's canonical absolute
    // path.  Otherwise path unchanged; an empty path gives an empty result.
    static std::string makePartPath(const std::string& path, bool usePartDirectory);
    static std::string makePartialPath(const std::string& path);
    // The one place that names a plan's companion files, where they live:
    // the partial-change file, the index, the base copy and the clipboard
    // file of the plan at path (followed through links); all empty for an
    // empty path.  Each lies in the plan's part folder, where the program
    // may write whatever the plan's own folder allows.
    static FileNames companionNames(const std::string& path);
    // Of path, or of this plan when path is empty.
    bool hasPartialFile(const std::string& path) const;

    // --- State -------------------------------------------------------------------
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    int getBackupCount() const;
    void setBackupCount(int count);
    // The next rotating save rotates whatever time passed.
    void makeRotationDue();
    // The transaction index of the plan file.
    OVDBIndex& index() const;

    // --- Session files -------------------------------------------------------------
    // remove: deletes the leftovers of an earlier session (the full-save
    // temporaries, the partial-change file unless keepPartial, the base copy,
    // the index).  Otherwise fails with a user error naming the first
    // leftover that exists.
    int removeSessionFiles(bool keepPartial, bool remove);
    // A close: the session files go unless changes no full save holds
    // need the partial-change file, the index and the base copy for a
    // replay; then the names are forgotten.
    int closeFiles(bool keepForReplay);
    // The base copy an earlier session left with the partial-change file
    // that is replayed now: the steps of that file apply to it, so it stays
    // this plan's base copy.  None: nothing changes.
    void takeLeftBase();
    // The partial-change file an earlier session left, with its index and
    // base copy, is kept under names no file has yet (suffix, then suffix
    // with 1, 2, ...), and the session starts new ones: nothing it records
    // joins the old steps.  aside: the name the partial-change file took;
    // empty when there was none (a lone index or base copy then goes).
    int setLeftFilesAside(const char* suffix, std::string& aside);
    // The base copy alone goes aside (".damaged"): it cannot be read.
    int setBaseAside(std::string& aside);
    // Clears what a save killed on its way left beside the plan file at
    // path, for an open under this program's lock: its new version and the
    // temporaries of its writes go; the previous version, where it is the
    // only copy of the version the plan held before that save, is kept as
    // backup 0 first (with backupCount above 0), and a version a rotation
    // had not finished taking goes in before it.  Only a save that noted in
    // the part folder that it was making them left them: a file of these
    // names that the user keeps beside the plan stays.
    static int clearInterruptedSave(const std::string& path, int backupCount);

    // --- Full save ---------------------------------------------------------------------
    // The plan file as this session opened it: noted by the open, and by
    // each save that writes it, with the digest of the bytes read or
    // written (OVFileIO::fileDigest's), or empty.
    void notePlanPlace(const std::string& digest = std::string());
    // Whether the plan's path still holds the file noted, as
    // OVFileIO::placeChange says: 0 when it does or none was noted for this
    // name; ENOENT when the file is gone or the name leads to another
    // folder; OVFileIO::changedElsewhere when the file there holds other
    // bytes than those read or written last; ENODEV when its folder (a
    // share gone, its mount point left) lies on another disk.  Without
    // readBytes, the bytes are read only where the file's numbers or time
    // changed.
    int planPlaceChange(bool readBytes = true) const;
    // The digest noted with the plan file, when it was noted for this name;
    // empty otherwise.
    std::string planDigest() const;
    // The user names the plan's path anew (Save As to the same name): the
    // next save writes there whatever lies there now.
    void forgetPlanPlace();
    // write fills the stream with the plan's text; the stream hands it to the
    // file in pieces.  The previous version stays beside the plan (".old");
    // existed says whether there was one.  Only the file noted is replaced,
    // known by its bytes up to the rename (OVFileIO::renameOverUnchanged):
    // one no longer at the plan's path is not written again in its folder,
    // and one another program changed is left as that program left it.
    // The record of the save names each file it makes beside the plan by
    // its number, so that an open after a kill removes only those.
    int writePlanFile(const std::function<int(std::ostream&)>& write, bool& existed);
    // The previous version becomes backup 0 when a rotation is due (always
    // after makeRotationDue), else it goes; it never stays beside the plan.
    // The backups shift only once its copy in the part folder is whole: a
    // copy the disk refuses shifts nothing, and the version the base copy
    // holds alone is kept by the next rotation or when the base copy goes.
    int rotateBackups();
    // After a failed check of the new version: the previous one is put back.
    int putPreviousBack();
    // Moves the companions of the plan that had oldNames to the current names.
    int moveCompanions(const FileNames& oldNames);
    // The path of the copy a snapshot restore keeps of the plan.
    std::string preRestorePath() const;

    // --- Partial-change file ------------------------------------------------------------
    // Whether the next append starts a new file (with the magic line).
    bool startsNewPartialFile() const;
    // Appends what write puts into the stream, in one write that is flushed
    // to disk; a failure of write or of the append (a full disk) leaves the
    // file as it was.
    int appendPartial(const std::function<int(std::ostream&)>& write);
    // Empty path: this plan's file, and the next append starts a new one.
    // Otherwise the partial-change file of path with its index and base
    // copy, where they live; for this plan, the session then starts new ones.
    int deletePartialFile(const std::string& path);
    // The partial-change file's text; empty when there is none.
    int readPartialFile(std::string& text, bool& exists) const;
    // The damaged file is kept aside (".damaged", or a name no file has
    // yet), with a copy of its index, and the partial-change file goes on
    // with the first wholeLength bytes of text.  Nothing whole: the index
    // and the base copy go aside with it and the session starts new ones.
    // aside: the name the damaged text took.
    int setPartialFileAside(const std::string& text, std::int64_t wholeLength, std::string& aside);
    // After an open: whether the next append starts a file of its own.
    void notePartialFileState();
    void startNewPartialFile();

    // --- The plan the kept changes continue ----------------------------------------------
    // The digest the partial-change file must name before the next step:
    // the plan's, when the file does not name it as the last plan yet, else
    // empty.  Nothing is named for a plan whose bytes are not known.
    std::string planToRecord() const;
    // The partial-change file names digest as its plan from now on: written,
    // or read at an open that continues it.
    void notePlanRecorded(const std::string& digest);
    // After a full save: the partial-change file, when there is one, names
    // the plan now written.  Best effort: a write the disk refuses is
    // retried with the next step, and raises nothing.
    void recordPlanInPartialFile();
    // Appends the line of tag naming digest to the partial-change file, when
    // there is one this session writes to; false when it was not written
    // (nothing raised).
    bool appendMarkQuietly(const char* tag, const std::string& digest);
    // The files of an earlier session, which continue the plan of that
    // digest and not the file now at the plan's name, go apart under names
    // of that plan, for its return; the session starts new ones.  aside:
    // the name the partial-change file took.
    int keepApartFor(const std::string& digest, std::string& aside);
    // The files kept apart for the plan of that digest come back as this
    // plan's, when no partial-change file is there: taken says whether they
    // did.
    int takeBackKeptFor(const std::string& digest, bool& taken);
    // The file that keeps changes to the plan at path that no full save
    // holds: its partial-change file, else one kept apart for a plan of
    // that name; empty when there is none.
    static std::string keptChangesOf(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
