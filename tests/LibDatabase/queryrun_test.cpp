// Query runs over a small database: nested row order, deleted objects, values, columns, CSV.
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/spec/ovquery.h"
#include "LibDatabase/db/spec/ovquerycond.h"
#include "LibDatabase/db/spec/ovqueryfield.h"
#include "LibDatabase/db/spec/ovqueryid.h"
#include "LibDatabase/db/spec/ovqueryresult.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "tests/LibDatabase/dbtestsupport.h"
#include "tests/LibDatabase/queryfixture.h"
#include "tests/LibDate/zonescope.h"
#include "tests/common/testfiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Omvari;
using OvDbTest::catchRaised;

namespace {

// Gives the date range in force as the value of the name "Range".
class RangeQuery : public OVQuery
{
public:
    // The base class answers first. Only its OVErrC_okFailed, together with the field name
    // "Range", leads on to the text made here; any other status goes back unchanged. m_dateRange
    // is read at the moment of the call, so each cell shows the range that was in force while it
    // was evaluated.
    int run(OVDatabase* database, const std::vector<OVDBObject*>& objects,
        const OVQueryCond& condition, std::string& out) override
    {
        const int status = OVQuery::run(database, objects, condition, out);
        if (status != OVErrC_okFailed || condition.getField() != "Range")
            return status;
        out = instants ? std::to_string(m_dateRange.getStart().toTimeT()) + "-"
                + std::to_string(m_dateRange.getEnd().toTimeT())
                       : formatDate(m_dateRange.getStart(), "%d/%m") + "-"
                + formatDate(m_dateRange.getEnd(), "%d/%m");
        return OVErrC_ok;
    }
    bool instants = false; // the range as seconds since 1970, not as days
};

class QueryRun : public ::testing::Test
{
protected:
    // Both tags repeat the n values 1 and 2, so a test can tell which tag a pair condition read.
    // Only the A objects get the Task spec, which leaves the B objects for the test of a missing
    // spec.
    void SetUp() override
    {
        m_task = db.addSpec("Task");
        a1 = db.add("A", { { "name", "a1" }, { "n", "1" } }, m_task->getId());
        a2 = db.add("A", { { "name", "a2" }, { "n", "2" } }, m_task->getId());
        gone = db.add("A", { { "name", "gone" }, { "n", "3" } }, m_task->getId());
        // With n=3 and its own name this object would match several conditions below, such as n
        // greater than 0. State 'D' is what keeps it out of the expected rows.
        gone->setState('D');
        b1 = db.add("B", { { "name", "b1" }, { "n", "1" } });
        b2 = db.add("B", { { "name", "b2" }, { "n", "2" } });
        // With row headers on, the first field turns into the header and a query without fields
        // fails with OVErrC_ArrayEmpty. Tests that run conditions alone therefore need them off.
        result.setUseRowHeaders(false);
    }

    // Each row's ids joined by "," and rows by " ".
    std::string rows() const
    {
        std::string text;
        for (int r = 0; r < result.getRowCount(); ++r) {
            // The loop must stay below getRowCount(), because getRowIds() gives null where no row
            // was selected, as row 0 of an empty selection shows.
            const OVQueryId& ids = *result.getRowIds(r);
            text += r > 0 ? " " : "";
            for (int i = 0; i < ids.getCount(); ++i)
                text += (i > 0 ? "," : "") + std::to_string(ids.getId(i));
        }
        return text;
    }

    // Gives one row in the form rows() uses, so objects with ids 4 and 7 become "4,7". Callers put
    // the " " between rows themselves.
    std::string ids(std::initializer_list<const OVDBObject*> objects) const
    {
        std::string text;
        for (const OVDBObject* object : objects)
            text += (text.empty() ? "" : ",") + std::to_string(object->getId());
        return text;
    }

    // A parse failure is recorded but does not stop the helper, so the returned status is that of
    // fillResult() alone. The rows go into the shared result and replace those of an earlier call
    // in the same test.
    int runText(OVQuery& query, const std::string& text)
    {
        query.setText(text);
        EXPECT_EQ(query.parse(false), OVErrC_ok);
        return query.fillResult(&db, result);
    }

    OvQueryTest::TestDatabase db;
    OVObjectSpec* m_task = nullptr;
    OVDBObject *a1 = nullptr, *a2 = nullptr, *gone = nullptr, *b1 = nullptr, *b2 = nullptr;
    OVQueryResult result;
};

TEST_F(QueryRun, RowsNestInTheOrderTagsAreFirstNamed)
{
    OVQuery query;
    ASSERT_EQ(runText(query,
                  "Condition: From=A, Value=n, GreaterThan=0;\n"
                  "Condition: From=B, Value=n, GreaterThan=0;"),
        OVErrC_ok);
    // A is named first and forms the outer loop, while B changes fastest: a1 with b1 and b2, then
    // a2 with b1 and b2. The deleted object is absent although its n of 3 passes the condition.
    EXPECT_EQ(rows(),
        ids({ a1, b1 }) + " " + ids({ a1, b2 }) + " " + ids({ a2, b1 }) + " " + ids({ a2, b2 }));

    // A pair condition over both tags, and a second test of an already bound tag.
    ASSERT_EQ(runText(query,
                  "Condition: From=B+A, Value=n, Equal=2;\n"
                  "Condition: From=A, Spec=Task;"),
        OVErrC_ok);
    // "B+A" names B first, so B's id leads each row and n is taken from B, which leaves b2 alone.
    // The Spec condition then tests the bound A, passes both a1 and a2, and adds no further id to
    // the rows.
    EXPECT_EQ(rows(), ids({ b2, a1 }) + " " + ids({ b2, a2 }));
}

TEST_F(QueryRun, ValueNamesAndDeletedObjects)
{
    struct Case
    {
        std::string condition;
        std::string expected;
    };
    // A missing value counts as 0 in a number test, so Equal=0 keeps both live A objects, while
    // the text test for "x" keeps none. ID=-1 accepts any id. The tag DB stands for the database
    // itself, whose id is 0, hence the row "0".
    const std::vector<Case> cases = {
        { "From=A, Value=ID, Equal=" + std::to_string(a2->getId()), ids({ a2 }) },
        { "From=A, ID=-1", ids({ a1 }) + " " + ids({ a2 }) },
        { "From=A, Value=*, Regex=.*a2.*", ids({ a2 }) },
        { "From=A, Value=missing, Text=x", "" },
        { "From=A, Value=missing, Equal=0", ids({ a1 }) + " " + ids({ a2 }) },
        { "From=A, Value=name, Text=gone", "" },
        { "From=DB, Value=ID, Equal=0", "0" },
        { "From=DB, Value=ID, Equal=1", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        OVQuery query;
        ASSERT_EQ(runText(query, "Condition: " + c.condition + ";"), OVErrC_ok);
        EXPECT_EQ(rows(), c.expected);
    }
}

TEST_F(QueryRun, MissingSpecsAndTagsAreUserErrors)
{
    struct Case
    {
        const char* text;
        int code;
        std::string details;
    };
    // The first case stops at b1, the first B reached, so the message carries its id. The second
    // has a field but no condition that binds A, so there is no object to take the value from.
    const std::vector<Case> cases = {
        { "Condition: From=B, Spec=Task;", OVErrC_ObjectIdNotFound,
            "Could not find object spec for object " + std::to_string(b1->getId()) },
        { "Field: Title=Kind, From=A, Value=ObjectSpec;", OVErrC_MissingObjectType,
            "Object type A used in Kind field is missing from the query." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        OVQuery query;
        int status = 0;
        // The status is captured by reference because the outcome arrives in two ways:
        // fillResult() returns a severity, and the raised error holds the code and the details.
        const auto raised = catchRaised([&] { status = runText(query, c.text); });
        EXPECT_EQ(severityOf(status), 1);
        EXPECT_EQ(raised.code, c.code);
        EXPECT_EQ(raised.details, c.details);
    }

    // A condition without object kinds is tested on no object at all.
    OVQuery noKinds;
    noKinds.addCondition(new OVQueryCond("", "ObjectSpec", ""));
    int status = 0;
    const auto raised = catchRaised([&] { status = noKinds.fillResult(&db, result); });
    EXPECT_EQ(raised.code, OVErrC_MissingObjectType);
    EXPECT_EQ(raised.details, "Spec conditions need an Entry");

    // Without conditions there is one row without ids.
    OVQuery empty;
    empty.addField(new OVQueryField("T", "", "n", ""));
    ASSERT_EQ(empty.fillResult(&db, result), OVErrC_ok);
    EXPECT_EQ(result.getRowCount(), 1);
    EXPECT_EQ(result.getRowIds(0)->getCount(), 0);
}

TEST_F(QueryRun, DateFieldGivesOneColumnPerStepEvaluatedOverItsSlot)
{
    RangeQuery query;
    ASSERT_EQ(runText(query,
                  "Condition: From=A, Value=name, Text=a1;\n"
                  "Field: Title=\"%d %b\", From=A, Value=Range, RangeType=Date,"
                  " RangeStart=1-Jan-2024 00:00, RangeEnd=1-Feb-2024 00:00, RangeDiv=1 week;"),
        OVErrC_ok);
    // Weekly steps from 1 January start on 1, 8, 15, 22 and 29 January. The next start, 5
    // February, lies past RangeEnd, so there are five columns. The last one is not cut at RangeEnd
    // and runs on to 4 February.
    ASSERT_EQ(result.columnCount(), 5);
    const std::vector<std::string> titles = { "01 Jan", "08 Jan", "15 Jan", "22 Jan", "29 Jan" };
    const std::vector<std::string> cells
        = { "01/01-07/01", "08/01-14/01", "15/01-21/01", "22/01-28/01", "29/01-04/02" };
    // A slot ends one second before the next one starts. The first week of 2024 thus ends on
    // Sunday 7 January at 23:59:59, and neighbouring columns share no instant.
    EXPECT_EQ(
        formatDate(result.getField(0)->getDateRange().getEnd(), "%a %H:%M:%S"), "Sun 23:59:59");
    for (int c = 0; c < 5; ++c) {
        // The field's title is itself a date format, filled in from the start of each slot: "%d
        // %b" gives "08 Jan" for the second column.
        EXPECT_EQ(result.getColumnHeader(c).getText(), titles[static_cast<size_t>(c)]);
        EXPECT_EQ(result.getCell(c, 0).getText(), cells[static_cast<size_t>(c)]);
    }
}

// A date column's slot is kept in its qualifiers as the range's own texts are, leaving out only
// the machine's zone: evaluated under any zone preference, each column covers the same instants.
TEST_F(QueryRun, ADateColumnCoversTheSameInstantsUnderEveryZonePreference)
{
    OVLocale& locale = OVLocale::instance();
    // Each call parses and runs a new query, so the range texts are read and the slots evaluated
    // under the zone settings of that moment. The check inside has to be EXPECT_EQ, since
    // ASSERT_EQ cannot return from a lambda that gives back a value.
    const auto cells = [this] {
        RangeQuery query;
        query.instants = true;
        EXPECT_EQ(runText(query,
                      "Condition: From=A, Value=name, Text=a1;\n"
                      "Field: Title=\"%d %b\", From=A, Value=Range, RangeType=Date,"
                      " RangeStart=1-Mar-2024 00:00, RangeEnd=1-Apr-2024 00:00, RangeDiv=1 week;"),
            OVErrC_ok);
        std::vector<std::string> out;
        for (int c = 0; c < result.columnCount(); ++c)
            out.push_back(result.getCell(c, 0).getText());
        return out;
    };
    // New York moved its clocks forward on 10 March 2024, inside the slot that starts on 8 March.
    // That makes a week with a lost hour part of the comparison, which UTC alone would not do.
    for (const char* machine : { "UTC0", tzNewYork }) {
        SCOPED_TRACE(machine);
        const ZoneScope zone(machine);
        locale.setTimeZone(OVZoneLocal);
        const std::vector<std::string> local = cells();
        ASSERT_EQ(local.size(), 5u);
        for (const int preference : { 36000, -57600 }) {
            SCOPED_TRACE(preference);
            locale.setTimeZone(preference);
            EXPECT_EQ(cells(), local);
        }
        // The preference lives in the shared locale and must not reach the next machine zone or a
        // later test. The ASSERT_EQ above can leave early without harm, because OVZoneLocal is
        // still set at that point.
        locale.setTimeZone(OVZoneLocal);
    }
}

TEST_F(QueryRun, FinishedTableCarriesIdsAndWritesExactCsv)
{
    result.setUseRowHeaders(true);
    OVQuery query;
    ASSERT_EQ(runText(query,
                  "Condition: From=A+B, Value=ID, ID=-1;\n"
                  "Field: Title=Who, From=A, Value=name;\n"
                  "Field: Title=\"B's n\", From=B, Value=n;\n"
                  "Field: Title=Sum, From=B, Value=*;"),
        OVErrC_ok);
    ASSERT_EQ(result.getRowCount(), 4);
    // Three fields give two columns: with row headers on, Who moves into the header of each row.
    EXPECT_EQ(result.getFieldCount(), 2);
    EXPECT_EQ(result.columnCount(), 2);
    for (int row = 0; row < result.rowCount(); ++row) {
        // Header and cell ids hold the row number, not an object's id. getRowIds() leads from that
        // number to the objects, so row 3 is the pair of a2 and b2.
        EXPECT_EQ(result.getRowHeader(row).getId(), row);
        EXPECT_EQ(result.getCell(1, row).getId(), row);
    }
    EXPECT_EQ(result.getRowIds(3)->getId(0), a2->getId());

    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/result.csv";
    ASSERT_EQ(result.writeCsv(path), OVErrC_ok);
    // The first line opens with an empty, unquoted corner above the row headers, and every line
    // ends with a comma. Value=* writes each value followed by a blank, so b1 with n=1 becomes "b1
    // 1 " including the last blank.
    EXPECT_EQ(OvTest::readFile(path),
        ",\"B's n\",\"Sum\",\n"
        "\"a1\",\"1\",\"b1 1 \",\n"
        "\"a1\",\"2\",\"b2 2 \",\n"
        "\"a2\",\"1\",\"b1 1 \",\n"
        "\"a2\",\"2\",\"b2 2 \",\n");
}

TEST_F(QueryRun, EmptySelectionAndRowHeadersWithoutFields)
{
    OVQuery query;
    ASSERT_EQ(runText(query,
                  "Condition: From=A, Value=n, Equal=99;\n"
                  "Field: Title=X, From=A, Value=n;\nField: Title=Y, From=A, Value=n;"),
        OVErrC_ok);
    // getRowCount() counts selected rows and is 0, while the table still shows one row through
    // rowCount(). That row has cells but no ids, so code going from a cell to its objects must
    // expect null.
    EXPECT_EQ(result.getRowCount(), 0);
    EXPECT_EQ(result.rowCount(), 1);
    EXPECT_EQ(result.columnCount(), 2);
    EXPECT_EQ(result.getCell(1, 0).getId(), 0);
    EXPECT_EQ(result.getRowIds(0), nullptr);

    result.setUseRowHeaders(true);
    int status = 0;
    // n=1 does match a1, so the failure comes from the missing field that should supply the row
    // header, not from an empty selection.
    const auto raised
        = catchRaised([&] { status = runText(query, "Condition: From=A, Value=n, Equal=1;"); });
    EXPECT_EQ(severityOf(status), 1);
    EXPECT_EQ(raised.code, OVErrC_ArrayEmpty);
}

} // namespace
