// The entry editor under a time zone preference: a due the user leaves alone stays, an edited one
// moves by exactly what was edited.
#include "tests/AppOmvariDiary/qt/entryeditorfixture.h"

#include "LibDatabase/db/storage/ovdbindex.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"
#include "tests/AppOmvariDiary/qt/zonedues.h"
#include "tests/LibDate/zonescope.h"
#include "tests/common/thoroughness.h"

#include <QCalendarWidget>
#include <QLineEdit>

namespace {

using namespace Omvari;

class EntryEditorZone : public EntryEditor
{
protected:
    // Runs check on a task due 5 March 2040 18:00 in the machine's zone and in GMT-08, made under
    // Local Time and opened under each zone preference, on a machine in universal time and in
    // Berlin.
    template <typename Check> void forEachZone(Check check)
    {
        OVLocale& locale = OVLocale::instance();
        for (const char* machine : { "UTC0", tzBerlin }) {
            const ZoneScope zone(machine);
            locale.set24HourClock(true);
            for (const int preference : { OVZoneLocal, 36000, -57600 }) {
                for (const int dueZone : { OVZoneLocal, -57600 }) {
                    SCOPED_TRACE(std::string(machine) + ", preference " + std::to_string(preference)
                        + ", due in zone " + std::to_string(dueZone));
                    locale.setTimeZone(OVZoneLocal);
                    const OVDate due(2040, 2, 4, 18, 0, 0, 0, dueZone);
                    const int task = add('T', "Due at six");
                    entry(task).getTime()->setDue(due);
                    settle();
                    locale.setTimeZone(preference);
                    check(task, due);
                }
            }
            locale.setTimeZone(OVZoneLocal);
        }
    }
    static OVFormItemQt* dueItem(DiaryEntryQt& editor)
    {
        return editor.form().variableForm->findItem("Due_Date");
    }
    // Ok in the Due Date picker opened from the task's editor, then Ok in the editor.
    int okThroughTheDuePicker(int task)
    {
        return edit(task, -1, [](DiaryEntryQt& editor) {
            OvTest::answerModal([](QWidget* widget) {
                auto* picker = qobject_cast<OVDateTimeSelectQt*>(widget);
                ASSERT_NE(picker, nullptr) << widget->metaObject()->className();
                picker->ok_pressed();
            });
            ASSERT_NE(dueItem(editor), nullptr);
            dueItem(editor)->on_browse();
            editor.ok_pressed();
        });
    }
    static std::string shown(const OVDate& date) { return date.format("%d %B %Y %H:%M:%S %Z"); }
    // The task's stored form but its modification time, which every edit stamps.
    std::string storedForm(int task)
    {
        std::string text = entryText(task);
        const std::size_t stamp = text.find("!D+MT!");
        return stamp == std::string::npos ? text
                                          : text.erase(stamp, text.find('\n', stamp) + 1 - stamp);
    }
};

// Ok in the editor, and Ok in the Due Date picker opened from it, each without a change, leave
// the due as it was: its text leaves out the machine's zone, and is read in the zone it was
// shown in.
TEST_F(EntryEditorZone, ADueOkdUnchangedInTheEditorOrItsPickerStaysAsItWas)
{
    forEachZone([this](int task, const OVDate& due) {
        const std::string before = storedForm(task);
        EXPECT_EQ(edit(task, -1, [](DiaryEntryQt& editor) { editor.ok_pressed(); }), OVErrC_ok);
        EXPECT_EQ(storedForm(task), before);

        EXPECT_EQ(okThroughTheDuePicker(task), OVErrC_ok);
        EXPECT_EQ(entry(task).getTime()->getOwnDue(), due)
            << shown(entry(task).getTime()->getOwnDue());
    });
}

// Changing only the hour of the shown due, 18 to 19, moves the due one hour later; a new text
// without a zone is read in the zone the due was shown in.
TEST_F(EntryEditorZone, ChangingOnlyTheHourOfTheDueMovesItByThatHour)
{
    forEachZone([this](int task, const OVDate& due) {
        EXPECT_EQ(edit(task, -1,
                      [](DiaryEntryQt& editor) {
                          ASSERT_NE(dueItem(editor), nullptr);
                          QWidget* line = dueItem(editor)->fieldWidget();
                          QString text = qobject_cast<QLineEdit*>(line)->text();
                          const int hour = text.indexOf("18:00:00");
                          ASSERT_GE(hour, 0) << text.toStdString();
                          typeKeys(line, text.replace(hour, 2, "19").toStdString());
                          editor.ok_pressed();
                      }),
            OVErrC_ok);
        const OVDate moved = entry(task).getTime()->getOwnDue();
        EXPECT_EQ(moved - due, OVDuration(3600)) << shown(moved);

        // A whole text typed without a zone is read in the zone the due was shown in.
        EXPECT_EQ(edit(task, -1,
                      [](DiaryEntryQt& editor) {
                          ASSERT_NE(dueItem(editor), nullptr);
                          typeKeys(dueItem(editor)->fieldWidget(), "2040-03-05 20:00");
                          editor.ok_pressed();
                      }),
            OVErrC_ok);
        const OVDate typed = entry(task).getTime()->getOwnDue();
        EXPECT_EQ(typed - due, OVDuration(2 * 3600)) << shown(typed);
    });
}

// A due in the hour that autumn repeats, known apart from the other only by its daylight-saving
// state, or in a zone east of +12:00: Ok in the editor, and Ok in its Due Date picker, each
// without a change, keep the due's instant and make no step, at home and on a machine elsewhere.
TEST_F(EntryEditorZone, ADueInTheRepeatedAutumnHourStaysThroughTheEditorAndItsPicker)
{
    OVLocale& locale = OVLocale::instance();
    for (const OvZoneDues::ZoneDue& c : OvZoneDues::dues()) {
        for (const char* machine : c.machines()) {
            const ZoneScope zone(machine);
            locale.set24HourClock(true);
            const OVDate& due = c.due;
            SCOPED_TRACE(std::string(machine) + ", due " + shown(due));
            ASSERT_EQ(due.getTimeZone(), c.zone);
            const int task = add('T', "Due in the repeated hour");
            entry(task).getTime()->setDue(due);
            settle();
            const int steps = plan.getDBIndex().getTransactionCount();
            EXPECT_EQ(edit(task, -1, [](DiaryEntryQt& editor) { editor.ok_pressed(); }), OVErrC_ok);
            EXPECT_EQ(entry(task).getTime()->getOwnDue(), due)
                << shown(entry(task).getTime()->getOwnDue());
            EXPECT_EQ(okThroughTheDuePicker(task), OVErrC_ok);
            EXPECT_EQ(entry(task).getTime()->getOwnDue(), due)
                << shown(entry(task).getTime()->getOwnDue());
            EXPECT_EQ(plan.getDBIndex().getTransactionCount(), steps);
        }
    }
}

// A due typed on the day the machine's clocks change is the instant its wall clock shows: in the
// hour before the spring and the autumn change and after each, in Berlin, New York and Sydney,
// stored as typed.
TEST_F(EntryEditorZone, ADueTypedOnAChangeDayIsStoredAsItsWallClocksInstant)
{
    // An instant by its universal-time fields, months and days from 1.
    const auto utc = [](int year, int month, int day, int hour, int minute) {
        return OVDate(year, month - 1, day - 1, hour, minute, 0, 0, 0);
    };
    const struct
    {
        const char* tz;
        const char* text;
        OVDate instant;
    } cases[] = {
        { tzBerlin, "2026-03-29 01:30", utc(2026, 3, 29, 0, 30) },
        { tzBerlin, "2026-03-29 03:30", utc(2026, 3, 29, 1, 30) },
        { tzBerlin, "2026-10-25 01:30", utc(2026, 10, 24, 23, 30) },
        { tzBerlin, "2026-10-25 03:30", utc(2026, 10, 25, 2, 30) },
        { tzNewYork, "2027-03-14 00:30", utc(2027, 3, 14, 5, 30) },
        { tzNewYork, "2027-03-14 03:30", utc(2027, 3, 14, 7, 30) },
        { tzNewYork, "2026-11-01 00:30", utc(2026, 11, 1, 4, 30) },
        { tzNewYork, "2026-11-01 02:30", utc(2026, 11, 1, 7, 30) },
        { tzSydney, "2026-10-04 01:30", utc(2026, 10, 3, 15, 30) },
        { tzSydney, "2026-10-04 03:30", utc(2026, 10, 3, 16, 30) },
        { tzSydney, "2026-04-05 01:30", utc(2026, 4, 4, 14, 30) },
        { tzSydney, "2026-04-05 03:30", utc(2026, 4, 4, 17, 30) },
    };
    for (const auto& c : cases) {
        const ZoneScope zone(c.tz);
        SCOPED_TRACE(std::string(c.tz) + ", " + c.text);
        const int task = add('T', "Due on a change day");
        settle();
        EXPECT_EQ(edit(task, -1,
                      [&c](DiaryEntryQt& editor) {
                          ASSERT_NE(dueItem(editor), nullptr);
                          typeKeys(dueItem(editor)->fieldWidget(), c.text);
                          editor.ok_pressed();
                      }),
            OVErrC_ok);
        const OVDate due = entry(task).getTime()->getOwnDue();
        EXPECT_EQ(due.toTimeT(), c.instant.toTimeT()) << shown(due);
    }
}

// The code of a quarter-hour offset from universal time, with daylight saving's hour or without.
int zoneCode(int offset, bool dst)
{
    return 2 * offset + (dst ? (offset < 0 ? -1 : 1) : 0);
}

// Texts typed into Due Date over a due held at every quarter-hour code, with and without
// daylight saving: Ok stores each as it reads in the due's zone, or refuses it with a reason and
// keeps the due.  None is stored as no due, and what was stored is read again from the file.
TEST_F(EntryEditorZone, ATypedDueIsStoredAsReadOrRefusedNeverAsNoDue)
{
    const ZoneScope utc("UTC0");
    OVLocale& locale = OVLocale::instance();
    const int formatBefore = locale.getDateFormatIndex();
    locale.setDateFormat(0); // "dd/mm/yy", as the texts are written
    locale.set24HourClock(true);
    const std::int64_t hour = 3600;
    const std::int64_t dayTyped = OVDate(2026, 11, 22, 0, 0, 0, 0, 0).toTimeT(); // 23 December
    const struct
    {
        const char* text;
        std::int64_t day; // the day's 00:00 as universal-time seconds; 0: today in the due's zone
        int dst; // the daylight saving the text writes; -1: the due's own
    } texts[] = {
        { "23/12/26 10:00 DST", dayTyped, 1 },
        { "23/12/26 10:00 NODST", dayTyped, 0 },
        { "10:00", 0, -1 },
        { "23/12/2026 10:00", dayTyped, -1 },
    };
    // The editor is opened on the codes from +13:00, where a zone's daylight-saving hour comes to
    // pass the last zone, and on the westernmost; every other code goes through the editor's own
    // check and set of the field, unless a thorough run asks for the editor on all.
    const auto throughEditor = [](int code) {
        const int offset = timeZoneOffset(code, false);
        return OvTest::thoroughness() > 1 || offset >= 13 * 3600 || offset == -14 * 3600;
    };
    // The codes the editor is opened on first, while the plan is small; then the others.
    std::vector<int> codes;
    for (const bool editor : { true, false }) {
        for (std::int64_t offset = -14 * hour; offset <= 14 * hour; offset += 900) {
            for (const bool dst : { false, true }) {
                const int code = zoneCode(static_cast<int>(offset), dst);
                if (isExplicitTimeZone(code) && throughEditor(code) == editor)
                    codes.push_back(code);
            }
        }
    }
    const std::int64_t now = OVDate::now().toTimeT();
    std::vector<std::pair<int, OVDate>> stored; // each task and the due it was left with
    for (const int code : codes) {
        const OVDate before(2026, 11, 16, 9, 0, 0, 0, code);
        for (const auto& typed : texts) {
            SCOPED_TRACE(std::string(typed.text) + " over " + shown(before));
            // Each a task of its own with the due as a file holds it.
            const int task = add('T', typed.text);
            entry(task).getTime()->setDue(before);
            if (throughEditor(code))
                ASSERT_EQ(plan.commitTransaction("Due"), OVErrC_ok);
            std::string reason;
            bool open = false;
            if (throughEditor(code)) {
                edit(task, -1, [&](DiaryEntryQt& editor) {
                    typeKeys(dueItem(editor)->fieldWidget(), typed.text);
                    editor.ok_pressed();
                    open = editor.isVisible() && !editor.isClosing();
                    reason = editor.validationMessage();
                });
            } else {
                // The editor's check, then its set, of the field as Ok reads it.
                std::string message;
                open = !entry(task).checkFieldText("Due_Date", typed.text, reason);
                if (!open)
                    EXPECT_EQ(
                        setObjectVarText("Due_Date", typed.text, &entry(task), false, message),
                        OVErrC_ok)
                        << message;
            }
            const OVDate due = entry(task).getTime()->getOwnDue();
            stored.emplace_back(task, due);
            ASSERT_TRUE(due.isValid()) << "stored as no due";
            // The clock the text is read on: its offset, daylight saving's hour included.
            const bool dstRead = typed.dst < 0 ? code % 2 != 0 : typed.dst == 1;
            const std::int64_t clock = timeZoneOffset(code, false) + (dstRead ? hour : 0);
            if (open) {
                EXPECT_NE(reason.find(typed.text), std::string::npos) << reason;
                EXPECT_EQ(due, before) << shown(due);
                // Only a zone no clock shows is refused.
                EXPECT_GT(clock, 14 * hour) << reason;
                continue;
            }
            const std::int64_t day
                = typed.day ? typed.day : (now + clock) / (24 * hour) * (24 * hour);
            EXPECT_EQ(due.toTimeT(), day + 10 * hour - clock) << shown(due);
        }
    }
    ASSERT_EQ(plan.commitTransaction("Dues"), OVErrC_ok);
    ASSERT_EQ(plan.saveDatabase(true, false), OVErrC_ok);
    ASSERT_EQ(plan.reload(), OVErrC_ok);
    for (const auto& [task, due] : stored)
        EXPECT_EQ(entry(task).getTime()->getOwnDue(), due) << entry(task).getProps()->getTitle();
    locale.setDateFormat(formatBefore);
}

// A due held at a code kept from before, which no typed text may name: another day picked in
// the Due Date picker, then Ok in the editor, stores that day at the due's time and code, read
// again from the file as stored.
TEST_F(EntryEditorZone, ADayPickedForADueAtAKeptCodeIsStoredAtThatCode)
{
    const ZoneScope berlin(tzBerlin);
    OVLocale::instance().set24HourClock(true);
    for (const int offset : { 13 * 3600 + 900, 13 * 3600 + 1800, 13 * 3600 + 2700, 14 * 3600 }) {
        const int code = zoneCode(offset, true);
        ASSERT_FALSE(isClockZone(code));
        const int task = add('T', "Due at a kept code");
        entry(task).getTime()->setDue(OVDate(2026, 11, 21, 23, 0, 0, 0, code));
        settle();
        const OVDate picked(2026, 11, 27, 23, 0, 0, 0, code);
        SCOPED_TRACE(shown(picked));
        EXPECT_EQ(edit(task, -1,
                      [](DiaryEntryQt& editor) {
                          OvTest::answerModal([](QWidget* widget) {
                              auto* picker = qobject_cast<OVDateTimeSelectQt*>(widget);
                              ASSERT_NE(picker, nullptr) << widget->metaObject()->className();
                              picker->calendarWidget()->setSelectedDate(QDate(2026, 12, 28));
                              picker->ok_pressed();
                          });
                          dueItem(editor)->on_browse();
                          editor.ok_pressed();
                      }),
            OVErrC_ok);
        EXPECT_EQ(entry(task).getTime()->getOwnDue(), picked)
            << shown(entry(task).getTime()->getOwnDue());
        EXPECT_EQ(entry(task).getTime()->getOwnDue().getTimeZone(), code);
        ASSERT_EQ(plan.saveDatabase(true, false), OVErrC_ok);
        ASSERT_EQ(plan.reload(), OVErrC_ok);
        EXPECT_EQ(entry(task).getTime()->getOwnDue(), picked);
    }
}

} // namespace
