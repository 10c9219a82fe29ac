// Timesheet: one user's time spent on entries over a few days, for editing and saving back.
#pragma once

#include "LibObject/object/ovobject.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

class DiaryBase;
class OVDate;
class OVDateSlot;
class OVDuration;
class TimesheetRow;

// A working object of the timesheet window: never stored, not in the class
// registry.  It holds entry ids, not entries, and reads the plan only in
// load and save.  Edits live in the rows until save or clearChanges.
class Timesheet : public OVObject
{
public:
    // The current week, no user, no rows.
    Timesheet();
    Timesheet(const Timesheet&) = delete;
    Timesheet& operator=(const Timesheet&) = delete;
    ~Timesheet() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    void initClassId() override;

    // No user, no days, no rows; resetBase also forgets the base's read entries.
    void clear(bool resetBase);
    // The rows go; days and availability stay until the next load.
    void setUser(int resourceId);
    int getUser() const;
    // The week holding now, from the locale's first weekday.
    int setThisWeek();
    // count days from start's calendar date on the locale's clock, each from
    // its first instant to the last second before the next day's (daySlotOn).
    int setPeriod(const OVDate& start, int count);
    const OVDate& getStartDate() const;
    int getDayCount() const;
    // Null outside the days.
    const OVDateSlot* getDay(int index) const;
    // Zero outside the days.
    OVDuration getAvailable(int index) const;
    int getRowCount() const;
    // Null outside the rows.
    TimesheetRow* getRow(int index) const;

    // The user's availability per day and one row per entry that has the
    // user's time in the period or is the user's open work near it; rows
    // sorted by title.
    int load(DiaryBase& plan);
    bool isChanged() const;
    int clearChanges();
    // Each changed cell replaces the user's sessions of that day on that
    // entry: all removals first, then the new values from midnight.  Opens
    // no transaction: the plan records the change in place, as no undo step.
    // A row whose entry the plan no longer holds as it was read (gone,
    // deleted, or its id given to another entry by an Undo or a reload) is
    // recorded nowhere, and named in getUnrecorded.  A write the disk
    // refuses leaves the hours in the plan as its refused step, named
    // submitCaption, recorded once the disk has room.
    int save(DiaryBase& plan);
    static const char* const submitCaption;
    // The changes the last save could not record, by entry, day and hours;
    // empty when it recorded every one.
    const std::string& getUnrecorded() const;

private:
    // Every edited day is what the plan holds now.
    void takeSubmitted();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
