// DiaryFunctions: what the planner asks the application kind instead of testing the kind itself.
#pragma once

#include <string>

namespace Omvari {

class Diary;
class OVDBObject;
class OVFormItemQt;
class OVFormQt;
class Resource;
class Timesheet;
template <class T> class OVPtrArray;

// The defaults describe the plain kind: no baseline commands or fields, no
// timesheet submission, one resource.  A kind that offers more derives and
// overrides.  The application owns the object; it is used on the GUI thread.
class DiaryFunctions
{
public:
    DiaryFunctions() = default;
    DiaryFunctions(const DiaryFunctions&) = delete;
    DiaryFunctions& operator=(const DiaryFunctions&) = delete;
    virtual ~DiaryFunctions();

    // The action name of the baseline command without or with the dates;
    // empty: the kind has none.
    virtual std::string getBaselineAction(bool withDate);
    // Adds the kind's own fields of entry to the form's items; by default
    // nothing.
    virtual int addEntryFields(OVFormQt* form, OVDBObject* entry, OVPtrArray<OVFormItemQt>& items);
    // Writes the timesheet (the class comes with the timesheets) into the
    // plan; by default a user error
    // "Timesheets not available." and nothing written.
    virtual int saveTimesheet(Timesheet* timesheet, Diary& plan);
    // Appends the resources the kind lets the user manage: by default the
    // plan's first, when it has one.
    virtual void getResources(Diary& plan, OVPtrArray<Resource>& out);
    // Called with a plan that has not been greeted yet (its settings not set
    // up), before its first recalculation: the kind may bring content it
    // ships up to date.  By default nothing.
    virtual int prepareNewPlan(Diary& plan);
};

} // namespace Omvari
