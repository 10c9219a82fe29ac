// Fixture of the display page tests: a plan with two people, a display, icons and a fixed UTC
// clock.
#pragma once

#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"
#include "tests/AppOmvariDiary/entrytestplan.h"
#include "tests/LibDate/zonescope.h"

namespace DisplayPagesTest {

using namespace OvEntryTest;

// Ids of the sample entries of the stored pages.
struct PageSamples
{
    // Each id stays -1 until buildSamples fills it in.
    int task = -1;
    int appointment = -1;
    int journal = -1;
    int person = -1;
};

// The project product for one scope.
struct ProjectScope
{
    // The flag belongs to Diary itself, not to one plan. The destructor sets it to false whatever
    // it was before, so an inner scope that ends also switches the product off for an outer one.
    ProjectScope() { Diary::setProject(true); }
    ~ProjectScope() { Diary::setProject(false); }
};

// Wednesday 3 June 2026, 11:00 UTC.
class PagesFixture : public ::testing::Test
{
protected:
    PagesFixture()
    {
        // The names count from 1, so names[0] becomes ":images/16/icon1.png". The icons are set on
        // the class, so the destructor puts back empty defaults for whatever test runs next.
        DiaryDisplay::IconNames names;
        for (size_t i = 0; i < names.size(); ++i)
            names[i] = ":images/16/icon" + std::to_string(i + 1) + ".png";
        DiaryDisplay::setIcons(names);
        anna = addResource("Anna");
        bert = addResource("Bert");
    }
    ~PagesFixture() override { DiaryDisplay::setIcons(DiaryDisplay::IconNames()); }

    int addResource(const std::string& name)
    {
        // The plan is handed the raw pointer and nothing here deletes it. EXPECT is used because
        // ASSERT cannot return from a function that gives back a value.
        auto* resource = new Resource();
        resource->setName(name);
        EXPECT_EQ(t.plan.addObject(resource, &t.plan, "R", "", -1, ""), OVErrC_ok);
        return resource->getId();
    }

    void runPasses()
    {
        // The static counter is shared by the tests of one process and rises before each run, from
        // 1001, so no two runs get the same number.
        static int counter = 1000;
        ++counter;
        // The passes run in order from 0 to 5. A failed ASSERT leaves only this method, not the
        // test that called it.
        for (int pass = 0; pass <= 5; ++pass)
            ASSERT_EQ(DiaryEntry::calculatePass(pass, t.plan, counter), OVErrC_ok);
    }

    static void addVariable(
        DiaryEntry* entry, const std::string& tag, const std::string& value, bool isPrivate)
    {
        OVVariable* variable = entry->addVariable(new OVVariable(tag, value, true));
        variable->setPrivate(isPrivate);
    }

    // A task under a parent that gives its start-after, with a due date,
    // priority, ten planned slots (the last one Bert's), three sessions and
    // variables; an appointment, a journal note with a child and a person.
    PageSamples buildSamples()
    {
        PageSamples samples;
        DiaryEntry* parent = t.add("Release <2.0>", nullptr, 'T');
        parent->getTime()->setStartAfter(utc(2026, 6, 1, 8));
        parent->getProps()->setResource(anna);
        DiaryEntry* task = t.add("Write \"notes\" & <code>", parent, 'T');
        task->getProps()->setDetails("First line\nSecond <b>line</b>");
        task->getTime()->setDue(utc(2026, 6, 19, 17));
        task->getTime()->setDuration(hours(12));
        task->getPriority()->setPriority(120);
        // The slots run from 09:00 to 10:00 on 8 to 17 June. Day 9 is 17 June and goes to Bert.
        // That plans 10 of the 12 hours.
        for (int day = 0; day < 10; ++day)
            task->getPlan()->editPlanned().addSlot(
                OVDateSlot(utc(2026, 6, 8 + day, 9), utc(2026, 6, 8 + day, 10)),
                day == 9 ? bert : anna);
        // The sessions add up to 1.5 + 1 + 1 = 3.5 hours, and the last ends at 09:00 today, two
        // hours before the fixed clock.
        OVDateSet& sessions = task->getSpent()->editSession();
        sessions.addSlot(OVDateSlot(utc(2026, 6, 1, 9), utc(2026, 6, 1, 10, 30)), anna);
        sessions.addSlot(OVDateSlot(utc(2026, 6, 2, 9), utc(2026, 6, 2, 10)), anna);
        sessions.addSlot(OVDateSlot(utc(2026, 6, 3, 8), utc(2026, 6, 3, 9)), anna);
        addVariable(task, "Cost_Centre", "CC <7>", false);
        addVariable(task, "Hidden_Note", "secret", true);
        samples.task = task->getId();

        DiaryEntry* meeting = t.add("Review & plan", nullptr, 'A');
        meeting->getProps()->setResource(anna);
        meeting->getSpent()->setDate(OVDateSlot(utc(2026, 6, 5, 14), utc(2026, 6, 5, 15, 30)));
        meeting->getTime()->setDuration(hours(1.5));
        samples.appointment = meeting->getId();

        DiaryEntry* note = t.add("Call notes", nullptr, 'J');
        note->getSpent()->setDate(OVDateSlot(utc(2026, 6, 2, 16), utc(2026, 6, 2, 16, 45)));
        note->getTime()->setDuration(hours(0.75));
        DiaryEntry* followUp = t.add("Follow-up", note, 'J');
        followUp->getSpent()->setDate(OVDateSlot(utc(2026, 6, 3, 9), utc(2026, 6, 3, 9, 15)));
        followUp->getTime()->setDuration(hours(0.25));
        samples.journal = note->getId();

        DiaryEntry* person = t.add("Carla <Smith>", nullptr, 'P');
        addVariable(person, "Phone_Number", "+1 555 0100", false);
        addVariable(person, "Birthday", "1 May", true);
        samples.person = person->getId();

        // The passes come last so that they see the finished entries. A test that changes a sample
        // afterwards must run them again.
        runPasses();
        return samples;
    }

    // The order of the members matters: zone and clock come first so that they are in force while
    // the plan is built and until it is gone, and display follows t because it points to its plan.
    ZoneScope m_zone { "UTC0" };
    FixedClock clock { utc(2026, 6, 3, 11) };
    TestPlan t;
    int anna = -1;
    int bert = -1;
    DiaryDisplay display { &t.plan };
};

} // namespace DisplayPagesTest
