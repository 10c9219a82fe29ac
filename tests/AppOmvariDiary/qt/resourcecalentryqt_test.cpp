// Tests of the calendar entry dialog: defaults, what OK writes, refused dates, Cancel.
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/resourcecalentry.h"
#include "AppOmvariDiary/qt/worktime/resourcecalentryqt.h"
#include "LibDate/date/ovdateslot.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "tests/AppOmvariDiary/dateformatcases.h"
#include "tests/AppOmvariDiary/qt/resourceplan.h"
#include "tests/LibGui/qt/guitest.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>

#include <sstream>

namespace {

using namespace ResourcePlanTest;

// Works on the plan's own calendar, not on a person's. The tests open the dialog either directly,
// to call load and apply, or through ResourceCalEntryQt::run, where a handler given to answerModal
// beforehand plays the user.
class CalendarEntry : public ResourcePlan
{
protected:
    ResourceCalendar& calendar() { return *m_plan->editCalendar(); }

    // The calendar's events as written to the plan file.
    std::string events()
    {
        // Comparing the dumped text covers whatever an event writes to the file, so one string
        // comparison shows that nothing was changed, added or removed.
        std::ostringstream out;
        for (int i = 0; i < calendar().getEntryCount(); ++i)
            calendar().getEntry(i)->dump(out, 0);
        return out.str();
    }

    // An event of the calendar from start to end (days of March 2026).
    void addEvent(int start, int end, const std::string& comment)
    {
        auto* entry = new ResourceCalEntry();
        entry->setDate(OVDateSlot(march(start), march(end)));
        entry->setComment(comment);
        entry->setDayType(calendar().getDayType(0)->getId());
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(calendar().addEntry(entry), OVErrC_ok);
    }
};

TEST_F(CalendarEntry, NewEventStartsEmptyOnTheFirstDayTypeAndEveryWeekday)
{
    // With a single day type, the check that the first one is chosen would prove nothing.
    ASSERT_GE(calendar().getDayTypeCount(), 2);
    // The index -1 asks for a new event; an index from 0 up edits that event of the calendar.
    ResourceCalEntryQt dialog(m_plan.get(), &calendar(), -1, nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    EXPECT_TRUE(dialog.startField()->text().isEmpty());
    EXPECT_TRUE(dialog.endField()->text().isEmpty());
    EXPECT_TRUE(dialog.commentField()->text().isEmpty());
    EXPECT_EQ(currentComboId(dialog.dayTypeCombo()), calendar().getDayType(0)->getId());
    EXPECT_EQ(dialog.dayTypeCombo()->count(), calendar().getDayTypeCount());
    OVTreeWidgetQt* days = dialog.applicableList();
    ASSERT_EQ(days->topLevelItemCount(), 7);
    EXPECT_EQ(
        days->topLevelItem(0)->text(1).toStdString(), OVLocale::instance().getDayName(0, false));
    // Ticks are kept as pairs of a row id and a sub id. The weekday rows use 0 to 6 as their id
    // and -1 as the second part.
    for (int day = 0; day < 7; ++day)
        EXPECT_TRUE(days->m_ticked.contains(day, -1)) << day;
}

TEST_F(CalendarEntry, OkWritesTheEventOrRefusesTheDatesNamingTheField)
{
    struct Case
    {
        const char* name;
        const char* start;
        const char* end;
        bool untickAll;
        const char* error; // empty when OK stores the event
        int startDay, endDay; // of March 2026
    };
    // Dates are typed day first or year first. An empty end makes an event of one day, reversed
    // dates are stored in order, and an event with no weekday ticked is still accepted. 2027 is no
    // leap year, hence the limit of 28 in the expected message.
    const Case cases[] = {
        { "one day", "10/03/26", "", false, "", 10, 10 },
        { "range", "10/03/26", "12/03/26", false, "", 10, 12 },
        { "reversed", "12/03/26", "10/03/26", false, "", 10, 12 },
        { "no weekday", "10/03/26", "10/03/26", true, "", 10, 10 },
        { "year first", "2026-03-10", "2026-3-12", false, "", 10, 12 },
        { "bad start", "31/02/2027", "", false,
            "The Start Date \"31/02/2027\" is not a date: the day must be 1 to 28 in February "
            "2027.",
            0, 0 },
        { "bad end", "10/03/26", "soon-ish", false, "The End Date \"soon-ish\" is not a date.", 0,
            0 },
        { "no start", "", "12/03/26", false, "The Start Date is empty.", 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing index 0 moves the others down, so the loop ends with an empty calendar. The
        // counts of 0 and 1 checked below then speak for this row alone.
        while (calendar().getEntryCount() > 0)
            calendar().removeEntry(0);
        ResourceCalEntryQt dialog(m_plan.get(), &calendar(), -1, nullptr);
        ASSERT_EQ(dialog.load(), OVErrC_ok);
        dialog.startField()->setText(QString::fromLatin1(c.start));
        dialog.endField()->setText(QString::fromLatin1(c.end));
        dialog.commentField()->setText(QStringLiteral("Holiday"));
        // The second day type, because the first is preselected and would be stored even if the
        // combo were not read.
        dialog.dayTypeCombo()->setCurrentIndex(1);
        if (c.untickAll)
            dialog.applicableList()->m_ticked.clear();
        // Called directly instead of through ok_pressed, so that the status can be checked without
        // running the dialog as a modal one.
        const int status = dialog.apply(true);
        // Looks at the first character: an empty text starts with the terminating zero, which
        // marks a row that OK must store.
        if (*c.error) {
            EXPECT_TRUE(isError(status));
            EXPECT_EQ(pendingErrorMessage(), c.error);
            // Taken off the queue so that the next refused row reads its own message.
            OVError::instance()->popPendingError();
            EXPECT_EQ(calendar().getEntryCount(), 0) << "nothing is written";
            continue;
        }
        ASSERT_EQ(status, OVErrC_ok);
        ASSERT_EQ(calendar().getEntryCount(), 1);
        const ResourceCalEntry& stored = *calendar().getEntry(0);
        // A date without a time of day reads as its midday.
        EXPECT_EQ(stored.getDate().getStart(), march(c.startDay, 12));
        // For "one day" the end was left empty and must equal the start, the 10th.
        EXPECT_EQ(stored.getDate().getEnd(), march(c.endDay, 12));
        EXPECT_EQ(stored.getDayType(), calendar().getDayType(1)->getId());
        EXPECT_EQ(stored.getComment(), "Holiday");
        for (int day = 0; day < 7; ++day)
            EXPECT_EQ(stored.appliesToDay(day), !c.untickAll) << day;
    }
}

TEST_F(CalendarEntry, EditingReplacesTheEventInPlaceAndCancelWritesNothing)
{
    addEvent(5, 6, "first");
    addEvent(20, 21, "second");
    const std::string before = events();

    // Cancel, and a refused OK then the window frame, leave the calendar alone.
    OvTest::answerModal([](QWidget* modal) {
        // Runs while the run call below is waiting in the dialog, which is why the answer has to
        // be prepared before that call.
        auto* dialog = qobject_cast<ResourceCalEntryQt*>(modal);
        dialog->startField()->setText(QStringLiteral("01/04/26"));
        dialog->cancel_pressed();
    });
    // Run returns OVErrC_ok for a Cancel as well, so only the unchanged events show that nothing
    // was written.
    EXPECT_EQ(ResourceCalEntryQt::run(m_plan.get(), &calendar(), 1, nullptr), OVErrC_ok);
    EXPECT_EQ(events(), before);
    {
        // The block limits this counter to the one dialog opened in it, so the count of 1 below
        // belongs to that refusal.
        OvTest::DelayedHandlerCount shown;
        bool stayedOpen = false;
        bool onTheField = false; // the refused field has the focus, for the user to correct
        OvTest::answerModal([&stayedOpen, &onTheField](QWidget* modal) {
            auto* dialog = qobject_cast<ResourceCalEntryQt*>(modal);
            dialog->startField()->setText(QStringLiteral("31/02/2027"));
            dialog->ok_pressed();
            // Visibility and focus have to be read inside the handler, while the dialog is still
            // open. They are kept in the captured flags and checked once run has returned.
            stayedOpen = dialog->isVisible();
            onTheField = dialog->focusWidget() == dialog->startField();
            // A refused OK keeps the dialog open, so run would not return without this close.
            dialog->close();
        });
        EXPECT_EQ(ResourceCalEntryQt::run(m_plan.get(), &calendar(), 1, nullptr), OVErrC_ok);
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(onTheField);
        EXPECT_EQ(shown.count(), 1) << "the refusal is shown to the user";
        EXPECT_EQ(events(), before);
    }

    // The second event moves to 1 and 2 March, ahead of the first on the 5th. It must still be
    // found at index 1 afterwards, since the dialog replaces the entry without sorting.
    OvTest::answerModal([](QWidget* modal) {
        auto* dialog = qobject_cast<ResourceCalEntryQt*>(modal);
        EXPECT_EQ(dialog->commentField()->text(), QStringLiteral("second"));
        dialog->startField()->setText(QStringLiteral("01/03/26"));
        dialog->endField()->setText(QStringLiteral("02/03/26"));
        dialog->commentField()->setText(QStringLiteral("moved"));
        dialog->ok_pressed();
    });
    EXPECT_EQ(ResourceCalEntryQt::run(m_plan.get(), &calendar(), 1, nullptr), OVErrC_ok);
    ASSERT_EQ(calendar().getEntryCount(), 2);
    EXPECT_EQ(calendar().getEntry(0)->getComment(), "first");
    EXPECT_EQ(calendar().getEntry(1)->getComment(), "moved") << "in place; the caller re-sorts";
    EXPECT_EQ(calendar().getEntry(1)->getDate().getStart(), march(1, 12));
}

TEST_F(CalendarEntry, PickingAStartFillsAnEmptyEndOnly)
{
    ResourceCalEntryQt dialog(m_plan.get(), &calendar(), -1, nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    // Picks a day of March 2026 as the start. The answer to the picker is prepared first, because
    // browse_start does not return until the picker is closed.
    const auto pick = [&dialog](int day) {
        OvTest::answerModal([day](QWidget* modal) {
            auto* picker = qobject_cast<OVDateTimeSelectQt*>(modal);
            picker->calendarWidget()->setSelectedDate(QDate(2026, 3, day));
            picker->ok_pressed();
        });
        dialog.browse_start();
    };
    // The first pick finds both fields empty and fills both with the 10th. The second changes the
    // start to the 11th but leaves the end, which is no longer empty, although it now lies before
    // the start.
    pick(10);
    EXPECT_EQ(dialog.startField()->text(), QStringLiteral("10/03/26"));
    EXPECT_EQ(dialog.endField()->text(), QStringLiteral("10/03/26"));
    pick(11);
    EXPECT_EQ(dialog.startField()->text(), QStringLiteral("11/03/26"));
    EXPECT_EQ(dialog.endField()->text(), QStringLiteral("10/03/26"));
}

// Days off kept in the plan go back as they were when only the comment is changed, and a day
// picked is the day picked, under every Date Format: the dialog's own text of a day in 2040
// with two digits would read back as 1940, and "mmm dd, yyyy" shows the year 99 where a day
// is read.
TEST_F(CalendarEntry, DatesOpenedOrPickedKeepTheirDayUnderEveryDateFormat)
{
    // OVDate counts months and days from 0, so these are 6 to 8 January 2040 and 4 to 6 July of
    // the year 99. They are set at midday because that is how the dialog reads a date without a
    // time, which lets whole slots be compared.
    const OVDateSlot kept[]
        = { OVDateSlot(OVDate(2040, 0, 5, 12, 0, 0, 0, 0), OVDate(2040, 0, 7, 12, 0, 0, 0, 0)),
              OVDateSlot(OVDate(99, 6, 3, 12, 0, 0, 0, 0), OVDate(99, 6, 5, 12, 0, 0, 0, 0)) };
    // Presses OK and reports a refusal with the texts that caused it. The dialog is closed in that
    // case, as run would otherwise wait on it and the test would hang instead of failing.
    const auto okClosing = [](ResourceCalEntryQt* dialog) {
        dialog->ok_pressed();
        const bool refused = dialog->isVisible();
        if (refused)
            dialog->close();
        EXPECT_FALSE(refused) << dialog->startField()->text().toStdString() << " to "
                              << dialog->endField()->text().toStdString();
    };
    OvDateFormatTest::forEachDateFormat([&] {
        for (const OVDateSlot& dates : kept) {
            // The body runs once for each Date Format on the same calendar, so what the previous
            // round stored is removed first.
            while (calendar().getEntryCount() > 0)
                calendar().removeEntry(0);
            auto* entry = new ResourceCalEntry();
            entry->setDate(dates);
            entry->setComment("Days off");
            entry->setDayType(calendar().getDayType(0)->getId());
            ASSERT_EQ(calendar().addEntry(entry), OVErrC_ok);
            OvTest::answerModal([&okClosing](QWidget* modal) {
                auto* dialog = qobject_cast<ResourceCalEntryQt*>(modal);
                ASSERT_NE(dialog, nullptr);
                // The date fields are left as load filled them, so the stored days must survive
                // even where their text would read back as another year.
                dialog->commentField()->setText(QStringLiteral("Days off, booked"));
                okClosing(dialog);
            });
            EXPECT_EQ(ResourceCalEntryQt::run(m_plan.get(), &calendar(), 0, nullptr), OVErrC_ok);
            ASSERT_EQ(calendar().getEntryCount(), 1);
            EXPECT_EQ(calendar().getEntry(0)->getComment(), "Days off, booked");
            // The failure message prints the year in full, as a wrong century would not show in
            // two digits.
            EXPECT_EQ(calendar().getEntry(0)->getDate(), dates)
                << calendar().getEntry(0)->getDate().getStart().format("%d %B %Y");
        }

        // A new event of a day picked in the day picker, 6 January 2040.
        while (calendar().getEntryCount() > 0)
            calendar().removeEntry(0);
        OvTest::answerModal([&okClosing](QWidget* modal) {
            auto* dialog = qobject_cast<ResourceCalEntryQt*>(modal);
            ASSERT_NE(dialog, nullptr);
            // A second answer, prepared from within the first: the outer handler is running inside
            // the entry dialog, and this one is meant for the picker that browse_start opens on
            // top of it.
            OvTest::answerModal([](QWidget* picker) {
                auto* select = qobject_cast<OVDateTimeSelectQt*>(picker);
                ASSERT_NE(select, nullptr);
                select->calendarWidget()->setSelectedDate(QDate(2040, 1, 6));
                select->ok_pressed();
            });
            // Fills the empty end as well, so the stored slot has the picked day at both ends.
            dialog->browse_start();
            okClosing(dialog);
        });
        EXPECT_EQ(ResourceCalEntryQt::run(m_plan.get(), &calendar(), -1, nullptr), OVErrC_ok);
        ASSERT_EQ(calendar().getEntryCount(), 1);
        // QDate counts months and days from 1 and OVDate from 0, so QDate(2040, 1, 6) and
        // OVDate(2040, 0, 5) are the same day.
        const OVDate picked(2040, 0, 5, 12, 0, 0, 0, 0);
        EXPECT_EQ(calendar().getEntry(0)->getDate(), OVDateSlot(picked, picked))
            << calendar().getEntry(0)->getDate().getStart().format("%d %B %Y");
    });
}

} // namespace
