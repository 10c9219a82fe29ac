// OVNotifySettingsQt: the settings page on which the user chooses how each kind of notification is
// announced.
#pragma once

#include "LibGui/qt/dialogs/ovsettingsqt.h"

#include <memory>

class QCheckBox;

namespace Omvari {

class OVNotifyList;
class OVTreeWidgetQt;

// One row per kind with a combo of the responses it can be given, and
// whether the tray icon is shown (only where there is a tray and an icon).
// The choices are stored in the list and its settings when applied.
class OVNotifySettingsQt : public OVSettingsFormQt
{
    Q_OBJECT

public:
    explicit OVNotifySettingsQt(QWidget* parent = nullptr);
    ~OVNotifySettingsQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;

    // The list to edit; not owned.  OVErrC_ok.
    int setNotifyList(OVNotifyList* list);
    int load() override;
    int applySettings() override;

    OVTreeWidgetQt* schemeList() const;
    QCheckBox* systemTrayCheck() const;

    // Makes these pages for the Preferences dialog's addNotifyPage.
    class Maker : public OVNotifyPageMakerQt
    {
    public:
        int makePage(QWidget* parent, OVNotifyList* list, OVSettingsFormQt*& page) override;
    };

private:
    void buildForm();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
