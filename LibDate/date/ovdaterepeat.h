// OVDateRepeat: a stored repeat rule (every N days, or chosen days of the week, month or year).
#pragma once

#include "LibObject/object/ovobject.h"

#include <memory>
#include <vector>

namespace Omvari {

// Names of the four kinds of rule, for the editor's choice list.
extern const char* const REPEAT_DAYS;
extern const char* const REPEAT_WEEKDAY;
extern const char* const REPEAT_MONTHDAY;
extern const char* const REPEAT_YEARDAY;

// A value holder only: nothing computes dates from it.  The rule keeps no
// kind of its own; its kind is whichever member is in use, and the setters
// keep at most one in use (the day count not -1, or one list not empty).
class OVDateRepeat : public OVObject
{
public:
    OVDateRepeat();
    OVDateRepeat(const OVDateRepeat& other);
    OVDateRepeat& operator=(const OVDateRepeat& other);
    ~OVDateRepeat() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;
    static int create(OVObject** out, const OVObject* source);

    // Every n days; -1 leaves no kind in use.
    void setDays(int n);
    void setWeekDays(const std::vector<int>& days);
    void setMonthDays(const std::vector<int>& days);
    void setYearDays(const std::vector<int>& days);

    int getDays() const;
    const std::vector<int>& getWeekDays() const;
    const std::vector<int>& getMonthDays() const;
    const std::vector<int>& getYearDays() const;

private:
    // Clears every kind, leaving a rule with none in use.
    void clearKinds();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
