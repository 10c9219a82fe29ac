// Tests of the day list: times, orders, colours, the kept calendar and the selection.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/views/dayviewqt.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibObject/object/ovidlist.h"

#include <gtest/gtest.h>

#include <QTextDocument>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Omvari;

// Checks the list of one day's entries that the view builds from a plan, against a clock fixed at
// 11:00 on 5 March 2024. The fixture makes one resource and three entries, and each test changes
// the plan, the day, the width or the clock, calls fill() and reads the rows back. The view keeps
// a calendar between fills, so what a fill shows depends on the fills before it, and the update
// count tells a rebuilt calendar from a reused one. The clock and the icon names are static state
// that the fixture resets at its end.
OVDate utc(int year, int month, int day, int hour, int minute = 0)
{
    // Month and day are passed counted from zero, so 5 March 2024 goes in as 2024, 2, 4.
    return OVDate(year, month - 1, day - 1, hour, minute, 0, 0, 0);
}

void setClock(const OVDate& now)
{
    // The fixed clock takes microseconds, hence the factor of a million on the seconds of
    // toTimeT().
    OVClock::setFixed(now.toTimeT() * 1000000);
}

// Builds expected times with the date class's own formatting instead of fixed strings. The format
// may carry literal text, so " - %t" gives the dash and the end time of a row.
std::string timeOf(const OVDate& date, const char* format = "%t")
{
    // The zone is set on a copy, which leaves the caller's date as it was.
    OVDate shown = date;
    shown.setTimeZone(90002);
    return shown.format(format);
}

// What the rich-text delegate shows of a cell.
std::string shownText(const QTreeWidgetItem* row)
{
    // Parsing the cell as HTML and reading it back as plain text undoes the escaping, so a cell
    // holding "R&amp;amp;D" compares as "R&D".
    QTextDocument document;
    document.setHtml(row->text(1));
    return document.toPlainText().toStdString();
}

// A plan as the window holds it: loaded, so that it recalculates.
class LoadedPlan : public Diary
{
public:
    LoadedPlan() { setLoaded(true); }
};

// The day under test holds a note from 9 to 10, a meeting from 22:00 the evening before until 8,
// and one from 20 until 2:00 the next morning. Together they cover an entry inside the day and one
// crossing each of its ends.
class DayView : public ::testing::Test
{
protected:
    DayView()
    {
        // The clock is fixed before anything is created, so that the plan is built and the day
        // filled at the same known time.
        setClock(utc(2024, 3, 5, 11));
        auto* resource = new Resource();
        resource->setName("Anna Müller");
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor. The same holds for add(), which returns a value.
        EXPECT_EQ(plan.addObject(resource, &plan, "R", "", -1, ""), OVErrC_ok);
        anna = resource->getId();
        data.setUser(anna);
        calendars.setCurrentDate(utc(2024, 3, 5, 12));
        // Wide enough for the time column to show end times; the narrow layout is tested at 599.
        view.resize(800, 300);
        // A note of the morning, and meetings across the day's start and end.
        note = add('J', "R&D <draft>", OVDateSlot(at(9), at(10)));
        early = add('A', "Early", OVDateSlot(utc(2024, 3, 4, 22), at(8)));
        late = add('A', "Late", OVDateSlot(at(20), utc(2024, 3, 6, 2)));
    }
    ~DayView() override
    {
        // Both settings are static and outlive the fixture, so without these two calls the next
        // test in the process would inherit them.
        OVClock::clearFixed();
        DiaryDisplay::setIcons(DiaryDisplay::IconNames());
    }

    OVDate at(int hour, int minute = 0) const { return utc(2024, 3, 5, hour, minute); }

    DiaryEntry* add(char type, const std::string& title, const OVDateSlot& slot)
    {
        // Stays null if createEntry fails, and the lines after the check use it regardless, so a
        // failure there ends the run.
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(plan.createEntry(nullptr, std::string(), -1, &entry), OVErrC_ok);
        entry->setEntryType(type);
        entry->getProps()->setTitle(title);
        entry->getProps()->setResource(anna);
        entry->getProps()->calcResource(-1);
        entry->getSpent()->setDate(slot);
        return entry;
    }

    int fill() { return view.fillDay(plan, calendars, data, anna); }

    // Row texts: the time column, then what the details column shows.
    std::vector<std::pair<std::string, std::string>> rows() const
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (int i = 0; i < view.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = view.topLevelItem(i);
            out.emplace_back(row->text(0).toStdString(), shownText(row));
        }
        return out;
    }

    // Finds the first row carrying the id, or null when no row does. The current-time marker is
    // found the same way, under -110. Call it again after a fill, as a refill may replace the
    // items.
    QTreeWidgetItem* rowOf(int id) const
    {
        for (int i = 0; i < view.topLevelItemCount(); ++i) {
            if (DayViewQt::itemId(view.topLevelItem(i)) == id)
                return view.topLevelItem(i);
        }
        return nullptr;
    }

    // Update count of the calendar the view keeps. Tests compare it before and after a fill, so
    // only its growth matters, not its value.
    int refills() const { return view.dayCalendar().getUpdateCount(); }

    // Members are destroyed in reverse order, so the view goes before the calendars, the data and
    // the plan it was filled from.
    LoadedPlan plan;
    DiaryQtData data { true, nullptr };
    OVCalendarMgrQt calendars;
    DayViewQt view;
    int anna = -1;
    DiaryEntry* note = nullptr;
    DiaryEntry* early = nullptr;
    DiaryEntry* late = nullptr;
};

using Rows = std::vector<std::pair<std::string, std::string>>;

TEST_F(DayView, TimeTextsInTimeOrderWideAndNarrow)
{
    plan.getSettings().setDaySortOrder(2);
    ASSERT_EQ(fill(), OVErrC_ok);
    // "Early" began the day before, so dots stand for its start and only its end, 8:00, is shown.
    // "Late" ends the day after, so its start, 20:00, is followed by dots.
    EXPECT_EQ(rows(),
        (Rows { { "..." + timeOf(at(8), " - %t"), "Early" },
            { timeOf(at(9)) + timeOf(at(10), " - %t"), "R&D <draft>" },
            { timeOf(at(11)), "Current Time" }, { timeOf(at(20)) + "...", "Late" } }));

    // The kept items are laid out again for the narrower view.
    view.resize(599, 300);
    ASSERT_EQ(fill(), OVErrC_ok);
    // At 599 the end times are gone: the note shows 9:00 alone, "Late" loses its dots, and
    // "Early", with no start in this day, keeps nothing but dots.
    EXPECT_EQ(rows(),
        (Rows { { "...", "Early" }, { timeOf(at(9)), "R&D <draft>" },
            { timeOf(at(11)), "Current Time" }, { timeOf(at(20)), "Late" } }));
}

TEST_F(DayView, TitlesShowAsTypedThroughTheRichTextDelegate)
{
    note->getProps()->setTitle("R&D <draft> für Zoë");
    plan.getSettings().setDaySortOrder(2);
    ASSERT_EQ(fill(), OVErrC_ok);
    QTreeWidgetItem* row = rowOf(note->getId());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(shownText(row), "R&D <draft> für Zoë");
    // Drawn as rich text even without angle brackets, so an ampersand stays.
    late->getProps()->setTitle("Q&A");
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_TRUE(Qt::mightBeRichText(rowOf(late->getId())->text(1)));
    EXPECT_EQ(shownText(rowOf(late->getId())), "Q&A");
}

TEST_F(DayView, TypeOrderListsGroupingsUpTo127AndTimeOrderEverything)
{
    const OVDateSlot noon(at(12), at(13));
    // Order 0 lists by type and order 2 by time. With 0 both meetings come before the note, and
    // neither the marker nor grouping 200 is listed; with 2 the odd item at 12:00 falls between
    // the marker at 11:00 and "Late" at 20:00.
    for (int order : { 0, 2 }) {
        SCOPED_TRACE(order);
        plan.getSettings().setDaySortOrder(order);
        ASSERT_EQ(fill(), OVErrC_ok);
        // An item of a grouping beyond the listed range, kept until the plan changes.
        view.dayCalendar().addEntry(
            new OVCalendarEntry(-7, 0, 'O', 200, "", "Odd", "", noon, "", 3, 0, false));
        // The plan has not changed since the last fill, so this one reuses the kept calendar and
        // the item added by hand survives.
        ASSERT_EQ(fill(), OVErrC_ok);
        std::vector<std::string> titles;
        for (const auto& row : rows())
            titles.push_back(row.second);
        if (order == 0)
            EXPECT_EQ(titles, (std::vector<std::string> { "Early", "Late", "R&D <draft>" }));
        else
            EXPECT_EQ(titles,
                (std::vector<std::string> {
                    "Early", "R&D <draft>", "Current Time", "Odd", "Late" }));
        // A change of the plan drops the odd item again.
        note->getProps()->setDetails("order " + std::to_string(order));
    }
}

TEST_F(DayView, RowColoursIconsAndIds)
{
    plan.getSettings().setDaySortOrder(2);
    ASSERT_EQ(fill(), OVErrC_ok);
    // A journal note counts as finished and is dimmed; a meeting is white;
    // the current time is yellow.
    EXPECT_EQ(rowOf(note->getId())->background(1).color(), QColor(204, 204, 204));
    EXPECT_EQ(rowOf(early->getId())->background(0).color(), QColor(255, 255, 255));
    QTreeWidgetItem* now = rowOf(-110);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->background(0).color(), QColor(255, 255, 0));
    // 256 is Qt::UserRole. An unset value also reads as 0 through toInt().
    EXPECT_EQ(now->data(1, 256).toInt(), 0);
    EXPECT_FALSE(now->icon(0).isNull());
}

TEST_F(DayView, HeaderCarriesTheDateAndInTheProjectTheUser)
{
    // Taken from the calendar manager, so that the expected date is the start of the very day the
    // view is filled for.
    const std::string date = calendars.currentDay().getStart().format("%E");
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_EQ(view.headerItem()->text(1).toStdString(), date + ": Anna Müller");

    // The first argument is false here and true in the fixture's data; with false the header drops
    // the user's name although a user is set.
    DiaryQtData diary(false, nullptr);
    diary.setUser(anna);
    ASSERT_EQ(view.fillDay(plan, calendars, diary, anna), OVErrC_ok);
    EXPECT_EQ(view.headerItem()->text(1).toStdString(), date);

    // An empty day keeps its dated header.
    calendars.setCurrentDate(utc(2024, 3, 20, 12));
    ASSERT_EQ(view.fillDay(plan, calendars, diary, anna), OVErrC_ok);
    // None of the three entries reaches 20 March, and the clock still stands at 5 March, so the
    // marker is missing too.
    EXPECT_EQ(view.topLevelItemCount(), 0);
    EXPECT_EQ(
        view.headerItem()->text(1).toStdString(), calendars.currentDay().getStart().format("%E"));
    // Guards against a header left over from the day shown before.
    EXPECT_NE(view.headerItem()->text(1).toStdString(), date);
    // A static flag, which outlives this test; it is put back to true for the tests that follow.
    Diary::setProject(true);
}

TEST_F(DayView, RefillsOnlyAfterAChangeOfPlanDayOrRecalculation)
{
    plan.getSettings().setDaySortOrder(2);
    ASSERT_EQ(fill(), OVErrC_ok);
    int count = refills();

    // Between changes only the current-time marker moves.
    setClock(at(11, 30));
    ASSERT_EQ(fill(), OVErrC_ok);
    // The marker moves from 11:00 to 11:30 while the count stays the same, so its row is updated
    // without rebuilding the calendar.
    EXPECT_EQ(refills(), count);
    EXPECT_EQ(rowOf(-110)->text(0).toStdString(), timeOf(at(11, 30)));

    note->getProps()->setTitle("Changed");
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_GT(refills(), count);
    EXPECT_EQ(shownText(rowOf(note->getId())), "Changed");
    count = refills();

    calendars.nextDay();
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_GT(refills(), count);
    count = refills();
    // A second fill on the new day must not refill: changing the day costs one rebuild, not one at
    // each fill.
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_EQ(refills(), count);

    ASSERT_EQ(plan.initialise(false), OVErrC_ok);
    ASSERT_EQ(fill(), OVErrC_ok);
    // The baseline is taken after initialise() and a fill, so that a later rise can come only from
    // the recalculation.
    count = refills();
    const int recalculations = plan.getRecalcCount();
    plan.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    ASSERT_EQ(plan.recalculateStep(), OVErrC_ok);
    // Makes sure that a recalculation really ran; otherwise the last check would say nothing about
    // its effect on the view.
    ASSERT_GT(plan.getRecalcCount(), recalculations);
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_GT(refills(), count);
}

TEST_F(DayView, ASelectionInTheViewLetsTheNextRefreshPass)
{
    plan.getSettings().setDaySortOrder(2);
    ASSERT_EQ(fill(), OVErrC_ok);
    std::vector<OVIdList> selected;
    std::vector<OVIdList> triggered;
    QObject::connect(&view, &DayViewQt::id_selected,
        [&selected](const OVIdList& ids) { selected.push_back(ids); });
    QObject::connect(&view, &DayViewQt::id_triggered,
        [&triggered](const OVIdList& ids) { triggered.push_back(ids); });

    QTreeWidgetItem* row = rowOf(note->getId());
    // The handler is called directly and no mouse event selects the row, so the test has to select
    // it first.
    row->setSelected(true);
    view.item_clicked(row, 1);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_TRUE(selected[0].contains(note->getId(), 0));
    EXPECT_TRUE(view.isSkippingRefresh());
    view.item_triggered(row, 1);
    ASSERT_EQ(triggered.size(), 1u);
    EXPECT_EQ(triggered[0], selected[0]);

    // The refresh that answers the selection changes nothing, the next one refills.
    const Rows before = rows();
    add('J', "Added", OVDateSlot(at(14), at(15)));
    // Returns success but only uses up the skip flag: "Added" is in the plan and not yet in the
    // rows.
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_EQ(rows(), before);
    EXPECT_FALSE(view.isSkippingRefresh());
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_EQ(rows().size(), before.size() + 1);
    // The selection survives the refill, looked up by id because the earlier row pointer may no
    // longer be valid.
    EXPECT_TRUE(rowOf(note->getId())->isSelected());

    // The window's selection: the list shown changes nothing and clears the flag.
    view.item_clicked(rowOf(note->getId()), 1);
    ASSERT_TRUE(view.isSkippingRefresh());
    // A copy, so that selectIds() is not handed a reference to the member it may change.
    const OVIdList shown = view.m_selected;
    view.selectIds(shown);
    EXPECT_FALSE(view.isSkippingRefresh());
    EXPECT_TRUE(rowOf(note->getId())->isSelected());

    // Another list selects every row of its entries, silently.
    OVIdList meetings;
    meetings.add(early->getId(), -1);
    meetings.add(late->getId(), -1);
    // Selecting from code must not emit id_selected, so the number of recorded signals has to stay
    // the same.
    const size_t emitted = selected.size();
    view.selectIds(meetings);
    EXPECT_EQ(selected.size(), emitted);
    EXPECT_FALSE(rowOf(note->getId())->isSelected());
    EXPECT_TRUE(rowOf(early->getId())->isSelected());
    EXPECT_TRUE(rowOf(late->getId())->isSelected());
}

TEST_F(DayView, DumpWritesTheKeptCalendar)
{
    ASSERT_EQ(fill(), OVErrC_ok);
    std::ostringstream out;
    view.dump(out, 0);
    // rfind with position 0 matches only at the very start, so the dump has to begin with the
    // class name.
    EXPECT_EQ(out.str().rfind("DayViewQt", 0), 0u) << out.str();
    EXPECT_NE(out.str().find("OVCalendar"), std::string::npos);
    EXPECT_NE(out.str().find("Current Time"), std::string::npos);
}

} // namespace
