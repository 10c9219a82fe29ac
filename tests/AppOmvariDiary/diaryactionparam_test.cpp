// Tests of the planner action record: defaults, the owned prompter, the action texts.
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibGui/base/ovprompter.h"
#include "LibObject/object/ovidlist.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace Omvari;

// Counts its deletions.
class CountedPrompter : public OVPrompter
{
public:
    // Keeps a reference to the caller's counter, so the counter must outlive the prompter.
    explicit CountedPrompter(int& deleted)
        : m_deleted(deleted)
    {
    }
    // Counts a deletion through an OVPrompter pointer as well, because the base destructor is
    // virtual.
    ~CountedPrompter() override { ++m_deleted; }

private:
    int& m_deleted;
};

// The record's dump as text, which lets a test compare the dumped state as a whole instead of
// field by field.
std::string dumpOf(const DiaryActionParam& param)
{
    std::ostringstream out;
    param.dump(out, 0);
    return out.str();
}

TEST(DiaryActionParam, StartsWithTheDefaults)
{
    const DiaryActionParam param;
    EXPECT_EQ(param.getUserId(), -1);
    EXPECT_EQ(param.getDepth(), -1);
    EXPECT_EQ(param.getDayRange(), OVDateSlot());
    EXPECT_TRUE(param.getDate().isInfinite());
    EXPECT_EQ(param.getDuration(), OVDuration(0));
    EXPECT_EQ(param.getSelectedId().count(), 0);
    EXPECT_EQ(param.getSelectedCmdIndex(), -1);
    EXPECT_TRUE(param.getQueryParam().empty());
    EXPECT_EQ(param.getPrompter(), nullptr);
    const std::string text = dumpOf(param);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // dump begins with the class name.
    EXPECT_EQ(text.rfind("DiaryActionParam", 0), 0u);
    EXPECT_NE(text.find("Base Class"), std::string::npos);
    EXPECT_EQ(text.find("prompter"), std::string::npos);
}

TEST(DiaryActionParam, OwnsItsPrompterAndNeverSharesIt)
{
    // Declared outside the block because the records destroyed at the block's end still count into
    // it.
    int deleted = 0;
    {
        OVIdList selection;
        selection.add(7, -1);
        DiaryActionParam owner(
            selection, OVIdList(), 3, OVDateSlot(), new CountedPrompter(deleted));
        // The copy takes the selection and user but no prompter; with the same pointer in both,
        // each record would delete it.
        DiaryActionParam copy(owner);
        EXPECT_EQ(copy.getPrompter(), nullptr);
        EXPECT_EQ(copy.getSelectedId(), selection);
        EXPECT_EQ(copy.getUserId(), 3);

        DiaryActionParam target(
            OVIdList(), OVIdList(), -1, OVDateSlot(), new CountedPrompter(deleted));
        OVPrompter* own = target.getPrompter();
        // Assignment copies the context while the target keeps the prompter it already had.
        target = owner;
        EXPECT_EQ(target.getPrompter(), own);
        EXPECT_EQ(target.getUserId(), 3);
        DiaryActionParam& self = target;
        target = self;
        EXPECT_EQ(target.getUserId(), 3);

        // Handing back the pointer already held must not delete it, or the record would be left
        // with a dangling one.
        owner.setContext(selection, OVIdList(), 3, OVDateSlot(), owner.getPrompter());
        EXPECT_EQ(deleted, 0); // the prompter it holds is kept
        owner.setContext(selection, OVIdList(), 3, OVDateSlot(), new CountedPrompter(deleted));
        EXPECT_EQ(deleted, 1);
        // Passing null releases the second prompter and leaves the record without one.
        owner.setContext(selection, OVIdList(), 3, OVDateSlot(), nullptr);
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(owner.getPrompter(), nullptr);
    }
    EXPECT_EQ(deleted, 3); // the target's own, once
}

TEST(DiaryActionParam, TakesTheTextsOfEachAction)
{
    // One record serves all the calls, so values from earlier actions are still there when a later
    // one is read.
    DiaryActionParam param;
    param.setFromAction("Postpone", "+1 day", "+2 days", "x", "y");
    EXPECT_EQ(param.getPostponeStart(), "+1 day");
    EXPECT_EQ(param.getPostponeEnd(), "+2 days");

    param.setFromAction("Query", "Open", "a", "b", "c");
    EXPECT_EQ(param.getQuery(), "Open");
    EXPECT_EQ(param.getQueryParam(), (std::vector<std::string> { "a", "b", "c" }));
    // An empty first parameter means no parameters at all: "b" is dropped, and so are the three
    // from the call before.
    param.setFromAction("Query", "Open", "", "b", "");
    EXPECT_TRUE(param.getQueryParam().empty());

    param.setFromAction("Find", "word", "", "", "");
    EXPECT_EQ(param.getSearch(), "word");

    param.setFromAction("AddSession", "2024-03-05", "1:30", "Ann", "");
    EXPECT_EQ(param.getDate(), OVDate::fromText("2024-03-05"));
    // "1:30" is read as hours and minutes: 3600 + 1800 = 5400 seconds.
    EXPECT_EQ(param.getDuration(), OVDuration(5400));
    EXPECT_EQ(param.getUserName(), "Ann");
    // ClearSession takes no length, so the user name moves up to the second text.
    param.setFromAction("ClearSession", "2024-03-06", "Bea", "", "");
    EXPECT_EQ(param.getDate(), OVDate::fromText("2024-03-06"));
    EXPECT_EQ(param.getUserName(), "Bea");

    // Two entries are selected beforehand to show that GoID replaces the selection instead of
    // adding to it.
    param.editSelectedId().add(4, 2);
    param.editSelectedId().add(5, -1);
    // The leading digits are used and the rest is ignored, giving entry 12 with item -1.
    param.setFromAction("GoID", "12abc", "", "", "");
    OVIdList only;
    only.add(12, -1);
    EXPECT_EQ(param.getSelectedId(), only);
    // A text without leading digits gives id 0, not -1.
    param.setFromAction("GoID", "none", "", "", "");
    EXPECT_EQ(param.getSelectedId().getFirstId(), 0);

    const struct
    {
        const char* depth;
        // An empty depth gives -1, the default, while a text that is no number gives 0, the same
        // as "0".
        int expected;
    } depths[] = { { "", -1 }, { "3", 3 }, { "0", 0 }, { "x", 0 } };
    for (const auto& row : depths) {
        param.setFromAction("ExportTree", "tree.csv", row.depth, "", "");
        EXPECT_EQ(param.getDepth(), row.expected) << row.depth;
    }
    EXPECT_EQ(param.getFileName(), "tree.csv");
    param.setFromAction("ImportTasks", "in.csv", "", "", "");
    EXPECT_EQ(param.getFileName(), "in.csv");
    param.setFromAction("ExportQuery", "q.csv", "", "", "");
    EXPECT_EQ(param.getFileName(), "q.csv");

    // Names must match exactly, including case and length. An action that takes no texts, such as
    // Edit, leaves the dump unchanged too.
    const std::string before = dumpOf(param);
    for (const char* name : { "Edit", "postpone", "GoIDs", "" })
        param.setFromAction(name, "1", "2", "3", "4");
    EXPECT_EQ(dumpOf(param), before);
}

} // namespace
