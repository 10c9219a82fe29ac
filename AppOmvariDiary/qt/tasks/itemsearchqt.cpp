// The entry picker: the plan's tree, the details page on demand, and the chosen id handed back.
#include "AppOmvariDiary/qt/tasks/itemsearchqt.h"

#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdialogframeqt.h"
#include "LibMarkup/html/ovhtmlrenderer.h"
#include "LibMarkup/markup/ovmarkuppage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace Omvari {

namespace {

// The icon stands for what a press will do: Grow while the tree is on view, Collapse while the
// details page is.
const char* const growIcon = ":/LibGui/images/32/Grow.png";
const char* const collapseIcon = ":/LibGui/images/32/Collapse.png";

} // namespace

struct ItemSearchQt::Impl
{
    // Null is allowed here and for the window data: load() then fills nothing, and
    // expand_pressed() finds no entry.
    Diary* m_diary = nullptr; // not owned
    DiaryQtData* m_windowData = nullptr; // not owned; icons, colours and the user
    std::vector<int> m_notAllowed; // ids that may not be chosen
    QPushButton* m_showButton = nullptr; // owned by the bar; its icon follows the pane on view

    DiaryTreeQt* itemList = nullptr;
    QTextBrowser* itemDetails = nullptr;
};

ItemSearchQt::ItemSearchQt(
    Diary* plan, DiaryQtData* data, const std::vector<int>& notAllowed, QWidget* parent)
    : OVDialogQt(parent)
    , impl(std::make_unique<Impl>())
{
    impl->m_diary = plan;
    impl->m_windowData = data;
    impl->m_notAllowed = notAllowed;
    if (objectName().isEmpty())
        setObjectName("ItemSearchQt");
    resize(617, 533);
    setWindowTitle("Item Search");
    OVDialogFrameQt shell = newDialogFrame(this, "verticalLayout");
    auto* frame = shell.addMainFrame();
    auto* row = new QHBoxLayout(frame);
    row->setObjectName("horizontalLayout");
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    impl->itemList = new DiaryTreeQt(frame);
    impl->itemList->setObjectName("itemList");
    impl->itemList->setToolTip("The tree of items to search in.");
    row->addWidget(impl->itemList);
    impl->itemDetails = new QTextBrowser(frame);
    impl->itemDetails->setObjectName("itemDetails");
    impl->itemDetails->setToolTip("The details of the selected item.");
    row->addWidget(impl->itemDetails);
    OVButtonBoxQt* bar = shell.addBottomBar();

    impl->itemList->addColumn(0, true);
    impl->itemList->updateHeader();
    // The queued connection lets the code that raised the signal return first. load() fills the
    // tree anew, and a direct call would do that while the tree is still busy with its own event.
    connect(impl->itemList, &DiaryTreeQt::refreshDisplay, this, &ItemSearchQt::refresh_display,
        Qt::QueuedConnection);
    // Each selection rebuilds the details page even while it is hidden, so show_pressed() only has
    // to swap the panes.
    connect(impl->itemList, &OVTreeWidgetQt::idSelected, this, &ItemSearchQt::item_selected);
    bar->setTouchBox(shell.touchBar);
    impl->m_showButton = bar->addButton(growIcon, "Show the entry details.", OVButtonBoxQt::AtStart,
        this, &ItemSearchQt::show_pressed, "");
    bar->addButton(":/LibGui/images/32/Expand.png", "Expand the tree.", OVButtonBoxQt::AtStart,
        this, &ItemSearchQt::expand_pressed, "");
    bar->addOkCancel(this, &ItemSearchQt::ok_pressed, this, &ItemSearchQt::cancel_pressed);
    bar->addHelpButton(
        this, std::string(), "This dialog lets you select an entry (to depend on or import to).");
    // The dialog opens on the tree. show_pressed() takes its state from this visibility, so the
    // pane must start hidden to match the Grow icon given to the button above.
    impl->itemDetails->hide();
    finishSetup();
}

ItemSearchQt::~ItemSearchQt() = default;

std::ostream& ItemSearchQt::dump(std::ostream& os, int indent) const
{
    OVDump d("ItemSearchQt", os, indent);
    d.base<OVDialogQt>(*this);
    return os;
}

// The result slot is connected before the dialog is shown, because the id is delivered by the
// signal sent on closing and not by this function's return value. When connecting fails the dialog
// has never been shown, so it is deleted here.
int ItemSearchQt::run(Diary* plan, DiaryQtData* data, const std::vector<int>& notAllowed,
    const OVSlotQt& result, QWidget* parent)
{
    auto* dialog = new ItemSearchQt(plan, data, notAllowed, parent);
    const int connected = result.connect(dialog, SIGNAL(finished_closing(int)));
    if (isError(connected)) {
        delete dialog;
        return OV_TRACE();
    }
    // The run answers the id closed with, which is no status; only a
    // pending error tells that the opening failed.
    showDialog(dialog);
    if (OVError::instance()->hasPendingError())
        return OV_TRACE();
    return OVErrC_ok;
}

int ItemSearchQt::load()
{
    if (!impl->m_diary || !impl->m_windowData)
        return OVErrC_ok;
    OV_CHECK(impl->itemList->fillTree(*impl->m_diary, *impl->m_windowData));
    return OVErrC_ok;
}

int ItemSearchQt::cancelDialog()
{
    // The base class is overridden so that leaving without a choice sends -1, which no receiver
    // can mistake for an entry's id.
    OV_CHECK(closeDialog(-1, false));
    return OVErrC_ok;
}

int ItemSearchQt::selectedId() const
{
    return impl->itemList->m_selected.getFirstId();
}

int ItemSearchQt::showDetails()
{
    const DiaryDisplay* display = DiaryDisplay::instance();
    const int user = impl->m_windowData ? impl->m_windowData->getUser() : -1;
    // Without a display an empty page is rendered, so the browser is blanked instead of keeping
    // the text of the entry selected before.
    const OVMarkupPage page
        = display ? display->getEntryDetails(selectedId(), user, false) : OVMarkupPage();
    // Titles and details are UTF-8 like every text of the plan.
    impl->itemDetails->setHtml(QString::fromUtf8(OVHtmlRenderer::toHtml(page).c_str()));
    return OVErrC_ok;
}

// Walks the subtree from the top down and only marks each entry as expanded in the tree widget.
// The caller has to fill the tree afterwards, as expand_pressed() does with load(). The entry must
// not be null.
void ItemSearchQt::expandEntry(DiaryEntry* entry)
{
    impl->itemList->setSystemExpanded(entry->getId(), true);
    for (int i = 0; i < entry->getChildCount(); ++i)
        expandEntry(entry->getChild(i));
}

DiaryTreeQt* ItemSearchQt::itemList() const
{
    return impl->itemList;
}

QTextBrowser* ItemSearchQt::itemDetails() const
{
    return impl->itemDetails;
}

QPushButton* ItemSearchQt::showButton() const
{
    return impl->m_showButton;
}

void ItemSearchQt::refresh_display()
{
    OV_SLOT({ return load(); });
}

void ItemSearchQt::item_selected()
{
    OV_SLOT({ return showDetails(); });
}

void ItemSearchQt::ok_pressed()
{
    // The chosen id is looked up in the caller's list before closing. With 4 and 7 not allowed, OK
    // on 4 shows the message and OK on 5 closes with 5.
    OV_SLOT({
        const int id = selectedId();
        const std::vector<int>& refused = impl->m_notAllowed;
        if (std::find(refused.begin(), refused.end(), id) != refused.end()) {
            showInformation("Select Entry", "That entry is not available", this);
            // The refusal counts as handled, so the slot reports no error, and the dialog stays
            // open because closeDialog() is not reached.
            return OVErrC_ok;
        }
        return closeDialog(id, false);
    });
}

void ItemSearchQt::cancel_pressed()
{
    OV_SLOT({ return cancelDialog(); });
}

void ItemSearchQt::show_pressed()
{
    // isVisibleTo() tells whether the pane would show if the dialog did, so the answer also holds
    // before the dialog is on screen, when isVisible() would be false for both panes.
    const bool toDetails = !impl->itemDetails->isVisibleTo(this);
    impl->itemDetails->setVisible(toDetails);
    impl->itemList->setVisible(!toDetails);
    impl->m_showButton->setIcon(QIcon(toDetails ? collapseIcon : growIcon));
}

void ItemSearchQt::expand_pressed()
{
    // The expansion is recorded first and becomes visible through the fill in load(). With nothing
    // selected, or no plan, the tree is simply filled again.
    OV_SLOT({
        const int id = selectedId();
        DiaryEntry* entry = id >= 0 && impl->m_diary ? impl->m_diary->getEntry(id) : nullptr;
        if (entry)
            expandEntry(entry);
        return load();
    });
}

} // namespace Omvari
