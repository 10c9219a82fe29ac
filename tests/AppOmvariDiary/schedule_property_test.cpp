// Property tests of the scheduler on random small plans: where booked time lies, how much there
// is, that dependencies hold, what the late-request exchanges keep, and that runs repeat.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/schedule/timeallocator.h"
#include "LibDate/dateset/ovdatesetgroup.h"
#include "tests/AppOmvariDiary/schedulefixture.h"

#include <random>

using namespace ScheduleTest;

namespace {

class ScheduleProperty : public ScheduleFixture
{
protected:
    // Two resources, up to 16 tasks with random work, dates, priorities,
    // dependencies and the odd manual plan or blocking appointment.
    void buildPlan(unsigned seed)
    {
        std::mt19937 random(seed);
        Resource* people[] = { addResource("Ann"), addResource("Bob") };
        Diary::setProject(true);
        std::vector<DiaryEntry*> tasks;
        const int n = 4 + static_cast<int>(random() % 13);
        for (int i = 0; i < n; ++i) {
            Resource* who = people[random() % 2];
            // Now and then more work than the nine months hold.
            const double work = random() % 20 == 0 ? 2000 : 1 + random() % 20;
            DiaryEntry* task = addTask("T" + std::to_string(i), work, who);
            task->getPriority()->setPriority(static_cast<double>(random() % 4));
            if (random() % 2)
                task->getTime()->setDue(march(3 + static_cast<int>(random() % 20), 17));
            if (random() % 3 == 0)
                task->getTime()->setStartAfter(march(2 + static_cast<int>(random() % 15), 9));
            if (!tasks.empty() && random() % 3 == 0)
                task->getDepend()->addDepend(tasks[random() % tasks.size()]->getId());
            if (random() % 6 == 0)
                task->getPlan()->editPlanned().addSlot(
                    OVDateSlot(march(4, 9), march(4, 11)), who->getId());
            tasks.push_back(task);
        }
        if (random() % 2) {
            DiaryEntry* meeting = addTask("Meeting", 0, people[0], nullptr, 'A');
            meeting->getSpent()->setDate(OVDateSlot(march(3, 10), march(3, 15)));
            meeting->getProps()->setTimeType(-4);
        }
    }

    void TearDown() override
    {
        Diary::setProject(false);
        ScheduleFixture::TearDown();
    }

    std::vector<OVDateSet> freeSets() const
    {
        std::vector<OVDateSet> sets;
        for (int r = 0; r < m_plan->getResourceCount(); ++r) {
            const OVDateSet* set = m_plan->getResourceAt(r)->getAvailability().findSet("Work");
            sets.push_back(set ? *set : OVDateSet());
        }
        return sets;
    }

    int resourceIndex(int id) const
    {
        for (int r = 0; r < m_plan->getResourceCount(); ++r)
            if (m_plan->getResourceAt(r)->getId() == id)
                return r;
        return -1;
    }

    std::string results() const
    {
        std::string text;
        for (int i = 0; i < m_plan->getTopEntryCount(); ++i) {
            const DiaryEntry* e = m_plan->getTopEntry(i);
            text += e->getProps()->getTitle() + ":" + slotsOf(predicted(e)) + " "
                + stamp(e->getPlan()->getMustStart()) + " " + stamp(e->getPlan()->getPlannedStart())
                + "\n";
        }
        return text;
    }
};

// A dependant booked only after its predecessor's booked and hand-planned
// work, and not at all after a predecessor left short.
void expectLinksKept(const TimeRequestArray& requests, unsigned seed)
{
    for (const TimeRequest* r : requests) {
        for (int id : r->depend()) {
            const TimeRequest* p = requests.lookup(id);
            ASSERT_NE(p, nullptr);
            if (p->allocated().getTotalDuration() < p->duration()) {
                EXPECT_EQ(r->allocated().size(), 0) << seed << " " << r->getTitle();
            }
            if (r->allocated().size() == 0)
                continue;
            const OVDate booked
                = p->allocated().size() > 0 ? p->allocated().getEnd() : OVDate::infinite();
            EXPECT_FALSE(r->allocated().getStart() < p->finishWithPlans(booked))
                << seed << " " << p->getTitle() << " before " << r->getTitle();
        }
    }
}

// Inside: every slot of inner lies in a slot of outer.
bool liesWithin(const OVDateSet& inner, const OVDateSet& outer)
{
    for (int i = 0; i < inner.size(); ++i) {
        const OVDateSlot& slot = inner.getEntry(i)->getSlot();
        if (outer.getDuration(slot, -1) != slot.getDuration())
            return false;
    }
    return true;
}

TEST_F(ScheduleProperty, BookingsStayInFreeTimeAndExchangesKeepTotals)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        TearDown();
        SetUp();
        buildPlan(seed);
        m_plan->getSettings().refresh();
        ASSERT_EQ(m_plan->expandDependencies(), OVErrC_ok);
        m_plan->runEntryPasses();
        TimeAllocator allocator(*m_plan);
        const OVDate now = OVDate::now();
        OVDate start;
        OVDate end;
        ASSERT_TRUE(start.setText("now +-9 months "));
        ASSERT_TRUE(end.setText("now +9 months "));
        for (int i = 0; i < m_plan->getTopEntryCount(); ++i)
            ASSERT_EQ(allocator.addRequests(m_plan->getTopEntry(i), end), OVErrC_ok);
        ASSERT_EQ(allocator.linkRequests(), OVErrC_ok);
        ASSERT_EQ(allocator.allocateLatest(start, end), OVErrC_ok);
        ASSERT_EQ(allocator.prepareAvailability(now, end), OVErrC_ok);
        const std::vector<OVDateSet> before = freeSets();
        ASSERT_EQ(allocator.allocateEarliest(now, end), OVErrC_ok);
        const std::vector<OVDateSet> after = freeSets();

        TimeRequestArray& requests = allocator.getRequests();
        std::vector<OVDateSet> bookedBy(before.size());
        std::vector<OVDuration> totals;
        for (const TimeRequest* r : requests) {
            totals.push_back(r->allocated().getTotalDuration());
            EXPECT_LE(r->allocated().getTotalDuration(), r->duration()) << seed;
            if (r->allocated().size() == 0)
                continue;
            if (r->startAfter().isValid()) {
                EXPECT_FALSE(r->allocated().getStart() < r->startAfter()) << seed;
            }
            const int who = resourceIndex(r->getResource());
            ASSERT_GE(who, 0);
            EXPECT_TRUE(liesWithin(r->allocated(), before[static_cast<size_t>(who)])) << seed;
            // Never booked twice: nothing of it lies in another's booking.
            OVDateSet& taken = bookedBy[static_cast<size_t>(who)];
            for (int i = 0; i < r->allocated().size(); ++i)
                EXPECT_EQ(
                    taken.getDuration(r->allocated().getEntry(i)->getSlot(), -1), OVDuration())
                    << seed;
            taken.merge(r->allocated());
            taken.tidy(true);
        }
        for (size_t who = 0; who < before.size(); ++who)
            EXPECT_EQ(after[who].getTotalDuration() + bookedBy[who].getTotalDuration(),
                before[who].getTotalDuration())
                << seed;

        expectLinksKept(requests, seed);
        ASSERT_EQ(allocator.resolveLateRequests(), OVErrC_ok);
        expectLinksKept(requests, seed);
        for (int i = 0; i < requests.count(); ++i)
            EXPECT_EQ(requests[i]->allocated().getTotalDuration(), totals[static_cast<size_t>(i)])
                << seed;
        const std::vector<OVDateSet> resolved = freeSets();
        for (size_t who = 0; who < before.size(); ++who)
            EXPECT_EQ(slotsOf(resolved[who]), slotsOf(after[who])) << seed;
    }
}

// The date spreading along dependencies (pass 2) steps by each task's
// calculated remaining work, which only pass 3 computes: on a plan whose passes
// never ran, the first recalculation's spreading steps by nothing, so a fresh
// plan's first run may differ from its second; from then on every run repeats
// the last.
TEST_F(ScheduleProperty, RunsRepeatOnceThePassesHoldAPrediction)
{
    for (unsigned seed = 100; seed <= 115; ++seed) {
        TearDown();
        SetUp();
        buildPlan(seed);
        ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
        ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
        const std::string first = results();
        ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
        EXPECT_EQ(results(), first) << seed;
    }
}

// The recalculation step runs the passes before it recalculates; after one
// run of them the first recalculation is already the one every run repeats.
TEST_F(ScheduleProperty, FirstRunIsFinalAfterOneRunOfThePasses)
{
    for (unsigned seed = 100; seed <= 115; ++seed) {
        TearDown();
        SetUp();
        buildPlan(seed);
        m_plan->runEntryPasses();
        ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
        const std::string first = results();
        ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
        EXPECT_EQ(results(), first) << seed;
    }
}

} // namespace
