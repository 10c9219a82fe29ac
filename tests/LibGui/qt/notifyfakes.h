// A fake system tray for the notification tests: nothing reaches a real tray.
#pragma once

#include "LibGui/qt/notify/ovtrayiconqt.h"

#include <string>
#include <vector>

namespace OvTest {

// Records what the notification list does with its icon.
class FakeTrayIcon : public Omvari::OVTrayIconQt
{
public:
    void show() override { visible = true; }
    void hide() override { visible = false; }
    bool isVisible() const override { return visible; }
    void setIcon(const std::string& path) override { icon = path; }
    void setToolTip(const std::string& text) override { toolTip = text; }
    void showMessage(const std::string& title, const std::string& text,
        QSystemTrayIcon::MessageIcon kind, int milliseconds) override
    {
        messages.push_back(title + "|" + text + "|" + std::to_string(static_cast<int>(kind)) + "|"
            + std::to_string(milliseconds));
    }
    // The user clicks the message.
    void click() { emit messageClicked(); }

    bool visible = false;
    std::string icon;
    std::string toolTip;
    std::vector<std::string> messages; // title|text|icon kind|milliseconds
};

// Installed for its lifetime; remembers the icon it made last.
class FakeTray : public Omvari::OVTrayIconQt::Maker
{
public:
    FakeTray() { Omvari::OVTrayIconQt::install(this); }
    ~FakeTray() override { Omvari::OVTrayIconQt::install(nullptr); }

    std::unique_ptr<Omvari::OVTrayIconQt> makeIcon() override
    {
        auto made = std::make_unique<FakeTrayIcon>();
        icon = made.get();
        return made;
    }
    bool hasSystemTray() override { return present; }

    FakeTrayIcon* icon = nullptr; // owned by the list that asked for it
    bool present = true;
};

} // namespace OvTest
