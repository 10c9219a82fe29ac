// OVDatabase: the object database of a plan file; its own part is the stored object with id 0.
#pragma once

#include "LibComms/thread/ovthread.h"
#include "LibDatabase/db/ovdbobject.h"

#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class OVActionMgr;
class OVDBChecker;
class OVDBContainerBase;
class OVExternalDB;
class OVObjectSpec;
class OVQuery;

// The database owns every stored object of a plan in its object table; the
// containers of the objects (and of the database's own part) only refer to
// them.  Ids are unique, never 0 (the own part's id), and never reused for
// new objects: a removed object stays in the table as a tombstone in state
// 'D' until an object carrying its id is added again.
//
// The table, the file names and every edit belong to the thread that owns
// the database.  The database is also a thread object: its own thread runs
// process(), which shares only the recalculation request (under its mutex)
// and the wake-up with the owner.  A derived class whose
// backgroundRecalculate() uses its own members must call
// stopBackgroundThread() in its destructor.
class OVDatabase : public OVThread, public virtual OVDBObject
{
public:
    explicit OVDatabase(const std::string& appType = std::string());
    // The own part, file names and header values; not the objects.
    OVDatabase(const OVDatabase& other);
    OVDatabase& operator=(const OVDatabase&) = delete;
    // Stops the thread before anything else goes.
    ~OVDatabase() override;

    static int create(OVObject** out, const OVObject* source);

    // --- Overridable operations ----------------------------------------------
    std::ostream& dump(std::ostream& os, int indent) const override;
    // The background loop: waits for a wake-up (at most 10 s), then runs
    // backgroundRecalculate(), until a stop is requested or the task fails.
    int process() override;
    // The base creates nothing; outObject becomes null.
    virtual int createObject(
        OVDBObject* parent, const std::string& memberTag, int specId, OVDBObject** outObject);
    // Moves an object of the table to the unused id newId and tells every
    // object of the table, so that references to the old id follow.
    virtual int changeObjectId(OVDBObject* object, int newId);
    virtual int getCurrentFileVersion() const;
    virtual int checkFeatureCount(int count);
    // The start-up steps after an open or creation.
    virtual int initialise(bool continuePastUserErrors);
    virtual bool hasOldDates() const;
    virtual bool verifyWrites() const;
    virtual int recalculateAll();
    virtual int getFieldSpecs(OVObjectSpec* spec);
    virtual int applySpec(OVDBObject* object, int specId, bool createChildren);
    // A new query owned by the caller.
    virtual OVQuery* createQuery();
    // The application's recalculation step on the owner's thread.
    virtual int recalculateStep();
    // The application's background task, run on the database's own thread.
    virtual int backgroundRecalculate();
    virtual int getValueList(const std::string& name, std::vector<std::string>& outList);
    // A new, empty database of the same kind, owned by the caller.
    virtual OVDatabase* createDatabase(const std::string& appType) const;

    // The own part: "DB" in the plan file, and specs apply to it.
    void initClassId() override;
    std::string getContainerTag() const override;
    bool usesObjectSpec() const override;

    // --- Object table ----------------------------------------------------------
    // Enters object under parent (none: at the top).  The table owns it once
    // it is entered: after a failure the caller still owns it exactly when
    // getObject(object->getId()) != object.  It keeps its id only when that id
    // names a tombstone, which it replaces; otherwise it gets a new id.  Its
    // carried child copies are added beneath it.  A non-empty caption commits.
    int addObject(OVDBObject* object, OVDBObject* parent, const std::string& containerTag,
        const std::string& memberTag, int specId, const std::string& caption);
    // Turns the object and its live descendants into tombstones; outCopy
    // receives a detached copy carrying copies of the descendants.
    int removeObject(int id, std::unique_ptr<OVDBObject>& outCopy, bool recalculate);
    int deleteObject(int id, const std::string& caption);
    // outCopy receives a copy (same id, parent id and tags) carrying copies of
    // the live descendants; null for an absent id.
    int duplicateObject(int id, std::unique_ptr<OVDBObject>& outCopy);
    // Takes in a copy of an object of another database under its own id; a
    // local object holding that id moves to a new one.  Relinks everything.
    int mergeObject(const OVDBObject* object);

    // id 0 is the own part; tombstones are found too.
    OVDBObject* getObject(int id) const;
    // 0 is the own part, n the n-th object of the table.
    OVDBObject* getObjectAt(int position) const;
    // The table's size plus the own part.
    int getObjectCount() const;
    OVDBObject* getParentObject(int id) const;
    // The parent's container named by the object's container tag; null when
    // the object, its parent or that container is absent.
    OVDBContainerBase* getObjectContainer(int id) const;
    // The object itself is not its own ancestor.
    bool isAncestor(int id, int ancestorId) const;
    bool hasChangedSince(int count) const;
    // The highest change count of the own part and of every object held.
    int getLastChangeCount() const;
    // The change count of the object whose containers changed last.
    int getLastStructureChange() const;
    void setLastStructureChange(const OVDBObject* object);
    OVExternalDB* findExternalByFile(const std::string& fileName) const;
    // Rebuilds every container and parent link from the stored parent ids.
    // Parent ids that form a loop are refused before anything changes.
    int relinkObjects();
    // Back to the initial state: every object deleted, the settings read.
    void resetState(bool clearObjectPart);

    // --- Record -----------------------------------------------------------------
    using OVDBObject::copyFrom;
    // The own part, file names and header values of other.
    int copyFrom(const OVDatabase& other);
    bool isLoaded() const;
    const std::string& getCompleteFile() const;
    const std::string& getAppType() const;
    // The serialisation flags of every stored object of this database.
    int getAppFileVersion() const;
    bool getAutoSave() const;
    int getBackupCount() const;
    const std::string& getComment() const;
    OVDBChecker& getChecker() const;
    int getMergeState() const;
    OVActionMgr* getActionMgr() const;
    // Not owned; the database never calls it.
    void setActionMgr(OVActionMgr* actionMgr);

    // --- Edit cycle ---------------------------------------------------------------
    // Records the changes since the last commit under the caption.
    int commitTransaction(const std::string& caption);

    // --- Background thread (owner's thread unless marked) --------------------------
    // Priority kinds as OVThread::start; a running thread is not started twice.
    int startBackgroundThread(int priorityKind);
    // Returns once the loop has ended; at once when it does not run.
    int stopBackgroundThread();
    // A wake-up is never lost: one that comes while the task runs makes the
    // loop run the task again at once.
    int wakeBackgroundThread();
    // Background thread: asks the owner to take the result.
    void requestRecalc();
    // True once for each series of requests.
    bool takeRecalcRequest();
    // Brings the variables of every object up to date, then recalculateStep().
    int recalculate();

    // --- Plan file names and companion files ------------------------------------------
    // An empty path forgets the plan file and the partial-change file.
    void setFileName(const std::string& path);
    // With usePartDirectory: the file name of path inside its part folder, a
    // folder of the cache location named after the plan's canonical absolute
    // path, so that every plan has its own.  Otherwise path unchanged.  An
    // empty path gives an empty result.  Makes no folder.
    static std::string makePartPath(const std::string& path, bool usePartDirectory);
    static std::string makePartialPath(const std::string& path);
    // Whether the partial-change file of path (of this database when path is
    // empty) exists.
    bool hasPartialFile(const std::string& path) const;
    // remove: deletes the leftovers of an earlier session (the full-save
    // temporaries, the partial-change file unless keepPartial, the base copy,
    // the index).  Otherwise fails with a user error naming the first
    // leftover that exists.
    int removeSessionFiles(bool keepPartial, bool remove);

protected:
    // Set by opening or creating a file and cleared by closing.
    void setLoaded(bool loaded);
    void setReadOnly(bool readOnly);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    OVDBObject* ownPart() const;
    int checkLoaded() const;
    void giveNewId(OVDBObject& object);
    bool replaceTombstone(const OVDBObject& object);
    int linkObject(OVDBObject& object, OVDBObject* parent, const std::string& containerTag,
        const std::string& memberTag);
    std::string defaultMemberTag(const OVDBObject& parent) const;
    int addChildCopies(OVDBObject& object);
    int applySpecOnAdd(OVDBObject& object, int specId);
    int removeLiveChildren(int id, OVDBObject& copy);
    int duplicateLiveChildren(int id, OVDBObject& copy);
    int checkParentLoops() const;
    int emptyAllContainers();
    void registerOwnContainers();
    void readSettings();
};

} // namespace Omvari
