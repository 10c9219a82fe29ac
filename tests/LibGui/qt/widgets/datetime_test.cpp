// The time field and the date and time picker.
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtimeselectqt.h"
#include "tests/common/windowwait.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Omvari;
using OvTest::answerModal;

namespace {

constexpr int gmt = 1; // GMT with the daylight-saving bit: code 2 * 0 + 1

struct TimeFieldTest : ::testing::Test
{
    OVTimeSelectQt field;
    void SetUp() override
    {
        // Typing into a cleared hours field takes today's day: today is the
        // field's own day, so the readings do not depend on when the suite runs.
        OVClock::setFixed(1770886400LL * 1000000); // the field's day, 09:33 UTC
        field.setTime(OVDate(2026, 2, 11, 8, 30, 0, 0, gmt));
        field.show();
        QApplication::setActiveWindow(&field);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&field, OvTest::windowHangGuardMs));
    }
    void typeInto(QLineEdit* target, const char* text)
    {
        target->setFocus();
        target->clear();
        QTest::keyClicks(target, text);
    }
    void TearDown() override { OVClock::clearFixed(); }
    OVDateDetails shown() const { return OVDateDetails(field.getTime(), 90001); }
};

TEST_F(TimeFieldTest, MovesOnOnceAFieldIsComplete)
{
    struct Case
    {
        const char* text;
        bool movesOn;
    };
    for (const Case& c : { Case { "3", true }, Case { "1", false }, Case { "10", true } }) {
        typeInto(field.hoursField(), c.text);
        EXPECT_EQ(field.minutesField()->hasFocus(), c.movesOn) << "hours " << c.text;
    }
    for (const Case& c : { Case { "7", true }, Case { "5", false } }) {
        typeInto(field.minutesField(), c.text);
        EXPECT_EQ(field.ampmCombo()->hasFocus(), c.movesOn) << "minutes " << c.text;
    }
}

TEST_F(TimeFieldTest, TwelveHourReading)
{
    struct Case
    {
        const char* hours;
        const char* ampm;
        int expected;
    };
    for (const Case& c : { Case { "12", "AM", 0 }, Case { "12", "PM", 12 }, Case { "1", "PM", 13 },
             Case { "15", "AM", 15 } }) {
        field.ampmCombo()->setCurrentText(c.ampm);
        typeInto(field.hoursField(), c.hours);
        EXPECT_EQ(shown().m_hour, c.expected) << c.hours << " " << c.ampm;
        EXPECT_EQ(shown().m_dayMonth, 11); // the day stays
    }
    typeInto(field.minutesField(), "99");
    EXPECT_EQ(shown().m_minute, 0);
    typeInto(field.hoursField(), "x");
    EXPECT_EQ(shown().m_hour, 0);
    field.hoursField()->clear();
    EXPECT_TRUE(field.getTime().isInfinite());
}

TEST_F(TimeFieldTest, ShowingAValueRunsNoSlotAndEmptiesForInfinite)
{
    const OVDate value(2026, 2, 11, 15, 45, 0, 0, gmt);
    field.setTime(value);
    EXPECT_EQ(field.hoursField()->text(), "03");
    EXPECT_EQ(field.minutesField()->text(), "45");
    EXPECT_EQ(field.ampmCombo()->currentText(), "PM");
    EXPECT_EQ(field.getTime(), value);
    field.setTime(OVDate::infinite());
    EXPECT_EQ(field.hoursField()->text(), "");
    EXPECT_TRUE(field.getTime().isInfinite());
}

TEST(DateTimePicker, NullStartOpensOnTodayAndCancelAnswersTheNullDate)
{
    OvTest::TempParams params;
    answerModal([](QWidget* modal) {
        auto* picker = qobject_cast<OVDateTimeSelectQt*>(modal);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->calendarWidget()->selectedDate(), QDate::currentDate());
        EXPECT_FALSE(picker->timeEdit()->isVisibleTo(picker));
        picker->close(); // the window frame's close
    });
    EXPECT_TRUE(OVDateTimeSelectQt::chooseDate(false, OVDate(), nullptr).isNull());
    answerModal([](QWidget* modal) {
        for (auto* button : modal->findChildren<QPushButton*>())
            if (button->text() == "Cancel")
                QTest::mousePress(button, Qt::LeftButton);
    });
    EXPECT_TRUE(OVDateTimeSelectQt::chooseDate(false, OVDate::infinite(), nullptr).isInfinite());
}

TEST(DateTimePicker, AcceptingCombinesTheDayWithTheTimeInItsZone)
{
    OvTest::TempParams params;
    const int zone = 2 * 3600 + 1; // GMT+1 with daylight saving
    answerModal([](QWidget* modal) {
        auto* picker = qobject_cast<OVDateTimeSelectQt*>(modal);
        picker->calendarWidget()->setSelectedDate(QDate(2026, 7, 4));
        picker->timeEdit()->setTime(OVDate(2026, 0, 0, 14, 25, 9, 0, zone));
        QTest::mousePress(
            picker->buttonBox()->findChild<QPushButton*>("buttonBox2"), Qt::LeftButton);
    });
    const OVDate chosen
        = OVDateTimeSelectQt::chooseDate(true, OVDate(2026, 2, 1, 9, 0, 0, 0, zone), nullptr);
    EXPECT_EQ(chosen, OVDate(2026, 6, 3, 14, 25, 9, 0, zone));
    EXPECT_EQ(chosen.getTimeZone(), zone);
}

TEST(DateTimePicker, FirstDayOfTheWeekFollowsTheLocale)
{
    OvTest::TempParams params;
    OVLocale& locale = OVLocale::instance();
    const int saved = locale.getFirstDay();
    locale.setFirstDay(0);
    EXPECT_EQ(OVDateTimeSelectQt(OVDate(), false).calendarWidget()->firstDayOfWeek(), Qt::Sunday);
    locale.setFirstDay(1);
    EXPECT_EQ(OVDateTimeSelectQt(OVDate(), false).calendarWidget()->firstDayOfWeek(), Qt::Monday);
    locale.setFirstDay(saved);
}

TEST(DateTimePicker, ChosenTextReadsBackInTheRightCentury)
{
    OvTest::TempParams params;
    OVLocale& locale = OVLocale::instance();
    const int saved = locale.getDateFormatIndex();
    locale.setDateFormat(0); // "dd/mm/yy"
    QLineEdit receiver;
    answerModal([](QWidget* modal) {
        auto* picker = qobject_cast<OVDateTimeSelectQt*>(modal);
        picker->calendarWidget()->setSelectedDate(QDate(2040, 3, 12));
        QTest::mousePress(
            picker->buttonBox()->findChild<QPushButton*>("buttonBox2"), Qt::LeftButton);
    });
    EXPECT_EQ(OVDateTimeSelectQt::openChooser(
                  OVSlotQt(&receiver, SLOT(setText(QString))), false, OVDate(), nullptr),
        OVErrC_ok);
    const OVDateDetails back(OVDate::fromText(receiver.text().toStdString()), 90001);
    EXPECT_EQ(back.m_year, 2040) << receiver.text().toStdString();
    EXPECT_EQ(back.m_month, 2);
    EXPECT_EQ(back.m_dayMonth, 11);
    locale.setDateFormat(saved);
}

} // namespace
