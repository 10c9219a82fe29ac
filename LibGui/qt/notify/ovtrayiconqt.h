// OVTrayIconQt: the system tray icon behind an interface that tests replace.
#pragma once

#include <QObject>
#include <QSystemTrayIcon>

#include <memory>
#include <string>

namespace Omvari {

// One icon in the system tray with its pop-up message.  The real one wraps
// QSystemTrayIcon; a test installs a maker of fakes, so that no test shows
// an icon in a real tray.  Whether the tray can show messages is the
// desktop's question (OVDesktop).
class OVTrayIconQt : public QObject
{
    Q_OBJECT

public:
    OVTrayIconQt() = default;
    ~OVTrayIconQt() override;

    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    // path: an image file or resource.
    virtual void setIcon(const std::string& path) = 0;
    virtual void setToolTip(const std::string& text) = 0;
    virtual void showMessage(const std::string& title, const std::string& text,
        QSystemTrayIcon::MessageIcon icon, int milliseconds)
        = 0;

    // Makes the icons: the installed maker, else the real tray.
    class Maker
    {
    public:
        virtual ~Maker();
        // A new hidden icon.
        virtual std::unique_ptr<OVTrayIconQt> makeIcon() = 0;
        // Whether the platform has a system tray at all.
        virtual bool hasSystemTray() = 0;
    };
    // Not owned; null goes back to the real tray.
    static void install(Maker* maker);
    static std::unique_ptr<OVTrayIconQt> create();
    static bool hasSystemTray();

signals:
    // The user clicked the message last shown.
    void messageClicked();
};

} // namespace Omvari
