// EntryDepend: the entries an entry waits for, and their expansion over the plan.
#pragma once

#include "AppOmvariDiary/diary/entry/aspectrecord.h"
#include "LibDatabase/db/object/ovdbobjectchild.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Omvari {

// Registered by this library: a circle among the dependencies of entries.
extern int OVErrC_CircularDependancy;

class DiaryBase;
class DiaryEntry;

// Sorted id lists without repeats, as the expansion keeps them.
// Puts id at its place unless it is there already.
void insertSorted(std::vector<int>& list, int id);
// Puts every id of the sorted list from into the sorted list into.
void mergeSorted(std::vector<int>& into, const std::vector<int>& from);
// Sorts ascending and drops repeats.
void sortUnique(std::vector<int>& list);

// The entered dependencies of an entry (by id and by title, with the two
// prevent flags) and what the plan's expansion makes of them.  A dependency
// on a group stands for every leaf below it; a group's dependencies hold for
// everything below it; and dependencies are followed transitively, so each
// leaf ends with the open entries it waits for (full depend) and the open
// leaves waiting for it (depend on this).  Circles are cut where they are
// found and reported to the plan's checker.
//
// The calculated lists are never stored; the next expansion rebuilds them.
class EntryDepend : public OVDBObjectChild<DiaryEntry>
{
public:
    EntryDepend();
    EntryDepend(const EntryDepend& other);
    // Copies every member; the owner references stay.
    EntryDepend& operator=(const EntryDepend& other);
    ~EntryDepend() override;

    // "dp" per id, "dt" per title, "dpo" and "dpd" only when set.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    std::ostream& dump(std::ostream& os, int indent) const override;

    void clear();
    // Moves in the lists of the same entry in a recalculated copy of the
    // plan, which is spent afterwards.
    void takeCalculated(EntryDepend& other);
    // Asks the processor to start loading what takeCalculated reads here.
    void prefetchCalculated() const;

    // --- Entered dependencies (each change touches the entry and marks the
    // plan's structure changed) ----------------------------------------------
    void addDepend(int id);
    void addDependTitle(const std::string& title);
    void removeDependId(int id);
    void removeDependTitle(const std::string& title);
    // Follows a changed object id; no touch.
    void changeId(int oldId, int newId);
    void setPreventDepend(bool prevent);
    void setPreventOthers(bool prevent);
    bool getPreventDepend() const;
    bool getPreventOthers() const;
    int getDependIdCount() const;
    // -1 for an index out of range.
    int getDependId(int index) const;
    int getDependTitleCount() const;
    // Empty for an index out of range.
    std::string getDependTitle(int index) const;

    // --- Expansion results --------------------------------------------------
    const std::vector<int>& getFullDepend() const;
    const std::vector<int>& getDependOnThis() const;
    const std::vector<int>& getBaseDepend() const;
    const std::vector<int>& getBaseBlock() const;
    // Titles of the existing entries of the direct dependencies (of the
    // entered ids before any expansion).
    std::vector<std::string> getBaseDependTitles(const DiaryBase& plan) const;
    std::vector<std::string> getBaseBlockTitles(const DiaryBase& plan) const;
    int getActiveDepends() const;
    void setActiveDepends(int active);
    // The next expansion explains itself into the debug info.
    void setDoDebug();
    const std::string& getDebugInfo() const;
    void clearExpansion();

    // --- The expansion steps, in the order the plan runs them ---------------
    int expandBase(DiaryBase& plan, DiaryEntry& entry);
    int collectLeaves(DiaryBase& plan, DiaryEntry& entry);
    int expandInherited(const std::vector<int>& parentList, DiaryEntry& entry, DiaryBase& plan);
    // path: the ids from the top-level entry down to entry.
    int expandFull(DiaryEntry& entry, DiaryBase& plan, std::vector<int>& path);
    int finishExpansion(DiaryEntry& entry, DiaryBase& plan);

    // The nearest other entry titled exactly title, or -1; entry itself, its
    // ancestors and its descendants are never candidates.
    static int resolveTitle(
        const std::string& title, const DiaryBase& plan, const DiaryEntry& entry);
    // The ids entry may not be given as dependencies: its descendants,
    // itself, its ancestors and every entry depending on it already.
    static void collectCircularIds(const DiaryBase& plan, const DiaryEntry& entry,
        std::vector<int>& out, bool descendantsOnly);

    // The whole expansion over the plan, with one look-up of the entries for
    // all steps; Diary::expandDependencies runs it.
    static int expandPlan(DiaryBase& plan);

    // Whether the aspect holds values of its own; without, it answers as a
    // cleared one and weighs nothing.
    bool hasRecord() const;
    // Drops a record whose stored values are those of a cleared aspect:
    // after a read into an aspect without one, nothing else has been set.
    void dropRecordIfCleared();

private:
    struct Expansion;
    int expandBaseIn(Expansion& x, DiaryEntry& entry);
    int collectLeavesIn(Expansion& x, DiaryEntry& entry);
    int expandInheritedIn(const std::vector<int>& parentList, DiaryEntry& entry, Expansion& x);
    int expandFullIn(DiaryEntry& entry, Expansion& x, std::vector<int>& path);
    int finishExpansionIn(DiaryEntry& entry, Expansion& x);
    static void addDependant(
        const Expansion& x, const DiaryEntry& leaf, const std::vector<int>& prerequisites);
    static void collectDependants(Expansion& x);

    void touchStructure();
    void explain(const Expansion& x, const std::string& heading, const std::vector<int>& list);
    static void addCircular(const Expansion& x, DiaryEntry& entry, const std::string& shortMessage);

    struct Impl;
    // Whether a record holds in its stored values only those of a cleared aspect.
    static bool readsCleared(const Impl& m);
    AspectRecord<Impl> impl; // made when the aspect is first given a value
};

} // namespace Omvari
