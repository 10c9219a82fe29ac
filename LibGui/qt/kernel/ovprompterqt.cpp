// The prompter's questions as message boxes, and their answers as kinds.
#include "LibGui/qt/kernel/ovprompterqt.h"

#include "LibCore/debug/ovdump.h"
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
    return kindOfAnswer(askQuestion(
        title, text, specOfKind(first), specOfKind(second), specOfKind(third), "", m_parent));
}

} // namespace Omvari
