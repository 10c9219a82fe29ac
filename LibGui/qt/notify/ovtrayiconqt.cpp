// The system tray icon, real or installed.
#include "LibGui/qt/notify/ovtrayiconqt.h"
#include "LibCore/textstr/ovtextstr.h"

#include <QIcon>

namespace Omvari {

namespace {

class RealTrayIcon : public OVTrayIconQt
{
public:
    RealTrayIcon()
    {
        // Signal to signal: listeners connect to the interface and need not know whether a real
        // icon or an installed one is behind it.
        connect(&m_icon, &QSystemTrayIcon::messageClicked, this, &OVTrayIconQt::messageClicked);
    }
    void show() override { m_icon.show(); }
    void hide() override { m_icon.hide(); }
    bool isVisible() const override { return m_icon.isVisible(); }
    void setIcon(const std::string& path) override { m_icon.setIcon(QIcon(toQString(path))); }
    void setToolTip(const std::string& text) override { m_icon.setToolTip(toQString(text)); }
    void showMessage(const std::string& title, const std::string& text,
        QSystemTrayIcon::MessageIcon icon, int milliseconds) override
    {
        m_icon.showMessage(toQString(title), toQString(text), icon, milliseconds);
    }

private:
    QSystemTrayIcon m_icon; // no parent
};

// Shared by create() and hasSystemTray(), so both answer for the same tray; null means the real
// one.
OVTrayIconQt::Maker* installed = nullptr; // not owned

} // namespace

OVTrayIconQt::~OVTrayIconQt() = default;
OVTrayIconQt::Maker::~Maker() = default;

void OVTrayIconQt::install(Maker* maker)
{
    // Affects later calls only: icons already made stay as they are. The maker must stay alive
    // until another one or null is installed.
    installed = maker;
}

std::unique_ptr<OVTrayIconQt> OVTrayIconQt::create()
{
    // The caller owns the icon either way.
    if (installed)
        return installed->makeIcon();
    return std::make_unique<RealTrayIcon>();
}

bool OVTrayIconQt::hasSystemTray()
{
    return installed ? installed->hasSystemTray() : QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace Omvari
