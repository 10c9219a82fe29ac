// A GUI-independent table of text cells with headers, per-column and per-row
// data handlers, and its CSV export.
#pragma once

#include "LibGui/base/ovcolour.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

// One cell or header entry: its text, the id of the stored object it stands
// for (-1 for none) and its background colour.
class OVTableEntry
{
public:
    OVTableEntry(
        const std::string& text = std::string(), int id = -1, const OVColour& colour = OVColour());
    OVTableEntry(const OVTableEntry& other) = default;
    OVTableEntry& operator=(const OVTableEntry& other) = default;
    virtual ~OVTableEntry();

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    void setId(int id) { m_id = id; }
    const std::string& getText() const { return m_text; }
    int getId() const { return m_id; }
    const OVColour& getColour() const { return m_colour; }

private:
    std::string m_text; // 8-bit text; shown as Latin-1 by the widgets
    int m_id; // stored object id, -1 for none
    OVColour m_colour; // background of the cell
};

// Sees every cell whenever a cell is stored, and may change it.  The base
// changes nothing.
class OVDataHandler
{
public:
    OVDataHandler() = default;
    OVDataHandler(const OVDataHandler& other) = default;
    virtual ~OVDataHandler();

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    virtual void handle(OVTableEntry& cell);
};

// Always at least one row and one column, except after removeColumn() has
// taken the last column away.  Setters ignore negative indexes and grow the
// table as needed; getters fall back to the first element when out of range.
class OVTable
{
public:
    OVTable();
    OVTable(const OVTable& other) = delete;
    virtual ~OVTable();

    // Copies headers, cells and flags; the copy gets fresh base handlers,
    // one per handler of the source.
    OVTable& operator=(const OVTable& other);

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    // Stores the entry's text, id and colour at (column, row), growing the
    // table to reach it, then lets the column's and the row's handler see it.
    virtual void setCell(const OVTableEntry& entry, int column, int row);

    // Back to one empty cell with both header flags on.
    void reset();
    // Back to one empty cell; the header flags keep their values.
    void clear();
    // Counts below 1 count as 1; existing cells keep their contents.
    void resize(int columns, int rows);

    const OVTableEntry& getCell(int column, int row) const;
    void setColumnHeader(const OVTableEntry& entry, int column);
    void setRowHeader(const OVTableEntry& entry, int row);
    const OVTableEntry& getColumnHeader(int column) const;
    const OVTableEntry& getRowHeader(int row) const;
    int columnCount() const;
    int rowCount() const;
    bool getUseRowHeaders() const;
    void setUseRowHeaders(bool use);
    void removeColumn(int column);

    // Writes the table as CSV, every field quoted and followed by a comma.
    // The file is replaced only once it has been written whole and flushed
    // to disk; a failure to create or write it is a user error.
    int writeCsv(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Writes the entry's text as one quoted CSV field (csvField: a text that a
// spreadsheet would take for a formula stays text); always succeeds.
int writeCsvField(const OVTableEntry& entry, std::ostream& os);

} // namespace Omvari
