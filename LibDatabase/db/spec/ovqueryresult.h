// OVQueryResult: the table a query run fills, with each column's field and each row's object ids.
#pragma once

#include "LibGui/base/ovtable.h"

#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class OVQueryField;
class OVQueryId;

// Columns are the query's fields (a divided date-range field as its several
// columns); rows are the bindings that passed.  After finishTable every cell
// and row header carries its row index as id, so a view can go from a cell
// to getRowIds of that index.
class OVQueryResult : public OVTable
{
public:
    OVQueryResult();
    OVQueryResult(const OVQueryResult&) = delete;
    ~OVQueryResult() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    void copyFrom(const OVQueryResult& other);
    // With resetTable the table first returns to its defaults; the fields,
    // row ids and prompt texts are emptied (without it the cells stay).
    void clear(bool resetTable);
    // Fields and row ids emptied, then the table's cells (header flags kept).
    void clearRows();

    // One column for a field without a step; one per date slot for a divided
    // date-range field; none for a divided field of another range type.
    int addField(const OVQueryField& field);
    // Ownership passes; null raises the array's assertion.
    void addRow(OVQueryId* ids);
    // Null for an index out of range.
    OVQueryField* getField(int index) const;
    int getFieldCount() const;
    OVQueryId* getRowIds(int index) const;
    int getRowCount() const;

    // Row headers (from the first field, whose column then goes), column
    // headers and ids.  Row headers without any field are a user error.
    int finishTable();

    std::vector<std::string>& prompts() { return m_prompt; }

protected:
    std::vector<std::string> m_prompt; // prompt texts kept with the result; a run leaves it empty

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
