// OVCloudSettingsFormQt: the settings page that switches the plan's cloud store on or off.
#pragma once

#include "LibGui/qt/dialogs/ovsettingsqt.h"

#include <memory>

class QCheckBox;
class QPushButton;

namespace Omvari {

class OVDatabase;

// Offered only in touch mode; on the desktop its check boxes are disabled
// and applying it changes nothing.
class OVCloudSettingsFormQt : public OVSettingsFormQt
{
    Q_OBJECT

public:
    explicit OVCloudSettingsFormQt(QWidget* parent = nullptr);
    ~OVCloudSettingsFormQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // Not owned.  OVErrC_ok.
    int setDatabase(OVDatabase* database);
    int load() override;
    int applySettings() override;

    QCheckBox* icloudCheck() const;
    QCheckBox* icloudAutoCheck() const;
    QPushButton* infoButton() const;

public slots:
    void info_pressed();

private:
    void buildForm();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
