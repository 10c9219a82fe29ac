// Tests of the plan's side of working time: its default calendar in its block, and its
// lookups of resources and time types.
#include "tests/AppOmvariDiary/worktimefixture.h"

#include <sstream>

using namespace WorkTimeTest;

namespace {

// Adds resources to the fixture's plan and checks what the plan then reports about its calendar,
// resources and time types. One test sends the plan's text through a second Diary and compares the
// two calendars as text; the other asks for the same objects by id, index and name. Both rely on
// the fixture having filled m_plan, m_work and m_travel beforehand.
class PlanWorkTime : public WorkTimeFixture
{
protected:
    Resource* addResource(const std::string& name)
    {
        auto* resource = new Resource();
        resource->setName(name);
        // A failed add may still have left the resource in the plan, so the plan is asked by id
        // first. Deleting a resource it holds would leave the plan with a dangling pointer.
        if (isError(m_plan->addObject(resource, m_plan.get(), "R", "", -1, ""))) {
            if (m_plan->getObject(resource->getId()) != resource)
                delete resource;
            return nullptr;
        }
        return resource;
    }
};

TEST_F(PlanWorkTime, DefaultCalendarTravelsInThePlansBlock)
{
    const int before = m_plan->getLastUpdate();
    ResourceCalendar* calendar = m_plan->editCalendar();
    ASSERT_NE(calendar, nullptr);
    // Asking for the editable calendar is enough to touch the plan, before anything in it changes.
    EXPECT_GT(m_plan->getLastUpdate(), before);
    ASSERT_EQ(calendar->createDefaultDayTypes(ResourceCalendar::CalendarOwner::Plan, true, m_work),
        OVErrC_ok);
    EXPECT_EQ(m_plan->getCalendar(), calendar);

    std::ostringstream out;
    ASSERT_EQ(m_plan->writeObject(out, 0), OVErrC_ok);
    const std::string text = out.str();
    EXPECT_NE(text.find("@calendar\n{ResourceCalendar\n"), std::string::npos) << text;

    Diary copy;
    ASSERT_EQ(copy.readFromText(text, 0), OVErrC_ok);
    std::ostringstream stored;
    std::ostringstream read;
    calendar->writeObject(stored, 0);
    copy.getCalendar()->writeObject(read, 0);
    EXPECT_EQ(read.str(), stored.str());
    EXPECT_EQ(copy.getCalendar()->getDayTypeCount(), 3);

    Diary duplicate(*m_plan);
    EXPECT_EQ(duplicate.getCalendar()->getDayTypeCount(), 3);
}

TEST_F(PlanWorkTime, LookupsOfResourcesAndTimeTypes)
{
    Resource* anna = addResource("Default");
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ(m_plan->getResource(anna->getId()), anna);
    // Ids are checked against the kind of object: a time type's id finds no resource, and a
    // resource's id finds no time type.
    EXPECT_EQ(m_plan->getResource(m_work->getId()), nullptr);
    EXPECT_EQ(m_plan->getTimeType(m_work->getId()), m_work);
    EXPECT_EQ(m_plan->getTimeType(anna->getId()), nullptr);
    EXPECT_EQ(m_plan->getTimeType(4242), nullptr);

    EXPECT_EQ(m_plan->getResourceCount(), 1);
    EXPECT_EQ(m_plan->getTimeTypeCount(), 2);
    EXPECT_EQ(m_plan->getResourceAt(0), anna);
    EXPECT_EQ(m_plan->getResourceAt(1), nullptr);
    EXPECT_EQ(m_plan->getTimeTypeAt(1), m_travel);
    EXPECT_EQ(m_plan->getTimeTypeAt(-1), nullptr);

    EXPECT_EQ(m_plan->findResource("Default"), anna);
    // Resource names match by exact case, while time types are found in any case, as "work" and
    // "TRAVEL" show.
    EXPECT_EQ(m_plan->findResource("default"), nullptr);
    EXPECT_EQ(m_plan->findTimeType("work"), m_work);
    EXPECT_EQ(m_plan->findTimeType("TRAVEL"), m_travel);
    EXPECT_EQ(m_plan->findTimeType("Leisure"), nullptr);

    EXPECT_EQ(m_plan->getTimeTypeName(m_travel->getId()), "Travel");
    EXPECT_EQ(m_plan->getTimeTypeName(-4), "<Blocking>");
    // An id that belongs to a resource gives an empty name, not the resource's own name.
    EXPECT_EQ(m_plan->getTimeTypeName(anna->getId()), "");

    std::vector<std::string> names;
    EXPECT_EQ(m_plan->getValueList("RESOURCES", names), OVErrC_ok);
    EXPECT_EQ(names, std::vector<std::string> { "Default" });
}

} // namespace
