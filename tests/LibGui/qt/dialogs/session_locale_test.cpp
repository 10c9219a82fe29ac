// The time session editor and the locale settings page.
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibGui/qt/dialogs/ovlocaleqt.h"
#include "LibGui/qt/dialogs/ovsloteditqt.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "tests/LibDate/zonescope.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Omvari;
using OvTest::answerModal;

namespace {

// A time on a day of March 2026. OVDate counts months and days from 0, so at(10, 9) passes month 2
// and day 9 and means 10 March, 09:00.
OVDate at(int day, int hour, int minute = 0)
{
    return OVDate(2026, 2, day - 1, hour, minute, 0, 0, 90002);
}

// The tests both type this text into the date fields and compare the fields with it, so it has to
// be a form that the fields show and can read back.
QString text(const OVDate& date)
{
    return QString::fromStdString(date.format(""));
}

// Types value key by key over the field's text, then leaves the field.
void type(QLineEdit* field, const QString& value)
{
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    // Clears the selected text on its own, so that an empty value leaves the field empty; typing
    // alone would replace nothing then.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, value);
    // Leaving the field is what makes the dialog read it and work out the others. Checks on them
    // are only meaningful after this key.
    QTest::keyClick(field, Qt::Key_Tab);
}

QString message(const OVSlotEditQt* dialog)
{
    // Gives an empty text both when there is no label and when it is hidden, so callers that need
    // the label to exist must look for it themselves.
    const auto* label = dialog->findChild<QLabel*>("messageLabel");
    return label && label->isVisible() ? label->text() : QString();
}

void press(QWidget* dialog, const char* caption)
{
    // Buttons that are hidden or have another caption are passed over. When none fits, nothing is
    // pressed and nothing fails here, so the caller's next check has to notice it.
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->text() == caption && button->isVisible())
            QTest::mousePress(button, Qt::LeftButton);
}

// Runs editSlot with the user's steps on the open dialog.
void edit(
    OVDateSlot** slot, const OVDuration& duration, const std::function<void(OVSlotEditQt*)>& steps)
{
    // The steps are set up first because editSlot returns only when the dialog has closed. They
    // must therefore end by closing it, with Ok, Cancel or the window's own close. The result is
    // OVErrC_ok in each of these ways, so whether a session was recorded is seen from the slot
    // alone.
    answerModal([steps](QWidget* modal) { steps(static_cast<OVSlotEditQt*>(modal)); });
    EXPECT_EQ(OVSlotEditQt::editSlot(slot, nullptr, duration), OVErrC_ok);
}

TEST(SlotEdit, NewSessionCancelCreatesNothingOkHandsOne)
{
    OvTest::TempParams params;
    // A null slot asks for a new session. Cancel leaves it null, and OK points it at a new object.
    OVDateSlot* slot = nullptr;
    edit(&slot, OVDuration(), [](OVSlotEditQt* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Time Session");
        EXPECT_EQ(dialog->startField()->text(), "");
        EXPECT_EQ(dialog->endField()->text(), "");
        EXPECT_EQ(dialog->durationField()->text(), "");
        press(dialog, "Cancel");
    });
    EXPECT_EQ(slot, nullptr);
    edit(&slot, OVDuration(), [](OVSlotEditQt* dialog) {
        type(dialog->startField(), text(at(10, 9)));
        // With only a start, the session has no end yet. That is held as an infinite date and
        // gives no duration to show, rather than a huge one.
        EXPECT_TRUE(dialog->slot().getEnd().isInfinite());
        EXPECT_EQ(dialog->durationField()->text(), "");
        type(dialog->endField(), text(at(10, 11, 30)));
        // From 09:00 to 11:30 is two and a half hours.
        EXPECT_EQ(dialog->durationField()->text(), "02:30:00");
        press(dialog, "Ok");
    });
    ASSERT_NE(slot, nullptr);
    // The caller owns a session created by OK, so it is put into a unique_ptr before the checks.
    std::unique_ptr<OVDateSlot> owned(slot);
    EXPECT_EQ(slot->getStart(), at(10, 9));
    EXPECT_EQ(slot->getEnd(), at(10, 11, 30));
}

TEST(SlotEdit, WhichValueIsKeptFollowsTheFieldsTyped)
{
    OvTest::TempParams params;
    struct Case
    {
        const char* name;
        std::function<void(OVSlotEditQt*)> steps;
        OVDate start;
        OVDate end;
    };
    // Every case starts from 10 March, 09:00 to 11:00, two hours. A start typed alone keeps the
    // two hours, so 14:00 gives 16:00. An end typed after it keeps the start and leaves one hour.
    // An end of 18:00 typed first moves the start, and the duration of three hours then puts that
    // start at 15:00. A duration alone keeps the start, so 1:30 gives 10:30.
    const std::vector<Case> cases = {
        { "start first moves the session",
            [](OVSlotEditQt* d) { type(d->startField(), text(at(12, 14))); }, at(12, 14),
            at(12, 16) },
        { "end after start changes the length",
            [](OVSlotEditQt* d) {
                type(d->startField(), text(at(12, 14)));
                type(d->endField(), text(at(12, 15)));
            },
            at(12, 14), at(12, 15) },
        { "duration after end moves the start",
            [](OVSlotEditQt* d) {
                type(d->endField(), text(at(10, 18)));
                type(d->durationField(), "3h");
            },
            at(10, 15), at(10, 18) },
        { "duration first keeps the start",
            [](OVSlotEditQt* d) { type(d->durationField(), "1:30"); }, at(10, 9), at(10, 10, 30) },
        { "a year-first start is year, month, day",
            [](OVSlotEditQt* d) { type(d->startField(), "2026-03-12 14:00"); }, at(12, 14),
            at(12, 16) },
    };
    for (const Case& c : cases) {
        OVDateSlot session(at(10, 9), at(10, 11));
        OVDateSlot* slot = &session;
        edit(&slot, OVDuration(2 * 3600), [&c](OVSlotEditQt* dialog) {
            c.steps(dialog);
            press(dialog, "Ok");
        });
        // An existing session is changed in place: the pointer must still be the caller's own
        // object, which lives on the stack here and must not be deleted or replaced.
        EXPECT_EQ(slot, &session) << c.name;
        EXPECT_EQ(session.getStart(), c.start) << c.name;
        EXPECT_EQ(session.getEnd(), c.end) << c.name;
    }
}

// Under a zone preference other than Local Time, a start in the machine's zone shows without its
// zone; its hour changed, the start moves by that hour, on a machine in universal time and in
// Berlin.
TEST(SlotEdit, AnEditedStartIsReadInTheZoneItWasShownIn)
{
    OvTest::TempParams params;
    for (const char* machine : { "UTC0", tzBerlin }) {
        const ZoneScope zone(machine);
        // The steps below look for "09:00" in the field, so the hour must be written on the
        // 24-hour clock.
        OVLocale::instance().set24HourClock(true);
        const OVDate start(2026, 2, 9, 9, 0, 0, 0, OVZoneLocal);
        for (const int preference : { 36000, -57600 }) {
            SCOPED_TRACE(std::string(machine) + ", preference " + std::to_string(preference));
            OVLocale::instance().setTimeZone(preference);
            // Built from the same start for each preference, so a change made in one pass cannot
            // carry over into the next.
            OVDateSlot session(start, start + OVDuration(3600));
            OVDateSlot* slot = &session;
            edit(&slot, OVDuration(3600), [](OVSlotEditQt* dialog) {
                QString shown = dialog->startField()->text();
                const int hour = shown.indexOf("09:00");
                ASSERT_GE(hour, 0) << shown.toStdString();
                // Only the two digits of the hour are replaced, "09:00" to "10:00", and the rest
                // of the text stays as the field showed it. If it were read back in another zone
                // than it was shown in, the start would move by more than this one hour.
                type(dialog->startField(), shown.replace(hour, 2, "10"));
                press(dialog, "Ok");
            });
            // Measured as elapsed time between two moments, so it holds whatever zone the new
            // start is written in.
            EXPECT_EQ(session.getStart() - start, OVDuration(3600))
                << session.getStart().format("%d %B %Y %H:%M %Z");
        }
        // The locale is shared by the process, so the preference goes back to the machine's zone
        // before the next machine is tried.
        OVLocale::instance().setTimeZone(OVZoneLocal);
    }
}

// A session's start moved onto a change night, or its end with its length, works out the other
// end an elapsed length away, shown in the code its clock has then: a three-hour session from
// 00:30 on Berlin's spring night ends at 04:30 summer time, not 03:30 on the winter clock.
TEST(SlotEdit, TheEndWorkedOutShowsItsClocksCodeAcrossAChange)
{
    OvTest::TempParams params;
    for (const char* machine : { tzBerlin, tzNewYork }) {
        const ZoneScope zone(machine);
        const bool berlin = std::string(machine) == tzBerlin;
        // Months count from 0: 2 is March for both cities, 9 is October for Berlin and 10 is
        // November for New York.
        for (const int month : { 2, berlin ? 9 : 10 }) {
            // The change day of 2026: the last Sunday of March or October, or New York's second
            // Sunday of March or first of November.
            const int day = berlin ? (month == 2 ? 29 : 25) : (month == 2 ? 8 : 1);
            // All three use a day counted from 0. For Berlin in spring, with day 29, the session
            // starts on 28 March at 00:30, is moved to 29 March at 00:30, and the other case puts
            // its end on 29 March at 05:30, after the clocks have changed.
            const OVDate before(2026, month, day - 2, 0, 30, 0, 0, OVZoneLocal);
            const OVDate moved(2026, month, day - 1, 0, 30, 0, 0, OVZoneLocal);
            const OVDate over(2026, month, day - 1, 5, 30, 0, 0, OVZoneLocal);
            SCOPED_TRACE(std::string(machine) + " " + moved.format("%d %B"));
            const struct
            {
                const char* steps;
                // A pointer to the method that returns the field to type in, so both cases can
                // share the steps below.
                QLineEdit* (OVSlotEditQt::*field)() const;
                OVDate typed;
            } cases[] = {
                { "start moved", &OVSlotEditQt::startField, moved },
                { "end moved", &OVSlotEditQt::endField, over },
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.steps);
                OVDateSlot session(before, before + OVDuration(3 * 3600));
                OVDateSlot* slot = &session;
                edit(&slot, OVDuration(3 * 3600), [&c](OVSlotEditQt* dialog) {
                    type((dialog->*c.field)(), text(c.typed));
                    press(dialog, "Ok");
                });
                // Both ends are checked, since either may be the one worked out. Each must carry
                // the zone code that the machine's clock has at that very moment, so across a
                // change the two codes differ.
                for (const OVDate& end : { session.getStart(), session.getEnd() })
                    EXPECT_EQ(end.getTimeZone(), localZoneAt(end.toTimeT())) << end.format("%C");
                // The length is elapsed time and stays at three hours, even where the hours on the
                // clock differ by two or four.
                EXPECT_EQ(session.getEnd() - session.getStart(), OVDuration(3 * 3600));
            }
        }
    }
}

// OK records nothing that a field cannot read, nor a session without both
// ends or ending before it starts: the dialog stays open and says why, and
// the session is recorded once the fields make one.
TEST(SlotEdit, OkRefusesWhatTheFieldsCannotReadAndSaysWhy)
{
    OvTest::TempParams params;
    struct Case
    {
        std::string start;
        std::string end;
        std::string duration;
        const char* reason;
    };
    // In the first case all three fields are refused and the reason shown is the duration's, the
    // last one typed. A duration alone is a proper length but fixes no moment, so "5" asks for a
    // start or an end. The last case has two good dates, 09:00 and 08:00, that are only wrong
    // together.
    const Case cases[] = {
        { "xyz", "12abc", "-5", "Duration: Invalid duration value: -5" },
        { "xyz", "", "", "Start Time: Invalid date value: xyz" },
        // Refused, never carried into the 1st of May.
        { "31 apr 2026 10:00", "", "",
            "Start Time: 31 apr 2026 10:00 is no date: the day must be 1 to 30 in April" },
        // A stray letter is no month, though it begins only December.
        { "09:00d", "10:00", "",
            "Start Time: 09:00d is no date: write a day or month name whole or by its first "
            "three letters" },
        { "", "", "5", "Enter when the session started or ended" },
        { "", "", "-5", "Duration: Invalid duration value: -5" },
        { "", "", "12abc", "Duration: Invalid duration value: 12abc" },
        { "", "", "none", "Duration: Invalid duration value: none" },
        { text(at(10, 9)).toStdString(), text(at(10, 8)).toStdString(), "",
            "End Time: The session ends before it starts." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start + "|" + c.end + "|" + c.duration);
        OVDateSlot* slot = nullptr;
        edit(&slot, OVDuration(), [&c](OVSlotEditQt* dialog) {
            // Typed in the fixed order start, end, duration, and an empty text means that the
            // field is not touched at all.
            for (const auto& [field, text] : { std::pair { dialog->startField(), c.start },
                     std::pair { dialog->endField(), c.end },
                     std::pair { dialog->durationField(), c.duration } })
                if (!text.empty())
                    type(field, QString::fromStdString(text));
            press(dialog, "Ok");
            const auto* message = dialog->findChild<QLabel*>("messageLabel");
            ASSERT_NE(message, nullptr);
            // OK must have been refused. If the dialog were closing, the reason would vanish with
            // it.
            EXPECT_FALSE(dialog->isClosing());
            EXPECT_TRUE(message->isVisible());
            EXPECT_TRUE(message->text().contains(c.reason)) << message->text().toStdString();
            // The dialog is still open after the refusal, and editSlot would not return without
            // this.
            press(dialog, "Cancel");
        });
        EXPECT_EQ(slot, nullptr);
    }
    // A length typed first waits for the start and is kept then.
    OVDateSlot* slot = nullptr;
    edit(&slot, OVDuration(), [](OVSlotEditQt* dialog) {
        // A bare number is read as hours. With nothing to count them from, OK is refused, but the
        // length is not lost: once the start is 09:00 the end becomes 14:00.
        type(dialog->durationField(), "5");
        press(dialog, "Ok");
        EXPECT_FALSE(dialog->isClosing());
        type(dialog->startField(), text(at(10, 9)));
        // The complaint about the missing start or end goes away as soon as the start is typed,
        // without another OK.
        EXPECT_FALSE(dialog->findChild<QLabel*>("messageLabel")->isVisible());
        press(dialog, "Ok");
    });
    ASSERT_NE(slot, nullptr);
    std::unique_ptr<OVDateSlot> owned(slot);
    EXPECT_EQ(slot->getStart(), at(10, 9));
    EXPECT_EQ(slot->getEnd(), at(10, 14));
}

// Each field is read whole when the user leaves it, never a prefix that
// happens to read ("2027-02-3" of "2027-02-30", "12:6" of "12:61"); a field
// that does not read keeps its text and its reason whatever is typed
// elsewhere, and nothing typed rewrites a field typed before.  In whatever
// order the fields are typed, OK records what they then show, or nothing.
TEST(SlotEdit, OkRecordsWhatTheWholeTextsGiveInEveryOrder)
{
    OvTest::TempParams params;
    const auto t = [](int day, int hour, int minute = 0) {
        return text(at(day, hour, minute)).toStdString();
    };
    struct Case
    {
        std::string typed[3]; // start, end, duration; empty: not typed
        OVDateSlot recorded; // null ends: nothing is recorded
        std::string reason;
    };
    const OVDateSlot none(OVDate::nullDate(), OVDate::nullDate());
    // The refused cases come first. The last of them has three texts that each read well but
    // disagree, as 14:00 to 16:00 is two hours and not one. In the accepted cases the missing
    // value is worked out: 14:00 and 1:30 give 15:30, 18:00 less 45 minutes gives 17:15. Three
    // texts that agree are accepted too.
    const Case cases[] = {
        { { "2027-02-30", "", "1:00" }, none,
            "Start Time: 2027-02-30 is no date: the day must be 1 to 28 in February 2027" },
        { { "13/13/26", "", "1:00" }, none,
            "Start Time: 13/13/26 is no date: the month must be 1 to 12" },
        { { "20/12/26 12:61", "", "1:00" }, none,
            "Start Time: 20/12/26 12:61 is no date: the minute must be 0 to 59" },
        { { "20/12/26 24:30", t(10, 9), "" }, none,
            "Start Time: 20/12/26 24:30 is no date: the hour must be 0 to 23" },
        { { "1/1/9999", "", "1:00" }, none,
            "Start Time: 1/1/9999 is no date: the year must be 1 to 9997" },
        { { "", "1/1/9998 10:00", "1:00" }, none,
            "End Time: 1/1/9998 10:00 is no date: the year must be 1 to 9997" },
        { { "", t(10, 18), "-5" }, none, "Duration: Invalid duration value: -5" },
        { { t(10, 14), t(10, 13), "" }, none, "End Time: The session ends before it starts." },
        { { t(10, 14), t(10, 16), "1:00" }, none,
            "Duration: 1:00 is not the time from Start Time to End Time (02:00:00)" },
        { { t(10, 14), "", "1:30" }, OVDateSlot(at(10, 14), at(10, 15, 30)), "" },
        { { "", t(10, 18), "45m" }, OVDateSlot(at(10, 17, 15), at(10, 18)), "" },
        { { t(10, 14), t(10, 16), "" }, OVDateSlot(at(10, 14), at(10, 16)), "" },
        { { t(10, 14), t(10, 16), "2h" }, OVDateSlot(at(10, 14), at(10, 16)), "" },
        { { "2026.03.12 14:00", "", "1:00" }, OVDateSlot(at(12, 14), at(12, 15)), "" },
    };
    for (const Case& c : cases) {
        // Runs the whole dialog anew for each order. The numbers in order are places in c.typed, 0
        // for the start, 1 for the end and 2 for the duration, and the fields array below must
        // keep to the same places.
        OvTest::forEachTypingOrder(c.typed, [&](const std::vector<int>& order) {
            OVDateSlot* slot = nullptr;
            edit(&slot, OVDuration(), [&](OVSlotEditQt* dialog) {
                QLineEdit* const fields[]
                    = { dialog->startField(), dialog->endField(), dialog->durationField() };
                for (int field : order)
                    type(fields[field], QString::fromStdString(c.typed[field]));
                const QString reason = QString::fromStdString(c.reason);
                if (c.reason.empty()) {
                    // OK records what shows: the typed texts and what they give.
                    const std::string worked[] = { text(c.recorded.getStart()).toStdString(),
                        text(c.recorded.getEnd()).toStdString(),
                        c.recorded.getDuration().toText(true) };
                    for (int field = 0; field < 3; ++field)
                        EXPECT_EQ(fields[field]->text().toStdString(),
                            c.typed[field].empty() ? worked[field] : c.typed[field]);
                    EXPECT_EQ(message(dialog), "");
                    press(dialog, "Ok");
                    // OK has closed the dialog, so the steps for a refused entry below must not
                    // run.
                    return;
                }
                // Every field was left: one that does not read says why before OK.
                const bool fieldRefused = reason.contains(" is no ") || reason.contains("Invalid");
                EXPECT_EQ(message(dialog).contains(reason), fieldRefused)
                    << message(dialog).toStdString();
                press(dialog, "Ok");
                EXPECT_FALSE(dialog->isClosing());
                EXPECT_TRUE(message(dialog).contains(reason)) << message(dialog).toStdString();
                // A typed field shows what was typed; no other was worked out.
                for (int field = 0; field < 3; ++field)
                    EXPECT_EQ(fields[field]->text().toStdString(), c.typed[field]) << field;
                press(dialog, "Cancel");
            });
            // Takes the session over before any check can leave the lambda; for a refused entry
            // the pointer is null, which is fine to hold.
            std::unique_ptr<OVDateSlot> owned(slot);
            if (!c.reason.empty()) {
                EXPECT_EQ(slot, nullptr);
                // Ends this order only. The next order of the same case still runs.
                return;
            }
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->getStart(), c.recorded.getStart())
                << slot->getStart().format("%d/%m/%Y %H:%M");
            EXPECT_EQ(slot->getEnd(), c.recorded.getEnd())
                << slot->getEnd().format("%d/%m/%Y %H:%M");
        });
    }
}

TEST(SlotEdit, TypedFieldKeepsTheUsersWordsAndTheFrameCloseKeepsNothing)
{
    OvTest::TempParams params;
    OVDateSlot session(at(10, 9), at(10, 11));
    OVDateSlot* slot = &session;
    edit(&slot, OVDuration(2 * 3600), [](OVSlotEditQt* dialog) {
        // The field keeps "45m" and is not rewritten in the long form, while the end is worked out
        // from it: 09:00 and 45 minutes give 09:45.
        type(dialog->durationField(), "45m");
        EXPECT_EQ(dialog->durationField()->text(), "45m");
        EXPECT_EQ(dialog->endField()->text(), text(at(10, 9, 45)));
        dialog->close();
    });
    // The worked-out 09:45 was only in the dialog. Closing by the frame must leave the caller's
    // session as it was.
    EXPECT_EQ(session.getEnd(), at(10, 11));
}

// Saves the running locale's settings and puts them back.
struct LocaleFixture : ::testing::Test
{
    OvTest::TempParams params;
    // The one locale of the process, which the page under test changes. It is declared before the
    // members that read it, since members are initialised in this order, and so the old values are
    // taken before a test body runs.
    OVLocale& locale = OVLocale::instance();
    int firstDay = locale.getFirstDay();
    int format = locale.getDateFormatIndex();
    bool hours24 = locale.is24HourClock();
    bool builtIn = locale.isDefaultLocale();
    int zone = locale.getTimeZone();
    std::string currency = locale.getCurrency();
    std::string groupSep = locale.getGroupSep();
    std::string decimal = locale.getDecimal();
    OVLocaleQt page;

    void TearDown() override
    {
        // Runs after a failed ASSERT too, so that one failing test does not hand its locale to the
        // next.
        locale.setFirstDay(firstDay);
        locale.setDateFormat(format);
        locale.set24HourClock(hours24);
        locale.setDefaultLocale(builtIn);
        locale.setTimeZone(zone);
        locale.setCurrency(currency);
        locale.setGroupSep(groupSep);
        locale.setDecimal(decimal);
    }
    template <class T> T* control(const char* name)
    {
        // findChild looks for T's own meta-object. A class without Q_OBJECT has only that of its
        // base, so the search could return some other kind of widget; this stops such a T when
        // compiling.
        static_assert(QtPrivate::HasQ_OBJECT_Macro<T>::Value, "a control is found by its type");
        return page.findChild<T*>(name);
    }
};

TEST_F(LocaleFixture, UnknownDayFormatShowsTheFirstRowAndNamesFlagIsStoredNegated)
{
    // A format that the page's list does not have. It is stored before locale.load(), which reads
    // the parameters, and the page in turn takes its values from the locale.
    params.set("DateDayFormat", "%Y.%m.%d");
    locale.load();
    ASSERT_EQ(page.load(), OVErrC_ok);
    EXPECT_EQ(control<QComboBox>("dateCombo")->currentText(), "dd/mm/yy");
    // The box says the opposite of what is stored: unticked becomes "1" and a default locale.
    control<QCheckBox>("localCheckbox")->setChecked(false);
    ASSERT_EQ(page.applySettings(), OVErrC_ok);
    EXPECT_EQ(params.value("DateDefaultLocale"), "1");
    // Applying writes the row that is shown, so the unknown format is replaced by that of the
    // first row.
    EXPECT_EQ(params.value("DateDayFormat"), "%d/%m/%y");
    EXPECT_TRUE(locale.isDefaultLocale());
}

TEST_F(LocaleFixture, UseDefaultChangesNothingUntilOk)
{
    // Values set by hand, so that falling back to the system's values would be a visible change.
    locale.setCurrency("CHF");
    locale.setFirstDay(3);
    ASSERT_EQ(page.load(), OVErrC_ok);
    EXPECT_EQ(control<QLineEdit>("currencyField")->text(), "CHF");
    // Press and release together make a full click, so the button works whichever of the two it
    // acts on.
    QTest::mousePress(control<QPushButton>("defaultButton"), Qt::LeftButton);
    QTest::mouseRelease(control<QPushButton>("defaultButton"), Qt::LeftButton);
    // Cancel: the page is dropped here.
    EXPECT_EQ(locale.getCurrency(), "CHF");
    EXPECT_EQ(locale.getFirstDay(), 3);
    EXPECT_EQ(params.value("LocaleCurrency"), "");
    // OK: all eight keys, as the system has them.
    ASSERT_EQ(page.applySettings(), OVErrC_ok);
    // A newly made locale holds the system's values, which makes it the yardstick for what "use
    // default" has to store.
    const OVLocale system;
    EXPECT_EQ(locale.getCurrency(), system.getCurrency());
    EXPECT_EQ(locale.getFirstDay(), system.getFirstDay());
    // These five need only be present, as their form is the page's affair. The first day is then
    // compared exactly, along with the three text keys, which completes the eight.
    for (const char* key :
        { "DateFirstDay", "DateDayFormat", "DateIs24Hours", "DateDefaultLocale", "DateTimezone" })
        EXPECT_NE(params.value(key), "") << key;
    EXPECT_EQ(params.value("DateFirstDay"), std::to_string(system.getFirstDay()));
    EXPECT_EQ(params.value("LocaleCurrency"), system.getCurrency());
    EXPECT_EQ(params.value("LocaleGroupSep"), system.getGroupSep());
    EXPECT_EQ(params.value("LocaleDecimal"), system.getDecimal());
}

// Takes a currency of three letters through the whole round, from the parameters to the locale,
// the field and back, where a field or a setting made for a single sign would cut it short.
TEST_F(LocaleFixture, CurrencyKeepsItsWholeText)
{
    params.set("LocaleCurrency", "CHF");
    locale.load();
    ASSERT_EQ(page.load(), OVErrC_ok);
    EXPECT_EQ(control<QLineEdit>("currencyField")->text(), "CHF");
    ASSERT_EQ(page.applySettings(), OVErrC_ok);
    EXPECT_EQ(params.value("LocaleCurrency"), "CHF");
}

// A zone the list offered once, whose daylight hour passes +14:00, read from the settings acts as
// that offset, and the page's Ok without a change keeps it; the list offers it to none other.
TEST_F(LocaleFixture, AZoneChosenWhenTheListOfferedItStaysChosen)
{
    for (const int before : { 100801, 99001 }) {
        SCOPED_TRACE(before);
        // Stored directly and then loaded, as the list would not let this zone be picked now.
        params.set("DateTimezone", std::to_string(before));
        locale.load();
        EXPECT_EQ(locale.getTimeZone(), before);
        // A date made with the default zone takes the preference's code, so the held zone is
        // really used and not just remembered.
        EXPECT_EQ(OVDate(2027, 0, 15, 9, 0, 0, 0, OVZoneDefault).getTimeZone(), before);
        ASSERT_EQ(page.load(), OVErrC_ok);
        ASSERT_EQ(page.applySettings(), OVErrC_ok);
        // The page's list must have a row for the held zone. Without one, OK would store some
        // other row's zone in its place.
        EXPECT_EQ(params.value("DateTimezone"), std::to_string(before));
        EXPECT_EQ(locale.getTimeZone(), before);
    }
    // With the preference back at the machine's zone the page is loaded again, and its list must
    // no longer have a row for the zone held before.
    locale.setTimeZone(OVZoneLocal);
    ASSERT_EQ(page.load(), OVErrC_ok);
    auto* zones = control<QComboBox>("timezoneCombo");
    for (int i = 0; i < zones->count(); ++i)
        EXPECT_TRUE(comboIdAt(zones, i) == OVZoneLocal || isClockZone(comboIdAt(zones, i)))
            << zones->itemText(i).toStdString();
}

// Such a held zone stands in the list where that list offered it: after its offset without
// daylight saving, before the next offset west.
TEST_F(LocaleFixture, AZoneHeldFromBeforeStandsInTheListsOrder)
{
    // Each code is one more than that of the same offset without daylight saving. For 100801 the
    // row above must be 100800 and the row below 99000, which is 1800 less.
    for (const int before : { 100801, 99001, 97201, 95401 }) {
        SCOPED_TRACE(before);
        params.set("DateTimezone", std::to_string(before));
        locale.load();
        ASSERT_EQ(page.load(), OVErrC_ok);
        auto* zones = control<QComboBox>("timezoneCombo");
        int held = -1;
        for (int i = 0; i < zones->count(); ++i) {
            if (comboIdAt(zones, i) == before)
                held = i;
        }
        // Fails both when the zone was not found, as held is then still -1, and when it stands too
        // near the top. Together with the next check it makes sure that the rows on both sides
        // exist before they are read.
        ASSERT_GT(held, 1);
        ASSERT_LT(held + 1, zones->count());
        EXPECT_EQ(comboIdAt(zones, held - 1), before - 1)
            << zones->itemText(held - 1).toStdString();
        EXPECT_EQ(comboIdAt(zones, held + 1), before - 1 - 1800)
            << zones->itemText(held + 1).toStdString();
    }
    locale.setTimeZone(OVZoneLocal);
}

TEST_F(LocaleFixture, EveryZoneOfferedIsKept)
{
    ASSERT_EQ(page.load(), OVErrC_ok);
    auto* zones = control<QComboBox>("timezoneCombo");
    // Guards the loop below, which would pass without testing anything on an empty list.
    ASSERT_GT(zones->count(), 40);
    for (int i = 0; i < zones->count(); ++i) {
        // Each row is chosen and applied in turn on the same page, and the locale must then hold
        // exactly the zone that the row stands for, not a neighbour or a rounded one.
        zones->setCurrentIndex(i);
        ASSERT_EQ(page.applySettings(), OVErrC_ok);
        EXPECT_EQ(locale.getTimeZone(), currentComboId(zones))
            << zones->currentText().toStdString();
    }
}

} // namespace
