// The prompter's questions as message boxes, and their answers as kinds.
#include "LibGui/qt/kernel/ovprompterqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace Omvari {

namespace {

const std::string& specOfKind(int kind)
{
    static const std::string none;
    switch (kind) {
    case OVPrompter::Yes:
        return msgBoxYes;
    case OVPrompter::No:
        return msgBoxNo;
    case OVPrompter::Ok:
        return msgBoxOk;
    case OVPrompter::Cancel:
        return msgBoxCancel;
    default:
        return none;
    }
}

int kindOfAnswer(const std::string& answer)
{
    for (int kind : { OVPrompter::Yes, OVPrompter::No, OVPrompter::Ok, OVPrompter::Cancel }) {
        if (answer == specOfKind(kind))
            return kind;
    }
    return OVPrompter::NoChoice;
}

// The spec of the button of kind: with Default, the default button; with
// another button the default, neither the default nor pressed by a key of
// its own.  A question takes Enter from Yes because its Yes starts programs
// or trusts scripts: no other single key may say it either, only a press
// of the button itself.
std::string specOfButton(int kind, bool anotherIsDefault)
{
    const bool isDefault = (kind & OVPrompter::Default) != 0;
    const std::string& spec = specOfKind(kind & ~OVPrompter::Default);
    if (spec.empty() || (!isDefault && !anotherIsDefault))
        return spec;
    const std::vector<std::string> pieces = splitText(spec, '#');
    std::string kept = pieces.front();
    for (size_t i = 1; i < pieces.size(); ++i) {
        const std::string& flag = pieces[i];
        const bool shortcut = flag.compare(0, msgBoxShortcut.size(), msgBoxShortcut) == 0;
        if (flag != msgBoxDefault && (isDefault || !shortcut))
            kept += "#" + flag;
    }
    return isDefault ? kept + "#" + msgBoxDefault : kept;
}

} // namespace

OVPrompterQt::OVPrompterQt(QWidget* parent)
    : m_parent(parent)
{
}

OVPrompterQt::~OVPrompterQt() = default;

std::ostream& OVPrompterQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVPrompterQt", os, indent);
    d.base<OVPrompter>(*this);
    return os;
}

int OVPrompterQt::prompt(
    const std::string& title, const std::string& text, int first, int second, int third)
{
    return promptList(title, text, first, second, third);
}

int OVPrompterQt::promptList(
    const std::string& title, const OVQuestionText& text, int first, int second, int third)
{
    const int kinds[3] = { first, second, third };
    const bool someDefault = ((first | second | third) & Default) != 0;
    std::string specs[3];
    for (int i = 0; i < 3; ++i)
        specs[i] = specOfButton(kinds[i], someDefault);
    const std::string answer = askQuestion(title, text, specs[0], specs[1], specs[2], "", m_parent);
    for (int i = 0; i < 3; ++i) {
        if (!specs[i].empty() && answer == specs[i])
            return kinds[i] & ~Default;
    }
    return kindOfAnswer(answer);
}

void OVPrompterQt::inform(const std::string& title, const OVQuestionText& text)
{
    showInformation(title, text, m_parent);
}

bool OVPrompterQt::showsWindow() const
{
    if (m_parent)
        return m_parent->window()->isVisible();
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        const Qt::WindowType type = window->windowType();
        return window->isVisible() && (type == Qt::Window || type == Qt::Dialog);
    });
}

} // namespace Omvari
