// Plan queries: project figures of entries and resources, the units and working hours of a field,
// and the object checks.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/plan/diaryquery.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "LibDatabase/db/spec/ovquerycond.h"
#include "LibDate/date/ovduration.h"
#include "LibObject/object/ovserialisation.h"
#include "tests/AppOmvariDiary/worktimefixture.h"
#include "tests/common/raisedcapture.h"

#include <sstream>

using namespace WorkTimeTest;

namespace {

// Prepares one plan for all the query tests: Ann with no calendar entries of her own, Bob with two
// days of leave, and three tasks of which one has no time spent. The week used is that of Monday 2
// March 2026. The expected hours in the tests follow from these amounts, so a change here shifts
// several of them.
class PlanQuery : public WorkTimeFixture
{
protected:
    void SetUp() override
    {
        WorkTimeFixture::SetUp();
        ASSERT_EQ(m_plan->editCalendar()->createDefaultDayTypes(
                      ResourceCalendar::CalendarOwner::Plan, true, m_work),
            OVErrC_ok);
        ann = addResource("Ann");
        bob = addResource("Bob");
        // Bob gets day types in his own calendar because the leave entry below takes its day type
        // id from there. They must be created first, as the result of the lookup by name is
        // dereferenced at once.
        ResourceCalendar& own = bob->editCalendar();
        ASSERT_EQ(
            own.createDefaultDayTypes(ResourceCalendar::CalendarOwner::Resource, true, m_work),
            OVErrC_ok);
        auto* leave = new ResourceCalEntry();
        // The slot ends at the start of Thursday 5 March, so it holds exactly two days, or 48
        // hours.
        leave->setDate(OVDateSlot(march(3), march(5))); // Tuesday and Wednesday
        leave->setDayType(own.findDayTypeByName("On Leave")->getId());
        own.addEntry(leave);

        spent90 = addTask("Ninety minutes");
        // Durations are given in seconds: 90 * 60 is 5400 seconds, or 1.5 hours, starting at 10:00
        // on Monday.
        ASSERT_EQ(spent90->getSpent()->addSpent(march(2, 10), OVDuration(90 * 60), ann->getId()),
            OVErrC_ok);
        spent15h = addTask("Fifteen hours");
        // Starting at 01:00 keeps all fifteen hours within Monday. The session overlaps the ninety
        // minutes above, yet both count in full, which gives Ann 16.5 hours spent in the week.
        ASSERT_EQ(spent15h->getSpent()->addSpent(march(2, 1), OVDuration(15 * 3600), ann->getId()),
            OVErrC_ok);
        idle = addTask("Nothing spent");
    }

    // Uses EXPECT because the ASSERT macros need a function that returns nothing, and this one
    // hands the resource back. The pointer stays usable after the plan has taken the object in.
    Resource* addResource(const std::string& name)
    {
        auto* resource = new Resource();
        resource->setName(name);
        EXPECT_EQ(m_plan->addObject(resource, m_plan.get(), "R", "", -1, ""), OVErrC_ok);
        return resource;
    }

    // The entry is made by the plan and comes back through the last argument; the type 'T' and the
    // title are set afterwards.
    DiaryEntry* addTask(const std::string& title)
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(m_plan->createEntry(nullptr, "", -1, &entry), OVErrC_ok);
        entry->setEntryType('T');
        entry->getProps()->setTitle(title);
        return entry;
    }

    // What one field gave: the status returned by the query, the text it wrote, and the details of
    // any error raised on the way, which are empty if there was none.
    struct Answer
    {
        int status = OVErrC_ok;
        std::string text;
        std::string error;
    };

    // One field of one row, through the given query object.
    Answer field(DiaryQuery& query, const std::string& name, const std::string& qualifiers,
        const std::vector<OVDBObject*>& objects, OVDatabase* database = nullptr)
    {
        const OVQueryCond condition("E", name, qualifiers);
        Answer answer;
        // The status is stored from inside the lambda because catchRaised returns the raised error
        // instead of the lambda's result.
        answer.error = OvTest::catchRaised([&] {
            // Without a database argument the query runs on the fixture's plan. A test passes
            // another one to see a database refused that is not a plan.
            answer.status
                = query.run(database ? database : m_plan.get(), objects, condition, answer.text);
        }).details;
        return answer;
    }

    Resource* ann = nullptr;
    Resource* bob = nullptr;
    DiaryEntry* spent90 = nullptr;
    DiaryEntry* spent15h = nullptr;
    DiaryEntry* idle = nullptr;
};

TEST_F(PlanQuery, DurationsInTheFieldsUnitFormatAndWorkingHours)
{
    // The two clock forms are taken from OVDuration itself, so the test asks for the same text
    // without fixing its layout.
    const std::string hms = OVDuration(90 * 60).toText(true);
    const std::string hm = OVDuration(90 * 60).toText(false);
    const struct
    {
        DiaryEntry* entry;
        const char* qualifiers;
        std::string text;
    } cases[] = {
        { spent90, "TimeUnits=HOURS", "1.5" },
        { spent90, "TimeUnits=MINUTES", "90.0" },
        { spent90, "TimeUnits=SECONDS,Format=%.0f s", "5400 s" },
        { spent90, "TimeUnits=HOURS,Format=%.0f", "2" },
        { spent90, "TimeUnits=hours", "1.5" },
        { spent90, "TimeUnits=HMS", hms },
        { spent90, "TimeUnits=HM", hm },
        // Formats that do not print one real number as they stand.
        { spent90, "TimeUnits=HOURS,Format=%s", "1.5" },
        { spent90, "TimeUnits=HOURS,Format=%f and %f", "1.5" },
        { spent90, "TimeUnits=HOURS,Format=%n", "1.5" },
        { spent15h, "WorkHours=7.5", "2.0" },
        { spent15h, "", "1.9" },
        { spent15h, "TimeUnits=fortnights", "1.9" }, // unknown: still days
        { spent15h, "WorkHours=0", "1.9" },
        { spent15h, "WorkHours=many", "1.9" },
        { spent15h, "WorkHours=-4", "1.9" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qualifiers);
        // Each case needs a new query, because a unit set by one field stays in force for the next
        // field of the same object.
        DiaryQuery query;
        const Answer answer = field(query, "ProjectSpent", c.qualifiers, { c.entry });
        EXPECT_EQ(answer.status, OVErrC_ok) << answer.error;
        EXPECT_EQ(answer.text, c.text);
    }
    // No time spent gives an empty text in every unit, not a zero such as "0.0".
    for (const char* unit : { "DAYS", "HOURS", "MINUTES", "SECONDS", "HMS", "HM" }) {
        DiaryQuery query;
        const Answer answer
            = field(query, "ProjectSpent", std::string("TimeUnits=") + unit, { idle });
        EXPECT_EQ(answer.status, OVErrC_ok);
        EXPECT_EQ(answer.text, "") << unit;
    }
}

TEST_F(PlanQuery, TheUnitCarriesOverToTheNextFieldButTheWorkingHoursDoNot)
{
    DiaryQuery query;
    EXPECT_EQ(
        field(query, "ProjectSpent", "TimeUnits=MINUTES,WorkHours=2", { spent90 }).text, "90.0");
    // This field names no unit and still answers in minutes, taken from the field before it. The
    // two working hours given there are gone again, hence the 8.0 below.
    EXPECT_EQ(field(query, "ProjectSpent", "", { spent90 }).text, "90.0");
    EXPECT_EQ(query.getWorkHours(), 8.0);
    // A copy takes the unit in force with it; 2 is the value that TimeUnits=MINUTES left behind.
    DiaryQuery copy(query);
    EXPECT_EQ(copy.getTimeUnits(), 2);
}

// An object of the wrong kind, or none at all, is an error naming what the field needs, while an
// entry with a superfluous or absent resource is a success with an empty text. Field names are
// case sensitive, unlike unit names.
TEST_F(PlanQuery, ValuesOfEntriesAndResourcesAndTheirObjectChecks)
{
    // The range runs from Monday 00:00 to Saturday 23:59 and so holds five working days. Ann has 5
    // * 8 - 16.5 = 23.5 hours free, Bob 3 * 8 = 24. Leave counts whole days instead, 2 * 24 = 48
    // hours.
    const std::string week = "TimeUnits=HOURS,Start=12:00AM 2-Mar-2026,End=11:59PM 7-Mar-2026";
    const struct
    {
        const char* name;
        std::vector<OVDBObject*> objects;
        const char* text;
        const char* error; // empty: success
        // The default lets a row leave out its qualifiers; only the rows that depend on a period
        // name the week.
        std::string qualifiers = "TimeUnits=HOURS";
    } cases[] = {
        { "ProjectSpentPerResource", { spent90, ann }, "1.5", "" },
        { "ProjectSpentPerResource", { spent90, bob }, "", "" },
        { "ProjectActivityPerResource", { spent90, ann }, "1.5", "" },
        { "ProjectSpent", { spent90, ann }, "", "" },
        { "ProjectSpentPerResource", { spent90 }, "", "" },
        { "ResourceLeave", { bob }, "48.0", "", week },
        { "ResourceLeave", { ann }, "", "", week },
        { "ResourceFreeTime", { bob }, "24.0", "", week }, // three working days
        { "ResourceFreeTime", { ann }, "23.5", "", week }, // five, less 16.5 hours spent
        { "ResourcePlannedTime", { ann }, "", "", week },
        { "Resource", { bob }, "Bob", "" },
        { "ProjectSpent", { ann }, "", "ProjectSpent needs an Entry" },
        { "ProjectSpent", {}, "", "ProjectSpent needs an Entry and a Resource" },
        { "ProjectPlannedPerResource", { spent90, spent15h }, "",
            "ProjectPlannedPerResource needs an Entry and a Resource" },
        { "ResourceFreeTime", { spent90 }, "", "ResourceFreeTime needs a Resource" },
        { "ResourcePlannedTime", {}, "", "ResourcePlannedTime needs a Resource" },
        { "projectspent", { spent90 }, "", "Unknown value projectspent" },
        { "Resource", { spent90 }, "", "Unknown value Resource" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryQuery query;
        const Answer answer = field(query, c.name, c.qualifiers, c.objects);
        EXPECT_EQ(answer.text, c.text);
        if (*c.error) {
            EXPECT_TRUE(isError(answer.status));
            EXPECT_EQ(answer.error, c.error);
        } else {
            EXPECT_EQ(answer.status, OVErrC_ok) << answer.error;
        }
    }
    // A generic field stands as the generic query answers it.
    DiaryQuery query;
    EXPECT_EQ(field(query, "ID", "", { spent90 }).text, std::to_string(spent90->getId()));
}

// A query's range kept from when a zone no clock shows could be typed reads as it did then:
// GMT+12:30 as universal time, GMT+5:75 as GMT+6:15.
TEST_F(PlanQuery, AKeptRangeWithARefusedZoneReadsAsBefore)
{
    const struct
    {
        const char* kept;
        const char* meant;
    } cases[] = { { "GMT+12:30", "GMT" }, { "GMT+5:75", "GMT+6:15" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        // Puts the same zone on both ends of the range, so that the two queries differ in nothing
        // but the spelling of the zone.
        const auto week = [](const std::string& zone) {
            return "TimeUnits=HOURS,Start=12:00AM 2-Mar-2026 " + zone + ",End=11:59PM 7-Mar-2026 "
                + zone;
        };
        DiaryQuery kept;
        DiaryQuery meant;
        const Answer read = field(kept, "ResourceFreeTime", week(c.kept), { ann });
        EXPECT_EQ(read.status, OVErrC_ok) << read.error;
        EXPECT_EQ(read.text, field(meant, "ResourceFreeTime", week(c.meant), { ann }).text);
        // Two empty answers would also be equal, so the comparison above proves something only if
        // there is a figure.
        EXPECT_NE(read.text, "");
    }
}

TEST_F(PlanQuery, ThePlanMakesPlanQueriesWhichNeedAPlan)
{
    std::unique_ptr<OVQuery> made(m_plan->createQuery());
    ASSERT_NE(dynamic_cast<DiaryQuery*>(made.get()), nullptr);

    DiaryQuery query;
    // A plain database is no Diary, so the query's cast fails before it can write any text.
    OVDatabase other("OmvariProject");
    const Answer answer = field(query, "ProjectSpent", "", { spent90 }, &other);
    EXPECT_EQ(answer.error, "Could not cast to a Diary.");
    EXPECT_EQ(answer.text, "");

    // The stored form is the generic query's, read back the same.
    query.setName("Hours");
    query.setText("E");
    std::ostringstream out;
    ASSERT_EQ(query.writeObject(out, 0), OVErrC_ok);
    EXPECT_NE(out.str().find("DiaryQuery"), std::string::npos);
    // Stays null if nothing could be created, and the check on the cast below then fails. Whatever
    // was created is owned by the unique_ptr from there on.
    OVObject* created = nullptr;
    std::istringstream in(out.str());
    OvTest::catchRaised([&] { createFromStream(in, &created, 0); });
    std::unique_ptr<OVObject> read(created);
    auto* back = dynamic_cast<DiaryQuery*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getName(), "Hours");
}

} // namespace
