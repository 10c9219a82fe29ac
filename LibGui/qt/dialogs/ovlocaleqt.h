// OVLocaleQt: the settings page of the date, time and number conventions.
#pragma once

#include "LibGui/qt/dialogs/ovsettingsqt.h"

#include <memory>

namespace Omvari {

class OVLocale;

// Nothing reaches the running locale before OK (applySettings), "Use
// Default" included: it only fills the page with the system's conventions,
// so Cancel throws them away.  The zone list offers only zones the locale
// accepts.
class OVLocaleQt : public OVSettingsFormQt
{
    Q_OBJECT

public:
    explicit OVLocaleQt(QWidget* parent = nullptr);
    ~OVLocaleQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int load() override;
    int applySettings() override;

public slots:
    void on_defaultButton_pressed();

private:
    // Shows locale's settings in the controls.
    void fill(const OVLocale& locale);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
