// Tests of the entry tree: header, rows built under expanded parents, program expansion, scrolling.
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "AppOmvariDiary/qt/window/diaryqtdata.h"
#include "LibCore/error/overror.h"
#include "LibObject/object/ovidlist.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>

#include <string>
#include <vector>

namespace {

using namespace Omvari;

class EntryTree : public ::testing::Test
{
protected:
    EntryTree()
    {
        for (int id = 0; id <= 8; ++id)
            tree.addColumn(id, id == 0);
        tree.resize(600, 200);
    }
    ~EntryTree() override
    {
        DiaryDisplay::setIcons(DiaryDisplay::IconNames());
        Diary::setProject(true);
    }

    DiaryEntry* add(const std::string& title, DiaryEntry* parent = nullptr, char type = 'T')
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(plan.createEntry(parent, std::string(), -1, &entry), OVErrC_ok);
        entry->setEntryType(type);
        entry->getProps()->setTitle(title);
        return entry;
    }

    int fill(const OVIdList* selection = nullptr) { return tree.fillTree(plan, data, selection); }

    QTreeWidgetItem* row(const DiaryEntry* entry) const
    {
        return tree.findItem(entry->getId(), -1);
    }

    // The titles of a row's child rows.
    std::vector<std::string> children(const DiaryEntry* entry) const
    {
        std::vector<std::string> out;
        QTreeWidgetItem* item = row(entry);
        for (int i = 0; item && i < item->childCount(); ++i)
            out.push_back(item->child(i)->text(0).toStdString());
        return out;
    }

    Diary plan;
    DiaryQtData data { true, nullptr };
    DiaryTreeQt tree;
};

TEST_F(EntryTree, EmptyPlanShowsTheConfiguredTitlesAndAnUnknownColumnIsEmpty)
{
    tree.addColumn(9, false);
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    std::vector<std::string> titles;
    for (int column = 0; column < tree.columnCount(); ++column)
        titles.push_back(tree.headerItem()->text(column).toStdString());
    EXPECT_EQ(titles,
        (std::vector<std::string> { "Title", "Start", "End", "Completion", "Duration", "Spent",
            "Remain", "Priority", "Due", "" }));

    // Fewer columns shrink the header at the next fill; the unknown one has empty cells.
    tree.addColumn(9, true);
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
    QObject::connect(&tree, &DiaryTreeQt::refreshDisplay, [&] {
        ++refills;
        EXPECT_EQ(fill(), OVErrC_ok);
    });
    ASSERT_EQ(fill(), OVErrC_ok);
    ASSERT_NE(row(parent), nullptr);
    EXPECT_EQ(row(parent)->childCount(), 0);
    EXPECT_EQ(row(parent)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_NE(row(alone)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // As a click on the arrow does: the refill waits for the current event to end.
    row(parent)->setExpanded(true);
    EXPECT_EQ(refills, 0);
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
    ASSERT_EQ(fill(), OVErrC_ok);
    row(a)->setExpanded(true); // the user's
    tree.setSystemExpanded(b->getId(), true);
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_EQ(children(a).size(), 1u);
    EXPECT_EQ(children(b).size(), 1u);

    tree.clearExpanded(true);
    ASSERT_EQ(fill(), OVErrC_ok);
    EXPECT_EQ(children(a).size(), 1u);
    EXPECT_TRUE(children(b).empty());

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
    tree.show();
    ASSERT_EQ(fill(), OVErrC_ok);
    QScrollBar* scroll = tree.verticalScrollBar();
    ASSERT_EQ(scroll->value(), 0);

    OVIdList selection;
    selection.add(entries[50]->getId(), -1);
    tree.setScrollSelected();
    ASSERT_EQ(fill(&selection), OVErrC_ok);
    EXPECT_GT(scroll->value(), 0);
    EXPECT_TRUE(row(entries[50])->isSelected());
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
    EXPECT_FALSE(row(task)->icon(3).isNull());
    EXPECT_EQ(row(task)->background(5).color(), data.getEntryColour(*task, false));

    DiaryQtData diaryKind(false, nullptr);
    ASSERT_EQ(tree.fillTree(plan, diaryKind), OVErrC_ok);
    EXPECT_TRUE(row(task)->icon(3).isNull());
    EXPECT_FALSE(row(task)->icon(0).isNull());
}

} // namespace
