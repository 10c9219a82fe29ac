// Plan settings: defaults in the plan's block, refresh from the user's parameters, look-ahead.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/param/ovparam.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "plantestsupport.h"
#include "tests/LibDate/zonescope.h"
#include "tests/common/paramstorescope.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Omvari;
using OvPlanTest::planText;

// The plan's own block in a file text.
std::string planBlock(const std::string& text)
{
    // Cuts from the opening line up to, but not including, the first closing brace that ends a
    // line. A text without a plan block gives an empty string, on which the checks fail.
    const size_t start = text.find("{Diary\n");
    return start == std::string::npos ? std::string()
                                      : text.substr(start, text.find("}\n", start) - start);
}

TEST(DiarySettings, NewPlanWritesTheDefaultsFirstInItsBlock)
{
    Diary plan;
    const std::string block = planBlock(planText(plan));
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the block begins with exactly these lines.
    EXPECT_EQ(block.rfind("{Diary\n!LA!1 year\n!WH!24\n!S!0\n!DS!2\n!SU!0\n", 0), 0u) << block;
    EXPECT_EQ(plan.getSettings().getReminderTime(), 15);
}

// The block names only the look-ahead and the sort order. The set-up flag keeps the value given
// before, whereas the look-ahead, being present but empty, replaces the default of one year.
TEST(DiarySettings, ReadingKeepsWhatTheBlockLacks)
{
    Diary plan;
    plan.getSettings().setSetUp(true);
    plan.getSettings().setSortOrder(3);
    ASSERT_EQ(plan.readFromText("{Diary\n!LA!\n!S!5\n}\n", 0), OVErrC_ok);
    EXPECT_TRUE(plan.getSettings().isSetUp());
    EXPECT_EQ(plan.getSettings().getSortOrder(), 5);
    EXPECT_EQ(plan.getSettings().getLookahead(), "");
    EXPECT_EQ(plan.getSettings().getWorkHours(), 24.0);

    // An empty look-ahead stands for one year from now: from 1 July 2026, 12:00, 1 July 2027.
    const ZoneScope zone("UTC0");
    // Month and day count from zero here, so 6 and 0 mean 1 July. The clock takes microseconds,
    // hence the factor. The zone has to be set first, since the date is read as local time.
    OVClock::setFixed(OVDate(2026, 6, 0, 12, 0, 0, 0, OVZoneLocal).toTimeT() * 1000000);
    OVDate lookahead;
    plan.getSettings().getLookaheadDate(lookahead);
    OVClock::clearFixed();
    EXPECT_EQ(lookahead, OVDate(2027, 6, 0, 12, 0, 0, 0, OVZoneLocal));
}

// A reminder time that is empty or not a number becomes 0, not the 15 of a new plan. The horizon
// is replaced by "9 months ", whose trailing blank is kept in the file too.
TEST(DiarySettings, RefreshSetsTheHorizonAndTheReminderTime)
{
    QTemporaryDir dir;
    ParamStoreScope scope(dir.filePath("settings.cfg").toStdString());
    OVParam& param = *OVParam::instance();
    const struct
    {
        const char* value;
        int minutes;
    } cases[] = { { "30", 30 }, { "", 0 }, { "soon", 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Diary plan;
        param.setSystemValue("ReminderTime", c.value);
        ASSERT_EQ(plan.getSettings().refresh(), OVErrC_ok);
        EXPECT_EQ(plan.getSettings().getLookahead(), "9 months ");
        EXPECT_EQ(plan.getSettings().getReminderTime(), c.minutes);
        EXPECT_NE(planBlock(planText(plan)).find("!LA!9 months \n"), std::string::npos);
    }
}

TEST(DiarySettings, SettersTouchThePlanOnlyOnAChange)
{
    Diary plan;
    DiarySettings& settings = plan.getSettings();
    // The hours per day live in the shared locale, which setWorkHours changes along with the plan,
    // so they are kept here and put back below for the other tests.
    const double hours = OVLocale::instance().getHoursPerDay();
    const int count = plan.getLastUpdate();
    // These five values equal the defaults of a new plan, so neither the update count nor the
    // locale may move.
    settings.setWorkHours(24.0);
    settings.setSortOrder(0);
    settings.setDaySortOrder(2);
    settings.setSetUp(false);
    settings.setLookahead("1 year");
    EXPECT_EQ(plan.getLastUpdate(), count);
    EXPECT_EQ(OVLocale::instance().getHoursPerDay(), hours);

    settings.setWorkHours(7.5);
    EXPECT_GT(plan.getLastUpdate(), count);
    EXPECT_EQ(OVLocale::instance().getHoursPerDay(), 7.5);
    OVLocale::instance().setHoursPerDay(hours);

    // The count is taken again so that the look-ahead has to raise it on its own.
    const int afterHours = plan.getLastUpdate();
    settings.setLookahead("2 weeks");
    EXPECT_GT(plan.getLastUpdate(), afterHours);
    EXPECT_EQ(settings.getLookahead(), "2 weeks");
    EXPECT_NE(planBlock(planText(plan)).find("!LA!2 weeks\n"), std::string::npos);
}

} // namespace
