// DiaryEntry: reading and writing an entry field by field through its name and a text.
#include "AppOmvariDiary/diary/entry/diaryentry.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/entry/repeatrun.h"
#include "AppOmvariDiary/diary/fields/entryfield.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibObject/container/ovcalcpair.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <iterator>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace Omvari {

namespace {

using namespace EntryField;

// The full date-time form; a null or infinite date reads empty.
std::string dateText(const OVDate& date)
{
    return date.isValid() ? date.format("") : std::string();
}

std::string durationText(const OVDuration& duration)
{
    return duration.toText(true);
}

// Empty for a zero duration.
std::string durationTextUnlessZero(const OVDuration& shown, const OVDuration& tested)
{
    return tested == OVDuration() ? std::string() : durationText(shown);
}

std::string intText(int value)
{
    return std::to_string(value);
}

// The leading integer as the C library reads it (blanks, a sign, digits),
// clamped to the int range instead of overflowing.
int leadingInt(const std::string& text)
{
    size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    long long value = 0;
    for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos) {
        value = value * 10 + (text[pos] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

bool leadingFlag(const std::string& text)
{
    return leadingInt(text) != 0;
}

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A number in the C form, blanks around it and a plus sign allowed; the
// whole of digits must be the number.
template <class T> bool wholeCNumber(std::string_view digits, T& value)
{
    digits = trimmed(digits);
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-')
            return false;
    }
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    return error == std::errc() && stop == end;
}

// A finite number as a person types it under the locale, so that the field's shown text
// reads back and a text the locale would not write is refused (why says how to write it).
bool wholeNumber(const std::string& text, double& value, std::string* why = nullptr)
{
    return OVLocale::instance().readTypedNumber(text, value, why);
}

enum class Verdict {
    Value, // a value of the field
    OutOfRange, // of the field's kind, beyond its range
    None, // no value of the field's kind
};

// A percentage: a number in the locale's form, a '%' after it allowed, 0 to 100; blank is 0.
// number gets what the text names.
Verdict percentVerdict(const std::string& text, double& number, std::string* why = nullptr)
{
    number = 0;
    if (isBlank(text))
        return Verdict::Value;
    std::string_view digits = trimmed(text);
    if (!digits.empty() && digits.back() == '%')
        digits.remove_suffix(1);
    if (!wholeNumber(std::string(digits), number, why))
        return Verdict::None;
    return number >= 0 && number <= 100 ? Verdict::Value : Verdict::OutOfRange;
}

bool wholeInteger(const std::string& text, int& value)
{
    return wholeCNumber(std::string_view(text), value);
}

// Digits only, as a choice is numbered.
bool choiceNumber(const std::string& text, int low, int high)
{
    if (text.empty() || text.size() > 9
        || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int number = std::stoi(text);
    return number >= low && number <= high;
}

bool isEntryTypeName(const DiaryBase*, const std::string& text)
{
    return text == DiaryEntry::getEntryTypeName(DiaryEntry::textToEntryType(text));
}

// 0 manual, 1 from the time spent, 2 from the time range.
bool isProgressMode(const DiaryBase*, const std::string& text)
{
    return choiceNumber(text, 0, 2);
}

bool isAutoBaselineMode(const DiaryBase*, const std::string& text)
{
    const int mode = EntryBaseline::textToAutoMode(text);
    return choiceNumber(text, 0, 4) || text == EntryBaseline::autoModeToText(mode);
}

// A number, or the name of a resource of the plan.
bool isResourceOfPlan(const DiaryBase* plan, const std::string& text)
{
    int id = 0;
    return wholeInteger(text, id) || (plan && plan->findResource(text));
}

// A number, or the name of a time type of the plan.
bool isTimeTypeOfPlan(const DiaryBase* plan, const std::string& text)
{
    return choiceNumber(text, 0, INT_MAX) || (plan && plan->findTimeType(text));
}

// A length as typed, read as its check read it; a text written without the check is read
// as a kept text.
OVDuration parsedDuration(const std::string& text)
{
    OVDuration duration;
    if (!OVDuration::readTyped(text, duration))
        duration.setText(text, 0);
    return duration;
}

// What a text must be to be a value of a field.  A text that is none is
// refused by the check and by the write alike, so that nothing the field held
// is replaced by what a text that means nothing would give.
enum class Kind {
    Text, // any text
    Number, // a finite number
    Percent, // a number, a '%' after it allowed; 0 to 100
    Length, // a length of time; empty is none
    Date, // a date; empty is none
    Flag, // a whole number, 0 for false; empty is false
    Choice, // empty (the first choice) or one the field's choice test takes
    DateList, // days and runs of days the repeat exclusions read; empty is none
};

// A field that holds a date: the date it holds, and how a date is written to it.
struct DateRule
{
    OVDate (*held)(const DiaryEntry& entry);
    void (*write)(DiaryEntry& entry, const OVDate& date);
    bool onWorkDays; // relative texts count the entry's working days
};

// One field: how it reads, how a text writes it, when it is locked and what
// its texts must be.  The aspect a field lives in may be missing: it then
// reads empty (or 0 for a flag) and a write changes nothing.
struct FieldRule
{
    const char* name;
    std::string (*read)(const DiaryEntry& entry);
    void (*write)(DiaryEntry& entry, const std::string& value); // null: computed, never written
    bool lockedByChildren; // read-only while the entry has children
    Kind kind;
    // Kind::Choice: whether a text names one of the field's choices in the plan (null: none).
    bool (*isChoice)(const DiaryBase* plan, const std::string& text) = nullptr;
    // A field that holds a date (write is then null): its texts are read by fieldDate alone.
    const DateRule* date = nullptr;
};

// Whether a text or a date writes the field of rule; if not, its value is computed.
bool isWritable(const FieldRule& rule)
{
    return rule.write || rule.date;
}

// Start_Time or End_Time of the spent slot.
void writeSpentEnd(DiaryEntry& entry, const OVDate& date, bool atStart)
{
    EntrySpent* spent = entry.getSpent();
    if (!spent)
        return;
    const OVDateSlot slot = spent->getDate();
    spent->setDate(atStart ? OVDateSlot(date, slot.getEnd()) : OVDateSlot(slot.getStart(), date));
    entry.markChanged(true);
}

OVDate spentEnd(const DiaryEntry& entry, bool atStart)
{
    const EntrySpent* spent = entry.getSpent();
    if (!spent)
        return OVDate::infinite();
    return atStart ? spent->getDate().getStart() : spent->getDate().getEnd();
}

// Start_After or Due_Date; the spent slot follows.
void writeTimeLimit(DiaryEntry& entry, const OVDate& date, bool startAfter)
{
    EntryTime* time = entry.getTime();
    EntrySpent* spent = entry.getSpent();
    if (!time || !spent)
        return;
    const OVDate current = startAfter ? time->getOwnStartAfter() : time->getOwnDue();
    // The date the entry has already changes nothing: the spent slot is
    // entered again only for a new date.
    if (date == current)
        return;
    const ItemDateMove to = ItemDateMove::to(date);
    if (startAfter)
        entry.moveTaskDates(date, time->getOwnDue(), to, ItemDateMove());
    else
        entry.moveTaskDates(time->getOwnStartAfter(), date, ItemDateMove(), to);
    spent->initDate(spent->getDate());
}

OVDate timeLimit(const DiaryEntry& entry, bool startAfter)
{
    const EntryTime* time = entry.getTime();
    if (!time)
        return OVDate::infinite();
    return startAfter ? time->getOwnStartAfter() : time->getOwnDue();
}

// The repeat range's fields are the range the user entered: the calculated
// one loses its ends while the entry does not repeat, and takes a parent's
// ends in, so that showing it would lose or invent a stored date.
void writeRepeatRangeEnd(DiaryEntry& entry, const OVDate& date, bool atStart)
{
    EntryRepeat* repeat = entry.getRepeat();
    if (!repeat)
        return;
    const OVDateSlot range = repeat->getRepeatRangePair().orig;
    repeat->setRepeatRange(
        atStart ? OVDateSlot(date, range.getEnd()) : OVDateSlot(range.getStart(), date));
}

OVDate repeatRangeEnd(const DiaryEntry& entry, bool atStart)
{
    const EntryRepeat* repeat = entry.getRepeat();
    if (!repeat)
        return OVDate::infinite();
    const OVDateSlot& range = repeat->getRepeatRangePair().orig;
    return atStart ? range.getStart() : range.getEnd();
}

void writeBaselineEnd(DiaryEntry& entry, const OVDate& date, bool atStart)
{
    EntryBaseline* baseline = entry.getBaseline();
    if (!baseline)
        return;
    const OVDateSlot slot = baseline->getOrigStartEnd();
    baseline->setStartEnd(
        atStart ? OVDateSlot(date, slot.getEnd()) : OVDateSlot(slot.getStart(), date));
}

OVDate baselineEnd(const DiaryEntry& entry, bool atStart)
{
    const EntryBaseline* baseline = entry.getBaseline();
    if (!baseline)
        return OVDate::infinite();
    return atStart ? baseline->getOrigStartEnd().getStart() : baseline->getOrigStartEnd().getEnd();
}

const DateRule startTimeDate { [](const DiaryEntry& e) { return spentEnd(e, true); },
    [](DiaryEntry& e, const OVDate& d) { writeSpentEnd(e, d, true); }, false };
const DateRule endTimeDate { [](const DiaryEntry& e) { return spentEnd(e, false); },
    [](DiaryEntry& e, const OVDate& d) { writeSpentEnd(e, d, false); }, false };
const DateRule startAfterDate { [](const DiaryEntry& e) { return timeLimit(e, true); },
    [](DiaryEntry& e, const OVDate& d) { writeTimeLimit(e, d, true); }, true };
const DateRule dueDate { [](const DiaryEntry& e) { return timeLimit(e, false); },
    [](DiaryEntry& e, const OVDate& d) { writeTimeLimit(e, d, false); }, true };
const DateRule beginRepeatingDate { [](const DiaryEntry& e) { return repeatRangeEnd(e, true); },
    [](DiaryEntry& e, const OVDate& d) { writeRepeatRangeEnd(e, d, true); }, false };
const DateRule finishRepeatingDate { [](const DiaryEntry& e) { return repeatRangeEnd(e, false); },
    [](DiaryEntry& e, const OVDate& d) { writeRepeatRangeEnd(e, d, false); }, false };
const DateRule baselineStartDate { [](const DiaryEntry& e) { return baselineEnd(e, true); },
    [](DiaryEntry& e, const OVDate& d) { writeBaselineEnd(e, d, true); }, false };
const DateRule baselineEndDate { [](const DiaryEntry& e) { return baselineEnd(e, false); },
    [](DiaryEntry& e, const OVDate& d) { writeBaselineEnd(e, d, false); }, false };

void writeComplete(DiaryEntry& entry, const std::string& value)
{
    // Read as its check reads it; a text that names no percentage is 0.
    double percent = 0;
    if (percentVerdict(value, percent) == Verdict::None || !(percent >= 0))
        percent = 0;
    if (percent > 100)
        percent = 100;
    // The completion the task has already: setting it would take the task's
    // dates as if it were reopened.
    const EntryTime* time = entry.getTime();
    if (time && percent == time->getCompletion())
        return;
    entry.setCompletion(percent, true);
}

// A title as the list writes it: in double quotes, inner ones doubled, when
// it holds the separator or begins with a quote, so that it reads back whole.
std::string listedTitle(const std::string& title)
{
    const bool plain = title.find(';') == std::string::npos && (title.empty() || title[0] != '"');
    return (plain ? title : quoteText(title)) + ";";
}

// The title quoted at the start of text, up to a closing quote that ends the
// text or stands before the separator; pos then moves past that quote.  False
// for a text that is no such title: a list written before titles were quoted
// reads as it always did.
bool readQuotedTitle(const std::string& text, std::size_t& pos, std::string& title)
{
    std::string unquoted;
    for (std::size_t at = pos + 1; at < text.size(); ++at) {
        if (text[at] != '"') {
            unquoted += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == '"') {
            unquoted += '"';
            ++at;
        } else if (at + 1 == text.size() || text[at + 1] == ';') {
            title = unquoted;
            pos = at + 1;
            return true;
        } else {
            return false;
        }
    }
    return false;
}

// The titles of a list, each ended by ';' (the last one's may be left out).
std::vector<std::string> listedTitles(const std::string& text)
{
    std::vector<std::string> titles;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::string title;
        if (text[pos] != '"' || !readQuotedTitle(text, pos, title)) {
            const std::size_t end = std::min(text.find(';', pos), text.size());
            title = text.substr(pos, end - pos);
            pos = end;
        }
        titles.push_back(title);
        ++pos; // past the separator
    }
    return titles;
}

std::string readDependTitles(const DiaryEntry& entry)
{
    const EntryDepend* depend = entry.getDepend();
    std::string text;
    for (int i = 0; depend && i < depend->getDependTitleCount(); ++i)
        text += listedTitle(depend->getDependTitle(i));
    return text;
}

void writeDependTitles(DiaryEntry& entry, const std::string& value)
{
    EntryDepend* depend = entry.getDepend();
    if (!depend)
        return;
    while (depend->getDependTitleCount() > 0)
        depend->removeDependTitle(depend->getDependTitle(0));
    for (const std::string& title : listedTitles(value))
        depend->addDependTitle(title);
}

// The resource's name; its number when the plan knows no such resource.
std::string readResource(const DiaryEntry& entry)
{
    const EntryProperties* props = entry.getProps();
    const int id = props ? props->getResource() : DiaryId::Parent;
    const DiaryBase* plan = entry.getDiary();
    if (const Omvari::Resource* resource = plan ? plan->getResource(id) : nullptr)
        return resource->getName();
    return intText(id);
}

// Whether id is a person's id or an assignment the entry holds without one:
// the number the field shows for these reads back as the same id.
bool isResourceAssignment(int id)
{
    return id > 0 || id == DiaryId::Unassigned || id == DiaryId::None;
}

// A resource's name or number; empty: the parent's.
void writeResource(DiaryEntry& entry, const std::string& value)
{
    EntryProperties* props = entry.getProps();
    if (!props)
        return;
    props->setResource(DiaryId::Parent);
    if (value.empty())
        return;
    const int id = leadingInt(value);
    if (isResourceAssignment(id))
        props->setResource(id);
    const DiaryBase* plan = entry.getDiary();
    if (const Omvari::Resource* resource = plan ? plan->findResource(value) : nullptr)
        props->setResource(resource->getId());
}

// A time type's number or name; empty: blocking for an appointment, else the
// parent's.  An unknown name changes nothing.
void writeTimeType(DiaryEntry& entry, const std::string& value)
{
    EntryProperties* props = entry.getProps();
    if (!props)
        return;
    const DiaryBase* plan = entry.getDiary();
    if (value.empty()) {
        props->setTimeType(entry.getEntryType() == 'A' ? DiaryId::Blocking : DiaryId::Parent);
    } else if (std::isdigit(static_cast<unsigned char>(value[0]))) {
        props->setTimeType(leadingInt(value));
    } else if (const Omvari::TimeType* type = plan ? plan->findTimeType(value) : nullptr) {
        props->setTimeType(type->getId());
    }
}

// Whole numbers as whole numbers; a fraction with the decimals it takes to
// read back, so that the text carries the value to another entry as well.
std::string readBackNumberText(double value)
{
    const std::string format = "%0." + std::to_string(decimalsToReadBack(value)) + "f";
    return OVLocale::instance().formatNumber(value, format);
}

// Every field of EntryField::All.
const FieldRule fieldRules[] = {
    { Id, [](const DiaryEntry& e) { return OVLocale::instance().formatInt(e.getId(), ""); },
        nullptr, false, Kind::Number },
    { Title, [](const DiaryEntry& e) { return e.getProps() ? e.getProps()->getTitle() : ""; },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryProperties* props = e.getProps())
                props->setTitle(v);
        },
        false, Kind::Text },
    // Stored, so that a script or query writing the details is not told of a
    // change that never happened.
    { Details, [](const DiaryEntry& e) { return e.getProps() ? e.getProps()->getDetails() : ""; },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryProperties* props = e.getProps())
                props->setDetails(v);
        },
        false, Kind::Text },
    { Children, [](const DiaryEntry& e) { return intText(e.getChildCount()); }, nullptr, false,
        Kind::Number },
    { EntryType, [](const DiaryEntry& e) { return DiaryEntry::getEntryTypeName(e.getEntryType()); },
        [](DiaryEntry& e, const std::string& v) { e.setEntryType(DiaryEntry::textToEntryType(v)); },
        false, Kind::Choice, isEntryTypeName },
    { Start_Time,
        [](const DiaryEntry& e) { return e.getSpent() ? e.getSpent()->getStartText() : ""; },
        nullptr, true, Kind::Date, nullptr, &startTimeDate },
    { End_Time, [](const DiaryEntry& e) { return e.getSpent() ? e.getSpent()->getEndText() : ""; },
        nullptr, true, Kind::Date, nullptr, &endTimeDate },
    { Start_After,
        [](const DiaryEntry& e) {
            return e.getTime() ? dateText(e.getTime()->getOwnStartAfter()) : "";
        },
        nullptr, false, Kind::Date, nullptr, &startAfterDate },
    { Due_Date,
        [](const DiaryEntry& e) { return e.getTime() ? dateText(e.getTime()->getOwnDue()) : ""; },
        nullptr, false, Kind::Date, nullptr, &dueDate },
    { Repeating,
        [](const DiaryEntry& e) { return intText(e.getRepeat() && e.getRepeat()->isRepeating()); },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryRepeat* repeat = e.getRepeat())
                repeat->setRepeating(leadingFlag(v));
        },
        false, Kind::Flag },
    { Repeat_Start,
        [](const DiaryEntry& e) { return e.getRepeat() ? e.getRepeat()->getStartRepeat() : ""; },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryRepeat* repeat = e.getRepeat())
                repeat->setStartRepeat(v);
        },
        false, Kind::Date },
    { Repeat_Due,
        [](const DiaryEntry& e) { return e.getRepeat() ? e.getRepeat()->getDueRepeat() : ""; },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryRepeat* repeat = e.getRepeat())
                repeat->setDueRepeat(v);
        },
        false, Kind::Date },
    { Begin_Repeating,
        [](const DiaryEntry& e) {
            return e.getRepeat() ? dateText(e.getRepeat()->getRepeatRangePair().orig.getStart())
                                 : "";
        },
        nullptr, false, Kind::Date, nullptr, &beginRepeatingDate },
    { Finish_Repeating,
        [](const DiaryEntry& e) {
            return e.getRepeat() ? dateText(e.getRepeat()->getRepeatRangePair().orig.getEnd()) : "";
        },
        nullptr, false, Kind::Date, nullptr, &finishRepeatingDate },
    // Kept year first, shown in the user's date format.  The text shown
    // written back leaves the stored one as it is, so that a list stored
    // before in another form is rewritten only when the user changes it.
    { Exclude_Repeating,
        [](const DiaryEntry& e) {
            return e.getRepeat() ? RepeatRun::shownExclusions(e.getRepeat()->getExcludeRepeat())
                                 : "";
        },
        [](DiaryEntry& e, const std::string& v) {
            EntryRepeat* repeat = e.getRepeat();
            if (repeat && v != RepeatRun::shownExclusions(repeat->getExcludeRepeat()))
                repeat->setExcludeRepeat(
                    RepeatRun::storedExclusions(v, repeat->getExcludeRepeat()));
        },
        false, Kind::DateList },
    { Duration,
        [](const DiaryEntry& e) {
            const EntryTime* time = e.getTime();
            return time ? durationTextUnlessZero(time->getDuration(), time->getDuration()) : "";
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryTime* time = e.getTime())
                time->setDuration(parsedDuration(v));
        },
        true, Kind::Length },
    { TotalDuration,
        [](const DiaryEntry& e) {
            const EntryTime* time = e.getTime();
            return time ? durationTextUnlessZero(time->getTotalDuration(), time->getDuration())
                        : "";
        },
        nullptr, false, Kind::Length },
    { Remaining,
        [](const DiaryEntry& e) {
            const EntryTime* time = e.getTime();
            return time ? durationTextUnlessZero(time->getRemaining(), time->getRemaining()) : "";
        },
        nullptr, false, Kind::Length },
    { TotalRemaining,
        [](const DiaryEntry& e) {
            const EntryTime* time = e.getTime();
            return time ? durationTextUnlessZero(time->getTotalRemaining(), time->getRemaining())
                        : "";
        },
        nullptr, false, Kind::Length },
    { Spent,
        [](const DiaryEntry& e) {
            return e.getSpent() ? durationText(e.getSpent()->getTimeSpent()) : "";
        },
        nullptr, false, Kind::Length },
    { Complete,
        [](const DiaryEntry& e) {
            // As people read a share: a third done shows 33.3333%; the text
            // written back keeps the completion held (writeField).
            return e.getTime()
                ? OVLocale::instance().formatNumber(e.getTime()->getCompletion(), "%g%%")
                : "";
        },
        writeComplete, true, Kind::Percent },
    { AutoProgress,
        [](const DiaryEntry& e) {
            return e.getTime() ? intText(e.getTime()->getAutoProgress()) : "";
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryTime* time = e.getTime())
                time->setAutoProgress(leadingInt(v));
        },
        false, Kind::Choice, isProgressMode },
    { Priority,
        [](const DiaryEntry& e) {
            return e.getPriority() ? readBackNumberText(e.getPriority()->getOwnPriority()) : "";
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryPriority* priority = e.getPriority())
                priority->setPriority(OVLocale::instance().toDouble(v));
        },
        false, Kind::Number },
    { Depend_Title, readDependTitles, writeDependTitles, false, Kind::Text },
    { Prevent_Other_Depend,
        [](const DiaryEntry& e) {
            return intText(e.getDepend() && e.getDepend()->getPreventOthers());
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryDepend* depend = e.getDepend())
                depend->setPreventOthers(leadingFlag(v));
        },
        false, Kind::Flag },
    { Prevent_Depend,
        [](const DiaryEntry& e) {
            return intText(e.getDepend() && e.getDepend()->getPreventDepend());
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryDepend* depend = e.getDepend())
                depend->setPreventDepend(leadingFlag(v));
        },
        false, Kind::Flag },
    { EntryField::Resource, readResource, writeResource, false, Kind::Choice, isResourceOfPlan },
    { EntryField::TimeType,
        [](const DiaryEntry& e) {
            return e.getProps() ? intText(e.getProps()->getOwnTimeType()) : "";
        },
        writeTimeType, false, Kind::Choice, isTimeTypeOfPlan },
    { Baseline_Duration,
        [](const DiaryEntry& e) {
            const EntryBaseline* baseline = e.getBaseline();
            return baseline
                ? durationTextUnlessZero(baseline->getDuration(), baseline->getDuration())
                : "";
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryBaseline* baseline = e.getBaseline())
                baseline->setDuration(parsedDuration(v));
        },
        false, Kind::Length },
    { Baseline_Start,
        [](const DiaryEntry& e) {
            return e.getBaseline() ? dateText(e.getBaseline()->getOrigStartEnd().getStart()) : "";
        },
        nullptr, false, Kind::Date, nullptr, &baselineStartDate },
    { Baseline_End,
        [](const DiaryEntry& e) {
            return e.getBaseline() ? dateText(e.getBaseline()->getOrigStartEnd().getEnd()) : "";
        },
        nullptr, false, Kind::Date, nullptr, &baselineEndDate },
    { Baseline_Progress,
        [](const DiaryEntry& e) {
            return intText(e.getBaseline() && e.getBaseline()->isProgressive());
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryBaseline* baseline = e.getBaseline())
                baseline->setProgressive(leadingFlag(v));
        },
        false, Kind::Flag },
    { Auto_Baseline,
        [](const DiaryEntry& e) {
            return e.getBaseline() ? EntryBaseline::autoModeToText(e.getBaseline()->getAutoMode())
                                   : "";
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryBaseline* baseline = e.getBaseline())
                baseline->setAutoMode(EntryBaseline::textToAutoMode(v));
        },
        false, Kind::Choice, isAutoBaselineMode },
    { Command,
        [](const DiaryEntry& e) {
            return e.getCommand() ? e.getCommand()->getCommandsSource() : "";
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryCommand* command = e.getCommand())
                command->setCommands(v);
        },
        false, Kind::Text },
    { Bookmark,
        [](const DiaryEntry& e) { return intText(e.getProps() && e.getProps()->isBookmark()); },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryProperties* props = e.getProps())
                props->setBookmark(leadingFlag(v));
        },
        false, Kind::Flag },
    { Preserve,
        [](const DiaryEntry& e) { return intText(e.getProps() && e.getProps()->isPreserve()); },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryProperties* props = e.getProps())
                props->setPreserve(leadingFlag(v));
        },
        false, Kind::Flag },
    { Report, [](const DiaryEntry& e) { return intText(e.getProps() && e.getProps()->isReport()); },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryProperties* props = e.getProps())
                props->setReport(leadingFlag(v));
        },
        false, Kind::Flag },
};
static_assert(std::size(fieldRules) == std::tuple_size_v<decltype(EntryField::All)>,
    "every field has its rule");

// The rule of the field named tag (case matters); null for none.  Every
// update of an entry's variables reads each field by name, so the names are
// indexed once rather than compared in turn.
const FieldRule* ruleOf(const std::string& tag)
{
    static const std::unordered_map<std::string_view, const FieldRule*> byName = [] {
        std::unordered_map<std::string_view, const FieldRule*> index;
        for (const FieldRule& rule : fieldRules)
            index.emplace(rule.name, &rule);
        return index;
    }();
    const auto found = byName.find(tag);
    return found == byName.end() ? nullptr : found->second;
}

// The one reading of a text written to the date field of rule, for its check and its write
// alike: the date it gives, or the null date with why (when given) saying why not.  The text the
// field shows is the date it holds, whatever its zone: a code kept from before, which could no
// longer be typed, writes back unchanged.  Any other text is read as typed, one that names no
// zone in the zone the held date was shown in; empty is no date.
OVDate fieldDate(
    const FieldRule& rule, const DiaryEntry& entry, const std::string& text, std::string* why)
{
    const DateRule& date = *rule.date;
    const OVDate held = date.held(entry);
    if (text == rule.read(entry))
        return held;
    return OVDate::readTyped(
        text, date.onWorkDays ? &entry : nullptr, nullptr, why, shownZone(held));
}

// why: set, when the text is of the field's kind but names no value of it
// ("31/04/27", "1:75"), to the reason.
Verdict kindVerdict(const FieldRule& rule, const DiaryEntry& entry, const DiaryBase* plan,
    const std::string& text, std::string& why)
{
    double number = 0;
    int whole = 0;
    switch (rule.kind) {
    case Kind::Text:
        return Verdict::Value;
    case Kind::Number:
        return isBlank(text) || wholeNumber(text, number, &why) ? Verdict::Value : Verdict::None;
    case Kind::Percent:
        return percentVerdict(text, number, &why);
    case Kind::Length:
        return OVDuration::isEnteredText(text, &why) ? Verdict::Value : Verdict::None;
    case Kind::Date:
        // A date kept as a text (a repeat's rule) is read as typed; one held as a date as its
        // write reads it.
        if (!rule.date)
            return OVDate::readTyped(text, nullptr, nullptr, &why).isNull() ? Verdict::None
                                                                            : Verdict::Value;
        return fieldDate(rule, entry, text, &why).isNull() ? Verdict::None : Verdict::Value;
    case Kind::Flag:
        return isBlank(text) || wholeInteger(text, whole) ? Verdict::Value : Verdict::None;
    case Kind::Choice:
        return text.empty() || rule.isChoice(plan, text) ? Verdict::Value : Verdict::None;
    case Kind::DateList:
        return RepeatRun::isExclusionText(text, &why,
                   entry.getRepeat() ? entry.getRepeat()->getExcludeRepeat() : std::string())
            ? Verdict::Value
            : Verdict::None;
    }
    return Verdict::None;
}

// Whether a field of kind shows fewer digits than it holds: a share shows as people read it
// (a third done shows 33.3333%).  Every other kind shows its value whole.
bool showsLessThanItHolds(Kind kind)
{
    return kind == Kind::Percent;
}

// Writes value into the field of rule.  Where the field shows fewer digits than it holds, its
// own text written back, by a form or a script, keeps the value held rather than the value the
// text names.
void writeField(const FieldRule& rule, DiaryEntry& entry, const std::string& value)
{
    if (showsLessThanItHolds(rule.kind) && value == rule.read(entry))
        return;
    if (!rule.date) {
        rule.write(entry, value);
        return;
    }
    // A text that gives no date leaves the date as it was: only an empty one clears it.
    const OVDate date = fieldDate(rule, entry, value, nullptr);
    if (!date.isNull())
        rule.date->write(entry, date);
}

// entry shows the field; plan holds the choices.
Verdict verdictOf(const FieldRule& rule, const DiaryEntry& entry, const DiaryBase* plan,
    const std::string& text, std::string& why)
{
    const Verdict verdict = kindVerdict(rule, entry, plan, text, why);
    // What the field shows is one of its values: a form writes it back unchanged.
    if (verdict != Verdict::Value && text == rule.read(entry))
        return Verdict::Value;
    return verdict;
}

// The plan whose choices a verdict on entry's field of rule asks for.  Only a choice asks, and
// finding the plan costs more than most verdicts: every field of every entry a plan makes is
// written, and every value an import writes is checked.
const DiaryBase* choicePlan(const FieldRule* rule, const DiaryEntry& entry)
{
    return rule && rule->kind == Kind::Choice ? entry.getDiary() : nullptr;
}

const char* kindWord(Kind kind)
{
    switch (kind) {
    case Kind::Number:
        return "number";
    case Kind::Percent:
        return "percentage";
    case Kind::Length:
        return "duration";
    case Kind::Date:
        return "date";
    case Kind::Flag:
        return "flag";
    case Kind::Choice:
        return "choice";
    case Kind::DateList:
        return "date list";
    case Kind::Text:
        break;
    }
    return "text";
}

// Why field (as people read its name) refuses text of kind, by verdict, quoting no more of the
// text than a reason line holds.
std::string verdictReason(Verdict verdict, Kind kind, const std::string& field,
    const std::string& text, const std::string& why)
{
    if (verdict == Verdict::OutOfRange)
        return field + ": Value out of range 0 to 100: " + refusedValueText(text);
    return refusalText(field, text, kindWord(kind), why);
}

// Whether the field of rule (none: no field) takes value on entry, with plan's choices;
// otherwise errorText says why.
bool checkRuleValue(const FieldRule* rule, const DiaryEntry& entry, const DiaryBase* plan,
    const std::string& tag, const std::string& value, std::string& errorText)
{
    if (!rule || !isWritable(*rule))
        return true;
    std::string why;
    const Verdict verdict = verdictOf(*rule, entry, plan, value, why);
    if (verdict == Verdict::Value)
        return true;
    // The field as the editor labels it.
    errorText = verdictReason(verdict, rule->kind, fieldLabel(tag), value, why);
    return false;
}

// Whether an appointment's end, end (shown as shownEnd), is not before its start; otherwise
// errorText says why.  Every other entry's end passes.
bool endsAfterStart(
    const DiaryEntry& entry, const OVDate& end, const std::string& shownEnd, std::string& errorText)
{
    const EntrySpent* spent = entry.getSpent();
    if (entry.getEntryType() != 'A' || !spent)
        return true;
    const OVDate start = spent->getDate().getStart();
    if (!start.isValid() || !end.isValid() || !(end < start))
        return true;
    errorText = fieldLabel(End_Time) + ": " + shownEnd + " is before the start, " + dateText(start)
        + ": an appointment cannot end before it starts";
    return false;
}

} // namespace

std::string DiaryEntry::getFieldText(const std::string& tag, const std::string& /*assoc*/) const
{
    const FieldRule* rule = ruleOf(tag);
    return rule ? rule->read(*this) : std::string();
}

int DiaryEntry::setFieldText(
    const std::string& tag, const std::string& /*assoc*/, const std::string& value)
{
    const FieldRule* rule = ruleOf(tag);
    if (!rule || !isWritable(*rule))
        return OVErrC_ok;
    // A finite percentage beyond its range is limited by the write; a text
    // of no value leaves the field as it was.
    std::string why;
    if (verdictOf(*rule, *this, choicePlan(rule, *this), value, why) == Verdict::None)
        return OVErrC_InvalidValue;
    writeField(*rule, *this, value);
    return OVErrC_ok;
}

int DiaryEntry::setCheckedFieldText(
    const std::string& tag, const std::string& /*assoc*/, const std::string& value)
{
    const FieldRule* rule = ruleOf(tag);
    if (rule && isWritable(*rule))
        writeField(*rule, *this, value);
    return OVErrC_ok;
}

bool DiaryEntry::isFieldReadOnly(const std::string& tag) const
{
    if (getChildCount() == 0)
        return false;
    const FieldRule* rule = ruleOf(tag);
    return rule && rule->lockedByChildren;
}

bool DiaryEntry::namesField(const std::string& tag) const
{
    return ruleOf(tag) != nullptr;
}

bool DiaryEntry::isFieldComputed(const std::string& tag)
{
    const FieldRule* rule = ruleOf(tag);
    return rule && !isWritable(*rule);
}

bool DiaryEntry::checkFieldValue(const std::string& tag, const std::string& /*assoc*/,
    const std::string& value, std::string& errorText) const
{
    const FieldRule* rule = ruleOf(tag);
    return checkRuleValue(rule, *this, choicePlan(rule, *this), tag, value, errorText);
}

bool DiaryEntry::checkFieldValueIn(const DiaryBase* plan, const std::string& tag,
    const std::string& /*assoc*/, const std::string& value, std::string& errorText) const
{
    return checkRuleValue(ruleOf(tag), *this, plan, tag, value, errorText);
}

bool DiaryEntry::readTypedPercent(
    const std::string& text, const std::string& name, double& percent, std::string& reason)
{
    double number = 0;
    std::string why;
    const Verdict verdict = percentVerdict(text, number, &why);
    if (verdict != Verdict::Value) {
        reason = verdictReason(verdict, Kind::Percent, name, text, why);
        return false;
    }
    percent = number;
    return true;
}

bool DiaryEntry::readTypedDuration(
    const std::string& text, const std::string& name, OVDuration& duration, std::string& reason)
{
    std::string why;
    if (!OVDuration::isEnteredText(text, &why)) {
        reason = verdictReason(Verdict::None, Kind::Length, name, text, why);
        return false;
    }
    duration = parsedDuration(text);
    return true;
}

bool DiaryEntry::checkAppointmentEnd(
    const std::string& tag, const std::string& value, std::string& errorText) const
{
    if (tag != End_Time)
        return true;
    return endsAfterStart(*this, fieldDate(*ruleOf(End_Time), *this, value, nullptr),
        refusedValueText(value), errorText);
}

bool DiaryEntry::checkAppointmentEndDate(
    const std::string& tag, const OVDate& end, std::string& errorText) const
{
    return tag != End_Time || endsAfterStart(*this, end, dateText(end), errorText);
}

OVDate DiaryEntry::readFieldDate(const std::string& tag, const std::string& text) const
{
    const FieldRule* rule = ruleOf(tag);
    return rule && rule->date ? fieldDate(*rule, *this, text, nullptr) : OVDate::nullDate();
}

bool DiaryEntry::isDateField(const std::string& tag)
{
    const FieldRule* rule = ruleOf(tag);
    return rule && rule->date;
}

int DiaryEntry::setFieldDate(const std::string& tag, const OVDate& date)
{
    const FieldRule* rule = ruleOf(tag);
    if (!rule || !rule->date || date.isNull())
        return OVErrC_InvalidValue;
    rule->date->write(*this, date);
    return OVErrC_ok;
}

} // namespace Omvari
