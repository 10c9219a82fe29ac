// Tests of the postpone dialog: the dates it starts from, the quick adjustments and the texts it
// hands back.
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/qt/tasks/postponeqt.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovwallclock.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibObject/object/ovidlist.h"
#include "tests/AppOmvariDiary/dateformatcases.h"
#include "tests/AppOmvariDiary/qt/taskdialogfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QSignalSpy>

#include <functional>

namespace {

using namespace TaskDialogTest;

OVDate january(int day, int hour)
{
    return OVDate(2026, 0, day - 1, hour, 0, 0, 0, 0);
}

class Postpone : public TaskDialogFixture
{
protected:
    DiaryEntry* task(const OVDate& startAfter)
    {
        DiaryEntry* entry = addEntry('T', "Report", hours(2));
        entry->getTime()->setStartAfter(startAfter);
        entry->getTime()->setDue(january(12, 17));
        return entry;
    }

    static OVIdList whole(const DiaryEntry* entry)
    {
        OVIdList ids;
        ids.add(entry->getId(), -1);
        return ids;
    }

    // A move handed back as a text to compare: a date in its stored form with its zone, an
    // offset by its parts, a typed text as typed.
    static std::string described(const ItemDateMove& move)
    {
        if (move.date.isValid())
            return move.date.format("%Y-%m-%d %H:%M:%S %Z");
        if (move.byOffset)
            return "offset " + std::to_string(move.offset.days) + "d "
                + std::to_string(move.offset.seconds) + "s";
        return move.text;
    }

    // Runs the dialog, answered by answer; the two moves handed back, described.
    std::pair<std::string, std::string> run(
        const OVIdList& selection, const std::function<void(PostponeQt*)>& answer)
    {
        ItemDateMove start = ItemDateMove::typed("untouched");
        ItemDateMove end = ItemDateMove::typed("untouched");
        OvTest::answerModal([&](QWidget* window) {
            auto* dialog = qobject_cast<PostponeQt*>(window);
            ASSERT_NE(dialog, nullptr);
            answer(dialog);
        });
        EXPECT_EQ(PostponeQt::run(m_plan.get(), selection, start, end, nullptr), OVErrC_ok);
        return { described(start), described(end) };
    }

    static void press(PostponeQt* dialog, const char* name)
    {
        QTest::mousePress(dialog->button(name), Qt::LeftButton);
    }
    static void ok(PostponeQt* dialog)
    {
        QTest::mousePress(buttonOf(dialog, "Ok"), Qt::LeftButton);
    }
};

TEST_F(Postpone, OneTaskMovesItsOwnDates)
{
    DiaryEntry* entry = task(january(10, 9));
    auto texts = run(whole(entry), [](PostponeQt* dialog) {
        EXPECT_EQ(dialog->findChild<QLabel*>("startLabel")->text(), "After");
        EXPECT_EQ(dialog->findChild<QLabel*>("endLabel")->text(), "Due");
        EXPECT_EQ(dialog->button("startRadio")->text(), "After");
        EXPECT_EQ(dialog->button("endRadio")->text(), "Due");
        EXPECT_TRUE(dialog->button("bothRadio")->isChecked());
        EXPECT_EQ(dialog->startField()->text().toStdString(), january(10, 9).format("%C"));
        EXPECT_EQ(dialog->endField()->text().toStdString(), january(12, 17).format("%C"));
        press(dialog, "dayButton");
        press(dialog, "dayButton");
        EXPECT_EQ(dialog->startField()->text().toStdString(), january(12, 9).format("%C"));
        ok(dialog);
    });
    EXPECT_EQ(OVDate::fromText(texts.first).toTimeT(), january(12, 9).toTimeT()) << texts.first;
    EXPECT_EQ(OVDate::fromText(texts.second).toTimeT(), january(14, 17).toTimeT()) << texts.second;

    // Reverse on the due alone; the start goes back as it was.
    texts = run(whole(entry), [](PostponeQt* dialog) {
        dialog->button("backCheckbox")->setChecked(true);
        dialog->button("endRadio")->setChecked(true);
        press(dialog, "weekButton");
        ok(dialog);
    });
    EXPECT_EQ(OVDate::fromText(texts.first).toTimeT(), january(10, 9).toTimeT());
    EXPECT_EQ(OVDate::fromText(texts.second).toTimeT(), january(5, 17).toTimeT());

    // Typed text goes back as typed.
    texts = run(whole(entry), [](PostponeQt* dialog) {
        typeInto(dialog->startField(), "next friday");
        ok(dialog);
    });
    EXPECT_EQ(texts.first, "next friday");
    EXPECT_EQ(OVDate::fromText(texts.second).toTimeT(), january(12, 17).toTimeT());
}

// Both ends of an appointment move together: a day on, each keeps its time on the clock (a start
// the change skips moved on as the clock moves it, its end taken along), the pass of a repeated
// hour the one that keeps the hour.
TEST_F(Postpone, AnAppointmentMovedADayKeepsItsLengthAcrossAChange)
{
    ZoneScope berlin(tzBerlin);
    const struct
    {
        const char* name;
        OVDate start;
        OVDate movedStart;
        OVDate movedEnd; // an hour after the moved start
    } cases[] = {
        { "spring", OVDate(2026, 2, 27, 2, 30, 0, 0, OVZoneLocal),
            OVDate(2026, 2, 28, 3, 30, 0, 0, OVZoneLocal),
            OVDate(2026, 2, 28, 4, 30, 0, 0, OVZoneLocal) },
        { "autumn", OVDate(2026, 9, 23, 2, 30, 0, 0, OVZoneLocal),
            OVDate(2026, 9, 24, 2, 30, 0, 0, OVZoneLocal),
            OVDate(2026, 9, 24, 3, 30, 0, 0, OVZoneLocal) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryEntry* entry = addEntry('A', "Meeting");
        entry->getSpent()->setDate(
            OVDateSlot(c.start, OVWallClock::after(c.start, OVDuration(3600))));
        ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
        const auto texts = run(whole(entry), [&c](PostponeQt* dialog) {
            press(dialog, "dayButton");
            EXPECT_EQ(dialog->startField()->text().toStdString(), c.movedStart.format("%C"));
            EXPECT_EQ(dialog->endField()->text().toStdString(), c.movedEnd.format("%C"));
            ok(dialog);
        });
        // Read as the action reads them, each after the date it moves.
        OVDate start, end;
        std::string reason;
        ASSERT_TRUE(DiaryEntry::readItemDate(c.start, texts.first, "Start", start, reason));
        ASSERT_TRUE(DiaryEntry::readItemDate(
            OVWallClock::after(c.start, OVDuration(3600)), texts.second, "End", end, reason));
        EXPECT_EQ(start.toTimeT(), c.movedStart.toTimeT()) << texts.first;
        EXPECT_EQ(end.toTimeT(), c.movedEnd.toTimeT()) << texts.second;
    }
}

// A time shown after the spring skip moves on as it is shown, as nothing in the entry shows the
// clock moved it there: a day on, a meeting 03:30 to 04:30 after Berlin's skip stays 03:30 to
// 04:30; a week on, a due at 03:45 stays at 03:45.
TEST_F(Postpone, ATimeShownAfterTheSkipMovesOnAsShown)
{
    ZoneScope berlin(tzBerlin);
    const auto march = [](int day, int hour, int minute) {
        return OVDate(2026, 2, day - 1, hour, minute, 0, 0, OVZoneLocal);
    };
    DiaryEntry* meeting = addEntry('A', "Meeting");
    meeting->getSpent()->setDate(OVDateSlot(march(29, 3, 30), march(29, 4, 30)));
    DiaryEntry* report = addEntry('T', "Report", hours(2));
    report->getTime()->setDue(march(29, 3, 45));
    ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);

    auto texts = run(whole(meeting), [&march](PostponeQt* dialog) {
        press(dialog, "dayButton");
        EXPECT_EQ(dialog->startField()->text().toStdString(), march(30, 3, 30).format("%C"));
        EXPECT_EQ(dialog->endField()->text().toStdString(), march(30, 4, 30).format("%C"));
        ok(dialog);
    });
    OVDate start, end;
    std::string reason;
    ASSERT_TRUE(DiaryEntry::readItemDate(march(29, 3, 30), texts.first, "Start", start, reason));
    ASSERT_TRUE(DiaryEntry::readItemDate(march(29, 4, 30), texts.second, "End", end, reason));
    EXPECT_EQ(start.toTimeT(), march(30, 3, 30).toTimeT()) << texts.first;
    EXPECT_EQ(end.toTimeT(), march(30, 4, 30).toTimeT()) << texts.second;

    texts = run(whole(report), [&march](PostponeQt* dialog) {
        dialog->button("endRadio")->setChecked(true);
        press(dialog, "weekButton");
        EXPECT_EQ(dialog->endField()->text().toStdString(), march(36, 3, 45).format("%C"));
        ok(dialog);
    });
    OVDate due;
    ASSERT_TRUE(DiaryEntry::readItemDate(march(29, 3, 45), texts.second, "Due", due, reason));
    EXPECT_EQ(due.toTimeT(), march(36, 3, 45).toTimeT()) << texts.second;
}

TEST_F(Postpone, WhatTheSelectionOpensOn)
{
    // A task without a start-after date: only the due is checked and given.
    auto texts = run(whole(task(OVDate::nullDate())), [](PostponeQt* dialog) {
        EXPECT_TRUE(dialog->button("endRadio")->isChecked());
        EXPECT_TRUE(dialog->startField()->text().isEmpty());
        ok(dialog);
    });
    EXPECT_EQ(texts.first, "");
    EXPECT_EQ(OVDate::fromText(texts.second).toTimeT(), january(12, 17).toTimeT());

    DiaryEntry* meeting = addEntry('A', "Meeting");
    meeting->getSpent()->setDate(OVDateSlot(march(3, 10), march(3, 11)));
    texts = run(whole(meeting), [](PostponeQt* dialog) {
        EXPECT_EQ(dialog->findChild<QLabel*>("startLabel")->text(), "Start");
        EXPECT_EQ(dialog->findChild<QLabel*>("endLabel")->text(), "End");
        EXPECT_TRUE(dialog->button("bothRadio")->isChecked());
        press(dialog, "hourButton");
        ok(dialog);
    });
    EXPECT_EQ(OVDate::fromText(texts.first).toTimeT(), march(3, 11).toTimeT());
    EXPECT_EQ(OVDate::fromText(texts.second).toTimeT(), march(3, 12).toTimeT());

    // Several entries, or one planned slot of an entry: relative texts.
    OVIdList several = whole(meeting);
    several.add(addEntry('T', "Other")->getId(), -1);
    OVIdList plannedItem;
    plannedItem.add(meeting->getId(), DiaryEntry::makeItemId(0, 'p'));
    for (const OVIdList& selection : { several, plannedItem }) {
        texts = run(selection, [](PostponeQt* dialog) {
            EXPECT_TRUE(dialog->button("bothRadio")->isChecked());
            EXPECT_TRUE(dialog->startField()->text().isEmpty());
            press(dialog, "dayButton");
            press(dialog, "hourButton");
            ok(dialog);
        });
        EXPECT_EQ(texts.first, "offset 1d 3600s");
        EXPECT_EQ(texts.second, "offset 1d 3600s");
    }

    // The letter alone works the button while no field has the focus.
    texts = run(several, [](PostponeQt* dialog) {
        dialog->button("dayButton")->setFocus();
        QTest::keyClick(dialog, Qt::Key_D);
        ok(dialog);
    });
    EXPECT_EQ(texts.first, "offset 1d 0s");
}

// The change buttons keep Alt+S, Alt+E and Alt+B whatever they read ("After"
// and "Due" for a task), and the keys work them.
TEST_F(Postpone, ChangeButtonsKeepTheirShortcuts)
{
    DiaryEntry* meeting = addEntry('A', "Meeting");
    meeting->getSpent()->setDate(OVDateSlot(march(3, 10), march(3, 11)));
    OVIdList several = whole(meeting);
    several.add(addEntry('T', "Other")->getId(), -1);
    const struct
    {
        const char* kind;
        OVIdList selection;
    } cases[] = {
        { "task", whole(task(january(10, 9))) },
        { "appointment", whole(meeting) },
        { "several", several },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        run(c.selection, [](PostponeQt* dialog) {
            const struct
            {
                const char* name;
                const char* shortcut;
                Qt::Key key;
            } keys[] = { { "bothRadio", "Alt+B", Qt::Key_B }, { "endRadio", "Alt+E", Qt::Key_E },
                { "startRadio", "Alt+S", Qt::Key_S } };
            QApplication::setActiveWindow(dialog);
            for (const auto& k : keys) {
                QAbstractButton* radio = dialog->button(k.name);
                EXPECT_EQ(radio->shortcut(), QKeySequence(k.shortcut)) << k.name;
                // A shortcut clicks its button after the click's animation.
                QSignalSpy clicked(radio, &QAbstractButton::clicked);
                QTest::keyClick(dialog, k.key, Qt::AltModifier);
                EXPECT_TRUE(clicked.count() > 0 || clicked.wait(60000)) << k.name;
                EXPECT_TRUE(radio->isChecked()) << k.name;
            }
            ok(dialog);
        });
    }
}

// Cancel, Escape and the window frame postpone nothing, also after adjustments.
TEST_F(Postpone, OnlyOkHandsBackTexts)
{
    DiaryEntry* entry = task(january(10, 9));
    const std::function<void(PostponeQt*)> closings[] = {
        [](PostponeQt* d) { QTest::mousePress(buttonOf(d, "Cancel"), Qt::LeftButton); },
        [](PostponeQt* d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](PostponeQt* d) { d->close(); },
    };
    for (const auto& close : closings) {
        const auto texts = run(whole(entry), [&](PostponeQt* dialog) {
            press(dialog, "dayButton");
            close(dialog);
        });
        EXPECT_EQ(texts.first, "");
        EXPECT_EQ(texts.second, "");
    }
}

// A typed text that names no date (unreadable, an impossible day, a weekday
// that is not the date's, an offset without its unit), written in each Date Format, is read as the
// action reads it: OK keeps the dialog open on its field, with why shown under the fields.  Once
// the text reads, leaving the field takes the reason away and OK hands the text back.
TEST_F(Postpone, OkWithATextThatNamesNoDateStaysOpenOnItsFieldAndSaysWhy)
{
    using OvDateFormatTest::writtenDay;
    DiaryEntry* entry = task(january(10, 9));
    OvDateFormatTest::forEachDateFormat([&] {
        const std::string impossible = writtenDay(31, 4, 2027) + " 18:00";
        const std::string wrongDay = "Mon " + writtenDay(5, 1, 2027) + " 18:00"; // a Tuesday
        const struct
        {
            bool start;
            std::string text;
            std::string reason;
        } cases[] = {
            { false, "soonish", "Due: Invalid date value: soonish" },
            { true, impossible,
                "After: " + impossible + " is no date: the day must be 1 to 30 in April" },
            { false, wrongDay,
                "Due: " + wrongDay + " is no date: 5 January 2027 is a Tuesday, not a Monday" },
            { false, "+3 zz",
                "Due: +3 zz is no date: an offset needs its unit: seconds, minutes, hours, days, "
                "workdays, weeks, months or years" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            const auto texts = run(whole(entry), [&c](PostponeQt* dialog) {
                QLineEdit* field = c.start ? dialog->startField() : dialog->endField();
                typeInto(field, c.text);
                ok(dialog);
                const auto* reason = dialog->findChild<QLabel*>("reasonLabel");
                EXPECT_TRUE(dialog->isVisible());
                EXPECT_TRUE(reason && reason->isVisible());
                EXPECT_EQ(reason ? reason->text().toStdString() : std::string(), c.reason);
                EXPECT_EQ(dialog->focusWidget(), field);
                typeInto(field, "+1 Day");
                QTest::keyClick(field, Qt::Key_Tab);
                EXPECT_TRUE(reason && !reason->isVisible());
                ok(dialog);
            });
            EXPECT_EQ(c.start ? texts.first : texts.second, "+1 Day");
        }
    });
}

// A date picked decades ahead goes back with its century, whatever the
// locale's short year form.
TEST_F(Postpone, PickedDateKeepsItsCentury)
{
    OVLocale& locale = OVLocale::instance();
    const int saved = locale.getDateFormatIndex();
    locale.setDateFormat(0); // "dd/mm/yy"
    DiaryEntry* entry = task(january(10, 9));
    const auto texts = run(whole(entry), [](PostponeQt* dialog) {
        OvTest::answerModal([](QWidget* window) {
            auto* picker = qobject_cast<OVDateTimeSelectQt*>(window);
            ASSERT_NE(picker, nullptr);
            picker->calendarWidget()->setSelectedDate(QDate(2040, 3, 12));
            QTest::mousePress(buttonOf(picker, "Ok"), Qt::LeftButton);
        });
        QTest::mousePress(qobject_cast<QAbstractButton*>(
                              qobject_cast<OVLineEditQt*>(dialog->endField())->fieldButton()),
            Qt::LeftButton);
        // Moving the picked date keeps its century too.
        dialog->button("endRadio")->setChecked(true);
        press(dialog, "yearButton");
        ok(dialog);
    });
    locale.setDateFormat(saved);
    const OVDate due = OVDate::fromText(texts.second);
    EXPECT_EQ(OVDateDetails(due, 0).m_year, 2041) << texts.second;
    EXPECT_EQ(OVDateDetails(due, 0).m_month, 2);
    EXPECT_EQ(OVDateDetails(due, 0).m_dayMonth, 11);
}

} // namespace
