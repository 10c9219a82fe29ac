// A window killed at chosen points while it commits and autosaves: every restart opens the plan
// without a question and with every committed change.
#include "dbqtfixture.h"
#include "tests/common/childreport.h"
#include "tests/common/filefaults.h"
#include "tests/common/thoroughness.h"

#include "LibCore/fileutils/ovfileio.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace OvDbQtTest {
namespace {

// A save takes the same steps for any size of plan: large enough that each
// open and save does real work, small enough for many runs.
constexpr int planSize = 2000;
constexpr int runs = 40;
constexpr int changesPerSave = 10;
// The kills after a number of changes go through fewestChangesBeforeKill and
// on; the stops inside saves through every step of the first saves from 1 to
// runs / 2, one run each.
constexpr int fewestChangesBeforeKill = 15;
constexpr int changeCountsBeforeKill = 26;

std::vector<int> idsOfNames(const Plan& plan)
{
    std::vector<int> ids;
    for (const auto& [id, name] : namesOf(plan))
        ids.push_back(id);
    return ids;
}

// What the child tells the test: a change it committed, or that it stopped
// inside a full save to be killed there.
struct Report
{
    enum Kind { Changed, StoppedInSave } kind;
    int id;
    char name[24];
};

// Whether the child is inside a full save: "1" from before it starts to after it ended.
void noteSaving(const std::string& marker, bool saving)
{
    std::FILE* out = std::fopen(marker.c_str(), "w");
    if (!out)
        _exit(7);
    std::fputs(saving ? "1" : "0", out);
    std::fflush(out);
    fsync(fileno(out));
    std::fclose(out);
}

// Stops the child for good at the n-th step of its full saves that decides
// what survives a crash (a write, a flush, a rename), after telling the test;
// the test then kills it there.  Steps outside a full save do not count.
class StopInSave : public OvTest::EachStep
{
public:
    StopInSave(int step, int reportFd)
        : m_stepsLeft(step)
        , m_reportFd(reportFd)
    {
    }

    std::atomic<bool> saving { false }; // set by the child around each full save

private:
    void step() override
    {
        if (!saving || --m_stepsLeft > 0)
            return;
        Report stopped {};
        stopped.kind = Report::StoppedInSave;
        if (!OvTest::sendReport(m_reportFd, stopped))
            _exit(8);
        for (;;)
            ::pause();
    }

    int m_stepsLeft; // steps of full saves until the child stops
    int m_reportFd; // the pipe to the test
};

// The child: opens the plan in a window and renames entries for ever,
// reporting each committed change, with a full save every 10 changes.  With
// stopStep, it stops at that step of its full saves.
[[noreturn]] void workUntilKilled(
    const std::string& file, const std::string& marker, int run, int stopStep, int reportFd)
{
    StopInSave stopper(stopStep, reportFd);
    if (stopStep > 0)
        OVFileIO::setDurabilityHook(&stopper);
    Plan plan;
    OVDBManagerQt window(&plan);
    if (window.loadFile(file) != OVErrC_ok || !plan.isLoaded())
        _exit(3);
    const std::vector<int> entries = idsOfNames(plan);
    if (entries.empty())
        _exit(4);
    for (int i = 0;; ++i) {
        Report change {};
        change.kind = Report::Changed;
        change.id = entries[static_cast<std::size_t>(i) % entries.size()];
        const std::string name = "change " + std::to_string(run) + "-" + std::to_string(i);
        std::snprintf(change.name, sizeof change.name, "%s", name.c_str());
        if (renameUser(plan, change.id, change.name, "Rename") != OVErrC_ok)
            _exit(5);
        if (!OvTest::sendReport(reportFd, change))
            _exit(9);
        if (i % changesPerSave == changesPerSave - 1) {
            noteSaving(marker, true);
            stopper.saving = true;
            if (window.autoSave(true) != OVErrC_ok)
                _exit(6);
            stopper.saving = false;
            noteSaving(marker, false);
        }
    }
}

// Why a child did not end by the test's kill, or empty.
std::string unexpectedEnd(int status)
{
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return std::string();
    if (WIFSIGNALED(status))
        return "the child died of signal " + std::to_string(WTERMSIG(status));
    return "the child ended by itself with " + std::to_string(WEXITSTATUS(status));
}

class CrashTest : public PlanQtTest
{
};

// Half of the runs kill the child once it reported a chosen number of
// changes, wherever it then is; the other half kill it at a chosen step
// inside a full save.  Neither depends on how fast the machine is.  More runs
// (OV_TEST_THOROUGH) go through the same numbers again, after other histories.
TEST_F(CrashTest, EveryRestartOpensWithoutQuestionsAndKeepsEveryCommittedChange)
{
    params.set("AutoSave", "1");
    for (int i = 0; i < planSize; ++i) {
        auto* added = new Entry;
        added->setName("entry " + std::to_string(i));
        ASSERT_EQ(db.addObject(added, &db, "E", "", -1, ""), OVErrC_ok);
    }
    ASSERT_EQ(db.commitTransaction("Fill"), OVErrC_ok);
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    ASSERT_EQ(db.close(), OVErrC_ok);
    OVClock::clearFixed(); // the child's files need real times

    const std::string marker = path("saving.txt");
    int changes = 0;
    int killedWhileSaving = 0;
    Report last {}; // the last change any child reported
    last.id = -1;
    const int runCount = runs * OvTest::thoroughness();
    for (int run = 0; run < runCount; ++run) {
        SCOPED_TRACE(run);
        const bool stopInSave = run % 2 == 1;
        const int wanted
            = stopInSave ? 0 : fewestChangesBeforeKill + run / 2 % changeCountsBeforeKill;
        const int stopStep = stopInSave ? 1 + run / 2 % (runs / 2) : 0;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::fflush(stdout);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            workUntilKilled(m_file, marker, run, stopStep, fds[1]);
        }
        ::close(fds[1]);
        int reported = 0;
        bool stopped = false;
        OvTest::ReportRead read = OvTest::ReportRead::Read;
        Report report {};
        while (!stopped && (stopInSave || reported < wanted)) {
            read = OvTest::readReport(fds[0], report);
            if (read != OvTest::ReportRead::Read)
                break;
            stopped = report.kind == Report::StoppedInSave;
            if (!stopped) {
                ++reported;
                last = report;
            }
        }
        kill(child, SIGKILL);
        // What the child committed between its last report read and the kill.
        while (OvTest::readReport(fds[0], report) == OvTest::ReportRead::Read) {
            if (report.kind == Report::Changed) {
                ++reported;
                last = report;
            }
        }
        ::close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_NE(read, OvTest::ReportRead::NoReport)
            << "the child reported " << reported << " changes and then nothing for "
            << OvTest::reportLimitMs << " ms; it was never killed where the test wanted";
        ASSERT_EQ(unexpectedEnd(status), "") << "after " << reported << " changes";
        changes += reported;
        if (readFile(marker) == "1") {
            ++killedWhileSaving;
            writeFile(marker, "0");
        }
        if (stopInSave) {
            EXPECT_TRUE(stopped) << "the child was killed before it stopped inside a save";
        }

        Plan reopened;
        OVDBManagerQt window(&reopened);
        boxes.boxes.clear();
        ASSERT_EQ(window.loadFile(m_file), OVErrC_ok) << (OVError::instance()->hasPendingError()
                ? OVError::instance()->pendingDetails()->aspect(0)
                : std::string()) << ::testing::PrintToString(boxes.titles());
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().title;
        if (last.id >= 0) {
            const auto* entry = dynamic_cast<const OVDBUser*>(reopened.getObject(last.id));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->getName(), last.name);
        }
        ASSERT_EQ(window.confirmClose(), OVErrC_ok);
    }
    // The children got well into their work: many changes, many full saves.
    EXPECT_GT(changes, runCount * 10);
    EXPECT_GE(killedWhileSaving, 3) << "too few kills landed inside a full save";
    std::cout << killedWhileSaving << " of " << runCount << " kills came during a full save\n";
}

} // namespace
} // namespace OvDbQtTest
