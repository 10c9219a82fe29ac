// How the toolkit shows a text that may hold a plan's or a path's words: as plain text that wraps.
#pragma once

class QLabel;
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

// Every label inside widget shows its texts as plain text: for the dialogs
// Qt builds itself (input dialogs, QMessageBox), whose labels a caller does
// not set one by one.
void makeLabelsPlain(QWidget* widget);

// A tooltip that shows text as written: Qt takes a tooltip that looks like
// markup for markup, and offers no plain format for it, so the text goes in
// escaped inside a paragraph of its own.
QString plainToolTip(const QString& text);

// text with an invisible break chance after every run of so many characters
// without a blank, so that a very long word wraps within the width of its
// label instead of widening the window past the screen.  Shows the same.
QString wrappableText(const QString& text);

} // namespace Omvari
