// OVDesktopQt and OVScriptPrompterQt: the shell's side of the lower layers' desktop and script
// questions.
#pragma once

#include "LibCore/application/ovdesktop.h"
#include "LibGui/base/ovscriptprompter.h"

#include <memory>

namespace Omvari {

class OVPrompterQt;

// Opens addresses with the desktop's programs; asks the system tray whether
// it can show messages.
class OVDesktopQt : public OVDesktop
{
public:
    bool openUrl(const QUrl& url) override;
    bool canShowTrayMessages() override;
};

// The questions of scripts in Qt's input dialogs (through the question
// interface), titled with the script's name, modal and without a parent.
class OVScriptPrompterQt : public OVScriptPrompter
{
public:
    OVScriptPrompterQt();
    ~OVScriptPrompterQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int prompt(const std::string& title, const std::string& text, int first, int second,
        int third) override;
    int promptList(const std::string& title, const OVQuestionText& text, int first, int second,
        int third) override;
    // A cancelled dialog answers as the base does.
    std::string promptText(
        const std::string& title, const std::string& label, const std::string& text) override;
    std::string promptChoice(const std::string& title, const std::string& label,
        const std::vector<std::string>& items, int current, bool editable) override;
    void inform(const std::string& title, const OVQuestionText& text) override;
    bool showsWindow() const override;

private:
    std::unique_ptr<OVPrompterQt> m_boxes; // the yes/no questions' message boxes
};

} // namespace Omvari
