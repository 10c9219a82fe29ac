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
#include "tests/LibDate/zonescope.h"
#include "tests/common/errorscope.h"
#include "tests/common/windowwait.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Omvari;
using OvTest::answerModal;

namespace {

constexpr int gmt = 1; // GMT with the daylight-saving bit: code 2 * 0 + 1

// Shows a real, active window for each test, since focus and typed keys need one. The field is a
// member, so each test gets a fresh one.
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
    // Key clicks go through the edit as a user's typing does, which setText would not. The field
    // is focused and emptied first so that the text is the whole entry.
    void typeInto(QLineEdit* target, const char* text)
    {
        target->setFocus();
        target->clear();
        QTest::keyClicks(target, text);
    }
    // The fixed clock is global, so leaving it set would stop time for the tests that follow.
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
    // No two-digit hour of the 12-hour clock begins with 3, so that entry is complete at once; 1
    // may still become 10, 11 or 12; 10 has both digits.
    for (const Case& c : { Case { "3", true }, Case { "1", false }, Case { "10", true } }) {
        typeInto(field.hoursField(), c.text);
        EXPECT_EQ(field.minutesField()->hasFocus(), c.movesOn) << "hours " << c.text;
    }
    // Minutes end at 59: 7 cannot be a tens digit and moves on, 5 waits for a second digit.
    for (const Case& c : { Case { "7", true }, Case { "5", false } }) {
        typeInto(field.minutesField(), c.text);
        EXPECT_EQ(field.ampmCombo()->hasFocus(), c.movesOn) << "minutes " << c.text;
    }
}

// The fields are read exactly as a time of day: an hour of the 12-hour clock with the AM/PM
// box, minutes 0 to 59.  A refused time keeps the value, puts the focus in the field at fault
// and says why.
TEST_F(TimeFieldTest, FieldsReadExactlyOrRefusedWithTheirReason)
{
    const std::string twelve = "with AM or PM the hour must be 1 to 12";
    struct Case
    {
        const char* hours;
        const char* minutes;
        const char* ampm;
        int hour; // -1: refused
        int minute; // of a refused time: 1 when the minutes are at fault, else the hours
        std::string message; // of a refused time
    };
    // The 12-hour rule at work: 12 AM is hour 0, 12 PM stays 12, 1 PM becomes 13. 15 and 0 are
    // refused although a 24-hour clock has them, and 9:99 is the one row where the minutes are at
    // fault.
    const Case cases[] = {
        { "12", "00", "AM", 0, 0, "" },
        { "12", "05", "PM", 12, 5, "" },
        { "1", "30", "PM", 13, 30, "" },
        { "09", "7", "AM", 9, 7, "" },
        { "25", "09", "PM", -1, 0, "The time \"25:09 PM\" is refused: " + twelve + "." },
        { "15", "00", "AM", -1, 0, "The time \"15:00 AM\" is refused: " + twelve + "." },
        { "0", "30", "PM", -1, 0, "The time \"0:30 PM\" is refused: " + twelve + "." },
        { "9", "99", "AM", -1, 1, "The time \"9:99 AM\" is refused: the minute must be 0 to 59." },
        { "x", "00", "AM", -1, 0,
            "The time \"x:00 AM\" is refused: write the time alone, such as 9:30, 17:00 or "
            "5pm." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hours) + ":" + c.minutes + " " + c.ampm);
        // Back to 8:30 for each row, so that a refused one does not hand its texts to the next.
        field.setTime(OVDate(2026, 2, 11, 8, 30, 0, 0, gmt));
        field.ampmCombo()->setCurrentText(c.ampm);
        field.minutesField()->setText(c.minutes);
        // As typed, last, the hours: a refused time keeps the value the fields wrote before.
        const OVDate before = field.getTime();
        field.hoursField()->setText(c.hours);
        const int status = field.readFields();
        if (c.hour >= 0) {
            EXPECT_EQ(status, OVErrC_ok);
            EXPECT_EQ(shown().m_hour, c.hour);
            EXPECT_EQ(shown().m_minute, c.minute);
            EXPECT_EQ(shown().m_dayMonth, 11); // the day stays
            continue;
        }
        // A refused time comes back as an error status with its message left pending, so the
        // message is read and then dropped before the next row.
        EXPECT_TRUE(isError(status));
        EXPECT_EQ(pendingErrorMessage(), c.message);
        OvTest::dropPendingErrors();
        EXPECT_EQ(field.getTime(), before);
        EXPECT_TRUE((c.minute == 1 ? field.minutesField() : field.hoursField())->hasFocus());
    }
    // An empty hours field is no mistake: it means no time, which is the infinite date, although
    // the minutes are still filled in.
    field.hoursField()->clear();
    EXPECT_EQ(field.readFields(), OVErrC_ok);
    EXPECT_TRUE(field.getTime().isInfinite());
}

TEST_F(TimeFieldTest, ShowingAValueRunsNoSlotAndEmptiesForInfinite)
{
    const OVDate value(2026, 2, 11, 15, 45, 0, 0, gmt);
    field.setTime(value);
    // 15:45 is shown on the 12-hour clock with two digits: 15 - 12 = 3, so "03" and PM.
    EXPECT_EQ(field.hoursField()->text(), "03");
    EXPECT_EQ(field.minutesField()->text(), "45");
    EXPECT_EQ(field.ampmCombo()->currentText(), "PM");
    // The widgets are filled one after another, and a slot running in between could write back a
    // half-changed time. The unchanged value shows that none did.
    EXPECT_EQ(field.getTime(), value);
    field.setTime(OVDate::infinite());
    EXPECT_EQ(field.hoursField()->text(), "");
    EXPECT_TRUE(field.getTime().isInfinite());
}

TEST(DateTimePicker, NullStartOpensOnTodayAndCancelAnswersTheNullDate)
{
    OvTest::TempParams params;
    // Today is the one clock's day, read once by the picker: 4 July 2026 at noon.
    const ZoneScope zone("UTC0");
    // toTimeT() gives seconds and the clock takes microseconds. Months and days count from 0, so 6
    // and 3 mean July and the 4th.
    OVClock::setFixed(OVDate(2026, 6, 3, 12, 0, 0, 0, OVZoneLocal).toTimeT() * 1000000);
    answerModal([](QWidget* modal) {
        auto* picker = qobject_cast<OVDateTimeSelectQt*>(modal);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->calendarWidget()->selectedDate(), QDate(2026, 7, 4));
        EXPECT_FALSE(picker->timeEdit()->isVisibleTo(picker));
        picker->close(); // the window frame's close
    });
    // Leaving the picker without OK hands back the start value: null stays null here, although the
    // calendar opened on today, and infinite stays infinite below.
    EXPECT_TRUE(OVDateTimeSelectQt::chooseDate(false, OVDate(), nullptr).isNull());
    answerModal([](QWidget* modal) {
        for (auto* button : modal->findChildren<QPushButton*>())
            if (button->text() == "Cancel")
                QTest::mousePress(button, Qt::LeftButton);
    });
    EXPECT_TRUE(OVDateTimeSelectQt::chooseDate(false, OVDate::infinite(), nullptr).isInfinite());
    OVClock::clearFixed();
}

TEST(DateTimePicker, AcceptingCombinesTheDayWithTheTimeInItsZone)
{
    OvTest::TempParams params;
    const int zone = 2 * 3600 + 1; // GMT+1 with daylight saving
    answerModal([](QWidget* modal) {
        auto* picker = qobject_cast<OVDateTimeSelectQt*>(modal);
        picker->calendarWidget()->setSelectedDate(QDate(2026, 7, 4));
        // Only the time of day counts here. The date part, 1 January, has to give way to the
        // calendar's 4 July.
        picker->timeEdit()->setTime(OVDate(2026, 0, 0, 14, 25, 9, 0, zone));
        QTest::mousePress(
            picker->buttonBox()->findChild<QPushButton*>("buttonBox2"), Qt::LeftButton);
    });
    const OVDate chosen
        = OVDateTimeSelectQt::chooseDate(true, OVDate(2026, 2, 1, 9, 0, 0, 0, zone), nullptr);
    EXPECT_EQ(chosen, OVDate(2026, 6, 3, 14, 25, 9, 0, zone));
    EXPECT_EQ(chosen.getTimeZone(), zone);
}

// OK with a time the fields do not write keeps the picker open on the field, with the reason in
// the error box, and chooses nothing.
TEST(DateTimePicker, ARefusedHourKeepsThePickerOpenOnIt)
{
    OvTest::TempParams params;
    OvTest::DelayedHandlerCount shown;
    // Both flags start false, so the test also fails if the dialog never opens.
    bool stayedOpen = false;
    bool onHours = false;
    answerModal([&](QWidget* modal) {
        auto* picker = qobject_cast<OVDateTimeSelectQt*>(modal);
        picker->timeEdit()->ampmCombo()->setCurrentText("PM");
        picker->timeEdit()->hoursField()->setText("25");
        QPushButton* ok = picker->buttonBox()->findChild<QPushButton*>("buttonBox2");
        // The hour 25 is refused while the press is handled, so visibility, message and focus can
        // be read right after it, before close() ends the picker.
        QTest::mousePress(ok, Qt::LeftButton);
        stayedOpen = picker->isVisible();
        EXPECT_EQ(shown.lastMessage(),
            "The time \"25:00 PM\" is refused: with AM or PM the hour must be 1 to 12.");
        onHours = picker->timeEdit()->hoursField()->hasFocus();
        picker->close();
    });
    const OVDate start(2026, 2, 1, 9, 0, 0, 0, gmt);
    // Closing afterwards counts as Cancel, so the start value comes back and the refused time
    // leaves no trace.
    EXPECT_EQ(OVDateTimeSelectQt::chooseDate(true, start, nullptr), start);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(onHours);
    EXPECT_EQ(shown.count(), 1);
}

TEST(DateTimePicker, FirstDayOfTheWeekFollowsTheLocale)
{
    OvTest::TempParams params;
    OVLocale& locale = OVLocale::instance();
    // The locale is one shared object, so its setting is put back at the end.
    const int saved = locale.getFirstDay();
    // 0 is Sunday and 1 is Monday. A new picker is built after each change and has to take the
    // first day from the locale.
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
    // With a two-digit year the century is the hard part: 40 has to come back as 2040 and not as
    // 1940.
    locale.setDateFormat(0); // "dd/mm/yy"
    QLineEdit receiver;
    answerModal([](QWidget* modal) {
        auto* picker = qobject_cast<OVDateTimeSelectQt*>(modal);
        picker->calendarWidget()->setSelectedDate(QDate(2040, 3, 12));
        QTest::mousePress(
            picker->buttonBox()->findChild<QPushButton*>("buttonBox2"), Qt::LeftButton);
    });
    // The chosen date is not returned but sent as text to the receiver's setText slot; the return
    // value is only the status.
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
