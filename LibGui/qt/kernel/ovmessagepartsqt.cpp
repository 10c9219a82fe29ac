// What the two message boxes share: filling their widgets and answering a press.
#include "LibGui/qt/kernel/ovmessagepartsqt.h"

#include "LibCore/textstr/ovtextstr.h"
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

QScrollArea* OVMessagePartsQt::newMessageArea(QWidget* parent)
{
    m_messageArea = new QScrollArea(parent);
    m_messageArea->setObjectName(QStringLiteral("messageArea"));
    m_messageArea->setFrameShape(QFrame::NoFrame);
    m_messageArea->setWidgetResizable(true);
    m_messageField = new QLabel(QStringLiteral("TextLabel"), m_messageArea);
    m_messageField->setObjectName(QStringLiteral("messageField"));
    // A long message wraps and shows whole, instead of running past the
    // screen on one line or losing its lines past the third; one taller
    // than the screen scrolls, so that every line can be read before an
    // answer and the buttons stay on the screen.
    m_messageField->setWordWrap(true);
    m_messageField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_messageArea->setWidget(m_messageField);
    m_messageArea->viewport()->setAutoFillBackground(false);
    m_messageField->setAutoFillBackground(false);
    return m_messageArea;
}

void OVMessagePartsQt::fitToScreen(QDialog* box) const
{
    QWidget* messageRow = m_messageArea->parentWidget();
    const QSize room = roomOnScreen(box->parentWidget());
    box->setMaximumSize(room);
    // What the box needs beside the message and below it, measured with a
    // message area too large for anything else in the box to matter.
    m_messageArea->setMinimumSize(room);
    relayout(box, messageRow);
    const QSize around = box->minimumSizeHint() - room;
    const int scrollBar = m_messageArea->verticalScrollBar()->sizeHint().width();
    const int widest = room.width() - around.width() - scrollBar;
    const int width = std::min(
        std::max(m_messageField->sizeHint().width(), m_messageField->minimumSizeHint().width()),
        widest);
    const int height
        = std::min(m_messageField->heightForWidth(width), room.height() - around.height());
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

void OVMessagePartsQt::fill(QWidget* box, const std::string& title, const std::string& text,
    const std::string& details, const QIcon& icon)
{
    m_answer = m_spec[0];
    box->setWindowTitle(toQString(title));
    // The message and the details carry file names, titles and values: they
    // show as written, a character that would hide or turn the text around
    // it by its code, and a long word wraps instead of widening the box.
    setPlainText(m_messageField, wrappableText(toQString(visibleText(text, false, true))));
    m_detailsField->setPlainText(toQString(visibleText(details, false, true)));
    m_detailsField->hide();
    for (int i = 0; i < 4; ++i)
        setupMessageButton(m_button[i], m_group[i], m_spec[i], m_answer);
    m_iconLabel->setPixmap(
        icon.pixmap(m_iconLabel->width(), m_iconLabel->height(), QIcon::Normal, QIcon::Off));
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
