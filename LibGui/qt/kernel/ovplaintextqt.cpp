// Plain-text labels and break chances in long words, for every text that may come from a plan.
#include "LibGui/qt/kernel/ovplaintextqt.h"

#include "LibCore/textstr/ovtextstr.h"

#include <QLabel>
#include <QString>
#include <QTextDocument>

namespace Omvari {

namespace {

// Characters of a word after which a break chance goes in: far less than a
// line of a question box, so that no word sets the box's width.
constexpr int longestUnbroken = 30;

// Gives the line breaker a chance without showing anything.
constexpr char16_t zeroWidthSpace = 0x200b;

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

void makeLabelsPlain(QWidget* widget)
{
    for (QLabel* label : widget->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString wrappableText(const QString& text)
{
    QString wrapped;
    wrapped.reserve(text.size());
    int run = 0;
    for (const QChar c : text) {
        // A pair of surrogates stays together: the break goes after the pair.
        if (run >= longestUnbroken && !c.isLowSurrogate()) {
            wrapped += QChar(zeroWidthSpace);
            run = 0;
        }
        wrapped += c;
        run = c.isSpace() ? 0 : run + 1;
    }
    return wrapped;
}

} // namespace Omvari
