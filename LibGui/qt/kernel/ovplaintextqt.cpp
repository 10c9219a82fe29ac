// Plain-text labels and a text that wraps anywhere, for every text that may come from a plan.
#include "LibGui/qt/kernel/ovplaintextqt.h"

#include "LibCore/textstr/ovtextstr.h"

#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QString>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace Omvari {

namespace {

// The widest a text is laid out before it wraps, in average characters.
constexpr int readingWidth = 80;
// The narrowest, in average characters: a word wraps anywhere, so only
// reading sets a floor.
constexpr int narrowestWidth = 10;

} // namespace

void setPlainText(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QString visibleLines(const QString& text)
{
    return toQString(visibleText(fromQString(text), false, true));
}

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

OVWrappedTextQt::OVWrappedTextQt(QWidget* parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Enter and Escape go on answering the question, not the text.
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0);
    // Drawn on what is behind it, as a label is.
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent }"));
    viewport()->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

OVWrappedTextQt::~OVWrappedTextQt() = default;

void OVWrappedTextQt::setText(const QString& text)
{
    setPlainText(text);
    updateGeometry();
}

QSize OVWrappedTextQt::sizeHint() const
{
    const int frame = 2 * frameWidth();
    const int widest = laidOutSize(-1).width() + frame;
    const int width = std::max(std::min(widest, fontMetrics().averageCharWidth() * readingWidth),
        minimumSizeHint().width());
    return QSize(width, heightForWidth(width));
}

QSize OVWrappedTextQt::minimumSizeHint() const
{
    const int frame = 2 * frameWidth();
    return QSize(fontMetrics().averageCharWidth() * narrowestWidth + frame,
        fontMetrics().lineSpacing() + frame);
}

bool OVWrappedTextQt::hasHeightForWidth() const
{
    return true;
}

int OVWrappedTextQt::heightForWidth(int width) const
{
    const int frame = 2 * frameWidth();
    return laidOutSize(std::max(width - frame, 1)).height() + frame;
}

void OVWrappedTextQt::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    const int lines = static_cast<int>(std::ceil(document()->size().height()));
    const int spare = std::max(height() - 2 * frameWidth() - lines, 0);
    setViewportMargins(0, spare / 2, 0, spare - spare / 2);
}

QSize OVWrappedTextQt::laidOutSize(int width) const
{
    // A copy of the document, so that asking does not move the text shown.
    QTextDocument laidOut;
    laidOut.setDefaultFont(font());
    laidOut.setDocumentMargin(0);
    laidOut.setDefaultTextOption(document()->defaultTextOption());
    laidOut.setPlainText(toPlainText());
    laidOut.setTextWidth(width);
    const int widest = static_cast<int>(std::ceil(laidOut.idealWidth()));
    return QSize(widest, static_cast<int>(std::ceil(laidOut.size().height())));
}

} // namespace Omvari
