// The notification settings page.
#include "LibGui/qt/notify/ovnotifysettingsqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/base/ovnotifylist.h"
#include "LibGui/qt/notify/ovtrayiconqt.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

namespace Omvari {

namespace {

// Room for the names and the widest combo side by side, so no choice is cut.
void fitColumns(QTreeWidget* tree)
{
    // Rows without a widget in column 1 are skipped, and an empty tree leaves combo at 0. The size
    // hint is used because the actual width is not settled before the layout has run.
    int combo = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (QWidget* widget = tree->itemWidget(tree->topLevelItem(i), 1))
            combo = std::max(combo, widget->sizeHint().width());
    }
    // The frame counts twice, for the left and right edges. The scroll bar's width is reserved
    // whether or not it shows, so that it takes no room from the combos.
    const int frame = 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width();
    // Column 0 must already fit its names, which load() sees to beforehand. With a name column of
    // 120, a widest combo of 90, a frame width of 1 and a scroll bar of 16, the minimum is 120 +
    // 90 + 18 = 228.
    tree->setMinimumWidth(tree->columnWidth(0) + combo + frame);
}

} // namespace

struct OVNotifySettingsQt::Impl
{
    OVTreeWidgetQt* schemeList = nullptr; // a kind's name and its response combo per row
    QCheckBox* systemTrayCheck = nullptr; // shown with a tray and a tray icon
    OVNotifyList* m_list = nullptr; // the edited list; not owned
};

OVNotifySettingsQt::OVNotifySettingsQt(QWidget* parent)
    : OVSettingsFormQt(parent)
    , impl(std::make_unique<Impl>())
{
    // The widgets exist from here on, so the other methods use them without a null check; m_list
    // stays null until setNotifyList.
    buildForm();
}

OVNotifySettingsQt::~OVNotifySettingsQt() = default;

void OVNotifySettingsQt::buildForm()
{
    setObjectName(QStringLiteral("OVNotifySettingsQt"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    impl->schemeList = new OVTreeWidgetQt(this);
    impl->schemeList->setObjectName(QStringLiteral("schemeList"));
    impl->schemeList->setColumnCount(2);
    impl->schemeList->setHeaderLabels({ QStringLiteral("1"), QStringLiteral("2") });
    impl->schemeList->header()->setVisible(false);
    impl->schemeList->setRootIsDecorated(false);
    layout->addWidget(impl->schemeList);
    impl->systemTrayCheck = new QCheckBox(QStringLiteral("Show system tray icon"), this);
    impl->systemTrayCheck->setObjectName(QStringLiteral("systemTrayCheck"));
    layout->addWidget(impl->systemTrayCheck);
}

int OVNotifySettingsQt::setNotifyList(OVNotifyList* list)
{
    // Only the pointer is kept: rows appear with the next load(), and the list must outlive its
    // use here.
    impl->m_list = list;
    return OVErrC_ok;
}

OVTreeWidgetQt* OVNotifySettingsQt::schemeList() const
{
    return impl->schemeList;
}

QCheckBox* OVNotifySettingsQt::systemTrayCheck() const
{
    return impl->systemTrayCheck;
}

int OVNotifySettingsQt::load()
{
    OVNotifyList* list = impl->m_list;
    if (!list)
        return OVErrC_ok;
    OVTreeWidgetQt* tree = impl->schemeList;
    // Old rows go first, so a repeated load() replaces them instead of appending, and drops
    // choices not yet applied.
    tree->clear();
    // Row i stands for scheme i. applySettings() pairs them by position alone, so the rows must
    // keep the list's order.
    for (int i = 0; i < list->schemeCount(); ++i) {
        const OVNotifyScheme* scheme = list->getScheme(i);
        auto* item = new QTreeWidgetItem(tree);
        item->setText(0, toQString(scheme->getName()));
        auto* combo = new OVComboBoxQt(tree);
        fillCombo(combo, scheme->getResponseChoices(), scheme->getResponse());
        // The tree takes ownership of the combo; applySettings() finds it again through the same
        // item and column.
        tree->setItemWidget(item, 1, combo);
    }
    tree->resizeColumnToContents(0);
    fitColumns(tree);
    const bool trayShown = OVTrayIconQt::hasSystemTray() && list->hasTrayIcon();
    impl->systemTrayCheck->setVisible(trayShown);
    if (trayShown)
        impl->systemTrayCheck->setChecked(list->getUseTray());
    return OVErrC_ok;
}

int OVNotifySettingsQt::applySettings()
{
    OVNotifyList* list = impl->m_list;
    if (!list)
        return OVErrC_ok;
    OVTreeWidgetQt* tree = impl->schemeList;
    for (int i = 0; i < list->schemeCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        OVNotifyScheme* scheme = list->getScheme(i);
        // A scheme beyond the last row gets a null item, hence a null combo, and keeps its
        // response.
        auto* combo = item ? qobject_cast<OVComboBoxQt*>(tree->itemWidget(item, 1)) : nullptr;
        if (scheme && combo)
            scheme->setResponse(currentComboId(combo));
    }
    if (OVTrayIconQt::hasSystemTray())
        list->setUseTray(impl->systemTrayCheck->isChecked());
    try {
        // Saving comes after the loop because it is the list's schemes, not the combos, that are
        // saved.
        OV_CHECK(list->saveSchemes());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

std::ostream& OVNotifySettingsQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVNotifySettingsQt", os, indent);
    return d.base<OVSettingsFormQt>(*this);
}

int OVNotifySettingsQt::Maker::makePage(
    QWidget* parent, OVNotifyList* list, OVSettingsFormQt*& page)
{
    auto* settings = new OVNotifySettingsQt(parent);
    // The page gets its list but is not loaded, so it has no rows until load() is called. The Qt
    // parent, if given, owns it.
    settings->setNotifyList(list);
    page = settings;
    return OVErrC_ok;
}

} // namespace Omvari
