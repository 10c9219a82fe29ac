// Natural-language date texts: "now +3d", "next friday", "15 mar 2024 2:30pm", ...
#pragma once

#include <string>
#include <vector>

#include "LibDate/date/ovtimezone.h"

namespace Omvari {

class OVDate;
class OVDateDetails;
class OVTokenSet;
class OVWorkDayList;

// The day and month names a date text is read with.  User: the names the user has chosen (the
// system's, read as they stand in the text, and the built-in ones), as every text a person
// types is read.  BuiltIn: the built-in names alone, whatever the user has chosen: a text the
// program composed with them and keeps (a repeat rule) reads as it was written under every
// locale, where a locale's own name that begins like a built-in one ("marraskuuta" for "Mar")
// or spells it ("Sat", September in Hausa) would move it to another day.
enum class OVDateNames { User, BuiltIn };

// The date a text denotes.  Relative items count from base when it is given
// and valid, else from today 12:00 in zone (by default the locale's default
// zone, the zone of new dates); a text that names no zone of its own is read
// in base's zone, or else in zone.  Working
// days are those of workDays, or Monday to Friday without one.  An empty or
// blank text gives the infinite date, an unreadable one the null date.  A
// date that begins with a four-digit year ("2026-12-17 14:30:00", the form
// dates the user entered are stored in) is read year first under every date
// format.  The work of one call is bounded whatever the text and the
// work-day list say.  OVDate::parse is this function.
// names: the day and month names the text is read with (below).
OVDate parseDate(const std::string& text, const OVWorkDayList* workDays, const OVDate* base,
    int zone = OVZoneDefault, OVDateNames names = OVDateNames::User);

// A date text read once: cleaned as parseDate cleans it and cut into its tokens, for
// parseDateText to apply to as many bases as a walk needs (a repeat's rule at every step).  Applied
// to a base, it gives exactly the date parseDate gives for the text and that base.
struct OVDateText
{
    std::vector<std::string> tokens; // tokeniseDateText's tokens, blanks included
    bool cut = false; // every token was within maxDateTokenLength
    bool blank = true; // nothing but white space: the infinite date
    OVDateNames names = OVDateNames::User; // the names the text is read with
};
OVDateText readDateText(const std::string& text, OVDateNames names = OVDateNames::User);
// parseDate of the text that text was read from.
OVDate parseDateText(const OVDateText& text, const OVWorkDayList* workDays, const OVDate* base,
    int zone = OVZoneDefault);

// Why a text kept in a plan (a repeat rule, an exclusion, a date variable, a query's range)
// would be refused if typed now for a zone it writes, naming it ("GMT+14 DST is GMT+15: ...",
// "no zone is GMT+12:30", "in GMT+5:75 the minutes of a zone must be 0 to 59"); empty when none
// would be.  parseDate reads such a text as the versions that let it be typed did: a code a plan
// may hold (isExplicitTimeZone) keeps its offset and code, any other offset is universal time,
// and a zone's minutes of 60 or more carry into its hour.  The one reader decides both.
std::string keptZoneRefusal(const std::string& text, OVDateNames names = OVDateNames::User);
// Why the zone of a code would be refused if typed now, naming it as it is written ("GMT+14 DST
// is GMT+15: ..."); empty for a code a clock shows (isClockZone) and for the special codes.
std::string zoneCodeRefusal(int code);

// A date text as a user typed it into a field, read as parseDate reads it
// but exactly: a day, month, hour, minute or second written out of range
// ("31/04/27", "0/1/27", "12:61") is refused, never carried into another
// date, and four digits before a date separator are the year of a
// year-first date ("2026-12-20", "2027-2-3", "2026/12/20", "2027.03.21").
// Relative items ("now +2 weeks", "next friday", "+3d") still carry as date
// arithmetic does.  A weekday written with a date must be that date's
// ("Tue 05/01/27" is refused where 05/01/27 is a Saturday); alone, it is
// that day of this week as parseDate reads it.  A day or month name is read
// whole or by a beginning at least as long as its short form (three letters,
// or the system's own shorter one such as "wt."): a letter or two is no name,
// so "09:00d" is refused, not 09:00 in December.  A date outside the years of an ordinary date
// (OVDate::firstYear to lastYear, shown and in universal time) is refused,
// so that nothing typed reads as "never" or "not set".  A zone no clock
// shows (isClockZone), a zone's minutes of 60 or more, a zone written with
// seconds or named UTC is refused with a reason that names it as typed
// (keptZoneRefusal gives the same for a kept text).  A refused text
// gives the null date and, in reason, why it names
// no date ("the day must be 1 to 30 in April"); an unreadable one leaves
// reason empty.  OVDate::readTyped is this function; every date field,
// dialog and cell reads what the user typed through it, while stored and
// composed texts keep to parseDate.
OVDate parseTypedDate(const std::string& text, const OVWorkDayList* workDays, const OVDate* base,
    std::string* reason, int zone = OVZoneDefault);

// The zone a text made for showing shown was read in, for reading that text,
// or the user's change of it, back: the text names the zone of a date in any
// zone but the machine's own, so the date's own clock is the one its text
// leaves out (OVWallClock::clockOf): the machine's for a date on it, whatever
// code that clock has at the instant the text is read, else the date's code.
// Without a date (null or infinite: a field shown empty) the
// locale's default zone, in which new dates are made.  A stored date text
// (storedDateTimeFormat) is read in OVZoneLocal likewise: it leaves out only
// the machine's zone, whatever the preferences said when it was written.
int shownZone(const OVDate& shown);

// A time of day as typed into a field ("9:30", "17:00:15", "5pm", "12 AM"), read exactly as
// parseTypedDate reads a time: hours 0 to 23, or 1 to 12 with AM or PM, minutes and seconds 0 to
// 59, whole seconds.  A text that writes a day ("9.30", "monday 9:00") or that reads as another
// time from another moment ("now", "tomorrow 9:00", "23:00 +2h") is no time of day.  True with
// the seconds from midnight (0 to 86,399) in seconds; otherwise false, seconds untouched, and in
// reason why, in words about the time.  Every time-of-day field reads what the user typed
// through it.
bool parseTypedTimeOfDay(const std::string& text, int& seconds, std::string& reason);

// The unit an offset's word names ("+3 Days", "+1 Hr", "+2 Mo"), chosen by how the word (upper
// case, as tokeniseDateText gives it) begins, as every date text reads an offset; None for a word
// that names none.  isTypedOffsetUnit: whether a typed offset may name the word at all.
enum class OVOffsetUnit { None, Second, Minute, Hour, Day, WorkDay, Week, Month, Year };
OVOffsetUnit offsetUnitOf(const std::string& word);
bool isTypedOffsetUnit(const std::string& word);

// The year that two written digits (0 to 99) stand for in currentYear: the
// current century's, or the one before when that would put it more than ten
// years ahead.  The reader and the formatter share it, so that a date is
// written with two digits only when they read back as its own year.
int yearOfTwoDigits(int digits, int currentYear);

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
