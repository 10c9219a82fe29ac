// Natural-language date texts: "now +3d", "next friday", "15 mar 2024 2:30pm", ...
#pragma once

#include <string>

namespace Omvari {

class OVDate;
class OVDateDetails;
class OVTokenSet;
class OVWorkDayList;

// The date a text denotes.  Relative items count from base when it is given
// and valid, else from today 12:00 in the locale's default zone.  Working
// days are those of workDays, or Monday to Friday without one.  An empty or
// blank text gives the infinite date, an unreadable one the null date.  The
// work of one call is bounded whatever the text and the work-day list say.
// OVDate::parse is this function.
OVDate parseDate(const std::string& text, const OVWorkDayList* workDays, const OVDate* base);

// Cuts a date text into tokens: a run of digits, a word (letters and
// underscores beginning with a letter, upper-cased), one blank for a run of
// white space, and every other byte alone.  False, with the set partly
// filled, when a number or word is longer than maxDateTokenLength.
bool tokeniseDateText(OVTokenSet& tokens, const std::string& text);
constexpr std::size_t maxDateTokenLength = 511;

// When the next tokens spell AM or PM, takes them and sets the cursor's hour
// from hour (12 AM is 0, PM adds 12 to 0..11) and answers true; otherwise
// leaves the cursor and every token but leading blanks, and answers false.
bool applyAmPm(OVTokenSet& tokens, int hour, OVDateDetails& cursor);

} // namespace Omvari
