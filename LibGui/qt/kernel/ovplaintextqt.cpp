// Plain-text labels and a text that wraps anywhere, for every text that may come from a plan.
#include "LibGui/qt/kernel/ovplaintextqt.h"

#include "LibCore/textstr/ovtextstr.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Omvari {

namespace {

// The widest a text is laid out before it wraps, in average characters.
constexpr int readingWidth = 80;
// The narrowest, in average characters: a word wraps anywhere, so only
// reading sets a floor.
constexpr int narrowestWidth = 10;

// Put into the laid-out form only, never part of text(): both are format
// characters, which text() holds only by their codes.
// After each run of right-to-left letters or Arabic digits, so that the run
// reads on its own and the words around keep their places left to right.
constexpr char16_t leftToRightMark = 0x200e;
// Within a word longer than longWord, every wordPiece characters: a place
// to wrap, so that no line scans the rest of the word for one (Qt lays out
// a single long word in time that grows with its square).
constexpr char16_t wrapHere = 0x200b;
constexpr int longWord = 256;
constexpr int wordPiece = 8;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// Whether the code point at i reads right to left, or goes with the
// right-to-left run before it (a mark on its letter, the second half of a
// surrogate pair).
bool continuesRightToLeft(const QString& text, int i, bool inRun)
{
    if (text.at(i).isLowSurrogate())
        return inRun;
    const uint c = text.at(i).isHighSurrogate() && i + 1 < text.size()
        ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
        : text.at(i).unicode();
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
        return true;
    case QChar::DirNSM:
        return inRun;
    default:
        return false;
    }
}

// Whether a place to wrap may stand before position i of a word: not
// inside a pair of surrogates and not between a letter and its marks.
bool mayWrapBefore(const QString& text, int i)
{
    const QChar c = text.at(i);
    if (c.isLowSurrogate())
        return false;
    const uint code = c.isHighSurrogate() && i + 1 < text.size()
        ? QChar::surrogateToUcs4(c, text.at(i + 1))
        : c.unicode();
    const QChar::Category category = QChar::category(code);
    return category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
        && category != QChar::Mark_Enclosing;
}

// word (a run without blanks) laid out into out, with a place to wrap every
// few characters when it is long.
void appendWord(QString& out, const QString& text, int from, int to)
{
    if (to - from <= longWord) {
        out.append(text.midRef(from, to - from));
        return;
    }
    int piece = 0;
    for (int i = from; i < to; ++i) {
        if (piece >= wordPiece && mayWrapBefore(text, i)) {
            out.append(QChar(wrapHere));
            piece = 0;
        }
        out.append(text.at(i));
        ++piece;
    }
}

// text as the view lays it out: each right-to-left run followed by a
// left-to-right mark, and each long word given places to wrap.
QString laidOutForm(const QString& text)
{
    QString withMarks;
    withMarks.reserve(text.size());
    bool inRun = false;
    for (int i = 0; i < text.size(); ++i) {
        const bool rightToLeft = continuesRightToLeft(text, i, inRun);
        if (inRun && !rightToLeft)
            withMarks.append(QChar(leftToRightMark));
        inRun = rightToLeft;
        withMarks.append(text.at(i));
    }
    if (inRun)
        withMarks.append(QChar(leftToRightMark));
    QString out;
    out.reserve(withMarks.size());
    for (int i = 0; i < withMarks.size();) {
        int end = i;
        while (end < withMarks.size() && !isBlank(withMarks.at(end)))
            ++end;
        appendWord(out, withMarks, i, end);
        if (end < withMarks.size())
            out.append(withMarks.at(end++));
        i = end;
    }
    return out;
}

// text laid out again without what laidOutForm put in.
QString withoutLayoutMarks(QString text)
{
    text.remove(QChar(leftToRightMark));
    text.remove(QChar(wrapHere));
    return text;
}

// The width of the screen the widget is on (the primary one before it is
// placed) that a text may take.
int availableWidth(const QWidget* widget)
{
    const QScreen* screen = widget->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Room for the frame and the margins around the text.
    return screen ? screen->availableGeometry().width() * 9 / 10 : QWIDGETSIZE_MAX;
}

// Keeps a label's one line cut to the label's width: the label's own text is
// always the cut form of the whole one kept here.
class LabelElider : public QObject
{
public:
    explicit LabelElider(QLabel* label)
        : QObject(label)
        , m_label(label)
    {
        setObjectName(QStringLiteral("ovLabelElider"));
        label->installEventFilter(this);
    }

    const QString& text() const { return m_text; }

    void setText(const QString& text)
    {
        m_text = text;
        refit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label
            && (event->type() == QEvent::Resize || event->type() == QEvent::Show
                || event->type() == QEvent::FontChange))
            refit();
        return false;
    }

private:
    void refit()
    {
        // Until it is laid out on the screen the label has no width of its
        // own: it asks for what the screen can give.
        const int widest = availableWidth(m_label);
        const int width = m_label->isVisible()
            ? std::min(widest, m_label->contentsRect().width() - 2 * std::max(0, m_label->margin()))
            : widest;
        const QString shown
            = m_label->fontMetrics().elidedText(m_text, Qt::ElideRight, std::max(width, 0));
        if (shown != m_label->text())
            m_label->setText(shown);
        m_label->setToolTip(shown == m_text ? QString() : plainToolTip(m_text));
    }

    QLabel* m_label; // the label cut; owns this
    QString m_text; // the whole text, as it shows
};

} // namespace

void setPlainText(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

void setElidedText(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    const QString shown = visibleLine(text);
    const QFontMetrics metrics = label->fontMetrics();
    // A few characters at least, that the label never disappears; never the
    // whole text, which a title would push past the screen.
    label->setMinimumWidth(
        std::min(metrics.horizontalAdvance(shown), metrics.averageCharWidth() * narrowestWidth));
    auto* elider = label->findChild<LabelElider*>(QString(), Qt::FindDirectChildrenOnly);
    if (!elider)
        elider = new LabelElider(label);
    elider->setText(shown);
}

QString elidedSource(const QLabel* label)
{
    const auto* elider = label->findChild<LabelElider*>(QString(), Qt::FindDirectChildrenOnly);
    return elider ? elider->text() : QString();
}

void setElidedWindowTitle(QWidget* window, const QString& title)
{
    window->setWindowTitle(window->fontMetrics().elidedText(
        visibleLine(title), Qt::ElideRight, availableWidth(window)));
}

QString visibleLines(const QString& text)
{
    return toQString(visibleText(fromQString(text), false, true));
}

QString visibleLine(const QString& text)
{
    return toQString(visibleText(fromQString(text), false, false));
}

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

struct OVWrappedTextQt::Impl
{
    QString m_text; // as given, each character that would not show as itself by its code
    // The laid-out form again, measured at the widths asked for once the
    // view shows its own, so that asking does not move the text shown.
    QTextDocument m_measured;
    // The view has had its first size: from then on its own document is
    // what the reader sees, laid out at the view's width.  Before, nothing
    // of it shows, and measuring lays out that document itself: the last
    // width asked is mostly the one the view gets, and a text of a megabyte
    // takes about a third of a second to lay out.
    bool m_viewLaidOut = false;
    mutable QHash<int, QSize> m_sizes; // laidOutSize by width, until the text or the font changes
};

OVWrappedTextQt::OVWrappedTextQt(QWidget* parent)
    : QTextEdit(parent)
    , impl(std::make_unique<Impl>())
{
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Enter and Escape go on answering the question, not the text.
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    // Lines begin at the left whatever the language of the desktop or of
    // the line's first letter: a command reads in the order it runs.
    setLayoutDirection(Qt::LeftToRight);
    setLineWrapMode(QTextEdit::WidgetWidth);
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    document()->setDefaultTextOption(option);
    document()->setDocumentMargin(0);
    impl->m_measured.setDefaultTextOption(option);
    impl->m_measured.setDocumentMargin(0);
    impl->m_measured.setDefaultFont(font());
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
    impl->m_text = visibleLines(text);
    const QString laidOut = laidOutForm(impl->m_text);
    // A document without a page size takes its text without laying it out:
    // it is laid out once it is measured at a width, not first at whatever
    // width it was measured at last.
    impl->m_measured.setPageSize(QSizeF(0, 0));
    impl->m_measured.setPlainText(laidOut);
    impl->m_sizes.clear();
    if (!impl->m_viewLaidOut)
        document()->setPageSize(QSizeF(0, 0));
    setPlainText(laidOut);
    updateGeometry();
}

QString OVWrappedTextQt::text() const
{
    return impl->m_text;
}

QSize OVWrappedTextQt::sizeHint() const
{
    const int frame = 2 * frameWidth();
    const int reading = fontMetrics().averageCharWidth() * readingWidth;
    const int widest = laidOutSize(std::max(reading - frame, 1)).width() + frame;
    const int width = std::max(std::min(widest, reading), minimumSizeHint().width());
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
    impl->m_viewLaidOut = true;
    // A document laid out at the viewport's width already, when it was
    // measured there before the view had its size, is not laid out again:
    // the text edit then only sets its scroll bars, as for a new height.
    if (!document()->pageSize().isNull() && document()->textWidth() == viewport()->width()) {
        QResizeEvent newHeight(
            event->size(), QSize(event->size().width(), event->oldSize().height()));
        QTextEdit::resizeEvent(&newHeight);
    } else {
        QTextEdit::resizeEvent(event);
    }
    const int lines = static_cast<int>(std::ceil(document()->size().height()));
    const int spare = std::max(height() - 2 * frameWidth() - lines, 0);
    setViewportMargins(0, spare / 2, 0, spare - spare / 2);
}

void OVWrappedTextQt::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    impl->m_measured.setDefaultFont(font());
    impl->m_sizes.clear();
    updateGeometry();
}

QMimeData* OVWrappedTextQt::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    data->setText(withoutLayoutMarks(textCursor().selection().toPlainText()));
    return data;
}

QSize OVWrappedTextQt::laidOutSize(int width) const
{
    const auto known = impl->m_sizes.constFind(width);
    if (known != impl->m_sizes.constEnd())
        return *known;
    QTextDocument& laidOut = impl->m_viewLaidOut ? impl->m_measured : *document();
    // The view's scroll bars follow its document's size only from its first
    // size on: a size measured at another width before would show a scroll
    // bar that narrows the view and lays its text out again.
    const QSignalBlocker quiet(laidOut.documentLayout());
    laidOut.setTextWidth(width);
    // A line that wraps fills the width: its words need not, but the text
    // gets no narrower by it.
    bool wraps = false;
    for (QTextBlock block = laidOut.begin(); block.isValid() && !wraps; block = block.next())
        wraps = block.layout() && block.layout()->lineCount() > 1;
    const int widest = wraps ? width : static_cast<int>(std::ceil(laidOut.idealWidth()));
    const QSize size(widest, static_cast<int>(std::ceil(laidOut.size().height())));
    impl->m_sizes.insert(width, size);
    return size;
}

} // namespace Omvari
