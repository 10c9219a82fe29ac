// Every field's own text written back leaves its value as it was: the entry's fields and every
// kind of field an entry type adds, under each date format.
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/fields/entryfield.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"
#include "tests/AppOmvariDiary/entrytestplan.h"
#include "tests/common/thoroughness.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <map>
#include <random>

namespace {

using namespace OvEntryTest;

// Values of every kind, the texts of which are hard to carry: years a two-digit year would
// place in another century, fractions, names holding the list separator or quotes.
class Values
{
public:
    explicit Values(unsigned seed)
        : m_random(seed)
    {
    }

    int below(int count) { return static_cast<int>(m_random() % static_cast<unsigned>(count)); }
    bool flag() { return below(2) == 1; }
    template <class T, std::size_t N> const T& oneOf(const T (&choices)[N])
    {
        return choices[below(static_cast<int>(N))];
    }

    OVDate date()
    {
        const int years[] = { 1, 99, 100, 1936, 1937, 1970, 2036, 2037, 2040, 9997 };
        const int year = below(4) == 0 ? 1 + below(9997) : oneOf(years);
        return utc(year, 1 + below(12), 1 + below(28), below(24), below(60));
    }
    // A date, or none.
    OVDate dateOrNone() { return below(5) == 0 ? OVDate::infinite() : date(); }
    double percent()
    {
        const double percents[]
            = { 0, 50, 100, 12.5, 100.0 / 3, 200.0 / 3, 99.99, 1e-7, 1e-12 / 3 };
        return below(4) == 0 ? 100.0 * m_random() / m_random.max() : oneOf(percents);
    }
    double number()
    {
        const double numbers[] = { 0, 2.6, 1000, -3, 1234.5678, 1.0 / 3, 1e-20 / 3, 123456789.125 };
        return below(4) == 0 ? 2000.0 * m_random() / m_random.max() - 1000 : oneOf(numbers);
    }
    OVDuration length()
    {
        const int seconds[] = { 0, 59, 3600, 5400, 90061, 8 * 3600 * 365 };
        return OVDuration(below(4) == 0 ? below(1000000) : oneOf(seconds));
    }
    // A number as a script writes it, in the C form that reads back exactly.
    std::string numberText(double value)
    {
        char buffer[64];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, written.ptr);
    }
    std::string text()
    {
        const char* const texts[] = { "Plan", "a;b;c", "\"quoted\"", "say \"hi\"; then", "", ";",
            "\"", "Müller", "two\nlines", " spaced ", "\"a;b\"", "x\"\";" };
        return oneOf(texts);
    }

private:
    std::mt19937 m_random;
};

// How a round sets a field's value: through the aspects, as the editor and the plan's own
// calculations do, so that a value the field's text cannot write is set as well.
using Setter = std::function<void(DiaryEntry&, Values&)>;

OVDateSlot withStart(const OVDateSlot& slot, const OVDate& start)
{
    return OVDateSlot(start, slot.getEnd());
}

OVDateSlot withEnd(const OVDateSlot& slot, const OVDate& end)
{
    return OVDateSlot(slot.getStart(), end);
}

// The lines only before holds ("- ") and those only after holds ("+ ").
std::string changedLines(std::vector<std::string> before, std::vector<std::string> after)
{
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    std::vector<std::string> gone;
    std::vector<std::string> come;
    std::set_difference(
        before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    std::set_difference(
        after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(come));
    std::string changes;
    for (const std::string& line : gone)
        changes += "- " + line + "\n";
    for (const std::string& line : come)
        changes += "+ " + line + "\n";
    return changes;
}

// The titles of the entry's prerequisites named by title, in order.
std::vector<std::string> dependTitlesOf(const DiaryEntry& entry)
{
    std::vector<std::string> titles;
    for (int i = 0; i < entry.getDepend()->getDependTitleCount(); ++i)
        titles.push_back(entry.getDepend()->getDependTitle(i));
    return titles;
}

class FieldWriteBack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(
            t.plan.openDatabase("", false, false, "", false, false, false, false, "", false, false),
            OVErrC_ok);
        for (const char* name : { "Ann", "Bo;b", "\"Cy\"" }) {
            auto* resource = new Resource();
            resource->setName(name);
            ASSERT_EQ(t.plan.addObject(resource, &t.plan, "R", "", -1, ""), OVErrC_ok);
            resources.push_back(resource->getId());
        }
        for (const char* name : { "Travel", "Desk" }) {
            auto* type = new TimeType();
            type->setName(name);
            ASSERT_EQ(t.plan.addObject(type, &t.plan, "T", "", -1, ""), OVErrC_ok);
            timeTypes.push_back(type->getId());
        }
        job = new OVObjectSpec("Job");
        // Every kind of field an entry type may add.
        const struct
        {
            const char* tag;
            int type;
            const char* param;
        } userFields[] = {
            { "Note", OVVarSpec::TypeNone, "" },
            { "Done", OVVarSpec::TypeBool, "" },
            { "Count", OVVarSpec::TypeInt, "" },
            { "Code", OVVarSpec::TypeInt, "%05d" },
            { "Cost", OVVarSpec::TypeFloat, "%.2f" },
            { "Share", OVVarSpec::TypeFloat, "%.1f%%" },
            { "When", OVVarSpec::TypeDate, "" },
            { "Effort", OVVarSpec::TypeDuration, "" },
            { "Colour", OVVarSpec::TypeChoice, "Red,Green,Blue" },
            { "File", OVVarSpec::TypePath, "" },
        };
        for (const auto& field : userFields)
            job->addVarSpec(new OVVarSpec(
                field.tag, "", false, false, false, false, false, field.type, field.param));
        ASSERT_EQ(t.plan.addObjectSpec(job), OVErrC_ok);
        entry = newJob();
    }
    void TearDown() override { OVLocale::instance().setDateFormat(formatBefore); }

    DiaryEntry* newJob()
    {
        DiaryEntry* made = nullptr;
        EXPECT_EQ(t.plan.createEntry(nullptr, std::string(), job->getId(), &made), OVErrC_ok);
        made->setEntryType('T');
        return made;
    }

    // What a write may change: the entry's stored form, one line per member, and what the
    // field shows.
    std::vector<std::string> valueOf(const std::string& field) const
    {
        std::vector<std::string> lines = splitText(textOf(*entry), '\n');
        lines.push_back(field + " shows " + entry->getFieldText(field, ""));
        return lines;
    }

    std::map<std::string, Setter> entrySetters();

    FixedClock clock { utc(2024, 3, 5, 11) };
    int formatBefore = OVLocale::instance().getDateFormatIndex();
    TestPlan t;
    OVObjectSpec* job = nullptr;
    DiaryEntry* entry = nullptr;
    std::vector<int> resources;
    std::vector<int> timeTypes;
};

// A value of a field an entry type adds, in the form a script or the type's form stores it.
std::string userValue(const OVVarSpec& spec, Values& v)
{
    switch (spec.getConstraint()) {
    case OVVarSpec::TypeBool:
        return v.flag() ? "1" : "0";
    case OVVarSpec::TypeInt: {
        const int numbers[] = { 0, 7, -42, 1234567, 2147483647, -2147483647 - 1 };
        return std::to_string(v.oneOf(numbers));
    }
    case OVVarSpec::TypeFloat:
        return v.numberText(v.below(2) ? v.number() : v.percent());
    case OVVarSpec::TypeDate:
        return v.date().format(storedDateTimeFormat);
    case OVVarSpec::TypeDuration:
        return v.length().toText(false);
    case OVVarSpec::TypeChoice: {
        const char* const colours[] = { "Red", "Green", "Blue" };
        return v.oneOf(colours);
    }
    default:
        return v.text();
    }
}

std::map<std::string, Setter> FieldWriteBack::entrySetters()
{
    using namespace EntryField;
    const char entryTypes[] = "TAJOPD";
    const std::vector<int> people = resources;
    const std::vector<int> types = timeTypes;
    auto dependTitles = [](DiaryEntry& e, Values& v) {
        EntryDepend& depend = *e.getDepend();
        while (depend.getDependTitleCount() > 0)
            depend.removeDependTitle(depend.getDependTitle(0));
        for (int count = v.below(4); count > 0; --count)
            depend.addDependTitle(v.text());
    };
    return {
        { Title, [](DiaryEntry& e, Values& v) { e.getProps()->setTitle(v.text()); } },
        { Details, [](DiaryEntry& e, Values& v) { e.getProps()->setDetails(v.text()); } },
        { EntryType,
            [entryTypes](DiaryEntry& e, Values& v) { e.setEntryType(entryTypes[v.below(6)]); } },
        { Start_Time,
            [](DiaryEntry& e, Values& v) {
                EntrySpent& spent = *e.getSpent();
                spent.setDate(withStart(spent.getDate(), v.dateOrNone()));
            } },
        { End_Time,
            [](DiaryEntry& e, Values& v) {
                EntrySpent& spent = *e.getSpent();
                spent.setDate(withEnd(spent.getDate(), v.dateOrNone()));
            } },
        { Start_After,
            [](DiaryEntry& e, Values& v) { e.getTime()->setStartAfter(v.dateOrNone()); } },
        { Due_Date, [](DiaryEntry& e, Values& v) { e.getTime()->setDue(v.dateOrNone()); } },
        { Repeating, [](DiaryEntry& e, Values& v) { e.getRepeat()->setRepeating(v.flag()); } },
        { Repeat_Start,
            [](DiaryEntry& e, Values& v) {
                const char* const rules[] = { "+1 week", "+2 days", "" };
                e.getRepeat()->setStartRepeat(v.oneOf(rules));
            } },
        { Repeat_Due,
            [](DiaryEntry& e, Values& v) {
                const char* const rules[] = { "+1 week", "+3 hours", "" };
                e.getRepeat()->setDueRepeat(v.oneOf(rules));
            } },
        { Begin_Repeating,
            [](DiaryEntry& e, Values& v) {
                EntryRepeat& repeat = *e.getRepeat();
                repeat.setRepeatRange(withStart(repeat.getRepeatRangePair().orig, v.dateOrNone()));
            } },
        { Finish_Repeating,
            [](DiaryEntry& e, Values& v) {
                EntryRepeat& repeat = *e.getRepeat();
                repeat.setRepeatRange(withEnd(repeat.getRepeatRangePair().orig, v.dateOrNone()));
            } },
        { Exclude_Repeating,
            [](DiaryEntry& e, Values& v) {
                const OVDate first = v.date();
                const OVDate last = first + OVDuration(v.below(5) * 86400);
                e.getRepeat()->setExcludeRepeat(first.format(storedDayFormat) + ","
                    + first.format(storedDayFormat) + "&" + last.format(storedDayFormat));
            } },
        { Duration, [](DiaryEntry& e, Values& v) { e.getTime()->setDuration(v.length()); } },
        { Complete, [](DiaryEntry& e, Values& v) { e.getTime()->setCompletion(v.percent()); } },
        { AutoProgress,
            [](DiaryEntry& e, Values& v) { e.getTime()->setAutoProgress(v.below(3)); } },
        { Priority, [](DiaryEntry& e, Values& v) { e.getPriority()->setPriority(v.number()); } },
        { Depend_Title, dependTitles },
        { Prevent_Other_Depend,
            [](DiaryEntry& e, Values& v) { e.getDepend()->setPreventOthers(v.flag()); } },
        { Prevent_Depend,
            [](DiaryEntry& e, Values& v) { e.getDepend()->setPreventDepend(v.flag()); } },
        { EntryField::Resource,
            [people](DiaryEntry& e, Values& v) {
                const int choice = v.below(static_cast<int>(people.size()) + 2);
                const int assignments[] = { DiaryId::Parent, DiaryId::Unassigned };
                e.getProps()->setResource(choice < 2 ? assignments[choice] : people[choice - 2]);
            } },
        { EntryField::TimeType,
            [types](DiaryEntry& e, Values& v) {
                const int choice = v.below(static_cast<int>(types.size()) + 2);
                const int assignments[] = { DiaryId::Parent, DiaryId::Unassigned };
                e.getProps()->setTimeType(choice < 2 ? assignments[choice] : types[choice - 2]);
            } },
        { Baseline_Duration,
            [](DiaryEntry& e, Values& v) { e.getBaseline()->setDuration(v.length()); } },
        { Baseline_Start,
            [](DiaryEntry& e, Values& v) {
                EntryBaseline& baseline = *e.getBaseline();
                baseline.setStartEnd(withStart(baseline.getOrigStartEnd(), v.dateOrNone()));
            } },
        { Baseline_End,
            [](DiaryEntry& e, Values& v) {
                EntryBaseline& baseline = *e.getBaseline();
                baseline.setStartEnd(withEnd(baseline.getOrigStartEnd(), v.dateOrNone()));
            } },
        { Baseline_Progress,
            [](DiaryEntry& e, Values& v) { e.getBaseline()->setProgressive(v.flag()); } },
        { Auto_Baseline,
            [](DiaryEntry& e, Values& v) { e.getBaseline()->setAutoMode(v.below(5)); } },
        { Command, [](DiaryEntry& e, Values& v) { e.getCommand()->setCommands(v.text()); } },
        { Bookmark, [](DiaryEntry& e, Values& v) { e.getProps()->setBookmark(v.flag()); } },
        { Preserve, [](DiaryEntry& e, Values& v) { e.getProps()->setPreserve(v.flag()); } },
        { Report, [](DiaryEntry& e, Values& v) { e.getProps()->setReport(v.flag()); } },
    };
}

// Over every field the table writes and each date format: what the field reads, written back as a
// script writes it (OVSet of OVGet), is taken and leaves the entry as it was.
TEST_F(FieldWriteBack, EveryEntryFieldsOwnTextWritesBackItsValue)
{
    const std::map<std::string, Setter> setters = entrySetters();
    for (const auto& [field, setter] : setters)
        EXPECT_FALSE(DiaryEntry::isFieldComputed(field)) << field << " is computed";
    const int rounds = 12 * OvTest::thoroughness();
    OVLocale& locale = OVLocale::instance();
    const auto& formats = OVLocale::dateFormatTable();
    for (int format = 0; format < static_cast<int>(formats.size()); ++format) {
        locale.setDateFormat(format);
        Values values(static_cast<unsigned>(format + 1));
        for (const char* field : EntryField::All) {
            if (DiaryEntry::isFieldComputed(field) || entry->isFieldReadOnly(field))
                continue;
            const auto setter = setters.find(field);
            ASSERT_NE(setter, setters.end()) << field << " has no values to try";
            for (int round = 0; round < rounds; ++round) {
                setter->second(*entry, values);
                // As the plan's update after a change does, so that OVGet reads what was set.
                ASSERT_EQ(entry->updateVariables(), OVErrC_ok);
                const std::string text = entry->getVariableValue(entry->findVariableIndex(field));
                const std::vector<std::string> before = valueOf(field);
                SCOPED_TRACE(formats[format].m_display + " " + field + " <- " + text);
                EXPECT_EQ(entry->setVariable(field, text), OVErrC_ok);
                EXPECT_EQ(entry->updateVariables(), OVErrC_ok);
                EXPECT_EQ(changedLines(before, valueOf(field)), "");
            }
        }
    }
}

// Over every kind of field an entry type adds and each date format: the value a script reads
// (OVGet) and the text a form shows, each written by a script to an entry of the same type, give
// that entry the value.  Written back to the entry that holds it, a text that is its value or
// shows it keeps the value as stored, so another entry shows whether the text carries it.
TEST_F(FieldWriteBack, EveryUserFieldsTextsWriteBackItsValue)
{
    DiaryEntry* twin = newJob();
    const int rounds = 12 * OvTest::thoroughness();
    OVLocale& locale = OVLocale::instance();
    const auto& formats = OVLocale::dateFormatTable();
    for (int format = 0; format < static_cast<int>(formats.size()); ++format) {
        locale.setDateFormat(format);
        Values values(static_cast<unsigned>(format + 100));
        for (int i = 0; i < job->getVarSpecCount(); ++i) {
            const OVVarSpec& spec = *job->getVarSpec(i);
            if (spec.isSysValue())
                continue;
            const std::string& tag = spec.getTag();
            const int index = entry->findVariableIndex(tag);
            ASSERT_GE(index, 0) << tag;
            for (int round = 0; round < rounds; ++round) {
                ASSERT_EQ(entry->setVariable(tag, userValue(spec, values)), OVErrC_ok) << tag;
                const std::string value = entry->getVariableValue(index);
                const std::string shown = entry->findVariable(tag, false)->shownValueText(value);
                for (const std::string& text : { value, shown }) {
                    SCOPED_TRACE(formats[format].m_display + " " + tag + " <- " + text);
                    EXPECT_EQ(twin->setVariable(tag, text), OVErrC_ok);
                    EXPECT_EQ(twin->getVariableValue(twin->findVariableIndex(tag)), value);
                }
            }
        }
    }
}

// What a script that sets a field to its own text did wrong: an unassigned task took its parent's
// person, a prerequisite whose title holds the separator became three, and a third of the work
// done came back as 33.3333%.
TEST_F(FieldWriteBack, AScriptSettingAFieldToItsOwnTextKeepsTheValue)
{
    DiaryEntry* parent = t.add("Parent");
    parent->getProps()->setResource(resources[0]);
    DiaryEntry* task = nullptr;
    ASSERT_EQ(t.plan.createEntry(parent, std::string(), job->getId(), &task), OVErrC_ok);
    task->setEntryType('T');
    const struct
    {
        const char* field;
        std::function<void()> set;
        std::function<void()> check;
    } cases[] = {
        { "Resource", [task] { task->getProps()->setResource(DiaryId::Unassigned); },
            [task] { EXPECT_EQ(task->getProps()->getOwnResource(), DiaryId::Unassigned); } },
        { "Depend_Title",
            [task] {
                task->getDepend()->addDependTitle("a;b;c");
                task->getDepend()->addDependTitle("say \"hi\"");
                task->getDepend()->addDependTitle("\"q\"");
            },
            [task] {
                EXPECT_EQ(dependTitlesOf(*task),
                    (std::vector<std::string> { "a;b;c", "say \"hi\"", "\"q\"" }));
            } },
        { "Complete", [task] { task->getTime()->setCompletion(100.0 / 3); },
            [task] { EXPECT_EQ(task->getTime()->getCompletion(), 100.0 / 3); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        c.set();
        // As the plan's update after a change does, so that the script reads what was set.
        ASSERT_EQ(task->updateVariables(), OVErrC_ok);
        OVDBScript script(
            "Again", std::string("OVSet('") + c.field + "', OVGet('" + c.field + "'));", "");
        ASSERT_EQ(script.run(task), OVErrC_ok);
        EXPECT_EQ(script.getErrorText(), "");
        c.check();
    }
}

// A prerequisite's title that holds the separator or begins with a quote is written quoted, and
// a list written before titles were quoted reads as it did.  A completion shows as people read
// it, and its text written back keeps the completion held, to the last digit.
TEST_F(FieldWriteBack, ListsAndNumbersReadAsWrittenBefore)
{
    const struct
    {
        const char* text;
        std::vector<std::string> titles;
    } lists[] = {
        { "x;y", { "x", "y" } },
        { "x;;y;", { "x", "", "y" } },
        { "\"quoted\" thing;x;", { "\"quoted\" thing", "x" } },
        { "\"open;x", { "\"open", "x" } },
        { "\"a;b;c\";x;", { "a;b;c", "x" } },
        { "\"say \"\"hi\"\"; then\";", { "say \"hi\"; then" } },
    };
    for (const auto& list : lists) {
        ASSERT_EQ(entry->setFieldText("Depend_Title", "", list.text), OVErrC_ok);
        EXPECT_EQ(dependTitlesOf(*entry), list.titles) << list.text;
    }
    EXPECT_EQ(entry->getFieldText("Depend_Title", ""), "\"say \"\"hi\"\"; then\";");

    const struct
    {
        double percent;
        const char* shown;
    } completions[] = { { 0, "0%" }, { 50, "50%" }, { 12.5, "12.5%" }, { 100.0 / 3, "33.3333%" },
        { 200.0 / 3, "66.6667%" }, { 7.211538461538463, "7.21154%" }, { 99.99, "99.99%" },
        { 1e-7, "1e-07%" } };
    for (const auto& completion : completions) {
        SCOPED_TRACE(completion.shown);
        entry->getTime()->setCompletion(completion.percent);
        EXPECT_EQ(entry->getFieldText("Complete", ""), completion.shown);
        EXPECT_EQ(entry->setFieldText("Complete", "", completion.shown), OVErrC_ok);
        EXPECT_EQ(entry->getTime()->getCompletion(), completion.percent);
    }
}

} // namespace
