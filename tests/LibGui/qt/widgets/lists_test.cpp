// Lists and trees of stored objects: refills keep the user's state; ticks; combo, table, scroll
// area, action button.
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/error/overrorcodes.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibGui/qt/widgets/ovbuttonqt.h"
#include "LibGui/qt/widgets/ovcachedsizedelegateqt.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovhtmldelegateqt.h"
#include "LibGui/qt/widgets/ovlistmenuqt.h"
#include "LibGui/qt/widgets/ovscrollareaqt.h"
#include "LibGui/qt/widgets/ovtablewidgetqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QScrollEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

// Three columns: name, sequence text, number.
void fillRows(OVTreeWidgetQt& tree, const std::vector<std::pair<int, int>>& rows)
{
    tree.beginFill();
    for (const auto& row : rows)
        tree.addItem(row.first, row.second, "row" + std::to_string(row.first),
            std::to_string(row.second), std::to_string(1000 + row.first * 10 + row.second));
    tree.endFill();
}

std::vector<std::pair<int, int>> selectedPairs(OVTreeWidgetQt& tree)
{
    std::vector<std::pair<int, int>> pairs;
    for (QTreeWidgetItem* item : tree.selectedItems())
        pairs.emplace_back(OVTreeWidgetQt::itemId(item), tree.itemSeq(item));
    return pairs;
}

TEST(TreeWidget, RefillPreselectsBySelectionList)
{
    OVTreeWidgetQt tree;
    tree.setColumnCount(3);
    tree.setSelectionMode(QAbstractItemView::MultiSelection);
    const std::vector<std::pair<int, int>> rows = { { 5, 0 }, { 7, 1 }, { 7, 2 }, { 7, -1 } };
    struct Case
    {
        int seq;
        std::vector<std::pair<int, int>> expected;
    };
    for (const Case& c :
        { Case { -1, { { 7, 1 }, { 7, 2 }, { 7, -1 } } }, Case { 2, { { 7, 2 }, { 7, -1 } } } }) {
        tree.m_selected.clear();
        tree.m_selected.add(7, c.seq);
        fillRows(tree, rows);
        EXPECT_EQ(selectedPairs(tree), c.expected) << "selection (7, " << c.seq << ")";
    }
}

TEST(TreeWidget, ExpandedRowComesBackAfterRefill)
{
    OVTreeWidgetQt tree;
    const auto fill = [&tree]() {
        tree.beginFill();
        QTreeWidgetItem* parent = tree.addItem(1, -1, "parent");
        tree.addChildItem(parent, 2, -1, "child");
        tree.endFill();
    };
    fill();
    tree.topLevelItem(0)->setExpanded(true); // as the user does
    fill();
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    tree.topLevelItem(0)->setExpanded(false);
    fill();
    EXPECT_FALSE(tree.topLevelItem(0)->isExpanded());
}

TEST(TreeWidget, SortOrderAndScrollPositionsSurviveRefill)
{
    OvTest::TempParams params;
    OVTreeWidgetQt tree;
    tree.setColumnCount(3);
    tree.setSortingEnabled(true);
    tree.resize(120, 120);
    tree.show();
    std::vector<std::pair<int, int>> rows;
    for (int i = 1; i <= 60; ++i)
        rows.emplace_back(i, 0);
    fillRows(tree, rows);
    // Column widths fixed wide so that a horizontal bar exists.
    tree.header()->setSectionResizeMode(QHeaderView::Fixed);
    tree.setColumnWidth(0, 200);
    tree.sortByColumn(2, Qt::DescendingOrder); // the user clicks the header
    QApplication::processEvents();
    tree.verticalScrollBar()->setValue(7);
    tree.horizontalScrollBar()->setValue(15);
    const int h = tree.horizontalScrollBar()->value();
    rows.emplace_back(61, 0);
    fillRows(tree, rows);
    tree.header()->setSectionResizeMode(QHeaderView::Fixed);
    EXPECT_EQ(tree.topLevelItem(0)->text(2), "1610"); // the new row sorts first
    EXPECT_EQ(tree.header()->sortIndicatorSection(), 2);
    EXPECT_EQ(tree.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(tree.verticalScrollBar()->value(), 7);
    EXPECT_EQ(tree.horizontalScrollBar()->value(), h);
}

TEST(TreeWidget, OneColumnListReportsSequenceZeroAndWholeObject)
{
    OVTreeWidgetQt tree;
    tree.beginFill();
    tree.addItem(4, 3, "only");
    tree.endFill();
    QSignalSpy activated(&tree, &OVTreeWidgetQt::idSeqActivated);
    tree.item_activated(tree.topLevelItem(0));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][0].toInt(), 4);
    EXPECT_EQ(activated[0][1].toInt(), 0);
    tree.topLevelItem(0)->setSelected(true);
    tree.updateSelection();
    ASSERT_EQ(tree.m_selected.count(), 1);
    EXPECT_EQ(tree.m_selected.getSeq(0), -1);
}

TEST(TreeWidget, IconCellsAndEmptyContentsHeight)
{
    OVTreeWidgetQt tree;
    tree.setHeaderHidden(true);
    EXPECT_EQ(tree.contentsHeight(), 5);
    tree.setColumnCount(2);
    tree.beginFill();
    QTreeWidgetItem* item = tree.addItem(1, 0, ":/LibGui/images/32/CheckOn.png", ":not an icon");
    tree.endFill();
    EXPECT_EQ(item->text(0), "");
    EXPECT_EQ(item->text(1), ":not an icon");
}

// The sizes a tree's cells are measured at with the kept sizes equal the standard delegate's,
// for cells alike and unlike (texts, fonts, icons, check marks), measured once or again, and
// after a style sheet changes the style's measures.
TEST(TreeWidget, KeptCellSizesEqualTheStandardMeasure)
{
    struct MeasuredTree : OVTreeWidgetQt
    {
        using QTreeView::sizeHintForColumn;
        using QTreeWidget::indexFromItem;
    } tree;
    tree.setColumnCount(3);
    QFont bold = tree.font();
    bold.setBold(true);
    const char* texts[]
        = { "12/03/26", "Überprüfung", "", "12/03/26", "a longer title of a task", "12/03/26" };
    for (int row = 0; row < 6; ++row) {
        auto* item = new QTreeWidgetItem(&tree);
        item->setText(0, QString::fromUtf8(texts[row]));
        item->setText(1, QString::number(row % 2));
        item->setText(2, QString::fromUtf8(texts[5 - row]));
        if (row % 3 == 1)
            item->setFont(0, bold);
        if (row == 2)
            item->setIcon(1, QIcon(":/LibGui/images/32/CheckOn.png"));
        if (row == 4)
            item->setCheckState(2, Qt::Checked);
        auto* child = new QTreeWidgetItem(item);
        child->setText(0, QString::fromUtf8(texts[row]));
    }
    tree.expandAll();
    ASSERT_NE(qobject_cast<OVCachedSizeDelegateQt*>(tree.itemDelegate()), nullptr);
    const auto measures = [&tree](QAbstractItemDelegate* delegate) {
        tree.setItemDelegate(delegate);
        std::vector<int> sizes;
        for (int pass = 0; pass < 2; ++pass) {
            for (int column = 0; column < tree.columnCount(); ++column)
                sizes.push_back(tree.sizeHintForColumn(column));
            for (QTreeWidgetItemIterator it(&tree); *it; ++it)
                sizes.push_back(tree.sizeHintForIndex(tree.indexFromItem(*it, 0)).height());
        }
        return sizes;
    };
    for (const char* sheet : { "", "QTreeView::item { padding: 9px 13px; }" }) {
        SCOPED_TRACE(sheet);
        tree.setStyleSheet(sheet);
        QStyledItemDelegate standard;
        auto* kept = new OVCachedSizeDelegateQt(&tree);
        EXPECT_EQ(measures(kept), measures(&standard));
        // Kept from before the style sheet changed, the sizes follow it all the same.
        tree.setStyleSheet("QTreeView::item { padding: 2px; }");
        EXPECT_EQ(measures(kept), measures(&standard));
        tree.setItemDelegate(kept);
    }
}

// The tick column's pictures, for several choices and for one.
// A column that outgrows the view, sized to a very long text or kept at a
// width from before, is capped so that the columns after it stay in view.
TEST(TreeWidget, AColumnThatOutgrowsTheViewLeavesTheOthersInView)
{
    const std::string longText(2000, 'W');
    const struct
    {
        const char* how;
        int mode; // 1 sizes columns to their texts, 0 keeps their widths
        std::function<void(OVTreeWidgetQt&)> widen;
    } cases[] = {
        { "sized to its text", 1,
            [](OVTreeWidgetQt& tree) { EXPECT_EQ(tree.layoutColumns(), OVErrC_ok); } },
        { "kept from before", 0,
            [](OVTreeWidgetQt& tree) {
                tree.setColumnWidth(0, 30000);
                EXPECT_EQ(tree.layoutColumns(), OVErrC_ok);
            } },
        { "set, then capped", 0,
            [](OVTreeWidgetQt& tree) {
                tree.setColumnWidth(0, 30000);
                tree.capColumnWidths();
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        OVTreeWidgetQt tree;
        tree.setHeaderLabels({ "Title", "Start", "Due" });
        tree.m_columnSpec.setMode(c.mode);
        tree.resize(600, 300);
        tree.show();
        tree.beginFill();
        tree.addItem(1, -1, longText, "Mon 21/12", "Tue 22/12");
        tree.endFill();
        c.widen(tree);
        const int view = tree.viewport()->width();
        EXPECT_GE(tree.columnWidth(0), view / 3);
        EXPECT_LE(tree.columnWidth(0) + tree.columnWidth(1) + tree.columnWidth(2), view);
        EXPECT_GT(tree.columnWidth(2), 0);
    }
}

TEST(TreeWidget, TickPicturesAreDrawn)
{
    for (const char* path : { ":/LibGui/images/32/CheckOn.png", ":/LibGui/images/32/CheckOff.png",
             ":/LibGui/images/32/SelectOn.png", ":/LibGui/images/32/SelectOff.png" })
        EXPECT_EQ(QImage(QString::fromLatin1(path)).size(), QSize(32, 32)) << path;
}

// Rows A to D in a list in check mode on column 0.
struct TickFixture : ::testing::Test
{
    OVTreeWidgetQt tree;
    void SetUp() override
    {
        tree.setColumnCount(2);
        tree.m_columnSpec.addColumn(OVColumnSpec::ColumnKept, 0, 10000);
        tree.beginFill();
        for (int id = 1; id <= 4; ++id)
            tree.addItem(id, -1, "", std::string(1, static_cast<char>('A' + id - 1)));
        tree.endFill();
        tree.setMode(2, 0);
    }
    QTreeWidgetItem* row(char name) { return tree.topLevelItem(name - 'A'); }
    bool ticked(char name) { return tree.m_ticked.contains(name - 'A' + 1, -1); }
    std::string tickedRows()
    {
        std::string rows;
        for (char c = 'A'; c <= 'D'; ++c)
            if (ticked(c))
                rows += c;
        return rows;
    }
    void click(char name, bool shift = false)
    {
        // The click handler reads the modifiers the application holds.
        QTest::keyPress(&tree, Qt::Key_Shift, shift ? Qt::ShiftModifier : Qt::NoModifier);
        if (!shift)
            QTest::keyRelease(&tree, Qt::Key_Shift);
        tree.item_clicked(row(name), 0);
        QTest::keyRelease(&tree, Qt::Key_Shift);
    }
};

TEST_F(TickFixture, ShiftClickTicksTheRangeWithoutSelecting)
{
    QSignalSpy selected(&tree, &OVTreeWidgetQt::idSelected);
    QSignalSpy changed(&tree, &OVTreeWidgetQt::tick_changed);
    click('B');
    click('D', true);
    EXPECT_EQ(tickedRows(), "BCD");
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(row('C')->data(0, Qt::UserRole + 1).toString(), ":/LibGui/images/32/CheckOn.png");
    // A click on another column selects as usual.
    tree.item_clicked(row('A'), 1);
    EXPECT_EQ(selected.count(), 1);
}

TEST_F(TickFixture, ShiftClickOnTheLastTickedRowChangesThatRowOnly)
{
    click('B');
    click('B', true);
    EXPECT_EQ(tickedRows(), "");
}

TEST_F(TickFixture, SelectAllTogglesAndModeZeroClearsAndHides)
{
    tree.selectall_pressed();
    EXPECT_EQ(tickedRows(), "ABCD");
    tree.selectall_pressed();
    EXPECT_EQ(tickedRows(), "");
    click('A');
    tree.selectcancel_pressed(); // keeps the ticks
    EXPECT_EQ(tickedRows(), "A");
    tree.setMode(0, 0);
    EXPECT_EQ(tickedRows(), "");
    EXPECT_TRUE(tree.m_columnSpec.getColumn(0)->m_hidden);
    EXPECT_TRUE(tree.isColumnHidden(0));
}

TEST_F(TickFixture, RefillAfterTicksForgetsTheAnchors)
{
    click('B');
    click('C');
    fillRows(tree, { { 1, -1 }, { 2, -1 } });
    // Each of these walked the deleted rows before.
    tree.selectall_pressed();
    tree.item_clicked(tree.topLevelItem(1), 0);
    QTest::keyPress(&tree, Qt::Key_Shift, Qt::ShiftModifier);
    tree.item_clicked(tree.topLevelItem(0), 0);
    QTest::keyRelease(&tree, Qt::Key_Shift);
    SUCCEED();
}

TEST(TreeWidget, ReturnClicksColumnZeroBeforeActivation)
{
    OVTreeWidgetQt tree;
    tree.beginFill();
    tree.addItem(3, -1, "three");
    tree.endFill();
    tree.setCurrentItem(tree.topLevelItem(0));
    std::vector<std::string> order;
    QObject::connect(&tree, &OVTreeWidgetQt::idSelected, [&]() { order.push_back("selected"); });
    QObject::connect(&tree, &OVTreeWidgetQt::idColSelected,
        [&](int column) { order.push_back("column" + std::to_string(column)); });
    QObject::connect(
        &tree, &OVTreeWidgetQt::idActivated, [&](int) { order.push_back("activated"); });
    tree.show();
    QTest::keyClick(&tree, Qt::Key_Return);
    EXPECT_EQ(order, (std::vector<std::string> { "selected", "column0", "activated" }));
}

// A refill that puts the selected id on another row takes the current row along, so that Return
// and the arrow keys start from the highlighted row.
TEST(TreeWidget, RefillKeepsTheCurrentRowOnTheSelectedOne)
{
    OVTreeWidgetQt tree;
    tree.setColumnCount(3);
    fillRows(tree, { { 1, -1 }, { 2, -1 }, { 3, -1 } });
    tree.setCurrentItem(tree.topLevelItem(1));
    tree.updateSelection();
    ASSERT_EQ(selectedPairs(tree), (std::vector<std::pair<int, int>> { { 2, -1 } }));
    // A refill in place, as a new sort order gives: the rows keep their
    // places and take other entries.
    tree.beginRefill();
    const int order[] = { 2, 3, 1 };
    for (int row = 0; row < 3; ++row) {
        QTreeWidgetItem* item = tree.topLevelItem(row);
        item->setData(0, Qt::UserRole, order[row]); // the row's id
        item->setSelected(tree.m_selected.contains(order[row], -1));
    }
    tree.endFill();
    ASSERT_EQ(selectedPairs(tree), (std::vector<std::pair<int, int>> { { 2, -1 } }));
    ASSERT_NE(tree.currentItem(), nullptr);
    EXPECT_EQ(OVTreeWidgetQt::itemId(tree.currentItem()), 2);
    std::vector<int> activated;
    QObject::connect(&tree, &OVTreeWidgetQt::idActivated, [&](int id) { activated.push_back(id); });
    tree.show();
    QTest::keyClick(&tree, Qt::Key_Return);
    EXPECT_EQ(activated, std::vector<int> { 2 });
    EXPECT_EQ(selectedPairs(tree), (std::vector<std::pair<int, int>> { { 2, -1 } }));
}

TEST(SelectList, CheckBoxRowsKeepAscendingIds)
{
    OVSelectListQt list;
    for (int id : { 9, 3 }) {
        auto* item = new QTreeWidgetItem(&list);
        item->setData(0, 256, id);
        auto* holder = new QWidget;
        auto* box = new QCheckBox(holder);
        QObject::connect(box, &QCheckBox::toggled, &list, &OVSelectListQt::checkbox_changed);
        list.setItemWidget(item, 0, holder);
    }
    QSignalSpy checked(&list, &OVSelectListQt::idChecked);
    list.item_clicked(list.topLevelItem(0), 0);
    OVSelectListQt::findCheckBox(list.itemWidget(list.topLevelItem(1), 0))->setChecked(true);
    EXPECT_EQ(list.m_checked, (std::vector<int> { 3, 9 }));
    list.item_clicked(list.topLevelItem(0), 1); // another column: nothing
    list.item_clicked(list.topLevelItem(0), 0);
    EXPECT_EQ(list.m_checked, (std::vector<int> { 3 }));
    EXPECT_EQ(checked.count(), 3);
}

TEST(ListMenu, NothingWithoutActionsDeleteFrameAloneRightAligned)
{
    OVListMenuQt menu;
    int items = 0;
    QObject::connect(&menu, &OVListMenuQt::menu_item, [&](QMenu&) { ++items; });
    EXPECT_EQ(menu.showContextMenu(nullptr, QPoint(10, 10)), 0);
    EXPECT_EQ(menu.popupAt(300, 40, 80), 0);
    EXPECT_EQ(items, 0);
    EXPECT_FALSE(menu.isVisible());
    menu.m_delete = true;
    ASSERT_EQ(menu.popupAt(300, 40, 80), 0);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.geometry().right() + 1, 300);
    EXPECT_EQ(menu.geometry().top(), 40);
    EXPECT_EQ(menu.height(), 40); // the row's height
    EXPECT_FALSE(menu.findChild<QWidget*>("editFrame")->isVisibleTo(&menu));
    EXPECT_FALSE(menu.findChild<QWidget*>("ellipsisFrame")->isVisibleTo(&menu));
    EXPECT_TRUE(menu.findChild<QWidget*>("deleteFrame")->isVisibleTo(&menu));
    menu.hide();
}

TEST(ComboBox, FillKeepsTheLastMatchSilently)
{
    OVComboBoxQt combo;
    OVIdString ids;
    ids.add(3, "A");
    ids.add(7, "B");
    ids.add(7, "C");
    QSignalSpy spy(&combo, &OVComboBoxQt::idSelected);
    fillCombo(&combo, ids, 7);
    EXPECT_EQ(combo.currentText(), "C");
    EXPECT_EQ(currentComboId(&combo), 7);
    fillCombo(&combo, ids, 99);
    EXPECT_EQ(combo.currentText(), "A");
    EXPECT_EQ(spy.count(), 0);
    combo.clear();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 0);
    EXPECT_EQ(currentComboId(&combo), 0);
}

TEST(TableWidget, ReturnReportsTheCellAndTravelsOn)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* table = new OVTableWidgetQt(&dialog);
    layout->addWidget(table);
    table->setRowCount(3);
    table->setColumnCount(2);
    table->setCurrentCell(2, 1);
    bool accepted = false;
    QObject::connect(&dialog, &QDialog::accepted, [&]() { accepted = true; });
    auto* ok = new QPushButton("Ok", &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok);
    dialog.show();
    table->setFocus();
    QSignalSpy spy(table, &OVTableWidgetQt::enterPressed);
    QTest::keyClick(table, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(accepted);
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 2);
    EXPECT_EQ(spy[0][1].toInt(), 1);
    EXPECT_TRUE(accepted);
}

// A touch that ends a kinetic scroll must not select: a scroll step keeps
// a table or list counted as scrolling for 100 ms, in touch mode only.
TEST(ListScrolling, AScrollStepCountsForAMomentInTouchMode)
{
    OVTableWidgetQt table;
    OVTreeWidgetQt tree;
    struct View
    {
        QWidget* widget;
        std::function<bool()> scrolling;
    };
    for (const View& view : { View { &table, [&table] { return table.isScrolling(); } },
             View { &tree, [&tree] { return tree.isScrolling(); } } }) {
        const char* name = view.widget->metaObject()->className();
        QScrollEvent step(QPointF(0, 10), QPointF(), QScrollEvent::ScrollUpdated);
        QCoreApplication::sendEvent(view.widget, &step);
        EXPECT_FALSE(view.scrolling()) << name;
        OvTest::TouchModeScope touch;
        QElapsedTimer sinceStep;
        sinceStep.start();
        EXPECT_TRUE(view.scrolling()) << name;
        // Over no sooner than the moment, and over for certain after it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view.scrolling(); }, 120000)) << name;
        EXPECT_GE(sinceStep.elapsed(), 100) << name;
    }
}

TEST(ScrollArea, VerticalModeWithMinimumHeight)
{
    OVScrollAreaQt area;
    auto* contents = new QWidget;
    area.setWidget(contents);
    area.setScrollMode(1, 0, 600);
    area.resize(300, 400);
    area.show();
    QApplication::processEvents();
    const QSize room = area.maximumViewportSize(); // inside the frame
    EXPECT_EQ(contents->minimumHeight(), 600);
    EXPECT_EQ(
        contents->maximumWidth(), room.width() - area.verticalScrollBar()->sizeHint().width());
    EXPECT_EQ(contents->width(), contents->maximumWidth());
    EXPECT_TRUE(area.verticalScrollBar()->isVisible());
    EXPECT_FALSE(area.horizontalScrollBar()->isVisible());
    area.resize(300, 800);
    QApplication::processEvents();
    EXPECT_EQ(contents->minimumHeight(), area.maximumViewportSize().height());
    EXPECT_EQ(contents->size(), area.viewport()->size()); // no bar at all
    EXPECT_FALSE(area.verticalScrollBar()->isVisible());
}

// Contents whose layout needs 700 pixels and was designed for 750: from the least height of 600
// on they take the area's height when they can, and whenever they are taller than the area they
// give the vertical bar its width, whichever way the area was resized.
TEST(ScrollArea, NothingLiesUnderTheVerticalBar)
{
    OVScrollAreaQt area;
    auto* contents = new QWidget;
    auto* layout = new QVBoxLayout(contents);
    auto* field = new QWidget;
    field->setMinimumHeight(700);
    layout->addWidget(field);
    layout->setContentsMargins(0, 0, 0, 0);
    contents->resize(300, 750);
    area.setWidget(contents);
    area.setScrollMode(1, 0, 600);
    area.show();
    const struct
    {
        int height;
        int contentsHeight; // 0: the area's
    } cases[] = { { 900, 0 }, { 720, 0 }, { 650, 700 }, { 400, 700 }, { 720, 0 }, { 900, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        area.resize(300, c.height);
        QApplication::processEvents();
        const QSize room = area.maximumViewportSize();
        const bool scrolls = c.contentsHeight > 0;
        EXPECT_EQ(contents->height(), scrolls ? c.contentsHeight : room.height());
        EXPECT_EQ(area.verticalScrollBar()->isVisible(), scrolls);
        EXPECT_EQ(contents->width(), area.viewport()->width());
    }
}

TEST(ActionButton, HidesADisabledActionOnlyWhenAsked)
{
    QWidget parent;
    QAction action("Remove", &parent);
    action.setToolTip("Remove the entry");
    action.setEnabled(false);
    OVButtonQt hiding(&action, true, &parent);
    OVButtonQt greyed(&action, false, &parent);
    parent.show();
    hiding.updateFromAction();
    greyed.updateFromAction();
    EXPECT_FALSE(hiding.isVisible());
    EXPECT_TRUE(greyed.isVisible());
    EXPECT_FALSE(greyed.isEnabled());
    EXPECT_EQ(greyed.text(), "Remove");
    EXPECT_EQ(greyed.toolTip(), "Remove the entry");
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&]() { ++triggered; });
    action.setEnabled(true);
    hiding.updateFromAction();
    EXPECT_TRUE(hiding.isVisible());
    QTest::mousePress(&hiding, Qt::LeftButton);
    EXPECT_EQ(triggered, 1);
    QTest::mouseRelease(&hiding, Qt::LeftButton);
}

TEST(HtmlDelegate, RichTextSizeFollowsTheDocument)
{
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), "plain text");
    model.setData(model.index(1, 0), "<b>bold</b> and a long tail of words that must wrap");
    OVHtmlDelegateQt delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 60, 20);
    const QSize narrow = delegate.sizeHint(option, model.index(1, 0));
    option.rect = QRect(0, 0, 600, 20);
    const QSize wide = delegate.sizeHint(option, model.index(1, 0));
    EXPECT_GT(narrow.height(), wide.height());
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)),
        QStyledItemDelegate().sizeHint(option, model.index(0, 0)));
}

TEST(HtmlDelegate, SelectedRichTextRowShowsTheSelection)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), "<b>09:00</b> Review");
    OVHtmlDelegateQt delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 24);
    option.state = QStyle::State_Selected | QStyle::State_Enabled | QStyle::State_Active;
    option.palette.setColor(QPalette::Highlight, QColor(10, 200, 30));
    QImage image(200, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
    painter.end();
    EXPECT_EQ(image.pixelColor(195, 12), QColor(10, 200, 30));
}

} // namespace
