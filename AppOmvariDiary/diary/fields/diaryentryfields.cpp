// DiaryEntry: reading and writing an entry field by field through its name and a text.
#include "AppOmvariDiary/diary/entry/diaryentry.h"

#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/fields/entryfield.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryconstants.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibObject/container/ovcalcpair.h"

#include <cctype>
#include <climits>

namespace Omvari {

namespace {

using namespace EntryField;

// Translates between field names and the parts of an entry, so that an entry can be read and
// written as text. Reading and writing are each one long chain of name tests in which the first
// match wins; an unknown name reads as empty text and is ignored on writing. A part of the entry
// may be null, in which case its fields read as empty or 0 and writes to them do nothing. Writing
// does not consult the read-only test or the date check, so a caller that wants those refusals has
// to ask for them first.
bool is(const std::string& tag, const char* name)
{
    return tag == name;
}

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
    // The value tested can differ from the value shown: the total fields pass the plain duration
    // or remaining time as the test, so a total reads empty when its plain counterpart is zero,
    // whatever the total holds.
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
    // The cast is needed because isspace and isdigit are undefined for negative values, which a
    // plain char holding a non-ASCII byte can have.
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    bool negative = false;
    // At most one sign is taken, so "--5" stops at the second sign and gives 0, as does a text
    // with no digits.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    long long value = 0;
    for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos) {
        value = value * 10 + (text[pos] - '0');
        // Capping on every digit keeps the next multiplication by ten far from overflow, however
        // long the text is. The cap is one above INT_MAX so that the lowest int can still be
        // reached: with a 32-bit int, "-99999999999" is capped at 2147483648 and negated to
        // -2147483648, while the same digits without the sign are cut to 2147483647 below.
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
    // Only a leading non-zero number counts as set: "1" and "-1" are true, while "0", an empty
    // text and words such as "yes" or "true" are false.
    return leadingInt(text) != 0;
}

OVDuration parsedDuration(const std::string& text)
{
    OVDuration duration;
    duration.setText(text, 0);
    return duration;
}

// Decides which fields checkFieldValue looks at; a name not listed here passes with any text. For
// Repeat_Start and Repeat_Due that check is the only parsing done here, since setFieldText hands
// their text on as it is.
bool isDateField(const std::string& tag)
{
    return is(tag, Start_Time) || is(tag, End_Time) || is(tag, Start_After) || is(tag, Due_Date)
        || is(tag, Repeat_Start) || is(tag, Repeat_Due);
}

} // namespace

// Most texts have a matching branch in setFieldText, but Id, Children, Remaining, Spent and the
// two totals can only be read; writing them has no effect.
std::string DiaryEntry::getFieldText(const std::string& tag, const std::string& /*assoc*/) const
{
    const EntryProperties* props = getProps();
    const EntryTime* time = getTime();
    const EntryRepeat* repeat = getRepeat();
    const EntrySpent* spent = getSpent();
    const EntryBaseline* baseline = getBaseline();
    const EntryDepend* depend = getDepend();
    const OVLocale& locale = OVLocale::instance();

    if (is(tag, Id))
        return locale.formatInt(getId(), std::string());
    if (is(tag, Title))
        return props ? props->getTitle() : std::string();
    if (is(tag, Details))
        return props ? props->getDetails() : std::string();
    if (is(tag, Children))
        return intText(getChildCount());
    if (is(tag, EntryType))
        return getEntryTypeName(getEntryType());
    // The text comes from the same call that setFieldText compares with when it recognises an
    // unset date being written back, so both places must keep using the same source.
    if (is(tag, Start_Time))
        return spent ? spent->getStartText() : std::string();
    if (is(tag, End_Time))
        return spent ? spent->getEndText() : std::string();
    if (is(tag, Start_After))
        return time ? dateText(time->getOwnStartAfter()) : std::string();
    if (is(tag, Due_Date))
        return time ? dateText(time->getOwnDue()) : std::string();
    // Flags read as "1" or "0", the form leadingFlag takes back; a missing part reads as "0", not
    // as empty text.
    if (is(tag, Repeating))
        return intText(repeat && repeat->isRepeating());
    if (is(tag, Repeat_Start))
        return repeat ? repeat->getStartRepeat() : std::string();
    if (is(tag, Repeat_Due))
        return repeat ? repeat->getDueRepeat() : std::string();
    if (is(tag, Begin_Repeating))
        return repeat ? dateText(repeat->getRepeatRange().getStart()) : std::string();
    if (is(tag, Finish_Repeating))
        return repeat ? dateText(repeat->getRepeatRange().getEnd()) : std::string();
    if (is(tag, Exclude_Repeating))
        return repeat ? repeat->getExcludeRepeat() : std::string();
    if (is(tag, Duration))
        return time ? durationTextUnlessZero(time->getDuration(), time->getDuration()) : "";
    if (is(tag, TotalDuration))
        return time ? durationTextUnlessZero(time->getTotalDuration(), time->getDuration()) : "";
    if (is(tag, Remaining))
        return time ? durationTextUnlessZero(time->getRemaining(), time->getRemaining()) : "";
    if (is(tag, TotalRemaining))
        return time ? durationTextUnlessZero(time->getTotalRemaining(), time->getRemaining()) : "";
    // Zero is not blanked here, unlike in the other duration fields.
    if (is(tag, Spent))
        return spent ? durationText(spent->getTimeSpent()) : std::string();
    if (is(tag, Complete))
        return time ? locale.formatNumber(time->getCompletion(), "%g%%") : std::string();
    if (is(tag, AutoProgress))
        return time ? intText(time->getAutoProgress()) : std::string();
    // The format has no decimals, so 2.7 reads as 3, and writing that text back passes on 3.
    if (is(tag, Priority))
        return getPriority() ? locale.formatNumber(getPriority()->getOwnPriority(), "%0.0f") : "";
    if (is(tag, Depend_Title)) {
        std::string text;
        // The null test sits in the loop condition, so an entry without this part gives empty
        // text. Every title is followed by its separator: titles A and B read as "A;B;".
        for (int i = 0; depend && i < depend->getDependTitleCount(); ++i)
            text += depend->getDependTitle(i) + ";";
        return text;
    }
    if (is(tag, Prevent_Other_Depend))
        return intText(depend && depend->getPreventOthers());
    if (is(tag, Prevent_Depend))
        return intText(depend && depend->getPreventDepend());
    if (is(tag, EntryField::Resource)) {
        // Reads as the resource's name when the plan can find it, otherwise as the bare id;
        // setFieldText accepts both forms. The field name and the class are both called Resource,
        // so each has to be qualified.
        const int id = props ? props->getResource() : DiaryId::Parent;
        const Diary* plan = getDiary();
        if (const Omvari::Resource* resource = plan ? plan->getResource(id) : nullptr)
            return resource->getName();
        return intText(id);
    }
    // Reads as a number and not as a name, although setFieldText also accepts a time type's name.
    if (is(tag, EntryField::TimeType))
        return props ? intText(props->getOwnTimeType()) : std::string();
    if (is(tag, Baseline_Duration))
        return baseline ? durationTextUnlessZero(baseline->getDuration(), baseline->getDuration())
                        : std::string();
    if (is(tag, Baseline_Start))
        return baseline ? dateText(baseline->getOrigStartEnd().getStart()) : std::string();
    if (is(tag, Baseline_End))
        return baseline ? dateText(baseline->getOrigStartEnd().getEnd()) : std::string();
    if (is(tag, Baseline_Progress))
        return intText(baseline && baseline->isProgressive());
    if (is(tag, Auto_Baseline))
        return baseline ? EntryBaseline::autoModeToText(baseline->getAutoMode()) : std::string();
    if (is(tag, Command))
        return getCommand() ? getCommand()->getCommandsSource() : std::string();
    if (is(tag, Bookmark))
        return intText(props && props->isBookmark());
    if (is(tag, Preserve))
        return intText(props && props->isPreserve());
    if (is(tag, Report))
        return intText(props && props->isReport());
    // A caller cannot tell an unknown name from a known field that happens to be empty.
    return std::string();
}

// Every branch that needs a part tests it together with the name, so a null part falls through the
// chain and nothing is written. The result is OVErrC_ok in every case, including unknown names, so
// it does not tell whether a value was taken.
int DiaryEntry::setFieldText(
    const std::string& tag, const std::string& /*assoc*/, const std::string& value)
{
    EntryProperties* props = getProps();
    EntryTime* time = getTime();
    EntryRepeat* repeat = getRepeat();
    EntrySpent* spent = getSpent();
    EntryBaseline* baseline = getBaseline();
    EntryDepend* depend = getDepend();
    Diary* plan = getDiary();
    const OVLocale& locale = OVLocale::instance();

    if (props && is(tag, Title)) {
        props->setTitle(value);
    } else if (props && is(tag, Details)) {
        // Stored, so that a script or query writing the details is not told
        // of a change that never happened.
        props->setDetails(value);
    } else if (is(tag, EntryType)) {
        setEntryType(textToEntryType(value));
    } else if (spent && (is(tag, Start_Time) || is(tag, End_Time))) {
        const bool atStart = is(tag, Start_Time);
        // The slot is written as a whole, so the end that is not named is carried over from the
        // present one. Start and end can therefore be written separately.
        const OVDateSlot slot = spent->getDate();
        const OVDate current = atStart ? slot.getStart() : slot.getEnd();
        const std::string currentText = atStart ? spent->getStartText() : spent->getEndText();
        // Writing back the text of an unset date keeps it unset.
        const OVDate date = current.isInfinite() && value == currentText ? OVDate::infinite()
                                                                         : OVDate::fromText(value);
        spent->setDate(
            atStart ? OVDateSlot(date, slot.getEnd()) : OVDateSlot(slot.getStart(), date));
        markChanged(true);
    } else if (time && spent && (is(tag, Start_After) || is(tag, Due_Date))) {
        // Unlike the other date fields, this parse is also given the entry itself.
        const OVDate date = OVDate::fromText(value, this);
        if (is(tag, Start_After))
            time->setStartAfter(date);
        else
            time->setDue(date);
        // Has to follow the setter: the spent part is initialised again with the date it already
        // has, now that a limit has changed. This is why the branch requires spent although the
        // value itself goes into time.
        spent->initDate(spent->getDate());
    } else if (repeat && is(tag, Repeating)) {
        repeat->setRepeating(leadingFlag(value));
    } else if (repeat && is(tag, Repeat_Start)) {
        repeat->setStartRepeat(value);
    } else if (repeat && is(tag, Repeat_Due)) {
        repeat->setDueRepeat(value);
    } else if (repeat && is(tag, Begin_Repeating)) {
        // As with the start and end times, the other end of the range is read back and kept; the
        // next branch does the same for the start.
        repeat->setRepeatRange(
            OVDateSlot(OVDate::fromText(value), repeat->getRepeatRange().getEnd()));
    } else if (repeat && is(tag, Finish_Repeating)) {
        repeat->setRepeatRange(
            OVDateSlot(repeat->getRepeatRange().getStart(), OVDate::fromText(value)));
    } else if (repeat && is(tag, Exclude_Repeating)) {
        repeat->setExcludeRepeat(value);
    } else if (time && is(tag, Duration)) {
        time->setDuration(parsedDuration(value));
    } else if (is(tag, Complete)) {
        // Out-of-range numbers are clamped, not refused: 150 becomes 100 and -5 becomes 0. Every
        // ordered comparison with NaN is false, so the first test is written as a negation; a
        // plain "percent < 0" would let NaN through.
        double percent = locale.toDouble(value);
        // Also keeps a text that reads as no number at all (NaN) out.
        if (!(percent >= 0))
            percent = 0;
        if (percent > 100)
            percent = 100;
        setCompletion(percent, true);
    } else if (time && is(tag, AutoProgress)) {
        time->setAutoProgress(leadingInt(value));
    } else if (getPriority() && is(tag, Priority)) {
        getPriority()->setPriority(locale.toDouble(value));
    } else if (depend && is(tag, Depend_Title)) {
        // The text replaces the whole list instead of adding to it. Taking the first title each
        // time avoids an index that goes stale as the list shrinks.
        while (depend->getDependTitleCount() > 0)
            depend->removeDependTitle(depend->getDependTitle(0));
        for (const std::string& title : splitText(value, ';'))
            depend->addDependTitle(title);
    } else if (depend && is(tag, Prevent_Other_Depend)) {
        depend->setPreventOthers(leadingFlag(value));
    } else if (depend && is(tag, Prevent_Depend)) {
        depend->setPreventDepend(leadingFlag(value));
    } else if (props && is(tag, EntryField::Resource)) {
        // Starting from Parent means that an empty text, or one that is neither a positive number
        // nor a known name, ends up there and does not keep the former resource.
        props->setResource(DiaryId::Parent);
        if (!value.empty()) {
            const int id = leadingInt(value);
            // The number is stored without checking that the plan has such a resource. The name
            // lookup comes afterwards and wins: for a resource named "3rd Shift" the leading 3 is
            // set first, then replaced by that resource's own id.
            if (id > 0)
                props->setResource(id);
            if (const Omvari::Resource* resource = plan ? plan->findResource(value) : nullptr)
                props->setResource(resource->getId());
        }
    } else if (props && is(tag, EntryField::TimeType)) {
        if (value.empty()) {
            // The default depends on the entry's type at this moment, so when both fields are
            // written, EntryType has to come first.
            props->setTimeType(getEntryType() == 'A' ? DiaryId::Blocking : DiaryId::Parent);
        } else if (std::isdigit(static_cast<unsigned char>(value[0]))) {
            // A text starting with a digit is taken as an id and never looked up as a name. Any
            // other text must match a time type; if none is found, the present one stays, whereas
            // an unknown resource name falls back to Parent.
            props->setTimeType(leadingInt(value));
        } else if (const Omvari::TimeType* type = plan ? plan->findTimeType(value) : nullptr) {
            props->setTimeType(type->getId());
        }
    } else if (baseline && is(tag, Baseline_Duration)) {
        baseline->setDuration(parsedDuration(value));
    } else if (baseline && (is(tag, Baseline_Start) || is(tag, Baseline_End))) {
        // The baseline's other end is kept in the same way as for the entry's own start and end.
        const OVDateSlot slot = baseline->getOrigStartEnd();
        const OVDate date = OVDate::fromText(value);
        baseline->setStartEnd(is(tag, Baseline_Start) ? OVDateSlot(date, slot.getEnd())
                                                      : OVDateSlot(slot.getStart(), date));
    } else if (baseline && is(tag, Baseline_Progress)) {
        baseline->setProgressive(leadingFlag(value));
    } else if (baseline && is(tag, Auto_Baseline)) {
        baseline->setAutoMode(EntryBaseline::textToAutoMode(value));
    } else if (getCommand() && is(tag, Command)) {
        getCommand()->setCommands(value);
    } else if (props && is(tag, Bookmark)) {
        props->setBookmark(leadingFlag(value));
    } else if (props && is(tag, Preserve)) {
        props->setPreserve(leadingFlag(value));
    } else if (props && is(tag, Report)) {
        props->setReport(leadingFlag(value));
    }
    return OVErrC_ok;
}

bool DiaryEntry::isFieldReadOnly(const std::string& tag) const
{
    // An entry without children reports no field as read-only, not even those setFieldText has no
    // branch for, so false does not promise that a write takes effect.
    if (getChildCount() == 0)
        return false;
    return is(tag, Start_Time) || is(tag, End_Time) || is(tag, Complete) || is(tag, Duration);
}

bool DiaryEntry::checkFieldValue(const std::string& tag, const std::string& /*assoc*/,
    const std::string& value, std::string& errorText) const
{
    // Only a null date is refused. The test is isNull and not isValid, so a text that reads as an
    // infinite date passes.
    if (!isDateField(tag) || !OVDate::fromText(value).isNull())
        return true;
    // Written only on refusal; on success errorText keeps whatever the caller had in it, so the
    // return value is what counts.
    errorText = tag + ": Invalid date value: " + value;
    return false;
}

} // namespace Omvari
