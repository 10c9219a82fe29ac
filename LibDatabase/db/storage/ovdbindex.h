// OVDBIndex: the transaction index of a plan file and its append-only record file.
#pragma once

#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/storage/ovdbtransaction.h"
#include "LibObject/object/ovobject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Omvari {

// Every transaction since the plan was opened, the one with id i at position
// i, and the number of them that the last full save wrote into the plan file.
// Each change is appended to the index file as a record; reading the file
// replays the records, later ones for an id replacing earlier ones.  An
// empty file name makes every write a successful no-op.  The record file
// stays open between appends; each record is still one write, so a crash
// leaves it whole or cut, never mixed with the next.
class OVDBIndex : public OVObject
{
public:
    OVDBIndex();
    // The file name, copies of the transactions and the saved count; the
    // record flags start at 0.
    OVDBIndex(const OVDBIndex& other);
    OVDBIndex& operator=(const OVDBIndex& other);
    ~OVDBIndex() override;

    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // "lastSave" (always written; absent, it stays), then the base part.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    int setFileName(const std::string& path);
    const std::string& getFileName() const { return m_fileName; }
    // Appends a done transaction; undone ones become discarded.  outText is
    // the transaction's text for the "Transaction" entry.  An empty caption
    // records a change made in place: no undo step.
    int addTransaction(const std::string& caption, std::string& outText, int flags);
    // The list as a commit begins, so that a commit whose changes could not
    // be written can be taken back.
    struct Mark
    {
        int count = 0; // the transactions then
        std::vector<int> undone; // the undone ones then, which a commit discards
    };
    Mark mark() const;
    // Takes back the commits since mark: the transactions they added leave
    // the list (discarded in the record file), and the steps they discarded
    // are undone again, so that the next commit records the same changes
    // under the same id.  Raises nothing: the disk may still refuse the
    // records, and the next record of an id replaces the earlier ones.
    void takeBack(const Mark& mark);
    // The newest done undo step becomes undone; none: nothing happens.
    int undo();
    // The oldest undone step becomes done; none: nothing happens.
    int redo();
    bool canUndo() const;
    bool canRedo() const;
    std::string getUndoText() const;
    std::string getRedoText() const;
    // 0 (done) for an id the index does not hold.
    int getStatus(int id) const;
    int getLastSave() const { return m_lastSave; }
    int getTransactionCount() const { return m_transaction.count(); }
    // Null when id is out of range.
    const OVDBTransaction* getTransaction(int id) const;
    // Records that the plan file holds every transaction so far.
    int markSaved();
    // Whether a transaction below the saved count stands otherwise than the
    // last full save wrote it (undone or redone since): the plan file then
    // no longer holds what the done transactions make.
    bool savedStepsChanged() const;
    // Keeps the first count transactions only (those a partial-change file
    // cut back to its whole steps still holds) and writes the record file
    // anew with them, durably; a saved count beyond them comes down to count.
    int keepFirst(int count);
    // The undo steps below the saved count leave both lists (discarded),
    // their records appended: the plan file holds them as the last save
    // left them, and without a base copy no undo or redo can move them.
    // The captions of those whose undo or redo since that save is thereby
    // lost (done now but not at the save, or the other way) go to lost;
    // forgotten counts the steps that left the lists.
    int forgetSavedSteps(std::vector<std::string>& lost, int& forgotten);
    // Replaces the list by the file's records; a missing file changes nothing.
    int read();
    // Empties the list and the saved count; keeps the file name.
    int clear();
    void reset(bool clearReadEntries);
    // Closes the record file; the next append opens it again.  Called before
    // the file is moved or deleted.
    void closeFile();

private:
    int appendTransactionRecord(const OVDBTransaction& transaction);
    void appendQuietly(const OVDBTransaction& transaction);
    int appendRecord(const std::string& tag, const OVObject& record);
    int rewriteFile();
    int applyRecord(const OVObject& record, const std::string& tag, int maxId);
    // The newest and the oldest undo step in status; -1 when none.
    int findLast(int status) const;
    int findFirst(int status) const;
    // Sets m_undone from the list.
    void countUndone();
    // Before the status of transaction id changes to status.
    void noteStatusChange(int id, int status);

    std::string m_fileName; // the index file; empty: nothing is written or read
    OVPtrArray<OVDBTransaction> m_transaction { true }; // owning, id i at position i
    int m_lastSave = -1; // transactions in the plan file at the last full save; -1: none
    int m_recordFlags = 0; // serialisation flags of the records
    int m_undone = 0; // undone transactions in the list: a commit discards them
    // Of each transaction below m_lastSave whose status changed since the
    // last full save: whether it was done at that save.
    std::map<int, bool> m_doneAtSave;
    struct RecordFile;
    std::unique_ptr<RecordFile> m_file; // the open record file; null until the first append
};

} // namespace Omvari
