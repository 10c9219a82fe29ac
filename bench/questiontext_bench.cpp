// Benchmark of a question whose text is one long word (64 KB, 128 KB, 1 MB): the box built, sized
// to the screen and shown offscreen, printed as a ratio to the same number of bytes in words of
// eighty characters, and beside a word of 1 KB; also a word of as many different characters as
// its bytes hold, each judged anew for the ink it draws, and words of forty Cyrillic letters; and a
// question of different characters seen for the first time beside the same one seen before.
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QStyle>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

// How a question's command is made up.
enum Kind {
    InWords, // words of eighty characters
    OneWord, // one word of one letter
    Different, // one word of different characters past ASCII, each shown as itself
    InCyrillicWords, // words of forty Cyrillic letters
};

// The characters past ASCII that show as themselves, in order, from U+00A1 on.
std::string differentCharacters(int bytes)
{
    std::string text;
    for (char32_t c = 0xa1; c <= 0x10ffff && static_cast<int>(text.size()) < bytes; ++c) {
        if (showsAsItself(c))
            text += fromQString(QString::fromUcs4(&c, 1));
    }
    return text;
}

// A commands question whose one command is bytes long.
OVQuestionText commandOf(int bytes, Kind kind)
{
    std::string word = "echo ";
    if (kind == Different)
        word += differentCharacters(bytes - static_cast<int>(word.size()));
    // A Cyrillic letter takes two bytes: forty of them and a space, 81.
    while (kind == InCyrillicWords && static_cast<int>(word.size()) < bytes)
        word += word.size() % 81 != 80 ? "\u0436" : " ";
    while (static_cast<int>(word.size()) < bytes)
        word += kind == OneWord || word.size() % 81 != 80 ? 'w' : ' ';
    OVQuestionText text { "This plan's tasks start programs on this computer.\n1 command will run:",
        std::string(), "Do you want to allow the commands of this plan to run?" };
    OVCommandRow row;
    row.number = 1;
    row.entry = "\"Task\" #2";
    row.runsNow = true;
    row.words = splitText(word, ' ');
    row.written = word;
    text.commands.push_back(row);
    return text;
}

std::string nameOf(int bytes, Kind kind)
{
    static const char* const kinds[]
        = { "in words", "word", "word of different characters", "in Cyrillic words" };
    return std::to_string(bytes / 1024) + " KB " + kinds[kind];
}

// The box built with the question, sized to the screen and shown, until the
// events its showing posted are handled.
void BM_QuestionShows(benchmark::State& state)
{
    const int bytes = static_cast<int>(state.range(0)) * 1024;
    const Kind kind = static_cast<Kind>(state.range(1));
    const OVQuestionText text = commandOf(bytes, kind);
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    double& best = bestSeconds().emplace(nameOf(bytes, kind), 1e9).first->second;
    for (auto _ : state) {
        // The verdicts on what each character draws, kept since the last
        // run, go as when fonts come or go.
        if (kind == Different)
            forgetGlyphVerdicts();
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

// count characters that show as themselves in a command word, spread
// evenly over all of them, each once and between dots, each run its own
// script: the scripts and blocks of every font a question may fall back
// to, most of them rare.
std::string spreadCharacters(int count)
{
    static const std::vector<std::string> all = [] {
        std::vector<std::string> shown;
        for (char32_t c = 0xa1; c <= 0x10ffff; ++c) {
            const std::string character = fromQString(QString::fromUcs4(&c, 1));
            if (showsAsItself(c) && shownCommandWord(character) == character)
                shown.push_back(character);
        }
        return shown;
    }();
    std::string text;
    const std::size_t step = std::max<std::size_t>(all.size() / static_cast<std::size_t>(count), 1);
    for (std::size_t k = 0; k < all.size() && k / step < static_cast<std::size_t>(count); k += step)
        text += all[k] + '.';
    return text;
}

// How a question of different characters is seen.
enum Sight {
    SeenBefore, // every verdict kept from an earlier question
    FirstSight, // every verdict forgotten before it
    FirstSightAsName, // the same, the characters in the entry's name, judged for ink alone
};

std::string sightName(int count, Sight sight)
{
    static const char* const sights[]
        = { "seen before", "first seen", "first seen in a name, judged for ink alone" };
    return std::to_string(count) + " characters " + sights[sight];
}

// A commands question whose one word (or entry's name) holds count
// different characters.
void BM_QuestionFirstSight(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const auto sight = static_cast<Sight>(state.range(1));
    const std::string characters = spreadCharacters(count);
    if (shownCommandWord(characters).find("\\u") != std::string::npos)
        state.SkipWithError("a character of the word shows by its code before the glyph rule");
    OVQuestionText text = commandOf(0, InWords);
    OVCommandRow& row = text.commands[0];
    row.words = { "echo", sight == FirstSightAsName ? std::string("w") : characters };
    row.written = "echo " + row.words[1];
    if (sight == FirstSightAsName)
        row.entry = characters;
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    double& best = bestSeconds().emplace(sightName(count, sight), 1e9).first->second;
    const auto ask = [&] {
        OVMessageBoxQt box("Run Commands", text, "", msgBoxYes, msgBoxNo, "", "", icon, nullptr);
        box.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(box.width());
    };
    forgetGlyphVerdicts();
    ask();
    for (auto _ : state) {
        if (sight != SeenBefore)
            forgetGlyphVerdicts();
        const auto start = std::chrono::steady_clock::now();
        ask();
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, seconds);
        state.SetIterationTime(seconds);
    }
}

void printSightRatio(int count)
{
    const auto& taken = bestSeconds();
    const auto first = taken.find(sightName(count, FirstSight));
    const auto before = taken.find(sightName(count, SeenBefore));
    const auto name = taken.find(sightName(count, FirstSightAsName));
    if (first == taken.end() || before == taken.end() || name == taken.end())
        return;
    std::printf("%s: %9.1f ms = %7.2fx seen before (%9.1f ms), %6.2fx in a name, judged for ink "
                "alone (%9.1f ms)\n",
        first->first.c_str(), first->second * 1e3, first->second / before->second,
        before->second * 1e3, first->second / name->second, name->second * 1e3);
}

void printRatio(int kilobytes, Kind kind)
{
    const auto& taken = bestSeconds();
    const auto word = taken.find(nameOf(kilobytes * 1024, kind));
    const auto words = taken.find(nameOf(kilobytes * 1024, InWords));
    const auto small = taken.find(nameOf(1024, kind));
    if (word == taken.end() || words == taken.end() || small == taken.end())
        return;
    std::printf("%s: %9.1f ms = %7.2fx the same bytes in words (%9.1f ms), %8.1fx 1 KB of it "
                "(%6.1f ms)\n",
        nameOf(kilobytes * 1024, kind).c_str(), word->second * 1e3, word->second / words->second,
        words->second * 1e3, word->second / small->second, small->second * 1e3);
}

} // namespace

BENCHMARK(BM_QuestionShows)
    ->ArgsProduct({ { 1, 64, 128, 1024 }, { OneWord, InWords, Different, InCyrillicWords } })
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_QuestionFirstSight)
    ->ArgsProduct({ { 5000, 20000 }, { SeenBefore, FirstSight, FirstSightAsName } })
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    drawOffScreenUnlessAsked();
    QApplication application(argc, argv);
    const int status = runBenchmarks(argc, argv);
    std::printf("\nBest of the runs, as ratios to references in the same run:\n");
    for (const Kind kind : { OneWord, Different, InCyrillicWords }) {
        for (const int kilobytes : { 64, 128, 1024 })
            printRatio(kilobytes, kind);
    }
    for (const int count : { 5000, 20000 })
        printSightRatio(count);
    return status;
}
