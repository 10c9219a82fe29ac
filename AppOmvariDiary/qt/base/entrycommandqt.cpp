// The entry's command strip: its list and button bar, handed out through the details panel.
#include "AppOmvariDiary/qt/base/entrycommandqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QHBoxLayout>
#include <QHeaderView>

namespace Omvari {

// Builds a strip with a one-column list beside a button bar and hands both widgets out for the
// window to use. setEntry stores the plan and the entry id, and has to come before load, which
// does nothing without a plan. A selection in the list arrives at command_selected and goes out
// again as update_display_needed, while the selected ids themselves are read through
// selectedCommands.
struct EntryCommandQt::Impl
{
    OVTreeWidgetQt* commandList = nullptr; // the entry's URLs and commands
    OVButtonBoxQt* buttonBox = nullptr; // the window's command actions
    Diary* m_diary = nullptr; // the plan; null until the details panel passes one
    int m_entryId = -1; // the entry shown
};

EntryCommandQt::EntryCommandQt(QWidget* parent)
    : OVWidgetQt(parent)
    , impl(std::make_unique<Impl>())
{
    setObjectName("EntryCommandQt");
    resize(838, 74);
    // 16777215 is Qt's own upper limit for a widget's size, so the width stays free and only the
    // height is capped.
    setMaximumSize(16777215, 10000);
    setStyleSheet("background: white");
    setWindowTitle("Form");
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName("horizontalLayout");
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // The strip is the parent of both widgets and Qt deletes them with it, so the pointers in Impl
    // own nothing.
    impl->commandList = new OVTreeWidgetQt(this);
    impl->commandList->setObjectName("commandList");
    impl->commandList->setColumnCount(1);
    impl->commandList->setHeaderLabels({ QStringLiteral("1") });
    impl->commandList->header()->setVisible(false);
    impl->commandList->setMaximumSize(16777215, 10000);
    impl->commandList->setToolTip("The list of URLs for this task.");
    // The stretch of 1 gives the list the spare width, while the bar, added without one, keeps to
    // its own size.
    layout->addWidget(impl->commandList, 1);
    impl->buttonBox = new OVButtonBoxQt(this);
    impl->buttonBox->setObjectName("buttonBox");
    impl->buttonBox->setFrameShape(QFrame::StyledPanel);
    impl->buttonBox->setFrameShadow(QFrame::Raised);
    layout->addWidget(impl->buttonBox);

    connect(
        impl->commandList, &OVTreeWidgetQt::idSelected, this, &EntryCommandQt::command_selected);
    // An explicit hide keeps the strip from appearing along with its parent when that is shown.
    hide();
}

EntryCommandQt::~EntryCommandQt() = default;

std::ostream& EntryCommandQt::dump(std::ostream& os, int indent) const
{
    OVDump d("EntryCommandQt", os, indent);
    return d.base<OVWidgetQt>(*this);
}

int EntryCommandQt::load()
{
    // Without a plan the call succeeds and leaves both visibility and buttons as they were.
    if (!impl->m_diary)
        return OVErrC_ok;
    hide();
    impl->buttonBox->updateButtons();
    return OVErrC_ok;
}

void EntryCommandQt::setEntry(Diary* plan, int entryId)
{
    impl->m_diary = plan;
    impl->m_entryId = entryId;
}

OVButtonBoxQt* EntryCommandQt::buttonBox() const
{
    return impl->buttonBox;
}

OVTreeWidgetQt* EntryCommandQt::commandList() const
{
    return impl->commandList;
}

const OVIdList& EntryCommandQt::selectedCommands() const
{
    // Refers to the list's own member, so the result follows later selections and lasts no longer
    // than the widget.
    return impl->commandList->m_selected;
}

void EntryCommandQt::command_selected()
{
    emit update_display_needed();
}

} // namespace Omvari
