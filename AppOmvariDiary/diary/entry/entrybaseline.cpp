// EntryBaseline: auto modes, evaluation, texts and both stored forms.
#include "AppOmvariDiary/diary/entry/entrybaseline.h"

#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibObject/container/ovcalcpair.h"
#include "LibObject/object/ovobjectindex.h"
#include "LibObject/object/ovsrl.h"

#include <cctype>

namespace Omvari {

namespace {
// Must use the same class name and create function as initClassId.
const OVObjectRegistrar baselineRegistrar(DiaryClassName::EntryBaseline, &EntryBaseline::create);

// Indexed by AutoMode, so the order here must follow the enum; textToAutoMode also turns a
// position back into a mode.
const char* const autoModeTexts[]
    = { "None", "Hours", "HoursDate", "FollowHours", "FollowHoursDate" };

OVDateSlot infiniteSlot()
{
    return OVDateSlot(OVDate::Infinite);
}
} // namespace

// The saved state is the two orig values, the progressive flag and the auto mode. The calc values
// and everything else are results that evaluate works out again, which is why neither stored form
// writes them.
struct EntryBaseline::Impl
{
    // Infinite at both ends is how evaluate and calculate recognise that no slot was saved, so a
    // fresh record has to start that way.
    Impl()
    {
        m_startEnd.orig = infiniteSlot();
        m_startEnd.calc = infiniteSlot();
    }

    OVCalcPair<OVDuration> m_duration; // saved duration; calc: the one evaluated against
    OVCalcPair<OVDateSlot> m_startEnd; // saved start and end; calc: the slot evaluated against
    bool m_progressive = false; // progress expected to grow evenly over the slot
    OVDuration m_underBudget; // calc duration - (spent + remaining); negative when over
    OVDuration m_progressTarget; // time that should be spent by now under even progress
    OVDuration m_aheadSchedule; // baseline end - predicted end; negative when behind
    int m_budgetState = StateNone; // State
    int m_timeState = StateNone; // State, never StateOverProgress
    int m_autoEntryBaseline = AutoNone; // AutoMode
};

EntryBaseline::EntryBaseline()
{
    clear(false);
}

EntryBaseline::EntryBaseline(const EntryBaseline& other)
    : OVObject(other)
    , OVDBObjectChild<DiaryEntry>(other)
    , impl(other.impl)
{
    initClassId();
}

// The OVDBObjectChild base is not assigned, so the target keeps its own link to its entry.
EntryBaseline& EntryBaseline::operator=(const EntryBaseline& other)
{
    if (this != &other) {
        OVObject::operator=(other);
        impl = other.impl;
    }
    return *this;
}

EntryBaseline::~EntryBaseline() = default;

int EntryBaseline::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<EntryBaseline>(out, source, DiaryClassName::EntryBaseline);
}

void EntryBaseline::initClassId()
{
    identifyClass(DiaryClassName::EntryBaseline, &create);
}

// Drops the whole record, saved values and results alike, and then sets the class identity again.
void EntryBaseline::clear(bool readEntries)
{
    if (readEntries)
        clearReadEntries();
    impl.reset();
    initClassId();
}

std::ostream& EntryBaseline::dump(std::ostream& os, int indent) const
{
    OVDump d("EntryBaseline", os, indent);
    d.add("impl->m_duration.orig", impl->m_duration.orig);
    d.add("impl->m_duration.calc", impl->m_duration.calc);
    d.add("impl->m_startEnd.orig", impl->m_startEnd.orig);
    d.add("impl->m_startEnd.calc", impl->m_startEnd.calc);
    OV_DUMP(d, impl->m_progressive);
    OV_DUMP(d, impl->m_underBudget);
    OV_DUMP(d, impl->m_progressTarget);
    OV_DUMP(d, impl->m_aheadSchedule);
    OV_DUMP(d, impl->m_budgetState);
    OV_DUMP(d, impl->m_timeState);
    OV_DUMP(d, impl->m_autoEntryBaseline);
    return d.base<OVObject>(*this);
}

// One function serves both directions: it reads when in is given and writes otherwise. The keys
// are part of the stored form and must stay as they are for old data to load.
int EntryBaseline::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    Impl& m = in ? impl.edit() : impl.forWriting();
    // The older object form: every member always written, no defaults.
    OVSrlValue<OVDuration> duration(&m.m_duration.orig);
    OV_CHECK(serialiseValue(in, out, prefix, "dur", duration));
    OVSrlValue<OVDateSlot> startEnd(&m.m_startEnd.orig);
    OV_CHECK(serialiseValue(in, out, prefix, "sten", startEnd));
    OVSrlValue<bool> progressive(&m.m_progressive);
    OV_CHECK(serialiseValue(in, out, prefix, "prg", progressive));
    OVSrlValue<int> autoMode(&m.m_autoEntryBaseline);
    OV_CHECK(serialiseValue(in, out, prefix, "auto", autoMode));
    // The calc values are not stored. Until the next evaluate they mirror the saved ones, so
    // getStartEnd and getCalcDuration already answer after a read.
    if (in) {
        m.m_duration.calc = m.m_duration.orig;
        m.m_startEnd.calc = m.m_startEnd.orig;
    }
    return OVObject::serialise(in, out, "OVObject", flags);
}

// The compact form, kept among the values of the owning entry under its own short keys. These
// differ from the keys in serialise, so the two forms cannot be read in place of each other.
int EntryBaseline::serialiseInEntry(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    // Values go through the parent entry's serialiseValue; a baseline without a parent uses its
    // own.
    OVObject* owner = get_parent();
    if (!owner)
        owner = this;
    const auto members = [&](Impl& m) -> int {
        OVSrlValue<OVDuration> duration(&m.m_duration.orig, OVDuration());
        OV_CHECK(owner->serialiseValue(in, out, prefix, "bd", duration));
        OVSrlValue<OVDateSlot> startEnd(&m.m_startEnd.orig);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "st", startEnd));
        OVSrlValue<bool> progressive(&m.m_progressive, false);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "pg", progressive));
        OVSrlValue<int> autoMode(&m.m_autoEntryBaseline, 0);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "ab", autoMode));
        if (in) {
            m.m_duration.calc = m.m_duration.orig;
            m.m_startEnd.calc = m.m_startEnd.orig;
        }
        return OVErrC_ok;
    };
    // Reading hands over readsCleared, the test for a record whose saved values are all still the
    // cleared ones. Writing runs the same member list directly.
    return in ? impl.read(members, &readsCleared) : members(impl.forWriting());
}

// The saved duration, zero if none was set. getCalcDuration gives the one evaluated against, which
// may come from the children.
OVDuration EntryBaseline::getDuration() const
{
    return impl->m_duration.orig;
}

// Unlike getDuration this returns the calc value, so it may be the children's span;
// getOrigStartEnd gives the saved slot.
OVDateSlot EntryBaseline::getStartEnd() const
{
    return impl->m_startEnd.calc;
}

OVDateSlot EntryBaseline::getOrigStartEnd() const
{
    return impl->m_startEnd.orig;
}

bool EntryBaseline::isProgressive() const
{
    return impl->m_progressive;
}

int EntryBaseline::getAutoMode() const
{
    return impl->m_autoEntryBaseline;
}

int EntryBaseline::getBudgetState() const
{
    return impl->m_budgetState;
}

int EntryBaseline::getTimeState() const
{
    return impl->m_timeState;
}

// The worse of the two states. This relies on the State values rising with severity.
int EntryBaseline::getState() const
{
    return std::max(impl->m_budgetState, impl->m_timeState);
}

OVDuration EntryBaseline::getUnderBudget() const
{
    return impl->m_underBudget;
}

OVDuration EntryBaseline::getProgressTarget() const
{
    return impl->m_progressTarget;
}

OVDuration EntryBaseline::getAheadSchedule() const
{
    return impl->m_aheadSchedule;
}

OVDuration EntryBaseline::getCalcDuration() const
{
    return impl->m_duration.calc;
}

// Changes just the saved value; the calc duration and the states follow at the next calculate. An
// equal value returns early, so the object is not touched for nothing.
void EntryBaseline::setDuration(const OVDuration& duration)
{
    if (impl->m_duration.orig == duration)
        return;
    impl->m_duration.orig = duration;
    touch();
}

void EntryBaseline::setStartEnd(const OVDateSlot& slot)
{
    if (impl->m_startEnd.orig == slot)
        return;
    impl->m_startEnd.orig = slot;
    touch();
}

void EntryBaseline::setProgressive(bool progressive)
{
    if (impl->m_progressive == progressive)
        return;
    impl->m_progressive = progressive;
    touch();
}

void EntryBaseline::setAutoMode(int mode)
{
    if (impl->m_autoEntryBaseline == mode)
        return;
    impl->m_autoEntryBaseline = mode;
    touch();
}

// A mode outside the named range reads as "None", which also keeps the array index in bounds.
std::string EntryBaseline::autoModeToText(int mode)
{
    if (mode < AutoHours || mode > AutoFollowHoursDate)
        return autoModeTexts[AutoNone];
    return autoModeTexts[mode];
}

// Accepts a number or one of the mode texts. Text starting with a digit is converted as it stands,
// so "3" gives 3; other text must match exactly, and whatever does not match gives AutoNone.
int EntryBaseline::textToAutoMode(const std::string& text)
{
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0])))
        return std::atoi(text.c_str());
    for (int mode = AutoHours; mode <= AutoFollowHoursDate; ++mode) {
        if (text == autoModeTexts[mode])
            return mode;
    }
    return AutoNone;
}

// Fills the saved baseline from the entry's current duration and slot as the auto mode asks. The
// Hours modes take a duration once, while none is saved and the new one is above zero; the Follow
// modes take each change. The result is okHandled if something was saved, and the caller must then
// call touch. The slot may be set infinite on the way.
int EntryBaseline::updateAuto(const OVDuration& duration, OVDateSlot& slot)
{
    const int mode = impl->m_autoEntryBaseline;
    OVCalcPair<OVDuration>& base = impl->m_duration;
    bool changed = false;
    if ((mode == AutoHours || mode == AutoHoursDate) && base.orig == OVDuration() && duration > 0) {
        base.orig = duration;
        changed = true;
    } else if (mode == AutoFollowHours && base.orig != duration) {
        base.orig = duration;
        changed = true;
    } else if (mode == AutoFollowHoursDate && base.orig != duration) {
        // New work means new dates: they are taken again in a later pass,
        // once the entry's slot reflects the new duration.
        base.orig = duration;
        impl->m_startEnd.orig = infiniteSlot();
        // Clearing the caller's slot as well keeps the test below from saving the old dates in
        // this same pass. If the work goes from 8 to 10 hours, this pass saves 10 hours and no
        // dates; the next finds the duration equal and takes the slot.
        slot = infiniteSlot();
        changed = true;
    }
    // Dates are taken just while no valid start is saved, so later moves of the entry do not shift
    // its baseline.
    if ((mode == AutoHoursDate || mode == AutoFollowHoursDate)
        && !impl->m_startEnd.orig.getStart().isValid() && slot.getStart().isValid()) {
        impl->m_startEnd.orig = slot;
        changed = true;
    }
    return changed ? OVErrC_okHandled : OVErrC_ok;
}

// Compares the work and the predicted end with the baseline. The saved values stay as they are:
// the calc values and results are set anew, so it can be repeated at any time.
int EntryBaseline::evaluate(const OVDuration& spent, const OVDuration& remaining,
    const OVDate& predictedEnd, const OVDuration& defaultDuration, const OVDateSlot& defaultSlot)
{
    Impl& m = *impl;
    m.m_progressTarget = OVDuration();
    m.m_underBudget = OVDuration();
    m.m_budgetState = StateNone;
    // A saved duration of zero means none, and the default stands in.
    m.m_duration.calc = m.m_duration.orig == OVDuration() ? defaultDuration : m.m_duration.orig;
    // Both ends must be infinite for the default to apply; a saved slot with one end set is used
    // as it is.
    const bool unsaved
        = m.m_startEnd.orig.getStart().isInfinite() && m.m_startEnd.orig.getEnd().isInfinite();
    m.m_startEnd.calc = unsaved ? defaultSlot : m.m_startEnd.orig;

    const OVDuration& total = m.m_duration.calc;
    const OVDate start = m.m_startEnd.calc.getStart();
    const OVDate end = m.m_startEnd.calc.getEnd();
    const bool datesSet = !start.isInfinite() && !end.isInfinite();
    const OVDate now = OVDate::now();

    OVDuration target;
    if (m.m_progressive && datesSet && total != OVDuration()) {
        // Starting from the total covers the cases the branches leave alone: once the end has
        // passed, or if the slot has no length, all of the work is expected. The length test also
        // prevents a division by zero.
        target = total;
        if (now < start) {
            target = OVDuration();
        } else if (now <= end && end - start > 0) {
            // Linear over the slot: for 10 hours of work over 5 days, 2 days in, the target is 10
            // * (2 / 5) = 4 hours.
            target = total * ((now - start).toDays() / (end - start).toDays());
            if (target > total)
                target = total;
        }
        m.m_progressTarget = target;
    }

    // With a total of 10 hours, 11 spent is poor. 6 spent and 5 remaining is marginal, 1 hour
    // over. 6 spent and 3 remaining fits the budget, but against a progressive target of 4 it is
    // over progress. A total of zero leaves the state at none.
    if (total != OVDuration()) {
        m.m_underBudget = total - (spent + remaining);
        if (spent > total)
            m.m_budgetState = StatePoor;
        else if (spent + remaining > total)
            m.m_budgetState = StateMarginal;
        else if (!m.m_progressive || !datesSet)
            m.m_budgetState = StateGood;
        else if (spent > target)
            m.m_budgetState = StateOverProgress;
        else
            m.m_budgetState = StateGood;
    }

    // The schedule is judged apart from the budget, so an entry with an end but no duration still
    // gets a time state.
    m.m_aheadSchedule = OVDuration();
    m.m_timeState = StateNone;
    if (!end.isValid())
        return OVErrC_ok;
    if (now >= end) {
        m.m_aheadSchedule = end - (predictedEnd.isValid() ? predictedEnd : now);
        m.m_timeState = StatePoor;
    } else if (predictedEnd.isValid() && predictedEnd > end) {
        // Negative when late: a predicted end two days after the baseline end gives minus two
        // days, which getScheduleText turns round for display.
        m.m_aheadSchedule = end - predictedEnd;
        m.m_timeState = StateMarginal;
    } else {
        // Without a valid predicted end the difference stays zero, and the text then reads as on
        // schedule.
        m.m_timeState = StateGood;
        if (predictedEnd.isValid())
            m.m_aheadSchedule = end - predictedEnd;
    }
    return OVErrC_ok;
}

namespace {
// An end of a child's slot that says nothing: unset, or the beginning of time.
bool isUnsetEnd(const OVDate& date)
{
    return date.isInfinite() || date.isBeginning();
}
} // namespace

// Gathers the children's baselines as defaults, lets the auto mode update the saved values and
// then evaluates. It reads the children's calc values, so they must be calculated first for a
// parent's defaults to be current. Each child must have a baseline object.
int EntryBaseline::calculate()
{
    DiaryEntry* entry = get_parent();
    if (!entry)
        return OVErrC_ok;
    // The children's totals: zero, or infinite at both ends, as soon as one
    // child has no baseline of its own.
    OVDuration defaultDuration;
    // Infinite here means that no child has given an end yet; the first usable one replaces it,
    // and later ones just widen the span.
    OVDate first = OVDate::infinite();
    OVDate last = OVDate::infinite();
    // An entry without children has no defaults, so both flags start false for it.
    bool everyDuration = entry->getChildCount() > 0;
    bool everySlot = entry->getChildCount() > 0;
    for (int i = 0; i < entry->getChildCount(); ++i) {
        const EntryBaseline* child = entry->getChild(i)->getBaseline();
        const OVDuration childDuration = child->getCalcDuration();
        const OVDateSlot childSlot = child->getStartEnd();
        if (childDuration == OVDuration())
            everyDuration = false;
        defaultDuration += childDuration;
        if (isUnsetEnd(childSlot.getStart()))
            everySlot = false;
        if (!isUnsetEnd(childSlot.getStart())
            && (first.isInfinite() || childSlot.getStart() < first))
            first = childSlot.getStart();
        if (!isUnsetEnd(childSlot.getEnd()) && (last.isInfinite() || childSlot.getEnd() > last))
            last = childSlot.getEnd();
    }
    // A partial sum would pass for the whole: children of 3, 0 and 5 hours give zero and not 8.
    if (!everyDuration)
        defaultDuration = OVDuration();
    const OVDateSlot defaultSlot
        = everySlot ? OVDateSlot(first, last) : OVDateSlot(OVDate::Infinite);
    // No baseline of its own (no auto mode either) and none from the children:
    // the evaluation would give every value as cleared, so no record is made.
    if (!impl.exists() && defaultDuration == OVDuration() && defaultSlot == infiniteSlot())
        return OVErrC_ok;

    const EntryTime* time = entry->getTime();
    const EntrySpent* spent = entry->getSpent();
    OVDateSlot slot = spent ? spent->getDatePair().calc : OVDateSlot(OVDate::Infinite);
    // Read before updateAuto, which may set the slot infinite and would take the prediction with
    // it.
    const OVDate predictedEnd = slot.getEnd();
    // Touched just when the auto mode saved something, so a plain recalculation does not mark the
    // baseline as changed.
    if (updateAuto(time ? time->getCalcDuration() : OVDuration(), slot) != OVErrC_ok)
        touch();
    OV_CHECK(evaluate(spent ? spent->getTimeSpent() : OVDuration(),
        time ? time->getTotalRemaining() : OVDuration(), predictedEnd, defaultDuration,
        defaultSlot));
    return OVErrC_ok;
}

// A baseline without a parent counts as not complete, so its budget text says "Predicted".
bool EntryBaseline::isEntryComplete() const
{
    const DiaryEntry* entry = get_parent();
    return entry && entry->isComplete();
}

// The amount is negated for the states over budget, so that it reads as a positive time.
// "Predicted" is left out once the entry is complete, as the figures are then final. No state
// gives an empty text.
std::string EntryBaseline::getBudgetText() const
{
    const std::string predicted = isEntryComplete() ? "" : "Predicted ";
    const OVDuration& under = impl->m_underBudget;
    switch (impl->m_budgetState) {
    case StateGood:
        if (under == OVDuration())
            return "Good. On budget.";
        return "Good. " + under.toText(false) + " under budget.";
    case StateOverProgress:
        return "Over Progress. " + predicted + under.toText(false) + " under budget.";
    case StateMarginal:
        return "Marginal. " + predicted + (OVDuration() - under).toText(false) + " over budget.";
    case StatePoor:
        return "Poor. " + predicted + (OVDuration() - under).toText(false) + " over budget.";
    default:
        return std::string();
    }
}

std::string EntryBaseline::getScheduleText() const
{
    const OVDuration& ahead = impl->m_aheadSchedule;
    switch (impl->m_timeState) {
    case StateGood:
        if (ahead == OVDuration())
            return "Good. On schedule.";
        return "Good. " + ahead.toText(false) + " ahead of schedule.";
    case StateMarginal:
        return "Marginal. Predicted " + (OVDuration() - ahead).toText(false) + " behind schedule.";
    case StatePoor:
        return "Poor. Predicted " + (OVDuration() - ahead).toText(false) + " behind schedule.";
    default:
        return std::string();
    }
}

std::string EntryBaseline::getProgressTargetText() const
{
    return "Progress Target " + impl->m_progressTarget.toText(false);
}

bool EntryBaseline::hasRecord() const
{
    return impl.exists();
}

// Compares the four saved values alone. Results are ignored, since a record holding nothing else
// can be worked out again.
bool EntryBaseline::readsCleared(const Impl& m)
{
    const Impl& c = AspectRecord<Impl>::cleared();
    return m.m_duration.orig == c.m_duration.orig && m.m_startEnd.orig == c.m_startEnd.orig
        && m.m_progressive == c.m_progressive && m.m_autoEntryBaseline == c.m_autoEntryBaseline;
}

void EntryBaseline::dropRecordIfCleared()
{
    impl.dropIf(&readsCleared);
}

} // namespace Omvari
