// Tests of the summary page and its task list: rows, greying, signals and the score box.
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/display/entryset.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/views/summarypageqt.h"
#include "AppOmvariDiary/qt/views/tasklistqt.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "LibObject/object/ovidlist.h"
#include "tests/LibDate/zonescope.h"
#include "tests/common/windowwait.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTest>

#include <string>
#include <vector>

namespace {

using namespace Omvari;

// Month and day come in counted from 1 and go to OVDate counted from 0, so utc(2026, 3, 2, 8)
// builds OVDate(2026, 2, 1, 8, ...), which is 2 March 2026 08:00.
OVDate utc(int year, int month, int day, int hour = 0)
{
    return OVDate(year, month - 1, day - 1, hour, 0, 0, 0, 0);
}

class TaskList : public ::testing::Test
{
protected:
    // The members are constructed before this body runs, so the plan and the list already exist
    // when the clock is fixed.
    TaskList()
    {
        // toTimeT counts seconds and is multiplied by 1000000, because the fixed clock is set in
        // microseconds.
        OVClock::setFixed(utc(2026, 3, 2, 8).toTimeT() * 1000000);
        list.resize(500, 400);
    }
    // The clock, the icon names and the project flag are static state that outlives the fixture,
    // so they are set back here for the tests that follow in the same process. The plan and the
    // list still exist while this body runs.
    ~TaskList() override
    {
        OVClock::clearFixed();
        DiaryDisplay::setIcons(DiaryDisplay::IconNames());
        Diary::setProject(true);
    }

    // The entry is created without a parent, and its type and title are set afterwards. The result
    // is checked with EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    DiaryEntry* add(char type, const std::string& title)
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(plan.createEntry(nullptr, std::string(), -1, &entry), OVErrC_ok);
        entry->setEntryType(type);
        entry->getProps()->setTitle(title);
        return entry;
    }

    // Every row in display order: depth, title, date text, font size.
    struct Row
    {
        int depth;
        std::string title;
        std::string date;
        // Set for heading rows only. Entry rows carry 0, so the expected rows do not depend on the
        // default font.
        int points;
        // EXPECT_EQ on two vectors of rows needs this comparison.
        bool operator==(const Row& o) const
        {
            return depth == o.depth && title == o.title && date == o.date && points == o.points;
        }
    };
    // Flattens the tree into plain values, so that one comparison covers order, nesting, texts and
    // heading sizes together.
    std::vector<Row> rows() const
    {
        std::vector<Row> out;
        for (QTreeWidgetItem* item : list.taskList()->allItems()) {
            int depth = 0;
            // A top-level item has no parent and gets depth 0. An entry under "Later", itself
            // under "Today", climbs two parents and gets 2.
            for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
                ++depth;
            // A negative item id marks a heading, which stands for a set and not for an entry.
            const int points = OVTreeWidgetQt::itemId(item) < 0 ? item->font(0).pointSize() : 0;
            out.push_back(
                { depth, item->text(0).toStdString(), item->text(1).toStdString(), points });
        }
        return out;
    }

    // Entry rows are found by a pair of ids whose second half is -1, the same pair that the
    // selection tests put into an OVIdList.
    QTreeWidgetItem* rowOf(const DiaryEntry* entry) const
    {
        return list.taskList()->findItem(entry->getId(), -1);
    }

    // Members are destroyed in reverse order, so the list goes before the data and the plan it was
    // filled from.
    Diary plan;
    DiaryQtData data { true, nullptr };
    TaskListQt list;
};

// An untitled set adds no heading and its entries stand at its own level, while a titled set adds
// a heading with its entries one level deeper. A set's own entries come before its subsets.
// Headings are 16 points at the top level and 14 at both deeper levels.
TEST_F(TaskList, SetsBecomeHeadingsAndEntryRowsWithDatesAndGrey)
{
    DiaryEntry* meeting = add('A', "Planung für Zoë");
    // The meeting has no due date set; its date text comes from the start of this spent time.
    meeting->getSpent()->initDate(OVDateSlot(utc(2026, 3, 3, 9), utc(2026, 3, 3, 10)));
    DiaryEntry* done = add('T', "Done");
    done->getTime()->setCompletion(100);
    DiaryEntry* note = add('J', "Note");
    DiaryEntry* person = add('P', "Ann");
    DiaryEntry* open = add('T', "Open");
    DiaryEntry* dated = add('T', "Dated");
    dated->getTime()->setDue(utc(2026, 3, 6, 17));
    // The column shows the calculated due date, which the plan's passes give.
    ASSERT_EQ(plan.runEntryPasses(), OVErrC_ok);

    // The sets are filled from the innermost outwards, each one complete before it is added to its
    // parent, so the result does not depend on whether addSubSet copies its argument.
    EntrySet loose;
    loose.addEntry(open->getId());
    loose.addEntry(dated->getId());
    EntrySet today;
    today.setTitle("Today");
    today.addEntry(meeting->getId());
    today.addEntry(done->getId());
    today.addEntry(9999); // no such entry: no row
    EntrySet later;
    later.setTitle("Later");
    later.addEntry(note->getId());
    later.addEntry(person->getId());
    // A titled set without entries still gets its heading row.
    EntrySet emptyTitled;
    emptyTitled.setTitle("Nothing yet");
    later.addSubSet(emptyTitled);
    today.addSubSet(later);
    loose.addSubSet(today);

    // The title ends up as the header text of the first column.
    list.setTitle("Diary");
    ASSERT_EQ(list.setEntrySet(plan, data, loose), OVErrC_ok);
    const std::string meetingDate = meeting->getSpent()->getCalcDate().getStart().format("%C");
    // Without this check, a blank expected date would match a blank cell and the row comparison
    // would prove nothing.
    ASSERT_FALSE(meetingDate.empty());
    EXPECT_EQ(rows(),
        (std::vector<Row> { { 0, "Open", "", 0 },
            { 0, "Dated", utc(2026, 3, 6, 17).format("%C"), 0 }, { 0, "Today", "", 16 },
            { 1, "Planung für Zoë", meetingDate, 0 }, { 1, "Done", "", 0 }, { 1, "Later", "", 14 },
            { 2, "Note", "", 0 }, { 2, "Ann", "", 0 }, { 2, "Nothing yet", "", 14 } }));
    EXPECT_EQ(list.taskList()->headerItem()->text(0).toStdString(), "Diary");
    // "Done" is grey through its completion of 100, "Note" without any completion being set. The
    // grey must cover all three columns.
    for (const DiaryEntry* entry : { done, note }) {
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(rowOf(entry)->background(column).color(), QColor(204, 204, 204));
    }
    EXPECT_EQ(rowOf(open)->background(2).color(), QColor(Qt::white));
    EXPECT_EQ(rowOf(meeting)->background(0).color(), QColor(Qt::white));
    EXPECT_FALSE(rowOf(open)->icon(0).isNull());
    // The parent of the note's row is the "Later" heading, so a nested set is already open after
    // filling.
    EXPECT_TRUE(rowOf(note)->parent()->isExpanded());
}

// An empty set only hides the widget and leaves the tree as it was; the next set with entries
// shows it again without a call to show().
TEST_F(TaskList, EmptySetHidesAndKeepsTheOldRows)
{
    // A widget that was never shown reports itself as not visible, so the visibility checks below
    // need this call.
    list.show();
    const DiaryEntry* task = add('T', "Task");
    EntrySet set;
    set.addEntry(task->getId());
    ASSERT_EQ(list.setEntrySet(plan, data, set), OVErrC_ok);
    EXPECT_TRUE(list.isVisible());
    EntrySet empty;
    ASSERT_EQ(list.setEntrySet(plan, data, empty), OVErrC_ok);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.taskList()->topLevelItemCount(), 1);
    ASSERT_EQ(list.setEntrySet(plan, data, set), OVErrC_ok);
    EXPECT_TRUE(list.isVisible());
}

// The click has to select the row and the double click has to ask for one edit, not one for each
// tree signal that a double click can raise.
TEST_F(TaskList, ADoubleClickEditsOnceAndAHeadingEditsMinusOne)
{
    const DiaryEntry* task = add('T', "Task");
    EntrySet set;
    EntrySet titled;
    titled.setTitle("Today");
    titled.addEntry(task->getId());
    set.addSubSet(titled);
    ASSERT_EQ(list.setEntrySet(plan, data, set), OVErrC_ok);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, OvTest::windowHangGuardMs));
    std::vector<int> edits;
    std::vector<int> firstSelected;
    QObject::connect(&list, &TaskListQt::edit, [&](int id) { edits.push_back(id); });
    QObject::connect(&list, &TaskListQt::selected,
        [&](const OVIdList& ids) { firstSelected.push_back(ids.getFirstId()); });

    OVTreeWidgetQt* tree = list.taskList();
    // visualItemRect answers in viewport coordinates, which is why the mouse events go to the
    // viewport and not to the tree.
    const QPoint at = tree->visualItemRect(rowOf(task)).center();
    // A double click as the platform delivers it: a click, then the double click.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(edits, std::vector<int> { task->getId() });
    // Calling back() on an empty vector is undefined, so the test stops here if no selection was
    // reported.
    ASSERT_FALSE(firstSelected.empty());
    EXPECT_EQ(firstSelected.back(), task->getId());

    edits.clear();
    // The outer set has no title and no entries, so the heading "Today" is the first top-level
    // row.
    QTreeWidgetItem* heading = tree->topLevelItem(0);
    emit tree->itemActivated(heading, 0);
    EXPECT_EQ(edits, std::vector<int> { -1 });
    // Activating the heading also reports a selection whose first id is -1. An empty id list gives
    // the same first id.
    EXPECT_EQ(firstSelected.back(), -1);
}

TEST_F(TaskList, ContextAndOutsideSelection)
{
    const DiaryEntry* a = add('T', "A");
    const DiaryEntry* b = add('T', "B");
    EntrySet set;
    set.addEntry(a->getId());
    set.addEntry(b->getId());
    ASSERT_EQ(list.setEntrySet(plan, data, set), OVErrC_ok);

    std::vector<int> contextIds;
    QObject::connect(&list, &TaskListQt::context_menu, [&](int id, QPoint pos, QWidget* widget) {
        contextIds.push_back(id);
        EXPECT_EQ(pos, QPoint(3, 4));
        // The widget handed on is the task list itself, not the inner tree that raised the
        // request.
        EXPECT_EQ(widget, &list);
    });
    emit list.taskList()->customContextMenuRequested(QPoint(3, 4));
    // Nothing is selected yet, so the id is -1.
    EXPECT_EQ(contextIds, std::vector<int> { -1 });

    int emitted = 0;
    // Counts the selection signals, since a selection set from outside must not be reported back.
    QObject::connect(&list, &TaskListQt::selected, [&] { ++emitted; });
    OVIdList ids;
    ids.add(b->getId(), -1);
    list.selectIds(ids, OVIdSeq(-1, -1));
    EXPECT_FALSE(rowOf(a)->isSelected());
    EXPECT_TRUE(rowOf(b)->isSelected());
    EXPECT_EQ(emitted, 0);
    emit list.taskList()->customContextMenuRequested(QPoint(3, 4));
    // The request comes from the same point as before, yet the id changes from -1 to that of "B":
    // it follows the selection, not the position.
    EXPECT_EQ(contextIds.back(), b->getId());

    // Ids equal to the list's own selection change nothing.  The row is
    // unselected behind the list's back: a change it sees rebuilds its selection.
    list.taskList()->m_selected = ids;
    {
        // With the tree's signals blocked, the row loses its highlight while m_selected still
        // holds the id, so the two now disagree.
        const QSignalBlocker silent(list.taskList());
        rowOf(b)->setSelected(false);
    }
    list.selectIds(ids, OVIdSeq(-1, -1));
    // Had selectIds applied the ids again, the row would be highlighted; that it stays unselected
    // shows the call returned without touching the tree.
    EXPECT_FALSE(rowOf(b)->isSelected());
    EXPECT_EQ(emitted, 0);
}

// The arrow keys move the highlight, and the list tells its owner at once, the current row first:
// the window's entry follows the keys here as in the tree.
TEST_F(TaskList, TheKeysMoveTheHighlightAndTheListSaysSo)
{
    const DiaryEntry* a = add('T', "A");
    const DiaryEntry* b = add('T', "B");
    EntrySet set;
    set.addEntry(a->getId());
    set.addEntry(b->getId());
    ASSERT_EQ(list.setEntrySet(plan, data, set), OVErrC_ok);
    list.show();
    OVTreeWidgetQt* rows = list.taskList();
    // The current row is set before the handler is connected, so only moves made by keys are
    // recorded.
    rows->setCurrentItem(rowOf(a));
    std::vector<std::vector<int>> moved;
    QObject::connect(&list, &TaskListQt::highlight_moved, [&](const OVIdList& ids) {
        std::vector<int> order;
        for (const OVIdSeq& pair : ids)
            order.push_back(pair.m_id);
        moved.push_back(order);
    });
    QTest::keyClick(rows, Qt::Key_Down);
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.back(), std::vector<int> { b->getId() });
    // Shift extends the selection from "B" up to "A", which becomes the current row and therefore
    // comes first in the reported ids.
    QTest::keyClick(rows, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(moved.back(), (std::vector<int> { a->getId(), b->getId() }));
    EXPECT_EQ(list.selectedIds().getFirstId(), a->getId());
}

// The hue is 1.2 times the percentage with the fraction cut off, running from red at 0 to green at
// 120. For 99.6 the product is 119.52, which gives 119.
TEST(SummaryScore, HueByPercentageTruncated)
{
    const std::vector<std::pair<double, int>> cases
        = { { 0, 0 }, { 35, 42 }, { 50, 60 }, { 100, 120 }, { 99.6, 119 } };
    for (const auto& c : cases)
        EXPECT_EQ(SummaryPageQt::scoreHue(c.first), c.second) << c.first;

    SummaryPageQt page;
    page.showScore(99.6, "Gut gemacht, Zoë");
    // The label rounds where the hue truncates: 99.6 reads as "100%" while the colour stays at hue
    // 119.
    EXPECT_EQ(page.percentLabel()->text().toStdString(), "100%");
    EXPECT_EQ(page.statusLabel()->text().toStdString(), "Gut gemacht, Zoë");
    EXPECT_EQ(page.percentFrame()->styleSheet(),
        "QFrame { background-color: " + QColor::fromHsv(119, 255, 255).name() + "; }");
}

TEST(SummaryPage, LoadingUntilTheFirstRefreshThenTheUsersSummary)
{
    ZoneScope zone("UTC0");
    // Unlike in the fixture, the clock is fixed before the plan is created.
    OVClock::setFixed(utc(2026, 3, 2, 8).toTimeT() * 1000000);
    {
        Diary plan;
        DiaryQtData data(true, nullptr);
        DiaryDisplay display(&plan);
        // Declared last in the inner block, the page is destroyed first, and all four objects are
        // gone before the clock and the static settings are set back.
        SummaryPageQt page;
        EXPECT_EQ(page.percentLabel()->text().toStdString(), "Loading...");
        EXPECT_EQ(page.statusLabel()->text().toStdString(), "Loading the application data...");
        EXPECT_EQ(page.percentFrame()->styleSheet().toStdString(),
            "QFrame { background-color: yellow };");
        // A child widget counts as visible only when its window is shown, so the visibility checks
        // after the refresh depend on this.
        page.show();

        OVCalendar calendar;
        ASSERT_EQ(page.connectTaskList(), OVErrC_ok);
        ASSERT_EQ(page.refreshSummary(plan, display, data, calendar), OVErrC_ok);
        // Nothing to do: the list hides, the strip shows the score.
        EXPECT_FALSE(page.taskList()->isVisible());
        // Only the disappearance of the loading texts is checked, not which score an empty plan
        // gives.
        EXPECT_NE(page.percentLabel()->text().toStdString(), "Loading...");
        EXPECT_NE(page.statusLabel()->text().toStdString(), "Loading the application data...");
        EXPECT_TRUE(page.percentLabel()->isVisible());
    }
    OVClock::clearFixed();
    DiaryDisplay::setIcons(DiaryDisplay::IconNames());
    Diary::setProject(true);
}

// The list's signals are emitted directly, without a plan or any rows, so the test covers nothing
// but the connections made by connectTaskList.
TEST(SummaryPage, RelaysTheTaskListsSignalsUnchanged)
{
    SummaryPageQt page;
    ASSERT_EQ(page.connectTaskList(), OVErrC_ok);
    TaskListQt* list = page.taskList();
    // All handlers write to one log, so the final comparison also catches a signal relayed twice
    // or in the wrong order.
    std::vector<std::string> seen;
    QObject::connect(&page, &SummaryPageQt::selected, [&](const OVIdList& ids) {
        seen.push_back("selected " + std::to_string(ids.getFirstId()));
    });
    QObject::connect(&page, &SummaryPageQt::display_selected, [&] { seen.push_back("display"); });
    QObject::connect(&page, &SummaryPageQt::context_menu, [&](int id, QPoint pos, QWidget* w) {
        seen.push_back("context " + std::to_string(id) + " " + std::to_string(pos.x())
            + (w == list ? " list" : " other"));
    });
    QObject::connect(
        &page, &SummaryPageQt::edit, [&](int id) { seen.push_back("edit " + std::to_string(id)); });
    QObject::connect(&page, &SummaryPageQt::refresh, [&] { seen.push_back("refresh"); });

    // An empty id list answers -1 as its first id, hence "selected -1" in the log.
    OVIdList none;
    emit list->selected(none);
    emit list->display_selected();
    emit list->context_menu(-1, QPoint(7, 8), list);
    emit list->edit(-1);
    emit list->refresh();
    EXPECT_EQ(seen,
        (std::vector<std::string> {
            "selected -1", "display", "context -1 7 list", "edit -1", "refresh" }));
}

} // namespace
