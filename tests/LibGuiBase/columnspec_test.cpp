// Tests of the column width and widget height rules.
#include "LibCore/error/overror.h"
#include "LibGui/base/ovcolumnspec.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace Omvari;

namespace {

// One row of the AllocateWidths table: the inputs first, then the values expected in the four
// output arguments and the return value.
struct WidthCase
{
    const char* name;
    int mode;
    // Applied to a fresh spec before the call, so rows cannot influence one another.
    std::function<void(OVColumnSpec&)> setUp; // rules and limits
    int available;
    std::vector<int> actual;
    std::vector<int> contents;
    std::vector<int> widths; // expected
    int minWidth;
    int maxWidth;
    bool scroll;
    // Expected to be true just in the rows that set ResizeWidth, where the widget's own width
    // follows the columns.
    bool result;
};

// Leaves the spec as constructed: no column rules, no resize flags and limits of 0 to 10000, as
// the Dump test shows.
void noRules(OVColumnSpec&) { }

// The numbers after the flags are minimum and maximum width, then minimum and maximum height.
// ForceWidth is added on top of ResizeWidth, not used instead of it.
void resizeWidth(OVColumnSpec& spec, bool force)
{
    spec.setLimits(
        OVColumnSpec::ResizeWidth | (force ? OVColumnSpec::ForceWidth : 0u), 0, 10000, 0, 10000);
}

} // namespace

// Where a column can take up the spare width, the expected widths add up to the available width
// less 22: the 20 passed in the call and 2 more. With 500 available that is 478, so columns of 100
// and 100 leave 278 for the last. Where the widget follows its columns the same 22 is added
// instead: 300 + 22 = 322.
TEST(ColumnSpec, AllocateWidths)
{
    const std::vector<int> hundreds { 100, 100, 100 };
    const std::vector<int> contents { 40, 60, 80 };
    // In the resizing rows scrolling is expected when the minimum width is below the 322 needed.
    // The unforced row has minimum 0 and scrolls, the forced row has 322 and does not, and the row
    // capped at 300 scrolls again.
    const WidthCase cases[] = {
        { "last column takes the spare width", 0, noRules, 500, hundreds, contents,
            { 100, 100, 278 }, 0, 10000, false, false },
        { "mode 1 sizes columns without rules to content", 1, noRules, 500, hundreds, contents,
            { 40, 60, 378 }, 0, 10000, false, false },
        { "show all columns shrinks the fill column", 0,
            [](OVColumnSpec& s) { s.setLimits(OVColumnSpec::ShowAllColumns, 0, 10000, 0, 10000); },
            250, hundreds, contents, { 100, 100, 28 }, 0, 10000, true, false },
        { "widget width follows the columns", 0, [](OVColumnSpec& s) { resizeWidth(s, false); },
            500, hundreds, contents, { 100, 100, 100 }, 0, 322, true, true },
        { "forced width is fixed", 0, [](OVColumnSpec& s) { resizeWidth(s, true); }, 500, hundreds,
            contents, { 100, 100, 100 }, 322, 322, false, true },
        { "resized width capped by the maximum", 0,
            [](OVColumnSpec& s) {
                // The maximum of 300 is below the 322 needed, so both the minimum and maximum come
                // out as 300 while the columns keep their 100 each.
                s.setLimits(OVColumnSpec::ResizeWidth | OVColumnSpec::ForceWidth, 0, 300, 0, 0);
            },
            500, hundreds, contents, { 100, 100, 100 }, 300, 300, true, true },
        { "sized rule keeps within its limits", 0,
            [](OVColumnSpec& s) { s.addColumn(OVColumnSpec::ColumnResized, 50, 50); }, 500,
            hundreds, { 500, 60, 80 }, { 50, 100, 328 }, 0, 10000, false, false },
        { "fill rule takes the spare width up to its maximum", 0,
            [](OVColumnSpec& s) { s.addColumn(OVColumnSpec::ColumnFills, 0, 150); }, 500, hundreds,
            contents, { 150, 100, 100 }, 0, 10000, false, false },
        { "hidden column gets nothing", 0,
            [](OVColumnSpec& s) {
                // Rules are matched to columns by position, so a second rule has to exist before
                // column 1 can be hidden.
                s.addColumn(OVColumnSpec::ColumnKept, 0, 10000);
                s.addColumn(OVColumnSpec::ColumnKept, 0, 10000);
                // The hidden column counts as 0 and its 100 goes to the last column: 478 - 100 - 0
                // = 378.
                s.getColumn(1)->m_hidden = true;
            },
            500, hundreds, contents, { 100, 0, 378 }, 0, 10000, false, false },
        { "hidden fill column still receives the spare width", 0,
            [](OVColumnSpec& s) {
                // Differs from the row before in the second rule, which fills. The spare width
                // then goes to column 1 although it is hidden, 478 - 100 - 100 = 278, and the last
                // column stays at 100.
                s.addColumn(OVColumnSpec::ColumnKept, 0, 10000);
                s.addColumn(OVColumnSpec::ColumnFills, 0, 10000);
                s.getColumn(1)->m_hidden = true;
            },
            500, hundreds, contents, { 100, 278, 100 }, 0, 10000, false, false },
        { "rules beyond the columns are ignored", 0,
            [](OVColumnSpec& s) {
                // Three rules for two columns. The first sizes column 0 to its content of 40. The
                // fill rule has no column to act on, so the last real column takes the rest: 478 -
                // 40 = 438.
                s.addColumn(OVColumnSpec::ColumnResized, 0, 10000);
                s.addColumn(OVColumnSpec::ColumnKept, 0, 10000);
                s.addColumn(OVColumnSpec::ColumnFills, 0, 10000);
            },
            500, { 100, 100 }, { 40, 60 }, { 40, 438 }, 0, 10000, false, false },
        { "missing rules act as default rules of the mode", 1,
            [](OVColumnSpec& s) { s.addColumn(OVColumnSpec::ColumnKept, 0, 10000); }, 500, hundreds,
            contents, { 100, 60, 318 }, 0, 10000, false, false },
        { "columns wider than the widget scroll", 0, noRules, 200, hundreds, contents,
            { 100, 100, 100 }, 0, 10000, true, false },
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the fill column. With -1 no column is named, and the spare width
        // goes to a column with a fill rule or else to the last one.
        OVColumnSpec spec(c.mode, -1);
        c.setUp(spec);
        // The outputs start with values that no row expects, so a result that was not written, or
        // widths appended to the old list, would fail the comparison.
        std::vector<int> widths { 999 };
        int minWidth = -7;
        int maxWidth = -7;
        // Starts as the opposite of the expected value, because a bool has no spare value to mark
        // it as unwritten.
        bool scroll = !c.scroll;
        const bool result = spec.allocateWidths(
            c.available, 20, true, c.actual, c.contents, widths, minWidth, maxWidth, scroll);
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(minWidth, c.minWidth);
        EXPECT_EQ(maxWidth, c.maxWidth);
        EXPECT_EQ(scroll, c.scroll);
        EXPECT_EQ(result, c.result);
    }
}

// Two columns are laid out with a single rule. The missing rule has to be supplied during the
// computation without being stored in the spec, so getColumn(1) still gives null afterwards.
TEST(ColumnSpec, ComputationsLeaveTheRulesUnchanged)
{
    OVColumnSpec spec(1, -1);
    spec.addColumn(OVColumnSpec::ColumnResized | OVColumnSpec::ColumnFills, 0, 10000);
    std::vector<int> widths;
    int minWidth = 0;
    int maxWidth = 0;
    bool scroll = false;
    spec.allocateWidths(
        500, 20, true, { 100, 100 }, { 10, 10 }, widths, minWidth, maxWidth, scroll);
    EXPECT_EQ(spec.getColumn(1), nullptr);
    // An index outside the stored rules gives null, below zero as well as past the end.
    EXPECT_EQ(spec.getColumn(-1), nullptr);
    EXPECT_EQ(spec.getColumn(0)->m_max, 10000);
    spec.clearColumns();
    EXPECT_EQ(spec.getColumn(0), nullptr);
}

// The two lists must have the same length and at least one entry. The first case has equal lengths
// and fails on emptiness alone; the second is filled but uneven.
TEST(ColumnSpec, BadWidthListsAreProgramErrors)
{
    struct Case
    {
        std::vector<int> actual;
        std::vector<int> contents;
        // Contains the asserted expression word for word, so renaming the parameters or rewording
        // the condition in allocateWidths changes the expected text.
        const char* message;
    };
    const Case cases[] = {
        { {}, {}, "Assertion Failed: actual.size() > 0" },
        { { 10, 10 }, { 10 }, "Assertion Failed: actual.size() == contents.size()" },
    };
    for (const Case& c : cases) {
        OVColumnSpec spec(0, -1);
        std::vector<int> widths { 1, 2 };
        int minWidth = -1;
        int maxWidth = -1;
        bool scroll = false;
        EXPECT_THROW(spec.allocateWidths(
                         100, 5, true, c.actual, c.contents, widths, minWidth, maxWidth, scroll),
            OVErrDetails);
        EXPECT_EQ(OVError::instance()->pendingCode(), OVErrC_Assert);
        EXPECT_EQ(OVError::instance()->pendingAspect(0), c.message);
        // The error stays registered after the exception is caught. Taking it off lets the next
        // case see its own error and leaves nothing behind for later tests.
        OVError::instance()->popPendingError();
        // The checks come before any output is written, so a caller that catches the exception
        // still has its old values.
        EXPECT_EQ(widths, (std::vector<int> { 1, 2 }));
        EXPECT_EQ(minWidth, -1);
    }
}

// The height needed is the content plus the 20 passed in: 300 + 20 = 320. A resizing widget gets
// this as its maximum, capped at 10000, and a forced one gets it as its minimum too. A fixed
// widget keeps its limits and compares 320 with its current height, so 400 fits and 300 scrolls.
TEST(ColumnSpec, ComputeHeight)
{
    struct Case
    {
        const char* name;
        bool resize;
        bool force;
        int current;
        int content;
        int minHeight;
        int maxHeight;
        bool scroll;
    };
    const Case cases[] = {
        { "follows content", true, false, 0, 300, 0, 320, true },
        { "forced follows content", true, true, 0, 300, 320, 320, false },
        { "capped by the maximum", true, false, 0, 20000, 0, 10000, true },
        { "forced capped by the maximum", true, true, 0, 20000, 10000, 10000, true },
        { "fixed widget, content fits", false, false, 400, 300, 0, 10000, false },
        { "fixed widget, content too high", false, false, 300, 300, 0, 10000, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OVColumnSpec spec(0, -1);
        spec.setLimits((c.resize ? OVColumnSpec::ResizeHeight : 0u)
                | (c.force ? OVColumnSpec::ForceHeight : 0u),
            0, 10000, 0, 10000);
        int minHeight = -1;
        int maxHeight = -1;
        bool scroll = !c.scroll;
        // The return value says whether the height follows the content, which depends on
        // ResizeHeight and not on whether the limits changed.
        EXPECT_EQ(
            spec.computeHeight(c.current, 20, c.content, minHeight, maxHeight, scroll), c.resize);
        EXPECT_EQ(minHeight, c.minHeight);
        EXPECT_EQ(maxHeight, c.maxHeight);
        EXPECT_EQ(scroll, c.scroll);
    }
}

// The content needs 50 + 5 = 55, below the minimum of 200, so both limits become 200. Even at its
// smallest the widget then holds the content, and scroll must be switched off from its starting
// value of true.
TEST(ColumnSpec, HeightRaisedToTheMinimum)
{
    OVColumnSpec spec(0, -1);
    spec.setLimits(OVColumnSpec::ResizeHeight, 0, 10000, 200, 10000);
    int minHeight = 0;
    int maxHeight = 0;
    bool scroll = true;
    spec.computeHeight(0, 5, 50, minHeight, maxHeight, scroll);
    EXPECT_EQ(minHeight, 200);
    EXPECT_EQ(maxHeight, 200);
    EXPECT_FALSE(scroll);
}

// The limits and flags shown are those of a spec on which setLimits was not called. The text is
// compared whole, so a new member in the dump or a change in label padding has to be repeated
// here.
TEST(ColumnSpec, Dump)
{
    OVColumnSpec spec(1, -1);
    spec.addColumn(OVColumnSpec::ColumnResized, 5, 50);
    std::ostringstream out;
    spec.dump(out, 0);
    EXPECT_EQ(out.str(),
        "OVColumnSpec\n"
        " column[0]\n"
        "    OVColumnDetails\n"
        "     min:    5\n"
        "     max:    50\n"
        "     resize: 1\n"
        "     fill:   0\n"
        "     hidden: 0\n"
        " mode:           1\n"
        " fillColumn:     -1\n"
        " showAllColumns: 0\n"
        " resizeWidth:    0\n"
        " forceWidth:     0\n"
        " minWidth:       0\n"
        " maxWidth:       10000\n"
        " resizeHeight:   0\n"
        " forceHeight:    0\n"
        " minHeight:      0\n"
        " maxHeight:      10000\n");
}
