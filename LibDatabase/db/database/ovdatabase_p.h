// OVDatabase::Impl: the private record of the object database, shared by its source files.
#pragma once

#include "LibCore/ptrarray/ovptrarrayindex.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/database/ovdatabase_changes_p.h"
#include "LibDatabase/db/database/ovdbchecker.h"
#include "LibDatabase/db/database/ovtrustdigest_p.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/object/ovdbobjecttable.h"
#include "LibDatabase/db/object/ovdbscripthost.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/db/spec/ovquery.h"
#include "LibDatabase/db/storage/ovdbindex.h"
#include "LibDatabase/db/storage/ovdbstorage.h"
#include "LibDatabase/db/storage/ovexternaldb.h"
#include "LibDate/date/ovdate.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Omvari {

// The size of the pieces in which a whole plan is read (a piece grows for an
// entry longer than it); tests make it small to read across piece borders.
// Returns the size it replaces.
size_t setPlanReadPiece(size_t bytes);

enum ScriptTrust { ScriptsTrusted, ScriptsRefused, ScriptsUndecided };

// Where each object's block lies in one file of the plan, as the last whole
// read or write of that file found it, so that an object's committed text
// is read with one seek and never with the whole file.  The file's text is
// not kept: 16 bytes an object.
class OVBlockPlaces
{
public:
    // The object with id has a block of length bytes from offset.  A place
    // that cannot be told (a stream that knows no position) leaves the
    // places describing no file.
    void add(int id, std::int64_t offset, std::int64_t length);
    // Done adding: the places in order of id; of an id met twice, the last
    // block counts, as it does for a read.
    void finish();
    // The file the places lie in (a path as the storage names it).
    void setFile(const std::string& file);
    // Whether the places are those of the file at path.
    bool describes(const std::string& path) const;
    const std::string& file() const { return m_file; }
    void clear();
    // The block of id; false when the file holds none.
    bool find(int id, std::int64_t& offset, std::int64_t& length) const;

private:
    struct Place
    {
        int id = 0;
        std::uint32_t length = 0;
        std::int64_t offset = 0;
    };
    // In order of id once finished; in pieces, so that growing it while a
    // large plan is read never holds it twice.
    std::deque<Place> m_places;
    std::string m_file; // empty: the places describe no file
    bool m_unknown = false; // a place could not be told
};

// The plan as it was before an object was added without a commit, so that a
// cancelled creation leaves no trace: no id used, no step, no change.  It
// holds while nothing is written after the addition.
struct OVDBCreation
{
    // An object the addition touched (0: the own part), with its
    // modification time and change count before and its count after.
    struct Touched
    {
        int id = 0;
        OVDate modifyTime;
        int countBefore = 0;
        int countAfter = 0;
    };

    // Before the addition: the objects it touches are the own part and parent.
    void begin(const OVDatabase& db, const OVDBObject* parent, int nextIdBefore);
    // After it: the object added and the counts it left.
    void end(const OVDatabase& db, int addedId, bool tookTombstone);
    // Whether object was added last and nothing was written since.
    bool holds(const OVDBObject& object, int fullWrite, int partialWrite) const;

    int id = -1; // the added object; -1: none
    // The object took the place of its tombstone (a cut one pasted back):
    // its ids are not new, so it goes as a removal, not by its ids.
    bool revived = false;
    int nextId = 0; // the next id before the addition
    int lastFullWrite = 0; // the write counts at the addition
    int lastPartialWrite = 0;
    std::vector<Touched> touched;
};

// A tombstone carries this state.
inline constexpr char deletedObjectState = 'D';

inline bool isLive(const OVDBObject& object)
{
    return object.getState() != deletedObjectState;
}

// Additions made without a commit that one call takes back whole (a paste
// waiting for its editors), ended by the next commit.
struct OVDBAdditions
{
    bool open = false;
    int nextId = 0; // the next id before the additions
    int countAtBegin = 0; // the global change count before them
    int lastFullWrite = 0; // the write counts at their beginning
    int lastPartialWrite = 0;
    // Objects that took the places of their tombstones (cut ones pasted
    // back): their ids are not new, so their tombstones come back, where
    // they stood in the table, or (after a write) they go as removals.
    struct Revived
    {
        int id = 0;
        int position = 0; // of the tombstone in the table
        const OVDBObject* tombstone = nullptr; // held by the discarded ones
    };
    std::vector<Revived> revived;
    // Objects with changes of their own not yet committed at the beginning,
    // in order: those changes are not the additions' to settle.
    std::vector<int> uncommittedBefore;
    // The disk refused the write of their commit: taken back, that step goes with them.
    bool stepRefused = false;
    // The parent and its ancestors as they stood: the calculation writes
    // what it sums up from the additions over what they held (a task's own
    // work while it has no children).  Also the objects that stood before
    // and changed with the additions (the entries an import updates): the
    // whole form, or only the place of a variable that a set changes alone.
    // In the order kept; taken back last first, so that each object ends
    // with what it held before its first change.
    struct Kept
    {
        int id = 0;
        std::string form; // as the object wrote itself; empty for a variable
        int count = 0; // its change count
        // A variable's place: its name, index (-1: none) and the place.
        std::string variable;
        int index = -1;
        std::optional<OVVariableSlot> place;
        OVDate modifyTime; // the object's, with a variable
    };
    std::vector<Kept> kept;
    std::set<int> keptIds; // the ids of the whole forms kept, each kept once
    // The own part's stamps, which each id handed out renews.
    OVDate ownModifyTime;
    int ownCount = 0;
};

// What stays here is read or written by more than one slice; the storage
// (OVDBStorage), the background thread (Worker) and the change list
// (OVDBChangeList) keep their own state.
// Every field belongs to the owner's thread unless it says otherwise.
// A plan file a check read whole, kept for the open of it that follows.
struct OVCheckedPlanRead
{
    std::string file; // the file read, as the storage names it (links followed)
    std::string digest; // of its bytes as read (OVFileIO::readDigested)
    std::unique_ptr<OVDatabase> read; // what the read made
};

struct OVDatabase::Impl
{
    // --- The documents' objects: every slice reads and changes them. ---
    // The database as scripts and queries see it (ovdatabase.cpp); forwards
    // to the database's own calls.  First, so that it outlives the objects.
    std::unique_ptr<OVDBScriptHost> m_scriptHost;
    // Owning: every stored object but the own part, in the order entered,
    // indexed by id.
    OVDBObjectTable m_object;
    // The object specs and stored queries, registered on the own part.
    OVDBContainer<OVObjectSpec> m_objectSpec { OVDBConst::ObjectSpecContainer };
    OVDBContainer<OVQuery> m_query { OVDBConst::QueryContainer };
    int m_uniqueId = 0; // the next id to hand out
    // The ranges of ids (first, last) that may have come to name another object, oldest first:
    // a held id is read against the ranges noted after its mark (idKeptSince).  Never reset, so
    // that a mark taken before a close or a reload still reads.
    std::vector<std::pair<int, int>> m_idsGivenAgain;
    int m_lastStructureChange = 0; // change count of the object whose containers changed last
    OVDBChecker m_checker; // bound to this database by the constructors
    OVActionMgr* m_actionMgr = nullptr; // not owned; null until set
    // Owning: tombstones replaced by an added object.  Tombstones of their
    // former children may still point at them, so they live until the reset.
    OVPtrArray<OVDBObject> m_discarded { true };
    int m_entrySerial = 0; // the entry order given to the last object entered into the table
    // Global change count when initialise's application of every spec ended; -1 before.
    int m_specsApplied = -1;

    // --- Write state: the edit, save and partial slices all move it on. ---
    int m_lastFullWrite = 0; // global change count at the last full save
    int m_lastPartialWrite = 0; // global change count at the last partial write
    // Whether the committed state differs from the last full write: a step
    // written, replayed, undone or redone since (or no full write yet).  A
    // reload that takes back uncommitted changes leaves the plan modified
    // only then, so that autosave does not write the plan it read.
    bool m_committedModified = false;
    bool m_planWritten = false; // the last full save replaced the plan file
    // The objects changed since the last commit; the owner's and the
    // worker's thread (ovdatabase_changes.cpp).
    OVDBChangeList m_changes;
    OVDBStorage m_storage; // the plan file and its companions; empty names without a file
    bool m_isLoaded = false; // a file is loaded or a database created
    bool m_autoSave = true; // automatic saving on
    std::uint64_t m_settingsTaken = 0; // OVParam::takenFromFileCount when m_autoSave was read
    // Set while undo or redo reads the plan again: the start-up steps then
    // record no undo step of their own, which would discard the redo list.
    bool m_reloading = false;
    std::function<void()> m_historyWatch; // told of every step recorded, undone or redone
    // What the open under way set aside of the files an earlier session
    // left, in words; said to the user once, when the open is done.
    std::vector<std::string> m_setAside;
    // What the last open kept apart of changes made on another plan.
    OVKeptApart m_keptApart;
    // The plan before the last addition that no write has recorded yet.
    OVDBCreation m_creation;
    // The additions that one call may take back whole, while open.
    OVDBAdditions m_additions;
    // The caption of the step the disk refused, until a write records its changes, whether
    // an open editor holds that step (its Cancel takes it back), and whether it is a change
    // taken in place (recorded in place again, as no undo step).
    std::string m_refusedStep;
    bool m_refusedInEdit = false;
    bool m_refusedInPlace = false;
    int m_refusedAt = 0; // the global change count when it was refused
    // By the id of each object under edit: its change count before the edit
    // and the one its begin gave it, so that an edit that no write recorded
    // leaves nothing to record once it is cancelled.
    std::unordered_map<int, std::pair<int, int>> m_editCounts;
    // By the id of each object changed by what no user did (a running
    // session's clock): the change count of its last change before those,
    // and the count the last of them gave it.  While the object's count is
    // the second, it counts as last changed at the first: no step is made
    // of the changes after it, and none records them unless it records the
    // object for a change of its own.
    std::unordered_map<int, std::pair<int, int>> m_unownedChanges;
    // The text the files give an object that a step taken in place recorded,
    // by id, so that the next such step on it reads no file; an object written
    // otherwise since, and every object after a read, is looked for again.
    std::unordered_map<int, std::string> m_committedTexts;
    // Where the objects' blocks lie in the file the committed texts start
    // from (OVDBStorage::committedSource), when known.
    OVBlockPlaces m_blockPlaces;
    // The header block of the last whole read, for an open that takes this read.
    std::string m_readHeader;
    // The read a check kept for the next open; null when none.
    std::unique_ptr<OVCheckedPlanRead> m_checkedPlan;

    // --- The header's values: the text slice writes and reads them, open,
    // merge and import compare and take them. ---
    std::string m_appType; // the application data type, compared when a file opens
    int m_databaseFileVersion = 0; // format version of the file as read
    std::string m_comment; // free comment of the header
    int m_appFileVersion = 0; // application file version of the header
    int m_featureCount = 0; // feature count of the header
    OVPtrArray<OVExternalDB> m_external { true }; // owning: the external databases
    OVDate m_writeTime = OVDate::infinite(); // time of the last write of the file
    int m_mergeState = 0; // outcome of the last merge check (0 to 3)
    // The external copies a pull left unread and said so, by the text said.
    std::set<std::string> m_unreadReported;

    // --- Script trust: taken at the steps of open, import and save. ---
    // Whether the plan's scripts may run: ScriptsTrusted, ScriptsRefused or
    // ScriptsUndecided (held back until the user is asked); read by any thread.
    std::atomic<int> m_scriptTrust { ScriptsTrusted };
    // Something wanted to run while the trust was undecided; any thread.
    std::atomic<bool> m_scriptHeldBack { false };
    // The content as opened was not trusted here, or received content came in since.
    bool m_holdsReceived = false;
    // The digest of the script-bearing content as read or last saved.
    std::string m_scriptDigest;
    // The records the digest is combined from, made again as objects change; any thread.
    OVTrustDigest m_trustDigest;
    // The template a plan being created was copied from, until its trust is taken.
    std::string m_templatePath;
    // Set on a plan read for an import: the question is asked for the plan
    // that takes its content, not for it.
    bool m_deferScriptTrust = false;
    // Set while a Replace opens the plan's new content: the question says
    // that the plan took it in, not that the user's plan came from elsewhere.
    bool m_replacing = false;
};

} // namespace Omvari
