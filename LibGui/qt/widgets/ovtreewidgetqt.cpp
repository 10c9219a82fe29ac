// The toolkit's list and tree widget and its check list.
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/touch/ovscrollwatchqt.h"
#include "LibGui/qt/touch/ovswipegesture.h"
#include "LibGui/qt/touch/ovtouchmode.h"
#include "LibGui/qt/widgets/ovcachedsizedelegateqt.h"
#include "LibGui/qt/widgets/ovlistmenuqt.h"
#include "LibObject/object/ovidlookup.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QScroller>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Omvari {

namespace {

// Shows lists and trees whose rows are known by an (id, sequence) pair stored in the items, so
// that selection, ticks and open rows outlive the items themselves. A refill runs beginFill or
// beginRefill, then adds its rows, then endFill, which lays out the columns, sorts and brings back
// the current row and the scroll positions. The user's changes arrive through Qt's signals, update
// the id lists and go out as signals to the owners. The check list at the end keeps a sorted list
// of checked ids, fed by check boxes placed in the cells.
constexpr int idRole = 256;
// The add methods take this many texts; fillItem relies on it to stay inside the vector they
// build.
constexpr int maxColumns = 8;

// One number for an (id, sequence) pair, to look pairs up by.
std::uint64_t pairKey(int id, int seq)
{
    // The casts through 32 bits keep a negative sequence from spreading its sign over the id: (1,
    // -1) gives 0x00000001FFFFFFFF.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) << 32)
        | static_cast<std::uint32_t>(seq);
}

// Whether a row's pair is one of pair's: its id, and its sequence unless either stands for the
// whole entry.
bool standsFor(const OVIdSeq& row, const OVIdSeq& pair)
{
    // For example (7, -1) and (7, 3) stand for each other, while (7, 2) and (7, 3) do not.
    return row.m_id == pair.m_id && (pair.m_seq < 0 || row.m_seq < 0 || row.m_seq == pair.m_seq);
}

// A cell text counts as an icon when it starts with ':', as Qt resource paths do, and has ".png"
// anywhere in it. A text such as ":note" stays a text.
bool isIconPath(const std::string& text)
{
    return !text.empty() && text[0] == ':' && text.find(".png") != std::string::npos;
}

} // namespace

void setScrollStyle(QAbstractScrollArea* area)
{
    area->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical {border: 0px #FFFFFF;background: rgba(0,0,0,0);width: 12;"
        "margin: 3px 3px 3px 3px;}QScrollBar::handle:vertical {background: #AAAAAA;"
        "border-radius: 3;min-height: 20px;}QScrollBar::add-line:vertical {height: 0px;}"
        "QScrollBar::sub-line:vertical {height: 0px;}"));
    area->horizontalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal {border: 0px #FFFFFF;background: rgba(0,0,0,0);height: 12;"
        "margin: 3px 3px 3px 3px;}QScrollBar::handle:horizontal {background: #AAAAAA;"
        "border-radius: 3;min-width: 20px;}QScrollBar::add-line:horizontal {height: 0px;}"
        "QScrollBar::sub-line:horizontal {height: 0px;}"));
    // This resets both bar policies, so a caller that wants a bar always off must set its policy
    // after this call.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Scrolling by pixels exists for item views alone; a plain scroll area skips this step.
    if (auto* view = qobject_cast<QAbstractItemView*>(area)) {
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
    // scrollerProperties() returns a copy, so the changed metrics take effect once they are set
    // back on the scroller below. Without overshoot the contents stop at their ends instead of
    // being pulled past them.
    QScrollerProperties properties = QScroller::scroller(area->viewport())->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
        QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
        QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    QScroller::scroller(area->viewport())->setScrollerProperties(properties);
}

// The state that belongs to the view and not to the entries: mode, tick anchors, what a fill must
// bring back, and the record of the last layout. The item pointers are valid only as long as the
// rows stand, so saveFillState and setMode drop them.
struct OVTreeWidgetQt::Impl
{
    OVListMenuQt m_listMenu; // the row menu; no owner switches its actions on
    int m_mode = 0; // 0 none, 1 select, 2 check
    int m_modeColumn = -1; // column of the tick icons; -1 none
    bool m_allTicked = false; // state of the select-all toggle
    QTreeWidgetItem* m_lastTicked = nullptr; // toggled last; null after a refill
    QTreeWidgetItem* m_prevTicked = nullptr; // toggled before that
    OVScrollWatchQt m_scrollWatch; // whether a touch scroll is under way
    // Both scroll positions are taken by saveFillState and written back by endFill.
    int m_hScrollPos = 0;
    int m_vScrollPos = 0;
    // Column and order are refreshed by saveFillState while sorting is on, and endFill sorts by
    // them again.
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<int> m_laidOut; // layoutInputs at the end of the last layoutColumns
    QString m_laidOutFont; // the font's key then
    // While the mouse presses or drags: the row under the pointer becomes current where it
    // stands, as a scroll would move another row under the pointer.
    bool m_underMouse = false;
    // The current entry as last told (selectionMoved, currentMoved), or as the owner asked for it
    // (showSelection, keepSelection), also before the view has a row for it: a fill makes its
    // row current.
    OVIdSeq m_current { -1, -1 };
    OVIdSeq m_keptCurrent { -1, -1 }; // the current entry before the fill under way
};

OVTreeWidgetQt::OVTreeWidgetQt(QWidget* parent)
    : QTreeWidget(parent)
    , OVGestureHandlerQt(false, parent)
    , m_columnSpec(0, -1)
    , impl(std::make_unique<Impl>())
{
    connect(this, &QTreeWidget::itemClicked, this, &OVTreeWidgetQt::item_clicked);
    connect(this, &QTreeWidget::itemActivated, this, &OVTreeWidgetQt::item_activated);
    connect(this, &QTreeWidget::itemExpanded, this, &OVTreeWidgetQt::item_expanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &OVTreeWidgetQt::item_collapsed);
    // A fill blocks the signals: what arrives here is the user's (or an owner's) own change.
    connect(this, &QTreeWidget::itemSelectionChanged, this, &OVTreeWidgetQt::followSelection);
    // A move of the current row alone (Ctrl and an arrow) leaves m_selected as it is.
    connect(this, &QTreeWidget::currentItemChanged, this, &OVTreeWidgetQt::followCurrent);
    if (isTouchMode()) {
        setScrollStyle(this);
        grabGesture(swipeGestureType());
    }
    grabGesture(Qt::PanGesture);
    // The menu's choices go out directly as this widget's own signals; the owner does the deleting
    // or editing.
    connect(&impl->m_listMenu, &OVListMenuQt::delete_selected, this, &OVTreeWidgetQt::delete_item);
    connect(&impl->m_listMenu, &OVListMenuQt::edit_selected, this, &OVTreeWidgetQt::edit_item);
    connect(
        &impl->m_listMenu, &OVListMenuQt::ellipsis_selected, this, &OVTreeWidgetQt::ellipsis_item);
    // The limits are read here, before the first layoutColumns replaces the widget's minimum and
    // maximum sizes with its own results.
    m_columnSpec.setLimits(
        OVColumnSpec::SizeFree, minimumWidth(), maximumWidth(), minimumHeight(), maximumHeight());
    setColumnWidth(0, 20);
    // A fill measures every cell for the rows' heights and each column's width.
    setItemDelegate(new OVCachedSizeDelegateQt(this));
}

OVTreeWidgetQt::~OVTreeWidgetQt() = default;

std::ostream& OVTreeWidgetQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVTreeWidgetQt", os, indent);
    d.add("m_mode", impl->m_mode);
    d.add("m_modeColumn", impl->m_modeColumn);
    return os;
}

// A left swipe goes to the first taker: the row menu if it has actions, then listeners of
// swipe_left, then the parent. A right swipe goes to listeners of swipe_right, then to a visible
// horizontal bar, then to the parent. Other directions are left unhandled.
bool OVTreeWidgetQt::handleGesture(OVSwipeGesture* gesture)
{
    const int headerHeight = headerItem() && !header()->isHidden() ? header()->height() : 0;
    if (gesture->isLeft()) {
        if (impl->m_listMenu.hasActions()) {
            const QPoint spot
                = viewport()->mapFromGlobal(gesture->swipePoint() - QPoint(0, headerHeight));
            if (QTreeWidgetItem* item = itemAt(spot)) {
                // The menu's actions work on m_selected, so it is set to the swiped row before the
                // menu opens. A one-column list stores no sequence, and -1 then names the whole
                // entry.
                m_selected.clear();
                m_selected.add(itemId(item), columnCount() > 1 ? itemSeq(item) : -1);
                const QRect rect = visualItemRect(item);
                const QPoint topRight = viewport()->mapToGlobal(rect.topRight());
                const QPoint bottom = viewport()->mapToGlobal(rect.bottomRight());
                impl->m_listMenu.popupAt(
                    topRight.x(), topRight.y() + headerHeight, bottom.y() + headerHeight);
            }
            // The swipe counts as handled even where no row lies under it, so the parent does not
            // act on it.
            return true;
        }
        if (receivers(SIGNAL(swipe_left())) > 0) {
            emit swipe_left();
            return true;
        }
        return passGestureUp(this, gesture);
    }
    if (gesture->isRight()) {
        if (receivers(SIGNAL(swipe_right())) > 0) {
            emit swipe_right();
            return true;
        }
        // With a horizontal bar on the screen the swipe is taken as scrolling and kept from the
        // parent.
        if (horizontalScrollBar()->isVisible())
            return true;
        return passGestureUp(this, gesture);
    }
    return false;
}

// Saving comes before clear(), which loses the current row and the scroll positions. saveFillState
// also blocks the signals, so that clearing does not run followSelection, which would empty the
// m_selected that addItem selects the new rows by.
int OVTreeWidgetQt::beginFill()
{
    saveFillState();
    clear();
    return OVErrC_ok;
}

// For a refill that updates rows in place: the same state is saved, but the items stay. endFill
// must follow here too.
int OVTreeWidgetQt::beginRefill()
{
    saveFillState();
    return OVErrC_ok;
}

void OVTreeWidgetQt::saveFillState()
{
    if (isTouchMode())
        setSelectionMode(QAbstractItemView::SingleSelection);
    blockSignals(true);
    // The entry last told or asked for wins over the current row, as it may be one that has no row
    // yet and gets it in this fill.
    impl->m_keptCurrent = impl->m_current.m_id >= 0 ? impl->m_current : currentEntry();
    // The refill deletes the items the anchors point to (a refill in place
    // may delete them too).
    impl->m_lastTicked = nullptr;
    impl->m_prevTicked = nullptr;
    impl->m_hScrollPos = horizontalScrollBar()->value();
    impl->m_vScrollPos = verticalScrollBar()->value();
    if (isSortingEnabled()) {
        impl->m_sortColumn = sortColumn();
        impl->m_sortOrder = header()->sortIndicatorOrder();
    }
    // The last column stretches and the others can be dragged: with three columns, 0 and 1 are
    // interactive and 2 takes the rest.
    const int columns = columnCount();
    for (int i = 0; i < columns; ++i)
        header()->setSectionResizeMode(
            i, i + 1 < columns ? QHeaderView::Interactive : QHeaderView::Stretch);
    updateGeometry();
}

QTreeWidgetItem* OVTreeWidgetQt::addItem(int id, int seq, const std::string& t0,
    const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
    const std::string& t5, const std::string& t6, const std::string& t7)
{
    // Without a flag from the caller the row is highlighted if m_selected holds its pair, which is
    // how a selection survives a refill.
    return addItem(id, seq, m_selected.contains(id, seq), t0, t1, t2, t3, t4, t5, t6, t7);
}

QTreeWidgetItem* OVTreeWidgetQt::addItem(int id, int seq, bool selected, const std::string& t0,
    const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4,
    const std::string& t5, const std::string& t6, const std::string& t7)
{
    return fillItem(
        new QTreeWidgetItem(this), id, seq, selected, { t0, t1, t2, t3, t4, t5, t6, t7 });
}

QTreeWidgetItem* OVTreeWidgetQt::addChildItem(QTreeWidgetItem* parent, int id, int seq,
    const std::string& t0, const std::string& t1, const std::string& t2, const std::string& t3,
    const std::string& t4, const std::string& t5, const std::string& t6, const std::string& t7)
{
    return addChildItem(
        parent, id, seq, m_selected.contains(id, seq), t0, t1, t2, t3, t4, t5, t6, t7);
}

QTreeWidgetItem* OVTreeWidgetQt::addChildItem(QTreeWidgetItem* parent, int id, int seq,
    bool selected, const std::string& t0, const std::string& t1, const std::string& t2,
    const std::string& t3, const std::string& t4, const std::string& t5, const std::string& t6,
    const std::string& t7)
{
    return fillItem(
        new QTreeWidgetItem(parent), id, seq, selected, { t0, t1, t2, t3, t4, t5, t6, t7 });
}

// Writes the cells, then lets prepareItem add the pair and the row's state. The item must already
// stand in the tree. Texts beyond the column count are dropped: with three columns the first three
// texts are used and the other five ignored.
QTreeWidgetItem* OVTreeWidgetQt::fillItem(
    QTreeWidgetItem* item, int id, int seq, bool selected, const std::vector<std::string>& texts)
{
    blockSignals(true);
    setItemCell(item, 0, texts[0]);
    for (int column = 1; column < maxColumns && column < columnCount(); ++column)
        setItemCell(item, column, texts[static_cast<size_t>(column)]);
    prepareItem(item, id, seq, selected);
    blockSignals(false);
    return item;
}

// Adds a row with empty cells at a given place, at the top level when parent is null; the caller
// writes the texts.
QTreeWidgetItem* OVTreeWidgetQt::insertItem(QTreeWidgetItem* parent, int position, int id, int seq)
{
    // The item enters the tree before prepareItem runs, because Qt selects and expands only items
    // that belong to a view.
    auto* item = new QTreeWidgetItem();
    if (parent)
        parent->insertChild(position, item);
    else
        insertTopLevelItem(position, item);
    // The earlier blocking state is put back afterwards, so a row inserted while the signals are
    // blocked leaves them blocked.
    const bool blocked = blockSignals(true);
    prepareItem(item, id, seq, m_selected.contains(id, seq));
    blockSignals(blocked);
    return item;
}

// Stores the pair in the item and brings back what the id lists know about it: highlight, open
// state and tick. The id sits in column 0 and the sequence in column 1, so a one-column list keeps
// no sequence.
void OVTreeWidgetQt::prepareItem(QTreeWidgetItem* item, int id, int seq, bool selected)
{
    item->setData(0, idRole, id);
    item->setSelected(selected);
    if (columnCount() > 1)
        item->setData(1, idRole, seq);
    if (m_expanded.contains(id, seq))
        item->setExpanded(true);
    // Rows that cannot be selected, such as headings, get no tick icon.
    if (impl->m_modeColumn >= 0 && impl->m_modeColumn < columnCount()
        && (item->flags() & Qt::ItemIsSelectable))
        setTickIcon(item, id, seq);
    // An item without a size hint of its own reports a height of -1, so it too gets the 30 pixels
    // a finger needs.
    if (isTouchMode() && item->sizeHint(0).height() < 30)
        item->setSizeHint(0, QSize(columnWidth(0), 30));
}

// The pair as the selection lists use it. A one-column list gives -1, the whole entry, where
// itemSeq would give 0.
OVIdSeq OVTreeWidgetQt::pairOf(const QTreeWidgetItem* item) const
{
    return OVIdSeq(itemId(item), columnCount() < 2 ? -1 : itemSeq(item));
}

QTreeWidgetItem* OVTreeWidgetQt::rowOf(const OVIdSeq& pair) const
{
    // A negative id means no entry, so there is nothing to look for.
    if (pair.m_id < 0)
        return nullptr;
    // A list of whole entries shows one row for a time item of the entry, and the other way.
    QTreeWidgetItem* row = findItem(pair.m_id, pair.m_seq);
    return row ? row : findItem(pair.m_id, -1);
}

// A refill selects rows by their ids, which may now stand on other rows than
// before: the current row must follow, or Return and the arrow keys would act
// on a row other than the highlighted one.  It goes to the entry that was
// current, or that the owner made current before the view had its row, so
// that the row that one-row actions take stays the current one.
void OVTreeWidgetQt::keepCurrentOnSelection()
{
    // With nothing highlighted there is no row to follow, and the current row stays where it is.
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return;
    const OVIdSeq& kept = impl->m_keptCurrent;
    QTreeWidgetItem* current = currentItem();
    const bool onHighlight = current && current->isSelected();
    if (onHighlight && standsFor(pairOf(current), kept))
        return;
    QTreeWidgetItem* row = rowOf(kept);
    // The choices in order: the kept entry's row if highlighted, the present current row if
    // highlighted, the first entry of m_selected, and at last the first selected item, in case
    // that entry has no highlighted row either.
    if (!row || !row->isSelected())
        row = onHighlight ? current
                          : rowOf(OVIdSeq(m_selected.getFirstId(), m_selected.getFirstSeq()));
    // With the selection model quiet the view's currentChanged does not run, and NoUpdate moves
    // the current row without touching the highlight.
    const QSignalBlocker quiet(selectionModel());
    setCurrentItem(
        row && row->isSelected() ? row : selected.front(), 0, QItemSelectionModel::NoUpdate);
}

// Closes what beginFill or beginRefill opened. A caller that passes false says that the rows are
// the same, and the costly layout is then skipped unless one of layoutInputs or the font has
// changed since the last one.
int OVTreeWidgetQt::endFill(bool rowsChanged)
{
    if (rowsChanged || impl->m_laidOut != layoutInputs() || impl->m_laidOutFont != font().key())
        OV_CHECK(layoutColumns());
    if (isSortingEnabled())
        sortByColumn(impl->m_sortColumn, impl->m_sortOrder);
    // Before the scroll positions, which making a row current would change.
    keepCurrentOnSelection();
    horizontalScrollBar()->setValue(impl->m_hScrollPos);
    verticalScrollBar()->setValue(impl->m_vScrollPos);
    blockSignals(false);
    return OVErrC_ok;
}

// One unselected row for each entry, with the name in column 0. The explicit false keeps
// m_selected from highlighting any of them.
int OVTreeWidgetQt::fillFromIdString(const OVIdString& ids)
{
    OV_CHECK(beginFill());
    for (int i = 0; i < ids.count(); ++i)
        addItem(ids.idAt(i), -1, false, ids.nameAt(i));
    return endFill();
}

// The first match from the top, also among rows under closed ones; a negative seq accepts any
// sequence of the id. It walks the whole tree, so calling it for each of many ids is slow;
// showSelection uses a lookup instead.
QTreeWidgetItem* OVTreeWidgetQt::findItem(int id, int seq) const
{
    for (QTreeWidgetItem* item : allItems()) {
        if (itemId(item) == id && (seq < 0 || itemSeq(item) == seq))
            return item;
    }
    return nullptr;
}

namespace {

// Puts a row before its children, which is the order in which a fully open tree shows them.
// tickRange and inRowOrder depend on that order.
void collect(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& items)
{
    items.push_back(item);
    for (int i = 0; i < item->childCount(); ++i)
        collect(item->child(i), items);
}

} // namespace

std::vector<QTreeWidgetItem*> OVTreeWidgetQt::allItems() const
{
    std::vector<QTreeWidgetItem*> items;
    for (int i = 0; i < topLevelItemCount(); ++i)
        collect(topLevelItem(i), items);
    return items;
}

// Changes just the record. A row already in the view stays as it is; prepareItem opens the entry's
// row when it is next filled.
void OVTreeWidgetQt::setIdExpanded(int id, int seq, bool on)
{
    if (on)
        m_expanded.add(id, seq);
    else
        m_expanded.remove(id, seq);
}

// The tick anchors and the select-all state belong to the old mode and are dropped. Mode 0 also
// forgets the ticks, while a change between modes 1 and 2 keeps them and redraws their icons.
void OVTreeWidgetQt::setMode(int mode, int modeColumn)
{
    impl->m_mode = mode;
    impl->m_modeColumn = modeColumn;
    impl->m_allTicked = false;
    impl->m_lastTicked = nullptr;
    impl->m_prevTicked = nullptr;
    if (mode == 0)
        m_ticked.clear();
    layoutColumns();
    refreshTickIcons();
}

int OVTreeWidgetQt::mode() const
{
    return impl->m_mode;
}

int OVTreeWidgetQt::modeColumn() const
{
    return impl->m_modeColumn;
}

namespace {

// A column wider than the room the other columns leave it in a view of that
// width (a very long text, or a width kept from before) is narrowed to that
// room, so that the others stay on the screen; it keeps a third of the view.
void capOutgrownColumns(std::vector<int>& widths, int view)
{
    int total = 0;
    for (int width : widths)
        total += width;
    // With widths 100, 900, 100 in a view of 600, the middle column has 600 - 200 = 400 left and
    // shrinks to 400; the others stay.
    for (int& width : widths) {
        // The total shrinks along with each column, so later ones profit from it: 900 and 900 in a
        // view of 600 become 200, the third, and then 400.
        const int room = std::max(view - (total - width), view / 3);
        if (width > room) {
            total -= width - room;
            width = room;
        }
    }
}

} // namespace

// Measures the rows, lets m_columnSpec work out the widths and the widget's size limits, and
// applies both. It works in two rounds, because whether one scroll bar is needed depends on the
// room the other one takes.
int OVTreeWidgetQt::layoutColumns()
{
    // The tick column is shown exactly while a mode is on; the loop at the end applies the hidden
    // flag.
    if (impl->m_modeColumn >= 0) {
        if (OVColumnDetails* rule = m_columnSpec.getColumn(impl->m_modeColumn))
            rule->m_hidden = impl->m_mode == 0;
    }
    int minHeight = 0;
    int maxHeight = 0;
    bool vScroll = false;
    const int contents = contentsHeight();
    // The first round leaves room for a horizontal bar here and for a vertical one in
    // allocateWidths below.
    m_columnSpec.computeHeight(height(), horizontalScrollBar()->sizeHint().height() + 5, contents,
        minHeight, maxHeight, vScroll);

    const int columns = columnCount();
    std::vector<int> actual;
    std::vector<int> wanted;
    const bool headerShown = headerItem() && !header()->isHidden();
    for (int i = 0; i < columns; ++i) {
        actual.push_back(columnWidth(i));
        int width = sizeHintForColumn(i);
        // Touch widens column 0 to the longest text of the whole tree, closed branches included,
        // so that opening a row needs no new layout.
        if (isTouchMode() && i == 0) {
            width = 20;
            for (int t = 0; t < topLevelItemCount(); ++t)
                width = std::max(width, itemTextWidth(topLevelItem(t), 0, 0));
        }
        if (headerShown)
            width = std::max(
                width, header()->fontMetrics().horizontalAdvance(headerItem()->text(i)) + 10);
        wanted.push_back(width);
    }
    std::vector<int> widths;
    int minWidth = 0;
    int maxWidth = 0;
    bool hScroll = false;
    // allocateWidths returns whether the widget follows its columns, not an error. A failure shows
    // as a changed status, and the method then leaves before any width or limit is applied.
    const int status = currentStatus();
    bool followsColumns
        = m_columnSpec.allocateWidths(width(), verticalScrollBar()->sizeHint().width() + 5, true,
            actual, wanted, widths, minWidth, maxWidth, hScroll);
    if (currentStatus() != status)
        return OV_TRACE();
    // No horizontal bar after all: the height is worked out again without its room, and if no
    // vertical bar is needed either, the columns get that bar's width too.
    if (!hScroll) {
        m_columnSpec.computeHeight(height(), 5, contents, minHeight, maxHeight, vScroll);
        if (!vScroll)
            followsColumns = m_columnSpec.allocateWidths(
                width(), 5, true, actual, wanted, widths, minWidth, maxWidth, hScroll);
    }
    // A widget whose width follows its columns has no view of its own to fit.
    if (!followsColumns && isVisible())
        capOutgrownColumns(widths, viewport()->width());
    // The widget may not ask for more than its window offers. If it is the window itself there is
    // nothing to compare with.
    if (QWidget* top = window(); top && top != this) {
        maxHeight = std::min(maxHeight, top->height());
        maxWidth = std::min(maxWidth, top->width());
    }
    setMinimumWidth(minWidth);
    setMaximumWidth(maxWidth);
    setMinimumHeight(minHeight);
    setMaximumHeight(maxHeight);
    // The second condition guards against fewer widths than columns.
    for (int i = 0; i < columns && i < static_cast<int>(widths.size()); ++i) {
        // The header keeps every shown section at its minimum size: a
        // hidden rule's column is hidden instead of narrowed to 0.
        const OVColumnDetails* rule = m_columnSpec.getColumn(i);
        setColumnHidden(i, rule && rule->m_hidden);
        setColumnWidth(i, widths[static_cast<size_t>(i)]);
    }
    // Recorded last, because the inputs include the limits and column widths just set; taken
    // earlier, they would differ at the next endFill and force a layout each time.
    impl->m_laidOut = layoutInputs();
    impl->m_laidOutFont = font().key();
    return OVErrC_ok;
}

// Narrows the columns as they stand, without measuring rows or consulting the rules. A widget not
// yet shown has no reliable viewport width and is left alone.
void OVTreeWidgetQt::capColumnWidths()
{
    if (!isVisible())
        return;
    std::vector<int> widths;
    // Hidden columns count as 0, so they take no room from the others.
    for (int i = 0; i < columnCount(); ++i)
        widths.push_back(isColumnHidden(i) ? 0 : columnWidth(i));
    capOutgrownColumns(widths, viewport()->width());
    for (int i = 0; i < columnCount(); ++i) {
        if (!isColumnHidden(i) && widths[static_cast<size_t>(i)] != columnWidth(i))
            setColumnWidth(i, widths[static_cast<size_t>(i)]);
    }
}

// What layoutColumns depends on besides the rows, the font and the rules in m_columnSpec. A new
// size or state that the layout reads belongs in here as well, or endFill(false) would keep an
// outdated layout. A changed column count shows as a vector of another length.
std::vector<int> OVTreeWidgetQt::layoutInputs() const
{
    std::vector<int> inputs { width(), height(), minimumWidth(), maximumWidth(), minimumHeight(),
        maximumHeight(), impl->m_mode, impl->m_modeColumn, isTouchMode() ? 1 : 0,
        header()->isHidden() ? 1 : 0 };
    if (const QWidget* top = window()) {
        inputs.push_back(top->width());
        inputs.push_back(top->height());
    }
    for (int i = 0; i < columnCount(); ++i) {
        inputs.push_back(columnWidth(i));
        inputs.push_back(isColumnHidden(i) ? 1 : 0);
        if (headerItem())
            inputs.push_back(header()->fontMetrics().horizontalAdvance(headerItem()->text(i)));
    }
    return inputs;
}

// Five pixels of margin plus the rows, with a shown header counted like the last top-level row.
// Three closed rows of 20 give 65, or 85 with the header; an empty list gives 5.
int OVTreeWidgetQt::contentsHeight() const
{
    int total = 5;
    int last = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        last = itemTreeHeight(topLevelItem(i));
        total += last;
    }
    if (!header()->isHidden())
        total += last;
    return total;
}

// An open row of 20 with two closed children of 20 gives 60; closed, it gives 20.
int OVTreeWidgetQt::itemTreeHeight(QTreeWidgetItem* item) const
{
    int height = rowHeightOf(item);
    // The rows under a closed one are not on the screen.
    if (!item->isExpanded())
        return height;
    for (int c = 0; c < item->childCount(); ++c)
        height += itemTreeHeight(item->child(c));
    return height;
}

int OVTreeWidgetQt::rowHeightOf(QTreeWidgetItem* item) const
{
    // The height visualItemRect gives, without its position: finding the
    // position walks every row above, so a whole tree would cost the
    // square of its rows.  A row under a closed one has no height.
    const QModelIndex index = indexFromItem(item, 0);
    if (!index.isValid() || isIndexHidden(index))
        return 0;
    return rowHeight(index);
}

int OVTreeWidgetQt::itemTextWidth(QTreeWidgetItem* item, int column, int depth) const
{
    const QFontMetrics metrics(item->font(column));
    // Each level adds one indentation, and 30 more pixels are kept spare: a text of 100 at depth 1
    // with an indentation of 20 needs 100 + 40 + 30 = 170.
    int width = metrics.horizontalAdvance(item->text(column)) + (depth + 1) * indentation() + 30;
    for (int c = 0; c < item->childCount(); ++c)
        width = std::max(width, itemTextWidth(item->child(c), column, depth + 1));
    return width;
}

// Shown means reachable by scrolling: neither the row nor any row above it is hidden, and all
// those above are open. Whether the row itself is open does not matter.
bool OVTreeWidgetQt::isShownRow(const QTreeWidgetItem* item)
{
    if (item->isHidden())
        return false;
    for (const QTreeWidgetItem* above = item->parent(); above; above = above->parent()) {
        if (!above->isExpanded() || above->isHidden())
            return false;
    }
    return true;
}

// selectedItems() promises no display order, so the rows are sorted by place before their pairs
// are taken.
std::vector<OVIdSeq> OVTreeWidgetQt::shownHighlightedPairs() const
{
    // Each shown highlighted row by its place: the row numbers from the top level down, which
    // sort as the rows are shown.
    std::vector<std::pair<std::vector<int>, const QTreeWidgetItem*>> placed;
    for (const QTreeWidgetItem* item : selectedItems()) {
        if (!isShownRow(item))
            continue;
        std::vector<int> place;
        // Collected from the row upwards and then reversed: the third child of the second
        // top-level row has the place {1, 2}, which sorts after its parent {1} and before {2}.
        for (const QTreeWidgetItem* row = item; row; row = row->parent())
            place.push_back(indexFromItem(row, 0).row());
        std::reverse(place.begin(), place.end());
        placed.emplace_back(std::move(place), item);
    }
    // No two rows share a place, so the item pointers never decide the order.
    std::sort(placed.begin(), placed.end());
    std::vector<OVIdSeq> pairs;
    pairs.reserve(placed.size());
    for (const auto& row : placed)
        pairs.push_back(pairOf(row.second));
    return pairs;
}

// The highlighted rows that are shown become the whole selection; entries that have no such row
// drop out of m_selected.
void OVTreeWidgetQt::updateSelection()
{
    m_selected = OVIdList::fromPairs(shownHighlightedPairs());
}

OVIdList OVTreeWidgetQt::inShownOrder(const OVIdList& ids) const
{
    return ids.inOrderOf(shownHighlightedPairs());
}

// The entry a one-row action takes: the current row if it is both highlighted and shown, else the
// first selected entry. A current row that Ctrl and the arrows moved off the highlight therefore
// does not count.
OVIdSeq OVTreeWidgetQt::currentEntry() const
{
    const QTreeWidgetItem* current = currentItem();
    if (current && current->isSelected() && isShownRow(current))
        return pairOf(current);
    return OVIdSeq(m_selected.getFirstId(), m_selected.getFirstSeq());
}

// Takes over the owner's selection and makes the rows match it, with the widget's signals blocked
// so that the owner does not hear its own change. Afterwards a row of the current entry is on the
// screen, if there is one.
void OVTreeWidgetQt::showSelection(const OVIdList& ids, const OVIdSeq& current)
{
    m_selected = ids;
    const bool blocked = blockSignals(true);
    const OVIdLookup chosen(ids);
    for (QTreeWidgetItem* item : allItems()) {
        const bool on = chosen.contains(itemId(item), itemSeq(item));
        // Rows already in the wanted state are skipped, which spares the view a selection change
        // for each of them.
        if (item->isSelected() != on)
            item->setSelected(on);
    }
    // The requested current entry counts only if it is among the ids; otherwise the first id takes
    // its place.
    const bool given = current.m_id >= 0 && chosen.contains(current.m_id, current.m_seq);
    const OVIdSeq wanted = given ? current : OVIdSeq(ids.getFirstId(), ids.getFirstSeq());
    QTreeWidgetItem* row = rowOf(wanted);
    // A new current row is scrolled to by currentChanged. For a row that already is current no
    // such change comes, so it is scrolled to by hand.
    if (row && row != currentItem())
        setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    else if (row)
        scrollToItem(row);
    // Without a row for it yet, the entry asked for stays the one the next fill makes current.
    impl->m_current = row ? currentEntry() : wanted;
    blockSignals(blocked);
}

// Records a selection without touching any row, for an owner about to refill: addItem then
// highlights by m_selected, and endFill makes the recorded entry current.
void OVTreeWidgetQt::keepSelection(const OVIdList& ids, const OVIdSeq& current)
{
    m_selected = ids;
    impl->m_current = current.m_id >= 0 ? current : OVIdSeq(ids.getFirstId(), ids.getFirstSeq());
}

// Pairs are matched exactly here: (7, -1) does not find the row (7, 3).
OVIdList OVTreeWidgetQt::inRowOrder(const OVIdList& ids) const
{
    std::unordered_set<std::uint64_t> wanted;
    for (const OVIdSeq& pair : ids)
        wanted.insert(pairKey(pair.m_id, pair.m_seq));
    std::vector<OVIdSeq> pairs;
    for (const QTreeWidgetItem* item : allItems()) {
        const int id = itemId(item);
        const int seq = itemSeq(item);
        if (wanted.count(pairKey(id, seq)) != 0)
            pairs.emplace_back(id, seq);
    }
    // The full list follows the rows found, so that entries without a row are not lost but come
    // last.
    pairs.insert(pairs.end(), ids.begin(), ids.end());
    return OVIdList::fromPairs(pairs);
}

// Takes the highlight off all rows below the closed one, at any depth, since updateSelection
// counts only shown rows and the highlight has to agree with it.
void OVTreeWidgetQt::unselectHiddenUnder(QTreeWidgetItem* item)
{
    std::vector<QTreeWidgetItem*> under;
    for (int i = 0; i < item->childCount(); ++i)
        collect(item->child(i), under);
    QItemSelection hidden;
    bool currentHidden = false;
    for (QTreeWidgetItem* row : under) {
        currentHidden = currentHidden || row == currentItem();
        if (row->isSelected()) {
            const QModelIndex index = indexFromItem(row, 0);
            // One cell per row is enough, as the Rows flag below widens it to the whole row.
            hidden.select(index, index);
        }
    }
    // The arrow keys go on from the row that closed, not from a row that is gone from sight.
    if (currentHidden)
        selectionModel()->setCurrentIndex(indexFromItem(item, 0), QItemSelectionModel::NoUpdate);
    // One change, so that owners hear of it once.
    if (!hidden.isEmpty())
        selectionModel()->select(hidden, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

// Compares the selection before and after, so that owners hear of real changes only. If the
// entries are the same, the current one may still have moved, and followCurrent looks into that.
void OVTreeWidgetQt::followSelection()
{
    const OVIdList before = m_selected;
    updateSelection();
    if (m_selected == before)
        return followCurrent();
    // Set before the signal: a followCurrent that arrives later with the same entry then finds
    // nothing new, and owners get one signal for one change.
    impl->m_current = currentEntry();
    emit selectionMoved();
}

// Reports a move only when the entry differs from the one last told, not whenever Qt's current
// item changes.
void OVTreeWidgetQt::followCurrent()
{
    const OVIdSeq current = currentEntry();
    if (current == impl->m_current)
        return;
    impl->m_current = current;
    emit currentMoved();
}

void OVTreeWidgetQt::setTickIcon(QTreeWidgetItem* item, int id, int seq)
{
    const int column = impl->m_modeColumn;
    // In mode 0 the icons are left as they are, as layoutColumns hides their column.
    if (column < 0 || column >= columnCount() || impl->m_mode == 0)
        return;
    const bool on = m_ticked.contains(id, seq);
    const char* path = impl->m_mode == 1
        ? (on ? ":/LibGui/images/32/SelectOn.png" : ":/LibGui/images/32/SelectOff.png")
        : (on ? ":/LibGui/images/32/CheckOn.png" : ":/LibGui/images/32/CheckOff.png");
    item->setIcon(column, QIcon(path));
    // The path beside the icon: a missing image still says which tick it is.
    item->setData(column, Qt::UserRole + 1, QString::fromLatin1(path));
}

void OVTreeWidgetQt::refreshTickIcons()
{
    if (impl->m_modeColumn < 0)
        return;
    for (QTreeWidgetItem* item : allItems()) {
        if (item->flags() & Qt::ItemIsSelectable)
            setTickIcon(item, itemId(item), itemSeq(item));
    }
}

// Turns a text that isIconPath accepts into an icon, and shows any other as it is.
int OVTreeWidgetQt::setItemCell(QTreeWidgetItem* item, int column, const std::string& text)
{
    if (isIconPath(text))
        item->setIcon(column, QIcon(toQString(text)));
    else
        item->setText(column, toQString(text));
    return OVErrC_ok;
}

bool OVTreeWidgetQt::isScrolling() const
{
    return impl->m_scrollWatch.isScrolling(viewport());
}

OVListMenuQt& OVTreeWidgetQt::listMenu() const
{
    return impl->m_listMenu;
}

int OVTreeWidgetQt::itemId(const QTreeWidgetItem* item)
{
    return item->data(0, idRole).toInt();
}

// A one-column list has nowhere to keep a sequence and reports 0; pairOf turns that case into -1.
int OVTreeWidgetQt::itemSeq(const QTreeWidgetItem* item) const
{
    return columnCount() > 1 ? item->data(1, idRole).toInt() : 0;
}

void OVTreeWidgetQt::setTicked(QTreeWidgetItem* item, bool on)
{
    const int id = itemId(item);
    const int seq = itemSeq(item);
    if (on)
        m_ticked.add(id, seq);
    else
        m_ticked.remove(id, seq);
    // The list is changed first, because setTickIcon reads the new state from it.
    setTickIcon(item, id, seq);
}

// Sets every row from one anchor to the other, both included, to the same state. The anchors may
// come in either order: 5 and 2 cover rows 2, 3, 4 and 5. Rows under closed ones inside the range
// are included.
void OVTreeWidgetQt::tickRange(QTreeWidgetItem* a, QTreeWidgetItem* b, bool on)
{
    bool inside = false;
    for (QTreeWidgetItem* item : allItems()) {
        const bool anchor = item == a || item == b;
        if (!inside && anchor) {
            inside = true;
            setTicked(item, on);
            // A range that opens and closes on one item is that item alone.
            if (a == b)
                return;
            continue;
        }
        if (inside) {
            setTicked(item, on);
            if (anchor)
                return;
        }
    }
}

// A click in the tick column toggles ticks while a mode is on; elsewhere it reports the selected
// row. A click that ends a touch scroll does neither.
void OVTreeWidgetQt::item_clicked(QTreeWidgetItem* item, int column)
{
    if (!item || isScrolling())
        return;
    if (impl->m_modeColumn < 0 || column != impl->m_modeColumn || impl->m_mode == 0) {
        // Brought up to date before the signals, so that listeners find the clicked row in
        // m_selected.
        updateSelection();
        emit idSelected();
        emit idColSelected(column);
        const int left = mapToGlobal(QPoint(0, 0)).x();
        const int x = QCursor::pos().x();
        // displaySelected needs the pointer in the right half or left of the widget, where it can
        // be when Return calls this method. In a widget 400 wide at x 100, the pointer at 350
        // sends it and at 250 does not.
        if (x < left || x > left + width() / 2)
            emit displaySelected();
        return;
    }
    if (!(item->flags() & Qt::ItemIsSelectable))
        return;
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    const bool on = !m_ticked.contains(itemId(item), itemSeq(item));
    setTicked(item, on);
    // With Shift, the rows from the last toggled one up to this one all take the state this one
    // has just got.
    if ((modifiers & Qt::ShiftModifier) && impl->m_lastTicked)
        tickRange(item, impl->m_lastTicked, on);
    // The two last toggled rows are remembered in order, as selectall_pressed fills the range
    // between them.
    impl->m_prevTicked = impl->m_lastTicked;
    impl->m_lastTicked = item;
    emit tick_changed();
    // After a single tick the next select-all starts by ticking every row again.
    impl->m_allTicked = false;
}

void OVTreeWidgetQt::item_activated(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int id = itemId(item);
    // In a one-column list nothing is stored in column 1, and the sequence reads as 0.
    const int seq = item->data(1, idRole).toInt();
    emit idActivated(id);
    emit idSeqActivated(id, seq);
}

// Remembered by id, so that prepareItem can open the row again after a refill.
void OVTreeWidgetQt::item_expanded(QTreeWidgetItem* item)
{
    m_expanded.add(itemId(item), itemSeq(item));
}

void OVTreeWidgetQt::item_collapsed(QTreeWidgetItem* item)
{
    // The record is updated first; then the rows that went out of sight lose their highlight.
    m_expanded.remove(itemId(item), itemSeq(item));
    unselectHiddenUnder(item);
}

// The row under the pointer becomes the only selected one, and m_selected holds it before the menu
// opens. Away from the rows, the selection is emptied and no menu appears.
void OVTreeWidgetQt::context_requested(QPoint pos)
{
    clearSelection();
    if (QTreeWidgetItem* item = itemAt(pos)) {
        item->setSelected(true);
        updateSelection();
        impl->m_listMenu.showContextMenu(viewport(), pos);
    }
}

void OVTreeWidgetQt::delete_pressed()
{
    emit delete_item();
}

void OVTreeWidgetQt::edit_pressed()
{
    emit edit_item();
}

void OVTreeWidgetQt::ellipsis_pressed()
{
    emit ellipsis_item();
}

// Switches to mode 1 in the tick column set before; ticks already in m_ticked show up again.
void OVTreeWidgetQt::multiselect_pressed()
{
    impl->m_mode = 1;
    layoutColumns();
    refreshTickIcons();
    emit mode_changed();
}

// After rows 2 and 6 were ticked, the first press ticks 2 to 6 and drops the anchors, the second
// ticks all rows, and the third unticks them all.
void OVTreeWidgetQt::selectall_pressed()
{
    if (impl->m_lastTicked && impl->m_prevTicked && m_ticked.count() > 1) {
        QTreeWidgetItem* last = impl->m_lastTicked;
        // The row toggled last decides whether the range is ticked or unticked.
        const bool on = m_ticked.contains(itemId(last), itemSeq(last));
        tickRange(impl->m_prevTicked, last, on);
        impl->m_lastTicked = nullptr;
        impl->m_prevTicked = nullptr;
    } else {
        for (QTreeWidgetItem* item : allItems()) {
            if (item->flags() & Qt::ItemIsSelectable)
                setTicked(item, !impl->m_allTicked);
        }
        impl->m_allTicked = !impl->m_allTicked;
    }
    emit tick_changed();
}

void OVTreeWidgetQt::selectcancel_pressed()
{
    // Unlike setMode with 0, this leaves m_ticked as it is, so listeners of mode_changed can still
    // read the ticks.
    impl->m_mode = 0;
    refreshTickIcons();
    layoutColumns();
    emit mode_changed();
}

bool OVTreeWidgetQt::event(QEvent* event)
{
    if (gestureEvent(event, pos(), hasFocus(), false))
        return true;
    // The scroll watch sees only events the gesture handling did not take.
    impl->m_scrollWatch.watchEvent(event);
    return QTreeWidget::event(event);
}

void OVTreeWidgetQt::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QTreeWidgetItem* current = currentItem();
    if (enter && current) {
        // As a click on it: a current row that Ctrl and the arrows left unhighlighted becomes the
        // one highlighted row, so that what Return opens is what the window acts on.
        if (!current->isSelected() && (current->flags() & Qt::ItemIsSelectable))
            setCurrentItem(current, 0, QItemSelectionModel::ClearAndSelect);
        // Return counts as a click in column 0, so it toggles the tick if the tick icons are in
        // that column and a mode is on.
        item_clicked(current, 0);
    }
    QTreeView::keyPressEvent(event);
}

void OVTreeWidgetQt::mousePressEvent(QMouseEvent* event)
{
    // The flag covers just the base call, during which the view makes the pressed row current and
    // so runs currentChanged.
    impl->m_underMouse = true;
    QTreeWidget::mousePressEvent(event);
    impl->m_underMouse = false;
}

void OVTreeWidgetQt::mouseMoveEvent(QMouseEvent* event)
{
    impl->m_underMouse = true;
    QTreeWidget::mouseMoveEvent(event);
    impl->m_underMouse = false;
}

void OVTreeWidgetQt::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeWidget::currentChanged(current, previous);
    // Whatever the view's own automatic scrolling: the row a command would take is on the screen.
    if (current.isValid() && !impl->m_underMouse)
        scrollTo(current, QAbstractItemView::EnsureVisible);
}

// The check list.

OVSelectListQt::OVSelectListQt(QWidget* parent)
    : OVTreeWidgetQt(parent)
{
    // Clicks toggle the row's check box instead of selecting it.
    disconnect(this, &QTreeWidget::itemClicked, this, &OVTreeWidgetQt::item_clicked);
    connect(this, &QTreeWidget::itemClicked, this, &OVSelectListQt::item_clicked);
}

OVSelectListQt::~OVSelectListQt() = default;

std::ostream& OVSelectListQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVSelectListQt", os, indent);
    d.addArray("m_checked", m_checked);
    d.base<OVTreeWidgetQt>(*this);
    return os;
}

// Keeps m_checked sorted and free of duplicates: checking 5 in {2, 9} gives {2, 5, 9}. Both
// signals follow even if the id already had that state, and the check box itself is not touched.
void OVSelectListQt::setChecked(int id, bool checked)
{
    const auto found = std::find(m_checked.begin(), m_checked.end(), id);
    if (checked && found == m_checked.end())
        m_checked.push_back(id);
    else if (!checked && found != m_checked.end())
        m_checked.erase(found);
    std::sort(m_checked.begin(), m_checked.end());
    emit selectChanged();
    emit idChecked(id, checked);
}

QCheckBox* OVSelectListQt::findCheckBox(QWidget* widget)
{
    if (!widget)
        return nullptr;
    // findChild looks among the children and not at the widget itself, so the box has to sit
    // inside a container placed in the cell.
    return widget->findChild<QCheckBox*>();
}

void OVSelectListQt::checkbox_changed(bool checked)
{
    // sender() is set only while a signal calls this slot; a direct call finds no box and does
    // nothing.
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (!box)
        return;
    // The box does not know its row, so the top-level rows are searched for the one that holds it;
    // child rows are not looked at.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        if (findCheckBox(itemWidget(row, 0)) == box) {
            setChecked(itemId(row), checked);
            return;
        }
    }
}

// Lets a click anywhere in column 0 act on the row's check box; the other columns and rows without
// a box do nothing.
void OVSelectListQt::item_clicked(QTreeWidgetItem* item, int column)
{
    if (!item || column != 0 || isScrolling())
        return;
    QCheckBox* box = findCheckBox(itemWidget(item, 0));
    if (!box)
        return;
    // Blocked while toggling, so that a slot connected to the box, such as checkbox_changed, does
    // not report the change a second time beside the setChecked below.
    const bool blocked = box->blockSignals(true);
    box->toggle();
    box->blockSignals(blocked);
    setChecked(itemId(item), box->isChecked());
}

} // namespace Omvari
