// Diary: the plan document, the database behind one plan file.
#pragma once

#include "AppOmvariDiary/diary/base/diarybase.h"

#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class DiaryEntry;
class DiaryImport;
class DiarySettings;
struct KeptCommands;
class OVDate;
class OVDateSlot;
class OVCalendar;
class OVDateSet;
class OVDateSetEntry;
class OVDuration;
class RecalculateMgr;
class Resource;
class ResourceCalendar;
class TimeType;
template <class T> class OVPtrArray;

// The mix-in that names a database class as the factory of its own kind.
template <class T> class OVDBFactory
{
public:
    virtual ~OVDBFactory() = default;
};

// The plan's own stored object holds the top-level entries ("E"), the
// resources ("R") and the time types ("T"), each a stored object of its own
// that names the plan as its parent; the plan's block holds the settings, the
// task-import definitions ("diaryImport"), the default calendar ("calendar")
// and then the database part ("D").
//
// The default calendar, the import definitions and the recalculation manager
// are members by value in the record; a member whose class is not part of the
// build yet is absent, and the plan passes over it.
//
// The live plan is used on the GUI thread; a background copy only on the
// database's worker thread.
class Diary : public DiaryBase, public OVDBFactory<Diary>
{
public:
    // Application types of the two kinds.
    static constexpr const char* ProjectAppType = "OmvariProject";
    static constexpr const char* DiaryAppType = "OmvariDiary";
    // Deepest entry tree a plan may hold: every walk over the tree is
    // recursive, so a deeper tree read from a file is refused.
    static constexpr int MaxEntryDepth = 1000;

    // The application type follows the product flag at construction.
    Diary();
    // The database part, objects, calendar, settings, session id and import
    // definitions of other; the rest starts fresh.
    Diary(const Diary& other);
    Diary& operator=(const Diary&) = delete;
    ~Diary() override;

    // Registered under "Diary".
    static int create(OVObject** out, const OVObject* source);

    // The product flag: set once at start-up, before the plan is created.
    static bool isProject();
    static void setProject(bool project);
    // How many of the plan's resources the scheduler books, in container
    // order: the first one, or the first ten with the product flag.  Each
    // open task of a later resource is a checker finding OVErrC_NotScheduled
    // after every allocation.
    static int scheduledResourceLimit();

    // --- Overridable operations ----------------------------------------------
    std::ostream& dump(std::ostream& os, int indent) const override;
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    // The base change, then the import definitions follow the renumbering.
    int changeId(int oldId, int newId) override;
    std::string getContainerTag() const override;
    bool usesObjectSpec() const override;
    // A new entry under parent (the plan when none); the first child of an
    // entry takes its parent's entered date slot.
    int createObject(OVDBObject* parent, const std::string& memberTag, int specId,
        OVDBObject** outObject) override;
    // Some object modified after the day "1-Jan-2005" denotes.
    bool hasOldDates() const override;
    // "PEOPLE": titles of person entries and resource names, in object order;
    // "RESOURCES": resource names; any other name nothing.  Always OK.
    int getValueList(const std::string& name, std::vector<std::string>& outList) override;
    OVDatabase* createDatabase(const std::string& appType) const override;
    // Every query of a plan is a DiaryQuery.
    OVQuery* createQuery() override;
    // Puts one system-value variable per entry field ahead of the spec's
    // own, in the catalogue's order; a tag already present is kept.  OK.
    int getFieldSpecs(OVObjectSpec* spec) override;

    // --- Creation --------------------------------------------------------------
    int createEntry(OVDBObject* parent, const std::string& memberTag, int specId,
        DiaryEntry** outEntry) override;

    // --- Lookups (none raises) -------------------------------------------------
    // Live objects only: null for a deleted one, which only undo brings back.
    DiaryEntry* getEntry(int id) const override;
    Resource* getResource(int id) const override;
    TimeType* getTimeType(int id) const override;
    // The caller keeps 0 <= index < getTopEntryCount().
    DiaryEntry* getTopEntry(int index) const override;
    int getTopEntryCount() const override;
    int getResourceCount() const;
    int getTimeTypeCount() const;
    // Null outside the range.
    Resource* getResourceAt(int index) const;
    TimeType* getTimeTypeAt(int index) const;
    // Exact name.
    Resource* findResource(const std::string& name) const override;
    // Name ignoring case.
    TimeType* findTimeType(const std::string& name) const override;
    // "<Blocking>" for -4, "<Free>" for -5, a time type's name, else empty.
    std::string getTimeTypeName(int id) const override;
    // The entry's person of that id as the entry editor names it, never the
    // bare id: the person's name; for DiaryId::Parent the text of
    // parentAssignmentText with the parent entry's calculated person; for an
    // id of no person "<Unassigned>".
    std::string getResourceText(int id, const DiaryEntry& entry) const;
    // "<Parent>: " and the name the parent's value gives, or "<Parent>: Unassigned".
    static std::string parentAssignmentText(const std::string& name);

    // --- Members ---------------------------------------------------------------
    // The default calendar, stored under "calendar".
    const ResourceCalendar* getCalendar() const;
    // Marks the plan modified and gives the calendar for change.
    ResourceCalendar* editCalendar();
    DiarySettings& getSettings() const override;
    DiaryImport* getDiaryImport() const;
    RecalculateMgr* getRecalculateMgr() const;
    bool hasPlans() const;
    void setHasPlans(bool hasPlans);

    // --- Selections --------------------------------------------------------------
    // A new non-owning array of the live entries whose report flag is set, in
    // object order; the caller owns the array.
    OVPtrArray<DiaryEntry>* getReportEntries() const;
    // The top-level entries within slot (all of them for the slot starting
    // and ending at the beginning of time), each followed by its children
    // down to depth more levels; sorted by orders 0 to 5.  A negative depth
    // leaves out untouched; an owning out is refused.
    int getEntries(const OVDateSlot& slot, OVPtrArray<DiaryEntry>& out, int order, int depth) const;

    // The bookmarked live entries whose spec can hold children of the entry
    // type (-1 any), in object order; withPlan puts the plan's id first.
    std::vector<int> getBookmarks(int entryType, bool withPlan) const;

    // The resource's working time inside slot, from a copy of the resource
    // whose availability is built over the slot; zero for an unknown id.
    OVDuration getAvailableTime(const OVDateSlot& slot, int resourceId) const override;
    // Available time less what the top-level entries hold of it (spent and
    // planned); zero when they hold all of it or the id names no resource.
    OVDuration getFreeTime(const OVDateSlot& slot, int resourceId) const;
    // Planned time of all entries for the resource after now.
    OVDuration getPlannedTime(const OVDateSlot& slot, int resourceId) const;
    // Days without work of the resource beyond those of the plan's first
    // resource (the plan's ordinary days off), from copies of both whose
    // availability is built over the slot; 0 without resources.
    int getLeaveDays(const OVDateSlot& slot, int resourceId) const;

    // --- Set-up and housekeeping -----------------------------------------------------
    // After opening: the database's own set-up, a resource "Default" when
    // there is none, the time type "Work" and the default day types, the
    // specifications applied again and the hours per day in the locale.
    int initialise(bool continuePastUserErrors) override;
    // Finds or creates "Work" (any case) and completes the default calendar
    // and every resource's calendar that is not yet default-created.
    int ensureWorkTimeType();
    // Deletes the person in one undo step; the entries that named them as
    // their own go to the successor, so that their work stays scheduled (to
    // their parent's person when the successor names no other person).
    // Spent time keeps no person: who did that work stays unknown.
    int deleteResource(int resourceId, int successorId);
    // As above, with the plan's first other person as the successor.
    int deleteResource(int resourceId);
    // The plan's first person other than resourceId; -1 when there is none.
    int getSuccessorResource(int resourceId) const;
    // The entries, at any depth, that name the person as their own.
    int countResourceEntries(int resourceId) const;
    // Entries naming the time type fall back to their parent's; one undo step.
    int deleteTimeType(int timeTypeId);
    bool isResourceUsed(int resourceId) const;
    // False, with the message untouched, for an id that names no time type.
    bool checkTimeTypeUsed(int timeTypeId, std::string* outMessage) const;
    // The entries' items for the slot and the resource, and a "Current Time"
    // item when now lies in the slot.
    int fillCalendar(const OVDateSlot& slot, OVCalendar& calendar, int resourceId) const;
    // Removes the planned slots overlapping slot (all of them for a
    // zero-length slot) from every entry.
    int clearPlans(const OVDateSlot& slot);
    // Books the predicted slots overlapping slot (all of them for a zero-length
    // slot) in every entry.
    int lockSessions(const OVDateSlot& slot);
    int setSortOrder(int order);

    // --- Free slots and plan moves ------------------------------------------------------
    // The free time an entry could be planned into (slots cut to maxLength
    // when it is not zero); a plan without availability gives none.
    int getAvailableSlots(OVDateSet& out, const OVDateSlot& slot, int entryId, bool allTimeTypes,
        const OVDuration& maxLength) const;
    int getBusySlots(OVDateSet& free, int resourceId, bool withSpent) const;
    // Moves a planned slot one step earlier (up) or later in the calendar.
    int movePlan(int entryId, int itemId, bool up, const OVCalendar& calendar);

    // --- Recalculation -----------------------------------------------------------
    // Passes the request to the recalculation manager: needs are RecalcNeed
    // values or'd together.
    void requestRecalculate(unsigned needs, RecalcRun run) override;
    // The first recalculation of a plan put in a window, or one after an
    // undo, a redo or a confirmed edit: a small plan is recalculated at the
    // next step, on this thread, so that the window never shows it without
    // its dates; a larger one on the worker, handed over at the next step
    // without the deferral, while the window shows the dates it holds.
    // The top-level entries get the plan's defaults first.  True when the
    // next step recalculates on this thread.
    bool requestPromptRecalculate();
    // Undo (or, with redo, redo) as the window's commands run it: the plan is
    // read again, which no file gives the calculated values of; each entry
    // keeps those of its id, so that the last computed dates stay on show
    // until the recalculation asked for here replaces them.
    int undoKeepingDates(bool redo);
    // Requests availability, time slots and calendar, not at once.  OK.
    int recalculateAll() override;
    // The worker's body; a failure is kept for the next step to report and
    // the worker goes on.
    int backgroundRecalculate() override;
    // The worker computes or a deferred request waits.
    bool isRecalculating() const;
    bool needsCalendarUpdate();
    // Recalculations completed or taken over so far.
    int getRecalcCount() const;
    // Makes this plan a background copy working for parent, held in memory
    // only (loaded and read-only).
    void setRecalcParent(DiaryBase* parent) override;
    // Rebuilds every entry's expanded dependency lists and the checker's
    // circle findings; runs before the entry passes of a full recalculation.
    int expandDependencies();
    // One periodic step: settings, availability, default resource and time
    // type, session, priority ranks, entry passes and display orders.
    int recalculateStep() override;
    // With one person the top-level entries that leave the choice to the
    // plan take that person; all take the first time type.  Each one given a
    // value is marked changed, which files a background request.
    void giveTopEntriesTheDefaults();
    // The full recalculation: dependencies, passes, allocation, passes.
    int recalculate() override;
    // The six entry passes over every entry tree; always OK.
    int runEntryPasses();
    // The time allocator over the look-ahead, then the clash marks.
    int allocateTime();
    // Each entry's clash list names the entries whose planned slots on one
    // resource overlap its own from now to the look-ahead date.
    int markClashes();
    // Available time of the first resource, or of the first ten with the
    // product flag.
    int buildAvailability(const OVDate& start, const OVDate& end) override;
    int updateDisplayOrder();
    int updatePriorityRanks();
    // The plan's thread, or that of the live plan this copy works for, was
    // asked to stop.
    bool isCancelled() const override;
    // Increased after every run of the six passes, in any plan.
    static int getPassCounter();

    // --- Work already under way (for the priorities) ------------------------------
    // Keeps per resource the latest due date of the work whose planned start
    // has come; filled by the entries' plan steps in every pass run.
    void addStartedDue(int resourceId, const OVDate& due) override;
    // due is on or before the latest such due date of the resource.
    bool isDueWithinStartedWork(int resourceId, const OVDate& due) const override;
    void clearStartedDue() override;

    // --- Time-recording session ----------------------------------------------------
    // Stops the running session, then starts one on the entry for the resource.
    int startSession(int entryId, int resourceId);
    // Ends the running session and commits the time it recorded as a step
    // that undo and redo pass over; no session: nothing happens.
    int stopSession();
    // Extends the running session to now, or forgets one that no longer runs.
    int updateSession();
    int getSessionId() const;
    // Null when no session runs.
    DiaryEntry* getSessionEntry() const;

    // The plan's command lines as PlanCommands last computed them; a copy of the plan starts
    // without any.
    KeptCommands& keptCommands();

protected:
    // Refuses an entry tree deeper than MaxEntryDepth.
    int checkLoadedTree() override;
    // The settings go back to a new plan's: the next plan's file, or no file
    // at all for a plan made without a template, gives them anew.
    void forgetPlanValues() override;
    // An entry's dates by their codes, its repeat rules and exclusions, and the date variables
    // of its type's own; any other object as the base reads it.
    void collectKeptOf(const OVDBObject& object, std::vector<std::string>& lines) const override;

private:
    void wire();
    // Lets the session that ran before an undo or redo run on, with all its time.
    int resumeSession(int entryId, const OVDateSetEntry& running);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
