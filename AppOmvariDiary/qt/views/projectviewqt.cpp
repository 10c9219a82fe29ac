// The project report: its page built from the plan, and the entry links.
#include "AppOmvariDiary/qt/views/projectviewqt.h"

#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/display/entryset.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/date/ovdateslot.h"
#include "LibGui/base/ovcolour.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"
#include "LibMarkup/markup/ovmarkuppage.h"
#include "LibMarkup/markup/ovmarkupparagraph.h"
#include "LibMarkup/markup/ovmarkuptable.h"

#include <QFrame>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace Omvari {

namespace {

// Used for the due date and for the predicted ends of projects and people alike, so dates that are
// read against each other look the same.
const char* const dateFormat = "%C";
// Status colours by the person's control percentage.
constexpr double goodScore = 50.0;
// Both limits are inclusive: 50 counts as good and 30 as fair, while 29.9 falls below both.
constexpr double fairScore = 30.0;

// Builds the link text that urlClicked takes apart again, such as "Id=12" for entry 12. The two
// must change together, or clicks on titles select nothing.
std::string idLink(int id)
{
    return "Id=" + std::to_string(id);
}

// The cell's text links to the entry.
void linkCell(OVMarkupTableCell* cell, int id)
{
    // The anchor is set on the elements already in the cell, so the text has to be written first;
    // a cell without elements gets no link.
    OVMarkupParagraph& paragraph = cell->getParagraph();
    for (int i = 0; i < paragraph.size(); ++i)
        paragraph.getElement(i)->setAnchor(idLink(id));
}

// The end may be invalid, so callers test isValid before they format or compare it.
OVDate predictedEnd(const DiaryEntry& entry)
{
    return entry.getSpent()->getCalcDate().getEnd();
}

} // namespace

// Tests the limits from the top down, so the first one reached decides: 72 takes the first colour,
// 30 the second, and 0 the last.
std::string ProjectViewQt::statusColour(double score)
{
    if (score >= goodScore)
        return OVColour(100, 100, 100).toHtml();
    if (score >= fairScore)
        return OVColour(100, 100, 70).toHtml();
    return OVColour(100, 70, 0).toHtml();
}

namespace {

// Writes the rows of the report's tables; each line at the label column
// moves to the next row.
class ReportTable
{
public:
    // The value always goes into the column to the right of labelColumn, and the columns to the
    // left stay free for titles and names.
    explicit ReportTable(int labelColumn)
        : m_label(labelColumn)
    {
    }

    // ReportTable never deletes the table; addProjects passes it to the page as its last step.
    OVMarkupTable* table = new OVMarkupTable();
    // The row the next cell goes into. It is public because addProjects compares it and moves it
    // on by itself.
    int row = 0;

    // Leaves row where it is, so a title or name shares its row with the next call of line.
    OVMarkupTableCell* cell(const std::string& text, int column)
    {
        return table->setCell(text, column, row);
    }
    // With label column 2 and row 0, the label lands in column 2, the value in column 3, and row
    // becomes 1. The value cell is returned so that the caller can colour it.
    OVMarkupTableCell* line(const std::string& label, const std::string& value)
    {
        table->setCell(label, m_label, row);
        OVMarkupTableCell* valueCell = table->setCell(value, m_label + 1, row);
        ++row;
        return valueCell;
    }

private:
    int m_label;
};

} // namespace

// Holds what a refresh needs between calls. The plan and calendar are plain pointers that each
// refresh reads again, so they must stay alive as long as reports are built; the browser belongs
// to its Qt parent.
struct ProjectViewQt::Impl
{
    OVTextBrowserQt* projectBrowser = nullptr; // the rendered report
    Diary* m_diary = nullptr; // not owned; null until set
    OVCalendar* m_calendar = nullptr; // not owned; handed on to the people summaries

    void addProjects(OVMarkupPage& page, const OVPtrArray<DiaryEntry>& projects, bool isProject);
    int addPeople(OVMarkupPage& page);
};

ProjectViewQt::ProjectViewQt(QWidget* parent)
    : QWidget(parent)
    , impl(std::make_unique<Impl>())
{
    setObjectName("ProjectViewQt");
    resize(400, 300);
    setWindowTitle("Form");
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_2");
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName("mainFrame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    impl->projectBrowser = new OVTextBrowserQt(frame);
    impl->projectBrowser->setObjectName("projectBrowser");
    // The window answers the links; a followed link would show an empty page.
    impl->projectBrowser->setOpenLinks(false);
    layout->addWidget(impl->projectBrowser);
    connect(impl->projectBrowser, &QTextBrowser::anchorClicked, this, &ProjectViewQt::urlClicked);
}

// Defined here because deleting through the unique_ptr needs the complete Impl, which the header
// only declares.
ProjectViewQt::~ProjectViewQt() = default;

std::ostream& ProjectViewQt::dump(std::ostream& os, int indent) const
{
    OVDump d("ProjectViewQt", os, indent);
    return os;
}

int ProjectViewQt::setDiary(Diary* plan, OVCalendar* calendar)
{
    impl->m_diary = plan;
    impl->m_calendar = calendar;
    return OVErrC_ok;
}

OVTextBrowserQt* ProjectViewQt::projectBrowser() const
{
    return impl->projectBrowser;
}

// The page is built in a local object and reaches the browser only once it is finished, so without
// a plan or after an error the old report stays on screen.
int ProjectViewQt::refreshReport()
{
    OVMarkupPage page(false);
    bool built = false;
    OV_CHECK(buildReport(page, built));
    if (built)
        setMarkupKeepScroll(impl->projectBrowser, page);
    return OVErrC_ok;
}

// Success alone does not mean there is a page: without a plan the result is OVErrC_ok with built
// false. After an error the page may already hold the projects section, so use it only when built
// is true.
int ProjectViewQt::buildReport(OVMarkupPage& page, bool& built) const
{
    built = false;
    if (!impl->m_diary)
        return OVErrC_ok;
    // The caller owns the returned list; the unique_ptr frees it on the early returns of OV_CHECK
    // too.
    const std::unique_ptr<OVPtrArray<DiaryEntry>> projects(impl->m_diary->getReportEntries());
    const DiaryQtData* data = DiaryQtData::instance();
    const bool isProject = data ? data->isProject() : Diary::isProject();
    // The "No projects" line appears only outside the project kind. In the project kind an empty
    // list still gives a page, with the People section alone.
    if (projects && projects->count() > 0) {
        impl->addProjects(page, *projects, isProject);
        if (isProject)
            OV_CHECK(impl->addPeople(page));
    } else if (isProject) {
        OV_CHECK(impl->addPeople(page));
    } else {
        page.addElement(new OVMarkupParagraph("No projects to report on...", 2, 0));
    }
    built = true;
    return OVErrC_ok;
}

void ProjectViewQt::Impl::addProjects(
    OVMarkupPage& page, const OVPtrArray<DiaryEntry>& projects, bool isProject)
{
    page.addElement(new OVMarkupParagraph("Projects", 2, 0));
    // The project kind needs column 1 for "Overall" and the people's names, so its labels move to
    // column 2 and its values to column 3.
    ReportTable report(isProject ? 2 : 1);
    report.table->setHeading("Project", 0);
    for (int i = 0; i < projects.count(); ++i) {
        const DiaryEntry* project = projects[i];
        if (!project)
            continue;
        linkCell(report.cell(project->getProps()->getTitle(), 0), project->getId());
        if (isProject)
            report.cell("Overall", 1);
        // Kept for the whole project: it marks the project's predicted end and also those of
        // people who finish after the due date.
        const std::string entryColour = DiaryDisplay::getEntryColour(*project, false).toHtml();
        const OVDate due = project->getTime()->getDue();
        if (due.isValid())
            report.line("Due", due.format(dateFormat));
        const OVDate predicted = predictedEnd(*project);
        if (predicted.isValid())
            report.line("Predicted", predicted.format(dateFormat))
                ->setBackgroundColour(entryColour);
        // Written without a condition, so a project without dates still takes up a row and the
        // next title starts on a new one.
        report.line("Remaining", project->getTime()->getCalcRemaining().toText(false));
        if (!isProject)
            continue;
        const EntryBaseline* baseline = project->getBaseline();
        if (baseline && baseline->getCalcDuration() > 0)
            report.line("Baseline", baseline->getBudgetText())
                ->setBackgroundColour(DiaryDisplay::getBaselineColour(*project).toHtml());

        std::vector<ProjectResourceTotal> totals;
        // The list starts empty for each project, so a person who works on two projects gets
        // separate sums.
        collectResourceTotals(*m_diary, *project, totals);
        // Equal names keep the order in which their tasks were met. Totals without a known
        // resource have an empty name and come first.
        std::stable_sort(totals.begin(), totals.end(),
            [](const ProjectResourceTotal& a, const ProjectResourceTotal& b) {
                return a.name < b.name;
            });
        for (const ProjectResourceTotal& total : totals) {
            report.cell(total.name, 1);
            // Remembered to find out below whether either of the two optional lines was written.
            const int first = report.row;
            if (total.predicted.isValid()) {
                OVMarkupTableCell* cell
                    = report.line("Predicted", total.predicted.format(dateFormat));
                // Only a late end is coloured: with a due date of 10 May, 12 May is marked and 10
                // May is not.
                if (due.isValid() && total.predicted > due)
                    cell->setBackgroundColour(entryColour);
            }
            if (total.remaining > 0)
                report.line("Remaining", total.remaining.toText(false));
            // A person with nothing to show still gets a row of its own, so
            // that the next name does not land beside it.
            if (report.row == first)
                ++report.row;
        }
    }
    page.addElement(report.table);
}

int ProjectViewQt::Impl::addPeople(OVMarkupPage& page)
{
    page.addElement(new OVMarkupParagraph("People", 2, 0));
    std::vector<const Resource*> people;
    // Collects the pointers in a separate list, so sorting leaves the plan's order alone; null
    // resources are dropped here because the comparison dereferences both sides.
    for (int i = 0; i < m_diary->getResourceCount(); ++i) {
        if (const Resource* person = m_diary->getResourceAt(i))
            people.push_back(person);
    }
    std::stable_sort(people.begin(), people.end(),
        [](const Resource* a, const Resource* b) { return a->getName() < b->getName(); });

    const DiaryDisplay* display = DiaryDisplay::instance();
    // Stands in when no calendar was set, as getSummary takes a reference. It is declared outside
    // the loop because calendar may refer to it throughout.
    OVCalendar noCalendar;
    const OVCalendar& calendar = m_calendar ? *m_calendar : noCalendar;
    // Held by a unique_ptr because OV_CHECK in the loop can return early; release hands it over
    // only when all rows are written.
    std::unique_ptr<OVMarkupTable> table = std::make_unique<OVMarkupTable>();
    table->setHeading("Person", 0);
    int row = 0;
    for (const Resource* person : people) {
        // Declared inside the loop so that nothing carries over from the person before. Without a
        // DiaryDisplay the status stays empty and the score of 0 gets the lowest colour.
        EntrySet next;
        double score = 0.0;
        std::string status;
        if (display)
            OV_CHECK(display->getSummary(person->getId(), calendar, next, score, status, true));
        table->setCell(person->getName(), 0, row);
        table->setCell("Status", 1, row);
        table->setCell(status, 2, row)->setBackgroundColour(statusColour(score));
        ++row;
        if (next.getEntryCount() == 0)
            continue;
        // The row is not advanced here, so the first title lands beside the label. Only entries
        // found move it on: of three ids with the second missing, the titles take two adjacent
        // rows.
        table->setCell("Next Task", 1, row);
        for (int i = 0; i < next.getEntryCount(); ++i) {
            const DiaryEntry* entry = m_diary->getEntry(next.getEntry(i));
            if (!entry)
                continue;
            OVMarkupTableCell* cell = table->setCell(entry->getProps()->getTitle(), 2, row);
            linkCell(cell, entry->getId());
            cell->setBackgroundColour(DiaryDisplay::getEntryColour(*entry, false).toHtml());
            ++row;
        }
    }
    page.addElement(table.release());
    return OVErrC_ok;
}

// Walks down to the leaves and adds each to its resource's total, so leaves of 2 and 3 hours for
// one resource give one total of 5. A parent's own remaining work is not added, and a complete
// child is skipped with all below it. The entry passed in is not tested for completeness itself.
int ProjectViewQt::collectResourceTotals(
    const Diary& plan, const DiaryEntry& entry, std::vector<ProjectResourceTotal>& totals)
{
    if (entry.getChildCount() > 0) {
        for (int i = 0; i < entry.getChildCount(); ++i) {
            const DiaryEntry* child = entry.getChild(i);
            if (child && !child->isComplete())
                OV_CHECK(collectResourceTotals(plan, *child, totals));
        }
        return OVErrC_ok;
    }
    const int resourceId = entry.getProps()->getResource();
    const OVDate predicted = predictedEnd(entry);
    const OVDuration remaining = entry.getTime()->getCalcRemaining();
    // Matches by id and not by name, so two resources with the same name keep separate totals.
    for (ProjectResourceTotal& total : totals) {
        if (total.resourceId != resourceId)
            continue;
        // The latest valid end: a task without one, met first, hides none of the others'.
        if (predicted.isValid() && (!total.predicted.isValid() || predicted > total.predicted))
            total.predicted = predicted;
        total.remaining += remaining;
        return OVErrC_ok;
    }
    // Reached only for the first leaf of a resource; an id unknown to the plan still gets a total,
    // with an empty name.
    ProjectResourceTotal total;
    const Resource* resource = plan.getResource(resourceId);
    total.name = resource ? resource->getName() : std::string();
    total.resourceId = resourceId;
    total.predicted = predicted;
    total.remaining = remaining;
    totals.push_back(total);
    return OVErrC_ok;
}

void ProjectViewQt::urlClicked(const QUrl& link)
{
    const std::string text = link.toString().toStdString();
    // The part before the first '=' must be exactly "Id", so "Id2=4" and "=4" are ignored.
    const size_t equals = text.find('=');
    if (equals == std::string::npos || text.compare(0, equals, "Id") != 0)
        return;
    // Takes the text up to a line break, or to the end if there is none: "Id=42" gives "42".
    const std::string value = text.substr(equals + 1, text.find('\n', equals + 1) - equals - 1);
    // Only a number names an entry; id 0 for a text without one would select
    // an object nobody clicked.
    size_t digits = (!value.empty() && (value[0] == '-' || value[0] == '+')) ? 1 : 0;
    if (digits >= value.size() || value[digits] < '0' || value[digits] > '9')
        return;
    // atoi stops at the first character that is not a digit, so "12abc" selects 12; a sign is
    // kept, so "-3" selects -3.
    emit selectId(std::atoi(value.c_str()));
}

} // namespace Omvari
