// Undo and Redo against the record of the programs a task's lines ran, and a crash or a full disk
// while they start: a step taken back gives back the plan's changes, never a run, and nothing
// runs twice unasked.
#include "actiontestsupport.h"

#include "AppOmvariDiary/diary/actions/commandconsent.h"
#include "AppOmvariDiary/diary/actions/commandnotes.h"
#include "AppOmvariDiary/diary/actions/plancommands.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/storage/ovdbstorage.h"
#include "tests/common/childreport.h"
#include "tests/common/filefaults.h"
#include "tests/common/testfiles.h"

#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace OvActionTest {
namespace {

class CommandUndo : public ActionPlan
{
protected:
    // A new plan file of its own, holding the task and another one.
    void fresh(const std::string& name)
    {
        if (plan.isLoaded()) {
            ASSERT_EQ(plan.stopSession(), OVErrC_ok);
            ASSERT_EQ(plan.close(), OVErrC_ok);
        }
        m_file = QDir(m_dir.path()).filePath(QString::fromStdString(name + ".ovp")).toStdString();
        ASSERT_EQ(plan.openWritable(m_file, true, "", false, false, false, "", true), OVErrC_ok);
        task = add("Task");
        other = add("Other");
        ASSERT_EQ(plan.commitTransaction("Setup"), OVErrC_ok);
        mgr.m_runs.clear();
        // Every question about the plan's commands is answered Yes.
        questions.answers.assign(50, OVPrompter::Yes);
    }

    // The task's lines, then two steps of another task's, so that the Undos below take back
    // no step of the task's own set-up.
    void commands(const std::string& text, bool weekly)
    {
        at(task).getCommand()->setCommandsText(text);
        if (weekly) {
            EntryTime* time = at(task).getTime();
            time->setStartAfter(OVDate(2024, 2, 5, 9, 0, 0, 0, 0));
            time->setDue(OVDate(2024, 2, 5, 17, 0, 0, 0, 0));
            EntryRepeat* repeat = at(task).getRepeat();
            repeat->setRepeating(true);
            repeat->setStartRepeat("+1 week");
            repeat->setDueRepeat("+1 week");
        }
        ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
        for (const char* title : { "Other 1", "Other 2" }) {
            at(other).getProps()->setTitle(title);
            ASSERT_EQ(plan.commitTransaction(title), OVErrC_ok);
        }
    }

    // How often each program ran.
    std::map<std::string, int> runs() const
    {
        std::map<std::string, int> counted;
        for (const std::vector<std::string>& line : mgr.m_runs)
            ++counted[line.front()];
        return counted;
    }
    std::string ranRecord() { return at(task).getCommand()->getExecutedCommands(); }
    // The programs' first arguments, in the order they ran.
    std::vector<std::string> startedPrograms() const
    {
        std::vector<std::string> started;
        for (const std::vector<std::string>& line : mgr.m_runs)
            started.push_back(line.size() > 1 ? line[1] : line.front());
        return started;
    }
    // Writes lines into the entry's commands as the entry editor does, its OK allowing them.
    void writeInEditor(DiaryEntry& entry, const std::string& lines)
    {
        const WrittenCommands editor(plan, entry);
        ASSERT_EQ(entry.getCommand()->setCommandsText(lines), OVErrC_ok);
        editor.allow(plan, entry);
    }
    OVDate due() { return at(task).getTime()->getOwnDue(); }

    void reopen(bool saved)
    {
        if (saved)
            ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(plan.close(), OVErrC_ok);
        ASSERT_EQ(plan.openWritable(
                      m_file, false, "", true, plan.hasPartialFile(m_file), false, "", true),
            OVErrC_ok);
    }

    int task = -1;
    int other = -1;
};

// Each action, undone once and twice (the second time after a full save; then a crash after the
// Undo, and a Redo and Undo again), then done again: every line has run once, the Undo took back
// the completion and the move to the next occurrence, and the record reads back from the files as
// it stood.
TEST_F(CommandUndo, NoLineRunsTwiceAfterItsActionIsUndone)
{
    const std::map<std::string, int> all { { "begin", 1 }, { "work", 1 }, { "end", 1 } };
    const struct
    {
        const char* name;
        std::vector<const char*> actions;
        bool weekly;
        std::map<std::string, int> ran; // by the actions
        // Done again, the actions complete the task (or move it on) once more; Run All, which
        // then runs nothing, leaves it as the Undo did.
        bool completesAgain;
    } cases[] = {
        { "Start Session", { "StartSession" }, false, { { "begin", 1 } }, false },
        { "Complete", { "Complete" }, false, all, true },
        { "Start Session and Complete Session", { "StartSession", "CompleteSession" }, false, all,
            true },
        { "Complete Session, moving on", { "StartSession", "CompleteSession" }, true, all, true },
        { "Run All, the last line completing", { "CommandRunAll" }, false, all, false },
        { "Run All, moving on", { "CommandRunAll" }, true, all, false },
    };
    int made = 0;
    for (const auto& c : cases) {
        for (const int undos : { 1, 2 }) {
            SCOPED_TRACE(std::string(c.name) + ", undone " + std::to_string(undos));
            fresh("plan" + std::to_string(++made));
            commands("@AUTOSTART\nbegin\n@AUTOSTART=0\nwork\n@AUTOEND\nend", c.weekly);
            const OVDate dueBefore = due();
            const auto act = [&] {
                for (const std::string action : c.actions) {
                    if (action != "Complete") {
                        ASSERT_EQ(run(action, { { task, -1 } }), OVErrC_ok) << action;
                        continue;
                    }
                    // As the window completes: the lines not yet run first, then the task
                    // unless its last line completed it.
                    auto completing = record({ { task, -1 } });
                    completing->setCompleting(true);
                    ASSERT_EQ(mgr.doAction("CommandRunAll", completing.get(), ""), OVErrC_ok);
                    if (!at(task).isComplete())
                        ASSERT_EQ(run(action, { { task, -1 } }), OVErrC_ok);
                }
            };
            act();
            ASSERT_EQ(runs(), c.ran);
            // What ran for the occurrence, which moving on cleared.
            std::string ran;
            for (const std::vector<std::string>& line : mgr.m_runs)
                ran += line.front() + ";";
            // The second Undo also goes back past a full save.
            if (undos == 2)
                ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
            for (int i = 0; i < undos; ++i)
                ASSERT_EQ(run("Undo", {}), OVErrC_ok);
            EXPECT_EQ(ranRecord(), ran);
            EXPECT_FALSE(at(task).isComplete());
            EXPECT_EQ(due(), dueBefore);
            reopen(false);
            EXPECT_EQ(ranRecord(), ran);
            ASSERT_EQ(run("Redo", {}), OVErrC_ok);
            ASSERT_EQ(run("Undo", {}), OVErrC_ok);
            EXPECT_EQ(runs(), c.ran) << "Redo runs nothing";

            act();
            EXPECT_EQ(runs(), c.ran);
            EXPECT_EQ(c.weekly ? due() != dueBefore : at(task).isComplete(), c.completesAgain);
            const std::string after = ranRecord();
            reopen(true);
            EXPECT_EQ(ranRecord(), after);
        }
    }
}

// The plan file and its companions as they stand on disk: what a crash now leaves; nullopt for
// a file that is not there.
using DiskState = std::map<std::string, std::optional<std::string>>;

DiskState diskStateOf(const std::string& file)
{
    const OVDBStorage::FileNames companions = OVDBStorage::companionNames(file);
    DiskState state;
    for (const std::string& path :
        { file, companions.partial, companions.index, companions.base }) {
        state[path] = QFile::exists(QString::fromStdString(path))
            ? std::optional<std::string>(OvTest::readFile(path))
            : std::nullopt;
    }
    return state;
}

void putBack(const DiskState& state)
{
    for (const auto& [path, text] : state) {
        if (text)
            OvTest::writeFile(path, *text);
        else
            QFile::remove(QString::fromStdString(path));
    }
}

// Takes the files as they stand when the commands question shows, as a crash then would leave
// them; the question is answered No, so that nothing else runs.
class CrashingPrompter : public OVPrompter
{
public:
    CrashingPrompter(const std::string& file, std::optional<DiskState>& left)
        : m_file(file)
        , m_left(left)
    {
    }
    int prompt(const std::string&, const std::string&, int, int, int) override { return No; }
    int promptList(const std::string&, const OVQuestionText&, int, int, int) override
    {
        if (!m_left)
            m_left = diskStateOf(m_file);
        return No;
    }

private:
    std::string m_file;
    std::optional<DiskState>& m_left;
};

// A crash or a kill while the commands question waits for a later line of Run All: the program
// started again finds the files as they stood, which hold the runs before the question, so Run
// All again runs each program once.  The later line is the task's own second one after a line the
// user wrote here, or the second task's after the first task's lines in a selection.
TEST_F(CommandUndo, ACrashWhileALaterLinesQuestionWaitsRunsNoProgramTwice)
{
    const struct
    {
        const char* name;
        bool selection; // the line asked about is the other task's
    } cases[] = { { "the task's second line", false }, { "the second task of a selection", true } };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh("crash" + std::to_string(++made));
        writeInEditor(at(task), "true mine");
        if (c.selection)
            at(other).getCommand()->setCommandsText("true theirs");
        else
            at(task).getCommand()->setCommandsText("true mine\ntrue theirs");
        ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
        std::vector<std::pair<int, int>> selected { { task, -1 } };
        if (c.selection)
            selected.push_back({ other, -1 });

        std::optional<DiskState> left;
        auto param = record(selected);
        param->setContext(param->getSelectedId(), OVIdList(), -1, OVDateSlot(),
            new CrashingPrompter(m_file, left));
        ASSERT_EQ(mgr.doAction("CommandRunAll", param.get(), ""), OVErrC_ok);
        ASSERT_TRUE(left) << "the question was asked";
        EXPECT_EQ(startedPrograms(), std::vector<std::string> { "mine" });

        ASSERT_EQ(plan.close(), OVErrC_ok);
        putBack(*left);
        ASSERT_EQ(plan.openWritable(
                      m_file, false, "", true, plan.hasPartialFile(m_file), false, "", true),
            OVErrC_ok);
        ASSERT_EQ(run("CommandRunAll", selected), OVErrC_ok);
        EXPECT_EQ(startedPrograms(), (std::vector<std::string> { "mine", "theirs" }));
    }
}

// Run All over a selection, undone, then done again, also after a crash after the Undo: each
// program has run once, and the record of what ran reads back as it stood.
TEST_F(CommandUndo, RunAllOverASelectionUndoneRunsNoProgramTwice)
{
    fresh("selection");
    at(task).getCommand()->setCommandsText("true first\ntrue second");
    at(other).getCommand()->setCommandsText("true third");
    ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
    const std::vector<std::pair<int, int>> both { { task, -1 }, { other, -1 } };
    const std::vector<std::string> all { "first", "second", "third" };
    ASSERT_EQ(run("CommandRunAll", both), OVErrC_ok);
    ASSERT_EQ(startedPrograms(), all);
    const std::string ranOfTask = ranRecord();
    const std::string ranOfOther = at(other).getCommand()->getExecutedCommands();
    ASSERT_EQ(run("Undo", {}), OVErrC_ok);
    EXPECT_EQ(plan.getUndoText(), "Commands");
    ASSERT_EQ(run("CommandRunAll", both), OVErrC_ok);
    EXPECT_EQ(startedPrograms(), all);
    ASSERT_EQ(run("Undo", {}), OVErrC_ok);
    reopen(false);
    ASSERT_EQ(run("CommandRunAll", both), OVErrC_ok);
    EXPECT_EQ(startedPrograms(), all);
    EXPECT_EQ(ranRecord(), ranOfTask);
    EXPECT_EQ(at(other).getCommand()->getExecutedCommands(), ranOfOther);
}

// A window of a child process: tells the test the number of each line whose program it starts
// (its first argument), and stops for good once it started stopAt of them, for the test to kill
// it there.
class StartReportingMgr : public RecordingMgr
{
public:
    StartReportingMgr(Diary* plan, Questions& questions, int reportFd, int stopAt)
        : RecordingMgr(plan, questions)
        , m_reportFd(reportFd)
        , m_stopAt(stopAt)
    {
    }
    int runProgram(const std::string&, const std::vector<std::string>& arguments) override
    {
        const int line = arguments.empty() ? -1 : std::atoi(arguments.front().c_str());
        if (!OvTest::sendReport(m_reportFd, line))
            _exit(8);
        if (++m_started == m_stopAt) {
            for (;;)
                ::pause();
        }
        return OVErrC_ok;
    }

private:
    int m_reportFd;
    int m_stopAt;
    int m_started = 0;
};

class CommandCrash : public CommandUndo
{
protected:
    // Allows every command of the plan as a Yes to the commands question does.
    void allowAll()
    {
        const std::vector<PlanCommand> asked
            = PlanCommands::notWrittenHere(m_file, PlanCommands::commandsOf(plan));
        PlanCommands::allow(m_file, PlanCommands::commandsDigest(asked));
    }

    // Run All over selected in a child process that opens the plan as a new start of the
    // program does, killed once it started stopAt programs; then the plan opened again here.
    // The numbers of the lines whose programs the child started.
    std::set<int> runAllKilledAt(const std::vector<std::pair<int, int>>& selected, int stopAt)
    {
        std::set<int> started;
        EXPECT_EQ(plan.close(), OVErrC_ok);
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        std::fflush(stdout);
        const pid_t child = fork();
        EXPECT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            if (isError(plan.openWritable(
                    m_file, false, "", true, plan.hasPartialFile(m_file), false, "", true)))
                _exit(3);
            StartReportingMgr window(&plan, questions, fds[1], stopAt);
            window.doAction("CommandRunAll", record(selected).get(), "");
            _exit(4); // the test kills it before its run is over
        }
        ::close(fds[1]);
        int line = 0;
        OvTest::ReportRead read = OvTest::ReportRead::Read;
        while (static_cast<int>(started.size()) < stopAt
            && (read = OvTest::readReport(fds[0], line)) == OvTest::ReportRead::Read)
            started.insert(line);
        kill(child, SIGKILL);
        ::close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(read, OvTest::ReportRead::Read) << "the child ended or stopped reporting";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child was not killed where the test wanted";
        EXPECT_EQ(plan.openWritable(
                      m_file, false, "", true, plan.hasPartialFile(m_file), false, "", true),
            OVErrC_ok);
        return started;
    }

    // The numbers of the lines run here since the plan opened again.
    std::set<int> ranHere() const
    {
        std::set<int> ran;
        for (const std::vector<std::string>& run : mgr.m_runs)
            ran.insert(run.size() > 1 ? std::atoi(run[1].c_str()) : -1);
        return ran;
    }

    // The numbers of the lines the last commands question marks as about to start when the record
    // was last kept, by their words.
    std::set<int> askedAsStarted() const
    {
        std::set<int> marked;
        if (questions.lists.empty())
            return marked;
        for (const OVCommandRow& row : questions.lists.back().commands) {
            if (row.entry.find("the record of what ran was last kept as it was about to start")
                    != std::string::npos
                && row.words.size() > 1)
                marked.insert(std::atoi(row.words[1].c_str()));
        }
        return marked;
    }
};

// Run All over 200 selected tasks, the plan's commands allowed for good, the program killed as it
// started the 150th; and Run All of one task's 20 lines the user wrote here, killed at the third.
// Started again, Run All runs none of the lines that may have started without asking: the
// question names each as one about to start when the record was last kept, and its No runs
// nothing.
TEST_F(CommandCrash, AKillWhileProgramsStartRunsNoneOfThemAgainUnasked)
{
    const struct
    {
        const char* name;
        int tasks;
        int linesEach;
        int killedAt;
        bool writtenHere; // the lines run as the user wrote them here, else by a standing Yes
    } cases[] = {
        { "a selection of 200 tasks, killed at the 150th", 200, 1, 150, false },
        { "one task of 20 lines, killed at the third", 1, 20, 3, true },
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh("killed" + std::to_string(++made));
        std::vector<std::pair<int, int>> selected;
        int number = 0;
        for (int t = 0; t < c.tasks; ++t) {
            const int id = t == 0 ? task : add("Task " + std::to_string(t));
            std::string lines;
            for (int k = 0; k < c.linesEach; ++k)
                lines += "true " + std::to_string(++number) + "\n";
            if (c.writtenHere)
                writeInEditor(at(id), lines);
            else
                at(id).getCommand()->setCommandsText(lines);
            selected.push_back({ id, -1 });
        }
        ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
        if (!c.writtenHere)
            allowAll();

        const std::set<int> started = runAllKilledAt(selected, c.killedAt);
        ASSERT_EQ(static_cast<int>(started.size()), c.killedAt);
        questions = Questions();
        ASSERT_EQ(run("CommandRunAll", selected), OVErrC_ok);
        EXPECT_EQ(ranHere(), std::set<int>()) << "the No runs nothing";
        EXPECT_EQ(questions.lists.size(), 1u) << "the lines that may have started are asked about";
        const std::set<int> marked = askedAsStarted();
        for (const int line : started)
            EXPECT_EQ(marked.count(line), 1u) << "line " << line << " is not marked as started";
    }
}

// The record of the lines about to run refused by a full disk or a folder that cannot be written:
// no program starts, and the error says why and what to do; with room again, each runs once.
TEST_F(CommandCrash, ARecordTheDiskRefusesStartsNoProgram)
{
    const struct
    {
        const char* name;
        int error;
        const char* says;
    } cases[] = {
        { "a full disk", ENOSPC, "as its disk is full.  Free some space on that disk" },
        { "a read-only folder", EROFS, "as that folder cannot be written (it is read-only" },
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh("refused" + std::to_string(++made));
        at(task).getCommand()->setCommandsText("true 1\ntrue 2");
        at(other).getCommand()->setCommandsText("true 3");
        ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
        allowAll();
        const std::vector<std::pair<int, int>> both { { task, -1 }, { other, -1 } };
        {
            OvTest::FileFaults faults;
            faults.failWrites(directoryPart(OVDBStorage::companionNames(m_file).partial), c.error);
            EXPECT_TRUE(isError(run("CommandRunAll", both)));
            EXPECT_GT(faults.failedWrites, 0);
        }
        EXPECT_EQ(ranHere(), std::set<int>()) << "no program starts";
        ASSERT_TRUE(OVError::instance()->hasPendingError());
        const std::string said = pendingErrorMessage();
        OVError::instance()->popPendingError();
        EXPECT_NE(said.find("No program was started"), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find("run the commands again"), std::string::npos) << said;

        ASSERT_EQ(run("CommandRunAll", both), OVErrC_ok);
        EXPECT_EQ(ranHere(), (std::set<int> { 1, 2, 3 }));
        reopen(false);
        ASSERT_EQ(run("CommandRunAll", both), OVErrC_ok);
        EXPECT_EQ(mgr.m_runs.size(), 3u) << "each ran once";
    }
}

// A window that calls onStart as each program starts.
class StartWatchingMgr : public RecordingMgr
{
public:
    using RecordingMgr::RecordingMgr;
    int runProgram(const std::string& program, const std::vector<std::string>& arguments) override
    {
        onStart();
        return RecordingMgr::runProgram(program, arguments);
    }
    std::function<void()> onStart;
};

// The record of what ran refused once the programs started (the disk filled meanwhile): the
// action fails with the refusal, and the files still hold the lines as about to run, so that a
// crash then, or an edit and its Undo, asks about each and runs none of them again unasked.
TEST_F(CommandCrash, ARecordRefusedAfterTheProgramsStartedLeavesThemInDoubt)
{
    int made = 0;
    for (const bool crash : { true, false }) {
        SCOPED_TRACE(crash ? "a crash" : "an edit and its Undo");
        fresh("filled" + std::to_string(++made));
        at(task).getCommand()->setCommandsText("true 1\ntrue 2");
        at(other).getCommand()->setCommandsText("true 3");
        ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
        allowAll();
        const std::vector<std::pair<int, int>> both { { task, -1 }, { other, -1 } };
        std::optional<OvTest::FileFaults> faults;
        StartWatchingMgr window(&plan, questions);
        window.onStart = [&] {
            if (faults)
                return;
            faults.emplace();
            faults->failWrites(directoryPart(OVDBStorage::companionNames(m_file).partial), ENOSPC);
        };
        EXPECT_TRUE(isError(window.doAction("CommandRunAll", record(both).get(), "")));
        ASSERT_EQ(window.m_runs.size(), 3u);
        ASSERT_TRUE(faults && faults->failedWrites > 0);
        OVError::instance()->popPendingError();
        const DiskState left = diskStateOf(m_file);
        faults.reset();

        if (crash) {
            ASSERT_EQ(plan.close(), OVErrC_ok);
            putBack(left);
            ASSERT_EQ(plan.openWritable(
                          m_file, false, "", true, plan.hasPartialFile(m_file), false, "", true),
                OVErrC_ok);
        } else {
            at(other).getProps()->setTitle("Edited");
            ASSERT_EQ(plan.commitTransaction("Edit"), OVErrC_ok);
            ASSERT_EQ(run("Undo", {}), OVErrC_ok);
        }
        questions = Questions();
        ASSERT_EQ(run("CommandRunAll", both), OVErrC_ok);
        EXPECT_EQ(ranHere(), std::set<int>()) << "the No runs nothing";
        EXPECT_EQ(askedAsStarted(), (std::set<int> { 1, 2, 3 }));
    }
}

// A line the user wrote here, kept as about to run when the program ended: with nobody there to
// ask, it runs not, and its note says it may have run, not that the plan's commands were not
// allowed.
TEST_F(CommandCrash, ALineWrittenHereInDoubtWaitsForAQuestionWithNobodyToAsk)
{
    fresh("nobody");
    writeInEditor(at(task), "true 1");
    ASSERT_EQ(plan.commitTransaction("Commands"), OVErrC_ok);
    ASSERT_EQ(
        EntryCommand::keepAboutToRunInPlace(plan, { { &at(task), { "true 1" } } }), OVErrC_ok);
    reopen(false);
    ASSERT_TRUE(at(task).getCommand()->getCommands().front().mayHaveStarted());
    auto param = record({ { task, -1 } });
    bool stop = false;
    ASSERT_EQ(mgr.doEntryAction("CommandRunAll", *param, task, -1, nullptr, true, stop), OVErrC_ok);
    EXPECT_EQ(ranHere(), std::set<int>());
    const CommandNotes::Notes notes = CommandNotes::read(m_file);
    const CommandNote* note = CommandNotes::find(notes, task, "true 1");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->held, CommandNote::InDoubt);
}

} // namespace
} // namespace OvActionTest
