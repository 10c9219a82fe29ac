// OVTreeWidgetQt: the list and tree of stored objects that keeps its state over refills.
#pragma once

#include "LibGui/base/ovcolumnspec.h"
#include "LibGui/qt/touch/ovgesturehandlerqt.h"
#include "LibObject/object/ovidlist.h"

#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

class QAbstractScrollArea;
class QCheckBox;
class QMenu;

namespace Omvari {

class OVIdString;
class OVListMenuQt;

// Items carry the object's id in role 256 of column 0 and, with two or more
// columns, its sequence in role 256 of column 1.  Owners refill the widget
// with beginFill, addItem / addChildItem in display order, endFill; the
// selection, the expanded rows and the ticks live in id lists, so they
// survive the refill, and so do the sort order and the scroll positions.
//
// Tick mode (setMode): 1 select, 2 check icons in the mode column; a click
// there toggles the row's tick, a Shift-click the range from the last ticked
// row.  The two tick anchors point to items and are forgotten at beginFill,
// which deletes every item.
//
// m_selected follows the rows the user sees highlighted, in the order they
// are shown: a key (arrows, Page, Home, End, a title's first letters), a drag
// or a click that changes the highlight rebuilds it at once and emits
// selectionMoved, so that an owner acting on m_selected never acts on a row
// the highlight has left, and an action over several rows takes them top
// down.  idSelected stays the signal of a click (and of Return or Enter).
//
// The current row is the one entry a one-row action takes (currentEntry): a
// key that moves only the current row (Ctrl and an arrow) leaves m_selected
// as it is and emits currentMoved, at a cost that does not grow with the rows
// highlighted.  m_selected holds only rows on the screen: a collapse takes
// the rows it hides out of the selection.  Whatever moves the current row
// other than the mouse (keys, a title's first letters, showSelection)
// scrolls it into sight.
class OVTreeWidgetQt : public QTreeWidget, public OVGestureHandlerQt
{
    Q_OBJECT

public:
    explicit OVTreeWidgetQt(QWidget* parent = nullptr);
    ~OVTreeWidgetQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    bool handleGesture(OVSwipeGesture* gesture) override;

    int beginFill();
    // As beginFill, but the items stay: the owner brings them up to date in
    // place (insertItem for new rows, deleting the rows it no longer has)
    // and ends with endFill as after a fill.
    int beginRefill();
    // A row inserted at the position under parent (top level when null) with
    // the state addItem gives: selected, expanded and ticked by the id lists.
    QTreeWidgetItem* insertItem(QTreeWidgetItem* parent, int position, int id, int seq);
    QTreeWidgetItem* addItem(int id, int seq, const std::string& t0 = {},
        const std::string& t1 = {}, const std::string& t2 = {}, const std::string& t3 = {},
        const std::string& t4 = {}, const std::string& t5 = {}, const std::string& t6 = {},
        const std::string& t7 = {});
    // A literal first text must not take the selected flag's place.
    QTreeWidgetItem* addItem(int id, int seq, const char* t0, const std::string& t1 = {},
        const std::string& t2 = {}, const std::string& t3 = {}, const std::string& t4 = {},
        const std::string& t5 = {}, const std::string& t6 = {}, const std::string& t7 = {})
    {
        return addItem(id, seq, std::string(t0), t1, t2, t3, t4, t5, t6, t7);
    }
    QTreeWidgetItem* addItem(int id, int seq, bool selected, const std::string& t0 = {},
        const std::string& t1 = {}, const std::string& t2 = {}, const std::string& t3 = {},
        const std::string& t4 = {}, const std::string& t5 = {}, const std::string& t6 = {},
        const std::string& t7 = {});
    QTreeWidgetItem* addChildItem(QTreeWidgetItem* parent, int id, int seq,
        const std::string& t0 = {}, const std::string& t1 = {}, const std::string& t2 = {},
        const std::string& t3 = {}, const std::string& t4 = {}, const std::string& t5 = {},
        const std::string& t6 = {}, const std::string& t7 = {});
    QTreeWidgetItem* addChildItem(QTreeWidgetItem* parent, int id, int seq, const char* t0,
        const std::string& t1 = {}, const std::string& t2 = {}, const std::string& t3 = {},
        const std::string& t4 = {}, const std::string& t5 = {}, const std::string& t6 = {},
        const std::string& t7 = {})
    {
        return addChildItem(parent, id, seq, std::string(t0), t1, t2, t3, t4, t5, t6, t7);
    }
    QTreeWidgetItem* addChildItem(QTreeWidgetItem* parent, int id, int seq, bool selected,
        const std::string& t0 = {}, const std::string& t1 = {}, const std::string& t2 = {},
        const std::string& t3 = {}, const std::string& t4 = {}, const std::string& t5 = {},
        const std::string& t6 = {}, const std::string& t7 = {});
    // Layout, sort order and scroll positions back; a failed layout is answered.
    // After a refill in place that changed no row's text, icon, font or
    // place (rowsChanged false), the columns keep their widths when nothing
    // else they depend on changed either (sizes, column widths and hiding,
    // mode, header, font; an owner that changes m_columnSpec passes true):
    // measuring every row is the most of a refill.
    int endFill(bool rowsChanged = true);
    // One top-level row per entry: its id with sequence -1, its name in column 0.
    int fillFromIdString(const OVIdString& ids);

    // The first item of the id and sequence (any sequence when seq < 0), or null.
    QTreeWidgetItem* findItem(int id, int seq) const;
    // Every item, each top-level item followed by its descendants.
    std::vector<QTreeWidgetItem*> allItems() const;
    // Takes effect at the next fill.
    void setIdExpanded(int id, int seq, bool on);

    void setMode(int mode, int modeColumn);
    int mode() const;
    int modeColumn() const;
    // Column widths and the widget's size limits from m_columnSpec; a shown
    // widget whose width does not follow its columns caps them as
    // capColumnWidths does.
    int layoutColumns();
    // Narrows a column of a shown widget that is wider than the room the
    // other columns leave it in the view, to that room but not below a third
    // of the view, so that the other columns stay on the screen.
    void capColumnWidths();
    int contentsHeight() const;
    int itemTreeHeight(QTreeWidgetItem* item) const;
    int itemTextWidth(QTreeWidgetItem* item, int column, int depth) const;
    // m_selected from the selected items that are shown, in the order they are shown; (id, -1)
    // with fewer than two columns.  Costs the rows highlighted, not the rows of the tree.
    void updateSelection();
    // The entry a one-row action takes: the current row when it is highlighted, else the first
    // highlighted row; (-1, -1) when none is.
    OVIdSeq currentEntry() const;
    // Without a signal: the rows of ids highlighted and no other, m_selected = ids, and the row
    // of current (of the first pair when current is none or not among ids) current and in sight.
    void showSelection(const OVIdList& ids, const OVIdSeq& current = OVIdSeq(-1, -1));
    // The rows a fill highlights (m_selected = ids) and the entry it makes current (the first
    // pair when current is none): an owner's selection that changed while the view was not filled.
    void keepSelection(const OVIdList& ids, const OVIdSeq& current);
    // The pairs of ids in the order of their rows here, then those without a row as given.
    OVIdList inRowOrder(const OVIdList& ids) const;
    // The pairs of ids in the order their highlighted rows are shown now, then those without a
    // highlighted row as given: rows move under the highlight (a sort, a refill) between the
    // clicks and the action.  Costs the rows highlighted, not the rows of the view.
    OVIdList inShownOrder(const OVIdList& ids) const;
    // Whether no closed row above hides the item.
    static bool isShownRow(const QTreeWidgetItem* item);
    void setTickIcon(QTreeWidgetItem* item, int id, int seq);
    void refreshTickIcons();
    // ":...png" texts become the cell's icon, anything else its text.
    int setItemCell(QTreeWidgetItem* item, int column, const std::string& text);
    // Touch: a drag or a scroll is under way; false on the desktop.
    bool isScrolling() const;
    OVListMenuQt& listMenu() const;

    // The item's id (column 0) and sequence (column 1; 0 with one column).
    static int itemId(const QTreeWidgetItem* item);
    int itemSeq(const QTreeWidgetItem* item) const;

    OVIdList m_selected; // selection as last collected; preselects at the next fill
    OVIdList m_expanded; // rows expanded when filled
    OVIdList m_ticked; // the ticked pairs
    OVColumnSpec m_columnSpec; // the column rules owners fill

signals:
    void idSelected();
    // The rows selected changed other than by a fill; m_selected has just been rebuilt.
    void selectionMoved();
    // Only the current entry moved (currentEntry); the rows selected are as they were.
    void currentMoved();
    void displaySelected();
    void idActivated(int id);
    void idSeqActivated(int id, int seq);
    void idColSelected(int column);
    void swipe_left();
    void swipe_right();
    void delete_item();
    void edit_item();
    void ellipsis_item();
    void menu_item(QMenu& menu);
    void mode_changed();
    void tick_changed();

public slots:
    void item_clicked(QTreeWidgetItem* item, int column);
    void item_activated(QTreeWidgetItem* item);
    void item_expanded(QTreeWidgetItem* item);
    void item_collapsed(QTreeWidgetItem* item);
    void context_requested(QPoint pos);
    void delete_pressed();
    void edit_pressed();
    void ellipsis_pressed();
    void multiselect_pressed();
    void selectall_pressed();
    void selectcancel_pressed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // A current row moved other than under the mouse is scrolled into sight.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    QTreeWidgetItem* fillItem(QTreeWidgetItem* item, int id, int seq, bool selected,
        const std::vector<std::string>& texts);
    // Every state of a new row but its texts; the caller blocks the signals.
    void prepareItem(QTreeWidgetItem* item, int id, int seq, bool selected);
    // Scroll positions, sort order and column modes kept for endFill.
    void saveFillState();
    // Gives every item from the first of a and b met to the other (to the
    // last item when b is null) the tick state on.
    void tickRange(QTreeWidgetItem* a, QTreeWidgetItem* b, bool on);
    void setTicked(QTreeWidgetItem* item, bool on);
    // m_selected rebuilt from the rows selected now; selectionMoved when that changed it,
    // else currentMoved when the current entry moved.
    void followSelection();
    // currentMoved when the current entry is no longer the one last told.
    void followCurrent();
    // The pairs of the shown highlighted rows, in the order they are shown.
    std::vector<OVIdSeq> shownHighlightedPairs() const;
    // The pair a row stands for in m_selected.
    OVIdSeq pairOf(const QTreeWidgetItem* item) const;
    // The row of the pair, else the first row of its id; null when none.
    QTreeWidgetItem* rowOf(const OVIdSeq& pair) const;
    // The row of the entry current before a fill (else of m_selected's first pair) made
    // current when the current row is not highlighted.
    void keepCurrentOnSelection();
    // The rows under item leave the selection, and the current row among them gives way to it.
    void unselectHiddenUnder(QTreeWidgetItem* item);
    // The height of the item's own row on the screen; 0 when it is not shown.
    int rowHeightOf(QTreeWidgetItem* item) const;
    // What layoutColumns worked from besides the rows, as it left it.
    std::vector<int> layoutInputs() const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The check list: a check box in column 0 of each top-level row, and the
// ascending list of the checked ids.
class OVSelectListQt : public OVTreeWidgetQt
{
    Q_OBJECT

public:
    explicit OVSelectListQt(QWidget* parent = nullptr);
    ~OVSelectListQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    void setChecked(int id, bool checked);
    static QCheckBox* findCheckBox(QWidget* widget);

    std::vector<int> m_checked; // ascending

signals:
    void selectChanged();
    void idChecked(int id, bool checked);

public slots:
    void checkbox_changed(bool checked);
    void item_clicked(QTreeWidgetItem* item, int column);
};

// Touch scrolling of lists and tables: thin bars, per-pixel scrolling,
// kinetic scrolling without overshoot.
void setScrollStyle(QAbstractScrollArea* area);

} // namespace Omvari
