// The query result view: the table, the objects a selection names, and the CSV export.
#include "LibDatabase/qt/ovqueryresultqt.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/spec/ovqueryid.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/widgets/ovqttable.h"
#include "LibGui/qt/widgets/ovtablewidgetqt.h"
#include "LibObject/object/ovidlist.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidgetItem>

#include <map>
#include <vector>

namespace Omvari {

namespace {

// The result row a cell carries; -1 for a cell without one.
int resultRowOf(const QTableWidgetItem& cell)
{
    bool isNumber = false;
    const int resultRow = cell.data(256).toInt(&isNumber);
    return isNumber ? resultRow : -1;
}

} // namespace

struct OVQueryResultQt::Impl
{
    OVTableWidgetQt* table = nullptr;
    OVIdList m_selectedRow; // result rows selected last, selected again on a refill
};

OVQueryResultQt::OVQueryResultQt(QWidget* parent)
    : QWidget(parent)
    , impl(std::make_unique<Impl>())
{
    setObjectName(QStringLiteral("OVQueryResultQt"));
    setWindowTitle(QStringLiteral("Form"));
    QWidget::resize(697, 464);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    impl->table = new OVTableWidgetQt(this);
    impl->table->setObjectName(QStringLiteral("table"));
    // A cell is a copy of what the plan held when the search ran: a text typed into it would
    // look stored and change nothing.
    impl->table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(impl->table);
    QMetaObject::connectSlotsByName(this);
    setUseRowHeaders(false);
    impl->m_selectedRow.clear();
}

OVQueryResultQt::~OVQueryResultQt() = default;

OVTableWidgetQt* OVQueryResultQt::table() const
{
    return impl->table;
}

int OVQueryResultQt::fillTable()
{
    OV_CHECK(fillTableWidget(*this, impl->table, impl->m_selectedRow));
    return OVErrC_ok;
}

std::vector<int> OVQueryResultQt::selectedResultRows() const
{
    // By the place each row is shown at: a cell per column is selected, and the order of
    // selectedItems is the order the rows were clicked in.
    std::map<int, int> byPlace;
    const QHeaderView* rows = impl->table->verticalHeader();
    for (const QTableWidgetItem* cell : impl->table->selectedItems()) {
        const int resultRow = resultRowOf(*cell);
        if (resultRow >= 0)
            byPlace.emplace(rows->visualIndex(cell->row()), resultRow);
    }
    std::vector<int> resultRows;
    resultRows.reserve(byPlace.size());
    for (const auto& placed : byPlace)
        resultRows.push_back(placed.second);
    return resultRows;
}

OVIdSeq OVQueryResultQt::objectOf(int resultRow) const
{
    const OVQueryId* rowIds = getRowIds(resultRow);
    return rowIds && rowIds->getCount() > 0 ? OVIdSeq(rowIds->getId(0), -1) : OVIdSeq(-1, -1);
}

std::vector<OVIdSeq> OVQueryResultQt::objectsOf(const std::vector<int>& resultRows) const
{
    std::vector<OVIdSeq> objects;
    objects.reserve(resultRows.size());
    for (int resultRow : resultRows) {
        const OVIdSeq object = objectOf(resultRow);
        if (object.m_id >= 0)
            objects.push_back(object);
    }
    return objects;
}

OVIdList OVQueryResultQt::inShownOrder(const OVIdList& ids) const
{
    return ids.inOrderOf(objectsOf(selectedResultRows()));
}

OVIdSeq OVQueryResultQt::currentEntry() const
{
    const QTableWidgetItem* current = impl->table->currentItem();
    if (current && current->isSelected() && resultRowOf(*current) >= 0) {
        const OVIdSeq object = objectOf(resultRowOf(*current));
        if (object.m_id >= 0)
            return object;
    }
    const std::vector<OVIdSeq> shown = objectsOf(selectedResultRows());
    return shown.empty() ? OVIdSeq(-1, -1) : shown.front();
}

void OVQueryResultQt::on_table_itemSelectionChanged()
{
    if (impl->table->isScrolling())
        return;
    if (impl->table->selectedItems().isEmpty())
        return;
    // The refill places rows in the result's order before it sorts, so the rows to select again
    // are result rows, not rows on screen.
    const std::vector<int> resultRows = selectedResultRows();
    impl->m_selectedRow.clear();
    for (int resultRow : resultRows)
        impl->m_selectedRow.add(resultRow, -1);
    const OVIdList ids = OVIdList::fromPairs(objectsOf(resultRows));
    if (ids.count() > 0)
        emit idSelected(ids.getFirstId());
    emit idsSelected(ids);
}

int OVQueryResultQt::exportCsv(const std::string& fileName)
{
    std::string path = fileName;
    if (path.empty()) {
        path = OVQuestionsQt::instance()
                   ->saveFileName(this, QStringLiteral("Export Query as CSV File"),
                       QString::fromStdString(OVApplication::documentsLocation()),
                       QStringLiteral("*.csv"))
                   .toStdString();
        if (path.empty())
            return OVErrC_ok;
    }
    OV_CHECK(writeCsv(path));
    return OVErrC_ok;
}

std::ostream& OVQueryResultQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVQueryResultQt", os, indent);
    d.addObject("impl->m_selectedRow", impl->m_selectedRow);
    return d.base<OVQueryResult>(*this);
}

} // namespace Omvari
