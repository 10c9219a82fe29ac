// OVDBSettingsQt: a dialog around one settings page with OK and Cancel.
#pragma once

#include "LibGui/qt/kernel/ovdialogqt.h"

class QAbstractButton;
class QDialogButtonBox;

namespace Omvari {

class OVSettingsFormQt;

// OK applies the page and closes with 1; a failed apply that is not fatal
// shows the error and keeps the dialog open.  Any other button closes with 0.
class OVDBSettingsQt : public OVDialogQt
{
    Q_OBJECT

public:
    // The page becomes the dialog's child.
    explicit OVDBSettingsQt(OVSettingsFormQt* page, QWidget* parent = nullptr);
    ~OVDBSettingsQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int load() override;

    QDialogButtonBox* buttonBox() const;

public slots:
    void on_buttonBox_clicked(QAbstractButton* button);

private:
    OVSettingsFormQt* m_page; // the page shown; owned by the dialog as its child
    QDialogButtonBox* m_buttonBox;
};

} // namespace Omvari
