// Tests of reading and writing entry fields by name, and of the plan's field catalogue.
#include "entrytestplan.h"

#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/repeatrun.h"
#include "AppOmvariDiary/diary/fields/entryfield.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtypednumber.h"
#include "tests/LibDate/zonescope.h"
#include "tests/common/raisedcapture.h"
#include "tests/common/typednumbercases.h"

#include <set>

using namespace OvEntryTest;

namespace {

class EntryFields : public ::testing::Test
{
protected:
    template <class T> T* addTo(const char* container, const std::string& name)
    {
        auto* object = new T();
        object->setName(name);
        EXPECT_EQ(t.plan.addObject(object, &t.plan, container, "", -1, ""), OVErrC_ok);
        return object;
    }
    std::string read(const std::string& field) const { return entry->getFieldText(field, ""); }
    void write(const std::string& field, const std::string& value)
    {
        EXPECT_EQ(entry->setFieldText(field, "", value), OVErrC_ok);
    }

    FixedClock clock { utc(2024, 3, 5, 11) };
    TestPlan t;
    DiaryEntry* entry = t.add("Entry", nullptr, 'O');
};

// Each row writes a text and reads the field back; rows of one field run in order.
TEST_F(EntryFields, EveryFieldReadsWhatWasWritten)
{
    // Excluded days show in the date format in force.
    OVLocale& locale = OVLocale::instance();
    const int formatBefore = locale.getDateFormatIndex();
    locale.setDateFormat(0); // "dd/mm/yy"
    const std::string monday = utc(2024, 3, 4, 9).format("");
    const std::string friday = utc(2024, 3, 8, 17).format("");
    struct Row
    {
        const char* field;
        std::string value;
        std::string expected;
    };
    const Row rows[] = {
        { "Title", "Plan", "Plan" },
        { "Details", "Long text", "Long text" },
        { "Children", "5", "0" },
        { "EntryType", "Task", "Task" },
        { "Start_Time", monday, monday },
        { "End_Time", friday, friday },
        { "Start_After", monday, monday },
        { "Due_Date", friday, friday },
        { "Repeating", "1", "1" },
        { "Repeating", "0", "0" },
        { "Repeat_Start", "+1 week", "+1 week" },
        { "Repeat_Due", "+2 weeks", "+2 weeks" },
        { "Begin_Repeating", monday, monday },
        { "Finish_Repeating", friday, friday },
        { "Exclude_Repeating", "01/04/24", "01/04/2024" },
        // Nothing entered yet: the computed durations read empty, and
        // writing them changes nothing.
        { "TotalDuration", "9h", "" },
        { "Remaining", "1h", "" },
        { "TotalRemaining", "1h", "" },
        { "Duration", "2h", "02:00:00" },
        { "Spent", "1h", "00:00:00" },
        { "Complete", "50", "50%" },
        { "Complete", "-5", "0%" },
        { "AutoProgress", "2", "2" },
        { "Priority", "2.6", "2.6" },
        { "Priority", "1000", "1,000" },
        { "Depend_Title", "x;y", "x;y;" },
        { "Prevent_Other_Depend", "1", "1" },
        { "Prevent_Depend", "7", "1" },
        { "TimeType", "", "-2" },
        { "TimeType", "12", "12" },
        { "Baseline_Duration", "3h", "03:00:00" },
        { "Baseline_Start", monday, monday },
        { "Baseline_End", friday, friday },
        { "Baseline_Progress", "1", "1" },
        { "Auto_Baseline", "HoursDate", "HoursDate" },
        { "Auto_Baseline", "3", "FollowHours" },
        { "Command", "make;make install", "make;make install" },
        { "Bookmark", "1", "1" },
        { "Preserve", "1", "1" },
        { "Report", "1", "1" },
        { "Nonsense", "x", "" },
        { "title", "lower", "" },
    };
    for (const Row& row : rows) {
        write(row.field, row.value);
        EXPECT_EQ(read(row.field), row.expected) << row.field << " <- " << row.value;
    }
    EXPECT_EQ(read("Title"), "Plan");
    EXPECT_EQ(read("Remaining"), "02:00:00");

    write("Complete", "150");
    EXPECT_TRUE(entry->isComplete());
    EXPECT_EQ(read("Complete"), "100%");
    locale.setDateFormat(formatBefore);
}

TEST_F(EntryFields, IdUsesTheLocalesGrouping)
{
    OVLocale& locale = OVLocale::instance();
    const std::string separator = locale.getGroupSep();
    locale.setGroupSep(",");
    entry->setId(1234, entry->getCreateTime());
    EXPECT_EQ(read("Id"), "1,234");
    locale.setGroupSep(separator);
}

TEST_F(EntryFields, ResourceAndTimeTypeByNameOrNumber)
{
    Resource* ann = addTo<Resource>("R", "Ann");
    TimeType* travel = addTo<TimeType>("T", "Travel");
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(travel, nullptr);
    struct Row
    {
        const char* value;
        int expected;
    };
    for (const Row& row : { Row { "Ann", ann->getId() }, Row { "7", 7 }, Row { "", -2 } }) {
        write("Resource", row.value);
        EXPECT_EQ(entry->getProps()->getOwnResource(), row.expected) << row.value;
    }
    // A name the plan does not hold is no resource: the entry keeps its own.
    write("Resource", "7");
    EXPECT_EQ(entry->setFieldText("Resource", "", "Nobody"), OVErrC_InvalidValue);
    EXPECT_EQ(entry->getProps()->getOwnResource(), 7);
    entry->getProps()->setResource(ann->getId());
    entry->getProps()->calcResource(-1);
    EXPECT_EQ(read("Resource"), "Ann");

    write("TimeType", "travel");
    EXPECT_EQ(entry->getProps()->getOwnTimeType(), travel->getId());
    EXPECT_EQ(entry->setFieldText("TimeType", "", "Unknown"), OVErrC_InvalidValue);
    EXPECT_EQ(entry->getProps()->getOwnTimeType(), travel->getId());
    DiaryEntry* meeting = t.add("Meeting", nullptr, 'A');
    meeting->setFieldText("TimeType", "", "");
    EXPECT_EQ(meeting->getProps()->getOwnTimeType(), -4);
}

// Over every field: which are locked while the entry has children.
TEST_F(EntryFields, ReadOnlyFields)
{
    const std::set<std::string> lockedByChildren { "Start_Time", "End_Time", "Complete",
        "Duration" };
    for (const char* field : EntryField::All)
        EXPECT_FALSE(entry->isFieldReadOnly(field)) << field;
    t.add("Child", entry);
    for (const char* field : EntryField::All)
        EXPECT_EQ(entry->isFieldReadOnly(field), lockedByChildren.count(field) == 1) << field;
    EXPECT_FALSE(entry->isFieldReadOnly("Nonsense"));
}

// Over every field of the entry: a text that is no whole value of the field's kind is refused
// with its reason, and writing it leaves the field as it was.  What the field shows reads back.
TEST_F(EntryFields, EveryTypedFieldRefusesATextThatIsNoValueOfItsKind)
{
    addTo<Resource>("R", "Ann");
    addTo<TimeType>("T", "Travel");
    const std::string monday = utc(2024, 3, 4, 9).format("");
    // Texts that no field of a kind takes, and a text that gives each field a value.
    struct Kind
    {
        const char* word;
        std::vector<std::string> refused;
    };
    const Kind number { "number",
        { "xyz", "7abc", "1e999999", "-1e999999", "nan", "inf", "0x10", "2.5.1", "1 2", "+-5" } };
    const Kind percent { "percentage", { "zz", "7abc", "1e999999", "nan", "50%%", "%" } };
    const Kind length { "duration", { "abc", "2h abc", "5 apples", "-2h" } };
    const Kind date { "date", { "notadate", "no date at all" } };
    const Kind flag { "flag", { "yes", "true", "1x", "2.5", "99999999999" } };
    const Kind choice { "choice", { "xyz", "7abc", "99999999999x" } };
    const Kind days { "date list", { "12abc", "01/04/24,12abc", "01/04/24&notadate" } };
    struct Field
    {
        const char* name;
        const Kind* kind; // null: any text
        std::string valid;
        std::vector<std::string> alsoRefused;
    };
    const Field fields[] = {
        { "Title", nullptr, "Plan", {} },
        { "Details", nullptr, "Text", {} },
        { "EntryType", &choice, "Task", { "task", "Tasks" } },
        { "Start_Time", &date, monday, {} },
        { "End_Time", &date, monday, {} },
        { "Start_After", &date, monday, {} },
        { "Due_Date", &date, monday, {} },
        { "Repeating", &flag, "1", {} },
        { "Repeat_Start", &date, "+1 week", {} },
        { "Repeat_Due", &date, "+2 weeks", {} },
        { "Begin_Repeating", &date, monday, {} },
        { "Finish_Repeating", &date, monday, {} },
        { "Exclude_Repeating", &days, "01/04/24, 03/04/24&05/04/24", {} },
        { "Duration", &length, "2h", {} },
        { "Complete", &percent, "50", {} },
        { "AutoProgress", &choice, "2", { "3", "-1", "1.0" } },
        { "Priority", &number, "8", {} },
        { "Depend_Title", nullptr, "x;y", {} },
        { "Prevent_Other_Depend", &flag, "1", {} },
        { "Prevent_Depend", &flag, "1", {} },
        { "Resource", &choice, "Ann", { "Nobody" } },
        { "TimeType", &choice, "Travel", { "Unknown", "-2", "12abc" } },
        { "Baseline_Duration", &length, "3h", {} },
        { "Baseline_Start", &date, monday, {} },
        { "Baseline_End", &date, monday, {} },
        { "Baseline_Progress", &flag, "1", {} },
        { "Auto_Baseline", &choice, "HoursDate", { "7", "3abc", "hours" } },
        { "Command", nullptr, "make", {} },
        { "Bookmark", &flag, "1", {} },
        { "Preserve", &flag, "1", {} },
        { "Report", &flag, "1", {} },
    };
    std::set<std::string> written;
    for (const Field& field : fields) {
        written.insert(field.name);
        SCOPED_TRACE(field.name);
        write(field.name, field.valid);
        const std::string held = read(field.name);
        std::string message;
        EXPECT_TRUE(entry->checkFieldValue(field.name, "", held, message)) << message;
        EXPECT_EQ(entry->setFieldText(field.name, "", held), OVErrC_ok);
        EXPECT_EQ(read(field.name), held);
        if (!field.kind)
            continue;
        std::vector<std::string> refused = field.kind->refused;
        refused.insert(refused.end(), field.alsoRefused.begin(), field.alsoRefused.end());
        for (const std::string& text : refused) {
            message.clear();
            EXPECT_FALSE(entry->checkFieldValue(field.name, "", text, message)) << text;
            // A list names its item that is no date: the last one in each text here.
            // A number of digits and points written otherwise is told how to write one.
            const bool misWritten = (text == "2.5.1" || text == "1 2")
                && (field.kind->word == std::string("number")
                    || field.kind->word == std::string("percentage"));
            const std::string expected = field.kind == &days ? fieldLabel(field.name) + ": " + text
                    + " is no date list: " + text.substr(text.find_last_of(",&") + 1)
                    + " is no date"
                : misWritten
                ? fieldLabel(field.name) + ": " + text + " is no " + field.kind->word + ": "
                    + OVTypedNumber::howToWrite(
                        { OVLocale::instance().getDecimal(), OVLocale::instance().getGroupSep() })
                : fieldLabel(field.name) + ": Invalid " + field.kind->word + " value: " + text;
            EXPECT_EQ(message, expected);
            EXPECT_EQ(entry->setFieldText(field.name, "", text), OVErrC_InvalidValue) << text;
            EXPECT_EQ(read(field.name), held) << text;
        }
    }
    // Every field that a text can write is in the table above.
    for (const char* field : EntryField::All) {
        const std::string before = read(field);
        entry->setFieldText(field, "", "1");
        EXPECT_TRUE(written.count(field) || read(field) == before) << field;
    }
}

// The repeat range's fields show the range as entered: a task that does not
// repeat keeps it, and writing one end keeps the other.
TEST_F(EntryFields, RepeatRangeFieldsShowTheEnteredRange)
{
    const std::string monday = utc(2024, 3, 4, 9).format("");
    const std::string friday = utc(2024, 3, 8, 17).format("");
    entry->setEntryType('T');
    write("Repeating", "0");
    write("Begin_Repeating", monday);
    write("Finish_Repeating", friday);
    ASSERT_EQ(t.plan.runEntryPasses(), OVErrC_ok);
    EXPECT_EQ(read("Begin_Repeating"), monday);
    EXPECT_EQ(read("Finish_Repeating"), friday);
    write("Finish_Repeating", read("Finish_Repeating"));
    write("Begin_Repeating", read("Begin_Repeating"));
    const OVDateSlot range = entry->getRepeat()->getRepeatRangePair().orig;
    EXPECT_EQ(range.getStart().format(""), monday);
    EXPECT_EQ(range.getEnd().format(""), friday);
}

// A percentage beyond 0 to 100 is refused as typed; a write limits it.
TEST_F(EntryFields, CompleteOutOfRangeIsRefusedAsTypedAndLimitedAsWritten)
{
    write("Complete", "40");
    for (const char* text : { "150", "-5", "100.5" }) {
        std::string message;
        EXPECT_FALSE(entry->checkFieldValue("Complete", "", text, message)) << text;
        EXPECT_EQ(message, std::string("Complete: Value out of range 0 to 100: ") + text);
    }
    for (const char* text : { "0", "100", "12.5", " 60 % ", "+7", "" }) {
        std::string message;
        EXPECT_TRUE(entry->checkFieldValue("Complete", "", text, message)) << text;
    }
}

// The locale's grouping and decimal point are read as the field shows them.
TEST_F(EntryFields, NumbersReadTheLocalesSeparators)
{
    OVLocale& locale = OVLocale::instance();
    const std::string group = locale.getGroupSep();
    const std::string decimal = locale.getDecimal();
    locale.setGroupSep(".");
    locale.setDecimal(",");
    std::string message;
    EXPECT_TRUE(entry->checkFieldValue("Priority", "", "1.234,5", message)) << message;
    EXPECT_TRUE(entry->checkFieldValue("Complete", "", "12,5%", message)) << message;
    EXPECT_FALSE(entry->checkFieldValue("Priority", "", "1,2,3", message));
    locale.setGroupSep(group);
    locale.setDecimal(decimal);
}

// A duration field takes a length however it is written, and no text that gives none: such a
// text would be stored as no duration at all.
TEST_F(EntryFields, DurationFieldsRefuseTextsThatAreNoLength)
{
    struct Case
    {
        const char* text;
        bool accepted;
    };
    const Case cases[] = { { "", true }, { "08:00", true }, { "1:30:15", true }, { "2.5", true },
        { "2h 45m", true }, { "90 min", true }, { "1.5D", true }, { "abc", false },
        { "5 apples", false }, { "-2h", false }, { "h5", false }, { "n", false } };
    for (const char* field : { "Duration", "Baseline_Duration" }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(field) + " '" + c.text + "'");
            std::string message;
            EXPECT_EQ(entry->checkFieldValue(field, "", c.text, message), c.accepted);
            EXPECT_EQ(message,
                c.accepted ? std::string()
                           : fieldLabel(field) + ": Invalid duration value: " + c.text);
        }
    }
}

// Over every date field: a date that does not exist, or one in a zone that no zone code holds,
// is refused with the reason and leaves the field as it was, never carried into another date or
// zone; a year-first date is read as year, month and day.  A length written as a clock time is
// refused likewise when its minutes or seconds reach 60.
TEST_F(EntryFields, TypedDatesAndClockLengthsAreReadExactlyOrRefusedWithTheReason)
{
    OVLocale& locale = OVLocale::instance();
    const int format = locale.getDateFormatIndex();
    locale.setDateFormat(0); // %d/%m/%y
    const std::string held = utc(2024, 3, 4, 9).format("");
    const std::string yearFirst = OVDate::readTyped("20/12/2026 14:30").format("");
    struct Refused
    {
        const char* text;
        const char* reason;
    };
    const std::string limits = "a zone must be GMT-14 to GMT+14, daylight saving included";
    const std::string beyond15 = "GMT+15 is no zone: " + limits;
    const std::string beyond1430 = "GMT-14:30 is no zone: " + limits;
    const std::string beyond1415 = "GMT+14:15 is no zone: " + limits;
    const std::string beyondDst = "GMT+14 DST is GMT+15: " + limits;
    const Refused dates[] = { { "31/04/27", "the day must be 1 to 30 in April" },
        { "30/02/28", "the day must be 1 to 29 in February 2028" },
        { "32/01/27", "the day must be 1 to 31 in January" },
        { "0/1/27", "the day must be 1 to 31 in January" },
        { "13/13/26", "the month must be 1 to 12" },
        { "20/12/26 24:30", "the hour must be 0 to 23" },
        { "20/12/26 12:61", "the minute must be 0 to 59" },
        { "2027-02-30", "the day must be 1 to 28 in February 2027" },
        { "1/1/9998", "the year must be 1 to 9997" }, { "1/1/9999", "the year must be 1 to 9997" },
        { "22/12/26 10:00 GMT+12:30", "no zone is GMT+12:30" },
        { "22/12/26 10:00 GMT+15", beyond15.c_str() },
        { "22/12/26 10:00 GMT-14:30", beyond1430.c_str() },
        { "22/12/26 10:00 GMT+14:15", beyond1415.c_str() },
        { "22/12/26 10:00 GMT+12:30 DST", "no zone is GMT+12:30" },
        { "22/12/26 10:00 GMT+14 DST", beyondDst.c_str() } };
    // The end first, so that no start is ever after its end.
    for (const char* field : { "End_Time", "Start_Time", "Start_After", "Due_Date",
             "Begin_Repeating", "Finish_Repeating", "Baseline_Start", "Baseline_End" }) {
        SCOPED_TRACE(field);
        write(field, held);
        for (const Refused& r : dates) {
            std::string message;
            EXPECT_FALSE(entry->checkFieldValue(field, "", r.text, message)) << r.text;
            EXPECT_EQ(message, fieldLabel(field) + ": " + r.text + " is no date: " + r.reason);
            EXPECT_EQ(entry->setFieldText(field, "", r.text), OVErrC_InvalidValue) << r.text;
            EXPECT_EQ(read(field), held) << r.text;
        }
        write(field, "2026-12-20 14:30");
        EXPECT_EQ(read(field), yearFirst);
        write(field, held);
        write(field, "2026.12.20 14:30");
        EXPECT_EQ(read(field), yearFirst);
    }
    // Each day of an exclusion list is read as a typed date is, and one that
    // is none is refused with its reason.
    for (const Refused& r : dates) {
        const std::string list = std::string("01/04/24,") + r.text + "&05/04/24";
        std::string message;
        EXPECT_FALSE(entry->checkFieldValue("Exclude_Repeating", "", list, message)) << r.text;
        EXPECT_EQ(message,
            "Exclude Repeating: " + list + " is no date list: " + r.text
                + " is no date: " + r.reason);
        EXPECT_EQ(entry->setFieldText("Exclude_Repeating", "", list), OVErrC_InvalidValue);
    }
    write("Exclude_Repeating", "2027.03.21, 2027-03-23&2027-03-24");
    std::vector<OVDateSlot> excluded;
    RepeatRun::parseExclusions(read("Exclude_Repeating"), excluded, OVZoneLocal);
    ASSERT_EQ(excluded.size(), 2u);
    EXPECT_EQ(excluded[0].getStart(), OVDate::readTyped("21/03/2027 00:00"));
    EXPECT_EQ(excluded[1].getEnd(), OVDate::readTyped("24/03/2027 23:59:59"));
    // The repeat rules keep their text: a date in one is checked alike.
    for (const char* field : { "Repeat_Start", "Repeat_Due" }) {
        std::string message;
        EXPECT_FALSE(entry->checkFieldValue(field, "", "31/04/27", message)) << field;
        EXPECT_TRUE(entry->checkFieldValue(field, "", "+1 week", message)) << field;
    }
    locale.setDateFormat(format);

    const Refused lengths[] = { { "1:75", "the minutes must be below 60" },
        { "1:30:99", "the seconds must be below 60" } };
    for (const char* field : { "Duration", "Baseline_Duration" }) {
        SCOPED_TRACE(field);
        write(field, "1:59");
        for (const Refused& r : lengths) {
            std::string message;
            EXPECT_FALSE(entry->checkFieldValue(field, "", r.text, message)) << r.text;
            EXPECT_EQ(message, fieldLabel(field) + ": " + r.text + " is no duration: " + r.reason);
            EXPECT_EQ(entry->setFieldText(field, "", r.text), OVErrC_InvalidValue) << r.text;
            EXPECT_EQ(read(field), "01:59:00") << r.text;
        }
        write(field, "100:00");
        EXPECT_EQ(read(field), "100:00:00");
    }
}

// A date's text is read back on the clock the date runs on, whatever code that clock has when
// the text is typed: in Casablanca, whose hour back for Ramadan is its daylight saving, a due typed
// as "29/03/26 10:00" over one in Ramadan is 10:00 after Ramadan, typed in January or within it.
TEST_F(EntryFields, ADueTypedOverOneOfTheMachinesClockIsReadOnThatClock)
{
    const ZoneScope zone(tzCasablanca);
    OVLocale::instance().setDateFormat(0); // "dd/mm/yy"
    DiaryEntry* task = t.add("Meeting notes", nullptr, 'T');
    for (const OVDate& now : { utc(2026, 1, 10, 12), utc(2026, 3, 1, 12) }) {
        SCOPED_TRACE(now.format("%d %B %Y"));
        const FixedClock clock(now);
        task->getTime()->setDue(OVDate(2026, 2, 0, 10, 0, 0, 0, OVZoneLocal)); // 1 March, +00
        ASSERT_EQ(task->setFieldText("Due_Date", "", "29/03/26 10:00"), OVErrC_ok);
        EXPECT_EQ(task->getTime()->getOwnDue(), OVDate(2026, 2, 28, 10, 0, 0, 0, OVZoneLocal))
            << task->getTime()->getOwnDue().format("%d %B %Y %H:%M %Z");
    }
}

// A text its field refuses, written to the entry's variable directly or by a script, changes
// neither the field nor the variable, and the writer is told why.
TEST_F(EntryFields, AVariableWriteItsFieldRefusesKeepsBothAndSaysWhy)
{
    ASSERT_EQ(
        t.plan.openDatabase("", false, false, "", false, false, false, false, "", false, false),
        OVErrC_ok);
    auto* spec = new OVObjectSpec("Job");
    ASSERT_EQ(t.plan.addObjectSpec(spec), OVErrC_ok);
    DiaryEntry* job = nullptr;
    ASSERT_EQ(t.plan.createEntry(nullptr, std::string(), spec->getId(), &job), OVErrC_ok);
    const struct
    {
        const char* field;
        std::string valid;
        const char* refused;
        const char* kind;
    } cases[] = {
        { "Priority", "8", "xyz", "number" },
        { "Complete", "40", "7abc", "percentage" },
        { "Duration", "2h", "5 mangos", "duration" },
        { "Start_After", utc(2024, 3, 4, 9).format(""), "notadate", "date" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_EQ(job->setVariable(c.field, c.valid), OVErrC_ok);
        const std::string field = job->getFieldText(c.field, "");
        const std::string variable = job->getVariableText(c.field, false, false);
        const std::string stored = textOf(*job);
        const std::string reason
            = fieldLabel(c.field) + ": Invalid " + c.kind + " value: " + c.refused;

        int status = OVErrC_ok;
        const OvTest::Raised raised
            = OvTest::catchRaised([&] { status = job->setVariable(c.field, c.refused); });
        EXPECT_TRUE(isError(status));
        EXPECT_EQ(raised.details, reason);

        OVDBScript script("Set", std::string("OVSet('") + c.field + "', '" + c.refused + "');", "");
        ASSERT_EQ(script.run(job), OVErrC_ok);
        EXPECT_NE(script.getErrorText().find(reason), std::string::npos) << script.getErrorText();

        EXPECT_EQ(job->getFieldText(c.field, ""), field);
        EXPECT_EQ(job->getVariableText(c.field, false, false), variable);
        EXPECT_EQ(textOf(*job), stored);
    }
}

// --- The plan's field catalogue and bookmarks ---------------------------------

TEST(FieldCatalogue, EverySpecGetsTheFieldsFirstAndOnce)
{
    Diary plan;
    OVObjectSpec spec("Plain");
    ASSERT_EQ(plan.getFieldSpecs(&spec), OVErrC_ok);
    ASSERT_EQ(spec.getVarSpecCount(), 37);
    EXPECT_EQ(spec.getVarSpec(0)->getTag(), "Id");
    EXPECT_EQ(spec.getVarSpec(32)->getTag(), "Bookmark");
    EXPECT_EQ(spec.getVarSpec(35)->getTag(), "Auto_Baseline");
    EXPECT_EQ(spec.getVarSpec(36)->getTag(), "Command");
    for (int i = 0; i < spec.getVarSpecCount(); ++i)
        EXPECT_TRUE(spec.getVarSpec(i)->isSysValue()) << i;
    const OVVarSpec* priority = spec.findVarSpec("Priority");
    EXPECT_EQ(priority->getConstraint(), 'f');
    EXPECT_EQ(priority->getConstraintParam(), "%.1f");
    const OVVarSpec* autoBaseline = spec.findVarSpec("Auto_Baseline");
    EXPECT_EQ(autoBaseline->getConstraint(), 'c');
    EXPECT_EQ(
        autoBaseline->getConstraintParam(), "None,Hours,HoursDate,FollowHours,FollowHoursDate");

    ASSERT_EQ(plan.getFieldSpecs(&spec), OVErrC_ok);
    EXPECT_EQ(spec.getVarSpecCount(), 37);
}

TEST(FieldCatalogue, BookmarksAreEntriesThatCanHoldTheType)
{
    TestPlan t;
    ASSERT_EQ(
        t.plan.openDatabase("", false, false, "", false, false, false, false, "", false, false),
        OVErrC_ok);
    auto* item = new OVObjectSpec("Item");
    item->addVarSpec(new OVVarSpec("EntryType", "Task,Journal"));
    ASSERT_EQ(t.plan.addObjectSpec(item), OVErrC_ok);
    auto* folder = new OVObjectSpec("Folder");
    auto* items = new OVObjectSpecChild("Item", "", "E", false, true, false, -1);
    items->setSpecId(item->getId());
    ASSERT_EQ(folder->addChild(items), OVErrC_ok);
    ASSERT_EQ(t.plan.addObjectSpec(folder), OVErrC_ok);

    auto bookmarked = [&](const std::string& title, int specId) {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(t.plan.createEntry(nullptr, std::string(), specId, &entry), OVErrC_ok);
        entry->getProps()->setTitle(title);
        entry->getProps()->setBookmark(true);
        return entry;
    };
    DiaryEntry* first = bookmarked("First", folder->getId());
    bookmarked("Plain", item->getId()); // its spec holds no children
    DiaryEntry* second = bookmarked("Second", folder->getId());
    t.add("Unmarked")->getProps()->setBookmark(false);

    const int planId = t.plan.getId();
    EXPECT_EQ(t.plan.getBookmarks(-1, true),
        (std::vector<int> { planId, first->getId(), second->getId() }));
    EXPECT_EQ(
        t.plan.getBookmarks('J', false), (std::vector<int> { first->getId(), second->getId() }));
    EXPECT_TRUE(t.plan.getBookmarks('A', false).empty());
    const int secondId = second->getId();
    ASSERT_EQ(t.plan.deleteObject(secondId, std::string()), OVErrC_ok);
    EXPECT_EQ(t.plan.getBookmarks('T', false), std::vector<int> { first->getId() });
}

} // namespace

// % Complete typed under each locale is stored as that locale writes the number, or refused
// with a reason and left as it was; never another number (0.5 stored as 5 under de_DE).
TEST_F(EntryFields, CompleteTypedUnderEachLocaleIsStoredAsItReadsOrRefused)
{
    for (const char* locale : OvTest::typedNumberLocales) {
        OvTest::TypedNumberLocale scope(locale);
        for (const char* text : OvTest::typedNumberTexts) {
            SCOPED_TRACE(std::string(locale) + " " + text);
            write("Complete", "7");
            ASSERT_EQ(entry->getTime()->getCompletion(), 7);
            auto expected = OvTest::typedNumberExpected(locale, text);
            if (expected && *expected > 100)
                expected.reset();
            // Checked first, as the editor does: only a text it takes is written.
            std::string message;
            const bool taken = entry->checkFieldValue("Complete", "", text, message);
            EXPECT_EQ(taken, expected.has_value());
            if (taken) {
                EXPECT_EQ(entry->setFieldText("Complete", "", text), OVErrC_ok);
            }
            EXPECT_EQ(entry->getTime()->getCompletion(), expected ? *expected : 7);
            if (!expected) {
                EXPECT_NE(message.find("Complete: "), std::string::npos) << message;
                EXPECT_TRUE(message.find("decimal point") != std::string::npos
                    || message.find("out of range 0 to 100") != std::string::npos)
                    << message;
            }
        }
    }
}
