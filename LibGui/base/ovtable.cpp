// Cells, headers and handlers of the GUI-independent table; its CSV export.
#include "LibGui/base/ovtable.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/base/ovdumptext.h"

#include <QString>

#include <sstream>
#include <vector>

namespace Omvari {

namespace {

using Row = std::vector<OVTableEntry>;

// What growing the table puts into a new cell or header: empty and white.
OVTableEntry newEntry()
{
    return OVTableEntry(std::string(), -1, OVColour(100.0, 100.0, 100.0, 100.0));
}

// Brings a header list and its handlers to n entries.
void resizeHeaders(std::vector<OVTableEntry>& headers, OVPtrArray<OVDataHandler>& handlers, int n)
{
    // Entries leave from the end, so the first n headers and their handlers keep their indexes.
    while (static_cast<int>(headers.size()) > n) {
        headers.pop_back();
        if (handlers.count() > 0) {
            handlers.remove(handlers.count() - 1);
        }
    }
    while (static_cast<int>(headers.size()) < n) {
        headers.push_back(newEntry());
        // Each header gets a handler at the same index, which lets setCell call it without testing
        // for null.
        handlers.add(new OVDataHandler());
    }
}

bool inRange(int index, std::size_t count)
{
    // The sign is tested first, so a negative index is never converted to a large unsigned number.
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

// The first element, or a new empty entry for a table whose last column was
// removed (there is nothing else to fall back to).
const OVTableEntry& firstOrEmpty(const std::vector<OVTableEntry>& entries)
{
    // Static, because callers get a reference that must outlive this call.
    static const OVTableEntry empty = newEntry();
    return entries.empty() ? empty : entries.front();
}

} // namespace

// ---- OVTableEntry ------------------------------------------------------------

OVTableEntry::OVTableEntry(const std::string& text, int id, const OVColour& colour)
    : m_text(text)
    , m_id(id)
    , m_colour(colour)
{
}

OVTableEntry::~OVTableEntry() = default;

std::ostream& OVTableEntry::dump(std::ostream& os, int indent) const
{
    OVDump d("OVTableEntry", os, indent);
    OV_DUMP(d, m_text);
    OV_DUMP(d, m_id);
    d.addObject("m_colour", m_colour);
    return os;
}

// ---- OVDataHandler -----------------------------------------------------------

OVDataHandler::~OVDataHandler() = default;

std::ostream& OVDataHandler::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDataHandler", os, indent);
    return os;
}

void OVDataHandler::handle(OVTableEntry&) { }

// ---- OVTable -----------------------------------------------------------------

struct OVTable::Impl
{
    std::vector<OVTableEntry> m_columnHeader; // one per column
    OVPtrArray<OVDataHandler> m_columnHandler { true }; // one per column
    bool m_useColumnHeaders = true; // column headers are part of the output
    std::vector<OVTableEntry> m_rowHeader; // one per row
    OVPtrArray<OVDataHandler> m_rowHandler { true }; // one per row
    bool m_useRowHeaders = true; // row headers are part of the output
    std::vector<Row> m_cells; // rows of cells, each as long as the column count
};

OVTable::OVTable()
    : impl(std::make_unique<Impl>())
{
    // A new Impl has no rows or columns; reset() goes through clear() and resize() to reach the
    // one cell that the getters rely on.
    reset();
}

OVTable::~OVTable() = default;

OVTable& OVTable::operator=(const OVTable& other)
{
    // Returns before copyFrom is given its own list as the source.
    if (this == &other) {
        return *this;
    }
    impl->m_columnHeader = other.impl->m_columnHeader;
    impl->m_columnHandler.copyFrom(other.impl->m_columnHandler);
    impl->m_useColumnHeaders = other.impl->m_useColumnHeaders;
    impl->m_rowHeader = other.impl->m_rowHeader;
    impl->m_rowHandler.copyFrom(other.impl->m_rowHandler);
    impl->m_useRowHeaders = other.impl->m_useRowHeaders;
    impl->m_cells = other.impl->m_cells;
    return *this;
}

void OVTable::reset()
{
    clear();
    impl->m_useColumnHeaders = true;
    impl->m_useRowHeaders = true;
}

void OVTable::clear()
{
    impl->m_columnHeader.clear();
    impl->m_columnHandler.clear();
    impl->m_rowHeader.clear();
    impl->m_rowHandler.clear();
    impl->m_cells.clear();
    // Restores the minimum size at once, since getCell takes the front row without testing for
    // one.
    resize(1, 1);
}

void OVTable::resize(int columns, int rows)
{
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    resizeHeaders(impl->m_columnHeader, impl->m_columnHandler, columns);
    resizeHeaders(impl->m_rowHeader, impl->m_rowHandler, rows);
    impl->m_cells.resize(static_cast<std::size_t>(rows));
    // Runs after the row count is set, because rows just added are still without cells. Going from
    // 1 column and 1 row to 3 columns and 2 rows adds two entries to row 0 and three to row 1.
    for (Row& row : impl->m_cells) {
        row.resize(static_cast<std::size_t>(columns), newEntry());
    }
}

void OVTable::setCell(const OVTableEntry& entry, int column, int row)
{
    if (column < 0 || row < 0) {
        return;
    }
    // Each direction grows on its own, keeping the other count. Storing at column 2, row 1 of a
    // one-cell table calls resize(3, 1) and then resize(3, 2).
    if (column >= columnCount()) {
        resize(column + 1, rowCount());
    }
    if (row >= rowCount()) {
        resize(columnCount(), row + 1);
    }
    // Taken only after both resizes, which may move the rows and cells in memory and leave an
    // earlier reference dangling.
    OVTableEntry& cell = impl->m_cells[row][column];
    cell = entry;
    // The column's handler goes first, so the row's handler sees its changes and has the last
    // word. Both work on the stored copy, not on entry.
    impl->m_columnHandler[column]->handle(cell);
    impl->m_rowHandler[row]->handle(cell);
}

const OVTableEntry& OVTable::getCell(int column, int row) const
{
    if (!inRange(row, impl->m_cells.size())) {
        // A bad row or a bad column both lead to the cell at column 0, row 0. There is a front row
        // even after the last column is removed, since removeColumn empties rows but keeps them.
        return firstOrEmpty(impl->m_cells.front());
    }
    const Row& cells = impl->m_cells[row];
    if (!inRange(column, cells.size())) {
        return firstOrEmpty(impl->m_cells.front());
    }
    return cells[column];
}

void OVTable::setColumnHeader(const OVTableEntry& entry, int column)
{
    if (column < 0) {
        return;
    }
    if (column >= columnCount()) {
        resize(column + 1, rowCount());
    }
    // Headers are stored as given; the handlers are run for cells only.
    impl->m_columnHeader[column] = entry;
}

void OVTable::setRowHeader(const OVTableEntry& entry, int row)
{
    if (row < 0) {
        return;
    }
    if (row >= rowCount()) {
        resize(columnCount(), row + 1);
    }
    impl->m_rowHeader[row] = entry;
}

const OVTableEntry& OVTable::getColumnHeader(int column) const
{
    const std::vector<OVTableEntry>& headers = impl->m_columnHeader;
    // Both branches yield references to lasting entries, so no temporary is made. The result holds
    // only until the headers next change.
    return inRange(column, headers.size()) ? headers[column] : firstOrEmpty(headers);
}

const OVTableEntry& OVTable::getRowHeader(int row) const
{
    const std::vector<OVTableEntry>& headers = impl->m_rowHeader;
    return inRange(row, headers.size()) ? headers[row] : firstOrEmpty(headers);
}

int OVTable::columnCount() const
{
    // The header list defines the width, so whatever changes its length must change the handlers
    // and every row of cells as well.
    return static_cast<int>(impl->m_columnHeader.size());
}

int OVTable::rowCount() const
{
    return static_cast<int>(impl->m_rowHeader.size());
}

bool OVTable::getUseRowHeaders() const
{
    return impl->m_useRowHeaders;
}

void OVTable::setUseRowHeaders(bool use)
{
    impl->m_useRowHeaders = use;
}

void OVTable::removeColumn(int column)
{
    if (column < 0 || column >= columnCount()) {
        return;
    }
    // Header, handler and cells go at the same index, so later columns move left together:
    // removing column 1 of 3 makes the old column 2 the new column 1 in all of them. After the
    // last column is gone, storing at column 0 grows the table again.
    impl->m_columnHeader.erase(impl->m_columnHeader.begin() + column);
    impl->m_columnHandler.remove(column);
    for (Row& row : impl->m_cells) {
        row.erase(row.begin() + column);
    }
}

int OVTable::writeCsv(const std::string& path) const
{
    std::ostringstream text;
    if (impl->m_useColumnHeaders) {
        if (impl->m_useRowHeaders) {
            // An empty field above the row headers keeps the column headers over their own cells.
            // With header A, row header R and cell x, the first line holds an empty field and A,
            // the second R and x.
            text << ",";
        }
        for (const OVTableEntry& header : impl->m_columnHeader) {
            writeCsvField(header, text);
            text << ",";
        }
        text << "\n";
    }
    for (std::size_t r = 0; r < impl->m_cells.size(); ++r) {
        if (impl->m_useRowHeaders) {
            writeCsvField(impl->m_rowHeader[r], text);
            text << ",";
        }
        for (const OVTableEntry& cell : impl->m_cells[r]) {
            writeCsvField(cell, text);
            text << ",";
        }
        text << "\n";
    }
    // The text is complete in memory before the file is touched, and the outcome of replacing the
    // file becomes the result.
    return OVFileIO::replaceDurably(path, text.str());
}

std::ostream& OVTable::dump(std::ostream& os, int indent) const
{
    OVDump d("OVTable", os, indent);
    for (std::size_t i = 0; i < impl->m_columnHeader.size(); ++i) {
        d.add("impl->m_columnHeader", dumpToText(impl->m_columnHeader[i]), static_cast<int>(i));
    }
    for (int i = 0; i < impl->m_columnHandler.count(); ++i) {
        d.add("impl->m_columnHandler", dumpToText(*impl->m_columnHandler[i]), i);
    }
    OV_DUMP(d, impl->m_useColumnHeaders);
    for (std::size_t i = 0; i < impl->m_rowHeader.size(); ++i) {
        d.add("impl->m_rowHeader", dumpToText(impl->m_rowHeader[i]), static_cast<int>(i));
    }
    for (int i = 0; i < impl->m_rowHandler.count(); ++i) {
        d.add("impl->m_rowHandler", dumpToText(*impl->m_rowHandler[i]), i);
    }
    OV_DUMP(d, impl->m_useRowHeaders);
    for (const Row& row : impl->m_cells) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            // The index is the column alone and starts again at 0 for each row, so rows are told
            // apart by their order in the dump.
            d.add("row", dumpToText(row[c]), static_cast<int>(c));
        }
    }
    return os;
}

int writeCsvField(const OVTableEntry& entry, std::ostream& os)
{
    // Writes the field alone; commas and line ends are left to the caller, as in writeCsv.
    os << csvField(entry.getText());
    return OVErrC_ok;
}

} // namespace Omvari
