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
#include "AppOmvariDiary/diary/fields/entryfield.h"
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
#include <iterator>
#include <string_view>
#include <tuple>
#include <unordered_map>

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

OVDuration parsedDuration(const std::string& text)
{
    OVDuration duration;
    duration.setText(text, 0);
    return duration;
}

// One field: how it reads, how a text writes it and when it is locked.  The
// aspect a field lives in may be missing: it then reads empty (or 0 for a
// flag) and a write changes nothing.
struct FieldRule
{
    const char* name;
    std::string (*read)(const DiaryEntry& entry);
    void (*write)(DiaryEntry& entry, const std::string& value); // null: computed, never written
    bool lockedByChildren; // read-only while the entry has children
    bool takesDate; // a text that gives no date is refused
};

// Start_Time or End_Time of the spent slot.
void writeSpentEnd(DiaryEntry& entry, const std::string& value, bool atStart)
{
    EntrySpent* spent = entry.getSpent();
    if (!spent)
        return;
    const OVDateSlot slot = spent->getDate();
    const OVDate current = atStart ? slot.getStart() : slot.getEnd();
    const std::string currentText = atStart ? spent->getStartText() : spent->getEndText();
    // Writing back the text of an unset date keeps it unset.
    const OVDate date = current.isInfinite() && value == currentText ? OVDate::infinite()
                                                                     : OVDate::fromText(value);
    spent->setDate(atStart ? OVDateSlot(date, slot.getEnd()) : OVDateSlot(slot.getStart(), date));
    entry.markChanged(true);
}

// Start_After or Due_Date; the spent slot follows.
void writeTimeLimit(DiaryEntry& entry, const std::string& value, bool startAfter)
{
    EntryTime* time = entry.getTime();
    EntrySpent* spent = entry.getSpent();
    if (!time || !spent)
        return;
    const OVDate date = OVDate::fromText(value, &entry);
    if (startAfter)
        time->setStartAfter(date);
    else
        time->setDue(date);
    spent->initDate(spent->getDate());
}

void writeRepeatRangeEnd(DiaryEntry& entry, const std::string& value, bool atStart)
{
    EntryRepeat* repeat = entry.getRepeat();
    if (!repeat)
        return;
    const OVDateSlot range = repeat->getRepeatRange();
    const OVDate date = OVDate::fromText(value);
    repeat->setRepeatRange(
        atStart ? OVDateSlot(date, range.getEnd()) : OVDateSlot(range.getStart(), date));
}

void writeBaselineEnd(DiaryEntry& entry, const std::string& value, bool atStart)
{
    EntryBaseline* baseline = entry.getBaseline();
    if (!baseline)
        return;
    const OVDateSlot slot = baseline->getOrigStartEnd();
    const OVDate date = OVDate::fromText(value);
    baseline->setStartEnd(
        atStart ? OVDateSlot(date, slot.getEnd()) : OVDateSlot(slot.getStart(), date));
}

void writeComplete(DiaryEntry& entry, const std::string& value)
{
    double percent = OVLocale::instance().toDouble(value);
    // Also keeps a text that reads as no number at all (NaN) out.
    if (!(percent >= 0))
        percent = 0;
    if (percent > 100)
        percent = 100;
    entry.setCompletion(percent, true);
}

std::string readDependTitles(const DiaryEntry& entry)
{
    const EntryDepend* depend = entry.getDepend();
    std::string text;
    for (int i = 0; depend && i < depend->getDependTitleCount(); ++i)
        text += depend->getDependTitle(i) + ";";
    return text;
}

void writeDependTitles(DiaryEntry& entry, const std::string& value)
{
    EntryDepend* depend = entry.getDepend();
    if (!depend)
        return;
    while (depend->getDependTitleCount() > 0)
        depend->removeDependTitle(depend->getDependTitle(0));
    for (const std::string& title : splitText(value, ';'))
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
    if (id > 0)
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

// Every field of EntryField::All.
const FieldRule fieldRules[] = {
    { Id, [](const DiaryEntry& e) { return OVLocale::instance().formatInt(e.getId(), ""); },
        nullptr, false, false },
    { Title, [](const DiaryEntry& e) { return e.getProps() ? e.getProps()->getTitle() : ""; },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryProperties* props = e.getProps())
                props->setTitle(v);
        },
        false, false },
    // Stored, so that a script or query writing the details is not told of a
    // change that never happened.
    { Details, [](const DiaryEntry& e) { return e.getProps() ? e.getProps()->getDetails() : ""; },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryProperties* props = e.getProps())
                props->setDetails(v);
        },
        false, false },
    { Children, [](const DiaryEntry& e) { return intText(e.getChildCount()); }, nullptr, false,
        false },
    { EntryType, [](const DiaryEntry& e) { return DiaryEntry::getEntryTypeName(e.getEntryType()); },
        [](DiaryEntry& e, const std::string& v) { e.setEntryType(DiaryEntry::textToEntryType(v)); },
        false, false },
    { Start_Time,
        [](const DiaryEntry& e) { return e.getSpent() ? e.getSpent()->getStartText() : ""; },
        [](DiaryEntry& e, const std::string& v) { writeSpentEnd(e, v, true); }, true, true },
    { End_Time, [](const DiaryEntry& e) { return e.getSpent() ? e.getSpent()->getEndText() : ""; },
        [](DiaryEntry& e, const std::string& v) { writeSpentEnd(e, v, false); }, true, true },
    { Start_After,
        [](const DiaryEntry& e) {
            return e.getTime() ? dateText(e.getTime()->getOwnStartAfter()) : "";
        },
        [](DiaryEntry& e, const std::string& v) { writeTimeLimit(e, v, true); }, false, true },
    { Due_Date,
        [](const DiaryEntry& e) { return e.getTime() ? dateText(e.getTime()->getOwnDue()) : ""; },
        [](DiaryEntry& e, const std::string& v) { writeTimeLimit(e, v, false); }, false, true },
    { Repeating,
        [](const DiaryEntry& e) { return intText(e.getRepeat() && e.getRepeat()->isRepeating()); },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryRepeat* repeat = e.getRepeat())
                repeat->setRepeating(leadingFlag(v));
        },
        false, false },
    { Repeat_Start,
        [](const DiaryEntry& e) { return e.getRepeat() ? e.getRepeat()->getStartRepeat() : ""; },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryRepeat* repeat = e.getRepeat())
                repeat->setStartRepeat(v);
        },
        false, true },
    { Repeat_Due,
        [](const DiaryEntry& e) { return e.getRepeat() ? e.getRepeat()->getDueRepeat() : ""; },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryRepeat* repeat = e.getRepeat())
                repeat->setDueRepeat(v);
        },
        false, true },
    { Begin_Repeating,
        [](const DiaryEntry& e) {
            return e.getRepeat() ? dateText(e.getRepeat()->getRepeatRange().getStart()) : "";
        },
        [](DiaryEntry& e, const std::string& v) { writeRepeatRangeEnd(e, v, true); }, false,
        false },
    { Finish_Repeating,
        [](const DiaryEntry& e) {
            return e.getRepeat() ? dateText(e.getRepeat()->getRepeatRange().getEnd()) : "";
        },
        [](DiaryEntry& e, const std::string& v) { writeRepeatRangeEnd(e, v, false); }, false,
        false },
    { Exclude_Repeating,
        [](const DiaryEntry& e) { return e.getRepeat() ? e.getRepeat()->getExcludeRepeat() : ""; },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryRepeat* repeat = e.getRepeat())
                repeat->setExcludeRepeat(v);
        },
        false, false },
    { Duration,
        [](const DiaryEntry& e) {
            const EntryTime* time = e.getTime();
            return time ? durationTextUnlessZero(time->getDuration(), time->getDuration()) : "";
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryTime* time = e.getTime())
                time->setDuration(parsedDuration(v));
        },
        true, false },
    { TotalDuration,
        [](const DiaryEntry& e) {
            const EntryTime* time = e.getTime();
            return time ? durationTextUnlessZero(time->getTotalDuration(), time->getDuration())
                        : "";
        },
        nullptr, false, false },
    { Remaining,
        [](const DiaryEntry& e) {
            const EntryTime* time = e.getTime();
            return time ? durationTextUnlessZero(time->getRemaining(), time->getRemaining()) : "";
        },
        nullptr, false, false },
    { TotalRemaining,
        [](const DiaryEntry& e) {
            const EntryTime* time = e.getTime();
            return time ? durationTextUnlessZero(time->getTotalRemaining(), time->getRemaining())
                        : "";
        },
        nullptr, false, false },
    { Spent,
        [](const DiaryEntry& e) {
            return e.getSpent() ? durationText(e.getSpent()->getTimeSpent()) : "";
        },
        nullptr, false, false },
    { Complete,
        [](const DiaryEntry& e) {
            return e.getTime()
                ? OVLocale::instance().formatNumber(e.getTime()->getCompletion(), "%g%%")
                : "";
        },
        writeComplete, true, false },
    { AutoProgress,
        [](const DiaryEntry& e) {
            return e.getTime() ? intText(e.getTime()->getAutoProgress()) : "";
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryTime* time = e.getTime())
                time->setAutoProgress(leadingInt(v));
        },
        false, false },
    { Priority,
        [](const DiaryEntry& e) {
            return e.getPriority()
                ? OVLocale::instance().formatNumber(e.getPriority()->getOwnPriority(), "%0.0f")
                : "";
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryPriority* priority = e.getPriority())
                priority->setPriority(OVLocale::instance().toDouble(v));
        },
        false, false },
    { Depend_Title, readDependTitles, writeDependTitles, false, false },
    { Prevent_Other_Depend,
        [](const DiaryEntry& e) {
            return intText(e.getDepend() && e.getDepend()->getPreventOthers());
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryDepend* depend = e.getDepend())
                depend->setPreventOthers(leadingFlag(v));
        },
        false, false },
    { Prevent_Depend,
        [](const DiaryEntry& e) {
            return intText(e.getDepend() && e.getDepend()->getPreventDepend());
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryDepend* depend = e.getDepend())
                depend->setPreventDepend(leadingFlag(v));
        },
        false, false },
    { EntryField::Resource, readResource, writeResource, false, false },
    { EntryField::TimeType,
        [](const DiaryEntry& e) {
            return e.getProps() ? intText(e.getProps()->getOwnTimeType()) : "";
        },
        writeTimeType, false, false },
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
        false, false },
    { Baseline_Start,
        [](const DiaryEntry& e) {
            return e.getBaseline() ? dateText(e.getBaseline()->getOrigStartEnd().getStart()) : "";
        },
        [](DiaryEntry& e, const std::string& v) { writeBaselineEnd(e, v, true); }, false, false },
    { Baseline_End,
        [](const DiaryEntry& e) {
            return e.getBaseline() ? dateText(e.getBaseline()->getOrigStartEnd().getEnd()) : "";
        },
        [](DiaryEntry& e, const std::string& v) { writeBaselineEnd(e, v, false); }, false, false },
    { Baseline_Progress,
        [](const DiaryEntry& e) {
            return intText(e.getBaseline() && e.getBaseline()->isProgressive());
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryBaseline* baseline = e.getBaseline())
                baseline->setProgressive(leadingFlag(v));
        },
        false, false },
    { Auto_Baseline,
        [](const DiaryEntry& e) {
            return e.getBaseline() ? EntryBaseline::autoModeToText(e.getBaseline()->getAutoMode())
                                   : "";
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryBaseline* baseline = e.getBaseline())
                baseline->setAutoMode(EntryBaseline::textToAutoMode(v));
        },
        false, false },
    { Command,
        [](const DiaryEntry& e) {
            return e.getCommand() ? e.getCommand()->getCommandsSource() : "";
        },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryCommand* command = e.getCommand())
                command->setCommands(v);
        },
        false, false },
    { Bookmark,
        [](const DiaryEntry& e) { return intText(e.getProps() && e.getProps()->isBookmark()); },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryProperties* props = e.getProps())
                props->setBookmark(leadingFlag(v));
        },
        false, false },
    { Preserve,
        [](const DiaryEntry& e) { return intText(e.getProps() && e.getProps()->isPreserve()); },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryProperties* props = e.getProps())
                props->setPreserve(leadingFlag(v));
        },
        false, false },
    { Report, [](const DiaryEntry& e) { return intText(e.getProps() && e.getProps()->isReport()); },
        [](DiaryEntry& e, const std::string& v) {
            if (EntryProperties* props = e.getProps())
                props->setReport(leadingFlag(v));
        },
        false, false },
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
    if (rule && rule->write)
        rule->write(*this, value);
    return OVErrC_ok;
}

bool DiaryEntry::isFieldReadOnly(const std::string& tag) const
{
    if (getChildCount() == 0)
        return false;
    const FieldRule* rule = ruleOf(tag);
    return rule && rule->lockedByChildren;
}

bool DiaryEntry::checkFieldValue(const std::string& tag, const std::string& /*assoc*/,
    const std::string& value, std::string& errorText) const
{
    // A text that is no length would be stored as none, wiping the one entered before.
    if (tag == Duration || tag == Baseline_Duration) {
        if (OVDuration::isEnteredText(value))
            return true;
        errorText = tag + ": Invalid duration value: " + value;
        return false;
    }
    const FieldRule* rule = ruleOf(tag);
    if (!rule || !rule->takesDate || !OVDate::fromText(value).isNull())
        return true;
    errorText = tag + ": Invalid date value: " + value;
    return false;
}

} // namespace Omvari
