// DiaryDisplay::getEntryDetails: the read-only details page of one entry.
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/pages/displayimpl.h"

#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/entry/repeatrun.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/database/ovdbchecker.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibGui/base/ovcolour.h"
#include "LibMarkup/markup/ovmarkupimage.h"
#include "LibMarkup/markup/ovmarkuppage.h"
#include "LibMarkup/markup/ovmarkupparagraph.h"
#include "LibMarkup/markup/ovmarkuptable.h"
#include "LibMarkup/markup/ovmarkuptextelement.h"

#include <string>
#include <vector>

namespace Omvari {

namespace {

// One line of the details table; an empty label continues the row above.
struct DetailRow
{
    std::string label;
    std::string value;
    std::string colour; // HTML colour of the value cell, empty for none
};

// The most characters of a title or a value that the page shows, and of the
// entry's notes.  What a text of the plan costs the page (it is laid out again
// at every display, each second while a session runs) stays in proportion to
// what a reader takes in, whatever its length.
constexpr std::size_t shownValueCharacters = 1000;
constexpr std::size_t shownNotesCharacters = 20000;

// text as the page shows it: whole, or its head and how long it is.
std::string shownPart(const std::string& text, std::size_t maxCharacters)
{
    // textHead reports through leftOut how many characters it cut. A text of 1500 characters with
    // a limit of 1000 leaves out 500, so the suffix gives 1000 + 500 = 1500, the full length. The
    // suffix comes on top of the limit, and a text that fits is returned unchanged.
    std::size_t leftOut = 0;
    std::string head = textHead(text, maxCharacters, leftOut);
    // The three escaped bytes are the UTF-8 form of the ellipsis character.
    if (leftOut)
        head += "\xe2\x80\xa6 (" + std::to_string(maxCharacters + leftOut) + " characters)";
    return head;
}

std::string dateText(const OVDate& date)
{
    return date.format("%C");
}

std::string durationText(const OVDuration& duration)
{
    return duration.toText(true);
}

// The format may carry words around the figure, as "Own priority: %.1f" does, so a caller can
// build a whole cell text in one call.
std::string number(double value, const char* format)
{
    return OVLocale::instance().formatNumber(value, format);
}

// "_" in a variable tag stands for a blank in its label.
std::string labelOfTag(std::string tag)
{
    // The tag was passed by value, so the change stays in this copy: "Sales_Region" becomes "Sales
    // Region" and the variable keeps its tag.
    for (char& c : tag)
        if (c == '_')
            c = ' ';
    return tag;
}

// An id without a resource in the plan gives an empty text, which leaves the cell blank.
std::string resourceName(const Diary& plan, int id)
{
    const Resource* resource = plan.getResource(id);
    return resource ? resource->getName() : std::string();
}

// Collects the rows in the order the page shows them.
class DetailRows
{
public:
    // The type flags and colours are worked out once here, since several of the add methods ask
    // for them. The flags are independent of each other, so an entry can get the rows of more than
    // one type.
    DetailRows(const Diary& plan, const DiaryEntry& entry, bool detailed)
        : m_plan(plan)
        , m_entry(entry)
        , m_detailed(detailed)
        , m_hasT(entry.containsEntryType('T'))
        , m_hasA(entry.containsEntryType('A'))
        , m_hasJ(entry.containsEntryType('J'))
        , m_entryColour(DiaryDisplay::getEntryColour(entry, false).toHtml())
        , m_baselineColour(DiaryDisplay::getBaselineColour(entry).toHtml())
    {
    }

    // The order of the calls is the order of the rows on the page. Each helper leaves out rows
    // that have nothing to show, so the number of rows varies from entry to entry.
    std::vector<DetailRow> collect()
    {
        if (m_detailed)
            add("ID", OVLocale::instance().formatInt(m_entry.getId(), "%d"));
        if (m_hasT)
            addPriority();
        if (m_hasJ || m_hasA)
            addSlotTime();
        if (m_hasT)
            addTaskDates();
        if (m_hasT || m_hasA)
            addRepeat();
        if (m_hasT || m_hasA || m_hasJ)
            addDurations();
        if (m_hasT || m_hasA) {
            addProgress();
            addDependencies();
            addResource();
        }
        addVariables();
        // A member is not moved by a plain return, hence the explicit move. It takes the rows out
        // of the object, so collect is meant to be called once, as getEntryDetails does on a
        // temporary.
        return std::move(m_rows);
    }

private:
    void add(const std::string& label, const std::string& value, const std::string& colour = {})
    {
        // The rows all pass through here, which is what holds every value to the length limit.
        // Labels are not cut.
        m_rows.push_back({ label, shownPart(value, shownValueCharacters), colour });
    }

    void addPriority()
    {
        const EntryPriority& priority = *m_entry.getPriority();
        const double calc = priority.getPriority();
        // The detailed page shows nine decimals so that close priorities can be told apart; the
        // short page rounds to one.
        add("Priority", number(calc, m_detailed ? "%.9f" : "%.1f"), m_entryColour);
        if (!m_detailed)
            return;
        // The comparison is exact but the text is rounded: an own priority of 500.04 against a
        // calculated 500 adds a row that reads 500.0. This row also asks for the entry's own type,
        // which is narrower than the m_hasT test that led here.
        if (m_entry.getEntryType() == 'T' && priority.getOwnPriority() != calc)
            add("", number(priority.getOwnPriority(), "Own priority: %.1f"));
        if (priority.getNonDueEntryPriority() != calc)
            add("",
                number(priority.getNonDueEntryPriority(), "Without adjusting for due date: %.9f"));
        const std::string notes = m_entry.getFieldNotes("Priority");
        if (!notes.empty())
            add("", "Priority came from: " + notes);
    }

    void addSlotTime()
    {
        const OVDateSlot slot = m_entry.getSpent()->getCalcDate();
        add("Time", dateText(slot.getStart()));
        // A slot that starts and ends at the same moment gets one row instead of the same date
        // twice.
        if (slot.getEnd() != slot.getStart())
            add("", dateText(slot.getEnd()));
    }

    // The entered value when it differs, and where the calculated one came from.
    void addOrigin(const OVDate& calc, const OVDate& own, const std::string& field,
        const std::string& notesLabel)
    {
        if (!m_detailed)
            return;
        // An infinite own date means that none was entered on this entry, so the calculated one
        // must come from elsewhere. With a finite own date the row shows what was entered before
        // the calculation changed it.
        if (calc != own)
            add("", own.isInfinite() ? "Inherited." : "Original: " + dateText(own));
        const std::string notes = m_entry.getFieldNotes(field);
        if (!notes.empty())
            add("", notesLabel + notes);
    }

    void addTaskDates()
    {
        const EntryTime& time = *m_entry.getTime();
        const EntryPlan& plan = *m_entry.getPlan();
        const OVDate startAfter = time.getStartAfter();
        // An infinite date stands for "no date" throughout this page, and its row is left out.
        if (!startAfter.isInfinite()) {
            add("Start After", dateText(startAfter));
            addOrigin(
                startAfter, time.getOwnStartAfter(), "Start_After", "Start After came from: ");
        }
        const OVDate due = time.getDue();
        if (!due.isInfinite()) {
            // The two start dates sit inside the due date's branch: without a due date they are
            // not shown, even on the detailed page.
            if (m_detailed && plan.getMustStart().isValid())
                add("Must Start By", dateText(plan.getMustStart()));
            if (m_detailed && plan.getPlannedStart().isValid())
                add("Ideal Start", dateText(plan.getPlannedStart()));
            add("Due By", dateText(due), m_entryColour);
            addOrigin(due, time.getOwnDue(), "Due_Date", "Due Date came from: ");
        }
        const OVDateSlot slot = m_entry.getSpent()->getCalcDate();
        const bool complete = m_entry.isComplete();
        if (!slot.getStart().isInfinite()) {
            // A completed entry counts as started even when no session was ever recorded for it.
            // An entry with sessions that is not complete reads "Started" with a "Predicted End".
            const bool started = complete || m_entry.getSpent()->getSession().size() > 0;
            add(started ? "Started" : "Predicted Start", dateText(slot.getStart()));
        }
        if (!slot.getEnd().isInfinite())
            add(complete ? "Finished" : "Predicted End", dateText(slot.getEnd()));
    }

    void addRepeat()
    {
        const EntryRepeat& repeat = *m_entry.getRepeat();
        if (!repeat.isRepeating())
            return;
        if (!repeat.getStartRepeat().empty())
            add("Repeat Start", repeat.getStartRepeat());
        if (!repeat.getDueRepeat().empty())
            add("Repeat Due", repeat.getDueRepeat());
        const OVDateSlot range = repeat.getRepeatRange();
        // Each end of the range is tested by itself, so a repeat that is open on one side shows
        // only the other.
        if (!range.getStart().isInfinite())
            add("Begin Repeat", dateText(range.getStart()));
        if (!range.getEnd().isInfinite())
            add("End Repeat", dateText(range.getEnd()));
        if (!repeat.getExcludeRepeat().empty())
            add("Exclude Repeat", RepeatRun::shownExclusions(repeat.getExcludeRepeat()));
    }

    // text, followed by " (" + extra + suffix + ")" when extra is above 0
    // and differs from the value.
    static std::string withRemaining(const OVDuration& value, const OVDuration& remaining)
    {
        std::string text = durationText(value);
        // For a duration of 8 hours, 3 remaining is added in brackets; 8 remaining would only
        // repeat the value and 0 has nothing to say, so both give the bare duration.
        if (remaining > 0 && remaining != value)
            text += " (" + durationText(remaining) + " remaining)";
        return text;
    }

    void addDurations()
    {
        const EntryTime& time = *m_entry.getTime();
        add("Duration", withRemaining(time.getDuration(), time.getRemaining()));
        // The total gets a row of its own only where it differs from the entry's own duration.
        if (time.getTotalDuration() != time.getDuration())
            add("Total Duration", withRemaining(time.getTotalDuration(), time.getTotalRemaining()));
        if (m_hasT && m_entry.getPlan()->getPlanned().size() > 0)
            add("Planned Time", durationText(m_entry.getPlan()->getPlanned().getTotalDuration()));
    }

    void addProgress()
    {
        const EntryTime& time = *m_entry.getTime();
        const OVDuration spent = m_entry.getSpent()->getTimeSpent();
        // The detailed page shows the row even for zero time spent.
        if (spent > 0 || m_detailed) {
            std::string text = durationText(spent);
            const OVDuration remaining = time.getTotalRemaining();
            // The prediction is the time spent plus the total remaining: 2 hours spent and 3
            // remaining predict 5. Before any work is done it would equal the remaining time, so
            // it is left out.
            if (remaining > 0 && spent > 0)
                text += " (" + durationText(spent + remaining) + " predicted)";
            add("Time Spent", text);
        }
        // The figure the tree shows and the parents sum: the work actually done, repeats
        // included.
        if (time.getTotalCompletion() > 0)
            add("Completion", number(time.getTotalCompletion(), "%.1f %%"));
        if (m_hasT && Diary::isProject())
            addBaseline();
    }

    void addBaseline()
    {
        const EntryBaseline& baseline = *m_entry.getBaseline();
        // A zero duration or state means there is nothing to report, and its row is dropped. Only
        // the duration and budget rows carry the baseline colour.
        if (baseline.getDuration() != 0)
            add("Baseline Time", durationText(baseline.getDuration()), m_baselineColour);
        if (baseline.getBudgetState() != 0)
            add("Baseline State", baseline.getBudgetText(), m_baselineColour);
        const OVDateSlot startEnd = baseline.getStartEnd();
        if (!startEnd.getStart().isInfinite())
            add("Baseline Start", dateText(startEnd.getStart()));
        if (!startEnd.getEnd().isInfinite())
            add("Baseline End", dateText(startEnd.getEnd()));
        if (baseline.isProgressive())
            add("Baseline Goal", baseline.getProgressTargetText());
        if (baseline.getTimeState() != 0)
            add("Baseline Time State", baseline.getScheduleText());
    }

    void addTitles(const std::string& label, const std::vector<std::string>& titles)
    {
        // The first title carries the label and the others get an empty one, so they read as a
        // continuation of its row. An empty list adds no row at all.
        for (std::size_t i = 0; i < titles.size(); ++i)
            add(i == 0 ? label : std::string(), titles[i]);
    }

    void addDependencies()
    {
        const EntryDepend& depend = *m_entry.getDepend();
        addTitles("Depends On", depend.getBaseDependTitles(m_plan));
        addTitles("Blocks", depend.getBaseBlockTitles(m_plan));
    }

    void addResource()
    {
        const std::string timeType = m_plan.getTimeTypeName(m_entry.getProps()->getTimeType());
        // Outside project mode there is no person row, only the time type if it has a name. In
        // project mode the person row is added in any case, with the time type in brackets behind
        // the name.
        if (!Diary::isProject()) {
            if (!timeType.empty())
                add("Time Type", timeType);
            return;
        }
        std::string text = m_plan.getResourceText(m_entry.getProps()->getResource(), m_entry);
        if (!timeType.empty())
            text += " (" + timeType + " time)";
        add("Person", text);
    }

    void addVariables()
    {
        // The count and the lookup pass the same flag, so the indexes match. System values are
        // skipped on both pages, private ones only on the short page.
        const int count = m_entry.getVariableCount(false);
        for (int i = 0; i < count; ++i) {
            const OVVariable* variable = m_entry.getVariable(i, false);
            if (!variable || variable->isSysValue() || (variable->isPrivate() && !m_detailed))
                continue;
            add(labelOfTag(variable->getTag()), variable->shownValueText(variable->getValue()));
        }
    }

    // Plan and entry are held by reference and must outlive this object. Members are initialised
    // in the order of declaration, so keep the constructor's list in step with it.
    const Diary& m_plan;
    const DiaryEntry& m_entry;
    const bool m_detailed;
    const bool m_hasT;
    const bool m_hasA;
    const bool m_hasJ;
    const std::string m_entryColour;
    const std::string m_baselineColour;
    std::vector<DetailRow> m_rows;
};

// Builds a table of two columns, labels on the left and values on the right, one table row for
// each DetailRow. The caller gets a raw pointer and hands it on to the page.
OVMarkupTable* rowsTable(const std::vector<DetailRow>& rows)
{
    auto* table = new OVMarkupTable();
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        OVMarkupTableCell* label = table->setCell(rows[row].label, 0, row);
        OVMarkupParagraph& paragraph = label->getParagraph();
        // Bold is a property of the text elements, not of the cell, so it is set on each element
        // of the label's paragraph.
        for (int i = 0; i < paragraph.size(); ++i)
            paragraph.getElement(i)->setBold(true);
        OVMarkupTableCell* value = table->setCell(rows[row].value, 1, row);
        if (!rows[row].colour.empty())
            value->setBackgroundColour(rows[row].colour);
    }
    return table;
}

// A slot of the set is written when it lies inside the limit: the first
// `limit` slots, or for a negative limit the last -limit - 1, a "..." row
// standing for the slot at the limit.
int addTimeTable(OVMarkupPage& page, const Diary& plan, const DiaryEntry& entry,
    const std::string& title, const OVDateSet& set, int limit)
{
    page.addElement(new OVMarkupParagraph(title, 3, 0));
    auto* table = new OVMarkupTable();
    const int ownResource = entry.getProps()->getResource();
    const int n = set.size();
    bool withResource = false;
    // One slot with a resource other than the entry's own is enough to turn on the fifth column,
    // which then names the resource of every slot written.
    for (int j = 0; j < n; ++j)
        withResource = withResource || set.getEntry(j)->getId() != ownResource;
    const char* headings[] = { "Date", "Start", "End", "Duration", "Resource" };
    for (int column = 0; column < (withResource ? 5 : 4); ++column)
        if (!table->setHeading(headings[column], column)) {
            // The table has not been handed to the page yet, so it has to be deleted here. The
            // title paragraph is already on the page, which the caller drops on failure.
            delete table;
            return OV_TRACE();
        }
    int row = 0;
    for (int j = 0; j < n; ++j) {
        // With 10 slots, a limit of 3 writes slots 0 to 2 and puts the dots at 3; a limit of -3
        // puts them at 7 and writes 8 and 9. When a positive limit is not below the number of
        // slots, or a negative one reaches back past the first slot, no index matches and there
        // are no dots.
        if (j == limit || j == n + limit) {
            for (int column = 0; column < 4; ++column)
                table->setCell("...", column, row);
            ++row;
            continue;
        }
        if (!((limit > 0 && j < limit) || (limit < 0 && j > n + limit)))
            continue;
        const OVDateSetEntry& slot = *set.getEntry(j);
        // The date column comes from the start alone, so a slot that runs past midnight shows the
        // day on which it began.
        table->setCell(slot.getSlot().getStart().format("%D"), 0, row);
        table->setCell(slot.getSlot().getStart().format("%T"), 1, row);
        table->setCell(slot.getSlot().getEnd().format("%T"), 2, row);
        table->setCell(durationText(slot.getSlot().getDuration()), 3, row);
        if (withResource)
            table->setCell(resourceName(plan, slot.getId()), 4, row);
        ++row;
    }
    page.addElement(table);
    return OVErrC_ok;
}

std::string pageTitle(const DiaryEntry& entry)
{
    std::string title;
    // An infinite start means that no session is running. Otherwise the title begins with the
    // session's duration so far, which is why the page changes while the session goes on.
    const OVDateSlot& session = entry.getSpent()->getCurrentSession().getSlot();
    if (!session.getStart().isInfinite())
        title = "Active [" + durationText(session.getDuration()) + "] - ";
    return title + shownPart(entry.getProps()->getTitle(), shownValueCharacters);
}

OVMarkupParagraph* heading(const DiaryEntry& entry, int userId, const std::string& title)
{
    auto* paragraph = new OVMarkupParagraph();
    paragraph->setHeaderLevel(2);
    paragraph->addElement(new OVMarkupImage(DiaryDisplay::getEntryIcon(entry, userId)));
    paragraph->addElement(new OVMarkupTextElement(title, false));
    return paragraph;
}

} // namespace

// Builds the page from top to bottom: checker items, heading, table of rows, notes, the link that
// switches the detail, then the time tables. The userId only affects the icon in the heading. An
// unknown entry id gives an empty page, and so does a time table that fails.
OVMarkupPage DiaryDisplay::getEntryDetails(int entryId, int userId, bool detailed) const
{
    const Diary& plan = *impl->m_diary;
    const DiaryEntry* entry = plan.getEntry(entryId);
    if (!entry)
        return OVMarkupPage();
    OVMarkupPage page;
    const std::string title = pageTitle(*entry);
    page.setTitle(title);
    // Written before the heading, so whatever the checker has to say about this entry stands at
    // the top.
    plan.getChecker().writeItems(entryId, page);
    page.addElement(heading(*entry, userId, title));
    auto* gap = new OVMarkupParagraph();
    gap->setHeaderLevel(0);
    page.addElement(gap);
    page.addElement(rowsTable(DetailRows(plan, *entry, detailed).collect()));
    // The notes have their own, larger limit, as they are the one text here that is expected to be
    // long.
    page.addText(shownPart(entry->getProps()->getDetails(), shownNotesCharacters));
    if (detailed) {
        auto* debug = new OVMarkupParagraph();
        debug->addElement(new OVMarkupTextElement(entry->getDepend()->getDebugInfo(), true));
        page.addElement(debug);
    }
    const char type = entry->getEntryType();
    if (type == 'T' || type == 'A') {
        // The link names the state it leads to, not the present one. The same text serves as its
        // anchor, so code that reacts to the anchor depends on this exact wording.
        const std::string link = detailed ? "Hide Details" : "Show Details";
        auto* paragraph = new OVMarkupParagraph();
        auto* text = new OVMarkupTextElement(link, false);
        text->setAnchor(link);
        paragraph->addElement(text);
        page.addElement(paragraph);
    }

    // The short page lists the first 3 slots of a set and the detailed one the first 100. Spent
    // time takes the negated limit and so shows the end of its list: the last 2 or the last 99.
    const int limit = detailed ? 100 : 3;
    OVDateSet appointments;
    if (type == 'A') {
        // The calendars build only the occurrences they show: the page lists a year's.  A failed
        // generation leaves its error pending and the occurrences it built.
        entry->getRepeat()->buildYearSlots();
        // The slots are added under the entry's own resource, so the appointments table does not
        // get a resource column.
        for (const OVDateSlot& slot : entry->getRepeat()->getSlotCache())
            appointments.addSlot(slot, entry->getProps()->getResource());
    }
    // Holds the set by reference, so the local appointments set must be declared, and filled,
    // before the array and outlive the loop over it.
    struct TimeTable
    {
        const char* title;
        const OVDateSet& set;
        int limit;
    };
    const TimeTable tables[] = {
        { "Planned Times", entry->getPlan()->getPlanned(), limit },
        { "Predicted Times", entry->getPlan()->getPredicted(), limit },
        { "Appointments", appointments, limit },
        { "Spent Time", entry->getSpent()->getSession(), -limit },
    };
    for (const TimeTable& table : tables) {
        // An empty set is skipped before its title is written, so the page has no headings without
        // a table.
        if (table.set.size() == 0)
            continue;
        // One failed table discards the whole page, not just its own part, and leaves an error
        // trace behind.
        if (addTimeTable(page, plan, *entry, table.title, table.set, table.limit) != OVErrC_ok) {
            addErrorTrace(OV_HERE, nullptr);
            return OVMarkupPage();
        }
    }
    return page;
}

} // namespace Omvari
