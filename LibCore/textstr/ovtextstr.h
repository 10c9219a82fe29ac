// Free functions on byte-string texts: search, split, CSV, escaping, numbers.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class QString;

namespace Omvari {

// Texts are byte strings; no character set is assumed.  Case and character
// classes are those of the "C" locale whatever the process locale is: only
// A-Z/a-z are letters, only 0-9 digits.  Numbers are read and written in the
// C locale as well.  No function keeps state that a caller could see (the
// spoof checker of command words is made once, and copied for each thread;
// what it tells of a single character is kept for the process), so any
// thread may call them.

// The C locale's digits and letters, one byte each: 0-9, and A-Z and a-z.
constexpr bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}
constexpr bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// ---------------------------------------------------------------------------
// Search and extraction.  A position outside 0..length raises
// OVErrC_StringBounds as an internal error; when that does not throw the
// result is 0 and an output text is left empty.
// ---------------------------------------------------------------------------

// Position of the first pattern at or after from; the length when none.
int findText(const std::string& text, const std::string& pattern, int from);
// out = text from position from up to the next delimiter (or the end); the
// result is the delimiter's position, or the length when there is none.
int extractUntilText(
    const std::string& text, std::string& out, const std::string& delimiter, int from);
int extractUntilChar(const std::string& text, std::string& out, char delimiter, int from);

// Position of pattern in text, both compared upper-cased; std::string::npos
// (all bits set) when absent.  The pattern comes first.
std::uint64_t findTextNoCase(const std::string& pattern, const std::string& text);
// Index of the one entry equal to text (or beginning with it, with prefix);
// -1 when none or several match.
int findUniqueEntry(
    const std::string& text, const std::vector<std::string>& entries, bool prefix, bool ignoreCase);
// Same length and equal once upper-cased.
bool compareNoCase(const std::string& a, const std::string& b);

// ---------------------------------------------------------------------------
// Splitting, replacing, CSV.
// ---------------------------------------------------------------------------

// before = bytes ahead of the first separator, after = bytes behind it; with
// no separator before is empty and after the whole text.  Always OVErrC_ok.
int splitAtChar(const std::string& text, char separator, std::string& before, std::string& after);
// Pieces between separators, empty ones included, except that an empty last
// piece is left out ("a," gives only "a").
std::vector<std::string> splitText(const std::string& text, char separator);
void splitText(const std::string& text, char separator, std::vector<std::string>& out);
// Every occurrence of from, left to right and never inside an inserted to.
std::string replaceText(const std::string& text, const std::string& from, const std::string& to);
// The text in double quotes with inner double quotes doubled.
std::string quoteText(const std::string& text);
// Fields of the next comma-separated record; a quoted field may span lines.
std::vector<std::string> readCsvRecord(std::istream& stream);
// One quoted field of a CSV line.  A spreadsheet evaluates a cell that
// begins with "=", "+", "-" or "@" as a formula, so such a text gets an
// apostrophe in front, inside the quotes, unless the whole text is a plain
// number ("-12.5" stays a number).
std::string csvField(const std::string& text);

// ---------------------------------------------------------------------------
// Cleaning and single-line escaping.
// ---------------------------------------------------------------------------

// In place, in this order: tabs to blanks; line feeds and carriage returns
// removed; leading blanks, tabs and line feeds removed; trailing blanks,
// tabs, line feeds and carriage returns removed.  The text ends at its first
// zero byte.
void cleanWhitespace(
    std::string& text, bool tabsToSpaces, bool removeLineBreaks, bool trimStart, bool trimEnd);
// The same on a writable zero-terminated string; null raises OVErrC_Assert.
void cleanWhitespace(
    char* text, bool tabsToSpaces, bool removeLineBreaks, bool trimStart, bool trimEnd);
// A copy trimmed of blanks, tabs and line breaks at the chosen ends, with
// line breaks and tabs inside made blanks when asked (never removed).
std::string cleanedText(const std::string& text, bool tabsToSpaces, bool lineBreaksToSpaces,
    bool trimStart, bool trimEnd);
// Line feed -> "\n", backslash -> two backslashes; carriage returns and zero
// bytes dropped.  The result holds no line break.
std::string escapeText(const std::string& text);
// Inverse of escapeText; a trailing lone backslash stays.
std::string unescapeText(const std::string& text);
// Whether the code point c shows as itself where plan text or a path is
// shown: only a letter, a mark, a number, a punctuation mark or a symbol
// that draws something of its own, or the plain space.  Every other one
// shows by its code: controls, format characters (bidirectional overrides,
// zero-width characters, tags), line and paragraph separators and every
// space but the plain one, noncharacters (U+FDD0 to U+FDEF, U+xFFFE and
// U+xFFFF), private-use, surrogate and unassigned code points, the object
// replacement and replacement characters, and the blank-looking and
// default-ignorable characters of the allowed categories (the braille
// blank, the Hangul fillers, variation selectors).  The one place that
// decides; visibleText and readsAsOneWord ask it.
bool showsAsItself(char32_t c);
// How a character that does not show as itself is written: "\x1b" for
// ASCII, "\u202e" up to U+FFFF, "\U000e0041" beyond.
std::string codeText(char32_t c);
// The UTF-8 bytes of the code point c, up to U+10FFFF.
std::string utf8Text(char32_t c);
// The code point that starts at text[i] and the length of its UTF-8
// sequence; 0 where no well-formed sequence starts (an overlong form, a
// surrogate, past U+10FFFF, a cut sequence).
std::size_t utf8CodePointAt(const std::string& text, std::size_t i, char32_t& codePoint);
// text as a person reads it in a question: each character that does not
// show as itself (showsAsItself), each combining mark that does not follow
// a letter (at the start, after a space, a quote, a digit or a character
// shown by its code, where it would join what stands before it), and each
// combining mark past the third on one letter, shows as its code ("\x1b",
// "\u202e", "\U000e0041"), and so does each byte past ASCII of a text that
// is not UTF-8.  A line feed shows as "\n", unless keepLines keeps line
// feeds and tabs to lay the text out; inside quotes a double quote and a
// backslash show escaped as well.  Where the result would grow past maxBytes
// it stops before that character, and "..." follows, so a cut never splits
// a character or an escape.
std::string visibleText(const std::string& text, bool inQuotes, bool keepLines,
    std::size_t maxBytes = std::string::npos);
// The first maxCharacters characters of text as written, and in leftOut how
// many characters follow them (a byte that is not UTF-8 counts as one): what
// may show of a text whose length has no bound, cut before anything measures it.
std::string textHead(const std::string& text, std::size_t maxCharacters, std::size_t& leftOut);
// The first maxCharacters characters of text as visibleText shows them, and
// in leftOut how many characters follow them (a byte that is not UTF-8
// counts as one): a long text shown in a few words, whatever its length.
std::string visibleHead(
    const std::string& text, bool inQuotes, std::size_t maxCharacters, std::size_t& leftOut);
// Whether shownCommand writes text as it stands, without quotes: not empty,
// UTF-8, without a space, a quote, an apostrophe or a backslash, and every
// character one that shows as itself in a command word.
bool readsAsOneWord(const std::string& text);
// Command words as a person reads them in a question: a writing of the
// words that reads back as exactly them, whatever they hold.  The words
// stand apart at single plain spaces.  A word stands as it is when it reads
// as one word, else in ASCII double quotes, inside which a double quote and
// a backslash are escaped, a line feed is "\n", and every character that
// does not show as itself in a command word is written by its code ("\x09",
// "\u0332", "\U000e0041"; a byte that is not UTF-8 as "\xff").
//
// Which characters show as themselves in a command word: printable ASCII
// always.  Beside it, the word is taken in runs between ASCII punctuation,
// spaces, controls and bytes that are not UTF-8, and each run is judged
// alone by Unicode's security profile for identifiers (ICU's spoof checker,
// highly restrictive: one script or a mix it allows, characters of its
// recommended set, no invisible or hidden-overlay sequence, no digits of
// two systems), as browsers judge each label of an address.  A run that
// holds a character outside ASCII and whose confusable skeleton is ASCII
// only fails as well: it is a whole-script look-alike of an ASCII word
// (Cyrillic "\u0441\u043e\u0440\u0443" of "copy").  In a run that
// fails, every character outside ASCII shows by its code.  In a run that
// passes, a character outside ASCII shows as itself when it shows as itself
// in plain text (visibleText; a mark only on a letter), is not a modifier
// letter of no script of its own, such as the apostrophe-like U+02BC that
// the profile lets through, and its confusable skeleton (taken alone) holds
// no ASCII punctuation: U+05D9 and U+05F2, like quotes, U+30CE and U+4E3F,
// like "/", U+0660, like ".", show by their codes in any run, a run of one
// character between ASCII punctuation included.
std::string shownCommand(const std::vector<std::string>& words);
// A command line as written, as visibleText shows it but by the rule of
// command words, so that no look-alike quote or lone mark in the line
// seems to join or part its words.
std::string visibleCommandLine(const std::string& line);
// One command word as the box that holds it in a question shows it, by the
// rule of command words: no quotes, as the box draws where the word begins
// and ends, so a double quote shows as itself; a backslash shows escaped, a
// line feed as "\n", and every character that may not show as itself by
// its code, so that the shown text reads back as exactly the word
// (readShownCommandWord).
std::string shownCommandWord(const std::string& word);
// The word that shownCommandWord shows as text; false when text is not a
// writing that it gives.
bool readShownCommandWord(const std::string& text, std::string& word);
// The word that text writes with the escapes of shownCommandWord, each one
// read, whichever characters it writes by their codes; false when it holds
// a backslash that starts no such escape.  Whether text is the one writing
// of the word, by whatever rule shows it, is for the caller to check.
bool readWordCodes(const std::string& text, std::string& word);
// The words that a shown command stands for (the inverse of shownCommand);
// false when text is not a writing that shownCommand gives.
bool readShownCommand(const std::string& text, std::vector<std::string>& words);

// ---------------------------------------------------------------------------
// Numbers and truth values.  A format holds exactly one conversion of the
// value's kind (d i o u x X for whole numbers, f F e E g G a A for reals) with
// optional flags, a width and a precision of up to three digits, and any
// literal text.  A format that does not qualify is replaced by the default
// ("%d", "%ld", "%f"), as is an empty one.
// ---------------------------------------------------------------------------
std::string intToText(int value, const std::string& format);
std::string longToText(long value, const std::string& format);
// Empty when value == emptyValue (never for NaN).
std::string doubleToText(double value, const std::string& format, double emptyValue);
// Whether doubleToText takes format as it stands rather than the default.
bool isRealNumberFormat(const std::string& format);
// The fewest decimals N with which "%.Nf" writes value so that it reads back
// as value: what a shown number needs so that writing it back changes
// nothing.  0 for a whole number and for a value that is not finite.
int decimalsToReadBack(double value);
std::string boolToText(bool value);

// The default for an empty text; otherwise the longest numeric prefix after
// leading white space, 0 when there is none.  Whole numbers saturate at the
// limits of their type.
int textToInt(const std::string& text, int defaultValue);
long textToLong(const std::string& text, long defaultValue);
double textToDouble(const std::string& text, double defaultValue);
// True exactly when textToInt gives a number other than 0 ("true" is false).
bool textToBool(const std::string& text, bool defaultValue);

// ---------------------------------------------------------------------------
// Pattern matching and C strings.
// ---------------------------------------------------------------------------

// Whole-subject match of pattern, wildcard or regular-expression syntax.
// Both texts are Latin-1 and end at their first zero byte.
bool matchPattern(
    const std::string& pattern, const std::string& subject, bool wildcard, bool caseSensitive);
// A malloc'ed copy of source ("" for null), stored into *slot when slot is
// given; with replace the buffer *slot held before is freed first.  Null when
// the allocation fails.
char* copyText(const char* source, char** slot, bool replace);

// ---------------------------------------------------------------------------
// Qt's strings, at the calls into Qt: texts are UTF-8 on both sides, and every
// byte counts (a zero byte does not end the text).
// ---------------------------------------------------------------------------
QString toQString(const std::string& text);
std::string fromQString(const QString& text);

} // namespace Omvari
