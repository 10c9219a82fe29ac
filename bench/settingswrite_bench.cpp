// Benchmark of one settings write (a preference set, under the lock, into the file read again):
// with 2,000 settings against 200, as the ratio of the file's growth, and beside 10,000 plans'
// answers against the tree before's write of the same file in the same run (a reference of its
// steps, without the marks of the settings' changes).
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfilelock.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/param/ovparambase.h"
#include "LibCore/param/ovparamcodes.h"
#include "LibCore/param/ovparamfile.h"
#include "LibCore/param/ovsettingorder.h"
#include "LibCore/textstr/ovtextstr.h"
#include "bench/benchparams.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A settings file of settings preferences and answers plans' answers, each changed once by this
// version (with its mark), or, without marks, as the tree before wrote it.
std::string settingsText(int settings, int answers, bool marks)
{
    std::string text = "# Settings of a user who changed many.\n";
    std::string order;
    char name[64];
    for (int i = 0; i < settings; ++i) {
        std::snprintf(name, sizeof name, "Window%04d.geometry", i);
        text += std::string("System=") + name + "=" + std::to_string(1000 + i) + ",640,480\n";
        order += "," + SettingOrder::idOf(std::string("w:") + name) + ":1.00000000"
            + std::to_string(100 + i % 900);
    }
    if (answers > 0) {
        text += "System=PlanCommandAnswers=";
        for (int i = 0; i < answers; ++i) {
            std::snprintf(name, sizeof name, "/home/someone/plans/project%05d.ovp", i);
            text += std::string(i ? "|" : "") + name + "|no:" + std::string(64, 'a' + i % 6);
            order += "," + SettingOrder::idOf(std::string("p:PlanCommandAnswers|") + name)
                + ":1.00000000" + std::to_string(100 + i % 900);
        }
        text += "\n";
    }
    if (marks && !order.empty())
        text += std::string(SettingOrder::lineName()) + "=" + order.substr(1) + "\n";
    return text;
}

std::string pathFor(int settings, int answers, bool marks)
{
    return folder().path().toStdString() + "/s" + std::to_string(settings) + "-"
        + std::to_string(answers) + (marks ? "" : "-before") + ".cfg";
}

bool writeText(const std::string& path, const std::string& text)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(text.data(), static_cast<qint64>(text.size()))
        == static_cast<qint64>(text.size());
}

std::vector<std::string> linesOf(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    std::vector<std::string> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    const QByteArray all = file.readAll();
    const std::string text(all.constData(), static_cast<std::size_t>(all.size()));
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The tree before's write of one preference, step by step: under the lock the file is read again
// (each line cleaned and split, the values of "System" kept), the entry set, and the file
// rewritten from its lines that hold no value of "System" and then the values, crash-safely.  It
// keeps the values in a plain list, not in a parameter's: a reference that costs no more than
// the tree before did.
int writeAsBefore(const std::string& path, const std::string& tag, const std::string& value)
{
    OVFileLock lock(OVFileLock::lockPathFor(path), path);
    if (lock.lock(OVParamFile::lockWaitMs) != OVFileLock::Locked)
        return OVErrC_FileCreate;
    std::vector<std::pair<std::string, std::string>> system;
    std::string name;
    std::string text;
    std::string entryTag;
    std::string entryValue;
    for (const std::string& line : linesOf(path)) {
        std::string cleaned = line;
        cleanWhitespace(cleaned, true, true, true, true);
        if (cleaned.empty() || !std::isalpha(static_cast<unsigned char>(cleaned[0])))
            continue;
        splitAtChar(cleaned, '=', name, text);
        text = unescapeParamValue(text);
        splitAtChar(text, '=', entryTag, entryValue);
        if (name == OVParamSystemName && !text.empty())
            system.emplace_back(entryTag, entryValue);
    }
    const auto found = std::find_if(
        system.begin(), system.end(), [&](const auto& entry) { return entry.first == tag; });
    if (found == system.end())
        system.emplace_back(tag, value);
    else
        found->second = value;
    std::string out;
    for (const std::string& line : linesOf(path)) {
        std::string cleaned = line;
        cleanWhitespace(cleaned, true, true, true, true);
        if (!cleaned.empty() && std::isalpha(static_cast<unsigned char>(cleaned[0]))
            && cleaned.find('=') != std::string::npos) {
            extractUntilChar(cleaned, name, '=', 0);
            cleanWhitespace(name, true, true, true, true);
            if (name == OVParamSystemName)
                continue;
        }
        out += line + "\n";
    }
    for (const auto& [entry, entryText] : system)
        out += std::string(OVParamSystemName) + "=" + escapeParamValue(entry + "=" + entryText)
            + "\n";
    return OVFileIO::replaceDurably(path, out, 2, OVFileIO::NameTemporary | OVFileIO::KeepAccess);
}

struct WriteFigures
{
    double seconds = 1e9; // best processor time of the benchmark's thread
    long long bytes = 0; // the file's size before the first write
};

std::map<std::string, WriteFigures>& figures()
{
    static std::map<std::string, WriteFigures> all;
    return all;
}

std::string caseName(int settings, int answers, bool before)
{
    return std::to_string(settings) + "/" + std::to_string(answers) + (before ? "/before" : "");
}

// One preference set to a new value at each iteration, into a file of settings settings and
// answers answers: by this version's settings file, or (before) by the tree before's steps.
void BM_SettingsWrite(benchmark::State& state)
{
    const int settings = static_cast<int>(state.range(0));
    const int answers = static_cast<int>(state.range(1));
    const bool before = state.range(2) != 0;
    const std::string path = pathFor(settings, answers, !before);
    const std::string text = settingsText(settings, answers, !before);
    if (!writeText(path, text))
        return state.SkipWithError("file");
    WriteFigures& best = figures()[caseName(settings, answers, before)];
    best.bytes = static_cast<long long>(text.size());
    std::unique_ptr<ParamStoreScope> store;
    if (!before)
        store = std::make_unique<ParamStoreScope>(path);
    int round = 0;
    for (auto _ : state) {
        const std::string value = "tasks" + std::to_string(++round);
        const double start = threadSeconds();
        const int status = before ? writeAsBefore(path, "DiaryMainQt.mainTab.selectedTab", value)
                                  : OVParam::instance()->userConfigFile()->storeSystemValue(
                                      OVParamSystemName, "DiaryMainQt.mainTab.selectedTab", value);
        const double taken = threadSeconds() - start;
        if (isError(status))
            return state.SkipWithError("write");
        best.seconds = std::min(best.seconds, taken);
    }
}

void printRatio(
    const char* what, const std::string& a, const std::string& b, double aim, const char* aimText)
{
    const auto x = figures().find(a);
    const auto y = figures().find(b);
    if (x == figures().end() || y == figures().end())
        return;
    const double ratio = x->second.seconds / y->second.seconds;
    const double grown = static_cast<double>(x->second.bytes) / y->second.bytes;
    std::printf(
        "%s: %8.3f ms / %8.3f ms = %5.2fx; the file %lld / %lld bytes = %5.2fx (aim: %s)%s\n", what,
        x->second.seconds * 1e3, y->second.seconds * 1e3, ratio, x->second.bytes, y->second.bytes,
        grown, aimText, ratio <= aim ? "" : " MISSED");
}

} // namespace

BENCHMARK(BM_SettingsWrite)
    ->Args({ 200, 0, 0 })
    ->Args({ 2000, 0, 0 })
    ->Args({ 200, 0, 1 })
    ->Args({ 2000, 0, 1 })
    ->Args({ 60, 10000, 0 })
    ->Args({ 60, 10000, 1 })
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const int status = runBenchmarks(argc, argv);
    std::printf("\nOne settings write, best of the iterations, processor time of the benchmark's "
                "thread, in the same run:\n");
    const auto growth = [](int settings, bool before) {
        const auto x = figures().find(caseName(settings, 0, before));
        const auto y = figures().find(caseName(200, 0, before));
        return x == figures().end() || y == figures().end()
            ? 0.0
            : static_cast<double>(x->second.bytes) / y->second.bytes;
    };
    printRatio("2,000 settings / 200 settings", caseName(2000, 0, false), caseName(200, 0, false),
        growth(2000, false), "within the file's growth");
    printRatio("the tree before's, 2,000 / 200", caseName(2000, 0, true), caseName(200, 0, true),
        growth(2000, true), "within the file's growth");
    printRatio("10,000 answers: this version / the tree before's", caseName(60, 10000, false),
        caseName(60, 10000, true), 1.5, "within 1.5x");
    printRatio("200 settings: this version / the tree before's", caseName(200, 0, false),
        caseName(200, 0, true), 1.5, "within 1.5x");
    return status;
}
