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
#include <QTableWidgetItem>

namespace Omvari {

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

void OVQueryResultQt::on_table_itemSelectionChanged()
{
    if (impl->table->isScrolling())
        return;
    const QList<QTableWidgetItem*> items = impl->table->selectedItems();
    if (items.isEmpty())
        return;
    impl->m_selectedRow.clear();
    OVIdList ids;
    for (const QTableWidgetItem* item : items) {
        bool isNumber = false;
        const int resultRow = item->data(256).toInt(&isNumber);
        // The refill places rows in the result's order before it sorts, so
        // the row to select again is the result row, not the row on screen.
        if (isNumber)
            impl->m_selectedRow.add(resultRow, -1);
        const OVQueryId* rowIds = isNumber ? getRowIds(resultRow) : nullptr;
        if (rowIds && rowIds->getCount() > 0)
            ids.add(rowIds->getId(0), -1);
    }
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
