// Tables and colours of the GUI-independent code carried into Qt's widgets.
#include "LibGui/qt/widgets/ovqttable.h"

#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/base/ovcolour.h"
#include "LibGui/base/ovtable.h"
#include "LibObject/object/ovidlist.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

namespace Omvari {

namespace {

// A stored colour may hold any number; Qt refuses channels outside 0 to 255.
int channel(double percent)
{
    // Clamping comes before the cast, so 120 gives 255 and -5 gives 0; 50 gives 127.5, cut to 127.
    return static_cast<int>(std::clamp(percent, 0.0, 100.0) * 255.0 / 100.0);
}

// What the user had set up before a refill.
struct ViewState
{
    Qt::SortOrder order = Qt::AscendingOrder;
    int sortColumn = 0;
    int vertical = 0;
    int horizontal = 0;
};

ViewState rememberView(const OVTable& table, QTableWidget* widget)
{
    ViewState state;
    QHeaderView* header = widget->horizontalHeader();
    // A widget without rows has no user's sorting to keep, so the defaults of ViewState stand,
    // apart from the column chosen below.
    if (widget->rowCount() > 0) {
        state.order = header->sortIndicatorOrder();
        state.sortColumn = header->sortIndicatorSection();
        state.vertical = widget->verticalScrollBar()->value();
    } else {
        // Section -1 names no column, so the sort indicator is on none when the table uses row
        // headers; otherwise it starts on the first column.
        state.sortColumn = table.getUseRowHeaders() ? -1 : 0;
    }
    if (widget->columnCount() > 0)
        state.horizontal = widget->horizontalScrollBar()->value();
    return state;
}

} // namespace

QColor toQColor(const OVColour& colour)
{
    return QColor(channel(colour.red()), channel(colour.green()), channel(colour.blue()), 255);
}

QTableWidgetItem* makeTableItem(const OVTableEntry& entry)
{
    auto* item = new QTableWidgetItem;
    item->setText(toQString(entry.getText()));
    item->setData(Qt::UserRole, entry.getId());
    item->setBackground(QBrush(toQColor(entry.getColour()), Qt::SolidPattern));
    return item;
}

int fillTableWidget(const OVTable& table, QTableWidget* widget, const OVIdList& selectedRows)
{
    // This has to be read before clear() and the new counts change the widget.
    const ViewState state = rememberView(table, widget);
    {
        const QSignalBlocker blocker(widget);
        // With sorting on, placing an item in the sort column could move its row at once, and the
        // row's remaining cells would land in another row.
        widget->setSortingEnabled(false);
        widget->clear();
        const int columns = table.columnCount();
        const int rows = table.rowCount();
        widget->setColumnCount(columns);
        for (int c = 0; c < columns; ++c)
            widget->setHorizontalHeaderItem(c, makeTableItem(table.getColumnHeader(c)));
        widget->setRowCount(rows);
        for (int r = 0; r < rows; ++r)
            widget->setVerticalHeaderItem(r, makeTableItem(table.getRowHeader(r)));
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                // getCell takes the column first, setItem the row first.
                QTableWidgetItem* item = makeTableItem(table.getCell(c, r));
                widget->setItem(r, c, item);
                // The item must already be in the widget, since selection belongs to the view.
                // Sorting is still off, so r is the row number in table as well as in the widget.
                if (selectedRows.contains(r, -1))
                    item->setSelected(true);
            }
        }
        widget->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        widget->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
        widget->resizeColumnsToContents();
        widget->updateGeometry();
        // Scrolling per item makes the bar count rows. The range is set by hand so that the old
        // position fits, and setValue cuts what lies beyond it: position 60 in a table now 20 rows
        // long becomes 20.
        widget->verticalScrollBar()->setMaximum(rows);
        widget->verticalScrollBar()->setValue(state.vertical);
        widget->horizontalScrollBar()->setMaximum(columns);
        widget->horizontalScrollBar()->setValue(state.horizontal);
    }
    // Sorting goes on before the indicator is restored, because the table follows a change of the
    // indicator only while sorting is enabled.
    widget->setSortingEnabled(true);
    widget->horizontalHeader()->setSortIndicator(state.sortColumn, state.order);
    return OVErrC_ok;
}

} // namespace Omvari
