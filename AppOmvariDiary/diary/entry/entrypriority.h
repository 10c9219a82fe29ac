// EntryPriority: an entry's entered priority, the priority derived from it, and the plan's orders.
#pragma once

#include "AppOmvariDiary/diary/entry/aspectrecord.h"
#include "LibDatabase/db/object/ovdbobjectchild.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

class DiaryBase;
class DiaryEntry;
class OVDate;
template <class T> class OVCalcPair;

// The priority the user enters and the one the recalculation derives: a
// task inherits at least its parent's priority, pushes its own, raised by
// one millionth, onto the tasks it depends on, and is lifted by fixed steps
// when it is overdue, must start or has begun; a parent is lifted to its
// highest child.  Also the plan-wide display order, priority order (a small
// fraction that separates equal priorities) and highest entered priority of
// the entry's active subtree.
class EntryPriority : public OVDBObjectChild<DiaryEntry>
{
public:
    EntryPriority();
    EntryPriority(const EntryPriority& other);
    // Every member, notes included; the owner references stay.
    EntryPriority& operator=(const EntryPriority& other);
    ~EntryPriority() override;

    // "pr", always written.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    std::ostream& dump(std::ostream& os, int indent) const override;
    // The values to 0; the notes stay.
    void clear();

    double getOwnPriority() const;
    double getPriority() const;
    const std::string& getPriorityNotes() const;
    const OVCalcPair<double>& getPriorityPair() const;
    double getNonDueEntryPriority() const;
    double getMaxChildPriority() const;
    int getDisplayOrder() const;
    double getPriorityOrder() const;

    // A different value becomes the entered and derived priority; the
    // entry's structure is marked changed and the entry touched.
    void setPriority(double priority);

    // --- Derivation, entry by entry -------------------------------------------
    // Pass 1: the derived value becomes -1e-12.
    void resetCalculated();
    // The value the entry starts pass 4 with; notes updated to match.
    double getInheritedPriority(std::string& notes) const;
    // Pass 4 for this entry: its start value, pushed on depth first.
    int calculate(DiaryBase& plan);
    // Raises the derived priority to value when it exceeds it (plus the
    // priority order) and pushes the new value on to the children or the
    // prerequisites.  The derived priority.
    double applyPriority(double value, DiaryBase& plan, const std::string& notes, bool addOrder);
    // Pass 5: adds the priority order and the steps for overdue, must-start,
    // begun and started work; takes a higher child's value.
    int finishPriority();
    // Whether entry is overdue at now, by the due date the caller goes by (the
    // entered or the calculated one): that date has come, or the entry is an
    // appointment whose time has ended with no session running.  An
    // appointment under way is not overdue.  The overdue step, and with it the
    // red rows and the summary's count, and the "OVERDUE: " alert all ask here.
    static bool isOverdue(const DiaryEntry& entry, const OVDate& due, const OVDate& now);

    // --- The plan as a whole -----------------------------------------------------
    // Pass 4 for every entry of the plan at once, each settled once; use in
    // place of calculate on each entry.
    static int derivePlan(DiaryBase& plan);
    // Before the passes: highest active priorities, then the priority orders.
    static int updatePriorityOrder(DiaryBase& plan);
    // After the passes: display orders in the settings' sort order.
    static int updateDisplayOrder(DiaryBase& plan, int sortOrder);
    // The step between priority orders for a plan of objectCount objects.
    static double priorityStep(int objectCount);

    void clearDisplayOrder();
    int setDisplayOrder(int sortOrder, int first);
    void calcMaxChildPriority();
    double setPriorityOrder(double next, double step);

    // "Parent task " and the title in double quotes.
    static std::string parentNotes(const DiaryEntry& entry);
    // "Child task " and the title in double quotes.
    static std::string childNotes(const DiaryEntry& entry);
    // "Dependant task ", the title in double quotes, " ID " and the id.
    static std::string dependantNotes(const DiaryEntry& entry);

    static const char* const OwnNotes; // "Own task priority."
    static const char* const CompleteNotes; // "Task marked as complete."

    // Whether the aspect holds values of its own; without, it answers as a
    // cleared one and weighs nothing.
    bool hasRecord() const;
    // Drops a record whose stored values are those of a cleared aspect:
    // after a read into an aspect without one, nothing else has been set.
    void dropRecordIfCleared();

private:
    void setDerived(double value, const std::string& notes);

    struct Impl;
    // Whether a record holds in its stored values only those of a cleared aspect.
    static bool readsCleared(const Impl& m);
    AspectRecord<Impl> impl; // made when the aspect is first given a value
};

} // namespace Omvari
