// Tests of the project report: both forms against stored pages, colours, rows and links.
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/views/projectviewqt.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibGui/base/ovcolour.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"
#include "LibMarkup/html/ovhtmlrenderer.h"
#include "LibMarkup/markup/ovmarkuppage.h"
#include "LibObject/object/ovidlist.h"
#include "tests/AppOmvariDiary/schedulefixture.h"

#include <QScrollBar>
#include <QSignalSpy>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace ScheduleTest;

// The stored expected page, or empty when it is missing.
std::string storedPage(const std::string& name)
{
    // The directory comes from OV_TEST_DATA when it is set. Otherwise the path is relative, so the
    // tests must then run from the directory that holds tests/data.
    const char* root = std::getenv("OV_TEST_DATA");
    std::ifstream in(std::string(root ? root : "tests/data") + "/projectpages/" + name + ".html",
        std::ios::binary);
    // A file that did not open puts nothing into the stream, so a missing page comes back as an
    // empty string and shows up as a mismatch in the comparison.
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Two projects and three people, recalculated on Sunday 1 March 2026, 08:00.
class ProjectReport : public ScheduleFixture
{
protected:
    void SetUp() override
    {
        // The project kind schedules every person, not only the first.
        Diary::setProject(true);
        ScheduleFixture::SetUp();
        // Monday morning: the people have work left for today.
        OVClock::setFixed(march(2, 8).toTimeT() * 1000000);
        // Added out of name order; the report sorts them.
        carl = addResource("Carl");
        bert = addResource("Bert");
        anna = addResource("Anna");
        ASSERT_NE(anna, nullptr);

        // The angle brackets would read as a tag in the page if the name were written into the
        // HTML unescaped.
        website = addTask("Website <relaunch>", 0, nullptr);
        website->getProps()->setReport(true);
        website->getTime()->setDue(march(4, 17));
        // The tasks below add up to 16 + 8 + 2 + 4 + 0 + 3 = 33 hours, so the baseline of 20
        // differs from the work now planned.
        website->getBaseline()->setDuration(hours(20));
        addTask("Design", 16, bert, website);
        addTask("Texts", 8, anna, website);
        addTask("Copy edit", 2, anna, website);
        DiaryEntry* launched = addTask("Old launch", 4, carl, website);
        launched->getTime()->setCompletion(100);
        // Two edge cases for the report: a task with a person but no work, and one with work but
        // no person.
        addTask("Hosting", 0, carl, website);
        addTask("Nobody's", 3, nullptr, website);

        // A reported project that carries its own work and has no tasks under it; its name also
        // takes letters outside ASCII through the page.
        audit = addTask("Überprüfung", 6, anna);
        audit->getProps()->setReport(true);
        addTask("Not reported", 5, bert);

        // Availability first, then the dates and the allocation.
        ASSERT_EQ(m_plan->recalculateStep(), OVErrC_ok);
        ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
        view.setDiary(m_plan.get(), &calendar);
    }
    void TearDown() override
    {
        // Icons and project kind are static settings that outlive the fixture, so they are put
        // back for the tests that follow.
        DiaryDisplay::setIcons(DiaryDisplay::IconNames());
        Diary::setProject(true);
        ScheduleFixture::TearDown();
    }

    std::string html(bool isProject)
    {
        // The view is not handed this object: the form reaches it through shared state, so the
        // object has to exist before the report is built.
        DiaryQtData data(isProject, nullptr);
        OVMarkupPage page(false);
        bool built = false;
        // EXPECT and not ASSERT, as a failing ASSERT returns without a value and cannot stand in a
        // function that returns a string.
        EXPECT_EQ(view.buildReport(page, built), OVErrC_ok);
        EXPECT_TRUE(built);
        return OVHtmlRenderer::toHtml(page);
    }

    Resource* anna = nullptr;
    Resource* bert = nullptr;
    Resource* carl = nullptr;
    DiaryEntry* website = nullptr;
    DiaryEntry* audit = nullptr;
    // Members are destroyed in reverse order, so the view goes before the calendar whose address
    // SetUp gave it.
    OVCalendar calendar;
    std::unique_ptr<DiaryDisplay> display;
    ProjectViewQt view;
};

// The whole HTML is compared as text, so a deliberate change to the markup of either form needs
// its stored page, project.html or diary.html, renewed as well.
TEST_F(ProjectReport, BothFormsMatchTheStoredPages)
{
    display = std::make_unique<DiaryDisplay>(m_plan.get());
    // The calendar as the window's views hold it.
    ASSERT_EQ(display->fillCalendars(calendar, OVIdList(), -1), OVErrC_ok);
    for (bool isProject : { true, false }) {
        const std::string name = isProject ? "project" : "diary";
        SCOPED_TRACE(name);
        EXPECT_EQ(html(isProject), storedPage(name));
    }
}

TEST_F(ProjectReport, WithoutProjectsTheDiaryFormSaysSoAndTheProjectFormListsPeople)
{
    display = std::make_unique<DiaryDisplay>(m_plan.get());
    // These two are the only entries SetUp marks for the report, so clearing both leaves no
    // project to show.
    website->getProps()->setReport(false);
    audit->getProps()->setReport(false);
    const auto text = [&](bool isProject) {
        DiaryQtData data(isProject, nullptr);
        EXPECT_EQ(view.refreshReport(), OVErrC_ok);
        return view.projectBrowser()->toPlainText().trimmed().toStdString();
    };
    EXPECT_EQ(text(false), "No projects to report on...");
    const std::string people = text(true);
    EXPECT_EQ(people.find("Projects"), std::string::npos);
    EXPECT_EQ(people.find("No projects"), std::string::npos);
    EXPECT_LT(people.find("People"), people.find("Anna"));
    EXPECT_LT(people.find("Anna"), people.find("Bert"));
    EXPECT_LT(people.find("Bert"), people.find("Carl"));
}

TEST_F(ProjectReport, RefreshKeepsTheReadersPlace)
{
    display = std::make_unique<DiaryDisplay>(m_plan.get());
    DiaryQtData data(true, nullptr);
    // Small enough that the report overflows the window; without a scroll range the position would
    // be 0 before and after, and the comparison would prove nothing.
    view.resize(300, 120);
    view.show();
    ASSERT_EQ(view.refreshReport(), OVErrC_ok);
    QScrollBar* scroll = view.projectBrowser()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    // Halfway down, so a refresh that jumped to the top or to the end would be noticed.
    scroll->setValue(scroll->maximum() / 2);
    const int kept = scroll->value();
    ASSERT_EQ(view.refreshReport(), OVErrC_ok);
    EXPECT_EQ(scroll->value(), kept);
}

// Work planned by hand leaves the scheduler nothing to predict: the task's dates are its
// bookings', in the tree and in the project's line of its person, whom an undated task met
// first does not leave without a date.
TEST_F(ProjectReport, HandPlannedWorkDatesItsTaskAndItsPerson)
{
    DiaryEntry* fair = addTask("Fair", 0, nullptr);
    fair->getProps()->setReport(true);
    DiaryEntry* undated = addTask("Undated", 0, carl, fair);
    DiaryEntry* stand = addTask("Stand", 5, carl, fair);
    OVDateSet& planned = stand->getPlan()->editPlanned();
    // The bookings take 3 hours on the 3rd and 2 on the 4th, exactly the 5 hours of the task,
    // which leaves no work to predict.
    planned.addSlot(OVDateSlot(march(3, 9), march(3, 12)), carl->getId());
    planned.addSlot(OVDateSlot(march(4, 9), march(4, 11)), carl->getId());
    ASSERT_EQ(m_plan->recalculate(), OVErrC_ok);
    ASSERT_EQ(predicted(stand).size(), 0) << "the bookings cover the work";
    ASSERT_FALSE(undated->getSpent()->getCalcDate().getEnd().isValid());

    // The calculated date runs from the start of the first booking to the end of the last, with
    // the free time between them included.
    EXPECT_EQ(stand->getSpent()->getCalcDate(), OVDateSlot(march(3, 9), march(4, 11)));
    EXPECT_EQ(DiaryDisplay::getColumnText(1, *stand), march(3, 9).format("%E"));
    EXPECT_EQ(DiaryDisplay::getColumnText(2, *stand), march(4, 11).format("%E"));
    EXPECT_EQ(DiaryDisplay::getColumnText(2, *fair), march(4, 11).format("%E"));

    std::vector<ProjectResourceTotal> totals;
    ASSERT_EQ(ProjectViewQt::collectResourceTotals(*m_plan, *fair, totals), OVErrC_ok);
    // Carl has two tasks in the project but gets one line, dated by the later end found, that of
    // the bookings.
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].name, "Carl");
    EXPECT_EQ(totals[0].predicted, march(4, 11));
}

TEST(ProjectReportParts, StatusColoursAndLinks)
{
    // Both limits belong to the better colour: 50 is still white and 49.9 is not, 30 is still
    // yellow and 29.9 is not.
    const std::vector<std::pair<double, std::string>> colours
        = { { 100, "#FFFFFF" }, { 50, "#FFFFFF" }, { 49.9, "#FFFFB2" }, { 30, "#FFFFB2" },
              { 29.9, "#FFB200" }, { 0, "#FFB200" } };
    for (const auto& c : colours)
        EXPECT_EQ(ProjectViewQt::statusColour(c.first), c.second) << c.first;

    ProjectViewQt view;
    std::vector<int> selected;
    QObject::connect(&view, &ProjectViewQt::selectId, [&](int id) { selected.push_back(id); });
    // An expected -2 means that no signal may come. Digits are read up to the first other
    // character, so "Id=7 days" gives 7, while "Id=x" selects nothing instead of passing for the
    // valid id 0.
    const std::vector<std::pair<const char*, int>> links
        = { { "Id=42", 42 }, { "Foo=1", -2 }, { "Id42", -2 }, { "=5", -2 }, { "Id=", -2 },
              { "Id=x", -2 }, { "Id=7 days", 7 }, { "Id=0", 0 } };
    for (const auto& link : links) {
        SCOPED_TRACE(link.first);
        selected.clear();
        view.urlClicked(QUrl(QString::fromLatin1(link.first)));
        if (link.second == -2)
            EXPECT_TRUE(selected.empty());
        else
            EXPECT_EQ(selected, std::vector<int> { link.second });
    }
    // Without a plan a refresh draws nothing.
    view.projectBrowser()->setPlainText("before");
    EXPECT_EQ(view.refreshReport(), OVErrC_ok);
    EXPECT_EQ(view.projectBrowser()->toPlainText().toStdString(), "before");
}

} // namespace
