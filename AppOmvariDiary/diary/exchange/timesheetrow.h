// TimesheetRow: one entry's time per day in a timesheet, as loaded and as edited.
#pragma once

#include "LibObject/object/ovobject.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

class OVDuration;

// Both lists hold one duration per day of the sheet when the row was made;
// a cell counts as changed while its loaded and edited values differ.
class TimesheetRow : public OVObject
{
public:
    TimesheetRow(int entryId, int dayCount);
    TimesheetRow(const TimesheetRow&) = delete;
    TimesheetRow& operator=(const TimesheetRow&) = delete;
    ~TimesheetRow() override;

    // The title is not dumped.
    std::ostream& dump(std::ostream& os, int indent) const override;
    // Not in the class registry.
    void initClassId() override;

    int getId() const;
    const std::string& getTitle() const;
    void setTitle(const std::string& title);
    int getDayCount() const;
    // Zero outside the days.
    OVDuration getValue(int day) const;
    OVDuration getUpdated(int day) const;
    // The loaded value: both lists.  Nothing outside the days.
    void setLoaded(int day, const OVDuration& value);
    // The user's edit; nothing outside the days or on a read-only row.
    void setUpdated(int day, const OVDuration& value);
    bool isChanged(int day) const;
    bool isChanged() const;
    // Edits dropped: every day's edited value is its loaded value again.
    void clearChanges();

    // A row of an entry with children shows their time as well; saving it
    // would record that time again as the parent's own, so it is not edited.
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
