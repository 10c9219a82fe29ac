// What the two message boxes share: filling their widgets and answering a press.
#include "LibGui/qt/kernel/ovmessagepartsqt.h"

#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovcommandlistqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"

#include <QDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace Omvari {

namespace {

// Room the window manager's frame around a box takes at most.
constexpr int frameAllowance = 48;

// The part of the screen a box may cover: the one of parent, else the primary one.
QSize roomOnScreen(const QWidget* parent)
{
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(640, 480);
    return screen->availableGeometry().size() - QSize(frameAllowance, frameAllowance);
}

// A label for a question's lead or closing, hidden until it has a text.
QLabel* newQuestionLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->hide();
    return label;
}

// label shows part of a question, as the message shows its text; an empty
// part shows nothing and takes no room.
void showQuestionPart(QLabel* label, const std::string& part)
{
    setPlainText(
        label, withInklessByCode(toQString(visibleText(part, false, true)), label->font()));
    label->setVisible(!part.empty());
}

// Characters a line of a question's lead or closing holds at most: a longer
// one wraps, rather than widening the box past what its message needs.
constexpr int readingCharacters = 80;

// The width label's text takes without wrapping, up to a width that reads
// well; none while it is hidden.
int lineWidth(const QLabel* label)
{
    if (label->isHidden())
        return 0;
    const QFontMetrics metrics = label->fontMetrics();
    return std::min(
        metrics.size(0, label->text()).width(), metrics.averageCharWidth() * readingCharacters);
}

// box's sizes anew from its message area's.  Before a box is first shown
// its widgets count as hidden, and a change of size reaches no layout by
// itself: each widget from the message's row up to the box lays out again.
void relayout(QDialog* box, QWidget* messageRow)
{
    for (QWidget* widget = messageRow; widget && widget != box; widget = widget->parentWidget()) {
        if (QLayout* layout = widget->layout()) {
            layout->invalidate();
            layout->activate();
        }
        widget->updateGeometry();
    }
    box->layout()->invalidate();
    box->layout()->activate();
}

} // namespace

QWidget* OVMessagePartsQt::newMessageArea(QWidget* parent)
{
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("messageColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    m_leadField = newQuestionLabel("leadField", column);
    m_messageArea = new QScrollArea(column);
    m_messageArea->setObjectName(QStringLiteral("messageArea"));
    m_messageArea->setFrameShape(QFrame::NoFrame);
    m_messageArea->setWidgetResizable(true);
    m_messageField = new OVWrappedTextQt(m_messageArea);
    m_messageField->setObjectName(QStringLiteral("messageField"));
    // A long message wraps and shows whole, instead of running past the
    // screen on one line or losing its lines past the third; one taller
    // than the screen scrolls, so that every line can be read before an
    // answer and the buttons stay on the screen.
    m_messageArea->setWidget(m_messageField);
    m_messageArea->viewport()->setAutoFillBackground(false);
    m_closingField = newQuestionLabel("closingField", column);
    layout->addWidget(m_leadField);
    layout->addWidget(m_messageArea, 1);
    layout->addWidget(m_closingField);
    return column;
}

void OVMessagePartsQt::fitToScreen(QDialog* box) const
{
    QWidget* messageRow = m_messageArea->parentWidget();
    QWidget* body = m_messageArea->widget();
    const QSize room = roomOnScreen(box->parentWidget());
    box->setMaximumSize(room);
    // What the box needs beside the message, measured with a message area
    // too large for anything else in the box to matter.
    m_messageArea->setMinimumSize(room);
    relayout(box, messageRow);
    const int scrollBar = m_messageArea->verticalScrollBar()->sizeHint().width();
    const int widest = 2 * room.width() - box->minimumSizeHint().width() - scrollBar;
    const int width
        = std::min(std::max({ body->sizeHint().width(), body->minimumSizeHint().width(),
                       lineWidth(m_leadField) - scrollBar, lineWidth(m_closingField) - scrollBar }),
            widest);
    // The lead and the closing wrap at the message's width: the lines they
    // take there count in what the box needs below the message.
    for (QLabel* part : { m_leadField, m_closingField })
        part->setMinimumHeight(part->isHidden() ? 0 : part->heightForWidth(width + scrollBar));
    relayout(box, messageRow);
    const int below = box->minimumSizeHint().height() - room.height();
    const int needed = body->heightForWidth(width);
    const int height = std::min(needed, room.height() - below);
    // A message that scrolls has its scroll bar from the start, so that it
    // is laid out at its one width only, not first at the width without.
    m_messageArea->setVerticalScrollBarPolicy(
        needed > height ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    m_messageArea->setMinimumSize(width + scrollBar, std::max(height, 0));
    relayout(box, messageRow);
    box->resize(box->minimumSizeHint().boundedTo(room));
}

void OVMessagePartsQt::setSpecs(const std::string& spec1, const std::string& spec2,
    const std::string& spec3, const std::string& spec4)
{
    m_spec[0] = spec1;
    m_spec[1] = spec2;
    m_spec[2] = spec3;
    m_spec[3] = spec4;
}

void OVMessagePartsQt::fill(QWidget* box, const std::string& title, const OVQuestionText& text,
    const std::string& details, const QIcon& icon)
{
    m_answer = m_spec[0];
    setElidedWindowTitle(box, toQString(title));
    // The message and the details carry file names, titles and values: they
    // show as written, a character that would hide or turn the text around
    // it by its code, and a long word wraps instead of widening the box.
    if (text.commands.empty())
        m_messageField->setText(toQString(visibleText(text.body, false, true)));
    else
        showCommands(text.commands);
    showQuestionPart(m_leadField, text.lead);
    showQuestionPart(m_closingField, text.closing);
    m_detailsField->setPlainText(
        withInklessByCode(toQString(visibleText(details, false, true)), m_detailsField->font()));
    m_detailsField->hide();
    for (int i = 0; i < 4; ++i)
        setupMessageButton(m_button[i], m_group[i], m_spec[i], m_answer);
    // The keyboard starts on the default button, so that Space answers as
    // Enter does: never with a Yes that the question kept Enter from.
    if (QPushButton* button = defaultButton())
        button->setFocus();
    m_iconLabel->setPixmap(
        icon.pixmap(m_iconLabel->width(), m_iconLabel->height(), QIcon::Normal, QIcon::Off));
}

void OVMessagePartsQt::showCommands(const std::vector<OVCommandRow>& commands)
{
    // The commands take the message field's place in the area that scrolls;
    // the field stays, hidden, beside the area.
    m_commandList = new OVCommandListQt(nullptr);
    m_commandList->setObjectName(QStringLiteral("commandList"));
    m_commandList->setCommands(commands);
    QWidget* column = m_messageArea->parentWidget();
    m_messageArea->takeWidget();
    m_messageField->setParent(column);
    m_messageField->hide();
    m_messageArea->setWidget(m_commandList);
}

QPushButton* OVMessagePartsQt::defaultButton() const
{
    for (QPushButton* button : m_button) {
        if (button->isDefault())
            return button;
    }
    return nullptr;
}

bool OVMessagePartsQt::pressTogglesDetails(int index)
{
    m_answer = m_spec[index];
    return m_button[index]->text() == QString::fromStdString(msgBoxDetails);
}

bool OVMessagePartsQt::closeOnPress(QDialog* box, int index)
{
    if (pressTogglesDetails(index))
        return false;
    box->done(1);
    return true;
}

} // namespace Omvari
