// EntryProperties: what describes an entry: title, details, source, times, resource, time type,
// flags and alerts.
#pragma once

#include "LibCore/base/ovinlinerecord.h"
#include "LibDatabase/db/object/ovdbobjectchild.h"
#include "LibObject/container/ovcalcpair.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

class DiaryEntry;
class OVDate;
class OVNotifyItem;
class OVNotifyList;

// Stored inside the entry's block under "t", "e", "c", "m", "sr", "re", "tt",
// "bm", "ps", "rz" (composed with the entry's prefix).  Only the entered
// halves of the resource and time-type pairs are stored; the calculated
// halves and the alerts are rebuilt by the next recalculation.
//
// Resource and time-type ids: a positive id names a Resource or TimeType of
// the plan; DiaryId::Parent (-2) takes the parent's calculated value,
// Unassigned (-3), None (-1); Blocking (-4) and Free (-5) are time types only
// appointments carry.
class EntryProperties : public OVDBObjectChild<DiaryEntry>
{
public:
    EntryProperties();
    EntryProperties(const EntryProperties& other);
    // Every member, both halves and notes of both pairs, the alerts included;
    // the owner references stay.
    EntryProperties& operator=(const EntryProperties& other);
    ~EntryProperties() override;

    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    std::ostream& dump(std::ostream& os, int indent) const override;

    // Empty texts, source "Jnl", both times now, ids -2, no alerts, flags false.
    void clear();

    const std::string& getTitle() const;
    const std::string& getDetails() const;
    const std::string& getSource() const;
    const OVDate& getCreation() const;
    const OVDate& getModification() const;
    // Calculated ids.
    int getResource() const;
    int getTimeType() const;
    // Entered ids.
    int getOwnResource() const;
    int getOwnTimeType() const;
    bool isBookmark() const;
    bool isPreserve() const;
    bool isReport() const;
    int getAlertState() const;
    // Adds a copy of every alert, in order, to the list.
    void getNotifyItems(OVNotifyList& list) const;

    // Setters store only a different value and then touch the entry.
    void setTitle(const std::string& title);
    void setDetails(const std::string& details);
    void setBookmark(bool bookmark);
    void setPreserve(bool preserve);
    void setReport(bool report);
    // The calculated half follows at once (the parent's calculated resource
    // for -2 under a parent entry); requests a recalculation.
    void setResource(int resourceId);
    // The calculated half waits for the next recalculation, which is requested.
    void setTimeType(int timeTypeId);
    // An infinite date stands for now; alsoCreation sets the creation date too.
    void setModification(bool alsoCreation, const OVDate& date);
    // Every one of the four ids equal to oldId becomes newId; no touch.
    void changeId(int oldId, int newId);

    // After a change of entry type: an appointment's entered time type -3..-1
    // becomes -4, any other type's -4 or -5 becomes -2.  No touch.
    void adjustTimeType();
    // The calculated resource from the parent's calculated one; no touch.
    int calcResource(int parentResource);
    // adjustTimeType (touching when it changes the entered value), then the
    // calculated time type from the parent's calculated one.
    int calcTimeType(int parentTimeType);

    // Pass 5, after the children and the entry's plan and priority steps:
    // the warnings that hold now as notification items, and the alert level
    // (raised to the children's).
    int calculateAlerts();
    // The alerts of the last recalculation, filled by the entry's alert pass.
    void clearNotifyItems();
    void addNotifyItem(const OVNotifyItem& item);
    int getNotifyItemCount() const;
    // The caller keeps 0 <= index < getNotifyItemCount().
    const OVNotifyItem& getNotifyItem(int index) const;
    void setAlertState(int state);

private:
    // The fix-up of adjustTimeType; true when the entered value changed.
    bool fixTimeTypeForEntryType();

    struct Impl;
    // Always held: kept in the aspect itself, and so in its entry's block.
    OVInlineRecord<Impl, 192> impl;
};

} // namespace Omvari
