// Tests of the date propagation along request links: the one-pass walk against following every
// link until nothing changes, on random request graphs.
#include "AppOmvariDiary/diary/schedule/timeallocator.h"
#include "tests/AppOmvariDiary/schedulefixture.h"

#include <map>
#include <random>

using namespace ScheduleTest;

namespace {

// Follows every link whenever a date changes, as the dates are defined.
struct Recursion
{
    TimeRequestArray& requests;
    std::map<int, const OVDateSet*>& sets;
    OVDate now;

    const OVDateSet* setOf(const TimeRequest& r) const
    {
        const auto found = sets.find(r.getId());
        return found == sets.end() ? nullptr : found->second;
    }

    void due(TimeRequest& r, const OVDate& t, const std::string& source, bool top)
    {
        if (r.getEntryType() == 'A') {
            for (int id : r.depend())
                if (TimeRequest* p = requests.lookup(id))
                    due(*p, r.startAfter(), r.getTitle(), false);
            return;
        }
        if (!t.isValid())
            return;
        if (!r.due().isValid() || r.due() > t) {
            r.setDue(t, source);
            if (const OVDateSet* set = setOf(r))
                r.setMustStart(set->retreat(t, r.duration()));
        } else if (!top) {
            return;
        }
        for (int id : r.depend())
            if (TimeRequest* p = requests.lookup(id))
                due(*p, r.mustStart(), r.getTitle(), false);
    }

    void start(TimeRequest& r, const OVDate& t, const std::string& source, bool top)
    {
        if (r.getEntryType() == 'A') {
            for (int id : r.rdepend())
                if (TimeRequest* d = requests.lookup(id))
                    start(*d, r.due(), r.getTitle(), false);
            return;
        }
        bool changed = top;
        OVDate e = (!t.isValid() || t < now) ? now : t;
        if (t.isValid() && (!r.startAfter().isValid() || r.startAfter() < t)) {
            r.setStartAfter(t, source);
            changed = true;
        }
        OVDate f = e;
        if (const OVDateSet* set = setOf(r))
            f = set->advance(e, r.duration());
        if (!changed)
            return;
        for (int id : r.rdepend())
            if (TimeRequest* d = requests.lookup(id))
                start(*d, f, r.getTitle(), false);
    }
};

// Working hours of the first 28 days of January to June 2026: every chain
// of the random graphs ends well inside them.  (Where free time runs out,
// a finish or must-start date falls back to its own start or end, the
// dates stop growing with their inputs, and the order in which a recursive
// walk offers them decides which stale value stays; the one-pass walk
// settles each request from its final dates.)
OVDateSet workingHours(int firstHour, int lastHour)
{
    OVDateSet set;
    for (int month = 0; month < 6; ++month)
        for (int day = 0; day < 28; ++day)
            set.addSlot(OVDateSlot(OVDate(2026, month, day, firstHour, 0, 0, 0, 0),
                            OVDate(2026, month, day, lastHour, 0, 0, 0, 0)),
                1);
    return set;
}

// A random graph of up to 12 requests whose links go from a lower to a
// higher build number, in a shuffled array order; dates often run against
// the links.
void buildGraph(std::mt19937& random, TimeRequestArray& out, std::map<int, const OVDateSet*>& sets,
    const std::vector<const OVDateSet*>& pool)
{
    const int n = 2 + static_cast<int>(random() % 11);
    std::vector<TimeRequest*> made;
    for (int id = 0; id < n; ++id) {
        auto* r = new TimeRequest(id);
        r->setTitle("R" + std::to_string(id));
        r->setEntry(100 + id, random() % 5 == 0 ? 'A' : 'T');
        r->setWork(hours(static_cast<double>(random() % 12)), 0, 1, "Work");
        if (random() % 4 != 0)
            r->setStartAfter(march(2 + static_cast<int>(random() % 20), 9), std::string());
        if (random() % 4 != 0)
            r->setDue(march(4 + static_cast<int>(random() % 25), 17), std::string());
        if (random() % 4 != 0)
            sets[id] = pool[random() % pool.size()];
        for (int before = 0; before < id; ++before) {
            if (random() % 3 == 0) {
                r->addDepend(before);
                made[static_cast<size_t>(before)]->addRDepend(id);
            }
        }
        made.push_back(r);
    }
    std::shuffle(made.begin(), made.end(), random);
    for (TimeRequest* r : made) {
        out.add(r, r->getId());
        const auto set = sets.find(r->getId());
        if (set != sets.end() && r->duration() > 0 && r->due().isValid())
            r->setMustStart(set->second->retreat(r->due(), r->duration()));
    }
}

std::string datesOf(const TimeRequestArray& requests)
{
    std::string text;
    for (const TimeRequest* r : requests) {
        auto show = [](const OVDate& d) { return d.isValid() ? stamp(d) : std::string("-"); };
        text += r->getTitle() + ":" + show(r->startAfter()) + "/" + show(r->due()) + "/"
            + show(r->mustStart()) + " ";
    }
    return text;
}

TEST(SchedulePropagation, OnePassGivesTheDatesOfFollowingEveryLink)
{
    ZoneScope zone("UTC0");
    const OVDateSet day = workingHours(9, 17);
    const OVDateSet mornings = workingHours(8, 12);
    const std::vector<const OVDateSet*> pool { &day, &mornings };
    const OVDate now = march(3, 10);
    for (unsigned seed = 1; seed <= 400; ++seed) {
        std::mt19937 random(seed);
        TimeRequestArray onePass;
        std::map<int, const OVDateSet*> sets;
        buildGraph(random, onePass, sets, pool);
        TimeRequestArray reference(false);
        std::vector<std::unique_ptr<TimeRequest>> copies;
        for (const TimeRequest* r : onePass) {
            copies.push_back(std::make_unique<TimeRequest>(*r));
            reference.add(copies.back().get(), r->getId());
        }
        Recursion walk { reference, sets, now };
        for (TimeRequest* r : reference) {
            walk.due(*r, r->due(), r->getTitle(), true);
            walk.start(*r, r->startAfter(), r->getTitle(), true);
        }
        TimeAllocator::propagateDates(
            onePass,
            [&](const TimeRequest& r) {
                const auto found = sets.find(r.getId());
                return found == sets.end() ? nullptr : found->second;
            },
            now);
        ASSERT_EQ(datesOf(onePass), datesOf(reference)) << "seed " << seed;
        // Where two links offer the same date, either may be named; a
        // source is always a request the date came over a link from.
        for (const TimeRequest* r : onePass) {
            const TimeRequest* same = reference.lookup(r->getId());
            EXPECT_EQ(r->getStartSource().empty(), same->getStartSource().empty()) << seed;
            EXPECT_EQ(r->getDueSource().empty(), same->getDueSource().empty()) << seed;
            auto named = [&](const std::vector<int>& ids, const std::string& source) {
                for (int id : ids)
                    if (onePass.lookup(id)->getTitle() == source)
                        return true;
                return source.empty();
            };
            EXPECT_TRUE(named(r->depend(), r->getStartSource())) << seed;
            EXPECT_TRUE(named(r->rdepend(), r->getDueSource())) << seed;
        }
    }
}

TEST(SchedulePropagation, CircleSettlesEachRequestOnce)
{
    TimeRequestArray requests;
    for (int id = 0; id < 3; ++id) {
        auto* r = new TimeRequest(id);
        r->setTitle("R" + std::to_string(id));
        r->setWork(hours(4), 0, 1, "Work");
        requests.add(r, id);
    }
    // R0 -> R1 -> R2 -> R0.
    for (int id = 0; id < 3; ++id) {
        requests.lookup(id)->addRDepend((id + 1) % 3);
        requests.lookup((id + 1) % 3)->addDepend(id);
    }
    requests.lookup(2)->setDue(march(20, 17), std::string());
    requests.lookup(2)->setMustStart(march(20, 13));
    int calls = 0;
    TimeAllocator::propagateDates(
        requests,
        [&](const TimeRequest&) {
            ++calls;
            return nullptr;
        },
        march(3, 10));
    // Every request asks for its set at most once per direction.
    EXPECT_LE(calls, 6);
    EXPECT_EQ(requests.lookup(1)->due(), march(20, 13));
    EXPECT_EQ(requests.lookup(1)->getDueSource(), "R2");
}

} // namespace
