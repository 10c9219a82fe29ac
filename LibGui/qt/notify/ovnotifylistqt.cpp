// The Qt side of the notification list: tree, alert dialog and tray icon.
#include "LibGui/qt/notify/ovnotifylistqt.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/notify/ovnotifydialogqt.h"
#include "LibGui/qt/notify/ovtrayiconqt.h"
#include "LibGui/qt/widgets/ovqttable.h"
#include "LibObject/object/ovidlist.h"

#include <QTreeWidget>

namespace Omvari {

namespace {

constexpr int idRole = Qt::UserRole; // role 256: the notification's object id
constexpr int trayMessageMs = 5000;

int itemId(const QTreeWidgetItem* item)
{
    return item ? item->data(0, idRole).toInt() : -1;
}

// A notification whose kind is unknown reaches only the tree.
OVNotifyScheme* knownScheme(const OVNotifyList& list, const OVNotifyItem& item)
{
    return list.findScheme(item.getScheme());
}

} // namespace

struct OVNotifyListQt::Impl
{
    QTreeWidget* m_tree = nullptr; // shows the current notifications; not owned
    QWidget* m_window = nullptr; // the main window; not owned
    OVIdList m_selected; // ids shown selected, and the ids last reported
    OVIdList m_treeSelection; // ids the user selected in the tree itself
    std::unique_ptr<OVNotifyDialogQt> m_dialog; // the alert dialog, without a parent
    std::unique_ptr<OVTrayIconQt> m_systemTray; // the tray icon and its messages
    int m_messageId = -1; // object id of the last tray message; -1 for none
};

OVNotifyListQt::OVNotifyListQt()
    : QObject(nullptr)
    , impl(std::make_unique<Impl>())
{
    impl->m_dialog = std::make_unique<OVNotifyDialogQt>(nullptr);
    // The list owns the dialog; closing it only hides it.
    impl->m_dialog->setDeleteOnClose(false);
    impl->m_dialog->applyDeleteOnClose();
    impl->m_systemTray = OVTrayIconQt::create();
    reset(false);
    connect(
        impl->m_dialog.get(), &OVNotifyDialogQt::selected, this, &OVNotifyListQt::item_selected);
    connect(
        impl->m_dialog.get(), &OVNotifyDialogQt::context_menu, this, &OVNotifyListQt::item_context);
    connect(impl->m_systemTray.get(), &OVTrayIconQt::messageClicked, this,
        &OVNotifyListQt::message_clicked);
}

OVNotifyListQt::~OVNotifyListQt()
{
    impl->m_systemTray.reset();
    impl->m_dialog.reset();
}

OVNotifyDialogQt* OVNotifyListQt::dialog() const
{
    return impl->m_dialog.get();
}

OVTrayIconQt* OVNotifyListQt::systemTray() const
{
    return impl->m_systemTray.get();
}

int OVNotifyListQt::attachTree(QTreeWidget* tree, QWidget* window, const std::string& iconPath)
{
    try {
        OV_CHECK(loadUseTray());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    impl->m_tree = tree;
    if (tree) {
        // Once each, however often the window attaches the same tree.
        connect(tree, &QTreeWidget::itemSelectionChanged, this,
            &OVNotifyListQt::list_selection_changed, Qt::UniqueConnection);
        // Activation alone: a double click also activates, and both
        // connected would act on the entry twice.
        connect(tree, &QTreeWidget::itemActivated, this, &OVNotifyListQt::list_activated,
            Qt::UniqueConnection);
        connect(tree, &QWidget::customContextMenuRequested, this, &OVNotifyListQt::list_context,
            Qt::UniqueConnection);
    }
    impl->m_window = window;
    impl->m_dialog->setMainWindow(window);
    setTrayIcon(iconPath);
    return OVErrC_ok;
}

void OVNotifyListQt::reset(bool full)
{
    if (full)
        OVNotifyList::reset();
    impl->m_dialog->setUpWindow(true);
    impl->m_messageId = -1;
    const OVApplication* app = OVApplication::instance();
    impl->m_systemTray->setToolTip(app->application() + " " + app->release());
}

int OVNotifyListQt::selectIds(const OVIdList& ids)
{
    impl->m_selected = ids;
    return fillTree();
}

int OVNotifyListQt::fillTree()
{
    QTreeWidget* tree = impl->m_tree;
    if (!tree)
        return OVErrC_ok;
    const QSignalBlocker blocker(tree);
    const OVPtrArray<OVNotifyItem>& current = notifications();
    tree->setVisible(!current.isEmpty());
    // The rows are brought up to date where they stand: the window refreshes
    // this list with every update, and a large plan has many notifications
    // that seldom change between two updates.
    int row = 0;
    for (int i = current.count() - 1; i >= 0; --i, ++row) {
        const OVNotifyItem& note = *current[i];
        QTreeWidgetItem* item = tree->topLevelItem(row);
        if (!item)
            item = new QTreeWidgetItem(tree);
        const QString text = toQString(note.getMessage());
        if (item->text(0) != text)
            item->setText(0, text);
        const int id = note.getObjectId();
        if (itemId(item) != id || !item->data(0, idRole).isValid())
            item->setData(0, idRole, id);
        const OVNotifyScheme* scheme = knownScheme(*this, note);
        const QBrush background
            = scheme ? QBrush(toQColor(scheme->getColour()), Qt::SolidPattern) : QBrush();
        // No kind known: no colour of its own, as a new row.
        if (item->background(0) != background)
            item->setData(0, Qt::BackgroundRole, scheme ? QVariant(background) : QVariant());
        const bool selected
            = impl->m_selected.contains(id, -1) || impl->m_treeSelection.contains(id, -1);
        if (item->isSelected() != selected)
            item->setSelected(selected);
    }
    for (int i = tree->topLevelItemCount() - 1; i >= row; --i)
        delete tree->topLevelItem(i);
    return OVErrC_ok;
}

int OVNotifyListQt::update()
{
    try {
        OV_CHECK(fillTree());
        while (std::unique_ptr<OVNotifyItem> item { firstNew() }) {
            const OVNotifyScheme* scheme = knownScheme(*this, *item);
            if (scheme && scheme->isAlert())
                OV_CHECK(impl->m_dialog->addNotification(*item));
            else if (scheme && scheme->isPopUp())
                showTrayMessage(*item);
        }
        while (std::unique_ptr<OVNotifyItem> item { firstRemoved() }) {
            const OVNotifyScheme* scheme = knownScheme(*this, *item);
            if (scheme && scheme->isAlert())
                OV_CHECK(impl->m_dialog->removeNotification(*item));
        }
        OV_CHECK(impl->m_dialog->load());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    chooseTrayIcon();
    emit updated();
    return OVErrC_ok;
}

void OVNotifyListQt::chooseTrayIcon()
{
    const OVPtrArray<OVNotifyItem>& current = notifications();
    // Kept in ascending order of kind, so the last is the most serious.
    const int highest = current.isEmpty() ? -1 : current[current.count() - 1]->getScheme();
    const OVNotifyScheme* scheme = findScheme(highest);
    std::string path;
    if (getUseTray())
        path = scheme && !scheme->getIcon().empty() ? scheme->getIcon() : OVNotifyList::trayIcon();
    if (path.empty()) {
        impl->m_systemTray->hide();
        return;
    }
    impl->m_systemTray->setIcon(path);
    impl->m_systemTray->show();
}

int OVNotifyListQt::showTrayMessage(const OVNotifyItem& item)
{
    impl->m_systemTray->show();
    impl->m_systemTray->showMessage(OVApplication::instance()->application(), item.getMessage(),
        QSystemTrayIcon::Warning, trayMessageMs);
    impl->m_messageId = item.getObjectId();
    return impl->m_messageId;
}

void OVNotifyListQt::selectOnly(int id)
{
    impl->m_selected.clear();
    impl->m_treeSelection.clear();
    impl->m_selected.add(id, -1);
    emit select_list(impl->m_selected);
}

void OVNotifyListQt::list_selection_changed()
{
    if (!impl->m_tree)
        return;
    impl->m_selected.clear();
    impl->m_treeSelection.clear();
    for (const QTreeWidgetItem* item : impl->m_tree->selectedItems()) {
        impl->m_selected.add(itemId(item), -1);
        impl->m_treeSelection.add(itemId(item), -1);
    }
    emit select_list(impl->m_selected);
}

void OVNotifyListQt::list_activated(QTreeWidgetItem* item, int)
{
    emit activate_item(itemId(item));
}

void OVNotifyListQt::list_context(const QPoint& point)
{
    emit context_required(point, impl->m_selected.getFirstId());
}

void OVNotifyListQt::item_selected(int id)
{
    selectOnly(id);
}

void OVNotifyListQt::item_context(int id, const QPoint& point)
{
    impl->m_selected.clear();
    impl->m_treeSelection.clear();
    impl->m_selected.add(id, -1);
    if (impl->m_tree)
        emit context_required(impl->m_tree->window()->mapFromGlobal(point), id);
}

void OVNotifyListQt::message_clicked()
{
    restoreMinimisedWindow(impl->m_window);
    if (impl->m_messageId >= 0)
        selectOnly(impl->m_messageId);
}

std::ostream& OVNotifyListQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVNotifyListQt", os, indent);
    d.base<OVNotifyList>(*this);
    d.addObject("m_selected", impl->m_selected);
    d.addObject("m_dialog", *impl->m_dialog);
    return os;
}

} // namespace Omvari
