// The task list: headings and entry rows of an entry set, and the selection signals.
#include "AppOmvariDiary/qt/views/tasklistqt.h"

#include "AppOmvariDiary/diary/display/entryset.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Omvari {

namespace {

// Used where a heading has no parent row, which includes a nested set whose enclosing sets are all
// untitled.
constexpr int topHeadingPoints = 16;
constexpr int nestedHeadingPoints = 14;

// A task's due date, an appointment's start; nothing for the other types.
std::string dateText(const DiaryEntry& entry)
{
    // The calculated type decides here, as it does for the icon in addEntryRow, so a row's date
    // and icon follow the same type.
    switch (entry.getCalcEntryType()) {
    case 'T':
        return entry.getTime()->getDue().format("%C");
    case 'A':
        return entry.getSpent()->getCalcDate().getStart().format("%C");
    default:
        return std::string();
    }
}

} // namespace

struct TaskListQt::Impl
{
    // Owned by its Qt parent, the frame built in the constructor, and so not deleted here.
    OVTreeWidgetQt* taskList = nullptr; // the rows
    std::string m_title; // header text of column 0
    OVIdList m_selected; // last selected or activated here, or given to selectIds
};

TaskListQt::TaskListQt(QWidget* parent)
    : QWidget(parent)
    , impl(std::make_unique<Impl>())
{
    setObjectName("TaskListQt");
    resize(258, 231);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setWindowTitle("Form");
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_2");
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName("mainFrame");
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    OVTreeWidgetQt* list = new OVTreeWidgetQt(frame);
    impl->taskList = list;
    list->setObjectName("taskList");
    list->setColumnCount(3);
    list->setHeaderLabels({ QStringLiteral("Diary"), QStringLiteral("Due"), QString() });
    // Without this policy the list would not emit customContextMenuRequested, and
    // context_requested would not run.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setTextElideMode(Qt::ElideNone);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(true);
    // The top level draws no expand arrows, so the double click is the mouse's way to fold a top
    // heading.
    list->setExpandsOnDoubleClick(true);
    list->header()->setStretchLastSection(true);
    list->header()->setVisible(true);
    layout->addWidget(list, 1);
    layout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // One spec for each of the three columns, in column order; a change to setColumnCount needs a
    // matching change here and in addEntryRow's background loop.
    list->m_columnSpec.addColumn(OVColumnSpec::ColumnResized, 0, 10000);
    list->m_columnSpec.addColumn(OVColumnSpec::ColumnResized, 0, 10000);
    list->m_columnSpec.addColumn(OVColumnSpec::ColumnResized | OVColumnSpec::ColumnFills, 0, 10000);

    connect(list, &OVTreeWidgetQt::idSelected, this, &TaskListQt::selection_changed);
    connect(list, &OVTreeWidgetQt::selectionMoved, this, &TaskListQt::selection_moved);
    connect(list, &OVTreeWidgetQt::currentMoved, this, &TaskListQt::selection_moved);
    connect(list, &OVTreeWidgetQt::displaySelected, this, &TaskListQt::display_selected);
    // Activation only: a double click is reported as an activation too, and
    // the window must open the editor once.
    connect(list, &QTreeWidget::itemActivated, this, &TaskListQt::item_activated);
    connect(list, &QWidget::customContextMenuRequested, this, &TaskListQt::context_requested);
}

TaskListQt::~TaskListQt() = default;

std::ostream& TaskListQt::dump(std::ostream& os, int indent) const
{
    OVDump d("TaskListQt", os, indent);
    return os;
}

// Only stores the text: column 0 shows it once a later setEntrySet has filled the list without an
// error.
void TaskListQt::setTitle(const std::string& title)
{
    impl->m_title = title;
}

int TaskListQt::setEntrySet(Diary& plan, const DiaryQtData& data, EntrySet& set)
{
    // Only the set's own counts matter: a set whose subsets are all empty still shows the panel.
    // The return comes before beginFill, so the hidden list keeps the rows of its last fill.
    if (set.getEntryCount() == 0 && set.getSubSetCount() == 0) {
        hide();
        return OVErrC_ok;
    }
    show();
    OV_CHECK(impl->taskList->beginFill());
    // The status is kept rather than checked at once, because an early return here would skip
    // endFill.
    const int added = addSet(plan, data, set, nullptr);
    const int ended = impl->taskList->endFill();
    OV_CHECK(added);
    OV_CHECK(ended);
    impl->taskList->headerItem()->setText(0, QString::fromUtf8(impl->m_title.c_str()));
    return OVErrC_ok;
}

// Works depth first: the set's heading, its entries, then its subsets by recursion. A set "Today"
// with entry 5 and a subset "Late" with entry 7 gives Today at 16 points, holding row 5 and the
// heading Late at 14 points, which holds row 7. An untitled set adds no heading, and its rows go
// straight under the parent passed in, or to the top level when that is null.
int TaskListQt::addSet(Diary& plan, const DiaryQtData& data, EntrySet& set, QTreeWidgetItem* parent)
{
    if (!set.getTitle().empty()) {
        QTreeWidgetItem* heading = parent
            ? impl->taskList->addChildItem(parent, -1, -1, set.getTitle())
            : impl->taskList->addItem(-1, -1, set.getTitle());
        QFont font = heading->font(0);
        font.setPointSize(parent ? nestedHeadingPoints : topHeadingPoints);
        heading->setFont(0, font);
        // From here on parent is the new heading, so the entries and subsets below land under it.
        parent = heading;
    }
    for (int i = 0; i < set.getEntryCount(); ++i)
        addEntryRow(plan, data, set.getEntry(i), parent);
    for (int i = 0; i < set.getSubSetCount(); ++i)
        OV_CHECK(addSet(plan, data, set.getSubSet(i), parent));
    if (parent) {
        // The expansion is the fill's, not the user's, so the list reports nothing. Putting back
        // the former value instead of false keeps a block that was already in force.
        const bool blocked = impl->taskList->blockSignals(true);
        parent->setExpanded(true);
        impl->taskList->blockSignals(blocked);
    }
    return OVErrC_ok;
}

void TaskListQt::addEntryRow(Diary& plan, const DiaryQtData& data, int id, QTreeWidgetItem* parent)
{
    const DiaryEntry* entry = plan.getEntry(id);
    // An id the plan does not hold gets no row, and the fill goes on.
    if (!entry)
        return;
    // The highlight outlives a refill because it is read from the panel's own m_selected; an id
    // present in several sets is marked on each of its rows.
    const bool selected = impl->m_selected.contains(id, -1);
    // The empty string makes the conditional yield a temporary, which the reference keeps alive to
    // the end of the method.
    const std::string& title = entry->getProps() ? entry->getProps()->getTitle() : std::string();
    QTreeWidgetItem* row = parent
        ? impl->taskList->addChildItem(parent, id, -1, selected, title, dateText(*entry))
        : impl->taskList->addItem(id, -1, selected, title, dateText(*entry));
    row->setIcon(0, data.getEntryIcon(*entry, DiaryQtData::IconOfCalcType, data.getUser()));
    const QBrush background(data.getEntryColour(*entry, true));
    for (int column = 0; column < 3; ++column)
        row->setBackground(column, background);
}

void TaskListQt::selectIds(const OVIdList& ids, const OVIdSeq& current)
{
    OVTreeWidgetQt* list = impl->taskList;
    // A negative current id asks for no particular row, so equal ids are enough to stop. With ids
    // 7 highlighted already, current -1 returns here, while current 9 goes on unless 9 is the
    // list's current entry.
    if (ids == list->m_selected && (current.m_id < 0 || current == list->currentEntry()))
        return;
    // Recorded here as well, since addEntryRow reads this copy when it marks rows in the next
    // fill.
    impl->m_selected = ids;
    list->showSelection(ids, current);
}

OVTreeWidgetQt* TaskListQt::taskList() const
{
    return impl->taskList;
}

const OVIdList& TaskListQt::selectedIds() const
{
    return impl->m_selected;
}

void TaskListQt::selection_changed()
{
    impl->m_selected = impl->taskList->m_selected;
    emit selected(impl->m_selected);
}

// Serves both selectionMoved and currentMoved. It takes over the list's selection as
// selection_changed does, but reports it by another signal, so that a receiver can tell a moved
// highlight from a selection.
void TaskListQt::selection_moved()
{
    impl->m_selected = impl->taskList->m_selected;
    emit highlight_moved(impl->m_selected);
}

void TaskListQt::item_activated(QTreeWidgetItem* item, int /*column*/)
{
    // Read before the signals go out: a receiver of selected may refill the list and delete the
    // item, and edit needs only the id.
    const int id = OVTreeWidgetQt::itemId(item);
    impl->m_selected.clear();
    impl->m_selected.add(id, -1);
    // The selection is announced before edit, so directly connected receivers know the entry by
    // the time the editor is asked for.
    emit selected(impl->m_selected);
    emit edit(id);
}

void TaskListQt::context_requested(QPoint pos)
{
    // The id is the first of the recorded selection and is not looked up from pos.
    emit context_menu(impl->m_selected.getFirstId(), pos, this);
}

} // namespace Omvari
