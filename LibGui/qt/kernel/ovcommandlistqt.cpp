// The commands of a question drawn as rows of cells and word boxes, each text clipped to its cell.
#include "LibGui/qt/kernel/ovcommandlistqt.h"

#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include <algorithm>

namespace Omvari {

namespace {

constexpr int margin = 2; // around all the rows
constexpr int padding = 3; // inside a cell, around its text
constexpr int gap = 4; // between cells and between the lines of a row
constexpr int rowGap = 6; // between rows, besides gap
// How much of a shown text a cell lays out at most, in UTF-16 units: more
// than the widest screen shows on one line.  What follows is counted, never
// measured.
constexpr int headUnits = 1024;

// Characters of text, counted as textHead counts them (a byte that is not
// UTF-8 is one).
qint64 characterCount(const std::string& text)
{
    std::size_t characters = 0;
    textHead(text, 0, characters);
    return static_cast<qint64>(characters);
}

// The UTF-16 units of an escape ("\n", "\x1b", "\u202e", "\U000e0041") that
// starts at i of text.
int escapeLength(const QString& text, int i)
{
    const QChar kind = i + 1 < text.size() ? text.at(i + 1) : QChar();
    if (kind == QLatin1Char('x'))
        return 4;
    if (kind == QLatin1Char('u'))
        return 6;
    if (kind == QLatin1Char('U'))
        return 10;
    return 2;
}

// How many of text's first units make whole characters and whole escapes,
// at most units: a head never ends inside a code, which would read as
// another character.
int wholeUnitsWithin(const QString& text, int units)
{
    int i = 0;
    while (i < text.size()) {
        const int length = text.at(i) == QLatin1Char('\\') ? escapeLength(text, i)
                                                           : (text.at(i).isHighSurrogate() ? 2 : 1);
        if (i + length > units)
            break;
        i += length;
    }
    return i;
}

// A text of the plan as a cell shows it: its head only, for a long one.
struct Piece
{
    QString head; // the shown text's head, each character that draws nothing by its code
    bool cut = false; // whether the shown text goes on past head
    qint64 length = 0; // characters of the text of the plan
    int width = 0; // what head takes on a line
};

// shown, the bytes of a shown form of source, as a cell shows them in font.
Piece pieceOf(const std::string& shown, const std::string& source, const QFont& font)
{
    Piece piece;
    piece.length = characterCount(source);
    std::size_t bytes = std::min<std::size_t>(shown.size(), 4 * headUnits);
    while (bytes < shown.size() && bytes > 0
        && (static_cast<unsigned char>(shown[bytes]) & 0xc0) == 0x80)
        --bytes;
    QString head = toQString(shown.substr(0, bytes));
    const int units = wholeUnitsWithin(head, headUnits);
    piece.cut = bytes < shown.size() || units < head.size();
    head.truncate(units);
    piece.head = withInklessByCode(head, font);
    piece.width = QFontMetrics(font).horizontalAdvance(piece.head);
    return piece;
}

// What one command shows, measured in the view's font.
struct Shown
{
    QString number;
    QString entry;
    int entryWidth = 0;
    std::vector<Piece> words;
    bool showsWritten = false; // the line as written stands in a cell of its own
    Piece written;
};

// The longest head of piece that, with whole characters and codes, takes no
// more than room in metrics.
QString headWithin(const QString& head, int room, const QFontMetrics& metrics)
{
    int low = 0;
    int high = head.size();
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(head.left(wholeUnitsWithin(head, middle))) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    return head.left(wholeUnitsWithin(head, low));
}

// The note beside a shortened head: its length, grouped as the desktop
// writes numbers (in English where the desktop names no language).
QString lengthNote(qint64 length)
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return QString(QChar(0x2026)) + QStringLiteral(", ") + locale.toString(length)
        + (length == 1 ? QStringLiteral(" character") : QStringLiteral(" characters"));
}

QFont italicOf(const QFont& font)
{
    QFont italic = font;
    italic.setItalic(true);
    return italic;
}

} // namespace

struct OVCommandListQt::Impl
{
    std::vector<OVCommandRow> m_commands; // as given
    std::vector<Shown> m_shown; // what each command shows, in the view's font
    int m_numberWidth = 0; // of the widest number cell
    mutable int m_laidOutWidth = -1; // the width m_laidOut is for
    mutable std::vector<Row> m_laidOut;
    mutable QHash<int, int>
        m_heights; // heightForWidth by width, until the text or the font changes

    // A cell of text in font at x, y on a line of height, no wider than room
    // (shortened, with its length beside, when it is wider, or when its
    // piece goes on past its head).
    static Cell cellOf(const Piece& piece, int x, int y, int room, int height, const QFont& font);
    // Lays the rows out at width.
    std::vector<Row> layOut(int width, const QFont& font) const;
};

OVCommandListQt::Cell OVCommandListQt::Impl::cellOf(
    const Piece& piece, int x, int y, int room, int height, const QFont& font)
{
    const QFontMetrics metrics(font);
    Cell cell;
    const int natural = piece.width + 2 * padding;
    cell.shortened = piece.cut || natural > room;
    if (!cell.shortened) {
        cell.text = piece.head;
        cell.rect = QRect(x, y, natural, height);
        return cell;
    }
    cell.note = lengthNote(piece.length);
    const int note = QFontMetrics(italicOf(font)).horizontalAdvance(cell.note) + 2 * padding;
    const int width = std::min(natural + note, std::max(room, note + 2 * padding));
    cell.text = headWithin(piece.head, width - note - 2 * padding, metrics);
    cell.rect = QRect(x, y, width, height);
    return cell;
}

std::vector<OVCommandListQt::Row> OVCommandListQt::Impl::layOut(int width, const QFont& font) const
{
    const QFontMetrics metrics(font);
    const int line = metrics.height() + 2 * padding;
    const int left = margin;
    const int right = std::max(width - margin, left + m_numberWidth + 2 * gap + 4 * padding);
    const int indent = left + m_numberWidth + gap;
    const QString runsNow = tr("runs now");
    const QString writtenAs = tr("written as");
    const int runsNowWidth = QFontMetrics(italicOf(font)).horizontalAdvance(runsNow) + 2 * padding;
    std::vector<Row> rows;
    rows.reserve(m_shown.size());
    int y = margin;
    for (const Shown& shown : m_shown) {
        Row row;
        const int top = y;
        row.number.rect = QRect(left, y, m_numberWidth, line);
        row.number.text = shown.number;
        const int entryRoom = right - indent - (runsNowWidth + gap);
        row.entry.rect
            = QRect(indent, y, std::min(shown.entryWidth + 2 * padding, entryRoom), line);
        row.entry.shortened = shown.entryWidth + 2 * padding > entryRoom;
        row.entry.text = row.entry.shortened
            ? metrics.elidedText(shown.entry, Qt::ElideRight, entryRoom - 2 * padding)
            : shown.entry;
        if (m_commands[rows.size()].runsNow) {
            row.runsNow.rect = QRect(row.entry.rect.right() + 1 + gap, y, runsNowWidth, line);
            row.runsNow.text = runsNow;
        }
        y += line + gap;
        int x = indent;
        for (const Piece& word : shown.words) {
            Cell box = cellOf(word, x, y, right - indent, line, font);
            if (x > indent && x + box.rect.width() > right) {
                x = indent;
                y += line + gap;
                box = cellOf(word, x, y, right - indent, line, font);
            }
            x += box.rect.width() + gap;
            row.words.push_back(box);
        }
        if (!shown.words.empty())
            y += line + gap;
        if (shown.showsWritten) {
            const int label
                = QFontMetrics(italicOf(font)).horizontalAdvance(writtenAs) + 2 * padding;
            row.writtenLabel.rect = QRect(indent, y, label, line);
            row.writtenLabel.text = writtenAs;
            const int at = indent + label + gap;
            row.written
                = cellOf(shown.written, at, y, std::max(right - at, 1), line, italicOf(font));
            y += line + gap;
        }
        row.rect = QRect(left, top, right - left, y - top);
        y += rowGap;
        rows.push_back(std::move(row));
    }
    return rows;
}

OVCommandListQt::OVCommandListQt(QWidget* parent)
    : QWidget(parent)
    , impl(std::make_unique<Impl>())
{
    // Rows read left to right, the words of a command in the order they
    // run, whatever the language of the desktop.
    setLayoutDirection(Qt::LeftToRight);
    // Enter and Escape go on answering the question; a click lets Copy in.
    setFocusPolicy(Qt::ClickFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

OVCommandListQt::~OVCommandListQt() = default;

void OVCommandListQt::setCommands(const std::vector<OVCommandRow>& commands)
{
    impl->m_commands = commands;
    const QFont shownFont = font();
    const QFont italic = italicOf(shownFont);
    const QFontMetrics metrics(shownFont);
    impl->m_shown.clear();
    impl->m_numberWidth = 0;
    for (const OVCommandRow& command : commands) {
        Shown shown;
        shown.number = QString::number(command.number);
        shown.entry = withInklessByCode(toQString(command.entry), shownFont);
        shown.entryWidth = metrics.horizontalAdvance(shown.entry);
        for (const std::string& word : command.words)
            shown.words.push_back(pieceOf(shownCommandWord(word), word, shownFont));
        shown.showsWritten = command.writtenDiffers || command.words.empty();
        if (shown.showsWritten)
            shown.written = pieceOf(visibleCommandLine(command.written), command.written, italic);
        impl->m_numberWidth
            = std::max(impl->m_numberWidth, metrics.horizontalAdvance(shown.number) + 2 * padding);
        impl->m_shown.push_back(std::move(shown));
    }
    impl->m_laidOutWidth = -1;
    impl->m_heights.clear();
    updateGeometry();
    update();
}

std::vector<OVCommandListQt::Row> OVCommandListQt::rowsAt(int width) const
{
    if (width != impl->m_laidOutWidth) {
        impl->m_laidOut = impl->layOut(width, font());
        impl->m_laidOutWidth = width;
    }
    return impl->m_laidOut;
}

std::vector<OVCommandListQt::Row> OVCommandListQt::rows() const
{
    return rowsAt(width());
}

QString OVCommandListQt::wholeWord(std::size_t row, std::size_t word) const
{
    if (row >= impl->m_commands.size() || word >= impl->m_commands[row].words.size())
        return QString();
    return withInklessByCode(
        toQString(shownCommandWord(impl->m_commands[row].words[word])), font());
}

QByteArray OVCommandListQt::copiedBytes() const
{
    QByteArray bytes;
    for (const OVCommandRow& command : impl->m_commands) {
        if (!bytes.isEmpty())
            bytes += '\n';
        bytes += QByteArray::fromStdString(command.written);
    }
    return bytes;
}

QSize OVCommandListQt::sizeHint() const
{
    // Each row unbroken: its cells side by side, its words on one line.
    const QFontMetrics metrics(font());
    const int indent = margin + impl->m_numberWidth + gap;
    const int runsNow
        = QFontMetrics(italicOf(font())).horizontalAdvance(tr("runs now")) + 3 * padding + gap;
    int widest = 0;
    for (const Shown& shown : impl->m_shown) {
        int words = 0;
        for (const Piece& word : shown.words)
            words += word.width + 2 * padding + gap;
        const int written = shown.showsWritten ? shown.written.width + 12 * padding : 0;
        widest = std::max({ widest, shown.entryWidth + runsNow, words, written });
    }
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() : widest + indent + margin;
    const int width = std::min(widest + indent + margin, room);
    return QSize(std::max(width, minimumSizeHint().width()), heightForWidth(width));
}

QSize OVCommandListQt::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.averageCharWidth() * 20, metrics.height() + 2 * (padding + margin));
}

bool OVCommandListQt::hasHeightForWidth() const
{
    return true;
}

int OVCommandListQt::heightForWidth(int width) const
{
    const auto known = impl->m_heights.constFind(width);
    if (known != impl->m_heights.constEnd())
        return *known;
    const std::vector<Row> laidOut = rowsAt(width);
    const int height = laidOut.empty() ? 2 * margin : laidOut.back().rect.bottom() + 1 + margin;
    impl->m_heights.insert(width, height);
    return height;
}

bool OVCommandListQt::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const std::vector<Row> laidOut = rows();
    for (std::size_t r = 0; r < laidOut.size(); ++r) {
        const Row& row = laidOut[r];
        if (!row.rect.contains(help->pos()))
            continue;
        for (std::size_t w = 0; w < row.words.size(); ++w) {
            if (row.words[w].rect.contains(help->pos())) {
                QToolTip::showText(
                    help->globalPos(), plainToolTip(wholeWord(r, w)), this, row.words[w].rect);
                return true;
            }
        }
        if (row.written.rect.contains(help->pos())) {
            QToolTip::showText(help->globalPos(),
                plainToolTip(withInklessByCode(
                    toQString(visibleCommandLine(impl->m_commands[r].written)), font())),
                this, row.written.rect);
            return true;
        }
        if (row.entry.shortened && row.entry.rect.contains(help->pos())) {
            QToolTip::showText(
                help->globalPos(), plainToolTip(impl->m_shown[r].entry), this, row.entry.rect);
            return true;
        }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

namespace {

// The colours a view's cells are drawn in.
struct Shades
{
    QColor word[2]; // word boxes, alternating
    QColor cell; // number, entry
    QColor runsNow;
    QColor note; // beside a shortened head
    QColor written; // the line as written
    QColor border;
    QColor text;
};

Shades shadesOf(const QPalette& palette)
{
    Shades shades;
    shades.word[0] = palette.color(QPalette::Base);
    shades.word[1] = palette.color(QPalette::AlternateBase);
    if (shades.word[1] == shades.word[0])
        shades.word[1] = shades.word[0].darker(112);
    shades.cell = palette.color(QPalette::Button);
    shades.runsNow = palette.color(QPalette::Highlight).lighter(170);
    shades.note = palette.color(QPalette::Midlight);
    shades.written = palette.color(QPalette::ToolTipBase);
    shades.border = palette.color(QPalette::Mid);
    shades.text = palette.color(QPalette::Text);
    return shades;
}

// One cell: its background, its border, and its text clipped inside the
// border, so that no glyph reaches past the cell.
void paintCell(QPainter& painter, const QRect& rect, const QString& text, const QColor& fill,
    const Shades& shades, const QFont& font)
{
    if (rect.isEmpty())
        return;
    painter.setPen(shades.border);
    painter.setBrush(fill);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.save();
    const QRect inside = rect.adjusted(1, 1, -1, -1);
    painter.setClipRect(inside);
    painter.setFont(font);
    painter.setPen(shades.text);
    painter.drawText(inside.adjusted(padding - 1, 0, 0, 0),
        Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

// A cell, its head beside its note when it is shortened.
void paintShortened(QPainter& painter, const OVCommandListQt::Cell& cell, const QColor& fill,
    const Shades& shades, const QFont& font)
{
    paintCell(painter, cell.rect, cell.text, fill, shades, font);
    if (!cell.shortened)
        return;
    const QFont italic = italicOf(font);
    const int note = QFontMetrics(italic).horizontalAdvance(cell.note) + 2 * padding;
    const QRect rect(cell.rect.right() + 1 - note, cell.rect.top(), note, cell.rect.height());
    paintCell(painter, rect, cell.note, shades.note, shades, italic);
}

} // namespace

void OVCommandListQt::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setLayoutDirection(Qt::LeftToRight);
    const Shades shades = shadesOf(palette());
    const QFont shownFont = font();
    QFont bold = shownFont;
    bold.setBold(true);
    const QFont italic = italicOf(shownFont);
    for (const Row& row : rows()) {
        if (!row.rect.intersects(event->rect()))
            continue;
        paintCell(painter, row.number.rect, row.number.text, shades.cell, shades, bold);
        paintCell(painter, row.entry.rect, row.entry.text, shades.cell, shades, shownFont);
        paintCell(painter, row.runsNow.rect, row.runsNow.text, shades.runsNow, shades, italic);
        for (std::size_t w = 0; w < row.words.size(); ++w) {
            if (row.words[w].rect.intersects(event->rect()))
                paintShortened(painter, row.words[w], shades.word[w % 2], shades, shownFont);
        }
        paintCell(
            painter, row.writtenLabel.rect, row.writtenLabel.text, shades.cell, shades, italic);
        paintShortened(painter, row.written, shades.written, shades, italic);
    }
}

void OVCommandListQt::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // What draws nothing, and what each text takes, is the font's.
    if (event->type() == QEvent::FontChange)
        setCommands(std::vector<OVCommandRow>(impl->m_commands));
}

void OVCommandListQt::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OVCommandListQt::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(tr("&Copy"), this, [this] { copy(); });
    menu.exec(event->globalPos());
}

void OVCommandListQt::copy() const
{
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), copiedBytes());
    QApplication::clipboard()->setMimeData(data);
}

} // namespace Omvari
