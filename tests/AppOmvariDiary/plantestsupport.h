// Plans for the planner's tests: building entries, and a plan's whole text written and read.
#pragma once

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/error/overror.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace OvPlanTest {

// A new entry of the type under parent (the plan when null), with a title.
inline Omvari::DiaryEntry* addEntry(
    Omvari::Diary& plan, Omvari::DiaryEntry* parent, char type, const std::string& title)
{
    Omvari::DiaryEntry* entry = nullptr;
    EXPECT_EQ(plan.createEntry(parent, std::string(), -1, &entry), Omvari::OVErrC_ok);
    if (!entry)
        return nullptr;
    entry->setEntryType(type);
    entry->getProps()->setTitle(title);
    return entry;
}

// The plan's whole file text.
inline std::string planText(Omvari::Diary& plan)
{
    std::ostringstream out;
    EXPECT_EQ(plan.writeDatabaseStream(out, 0, false, std::string()), Omvari::OVErrC_ok);
    return out.str();
}

// Reads a whole file text into the plan; the status of the read.
inline int readPlan(Omvari::Diary& plan, const std::string& text)
{
    std::istringstream in(text);
    return plan.readDatabaseStream(in, false, false);
}

} // namespace OvPlanTest
