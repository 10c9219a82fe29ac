// Plain-text labels and a text that wraps anywhere, for every text that may come from a plan.
#include "LibGui/qt/kernel/ovplaintextqt.h"

#include "LibCore/textstr/ovtextstr.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QGlyphRun>

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QRawFont>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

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

// The code point that starts at i of text, and its length there.
int codePointAt(const QString& text, int i, uint& code)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        code = QChar::surrogateToUcs4(c, text.at(i + 1));
        return 2;
    }
    code = c.unicode();
    return 1;
}

bool isMark(uint code)
{
    const QChar::Category category = QChar::category(code);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

// The characters a shown text writes its codes ("\x1b", "\u202e",
// "\U000e0041", "\n") and its quoted words with, and the blanks that part
// its words and lines.  They show as themselves whatever the font: a code
// is legible only where they are, and one of them written by its code
// inside a code already written would change what that code reads as.
bool writesCodes(uint code)
{
    if (code >= 0x80)
        return false;
    const char c = static_cast<char>(code);
    return c == ' ' || c == '\t' || c == '\n' || c == '\\' || c == '"' || c == 'x' || c == 'u'
        || c == 'U' || c == 'n' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Clears canvas and draws the glyph of font on it alone, in black, its
// origin at pen.
void drawGlyphAlone(QImage& canvas, const QRawFont& font, quint32 glyph, const QPointF& pen)
{
    canvas.fill(Qt::transparent);
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({ glyph });
    run.setPositions({ QPointF(0, 0) });
    QPainter painter(&canvas);
    painter.setPen(Qt::black);
    painter.drawGlyphRun(pen, run);
}

// Whether painting glyph of font leaves a pixel that is not blank: the
// test for a glyph whose extent the font does not tell, as for some drawn
// from a picture (a colour emoji).  The square reaches a size of the font
// beyond the glyph's place on every side.
bool paintsSomething(const QRawFont& font, quint32 glyph)
{
    const qreal size = std::max<qreal>(font.pixelSize(), 1);
    const int side = static_cast<int>(std::ceil(3 * size)) + 2;
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    drawGlyphAlone(canvas, font, glyph, QPointF(size, 2 * size));
    for (int y = 0; y < side; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        if (std::any_of(line, line + side, [](QRgb pixel) { return qAlpha(pixel) != 0; }))
            return true;
    }
    return false;
}

// Whether glyph of font leaves ink: whether what it draws has an extent,
// or, where the font tells none (a picture, as a colour emoji may be),
// painting it leaves a pixel.  The extent comes from the font's own
// measure of the glyph at its size, which the toolkit keeps: an outline
// costs far more, read at the font's design size with its hinting program
// run anew for each glyph.
bool leavesInk(const QRawFont& font, quint32 glyph)
{
    return !font.boundingRect(glyph).isEmpty() || paintsSomething(font, glyph);
}

// The font that runs, laid out for the character code, draw its glyph
// with; none (not valid) where no font has it.
QRawFont ownFontOf(const QList<QGlyphRun>& runs, uint code)
{
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        if (font.supportsCharacter(code))
            return font;
    }
    return QRawFont();
}

// Whether character (the code point code) leaves ink where runs, the glyph
// runs laid out for it, draw it: in the font that has it, its own glyph
// there, or else the glyph drawn in its place (the missing glyph, mostly
// a box).  A combining mark is judged alone as well: its glyph carries its
// own outline in any font that draws it, the letter lends it none, so a
// mark whose glyph is empty draws nothing on any letter either.
bool drawsInk(const QList<QGlyphRun>& runs, uint code, const QString& character)
{
    const QRawFont own = ownFontOf(runs, code);
    if (own.isValid()) {
        const QVector<quint32> glyphs = own.glyphIndexesForString(character);
        return !glyphs.isEmpty() && leavesInk(own, glyphs.first());
    }
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        const QVector<quint32> glyphs = run.glyphIndexes();
        if (std::any_of(glyphs.begin(), glyphs.end(),
                [&font](quint32 glyph) { return leavesInk(font, glyph); }))
            return true;
    }
    return false;
}

// How many characters one layout judges: laid out together, each costs
// little more than its own glyphs, while finding one character's glyphs
// goes through every run of its line.
constexpr int judgedTogether = 64;

// Whether the toolkit draws the character code in the same font among
// other characters as alone: the fonts it falls back to go by the script
// of the text, and a character of no script of its own (Common,
// Inherited) takes the script of the characters beside it.
bool fontIgnoresNeighbours(uint code)
{
    const QChar::Script script = QChar::script(code);
    return script != QChar::Script_Common && script != QChar::Script_Inherited
        && script != QChar::Script_Unknown;
}

// The font that draws each character, as far as found while judging a
// text, by code point; not valid for a character that no font has.
using OwnFonts = QHash<uint, QRawFont>;

// Judges codes[from, to) in font, each apart from the others by a blank so
// that none joins another, into inked; and where owners is given, puts
// there the font of each character whose font ignores its neighbours.
void judgeBatch(const QFont& font, const QVector<uint>& codes, int from, int to,
    QHash<uint, bool>& inked, OwnFonts* owners)
{
    QString text;
    QVector<int> at;
    for (int k = from; k < to; ++k) {
        at.append(text.size());
        text += QString::fromUcs4(&codes[k], 1) + QLatin1Char(' ');
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (int k = from; k < to; ++k) {
        const QString character = QString::fromUcs4(&codes[k], 1);
        const QList<QGlyphRun> runs = layout.glyphRuns(at[k - from], character.size());
        inked.insert(codes[k], drawsInk(runs, codes[k], character));
        if (owners && fontIgnoresNeighbours(codes[k]))
            owners->insert(codes[k], ownFontOf(runs, codes[k]));
    }
}

// What one font draws: which characters leave ink, and which marks show
// on the character they stand on.
struct FontVerdicts
{
    QHash<uint, bool> inked; // by code point, a character that leaves ink true
    // By a character and the marks on it, the last mark drawing something
    // of its own inside the line box true.
    QHash<QString, bool> markShown;
    // By code point, a character that draws like ASCII shell punctuation true.
    QHash<uint, bool> punctuationLike;
    QRawFont main; // the font itself, once a character is compared in it
};

// What a glyph draws, as a reader takes it in at a glance: where its ink
// stands on the line, how many pieces and enclosed holes it has, and its
// outline over its own extent, coarsely.
struct InkShape
{
    bool inked = false;
    // The ink's extent from the pen's place on the baseline, in ems, up positive.
    qreal left = 0, top = 0, right = 0, bottom = 0;
    int pieces = 0;
    int holes = 0;
    // The ink on a square grid stretched over its extent, blurred, less its
    // mean and of length 1: the dot product of two is their correlation.
    std::vector<float> outline;

    qreal width() const { return right - left; }
    qreal height() const { return top - bottom; }
};

// The verdicts by font: what the fonts draw changes only when fonts come
// or go.  Used from the thread of the widgets only.
class InkVerdicts
{
public:
    static FontVerdicts& of(const QFont& font) { return instance().m_byFont[font.key()]; }
    static void forget() { instance().forgetAll(); }
    // The shapes of ASCII shell punctuation in a font, by the font's family
    // and style; empty when not yet drawn.
    static QVector<InkShape>& punctuationShapes(const QRawFont& font)
    {
        return instance().m_punctuation[keyOf(font)];
    }
    // font at size, made once for each family and style and kept for a
    // while: a font's copy at another size is a font engine of its own,
    // which costs more than a glyph's comparison, and which keeps each
    // glyph it draws.
    static QRawFont sized(const QRawFont& font, int size)
    {
        InkVerdicts& verdicts = instance();
        constexpr int uses = 256;
        if (++verdicts.m_sizedUses > uses) {
            verdicts.m_sized.clear();
            verdicts.m_sizedUses = 0;
        }
        QRawFont& made = verdicts.m_sized[keyOf(font)];
        if (!made.isValid()) {
            made = font;
            made.setPixelSize(size);
        }
        return made;
    }

private:
    static InkVerdicts& instance()
    {
        static InkVerdicts verdicts;
        return verdicts;
    }
    InkVerdicts()
    {
        if (qGuiApp)
            QObject::connect(
                qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [this] { forgetAll(); });
    }
    void forgetAll()
    {
        m_byFont.clear();
        m_punctuation.clear();
        m_sized.clear();
    }
    static QString keyOf(const QRawFont& font)
    {
        return font.familyName() + QLatin1Char('\n') + font.styleName();
    }

    QHash<QString, FontVerdicts> m_byFont; // by the font's key
    QHash<QString, QVector<InkShape>> m_punctuation; // see punctuationShapes
    QHash<QString, QRawFont> m_sized; // see sized, by family and style
    int m_sizedUses = 0; // of m_sized since it was last emptied
};

// The room a box leaves around the line of its text, in pixels, that a
// mark may draw in: a word's box pads its text with more.
constexpr int boxMargin = 2;

// How far a pixel's coverage must change to count as ink that a mark
// adds or takes away: a quarter, more than the blur at a glyph's edge.
constexpr int inkStep = 64;

// Lays layout's text out alone on one line, left to right, as a box lays
// out a word.
void layOutAlone(QTextLayout& layout)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

// layout, laid out alone, painted with its baseline at baseline on a
// blank canvas of size.
QImage paintedAlone(const QTextLayout& layout, const QSize& size, const QPoint& baseline)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setPen(Qt::black);
        layout.draw(&painter, QPointF(baseline.x(), baseline.y() - layout.lineAt(0).ascent()));
    }
    return canvas;
}

// Whether the last mark of cluster, a character and the marks on it (the
// mark markUnits UTF-16 units long), changes what the character and the
// marks before it draw, and only inside the box that shows them: the
// line of font (its ascent and descent) as wide as the cluster's advance,
// with boxMargin on every side.  A mark drawn above or below the line, or
// beside its character over the one before (as a Latin mark on a Hebrew
// letter may be), would be clipped by a box or read as another character's,
// and one that adds no ink changes nothing a reader sees.
bool markDrawsInBox(const QString& cluster, int markUnits, const QFont& font)
{
    const QFontMetrics metrics(font);
    // The canvas reaches a line beyond the box on every side: ink past
    // that shows as none, which fails the mark too.
    const int reach = metrics.height();
    QTextLayout before(cluster.left(cluster.size() - markUnits), font);
    QTextLayout after(cluster, font);
    layOutAlone(before);
    layOutAlone(after);
    const int width = static_cast<int>(std::ceil(after.lineAt(0).naturalTextWidth()));
    const QSize size(width + 2 * reach, metrics.height() + 2 * reach);
    const QPoint baseline(reach, reach + metrics.ascent());
    const QImage was = paintedAlone(before, size, baseline);
    const QImage is = paintedAlone(after, size, baseline);
    const QRect box(reach - boxMargin, reach - boxMargin, width + 2 * boxMargin,
        metrics.height() + 2 * boxMargin);
    bool changes = false;
    for (int y = 0; y < size.height(); ++y) {
        const auto* wasLine = reinterpret_cast<const QRgb*>(was.constScanLine(y));
        const auto* isLine = reinterpret_cast<const QRgb*>(is.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            if (std::abs(qAlpha(wasLine[x]) - qAlpha(isLine[x])) < inkStep)
                continue;
            if (!box.contains(x, y))
                return false;
            changes = true;
        }
    }
    return changes;
}

// markDrawsInBox, judged once for each cluster in a font.
bool markShows(FontVerdicts& verdicts, const QString& cluster, int markUnits, const QFont& font)
{
    const auto known = verdicts.markShown.constFind(cluster);
    if (known != verdicts.markShown.constEnd())
        return *known;
    const bool shows = markDrawsInBox(cluster, markUnits, font);
    verdicts.markShown.insert(cluster, shows);
    return shows;
}

// Gives each character of shown that still needs it a verdict for font;
// and where owners is given, puts there the fonts that judgeBatch finds.
void judgeNew(const QString& shown, const QFont& font, QHash<uint, bool>& inked, OwnFonts* owners)
{
    QVector<uint> unknown;
    uint last = 0;
    for (int i = 0; i < shown.size();) {
        uint code = 0;
        i += codePointAt(shown, i, code);
        if (code == last || writesCodes(code) || inked.contains(code))
            continue;
        last = code;
        unknown.append(code);
        inked.insert(code, false); // not asked again in this text
    }
    for (int from = 0; from < unknown.size(); from += judgedTogether)
        judgeBatch(
            font, unknown, from, std::min(from + judgedTogether, unknown.size()), inked, owners);
}

// The ASCII characters that quote, part, join, redirect or expand the
// words of a command line, or name a path: what no other character may
// pass for where a command shows it.
constexpr char shellPunctuation[] = "!\"#$&'()*;<>?[\\]`{|}~/.-";

// The size of an em, in pixels, at which glyphs are compared: fine enough
// for the strokes of an ideograph, small enough to cost little.
constexpr int shapeEm = 64;
// The side of the grid that outlines are compared on.
constexpr int shapeGrid = 24;
// A piece of ink or a hole smaller than this many pixels at shapeEm is the
// blur of an edge, not a part of the glyph.
constexpr int shapeSpeck = 12;
// Ink as a reader takes it in, against the blur at a glyph's edge.
constexpr int inkAlpha = 96;
constexpr int solidAlpha = 128;

// The regions of a picture, of solid ink or not, found by rows: the
// picture is given as runs of equal pixels, row after row, and each run
// joins the runs of the row above that share a column with it and are
// alike.
class SolidRegions
{
public:
    // Makes room for rows of a few runs each.
    void reserve(int rows)
    {
        m_rows.reserve(static_cast<std::size_t>(rows));
        m_runs.reserve(static_cast<std::size_t>(rows) * 4);
    }
    void startRow() { m_rows.push_back(m_runs.size()); }
    // The next run of the row, from its first column to the one past its last.
    void addRun(int from, int to, bool ink) { m_runs.push_back({ from, to, ink }); }

    // Gives shape the pieces of ink and the holes of the picture, which has
    // a blank border: a hole is blank that the border's blank does not
    // reach.  The region of the first pixel is the border's.
    void count(InkShape& shape)
    {
        m_parent.resize(m_runs.size());
        for (std::size_t k = 0; k < m_runs.size(); ++k)
            m_parent[k] = k;
        for (std::size_t row = 1; row < m_rows.size(); ++row)
            joinRows(m_rows[row - 1], m_rows[row],
                row + 1 < m_rows.size() ? m_rows[row + 1] : m_runs.size());
        std::vector<int> area(m_runs.size(), 0);
        for (std::size_t k = 0; k < m_runs.size(); ++k)
            area[root(k)] += m_runs[k].to - m_runs[k].from;
        const std::size_t border = m_runs.empty() ? 0 : root(0);
        for (std::size_t k = 0; k < m_runs.size(); ++k) {
            if (m_parent[k] == k && k != border && area[k] >= shapeSpeck)
                ++(m_runs[k].ink ? shape.pieces : shape.holes);
        }
    }

private:
    struct Run
    {
        int from; // the first column
        int to; // the column past the last
        bool ink; // solid ink
    };

    // Joins each run of the row from row to end with the alike runs of the
    // row from above to row that share a column with it.
    void joinRows(std::size_t above, std::size_t row, std::size_t end)
    {
        for (std::size_t k = row; k < end; ++k) {
            while (above < row && m_runs[above].to <= m_runs[k].from)
                ++above;
            for (std::size_t j = above; j < row && m_runs[j].from < m_runs[k].to; ++j) {
                if (m_runs[j].ink == m_runs[k].ink)
                    m_parent[root(j)] = root(k);
            }
        }
    }

    std::size_t root(std::size_t k)
    {
        while (m_parent[k] != k) {
            m_parent[k] = m_parent[m_parent[k]];
            k = m_parent[k];
        }
        return k;
    }

    std::vector<Run> m_runs; // row after row, left to right
    std::vector<std::size_t> m_rows; // by row, where its runs start in m_runs
    std::vector<std::size_t> m_parent; // by run, a run of the same region
};

// The outline of the ink of canvas within extent, on the grid, blurred so
// that a stroke a cell aside still counts, less its mean and of length 1.
std::vector<float> outlineOf(const QImage& canvas, const QRect& extent)
{
    const QImage grid = canvas.copy(extent).scaled(
        shapeGrid, shapeGrid, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::vector<float> ink(shapeGrid * shapeGrid, 0);
    for (int y = 0; y < shapeGrid; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(grid.constScanLine(y));
        for (int x = 0; x < shapeGrid; ++x)
            ink[y * shapeGrid + x] = qAlpha(line[x]) > inkAlpha ? 1 : 0;
    }
    std::vector<float> outline(ink.size(), 0);
    float sum = 0;
    for (int y = 0; y < shapeGrid; ++y) {
        for (int x = 0; x < shapeGrid; ++x) {
            float value = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < shapeGrid && ny < shapeGrid)
                        value += ink[ny * shapeGrid + nx] * (dx ? 1 : 2) * (dy ? 1 : 2);
                }
            }
            outline[y * shapeGrid + x] = value;
            sum += value;
        }
    }
    const float mean = sum / static_cast<float>(outline.size());
    float squares = 0;
    for (float& value : outline) {
        value -= mean;
        squares += value * value;
    }
    const float length = std::sqrt(squares);
    for (float& value : outline)
        value = length > 0 ? value / length : 0;
    return outline;
}

// A glyph drawn alone at shapeEm, its rows read once for where its ink
// stands; its pieces, holes and outline are read only when a comparison
// gets that far, as most glyphs fail on their place or size.  Not inked
// for a glyph without an outline (a picture, as a colour emoji may be) or
// without ink.
class DrawnGlyph
{
public:
    // sized is the glyph's font at shapeEm.
    DrawnGlyph(const QRawFont& sized, quint32 glyph)
    {
        const QRectF bounds = sized.boundingRect(glyph);
        if (bounds.isEmpty())
            return;
        // The toolkit's bounds may miss an edge by a pixel or two.
        constexpr int margin = 4;
        const QPoint pen(margin - static_cast<int>(std::floor(bounds.left())),
            margin - static_cast<int>(std::floor(bounds.top())));
        m_width = static_cast<int>(std::ceil(bounds.width())) + 2 * margin + 1;
        m_height = static_cast<int>(std::ceil(bounds.height())) + 2 * margin + 1;
        m_canvas = QImage(m_width, m_height, QImage::Format_ARGB32_Premultiplied);
        drawGlyphAlone(m_canvas, sized, glyph, pen);
        readRows();
        if (m_extent.isEmpty())
            return;
        m_shape.inked = true;
        m_shape.left = qreal(m_extent.left() - pen.x()) / shapeEm;
        m_shape.right = qreal(m_extent.right() + 1 - pen.x()) / shapeEm;
        m_shape.top = qreal(pen.y() - m_extent.top()) / shapeEm;
        m_shape.bottom = qreal(pen.y() - m_extent.bottom() - 1) / shapeEm;
    }

    // Where the ink stands, and what has been read of the rest.
    const InkShape& shape() const { return m_shape; }
    // With its pieces and holes.
    const InkShape& withPiecesAndHoles()
    {
        if (m_shape.inked && !m_counted) {
            m_regions.count(m_shape);
            m_counted = true;
        }
        return m_shape;
    }
    // With its outline as well.
    const InkShape& whole()
    {
        withPiecesAndHoles();
        if (m_shape.inked && m_shape.outline.empty())
            m_shape.outline = outlineOf(m_canvas, m_extent);
        return m_shape;
    }

private:
    // The extent of the ink and the runs of solid ink, one row at a time.
    // Solid ink is ink as well: a row without ink is one blank run.
    void readRows()
    {
        const auto inked = [](QRgb pixel) { return qAlpha(pixel) > inkAlpha; };
        int left = m_width;
        int right = -1;
        int top = -1;
        int bottom = -1;
        m_regions.reserve(m_height);
        for (int y = 0; y < m_height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(m_canvas.constScanLine(y));
            const QRgb* end = line + m_width;
            m_regions.startRow();
            const QRgb* first = std::find_if(line, end, inked);
            if (first == end) {
                m_regions.addRun(0, m_width, false);
                continue;
            }
            const auto last = std::find_if(std::reverse_iterator<const QRgb*>(end),
                std::reverse_iterator<const QRgb*>(first), inked);
            left = std::min(left, static_cast<int>(first - line));
            right = std::max(right, static_cast<int>(last.base() - line) - 1);
            top = top < 0 ? y : top;
            bottom = y;
            addSolidRuns(line);
        }
        if (top >= 0)
            m_extent = QRect(QPoint(left, top), QPoint(right, bottom));
    }

    void addSolidRuns(const QRgb* line)
    {
        for (int x = 0; x < m_width;) {
            const int from = x;
            const bool solid = qAlpha(line[x]) > solidAlpha;
            while (++x < m_width && (qAlpha(line[x]) > solidAlpha) == solid) { }
            m_regions.addRun(from, x, solid);
        }
    }

    int m_width = 0; // of the canvas
    int m_height = 0;
    QImage m_canvas; // the glyph drawn, with a blank border
    QRect m_extent; // of the ink on the canvas; empty for none
    SolidRegions m_regions; // of the canvas
    InkShape m_shape; // as far as read
    bool m_counted = false; // whether m_shape has its pieces and holes
};

// The shapes of shellPunctuation in font, drawn once for each font.
const QVector<InkShape>& punctuationShapesOf(const QRawFont& font)
{
    QVector<InkShape>& shapes = InkVerdicts::punctuationShapes(font);
    if (shapes.isEmpty()) {
        const QRawFont sized = InkVerdicts::sized(font, shapeEm);
        for (const char* c = shellPunctuation; *c; ++c) {
            const QVector<quint32> glyphs = font.glyphIndexesForString(QString(QLatin1Char(*c)));
            shapes.append(glyphs.isEmpty() || glyphs.first() == 0
                    ? InkShape()
                    : DrawnGlyph(sized, glyphs.first()).whole());
        }
    }
    return shapes;
}

// How close a glyph must come to a punctuation glyph to pass for it, in
// ems and ratios.  A glyph no larger than smallGlyph both ways is read by
// its place alone (a speck high up is a quote, one low down a dot), so it
// passes for a small punctuation glyph whose top and bottom lie within
// smallPlace of its own.  A larger one passes where its top and bottom lie
// within place, its width and height within a ratio of sizeRatio, its
// pieces and holes are as many, and its outline correlates by
// correlation.  Against the punctuation of its own font, drawn in the same
// strokes but narrower where the font's letters are wide (an ideograph
// and an ASCII "#"), the ratio and the correlation are those of
// ownFontSizeRatio and ownFontCorrelation.  The figures keep ordinary
// letters of the common scripts as they are (see the tests).
constexpr qreal smallGlyph = 0.32;
constexpr qreal smallPlace = 0.12;
constexpr qreal place = 0.15;
constexpr qreal sizeRatio = 1.5;
constexpr qreal ownFontSizeRatio = 1.8;
constexpr float correlation = 0.58f;
constexpr float ownFontCorrelation = 0.47f;

bool withinRatio(qreal one, qreal two, qreal ratio)
{
    return std::max(one, two) <= ratio * std::max<qreal>(std::min(one, two), 1.0 / shapeEm);
}

bool isSmall(const InkShape& ink)
{
    return ink.width() <= smallGlyph && ink.height() <= smallGlyph;
}

// Whether glyph passes for punctuation, a shape of shellPunctuation, by
// the figures above, reading no more of glyph than the verdict needs.
bool passesFor(DrawnGlyph& glyph, const InkShape& punctuation, bool ownFont)
{
    const InkShape& shape = glyph.shape();
    if (!punctuation.inked)
        return false;
    const qreal apart = std::max(
        std::abs(shape.top - punctuation.top), std::abs(shape.bottom - punctuation.bottom));
    if (isSmall(shape) || isSmall(punctuation))
        return isSmall(shape) && isSmall(punctuation) && apart <= smallPlace;
    const qreal ratio = ownFont ? ownFontSizeRatio : sizeRatio;
    if (apart > place || !withinRatio(shape.width(), punctuation.width(), ratio)
        || !withinRatio(shape.height(), punctuation.height(), ratio))
        return false;
    const InkShape& counted = glyph.withPiecesAndHoles();
    if (counted.pieces != punctuation.pieces || counted.holes != punctuation.holes)
        return false;
    const InkShape& whole = glyph.whole();
    float product = 0;
    for (std::size_t k = 0; k < whole.outline.size(); ++k)
        product += whole.outline[k] * punctuation.outline[k];
    return product >= (ownFont ? ownFontCorrelation : correlation);
}

bool passesForAny(DrawnGlyph& glyph, const QVector<InkShape>& punctuation, bool ownFont)
{
    return std::any_of(punctuation.begin(), punctuation.end(),
        [&](const InkShape& one) { return passesFor(glyph, one, ownFont); });
}

// The room by which the extent a font gives for a glyph may differ from
// the extent of its ink, in ems.
constexpr qreal extentSlack = 0.06;

// Whether a glyph of bounds, the extent its font gives at shapeEm, may pass
// for punctuation by its place and size: the check that spares painting
// the glyphs that cannot (most letters and ideographs).
bool mayPassFor(const QRectF& bounds, const InkShape& punctuation, bool ownFont)
{
    if (!punctuation.inked)
        return false;
    const qreal top = -bounds.top() / shapeEm;
    const qreal bottom = -bounds.bottom() / shapeEm;
    const qreal width = bounds.width() / shapeEm;
    const qreal height = bounds.height() / shapeEm;
    const qreal apart
        = std::max(std::abs(top - punctuation.top), std::abs(bottom - punctuation.bottom));
    const bool small = width <= smallGlyph + extentSlack && height <= smallGlyph + extentSlack;
    if (isSmall(punctuation))
        return small && apart <= smallPlace + extentSlack;
    const qreal ratio = (ownFont ? ownFontSizeRatio : sizeRatio) + 4 * extentSlack;
    return apart <= place + extentSlack && withinRatio(width, punctuation.width(), ratio)
        && withinRatio(height, punctuation.height(), ratio);
}

bool mayPassForAny(const QRectF& bounds, const QVector<InkShape>& punctuation, bool ownFont)
{
    return std::any_of(punctuation.begin(), punctuation.end(),
        [&](const InkShape& one) { return mayPassFor(bounds, one, ownFont); });
}

// drawsLikeShellPunctuation where main is the font asked for and own the
// font that draws the character.
bool drawsLikeShellPunctuationIn(const QRawFont& main, const QRawFont& own, uint code, bool fully)
{
    if (!own.isValid())
        return true;
    const QVector<quint32> glyphs = own.glyphIndexesForString(QString::fromUcs4(&code, 1));
    if (glyphs.isEmpty())
        return false;
    const quint32 glyph = glyphs.first();
    const bool againstOwn = own.familyName() != main.familyName();
    const QRawFont sized = InkVerdicts::sized(own, shapeEm);
    bool mayPassForMain = true;
    bool mayPassForOwn = againstOwn;
    if (!fully) {
        const QRectF bounds = sized.boundingRect(glyph);
        mayPassForMain = mayPassForAny(bounds, punctuationShapesOf(main), false);
        mayPassForOwn = againstOwn && mayPassForAny(bounds, punctuationShapesOf(own), true);
        if (!mayPassForMain && !mayPassForOwn)
            return false;
    }
    DrawnGlyph drawn(sized, glyph);
    if (fully)
        drawn.whole();
    return drawn.shape().inked
        && ((mayPassForMain && passesForAny(drawn, punctuationShapesOf(main), false))
            || (mayPassForOwn && passesForAny(drawn, punctuationShapesOf(own), true)));
}

} // namespace

// Whether the character code draws like ASCII shell punctuation where font
// draws it (in font itself or the font the toolkit falls back to for it),
// against that punctuation as font draws it and as the character's own
// font does: a Hebrew, Arabic or Armenian sign like a quote, an ideograph
// like "#", whether or not Unicode's data names them look-alikes.  A
// character outside every font counts as well: the missing glyph drawn in
// its place is the same for every such character, so two words would draw
// alike.  Unless fully, the glyph's extent as its font gives it rules out
// the punctuation it cannot pass for before it is drawn.
bool drawsLikeShellPunctuation(const QFont& font, uint code, bool fully)
{
    const QString character = QString::fromUcs4(&code, 1);
    QTextLayout layout(character, font);
    layOutAlone(layout);
    return drawsLikeShellPunctuationIn(
        QRawFont::fromFont(font), ownFontOf(layout.glyphRuns(), code), code, fully);
}

namespace {

// drawsLikeShellPunctuation, judged once for each character in a font,
// in the font that owners names for it where they do.
bool passesForShellPunctuation(
    FontVerdicts& verdicts, const QFont& font, uint code, const OwnFonts& owners)
{
    const auto known = verdicts.punctuationLike.constFind(code);
    if (known != verdicts.punctuationLike.constEnd())
        return *known;
    const auto owner = owners.constFind(code);
    if (!verdicts.main.isValid())
        verdicts.main = QRawFont::fromFont(font);
    const bool passes = owner != owners.constEnd()
        ? drawsLikeShellPunctuationIn(verdicts.main, *owner, code, false)
        : drawsLikeShellPunctuation(font, code, false);
    verdicts.punctuationLike.insert(code, passes);
    return passes;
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

// The most characters that a line width pixels wide can show: a character
// shown as itself moves the pen a pixel at least, but for the marks on a
// letter, of which three at most show as themselves (visibleText).
int charactersFor(int width)
{
    constexpr int perPixel = 4;
    return perPixel * std::max(width, 1);
}

// text cut to its first maxCharacters characters, an ellipsis after a cut:
// what may show of it, before anything measures or lays it out.
QString headOf(const QString& text, int maxCharacters)
{
    // Each character is one or two UTF-16 units: a text this short is whole.
    if (text.size() <= maxCharacters)
        return text;
    std::size_t leftOut = 0;
    const std::string head
        = textHead(fromQString(text), static_cast<std::size_t>(maxCharacters), leftOut);
    return leftOut ? toQString(head) + QChar(0x2026) : text;
}

// Keeps a widget's one line cut to the widget's width: the widget's own text
// is always the cut form of the whole one kept here.  Each elider declares
// Q_OBJECT: a widget finds its elider among its children by type, and without
// its own meta-object the look-up would match any child and write into it.
class LineElider : public QObject
{
    Q_OBJECT

public:
    explicit LineElider(QWidget* widget)
        : QObject(widget)
        , m_widget(widget)
    {
        setObjectName(QStringLiteral("ovLineElider"));
        widget->installEventFilter(this);
    }

    const QString& text() const { return m_text; }

    void setText(const QString& text)
    {
        m_text = text;
        refit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget
            && (event->type() == QEvent::Resize || event->type() == QEvent::Show
                || event->type() == QEvent::FontChange))
            refit();
        return false;
    }

protected:
    // The width the widget draws its text in, once it is laid out.
    virtual int textWidth() const = 0;
    virtual QString shownText() const = 0;
    virtual void show(const QString& shown) = 0;

private:
    void refit()
    {
        // Until it is laid out on the screen the widget has no width of its
        // own: it asks for what the screen can give.
        const int widest = availableWidth(m_widget);
        const int width = m_widget->isVisible() ? std::min(widest, textWidth()) : widest;
        const QString shown
            = m_widget->fontMetrics().elidedText(m_text, Qt::ElideRight, std::max(width, 0));
        if (shown != shownText())
            show(shown);
        m_widget->setToolTip(shown == m_text ? QString() : plainToolTip(m_text));
    }

    QWidget* m_widget; // the widget whose text is cut; owns this
    QString m_text; // the whole text, as it shows
};

class LabelElider : public LineElider
{
    Q_OBJECT

public:
    explicit LabelElider(QLabel* label)
        : LineElider(label)
        , m_label(label)
    {
    }

protected:
    int textWidth() const override
    {
        return m_label->contentsRect().width() - 2 * std::max(0, m_label->margin());
    }
    QString shownText() const override { return m_label->text(); }
    void show(const QString& shown) override { m_label->setText(shown); }

private:
    QLabel* m_label; // the label cut; owns this
};

// A button takes an "&" for the mark of its shortcut key: the text goes in
// with each one doubled, so that it shows as itself and makes no shortcut.
class ButtonElider : public LineElider
{
    Q_OBJECT

public:
    explicit ButtonElider(QAbstractButton* button)
        : LineElider(button)
        , m_button(button)
    {
    }

protected:
    int textWidth() const override
    {
        // What the style puts around the text of a button.
        QStyleOptionButton option;
        option.initFrom(m_button);
        const int frame
            = m_button->style()
                  ->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, 0), m_button)
                  .width();
        return m_button->contentsRect().width() - frame;
    }
    QString shownText() const override
    {
        QString text = m_button->text();
        return text.replace(QLatin1String("&&"), QLatin1String("&"));
    }
    void show(const QString& shown) override
    {
        QString escaped = shown;
        m_button->setText(escaped.replace(QLatin1Char('&'), QLatin1String("&&")));
    }

private:
    QAbstractButton* m_button; // the button cut; owns this
};

// The elider of widget, made on its first text.
template <class Elider, class Widget> Elider* eliderOf(Widget* widget)
{
    static_assert(QtPrivate::HasQ_OBJECT_Macro<Elider>::Value,
        "an elider is found by its type: it needs a meta-object of its own");
    auto* elider = widget->template findChild<Elider*>(QString(), Qt::FindDirectChildrenOnly);
    return elider ? elider : new Elider(widget);
}

// shown as withInklessByCode gives it, and for a command word, besides,
// with each character outside ASCII that draws like ASCII shell
// punctuation by its code.
QString shownInFont(const QString& shown, const QFont& font, bool commandWord)
{
    FontVerdicts& verdicts = InkVerdicts::of(font);
    OwnFonts owners;
    judgeNew(shown, font, verdicts.inked, commandWord ? &owners : nullptr);
    QString out;
    bool changed = false;
    bool afterCode = false;
    int base = -1; // where the character that the marks since stand on starts; -1 for none
    for (int i = 0; i < shown.size();) {
        uint code = 0;
        const int length = codePointAt(shown, i, code);
        const bool mark = isMark(code);
        // A mark after a character written by its code would sit on the
        // code's last digit: it is written by its code as well.
        bool byCode
            = !writesCodes(code) && ((afterCode && mark) || !verdicts.inked.value(code, true));
        if (mark && !byCode && base >= 0)
            byCode = !markShows(verdicts, shown.mid(base, i + length - base), length, font);
        if (commandWord && !mark && !byCode && code >= 0x80)
            byCode = passesForShellPunctuation(verdicts, font, code, owners);
        if (!mark)
            base = i;
        afterCode = byCode;
        if (byCode && !changed) {
            out = shown.left(i);
            out.reserve(shown.size() + 16);
            changed = true;
        }
        if (byCode)
            out += toQString(codeText(code));
        else if (changed)
            out += shown.midRef(i, length);
        i += length;
    }
    return changed ? out : shown;
}

} // namespace

QString withInklessByCode(const QString& shown, const QFont& font)
{
    return shownInFont(shown, font, false);
}

QString withShellLookAlikesByCode(const QString& shown, const QFont& font)
{
    return shownInFont(shown, font, true);
}

void forgetGlyphVerdicts()
{
    InkVerdicts::forget();
}

bool readShownCommandWord(const QString& text, const QFont& font, std::string& word)
{
    return readWordCodes(fromQString(text), word)
        && withShellLookAlikesByCode(toQString(shownCommandWord(word)), font) == text;
}

void setPlainText(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

void setElidedText(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    const QString shown
        = visibleLine(headOf(text, charactersFor(availableWidth(label))), label->font());
    const QFontMetrics metrics = label->fontMetrics();
    // A few characters at least, that the label never disappears; never the
    // whole text, which a title would push past the screen.
    const QString fewest = shown.left(2 * narrowestWidth);
    label->setMinimumWidth(
        std::min(metrics.horizontalAdvance(fewest), metrics.averageCharWidth() * narrowestWidth));
    eliderOf<LabelElider>(label)->setText(shown);
}

void setElidedText(QAbstractButton* button, const QString& text)
{
    eliderOf<ButtonElider>(button)->setText(
        visibleLine(headOf(text, charactersFor(availableWidth(button))), button->font()));
}

void setWrappedText(QLabel* label, const QString& text)
{
    // What a screen can show of a text that wraps: its lines at twice the
    // characters of the font's average width.  The label shows whole, so no
    // more than that can ever be read in it.
    const QFontMetrics metrics = label->fontMetrics();
    const QScreen* screen = label->screen() ? label->screen() : QGuiApplication::primaryScreen();
    const int height = screen ? screen->availableGeometry().height() : metrics.lineSpacing();
    const int perLine = 2 * availableWidth(label) / std::max(1, metrics.averageCharWidth());
    setPlainText(label, headOf(text, perLine * std::max(1, height / metrics.lineSpacing())));
    label->setWordWrap(true);
    // The label's least width is its widest word: set here, it is what the
    // layout takes instead of that word.
    label->setMinimumWidth(0);
    const int widestWord = label->minimumSizeHint().width();
    const int widest = availableWidth(label) / 2;
    label->setMinimumWidth(std::min(widestWord, widest));
    label->setToolTip(widestWord > widest ? plainToolTip(label->text()) : QString());
}

QString elidedSource(const QLabel* label)
{
    const auto* elider = label->findChild<LabelElider*>(QString(), Qt::FindDirectChildrenOnly);
    return elider ? elider->text() : QString();
}

QString elidedSource(const QAbstractButton* button)
{
    const auto* elider = button->findChild<ButtonElider*>(QString(), Qt::FindDirectChildrenOnly);
    return elider ? elider->text() : QString();
}

void setElidedWindowTitle(QWidget* window, const QString& title)
{
    const int width = availableWidth(window);
    window->setWindowTitle(window->fontMetrics().elidedText(
        visibleLine(headOf(title, charactersFor(width))), Qt::ElideRight, width));
}

QString visibleLines(const QString& text)
{
    return toQString(visibleText(fromQString(text), false, true));
}

QString visibleLine(const QString& text)
{
    return toQString(visibleText(fromQString(text), false, false));
}

QString visibleLine(const QString& text, const QFont& font)
{
    return withInklessByCode(visibleLine(text), font);
}

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

struct OVWrappedTextQt::Impl
{
    QString m_byTables; // as given, each character the tables do not let show as itself by its code
    QString m_text; // m_byTables, each character that draws nothing in the font by its code too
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
    impl->m_byTables = visibleLines(text);
    showText(withInklessByCode(impl->m_byTables, font()));
}

void OVWrappedTextQt::showText(const QString& shown)
{
    impl->m_text = shown;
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
    const QString shown = withInklessByCode(impl->m_byTables, font());
    if (shown != impl->m_text)
        showText(shown);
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

#include "ovplaintextqt.moc"
