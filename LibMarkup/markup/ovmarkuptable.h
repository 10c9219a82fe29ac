// OVMarkupTable and OVMarkupTableCell: a table of paragraph cells.
#pragma once

#include "LibMarkup/markup/ovmarkupelement.h"

namespace Omvari {

class OVMarkupParagraph;

// One cell: its own style (the background colour is the cell colour) and a
// paragraph with its content.
class OVMarkupTableCell : public OVMarkupElement
{
public:
    OVMarkupTableCell();
    OVMarkupTableCell(const OVMarkupTableCell& other);
    ~OVMarkupTableCell() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    OVMarkupParagraph& getParagraph();
    const OVMarkupParagraph& getParagraph() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Heading cells (one per column) and rows of body cells.  Every row holds
// exactly as many cells as there are heading cells.
class OVMarkupTable : public OVMarkupElement
{
public:
    OVMarkupTable();
    OVMarkupTable(const OVMarkupTable& other);
    ~OVMarkupTable() override;

    OVMarkupElement* clone() const override;
    std::ostream& dump(std::ostream& os, int indent) const override;

    // Grow the table to reach the cell and put the text into it.  The cell
    // stays owned by the table; null for a negative column or row.
    OVMarkupTableCell* setHeading(const std::string& text, int column);
    OVMarkupTableCell* setCell(const std::string& text, int column, int row);

    // Reads outside the table give an empty default cell that callers must
    // not change.
    const OVMarkupTableCell& getHeading(int column) const;
    const OVMarkupTableCell& getCell(int column, int row) const;

    // True when at least one heading cell holds an element.
    bool hasHeadings() const;
    int getColumnCount() const;
    int getRowCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
