// The plan's read-only pages: entry details, calendar contents and the spent-time report.
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/pages/spentreport.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibMarkup/html/ovhtmlrenderer.h"
#include "LibMarkup/markup/ovmarkuppage.h"
#include "LibMarkup/markup/ovmarkupparagraph.h"
#include "LibMarkup/markup/ovmarkuptable.h"
#include "LibObject/object/ovidlist.h"
#include "tests/AppOmvariDiary/displaypagesfixture.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

using namespace DisplayPagesTest;

namespace {

// The stored expected page, or empty when it is missing.
std::string storedPage(const std::string& name)
{
    // Without the variable the path is relative to the directory the test is started in. A file
    // that cannot be opened leaves the text empty, so the comparison fails instead of passing
    // unnoticed. Binary mode keeps the line ends as stored.
    const char* root = std::getenv("OV_TEST_DATA");
    std::ifstream in(std::string(root ? root : "tests/data") + "/diarypages/" + name + ".html",
        std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Label and value of each row of the details table (the page's first table).
using Rows = std::vector<std::pair<std::string, std::string>>;

// The index counts tables only, from zero; other elements of the page are passed over. A page with
// too few tables gives null, which cells accepts.
const OVMarkupTable* tableAt(const OVMarkupPage& page, int index)
{
    for (int i = 0; i < page.size(); ++i)
        if (auto* table = dynamic_cast<const OVMarkupTable*>(page.getElement(i)))
            if (index-- == 0)
                return table;
    return nullptr;
}

// Reads two columns of each row as plain text. A null table gives no rows, so callers can pass on
// the result of a search unchecked and see a missing table as an empty list. Cells are addressed
// by column first, then row.
Rows cells(const OVMarkupTable* table, int first, int second)
{
    Rows rows;
    for (int row = 0; table && row < table->getRowCount(); ++row)
        rows.emplace_back(table->getCell(first, row).getParagraph().toText(),
            table->getCell(second, row).getParagraph().toText());
    return rows;
}

// Relies on the details table standing first on the page, with labels in column 0 and values in
// column 1.
Rows detailRows(const OVMarkupPage& page)
{
    return cells(tableAt(page, 0), 0, 1);
}

bool hasLabel(const Rows& rows, const std::string& label)
{
    for (const auto& row : rows)
        if (row.first == label)
            return true;
    return false;
}

// The table following the heading title: its heading count and the Date and
// Start texts of its rows.
const OVMarkupTable* timeTable(const OVMarkupPage& page, const std::string& title)
{
    // Stops one short of the end, as the element after the heading is read as well. If that
    // element is no table, the cast gives null, just as when the heading is not found.
    for (int i = 0; i + 1 < page.size(); ++i) {
        auto* heading = dynamic_cast<const OVMarkupParagraph*>(page.getElement(i));
        if (heading && heading->getHeaderLevel() == 3 && heading->toText() == title)
            return dynamic_cast<const OVMarkupTable*>(page.getElement(i + 1));
    }
    return nullptr;
}

// Adds nothing to the shared fixture and only gives the details tests a group name of their own.
class DetailsPage : public PagesFixture
{
};

// The page comes back by value, so an id that no entry has is told by the missing title and the
// size of zero.
TEST_F(DetailsPage, MissingEntryGivesAnEmptyPage)
{
    const OVMarkupPage page = display.getEntryDetails(9999, anna, true);
    EXPECT_EQ(page.getTitle(), "");
    EXPECT_EQ(page.size(), 0);
}

// The four kinds of entry, brief and detailed, against the stored pages.
TEST_F(DetailsPage, PagesMatchTheStoredOnes)
{
    // Brief and detailed pages are made from the same samples, so any difference between the two
    // comes from the flag alone.
    const PageSamples samples = buildSamples();
    const struct
    {
        const char* name;
        int id;
        bool detailed;
    } cases[] = {
        { "task-brief", samples.task, false },
        { "task-detailed", samples.task, true },
        { "appointment-brief", samples.appointment, false },
        { "appointment-detailed", samples.appointment, true },
        { "journal-brief", samples.journal, false },
        { "journal-detailed", samples.journal, true },
        { "person-brief", samples.person, false },
        { "person-detailed", samples.person, true },
    };
    for (const auto& c : cases) {
        const std::string html
            = OVHtmlRenderer::toHtml(display.getEntryDetails(c.id, anna, c.detailed));
        // If OV_WRITE_PAGES names a directory, each page is also written there under the name of
        // its case, which is how new expected pages can be gained. The directory must exist
        // already, and the comparison below still runs and can fail.
        if (std::getenv("OV_WRITE_PAGES"))
            std::ofstream(std::string(std::getenv("OV_WRITE_PAGES")) + "/" + c.name + ".html",
                std::ios::binary)
                << html;
        EXPECT_EQ(html, storedPage(c.name)) << c.name;
    }
}

// Rows appear only if the entry has something to show in them, and some only on the detailed page.
// The test reads the same task both ways, then changes a second task step by step and runs the
// passes after each change.
TEST_F(DetailsPage, TaskRowsFollowTheirConditions)
{
    const PageSamples samples = buildSamples();
    const Rows brief = detailRows(display.getEntryDetails(samples.task, anna, false));
    const Rows detailed = detailRows(display.getEntryDetails(samples.task, anna, true));
    // Start-after inherited from the parent: explained on the detailed page only.
    EXPECT_TRUE(hasLabel(brief, "Start After"));
    // The explanation stands in a row of its own with an empty label, so the whole pair is counted
    // instead of searching by label.
    EXPECT_EQ(std::count(brief.begin(), brief.end(), Rows::value_type("", "Inherited.")), 0);
    EXPECT_EQ(std::count(detailed.begin(), detailed.end(), Rows::value_type("", "Inherited.")), 1);
    // Private variables only when detailed; "_" shows as a blank.
    EXPECT_TRUE(hasLabel(brief, "Cost Centre"));
    EXPECT_FALSE(hasLabel(brief, "Hidden Note"));
    EXPECT_TRUE(hasLabel(detailed, "Hidden Note"));
    EXPECT_FALSE(hasLabel(detailed, "Cost_Centre"));
    EXPECT_FALSE(hasLabel(brief, "ID"));
    EXPECT_TRUE(hasLabel(detailed, "ID"));

    // Without a due date none of the three due rows shows.
    DiaryEntry* open = t.add("Open", nullptr, 'T');
    open->getProps()->setResource(anna);
    runPasses();
    const Rows noDue = detailRows(display.getEntryDetails(open->getId(), anna, true));
    for (const char* label : { "Due By", "Must Start By", "Ideal Start" })
        EXPECT_FALSE(hasLabel(noDue, label)) << label;
    EXPECT_TRUE(hasLabel(noDue, "Priority"));
    EXPECT_FALSE(hasLabel(noDue, "Time"));

    // An appointment below a task makes the task show its time too.
    DiaryEntry* meeting = t.add("Meeting", open, 'A');
    // The meeting is a child of the open task. Only the child gets a time, yet the parent's page
    // gains its Time row and keeps Priority.
    meeting->getSpent()->setDate(OVDateSlot(utc(2026, 6, 4, 9), utc(2026, 6, 4, 10)));
    runPasses();
    const Rows mixed = detailRows(display.getEntryDetails(open->getId(), anna, false));
    EXPECT_TRUE(hasLabel(mixed, "Time"));
    EXPECT_TRUE(hasLabel(mixed, "Priority"));
}

// A date variable, kept year first, shows in the date format in force with the year in full.
TEST_F(DetailsPage, ADateVariableShowsInTheDateFormatInForce)
{
    // The stored value is the same whatever the locale. With the month-first format it shows as
    // Tue 01/05/2027, four digits of year although the format itself has two.
    DiaryEntry* entry = t.add("Review", nullptr, 'T');
    const OVVarSpec when(
        "Review_Date", "", false, false, false, false, false, OVVarSpec::TypeDate, "");
    entry->addVariable(new OVVariable(when, "2027-01-05 09:00:00", true));
    OVLocale& locale = OVLocale::instance();
    // Format and clock belong to the one shared locale, so both are kept and put back at the end;
    // otherwise later tests would print their dates differently.
    const int formatBefore = locale.getDateFormatIndex();
    const bool clockBefore = locale.is24HourClock();
    locale.set24HourClock(true);
    locale.setDateFormat(4); // "mm/dd/yy"
    const Rows rows = detailRows(display.getEntryDetails(entry->getId(), anna, false));
    EXPECT_EQ(std::count(rows.begin(), rows.end(),
                  Rows::value_type("Review Date", "Tue 01/05/2027 09:00:00")),
        1);
    locale.setDateFormat(formatBefore);
    locale.set24HourClock(clockBefore);
}

// The person is named as the entry editor names it, never by a bare id.
TEST_F(DetailsPage, ProjectProductNamesThePerson)
{
    const PageSamples samples = buildSamples();
    // Checked before the ProjectScope below exists: the same task has no Person row now and shows
    // Anna once the scope is in force.
    EXPECT_FALSE(hasLabel(detailRows(display.getEntryDetails(samples.task, anna, true)), "Person"));
    const auto task = [this](const char* title, DiaryEntry* parent, int resource) {
        DiaryEntry* entry = t.add(title, parent, 'T');
        entry->getProps()->setResource(resource);
        return entry;
    };
    // No resource of the plan has the id 4321. The page then says <Unassigned>, the same as for a
    // task that is expressly unassigned.
    DiaryEntry* stranger = task("Stranger's", nullptr, 4321);
    DiaryEntry* nobody = task("Nobody's", nullptr, DiaryId::Unassigned);
    // Both the part and the whole inherit, but nothing stands above the whole, so the search
    // upwards ends without a person and shows "<Parent>: Unassigned".
    DiaryEntry* inheritsNothing
        = task("Part", task("Whole", nullptr, DiaryId::Parent), DiaryId::Parent);
    runPasses();
    // Until the next passes the part keeps the parent's value of before.
    DiaryEntry* project = task("Project", nullptr, DiaryId::Parent);
    DiaryEntry* inheritsAnna = task("Step", project, DiaryId::Parent);
    // The project gets Anna after the step was added, and the passes are deliberately not run
    // again. The step must still show Anna, so its page has to look at the parent's present value;
    // running the passes here would hide a page that does not.
    project->getProps()->setResource(anna);
    ProjectScope projectKind;
    const struct
    {
        int id;
        const char* person;
    } cases[] = {
        { samples.task, "Anna" },
        { stranger->getId(), "<Unassigned>" },
        { nobody->getId(), "<Unassigned>" },
        { inheritsNothing->getId(), "<Parent>: Unassigned" },
        { inheritsAnna->getId(), "<Parent>: Anna" },
    };
    for (const auto& c : cases) {
        const Rows rows = detailRows(display.getEntryDetails(c.id, anna, true));
        // The label and the value are compared as one pair and must occur exactly once, so a
        // second Person row with the same name would fail too.
        EXPECT_EQ(std::count(rows.begin(), rows.end(), Rows::value_type("Person", c.person)), 1)
            << c.person;
        EXPECT_FALSE(hasLabel(rows, "Time Type"));
    }
}

TEST_F(DetailsPage, JournalShowsTimeAndDurationsOnly)
{
    // The journal is read in its detailed form, where the most rows could appear, so the labels
    // that are absent here are left out because of the entry's kind.
    const PageSamples samples = buildSamples();
    const Rows rows = detailRows(display.getEntryDetails(samples.journal, anna, true));
    for (const char* label : { "Time", "Duration" })
        EXPECT_TRUE(hasLabel(rows, label)) << label;
    // The note's duration is its child's, so there is no total of its own.
    EXPECT_FALSE(hasLabel(rows, "Total Duration"));
    for (const char* label : { "Priority", "Time Spent", "Completion", "Person", "Time Type" })
        EXPECT_FALSE(hasLabel(rows, label)) << label;
}

// Ten planned slots (one of another resource) and three sessions.
TEST_F(DetailsPage, TimeTablesKeepTheirLimits)
{
    const PageSamples samples = buildSamples();
    const OVMarkupPage brief = display.getEntryDetails(samples.task, anna, false);
    const OVMarkupPage detailed = display.getEntryDetails(samples.task, anna, true);

    const OVMarkupTable* planned = timeTable(brief, "Planned Times");
    ASSERT_NE(planned, nullptr);
    EXPECT_EQ(planned->getColumnCount(), 5);
    EXPECT_EQ(planned->getHeading(4).getParagraph().toText(), "Resource");
    // The brief page shows the first three planned slots and then a row of dots, which makes four
    // rows. The detailed page lists all ten without dots.
    const Rows firstRows = cells(planned, 0, 4);
    ASSERT_EQ(firstRows.size(), 4u);
    EXPECT_EQ(firstRows[3], Rows::value_type("...", ""));
    EXPECT_EQ(cells(timeTable(detailed, "Planned Times"), 0, 1).size(), 10u);
    // The slot of the other resource names it; the own ones stay empty.
    const Rows all = cells(timeTable(detailed, "Planned Times"), 0, 4);
    // The resource column is filled in for each slot checked: the tenth belongs to Bert, and the
    // first one names Anna, the person the page was asked for.
    EXPECT_EQ(all[9].second, "Bert");
    EXPECT_EQ(all[0].second, "Anna");

    const OVMarkupTable* spent = timeTable(brief, "Spent Time");
    ASSERT_NE(spent, nullptr);
    EXPECT_EQ(spent->getColumnCount(), 4);
    // Sessions are cut at the other end: the dots come first and the two latest of the three
    // sessions follow, whereas planned times keep the earliest.
    const Rows sessions = cells(spent, 0, 1);
    ASSERT_EQ(sessions.size(), 3u);
    EXPECT_EQ(sessions[0].first, "...");
    EXPECT_EQ(sessions[1].second, utc(2026, 6, 2, 9).format("%T"));
    EXPECT_EQ(sessions[2].second, utc(2026, 6, 3, 8).format("%T"));
    EXPECT_EQ(timeTable(brief, "Predicted Times"), nullptr);
}

// The completion a page shows: the details row's figure ("none" without the row) or the tree's
// column, in one form.
std::string shownCompletion(const Rows& rows)
{
    // Only the part before the first blank is kept, so that the figure can be compared with the
    // tree's. No Completion row at all gives "none".
    for (const auto& row : rows)
        if (row.first == "Completion")
            return row.second.substr(0, row.second.find(' '));
    return "none";
}

std::string treeCompletion(const DiaryEntry& entry)
{
    // The tree prints 0.0% where the details page leaves the row out, so both are brought to
    // "none" before they are compared. Any other figure loses its percent sign.
    const std::string text = DiaryDisplay::getColumnText(3, entry);
    return text == "0.0%" ? "none" : text.substr(0, text.find('%'));
}

// A weekly task and a weekly appointment that have not begun, under one folder: no work is
// done, and the details page, the tree and the folder's totals say the same.
TEST_F(DetailsPage, UntouchedRepeatsShowTheWorkActuallyDone)
{
    DiaryEntry* folder = t.add("Routine");
    DiaryEntry* report = t.add("Weekly report", folder);
    report->getTime()->setStartAfter(utc(2026, 6, 8, 9));
    // Start and due are eight hours apart and both move on by a week with each repeat, so every
    // occurrence keeps the same window for its two hours of work.
    report->getTime()->setDue(utc(2026, 6, 8, 17));
    report->getTime()->setDuration(hours(2));
    DiaryEntry* meeting = t.add("Team meeting", folder, 'A');
    meeting->getSpent()->initDate(OVDateSlot(utc(2026, 6, 4, 10), utc(2026, 6, 4, 11)));
    for (DiaryEntry* entry : { report, meeting }) {
        entry->getProps()->setResource(anna);
        EntryRepeat& repeat = *entry->getRepeat();
        repeat.setRepeating(true);
        repeat.setStartRepeat("+1 Week");
        repeat.setDueRepeat("+1 Week");
    }
    ASSERT_EQ(t.plan.recalculate(), OVErrC_ok);
    // If only one occurrence were counted, the total would equal the single duration and the
    // percentages below could not tell the two apart, so the test stops here.
    ASSERT_GT(report->getTime()->getTotalDuration(), report->getTime()->getDuration())
        << "the occurrences are counted";

    // Compares each entry's details page with the tree first and then with the expected figure.
    // The meeting is expected to show "none" at every step, as no step records any work on it.
    const auto check
        = [&](const char* step, const std::string& reportFigure, const std::string& folderFigure) {
              SCOPED_TRACE(step);
              for (const DiaryEntry* entry : { report, meeting, folder }) {
                  SCOPED_TRACE(entry->getProps()->getTitle());
                  const std::string details = shownCompletion(
                      detailRows(display.getEntryDetails(entry->getId(), anna, true)));
                  EXPECT_EQ(details, treeCompletion(*entry));
                  const std::string expected = entry == report ? reportFigure
                      : entry == folder                        ? folderFigure
                                                               : "none";
                  EXPECT_EQ(details, expected);
              }
          };
    check("untouched", "none", "none");

    // Half of this week's report done: that half of all its occurrences, and no more.
    report->getTime()->setCompletion(50);
    ASSERT_EQ(t.plan.recalculate(), OVErrC_ok);
    const EntryTime& time = *report->getTime();
    // Half of the two-hour report is one hour, measured against the total of all its occurrences.
    // If that total were 20 hours, the page would show 5.0, not 50.0.
    const double done
        = 100.0 * hours(1).getTotalSeconds() / time.getTotalDuration().getTotalSeconds();
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.1f", done);
    const EntryTime& all = *folder->getTime();
    // The folder has the same single hour done, but it is divided by the folder's own total, so
    // its figure is worked out separately.
    const double folderDone
        = 100.0 * hours(1).getTotalSeconds() / all.getTotalDuration().getTotalSeconds();
    char folderFigure[32];
    std::snprintf(folderFigure, sizeof folderFigure, "%.1f", folderDone);
    check("half of one occurrence", figure, folderFigure);
}

// The display made first stays the instance. A second one neither takes its place while it lives
// nor clears it when it goes.
TEST_F(DetailsPage, DisplayIsTheInstanceUntilDestroyed)
{
    EXPECT_EQ(DiaryDisplay::instance(), &display);
    {
        DiaryDisplay second(&t.plan);
        EXPECT_EQ(DiaryDisplay::instance(), &display);
    }
    EXPECT_EQ(DiaryDisplay::instance(), &display);
}

// Does without the fixture, whose own display would already be the instance and stay so. Here the
// only display goes out of scope, and the instance must be null afterwards.
TEST(DiaryDisplayInstance, ClearedWithItsDisplay)
{
    TestPlan t;
    {
        DiaryDisplay display(&t.plan);
        EXPECT_EQ(DiaryDisplay::instance(), &display);
    }
    EXPECT_EQ(DiaryDisplay::instance(), nullptr);
}

// ---------------------------------------------------------------------------
// Spent-time report

class SpentReportTest : public PagesFixture
{
protected:
    // Adds a session for Anna straight to the entry, beginning at the given time and lasting the
    // given hours. It runs no passes, so a test has to call runPasses before it reads totals.
    void spend(DiaryEntry* entry, const OVDate& start, double hoursSpent)
    {
        entry->getSpent()->editSession().addSlot(
            OVDateSlot(start, start + hours(hoursSpent)), anna);
    }
};

TEST_F(SpentReportTest, RowsOfEntriesWithTimeInThePeriod)
{
    DiaryEntry* project = t.add("Project", nullptr, 'T');
    DiaryEntry* design = t.add("Design", project, 'T');
    DiaryEntry* elsewhere = t.add("Elsewhere", nullptr, 'T');
    DiaryEntry* hidden = t.add("Hidden child", elsewhere, 'T');
    spend(project, utc(2026, 6, 1, 9), 1.5);
    // The 25 hours run from 13:00 on 1 June to 14:00 on 2 June, still inside the period, and they
    // count for the parent as well: 1.5 + 25 gives the project 26:30:00.
    spend(design, utc(2026, 6, 1, 13), 25);
    // This session lies in May, so neither the hidden child nor its parent may get a row in the
    // report for June.
    spend(hidden, utc(2026, 5, 1, 9), 2);
    design->getTime()->setDuration(hours(30));
    runPasses();

    SpentReport report(&t.plan, "Time Spent", "icon");
    const OVDateSlot june(utc(2026, 6, 1), utc(2026, 7, 1));
    // The caller owns the element that createReport returns, so the unique_ptr releases it when
    // the test ends.
    std::unique_ptr<OVMarkupElement> element(report.createReport(june, true));
    auto* table = dynamic_cast<OVMarkupTable*>(element.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getHeading(0).getParagraph().toText(), "Entry");
    EXPECT_EQ(table->getHeading(3).getParagraph().toText(), "Remaining");
    ASSERT_EQ(table->getRowCount(), 2);
    const Rows spentRows = cells(table, 0, 1);
    // Hours are not turned into days at 24. The name is led by a blank for a top entry and by a
    // dash and a blank for its child.
    EXPECT_EQ(spentRows[0], Rows::value_type(" Project", "26:30:00"));
    EXPECT_EQ(spentRows[1], Rows::value_type("- Design", "25:00:00"));
    // The column comes first here too, so this cell and the one in the Remaining column are both
    // in the row of Design.
    EXPECT_EQ(table->getCell(2, 1).getParagraph().toText(), "25:00:00");
    EXPECT_EQ(table->getCell(3, 1).getParagraph().toText(),
        design->getTime()->getRemaining().toText(true));

    // Not wanted, or nothing spent in the period: no table at all.
    EXPECT_EQ(report.createReport(june, false), nullptr);
    EXPECT_EQ(report.createReport(OVDateSlot(utc(2026, 8, 1), utc(2026, 9, 1)), true), nullptr);
    // Only the parent's own 90 minutes lie in this morning.
    std::unique_ptr<OVMarkupElement> morning(
        report.createReport(OVDateSlot(utc(2026, 6, 1, 8), utc(2026, 6, 1, 12)), true));
    // The design session starts at 13:00, after this period has ended. Its row is gone and the
    // project falls from 26:30:00 to 01:30:00, so only the part inside the period is summed.
    ASSERT_NE(morning, nullptr);
    EXPECT_EQ(cells(dynamic_cast<OVMarkupTable*>(morning.get()), 0, 1),
        (Rows { { " Project", "01:30:00" } }));
}

// ---------------------------------------------------------------------------
// Calendar contents

class CalendarContents : public PagesFixture
{
};

// Fills a calendar from a task with planned slots, a journal note and a deleted entry, then checks
// what each item carries and what a second fill does to items and reports.
TEST_F(CalendarContents, EntryAndPlannedItems)
{
    DiaryEntry* task = t.add("Write", nullptr, 'T');
    task->getProps()->setResource(anna);
    task->getTime()->setDuration(hours(6));
    // Three slots of two hours, one a day from 4 to 6 June, cover the six hours of the task. Each
    // must become an item of its own.
    for (int day = 4; day <= 6; ++day)
        task->getPlan()->editPlanned().addSlot(
            OVDateSlot(utc(2026, 6, day, 9), utc(2026, 6, day, 11)), anna);
    DiaryEntry* note = t.add("Note", nullptr, 'J');
    note->getSpent()->setDate(OVDateSlot(utc(2026, 6, 2, 9), utc(2026, 6, 2, 10)));
    DiaryEntry* gone = t.add("Gone", nullptr, 'J');
    gone->getSpent()->setDate(OVDateSlot(utc(2026, 6, 2, 11), utc(2026, 6, 2, 12)));
    runPasses();
    // The state changes only after the passes, so the entry still has its time; the fill has to
    // leave it out because of the state.
    gone->setState('D');

    OVIdList selected;
    // The sequence -1 stands for the whole entry: the planned items have sequences of their own
    // and are all highlighted, while the note, which was not added, is not.
    selected.add(task->getId(), -1);
    OVCalendar calendar;
    ASSERT_EQ(display.fillCalendars(calendar, selected, anna), OVErrC_ok);

    std::vector<const OVCalendarEntry*> planned;
    int noteItems = 0;
    for (int i = 0; i < calendar.getEntryCount(); ++i) {
        const OVCalendarEntry* item = calendar.getEntry(i);
        EXPECT_NE(item->getSummary(), "Gone");
        if (item->getId() == note->getId()) {
            ++noteItems;
            EXPECT_EQ(item->getSequence(), -1);
            EXPECT_EQ(item->getDataType(), 'J');
            EXPECT_EQ(item->getGrouping(), 15);
            EXPECT_FALSE(item->isHighlighted());
        }
        if (item->getDataType() == 'p')
            planned.push_back(item);
    }
    EXPECT_EQ(noteItems, 1);
    ASSERT_EQ(planned.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(planned[i]->getId(), task->getId());
        EXPECT_EQ(planned[i]->getSequence(), DiaryEntry::makeItemId(i, 'p'));
        // Spells out how makeItemId joins the position and the kind: 'p' is 112, so the three
        // slots get 11200000, 11200001 and 11200002. The entry's own item has -1 instead.
        EXPECT_EQ(planned[i]->getSequence(), i + 'p' * 100000);
        EXPECT_EQ(planned[i]->getViewType(), 3);
        EXPECT_EQ(planned[i]->getSummary(), "Write");
        // The open task's own rank, not the rank of the kind 'p'.
        EXPECT_EQ(planned[i]->getGrouping(), DiaryDisplay::getSortOrder(*task, 0));
        EXPECT_NE(planned[i]->getGrouping(), 7);
        EXPECT_TRUE(planned[i]->isHighlighted());
    }

    ASSERT_EQ(calendar.getReporterCount(), 1);
    EXPECT_EQ(calendar.getReporter(0)->getTitle(), "Time Spent");
    EXPECT_EQ(calendar.getReporter(0)->getImage(), DiaryDisplay::getTypeIcon('P'));
    EXPECT_NE(dynamic_cast<SpentReport*>(calendar.getReporter(0)), nullptr);

    // A second fill without emptying doubles the items and keeps one report.
    const int count = calendar.getEntryCount();
    // The calendar is not emptied by a fill, so each item is there twice, but the report is not
    // added again.
    ASSERT_EQ(display.fillCalendars(calendar, selected, anna), OVErrC_ok);
    EXPECT_EQ(calendar.getEntryCount(), 2 * count);
    EXPECT_EQ(calendar.getReporterCount(), 1);
    // The second fill begins again with early June, so items merely put at the end would break the
    // order by start; equal starts of the doubled items are allowed.
    for (int i = 1; i < calendar.getEntryCount(); ++i)
        EXPECT_LE(calendar.getEntry(i - 1)->getTime().getStart(),
            calendar.getEntry(i)->getTime().getStart());
}

} // namespace
