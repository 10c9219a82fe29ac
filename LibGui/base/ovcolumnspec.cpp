// Column widths and widget size limits from declared column rules.
#include "LibGui/base/ovcolumnspec.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"

#include <algorithm>
#include <string>

namespace Omvari {

namespace {

// The width within the rule's least and greatest width (the least first, so
// a rule whose limits cross gives its greatest width).
int withinLimits(int width, const OVColumnDetails& rule)
{
    if (width < rule.m_min) {
        width = rule.m_min;
    }
    // Tested after the least width, so with limits 50 and 30 a width of 40 first rises to 50 and
    // then ends at 30.
    if (width > rule.m_max) {
        width = rule.m_max;
    }
    return width;
}

} // namespace

OVColumnDetails::~OVColumnDetails() = default;

std::ostream& OVColumnDetails::dump(std::ostream& os, int indent) const
{
    OVDump d("OVColumnDetails", os, indent);
    OV_DUMP(d, m_min);
    OV_DUMP(d, m_max);
    OV_DUMP(d, m_resize);
    OV_DUMP(d, m_fill);
    OV_DUMP(d, m_hidden);
    return os;
}

struct OVColumnSpec::Impl
{
    std::vector<OVColumnDetails> m_column; // rule i belongs to column i
    int m_mode = 0; // 1: columns without a rule are sized to their content
    int m_fillColumn = -1; // shown by the dump only; the rules pick the fill column
    bool m_showAllColumns = false; // the fill column shrinks so that all columns fit
    bool m_resizeWidth = false; // the widget's width follows the columns
    bool m_forceWidth = false; // with m_resizeWidth: the width is fixed
    int m_minWidth = 0;
    int m_maxWidth = 10000; // 0 or less: no maximum when resizing
    bool m_resizeHeight = false; // the widget's height follows its content
    bool m_forceHeight = false; // with m_resizeHeight: the height is fixed
    int m_minHeight = 0;
    int m_maxHeight = 10000;

    // The rules of the first n columns; missing ones are default rules.
    std::vector<OVColumnDetails> workingRules(std::size_t n) const
    {
        // std::min keeps the end of the copied range inside m_column when the widget has more
        // columns than rules; with fewer columns, the surplus rules are left out.
        std::vector<OVColumnDetails> rules(
            m_column.begin(), m_column.begin() + std::min(n, m_column.size()));
        OVColumnDetails missing;
        missing.m_resize = m_mode == 1;
        // With two stored rules and n = 4, columns 2 and 3 get copies of missing, so only the mode
        // decides whether they are sized to their content.
        rules.resize(n, missing);
        return rules;
    }
};

OVColumnSpec::OVColumnSpec(int mode, int fillColumn)
    : impl(std::make_unique<Impl>())
{
    impl->m_mode = mode;
    impl->m_fillColumn = fillColumn;
}

void OVColumnSpec::setMode(int mode)
{
    impl->m_mode = mode;
}

int OVColumnSpec::getMode() const
{
    return impl->m_mode;
}

// Defined here, where Impl is complete, because unique_ptr cannot delete the type that the header
// only declares.
OVColumnSpec::~OVColumnSpec() = default;

void OVColumnSpec::addColumn(unsigned fit, int min, int max)
{
    OVColumnDetails rule;
    // Each option is its own bit, so a fit of 3 both sizes the column to its content and lets it
    // fill.
    rule.m_resize = fit & ColumnResized;
    rule.m_fill = fit & ColumnFills;
    rule.m_min = min;
    rule.m_max = max;
    impl->m_column.push_back(rule);
}

void OVColumnSpec::clearColumns()
{
    impl->m_column.clear();
}

// The pointer leads into the vector itself: a change made through it counts at the next
// computation, and a later addColumn or clearColumns can leave it dangling.
OVColumnDetails* OVColumnSpec::getColumn(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= impl->m_column.size()) {
        return nullptr;
    }
    return &impl->m_column[index];
}

void OVColumnSpec::setLimits(
    unsigned rules, int minWidth, int maxWidth, int minHeight, int maxHeight)
{
    // Each call replaces all the flags, so an option missing from rules is switched off; the
    // column rules stay as they are.
    impl->m_showAllColumns = rules & ShowAllColumns;
    impl->m_resizeWidth = rules & ResizeWidth;
    impl->m_forceWidth = rules & ForceWidth;
    impl->m_minWidth = minWidth;
    impl->m_maxWidth = maxWidth;
    impl->m_resizeHeight = rules & ResizeHeight;
    impl->m_forceHeight = rules & ForceHeight;
    impl->m_minHeight = minHeight;
    impl->m_maxHeight = maxHeight;
}

bool OVColumnSpec::computeHeight(int currentHeight, int extraHeight, int contentHeight,
    int& minHeight, int& maxHeight, bool& scroll) const
{
    if (!impl->m_resizeHeight) {
        minHeight = impl->m_minHeight;
        maxHeight = impl->m_maxHeight;
        // The height is not derived from the content here, so the content is measured against the
        // present height: 20 extra and 300 of content scroll in a height of 250.
        scroll = extraHeight + contentHeight > currentHeight;
        return false;
    }
    int needed = extraHeight + contentHeight;
    scroll = false;
    if (needed > impl->m_maxHeight) {
        scroll = true;
        needed = impl->m_maxHeight;
    }
    // Applied after the maximum, so the least height wins if the two limits cross, the reverse of
    // withinLimits.
    needed = std::max(needed, impl->m_minHeight);
    // The widget may not grow past its content. With 20 extra, 300 of content and limits 100 to
    // 200, needed falls from 320 to 200, which becomes the maximum; the minimum is 200 when
    // forced, else 100.
    maxHeight = needed;
    if (impl->m_forceHeight) {
        minHeight = needed;
    } else {
        minHeight = impl->m_minHeight;
        // An unforced widget can still be made as small as m_minHeight, so content taller than
        // that may need scrolling even though it fits now.
        scroll = scroll || needed > impl->m_minHeight;
    }
    return true;
}

bool OVColumnSpec::allocateWidths(int availableWidth, int extraWidth, bool grow,
    const std::vector<int>& actual, const std::vector<int>& contents, std::vector<int>& widths,
    int& minWidth, int& maxWidth, bool& scroll) const
{
    // An empty list has to stop here: rules.size() - 1 below would wrap around and widths[fill]
    // would lie outside the vector. The output arguments are left untouched.
    if (actual.empty()) {
        raiseInternalError(OVErrC_Assert, OV_HERE, "Assertion Failed: actual.size() > 0");
        return true;
    }
    if (actual.size() != contents.size()) {
        raiseInternalError(
            OVErrC_Assert, OV_HERE, "Assertion Failed: actual.size() == contents.size()");
        return true;
    }
    const std::vector<OVColumnDetails> rules = impl->workingRules(actual.size());
    const auto fillRule = std::find_if(
        rules.begin(), rules.end(), [](const OVColumnDetails& r) { return r.m_fill; });
    // Without a filling rule the last column takes the difference.
    const std::size_t fill = fillRule != rules.end()
        ? static_cast<std::size_t>(fillRule - rules.begin())
        : rules.size() - 1;

    widths.clear();
    int total = extraWidth + 2;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        int width = actual[i];
        if (rules[i].m_hidden) {
            width = 0;
        } else if (rules[i].m_resize) {
            width = withinLimits(contents[i], rules[i]);
        }
        widths.push_back(width);
        total += width;
    }

    int target = availableWidth;
    if (impl->m_resizeWidth) {
        // With limits 200 and 400, a total of 450 gives 400 and a total of 150 gives 200. With a
        // maximum of 0, the 450 stays.
        target = total > impl->m_maxWidth && impl->m_maxWidth > 0
            ? impl->m_maxWidth
            : std::max(total, impl->m_minWidth);
    }
    // ShowAllColumns applies the difference in both directions and regardless of grow; without it
    // the fill column can only gain. For a target of 300 and a total of 340, a fill column of 120
    // shrinks to 80, or only to 100 if that is its least width.
    if (impl->m_showAllColumns || (total < target && grow)) {
        widths[fill] = withinLimits(widths[fill] + target - total, rules[fill]);
    }

    if (impl->m_resizeWidth) {
        maxWidth = target;
        minWidth = impl->m_forceWidth ? target : impl->m_minWidth;
    } else {
        minWidth = impl->m_minWidth;
        maxWidth = impl->m_maxWidth;
    }
    // A width that follows the columns without being fixed can still be reduced to m_minWidth, so
    // scroll is set then even when the columns fit the target.
    scroll = total > target || (impl->m_resizeWidth && !impl->m_forceWidth);
    return impl->m_resizeWidth;
}

std::ostream& OVColumnSpec::dump(std::ostream& os, int indent) const
{
    OVDump d("OVColumnSpec", os, indent);
    // Only stored rules are listed; the default ones that workingRules adds for further columns
    // exist just during a computation.
    for (std::size_t i = 0; i < impl->m_column.size(); ++i) {
        d.addObject("impl->m_column", impl->m_column[i], static_cast<int>(i));
    }
    OV_DUMP(d, impl->m_mode);
    OV_DUMP(d, impl->m_fillColumn);
    OV_DUMP(d, impl->m_showAllColumns);
    OV_DUMP(d, impl->m_resizeWidth);
    OV_DUMP(d, impl->m_forceWidth);
    OV_DUMP(d, impl->m_minWidth);
    OV_DUMP(d, impl->m_maxWidth);
    OV_DUMP(d, impl->m_resizeHeight);
    OV_DUMP(d, impl->m_forceHeight);
    OV_DUMP(d, impl->m_minHeight);
    OV_DUMP(d, impl->m_maxHeight);
    return os;
}

} // namespace Omvari
