// Plans for the planner's tests: building entries, and a plan's whole text written and read.
#pragma once

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/spec/ovobjectspec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace OvPlanTest {

// A new entry of the type under parent (the plan when null), with a title; in the
// parent's member and of the object spec given, or the defaults.
inline Omvari::DiaryEntry* addEntry(Omvari::Diary& plan, Omvari::DiaryEntry* parent, char type,
    const std::string& title, const std::string& member = std::string(), int specId = -1)
{
    Omvari::DiaryEntry* entry = nullptr;
    EXPECT_EQ(plan.createEntry(parent, member, specId, &entry), Omvari::OVErrC_ok);
    if (!entry)
        return nullptr;
    entry->setEntryType(type);
    entry->getProps()->setTitle(title);
    return entry;
}

// A new entry type of the plan, from its spec text; its id.
inline int addSpec(Omvari::Diary& plan, const std::string& name, const std::string& text)
{
    auto spec = std::make_unique<Omvari::OVObjectSpec>(name);
    spec->setText(text);
    Omvari::OVObjectSpec* added = spec.release();
    EXPECT_EQ(plan.addObjectSpec(added), Omvari::OVErrC_ok);
    EXPECT_EQ(plan.resolveSpecInheritance(added, nullptr), Omvari::OVErrC_ok) << name;
    return added->getId();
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

// Waits until the worker's state says so.  Ten minutes only bound a hung worker: a run of the
// largest plan here takes seconds, and under a minute on a loaded machine.
inline bool waitUntil(const std::function<bool()>& reached)
{
    const auto hung = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (std::chrono::steady_clock::now() < hung) {
        if (reached())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return reached();
}

// Waits until the worker says that a result is waiting.
inline bool waitForResult(Omvari::Diary& plan)
{
    return waitUntil([&plan] { return plan.takeRecalcRequest(); });
}

} // namespace OvPlanTest
