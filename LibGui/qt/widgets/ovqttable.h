// A table of the GUI-independent code shown in a QTableWidget, and its colours.
#pragma once

class QColor;
class QTableWidget;
class QTableWidgetItem;

namespace Omvari {

class OVColour;
class OVIdList;
class OVTable;
class OVTableEntry;

// The colour of percentages (each brought into 0 to 100) as 0 to 255,
// truncated, fully opaque; the opacity is not used.
QColor toQColor(const OVColour& colour);

// A new item (the caller owns it until it is placed) with the entry's text,
// its id as data of Qt::UserRole and its colour as background.
QTableWidgetItem* makeTableItem(const OVTableEntry& entry);

// Refills widget with table, keeping the sort column and order and both
// scroll positions the user had, and selects the rows whose numbers
// selectedRows holds.  No signal is emitted during the refill.  OVErrC_ok.
int fillTableWidget(const OVTable& table, QTableWidget* widget, const OVIdList& selectedRows);

} // namespace Omvari
