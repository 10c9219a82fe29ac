// OVDatabase: the object database of a plan file; its own part is the stored object with id 0.
#pragma once

#include "LibDatabase/db/object/ovdbchangenotice.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDatabase/db/storage/ovdbopenoptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Omvari {

class OVActionMgr;
class OVBlockPlaces;
struct OVDBAdditions;
class OVDBChecker;
class OVDBContainerBase;
class OVDBIndex;
class OVDBScript;
class OVIdString;
class OVExternalDB;
class OVObjectSpec;
class OVSettingList;
class OVQuery;

// Changes an earlier session kept for a plan that an open found another file
// in place of (the plan edited elsewhere, another plan of that name): they
// were not put into it, but kept apart for the plan they were made on, and
// a copy of a plan with them was written for the user.
struct OVKeptApart
{
    std::string copy; // the copy written; empty when it could not be
    std::string aside; // where the kept files wait for their plan
    std::string text; // what happened, in the user's words
    bool empty() const { return aside.empty(); }
};

// The database owns every stored object of a plan in its object table; the
// containers of the objects (and of the database's own part) only refer to
// them.  Ids are unique, never 0 (the own part's id), and never reused for
// new objects: a removed object stays in the table as a tombstone in state
// 'D' until an object carrying its id is added again.
//
// The table, the file names and every edit belong to the thread that owns
// the database.  The database owns one background thread, which runs
// process() and shares only the recalculation request (under its mutex)
// and the wake-up with the owner.  A derived class whose
// backgroundRecalculate() uses its own members must call
// stopBackgroundThread() in its destructor.
class OVDatabase : public OVDBChangeNotice, public virtual OVDBObject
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
    virtual int process();
    // The base creates nothing; outObject becomes null.
    virtual int createObject(
        OVDBObject* parent, const std::string& memberTag, int specId, OVDBObject** outObject);
    // Moves an object of the table to the unused id newId and tells every
    // object of the table, so that references to the old id follow.
    virtual int changeObjectId(OVDBObject* object, int newId);
    virtual int getCurrentFileVersion() const;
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
    // Runs add, which enters object through addObject, addObjectSpec or
    // addQuery, and settles who owns it: the table when it took the object,
    // else nobody, and the object is deleted (also when add throws).
    // Returns add's status.
    int addOwned(std::unique_ptr<OVDBObject> object, const std::function<int()>& add);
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
    // An id held outside the plan (hours typed for an entry, a link's first entry) names the
    // object it named when it was read only while nothing gave that id to another object: an
    // Undo, a reload or a take-back sets the next id back, a merge moves an object to another
    // id, a close lets another plan in.  idMark is taken with the id; idKeptSince then tells
    // whether the id may name another object now (whether that object still stands is the
    // holder's own question).
    std::size_t idMark() const;
    bool idKeptSince(int id, std::size_t mark) const;
    bool hasChangedSince(int count) const;
    // Whether a commit now would record any change: something changed since
    // the last commit (or the open).  A change no user made (below) is none.
    bool hasUncommittedChanges() const;
    // The change just made to the object, whose change count was
    // countBefore, is no user's (a running session's clock): until the
    // object changes again (or a cancelled edit gives it back this change's
    // count), it counts as changed when it was before, for commits and for
    // hasOwnChangesSince.
    void noteUnownedChange(const OVDBObject& object, int countBefore);
    // Whether the own part or an object (besides that one, when given)
    // changed after count, leaving out the objects whose last change no user
    // made: what decides whether a command made a step.
    bool hasOwnChangesSince(int count, const OVDBObject* besides = nullptr) const;
    // The highest change count of the own part and of every object held.
    int getLastChangeCount() const;
    // The digest of what in the plan runs as a program (specs' texts,
    // scripts, commands) and of the values these read; empty when nothing
    // runs.  Kept per object: only the objects changed since the last call
    // are read again, or (fromScratch) every one.
    std::string scriptBearingDigest(bool fromScratch = false) const;
    // The change count of the object whose containers changed last.
    int getLastStructureChange() const;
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
    // Opened read-only: nothing of the plan's files is written.
    bool isReadOnly() const;
    const std::string& getCompleteFile() const;
    const std::string& getAppType() const;
    // The serialisation flags of every stored object of this database.
    int getAppFileVersion() const;
    bool getAutoSave() const;
    int getBackupCount() const;
    const std::string& getComment() const;
    // What the plan is, in a line: the new-plan question shows a template's.
    void setComment(const std::string& comment);
    OVDBChecker& getChecker() const;
    int getMergeState() const;
    OVActionMgr* getActionMgr() const;
    // Not owned; the database never calls it.
    void setActionMgr(OVActionMgr* actionMgr);

    // --- Specs, queries and definition files (ovdatabase_specs.cpp) ---------------------------
    // Both take the object over and commit its addition; null is ignored.
    int addObjectSpec(OVObjectSpec* spec);
    int addQuery(OVQuery* query);
    // Resets the checker, makes sure the default specs exist, applies every
    // object's own spec (creating missing mandatory children) and recalculates.
    int applyAllSpecs();
    // Whether applying every spec again after initialise could change anything: something was
    // changed after initialise applied them (by its start-up triggers or by the application's
    // own set-up steps), or an object's variables compute values, which may read what that
    // application's recalculation has changed since.  True before initialise.
    bool needsSpecsApplied() const;
    // OVDBObject::refreshSysValueTexts on the plan's own object and every
    // object of it, for a change of how dates are written with the plan open.
    void refreshAllSysValueTexts();
    // By id: null when absent, deleted or of another class.  By position in
    // the order added: null out of range, raising nothing.  By name: the
    // first exact match in the order added.
    OVObjectSpec* getObjectSpec(int id) const;
    OVObjectSpec* getObjectSpecAt(int index) const;
    int getObjectSpecCount() const;
    OVObjectSpec* findObjectSpec(const std::string& name) const;
    OVQuery* getQuery(int id) const;
    OVQuery* getQueryAt(int index) const;
    int getQueryCount() const;
    OVQuery* findQuery(const std::string& name) const;
    // The spec named by the parent's child entry for the object's member tag
    // (the "TopLevel" spec's for an object without a parent), else its own.
    OVObjectSpec* getSpecForObject(const OVDBObject* object) const;
    // Equal ids, or specId's spec names baseSpecId's among the specs it
    // inherits (one level).
    bool inheritsSpec(int baseSpecId, int specId) const;
    // The spec's own name (unless base-only and not allowed), then the names
    // of the specs that name it among their inherited specs (one level).
    std::vector<std::string> getSpecsInheriting(
        const OVObjectSpec* spec, bool allowBaseOnly, bool allowDefunct) const;
    // The (id, name) of every spec a new child of the object may take; with
    // withNone (-1, "<None>") first.  No spec is listed twice.
    OVIdString getChildSpecChoices(int objectId, bool withNone) const;
    // Whether the object fills a mandatory child entry of its parent's spec
    // and (unless ignoreCount) is the only child filling it.
    bool isMandatoryChild(int id, bool ignoreCount) const;
    // The values offered for a reference variable whose constraint reads
    // "${SPEC} $<VARIABLE>", sorted.  A malformed constraint or an unknown
    // spec gives one explanatory entry, not an error.
    int getReferenceValues(const std::string& constraint, std::vector<std::string>& outList);
    // The distinct non-blank values of the variable tag, in first-seen order.
    int getVariableValues(const std::string& tag, std::vector<std::string>& outList) const;
    // The next script with an error text after after (from the start when
    // null or no longer held): specs' scripts, objects' scripts, then the own
    // part's.  The owner's id goes to outSpecId for a spec's script and to
    // outObjectId otherwise, the other being -1.
    OVDBScript* findNextScriptError(
        const OVDBScript* after, int& outObjectId, int& outSpecId) const;
    // Definition files: blocks of spec and query texts.  Reading gives an
    // existing spec or query of the same name its new text (its identity
    // stays) and adds the others; nothing is compiled.  The first error stops
    // reading; the blocks before it stay.
    int readDefinitionFile(const std::string& path);
    // Replaces the file at path crash-safely by every spec, then every query.
    int exportSpecFile(const std::string& path);
    // Compiles the object spec and merges what it inherits (bases resolved again
    // first); binds its child entries to spec ids.  An inheritance cycle is a
    // user error.  line (when given) receives the line of a failing statement.
    int resolveSpecInheritance(OVObjectSpec* spec, int* line);
    // continuePastUserErrors: only an internal error stops the loop.
    int resolveAllSpecs(bool continuePastUserErrors);
    int parseAllQueries(bool continuePastUserErrors);
    // Creates the "Default" and "TopLevel" specs when missing.
    int ensureDefaultSpecs();

    // --- Edit cycle, transactions, undo and redo (ovdatabase_edit.cpp) -------------------
    // Every caller passes -1 as lockId; isNew makes a cancel remove the object.
    int beginEdit(int id, bool isNew, int lockId);
    // A non-empty caption commits; an empty one leaves the change to the next commit.
    // The object stays locked in its edit until the commit is written: after a
    // failed write the same endEdit (or cancelEdit) can follow.
    int endEdit(int id, const std::string& caption);
    // Restores the object kept when the edit began; a new object is deleted again.
    int cancelEdit(int id);
    // Whether an object of the plan is under edit: begun, and neither ended
    // nor cancelled.  What it holds is no change of the plan's yet.
    bool hasOpenEdits() const;
    // Records the changes since the last commit under the caption.  A read-only
    // database, or one without a file, records nothing.  A write the disk
    // refuses keeps the changes, and the caption, as a refused step.
    int commitTransaction(const std::string& caption);
    // The caption of the step whose write the disk refused, which no write has
    // recorded since; empty when none waits.
    const std::string& refusedStep() const;
    // Records the refused step, under its own caption (one taken in place in
    // place again), so that the next step holds nothing of it: run before
    // anything else changes the plan.  The database runs it itself where a
    // change begins (an edit, an addition, a removal, Undo and Redo) and
    // before every commit; a path that changes objects directly (an action,
    // a dialog that records in place) runs it before its first change.
    // While an edit is open its editor owns the step (its Ok writes it again,
    // its Cancel takes it back), and nothing is written.  A step nothing is
    // left of (a full save wrote it, a Cancel took it back) is forgotten.
    // While the disk still refuses, the failure says why.
    int commitRefusedStep();
    // Records the changes since the last commit as a step that is no undo
    // step: for what the plan takes in place, outside any transaction.  Every
    // replay applies it, undo and redo pass over it, and no later commit
    // carries it; like a commit it leaves undone steps behind.  Nothing
    // changed, or a plan not loaded, read-only or without a file: nothing
    // is recorded.  A write the disk refuses keeps the change, named by name
    // in what is said, as a refused step taken in place.
    int commitInPlace(const std::string& name = std::string());
    // Records the fields of object named by tags, as they stand now, in a
    // step taken in place that holds them alone: for a record that no undo
    // may take back, made while other changes wait for their own step.  Those
    // changes, the object's other fields among them, stay for the next commit.
    // Fields the files hold as they stand, an object the files do not hold
    // yet (the step that adds it carries them), or a plan not loaded,
    // read-only or without a file: nothing is recorded.
    int commitFieldsInPlace(const OVDBObject& object, const std::vector<std::string>& tags);
    // The same for each of objects, in one step and one flush, without
    // reading what the files hold: for a caller that knows it changed those
    // fields (a record kept for a whole selection at once), so that the cost
    // follows the objects, not the plan.  The fields are recorded as they
    // stand, changed or not; a replay passes over the record of an object
    // it does not hold yet (the step that adds it carries its fields).
    int keepFieldsInPlace(
        const std::vector<const OVDBObject*>& objects, const std::vector<std::string>& tags);
    // Takes back every change made since the last commit: the plan is read
    // again from its committed state, the way undo does, and the history
    // stays.  Pointers to the plan's objects are stale afterwards.  A plan
    // without a file has no committed state to return to and is refused.
    int dropUncommittedChanges();
    // Objects are about to be added without a commit (a paste that waits for
    // its editors' Ok) under parent.  takeBackAdditions removes them again with what they
    // changed (their parents' children, the plan's next id, what the plan
    // calculated from them) and leaves every other change as it stands: a
    // running session, another editor's entry, changes not yet committed.
    // Without a write since, nothing of them is left to record or save.  The
    // record lasts until the next of these calls, or a new plan state.
    void beginAdditions(const OVDBObject* parent);
    // An object that stood before the additions is about to change with
    // them (an import updates, completes or clears the entries it finds):
    // takeBackAdditions puts back its form as it stands now.  Kept once;
    // nothing while no additions are open, nor for an object they added.
    void keepBeforeChange(const OVDBObject& object);
    // The own variable of name on object is about to be set with the
    // additions (setCheckedVariable, then its update): only its place is
    // kept where that set changes nothing else of the object, else the
    // object's form (keepBeforeChange).
    void keepBeforeSet(const OVDBObject& object, const std::string& name);
    // The object's variables are about to be updated with the additions:
    // its form is kept unless the update keeps them.
    void keepBeforeUpdate(const OVDBObject& object);
    int takeBackAdditions();
    // The additions stand for good (their commit is written): nothing of
    // what takeBackAdditions would need stays held.
    void endAdditions();
    // The forms and places the open additions keep.
    std::size_t keptForTakeBack() const;
    int runTriggers(const std::string& name);
    // Reload the plan with the last done transaction undone (the first undone
    // one redone).  Nothing to do is no failure.
    int undo();
    int redo();
    bool canUndo() const;
    bool canRedo() const;
    std::string getUndoText() const;
    std::string getRedoText() const;
    // Called on the plan's own thread after a step is recorded, taken back or
    // given back: what Undo and Redo offer may have changed.  A copy of the
    // plan (the worker's) does not take it over; an empty function ends it.
    void setHistoryWatch(std::function<void()> watch);

    // --- Open, load, merge and import (ovdatabase_open.cpp) ---------------------------------
    // Opens the plan file at path as options ask; an empty path makes a
    // plan without a file.  A read-only open never writes, renames or
    // deletes a file.
    int open(const std::string& path, const OVDBOpenOptions& options);
    // open() with the options as parameters, in the order of OVDBOpenOptions.
    int openDatabase(const std::string& path, bool readOnly, bool create,
        const std::string& templatePath, bool keepPartial, bool loadPartial, bool removeTemporaries,
        bool pullExternals, const std::string& definitionFile, bool continuePastUserErrors,
        bool skipCompanionCheck);
    int openWritable(const std::string& path, bool create, const std::string& templatePath,
        bool keepPartial, bool loadPartial, bool removeTemporaries,
        const std::string& definitionFile, bool continuePastUserErrors);
    int openReadOnly(const std::string& path, bool keepPartial, bool loadPartial,
        const std::string& definitionFile, bool continuePastUserErrors);
    // Whether path holds a plan of this database's kind, read whole into a
    // database of its own: raises what an open of it would raise about its
    // content, and touches no file, companions included.  This database
    // stays as it is, open or not.  With keepForOpen the read is kept for
    // the next open, which takes it rather than parsing the file again when
    // that file still holds the same bytes (it reads them once more to
    // know); any open, and dropCheckedPlan, let it go.
    int checkPlanFile(const std::string& path, bool keepForOpen = false);
    void dropCheckedPlan();
    // Creates a new plan file with its default content and saves it.
    int createNew(const std::string& path, bool overwrite, const std::string& definitionFile,
        bool continuePastUserErrors);
    // Reads the plan again from its base copy (else the plan file) and the
    // partial-change file, into a fresh database first: on failure the plan
    // stays as it was.
    int reload();
    // Replaces the plan by the text of another plan file and opens it; on any
    // failure the previous plan file is put back, opened again, and the
    // failure returned.
    int replaceWithFile(const std::string& text);
    // Adds the objects of the plan at path (else of text) under fresh ids.
    int importDatabase(const std::string& path, const std::string* text);
    // Changes since the last full save.
    bool isModified() const;
    // isModified, or an external database not yet written since the last save.
    bool needsSave() const;

    // --- Scripts of received plans (ovdatabase_scripttrust.cpp) ------------------------------
    // Whether scripts and "$=(" expressions of this plan may run: a plan
    // created here, or whose script-bearing content was trusted here as it
    // is, a plan without a file, and a plan that holds nothing that runs may;
    // content received from elsewhere may once the user agreed.  Nothing
    // runs while a plan is read.  Any thread.
    bool mayRunScripts() const;
    // Something of this plan wanted to run and was held back; any thread.
    void noteScriptHeldBack();
    // A copy of a plan (the recalculation worker's) may run what the plan may.
    void takeScriptTrustFrom(const OVDatabase& plan);
    // Whether the plan holds content received from elsewhere: its content as
    // opened was not trusted on this computer for its file (the question
    // whether its scripts may run was to be asked, whatever the answer), or
    // it took in such content since.  A plan created here is not.
    bool holdsReceivedContent() const;
    // Whether this computer trusts the plan's content, as read or last
    // saved, for the plan file at path, which may be gone: the plan is the
    // one trusted there, moved or copied.
    bool isTrustedAs(const std::string& path) const;

    // --- External databases (ovdatabase_external.cpp) ---------------------------------------
    // mode 1 takes the external data, 0 gives it ours, others merge both ways.
    // A target added here counts as set up by the user on this machine.
    int addExternal(int type, const std::string& fileName, int mode, OVExternalDB** outExternal);
    int removeExternal(int type);
    OVExternalDB* getExternal(int type) const;
    int getExternalCount() const;
    OVExternalDB* getExternalAt(int index) const;
    std::string getExternalDetails() const;
    int pullExternals(bool mayReplace);
    int pushExternals(bool includeManual);
    // Writes only to a target the user set up or confirmed, and only over a
    // missing file or a plan file; any other target is refused with a warning.
    int pushExternal(OVExternalDB* external);
    // Whether pushes may write to the external database's file.
    bool isExternalConfirmed(const OVExternalDB* external) const;
    // The user's confirmation of a target listed by a plan that came from
    // elsewhere; remembered on this machine.
    void confirmExternal(const OVExternalDB* external);

    // --- Background thread (owner's thread unless marked) --------------------------
    // Priority kinds as OVThread::start; a running thread is not started twice.
    int startBackgroundThread(int priorityKind);
    // The longest the loop sleeps between two runs of its task without a
    // wake-up (10,000 ms); set before the start.
    void setBackgroundWakeInterval(unsigned long milliseconds);
    // Returns once the loop has ended; at once when it does not run.
    int stopBackgroundThread();
    bool isRunning() const;
    // Any thread: the background loop and the task it runs end when set.
    bool stopRequested() const;
    // Blocks until the background thread has ended; at once when it does not run.
    int waitFinished();
    // The status of the background loop's last completed run; read it after
    // waitFinished().
    int status() const;
    // A wake-up is never lost: one that comes while the task runs makes the
    // loop run the task again at once.
    int wakeBackgroundThread();
    // Background thread: asks the owner to take the result, and calls the
    // owner's wake-up when one is set.
    void requestRecalc();
    // Called from the thread that makes a request, with the request made: it
    // must only post work to the owner's thread.  Empty to remove; once it
    // returns, the wake-up of before is neither running nor called again.
    void setRecalcWake(std::function<void()> wake);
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
    // Whether this database's partial-change file holds every step committed
    // since the last full save: false once a file that steps went to is no
    // longer there.
    bool partialFileKeepsSteps() const;
    // What the last open kept apart of changes made on another plan; empty
    // when it kept nothing apart.
    const OVKeptApart& keptApart() const;
    // The digest of the plan that the steps at the end of a partial-change
    // file's text continue, as the file names it last; empty when it names
    // none (a file of the version before).  saving, when given: the digest
    // of the plan a full save was putting in place since, whose end the file
    // does not tell; empty when none.  Damage ends the reading: what came
    // before it stands.
    static std::string recordedPlanOf(std::string_view text, std::string* saving = nullptr);
    // remove: deletes the leftovers of an earlier session (the full-save
    // temporaries, the partial-change file unless keepPartial, the base copy,
    // the index).  Otherwise fails with a user error naming the first
    // leftover that exists.
    int removeSessionFiles(bool keepPartial, bool remove);

    // --- Plan file text (ovdatabase_file.cpp) ------------------------------------------------
    // since 0: the whole database.  Otherwise only what changed after since,
    // starting with the magic line when newPartialFile (-1: every change); a
    // caption (since not 0) is recorded in the index first and written as
    // "Transaction".
    int writeDatabaseStream(
        std::ostream& out, int since, bool newPartialFile, const std::string& caption);
    // What a caller of writeDatabaseText keeps between its writes: the text
    // of each object as last written.
    struct WrittenObjects;
    // The text of a whole write (writeDatabaseStream with since 0), each
    // object's part taken from written while the object has not changed since
    // it was put there; written then holds the parts of this write.
    int writeDatabaseText(std::string& text, std::shared_ptr<WrittenObjects>& written);
    // partial: the stream is a partial-change file being replayed; it returns
    // OVErrC_okDelete (nothing raised) when the magic line is missing, and
    // applies transactions only once they are whole: a stream that breaks off
    // inside one raises the warning OVErrC_CorruptPartial after every whole
    // transaction before it has been applied.  skipSaved: transactions that
    // the last full save already holds are skipped.
    int readDatabaseStream(std::istream& in, bool partial, bool skipSaved);
    // The header: the database's members and its own stored part.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    // Reads the written file back object by object and compares each with
    // the one held; every live object must be there.  appType is not used.
    int verifyWrittenFile(const std::string& path, const std::string& appType);
    int upgradeFormat();
    // The transaction index of the plan file.
    OVDBIndex& getDBIndex() const;

    // --- Partial-change file (ovdatabase_partial.cpp) -------------------------------------------
    // Appends the objects changed since the last partial write, under the
    // caption as a transaction, in one write that is flushed to disk.
    int savePartial(const std::string& caption);
    // Empty path: this database's partial-change file, and the next partial
    // write starts a new one.  Otherwise the partial-change file of the plan
    // at path with its index and base copy, where they live (never a file
    // beside the plan); for this plan the session then starts new ones.
    int deletePartialFile(const std::string& path);
    // Replays this database's partial-change file (the index must be read).
    // An empty file is deleted with its index; one without the magic line
    // goes aside (partial name + ".damaged") with its index and base copy;
    // one that breaks off inside a transaction is copied aside, cut back to
    // its last whole transaction with its index, and the warning is returned.
    // What went aside is said once the open is done.
    int replayPartialFile(bool skipSaved);

    // --- Full save, backups and snapshots (ovdatabase_save.cpp) ---------------------------------
    // The plan file is never absent: the new text is flushed to disk beside
    // it and renamed over it in one step.
    int saveDatabase(bool syncExternals, bool includeManual);
    // Whether the last full save (or Save As) replaced the plan file, also
    // when a step after it failed: the backup of the version before, the
    // push to an external database.  The plan then holds every change.
    bool lastSaveWrotePlan() const;
    // Saves under the new name first; the companion files follow only then.
    int saveAs(const std::string& newPath, bool includeManual);
    // A full save that always rotates the numbered backups.
    int takeSnapshot(bool includeManual);
    int restoreSnapshot(const std::string& snapshotPath, std::string& outCopyPath);
    // Empty path: into *outText when given.  Changes no field.
    int exportDatabase(const std::string& path, std::string* outText, bool recalculate);
    // Removes the companion files and empties the database.
    int close();
    void setAutoSave(bool on);
    void setBackupCount(int count);

protected:
    // Called once every container and parent link has been rebuilt from the
    // stored parent ids (after every read, import and merge): a derived
    // database refuses here a tree that its own walks cannot handle.  The
    // base accepts every tree.
    virtual int checkLoadedTree();
    // Called when the plan's files are closed: a derived database drops the
    // values of its own that the plan file held, so that the next plan, read
    // or made anew in the same object, starts from its defaults.  The base
    // holds none.
    virtual void forgetPlanValues();
    // What an object holds from an earlier version that still takes effect as it did but would
    // be refused if typed now (a date in a zone no clock shows, a kept date text writing such a
    // zone), one line per value naming the object and why.  The base reads the date variables'
    // texts and a query's range; a derived database reads its own objects' dates by their codes,
    // which costs no text.  Called for every object as the plan opens.
    virtual void collectKeptOf(const OVDBObject& object, std::vector<std::string>& lines) const;
    // The line of such a value: what, its text and why; no line when why is empty.
    static void noteKept(std::vector<std::string>& lines, const std::string& owner,
        const std::string& what, const std::string& text, const std::string& why);
    // Set by opening or creating a file and cleared by closing.
    void setLoaded(bool loaded);
    void setReadOnly(bool readOnly);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    // The notices of the objects held (and of the own part).
    void objectChanged(const OVDBObject& object) override;
    void structureChanged(const OVDBObject& object) override;
    int objectFlags() const override;
    OVDatabase* noticedDatabase() override;
    OVDBScriptHost* noticedScriptHost() override;
    // The background thread with its wake-up and request state (ovdatabase_thread.cpp).
    struct Worker;
    std::unique_ptr<Worker> worker;

    // The slices' own calls, not the documents' contract.
    virtual int checkFeatureCount(int count);
    void setLastStructureChange(const OVDBObject* object);
    // Replays the partial-change file over the loaded plan.  skipSaved: the
    // loaded plan is the plan file, which holds the steps its last full save
    // wrote; when the index says a step stands otherwise since, the plan is
    // read again from the base copy with every done step, as an undo does.
    int loadPartialFile(bool skipSaved);
    // Merges the newer data of external into this database, or (mayReplace)
    // replaces the plan by it; OVErrC_okFileChanged when it was replaced.
    int mergeNewerData(OVExternalDB* external, bool mayReplace, std::string& message);
    // Whether a pull may read the external database's file: a target the
    // user set up or confirmed for this plan, holding nothing or a regular
    // file of a plan's size.  Else refusal says why.
    bool mayReadExternal(const OVExternalDB& external, std::string& refusal) const;
    OVDBObject* ownPart() const;
    int checkLoaded() const;
    // The one refusal of every write, save and removal of a read-only database.
    int checkNotReadOnly() const;
    int giveNewId(OVDBObject& object);
    // The start-up steps of an open under one allowance of script time, with
    // the question whether a received plan may run its scripts.
    int initialiseOpened(bool pullExternals, bool continuePastUserErrors);
    // Trusted, refused for this run, or to be asked: by the plan's path and
    // the digest of its content as read.
    void takeScriptTrustOfFile();
    // Whether list holds the plan at path trusted for its content as read
    // (also by the digest trusted before records were combined, then
    // brought up to date).
    bool trustsContent(OVSettingList& list, const std::string& path) const;
    // A plan made here, or from a template trusted here, is trusted.
    void trustCreatedPlan(const std::string& templatePath);
    // Nothing runs until the content being read is trusted.
    void holdScriptsWhileReading();
    // A save of a trusted plan keeps its trust for the content saved; a
    // partial save for the content that opens with its changes replayed.
    void recordScriptTrust(bool partial = false);
    // Asks whether a received plan that holds something that runs may run
    // it, and runs what was held back when it may.
    int askScriptTrust(bool continuePastUserErrors);
    // The same question naming source as where the content came from.
    int askScriptTrustFor(const std::string& source, bool continuePastUserErrors);
    // Asks the question alone and keeps the answer; true when the scripts may run.
    bool decideScriptTrust(const std::string& source);
    // After content of source was taken in: when it brought something that
    // runs, asks whether it may.
    int takeInReceivedScripts(const std::string& digestBefore, const std::string& source);
    // Says once that the open's allowance of script time ran out.
    void warnCalculationsCut();
    // The next free id, counted on; refused once the ids are used up.
    int takeNextId(int& id);
    // Ids from first to last may name other objects from now on.
    void noteIdsGivenAgain(int first, int last);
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
    // Edit cycle, open and external databases (ovdatabase_edit.cpp, ovdatabase_open.cpp,
    // ovdatabase_external.cpp).
    int applyIndexState(bool redone);
    void takeBackIndexMark(bool redone);
    void historyChanged() const;
    // Takes back the uncommitted addition of the object being cancelled.
    int discardCreation();
    // Keeps the caption of a commit the disk refused, and says so in the pending error.
    int keepRefusedStep(const std::string& caption, bool inPlace);
    // commitTransaction and commitInPlace once no refused step waits before them.
    int writeStep(const std::string& caption);
    int writeInPlace(const std::string& name);
    // Removes every object whose id is at least nextId, as if never added.
    int removeIdsFrom(int nextId);
    // Keeps the object's form as it stands for takeBackAdditions.
    void keepForm(const OVDBObject& object);
    // The object that took the place of tombstone goes, and tombstone comes back
    // to position in the table.
    int putTombstoneBack(int id, int position, const OVDBObject* tombstone);
    int restoreKept(const OVDBAdditions& additions, bool unwritten);
    // Leaves the objects that the taken-back additions changed, and that the
    // files hold as they stand again, as unmodified as they were.
    void settleTakenBack(const OVDBAdditions& additions);
    int openExistingFile(const std::string& expectedType, const OVDBOpenOptions& options);
    // Reads the plan file into this database, or takes the read a check kept
    // of that file as it is now; digest: OVFileIO::fileDigest's of the bytes
    // taken, empty when not known.
    int readOwnPlanFile(const std::string& plan, std::string& digest);
    // What a read of the plan file into read made, taken as this database's
    // own read: the objects move over, the header is read in again.
    int takeReadPlan(OVDatabase& read);
    void recoverPartialFile();
    void discardObjects();
    int readDefinitionIfGiven(const std::string& definitionFile);
    int takeContentOf(OVDatabase& fresh);
    bool changedNothing(OVDBObject& edited);
    // Into fresh, a new database of this type: the base copy (else the plan
    // file), which is source, with every done step of the partial-change file.
    // sourceRead, when given, says whether source itself could be read.
    int readCommittedState(
        std::unique_ptr<OVDatabase>& fresh, std::string& source, bool* sourceRead = nullptr) const;
    // Takes that content in: nothing of it waits for the next commit.
    int takeCommittedState(OVDatabase& fresh, const std::string& source);
    // unreadable: the base copy could not be read (its error is dropped).
    int replayOverBase(bool& replayed, bool& unreadable);
    // Without a base copy the steps the last save wrote into the plan file
    // cannot be undone or redone: they leave both lists, and the open says
    // so (unreadable: the base copy is set aside, damaged).
    int forgetStepsWithoutBase(bool unreadable);
    // The files of an earlier session that an open does not replay go aside.
    int setUnreplayedFilesAside();
    // At an open that replays, with digest the plan file's: changes kept
    // for another plan than the file at the name are asked about and kept
    // apart for it, those kept apart for this one come back.
    int sortKeptChanges(const std::string& digest, bool callerAsks);
    bool keptStepsWait();
    // Keeps the changes, which continue the plan of digest recorded, apart
    // from the file now at the name, with a copy for the user.
    int keepChangesApart(const std::string& recorded, bool callerAsks);
    // fromBase: the copy starts from the base copy of their session.
    bool writeKeptCopy(const std::string& copy, bool& fromBase) const;
    // Names the plan the next steps continue, when the file does not yet.
    int writePlanMark(std::ostream& out) const;
    // Notes what the open set aside, and says it all once the open is done.
    void noteSetAside(const std::string& text);
    void sayWhatWasSetAside();
    // Tells, as a plan opens, what collectKeptOf finds, and the Preferences' zone once in a run.
    void sayWhatIsKeptFromBefore() const;
    int restorePreviousPlan(const std::string& plan, const std::string& keptFile);
    bool holdsNothingNewerThan(const OVExternalDB& external, const OVDatabase& other) const;
    int mergeObjectsOf(const OVDatabase& other);
    int renumberImported(OVDatabase& other);
    bool isTargetSafeToWrite(const OVExternalDB& external) const;
    // Plan file text (ovdatabase_file.cpp): the reader and checker of a
    // plan's text, nested to reach the record.
    struct PlanText;
    // Partial mode: wholeLength and wholeSteps, when given, receive the
    // length of the text that holds whole transactions only and the number
    // of transactions it holds (one past the highest id).
    int readStream(std::istream& in, bool partial, bool skipSaved, std::int64_t* wholeLength,
        int* wholeSteps = nullptr);
    // Enters the object into the table under id.
    void enterObject(OVDBObject* object, int id);
    // The objects changed after since, from the change list when it can
    // tell, else by a search of the table, less those whose last change no
    // user made; the list restarts from them.
    int collectChangedObjects(int since, std::vector<const OVDBObject*>& out);
    // The change count of the object's last change that a user made, leaving
    // out the changes after it that no user made (noteUnownedChange).
    int ownChangeCount(const OVDBObject& object) const;
    int serialiseAppTypeAgain(std::istream* in, std::ostream* out, const std::string& prefix);
    // writeDatabaseStream, with a "Transaction" entry exactly when opensStep
    // (an empty caption then records a change made in place).  A whole write
    // notes in places, when given, where each object's block lies in out.
    int writeStream(std::ostream& out, int since, bool newPartialFile, const std::string& caption,
        bool opensStep, OVBlockPlaces* places = nullptr);
    // Appends a step taken in place that holds what records writes (the
    // fields records of one or more objects), flushed to disk in one write.
    int appendFieldsStep(const std::function<int(std::ostream&)>& records);
    // Appends one step that write makes to the partial-change file, flushed
    // to disk; a write that fails leaves no step in the index.
    int appendStep(const std::function<int(std::ostream&)>& write);
    // After a full save wrote the plan file: the places of the file the
    // committed texts now start from, kept (those of the plan file as it
    // was, which a first save copies to the base) or written.
    void keepBlockPlaces(OVBlockPlaces& kept, bool hadBase, OVBlockPlaces& written);
    // After a failed check of a save: the previous plan file is put back.
    int putPreviousPlanBack();
    // Full save and partial-change file (ovdatabase_save.cpp, ovdatabase_partial.cpp).
    int checkWritable() const;
    // savePartial, opening a step of the index exactly when opensStep.
    int savePartialStep(const std::string& caption, bool opensStep);
    int writeWholeText(std::string& text);
    int closeFiles();
};

} // namespace Omvari
