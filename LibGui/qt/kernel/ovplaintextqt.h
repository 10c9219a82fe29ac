// How the toolkit shows a text that may hold a plan's or a path's words: as plain text that wraps.
#pragma once

#include <QTextEdit>

#include <memory>
#include <string>

class QAbstractButton;
class QEvent;
class QFont;
class QLabel;
class QMimeData;
class QResizeEvent;
class QString;
class QWidget;

namespace Omvari {

// A title, a file name, a value or a command word shown in a label never
// becomes markup, whatever it looks like: every label that may show one
// takes its text through here.  The label keeps the plain format for its
// later texts too.
void setPlainText(QLabel* label, const QString& text);

// shown, a text as visibleText shows it, with each character it shows as
// itself that leaves no ink where font draws it by its code as well: what
// draws decides, font itself or the font the toolkit falls back to for the
// character, not only what the character is.  The plain space and the
// characters that codes and quoted words are written with stay as they
// are.  A combining mark shows as itself only where it changes what its
// character (and the marks before it) draw, and draws only inside the box
// that shows them: font's line, its ascent and descent, as wide as their
// advance, with two pixels on every side.  A mark drawn above or below
// the line, which a box clips, or beside its character over another (as a
// Latin mark on a Hebrew letter may be), or that adds no ink, shows by its
// code, and so does every mark after it.  A character's verdict is kept
// for its font, and a mark's for its font and what it stands on, so a text
// costs time in proportion to its size and to the characters new in it; a
// character outside any font shows as the missing glyph (mostly a box) does.
QString withInklessByCode(const QString& shown, const QFont& font);
// shown, a command word or line as the rule of command words shows it
// (shownCommandWord, visibleCommandLine), as withInklessByCode gives it,
// and besides with each character outside ASCII that draws like ASCII
// shell punctuation (a quote, "#", "|", "/", a bracket, a dot) where font
// draws it by its code, whether or not Unicode's data names it a
// look-alike: U+0674 and U+0559 draw like quotes, an ideograph U+4E95 like
// "#"; and each character that no font draws, whose missing glyph is the
// same box for all of them.  The glyph is judged by where its ink stands
// on the line, its size, its pieces and holes and its outline, against
// that punctuation in font and in the character's own font; each
// character's verdict is kept for its font.
QString withShellLookAlikesByCode(const QString& shown, const QFont& font);
// Whether the character code draws like ASCII shell punctuation where font
// draws it, judged anew, as withShellLookAlikesByCode judges it: with the
// cheap tests first, or, when fully, comparing the glyph whole with every
// punctuation glyph.  The two give the same verdict.
bool drawsLikeShellPunctuation(const QFont& font, uint code, bool fully);
// Forgets every verdict kept on what the fonts draw, as when fonts come or
// go: the next text is judged anew, as on its first sight.
void forgetGlyphVerdicts();
// The command word that a box shows as text in font: the inverse of
// withShellLookAlikesByCode(shownCommandWord(word), font); false when text
// is not the one writing that gives.
bool readShownCommandWord(const QString& text, const QFont& font, std::string& word);

// A text of the plan shown on one line of a label (a title, a name): plain,
// each character that would not show as itself, or leaves no ink in the
// label's font, by its code (visibleLine),
// cut with an ellipsis to the width the label has whenever that changes, the
// whole text its tooltip while cut.  The label asks for no more than its
// screen's available width and needs no more than a few characters, so that
// no title widens its window past the screen.
void setElidedText(QLabel* label, const QString& text);
// The same for a text of the plan on a button's one line (the running
// session's bar): an "&" in it shows as itself and names no shortcut key.
void setElidedText(QAbstractButton* button, const QString& text);
// A sentence that may hold a text of the plan, shown plain in a label that
// wraps at its blanks: a word wider than half the screen's available width
// cannot widen the label beyond that (it is cut at the label's edge, the
// whole text then the label's tooltip), so that no word pushes its window
// past the screen.
void setWrappedText(QLabel* label, const QString& text);
// The whole text that setElidedText last gave the label, as it shows; empty
// for a label it never had.
QString elidedSource(const QLabel* label);
// The same for a button.
QString elidedSource(const QAbstractButton* button);
// A window title that holds a text of the plan: shown by visibleLine and cut
// with an ellipsis to the available width of the window's screen.
void setElidedWindowTitle(QWidget* window, const QString& title);

// text with each character that would hide or turn the text around it
// shown by its code (visibleText), its lines and tabs kept: for a question
// whose text is a QString, before what draws it is judged in the font of
// the widget that shows it (withInklessByCode).
QString visibleLines(const QString& text);
// A text shown on one line, a choice: each character that would hide or
// turn the text around it, or that draws nothing in font, by its code, its
// line breaks and tabs too.
QString visibleLine(const QString& text, const QFont& font);
// A window's title, which the window manager draws in a font of its own:
// by what its characters are only.
QString visibleLine(const QString& text);

// A tooltip that shows text as written: Qt takes a tooltip that looks like
// markup for markup, and offers no plain format for it, so the text goes in
// escaped inside a paragraph of its own.
QString plainToolTip(const QString& text);

// A question's text shown as a label shows it, as plain text, wrapping at
// the blanks and, within a word wider than its width, anywhere, so that no
// word widens its window past the screen.  No character takes a meaning of
// its own in it: each one that would not show as itself (showsAsItself)
// shows by its code, whoever calls.  Its lines read left to right, and the
// words of a line in the order they stand, whatever their script.  Its
// height follows its width, for the layout around it to give it room or to
// scroll it; the reader can select and copy it, and a copy holds text()
// exactly.  A character that draws nothing in its font shows by its code
// too (withInklessByCode), also after a change of font.  What it costs to
// show and to measure grows with the text's size.
class OVWrappedTextQt : public QTextEdit
{
    Q_OBJECT

public:
    explicit OVWrappedTextQt(QWidget* parent);
    ~OVWrappedTextQt() override;

    void setText(const QString& text);
    // The text as it shows, each character that would not show as itself by
    // its code; toPlainText() holds the marks that lay it out besides.
    QString text() const;

    // At a width that reads well: as wide as its widest line, up to about
    // eighty characters.
    QSize sizeHint() const override;
    // A few characters wide and a line high.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    // Its lines stay in the middle of a height taller than they need, as a
    // label's do beside its icon.
    void resizeEvent(QResizeEvent* event) override;
    // A new font lays the text out anew, and judges its characters anew.
    void changeEvent(QEvent* event) override;
    // What is selected, as text() holds it: without the marks put in to lay
    // it out.
    QMimeData* createMimeDataFromSelection() const override;

private:
    // shown, the text as it shows, put in the view and measured anew.
    void showText(const QString& shown);
    // The width of the widest line and the height of the text laid out at
    // width.
    QSize laidOutSize(int width) const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
