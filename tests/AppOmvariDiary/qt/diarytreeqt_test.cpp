// Tests of the entry tree: header, rows built under expanded parents, program expansion, scrolling,
// and refreshes in place that end where a fill of an empty tree does.
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "LibCore/error/overror.h"
#include "LibObject/object/ovidlist.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Omvari;

// Fills a tree widget from a plan and checks the rows, the expansion, the scroll place and the
// fonts and icons that result. Expansion and selection are kept in the tree, not in its rows, so
// tests set them first and the next fill turns them into rows. The in-place tests change the plan,
// refill the same widget and compare a text snapshot of it with that of a new widget filled from
// the same plan and state. Tests that remove entries use the derived fixture, whose plan is open
// on a file.
class EntryTree : public ::testing::Test
{
protected:
    EntryTree()
    {
        // Passing true starts a new column list and false appends to it, so the tree gets columns
        // 0 to 8 in that order.
        for (int id = 0; id <= 8; ++id)
            tree.addColumn(id, id == 0);
        // The height is kept small so that the 60 rows of the scroll tests do not fit and the
        // scroll bar has a range.
        tree.resize(600, 200);
    }
    ~EntryTree() override
    {
        DiaryDisplay::setIcons(DiaryDisplay::IconNames());
        Diary::setProject(true);
    }

    // A null parent puts the entry at the top level.
    DiaryEntry* add(const std::string& title, DiaryEntry* parent = nullptr, char type = 'T')
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(plan.createEntry(parent, std::string(), -1, &entry), OVErrC_ok);
        entry->setEntryType(type);
        entry->getProps()->setTitle(title);
        added.push_back(entry);
        return entry;
    }

    // With a null selection the tree goes by its own m_selected, which the in-place test sets
    // directly before it fills.
    int fill(const OVIdList* selection = nullptr) { return tree.fillTree(plan, data, selection); }

    // Gives null when the entry has no row, as for a child under a collapsed parent or a removed
    // entry; tests rely on that to check that a row is gone.
    QTreeWidgetItem* row(const DiaryEntry* entry) const
    {
        return tree.findItem(entry->getId(), -1);
    }

    // The titles of a row's child rows.
    std::vector<std::string> children(const DiaryEntry* entry) const
    {
        std::vector<std::string> out;
        // An entry without a row gives an empty list, just as a row without children does.
        QTreeWidgetItem* item = row(entry);
        for (int i = 0; item && i < item->childCount(); ++i)
            out.push_back(item->child(i)->text(0).toStdString());
        return out;
    }

    // Everything a row shows, one line per row in the tree's order.
    static std::vector<std::string> snapshot(const DiaryTreeQt& from)
    {
        std::vector<std::string> rows;
        for (QTreeWidgetItem* item : from.allItems()) {
            std::ostringstream row;
            // Two spaces for each ancestor, so a row that ends up at another depth differs even if
            // its cells are the same.
            for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
                row << "  ";
            row << OVTreeWidgetQt::itemId(item) << (item->isExpanded() ? " open" : "")
                << (item->isSelected() ? " selected" : "") << " indicator "
                << item->childIndicatorPolicy();
            for (int column = 0; column < from.columnCount(); ++column) {
                // The style is written beside the colour because an unset brush also reports
                // black; the colour alone would not tell it from a cell painted black.
                const QBrush background = item->background(column);
                // The cache key tells which icon data a cell shares, not what it looks like. Two
                // trees therefore agree only if both were filled with the same DiaryQtData object.
                row << " | " << item->text(column).toStdString() << " icon "
                    << item->icon(column).cacheKey() << " "
                    << background.color().name().toStdString() << "/" << background.style()
                    << (item->font(column).bold() ? " bold" : "");
            }
            rows.push_back(row.str());
        }
        return rows;
    }

    // The tree a fill of an empty widget gives, with the same columns and state.
    std::vector<std::string> freshSnapshot(const DiaryQtData& kind)
    {
        DiaryTreeQt fresh;
        for (size_t i = 0; i < tree.columns().size(); ++i)
            fresh.addColumn(tree.columns()[i], i == 0);
        fresh.resize(tree.size());
        // Must come before the fill, which builds child rows only under parents already marked as
        // expanded.
        fresh.m_expanded = tree.m_expanded;
        EXPECT_EQ(fresh.fillTree(plan, kind, &tree.m_selected), OVErrC_ok);
        return snapshot(fresh);
    }

    // Members are destroyed in reverse order, so the tree goes before the data and the plan it was
    // filled from.
    Diary plan;
    DiaryQtData data { true, nullptr };
    DiaryTreeQt tree;
    std::vector<DiaryEntry*> added; // every entry add made, in order
};

TEST_F(EntryTree, EmptyPlanShowsTheConfiguredTitlesAndAnUnknownColumnIsEmpty)
{
    tree.addColumn(9, false);
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    std::vector<std::string> titles;
    for (int column = 0; column < tree.columnCount(); ++column)
        titles.push_back(tree.headerItem()->text(column).toStdString());
    // The tenth title is empty: column 9 is unknown, yet it still takes its place in the header.
    EXPECT_EQ(titles,
        (std::vector<std::string> { "Title", "Start", "End", "Completion", "Duration", "Spent",
            "Remain", "Priority", "Due", "" }));

    // Fewer columns shrink the header at the next fill; the unknown one has empty cells.
    tree.addColumn(9, true);
    // The list is now 9 and then 0, so the title moves to the second cell and the header drops
    // from ten columns to two.
    tree.addColumn(0, false);
    const DiaryEntry* task = add("Überprüfung");
    ASSERT_EQ(fill(), OVErrC_ok);
    ASSERT_EQ(tree.columnCount(), 2);
    EXPECT_EQ(row(task)->text(0).toStdString(), "");
    EXPECT_EQ(row(task)->text(1).toStdString(), "Überprüfung");
}

TEST_F(EntryTree, ChildrenOnlyUnderExpandedRowsAndAHandExpansionRefillsOnceLater)
{
    DiaryEntry* parent = add("Release");
    add("Write notes", parent);
    add("Tag build", parent);
    const DiaryEntry* alone = add("Alone");
    int refills = 0;
    // Plays the window's part: the tree only asks for a refresh, and the handler does the fill.
    // Counting here shows both when the request arrives and how often.
    QObject::connect(&tree, &DiaryTreeQt::refreshDisplay, [&] {
        ++refills;
        EXPECT_EQ(fill(), OVErrC_ok);
    });
    ASSERT_EQ(fill(), OVErrC_ok);
    ASSERT_NE(row(parent), nullptr);
    EXPECT_EQ(row(parent)->childCount(), 0);
    // The row has no child items yet, so without this policy Qt would draw no arrow and the user
    // could not open it.
    EXPECT_EQ(row(parent)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_NE(row(alone)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // As a click on the arrow does: the refill waits for the current event to end.
    row(parent)->setExpanded(true);
    EXPECT_EQ(refills, 0);
    // Runs the queued request, which replaces the parent's missing child rows through the handler
    // above.
    QApplication::processEvents();
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(children(parent), (std::vector<std::string> { "Write notes", "Tag build" }));
    EXPECT_TRUE(row(parent)->isExpanded());
    // The refill's own expansion asks for nothing more.
    QApplication::processEvents();
    EXPECT_EQ(refills, 1);
}

TEST_F(EntryTree, ClearingTheProgramsExpansionKeepsTheUsers)
{
    DiaryEntry* a = add("A");
    add("A1", a);
    DiaryEntry* b = add("B");
    add("B1", b);
    // The first fill makes the rows, as opening A by hand below needs a row to act on.
    ASSERT_EQ(fill(), OVErrC_ok);
    row(a)->setExpanded(true); // the user's
    // Marks B by its id in the tree's state; the child row appears with the next fill.
    tree.setSystemExpanded(b->getId(), true);
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_EQ(children(a).size(), 1u);
    EXPECT_EQ(children(b).size(), 1u);

    // True drops the program's marks only, so A stays open and B closes. False, further down,
    // drops both kinds.
    tree.clearExpanded(true);
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_EQ(children(a).size(), 1u);
    EXPECT_TRUE(children(b).empty());

    // B is opened again so that the second clear has a mark of each kind to remove.
    tree.setSystemExpanded(b->getId(), true);
    tree.clearExpanded(false);
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_TRUE(children(a).empty());
    EXPECT_TRUE(children(b).empty());
}

TEST_F(EntryTree, OneFillAfterScrollSelectedScrollsTheNextKeepsTheUsersPlace)
{
    std::vector<DiaryEntry*> entries;
    for (int i = 0; i < 60; ++i)
        entries.push_back(add("Task " + std::to_string(i)));
    DiaryEntry* hidden = add("Hidden", entries[1]);
    // The widget has to be shown for its layout to give the scroll bar a real range.
    tree.show();
    ASSERT_EQ(fill(), OVErrC_ok);
    QScrollBar* scroll = tree.verticalScrollBar();
    ASSERT_EQ(scroll->value(), 0);

    OVIdList selection;
    selection.add(entries[50]->getId(), -1);
    // A request for one fill: the fill after it must leave the scroll bar where the user puts it.
    tree.setScrollSelected();
    ASSERT_EQ(fill(&selection), OVErrC_ok);
    EXPECT_GT(scroll->value(), 0);
    EXPECT_TRUE(row(entries[50])->isSelected());
    // The rectangle is in viewport coordinates, so a top of at least 0 and a bottom within the
    // viewport's height mean that the whole row is in view.
    const QRect shown = tree.visualItemRect(row(entries[50]));
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), tree.viewport()->height());

    scroll->setValue(0); // the user goes back to the top
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_EQ(scroll->value(), 0);

    // A selected entry under a collapsed row has no row: nothing to scroll to.
    selection.clear();
    selection.add(hidden->getId(), -1);
    tree.setScrollSelected();
    EXPECT_EQ(fill(&selection), OVErrC_ok);
    EXPECT_EQ(scroll->value(), 0);
}

TEST_F(EntryTree, BaselineIconInTheProjectKindOnlyAndTheSessionTitleBold)
{
    DiaryEntry* task = add("Recorded");
    DiaryEntry* other = add("Other");
    ASSERT_EQ(plan.startSession(task->getId(), -1), OVErrC_ok);
    ASSERT_EQ(plan.getSessionEntry(), task);
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_TRUE(row(task)->font(0).bold());
    for (int column = 1; column < tree.columnCount(); ++column)
        EXPECT_FALSE(row(task)->font(column).bold()) << column;
    EXPECT_FALSE(row(other)->font(0).bold());
    // Column 3 is Completion, where the project kind shows the baseline icon; column 5 is Spent,
    // whose background is the entry's colour asked for with false.
    EXPECT_FALSE(row(task)->icon(3).isNull());
    EXPECT_EQ(row(task)->background(5).color(), data.getEntryColour(*task, false));

    DiaryQtData diaryKind(false, nullptr);
    // The same rows are filled again, so the icon set by the project fill has to be taken away,
    // not merely left unset.
    ASSERT_EQ(tree.fillTree(plan, diaryKind), OVErrC_ok);
    EXPECT_TRUE(row(task)->icon(3).isNull());
    EXPECT_FALSE(row(task)->icon(0).isNull());
}

// A plan on a file of its own, so that entries can be removed as the user removes them.
class EntryTreeOnFile : public EntryTree
{
protected:
    // Done here and not in a constructor, because a fatal assertion returns from its function and
    // then keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const std::string file = dir.path().toStdString() + "/plan.ovp";
        ASSERT_EQ(plan.openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
    }
    void TearDown() override
    {
        // The directory belongs to this class and is destroyed before the base's plan, so the plan
        // is closed here while its file still exists. It may not be loaded if SetUp failed.
        if (plan.isLoaded())
            plan.close();
        // The error list is shared by the whole process; what is left in it would reach the next
        // test.
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
    }

    // A failed assertion leaves only this helper, and the calling test goes on.
    void remove(DiaryEntry* entry)
    {
        std::unique_ptr<OVDBObject> copy;
        ASSERT_EQ(plan.removeObject(entry->getId(), copy, false), OVErrC_ok);
    }

    QTemporaryDir dir;
};

TEST_F(EntryTreeOnFile, ARefreshInPlaceShowsWhatAFreshFillShowsAfterEachChange)
{
    DiaryEntry* release = add("Release");
    DiaryEntry* notes = add("Write notes", release);
    add("Tag build", release);
    DiaryEntry* docs = add("Docs");
    DiaryEntry* manual = add("Manual", docs);
    DiaryEntry* loose = add("Loose end");
    DiaryEntry* meeting = add("Meeting", nullptr, 'A');
    DiaryEntry* later = nullptr;
    DiaryEntry* inner = nullptr;
    tree.setIdExpanded(release->getId(), -1, true);
    OVIdList selection;
    selection.add(notes->getId(), -1);
    tree.m_selected = selection;
    DiaryQtData diaryKind(false, nullptr);
    const DiaryQtData* kind = &data;
    ASSERT_EQ(fill(), OVErrC_ok);
    // The item's address is kept to tell a row updated in place from one deleted and made again,
    // which a snapshot cannot show.
    QTreeWidgetItem* kept = row(loose);

    // The steps build on each other and their order matters: the first two set later and inner,
    // which later steps select, record or remove, and docs is opened before its child manual is
    // selected, so that the child has a row to show it.
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "a task added at the top", [&] { later = add("Later"); } },
        { "a child added under an open row", [&] { inner = add("Inner", release); } },
        { "a first child under a closed row", [&] { add("Loose part", loose); } },
        { "retitled", [&] { notes->getProps()->setTitle("Write the notes"); } },
        { "completed", [&] { manual->setCompletion(100.0, false); } },
        { "type changed", [&] { loose->setEntryType('J'); } },
        { "a closed row opened", [&] { tree.setIdExpanded(docs->getId(), -1, true); } },
        { "sorted by title, so rows move",
            [&] {
                ASSERT_EQ(
                    EntryPriority::updateDisplayOrder(plan, DiaryEntry::SortByTitle), OVErrC_ok);
            } },
        { "a row from the middle removed", [&] { remove(meeting); } },
        { "a child removed", [&] { remove(inner); } },
        { "the selection changed",
            [&] {
                tree.m_selected.clear();
                tree.m_selected.add(later->getId(), -1);
                tree.m_selected.add(manual->getId(), -1);
            } },
        { "the recorded entry bold",
            [&] { ASSERT_EQ(plan.startSession(later->getId(), -1), OVErrC_ok); } },
        { "recording stopped", [&] { ASSERT_EQ(plan.stopSession(), OVErrC_ok); } },
        { "an open row closed", [&] { tree.setIdExpanded(release->getId(), -1, false); } },
        { "the diary kind", [&] { kind = &diaryKind; } },
        { "other columns",
            [&] {
                tree.addColumn(1, true);
                tree.addColumn(0, false);
            } },
        { "every row removed",
            [&] {
                // Meeting was removed earlier, so these four are the top-level entries left, and
                // their children must lose their rows with them.
                for (DiaryEntry* top : { release, docs, loose, later })
                    remove(top);
            } },
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        ASSERT_EQ(tree.fillTree(plan, *kind), OVErrC_ok);
        // The fresh tree is filled after the refresh and with the same kind, so any difference
        // comes from what the refresh kept or missed.
        EXPECT_EQ(snapshot(tree), freshSnapshot(*kind));
        // Rows whose entry stays keep their place, whatever else changed;
        // other columns start from an empty tree.
        if (row(loose) && std::string(name) != "other columns") {
            EXPECT_EQ(row(loose), kept);
        }
        // Taken anew after each step, so the row made for the other columns becomes the one the
        // next step is compared with.
        kept = row(loose);
    }
    for (DiaryEntry* entry : added)
        EXPECT_EQ(row(entry), nullptr) << entry->getId();
}

TEST_F(EntryTreeOnFile, ARefreshKeepsTheUsersScrollPlaceAndAddsNoRefillOfItsOwn)
{
    std::vector<DiaryEntry*> entries;
    for (int i = 0; i < 60; ++i)
        entries.push_back(add("Task " + std::to_string(i)));
    add("Part", entries[30]);
    tree.setIdExpanded(entries[30]->getId(), -1, true);
    int refills = 0;
    // This handler only counts and does not fill, so a request caused by the test's own fills
    // would show up in the number.
    QObject::connect(&tree, &DiaryTreeQt::refreshDisplay, [&] { ++refills; });
    tree.show();
    ASSERT_EQ(fill(), OVErrC_ok);
    QScrollBar* scroll = tree.verticalScrollBar();
    scroll->setValue(scroll->maximum() / 2);
    const int place = scroll->value();
    ASSERT_GT(place, 0);

    // One row goes above the middle and one comes below it: 60 tasks and a part make 61 rows, and
    // 59 tasks and two parts make 61 again, so the old scroll value stays within range.
    remove(entries[2]);
    add("Part 2", entries[40]);
    tree.setIdExpanded(entries[40]->getId(), -1, true);
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_EQ(scroll->value(), place);
    EXPECT_EQ(snapshot(tree), freshSnapshot(data));
    // Requests are delivered only after the current event, so the queue is run before the count is
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(refills, 0);
}

} // namespace
