// The commands of a question drawn as rows of cells and word boxes, each text clipped to its cell.
#include "LibGui/qt/kernel/ovcommandlistqt.h"

#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace Omvari {

namespace {

constexpr int margin = 2; // around all the rows
constexpr int padding = 3; // inside a cell, around its text
constexpr int gap = 4; // between cells and between the lines of a row
constexpr int rowGap = 6; // between rows, besides gap

qint64 handedToQt = 0; // characters every view measured or drew
qint64 placed = 0; // clusters every view placed on lines

// The widths of a font's clusters, each measured once, so that a layout at
// any width only adds widths up.  A run of ASCII, the codes that show
// characters included, is drawn in one go without kerning or ligatures, so
// that it takes exactly the widths of its characters; any other cluster is
// drawn alone, where the view places it.
class Shaper
{
public:
    explicit Shaper(const QFont& font)
        : m_font(font)
        , m_run(font)
        , m_metrics(font)
        , m_runMetrics(font)
    {
        m_run.setKerning(false);
        m_run.setStyleStrategy(
            QFont::StyleStrategy(m_run.styleStrategy() | QFont::PreferNoShaping));
        m_runMetrics = QFontMetricsF(m_run);
        std::fill(std::begin(m_ascii), std::end(m_ascii), -1.0);
        // A space is as wide as a character, to hold the mark that shows it.
        m_ascii[int(' ')] = std::max(
            m_metrics.horizontalAdvance(QChar(' ')), std::ceil(m_metrics.averageCharWidth()));
    }

    const QFont& font() const { return m_font; }
    const QFont& runFont() const { return m_run; }
    qreal ascent() const { return m_metrics.ascent(); }

    // Whether the cluster from..to of text is drawn in a run of ASCII: a
    // character of ASCII alone, or a code ("\u2800"), which starts with the
    // backslash that shows no character as itself.
    static bool inAsciiRun(const QString& text, int from, int to)
    {
        const ushort first = text.at(from).unicode();
        return first < 0x80 && (to - from == 1 || first == '\\');
    }

    // The width of the cluster from..to of text.
    qreal width(const QString& text, int from, int to)
    {
        if (inAsciiRun(text, from, to)) {
            qreal width = 0;
            for (int i = from; i < to; ++i)
                width += asciiWidth(text.at(i).unicode());
            return width;
        }
        // Looked up in place; copied only when it is new.
        const QString cluster = QString::fromRawData(text.constData() + from, to - from);
        const auto known = m_clusters.constFind(cluster);
        if (known != m_clusters.constEnd())
            return *known;
        handedToQt += to - from;
        const QString copy(cluster.constData(), cluster.size());
        return *m_clusters.insert(copy, m_metrics.horizontalAdvance(copy));
    }

    // The width of the character c of ASCII, measured once.
    qreal asciiWidth(ushort c)
    {
        if (m_ascii[c] < 0) {
            m_ascii[c] = m_runMetrics.horizontalAdvance(QChar(c));
            ++handedToQt;
        }
        return m_ascii[c];
    }
    // The widths of the characters of ASCII measured so far, by character.
    const qreal* asciiWidths() const { return m_ascii; }

private:
    QFont m_font; // what a cluster past ASCII is drawn in
    QFont m_run; // what a run of ASCII is drawn in: m_font, unshaped
    QFontMetricsF m_metrics;
    QFontMetricsF m_runMetrics;
    qreal m_ascii[128]; // by character, negative until measured
    QHash<QString, qreal> m_clusters; // of clusters past ASCII
};

// A cluster of a text: where it ends, and how wide it is.  Positions are
// added up along a line only, so that they stay exact however long the text.
struct Cluster
{
    int end;
    float width;
};

// A text of a box, measured once.
struct Run
{
    // A shown text of ASCII alone without a code, where each character is a
    // cluster, is kept in bytes as the shown form came, with the widths of
    // its characters (the table of the shaper that measured it, which lives
    // as long as the run), and keeps no clusters: a word of a megabyte
    // costs no copy and no table of its clusters.  Any other text is kept
    // in text, with its clusters.
    QString text;
    std::string bytes;
    const qreal* unitWidths = nullptr; // for a text kept in bytes
    std::vector<Cluster> clusters; // for a text kept in text
    qreal total = 0; // the width of all the clusters on one line
    bool marksSpaces = true; // a word's spaces show; a task's title is no word

    qreal width() const { return total; }
    // The UTF-16 units of the text.
    int size() const { return unitWidths ? static_cast<int>(bytes.size()) : text.size(); }
    ushort unitAt(int i) const
    {
        return unitWidths ? static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)])
                          : text.at(i).unicode();
    }
    // The units from..to of the text.
    QString part(int from, int to) const
    {
        return unitWidths ? QString::fromLatin1(bytes.data() + from, to - from)
                          : text.mid(from, to - from);
    }
    QString whole() const { return unitWidths ? part(0, size()) : text; }

    std::size_t count() const
    {
        return unitWidths ? static_cast<std::size_t>(bytes.size()) : clusters.size();
    }
    int endOf(std::size_t k) const
    {
        return unitWidths ? static_cast<int>(k) + 1 : clusters[k].end;
    }
    int startOf(std::size_t k) const { return k == 0 ? 0 : endOf(k - 1); }
    qreal widthOf(std::size_t k) const
    {
        return unitWidths ? unitWidths[static_cast<unsigned char>(bytes[k])] : clusters[k].width;
    }
    // The cluster that holds the UTF-16 unit at.
    std::size_t clusterAt(int unit) const
    {
        if (unitWidths)
            return static_cast<std::size_t>(unit);
        return static_cast<std::size_t>(
            std::upper_bound(clusters.begin(), clusters.end(), unit,
                [](int u, const Cluster& cluster) { return u < cluster.end; })
            - clusters.begin());
    }
    // Whether cluster k is drawn in a run of ASCII.
    bool inAsciiRun(std::size_t k) const
    {
        return unitWidths || Shaper::inAsciiRun(text, startOf(k), endOf(k));
    }
};

// The UTF-16 units of the character or the code at i of a shown text.
int unitsAt(const QString& text, int i)
{
    const QChar c = text.at(i);
    int units = c.isHighSurrogate() ? 2 : 1;
    if (c == QLatin1Char('\\') && i + 1 < text.size()) {
        const QChar kind = text.at(i + 1);
        units = kind == QLatin1Char('x') ? 4
            : kind == QLatin1Char('u')   ? 6
            : kind == QLatin1Char('U')   ? 10
                                         : 2;
    }
    return std::min(units, text.size() - i);
}

// A shown text's clusters: its graphemes, and each code ("\u202e") whole,
// so that no line of a box breaks inside a code.
Run runOf(const QString& text, Shaper& shaper)
{
    Run run;
    run.text = text;
    const auto add = [&](int from, int to) {
        const qreal width = shaper.width(text, from, to);
        run.total += width;
        run.clusters.push_back({ to, static_cast<float>(width) });
    };
    const bool ascii
        = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    QTextBoundaryFinder finder;
    if (!ascii)
        finder = QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, text);
    run.clusters.reserve(static_cast<std::size_t>(text.size()));
    for (int from = 0; from < text.size();) {
        int to = from + 1;
        if (text.at(from) == QLatin1Char('\\')) {
            to = from + unitsAt(text, from);
            if (!ascii)
                finder.setPosition(to);
        } else if (!ascii) {
            to = finder.toNextBoundary();
        }
        if (to <= from)
            break;
        add(from, to);
        from = to;
    }
    return run;
}

// Where each line but the first of run starts, in units, when a line holds
// room: one pass over the clusters, whatever the text's length.
std::vector<int> breaksOf(const Run& run, qreal room)
{
    std::vector<int> breaks;
    placed += static_cast<qint64>(run.count());
    if (run.width() <= room)
        return breaks;
    qreal line = 0; // the width of the line so far
    std::size_t lineStart = 0;
    for (std::size_t k = 0; k < run.count(); ++k) {
        const qreal width = run.widthOf(k);
        if (k > lineStart && line + width > room) {
            breaks.push_back(run.startOf(k));
            line = 0;
            lineStart = k;
        }
        line += width;
    }
    return breaks;
}

// shown, the shown form of a text of the plan, as its box shows it: whole,
// each character that draws nothing in the font by its code; the words of a
// command, and the line as written, each character that draws like shell
// punctuation as well.  A text of
// ASCII alone asks for its characters' verdicts with one probe that holds
// each of them once, as a character of ASCII is no mark and shows by its
// code or as itself by its own verdict, wherever it stands.
Run shownRunOf(std::string shown, Shaper& shaper, bool commandText = false)
{
    const auto inFont = commandText ? withShellLookAlikesByCode : withInklessByCode;
    qint64 counts[128] = {};
    for (const char c : shown) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return runOf(inFont(toQString(shown), shaper.font()), shaper);
        ++counts[static_cast<unsigned char>(c)];
    }
    QString held;
    for (ushort c = 0; c < 128; ++c) {
        if (counts[c] > 0)
            held += QChar(c);
    }
    if (inFont(held, shaper.font()) != held)
        return runOf(inFont(toQString(shown), shaper.font()), shaper);
    if (counts[int('\\')] > 0)
        return runOf(toQString(shown), shaper);
    Run run;
    run.bytes = std::move(shown);
    for (ushort c = 0; c < 128; ++c) {
        if (counts[c] > 0)
            run.total += static_cast<qreal>(counts[c]) * shaper.asciiWidth(c);
    }
    run.unitWidths = shaper.asciiWidths();
    return run;
}

// What one command shows, measured in the view's font.
struct Shown
{
    QString number;
    Run entry;
    std::vector<Run> words;
    bool showsWritten = false; // the line as written stands in a cell of its own
    Run written; // in italics
};

QFont italicOf(const QFont& font)
{
    QFont italic = font;
    italic.setItalic(true);
    return italic;
}

// The height of a box of lines.
int boxHeight(int lines, int lineHeight)
{
    return lines * lineHeight + 2 * padding;
}

// run's box at x, y: on one line when it fits room, else room wide, its
// lines one below another.
OVCommandListQt::Cell boxOf(const Run& run, int x, int y, int room, int lineHeight)
{
    OVCommandListQt::Cell cell;
    const qreal inside = room - 2 * padding;
    cell.breaks = breaksOf(run, inside);
    const int width
        = run.width() <= inside ? static_cast<int>(std::ceil(run.width())) + 2 * padding : room;
    cell.rect = QRect(x, y, width, boxHeight(cell.lines(), lineHeight));
    return cell;
}

} // namespace

int OVCommandListQt::Cell::lines() const
{
    return static_cast<int>(breaks.size()) + 1;
}

int OVCommandListQt::Cell::lineOf(int unit) const
{
    return static_cast<int>(std::upper_bound(breaks.begin(), breaks.end(), unit) - breaks.begin());
}

QString OVCommandListQt::Cell::lineText(int line) const
{
    const int from = line == 0 ? 0 : breaks.at(static_cast<std::size_t>(line - 1));
    const int to = line < static_cast<int>(breaks.size()) ? breaks[static_cast<std::size_t>(line)]
                                                          : text.size();
    return text.mid(from, to - from);
}

struct OVCommandListQt::Impl
{
    std::vector<OVCommandRow> m_commands; // as given
    std::unique_ptr<Shaper> m_plain; // the view's font: number, entry, words
    std::unique_ptr<Shaper> m_italic; // the line as written
    std::vector<Shown> m_shown; // what each command shows
    int m_numberWidth = 0; // of the widest number cell
    // The rows laid out at a width, and the width; -1 before any.
    struct LaidOut
    {
        int width = -1;
        std::vector<Row> rows;
    };
    // At the view's own width, which paints use, and at the last other
    // width a layout asked for, so that asking for another width's height
    // never makes the next paint lay the view out again.
    mutable LaidOut m_own;
    mutable LaidOut m_other;
    mutable QHash<int, int>
        m_heights; // heightForWidth by width, until the text or the font changes

    // Lays the rows out at width.
    std::vector<Row> layOut(int width, const QFont& font) const;
    // The rows laid out at width, laid out once for each width while the
    // view has it.
    const std::vector<Row>& laidOutAt(int width, int ownWidth, const QFont& font) const;
    // Forgets every layout, for another text or font.
    void forgetLayouts();
};

const std::vector<OVCommandListQt::Row>& OVCommandListQt::Impl::laidOutAt(
    int width, int ownWidth, const QFont& font) const
{
    for (LaidOut* kept : { &m_own, &m_other }) {
        if (kept->width == width)
            return kept->rows;
    }
    LaidOut& into = width == ownWidth ? m_own : m_other;
    into.rows = layOut(width, font);
    into.width = width;
    return into.rows;
}

void OVCommandListQt::Impl::forgetLayouts()
{
    m_own = LaidOut();
    m_other = LaidOut();
    m_heights.clear();
}

std::vector<OVCommandListQt::Row> OVCommandListQt::Impl::layOut(int width, const QFont& font) const
{
    const int lineHeight = QFontMetrics(font).height();
    const int line = boxHeight(1, lineHeight);
    const int left = margin;
    const int right = std::max(width - margin, left + m_numberWidth + 2 * gap + 4 * padding);
    const int indent = left + m_numberWidth + gap;
    const int room = right - indent;
    const QString runsNow = tr("runs now");
    const QString writtenAs = tr("written as");
    const QFontMetrics italic(italicOf(font));
    const int runsNowWidth = italic.horizontalAdvance(runsNow) + 2 * padding;
    std::vector<Row> rows;
    rows.reserve(m_shown.size());
    int y = margin;
    for (const Shown& shown : m_shown) {
        Row row;
        const int top = y;
        row.number.rect = QRect(left, y, m_numberWidth, line);
        row.number.text = shown.number;
        const int entryRoom = std::max(room - (runsNowWidth + gap), 2 * padding + 1);
        row.entry = boxOf(shown.entry, indent, y, entryRoom, lineHeight);
        if (m_commands[rows.size()].runsNow) {
            row.runsNow.rect = QRect(row.entry.rect.right() + 1 + gap, y, runsNowWidth, line);
            row.runsNow.text = runsNow;
        }
        y = std::max(row.number.rect.bottom(), row.entry.rect.bottom()) + 1 + gap;
        int x = indent;
        int lineBottom = y - 1;
        for (const Run& word : shown.words) {
            Cell box = boxOf(word, indent, y, room, lineHeight);
            // A box of more than one line stands on lines of its own.
            const bool wraps = box.lines() > 1;
            if (x > indent && (wraps || x + box.rect.width() > right)) {
                x = indent;
                y = lineBottom + 1 + gap;
            }
            box.rect.moveTo(x, y);
            lineBottom = std::max(lineBottom, box.rect.bottom());
            x = wraps ? right + 1 : x + box.rect.width() + gap;
            row.words.push_back(std::move(box));
        }
        if (!shown.words.empty())
            y = lineBottom + 1 + gap;
        if (shown.showsWritten) {
            const int label = italic.horizontalAdvance(writtenAs) + 2 * padding;
            row.writtenLabel.rect = QRect(indent, y, label, line);
            row.writtenLabel.text = writtenAs;
            const int at = indent + label + gap;
            row.written
                = boxOf(shown.written, at, y, std::max(right - at, 2 * padding + 1), lineHeight);
            y = std::max(row.writtenLabel.rect.bottom(), row.written.rect.bottom()) + 1 + gap;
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
    // Enter and Escape go on answering the question; a click lets the
    // context menu in.
    setFocusPolicy(Qt::ClickFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Copy reaches the commands from anywhere in the window that shows them,
    // with the focus on an answer as well; a widget that copies a selection
    // of its own (the details) keeps the key while it has the focus.
    auto* copyKey = new QShortcut(QKeySequence::Copy, this, nullptr, nullptr, Qt::WindowShortcut);
    connect(copyKey, &QShortcut::activated, this, &OVCommandListQt::copy);
}

OVCommandListQt::~OVCommandListQt() = default;

void OVCommandListQt::setCommands(const std::vector<OVCommandRow>& commands)
{
    impl->m_commands = commands;
    const QFont shownFont = font();
    impl->m_plain = std::make_unique<Shaper>(shownFont);
    impl->m_italic = std::make_unique<Shaper>(italicOf(shownFont));
    const QFontMetrics metrics(shownFont);
    impl->m_shown.clear();
    impl->m_shown.reserve(commands.size());
    impl->m_numberWidth = 0;
    for (const OVCommandRow& command : commands) {
        Shown shown;
        shown.number = QString::number(command.number);
        shown.entry = shownRunOf(command.entry, *impl->m_plain);
        shown.entry.marksSpaces = false;
        shown.words.reserve(command.words.size());
        for (const std::string& word : command.words)
            shown.words.push_back(shownRunOf(shownCommandWord(word), *impl->m_plain, true));
        shown.showsWritten = command.writtenDiffers || command.words.empty();
        if (shown.showsWritten)
            shown.written = shownRunOf(visibleCommandLine(command.written), *impl->m_italic, true);
        impl->m_numberWidth
            = std::max(impl->m_numberWidth, metrics.horizontalAdvance(shown.number) + 2 * padding);
        impl->m_shown.push_back(std::move(shown));
    }
    impl->forgetLayouts();
    updateGeometry();
    update();
}

std::vector<OVCommandListQt::Row> OVCommandListQt::rowsAt(int width) const
{
    // A layout keeps no copy of the texts of the plan: they are given here.
    std::vector<Row> rows = impl->laidOutAt(width, this->width(), font());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Shown& shown = impl->m_shown[r];
        rows[r].entry.text = shown.entry.whole();
        for (std::size_t w = 0; w < rows[r].words.size(); ++w)
            rows[r].words[w].text = shown.words[w].whole();
        if (shown.showsWritten)
            rows[r].written.text = shown.written.whole();
    }
    return rows;
}

std::vector<OVCommandListQt::Row> OVCommandListQt::rows() const
{
    return rowsAt(width());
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

QRect OVCommandListQt::lineRect(const Cell& cell, int line) const
{
    const int lineHeight = QFontMetrics(font()).height();
    return QRect(cell.rect.left() + padding, cell.rect.top() + padding + line * lineHeight,
        cell.rect.width() - 2 * padding, lineHeight);
}

qint64 OVCommandListQt::charactersHandedToQt()
{
    return handedToQt;
}

qint64 OVCommandListQt::clustersPlaced()
{
    return placed;
}

QSize OVCommandListQt::sizeHint() const
{
    // Each row unbroken: its cells side by side, its words on one line.
    const int indent = margin + impl->m_numberWidth + gap;
    const QFontMetrics italic(italicOf(font()));
    const int runsNow = italic.horizontalAdvance(tr("runs now")) + 3 * padding + gap;
    const int writtenAs = italic.horizontalAdvance(tr("written as")) + 4 * padding + gap;
    const auto widthOf
        = [](const Run& run) { return static_cast<int>(std::ceil(run.width())) + 2 * padding; };
    int widest = 0;
    for (const Shown& shown : impl->m_shown) {
        int words = 0;
        for (const Run& word : shown.words)
            words += widthOf(word) + gap;
        const int written = shown.showsWritten ? widthOf(shown.written) + writtenAs : 0;
        widest = std::max({ widest, widthOf(shown.entry) + runsNow, words, written });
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
    const std::vector<Row>& laidOut = impl->laidOutAt(width, this->width(), font());
    const int height = laidOut.empty() ? 2 * margin : laidOut.back().rect.bottom() + 1 + margin;
    impl->m_heights.insert(width, height);
    return height;
}

namespace {

// The colours a view's cells are drawn in.
struct Shades
{
    QColor word[2]; // word boxes, alternating
    QColor cell; // number, entry
    QColor runsNow;
    QColor written; // the line as written
    QColor border;
    QColor text;
    QColor space; // the mark of a space, which no character of a text is drawn in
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
    shades.written = palette.color(QPalette::ToolTipBase);
    shades.border = palette.color(QPalette::Mid);
    shades.text = palette.color(QPalette::Text);
    shades.space = palette.color(QPalette::Highlight);
    return shades;
}

// A cell's background and border; the painter then clips to inside the
// border, so that no glyph reaches past the cell.
void paintFrame(QPainter& painter, const QRect& rect, const QColor& fill, const Shades& shades)
{
    painter.setPen(shades.border);
    painter.setBrush(fill);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setClipRect(rect.adjusted(1, 1, -1, -1));
    painter.setPen(shades.text);
}

// A cell of the view's own text (a number, a label) on one line.
void paintLabel(QPainter& painter, const OVCommandListQt::Cell& cell, const QColor& fill,
    const Shades& shades, const QFont& font)
{
    if (cell.rect.isEmpty())
        return;
    painter.save();
    paintFrame(painter, cell.rect, fill, shades);
    painter.setFont(font);
    painter.drawText(cell.rect.adjusted(padding, 1, -1, -1),
        Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine, cell.text);
    painter.restore();
}

// A space's mark, an open box along the baseline, in a colour no text is
// drawn in: a space shows where it stands, at a word's edges as well.
void paintSpace(QPainter& painter, qreal left, qreal width, qreal baseline, const Shades& shades)
{
    const qreal from = left + 1.5;
    const qreal to = left + std::max(width - 1.5, 2.5);
    const QPointF mark[] = { { from, baseline - 3 }, { from, baseline + 1.5 },
        { to, baseline + 1.5 }, { to, baseline - 3 } };
    painter.save();
    painter.setPen(QPen(shades.space, 1));
    painter.drawPolyline(mark, 4);
    painter.restore();
}

// The units from..to of run on one line at x, baseline: each cluster where
// the view placed it, runs of ASCII in one go.
void paintLine(QPainter& painter, const Run& run, int from, int to, qreal x, qreal baseline,
    Shaper& shaper, const Shades& shades)
{
    std::size_t k = run.clusterAt(from);
    qreal left = x; // where cluster k starts
    int ascii = -1; // where the run of ASCII that waits to be drawn starts
    qreal asciiLeft = 0;
    const auto drawAscii = [&](int end) {
        if (ascii < 0)
            return;
        painter.setFont(shaper.runFont());
        painter.drawText(QPointF(asciiLeft, baseline), run.part(ascii, end));
        handedToQt += end - ascii;
        ascii = -1;
    };
    for (; k < run.count() && run.startOf(k) < to; ++k) {
        const int start = run.startOf(k);
        const int end = run.endOf(k);
        const qreal width = run.widthOf(k);
        const bool space = run.unitAt(start) == ' ';
        if (!space && run.inAsciiRun(k)) {
            if (ascii < 0) {
                ascii = start;
                asciiLeft = left;
            }
        } else {
            drawAscii(start);
            if (space && run.marksSpaces) {
                paintSpace(painter, left, width, baseline, shades);
            } else {
                painter.setFont(shaper.font());
                painter.drawText(QPointF(left, baseline), run.part(start, end));
                handedToQt += end - start;
            }
        }
        left += width;
    }
    drawAscii(run.startOf(k));
}

// What of the view a paint event asks for, and the height of a line.
struct Exposed
{
    QRect rect;
    int lineHeight;
};

// The lines of cell, a box showing run, that meet what is exposed: the
// first and the last of them found from their height, whatever the
// number of lines.
void paintLines(QPainter& painter, const OVCommandListQt::Cell& cell, const Run& run,
    const Exposed& exposed, Shaper& shaper, const Shades& shades)
{
    const int top = cell.rect.top() + padding;
    const int first = std::max(0, (exposed.rect.top() - top) / exposed.lineHeight);
    const int last = std::min(cell.lines(), (exposed.rect.bottom() - top) / exposed.lineHeight + 1);
    const qreal x = cell.rect.left() + padding;
    for (int line = first; line < last; ++line) {
        const auto at = static_cast<std::size_t>(line);
        const int from = line == 0 ? 0 : cell.breaks[at - 1];
        const int to = at == cell.breaks.size() ? run.size() : cell.breaks[at];
        paintLine(painter, run, from, to, x, top + line * exposed.lineHeight + shaper.ascent(),
            shaper, shades);
    }
}

// A box of a text of the plan, its lines within one border.
void paintBox(QPainter& painter, const OVCommandListQt::Cell& cell, const Run& run,
    const QColor& fill, const Shades& shades, Shaper& shaper, const Exposed& exposed)
{
    if (cell.rect.isEmpty() || !cell.rect.intersects(exposed.rect))
        return;
    painter.save();
    paintFrame(painter, cell.rect, fill, shades);
    paintLines(painter, cell, run, exposed, shaper, shades);
    painter.restore();
}

// The first of items, laid out top to bottom, that reaches down to y.
template <class Items, class Rect> auto firstReaching(const Items& items, int y, Rect rectOf)
{
    return std::partition_point(
        items.begin(), items.end(), [&](const auto& item) { return rectOf(item).bottom() < y; });
}

} // namespace

void OVCommandListQt::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setLayoutDirection(Qt::LeftToRight);
    const Shades shades = shadesOf(palette());
    QFont bold = font();
    bold.setBold(true);
    const QFont italic = italicOf(font());
    const Exposed exposed { event->rect(), QFontMetrics(font()).height() };
    const QRect& rect = exposed.rect;
    const std::vector<Row>& laidOut = impl->laidOutAt(width(), width(), font());
    // Rows, and the boxes of a row, stand top to bottom: only those that
    // meet what is exposed are looked at.
    for (auto row = firstReaching(laidOut, rect.top(), [](const Row& r) { return r.rect; });
         row != laidOut.end() && row->rect.top() <= rect.bottom(); ++row) {
        const Shown& shown = impl->m_shown[static_cast<std::size_t>(row - laidOut.begin())];
        paintLabel(painter, row->number, shades.cell, shades, bold);
        paintBox(painter, row->entry, shown.entry, shades.cell, shades, *impl->m_plain, exposed);
        paintLabel(painter, row->runsNow, shades.runsNow, shades, italic);
        const std::vector<Cell>& boxes = row->words;
        for (auto box = firstReaching(boxes, rect.top(), [](const Cell& c) { return c.rect; });
             box != boxes.end() && box->rect.top() <= rect.bottom(); ++box) {
            const auto w = static_cast<std::size_t>(box - boxes.begin());
            paintBox(
                painter, *box, shown.words[w], shades.word[w % 2], shades, *impl->m_plain, exposed);
        }
        paintLabel(painter, row->writtenLabel, shades.cell, shades, italic);
        paintBox(
            painter, row->written, shown.written, shades.written, shades, *impl->m_italic, exposed);
    }
}

void OVCommandListQt::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // What draws nothing, and what each text takes, is the font's.
    if (event->type() == QEvent::FontChange)
        setCommands(std::vector<OVCommandRow>(impl->m_commands));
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
