// The layout check of the work hours dialogs: time types, a time type, a day type and a slot.
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/qt/worktime/daytypeentryqt.h"
#include "AppOmvariDiary/qt/worktime/daytypeqt.h"
#include "AppOmvariDiary/qt/worktime/timetypemgrqt.h"
#include "AppOmvariDiary/qt/worktime/timetypeqt.h"
#include "LibCore/error/overror.h"
#include "LibGui/qt/kernel/ovdialogqt.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/common/windowwait.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Omvari;

// Loads a work hours dialog, shows it, expects a clean layout and a screenshot, and hides it
// again. The test builds its own plan with five time types, then a day type whose slots refer to
// them by id, and passes four dialogs over these through the helper. The types have to be in the
// plan before the slots are made, because their ids are read from there.
void checkShown(OVDialogQt* dialog, const char* name)
{
    ASSERT_EQ(dialog->load(), OVErrC_ok);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, OvTest::windowHangGuardMs));
    OvTest::settleLayouts();
    EXPECT_EQ(OvTest::layoutProblems(dialog).join('\n').toStdString(), "") << name;
    EXPECT_FALSE(OvTest::saveScreenshot(dialog, name).isEmpty()) << name;
    dialog->hide();
}

TEST(Layout, WorkHoursDialogs)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    Diary plan;
    // Holds the ids in the order of the names, so ids[0] is Work and ids[1] is Travel in the slots
    // below.
    int ids[5] = {};
    const char* names[] = { "Work", "Travel", "On Call", "Training", "Überstunden" };
    TimeType* travel = nullptr;
    for (int i = 0; i < 5; ++i) {
        auto* timeType = new TimeType();
        timeType->setName(names[i]);
        ASSERT_EQ(plan.addObject(timeType, &plan, "T", "", -1, ""), OVErrC_ok);
        ids[i] = timeType->getId();
        if (i == 1)
            travel = timeType;
    }
    TimeTypeMgrQt list(&plan);
    checkShown(&list, "time_types");
    TimeTypeQt single(&plan, travel);
    checkShown(&single, "time_type");

    ResourceCalendar calendar;
    auto* day = new DayType();
    day->setName("Site Visit Day");
    // Times are seconds from midnight: 9 * 3600 + 30 * 60 is 34,200, or 09:30. The three slots
    // meet without a gap, at 09:30 and 16:00, and end at 17:30.
    day->addEntry(new DayTypeEntry(8 * 3600, 9 * 3600 + 30 * 60, ids[1], "Drive to the site"));
    day->addEntry(new DayTypeEntry(9 * 3600 + 30 * 60, 16 * 3600, ids[0], "Installation"));
    day->addEntry(new DayTypeEntry(16 * 3600, 17 * 3600 + 30 * 60, ids[1], "Drive back"));
    ASSERT_EQ(calendar.addDayType(day), OVErrC_ok);
    // The calendar holds just this one day type, so its index is 0 here and for the slot dialog.
    DayTypeQt dayDialog(&plan, &calendar, 0, nullptr);
    checkShown(&dayDialog, "day_type");
    DayTypeEntryQt slotDialog(&plan, calendar.getDayType(0), 1, nullptr);
    checkShown(&slotDialog, "day_type_entry");
}

} // namespace
