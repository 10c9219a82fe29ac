// Benchmark of the tree's keys with many rows highlighted, in the planner's window shown
// offscreen: Ctrl+Up and Ctrl+Down (the current row moves, the highlight stays) and Shift+Down and
// Shift+Up (the highlight grows and shrinks by a row), with 1,000 and 10,000 rows highlighted,
// printed as ratios to the same keys with two rows highlighted; the time is the processor's.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace Omvari;

namespace {

constexpr int treeRows = 10001;
constexpr int referenceRows = 2;

enum Keys {
    CtrlKeys, // Ctrl+Up, then Ctrl+Down
    ShiftKeys, // Shift+Down, then Shift+Up
};

std::string nameOf(Keys keys, int highlighted)
{
    return std::string(keys == CtrlKeys ? "Ctrl+Up/Down" : "Shift+Down/Up") + " with "
        + std::to_string(highlighted) + " rows highlighted";
}

// The product's hooks the window's commands reach.
class Hooks : public DiaryFunctions
{
};

// The window over a plan of treeRows tasks, its tree shown with the first rows highlighted.
class KeyScene
{
public:
    explicit KeyScene(int highlighted)
    {
        Diary::setProject(true);
        m_plan = new Diary();
        DiaryMainQt::planDocuments().add(m_plan);
        m_window = new DiaryMainQt(m_plan, &m_hooks, true);
        if (isError(m_window->openOrCreate(
                m_dir.filePath("plan.ovp").toStdString(), DiaryMainQt::OpenCreates)))
            std::abort();
        m_plan->getSettings().setSetUp(true);
        const OVObjectSpec* spec = m_plan->findObjectSpec("Default");
        for (int i = 0; i < treeRows && spec; ++i) {
            DiaryEntry* entry = nullptr;
            if (isError(m_plan->createEntry(nullptr, std::string(), spec->getId(), &entry)))
                std::abort();
            entry->setEntryType('T');
            entry->getProps()->setTitle("Row " + std::to_string(100000 + i));
        }
        if (isError(m_plan->commitTransaction("Rows")))
            std::abort();
        m_window->resize(1200, 700);
        if (isError(m_window->showWindow()))
            std::abort();
        m_window->form().mainTab->setCurrentWidget(m_window->form().treeTab);
        QApplication::processEvents();
        if (isError(m_window->updateWindow()))
            std::abort();
        QApplication::processEvents();
        m_tree = m_window->form().treeView;
        if (m_tree->topLevelItemCount() != treeRows)
            std::abort();
        highlightTop(highlighted);
        if (this->highlighted() != highlighted)
            std::abort();
    }
    ~KeyScene()
    {
        DiaryMainQt::closeMainWindows();
        QApplication::processEvents();
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
    }

    // One key pressed on the tree, until the events it posted are handled.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(m_tree, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(m_tree, &up);
        QApplication::processEvents();
    }

    int highlighted() const { return static_cast<int>(m_tree->selectedItems().size()); }

private:
    // The first rows highlighted in one change, the last of them current, as a Shift+click on it
    // after a click on the first leaves them.
    void highlightTop(int rows)
    {
        // The modifier keys let go, as the keys timed before leave them held.
        for (Qt::Key key : { Qt::Key_Shift, Qt::Key_Control }) {
            QKeyEvent lift(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(m_tree, &lift);
        }
        const QModelIndex first = m_tree->model()->index(0, 0);
        const QModelIndex last = m_tree->model()->index(rows - 1, 0);
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
        QApplication::processEvents();
        m_tree->selectionModel()->select(
            QItemSelection(first, last), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_tree->selectionModel()->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
        QApplication::processEvents();
    }

    QTemporaryDir m_dir;
    Hooks m_hooks;
    Diary* m_plan = nullptr; // the window's list of plans keeps it
    DiaryMainQt* m_window = nullptr; // deleted when closed
    DiaryTreeQt* m_tree = nullptr;
};

void BM_KeyMove(benchmark::State& state)
{
    const auto keys = static_cast<Keys>(state.range(0));
    const int highlighted = static_cast<int>(state.range(1));
    KeyScene scene(highlighted);
    const Qt::KeyboardModifiers modifiers
        = keys == CtrlKeys ? Qt::ControlModifier : Qt::ShiftModifier;
    const Qt::Key first = keys == CtrlKeys ? Qt::Key_Up : Qt::Key_Down;
    const Qt::Key back = keys == CtrlKeys ? Qt::Key_Down : Qt::Key_Up;
    // The first pair pays for what the window lays out lazily; it also shows that the keys do
    // what they are timed for.
    scene.press(first, modifiers);
    if (scene.highlighted() != highlighted + (keys == ShiftKeys ? 1 : 0))
        std::abort();
    scene.press(back, modifiers);
    if (scene.highlighted() != highlighted)
        std::abort();
    double& best = bestSeconds().emplace(nameOf(keys, highlighted), 1e9).first->second;
    for (auto _ : state) {
        const double start = processorSeconds();
        scene.press(first, modifiers);
        scene.press(back, modifiers);
        const double seconds = (processorSeconds() - start) / 2;
        best = std::min(best, seconds);
        state.SetIterationTime(seconds);
    }
}

void printRatio(Keys keys, int highlighted)
{
    const auto& taken = bestSeconds();
    const auto many = taken.find(nameOf(keys, highlighted));
    const auto two = taken.find(nameOf(keys, referenceRows));
    if (many == taken.end() || two == taken.end())
        return;
    std::printf("%s: %8.3f ms a key = %7.1fx the same with %d (%6.3f ms)\n",
        nameOf(keys, highlighted).c_str(), many->second * 1e3, many->second / two->second,
        referenceRows, two->second * 1e3);
}

BENCHMARK(BM_KeyMove)
    ->Args({ CtrlKeys, referenceRows })
    ->Args({ CtrlKeys, 1000 })
    ->Args({ CtrlKeys, 10000 })
    ->Args({ ShiftKeys, referenceRows })
    ->Args({ ShiftKeys, 1000 })
    ->Args({ ShiftKeys, 10000 })
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Each case runs in a process of its own: a window closed in a run goes on living until the
// process ends, and the next scene's tree must start from what a user starts from.
int runCaseInChild(const char* self, Keys keys, int highlighted, const std::string& folder)
{
    const std::string filter = "--benchmark_filter=^BM_KeyMove/" + std::to_string(keys) + "/"
        + std::to_string(highlighted) + "/";
    const std::string out = folder + "/case.out";
    char* const args[] = { const_cast<char*>(self), const_cast<char*>(filter.c_str()), nullptr };
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(
        &files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &files, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return 1;
    int status = 0;
    waitpid(child, &status, 0);
    // The child's report passes through; its line of the best time becomes a figure.
    std::ifstream report(out);
    for (std::string line; std::getline(report, line);) {
        double seconds = 0;
        if (std::sscanf(line.c_str(), "best %lf", &seconds) == 1)
            bestSeconds()[nameOf(keys, highlighted)] = seconds;
        else
            std::printf("%s\n", line.c_str());
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    drawOffScreenUnlessAsked();
    if (argc > 1) {
        QApplication application(argc, argv);
        const int status = runBenchmarks(argc, argv);
        for (const auto& figure : bestSeconds())
            std::printf("best %.9f\n", figure.second);
        return status;
    }
    QTemporaryDir folder;
    int status = 0;
    for (Keys keys : { CtrlKeys, ShiftKeys }) {
        for (int highlighted : { referenceRows, 1000, 10000 })
            status |= runCaseInChild(argv[0], keys, highlighted, folder.path().toStdString());
    }
    std::printf("\nBest of the runs (processor time), as ratios to the same keys with %d rows "
                "highlighted:\n",
        referenceRows);
    for (Keys keys : { CtrlKeys, ShiftKeys }) {
        printRatio(keys, 1000);
        printRatio(keys, 10000);
    }
    return status;
}
