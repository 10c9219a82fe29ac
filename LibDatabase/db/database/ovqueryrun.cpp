// OVQuery's run: nested binding of objects by container tag, cell values, date range and format.
#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibDatabase/db/object/ovdbscripthost.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/db/spec/ovquery.h"
#include "LibDatabase/db/spec/ovquerycond.h"
#include "LibDatabase/db/spec/ovqueryfield.h"
#include "LibDatabase/db/spec/ovqueryid.h"
#include "LibDatabase/db/spec/ovqueryresult.h"
#include "LibDate/date/ovdateparser.h"

#include <algorithm>

namespace Omvari {

namespace {
// Runs a query as a nested loop over the database's objects, then fills a table from the rows
// found. fillResult drives it: collectRows walks the conditions in order and calls bindEach when a
// condition names a container tag with no object yet; the two recurse until the last condition has
// matched and the bound objects' ids become a row. fillCells then turns those ids back into
// objects and evaluates the fields. Conditions and fields both get their value from run, which
// first has prepare overwrite the date range and format members, so these hold for the latest
// evaluation only.
const OVColour white(100.0, 100.0, 100.0, 100.0);

// The first bound object whose container tag is tag; null when none.
OVDBObject* boundWithTag(const std::vector<OVDBObject*>& bound, const std::string& tag)
{
    // The lambda dereferences each entry, so the vector must hold no null; bindEach and fillCells
    // filter nulls out before pushing.
    const auto it = std::find_if(bound.begin(), bound.end(),
        [&tag](const OVDBObject* object) { return object->getContainerTag() == tag; });
    return it == bound.end() ? nullptr : *it;
}
} // namespace

int OVQuery::fillResult(OVDatabase* database, OVQueryResult& result)
{
    result.clearRows();
    for (int i = 0; i < getFieldCount(); ++i)
        OV_CHECK(result.addField(*getField(i)));
    std::vector<OVDBObject*> bound;
    OV_CHECK(collectRows(database, result, 0, bound));
    OV_CHECK(fillCells(database, result));
    OV_CHECK(result.finishTable());
    return OVErrC_ok;
}

// Evaluates condition index with the objects bound so far and goes deeper only on a match, so a
// failed condition cuts off the loops below it. A tag bound for an earlier condition keeps its
// object, so later conditions on that tag test the same one.
int OVQuery::collectRows(
    OVDatabase* database, OVQueryResult& result, int index, std::vector<OVDBObject*>& bound)
{
    if (index == getConditionCount()) {
        auto* ids = new OVQueryId();
        // Ids go in binding order. A query without conditions gets here at once and yields one row
        // with no ids.
        for (const OVDBObject* object : bound)
            ids->addId(object->getId());
        result.addRow(ids);
        return OVErrC_ok;
    }
    const OVQueryCond& condition = *getCondition(index);
    std::vector<OVDBObject*> objects;
    for (int t = 0; t < condition.getObjectCount(); ++t) {
        const std::string tag = condition.getObject(t);
        OVDBObject* object = boundWithTag(bound, tag);
        // The first unbound tag ends this call: bindEach calls back with the same index and one
        // more tag bound. If A and B are both unbound, with 3 live A objects and 4 live B objects,
        // the condition is evaluated 12 times.
        if (!object)
            return bindEach(database, result, index, bound, tag);
        objects.push_back(object);
    }
    std::string value;
    OV_CHECK(run(database, objects, condition, value));
    if (condition.matches(value, database ? database->getScriptHost() : nullptr))
        OV_CHECK(collectRows(database, result, index + 1, bound));
    return OVErrC_ok;
}

// One loop level: every live object of the tag in turn (the database's own
// record for "DB") is bound while the same condition is tried again.
int OVQuery::bindEach(OVDatabase* database, OVQueryResult& result, int index,
    std::vector<OVDBObject*>& bound, const std::string& tag)
{
    if (!database)
        return OVErrC_ok;
    const bool ownRecord = tag == OVDBConst::DatabaseContainer;
    const int count = ownRecord ? 1 : database->getObjectCount();
    for (int position = 0; position < count; ++position) {
        OVDBObject* object = database->getObjectAt(position);
        if (!object || object->getState() == 'D' || object->getContainerTag() != tag)
            continue;
        bound.push_back(object);
        const int status = collectRows(database, result, index, bound);
        // Popped before the status is looked at, so the vector shared by the whole recursion is
        // restored on failure too.
        bound.pop_back();
        if (isError(status))
            return OV_TRACE();
    }
    return OVErrC_ok;
}

int OVQuery::fillCells(OVDatabase* database, OVQueryResult& result)
{
    for (int row = 0; row < result.getRowCount(); ++row) {
        const OVQueryId& ids = *result.getRowIds(row);
        std::vector<OVDBObject*> rowObjects;
        for (int i = 0; i < ids.getCount(); ++i) {
            OVDBObject* object = database ? database->getObject(ids.getId(i)) : nullptr;
            // An id that finds no object is dropped, so a field naming its tag ends in the error
            // below, not in an empty cell.
            if (object)
                rowObjects.push_back(object);
        }
        for (int column = 0; column < result.getFieldCount(); ++column) {
            const OVQueryField& field = *result.getField(column);
            std::vector<OVDBObject*> objects;
            for (int t = 0; t < field.getObjectCount(); ++t) {
                OVDBObject* object = boundWithTag(rowObjects, field.getObject(t));
                if (!object)
                    return raiseUserError(OVErrC_MissingObjectType, OV_HERE,
                        "Object type %s used in %s field is missing from the query.",
                        field.getObject(t).c_str(), field.getTitle().c_str());
                objects.push_back(object);
            }
            std::string value;
            OV_CHECK(run(database, objects, field, value));
            result.setCell(OVTableEntry(value, -1, white), column, row);
        }
    }
    return OVErrC_ok;
}

// Reads the value from the first of objects only. Without an object, or without a variable of that
// name, out stays untouched and OVErrC_okFailed is returned; only the spec name raises errors.
int OVQuery::run(OVDatabase* database, const std::vector<OVDBObject*>& objects,
    const OVQueryCond& condition, std::string& out)
{
    OV_CHECK(prepare(condition));
    const std::string& name = condition.getField();
    // Tested ahead of the general check for no objects, because here that case is reported to the
    // user.
    if (name == OVDBConst::QueryObjectSpec) {
        if (objects.empty())
            return raiseUserError(
                OVErrC_MissingObjectType, OV_HERE, "%s", "Spec conditions need an Entry");
        const OVObjectSpec* spec
            = database ? database->getObjectSpec(objects.front()->getSpecId()) : nullptr;
        // An object without its spec is a damaged or foreign plan, not a
        // fault of the program: the user is told, the program goes on.
        if (!spec)
            return raiseUserError(OVErrC_ObjectIdNotFound, OV_HERE,
                "Could not find object spec for object %d", objects.front()->getId());
        out = spec->getName();
        return OVErrC_ok;
    }
    if (objects.empty())
        return OVErrC_okFailed;
    const OVDBObject& object = *objects.front();
    if (name == OVDBConst::QueryId) {
        out = std::to_string(object.getId());
        return OVErrC_ok;
    }
    if (name == "*") {
        // Appends, so out must come in empty. The last value gets a space too: values 3 and 5 give
        // "3 5 ".
        for (int i = 0; i < object.getVariableCount(false); ++i)
            out += object.getVariableValue(i) + ' ';
        return OVErrC_ok;
    }
    const int index = object.findVariableIndex(name);
    if (index < 0)
        return OVErrC_okFailed;
    out = object.getVariableValue(index);
    return OVErrC_ok;
}

int OVQuery::prepare(const OVQueryCond& condition)
{
    const std::string start = condition.getMapValue(OVDBConst::PromptStart);
    const std::string end = condition.getMapValue(OVDBConst::PromptEnd);
    if (!start.empty() && !end.empty()) {
        // A date column's slot is kept in its qualifiers in the stored form,
        // which leaves out only the machine's zone.
        m_dateRange = OVDateSlot(parseDate(start, nullptr, nullptr, OVZoneLocal),
            parseDate(end, nullptr, nullptr, OVZoneLocal), true);
    } else {
        // Also taken when only one of the two dates is given; assigning here keeps an earlier
        // condition's range from lasting into this one.
        m_dateRange = OVDateSlot(2);
    }
    m_format = condition.getMapValue(OVDBConst::PromptFormat);
    return OVErrC_ok;
}

} // namespace Omvari
