// Tests of the plan task dialog: typed slots, the clash cut, the free list, OK, Automatic and
// Cancel.
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/tasks/planqt.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "tests/AppOmvariDiary/qt/taskdialogfixture.h"
#include "tests/LibGui/qt/guitest.h"

#include <QCheckBox>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

using namespace TaskDialogTest;

std::string compact(const OVDate& date)
{
    return date.format("%C");
}

class Plan : public TaskDialogFixture
{
protected:
    void SetUp() override
    {
        TaskDialogFixture::SetUp();
        ASSERT_GT(m_plan->getResourceCount(), 0);
        m_user = m_plan->getResourceAt(0)->getId();
        // Working time through March: Monday to Friday, 09:00 to 17:00.
        ASSERT_EQ(m_plan->buildAvailability(march(1), march(31)), OVErrC_ok);
        // The dialog remembers its last date and booking for the program's
        // run; an opening for another date starts afresh.
        PlanQt elsewhere(m_plan.get(), {}, m_user, march(1));
    }

    DiaryEntry* task(const std::string& title, double work)
    {
        DiaryEntry* entry = addEntry('T', title, hours(work));
        entry->getProps()->setResource(m_user);
        entry->getProps()->calcResource(-1);
        // The time still to plan is the calculated remaining work.
        m_plan->runEntryPasses();
        return entry;
    }

    // The planned slots as "d.hh:mm-hh:mm/id".
    static std::vector<std::string> planned(const DiaryEntry* entry)
    {
        std::vector<std::string> out;
        const OVDateSet& set = entry->getPlan()->getPlanned();
        for (int i = 0; i < set.size(); ++i) {
            const OVDateSlot& slot = set.getEntry(i)->getSlot();
            out.push_back(slot.getStart().format("%d.%H:%M") + "-" + slot.getEnd().format("%H:%M")
                + "/" + std::to_string(set.getEntry(i)->getId()));
        }
        return out;
    }

    std::string slot(int day, int from, int to) const
    {
        return formatString("%02d.%02d:00-%02d:00/%d", day, from, to, m_user);
    }

    // A dialog as run() opens it for the entries, shown and active, so that
    // the focus leaves a field as the user's Tab makes it.
    std::unique_ptr<PlanQt> open(const std::vector<int>& ids, const OVDate& range)
    {
        auto dialog = std::make_unique<PlanQt>(m_plan.get(), ids, m_user, range);
        dialog->setDeleteOnClose(false);
        EXPECT_EQ(dialog->load(), OVErrC_ok);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return dialog;
    }

    // Types text key by key over the field's text, then leaves the field.
    static void type(QLineEdit* field, const std::string& text)
    {
        typeInto(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    static std::vector<std::string> fields(const PlanQt& dialog)
    {
        return { dialog.startField()->text().toStdString(), dialog.endField()->text().toStdString(),
            dialog.durationField()->text().toStdString() };
    }

    int m_user = -1;
};

// Each field is read whole when the user leaves it: a prefix that reads
// ("2027-02-3" of "2027-02-30") is never kept, a field that does not read
// keeps its text and reason whatever is typed elsewhere, nothing typed
// rewrites a field typed before, and a slot over another booking shows cut
// to its free part before anything is booked.  In whatever order the fields
// are typed, OK books what they then show, or nothing.
TEST_F(Plan, OkBooksWhatTheWholeTextsGiveInEveryOrder)
{
    DiaryEntry* busy = task("Busy", 1);
    busy->getPlan()->editPlanned().addSlot(OVDateSlot(march(2, 9), march(2, 10)), m_user);
    DiaryEntry* entry = task("Report", 1);
    struct Case
    {
        std::string typed[3]; // start, end, duration; empty: not typed
        std::string booked; // empty: nothing
        std::string reason; // why OK books nothing
        int refused = -1; // the field whose text does not read
        bool cut = false; // the first OK shows the free part of the slot typed
    };
    const std::string cut = formatString("02.10:00-10:30/%d", m_user);
    const Case cases[] = {
        { { "2 mar 2026 09:30", "", "1:00" }, cut, "", -1, true },
        { { "", "2 mar 2026 10:30", "1:00" }, cut, "", -1, true },
        { { "2026-03-02 14:00", "", "1:30" }, formatString("02.14:00-15:30/%d", m_user), "" },
        { { "", "2 mar 2026 16:00", "2" }, slot(2, 14, 16), "" },
        { { "2 mar 2026 14:00", "2026.03.02 15:00", "" }, slot(2, 14, 15), "" },
        { { "2 mar 2026 14:00", "2 mar 2026 16:00", "2:00" }, slot(2, 14, 16), "" },
        { { "2027-02-30", "", "1:00" }, "",
            "Start: 2027-02-30 is no date: the day must be 1 to 28 in February 2027", 0 },
        { { "2 mar 2026 14:00", "2 mar 2026 24:30", "" }, "",
            "End: 2 mar 2026 24:30 is no date: the hour must be 0 to 23", 1 },
        { { "1/1/9999", "", "1:00" }, "", "Start: 1/1/9999 is no date: the year must be 1 to 9997",
            0 },
        { { "", "2 mar 2026 16:00", "-5" }, "", "Duration: Invalid duration value: -5", 2 },
        { { "2 mar 2026 11:00", "2 mar 2026 10:00", "" }, "",
            "End: The session ends before it starts." },
        { { "2 mar 2026 14:00", "2 mar 2026 16:00", "1" }, "",
            "Duration: 1 is not the time from Start to End (02:00:00); clear one of the three to "
            "have it worked out." },
    };
    for (const Case& c : cases) {
        OvTest::forEachTypingOrder(c.typed, [&](const std::vector<int>& order) {
            auto dialog = open({ entry->getId() }, march(2, 9));
            QLineEdit* const fields[]
                = { dialog->startField(), dialog->endField(), dialog->durationField() };
            for (int field : order) {
                const std::vector<std::string> before = this->fields(*dialog);
                type(fields[field], c.typed[field]);
                // A text that does not read moves no other field.
                for (int other = 0; other < 3 && field == c.refused; ++other) {
                    if (other != field) {
                        EXPECT_EQ(fields[other]->text().toStdString(), before[other]);
                    }
                }
            }
            // Every field was left: one that does not read says why before OK.
            EXPECT_EQ(!dialog->reasonLabel()->isHidden(), c.refused >= 0);
            if (c.refused >= 0) {
                EXPECT_EQ(dialog->reasonLabel()->text().toStdString(), c.reason);
            }
            dialog->ok_pressed();
            if (c.cut) {
                EXPECT_TRUE(planned(entry).empty());
                EXPECT_EQ(this->fields(*dialog),
                    (std::vector<std::string> {
                        compact(march(2, 10)), compact(march(2, 10, 30)), "00:30:00" }));
                EXPECT_EQ(dialog->planLabel()->text(), "That time clashes with something else!");
                dialog->ok_pressed();
            }
            if (!c.reason.empty()) {
                EXPECT_TRUE(planned(entry).empty());
                EXPECT_FALSE(dialog->reasonLabel()->isHidden());
                EXPECT_EQ(dialog->reasonLabel()->text().toStdString(), c.reason);
                // A typed field shows what was typed.
                for (int field = 0; field < 3; ++field) {
                    if (!c.typed[field].empty()) {
                        EXPECT_EQ(fields[field]->text().toStdString(), c.typed[field]);
                    }
                }
                return;
            }
            EXPECT_EQ(planned(entry), std::vector<std::string> { c.booked });
            entry->getPlan()->clearPlans(OVDateSlot(march(1), march(1)));
        });
    }
}

// A typed date that does not exist is refused with the reason under the fields, never carried
// into another day; a year-first date is read as year, month and day.
TEST_F(Plan, TypedDatesAreReadExactlyOrRefusedWithTheReason)
{
    DiaryEntry* entry = task("Report", 2);
    auto dialog = open({ entry->getId() }, march(2, 9));
    type(dialog->startField(), "2026-03-02 14:00");
    EXPECT_EQ(fields(*dialog)[1], compact(march(2, 16)));
    EXPECT_TRUE(dialog->reasonLabel()->isHidden());
    const std::pair<const char*, const char*> refused[] = {
        { "31 apr 2026 14:00", "the day must be 1 to 30 in April" },
        { "30 feb 2026", "the day must be 1 to 28 in February 2026" },
        { "2 mar 2026 24:30", "the hour must be 0 to 23" },
        { "2 mar 2026 15:61", "the minute must be 0 to 59" },
        { "2026-02-30", "the day must be 1 to 28 in February 2026" },
    };
    for (const auto& [text, reason] : refused) {
        SCOPED_TRACE(text);
        type(dialog->endField(), text);
        EXPECT_FALSE(dialog->reasonLabel()->isHidden());
        EXPECT_EQ(dialog->reasonLabel()->text().toStdString(),
            "End: " + std::string(text) + " is no date: " + reason);
        EXPECT_EQ(fields(*dialog)[2], "02:00:00");
    }
    type(dialog->endField(), "2026-03-02 15:00");
    EXPECT_TRUE(dialog->reasonLabel()->isHidden());
    EXPECT_TRUE(dialog->planLabel()->isHidden());
    dialog->ok_pressed();
    EXPECT_EQ(planned(entry), std::vector<std::string> { slot(2, 14, 15) });
}

// A typed slot over another booking of the resource is shown cut to its
// first free piece by OK, and booked by the next; one wholly inside it, or
// one that ends before it starts, books nothing and says why.
TEST_F(Plan, ClashesAndReversedSlots)
{
    DiaryEntry* busy = task("Busy", 2);
    busy->getPlan()->editPlanned().addSlot(OVDateSlot(march(2, 15), march(2, 17)), m_user);
    DiaryEntry* entry = task("Report", 2);
    auto dialog = open({ entry->getId() }, march(2, 9));
    type(dialog->startField(), "2 mar 2026 14:00");
    EXPECT_EQ(dialog->endField()->text().toStdString(), compact(march(2, 16)));
    EXPECT_TRUE(dialog->planLabel()->isHidden());
    dialog->ok_pressed();
    EXPECT_EQ(dialog->endField()->text().toStdString(), compact(march(2, 15)));
    EXPECT_EQ(dialog->planLabel()->text(), "That time clashes with something else!");
    EXPECT_FALSE(dialog->planLabel()->isHidden());
    type(dialog->endField(), "2 mar 2026 14:30");
    EXPECT_TRUE(dialog->planLabel()->isHidden()) << "shown once";

    // Wholly inside the busy time: no empty slot is shown, the fields keep
    // what they showed and the reason says why, at every OK.
    auto inside = open({ entry->getId() }, march(2, 9));
    type(inside->durationField(), "1");
    type(inside->startField(), "2 mar 2026 15:30");
    const std::vector<std::string> typed = { "2 mar 2026 15:30", compact(march(2, 16, 30)), "1" };
    EXPECT_EQ(fields(*inside), typed);
    for (int press = 0; press < 2; ++press) {
        inside->ok_pressed();
        EXPECT_EQ(fields(*inside), typed);
        EXPECT_FALSE(inside->reasonLabel()->isHidden());
        EXPECT_EQ(inside->reasonLabel()->text().toStdString(),
            "That time clashes with something else, and none of it is free to book.");
        EXPECT_TRUE(planned(entry).empty());
    }

    auto reversed = open({ entry->getId() }, march(2, 9));
    type(reversed->startField(), "2 mar 2026 11:00");
    type(reversed->endField(), "2 mar 2026 10:00");
    EXPECT_EQ(reversed->durationField()->text(), "");
    EXPECT_TRUE(reversed->reasonLabel()->isHidden());
    reversed->ok_pressed();
    EXPECT_EQ(
        reversed->reasonLabel()->text().toStdString(), "End: The session ends before it starts.");
    EXPECT_TRUE(planned(entry).empty());
    EXPECT_EQ(reversed->entry(), entry);
}

// A Duration typed with both dates cleared is kept: leaving it, and OK, say
// that a date is missing, and nothing is booked or put in its place.
TEST_F(Plan, DurationAloneIsKeptAndAsksForADate)
{
    DiaryEntry* entry = task("Report", 4);
    auto dialog = open({ entry->getId() }, march(2, 9));
    ASSERT_FALSE(dialog->startField()->text().isEmpty()) << "the list's first slot shows";
    const auto erase = [](QLineEdit* field) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Tab);
    };
    erase(dialog->startField());
    erase(dialog->endField());
    type(dialog->durationField(), "1:00");
    const std::vector<std::string> typed = { "", "", "1:00" };
    const std::string reason
        = "Start: Enter when the time starts or ends; a Duration alone does not say when.";
    EXPECT_EQ(fields(*dialog), typed);
    EXPECT_FALSE(dialog->reasonLabel()->isHidden());
    EXPECT_EQ(dialog->reasonLabel()->text().toStdString(), reason);
    for (int press = 0; press < 2; ++press) {
        dialog->ok_pressed();
        EXPECT_EQ(fields(*dialog), typed);
        EXPECT_EQ(dialog->reasonLabel()->text().toStdString(), reason);
        EXPECT_FALSE(dialog->reasonLabel()->isHidden());
        EXPECT_TRUE(planned(entry).empty());
    }
    // A start typed then books the typed length from it.
    type(dialog->startField(), "2 mar 2026 14:00");
    EXPECT_TRUE(dialog->reasonLabel()->isHidden());
    dialog->ok_pressed();
    EXPECT_EQ(planned(entry), std::vector<std::string> { slot(2, 14, 15) });
}

// OK books what the fields show: a typed start that the cut moved is first
// shown as cut, and a typed text that is no value books nothing and says why.
TEST_F(Plan, OkBooksWhatTheFieldsShow)
{
    DiaryEntry* busy = task("Busy", 1);
    busy->getPlan()->editPlanned().addSlot(OVDateSlot(march(2, 9), march(2, 10)), m_user);
    DiaryEntry* entry = task("Report", 1);
    auto dialog = open({ entry->getId() }, march(2, 9));
    typeInto(dialog->startField(), "2 mar 2026 09:30");
    dialog->ok_pressed();
    EXPECT_TRUE(planned(entry).empty());
    const std::vector<std::string> cut
        = { compact(march(2, 10)), compact(march(2, 10, 30)), "00:30:00" };
    EXPECT_EQ(fields(*dialog), cut);
    EXPECT_EQ(dialog->planLabel()->text(), "That time clashes with something else!");
    dialog->ok_pressed();
    EXPECT_EQ(
        planned(entry), (std::vector<std::string> { formatString("02.10:00-10:30/%d", m_user) }));

    const struct
    {
        const char* field;
        const char* text;
        const char* reason;
    } refused[] = {
        { "start", "xyz", "Start: Invalid date value: xyz" },
        { "end", "12abc", "End: Invalid date value: 12abc" },
        { "duration", "2!h", "Duration: Invalid duration value: 2!h" },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        DiaryEntry* other = task("Other", 1);
        auto typed = open({ other->getId() }, march(2, 9));
        const std::string field = c.field;
        QLineEdit* edit = field == "start" ? typed->startField()
            : field == "end"               ? typed->endField()
                                           : typed->durationField();
        typeInto(edit, c.text);
        typed->ok_pressed();
        EXPECT_TRUE(planned(other).empty());
        EXPECT_EQ(edit->text().toStdString(), c.text);
        EXPECT_EQ(typed->reasonLabel()->text().toStdString(), c.reason);
        EXPECT_FALSE(typed->reasonLabel()->isHidden());
    }
}

TEST_F(Plan, FreeListShowsTheFirstFiftySlots)
{
    ASSERT_EQ(m_plan->buildAvailability(march(1), OVDate(2026, 5, 30, 0, 0, 0, 0, 0)), OVErrC_ok);
    DiaryEntry* entry = task("Report", 4);
    auto dialog = open({ entry->getId() }, march(2, 9));
    const QTreeWidget* list = dialog->freeTimeList();
    ASSERT_EQ(list->topLevelItemCount(), 50);
    EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), compact(march(2, 9)));
    EXPECT_EQ(list->topLevelItem(0)->text(2), "04:00:00");
    EXPECT_EQ(list->topLevelItem(49)->text(2), "04:00:00");
    // The first slot at the range date is chosen and fills the fields.
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_EQ(fields(*dialog),
        (std::vector<std::string> { compact(march(2, 9)), compact(march(2, 13)), "04:00:00" }));
}

// OK books under the user until the entry is planned, then the next one
// comes up; after the last the dialog closes.  Cancel keeps what was booked.
TEST_F(Plan, OkMovesAlongTheQueueAndCancelKeepsBookings)
{
    DiaryEntry* first = task("First", 2);
    DiaryEntry* second = task("Second", 3);
    OvTest::answerModal([&](QWidget* window) {
        auto* dialog = qobject_cast<PlanQt*>(window);
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog->durationField(), "1");
        QTest::mousePress(buttonOf(dialog, "Ok"), Qt::LeftButton);
        EXPECT_EQ(dialog->entry(), first) << "an hour is left";
        // The list starts after the slot just booked, which is no longer free.
        EXPECT_EQ(dialog->startField()->text().toStdString(), compact(march(2, 10)));
        QTest::keyClick(dialog, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(dialog->entry(), second);
        typeInto(dialog->durationField(), "1");
        QTest::mousePress(buttonOf(dialog, "Ok"), Qt::LeftButton);
        QTest::mousePress(buttonOf(dialog, "Cancel"), Qt::LeftButton);
    });
    EXPECT_EQ(PlanQt::run(
                  m_plan.get(), { first->getId(), second->getId() }, m_user, march(2, 9), nullptr),
        OVErrC_ok);
    EXPECT_EQ(planned(first), (std::vector<std::string> { slot(2, 9, 11) }));
    EXPECT_EQ(planned(second), (std::vector<std::string> { slot(2, 11, 12) }));
}

// Booking part of the work on the day the dialog was opened for keeps it open for the rest; a
// slot on a later day counts the entry as planned, and the last entry's dialog closes.
TEST_F(Plan, OkStaysOpenUntilTheEntryCountsAsPlanned)
{
    DiaryEntry* entry = task("Report", 8);
    OvTest::answerModal([&](QWidget* window) {
        auto* dialog = qobject_cast<PlanQt*>(window);
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog->durationField(), "3");
        QTest::mousePress(buttonOf(dialog, "Ok"), Qt::LeftButton);
        EXPECT_FALSE(dialog->isClosing()) << "5 hours are left";
        EXPECT_EQ(dialog->durationField()->text(), "05:00:00");
        typeInto(dialog->startField(), "3 mar 2026 09:00");
        typeInto(dialog->durationField(), "3");
        QTest::mousePress(buttonOf(dialog, "Ok"), Qt::LeftButton);
        EXPECT_TRUE(dialog->isClosing());
    });
    EXPECT_EQ(
        PlanQt::run(m_plan.get(), { entry->getId() }, m_user, march(2, 9), nullptr), OVErrC_ok);
    EXPECT_EQ(planned(entry), (std::vector<std::string> { slot(2, 9, 12), slot(3, 9, 12) }));
}

// Automatic books every queued entry from the same start under the user,
// also from the free time of the whole range.
TEST_F(Plan, AutomaticBooksTheQueueUnderTheUser)
{
    DiaryEntry* a = task("A", 2);
    DiaryEntry* b = task("B", 3);
    DiaryEntry* c = task("C", 1);
    OvTest::answerModal([&](QWidget* window) {
        auto* dialog = qobject_cast<PlanQt*>(window);
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->ignoreCheckbox(), Qt::LeftButton);
        // From now on, Sunday included.
        EXPECT_EQ(dialog->startField()->text().toStdString(), compact(march(1, 8)));
        QTest::mousePress(buttonOf(dialog, "Automatic"), Qt::LeftButton);
    });
    EXPECT_EQ(PlanQt::run(m_plan.get(), { a->getId(), b->getId(), c->getId() }, m_user,
                  OVDate::now(), nullptr),
        OVErrC_ok);
    EXPECT_EQ(planned(a), (std::vector<std::string> { slot(1, 8, 10) }));
    EXPECT_EQ(planned(b), (std::vector<std::string> { slot(1, 10, 13) }));
    EXPECT_EQ(planned(c), (std::vector<std::string> { slot(1, 13, 14) }));

    // The box stays checked for the next opening.
    DiaryEntry* d = task("D", 1);
    auto dialog = open({ d->getId() }, march(2, 9));
    EXPECT_TRUE(dialog->ignoreCheckbox()->isChecked());
    QTest::mouseClick(dialog->ignoreCheckbox(), Qt::LeftButton);
    EXPECT_FALSE(dialog->ignoreCheckbox()->isChecked());
}

TEST_F(Plan, FullyPlannedEntryStillBooksAndMovesOn)
{
    DiaryEntry* done = task("Done", 2);
    done->getPlan()->editPlanned().addSlot(OVDateSlot(march(3, 9), march(3, 11)), m_user);
    DiaryEntry* next = task("Next", 1);
    auto dialog = open({ done->getId(), next->getId() }, march(2, 9));
    EXPECT_EQ(dialog->planLabel()->text(), "This task is fully planned!");
    EXPECT_FALSE(dialog->planLabel()->isHidden());
    EXPECT_EQ(dialog->freeTimeList()->topLevelItem(0)->text(2), "02:00:00");
    dialog->ok_pressed();
    EXPECT_EQ(planned(done), (std::vector<std::string> { slot(2, 9, 11), slot(3, 9, 11) }));
    EXPECT_EQ(dialog->entry(), next);
}

TEST_F(Plan, NothingToOpen)
{
    EXPECT_EQ(PlanQt::run(m_plan.get(), {}, m_user, march(2, 9), nullptr), OVErrC_okCancel);
    EXPECT_TRUE(isError(PlanQt::run(m_plan.get(), { 987654 }, m_user, march(2, 9), nullptr)));
}

} // namespace
