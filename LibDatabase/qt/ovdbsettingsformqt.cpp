// The plan file's settings page and the hook that adds the plan's pages to the Preferences dialog.
#include "LibDatabase/qt/ovdbsettingsformqt.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/qt/ovcloudsettingsformqt.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/touch/ovtouchmode.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace Omvari {

// Builds the settings page of one plan file and carries its edits and commands to the database.
// The constructor makes the widgets, setDatabase supplies the plan, load copies the plan's values
// into the widgets and applySettings writes the edited ones back. The snapshot and upgrade buttons
// act on the database at once, without waiting for applySettings. Without a database, load,
// applySettings and the button slots do nothing. The last function creates the page for the
// settings window and, in touch mode, a cloud page after it.
struct OVDBSettingsFormQt::Impl
{
    OVDatabase* m_database = nullptr; // edited; not owned
    // Kept as a field because load hides it together with the checkbox in touch mode.
    QLabel* autosaveLabel = nullptr;
    QCheckBox* autosaveCheckbox = nullptr;
    QLineEdit* backupsField = nullptr; // the snapshot count, digits only
    QPushButton* takeSnapshotButton = nullptr;
    QPushButton* restoreSnapshotButton = nullptr;
    QPushButton* upgradeButton = nullptr; // shown only for a file of an older format
    OVTextBrowserQt* filenameField = nullptr;
};

namespace {

// The parent owns the button, so nobody deletes it by hand. The object name is more than a label:
// connectSlotsByName finds the button by it. The texts are read as Latin-1.
QPushButton* button(QWidget* parent, const char* name, const char* text, const char* tip)
{
    auto* made = new QPushButton(QString::fromLatin1(text), parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setToolTip(QString::fromLatin1(tip));
    return made;
}

QLabel* label(QWidget* parent, const char* name, const char* text)
{
    auto* made = new QLabel(QString::fromLatin1(text), parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

// The most snapshots a plan keeps.
constexpr int mostSnapshots = 999999;

// The count a text gives, read as typed numbers are: a whole number from 0 to mostSnapshots,
// else false.
bool parseCount(const QString& text, int& count)
{
    int value = 0;
    // count is written only after all three tests pass, so a refused text leaves the caller's
    // value as it was. For example, 0 and 999999 are accepted, while -1 and 1000000 are refused.
    if (!OVLocale::instance().readTypedInt(text.toUtf8().toStdString(), value) || value < 0
        || value > mostSnapshots)
        return false;
    count = value;
    return true;
}

// Fills a format that must hold exactly two %s, in the order a, b. Paths belong in the arguments,
// where a percent sign in them is plain text, and not in the format.
std::string withTwoTexts(const char* format, const std::string& a, const std::string& b)
{
    // The first pass only measures. With "%s-%s", "ab" and "c" it gives 4, so the buffer gets 5
    // characters to hold the terminating null, and the final resize cuts it back to 4. A negative
    // result, meaning a formatting error, ends as an empty string.
    const int size = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
    std::snprintf(&out[0], out.size(), format, a.c_str(), b.c_str());
    out.resize(out.size() - 1);
    return out;
}

} // namespace

// buildForm must run first, since the connect needs the upgrade button to exist. That button is
// connected by hand because the name update_pressed does not follow the on_name_signal pattern
// that connectSlotsByName looks for.
OVDBSettingsFormQt::OVDBSettingsFormQt(QWidget* parent)
    : OVSettingsFormQt(parent)
    , impl(std::make_unique<Impl>())
{
    buildForm();
    connect(impl->upgradeButton, &QPushButton::pressed, this, &OVDBSettingsFormQt::update_pressed);
}

// Defined here, where Impl is a complete type, as the unique_ptr needs that to delete it.
OVDBSettingsFormQt::~OVDBSettingsFormQt() = default;

void OVDBSettingsFormQt::buildForm()
{
    setObjectName(QStringLiteral("OVDBSettingsFormQt"));
    setWindowTitle(QStringLiteral("Form"));
    resize(322, 405);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));

    impl->autosaveLabel = label(this, "autosaveLabel", "Auto Save");
    grid->addWidget(impl->autosaveLabel, 0, 0);
    impl->autosaveCheckbox = new QCheckBox(QStringLiteral("Save automatically"), this);
    impl->autosaveCheckbox->setObjectName(QStringLiteral("autosaveCheckbox"));
    impl->autosaveCheckbox->setToolTip(
        QStringLiteral("Save the file automatically after making changes and when quitting."));
    grid->addWidget(impl->autosaveCheckbox, 0, 1);

    auto* backupsLabel = label(this, "backupsLabel", "Snapshots to Keep");
    backupsLabel->setWordWrap(true);
    grid->addWidget(backupsLabel, 1, 0);
    impl->backupsField = new QLineEdit(this);
    impl->backupsField->setObjectName(QStringLiteral("backupsField"));
    pasteAsOneLine(impl->backupsField);
    // No validator: one would drop keys silently ("1e999999" would become
    // 199999); a text that is no count is refused with its reason on OK.
    impl->backupsField->setInputMethodHints(Qt::ImhDigitsOnly);
    impl->backupsField->setToolTip(QStringLiteral(
        "The system can automatically keep backups of this file.   How many do you want to keep?"));
    grid->addWidget(impl->backupsField, 1, 1, 1, 2);

    auto* buttons = new QGridLayout();
    buttons->setObjectName(QStringLiteral("gridLayout"));
    // The expanding spacers in column 0 take the spare width and push the buttons to the right.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    impl->takeSnapshotButton = button(
        this, "takeSnapshotButton", "Take Snapshot", "Take a snapshot of the database right now.");
    buttons->addWidget(impl->takeSnapshotButton, 0, 1);
    impl->restoreSnapshotButton = button(this, "restoreSnapshotButton", "Restore Snapshot",
        "Restore the database to a saved version.");
    buttons->addWidget(impl->restoreSnapshotButton, 1, 1);
    impl->upgradeButton = button(
        this, "upgradeButton", "Upgrade File", "Upgrade to a newer version of the database.");
    buttons->addWidget(impl->upgradeButton, 2, 1);
    grid->addLayout(buttons, 2, 1, 1, 2);

    grid->addWidget(label(this, "filenameLabel", "File Name"), 3, 0);
    impl->filenameField = new OVTextBrowserQt(this);
    impl->filenameField->setObjectName(QStringLiteral("filenameField"));
    impl->filenameField->setReadOnly(true);
    impl->filenameField->setToolTip(QStringLiteral("The name that the file is saved to."));
    grid->addWidget(impl->filenameField, 3, 1, 1, 2);
    grid->addItem(new QSpacerItem(20, 38, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 2);
    // Must come after the widgets are made and named, because it searches the children that exist
    // now. It ties the pressed signal of "takeSnapshotButton" to on_takeSnapshotButton_pressed,
    // and likewise for "restoreSnapshotButton". Renaming a button or its slot alone still compiles
    // but loses the connection.
    QMetaObject::connectSlotsByName(this);
}

// Only stores the pointer; the widgets keep their old contents until load runs.
void OVDBSettingsFormQt::setDatabase(OVDatabase* database)
{
    impl->m_database = database;
}

QCheckBox* OVDBSettingsFormQt::autosaveCheckbox() const
{
    return impl->autosaveCheckbox;
}
QLabel* OVDBSettingsFormQt::autosaveLabel() const
{
    return impl->autosaveLabel;
}
QLineEdit* OVDBSettingsFormQt::backupsField() const
{
    return impl->backupsField;
}
QPushButton* OVDBSettingsFormQt::takeSnapshotButton() const
{
    return impl->takeSnapshotButton;
}
QPushButton* OVDBSettingsFormQt::restoreSnapshotButton() const
{
    return impl->restoreSnapshotButton;
}
// Lets showSettingsPages hide the button, as the form itself does not compare the file versions.
QPushButton* OVDBSettingsFormQt::upgradeButton() const
{
    return impl->upgradeButton;
}
OVTextBrowserQt* OVDBSettingsFormQt::filenameField() const
{
    return impl->filenameField;
}

int OVDBSettingsFormQt::load()
{
    if (!impl->m_database)
        return OVErrC_ok;
    std::string shown = impl->m_database->getCompleteFile();
    // A path that begins with the application's data folder is shown as its file name alone. With
    // the folder "/data/app", "/data/app/plan" becomes "plan". The empty test is needed because an
    // empty prefix would match every path.
    const std::string appData = OVApplication::appDataLocation();
    if (!appData.empty() && shown.compare(0, appData.size(), appData) == 0)
        shown = fileNamePart(shown);
    impl->filenameField->setPlainText(QString::fromStdString(shown));
    impl->backupsField->setText(QString::number(impl->m_database->getBackupCount()));
    if (isTouchMode()) {
        impl->autosaveCheckbox->hide();
        impl->autosaveLabel->hide();
    }
    // Set even when the checkbox is hidden, because applySettings reads it in touch mode too and
    // would otherwise store the unchecked state over the plan's own choice.
    impl->autosaveCheckbox->setChecked(impl->m_database->getAutoSave());
    return OVErrC_ok;
}

int OVDBSettingsFormQt::applySettings()
{
    if (!impl->m_database)
        return OVErrC_ok;
    int count = 0;
    const QString typed = impl->backupsField->text();
    // The count is checked before anything is stored, so a refused text leaves both the snapshot
    // count and the auto-save choice unchanged. The focus goes to the field that has to be
    // corrected, and the message quotes what was typed.
    if (!parseCount(typed, count)) {
        impl->backupsField->setFocus(Qt::OtherFocusReason);
        return raiseUserError(OVErrC_InvalidValue, OV_HERE,
            "Snapshots to Keep must be a whole number from 0 to %d: \"%s\"", mostSnapshots,
            typed.toUtf8().constData());
    }
    impl->m_database->setBackupCount(count);
    impl->m_database->setAutoSave(impl->autosaveCheckbox->isChecked());
    return OVErrC_ok;
}

void OVDBSettingsFormQt::on_takeSnapshotButton_pressed()
{
    if (!impl->m_database)
        return;
    // A snapshot that was not taken is never announced as taken.
    if (OV_SLOT({
            OV_CHECK(impl->m_database->takeSnapshot(false));
            return OVErrC_ok;
        })
        != OVErrC_ok)
        return;
    showInformation("Snapshot Taken",
        "Snapshot taken.   Next time you save your file, this snapshot will be in the snapshot "
        "list.",
        this);
}

void OVDBSettingsFormQt::on_restoreSnapshotButton_pressed()
{
    if (!impl->m_database)
        return;
    const std::string folder
        = directoryPart(OVDatabase::makePartPath(impl->m_database->getCompleteFile(), true));
    const std::string chosen = OVQuestionsQt::instance()
                                   ->openFileName(this, QStringLiteral("Restore Snapshot"),
                                       QString::fromStdString(folder), QStringLiteral("*.bk?"))
                                   .toStdString();
    // An empty path means that no file was chosen, so the plan is left alone.
    if (chosen.empty())
        return;
    // Passed to restoreSnapshot and then shown to the user as the place of the copy, so the
    // message can only be built after the call succeeded.
    std::string copyPath;
    if (OV_SLOT({
            OV_CHECK(impl->m_database->restoreSnapshot(chosen, copyPath));
            return OVErrC_ok;
        })
        != OVErrC_ok)
        return;
    showInformation("Restore Complete",
        withTwoTexts("Snapshot %s restored.\nA copy of the file from before the restore has been "
                     "saved at\n%s\nin the snapshots directory.",
            chosen, copyPath),
        this);
}

void OVDBSettingsFormQt::update_pressed()
{
    if (!impl->m_database)
        return;
    const OVApplication& app = *OVApplication::instance();
    const std::string text = withTwoTexts(
        "Upgrading to the new file format will save storage space.\nHowever... Upgrading cannot "
        "be reversed, so you need to make sure all versions of %s\nthat you use have been "
        "upgraded to version %s, before you proceed.\nPress \"Ok\" if you want to proceed.",
        app.application(), app.release());
    // Any answer but Ok leaves the file in its present format, which matters because the upgrade
    // cannot be undone.
    if (askQuestion("Upgrade Database", text, msgBoxOk, msgBoxCancel, this) != msgBoxOk)
        return;
    OV_SLOT({
        OV_CHECK(impl->m_database->upgradeFormat());
        return OVErrC_ok;
    });
}

std::ostream& OVDBSettingsFormQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDBSettingsFormQt", os, indent);
    return d.base<OVSettingsFormQt>(*this);
}

// Unlike the form, this needs a non-null database, since it reads the versions straight from it.
// Each page gets settings as its parent and is given its database before it is added.
int OVDBManagerQt::showSettingsPages(OVSettingsQt* settings, OVDatabase* database, bool withCloud)
{
    auto* page = new OVDBSettingsFormQt(settings);
    page->setDatabase(database);
    // The upgrade is offered only while the first number is below the second: 4 against 5 keeps
    // the button, 5 against 5 hides it.
    if (database->getAppFileVersion() >= database->getCurrentFileVersion())
        page->upgradeButton()->hide();
    OV_CHECK(settings->addPage(page, ":/LibGui/images/32/DB.png"));
    // The store behind the cloud page exists only in touch mode.
    if (withCloud && isTouchMode()) {
        auto* cloud = new OVCloudSettingsFormQt(settings);
        OV_CHECK(cloud->setDatabase(database));
        OV_CHECK(settings->addPage(cloud, ":/LibGui/images/32/Cloud.png"));
    }
    return OVErrC_ok;
}

} // namespace Omvari
