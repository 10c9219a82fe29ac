// The dialog around one settings page.
#include "LibDatabase/qt/ovdbsettingsqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibGui/qt/dialogs/ovsettingsqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace Omvari {

// Page and button row share one vertical layout, the page on top. The page must not be null, since
// it is reparented at once.
OVDBSettingsQt::OVDBSettingsQt(OVSettingsFormQt* page, QWidget* parent)
    : OVDialogQt(parent)
    , m_page(page)
{
    setObjectName(QStringLiteral("OVDBSettingsQt"));
    auto* layout = new QVBoxLayout(this);
    // This form of setParent also replaces the window flags, so a page made as a window of its own
    // becomes an embedded child here.
    m_page->setParent(this, Qt::Widget);
    layout->addWidget(m_page);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttonBox);
    // The match goes by object name: the child "buttonBox" is tied to on_buttonBox_clicked. The
    // name must therefore be set before this call, and renaming either one breaks the connection.
    QMetaObject::connectSlotsByName(this);
}

OVDBSettingsQt::~OVDBSettingsQt() = default;

QDialogButtonBox* OVDBSettingsQt::buttonBox() const
{
    return m_buttonBox;
}

int OVDBSettingsQt::load()
{
    OV_CHECK(m_page->load());
    return OVErrC_ok;
}

void OVDBSettingsQt::on_buttonBox_clicked(QAbstractButton* button)
{
    // Cancel carries the reject role, so it leaves here before applySettings can run.
    if (m_buttonBox->buttonRole(button) != QDialogButtonBox::AcceptRole) {
        closeDialog(0, false);
        return;
    }
    const int status = OV_SLOT({
        OV_CHECK(m_page->applySettings());
        return OVErrC_ok;
    });
    // A fatal failure has ended the loop already; the dialog goes with it.
    if (status == OVErrC_ok || severityOf(status) > OVSeverityWarning)
        closeDialog(1, false);
}

std::ostream& OVDBSettingsQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDBSettingsQt", os, indent);
    return d.base<OVDialogQt>(*this);
}

} // namespace Omvari
