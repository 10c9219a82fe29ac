// Plain text fields that read back byte for byte: the runs shown by code and the read-back.
#include "LibGui/qt/widgets/ovfieldtextqt.h"

#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"

#include <QChar>
#include <QColor>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <atomic>
#include <vector>

namespace Omvari {

namespace {

std::atomic<long long> linesRead { 0 }; // by fieldText

// The stored bytes of a run shown by code, on the run's character format.
constexpr int storedBytesProperty = QTextFormat::UserProperty + 0x4f56;
// Marks an edit whose typing was made to stay out of the runs shown by code.
const char* const plainTypingMark = "ovFieldTextPlainTyping";

// The characters a text document parts blocks at (a carriage return, U+2029,
// and the frame marks U+FDD0 and U+FDD1) or draws as a line break inside a
// block (U+2028): as themselves they would read back as line feeds, or look
// like lines that the text does not have.  The other noncharacters go with
// the frame marks, so that no conversion of the toolkit may take one, and so
// does U+FEFF, which the toolkit's reading of UTF-8 drops at a text's start.
bool showsByCode(char32_t c)
{
    return c == '\r' || c == 0x2028 || c == 0x2029 || c == 0xfeff || QChar::isNonCharacter(c);
}

// A piece of the text: shown as it stands, or by its codes.
struct Piece
{
    std::string bytes;
    bool byCode;
};

std::vector<Piece> piecesOf(const std::string& text)
{
    std::vector<Piece> pieces;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = utf8CodePointAt(text, at, c);
        const bool byCode = length == 0 || showsByCode(c);
        const std::size_t taken = length == 0 ? 1 : length;
        if (pieces.empty() || pieces.back().byCode != byCode)
            pieces.push_back({ std::string(), byCode });
        pieces.back().bytes.append(text, at, taken);
        at += taken;
    }
    return pieces;
}

// How a run of stored bytes shows: each character by codeText, each byte
// that is not UTF-8 as "\xff".
QString codesOf(const std::string& bytes)
{
    std::string shown;
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t c = 0;
        const std::size_t length = utf8CodePointAt(bytes, at, c);
        if (length == 0) {
            shown += formatString(
                "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(bytes[at])));
            ++at;
            continue;
        }
        shown += codeText(c);
        at += length;
    }
    return QString::fromUtf8(shown.data(), static_cast<int>(shown.size()));
}

QTextCharFormat codeFormat(const QTextEdit* edit, const std::string& bytes)
{
    QTextCharFormat format;
    format.setProperty(
        storedBytesProperty, QByteArray(bytes.data(), static_cast<int>(bytes.size())));
    QColor shade = edit->palette().color(QPalette::Highlight);
    shade.setAlpha(60);
    format.setBackground(shade);
    return format;
}

// Typing next to a run shown by code would take the run's format, so that
// the typed characters would seem to belong to the run: the cursor's format
// is made plain wherever it rests without a selection.  A pasted rich text
// could bring frames and objects; the field takes the plain text of a paste.
void keepTypingPlain(QTextEdit* edit)
{
    if (edit->property(plainTypingMark).toBool())
        return;
    edit->setProperty(plainTypingMark, true);
    edit->setAcceptRichText(false);
    QObject::connect(edit, &QTextEdit::cursorPositionChanged, edit, [edit]() {
        const QTextCursor cursor = edit->textCursor();
        if (!cursor.hasSelection() && cursor.charFormat().hasProperty(storedBytesProperty))
            edit->setCurrentCharFormat(QTextCharFormat());
    });
}

std::string utf8Of(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A fragment's stored text: a run shown by code gives its stored bytes for
// each whole writing of its codes at its head (runs may have merged, typing
// may have joined one), and the rest as it stands.
std::string storedTextOf(const QTextFragment& fragment)
{
    QString shown = fragment.text();
    const QVariant stored = fragment.charFormat().property(storedBytesProperty);
    if (!stored.isValid())
        return utf8Of(shown);
    const QByteArray bytes = stored.toByteArray();
    const std::string run(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const QString codes = codesOf(run);
    std::string text;
    while (!codes.isEmpty() && shown.startsWith(codes)) {
        text += run;
        shown.remove(0, codes.size());
    }
    return text + utf8Of(shown);
}

} // namespace

void setFieldText(QTextEdit* edit, const std::string& text)
{
    keepTypingPlain(edit);
    if (fieldText(edit) == text)
        return;
    const std::vector<Piece> pieces = piecesOf(text);
    const bool plain = pieces.empty() || (pieces.size() == 1 && !pieces.front().byCode);
    edit->setPlainText(
        plain ? QString::fromUtf8(text.data(), static_cast<int>(text.size())) : QString());
    if (plain)
        return;
    QTextDocument* document = edit->document();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    for (const Piece& piece : pieces) {
        if (piece.byCode)
            cursor.insertText(codesOf(piece.bytes), codeFormat(edit, piece.bytes));
        else
            cursor.insertText(
                QString::fromUtf8(piece.bytes.data(), static_cast<int>(piece.bytes.size())),
                QTextCharFormat());
    }
    document->setUndoRedoEnabled(undo);
    document->setModified(false);
    edit->moveCursor(QTextCursor::Start);
}

std::string fieldText(const QTextEdit* edit)
{
    const QTextDocument* document = edit->document();
    linesRead += document->blockCount();
    std::string text;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin())
            text += '\n';
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().isValid())
                text += storedTextOf(it.fragment());
        }
    }
    return text;
}

long long fieldTextLinesRead()
{
    return linesRead;
}

} // namespace Omvari
