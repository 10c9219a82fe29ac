// OVQueryResultQt: a query result shown as a sortable table, with the objects selected and CSV
// export.
#pragma once

#include "LibDatabase/db/spec/ovqueryresult.h"
#include "LibObject/object/ovidlist.h"

#include <QWidget>

#include <memory>
#include <string>

namespace Omvari {

class OVTableWidgetQt;

// The widget is the result itself: fill the result part, then fillTable.
// Every cell carries its result row's index, so a selection names the same
// objects however the table is sorted, and the CSV file keeps the result's
// own order.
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

signals:
    void idSelected(int id);
    void idsSelected(OVIdList selected);

public slots:
    void on_table_itemSelectionChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
