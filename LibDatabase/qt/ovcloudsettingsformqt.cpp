// The cloud settings page: the plan's cloud record, automatic or manual pushing, the merge report.
#include "LibDatabase/qt/ovcloudsettingsformqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/storage/ovexternaldb.h"
#include "LibGui/qt/dialogs/ovdetailsqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/touch/ovtouchmode.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace Omvari {

namespace {

// Reading, adding and removing the record all pass this one value, so load() and applySettings()
// work on the same record. Plans that already hold such a record are looked up by it too.
const int cloudType = 'i'; // the record kind of the cloud store

} // namespace

// Holds no pointer to the cloud record: load() and applySettings() ask the database for it each
// time, so a record removed or added in between leaves nothing stale here. The widgets belong to
// their Qt parents, and these pointers only refer to them.
struct OVCloudSettingsFormQt::Impl
{
    OVDatabase* m_database = nullptr; // whose records the page edits; not owned
    QCheckBox* icloudCheck = nullptr; // the cloud record exists
    QCheckBox* icloudAutoCheck = nullptr; // the record pushes automatically
    QPushButton* infoButton = nullptr;
};

OVCloudSettingsFormQt::OVCloudSettingsFormQt(QWidget* parent)
    : OVSettingsFormQt(parent)
    , impl(std::make_unique<Impl>())
{
    // Must come before the connect, because infoButton is null until the form is built.
    buildForm();
    connect(impl->infoButton, &QPushButton::pressed, this, &OVCloudSettingsFormQt::info_pressed);
}

OVCloudSettingsFormQt::~OVCloudSettingsFormQt() = default;

void OVCloudSettingsFormQt::buildForm()
{
    setObjectName(QStringLiteral("OVCloudSettingsFormQt"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 489);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto* group = new QGroupBox(QStringLiteral("Cloud"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    layout->addWidget(group);
    // The expanding spacer takes the spare height, which keeps the group at the top when the page
    // grows. The layout owns it.
    layout->addItem(new QSpacerItem(20, 376, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* grid = new QGridLayout(group);
    grid->setObjectName(QStringLiteral("gridLayout"));
    impl->icloudCheck = new QCheckBox(QStringLiteral("Save to the cloud"), group);
    impl->icloudCheck->setObjectName(QStringLiteral("icloudCheck"));
    impl->icloudCheck->setToolTip(
        QStringLiteral("Save the application to the cloud to backup and share between devices."));
    grid->addWidget(impl->icloudCheck, 0, 0);
    impl->infoButton = new QPushButton(QStringLiteral("Info"), group);
    impl->infoButton->setObjectName(QStringLiteral("infoButton"));
    impl->infoButton->setToolTip(
        QStringLiteral("Show details of the last time we synced with the cloud."));
    // Starts in row 0, column 1 and spans two rows and one column, so the button stands beside
    // both check boxes, which fill rows 0 and 1 of column 0.
    grid->addWidget(impl->infoButton, 0, 1, 2, 1);
    impl->icloudAutoCheck = new QCheckBox(QStringLiteral("Automatic"), group);
    impl->icloudAutoCheck->setObjectName(QStringLiteral("icloudAutoCheck"));
    impl->icloudAutoCheck->setToolTip(
        QStringLiteral("If automatic, save to the cloud automatically, if manual you decide when "
                       "to save to cloud (to use less data)"));
    grid->addWidget(impl->icloudAutoCheck, 1, 0);
}

// Only stores the pointer; the check boxes follow at the next load(). Null is accepted: load()
// then clears both boxes, applySettings() does nothing and the report is empty. A database that
// goes away must be replaced here first, since the page keeps using the pointer.
int OVCloudSettingsFormQt::setDatabase(OVDatabase* database)
{
    impl->m_database = database;
    return OVErrC_ok;
}

QCheckBox* OVCloudSettingsFormQt::icloudCheck() const
{
    return impl->icloudCheck;
}
QCheckBox* OVCloudSettingsFormQt::icloudAutoCheck() const
{
    return impl->icloudAutoCheck;
}
QPushButton* OVCloudSettingsFormQt::infoButton() const
{
    return impl->infoButton;
}

int OVCloudSettingsFormQt::load()
{
    const OVExternalDB* record
        = impl->m_database ? impl->m_database->getExternal(cloudType) : nullptr;
    if (record) {
        impl->icloudCheck->setChecked(true);
        // The box shows the opposite of what the record stores: a manual record leaves Automatic
        // unchecked. applySettings() inverts it back, so the two must change together.
        impl->icloudAutoCheck->setChecked(!record->isManual());
        return OVErrC_ok;
    }
    impl->icloudCheck->setChecked(false);
    impl->icloudAutoCheck->setChecked(false);
    impl->icloudCheck->setEnabled(isTouchMode());
    impl->icloudAutoCheck->setEnabled(isTouchMode());
    return OVErrC_ok;
}

// Brings the record in line with the boxes: unchecked removes it, checked reuses the one there or
// adds one. The Automatic box counts only while the cloud box is checked.
int OVCloudSettingsFormQt::applySettings()
{
    if (!isTouchMode() || !impl->m_database)
        return OVErrC_ok;
    OVDatabase* db = impl->m_database;
    if (!impl->icloudCheck->isChecked()) {
        OV_CHECK(db->removeExternal(cloudType));
        return OVErrC_ok;
    }
    OVExternalDB* record = db->getExternal(cloudType);
    if (!record) {
        // The mode is chosen only when the record is made. Later calls find that record and change
        // nothing but its manual flag.
        const int mode = db->hasOldDates() ? 2 : 1;
        OV_CHECK(db->addExternal(cloudType, fileNamePart(db->getCompleteFile()), mode, &record));
    }
    // Covers the record found above as well as one just handed back by addExternal; without a
    // record there is no flag to set.
    if (record)
        record->setManual(!impl->icloudAutoCheck->isChecked());
    return OVErrC_ok;
}

void OVCloudSettingsFormQt::info_pressed()
{
    const std::string report = impl->m_database ? impl->m_database->getExternalDetails() : "";
    QWidget* parent = qobject_cast<QWidget*>(parentWidget());
    // A cancelled details box is a normal way to close it, so that status becomes OVErrC_ok before
    // the slot rule sees it. Other statuses pass unchanged.
    OV_SLOT({
        const int status = OVDetailsQt::run("Cloud Merge Information", report, false, parent);
        return status == OVErrC_okCancel ? OVErrC_ok : status;
    });
}

std::ostream& OVCloudSettingsFormQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVCloudSettingsFormQt", os, indent);
    return d.base<OVSettingsFormQt>(*this);
}

} // namespace Omvari
