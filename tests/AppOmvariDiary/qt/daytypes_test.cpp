// Tests of the day type dialog and its time-slot dialog: range and overlap checks, the
// calendar written only by Ok, and the time types offered.
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/qt/worktime/daytypeentryqt.h"
#include "AppOmvariDiary/qt/worktime/daytypeqt.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"
#include "LibGui/qt/app/overrhandlerqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/recorders.h"
#include "tests/common/raisedcapture.h"
#include "tests/common/readobject.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Omvari;
using Names = std::vector<std::string>;

// The caption must equal the button's text exactly, and the button must be one that would show
// whenever the dialog does, so hidden buttons are passed over. The click is delivered before press
// returns, so a caller can look at the dialog's state right after it. A missing button is recorded
// as a failure, but the calling test goes on.
void press(QWidget* dialog, const char* caption)
{
    for (auto* button : dialog->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(dialog) && button->text() == caption) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button " << caption;
}

// A plan that records its deletions, with time types whose order of creation is not the
// order of their names.
class WorkHours : public ::testing::Test
{
protected:
    // The plan is marked as loaded in its constructor, so it is already in that state when the
    // fixture's constructor body adds the first time type.
    class LoadedPlan : public Diary
    {
    public:
        LoadedPlan() { setLoaded(true); }
    };

    // Bench is created last but comes first by name, so a test that expects Bench as the
    // preselected type can tell the sorted list from the order of creation. The lower case names
    // are there to separate byte order from alphabetical order.
    WorkHours()
    {
        work = add("Work");
        travel = add("travel");
        meeting = add("Meeting");
        add("admin");
        add("Bench");
    }

    // The new object is handed to the plan and not deleted here. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    int add(const std::string& name)
    {
        auto* timeType = new TimeType();
        timeType->setName(name);
        EXPECT_EQ(plan.addObject(timeType, &plan, "T", "", -1, ""), OVErrC_ok);
        return timeType->getId();
    }

    // "10:00-12:00 Work/comment; ..." in the day type's order.
    std::string slotText(const DayType& dayType) const
    {
        std::string text;
        for (int i = 0; i < dayType.getEntryCount(); ++i) {
            const DayTypeEntry* slot = dayType.getEntry(i);
            const TimeType* timeType = plan.getTimeType(slot->getTimeType());
            text += (text.empty() ? "" : "; ") + DayTypeEntry::secondsToText(slot->getStart()) + "-"
                + DayTypeEntry::secondsToText(slot->getEnd()) + " "
                + (timeType ? timeType->getName() : "?");
            if (!slot->getComment().empty())
                text += "/" + slot->getComment();
        }
        return text;
    }

    // Declared before the plan, so it is constructed first and destroyed after it.
    OvTest::TempParams params;
    LoadedPlan plan;
    int work = -1;
    int travel = -1;
    int meeting = -1;
};

using TimeSlice = WorkHours;

TEST_F(TimeSlice, RangeCheckAddOrReplaceAndSort)
{
    struct Case
    {
        const char* what;
        // -1 adds a slot, and so does a number past the last slot, as the case with 7 shows. An
        // index of an existing slot replaces that slot.
        int index;
        const char* start; // null: left as loaded
        const char* end;
        bool cancel;
        bool refused;
        const char* after; // the day type's slots afterwards
        // After a range refusal the fields hold the times in normal form: "9:00" typed comes back
        // as "09:00". This differs from a time that cannot be read, which stays as typed.
        const char* shown; // start and end shown after a refusal
    };
    const char* const untouched = "10:00-12:00 Work; 13:00-17:00 Work";
    // Start and end must differ by at least a minute in the right direction: 9:00 to 9:00 is
    // refused, 9:00 to 9:01 is taken. Moving the start of slot 1 to 7:00 gives 07:00-17:00, which
    // covers 10:00-12:00 and is still accepted, because overlaps are checked by the day type
    // dialog and not here.
    const Case cases[] = {
        { "new, untouched", -1, nullptr, nullptr, false, true, untouched, "00:00-00:00" },
        { "reversed", -1, "17:00", "9:00", false, true, untouched, "17:00-09:00" },
        { "empty range", -1, "9:00", "9:00", false, true, untouched, "09:00-09:00" },
        { "one minute", -1, "9:00", "9:01", false, false,
            "09:00-09:01 Bench; 10:00-12:00 Work; 13:00-17:00 Work", "" },
        { "start moved", 1, "7:00", nullptr, false, false, "07:00-17:00 Work; 10:00-12:00 Work",
            "" },
        { "past the slots", 7, "18:00", "19:00", false, false,
            "10:00-12:00 Work; 13:00-17:00 Work; 18:00-19:00 Bench", "" },
        { "cancelled", 0, "11:00", "11:30", true, false, untouched, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so an accepted change does not reach the next one. The
        // afternoon slot goes in first while the expected texts begin with the morning, even after
        // Cancel, so the sorting does not depend on Ok. Index 1 is therefore the 13:00 slot.
        DayType dayType;
        dayType.addEntry(new DayTypeEntry(13 * 3600, 17 * 3600, work, ""));
        dayType.addEntry(new DayTypeEntry(10 * 3600, 12 * 3600, work, ""));
        OvTest::BoxRecorder boxes;
        bool stayedOpen = false;
        std::string shown;
        // The answer has to be in place before run is called, since run does not return until the
        // dialog is closed. The captured locals outlive that call. An ASSERT inside the lambda
        // leaves only the lambda, not the test.
        OvTest::answerModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<DayTypeEntryQt*>(modal);
            ASSERT_NE(dialog, nullptr);
            if (c.start)
                dialog->startField()->setText(c.start);
            if (c.end)
                dialog->endField()->setText(c.end);
            // Clearing the comment keeps the expected texts free of a "/comment" part. In the
            // cancelled case "typed" would appear in the slot's text if Cancel wrote anything.
            dialog->commentField()->setText(c.cancel ? "typed" : "");
            press(dialog, c.cancel ? "Cancel" : "Ok");
            // Read between the two presses: a dialog still visible after Ok has refused the input.
            // It must then be cancelled, or run would not return.
            stayedOpen = dialog->isVisible();
            shown = (dialog->startField()->text() + "-" + dialog->endField()->text()).toStdString();
            if (stayedOpen)
                press(dialog, "Cancel");
        });
        // run reports OVErrC_ok for a cancelled dialog too, so its result does not tell whether a
        // slot was written; the slot text does.
        ASSERT_EQ(DayTypeEntryQt::run(&plan, &dayType, c.index, nullptr), OVErrC_ok);
        EXPECT_EQ(stayedOpen, c.refused);
        EXPECT_EQ(slotText(dayType), c.after);
        if (c.refused) {
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].title, "Time Range");
            EXPECT_EQ(boxes.boxes[0].text, "The start time is equal to or after the end time.");
            EXPECT_EQ(shown, c.shown);
        } else {
            EXPECT_TRUE(boxes.boxes.empty());
        }
    }
}

// A time field that names no time of day keeps the dialog open on that field, showing what was
// typed, with its reason in the program's error box; the day type keeps its slots.
TEST_F(TimeSlice, ARefusedTimeKeepsTheDialogOnItsFieldWithItsReason)
{
    struct Case
    {
        const char* start;
        const char* end;
        bool endRefused; // else the start is
        const char* message; // as the error box shows it
    };
    // The start is examined before the end: with 25:00 and 26:00, both out of range, the message
    // names the start. 24:00 is valid only as an end, so 24:00 to 24:00 is refused for its start
    // and not for the empty range.
    const Case cases[] = {
        { "25:00", "26:00", false,
            "The Start Time \"25:00\" is refused: the hour must be 0 to 23." },
        { "9:75", "12:00", false,
            "The Start Time \"9:75\" is refused: the minute must be 0 to 59." },
        { "junk", "12:00", false,
            "The Start Time \"junk\" is refused: write the time alone, such as 9:30, 17:00 or "
            "5pm." },
        { "24:00", "24:00", false,
            "The Start Time \"24:00\" is refused: 24:00 is the end of the day, which can end a "
            "slot but not start one." },
        { "18:00", "24:01", true,
            "The End Time \"24:01\" is refused: 24:00 is the latest time of a day." },
        { "18:00", "", true, "The End Time is empty." },
        { "13pm", "17:00", false,
            "The Start Time \"13pm\" is refused: with AM or PM the hour must be 1 to 12." },
        { "9.30", "17:00", false,
            "The Start Time \"9.30\" is refused: write the time alone, such as 9:30, 17:00 or "
            "5pm." },
    };
    // The program's error box, as the application installs it; removing it deletes it.
    auto* errorBox = new OVErrHandlerQt();
    OVError::instance()->addHandler(errorBox);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + "-" + c.end);
        DayType dayType;
        dayType.addEntry(new DayTypeEntry(10 * 3600, 12 * 3600, work, "kept"));
        const std::string before = slotText(dayType);
        // Stays empty if no box appears or its message field is not found, and the comparison with
        // the expected message then fails.
        std::string message;
        bool stayedOpen = false;
        bool focusOnField = false;
        std::string shown;
        OvTest::answerModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<DayTypeEntryQt*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->startField()->setText(c.start);
            dialog->endField()->setText(c.end);
            // A second answer, nested in the first: the error box opens while Ok is being handled,
            // so its answer must be set before that press. The text is read before the box is
            // closed.
            OvTest::answerModal([&](QWidget* box) {
                if (const auto* text = box->findChild<OVWrappedTextQt*>("messageField"))
                    message = text->text().toStdString();
                box->close();
            });
            press(dialog, "Ok");
            stayedOpen = dialog->isVisible();
            OVLineEditQt* refused = c.endRefused ? dialog->endField() : dialog->startField();
            // The dialog is asked for its own focus widget, not the application for the active
            // one, so the check does not depend on the window being active on the desktop.
            focusOnField = dialog->focusWidget() == refused;
            shown = (dialog->startField()->text() + "-" + dialog->endField()->text()).toStdString();
            press(dialog, "Cancel");
        });
        ASSERT_EQ(DayTypeEntryQt::run(&plan, &dayType, 0, nullptr), OVErrC_ok);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(focusOnField);
        // Compared with the raw input, not a normalised form: "9:75" must still read "9:75" so
        // that the user can correct it.
        EXPECT_EQ(shown, std::string(c.start) + "-" + c.end) << "the fields keep what was typed";
        EXPECT_EQ(slotText(dayType), before);
    }
    OVError::instance()->removeHandler(errorBox);
}

// What the dialog shows reads back as the slot it shows: a slot that ends at the end of the day
// is kept by Ok unchanged, and 24:00 typed as an end is taken.
TEST_F(TimeSlice, ASlotToTheEndOfTheDayIsKept)
{
    DayType dayType;
    // The end is 86400 seconds, one past the last second of the day. It must be shown as 24:00,
    // since 00:00 would put the end before the start and Ok would refuse the unchanged slot.
    dayType.addEntry(new DayTypeEntry(18 * 3600, 24 * 3600, work, "evening"));
    OvTest::BoxRecorder boxes;
    std::string shown;
    bool closed = false;
    OvTest::answerModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<DayTypeEntryQt*>(modal);
        ASSERT_NE(dialog, nullptr);
        shown = (dialog->startField()->text() + "-" + dialog->endField()->text()).toStdString();
        press(dialog, "Ok");
        closed = !dialog->isVisible();
        if (!closed)
            press(dialog, "Cancel");
    });
    ASSERT_EQ(DayTypeEntryQt::run(&plan, &dayType, 0, nullptr), OVErrC_ok);
    EXPECT_EQ(shown, "18:00-24:00");
    EXPECT_TRUE(closed);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(slotText(dayType), "18:00-24:00 Work/evening");

    // The second run adds a slot to the same day type: 5pm is read as 17:00, and the new slot
    // sorts before the 18:00 one. The two overlap from 18:00 on, yet no box appears at this level.
    OvTest::answerModal([](QWidget* modal) {
        auto* dialog = qobject_cast<DayTypeEntryQt*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->startField()->setText("5pm");
        dialog->endField()->setText("24:00");
        press(dialog, "Ok");
    });
    ASSERT_EQ(DayTypeEntryQt::run(&plan, &dayType, -1, nullptr), OVErrC_ok);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(slotText(dayType), "17:00-24:00 Bench; 18:00-24:00 Work/evening");
}

TEST_F(TimeSlice, TimeTypesInByteOrderOfTheirNames)
{
    DayType dayType;
    dayType.addEntry(new DayTypeEntry(9 * 3600, 10 * 3600, meeting, "stand-up"));
    // 987654 is an id that none of the fixture's time types is expected to have, which stands for
    // a slot whose type has been deleted.
    dayType.addEntry(new DayTypeEntry(11 * 3600, 12 * 3600, 987654, ""));
    struct Case
    {
        int index;
        const char* current;
    };
    // A new slot, and one whose time type is gone, start on the first of the list.
    for (const Case& c : { Case { 0, "Meeting" }, Case { 1, "Bench" }, Case { -1, "Bench" } }) {
        // load fills the fields without opening the dialog, so the test can read the widgets
        // directly and needs no modal answer.
        DayTypeEntryQt dialog(&plan, &dayType, c.index, nullptr);
        ASSERT_EQ(dialog.load(), OVErrC_ok);
        Names offered;
        for (int i = 0; i < dialog.timeTypeCombo()->count(); ++i)
            offered.push_back(dialog.timeTypeCombo()->itemText(i).toStdString());
        // Capital letters come before small ones in byte order, so "Work" precedes "admin".
        EXPECT_EQ(offered, (Names { "Bench", "Meeting", "Work", "admin", "travel" }));
        EXPECT_EQ(dialog.timeTypeCombo()->currentText().toStdString(), c.current) << c.index;
    }
    DayTypeEntryQt dialog(&plan, &dayType, 0, nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    EXPECT_EQ(dialog.commentField()->text(), "stand-up");
    // Position 4 of the sorted list is travel, whereas the fifth type created is Bench. The check
    // on the stored id therefore fails if a list position is taken for a position in the plan.
    dialog.timeTypeCombo()->setCurrentIndex(4);
    ASSERT_EQ(dialog.apply(true), OVErrC_ok);
    EXPECT_EQ(dayType.getEntry(0)->getTimeType(), travel);
}

// The default calendar of a new project plan, with "Standard Work Day" 09:00-17:00 of Work
// ("Work Hours").
class DayTypeDialog : public WorkHours
{
protected:
    // The base constructor has already run, so work holds a real id here. Failures are reported
    // with EXPECT because ASSERT cannot be used in a constructor.
    DayTypeDialog()
    {
        EXPECT_EQ(calendar.createDefaultDayTypes(
                      ResourceCalendar::CalendarOwner::Plan, true, plan.getTimeType(work)),
            OVErrC_ok);
        EXPECT_NE(indexOf("Standard Work Day"), -1);
    }

    // The -1 for an unknown name must not be passed on by mistake: DayTypeQt takes -1 as a request
    // for a new day type. The fixture's constructor checks for this with the standard day.
    int indexOf(const std::string& name) const
    {
        for (int i = 0; i < calendar.getDayTypeCount(); ++i) {
            if (calendar.getDayType(i)->getName() == name)
                return i;
        }
        return -1;
    }
    // Adds a slot through the time-slot dialog, as the Add button does; it takes the first
    // time type of the list.
    void addSlot(DayTypeQt& dialog, const char* start, const char* end)
    {
        // The two text pointers are captured by value, so the answer does not refer to this
        // function's parameters. add_pressed opens the slot dialog and comes back once the answer
        // has closed it.
        OvTest::answerModal([=](QWidget* modal) {
            auto* slot = qobject_cast<DayTypeEntryQt*>(modal);
            ASSERT_NE(slot, nullptr);
            slot->startField()->setText(start);
            slot->endField()->setText(end);
            press(slot, "Ok");
        });
        dialog.add_pressed();
    }
    void select(DayTypeQt& dialog, int row)
    {
        OVTreeWidgetQt* list = dialog.timeList();
        list->clearSelection();
        // topLevelItem gives null for a row outside the list, so select(dialog, -1) leaves nothing
        // selected.
        if (QTreeWidgetItem* item = list->topLevelItem(row))
            item->setSelected(true);
        list->updateSelection();
    }
    // Each row is start, end, time type and comment joined by single spaces. An empty column still
    // gets its separators, so a slot without a type name shows two spaces in a row.
    Names rows(const DayTypeQt& dialog) const
    {
        Names out;
        OVTreeWidgetQt* list = dialog.timeList();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            out.push_back(
                (item->text(0) + " " + item->text(1) + " " + item->text(2) + " " + item->text(3))
                    .toStdString());
        }
        return out;
    }

    ResourceCalendar calendar;
};

TEST_F(DayTypeDialog, NewDayTypeTakesTheNextFreeId)
{
    // The expected id comes from the highest id in use, not from the number of day types, since
    // the two need not agree.
    int highest = -1;
    for (int i = 0; i < calendar.getDayTypeCount(); ++i)
        highest = std::max(highest, calendar.getDayType(i)->getId());
    const int count = calendar.getDayTypeCount();
    OvTest::answerModal([](QWidget* modal) {
        auto* dialog = qobject_cast<DayTypeQt*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Day Type");
        dialog->nameField()->setText("Half Day");
        press(dialog, "Ok");
    });
    ASSERT_EQ(DayTypeQt::run(&plan, &calendar, -1, nullptr), OVErrC_ok);
    EXPECT_EQ(calendar.getDayTypeCount(), count + 1);
    const DayType* added = calendar.findDayTypeByName("Half Day");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getId(), highest + 1);
    // A day type without slots is accepted by Ok.
    EXPECT_EQ(added->getEntryCount(), 0);
}

TEST_F(DayTypeDialog, OverlappingSlotsKeepTheCalendarUntilFixed)
{
    struct Case
    {
        const char* secondStart;
        const char* secondEnd;
        bool overlaps;
    };
    // A slot's end does not belong to the slot: 9:00-12:00 and 12:00-17:00 only touch and are
    // stored, while 9:00-12:00 and 11:00-13:00 share an hour and are refused.
    for (const Case& c : { Case { "12:00", "17:00", false }, Case { "11:00", "13:00", true } }) {
        SCOPED_TRACE(c.secondStart);
        ResourceCalendar before(calendar);
        // Taken again in each pass, because the first one has added "Touching" to the calendar by
        // the time the second begins.
        const std::string stored = OvTest::textOf(calendar);
        DayTypeQt dialog(&plan, &calendar, -1, nullptr);
        ASSERT_EQ(dialog.load(), OVErrC_ok);
        dialog.nameField()->setText(c.overlaps ? "Split" : "Touching");
        // The later slot is added first, so the row order and the slot numbers in the warning must
        // come from sorting by start. Both slots enter the list even when they overlap; the check
        // waits for Ok.
        addSlot(dialog, c.secondStart, c.secondEnd);
        addSlot(dialog, "9:00", "12:00");
        EXPECT_EQ(rows(dialog).size(), 2u);
        OvTest::BoxRecorder boxes;
        dialog.ok_pressed();
        if (!c.overlaps) {
            EXPECT_TRUE(boxes.boxes.empty());
            EXPECT_EQ(slotText(*calendar.findDayTypeByName("Touching")),
                "09:00-12:00 Bench; 12:00-17:00 Bench");
            continue;
        }
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].title, "Time Slot Warning");
        EXPECT_EQ(boxes.boxes[0].text, "Time slot 1 overlaps time slot 2.");
        EXPECT_EQ(OvTest::textOf(calendar), stored);
        // The second slot made to start where the first ends.
        select(dialog, 1);
        OvTest::answerModal([](QWidget* modal) {
            qobject_cast<DayTypeEntryQt*>(modal)->startField()->setText("12:00");
            press(modal, "Ok");
        });
        dialog.edit_pressed();
        dialog.ok_pressed();
        // Still the one box from the first Ok: the second Ok raised no warning.
        EXPECT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(
            slotText(*calendar.findDayTypeByName("Split")), "09:00-12:00 Bench; 12:00-13:00 Bench");
    }
}

TEST_F(DayTypeDialog, RenameKeepsTheIdAndPlace)
{
    const int index = indexOf("Standard Work Day");
    const DayType* standard = calendar.getDayType(index);
    // Id and slots are copied before the dialog runs, and the day type is fetched again by index
    // afterwards, so the checks do not rely on the old pointer still being valid.
    const int id = standard->getId();
    const std::string slotsBefore = slotText(*standard);
    OvTest::answerModal([](QWidget* modal) {
        auto* dialog = qobject_cast<DayTypeQt*>(modal);
        EXPECT_EQ(dialog->nameField()->text(), "Standard Work Day");
        dialog->nameField()->setText("Office Day");
        // Ctrl+Return must act as Ok, without a button being pressed.
        QTest::keyClick(dialog, Qt::Key_Return, Qt::ControlModifier);
    });
    ASSERT_EQ(DayTypeQt::run(&plan, &calendar, index, nullptr), OVErrC_ok);
    EXPECT_EQ(calendar.getDayType(index)->getName(), "Office Day");
    EXPECT_EQ(calendar.getDayType(index)->getId(), id);
    EXPECT_EQ(slotText(*calendar.getDayType(index)), slotsBefore);
}

TEST_F(DayTypeDialog, CancelInEveryFormLeavesTheCalendarAsStored)
{
    const int index = indexOf("Standard Work Day");
    // Taken once before the loop, so a change left behind by one way of cancelling also fails the
    // ways after it.
    const std::string stored = OvTest::textOf(calendar);
    const std::vector<std::function<void(QWidget*)>> ways = {
        [](QWidget* dialog) { press(dialog, "Cancel"); },
        [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); },
        [](QWidget* dialog) { dialog->close(); },
    };
    for (size_t way = 0; way < ways.size(); ++way) {
        SCOPED_TRACE(way);
        // The dialog is given a new name, an added slot, an edited slot and a deleted slot before
        // it is cancelled, so each kind of change is tried against the stored calendar. The slot
        // dialogs open on top of the day type dialog, which is still modal.
        OvTest::answerModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<DayTypeQt*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->nameField()->setText("Changed");
            addSlot(*dialog, "18:00", "19:00");
            select(*dialog, 0);
            OvTest::answerModal([](QWidget* slot) {
                qobject_cast<DayTypeEntryQt*>(slot)->commentField()->setText("edited");
                press(slot, "Ok");
            });
            dialog->edit_pressed();
            // Created after the slot dialogs are done, so the single box counted is the question
            // asked by Delete. Row 1 is the 18:00 slot added above; with "Yes" it goes and only
            // the edited standard slot remains.
            OvTest::BoxRecorder boxes;
            boxes.pressCaption = "Yes";
            select(*dialog, 1);
            dialog->delete_pressed();
            EXPECT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(rows(*dialog), (Names { "09:00 17:00 Work edited" }));
            ways[way](dialog);
        });
        ASSERT_EQ(DayTypeQt::run(&plan, &calendar, index, nullptr), OVErrC_ok);
        EXPECT_EQ(OvTest::textOf(calendar), stored);
    }
}

TEST_F(DayTypeDialog, SlotListButtonsAndADeletedTimeType)
{
    DayType* standard = calendar.getDayType(indexOf("Standard Work Day"));
    // Added straight to the calendar's day type before the dialog loads, so that the dialog finds
    // a slot whose time type can be deleted under it.
    standard->addEntry(new DayTypeEntry(18 * 3600, 19 * 3600, travel, "train"));
    DayTypeQt dialog(&plan, &calendar, indexOf("Standard Work Day"), nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    EXPECT_EQ(rows(dialog), (Names { "09:00 17:00 Work Work Hours", "18:00 19:00 travel train" }));
    ASSERT_EQ(plan.deleteTimeType(travel), OVErrC_ok);
    // Loading again replaces the rows instead of adding to them. The slot of the deleted type
    // keeps its times and comment, and only its type column is empty.
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    EXPECT_EQ(rows(dialog), (Names { "09:00 17:00 Work Work Hours", "18:00 19:00  train" }));

    // No selection: Edit and Delete do nothing; No keeps the slot.
    OvTest::BoxRecorder boxes;
    select(dialog, -1);
    dialog.edit_pressed();
    dialog.delete_pressed();
    EXPECT_TRUE(boxes.boxes.empty());
    boxes.pressCaption = "No";
    select(dialog, 0);
    dialog.delete_pressed();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title + "|" + boxes.boxes[0].text,
        "Delete Time Type|Are you sure you want to delete?");
    EXPECT_EQ(rows(dialog).size(), 2u);
}

TEST_F(DayTypeDialog, AnIndexOfNoDayTypeIsAProgramFault)
{
    // The index is one past the last day type. Unlike the slot dialog, which adds for such an
    // index, this one raises an error, and only -1 means a new day type.
    const OvTest::Raised raised = OvTest::catchRaised(
        [&] { DayTypeQt::run(&plan, &calendar, calendar.getDayTypeCount(), nullptr); });
    EXPECT_EQ(raised.code, OVErrC_NullPointer);
    EXPECT_EQ(raised.details, "Invalid index " + std::to_string(calendar.getDayTypeCount()));
    // The error must come before a dialog is opened, or at least leave none behind to block the
    // tests that follow.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
