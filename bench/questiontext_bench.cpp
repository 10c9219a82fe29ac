// Benchmark of a question whose text is one long word (64 KB, 128 KB, 1 MB): the box built, sized
// to the screen and shown offscreen, printed as a ratio to the same number of bytes in words of
// eighty characters, and beside a word of 1 KB.
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

using namespace Omvari;

namespace {

// The best time of each run, in seconds, by its name.
std::map<std::string, double>& figures()
{
    static std::map<std::string, double> taken;
    return taken;
}

// A commands question whose one command is bytes long: one word, or words of
// eighty characters.
OVQuestionText commandOf(int bytes, bool oneWord)
{
    std::string word = "echo ";
    while (static_cast<int>(word.size()) < bytes)
        word += oneWord || word.size() % 81 != 80 ? 'w' : ' ';
    return { "This plan's tasks start programs on this computer.\n1 command will run:",
        "1. " + word, "Do you want to allow the commands of this plan to run?" };
}

std::string nameOf(int bytes, bool oneWord)
{
    return std::to_string(bytes / 1024) + " KB " + (oneWord ? "word" : "in words");
}

// The box built with the question, sized to the screen and shown, until the
// events its showing posted are handled.
void BM_QuestionShows(benchmark::State& state)
{
    const int bytes = static_cast<int>(state.range(0)) * 1024;
    const bool oneWord = state.range(1) != 0;
    const OVQuestionText text = commandOf(bytes, oneWord);
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    double& best = figures().emplace(nameOf(bytes, oneWord), 1e9).first->second;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            OVMessageBoxQt box(
                "Run Commands", text, "", msgBoxYes, msgBoxNo, "", "", icon, nullptr);
            box.show();
            QApplication::processEvents();
            benchmark::DoNotOptimize(box.width());
        }
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, seconds);
        state.SetIterationTime(seconds);
    }
}

void printRatio(int kilobytes)
{
    const auto& taken = figures();
    const auto word = taken.find(nameOf(kilobytes * 1024, true));
    const auto words = taken.find(nameOf(kilobytes * 1024, false));
    const auto small = taken.find(nameOf(1024, true));
    if (word == taken.end() || words == taken.end() || small == taken.end())
        return;
    std::printf("%5d KB word: %9.1f ms = %7.2fx the same bytes in words (%9.1f ms), %8.1fx a 1 KB "
                "word (%6.1f ms)\n",
        kilobytes, word->second * 1e3, word->second / words->second, words->second * 1e3,
        word->second / small->second, small->second * 1e3);
}

} // namespace

BENCHMARK(BM_QuestionShows)
    ->ArgsProduct({ { 1, 64, 128, 1024 }, { 1, 0 } })
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const int status = runBenchmarks(argc, argv);
    std::printf("\nBest of the runs, as ratios to references in the same run:\n");
    for (const int kilobytes : { 64, 128, 1024 })
        printRatio(kilobytes);
    return status;
}
