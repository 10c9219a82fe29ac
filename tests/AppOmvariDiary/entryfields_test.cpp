// Tests of reading and writing entry fields by name, and of the plan's field catalogue.
#include "entrytestplan.h"

#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/fields/entryfield.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDate/date/ovlocale.h"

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
        { "EntryType", "task", "Object" },
        { "EntryType", "Task", "Task" },
        { "Start_Time", monday, monday },
        { "End_Time", friday, friday },
        { "Start_After", monday, monday },
        { "Due_Date", friday, friday },
        { "Repeating", "1", "1" },
        { "Repeating", "no", "0" },
        { "Repeat_Start", "+1 week", "+1 week" },
        { "Repeat_Due", "+2 weeks", "+2 weeks" },
        { "Begin_Repeating", monday, monday },
        { "Finish_Repeating", friday, friday },
        { "Exclude_Repeating", "01/04/24", "01/04/24" },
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
        { "Priority", "2.6", "3" },
        { "Depend_Title", "x;y", "x;y;" },
        { "Prevent_Other_Depend", "1", "1" },
        { "Prevent_Depend", "7", "1" },
        { "TimeType", "", "-2" },
        { "TimeType", "12", "12" },
        { "TimeType", "-2", "12" },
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
    for (const Row& row :
        { Row { "Ann", ann->getId() }, Row { "7", 7 }, Row { "Nobody", -2 }, Row { "", -2 } }) {
        write("Resource", row.value);
        EXPECT_EQ(entry->getProps()->getOwnResource(), row.expected) << row.value;
    }
    entry->getProps()->setResource(ann->getId());
    entry->getProps()->calcResource(-1);
    EXPECT_EQ(read("Resource"), "Ann");

    write("TimeType", "travel");
    EXPECT_EQ(entry->getProps()->getOwnTimeType(), travel->getId());
    write("TimeType", "Unknown");
    EXPECT_EQ(entry->getProps()->getOwnTimeType(), travel->getId());
    DiaryEntry* meeting = t.add("Meeting", nullptr, 'A');
    meeting->setFieldText("TimeType", "", "");
    EXPECT_EQ(meeting->getProps()->getOwnTimeType(), -4);
}

// Over every field: which are locked while the entry has children, and which
// refuse a text that gives no date.
TEST_F(EntryFields, ReadOnlyFieldsAndRefusedDates)
{
    const std::set<std::string> lockedByChildren { "Start_Time", "End_Time", "Complete",
        "Duration" };
    const std::set<std::string> dates { "Start_Time", "End_Time", "Start_After", "Due_Date",
        "Repeat_Start", "Repeat_Due" };
    const std::set<std::string> durations { "Duration", "Baseline_Duration" };
    for (const char* field : EntryField::All)
        EXPECT_FALSE(entry->isFieldReadOnly(field)) << field;
    t.add("Child", entry);
    for (const char* field : EntryField::All) {
        EXPECT_EQ(entry->isFieldReadOnly(field), lockedByChildren.count(field) == 1) << field;
        std::string message = "kept";
        EXPECT_TRUE(entry->checkFieldValue(field, "", "4 March 2024", message)) << field;
        const bool refused = dates.count(field) || durations.count(field);
        EXPECT_EQ(entry->checkFieldValue(field, "", "no date at all", message), !refused) << field;
        const std::string kind = dates.count(field) ? "date" : "duration";
        EXPECT_EQ(message,
            refused ? std::string(field) + ": Invalid " + kind + " value: no date at all" : "kept");
    }
    EXPECT_FALSE(entry->isFieldReadOnly("Nonsense"));
    std::string message = "kept";
    EXPECT_TRUE(entry->checkFieldValue("Nonsense", "", "no date at all", message));
    EXPECT_EQ(message, "kept");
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
                           : std::string(field) + ": Invalid duration value: " + c.text);
        }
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
