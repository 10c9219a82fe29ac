// Shared fixture of the entry-aspect tests: a plan document with titled entries and UTC dates.
#pragma once

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdbchecker.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovduration.h"
#include "tests/common/readobject.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace OvEntryTest {

using namespace Omvari;

// A date in UTC, month and day counted from 1.
inline OVDate utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return OVDate(year, month - 1, day - 1, hour, minute, 0, 0, 0);
}

inline OVDuration hours(double count)
{
    return OVDuration(static_cast<int>(count * 3600));
}

// Freezes the clock for one test.
class FixedClock
{
public:
    explicit FixedClock(const OVDate& now) { OVClock::setFixed(now.toTimeT() * 1000000); }
    ~FixedClock() { OVClock::clearFixed(); }
};

using OvTest::textOf;

// A plan document whose entries are made by title.
class TestPlan
{
public:
    // A new entry under parent (top level when null).
    DiaryEntry* add(const std::string& title, DiaryEntry* parent = nullptr, char type = 'T')
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(plan.createEntry(parent, std::string(), -1, &entry), OVErrC_ok);
        entry->getProps()->setTitle(title);
        entry->setEntryType(type);
        return entry;
    }

    // A task depending on prerequisite by id.
    static void dependOn(DiaryEntry* entry, const DiaryEntry* prerequisite)
    {
        entry->getDepend()->addDepend(prerequisite->getId());
    }

    int expand() { return plan.expandDependencies(); }

    // The titles of the entries of an id list, in list order.
    std::vector<std::string> titles(const std::vector<int>& ids) const
    {
        std::vector<std::string> out;
        for (int id : ids) {
            const DiaryEntry* entry = plan.getEntry(id);
            out.push_back(entry ? entry->getProps()->getTitle() : "?");
        }
        return out;
    }

    // The short messages of the circle findings about entry.
    std::vector<std::string> circles(const DiaryEntry* entry) const
    {
        std::vector<std::string> out;
        const OVDBChecker& checker = plan.getChecker();
        for (int i = 0; i < checker.getItemCount(); ++i) {
            const OVDBCheckItem* item = checker.getItem(i);
            if (item->getId() == entry->getId()
                && item->getErrorCode() == OVErrC_CircularDependancy)
                out.push_back(item->getShortMessage());
        }
        return out;
    }

    Diary plan;
};

} // namespace OvEntryTest
