// OVQueryResultQt: a query result shown as a sortable table, with the objects selected and CSV
// export.
#pragma once

#include "LibDatabase/db/spec/ovqueryresult.h"
#include "LibObject/object/ovidlist.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class OVTableWidgetQt;

// The widget is the result itself: fill the result part, then fillTable.
// Every cell carries its result row's index, so a selection names the same
// objects however the table is sorted, and the CSV file keeps the result's
// own order.  A selection names its objects in the order the table shows
// their rows, whatever order the rows were clicked in.
class OVQueryResultQt : public QWidget, public OVQueryResult
{
    Q_OBJECT

public:
    explicit OVQueryResultQt(QWidget* parent = nullptr);
    ~OVQueryResultQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Shows the result; sort order, scroll position and selected rows stay.
    int fillTable();
    // Asks for a name when fileName is empty; a cancelled dialog writes
    // nothing and answers OVErrC_ok.
    int exportCsv(const std::string& fileName);

    OVTableWidgetQt* table() const;
    // The pairs of ids in the order the table shows their selected rows now (a column's sort may
    // have moved them since they were selected), then those without a selected row as given.
    OVIdList inShownOrder(const OVIdList& ids) const;
    // The object of the current row when it is selected, else of the first selected row shown;
    // (-1, -1) when no row is selected.
    OVIdSeq currentEntry() const;

signals:
    void idSelected(int id);
    void idsSelected(OVIdList selected);

public slots:
    void on_table_itemSelectionChanged();

private:
    // The result rows of the selected rows, each once, in the order the table shows them.
    std::vector<int> selectedResultRows() const;
    // The object a result row names; (-1, -1) for none.
    OVIdSeq objectOf(int resultRow) const;
    std::vector<OVIdSeq> objectsOf(const std::vector<int>& resultRows) const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
