// The markup table with its heading and body cells.
#include "LibMarkup/markup/ovmarkuptable.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibMarkup/markup/ovmarkupparagraph.h"

namespace Omvari {

// Stores a rectangular table of cells, each wrapping one paragraph, that grows as headings and
// cells are set. The heading row fixes the width: growColumns widens it together with the body
// rows, and growRows gives new rows that same width. The setters grow the table first and then
// replace the cell's paragraph through putText. Reads do not grow it; outside the table they
// answer one default cell kept per table.
struct OVMarkupTableCell::Impl
{
    OVMarkupParagraph m_paragraph; // the cell's content
};

OVMarkupTableCell::OVMarkupTableCell()
    : OVMarkupElement(true)
    , impl(std::make_unique<Impl>())
{
}

// Copying Impl runs the paragraph's copy constructor, so the content is cloned and not shared.
OVMarkupTableCell::OVMarkupTableCell(const OVMarkupTableCell& other)
    : OVMarkupElement(other)
    , impl(std::make_unique<Impl>(*other.impl))
{
}

OVMarkupTableCell::~OVMarkupTableCell() = default;

std::ostream& OVMarkupTableCell::dump(std::ostream& os, int indent) const
{
    OVDump d("OVMarkupTableCell", os, indent);
    d.addObject("m_paragraph", impl->m_paragraph);
    d.base<OVMarkupElement>(*this);
    return os;
}

OVMarkupParagraph& OVMarkupTableCell::getParagraph()
{
    return impl->m_paragraph;
}
const OVMarkupParagraph& OVMarkupTableCell::getParagraph() const
{
    return impl->m_paragraph;
}

using OVMarkupRow = OVPtrArray<OVMarkupTableCell>;

struct OVMarkupTable::Impl
{
    OVPtrArray<OVMarkupTableCell> m_title; // heading cell of each column
    OVPtrArray<OVMarkupRow> m_rows; // body cells, row by row
    OVMarkupTableCell m_defaultCell; // answered for reads outside the table

    // Brings headings and rows up to at least the given width; a smaller number changes nothing.
    // The rows are filled in the same call because getColumnCount reports the heading count as the
    // width of the whole table.
    void growColumns(int columns)
    {
        while (m_title.count() < columns)
            m_title.add(new OVMarkupTableCell);
        for (OVMarkupRow* row : m_rows)
            while (row->count() < columns)
                row->add(new OVMarkupTableCell);
    }

    void growRows(int rows)
    {
        while (m_rows.count() < rows) {
            auto* row = new OVMarkupRow;
            for (int i = 0; i < m_title.count(); ++i)
                row->add(new OVMarkupTableCell);
            m_rows.add(row);
        }
    }

    // Appends, so it expects an empty target such as the copy constructor has just made. The
    // default cell is left out: the new Impl builds its own.
    void copyFrom(const Impl& other)
    {
        for (const OVMarkupTableCell* cell : other.m_title)
            m_title.add(new OVMarkupTableCell(*cell));
        for (const OVMarkupRow* sourceRow : other.m_rows) {
            auto* row = new OVMarkupRow;
            for (const OVMarkupTableCell* cell : *sourceRow)
                row->add(new OVMarkupTableCell(*cell));
            m_rows.add(row);
        }
    }
};

namespace {

// The cell's paragraph takes the style and text of a fresh plain paragraph.
OVMarkupTableCell* putText(OVMarkupTableCell* cell, const std::string& text)
{
    // The assignment replaces levels and elements too, so earlier content of the cell goes. The
    // cell's own style, such as its background colour, stays.
    cell->getParagraph() = OVMarkupParagraph(text, 0, 0);
    return cell;
}

} // namespace

OVMarkupTable::OVMarkupTable()
    : OVMarkupElement(true)
    , impl(std::make_unique<Impl>())
{
}

OVMarkupTable::OVMarkupTable(const OVMarkupTable& other)
    : OVMarkupElement(other)
    , impl(std::make_unique<Impl>())
{
    impl->copyFrom(*other.impl);
}

OVMarkupTable::~OVMarkupTable() = default;

OVMarkupElement* OVMarkupTable::clone() const
{
    return new OVMarkupTable(*this);
}

std::ostream& OVMarkupTable::dump(std::ostream& os, int indent) const
{
    OVDump d("OVMarkupTable", os, indent);
    d.addObjects("m_title", impl->m_title);
    for (int r = 0; r < impl->m_rows.count(); ++r)
        d.addObjects("m_rows[" + std::to_string(r) + "]", *impl->m_rows[r]);
    d.addObject("m_defaultCell", impl->m_defaultCell);
    d.base<OVMarkupElement>(*this);
    return os;
}

OVMarkupTableCell* OVMarkupTable::setHeading(const std::string& text, int column)
{
    if (column < 0)
        return nullptr;
    impl->growColumns(column + 1);
    return putText(impl->m_title[column], text);
}

OVMarkupTableCell* OVMarkupTable::setCell(const std::string& text, int column, int row)
{
    if (column < 0 || row < 0)
        return nullptr;
    // On an empty table, column 2 and row 1 make three heading cells and then two rows of three
    // cells. Those heading cells hold no elements, so hasHeadings stays false.
    impl->growColumns(column + 1);
    impl->growRows(row + 1);
    return putText((*impl->m_rows[row])[column], text);
}

const OVMarkupTableCell& OVMarkupTable::getHeading(int column) const
{
    if (column < 0 || column >= impl->m_title.count())
        return impl->m_defaultCell;
    return *impl->m_title[column];
}

const OVMarkupTableCell& OVMarkupTable::getCell(int column, int row) const
{
    // The row has to be tested before it is dereferenced; the column is then tested against that
    // row's own cells.
    if (row < 0 || row >= impl->m_rows.count())
        return impl->m_defaultCell;
    const OVMarkupRow& cells = *impl->m_rows[row];
    if (column < 0 || column >= cells.count())
        return impl->m_defaultCell;
    return *cells[column];
}

bool OVMarkupTable::hasHeadings() const
{
    // Cells made by growth have a paragraph without elements and do not count. A heading set with
    // an empty text does count, as its paragraph holds one text run.
    for (const OVMarkupTableCell* cell : impl->m_title)
        if (cell->getParagraph().size() > 0)
            return true;
    return false;
}

int OVMarkupTable::getColumnCount() const
{
    return impl->m_title.count();
}
int OVMarkupTable::getRowCount() const
{
    return impl->m_rows.count();
}

} // namespace Omvari
