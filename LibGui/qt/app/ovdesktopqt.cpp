// The desktop and the scripts' questions on Qt.
#include "LibGui/qt/app/ovdesktopqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovprompterqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"

#include <QDesktopServices>
#include <QSystemTrayIcon>
#include <QUrl>

namespace Omvari {

namespace {
// Puts the desktop's services and the questions of scripts on Qt. Questions answered by buttons,
// and plain notices, go to the message boxes held in m_boxes; requests for a text or a choice go
// to OVQuestionsQt, with strings converted on the way in and out. When such a dialog is cancelled,
// the base class supplies the answer.
QString qText(const std::string& text)
{
    return toQString(text);
}
} // namespace

bool OVDesktopQt::openUrl(const QUrl& url)
{
    // True means that the request was handed over; the program that takes the address may still
    // fail to open it.
    return QDesktopServices::openUrl(url);
}

bool OVDesktopQt::canShowTrayMessages()
{
    return QSystemTrayIcon::supportsMessages();
}

OVScriptPrompterQt::OVScriptPrompterQt()
    : m_boxes(std::make_unique<OVPrompterQt>(nullptr))
{
}

// Defined here, where OVPrompterQt is a complete type: the header only declares it, and unique_ptr
// could not delete it there.
OVScriptPrompterQt::~OVScriptPrompterQt() = default;

std::ostream& OVScriptPrompterQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVScriptPrompterQt", os, indent);
    return d.base<OVScriptPrompter>(*this);
}

int OVScriptPrompterQt::prompt(
    const std::string& title, const std::string& text, int first, int second, int third)
{
    return m_boxes->prompt(title, text, first, second, third);
}

int OVScriptPrompterQt::promptList(
    const std::string& title, const OVQuestionText& text, int first, int second, int third)
{
    return m_boxes->promptList(title, text, first, second, third);
}

void OVScriptPrompterQt::inform(const std::string& title, const OVQuestionText& text)
{
    m_boxes->inform(title, text);
}

bool OVScriptPrompterQt::showsWindow() const
{
    return m_boxes->showsWindow();
}

std::string OVScriptPrompterQt::promptText(
    const std::string& title, const std::string& label, const std::string& text)
{
    bool ok = false;
    const QString answer = OVQuestionsQt::instance()->inputText(
        nullptr, qText(title), qText(label), qText(text), &ok);
    // The flag decides, not the text: a user who clears "abc" and accepts gets an empty answer,
    // while a cancel gets the base's.
    if (!ok)
        return OVScriptPrompter::promptText(title, label, text);
    return fromQString(answer);
}

std::string OVScriptPrompterQt::promptChoice(const std::string& title, const std::string& label,
    const std::vector<std::string>& items, int current, bool editable)
{
    QStringList choices;
    // The order of the items is kept, since current is an index into them.
    for (const std::string& item : items)
        choices << qText(item);
    bool ok = false;
    const QString answer = OVQuestionsQt::instance()->inputItem(
        nullptr, qText(title), qText(label), choices, current, editable, &ok);
    if (!ok)
        return OVScriptPrompter::promptChoice(title, label, items, current, editable);
    // With editable set, this may be a text that is not among the items.
    return fromQString(answer);
}

} // namespace Omvari
