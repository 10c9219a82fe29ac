// DiaryQuery: registration, stored form, the qualifiers of a field and the project figures it
// computes.
#include "AppOmvariDiary/diary/plan/diaryquery.h"

#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/spec/ovquerycond.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibObject/object/ovobjectindex.h"

#include <QString>

#include <cfloat>
#include <cmath>
#include <iterator>

namespace Omvari {

namespace {

// Computes project and resource figures for a query field and writes them as text. run lets the
// generic query try first and, when that leaves the field open, chooses by name between entryValue
// and resourceValue, which pass durations through formatDuration. The unit and working hours that
// prepare stores in Impl decide how that text looks, so prepare has to see a condition before its
// durations are formatted. The registrar makes the class known to the object index by name when
// the program starts.
const OVObjectRegistrar registrar(DiaryClassName::DiaryQuery, &DiaryQuery::create);

constexpr double DefaultWorkHours = 8.0;
const char* const DefaultFormat = "%.1f";
// The order must match enum Unit, because prepare stores the index of the matching name as the
// unit.
const char* const UnitNames[] = { "DAYS", "HOURS", "MINUTES", "SECONDS", "HMS", "HM" };
enum Unit { Days = 0, Hours, Minutes, Seconds, HoursMinutesSeconds, HoursMinutes };

bool isOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}

// Gives null for a null pointer as well as for an object of another class, so callers need only
// one test.
const Resource* asResource(const OVDBObject* object)
{
    return dynamic_cast<const Resource*>(object);
}

} // namespace

struct DiaryQuery::Impl
{
    double m_workHours = DefaultWorkHours; // hours in one working day, for "DAYS"
    int m_timeUnits = Days; // unit of formatted durations
};

DiaryQuery::DiaryQuery()
    : impl(std::make_unique<Impl>())
{
    // Within a constructor this virtual call reaches DiaryQuery's own version, so a class derived
    // from this one has to identify itself in its own constructor.
    initClassId();
}

// Copies the Impl rather than sharing it, so that preparing one query never changes the unit or
// hours of the other.
DiaryQuery::DiaryQuery(const DiaryQuery& source)
    : OVQuery(source)
    , impl(std::make_unique<Impl>(*source.impl))
{
    initClassId();
}

DiaryQuery::~DiaryQuery() = default;

int DiaryQuery::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<DiaryQuery>(out, source, DiaryClassName::DiaryQuery);
}

void DiaryQuery::initClassId()
{
    identifyClass(DiaryClassName::DiaryQuery, &create);
}

std::ostream& DiaryQuery::dump(std::ostream& os, int indent) const
{
    OVDump d("DiaryQuery", os, indent);
    OV_DUMP(d, impl->m_workHours);
    OV_DUMP(d, impl->m_timeUnits);
    return d.base<OVQuery>(*this);
}

int DiaryQuery::serialise(std::istream* in, std::ostream* out, const std::string&, int flags)
{
    OV_CHECK(OVQuery::serialise(in, out, "OVQuery", flags));
    return OVErrC_ok;
}

double DiaryQuery::getWorkHours() const
{
    return impl->m_workHours;
}

int DiaryQuery::getTimeUnits() const
{
    return impl->m_timeUnits;
}

// A working day of zero or unreadable hours would divide by nothing: such a
// field counts the usual eight hours.
int DiaryQuery::prepare(const OVQueryCond& condition)
{
    OV_CHECK(OVQuery::prepare(condition));
    const double hours = textToDouble(condition.getMapValue(DiaryQueryValue::WorkHours), 0.0);
    // Hours are set anew for every condition, unlike the unit below: "7.5" gives 7.5, while "0" or
    // a negative number gives 8.
    impl->m_workHours = std::isfinite(hours) && hours > 0.0 ? hours : DefaultWorkHours;
    const std::string unit = condition.getMapValue(DiaryQueryValue::TimeUnits);
    // The unit is written only on a match, so an empty or unknown text leaves the previous one in
    // force. Case is ignored: "minutes" matches index 2, which is Minutes.
    for (int i = 0; i < static_cast<int>(std::size(UnitNames)); ++i) {
        if (!unit.empty()
            && QString::fromUtf8(unit.c_str()).compare(UnitNames[i], Qt::CaseInsensitive) == 0)
            impl->m_timeUnits = i;
    }
    return OVErrC_ok;
}

int DiaryQuery::run(OVDatabase* database, const std::vector<OVDBObject*>& objects,
    const OVQueryCond& condition, std::string& out)
{
    auto* plan = dynamic_cast<Diary*>(database);
    // Tested before the generic query runs, so a database that is not a Diary fails even for
    // fields the generic query could answer.
    if (!plan)
        return raiseInternalError(OVErrC_DynamicCast, OV_HERE, "%s", "Could not cast to a Diary.");
    const int status = OVQuery::run(database, objects, condition, out);
    if (isError(status))
        return OV_TRACE();
    // Of the statuses that are not errors, only OVErrC_okFailed leads on to the fields below; with
    // any other, the generic query's result stands.
    if (status != OVErrC_okFailed)
        return status;

    const std::string& name = condition.getField();
    using namespace DiaryQueryValue;
    if (!objects.empty() && objects.front()->getContainerTag() == "R" && name == "Resource") {
        if (const Resource* resource = asResource(objects.front())) {
            out = resource->getName();
            return OVErrC_ok;
        }
    }
    // These names need an entry as the first object, the next group a resource. A new figure must
    // be added to one of these lists as well as to the method that computes it, or it ends in the
    // error below.
    if (isOneOf(name,
            { ProjectSpent, ProjectRemaining, ProjectDuration, ProjectStart, ProjectEnd,
                ProjectSpentPerResource, ProjectPlannedPerResource, ProjectActivityPerResource })) {
        OV_CHECK(entryValue(name, objects, out));
        return OVErrC_ok;
    }
    if (isOneOf(name, { ResourceLeave, ResourceFreeTime, ResourcePlannedTime })) {
        OV_CHECK(resourceValue(*plan, name, objects, out));
        return OVErrC_ok;
    }
    return raiseUserError(OVErrC_MissingObjectType, OV_HERE, "Unknown value %s", name.c_str());
}

int DiaryQuery::entryValue(
    const std::string& name, const std::vector<OVDBObject*>& objects, std::string& out) const
{
    using namespace DiaryQueryValue;
    if (objects.empty())
        return raiseUserError(
            OVErrC_MissingObjectType, OV_HERE, "%s needs an Entry and a Resource", name.c_str());
    const auto* entry = dynamic_cast<const DiaryEntry*>(objects.front());
    // The number of objects selects the group of figures: a lone entry gives project figures, an
    // entry followed by a resource gives those per resource. Objects after the second are not
    // looked at.
    if (objects.size() == 1) {
        if (!entry)
            return raiseUserError(
                OVErrC_MissingObjectType, OV_HERE, "%s needs an Entry", name.c_str());
        // Only the time spent is limited to the query's date range; the other four figures are
        // read from the entry as they stand. The -1 takes the place of the resource id passed
        // further down.
        if (name == ProjectSpent)
            out = formatDuration(entry->sumTimeSpent(m_dateRange, -1));
        else if (name == ProjectRemaining)
            out = formatDuration(entry->getTime()->getTotalRemaining());
        else if (name == ProjectDuration)
            out = formatDuration(entry->getTime()->getTotalDuration());
        else if (name == ProjectStart)
            out = entry->getSpent()->getCalcDate().getStart().format("%E");
        else if (name == ProjectEnd)
            out = entry->getSpent()->getCalcDate().getEnd().format("%E");
        return OVErrC_ok;
    }
    const Resource* resource = asResource(objects[1]);
    if (!entry || !resource)
        return raiseUserError(
            OVErrC_MissingObjectType, OV_HERE, "%s needs an Entry and a Resource", name.c_str());
    const int id = resource->getId();
    if (name == ProjectSpentPerResource)
        out = formatDuration(entry->sumTimeSpent(m_dateRange, id));
    else if (name == ProjectPlannedPerResource)
        out = formatDuration(entry->getPlannedTime(m_dateRange, id));
    else if (name == ProjectActivityPerResource) {
        // Activity is spent plus planned time over the same range and for the same resource: 2
        // hours spent and 3 planned give 5 hours.
        OVDuration activity = entry->sumTimeSpent(m_dateRange, id);
        activity += entry->getPlannedTime(m_dateRange, id);
        out = formatDuration(activity);
    }
    return OVErrC_ok;
}

int DiaryQuery::resourceValue(Diary& plan, const std::string& name,
    const std::vector<OVDBObject*>& objects, std::string& out) const
{
    using namespace DiaryQueryValue;
    // An empty list and a first object of another class both end as null, and so in the same user
    // error.
    const Resource* resource = objects.empty() ? nullptr : asResource(objects.front());
    if (!resource)
        return raiseUserError(
            OVErrC_MissingObjectType, OV_HERE, "%s needs a Resource", name.c_str());
    const int id = resource->getId();
    if (name == ResourceLeave) {
        // A day of leave is turned into 24 hours, so 0.5 becomes 43200 seconds. The cast drops any
        // part of a second.
        const double seconds = plan.getLeaveDays(m_dateRange, id) * 86400.0;
        out = formatDuration(OVDuration(static_cast<int>(seconds)));
    } else if (name == ResourceFreeTime) {
        out = formatDuration(plan.getFreeTime(m_dateRange, id));
    } else if (name == ResourcePlannedTime) {
        out = formatDuration(plan.getPlannedTime(m_dateRange, id));
    }
    return OVErrC_ok;
}

// A "Format" that is not one conversion of a real number prints as "%.1f".
std::string DiaryQuery::formatDuration(const OVDuration& duration) const
{
    const std::string format = isRealNumberFormat(m_format) ? m_format : DefaultFormat;
    const double seconds = duration.getTotalSeconds();
    // No time prints as an empty text, not as "0.0", whatever the unit.
    if (seconds <= 0)
        return std::string();
    // Only the plain number units use the format; "HMS" and "HM" leave the layout to OVDuration.
    switch (impl->m_timeUnits) {
    case Hours:
        return doubleToText(seconds / 3600.0, format, DBL_MAX);
    case Minutes:
        return doubleToText(seconds / 60.0, format, DBL_MAX);
    case Seconds:
        return doubleToText(seconds, format, DBL_MAX);
    case HoursMinutesSeconds:
        return duration.toText(true);
    case HoursMinutes:
        return duration.toText(false);
    default:
        // Days is handled here, as working days and not calendar days: 12 hours are 0.5 calendar
        // days, and 0.5 * 24 / 8 gives 1.5 working days. prepare keeps the divisor above zero.
        return doubleToText(duration.toDays() * 24.0 / impl->m_workHours, format, DBL_MAX);
    }
}

} // namespace Omvari
