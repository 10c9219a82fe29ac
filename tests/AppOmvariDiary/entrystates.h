// Each entry of a plan with its whole state, for comparing two runs of a recalculation.
#pragma once

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/plan/diary.h"

#include <algorithm>
#include <functional>
#include <iterator>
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

} // namespace OvPlanTest
