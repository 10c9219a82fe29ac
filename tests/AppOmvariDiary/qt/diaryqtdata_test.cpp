// Tests of the planner window's shared facts: the instance, icons by entry, names and colours.
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"

#include <gtest/gtest.h>

#include <QIcon>

#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace Omvari;

// Checks the planner's shared Qt record against a plan held in memory: which record is current,
// which icon and colour an entry gets, and the names that depend on the diary or project kind. The
// fixture fixes the clock, makes entries through add and compares icons by address. Building a
// record also sets state outside it, the plan's kind flag and the display's icon names, so the
// fixture's destructor, or the end of a test without the fixture, puts that state back for the
// tests that follow.
OVDate utc(int year, int month, int day, int hour = 0)
{
    // Month and day go in counted from zero: utc(2024, 3, 5, 11) passes 2 and 4.
    return OVDate(year, month - 1, day - 1, hour, 0, 0, 0, 0);
}

class DiaryQtDataTest : public ::testing::Test
{
protected:
    // Seconds become microseconds here. With the clock held at 5 March, 9 March lies ahead and 4
    // March is past in the tests below.
    DiaryQtDataTest() { OVClock::setFixed(utc(2024, 3, 5, 11).toTimeT() * 1000000); }
    ~DiaryQtDataTest() override
    {
        OVClock::clearFixed();
        DiaryDisplay::setIcons(DiaryDisplay::IconNames());
        Diary::setProject(true);
    }

    // The icon tests compare this resource with the user they pass: equal numbers give the user's
    // own icons, different ones the icons for others.
    DiaryEntry* add(char type, int resource)
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(plan.createEntry(nullptr, std::string(), -1, &entry), OVErrC_ok);
        entry->setEntryType(type);
        entry->getProps()->setResource(resource);
        entry->getProps()->calcResource(-1);
        return entry;
    }

    // The same icon object as the named one.
    bool isIcon(const QIcon& icon, const char* name) const
    {
        // Addresses are compared, so both calls must return references to one stored icon; an
        // equal copy would fail.
        return &icon == &data.getNamedIcon(name);
    }

    Diary plan;
    DiaryQtData data { true, nullptr };
};

TEST(DiaryQtDataInstance, NullWhileNoneLivesAndTheNewestOtherwise)
{
    EXPECT_EQ(DiaryQtData::instance(), nullptr);
    {
        DiaryQtData first(true, nullptr);
        EXPECT_EQ(DiaryQtData::instance(), &first);
        auto second = std::make_unique<DiaryQtData>(false, nullptr);
        EXPECT_EQ(DiaryQtData::instance(), second.get());
        // Loading icons makes the older record current again, so the reset below destroys a record
        // that is no longer current and must leave the pointer to first alone.
        first.loadIcons();
        EXPECT_EQ(DiaryQtData::instance(), &first);
        second.reset();
        EXPECT_EQ(DiaryQtData::instance(), &first);
    }
    // A destroyed record is never handed out.
    EXPECT_EQ(DiaryQtData::instance(), nullptr);
    // The second record was of the diary kind, and there is no fixture here to undo that.
    Diary::setProject(true);
    DiaryDisplay::setIcons(DiaryDisplay::IconNames());
}

TEST_F(DiaryQtDataTest, TaskAndAppointmentIconsByOwnerStateAndPlain)
{
    const int me = 7;
    const int other = 8;
    DiaryEntry* waiting = add('T', me);
    waiting->getTime()->setStartAfter(utc(2024, 3, 9));
    // Works out the calculated times from a start on 9 March, four days after the fixed clock,
    // which leaves the task inactive.
    ASSERT_EQ(waiting->getTime()->initCalculated(nullptr, plan, std::string()), OVErrC_ok);
    ASSERT_FALSE(waiting->isActive());
    DiaryEntry* active = add('T', me);
    DiaryEntry* done = add('T', me);
    ASSERT_EQ(done->complete(utc(2024, 3, 4)), OVErrC_ok);
    DiaryEntry* meeting = add('A', me);
    DiaryEntry* met = add('A', me);
    ASSERT_EQ(met->complete(utc(2024, 3, 4)), OVErrC_ok);

    struct Case
    {
        DiaryEntry* entry;
        int user;
        bool plain;
        const char* icon;
    };
    // State and owner both change the icon, and plain drops both: the finished appointment owned
    // by 7 is AppointComplete for user 7, AppointOtherComplete for user 8, and Appointment for
    // user 8 with the plain flag.
    const Case cases[] = {
        { waiting, me, false, DiaryImage::TodoPending },
        { waiting, other, false, DiaryImage::TodoOtherPending },
        { waiting, me, true, DiaryImage::Todo },
        { waiting, other, true, DiaryImage::Todo },
        { active, me, false, DiaryImage::Todo },
        { active, other, false, DiaryImage::TodoOther },
        { done, me, false, DiaryImage::TodoComplete },
        { done, other, false, DiaryImage::TodoOtherComplete },
        { meeting, me, false, DiaryImage::Appointment },
        { meeting, other, false, DiaryImage::AppointOther },
        { met, me, false, DiaryImage::AppointComplete },
        { met, other, false, DiaryImage::AppointOtherComplete },
        { met, other, true, DiaryImage::Appointment },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.icon) + " user " + std::to_string(c.user));
        EXPECT_TRUE(isIcon(
            data.getEntryIcon(*c.entry, c.plain ? DiaryQtData::IconPlain : 0u, c.user), c.icon));
    }
}

TEST_F(DiaryQtDataTest, TypeIconsAndTheEmptyDefault)
{
    struct Case
    {
        char type;
        const char* icon;
    };
    for (const Case& c : { Case { 'A', DiaryImage::Appointment }, Case { 'D', DiaryImage::Address },
             Case { 'J', DiaryImage::Journal }, Case { 'P', DiaryImage::Person },
             Case { 'T', DiaryImage::Todo }, Case { 'O', DiaryImage::Empty } }) {
        SCOPED_TRACE(c.type);
        EXPECT_TRUE(isIcon(data.getTypeIcon(c.type), c.icon));
        EXPECT_TRUE(isIcon(data.getEntryIcon(*add(c.type, 1), 0, 1), c.icon));
    }
    EXPECT_TRUE(isIcon(data.getNamedIcon(""), DiaryImage::Empty));
    // A name that is not found gives the Empty icon, so the caller still has an icon to draw.
    EXPECT_TRUE(isIcon(data.getNamedIcon("images/16/Todo.png"), DiaryImage::Empty));
    EXPECT_TRUE(isIcon(
        data.getEntryIcon(*add('J', 1), DiaryQtData::IconOfCalcType, 1), DiaryImage::Journal));
}

TEST_F(DiaryQtDataTest, EveryIconIsLoadedAndHandedToTheDisplayPages)
{
    for (const char* name : DiaryImage::All) {
        SCOPED_TRACE(name);
        const QIcon& icon = data.getNamedIcon(name);
        EXPECT_FALSE(icon.isNull());
        // An icon may read its file late, so drawing it at 16 pixels is what shows that the image
        // loads.
        EXPECT_FALSE(icon.pixmap(16, 16).isNull());
    }
    EXPECT_EQ(DiaryDisplay::getTypeIcon('T'), DiaryImage::Todo);
    EXPECT_EQ(DiaryDisplay::getTypeIcon('s'), DiaryImage::TimeSpent);
    EXPECT_EQ(DiaryDisplay::getTypeIcon('a'), DiaryImage::TimeAvail);
    EXPECT_EQ(DiaryDisplay::getTypeIcon('p'), DiaryImage::TimePlanned);
    EXPECT_EQ(DiaryDisplay::getTypeIcon('r'), DiaryImage::TimePredicted);
    // A second load forgets the user and keeps the images.
    data.setUser(4);
    data.loadIcons();
    EXPECT_EQ(data.getUser(), -1);
    EXPECT_FALSE(data.getNamedIcon(DiaryImage::Tick).isNull());
}

TEST_F(DiaryQtDataTest, ColoursFromDisplayPercentages)
{
    DiaryEntry* plain = add('T', 1);
    DiaryEntry* done = add('T', 1);
    ASSERT_EQ(done->complete(utc(2024, 3, 4)), OVErrC_ok);
    EXPECT_EQ(data.getEntryColour(*plain, true), QColor(255, 255, 255, 255));
    // 204 is 80 per cent of 255; the same finished entry is white when the second argument is
    // false.
    EXPECT_EQ(data.getEntryColour(*done, true), QColor(204, 204, 204, 255));
    EXPECT_EQ(data.getEntryColour(*done, false), QColor(255, 255, 255, 255));
    // 70 per cent of 255 is 178.5, which ends as 178. Alert states start at one and the array at
    // zero, hence the index state - 1.
    const QColor byAlert[] = { QColor(255, 255, 178), QColor(255, 178, 0), QColor(255, 0, 0) };
    for (int state = 1; state <= 3; ++state) {
        plain->getProps()->setAlertState(state);
        EXPECT_EQ(data.getEntryColour(*plain, true), byAlert[state - 1]) << state;
    }
}

TEST(DiaryQtDataKind, NamesExtensionsAndImagesOfBothKinds)
{
    {
        // The block ends this record before the project one is built, as both set the one kind
        // flag in Diary.
        DiaryQtData diary(false, nullptr);
        EXPECT_TRUE(diary.isDiary());
        EXPECT_FALSE(diary.isProject());
        EXPECT_FALSE(Diary::isProject());
        EXPECT_EQ(diary.getFileExtension(), ".ovd");
        EXPECT_EQ(diary.getProductName(), "OmvariDiary");
        EXPECT_EQ(diary.appImagePath(), ":///images/original/OmvariDiary.png");
    }
    DiaryQtData project(true, nullptr);
    EXPECT_TRUE(Diary::isProject());
    EXPECT_EQ(project.getFileExtension(), ".ovp");
    EXPECT_EQ(project.getProductName(), "OmvariProject");
    EXPECT_EQ(project.appImagePath(), ":///images/original/OmvariProject.png");
    EXPECT_FALSE(QIcon(QString::fromStdString(project.appImagePath())).isNull());

    project.setStartupUser("Zoë");
    // Hands the stored name back to its own setter; the dump below must still contain it, so
    // setting a name from itself must not empty it.
    project.setStartupUser(project.getStartupUser());
    project.setUser(12);
    std::ostringstream out;
    project.dump(out, 0);
    EXPECT_NE(out.str().find("DiaryQtData"), std::string::npos);
    EXPECT_NE(out.str().find("Zoë"), std::string::npos);
    EXPECT_NE(out.str().find("12"), std::string::npos);
    DiaryDisplay::setIcons(DiaryDisplay::IconNames());
}

} // namespace
