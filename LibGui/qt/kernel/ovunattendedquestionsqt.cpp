// The question interface that asks nobody: each question's safe answer, and what it said on a
// stream.
#include "LibGui/qt/kernel/ovunattendedquestionsqt.h"

#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"

#include <algorithm>
#include <ostream>

namespace Omvari {

namespace {

// Answers questions without showing a window: an instance installs itself as the question
// interface when constructed and puts the former one back when destroyed. Each override settles
// its answer, reports it through tell and returns at once. Button questions take the answer of a
// box closed without a button, from closedAnswer or escapeAnswer; file and input questions come
// back as not given. Nested instances share the text told last, so a question repeated straight
// away across them is written once.
bool hasFlag(const std::string& spec, const std::string& flag)
{
    for (const std::string& piece : splitText(spec, '#')) {
        if (piece == flag)
            return true;
    }
    return false;
}

// The caption of a spec, as the box shows it, without its "&".
std::string captionOf(const std::string& spec)
{
    // Without a '#', find gives npos and the whole spec is the caption; "&Save#Default" gives
    // "Save".
    std::string caption = spec.substr(0, spec.find('#'));
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    return caption;
}

} // namespace

OVUnattendedQuestionsQt::OVUnattendedQuestionsQt(std::ostream& said)
    : m_said(said)
    , m_before(install(this))
{
    // An instance nested in another shares its last told text through the pointer, so either one
    // recognises what the other has just said; otherwise a new, empty text is started.
    const auto* outer = dynamic_cast<const OVUnattendedQuestionsQt*>(m_before);
    m_lastTold = outer ? outer->m_lastTold : std::make_shared<std::string>();
}

OVUnattendedQuestionsQt::~OVUnattendedQuestionsQt()
{
    // Nested instances must be destroyed in reverse order of construction, or this would install
    // an interface that is already gone.
    install(m_before);
}

std::string OVUnattendedQuestionsQt::closedAnswer(const std::string& spec1,
    const std::string& spec2, const std::string& spec3, const std::string& spec4)
{
    std::string answer;
    for (const std::string* spec : { &spec1, &spec2, &spec3, &spec4 }) {
        if (spec->empty())
            continue;
        // The first spec without the default flag is taken provisionally, and a spec with the
        // escape flag replaces whatever was taken before. Yes (default), No, Cancel gives No; with
        // the escape flag on Cancel it gives Cancel. A single default button without the escape
        // flag leaves the answer empty.
        if (hasFlag(*spec, msgBoxEscape) || (answer.empty() && !hasFlag(*spec, msgBoxDefault)))
            answer = *spec;
    }
    return answer;
}

void OVUnattendedQuestionsQt::tell(const std::string& title, const std::string& text,
    const std::string& answer, const std::string& details)
{
    // An error passed up through the layers that opened a plan is shown by each, with more of
    // where it passed in its details: said once is enough.
    std::string told = title + '\n' + text + '\n' + answer;
    // Only the question just before is compared, so the same question is written again once
    // another has come between.
    if (told == *m_lastTold)
        return;
    *m_lastTold = std::move(told);
    m_said << title << ":\n" << text << details << '\n';
    if (!answer.empty())
        m_said << "(No window shows this question: answered \"" << answer << "\".)\n";
    m_said.flush();
}

std::string OVUnattendedQuestionsQt::messageBox(const std::string& title,
    const OVQuestionText& text, const std::string& details, const std::string& spec1,
    const std::string& spec2, const std::string& spec3, const std::string& spec4, const QIcon&,
    QWidget*)
{
    const std::string answer = closedAnswer(spec1, spec2, spec3, spec4);
    // The caller gets the full spec with its flags; the caption alone is for the reader of the
    // stream.
    tell(title, text.joined(), captionOf(answer), details);
    return answer;
}

QString OVUnattendedQuestionsQt::openFileName(
    QWidget*, const QString& caption, const QString&, const QString&)
{
    tell(fromQString(caption), "A file to open was asked for.", "none");
    return QString();
}

QString OVUnattendedQuestionsQt::saveFileName(
    QWidget*, const QString& caption, const QString&, const QString&)
{
    tell(fromQString(caption), "A file to save was asked for.", "none");
    return QString();
}

QString OVUnattendedQuestionsQt::existingDirectory(QWidget*, const QString& caption, const QString&)
{
    tell(fromQString(caption), "A folder was asked for.", "none");
    return QString();
}

QString OVUnattendedQuestionsQt::inputText(
    QWidget*, const QString& title, const QString& label, const QString& text, bool* ok)
{
    tell(fromQString(title), fromQString(label), "none");
    if (ok)
        *ok = false;
    // The offered text goes back unchanged, so a caller that passes no ok cannot tell it from one
    // the user confirmed.
    return text;
}

QString OVUnattendedQuestionsQt::inputItem(QWidget*, const QString& title, const QString& label,
    const QStringList& items, int current, bool, bool* ok)
{
    tell(fromQString(title), fromQString(label), "none");
    if (ok)
        *ok = false;
    // value gives an empty string when current is outside the list, where indexing would not be
    // allowed.
    return items.value(current);
}

int OVUnattendedQuestionsQt::inputInt(
    QWidget*, const QString& title, const QString& label, int value, int, int, int, bool* ok)
{
    tell(fromQString(title), fromQString(label), "none");
    if (ok)
        *ok = false;
    return value;
}

int OVUnattendedQuestionsQt::choose(QWidget*, QMessageBox::Icon, const QString& title,
    const QString& text, const Buttons& buttons, int, int escapeIndex)
{
    const int count = static_cast<int>(buttons.size());
    // The default index is ignored. With three buttons, an escapeIndex of 0 answers 0 and one of
    // -1 answers 2; without buttons the answer is -1 and no caption is told.
    const int answer = escapeAnswer(escapeIndex, count);
    const std::string caption = answer >= 0
        ? captionOf(fromQString(buttons[static_cast<std::size_t>(answer)].first))
        : std::string();
    tell(fromQString(title), fromQString(text), caption);
    return answer;
}

bool OVUnattendedQuestionsQt::mayRunDialog(const QString& title)
{
    tell(fromQString(title), "A window of the program was not opened.", "Cancel");
    return false;
}

} // namespace Omvari
