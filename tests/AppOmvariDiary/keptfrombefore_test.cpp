// Plans an earlier version wrote: zones it offered and kept date texts it let be typed read as
// they meant, are saved as they were, and the user is told once as the plan opens.
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/entry/repeatkind.h"
#include "AppOmvariDiary/diary/entry/repeatrule.h"
#include "AppOmvariDiary/diary/fields/entryfield.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/db/spec/ovquery.h"
#include "LibDatabase/db/spec/ovquerycond.h"
#include "LibDatabase/db/spec/ovqueryfield.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovwallclock.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibGui/base/ovscriptprompter.h"
#include "tests/AppOmvariDiary/actiontestsupport.h"
#include "tests/LibDate/zonescope.h"
#include "tests/common/testfiles.h"

#include <sstream>

namespace {

using namespace Omvari;

// Stands for the window an open shows what it says in: answers Ok, and keeps each title and text.
class OpenNotices : public OVScriptPrompter
{
public:
    OpenNotices() { install(this); }
    ~OpenNotices() override { install(nullptr); }
    OpenNotices(const OpenNotices&) = delete;
    OpenNotices& operator=(const OpenNotices&) = delete;
    bool showsWindow() const override { return true; }
    int prompt(const std::string& title, const std::string& text, int, int, int) override
    {
        titles.push_back(title);
        texts.push_back(text);
        return Ok;
    }
    std::vector<std::string> titles;
    std::vector<std::string> texts;
};

// Every occurrence of from in text replaced by to; how many there were.
int replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    int count = 0;
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        ++count;
    }
    return count;
}

// The lines of a plan's text, but for the save's own time stamp.
std::vector<std::string> planLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("!D+WriteTime!", 0) != 0)
            lines.push_back(line);
    }
    return lines;
}

// The line of what an open said that begins with head; empty when none does.
std::string lineOf(const std::string& said, const std::string& head)
{
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(head, 0) == 0)
            return line;
    }
    return std::string();
}

class KeptFromBefore : public OvActionTest::ActionPlan
{
protected:
    int appointment(const std::string& title, const OVDate& start)
    {
        const int id = add(title, -1, 'A');
        at(id).getSpent()->setDate(OVDateSlot(start, start + OVDuration(3600)));
        return id;
    }
    // A daily repeat as the repeat dialog composes it.
    void daily(int id) { RepeatRule::compose(at(id), RepeatRule::Choice()).applyTo(at(id)); }
    void weekly(int id, const std::string& rule)
    {
        daily(id);
        at(id).getRepeat()->setStartRepeat(rule);
        at(id).getRepeat()->setDueRepeat(rule);
    }
    // The starts of the entry's appointments before horizon, as instants.
    std::vector<std::int64_t> starts(int id, const OVDate& horizon)
    {
        EntryRepeat* repeat = at(id).getRepeat();
        EXPECT_EQ(repeat->buildSlots(horizon, RepeatAppointments, EntryRepeat::SlotCache::Rebuild),
            OVErrC_ok);
        std::vector<std::int64_t> out;
        for (const OVDateSlot& slot : repeat->getSlotCache())
            out.push_back(slot.getStart().toTimeT());
        return out;
    }
    // The plan saved, closed, its file rewritten by edit as the earlier version wrote it, and
    // opened again under notices; the file's text as opened.
    std::string reopenAsWrittenBefore(
        OpenNotices& notices, const std::function<void(std::string&)>& edit)
    {
        EXPECT_EQ(plan.commitTransaction("Plan"), OVErrC_ok);
        EXPECT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        // Opened, recalculated and saved once more, the plan holds what a save writes of it.
        EXPECT_EQ(plan.close(), OVErrC_ok);
        EXPECT_EQ(plan.openWritable(m_file, false, "", false, false, false, "", true), OVErrC_ok);
        EXPECT_EQ(plan.recalculate(), OVErrC_ok);
        EXPECT_EQ(plan.saveDatabase(true, false), OVErrC_ok);
        EXPECT_EQ(plan.close(), OVErrC_ok);
        std::string text = OvTest::readFile(m_file);
        edit(text);
        notices.titles.clear();
        notices.texts.clear();
        const std::string before = QDir(m_dir.path()).filePath("before.ovp").toStdString();
        OvTest::writeFile(before, text);
        EXPECT_EQ(plan.openWritable(before, false, "", false, false, false, "", true), OVErrC_ok);
        m_before = before;
        return text;
    }
    // Recalculated and saved: the file's text then.
    std::string recalculatedAndSaved()
    {
        EXPECT_EQ(plan.recalculate(), OVErrC_ok);
        EXPECT_EQ(plan.saveDatabase(true, false), OVErrC_ok);
        return OvTest::readFile(m_before);
    }
    std::string m_before;
};

const std::int64_t hour = 3600, day = 86400;

// Zones the earlier version's list offered, whose daylight hour passes +14:00 (GMT+14 DST,
// +15:00; GMT+13:45 DST, +14:45), on a task's start and due and on a daily appointment held
// there: opened on a machine in Berlin, each keeps its offset and its code, the appointment's
// occurrences stay at 09:00 on its clock, a recalculation and a save change no byte, and the open
// says once which entries hold them and why typing them now would be refused.
TEST_F(KeptFromBefore, ZonesTheListOfferedKeepTheirOffsetAndCode)
{
    const ZoneScope berlin(tzBerlin);
    const int task = add("Call Kiritimati");
    at(task).getTime()->setStartAfter(OVDate(2027, 0, 14, 14, 7, 0, 0, 99000));
    at(task).getTime()->setDue(OVDate(2027, 0, 14, 14, 7, 0, 0, 100800));
    // 09:00 on the clock of GMT+14 DST, written as its instant with the code of GMT+14.
    const int meeting = appointment("Line Islands", OVDate(2027, 0, 15, 8, 0, 0, 0, 100800));
    daily(meeting);
    at(meeting).getRepeat()->setStartRepeat("+1 Day 09:00AM");
    at(meeting).getRepeat()->setDueRepeat("+1 Day 10:00AM");
    OpenNotices notices;
    // The preference holds one of those zones too while the plan opens.
    OVLocale& locale = OVLocale::instance();
    const int preference = locale.getTimeZone();
    const std::string written = reopenAsWrittenBefore(notices, [&locale](std::string& text) {
        // The stored forms end with the year (five digits) and the zone.
        EXPECT_GT(replaceAll(text, "02027100800", "02027100801"), 2);
        EXPECT_EQ(replaceAll(text, "02027099000", "02027099001"), 1);
        locale.setTimeZone(99001);
    });
    EXPECT_EQ(locale.getTimeZone(), 99001);
    locale.setTimeZone(preference);
    // The stored form holds the instant: 00:07 in universal time, 15:07 on the clock of +15:00.
    const OVDate due = at(task).getTime()->getOwnDue();
    EXPECT_EQ(due.getTimeZone(), 100801);
    EXPECT_EQ(due.toTimeT(), OVDate(2027, 0, 14, 0, 7, 0, 0, 0).toTimeT());
    EXPECT_EQ(OVWallClock::of(due).second, 15 * hour + 7 * 60);
    EXPECT_EQ(at(task).getTime()->getOwnStartAfter().getTimeZone(), 99001);
    const std::int64_t nine = OVDate(2027, 0, 14, 18, 0, 0, 0, 0).toTimeT(); // 16/01 09:00 there
    EXPECT_EQ(starts(meeting, OVDate(2027, 0, 17, 0, 0, 0, 0, 0)),
        (std::vector<std::int64_t> { nine, nine + day, nine + 2 * day }));
    EXPECT_EQ(planLines(recalculatedAndSaved()), planLines(written));

    ASSERT_EQ(notices.titles, std::vector<std::string> { "Kept from an earlier version" });
    const std::string& said = notices.texts[0];
    const std::string limits = ": a zone must be GMT-14 to GMT+14, daylight saving included";
    const struct
    {
        const char* head;
        std::string why;
    } lines[] = {
        { "Preferences, Time Zone \"", "GMT+13:45 DST\": GMT+13:45 DST is GMT+14:45" + limits },
        { "Call Kiritimati, Start After \"",
            "GMT+13:45 DST\": GMT+13:45 DST is GMT+14:45" + limits },
        { "Call Kiritimati, Due Date \"", "GMT+14 DST\": GMT+14 DST is GMT+15" + limits },
        { "Line Islands, Start Time \"", "GMT+14 DST\": GMT+14 DST is GMT+15" + limits },
        { "Line Islands, End Time \"", "GMT+14 DST\": GMT+14 DST is GMT+15" + limits },
    };
    for (const auto& line : lines) {
        const std::string found = lineOf(said, line.head);
        EXPECT_NE(found.find(line.why), std::string::npos) << line.head << "\n" << said;
    }
}

// The heads of the lines of what an open said, up to the value's text: whose and which field.
std::vector<std::string> namedFields(const std::string& said)
{
    std::vector<std::string> heads;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);) {
        const std::size_t quote = line.find(" \"");
        if (quote != std::string::npos)
            heads.push_back(line.substr(0, quote));
    }
    return heads;
}

// A task, an appointment and a time-spent session held at GMT+14 DST: the open names each value
// once, by the field its editor shows (an appointment's slot, not the start after and due that
// follow it; each session of the Spent tab's list), and says how a value stops being named.  The
// Preferences' zone, kept too, is the program's: named at the first open of the run only.
TEST_F(KeptFromBefore, TheOpenNamesEachKeptValueOnceByTheFieldsItsEditorShows)
{
    const ZoneScope berlin(tzBerlin);
    const int task = add("Call Kiritimati");
    at(task).getTime()->setDue(OVDate(2027, 0, 14, 14, 7, 0, 0, 100800));
    const int person = addResource("Teuea");
    ASSERT_EQ(at(task).getSpent()->addSpent(
                  OVDate(2027, 0, 12, 20, 0, 0, 0, 100800), OVDuration(3600), person),
        OVErrC_ok);
    appointment("Line Islands", OVDate(2027, 0, 15, 8, 0, 0, 0, 100800));
    OpenNotices notices;
    OVLocale& locale = OVLocale::instance();
    const int preference = locale.getTimeZone();
    reopenAsWrittenBefore(notices, [&locale](std::string& text) {
        EXPECT_GE(replaceAll(text, "02027100800", "02027100801"), 5) << text;
        locale.setTimeZone(97201);
    });
    ASSERT_EQ(at(task).getSpent()->getSession().size(), 1);
    ASSERT_EQ(notices.titles, std::vector<std::string> { "Kept from an earlier version" });
    EXPECT_EQ(namedFields(notices.texts[0]),
        (std::vector<std::string> { "Call Kiritimati, Due Date",
            "Call Kiritimati, Time Spent 1 Start", "Call Kiritimati, Time Spent 1 End",
            "Line Islands, Start Time", "Line Islands, End Time", "Preferences, Time Zone" }))
        << notices.texts[0];
    EXPECT_NE(notices.texts[0].find("by typing it with a zone the list offers"), std::string::npos)
        << notices.texts[0];
    // Opened again in the same run, the plan's values are named once more, the Preferences' not.
    EXPECT_EQ(plan.close(), OVErrC_ok);
    notices.texts.clear();
    EXPECT_EQ(plan.openWritable(m_before, false, "", false, false, false, "", true), OVErrC_ok);
    locale.setTimeZone(preference);
    ASSERT_EQ(notices.texts.size(), 1u);
    EXPECT_EQ(namedFields(notices.texts[0]).size(), 5u) << notices.texts[0];
    EXPECT_EQ(notices.texts[0].find("Preferences"), std::string::npos) << notices.texts[0];
    // As the words say: the due typed with a zone the list offers is named no more.
    ASSERT_EQ(at(task).setVariable(EntryField::Due_Date, "15/01/27 15:07 GMT+14"), OVErrC_ok);
    EXPECT_EQ(at(task).getTime()->getOwnDue().getTimeZone(), 100800);
    ASSERT_EQ(plan.commitTransaction("Typed"), OVErrC_ok);
    ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
    EXPECT_EQ(plan.close(), OVErrC_ok);
    notices.texts.clear();
    EXPECT_EQ(plan.openWritable(m_before, false, "", false, false, false, "", true), OVErrC_ok);
    ASSERT_EQ(notices.texts.size(), 1u);
    EXPECT_EQ(namedFields(notices.texts[0]),
        (std::vector<std::string> { "Call Kiritimati, Time Spent 1 Start",
            "Call Kiritimati, Time Spent 1 End", "Line Islands, Start Time",
            "Line Islands, End Time" }))
        << notices.texts[0];
}

// Kept texts holding an offset typing now refuses, GMT+12:30 (read as universal time) and
// GMT+5:75 (read as +6:15), in an exclusion and in repeat rules: each takes effect as the
// earlier version read it, the plan saves them unchanged, and the open names each entry.
TEST_F(KeptFromBefore, KeptTextsWithARefusedOffsetTakeEffectAsBefore)
{
    const ZoneScope berlin(tzBerlin);
    const OVDate monday(2026, 11, 13, 9, 0, 0, 0, 0); // 14/12/26 09:00 in universal time
    const int excluded = appointment("Stand-up", monday);
    daily(excluded);
    at(excluded).getRepeat()->setExcludeRepeat("2026-12-16");
    const int halfPast = appointment("Weekly GMT+12:30", monday);
    weekly(halfPast, "+1 Week Mon 09:00AM GMT+12:30");
    const int carried = appointment("Weekly GMT+5:75", monday);
    weekly(carried, "+1 Week Mon 09:00AM GMT+5:75");
    OpenNotices notices;
    const std::string written = reopenAsWrittenBefore(notices, [](std::string& text) {
        EXPECT_EQ(replaceAll(text, "2026-12-16", "2026-12-16 GMT+12:30"), 1);
    });
    const std::int64_t first = monday.toTimeT();
    const OVDate horizon(2026, 11, 29, 0, 0, 0, 0, 0);
    EXPECT_EQ(starts(excluded, OVDate(2026, 11, 18, 0, 0, 0, 0, 0)),
        (std::vector<std::int64_t> { first, first + day, first + 3 * day, first + 4 * day }));
    EXPECT_EQ(starts(halfPast, horizon),
        (std::vector<std::int64_t> { first, first + 7 * day, first + 14 * day }));
    const std::int64_t quarterPast = first - 6 * hour - 15 * 60; // 09:00 at +6:15
    EXPECT_EQ(starts(carried, horizon),
        (std::vector<std::int64_t> { first, quarterPast + 7 * day, quarterPast + 14 * day }));
    EXPECT_EQ(planLines(recalculatedAndSaved()), planLines(written));

    ASSERT_EQ(notices.titles, std::vector<std::string> { "Kept from an earlier version" });
    const std::string& said = notices.texts[0];
    const struct
    {
        const char* head;
        const char* why;
    } lines[] = {
        { "Stand-up, Exclude Repeating \"", "\"2026-12-16 GMT+12:30\": no zone is GMT+12:30" },
        { "Weekly GMT+12:30, Repeat Start \"", "GMT+12:30\": no zone is GMT+12:30" },
        { "Weekly GMT+12:30, Repeat Due \"", "GMT+12:30\": no zone is GMT+12:30" },
        { "Weekly GMT+5:75, Repeat Start \"",
            "GMT+5:75\": in GMT+5:75 the minutes of a zone must be 0 to 59" },
    };
    for (const auto& line : lines) {
        const std::string found = lineOf(said, line.head);
        EXPECT_NE(found.find(line.why), std::string::npos) << line.head << "\n" << said;
    }
}

// A date variable of an entry type the user made and a query's range, as an earlier version wrote
// them with GMT+12:30 and GMT+5:75: the plan opens and saves them unchanged, and the open names
// each with its owner.
TEST_F(KeptFromBefore, DateVariablesAndQueryRangesWithARefusedOffsetAreNamed)
{
    const ZoneScope berlin(tzBerlin);
    // An entry type as the spec list makes one; the top level takes types inheriting Default.
    auto* visit = new OVObjectSpec("Visit");
    ASSERT_EQ(plan.addObjectSpec(visit), OVErrC_ok);
    visit->setText("inherits Default;\n$<When> = init(\"\");\nconstrain $<When> date;\n");
    ASSERT_EQ(plan.resolveSpecInheritance(visit, nullptr), OVErrC_ok);
    ASSERT_EQ(plan.applyAllSpecs(), OVErrC_ok);
    OVQuery* query = plan.createQuery();
    query->setName("Free week");
    ASSERT_EQ(plan.addQuery(query), OVErrC_ok);
    // Typed now with zones a clock shows; the file is then rewritten as the earlier version wrote
    // it.
    const struct
    {
        const char* owner;
        const char* what;
        const char* typed;
        const char* kept;
        const char* why;
    } rows[] = {
        { "Chatham visit", "When", "2026-12-17 10:00:00 GMT+11", "2026-12-17 10:00:00 GMT+12:30",
            "no zone is GMT+12:30" },
        { "Delhi visit", "When", "2026-12-17 10:00:00 GMT+04", "2026-12-17 10:00:00 GMT+5:75",
            "in GMT+5:75 the minutes of a zone must be 0 to 59" },
        { "Free week", "range Start", "12:00AM 14-Dec-2026 GMT+11", "12:00AM 14-Dec-2026 GMT+12:30",
            "no zone is GMT+12:30" },
        { "Free week", "range End", "11:59PM 20-Dec-2026 GMT+4", "11:59PM 20-Dec-2026 GMT+5:75",
            "in GMT+5:75 the minutes of a zone must be 0 to 59" },
        // A column is read over its own range as a condition is.
        { "Free week", "Next week range Start", "12:00AM 21-Dec-2026 GMT+11",
            "12:00AM 21-Dec-2026 GMT+12:30", "no zone is GMT+12:30" },
        { "Free week", "Next week range End", "11:59PM 27-Dec-2026 GMT+4",
            "11:59PM 27-Dec-2026 GMT+5:75", "in GMT+5:75 the minutes of a zone must be 0 to 59" },
    };
    for (const auto& row : { rows[0], rows[1] }) {
        DiaryEntry* entry = nullptr;
        ASSERT_EQ(
            plan.createEntry(nullptr, OVDBConst::ObjectMember, visit->getId(), &entry), OVErrC_ok);
        entry->getProps()->setTitle(row.owner);
        ASSERT_EQ(entry->setVariable(row.what, row.typed), OVErrC_ok);
    }
    query->setText(std::string("Condition: From=R, Value=ResourceFreeTime, GreaterThan=0, Start=")
        + rows[2].typed + ", End=" + rows[3].typed
        + ";\nField: Title=Next week, From=R, Value=ResourceFreeTime, Start=" + rows[4].typed
        + ", End=" + rows[5].typed + ";");
    OpenNotices notices;
    const std::string written = reopenAsWrittenBefore(notices, [&rows](std::string& text) {
        for (const auto& row : rows)
            EXPECT_GT(replaceAll(text, row.typed, row.kept), 0) << row.typed;
    });
    for (const auto& row : { rows[0], rows[1] }) {
        DiaryEntry* entry = nullptr;
        for (int i = 0; i < plan.getTopEntryCount(); ++i) {
            if (plan.getTopEntry(i)->getProps()->getTitle() == row.owner)
                entry = plan.getTopEntry(i);
        }
        ASSERT_NE(entry, nullptr) << row.owner;
        EXPECT_EQ(plan.getObjectSpec(entry->getSpecId()), plan.findObjectSpec("Visit"));
        EXPECT_EQ(entry->getVariableText(row.what, false, false), row.kept);
    }
    const OVQuery* kept = plan.findQuery("Free week");
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->getConditionCount(), 1);
    ASSERT_EQ(kept->getFieldCount(), 1);
    for (const auto& [part, row] :
        { std::pair { static_cast<const OVQueryCond*>(kept->getCondition(0)), &rows[2] },
            std::pair { static_cast<const OVQueryCond*>(kept->getField(0)), &rows[4] } }) {
        EXPECT_EQ(part->getMapValue("Start"), row[0].kept);
        EXPECT_EQ(part->getMapValue("End"), row[1].kept);
    }
    EXPECT_EQ(planLines(recalculatedAndSaved()), planLines(written));

    ASSERT_EQ(notices.titles, std::vector<std::string> { "Kept from an earlier version" });
    const std::string& said = notices.texts[0];
    for (const auto& row : rows) {
        const std::string line
            = std::string(row.owner) + ", " + row.what + " \"" + row.kept + "\": " + row.why;
        EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
    }
}

} // namespace
