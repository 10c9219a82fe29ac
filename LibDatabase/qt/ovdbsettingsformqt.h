// OVDBSettingsFormQt: the settings page of the open plan file: autosave, snapshots, upgrade, file
// name.
#pragma once

#include "LibGui/qt/dialogs/ovsettingsqt.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Omvari {

class OVDatabase;
class OVTextBrowserQt;

// Loads from and applies to the database's own settings.  A snapshot count
// that is not a whole number leaves the count as it was: a slip of the
// keyboard must never switch the backups off.
class OVDBSettingsFormQt : public OVSettingsFormQt
{
    Q_OBJECT

public:
    explicit OVDBSettingsFormQt(QWidget* parent = nullptr);
    ~OVDBSettingsFormQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // The database the page edits; not owned.
    void setDatabase(OVDatabase* database);
    int load() override;
    int applySettings() override;

    QCheckBox* autosaveCheckbox() const;
    QLabel* autosaveLabel() const;
    QLineEdit* backupsField() const;
    QPushButton* takeSnapshotButton() const;
    QPushButton* restoreSnapshotButton() const;
    QPushButton* upgradeButton() const;
    OVTextBrowserQt* filenameField() const;

public slots:
    void on_takeSnapshotButton_pressed();
    void on_restoreSnapshotButton_pressed();
    void update_pressed();

private:
    void buildForm();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
