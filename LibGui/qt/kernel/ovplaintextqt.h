// How the toolkit shows a text that may hold a plan's or a path's words: as plain text that wraps.
#pragma once

#include <QTextEdit>

class QLabel;
class QResizeEvent;
class QString;
class QWidget;

namespace Omvari {

// A title, a file name, a value or a command word shown in a label never
// becomes markup, whatever it looks like: every label that may show one
// takes its text through here.  The label keeps the plain format for its
// later texts too.
void setPlainText(QLabel* label, const QString& text);

// text with each character that would hide or turn the text around it
// shown by its code (visibleText), its lines and tabs kept: for a question
// whose text is a QString.
QString visibleLines(const QString& text);

// A tooltip that shows text as written: Qt takes a tooltip that looks like
// markup for markup, and offers no plain format for it, so the text goes in
// escaped inside a paragraph of its own.
QString plainToolTip(const QString& text);

// A question's text shown as a label shows it, as plain text, wrapping at
// the blanks and, within a word wider than its width, anywhere, so that no
// word widens its window past the screen and nothing is put into the text:
// toPlainText() is the text it was given.  Its height follows its width,
// for the layout around it to give it room or to scroll it; the reader can
// select and copy it.
class OVWrappedTextQt : public QTextEdit
{
    Q_OBJECT

public:
    explicit OVWrappedTextQt(QWidget* parent);
    ~OVWrappedTextQt() override;

    void setText(const QString& text);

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

private:
    // The width of the widest line and the height of the text laid out at
    // width, or on lines as long as they come for a negative width.
    QSize laidOutSize(int width) const;
};

} // namespace Omvari
