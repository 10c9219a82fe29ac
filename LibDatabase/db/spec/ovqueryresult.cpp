// OVQueryResult: columns from fields, row ids, headers and ids of a finished table.
#include "LibDatabase/db/spec/ovqueryresult.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/spec/ovqueryfield.h"
#include "LibDatabase/db/spec/ovqueryid.h"
#include "LibDate/date/ovdateformat.h"
#include "LibDate/date/ovdateslot.h"

namespace Omvari {

namespace {
const OVColour white(100.0, 100.0, 100.0, 100.0);
} // namespace

struct OVQueryResult::Impl
{
    OVPtrArray<OVQueryField> m_field { true }; // one per column, in column order
    OVPtrArray<OVQueryId> m_id { true }; // one per row, in row order
};

OVQueryResult::OVQueryResult()
    : impl(std::make_unique<Impl>())
{
}

OVQueryResult::~OVQueryResult() = default;

std::ostream& OVQueryResult::dump(std::ostream& os, int indent) const
{
    OVDump d("OVQueryResult", os, indent);
    d.addObjects("impl->m_field", impl->m_field);
    d.addObjects("impl->m_id", impl->m_id);
    d.addArray("m_prompt", m_prompt);
    return d.base<OVTable>(*this);
}

// Replaces the contents of the existing impl arrays instead of the impl itself. The table part is
// copied first through OVTable's assignment, then the fields, row ids and prompt texts.
void OVQueryResult::copyFrom(const OVQueryResult& other)
{
    if (&other == this)
        return;
    OVTable::operator=(other);
    impl->m_field.copyFrom(other.impl->m_field);
    impl->m_id.copyFrom(other.impl->m_id);
    m_prompt = other.m_prompt;
}

void OVQueryResult::clear(bool resetTable)
{
    if (resetTable)
        OVTable::reset();
    impl->m_field.clear();
    impl->m_id.clear();
    m_prompt.clear();
}

// Unlike clear, this leaves m_prompt as it is and does not reset the table to its defaults.
void OVQueryResult::clearRows()
{
    impl->m_field.clear();
    impl->m_id.clear();
    OVTable::clear();
}

int OVQueryResult::addField(const OVQueryField& field)
{
    if (!field.hasDivision()) {
        impl->m_field.add(new OVQueryField(field));
        return OVErrC_ok;
    }
    // A divided field of another range type is skipped with a success status, so a caller must ask
    // getFieldCount for the number of columns.
    if (field.getRangeType() != OVQueryField::DateRange)
        return OVErrC_ok;
    std::vector<OVDateSlot> slots;
    field.expandDateRange(slots);
    for (const OVDateSlot& slot : slots) {
        // The title of a divided field serves as the date format for its columns. A range that
        // expands to four slots gives four columns, which share object text, field and qualifier
        // but differ in title and slot.
        const std::string title = formatDate(slot.getStart(), field.getTitle());
        impl->m_field.add(new OVQueryField(
            title, field.getObjectText(), field.getField(), field.getQualifierText(), slot));
    }
    return OVErrC_ok;
}

void OVQueryResult::addRow(OVQueryId* ids)
{
    impl->m_id.add(ids);
}

OVQueryField* OVQueryResult::getField(int index) const
{
    return index >= 0 && index < getFieldCount() ? impl->m_field[index] : nullptr;
}

int OVQueryResult::getFieldCount() const
{
    return impl->m_field.count();
}

OVQueryId* OVQueryResult::getRowIds(int index) const
{
    return index >= 0 && index < getRowCount() ? impl->m_id[index] : nullptr;
}

int OVQueryResult::getRowCount() const
{
    return impl->m_id.count();
}

int OVQueryResult::finishTable()
{
    if (getUseRowHeaders()) {
        // Tested before anything is changed, so the failure leaves fields, cells and headers as
        // they were.
        if (impl->m_field.isEmpty())
            return raiseUserError(
                OVErrC_ArrayEmpty, OV_HERE, "%s", "The query needs a field to label its rows.");
        // The field and the table column at index 0 must both go, or later fields would label the
        // wrong columns. The cells are copied to the row headers before removeColumn discards
        // them. With fields A, B and C, A's cells become the headers, and B and C move to columns
        // 0 and 1. Each call with row headers on uses up one more column, so call it once per
        // filled table.
        impl->m_field.remove(0);
        for (int row = 0; row < rowCount(); ++row)
            setRowHeader(getCell(0, row), row);
        removeColumn(0);
    }
    for (int column = 0; column < getFieldCount(); ++column)
        setColumnHeader(OVTableEntry(impl->m_field[column]->getTitle(), -1, white), column);
    for (int row = 0; row < rowCount(); ++row) {
        // Entry and cell are fetched, given the row index and put back, which keeps their other
        // contents.
        OVTableEntry header = getRowHeader(row);
        header.setId(row);
        setRowHeader(header, row);
        for (int column = 0; column < columnCount(); ++column) {
            OVTableEntry cell = getCell(column, row);
            cell.setId(row);
            setCell(cell, column, row);
        }
    }
    return OVErrC_ok;
}

} // namespace Omvari
