// Each entry of a plan with its whole state, for comparing two runs of a recalculation.
#pragma once

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/plan/diary.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace OvPlanTest {

// Every entry's whole state in the order of the tree, less what only says
// when or in which run it was computed (each plan counts its own runs and
// changes; a step orders the display before it recalculates at once but
// after it takes a result over), the dependency expansion's working lists and
// the count of past repeats, which is counted again whenever it is asked for
// while not held.
inline std::vector<std::string> entryStates(const Omvari::Diary& plan)
{
    std::vector<std::string> entries;
    std::function<void(const Omvari::DiaryEntry&)> walk = [&](const Omvari::DiaryEntry& entry) {
        std::ostringstream dump;
        entry.dump(dump, 0);
        std::istringstream lines(dump.str());
        std::string kept;
        for (std::string line; std::getline(lines, line);) {
            static const char* const marks[] = { "lastRecalculate", "modifyTime", "lastUpdate",
                "mainCounter", "lastTime", "predictedTrans", "displayOrder", "isExpanded",
                "leafNode", "nonExpanded", "backCount" };
            if (std::none_of(std::begin(marks), std::end(marks),
                    [&](const char* mark) { return line.find(mark) != std::string::npos; }))
                kept += line + '\n';
        }
        entries.push_back(std::move(kept));
        for (int i = 0; i < entry.getChildCount(); ++i)
            walk(*entry.getChild(i));
    };
    for (int i = 0; i < plan.getTopEntryCount(); ++i)
        walk(*plan.getTopEntry(i));
    return entries;
}

// How two lists of entry states differ: the entries, each differing field by
// name with the number of entries it differs in, and the first few differing
// lines, each with its entry's title.
struct StateDifferences
{
    size_t entries = 0;
    std::map<std::string, int> fields;
    std::vector<std::string> lines;
};

inline StateDifferences compareStates(const std::vector<std::string>& got,
    const std::vector<std::string>& expected, size_t linesKept = 5)
{
    StateDifferences d;
    d.entries = std::max(got.size(), expected.size()) - std::min(got.size(), expected.size());
    for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
        if (got[i] == expected[i])
            continue;
        ++d.entries;
        std::istringstream gotLines(got[i]);
        std::istringstream expectedLines(expected[i]);
        std::string title;
        std::string gotLine;
        std::string expectedLine;
        while (std::getline(gotLines, gotLine) && std::getline(expectedLines, expectedLine)) {
            if (gotLine.find("title:") != std::string::npos)
                title = gotLine;
            const size_t name = gotLine.find_first_not_of(' ');
            if (gotLine == expectedLine || name == std::string::npos)
                continue;
            ++d.fields[gotLine.substr(name, gotLine.find(':') - name)];
            if (d.lines.size() < linesKept)
                d.lines.push_back(title + "\n" + gotLine + "\n" + expectedLine);
        }
    }
    return d;
}

} // namespace OvPlanTest
