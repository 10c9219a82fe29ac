// The prompter's questions as message boxes, and their answers as kinds.
#include "LibGui/qt/kernel/ovprompterqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"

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
// another button the default, not the default itself.
std::string specOfButton(int kind, bool anotherIsDefault)
{
    const bool isDefault = (kind & OVPrompter::Default) != 0;
    std::string spec = specOfKind(kind & ~OVPrompter::Default);
    if (spec.empty() || (!isDefault && !anotherIsDefault))
        return spec;
    spec = replaceText(spec, "#" + msgBoxDefault, "");
    return isDefault ? spec + "#" + msgBoxDefault : spec;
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

} // namespace Omvari
