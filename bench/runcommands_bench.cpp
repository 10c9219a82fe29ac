// Benchmark of Run All on one entry of approved commands (1,000 and 2,000 commands against 100,
// printed as the ratio of the time per command), of Run All over 250 to 2,000 selected tasks of
// one line each in plans of 1,000 and 10,000 tasks (against 250 of 1,000, per task, and 1,000 of
// 10,000 against a full save of its plan, whose cost no change of the commands' moves), of the
// commands question of a received plan whose entry has a long title, and of a refusal and a run
// beside 10,000 held-back lines of 100 other plan files against none.
#include "AppOmvariDiary/diary/actions/diaryactionmgr.h"
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibGui/base/ovprompter.h"
#include "LibObject/object/ovidlist.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

using namespace Omvari;

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Allows the plan's commands, once, as the user did.
class AllowingPrompter : public OVPrompter
{
public:
    int prompt(const std::string&, const std::string&, int, int, int) override
    {
        ++m_asked;
        return Yes;
    }
    int m_asked = 0;
};

// Refuses the plan's commands, keeping the size of the question it was asked.
class RefusingPrompter : public OVPrompter
{
public:
    int promptList(const std::string&, const OVQuestionText& text, int, int, int) override
    {
        m_bytes = text.lead.size() + text.body.size() + text.closing.size();
        for (const OVCommandRow& row : text.commands) {
            m_bytes += row.entry.size() + row.written.size();
            for (const std::string& word : row.words)
                m_bytes += word.size();
        }
        return No;
    }
    std::size_t m_bytes = 0;
};

// Starts no program: what is measured is the action's own work.
class QuietMgr : public DiaryActionMgr
{
public:
    using DiaryActionMgr::DiaryActionMgr;
    int runProgram(const std::string&, const std::vector<std::string>&) override
    {
        ++m_runs;
        return OVErrC_ok;
    }
    int m_runs = 0;
};

// plan opened anew as the file name in the bench's folder, without backups,
// and its one new entry; null when either fails.
DiaryEntry* newPlanWithEntry(Diary& plan, const std::string& name)
{
    const std::string file = joinPath(folder().path().toStdString(), name);
    if (isError(plan.openWritable(file, true, "", false, false, false, "", true)))
        return nullptr;
    plan.setBackupCount(0);
    DiaryEntry* entry = nullptr;
    return isError(plan.createEntry(nullptr, std::string(), -1, &entry)) ? nullptr : entry;
}

// The best time per command of the iterations, by the number of commands.
std::map<int, double>& perCommand()
{
    static std::map<int, double> best;
    return best;
}

// Run All on an entry of count commands, each a program with two
// arguments; between the iterations the commands are opened again.
void BM_RunAllCommands(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Diary plan;
    DiaryEntry* entry = newPlanWithEntry(plan, "commands" + std::to_string(count) + ".ovp");
    if (!entry)
        return state.SkipWithError("open");
    entry->getProps()->setTitle("Many commands");
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "true step" + std::to_string(i) + " --quiet\n";
    entry->getCommand()->setCommandsText(lines);
    const int id = entry->getId();
    if (isError(plan.commitTransaction("Commands")))
        return state.SkipWithError("commit");
    AllowingPrompter prompter;
    QuietMgr mgr(&plan);
    for (auto _ : state) {
        state.PauseTiming();
        plan.getEntry(id)->getCommand()->resetCommands();
        if (isError(plan.commitTransaction("Reset")))
            return state.SkipWithError("reset");
        mgr.m_runs = 0;
        state.ResumeTiming();
        const double start = threadSeconds();
        const int status = mgr.doNamedAction(&prompter, "", id, "CommandRunAll", "", "", "", "");
        const double taken = threadSeconds() - start;
        if (isError(status) || mgr.m_runs != count)
            return state.SkipWithError("run all");
        auto& best = perCommand().emplace(count, 1e9).first->second;
        best = std::min(best, taken / count);
    }
    state.counters["questions"] = prompter.m_asked;
    plan.close();
}

// The best times per selected task of Run All over a selection, by the plan's tasks and the
// selected ones.
struct SelectionFigures
{
    double processor = 1e9; // the benchmark thread's
    double clock = 1e9; // on the clock, the flushes to disk included
    // The reference: a full save of the plan before a run, whole, not per task.
    double saveProcessor = 1e9;
    double saveClock = 1e9;
};

std::map<std::pair<int, int>, SelectionFigures>& selectionFigures()
{
    static std::map<std::pair<int, int>, SelectionFigures> figures;
    return figures;
}

// Run All over the first selected of a saved plan of tasks tasks, each selected one holding one
// command line; between the iterations the lines are opened again and the plan saved whole, so
// that each iteration starts from the same files.
void BM_RunAllOverSelection(benchmark::State& state)
{
    const int tasks = static_cast<int>(state.range(0));
    const int selected = static_cast<int>(state.range(1));
    Diary plan;
    DiaryEntry* first = newPlanWithEntry(
        plan, "selection" + std::to_string(tasks) + "-" + std::to_string(selected) + ".ovp");
    if (!first)
        return state.SkipWithError("open");
    std::vector<int> ids { first->getId() };
    for (int i = 1; i < tasks; ++i) {
        DiaryEntry* entry = nullptr;
        if (isError(plan.createEntry(nullptr, std::string(), -1, &entry)))
            return state.SkipWithError("create");
        ids.push_back(entry->getId());
    }
    OVIdList selection;
    for (int i = 0; i < tasks; ++i) {
        DiaryEntry* entry = plan.getEntry(ids[static_cast<std::size_t>(i)]);
        entry->getProps()->setTitle("Task " + std::to_string(i));
        if (i < selected) {
            entry->getCommand()->setCommandsText("true task" + std::to_string(i) + " --quiet");
            selection.add(entry->getId(), -1);
        }
    }
    if (isError(plan.commitTransaction("Tasks")))
        return state.SkipWithError("commit");
    QuietMgr mgr(&plan);
    SelectionFigures& figures = selectionFigures()[{ tasks, selected }];
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < selection.count(); ++i)
            plan.getEntry(selection.getId(i))->getCommand()->resetCommands();
        if (isError(plan.commitTransaction("Reset")))
            return state.SkipWithError("reset");
        const auto saveStart = std::chrono::steady_clock::now();
        const double saveThread = threadSeconds();
        if (isError(plan.saveDatabase(false, false)))
            return state.SkipWithError("save");
        figures.saveProcessor = std::min(figures.saveProcessor, threadSeconds() - saveThread);
        figures.saveClock = std::min(figures.saveClock,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - saveStart).count());
        mgr.m_runs = 0;
        DiaryActionParam param(selection, OVIdList(), -1, OVDateSlot(), new AllowingPrompter());
        state.ResumeTiming();
        const auto clockStart = std::chrono::steady_clock::now();
        const double start = threadSeconds();
        const int status = mgr.doAction("CommandRunAll", &param, "");
        const double taken = threadSeconds() - start;
        const std::chrono::duration<double> onClock = std::chrono::steady_clock::now() - clockStart;
        if (isError(status) || mgr.m_runs != selected)
            return state.SkipWithError("run all");
        figures.processor = std::min(figures.processor, taken / selected);
        figures.clock = std::min(figures.clock, onClock.count() / selected);
    }
    plan.close();
}

// Run All over selected of tasks, whole, against a full save of the same plan.
void printAgainstSave(int tasks, int selected)
{
    const auto found = selectionFigures().find({ tasks, selected });
    if (found == selectionFigures().end())
        return;
    const SelectionFigures& f = found->second;
    std::printf("Run All over %5d of %6d tasks / a full save of the plan: %8.1f ms / %8.1f ms = "
                "%5.2fx processor, %8.1f ms / %8.1f ms = %5.2fx on the clock\n",
        selected, tasks, f.processor * selected * 1e3, f.saveProcessor * 1e3,
        f.processor * selected / f.saveProcessor, f.clock * selected * 1e3, f.saveClock * 1e3,
        f.clock * selected / f.saveClock);
}

void printSelection(int tasks, int selected)
{
    const auto found = selectionFigures().find({ tasks, selected });
    const auto reference = selectionFigures().find({ 1000, 250 });
    if (found == selectionFigures().end() || reference == selectionFigures().end())
        return;
    const SelectionFigures& f = found->second;
    const SelectionFigures& r = reference->second;
    std::printf("Run All over %5d of %6d tasks, per task: %8.1f us processor (%5.2fx), %8.1f us "
                "on the clock (%5.2fx)\n",
        selected, tasks, f.processor * 1e6, f.processor / r.processor, f.clock * 1e6,
        f.clock / r.clock);
}

// The best time to the question and its size, by the length of the title.
struct QuestionFigures
{
    double seconds = 1e9;
    std::size_t bytes = 0;
    long highestKilobytes = 0; // the process's highest resident size after the runs
};

std::map<int, QuestionFigures>& questionFigures()
{
    static std::map<int, QuestionFigures> figures;
    return figures;
}

// The first command of a received plan run: one entry whose title is
// titleLength characters long, of 1,000 command lines; the question is
// answered No.  Each iteration opens a plan of its own, so that it is asked.
void BM_LongTitleQuestion(benchmark::State& state)
{
    const int titleLength = static_cast<int>(state.range(0));
    static int plans = 0;
    std::string lines;
    for (int i = 0; i < 1000; ++i)
        lines += "true step" + std::to_string(i) + " --quiet\n";
    QuestionFigures& figures = questionFigures()[titleLength];
    for (auto _ : state) {
        state.PauseTiming();
        Diary plan;
        DiaryEntry* entry = newPlanWithEntry(plan, "received" + std::to_string(++plans) + ".ovp");
        if (!entry)
            return state.SkipWithError("open");
        entry->getProps()->setTitle(std::string(static_cast<std::size_t>(titleLength), 'T'));
        entry->getCommand()->setCommandsText(lines);
        const int id = entry->getId();
        if (isError(plan.commitTransaction("Commands")))
            return state.SkipWithError("commit");
        RefusingPrompter prompter;
        QuietMgr mgr(&plan);
        state.ResumeTiming();
        const double start = threadSeconds();
        const int status = mgr.doNamedAction(&prompter, "", id, "CommandRunAll", "", "", "", "");
        const double taken = threadSeconds() - start;
        state.PauseTiming();
        if (isError(status) || prompter.m_bytes == 0)
            return state.SkipWithError("question");
        figures.seconds = std::min(figures.seconds, taken);
        figures.bytes = prompter.m_bytes;
        plan.close();
        state.ResumeTiming();
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    figures.highestKilobytes = usage.ru_maxrss;
}

void printQuestion(int titleLength)
{
    const auto found = questionFigures().find(titleLength);
    if (found == questionFigures().end())
        return;
    const QuestionFigures& f = found->second;
    std::printf("Question of 1,000 command lines, title of %6d characters: %9.1f ms, %10zu bytes, "
                "highest resident size so far %8ld KB\n",
        titleLength, f.seconds * 1e3, f.bytes, f.highestKilobytes);
}

void printRatio(int count, int reference)
{
    const auto a = perCommand().find(count);
    const auto b = perCommand().find(reference);
    if (a == perCommand().end() || b == perCommand().end())
        return;
    const double ratio = a->second / b->second;
    std::printf("Run All, per command, %5d / %d commands: %9.3f us / %8.3f us = %7.2fx (aim: "
                "within 2x)%s\n",
        count, reference, a->second * 1e6, b->second * 1e6, ratio, ratio <= 2 ? "" : " MISSED");
}

// The best time of a refusal and of a run, by the number of other held-back lines.
struct NoteFigures
{
    double refusal = 1e9;
    double run = 1e9;
};

std::map<int, NoteFigures>& noteFigures()
{
    static std::map<int, NoteFigures> figures;
    return figures;
}

// Holds back 100 lines in each of 100 plan files, saved so that they stay,
// each by one Run All answered No, as a user's refusals over many plans.
bool holdBackElsewhere()
{
    static const bool done = [] {
        std::string lines;
        for (int i = 0; i < 100; ++i)
            lines += "true other" + std::to_string(i) + " --quiet\n";
        for (int p = 0; p < 100; ++p) {
            Diary plan;
            DiaryEntry* entry = newPlanWithEntry(plan, "other" + std::to_string(p) + ".ovp");
            if (!entry)
                return false;
            entry->getCommand()->setCommandsText(lines);
            const int id = entry->getId();
            RefusingPrompter prompter;
            QuietMgr mgr(&plan);
            if (isError(plan.commitTransaction("Commands"))
                || isError(mgr.doNamedAction(&prompter, "", id, "CommandRunAll", "", "", "", ""))
                || isError(plan.saveDatabase(false, false)))
                return false;
            plan.close();
        }
        return true;
    }();
    return done;
}

// A refusal: Run All of two new lines of a plan answered No, which holds
// them back; and a run: Run All of two approved lines of another plan.
// With the argument 10,000, the lines held back elsewhere are recorded first.
void BM_HeldBackNotes(benchmark::State& state)
{
    const int others = static_cast<int>(state.range(0));
    if (others > 0 && !holdBackElsewhere())
        return state.SkipWithError("hold back elsewhere");
    const std::string tag = std::to_string(others);
    Diary refusing;
    DiaryEntry* refused = newPlanWithEntry(refusing, "refusing" + tag + ".ovp");
    Diary running;
    DiaryEntry* ran = newPlanWithEntry(running, "running" + tag + ".ovp");
    if (!refused || !ran)
        return state.SkipWithError("open");
    const int refusedId = refused->getId();
    const int ranId = ran->getId();
    ran->getCommand()->setCommandsText("true first --quiet\ntrue second --quiet\n");
    if (isError(running.commitTransaction("Commands")))
        return state.SkipWithError("commit");
    AllowingPrompter allowing;
    QuietMgr runner(&running);
    QuietMgr refuser(&refusing);
    NoteFigures& figures = noteFigures()[others];
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string n = std::to_string(++round);
        refusing.getEntry(refusedId)->getCommand()->setCommandsText(
            "true refused" + n + "a\ntrue refused" + n + "b\n");
        running.getEntry(ranId)->getCommand()->resetCommands();
        if (isError(refusing.commitTransaction("Commands"))
            || isError(running.commitTransaction("Reset")))
            return state.SkipWithError("commit");
        RefusingPrompter no;
        state.ResumeTiming();
        double start = threadSeconds();
        int status = refuser.doNamedAction(&no, "", refusedId, "CommandRunAll", "", "", "", "");
        const double refusal = threadSeconds() - start;
        start = threadSeconds();
        const int runs = runner.m_runs;
        status = isError(status)
            ? status
            : runner.doNamedAction(&allowing, "", ranId, "CommandRunAll", "", "", "", "");
        const double run = threadSeconds() - start;
        if (isError(status) || no.m_bytes == 0 || runner.m_runs != runs + 2)
            return state.SkipWithError("refuse and run");
        figures.refusal = std::min(figures.refusal, refusal);
        figures.run = std::min(figures.run, run);
    }
    refusing.close();
    running.close();
}

void printNotes()
{
    const auto none = noteFigures().find(0);
    const auto many = noteFigures().find(10000);
    if (none == noteFigures().end() || many == noteFigures().end())
        return;
    const auto line = [](const char* what, double with, double without) {
        std::printf("%s, 10,000 other held-back lines / none: %8.3f ms / %8.3f ms = %6.2fx\n", what,
            with * 1e3, without * 1e3, with / without);
    };
    line("A refusal of 2 lines", many->second.refusal, none->second.refusal);
    line("A run of 2 lines    ", many->second.run, none->second.run);
}

} // namespace

BENCHMARK(BM_HeldBackNotes)->Arg(0)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunAllCommands)->Arg(100)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunAllCommands)->Arg(1000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunAllCommands)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunAllOverSelection)
    ->Args({ 1000, 250 })
    ->Args({ 1000, 1000 })
    ->Args({ 10000, 250 })
    ->Args({ 10000, 1000 })
    ->Args({ 10000, 2000 })
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongTitleQuestion)->Arg(13)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("TZ", "UTC0", 1);
    tzset();
    OVClock::setFixed(OVDate(2026, 2, 1, 8, 0, 0, 0, 0).toTimeT() * 1000000);
    Diary::setProject(true);
    const int status = runBenchmarks(argc, argv);
    std::printf("\nBest of the iterations, the processor time of the benchmark's thread per "
                "command, as ratios to 100 commands in the same run:\n");
    printRatio(1000, 100);
    printRatio(2000, 100);
    std::printf("\nRun All over a selection of tasks of one line each, best of the iterations, "
                "per selected task, as ratios to 250 of 1,000 tasks in the same run:\n");
    for (const auto& [tasks, selected] : { std::pair { 1000, 250 }, { 1000, 1000 }, { 10000, 250 },
             { 10000, 1000 }, { 10000, 2000 } })
        printSelection(tasks, selected);
    std::printf(
        "\nRun All over a selection, whole, against a full save of its plan before the run, "
        "best of the iterations, in the same run:\n");
    printAgainstSave(10000, 1000);
    std::printf("\nThe commands question of a received plan, best of the iterations:\n");
    printQuestion(13);
    printQuestion(100000);
    std::printf("\nHeld-back notes, best of the iterations, the processor time of the "
                "benchmark's thread:\n");
    printNotes();
    return status;
}
