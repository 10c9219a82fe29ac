// The desktop message box, its button specs and the helpers that ask with it.
#include "LibGui/qt/kernel/ovmessageboxqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovmessagepartsqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/touch/ovtouchmode.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace Omvari {

// Builds the desktop message box from up to four button specs and offers the functions that ask
// with it. A spec is a label followed by flags, separated by '#'; setupMessageButton turns one
// into a button's text, default state, tooltip and shortcut, and presets the answer. The
// constructor stores the specs, builds the form, fills it and fits it to the screen, in that
// order; a press then closes the box or toggles the details. The answer is a whole spec, not its
// label, so callers compare it with the string they passed.
const std::string msgBoxOk = "Ok#Default";
const std::string msgBoxCancel = "Cancel#Escape";
const std::string msgBoxYes = "Yes#Default#Shortcut:y";
const std::string msgBoxNo = "No#Escape#Shortcut:n";
const std::string msgBoxDelete = "Delete#Shortcut:d";
const std::string msgBoxSave = "Save#Default#Shortcut:s";
const std::string msgBoxQuit = "Quit#Shortcut:q";
const std::string msgBoxDefault = "Default";
const std::string msgBoxEscape = "Escape";
// Ends in a colon because the rest of the flag is its value; "Default" and "Escape" must match a
// whole flag.
const std::string msgBoxShortcut = "Shortcut:";
const std::string msgBoxTooltip = "Tooltip:";
const std::string msgBoxDetails = "Details";

namespace {

bool startsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal, since compare stops at the end of the text.
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// Meant to be called for one button after another with the same answer string. An Escape spec
// takes the answer; without one, the first spec that lacks Default gets it. With msgBoxYes and
// then msgBoxNo, Yes leaves an empty string empty and No stores "No#Escape#Shortcut:n".
int setupMessageButton(
    QPushButton* button, QWidget* group, const std::string& spec, std::string& answer)
{
    const std::vector<std::string> pieces = splitText(spec, '#');
    // Hiding the whole group takes its two spacers out of the row as well, so the remaining
    // buttons share the width without a gap.
    if (pieces.empty() || pieces[0].empty()) {
        (group ? group : button)->hide();
        return OVErrC_ok;
    }
    // Must come before the flags: setText replaces the button's shortcut with the mnemonic in the
    // text, or clears it when there is none.
    button->setText(toQString(pieces[0]));
    bool isDefault = false;
    for (size_t i = 1; i < pieces.size(); ++i) {
        const std::string& flag = pieces[i];
        if (flag == msgBoxDefault) {
            button->setDefault(true);
            isDefault = true;
        } else if (flag == msgBoxEscape) {
            answer = spec;
            // A button holds one shortcut, so a later flag replaces this one: in msgBoxNo,
            // "Shortcut:n" follows and the button ends up with n, while the answer set here stays.
            button->setShortcut(QKeySequence(Qt::Key_Escape));
        } else if (startsWith(flag, msgBoxTooltip)) {
            button->setToolTip(toQString(flag.substr(msgBoxTooltip.size())));
        } else if (startsWith(flag, msgBoxShortcut)) {
            button->setShortcut(QKeySequence::fromString(
                toQString(flag.substr(msgBoxShortcut.size())), QKeySequence::NativeText));
        }
    }
    if (!isDefault && answer.empty())
        answer = spec;
    return OVErrC_ok;
}

// The groups around the buttons are "button1group" to "button4group".
struct OVMessageBoxQt::Impl : OVMessagePartsQt
{
    // The icon beside the message.
    QFrame* newMessageFrame(QWidget* parent);
    // Hidden until the details are asked for.
    QTextBrowser* newDetailsField(QWidget* parent);
    // The four buttons, each centred in its group.
    QFrame* newButtonFrame(QWidget* parent);
};

QFrame* OVMessageBoxQt::Impl::newMessageFrame(QWidget* parent)
{
    auto* messageFrame = new QFrame(parent);
    messageFrame->setObjectName(QStringLiteral("messageFrame"));
    messageFrame->setFrameShape(QFrame::NoFrame);
    messageFrame->setFrameShadow(QFrame::Plain);
    auto* messageLayout = new QHBoxLayout(messageFrame);
    messageLayout->setObjectName(QStringLiteral("horizontalLayout_6"));
    messageLayout->setSpacing(10);
    messageLayout->setContentsMargins(5, 5, 5, 0);
    m_iconLabel = new QLabel(QStringLiteral("Icon"), messageFrame);
    m_iconLabel->setObjectName(QStringLiteral("iconLabel"));
    // Equal minimum and maximum sizes fix the label at 60 by 60, so extra width goes to the
    // message area.
    m_iconLabel->setMinimumSize(60, 60);
    m_iconLabel->setMaximumSize(60, 60);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_iconLabel->resize(60, 60);
    messageLayout->addWidget(m_iconLabel);
    messageLayout->addWidget(newMessageArea(messageFrame));
    return messageFrame;
}

QTextBrowser* OVMessageBoxQt::Impl::newDetailsField(QWidget* parent)
{
    m_detailsField = new QTextBrowser(parent);
    m_detailsField->setObjectName(QStringLiteral("detailsField"));
    m_detailsField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Kept at one pixel until buttonPressed raises the limits on showing it.
    m_detailsField->setMaximumHeight(1);
    m_detailsField->setFocusPolicy(Qt::ClickFocus);
    m_detailsField->setFrameShape(QFrame::Box);
    m_detailsField->setLineWidth(2);
    m_detailsField->setVisible(false);
    return m_detailsField;
}

QFrame* OVMessageBoxQt::Impl::newButtonFrame(QWidget* parent)
{
    auto* buttonFrame = new QFrame(parent);
    buttonFrame->setObjectName(QStringLiteral("buttonFrame"));
    buttonFrame->setFrameShape(QFrame::NoFrame);
    buttonFrame->setFrameShadow(QFrame::Plain);
    auto* buttonLayout = new QHBoxLayout(buttonFrame);
    buttonLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttonLayout->setSpacing(0);
    buttonLayout->setContentsMargins(0, 5, 0, 10);
    static const char* const layoutNames[4]
        = { "horizontalLayout", "horizontalLayout_3", "horizontalLayout_4", "horizontalLayout_5" };
    static const char* const designerTexts[4] = { "Button1", "Button2", "Button3", "Button 4" };
    // Left to right: button4 to button1.
    for (int i = 3; i >= 0; --i) {
        const QString number = QString::number(i + 1);
        auto* group = new QWidget(buttonFrame);
        group->setObjectName(QStringLiteral("button") + number + QStringLiteral("group"));
        auto* groupLayout = new QHBoxLayout(group);
        groupLayout->setObjectName(QString::fromLatin1(layoutNames[i]));
        groupLayout->setSpacing(0);
        groupLayout->setContentsMargins(0, 0, 0, 0);
        // Both spacers of a group get the same width, which centres the button: 31 each for
        // button1 and button4, 30 for the two between.
        const int spacerWidth = (i == 0 || i == 3) ? 31 : 30;
        groupLayout->addItem(
            new QSpacerItem(spacerWidth, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto* button = new QPushButton(QString::fromLatin1(designerTexts[i]), group);
        button->setObjectName(QStringLiteral("button") + number);
        button->setStyleSheet(QStringLiteral("QPushButton\n{\ncolor: darkgreen\n}"));
        // With auto-default on, a dialog without a default button would pick one itself. With it
        // off, Enter presses a button only when its spec holds Default.
        button->setAutoDefault(false);
        button->setFlat(false);
        button->setDefault(false);
        groupLayout->addWidget(button);
        groupLayout->addItem(
            new QSpacerItem(spacerWidth, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        buttonLayout->addWidget(group);
        m_button[i] = button;
        m_group[i] = group;
    }
    return buttonFrame;
}

OVMessageBoxQt::OVMessageBoxQt(const std::string& title, const OVQuestionText& text,
    const std::string& details, const std::string& spec1, const std::string& spec2,
    const std::string& spec3, const std::string& spec4, const QIcon& icon, QWidget* parent)
    : QDialog(parent)
    , impl(std::make_unique<Impl>())
{
    impl->setSpecs(spec1, spec2, spec3, spec4);
    setupForm();
    // After setupForm, whose title and button texts are placeholders that would otherwise
    // overwrite the real ones.
    impl->fill(this, title, text, details, icon);
    impl->fitToScreen(this);
}

OVMessageBoxQt::~OVMessageBoxQt() = default;

void OVMessageBoxQt::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OVMessageBoxQt"));
    resize(473, 107);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMaximumSize(16777215, 1000000);
    setStyleSheet(QStringLiteral("QDialog\n{\nbackground: white\n}"));
    setWindowTitle(QStringLiteral("Dialog"));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->addWidget(impl->newMessageFrame(this));
    // Takes the spare height while the details are hidden; once they show, their stretch of 1
    // draws it to them.
    verticalLayout->addItem(
        new QSpacerItem(415, 0, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding));
    verticalLayout->addWidget(impl->newDetailsField(this), 1);
    verticalLayout->addWidget(impl->newButtonFrame(this));
    impl->connectButtons(this);
}

std::ostream& OVMessageBoxQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVMessageBoxQt", os, indent);
    return os;
}

// Refers into the box, so a caller that outlives the box needs a copy.
const std::string& OVMessageBoxQt::answer() const
{
    return impl->m_answer;
}

void OVMessageBoxQt::buttonPressed(int index)
{
    if (impl->closeOnPress(this, index))
        return;
    QTextBrowser* details = impl->m_detailsField;
    if (details->isVisible()) {
        details->hide();
        return;
    }
    details->show();
    // Lifts the one-pixel limit from newDetailsField; the field now stays between 200 and 300
    // high, also when it is hidden and shown again.
    details->setMinimumHeight(200);
    details->setMaximumHeight(300);
}

OV_MESSAGE_BUTTON_SLOTS(OVMessageBoxQt)

std::string showMessageBox(const std::string& title, const OVQuestionText& text,
    const std::string& details, const std::string& spec1, const std::string& spec2,
    const std::string& spec3, const std::string& spec4, const QIcon& icon, QWidget* parent)
{
    // The helpers below all end in this call, so the instance decides how a question is put.
    return OVQuestionsQt::instance()->messageBox(
        title, text, details, spec1, spec2, spec3, spec4, icon, parent);
}

void showInformation(const std::string& title, const OVQuestionText& text, QWidget* parent)
{
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
    // One button and three empty specs, which hide the other buttons; the answer is dropped, as
    // there is nothing to choose.
    showMessageBox(title, text, "", msgBoxOk, "", "", "", icon, parent);
}

std::string askQuestion(const std::string& title, const std::string& text, const std::string& spec1,
    const std::string& spec2, QWidget* parent)
{
    // Each shorter form adds one empty spec and calls the next, from two specs to three to four;
    // the text becomes an OVQuestionText at the last step.
    return askQuestion(title, text, spec1, spec2, "", parent);
}

std::string askQuestion(const std::string& title, const std::string& text, const std::string& spec1,
    const std::string& spec2, const std::string& spec3, QWidget* parent)
{
    return askQuestion(title, text, spec1, spec2, spec3, "", parent);
}

std::string askQuestion(const std::string& title, const OVQuestionText& text,
    const std::string& spec1, const std::string& spec2, const std::string& spec3,
    const std::string& spec4, QWidget* parent)
{
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    return showMessageBox(title, text, "", spec1, spec2, spec3, spec4, icon, parent);
}

} // namespace Omvari
