// Plain text fields that give back exactly what they were given, whatever it holds.
#pragma once

#include <string>

class QTextEdit;

namespace Omvari {

// Shows text in edit as plain text that reads back byte for byte (fieldText).  A line feed
// starts a line.  A character that a text document cannot hold as itself or draws as a line
// break of its own (a carriage return, U+2028, U+2029, U+FEFF and the noncharacters such as
// U+FDD0), and each byte that is not UTF-8, shows by its code ("\x0d", "\u2029", "\xff") in a
// shaded run: the user sees where a line truly ends and keeps the character by keeping its code.
// Every other character, U+00A0 included, stands as itself.  Nothing happens when edit already
// gives back text, so a reload keeps the cursor where the user types; otherwise the undo history
// starts anew.  The caller blocks the edit's signals where a change must not count as the user's.
void setFieldText(QTextEdit* edit, const std::string& text);

// What edit holds, the inverse of setFieldText: each shaded run whose code still stands whole
// as the stored characters it shows, every other character as itself (never as
// QTextEdit::toPlainText gives it, which makes U+00A0 a space and U+2028 a line feed), the
// lines parted by line feeds.  Text typed or pasted is read as it stands in the field.
std::string fieldText(const QTextEdit* edit);

// How many lines fieldText has read in this process, over all fields: what a keystroke costs is
// counted by it, never timed.
long long fieldTextLinesRead();

} // namespace Omvari
