// The planner's vocabulary and the registration of its stored classes.
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibObject/object/ovobjectindex.h"
#include "tests/common/raisedcapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

using namespace Omvari;

TEST(DiaryVocabulary, ActionNamesAreDistinctAndKeepTheirOrder)
{
    const auto& names = DiaryAction::AllActions;
    std::set<std::string> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size());
    EXPECT_STREQ(names.front(), "AddAddress");
    EXPECT_STREQ(names[34], "DayView");
    EXPECT_STREQ(names[49], "ImportTasks");
    EXPECT_STREQ(names[50], DiaryAction::JournalView);
    EXPECT_STREQ(names.back(), "WeekView");
    // The journal view is reached by a name of its own.
    EXPECT_STRNE(DiaryAction::JournalView, DiaryAction::DayView);
}

// The display's icon table is the only one; the window fills it, so until
// then every lookup gives an empty name.
TEST(DiaryVocabulary, IconSlotsStartEmpty)
{
    EXPECT_EQ(DiaryDisplay::IconNames().size(), 23u);
    for (char kind : { 'J', 'P', 'D', 'T', 'A', 'O', 'a', 'p', 'r', 's' })
        EXPECT_EQ(DiaryDisplay::getTypeIcon(kind), "") << kind;
}

// The planner's stored classes built so far; each later class joins this list.
const char* const builtClasses[]
    = { DiaryClassName::Diary, DiaryClassName::DiaryEntry, DiaryClassName::TimeType,
          DiaryClassName::DayType, DiaryClassName::DayTypeEntry, DiaryClassName::ResourceCalEntry,
          DiaryClassName::ResourceCalendar, DiaryClassName::Resource, DiaryClassName::EntryBaseline,
          DiaryClassName::DiaryQuery, DiaryClassName::ImportTasks, DiaryClassName::DiaryImport };

TEST(DiaryVocabulary, StoredClassesAreRegisteredAndRefuseAStranger)
{
    OVObjectIndex& index = *OVObjectIndex::instance();
    int registered = 0;
    for (const char* name : DiaryClassName::All)
        registered += index.findByName(name) ? 1 : 0;
    EXPECT_EQ(registered, static_cast<int>(std::size(builtClasses)));

    for (const char* name : builtClasses) {
        SCOPED_TRACE(name);
        const OVObjectIndexEntry* entry = index.findByName(name);
        ASSERT_NE(entry, nullptr);
        OVObject* created = nullptr;
        ASSERT_EQ(entry->getCreateFunction()(&created, nullptr), OVErrC_ok);
        std::unique_ptr<OVObject> object(created);
        EXPECT_EQ(index.findById(object->classId())->name(), name);

        std::unique_ptr<OVObject> copy(object->clone());
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->classId(), object->classId());

        const OVObject stranger;
        OVObject* untouched = nullptr;
        const OvTest::Raised raised
            = OvTest::catchRaised([&] { entry->getCreateFunction()(&untouched, &stranger); });
        EXPECT_EQ(raised.code, OVErrC_DynamicCast);
        EXPECT_EQ(raised.details, std::string("Dynamic cast to ") + name + " failed.");
        EXPECT_EQ(untouched, nullptr);
    }
}

} // namespace
