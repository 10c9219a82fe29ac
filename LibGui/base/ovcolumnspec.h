// Layout rules of a list, tree or table widget: column widths and the
// widget's size limits, computed from sizes that the widget measures.
#pragma once

#include <iosfwd>
#include <memory>
#include <vector>

namespace Omvari {

// The rule of one column.  A plain record: the widgets set its flags directly.
class OVColumnDetails
{
public:
    OVColumnDetails() = default;
    OVColumnDetails(const OVColumnDetails& other) = default;
    OVColumnDetails& operator=(const OVColumnDetails& other) = default;
    virtual ~OVColumnDetails();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    int m_min = 0; // least width of a sized column and of the fill column
    int m_max = 10000; // greatest width of a sized column and of the fill column
    bool m_resize = false; // sized to its content, else kept at its current width
    bool m_fill = false; // takes the width left over; the first such rule wins
    bool m_hidden = false; // gets the width 0
};

// All sizes are in pixels.  The computations change nothing in the
// specification: they work on a copy of the rules.
class OVColumnSpec
{
public:
    // mode 1 sizes a column without a rule to its content; any other mode
    // leaves it at its current width.
    OVColumnSpec(int mode, int fillColumn);
    OVColumnSpec(const OVColumnSpec& other) = delete;
    OVColumnSpec& operator=(const OVColumnSpec& other) = delete;
    virtual ~OVColumnSpec();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Takes effect at the next computation.
    void setMode(int mode);
    int getMode() const;

    // How a column takes its width; the options combine with |.
    enum ColumnFit : unsigned {
        ColumnKept = 0, // kept at its current width
        ColumnResized = 1, // sized to its content
        ColumnFills = 2, // takes the width left over; the first such column wins
    };
    // fit: ColumnFit values or'd together.
    void addColumn(unsigned fit, int min, int max);
    void clearColumns();
    // The rule of a column, or null when there is none.
    OVColumnDetails* getColumn(int index);

    // How the widget's size follows its content; the options combine with |.
    enum SizeRule : unsigned {
        SizeFree = 0,
        ShowAllColumns = 1, // the fill column shrinks so that all columns fit
        ResizeWidth = 2, // the widget's width follows the columns
        ForceWidth = 4, // with ResizeWidth: the width is fixed
        ResizeHeight = 8, // the widget's height follows its content
        ForceHeight = 16, // with ResizeHeight: the height is fixed
    };
    // rules: SizeRule values or'd together.
    void setLimits(unsigned rules, int minWidth, int maxWidth, int minHeight, int maxHeight);

    // The widget's height limits from its content; true when the height
    // follows the content.  scroll: the content may not fit vertically.
    bool computeHeight(int currentHeight, int extraHeight, int contentHeight, int& minHeight,
        int& maxHeight, bool& scroll) const;

    // The width of every column and the widget's width limits; true when the
    // widget's width follows the columns.  actual and contents hold one
    // width per column, at least one; anything else is a program error.
    // scroll: the columns may not fit horizontally.
    bool allocateWidths(int availableWidth, int extraWidth, bool grow,
        const std::vector<int>& actual, const std::vector<int>& contents, std::vector<int>& widths,
        int& minWidth, int& maxWidth, bool& scroll) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
