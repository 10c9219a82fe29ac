// DiaryQuery: the plan's stored query, which adds project figures to the generic query's fields.
#pragma once

#include "LibDatabase/db/spec/ovquery.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class Diary;
class OVDuration;

// Answers a field only when the generic query does not know it: time spent,
// remaining, planned and free per entry and per resource, project start and
// end, leave days and a resource's name.  Durations are written in the unit
// of "TimeUnits", which carries over to the following fields of the same
// query, with "WorkHours" hours to a day.
class DiaryQuery : public OVQuery
{
public:
    DiaryQuery();
    DiaryQuery(const DiaryQuery& source);
    ~DiaryQuery() override;

    // Registered under "DiaryQuery".
    static int create(OVObject** out, const OVObject* source);

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Only the generic query's members, under "OVQuery": the unit and the
    // working hours come from each field anew.
    int serialise(
        std::istream* in, std::ostream* out, const std::string& prefix, int flags) override;
    void initClassId() override;

    int run(OVDatabase* database, const std::vector<OVDBObject*>& objects,
        const OVQueryCond& condition, std::string& out) override;
    int prepare(const OVQueryCond& condition) override;

    double getWorkHours() const;
    // 0 "DAYS", 1 "HOURS", 2 "MINUTES", 3 "SECONDS", 4 "HMS", 5 "HM".
    int getTimeUnits() const;

private:
    int entryValue(
        const std::string& name, const std::vector<OVDBObject*>& objects, std::string& out) const;
    int resourceValue(Diary& plan, const std::string& name, const std::vector<OVDBObject*>& objects,
        std::string& out) const;
    std::string formatDuration(const OVDuration& duration) const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
