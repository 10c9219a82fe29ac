// DiaryEntry: one node of the plan's entry tree, with its children and its nine aspects.
#pragma once

#include "AppOmvariDiary/diary/entry/itemdatemove.h"
#include "AppOmvariDiary/diary/entry/repeatkind.h"
#include "LibCore/base/ovinlinerecord.h"
#include "LibDatabase/db/object/ovdbobject.h"
#include "LibDate/date/ovworkdaylist.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class DiaryBase;
class OVDuration;
class EntryBaseline;
class EntryCommand;
class EntryDepend;
class EntryPlan;
class EntryPriority;
class EntryProperties;
class EntryRepeat;
class EntrySpent;
class EntryTime;
class OVCalendar;
class OVDate;
class OVDateSet;
class OVDateSlot;
class OVDuration;
template <class T> class OVDBContainer;
template <class T> class OVDBObjectChild;
template <class T> class OVPtrArray;

// A task ('T'), appointment ('A'), journal note ('J'), person ('P'),
// address ('D') or plain object ('O', also any other letter) that may group
// other entries.  Its children are stored objects of their own, held in the
// container "E" and owned by the database.  Everything the entry knows beyond
// the stored-object base lives in its aspects, each bound to the entry.  An
// aspect makes the record of its values only when it is first given one or
// asked to change; until then it answers as a cleared one, so an entry weighs
// what it uses.
//
// The calculated type letter is not stored: reading gives 'O' until
// setEntryType or the next calculation recomputes it.
//
// The entry is also the work-day list through which its date texts and
// repeat rules count working days: those of its resource for its time type.
class DiaryEntry : public OVDBObject, public OVWorkDayList
{
public:
    // The aspects in member order: the order of clearing, copying, storing
    // and dumping.
    enum AspectSlot {
        PropsSlot = 0,
        TimeSlot,
        BaselineSlot,
        RepeatSlot,
        PrioritySlot,
        SpentSlot,
        PlanSlot,
        DependSlot,
        CommandSlot,
        AspectCount
    };

    // Sort orders of getChildren and Diary::getEntries.
    enum SortOrder {
        SortByKind = 0,
        SortByTitle = 1,
        SortByDate = 2,
        SortByDisplayOrder = 3,
        SortByDueDate = 4,
        SortByPriority = 5,
        SortByChildPriority = 6,
        Unsorted = 7
    };

    DiaryEntry();
    // Copies the type pair and every aspect; not the children, and the copy
    // is marked for a full calculation.
    DiaryEntry(const DiaryEntry& other);
    DiaryEntry& operator=(const DiaryEntry& other);
    ~DiaryEntry() override;

    // Registered under "DiaryEntry".
    static int create(OVObject** out, const OVObject* source);

    // --- Overridable operations ---------------------------------------------
    std::ostream& dump(std::ostream& os, int indent) const override;
    // "et", then each aspect's tags in member order, then the base part under
    // "D".  Reading also takes an older file's baseline member "bl", which is
    // never written.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    // The base change, then each aspect's id change.
    int changeId(int oldId, int newId) override;
    // Applying a spec to an entry creates its mandatory children.
    bool createsChildren() const override;
    // Empties the dependency expansion before the database marks it deleted.
    int onRemove() override;
    // The base part's scripts, then the command lines, which start programs.
    void appendScriptBearingText(std::string& out) const override;

    // Binds the aspects; clearBase also clears the stored-object part.  Then
    // type 'O'/'O', every aspect cleared, marked for a full calculation.
    void init(bool clearBase);

    // --- Aspects (never null) -------------------------------------------------
    EntryProperties* getProps() const;
    EntryTime* getTime() const;
    EntryBaseline* getBaseline() const;
    EntryRepeat* getRepeat() const;
    EntryPriority* getPriority() const;
    EntrySpent* getSpent() const;
    EntryPlan* getPlan() const;
    EntryDepend* getDepend() const;
    EntryCommand* getCommand() const;
    // The aspect in a slot through its common base; null when the slot is
    // out of range.
    OVDBObjectChild<DiaryEntry>* getAspect(int slot) const;

    // --- Type letters ----------------------------------------------------------
    char getEntryType() const;
    char getCalcEntryType() const;
    // A different letter is stored, the calculated letter recomputed, the
    // time type adapted and the entry touched; no recalculation.
    void setEntryType(char type);
    // The entered letter, or for an 'O' entry its children's common
    // calculated letter ('O' when they differ or there are none).
    char computeCalcEntryType() const;
    // Stores computeCalcEntryType as the calculated letter.
    void setCalcEntryType(char type);
    // Both letters equal type.
    bool isType(char type) const;
    // "Task", "Appointment", "Journal", "Person", "Address"; else "Object".
    static std::string getEntryTypeName(char type);
    // The letter of one of those names (exact case); else 'O'.
    static char textToEntryType(const std::string& text);

    // --- Tree ------------------------------------------------------------------
    int getChildCount() const;
    // No range check: the caller keeps 0 <= index < getChildCount().
    DiaryEntry* getChild(int index) const;
    // Null for a top-level entry (whose parent is the plan).
    DiaryEntry* getParentEntry() const;
    // Null before the entry is added to a plan.
    DiaryBase* getDiary() const;
    // This entry's or any descendant's entered letter is type.
    bool containsEntryType(char type) const;
    // Appends the children whose calculated date slot starts within slot (all
    // of them for a slot starting at the beginning of time), each followed by
    // its own children down to depth more levels; then sorts the whole array
    // by order with the pointer array's insertion sort.  out must not own.
    int getChildren(
        const OVDateSlot& slot, OVPtrArray<DiaryEntry>& out, int order, int depth) const;
    // The comparison of a sort order for OVPtrArray::sort: non-zero when a
    // belongs after b.  Null for Unsorted and unknown orders.
    using CompareFunc = int (*)(const DiaryEntry* a, const DiaryEntry* b);
    static CompareFunc getCompareFunc(int order);

    // --- State -----------------------------------------------------------------
    // Entered completion 100 or more.
    bool isComplete() const;
    // Not complete, no active dependency, and (a leaf) its start-after date
    // reached or unset, or (a group) some child active.
    bool isActive() const;
    // The start of the calculated date slot; null without the spent aspect.
    OVDate getDate() const;
    // Empties the repeat occurrences.  Without recalculate (the allocator,
    // before it books afresh) drops the plan's prediction; with it (an edit)
    // keeps the prediction, marked out of date, until the recalculation it
    // asks the plan for replaces it.
    void markChanged(bool recalculate);
    bool needsRecalculate() const;
    void setNeedRecalculate(bool need);
    int getLastRecalculate() const;
    void setLastRecalculate(int count);

    // --- Calculation passes ------------------------------------------------------
    // One pass (0 to 5) on this entry and its subtree: passes 1 and 4 do their
    // work before the children, the others after them.  The first failing
    // step ends the call with its status, traced; later steps and children
    // are skipped.  Pass 2's date spread and pass 4's priorities are done for
    // the whole plan at once by calculatePass, so that each entry is settled
    // once: run the passes through calculatePass.
    int calculate(int pass, DiaryBase& plan, int passCounter);
    // One pass over the plan: calculate on every top-level entry in "E"
    // order (a failing entry does not stop the others), with the plan-wide
    // step of the pass (pass 0 first forgets the started work's due dates).
    // The first failing status.
    static int calculatePass(int pass, DiaryBase& plan, int passCounter);
    // Pass 0: whether this run calculates the entry in full.
    int decideRecalculate(int passCounter);
    // Pass 1: the calculated dates, resource and time type from the parent
    // (or the entry's own for a top-level entry); the priority reset.
    int inheritFromParent(DiaryBase& plan);
    // Pass 4: 1 when a prerequisite is active or waits itself, else 0.  The
    // count is 0 while the walk runs, so a circle of dependencies ends.
    bool updateActiveDepends(DiaryBase& plan);
    // Pass 5: the baseline against the children's roll-up.
    int evaluateBaseline();
    // Takes over the same entry's plan, repeat and dependency results from a
    // recalculated copy of the plan, then each child's; the copy's results
    // are moved out, so it is only fit to be freed afterwards.  counterpart,
    // when given, is the copy's entry at this entry's place.
    int takeCalculatedFrom(DiaryBase& result, DiaryEntry* counterpart = nullptr);
    // The same for this entry alone, its children left: other is the copy's
    // entry of the same id (null: the copy has none), otherPredicted the
    // length of other's predicted slots, counted beforehand by the thread
    // that made the copy (with a null other, of this entry's own).
    void takeCalculatedOf(DiaryEntry* other, const OVDuration& otherPredicted);
    // Asks the processor to start loading what takeCalculatedOf reads here,
    // one level of records deeper at each stage from 0 to 2 (stage 0 also
    // the list of children): a walk over many entries then waits on their
    // loads together, not one after another.  Stage 0 reads the entry
    // object itself, which the caller may have asked for before.
    void prefetchCalculated(int stage) const;

    // --- Item ids of sub-items -------------------------------------------------
    // An entry letter gives value; 'a', 'n', 'p', 'r', 's' give
    // value + kind * 100000; any other kind 0.
    static int makeItemId(int value, char kind);
    static int getItemKind(int itemId);
    static int getItemIndex(int itemId);

    // The notes of "Priority", "Due_Date" or "Start_After"; else empty.
    std::string getFieldNotes(const std::string& fieldName) const;

    // --- Fields by name (the names of EntryField) -----------------------------
    // The association is ignored.  An unknown name reads empty.
    std::string getFieldText(const std::string& tag, const std::string& assoc) const override;
    // An unknown or computed field changes nothing; always OK.
    int setFieldText(
        const std::string& tag, const std::string& assoc, const std::string& value) override;
    // Start_Time, End_Time, Complete and Duration of an entry with children.
    bool isFieldReadOnly(const std::string& tag) const override;
    bool namesField(const std::string& tag) const override;
    // A field that no text writes, whatever the entry: its value is computed (Id, Children, the
    // totals, Spent).  False for an unknown name.
    static bool isFieldComputed(const std::string& tag);
    // Writes without asking the field's verdict again: the value's check took it already.
    int setCheckedFieldText(
        const std::string& tag, const std::string& assoc, const std::string& value) override;
    // A date field refuses a text that gives no date; errorText then says so,
    // naming the field by its label ("Due Date") and quoting the head of a long text.
    bool checkFieldValue(const std::string& tag, const std::string& assoc, const std::string& value,
        std::string& errorText) const override;
    // checkFieldValue with the choices (resources, time types) of plan: a
    // fresh entry, outside any plan, checks what a new entry of plan would take.
    bool checkFieldValueIn(const DiaryBase* plan, const std::string& tag, const std::string& assoc,
        const std::string& value, std::string& errorText) const;
    // An appointment's End_Time typed before the Start_Time it has is
    // refused, errorText saying why; every other field and value passes.  A
    // form that writes its fields one at a time asks this beside the field's
    // own check.
    bool checkAppointmentEnd(
        const std::string& tag, const std::string& value, std::string& errorText) const;
    // Writes a date the program holds (a picker's choice) to the date field named tag as it
    // is, reading no text: a date at a code kept from before stays at it.  OVErrC_InvalidValue,
    // with nothing written, for a field that holds no date or a null date.
    int setFieldDate(const std::string& tag, const OVDate& date);
    // Whether the field named tag holds a date, which setFieldDate writes.
    static bool isDateField(const std::string& tag);
    // checkAppointmentEnd for an end the program holds.
    bool checkAppointmentEndDate(
        const std::string& tag, const OVDate& end, std::string& errorText) const;
    // The date a text written to the date field named tag gives, read as the field's check and
    // write read it; the null date where it names none, or tag names no date field.
    OVDate readFieldDate(const std::string& tag, const std::string& text) const;

    // --- Where the entry lies in time ----------------------------------------
    // A range starting at infinity means all time.  The entry's own slots for
    // the resource (not its children's), appended to out: every occurrence
    // for the kinds (RepeatKind values or'd together), else the first.
    void getDateSlots(std::vector<OVDateSlot>& out, int resourceId, const OVDateSlot& range,
        unsigned kinds) const;
    // The slots the entry shows in a calendar, as getDateSlots gives them,
    // but with a repeating entry's occurrences generated afresh up to until
    // (the end of the period shown), whatever horizon filled its cache.
    int getShownSlots(std::vector<OVDateSlot>& out, int resourceId, const OVDateSlot& range,
        const OVDate& until, unsigned kinds) const;
    // Display items of the subtree for the resource.
    int fillCalendar(const OVDateSlot& range, OVCalendar& calendar, int resourceId) const;
    // The subtree's time the allocator must avoid: the resource's planned
    // task slots and blocking appointments.  Clash lists are left to the
    // caller, which empties them once for all resources.
    int fillBusyCalendar(OVCalendar& calendar, const OVDateSlot& range, int resourceId) const;
    // The entry's own share of fillBusyCalendar, its subtree left out.  A
    // task adds items only for its calculated resource; an entry for which
    // isBusyForAnyResource holds must be asked for every resource.
    int addBusyItems(OVCalendar& calendar, const OVDateSlot& range, int resourceId) const;
    bool isBusyForAnyResource() const;
    // Cuts the subtree's busy time of the resource (any for a negative id)
    // out of free: sessions (withSpent), planned slots of leaves, blocking
    // appointments with their occurrences up to a year from now.
    int getBusySlots(OVDateSet& free, int resourceId, bool withSpent) const;
    OVDuration sumTimeSpent(const OVDateSlot& slot, int resourceId) const;
    // Planned, predicted and appointment time of the subtree inside the part
    // of slot that lies after now.
    OVDuration getPlannedTime(const OVDateSlot& slot, int resourceId) const;
    // Not an excluded repeat date, and a working day of the resource for the
    // named time type (else the entry's own); Monday to Friday without a
    // plan or resource.
    bool isWorkDay(const OVDateDetails& day, const std::string& timeTypeName) const override;
    // The same as if no repeat date were excluded: the days a repeat's rules of working days
    // give its occurrences on, before an excluded day steps them.
    bool isWorkDayBesideExclusions(const OVDateDetails& day, const std::string& timeTypeName) const;

    // --- Actions (inside the caller's transaction) ----------------------------
    // Completes at date; a repeating entry moves to its next occurrence.
    int complete(const OVDate& date);
    // Whether complete at date would move the entry to a next occurrence, as it decides it; an
    // entry that does not repeat, or whose repeat ends, stays where it is, complete.
    bool completionMovesOn(const OVDate& date);
    // 100 or more completes (an entry already complete is left untouched).
    void setCompletion(double percent, bool noTouch);
    // Records command as executed; completes the entry when that was the
    // last of its commands and it carries the auto-end marker; completed,
    // when given, tells whether it did.
    int runCommand(const std::string& command, bool* completed = nullptr);
    // runCommand for a line whose program ran: when the run completes the
    // entry, the record is in the plan's files before the completion, in a
    // step of its own that no Undo takes back (EntryCommand::keepRecordInPlace),
    // so that no Undo makes a program run a second time for the occurrence it
    // ran for.  The caller keeps the record so after its other runs.
    int recordProgramRun(const std::string& command, bool* completed);
    // itemId below 1: the entry's own dates; 'p' or 's' item ids: that
    // planned slot or session.  Each text is read after its present date
    // (readItemDate); a slot (not a task's two dates) that both texts move by
    // one offset moves whole (OVWallClock::moveSlotBy).  A text that names no
    // date, a move of a date that the entry's repeat places before it
    // begins, or one that would put a slot's start after its end, is a user
    // error naming the field and why, and nothing changes.  Dates that stay
    // as they are touch nothing.
    int setTimeItem(const std::string& startText, const std::string& endText, int itemId);
    // The same with each date given as a date, an offset or a text (ItemDateMove).
    int setTimeItem(const ItemDateMove& startMove, const ItemDateMove& endMove, int itemId);
    // A task's own start-after and due put where the user moved them, each by its move; the
    // occurrence of its repeat's rules that the task is on moves along, each of its dates by the
    // same move (EntryRepeat::keepOccurrence), so that the next Complete and the calendars walk
    // on from it.  A date that excluded days stepped on, put back before the date its rule gave,
    // is its occurrence's date as put; where the occurrence would then start after its due, the
    // task's dates are kept as they are.
    void moveTaskDates(const OVDate& start, const OVDate& due, const ItemDateMove& startMove,
        const ItemDateMove& dueMove);
    // The new start and end that setTimeItem would store; the entry does not
    // change.  What setTimeItem refuses gives false and, in reason, why.
    bool readTimeItem(const std::string& startText, const std::string& endText, int itemId,
        OVDate& start, OVDate& end, std::string& reason) const;
    bool readTimeItem(const ItemDateMove& startMove, const ItemDateMove& endMove, int itemId,
        OVDate& start, OVDate& end, std::string& reason) const;
    // A date typed for a time item, read exactly (OVDate::readTyped) after
    // present, the item's date as a value: an offset alone ("+1 Day") moves
    // it as OVWallClock::moveSlotBy moves a lone date, a time alone keeps its
    // day, a date wins.  An empty text, or an offset with no present date,
    // leaves present.  A text that names no date gives false and, in reason,
    // why, the field named as name (refusalText).
    static bool readItemDate(const OVDate& present, const std::string& text,
        const std::string& name, OVDate& out, std::string& reason);
    // A percentage typed into the field named name, read as the Complete
    // field reads it: a number in the locale's form, a '%' after it allowed,
    // 0 to 100; blank is 0.  Any other text gives false and, in reason, why.
    static bool readTypedPercent(
        const std::string& text, const std::string& name, double& percent, std::string& reason);
    // A length of time typed into the field named name, read as the Duration
    // field reads it (OVDuration::isEnteredText); blank is none.  Any other
    // text gives false and, in reason, why.
    static bool readTypedDuration(const std::string& text, const std::string& name,
        OVDuration& duration, std::string& reason);
    int deleteTimeItem(int itemId);
    // Folds the children of a complete entry into it.  When a child may not
    // be folded, nothing of this entry changes.
    int compact(bool force);
    bool moveToRepeat(bool testOnly);
    int saveBaseline(bool withDate);
    // The entries that named the resource as their own take successorId;
    // spent time recorded for it keeps no person (-1).
    int clearResource(int resourceId, int successorId);
    int clearTimeType(int timeTypeId);
    bool usesResource(int resourceId) const;
    // outMessage (when given) gets " is used by the entry \"title\"".
    bool isTimeTypeUsed(int timeTypeId, std::string* outMessage) const;
    void clearSpentSessions();

    // Item-id kinds.
    static constexpr int ItemKindFactor = 100000;

private:
    // The baseline's inline tags; reading also takes the older member "bl".
    int serialiseBaseline(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags);
    // Records command as run; programRan: as recordProgramRun.
    int recordRun(const std::string& command, bool programRan, bool* completed);

    struct Impl;
    // The entry's record, with its aspects and the properties' record, in
    // the entry's own block: every entry holds one.
    OVInlineRecord<Impl, 488> impl;
};

} // namespace Omvari
