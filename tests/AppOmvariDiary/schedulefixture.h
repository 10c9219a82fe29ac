// Test fixture of the scheduler: a plan with "Work", a Monday-to-Friday 09:00-17:00 default
// calendar, resources and tasks made by title, in universal time with the clock fixed.
#pragma once

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/schedule/timerequest.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "tests/AppOmvariDiary/worktimefixture.h"

namespace ScheduleTest {

using namespace Omvari;
using WorkTimeTest::march;
using WorkTimeTest::stamp;

// Fractions are allowed, so 1.5 gives 5400 seconds; anything below a whole second is cut off, not
// rounded.
inline OVDuration hours(double count)
{
    return OVDuration(static_cast<int>(count * 3600));
}

// The slots of a set as "d.hh:mm-d.hh:mm ...".
inline std::string slotsOf(const OVDateSet& set)
{
    // An empty set gives an empty text, and the separating space is put in front of every slot but
    // the first, so expected strings have none at either end.
    std::string text;
    for (int i = 0; i < set.size(); ++i) {
        const OVDateSlot& slot = set.getEntry(i)->getSlot();
        text += (text.empty() ? "" : " ") + stamp(slot.getStart()) + "-" + stamp(slot.getEnd());
    }
    return text;
}

class ScheduleFixture : public WorkTimeTest::WorkTimeFixture
{
protected:
    void SetUp() override
    {
        // Has to run first, as the calendar set-up below uses the inherited m_plan and m_work.
        WorkTimeFixture::SetUp();
        ASSERT_EQ(m_plan->editCalendar()->createDefaultDayTypes(
                      ResourceCalendar::CalendarOwner::Plan, true, m_work),
            OVErrC_ok);
    }

    Resource* addResource(const std::string& name)
    {
        auto* resource = new Resource();
        resource->setName(name);
        if (isError(m_plan->addObject(resource, m_plan.get(), "R", "", -1, ""))) {
            // A failed addObject may still have left the resource in the plan. It is deleted only
            // if the plan does not hold it under its id; otherwise the plan would keep a dangling
            // pointer.
            if (m_plan->getObject(resource->getId()) != resource)
                delete resource;
            return nullptr;
        }
        return resource;
    }

    // A top-level task (or entry of type) of work hours for resource.
    DiaryEntry* addTask(const std::string& title, double work, const Resource* resource,
        DiaryEntry* parent = nullptr, char type = 'T')
    {
        DiaryEntry* entry = nullptr;
        // EXPECT rather than ASSERT, because the ASSERT macros of GoogleTest work only in
        // functions that return void.
        EXPECT_EQ(m_plan->createEntry(parent, std::string(), -1, &entry), OVErrC_ok);
        entry->getProps()->setTitle(title);
        entry->setEntryType(type);
        entry->getTime()->setDuration(hours(work));
        // A null resource is allowed and leaves the entry without an assignment.
        if (resource)
            entry->getProps()->setResource(resource->getId());
        entry->getProps()->setTimeType(m_work->getId());
        return entry;
    }

    // Hands on a reference, so a result to be compared with a later scheduling run has to be
    // copied first, for example as text by slotsOf.
    const OVDateSet& predicted(const DiaryEntry* entry) const
    {
        return entry->getPlan()->getPredicted();
    }
};

} // namespace ScheduleTest
