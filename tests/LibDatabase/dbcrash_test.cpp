// Crash safety: processes that open, commit and save a large plan are killed at chosen points of
// their work, or lose their power.
#include "dbplanfixture.h"
#include "tests/common/childreport.h"
#include "tests/common/filefaults.h"
#include "tests/common/thoroughness.h"

#include "LibCore/fileutils/ovfileio.h"
#include "LibDatabase/db/storage/ovdbstorage.h"

#include <QDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OvDbTest {
namespace {

// The steps of a save (writes, flushes, renames) are the same for any size of
// plan: this one is large enough that each open and save does real work,
// small enough for many rounds.
constexpr int userCount = 2000;
// Half of the rounds end in a power loss, a quarter in a kill once the plan
// is open, a quarter in a kill at any point from the start of the process,
// the open included.  A kill follows a chosen number of the process's reports,
// so where it lands does not depend on how fast the machine is.  Where each
// round ends is taken in turn, not drawn: the power losses go through every
// step up to latestPowerLossStep once and the kills through every count of
// reports, twice and more, each on what the rounds before left.  More rounds
// (OV_TEST_THOROUGH) go through them again, after other histories.
constexpr int roundCount = 120;
// The rounds are shared among lanes that run side by side, each with a plan
// of its own, so that the test stays short on a machine with several cores.
constexpr int laneCount = 4;
constexpr int commitsPerSave = 2;
// The most reports before a kill: changes after the open (each second one
// followed by a full save), or, for a kill that may land in the open, every
// report from the start, the open's steps that decide what survives included.
constexpr int mostChangesBeforeKill = 6;
constexpr int mostReportsBeforeKill = 12;
// A power loss comes at one of the first steps of a round that decide what
// survives one (writes, flushes, renames): the open's own steps included.
constexpr int latestPowerLossStep = 60;
static_assert(roundCount / 2 >= latestPowerLossStep, "a power loss at every step");

enum class RoundEnd { PowerLoss, KillWhenOpen, KillAnyTime };

RoundEnd endOf(int round)
{
    static const RoundEnd pattern[] = { RoundEnd::PowerLoss, RoundEnd::KillWhenOpen,
        RoundEnd::PowerLoss, RoundEnd::KillAnyTime };
    return pattern[round % 4];
}

// The step of the round's power loss, counted from 1.
int powerLossStepOf(int round)
{
    return 1 + round / 2 % latestPowerLossStep;
}

// The reports a kill waits for: the changes after the open's own report for a kill once the plan
// is open, every report from the start for a kill at any point.
int reportsBeforeKillOf(int round)
{
    return endOf(round) == RoundEnd::KillWhenOpen ? 1 + round / 4 % (mostChangesBeforeKill + 1)
                                                  : round / 4 % (mostReportsBeforeKill + 1);
}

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
// A step that decides what survives a crash is about to be taken or was taken.
constexpr int stepId = -4;

bool fail(const char* what, int round)
{
    std::fprintf(stderr, "crash lane: %s (round %d)\n", what, round);
    return false;
}

bool send(int fd, const Ack& ack)
{
    return OvTest::sendReport(fd, ack);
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

long long sizeOf(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// Plays a power loss at the given step: what was written to a file since its
// last flush is lost (the file is cut back to its length then), and so are
// renames whose folder was not flushed since; then the process dies at once.
class PowerLoss : public OVFileIO::DurabilityHook
{
public:
    explicit PowerLoss(int step)
        : m_stepsLeft(step)
    {
    }
    void beforeWrite(const std::string& path) override
    {
        step();
        if (!m_durableSize.count(path))
            m_durableSize[path] = std::max(0LL, sizeOf(path));
        m_unflushed.insert(path);
    }
    void afterSync(const std::string& path) override
    {
        m_durableSize[path] = sizeOf(path);
        m_unflushed.erase(path);
        step();
    }
    void beforeRename(const std::string& from, const std::string& to) override
    {
        step();
        Rename rename { from, to, std::string() };
        if (sizeOf(to) >= 0) {
            rename.replaced = to + ".replaced" + std::to_string(m_renames.size());
            if (::link(to.c_str(), rename.replaced.c_str()) != 0)
                rename.replaced.clear();
        }
        moveRecord(from, to);
        m_renames.push_back(rename);
    }
    void afterFolderSync(const std::string& path) override
    {
        const std::string folder = directoryPart(path);
        std::vector<Rename> pending;
        for (const Rename& rename : m_renames) {
            if (directoryPart(rename.to) != folder) {
                pending.push_back(rename);
                continue;
            }
            if (!rename.replaced.empty())
                ::unlink(rename.replaced.c_str());
        }
        m_renames.swap(pending);
        step();
    }

private:
    struct Rename
    {
        std::string from, to;
        std::string replaced; // a link to the file it replaced; empty when none
    };

    void step()
    {
        if (--m_stepsLeft > 0)
            return;
        for (auto it = m_renames.rbegin(); it != m_renames.rend(); ++it) {
            ::rename(it->to.c_str(), it->from.c_str());
            moveRecord(it->to, it->from);
            if (!it->replaced.empty())
                ::rename(it->replaced.c_str(), it->to.c_str());
        }
        for (const std::string& path : m_unflushed) {
            if (sizeOf(path) > m_durableSize[path])
                (void)::truncate(path.c_str(), m_durableSize[path]);
        }
        ::kill(::getpid(), SIGKILL);
    }

    void moveRecord(const std::string& from, const std::string& to)
    {
        m_unflushed.erase(to);
        m_durableSize.erase(to);
        if (m_durableSize.count(from)) {
            m_durableSize[to] = m_durableSize[from];
            m_durableSize.erase(from);
        }
        if (m_unflushed.erase(from))
            m_unflushed.insert(to);
    }

    int m_stepsLeft; // steps until the power goes
    std::map<std::string, long long> m_durableSize; // length on disk of each file written
    std::set<std::string> m_unflushed; // files written since their last flush
    std::vector<Rename> m_renames; // renames whose folder was not flushed since, in order
};

// Reports every step that decides what survives a crash, so that the test can
// kill the process between any two of them, in the open as well.
class StepReporter : public OvTest::EachStep
{
public:
    explicit StepReporter(int ackFd)
        : m_ackFd(ackFd)
    {
    }

private:
    void step() override
    {
        Ack stepTaken {};
        stepTaken.id = stepId;
        if (!send(m_ackFd, stepTaken))
            _exit(4);
    }

    int m_ackFd; // the pipe to the test
};

// The process of one round: opens the plan after the previous crash, checks
// it, then commits changes and saves until it is killed.  Never returns.
[[noreturn]] void openAndCommit(const std::string& plan, const Names& model, const Ack& maybe,
    const std::vector<int>& ids, int round, int powerLossStep, bool reportSteps, int ackFd)
{
    std::unique_ptr<OVFileIO::DurabilityHook> hook;
    if (powerLossStep > 0)
        hook = std::make_unique<PowerLoss>(powerLossStep);
    else if (reportSteps)
        hook = std::make_unique<StepReporter>(ackFd);
    OVFileIO::setDurabilityHook(hook.get());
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

// What the committing process reported: whether the plan opened whole, and
// the changes acknowledged after it.
struct Reports
{
    bool ready = false;
    bool lost = false;
    bool maybeLanded = false;
    std::vector<Ack> changes;
};

// Sorts a report into what the process said so far.
void take(Reports& reports, const Ack& ack)
{
    if (ack.id == stepId)
        return;
    if (reports.ready || reports.lost) {
        reports.changes.push_back(ack);
        return;
    }
    reports.lost = ack.id == lostId;
    reports.ready = ack.id == readyId || ack.id == readyWithMaybeId;
    reports.maybeLanded = ack.id == readyWithMaybeId;
}

// Why a committing process did not end by the test's kill, or empty.
std::string unexpectedEnd(int status)
{
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return std::string();
    if (WIFSIGNALED(status))
        return "the committing process died of signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 7)
        return "the plan lost a committed change";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 6)
        return "the plan does not open";
    return "the committing process stopped by itself with "
        + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// One lane: rounds of a process that opens, checks, commits and saves, ended
// at a chosen point by a kill or a power loss.  One more open checks the end.
// The lane takes the rounds from first on.
bool runLane(const std::string& plan, int first, int rounds)
{
    Names model;
    std::vector<int> ids;
    if (!makeLargePlan(plan, model, ids))
        return false;
    Ack maybe {}; // the change that may have landed without being acknowledged
    for (int round = first; round < first + rounds; ++round) {
        const RoundEnd end = endOf(round);
        const int step = end == RoundEnd::PowerLoss ? powerLossStepOf(round) : 0;
        const int reportsWanted = end == RoundEnd::PowerLoss ? -1 : reportsBeforeKillOf(round);
        int fds[2];
        if (::pipe(fds) != 0)
            return fail("no pipe", round);
        const pid_t child = ::fork();
        if (child < 0)
            return fail("no fork", round);
        if (child == 0) {
            ::close(fds[0]);
            openAndCommit(
                plan, model, maybe, ids, round, step, end == RoundEnd::KillAnyTime, fds[1]);
        }
        ::close(fds[1]);
        Reports reports;
        int reportCount = 0;
        Ack ack {};
        OvTest::ReportRead read = OvTest::ReportRead::Read;
        // A power loss ends the process by itself; a kill waits for its reports.
        while (reportsWanted < 0 || reportCount < reportsWanted) {
            read = OvTest::readReport(fds[0], ack);
            if (read != OvTest::ReportRead::Read)
                break;
            ++reportCount;
            take(reports, ack);
        }
        if (reportsWanted >= 0)
            ::kill(child, SIGKILL);
        while (OvTest::readReport(fds[0], ack) == OvTest::ReportRead::Read)
            take(reports, ack);
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (read == OvTest::ReportRead::NoReport)
            return fail("the committing process stopped reporting before its end", round);
        const std::string why = unexpectedEnd(status);
        if (!why.empty())
            return fail(why.c_str(), round);
        if (reports.lost)
            return fail("the plan lost a committed change", round);
        // Killed before it reported: the plan is as the last round left it.
        if (!reports.ready)
            continue;
        if (reports.maybeLanded)
            model[maybe.id] = maybe.name;
        for (const Ack& change : reports.changes)
            model[change.id] = change.name;
        maybe = changeOf(ids, round, static_cast<int>(reports.changes.size()));
    }
    OVDatabase db("OmvariProject");
    if (isError(reopen(db, plan)))
        return fail("the plan does not open", first + rounds);
    return holdsModel(db, model, maybe) || fail("the plan lost a committed change", first + rounds);
}

class DBCrash : public PlanTest
{
};

// Kills its process at the given step of those that decide what survives a
// crash (writes, flushes, renames); with acrossDisks, a rename between two
// folders fails as one between two file systems does, so that the plan and
// its backups lie on different disks.
class KillAtStep : public OvTest::EachStep
{
public:
    KillAtStep(int step, bool acrossDisks)
        : m_stepsLeft(step)
        , m_acrossDisks(acrossDisks)
    {
    }
    int renameFault(const std::string& from, const std::string& to) override
    {
        return m_acrossDisks && directoryPart(from) != directoryPart(to) ? EXDEV : 0;
    }

private:
    void step() override
    {
        if (--m_stepsLeft == 0)
            ::kill(::getpid(), SIGKILL);
    }

    int m_stepsLeft;
    bool m_acrossDisks;
};

// A save that keeps backups (the session's first, with the base copy made),
// killed at each of its steps in turn, the plan and its backups on one disk
// or two; then the next open, as the library opens after a crash or as the
// window does (what the killed save left cleared first), an edit and a save:
// the version the killed session began from is among the backups, by its
// bytes, every older backup too, and nothing but the plan is left beside it.
// Files of the user's named as a save's new and previous versions stay
// beside it as they were.
TEST_F(DBCrash, ASaveWithBackupsKilledAtAnyStepKeepsTheVersionBeforeAmongTheBackups)
{
    const struct
    {
        bool acrossDisks;
        bool asTheWindow;
        bool usersFiles;
    } cases[] = { { false, false, false }, { false, true, false }, { true, false, false },
        { true, true, false }, { false, false, true }, { true, true, true } };
    for (const auto& c : cases) {
        const bool acrossDisks = c.acrossDisks;
        const bool asTheWindow = c.asTheWindow;
        SCOPED_TRACE(std::string(acrossDisks ? "two disks" : "one disk")
            + (asTheWindow ? ", the window's open" : ", the library's open")
            + (c.usersFiles ? ", the user's files beside the plan" : ""));
        bool finished = false;
        for (int step = 1; step < 200 && !finished; ++step) {
            SCOPED_TRACE(step);
            const std::string name = std::to_string(acrossDisks) + std::to_string(asTheWindow)
                + std::to_string(c.usersFiles) + "/" + std::to_string(step);
            const std::string folder = path(name);
            ASSERT_EQ(makeDirectory(folder, true), OVErrC_ok);
            const std::string plan = makePlan(name + "/plan.ovp", { "Ann" });
            const std::vector<std::string> usersFiles { plan + ".new", plan + ".old" };
            for (const std::string& file : usersFiles) {
                if (c.usersFiles)
                    ASSERT_EQ(OVFileIO::writeDurably(file, "the user's " + file), OVErrC_ok);
            }
            const std::string part = OVDatabase::makePartPath(plan, true);
            const std::vector<std::string> older { "older backup 0\n", "older backup 1\n" };
            for (std::size_t i = 0; i < older.size(); ++i)
                ASSERT_EQ(
                    OVFileIO::writeDurably(part + ".bk" + std::to_string(i), older[i]), OVErrC_ok);
            const std::string versionBefore = readFile(plan);

            KillAtStep kill(step, acrossDisks);
            int status = 0;
            ASSERT_NO_FATAL_FAILURE(saveInAProcess(plan, kill, status));
            finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            ASSERT_TRUE(finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
                << "the saving process ended with " << status;

            OVDatabase db("OmvariProject");
            if (asTheWindow) {
                ASSERT_EQ(OVDBStorage::clearInterruptedSave(plan, db.getBackupCount()), OVErrC_ok);
                ASSERT_EQ(openPlan(db, plan), OVErrC_ok);
            } else {
                ASSERT_EQ(reopen(db, plan), OVErrC_ok);
            }
            ASSERT_GT(addUser(db, "Cid", "Add Cid"), 0);
            ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
            ASSERT_EQ(db.close(), OVErrC_ok);

            std::multiset<std::string> backups;
            for (int i = 0; i < 10; ++i) {
                const std::string name = part + ".bk" + std::to_string(i);
                if (fileExists(name))
                    backups.insert(readFile(name));
            }
            EXPECT_EQ(backups.count(versionBefore), 1u) << "the version before, kept once";
            for (const std::string& text : older)
                EXPECT_EQ(backups.count(text), 1u) << text;
            EXPECT_EQ(QDir(QString::fromStdString(folder))
                          .entryList(QDir::Files | QDir::Hidden)
                          .join(", ")
                          .toStdString(),
                c.usersFiles ? "plan.ovp, plan.ovp.new, plan.ovp.old" : "plan.ovp");
            for (const std::string& file : usersFiles) {
                if (c.usersFiles)
                    EXPECT_EQ(readFile(file), "the user's " + file);
            }
        }
        EXPECT_TRUE(finished) << "a save of more steps than the test goes through";
    }
}

// A process may only end by the test's kill or power loss: one that aborts,
// say on a sanitizer report, fails the test.
TEST_F(DBCrash, KilledAtAnyMomentOrWithoutPowerThePlanKeepsEveryCommittedChange)
{
    std::vector<pid_t> lanes;
    const int rounds = roundCount * OvTest::thoroughness() / laneCount;
    for (int lane = 0; lane < laneCount; ++lane) {
        const std::string plan = path("lane" + std::to_string(lane) + "/large.ovp");
        ASSERT_EQ(makeDirectory(directoryPart(plan), true), OVErrC_ok);
        const pid_t worker = ::fork();
        ASSERT_GE(worker, 0);
        if (worker == 0)
            _exit(runLane(plan, lane * rounds, rounds) ? 0 : 1);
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
