// The entry tree: display columns, rows built from the plan, and the rows the program opened.
#include "AppOmvariDiary/qt/views/diarytreeqt.h"

#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/date/ovdateslot.h"
#include "LibObject/object/ovidlookup.h"

#include <QFont>
#include <QIcon>
#include <QResizeEvent>
#include <QStringList>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Omvari {

namespace {

// The display column whose cell carries the baseline icon in the project kind.
constexpr int completionColumn = 3;
// The date slot that takes every entry.
constexpr int allDatesKind = 1;

std::vector<DiaryEntry*> shownEntries(const OVPtrArray<DiaryEntry>& entries)
{
    std::vector<DiaryEntry*> shown;
    shown.reserve(static_cast<size_t>(entries.count()));
    for (int i = 0; i < entries.count(); ++i) {
        if (entries[i])
            shown.push_back(entries[i]);
    }
    return shown;
}

// No icon clears the cell's, as a new row has none.  The icons come from
// the window data's cache, so an unchanged one keeps its key.
// True when the icon changed.
bool setRowIcon(QTreeWidgetItem& row, int column, const QIcon* icon)
{
    const qint64 key = icon ? icon->cacheKey() : 0;
    if (row.icon(column).cacheKey() == key)
        return false;
    if (icon)
        row.setIcon(column, *icon);
    else
        row.setData(column, Qt::DecorationRole, QVariant());
    return true;
}

// A row not bold has no font of its own, as a new row.  True when the font changed.
bool setRowBold(QTreeWidgetItem& row, bool bold)
{
    const bool own = row.data(0, Qt::FontRole).isValid();
    if (!bold) {
        if (own)
            row.setData(0, Qt::FontRole, QVariant());
        return own;
    }
    if (own && row.font(0).bold())
        return false;
    QFont font = row.font(0);
    font.setWeight(QFont::Bold);
    row.setFont(0, font);
    return true;
}

} // namespace

struct DiaryTreeQt::Impl
{
    bool m_scrollSelected = false; // the next fill scrolls to the first selected row
    OVIdList m_systemExpanded; // rows the program opened, as (id, -1)
    std::vector<int> m_column; // display column ids in column order
    std::vector<int> m_filledColumns; // m_column as the rows in the tree were made
    bool m_rowsChanged = false; // a row's size or place changed during this fill
    // m_selected during a fill, asked about each row: a walk of the list for each would cost
    // the rows times the rows highlighted.
    std::unique_ptr<OVIdLookup> m_selectedLookup;
};

DiaryTreeQt::DiaryTreeQt(QWidget* parent)
    : OVTreeWidgetQt(parent)
    , impl(std::make_unique<Impl>())
{
    // Queued: the base's own slot records the expansion first, and the
    // refill must not delete the row while Qt still expands it.
    connect(
        this, &QTreeWidget::itemExpanded, this, &DiaryTreeQt::refreshDisplay, Qt::QueuedConnection);
    // The fill opens rows with the signals blocked: what arrives here is the user's own.
    const auto byHand = [this](QTreeWidgetItem* row) {
        if (row)
            impl->m_systemExpanded.remove(itemId(row), -1);
    };
    connect(this, &QTreeWidget::itemExpanded, this, byHand);
    connect(this, &QTreeWidget::itemCollapsed, this, byHand);
}

DiaryTreeQt::~DiaryTreeQt() = default;

std::ostream& DiaryTreeQt::dump(std::ostream& os, int indent) const
{
    OVDump d("DiaryTreeQt", os, indent);
    d.add("m_scrollSelected", impl->m_scrollSelected);
    d.addObject("m_systemExpanded", impl->m_systemExpanded);
    for (size_t i = 0; i < impl->m_column.size(); ++i)
        d.add("m_column", impl->m_column[i], static_cast<int>(i));
    return d.base<OVTreeWidgetQt>(*this);
}

void DiaryTreeQt::addColumn(int columnId, bool reset)
{
    if (reset)
        impl->m_column.clear();
    impl->m_column.push_back(columnId);
}

const std::vector<int>& DiaryTreeQt::columns() const
{
    return impl->m_column;
}

void DiaryTreeQt::updateHeader()
{
    const int count = static_cast<int>(impl->m_column.size());
    if (columnCount() != count)
        setColumnCount(count);
    QStringList titles;
    for (int id : impl->m_column)
        titles << QString::fromStdString(DiaryDisplay::getColumnTitle(id));
    setHeaderLabels(titles);
}

int DiaryTreeQt::fillTree(
    Diary& plan, const DiaryQtData& data, const OVIdList* selection, const OVIdSeq& current)
{
    if (selection)
        keepSelection(*selection, current);
    const int inView = currentIdInView();
    // Rows made for other columns would keep cells of the old ones, and a
    // sorted tree does not keep its rows in the entries' order: both start
    // from an empty widget.
    const bool inPlace = !isSortingEnabled() && impl->m_filledColumns == impl->m_column;
    OV_CHECK(inPlace ? beginRefill() : beginFill());
    impl->m_selectedLookup = std::make_unique<OVIdLookup>(m_selected);
    impl->m_rowsChanged = !inPlace;
    updateHeader();
    impl->m_filledColumns = impl->m_column;
    OVPtrArray<DiaryEntry> entries(false);
    int added
        = plan.getEntries(OVDateSlot(allDatesKind), entries, DiaryEntry::SortByDisplayOrder, 0);
    if (!isError(added))
        added = syncRows(nullptr, shownEntries(entries), plan, data);
    // Ended even after a failure: the rows so far stay and the signals come back.
    impl->m_selectedLookup.reset();
    const int ended = endFill(impl->m_rowsChanged);
    OV_CHECK(added);
    OV_CHECK(ended);
    if (impl->m_scrollSelected && m_selected.count() > 0)
        keepInView(currentEntry().m_id);
    else if (inView >= 0)
        keepInView(inView);
    impl->m_scrollSelected = false;
    return OVErrC_ok;
}

int DiaryTreeQt::currentIdInView() const
{
    const QTreeWidgetItem* row = currentItem();
    if (!row)
        return -1;
    const QRect shown = visualItemRect(row);
    return shown.isValid() && viewport()->rect().intersects(shown) ? itemId(row) : -1;
}

void DiaryTreeQt::resizeEvent(QResizeEvent* event)
{
    const QTreeWidgetItem* row = currentItem();
    const QRect shown = row ? visualItemRect(row) : QRect();
    // The viewport as it was: the rows keep their places while the size changes.
    const QSize change = event->size() - event->oldSize();
    const QRect before(viewport()->rect().topLeft(), viewport()->size() - change);
    OVTreeWidgetQt::resizeEvent(event);
    if (shown.isValid() && event->oldSize().isValid() && before.intersects(shown)
        && !viewport()->rect().contains(shown))
        scrollToItem(row, QAbstractItemView::EnsureVisible);
}

void DiaryTreeQt::keepInView(int id)
{
    if (QTreeWidgetItem* row = findItem(id, -1))
        scrollToItem(row, QAbstractItemView::EnsureVisible);
}

int DiaryTreeQt::syncRows(QTreeWidgetItem* parent, const std::vector<DiaryEntry*>& entries,
    Diary& plan, const DiaryQtData& data)
{
    auto rowAt
        = [&](int position) { return parent ? parent->child(position) : topLevelItem(position); };
    auto rowCount = [&] { return parent ? parent->childCount() : topLevelItemCount(); };
    // Made at the first row out of place, so an unchanged level builds
    // neither: the ids shown at this level, and the rows not yet placed.
    std::unordered_set<int> wanted;
    std::unordered_map<int, QTreeWidgetItem*> unplaced;
    int position = 0;
    for (DiaryEntry* entry : entries) {
        const int id = entry->getId();
        QTreeWidgetItem* row = rowAt(position);
        if (row && itemId(row) != id && wanted.empty()) {
            for (DiaryEntry* shown : entries)
                wanted.insert(shown->getId());
            for (int i = position; i < rowCount(); ++i)
                unplaced.emplace(itemId(rowAt(i)), rowAt(i));
        }
        // A row whose entry left this level goes at once, so the rows
        // after it stay where they are.
        while (row && itemId(row) != id && wanted.count(itemId(row)) == 0) {
            unplaced.erase(itemId(row));
            delete row;
            row = rowAt(position);
            impl->m_rowsChanged = true;
        }
        if (!row || itemId(row) != id) {
            impl->m_rowsChanged = true;
            const auto found = unplaced.find(id);
            if (found == unplaced.end()) {
                row = insertItem(parent, position, id, -1);
            } else {
                row = found->second;
                unplaced.erase(found);
                moveRow(parent, row, position);
            }
        }
        OV_CHECK(updateRow(*entry, *row, plan, data));
        ++position;
    }
    // From the end: each deletion then moves nothing.
    for (int i = rowCount() - 1; i >= position; --i) {
        delete rowAt(i);
        impl->m_rowsChanged = true;
    }
    return OVErrC_ok;
}

int DiaryTreeQt::updateRow(
    DiaryEntry& entry, QTreeWidgetItem& row, Diary& plan, const DiaryQtData& data)
{
    const int columns = columnCount();
    for (int column = 0; column < columns; ++column) {
        const int columnId = impl->m_column[static_cast<size_t>(column)];
        const QString text
            = QString::fromUtf8(DiaryDisplay::getColumnText(columnId, entry).c_str());
        if (row.text(column) != text) {
            row.setText(column, text);
            impl->m_rowsChanged = true;
        }
        // Column 0 shows the entry's own icon even where it is the completion column.
        const QIcon* icon = nullptr;
        if (column == 0)
            icon = &data.getEntryIcon(entry, DiaryQtData::IconOfCalcType, data.getUser());
        else if (columnId == completionColumn && data.isProject())
            icon = &data.getNamedIcon(DiaryDisplay::getBaselineIcon(entry));
        impl->m_rowsChanged |= setRowIcon(row, column, icon);
    }
    const QBrush background(data.getEntryColour(entry, false));
    for (int column = 0; column < columns; ++column) {
        if (row.background(column) != background)
            row.setBackground(column, background);
    }
    impl->m_rowsChanged |= setRowBold(row, plan.getSessionEntry() == &entry);
    const int id = entry.getId();
    const bool selected = impl->m_selectedLookup ? impl->m_selectedLookup->contains(id, -1)
                                                 : m_selected.contains(id, -1);
    const bool blocked = blockSignals(true);
    if (row.isSelected() != selected)
        row.setSelected(selected);

    if (!m_expanded.contains(id, -1)) {
        for (int i = row.childCount() - 1; i >= 0; --i) {
            delete row.child(i);
            impl->m_rowsChanged = true;
        }
        if (row.isExpanded()) {
            row.setExpanded(false);
            impl->m_rowsChanged = true;
        }
        blockSignals(blocked);
        const auto policy = entry.getChildCount() > 0
            ? QTreeWidgetItem::ShowIndicator
            : QTreeWidgetItem::DontShowIndicatorWhenChildless;
        if (row.childIndicatorPolicy() != policy)
            row.setChildIndicatorPolicy(policy);
        return OVErrC_ok;
    }
    blockSignals(blocked);
    if (row.childIndicatorPolicy() != QTreeWidgetItem::DontShowIndicatorWhenChildless)
        row.setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    OVPtrArray<DiaryEntry> children(false);
    OV_CHECK(
        entry.getChildren(OVDateSlot(allDatesKind), children, DiaryEntry::SortByDisplayOrder, 0));
    OV_CHECK(syncRows(&row, shownEntries(children), plan, data));
    // Opened again now that it has children; silently, the fill's own doing.
    if (!row.isExpanded()) {
        impl->m_rowsChanged = true;
        blockSignals(true);
        row.setExpanded(true);
        blockSignals(blocked);
    }
    return OVErrC_ok;
}

void DiaryTreeQt::moveRow(QTreeWidgetItem* parent, QTreeWidgetItem* row, int position)
{
    if (parent) {
        parent->takeChild(parent->indexOfChild(row));
        parent->insertChild(position, row);
    } else {
        takeTopLevelItem(indexOfTopLevelItem(row));
        insertTopLevelItem(position, row);
    }
}

void DiaryTreeQt::setSystemExpanded(int id, bool on)
{
    setIdExpanded(id, -1, on);
    if (on)
        impl->m_systemExpanded.add(id, -1);
    else
        impl->m_systemExpanded.remove(id, -1);
}

bool DiaryTreeQt::isSystemExpanded(int id) const
{
    return impl->m_systemExpanded.contains(id, -1);
}

void DiaryTreeQt::clearExpanded(bool programOnly)
{
    if (programOnly) {
        for (const auto& pair : impl->m_systemExpanded)
            m_expanded.remove(pair.m_id, -1);
    } else {
        m_expanded.clear();
    }
    impl->m_systemExpanded.clear();
}

void DiaryTreeQt::setScrollSelected()
{
    impl->m_scrollSelected = true;
}

} // namespace Omvari
