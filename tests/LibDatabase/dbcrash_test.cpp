// Crash safety: processes that commit and save a large plan are killed at random moments.
#include "dbplanfixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace OvDbTest {
namespace {

constexpr int userCount = 10000;
constexpr int killCount = 200;
// The kills are shared among lanes that run side by side, each with a plan
// of its own, so that the test stays short on a machine with several cores.
constexpr int laneCount = 4;
constexpr int commitsPerSave = 2;
constexpr int longestLifeMicros = 250000;

// What the committing process reports after each commit has returned.
struct Ack
{
    int id;
    char name[24];
};

// The k-th change of a round: which user and the name it gets.
Ack changeOf(const std::vector<int>& ids, int round, int k)
{
    Ack change {};
    change.id = ids[static_cast<size_t>((round * 7919 + k * 104729) % userCount)];
    std::snprintf(change.name, sizeof change.name, "r%dk%d", round, k);
    return change;
}

// The first report of a round: the plan opened and holds every acknowledged
// change, with or without the change that may have landed unacknowledged;
// or it lost one.
constexpr int readyId = -1;
constexpr int readyWithMaybeId = -3;
constexpr int lostId = -2;

bool fail(const char* what, int round)
{
    std::fprintf(stderr, "crash lane: %s (round %d)\n", what, round);
    return false;
}

bool send(int fd, const Ack& ack)
{
    return ::write(fd, &ack, sizeof ack) == static_cast<ssize_t>(sizeof ack);
}

// The opening of the plan as the database manager does it after a crash:
// leftovers of an interrupted save removed, the partial-change file replayed.
int reopen(OVDatabase& db, const std::string& plan)
{
    return db.openWritable(plan, false, "", true, db.hasPartialFile(plan), true, "", true);
}

// Whether the opened plan holds the model; the change that may have landed
// unacknowledged may show either way.
bool holdsModel(const OVDatabase& db, const Names& model, const Ack& maybe)
{
    Names expected = model;
    const Names names = namesOf(db);
    if (maybe.id > 0 && names.count(maybe.id) && names.at(maybe.id) == maybe.name)
        expected[maybe.id] = maybe.name;
    return names == expected;
}

bool maybeLanded(const OVDatabase& db, const Ack& maybe)
{
    const auto* user = dynamic_cast<const OVDBUser*>(db.getObject(maybe.id));
    return user && user->getName() == maybe.name;
}

// The process of one round: opens the plan after the previous kill, checks
// it, then commits changes and saves until it is killed.  Never returns.
[[noreturn]] void openAndCommit(const std::string& plan, const Names& model, const Ack& maybe,
    const std::vector<int>& ids, int round, int ackFd)
{
    OVDatabase db("OmvariProject");
    if (isError(reopen(db, plan)))
        _exit(6);
    Ack ready {};
    ready.id = !holdsModel(db, model, maybe) ? lostId
        : maybeLanded(db, maybe)             ? readyWithMaybeId
                                             : readyId;
    if (!send(ackFd, ready) || ready.id == lostId)
        _exit(7);
    for (int k = 0;; ++k) {
        const Ack change = changeOf(ids, round, k);
        if (isError(renameUser(db, change.id, change.name, "Rename")))
            _exit(3);
        if (!send(ackFd, change))
            _exit(4);
        if (k % commitsPerSave == commitsPerSave - 1 && isError(db.saveDatabase(false, false)))
            _exit(5);
    }
}

bool makeLargePlan(const std::string& plan, Names& model, std::vector<int>& ids)
{
    OVDatabase db("OmvariProject");
    if (isError(db.openWritable(plan, true, "", false, false, false, "", true)))
        return fail("cannot create the plan", -1);
    for (int i = 0; i < userCount; ++i) {
        const int id = addUser(db, "u" + std::to_string(i), "");
        if (id <= 0)
            return fail("cannot add a user", -1);
        model[id] = "u" + std::to_string(i);
        ids.push_back(id);
    }
    return !isError(db.commitTransaction("Add users")) && !isError(db.saveDatabase(false, false))
        && !isError(db.close());
}

// One lane: rounds of a process that opens, checks, commits and saves,
// killed at a random moment after its open.  One more open checks the end.
bool runLane(const std::string& plan, int lane, int rounds)
{
    Names model;
    std::vector<int> ids;
    if (!makeLargePlan(plan, model, ids))
        return false;
    std::mt19937 random(static_cast<unsigned>(16 + lane));
    std::uniform_int_distribution<int> lifeMicros(0, longestLifeMicros);
    Ack maybe {}; // the change that may have landed without being acknowledged
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        if (::pipe(fds) != 0)
            return fail("no pipe", round);
        const pid_t child = ::fork();
        if (child < 0)
            return fail("no fork", round);
        if (child == 0) {
            ::close(fds[0]);
            openAndCommit(plan, model, maybe, ids, lane * rounds + round, fds[1]);
        }
        ::close(fds[1]);
        Ack ack {};
        const bool ready = ::read(fds[0], &ack, sizeof ack) == static_cast<ssize_t>(sizeof ack)
            && (ack.id == readyId || ack.id == readyWithMaybeId);
        if (ready && ack.id == readyWithMaybeId)
            model[maybe.id] = maybe.name;
        if (ready) {
            ::usleep(static_cast<useconds_t>(lifeMicros(random)));
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!ready)
            return fail(WIFEXITED(status) && WEXITSTATUS(status) == 7
                    ? "the plan lost a committed change"
                    : "the plan does not open",
                round);
        if (!WIFSIGNALED(status))
            return fail("the committing process stopped by itself", round);
        int acknowledged = 0;
        while (::read(fds[0], &ack, sizeof ack) == static_cast<ssize_t>(sizeof ack)) {
            model[ack.id] = ack.name;
            ++acknowledged;
        }
        ::close(fds[0]);
        maybe = changeOf(ids, lane * rounds + round, acknowledged);
    }
    OVDatabase db("OmvariProject");
    if (isError(reopen(db, plan)))
        return fail("the plan does not open", rounds);
    return holdsModel(db, model, maybe) || fail("the plan lost a committed change", rounds);
}

class DBCrash : public PlanTest
{
};

TEST_F(DBCrash, KilledAtAnyMomentThePlanKeepsEveryCommittedChange)
{
    std::vector<pid_t> lanes;
    for (int lane = 0; lane < laneCount; ++lane) {
        const std::string plan = path("lane" + std::to_string(lane) + "/large.ovp");
        ASSERT_EQ(makeDirectory(directoryPart(plan), true), OVErrC_ok);
        const pid_t worker = ::fork();
        ASSERT_GE(worker, 0);
        if (worker == 0)
            _exit(runLane(plan, lane, killCount / laneCount) ? 0 : 1);
        lanes.push_back(worker);
    }
    for (pid_t worker : lanes) {
        int status = 0;
        ::waitpid(worker, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a lane failed; its reason is on the error output";
    }
}

} // namespace
} // namespace OvDbTest
