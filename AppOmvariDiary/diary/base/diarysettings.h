// DiarySettings: the settings that belong to one plan rather than to the user.
#pragma once

#include "LibDatabase/db/object/ovdbobjectchild.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

class DiaryBase;
class OVDate;

// Stored at the head of the plan's own block, without a member tag of its
// own: "LA", "WH", "S", "DS", "SU", each always written; a tag absent on
// reading leaves its member as it was.  The reminder time comes from the
// user's parameters and is never stored with the plan.
class DiarySettings : public OVDBObjectChild<DiaryBase>
{
public:
    DiarySettings();
    DiarySettings(const DiarySettings& other);
    // Every member; the owner references stay.
    DiarySettings& operator=(const DiarySettings& other);
    ~DiarySettings() override;

    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    std::ostream& dump(std::ostream& os, int indent) const override;

    // Back to "1 year", 24 hours, sort orders 0 and 2, reminder 15, not set up.
    void setDefaults();
    // The date of "now +" and the look-ahead ("now +1 Year" when it is empty).
    void getLookaheadDate(OVDate& out) const;
    // The recalculation step's first call: the look-ahead becomes "9 months "
    // and the reminder time follows the parameter "ReminderTime" (0 when it
    // is empty or no number).
    int refresh();

    const std::string& getLookahead() const;
    double getWorkHours() const;
    int getSortOrder() const;
    int getDaySortOrder() const;
    int getReminderTime() const;
    bool isSetUp() const;

    // Each stores only a different value and then touches the plan.
    void setSortOrder(int order);
    void setDaySortOrder(int order);
    void setSetUp(bool setUp);
    // A duration text of the date-expression language, read after "now +".
    void setLookahead(const std::string& lookahead);
    // Also makes it the locale's hours per working day.
    void setWorkHours(double hours);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
