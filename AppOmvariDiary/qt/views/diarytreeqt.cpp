// The entry tree: display columns, rows built from the plan, and the rows the program opened.
#include "AppOmvariDiary/qt/views/diarytreeqt.h"

#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/window/diaryqtdata.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/date/ovdateslot.h"

#include <QFont>
#include <QStringList>

namespace Omvari {

namespace {

// The display column whose cell carries the baseline icon in the project kind.
constexpr int completionColumn = 3;
// The date slot that takes every entry.
constexpr int allDatesKind = 1;

} // namespace

struct DiaryTreeQt::Impl
{
    bool m_scrollSelected = false; // the next fill scrolls to the first selected row
    OVIdList m_systemExpanded; // rows the program opened, as (id, -1)
    std::vector<int> m_column; // display column ids in column order
};

DiaryTreeQt::DiaryTreeQt(QWidget* parent)
    : OVTreeWidgetQt(parent)
    , impl(std::make_unique<Impl>())
{
    // Queued: the base's own slot records the expansion first, and the
    // refill must not delete the row while Qt still expands it.
    connect(
        this, &QTreeWidget::itemExpanded, this, &DiaryTreeQt::refreshDisplay, Qt::QueuedConnection);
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

int DiaryTreeQt::fillTree(Diary& plan, const DiaryQtData& data, const OVIdList* selection)
{
    if (selection)
        m_selected = *selection;
    OV_CHECK(beginFill());
    updateHeader();
    const int added = addRows(plan, data);
    // Ended even after a failure: the rows so far stay and the signals come back.
    const int ended = endFill();
    OV_CHECK(added);
    OV_CHECK(ended);
    if (impl->m_scrollSelected && m_selected.count() > 0) {
        if (QTreeWidgetItem* row = findItem(m_selected.getFirstId(), -1))
            scrollToItem(row, QAbstractItemView::EnsureVisible);
    }
    impl->m_scrollSelected = false;
    return OVErrC_ok;
}

int DiaryTreeQt::addRows(Diary& plan, const DiaryQtData& data)
{
    OVPtrArray<DiaryEntry> entries(false);
    OV_CHECK(plan.getEntries(OVDateSlot(allDatesKind), entries, DiaryEntry::SortByDisplayOrder, 0));
    for (int i = 0; i < entries.count(); ++i) {
        if (DiaryEntry* entry = entries[i])
            OV_CHECK(addEntry(*entry, nullptr, plan, data));
    }
    return OVErrC_ok;
}

int DiaryTreeQt::addEntry(
    DiaryEntry& entry, QTreeWidgetItem* parent, Diary& plan, const DiaryQtData& data)
{
    const int id = entry.getId();
    QTreeWidgetItem* row = parent ? addChildItem(parent, id, -1) : addItem(id, -1);
    for (size_t j = 0; j < impl->m_column.size(); ++j) {
        const int column = static_cast<int>(j);
        const int columnId = impl->m_column[j];
        row->setText(
            column, QString::fromUtf8(DiaryDisplay::getColumnText(columnId, entry).c_str()));
        if (columnId == completionColumn && data.isProject())
            row->setIcon(column, data.getNamedIcon(DiaryDisplay::getBaselineIcon(entry)));
    }
    row->setIcon(0, data.getEntryIcon(entry, true, false, data.getUser()));
    const QBrush background(data.getEntryColour(entry, false));
    for (int column = 0; column < columnCount(); ++column)
        row->setBackground(column, background);
    if (plan.getSessionEntry() == &entry) {
        QFont font = row->font(0);
        font.setWeight(QFont::Bold);
        row->setFont(0, font);
    }

    if (!m_expanded.contains(id, -1)) {
        if (entry.getChildCount() > 0)
            row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        return OVErrC_ok;
    }
    OVPtrArray<DiaryEntry> children(false);
    OV_CHECK(
        entry.getChildren(OVDateSlot(allDatesKind), children, DiaryEntry::SortByDisplayOrder, 0));
    for (int i = 0; i < children.count(); ++i) {
        if (DiaryEntry* child = children[i])
            OV_CHECK(addEntry(*child, row, plan, data));
    }
    // Opened again now that it has children; silently, the fill's own doing.
    const bool blocked = blockSignals(true);
    row->setExpanded(true);
    blockSignals(blocked);
    return OVErrC_ok;
}

void DiaryTreeQt::setSystemExpanded(int id, bool on)
{
    setIdExpanded(id, -1, on);
    if (on)
        impl->m_systemExpanded.add(id, -1);
    else
        impl->m_systemExpanded.remove(id, -1);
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
