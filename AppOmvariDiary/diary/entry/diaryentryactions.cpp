// DiaryEntry: the actions that change several aspects at once: completing, time items, compacting,
// repeat moves, baselines, and the clean-up after a resource or time type goes.
#include "AppOmvariDiary/diary/entry/diaryentry.h"

#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/entry/repeatrun.h"
#include "AppOmvariDiary/diary/fields/entryfield.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovslotoffset.h"
#include "LibDate/date/ovwallclock.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"

namespace Omvari {

namespace {

const char* const detailsSeparator = "\n---\n";
// How often the move onto a repeat's pattern looks further back for an occurrence's start, each
// time twice as far: a start a rule puts far before its due is still found, a rule that never
// names one stops the search.
constexpr int maxStartBackOffs = 12;

OVDateSlot infiniteSlot()
{
    OVDateSlot slot;
    slot.setInfinite();
    return slot;
}

// The date slot of the occurrence after slot, whose next start or due is given (either may be
// infinite where its rule leaves it).
OVDateSlot nextSlot(const OVDateSlot& slot, const OVDate& start, const OVDate& due)
{
    return OVDateSlot(
        start.isValid() ? start : slot.getStart(), due.isValid() ? due : slot.getEnd(), true);
}

// The planned slot or session that an item id names; null for another kind
// or an index out of range.  Asking for change touches the entry.
OVDateSetEntry* itemSlot(const DiaryEntry& entry, int itemId, bool forChange)
{
    const int kind = DiaryEntry::getItemKind(itemId);
    const int index = DiaryEntry::getItemIndex(itemId);
    const OVDateSet* set = nullptr;
    if (kind == 'p' && entry.getPlan())
        set = &entry.getPlan()->getPlanned();
    else if (kind == 's' && entry.getSpent())
        set = &entry.getSpent()->getSession();
    if (!set || index < 0 || index >= set->size())
        return nullptr;
    if (!forChange)
        return set->getEntry(index);
    OVDateSet& changed
        = kind == 'p' ? entry.getPlan()->editPlanned() : entry.getSpent()->editSession();
    return changed.getEntry(index);
}

// Where the dates of a time item are kept.
enum class ItemPlace {
    None, // an entry of another type, or an item index out of range
    OwnSlot, // an appointment's or journal note's own date slot
    TaskDates, // a task's own start-after and due
    ItemSlot, // a planned slot or a session
};

ItemPlace itemPlace(const DiaryEntry& entry, int itemId)
{
    const char type = entry.getEntryType();
    if (itemId >= 1)
        return itemSlot(entry, itemId, false) ? ItemPlace::ItemSlot : ItemPlace::None;
    if ((type == 'J' || type == 'A') && entry.getSpent())
        return ItemPlace::OwnSlot;
    if (type == 'T' && entry.getTime())
        return ItemPlace::TaskDates;
    return ItemPlace::None;
}

// A task's date that its repeat places before repeating begins comes back at
// the next recalculation: a move of it is refused with why, never made and
// silently undone.
bool repeatLetsMove(const DiaryEntry& entry, bool start, const OVDate& present, const OVDate& moved,
    std::string& reason)
{
    const EntryRepeat* repeat = entry.getRepeat();
    if (moved == present || !repeat || !repeat->placesOwnDate(start))
        return true;
    reason = std::string(start ? "After" : "Due")
        + ": the repeat has not begun: its dates follow Begin Repeating";
    return false;
}

// A date an offset moves: an offset leaves the beginning of time, as it leaves no date at all.
bool isDated(const OVDate& date)
{
    return date.isValid() && !date.isBeginning();
}

// The offset a date's move names: one given as a value, or a text of offsets alone.
bool offsetOf(const ItemDateMove& move, OVSlotOffset& offset)
{
    if (move.date.isValid())
        return false;
    if (move.byOffset) {
        offset = move.offset;
        return true;
    }
    return OVSlotOffset::read(move.text, offset);
}

// Why a move refused by OVWallClock::moveSlotBy moves nothing, naming the field it moved.
std::string slotRefusal(const std::string& name, const std::string& why, const OVDate& end)
{
    return name + ": " + why + " (" + end.format("%C") + "); nothing is moved";
}

// Why one date's move is refused: as the date reader refuses a typed text, else by the field.
std::string moveRefusal(const std::string& name, const ItemDateMove& move, const std::string& why)
{
    return move.byOffset ? name + ": " + why : refusalText(name, move.text, "date", why);
}

} // namespace

int DiaryEntry::complete(const OVDate& date)
{
    EntrySpent* spent = getSpent();
    EntryTime* time = getTime();
    EntryRepeat* repeat = getRepeat();
    EntryPlan* plan = getPlan();
    const bool task = getEntryType() == 'T';
    if (spent) {
        OV_CHECK(spent->stopSession());
        if (task)
            spent->setDate(OVDateSlot(date, date));
    }
    OVDate start = OVDate::infinite();
    OVDate due = OVDate::infinite();
    bool moves = false;
    OVDateSlot occurrence;
    if (repeat)
        OV_CHECK(repeat->nextOccurrence(date, start, due, moves, &occurrence));
    if (task && time) {
        if (due.isValid())
            time->setDue(due);
        if (start.isValid())
            time->setStartAfter(start);
        if (repeat)
            repeat->keepOccurrence(occurrence);
    } else if (spent) {
        spent->setDate(nextSlot(spent->getDate(), start, due));
    }
    if (moves) {
        if (time)
            time->setCompletion(0);
        // Slots booked for the occurrence just done go; those for the next
        // one stay.
        OVDate cutOff = OVDate::now();
        const OVDate startAfter = time ? time->getOwnStartAfter() : OVDate::infinite();
        if (!startAfter.isInfinite() && !startAfter.isBeginning() && startAfter > cutOff)
            cutOff = startAfter;
        if (plan)
            OV_CHECK(plan->removePlansBefore(cutOff));
        if (EntryCommand* command = getCommand())
            OV_CHECK(command->resetCommands());
    } else {
        if (plan)
            OV_CHECK(plan->removePlansBefore(OVDate::infinite()));
        if (time)
            time->setCompletion(100);
    }
    OV_CHECK(updateVariables());
    OV_CHECK(runTrigger(EntryField::TriggerComplete));
    markModified();
    markChanged(true);
    return OVErrC_ok;
}

bool DiaryEntry::completionMovesOn(const OVDate& date)
{
    EntryRepeat* repeat = getRepeat();
    if (!repeat || !repeat->isRepeating())
        return false;
    OVDate start = OVDate::infinite();
    OVDate due = OVDate::infinite();
    bool moves = false;
    // The question fails where the completion would: it moves nothing then.
    if (isError(repeat->nextOccurrence(date, start, due, moves)))
        OVError::instance()->popPendingError();
    return moves;
}

void DiaryEntry::setCompletion(double percent, bool noTouch)
{
    if (percent >= 100) {
        if (isComplete())
            return;
        // The caller learns of a failure from the pending error.
        if (isError(complete(OVDate::now())))
            OV_TRACE();
    } else {
        if (getEntryType() == 'T' && getSpent())
            getSpent()->setDate(infiniteSlot());
        if (EntryTime* time = getTime())
            time->setCompletion(percent);
    }
    if (!noTouch)
        markModified();
}

int DiaryEntry::runCommand(const std::string& command, bool* completed)
{
    return recordRun(command, false, completed);
}

int DiaryEntry::recordProgramRun(const std::string& command, bool* completed)
{
    return recordRun(command, true, completed);
}

int DiaryEntry::recordRun(const std::string& command, bool programRan, bool* completed)
{
    EntryCommand* commands = getCommand();
    if (!commands)
        return OVErrC_ok;
    bool completes = false;
    OV_CHECK(commands->runCommand(command, completes));
    // Moving on to the next occurrence opens every line again.
    if (programRan && completes)
        OV_CHECK(commands->keepRecordInPlace());
    if (completed)
        *completed = completes;
    if (completes)
        OV_CHECK(complete(OVDate::now()));
    return OVErrC_ok;
}

bool DiaryEntry::readItemDate(const OVDate& present, const std::string& text,
    const std::string& name, OVDate& out, std::string& reason)
{
    // The present date goes in as a value: written out and read back, a
    // two-digit year would take a date decades away into another century.
    // Every text is read, so that an offset that names no length is refused
    // also where it would leave the date.
    const bool dated = isDated(present);
    std::string why;
    const OVDate read = OVDate::readTyped(text, nullptr, dated ? &present : nullptr, &why);
    if (read.isNull()) {
        reason = refusalText(name, text, "date", why);
        return false;
    }
    OVSlotOffset offset;
    if (dated && OVSlotOffset::read(text, offset)) {
        OVDate unused;
        if (OVWallClock::moveSlotBy(present, present, offset, out, unused, why))
            return true;
        reason = refusalText(name, text, "date", why);
        return false;
    }
    // The beginning of time is no day to count from: an offset leaves it, as
    // it leaves no date at all, also when blanks lead it (" +1 Day", as the
    // dialog joins a quick move for several entries).
    const std::size_t first = text.find_first_not_of(" \t");
    const bool isOffset = first != std::string::npos && text[first] == '+';
    out = read.isInfinite() || (!dated && isOffset) ? present : read;
    return true;
}

namespace {

// One date's new place: a date given as a value, an offset moving the present one (none where
// nothing is dated), else the text read after it.
bool movedDate(const OVDate& present, const ItemDateMove& move, const std::string& name,
    OVDate& out, std::string& reason)
{
    if (move.date.isValid()) {
        // A date handed back as it was stays, whatever it is.
        if (move.date != present && !move.date.isInHeldYears()) {
            reason = name + ": " + OVDate::heldYearsReason();
            return false;
        }
        out = move.date;
        return true;
    }
    if (!move.byOffset)
        return DiaryEntry::readItemDate(present, move.text, name, out, reason);
    out = present;
    std::string why;
    OVDate unused;
    if (!isDated(present)
        || OVWallClock::moveSlotBy(present, present, move.offset, out, unused, why))
        return true;
    reason = moveRefusal(name, move, why);
    return false;
}

// Where a date of the occurrence a task is on goes when the task's own date moves from present
// to moved: by the same offset where the move is one, else as far on the clock; a date that
// cannot move so, or is not dated, is no occurrence's date any more.  A date that excluded days
// stepped on (present after kept) and that the user puts back before the date its rule gave is
// stepped no more: it is the occurrence's own date as put, not the rule's date moved as far,
// which would count it an occurrence earlier.
OVDate movedAlong(
    const OVDate& kept, const OVDate& present, const OVDate& moved, const ItemDateMove& move)
{
    if (moved == present)
        return kept;
    if (!isDated(kept) || !isDated(present) || !isDated(moved))
        return moved;
    if (kept < present && moved < kept)
        return moved;
    OVDate out;
    OVDate unused;
    std::string why;
    if (move.byOffset)
        return OVWallClock::moveSlotBy(kept, kept, move.offset, out, unused, why) ? out : moved;
    OVWallClock to = OVWallClock::of(kept);
    to.second += OVWallClock::of(moved).wallSeconds() - OVWallClock::of(present).wallSeconds();
    out = to.placedLike(kept);
    return out.isValid() && out.isInHeldYears() ? out : moved;
}

} // namespace

bool DiaryEntry::readTimeItem(const std::string& startText, const std::string& endText, int itemId,
    OVDate& start, OVDate& end, std::string& reason) const
{
    return readTimeItem(
        ItemDateMove::typed(startText), ItemDateMove::typed(endText), itemId, start, end, reason);
}

bool DiaryEntry::readTimeItem(const ItemDateMove& startMove, const ItemDateMove& endMove,
    int itemId, OVDate& start, OVDate& end, std::string& reason) const
{
    start = OVDate::beginning();
    end = OVDate::beginning();
    const ItemPlace place = itemPlace(*this, itemId);
    if (place == ItemPlace::OwnSlot) {
        start = getSpent()->getDate().getStart();
        end = getSpent()->getDate().getEnd();
    } else if (place == ItemPlace::TaskDates) {
        start = getTime()->getOwnStartAfter();
        end = getTime()->getOwnDue();
    } else if (place == ItemPlace::ItemSlot) {
        const OVDateSlot slot = itemSlot(*this, itemId, false)->getSlot();
        start = slot.getStart();
        end = slot.getEnd();
    } else {
        return true; // nothing is stored, so nothing is read
    }
    // Named as the postpone dialog labels its fields.
    const bool task = place == ItemPlace::TaskDates;
    const std::string startName = task ? "After" : "Start";
    const std::string endName = task ? "Due" : "End";
    const OVDate presentStart = start;
    const OVDate presentEnd = end;
    // A slot moved by offsets moves in one step of the date library, which keeps its hours on
    // the clock and never puts its start after its end, where each end read on its own would
    // take a skipped or repeated hour each its own way.
    OVSlotOffset startOffset;
    OVSlotOffset endOffset;
    const bool slot
        = !task && isDated(presentStart) && isDated(presentEnd) && !(presentEnd < presentStart);
    if (slot && offsetOf(startMove, startOffset) && offsetOf(endMove, endOffset)) {
        std::string why;
        if (OVWallClock::moveSlotBy(
                presentStart, presentEnd, startOffset, endOffset, start, end, why))
            return true;
        if (why != OVDate::heldYearsReason()) {
            reason = slotRefusal(startName, why, presentEnd);
            return false;
        }
        // Out of the years: the end's field is named where the start's own move stays in them.
        OVDate unused;
        std::string startWhy;
        const bool startStays = OVWallClock::moveSlotBy(
            presentStart, presentStart, startOffset, unused, unused, startWhy);
        reason = startStays ? moveRefusal(endName, endMove, why)
                            : moveRefusal(startName, startMove, why);
        return false;
    }
    if (!movedDate(presentStart, startMove, startName, start, reason)
        || !movedDate(presentEnd, endMove, endName, end, reason))
        return false;
    if (task)
        return repeatLetsMove(*this, true, presentStart, start, reason)
            && repeatLetsMove(*this, false, presentEnd, end, reason);
    if (slot && isDated(start) && isDated(end) && end < start) {
        reason = slotRefusal(startName, "the start would come after the end", end);
        return false;
    }
    return true;
}

int DiaryEntry::setTimeItem(const std::string& startText, const std::string& endText, int itemId)
{
    return setTimeItem(ItemDateMove::typed(startText), ItemDateMove::typed(endText), itemId);
}

int DiaryEntry::setTimeItem(const ItemDateMove& startMove, const ItemDateMove& endMove, int itemId)
{
    OVDate start;
    OVDate end;
    std::string reason;
    if (!readTimeItem(startMove, endMove, itemId, start, end, reason))
        return raiseUserError(OVErrC_Error, OV_HERE, "%s", reason.c_str());
    // Dates that stay as they are change nothing, and touch nothing that a
    // step would record.
    OVDate presentStart;
    OVDate presentEnd;
    readTimeItem(std::string(), std::string(), itemId, presentStart, presentEnd, reason);
    if (start == presentStart && end == presentEnd)
        return OVErrC_ok;
    const ItemPlace place = itemPlace(*this, itemId);
    if (place == ItemPlace::OwnSlot) {
        getSpent()->setDate(OVDateSlot(start, end, true));
    } else if (place == ItemPlace::TaskDates) {
        moveTaskDates(start, end, startMove, endMove);
    } else if (place == ItemPlace::ItemSlot) {
        itemSlot(*this, itemId, true)->setSlot(OVDateSlot(start, end, true));
    }
    markModified();
    markChanged(true);
    return OVErrC_ok;
}

void DiaryEntry::moveTaskDates(const OVDate& start, const OVDate& due,
    const ItemDateMove& startMove, const ItemDateMove& dueMove)
{
    EntryTime* time = getTime();
    if (!time)
        return;
    EntryRepeat* repeat = getRepeat();
    const OVDateSlot on = repeat ? repeat->occurrenceOn() : infiniteSlot();
    const OVDate presentStart = time->getOwnStartAfter();
    const OVDate presentDue = time->getOwnDue();
    time->setStartAfter(start);
    time->setDue(due);
    if (repeat)
        repeat->keepOccurrence(OVDateSlot(movedAlong(on.getStart(), presentStart, start, startMove),
            movedAlong(on.getEnd(), presentDue, due, dueMove)));
}

int DiaryEntry::deleteTimeItem(int itemId)
{
    const int kind = getItemKind(itemId);
    if (itemSlot(*this, itemId, false)) {
        OVDateSet& set = kind == 'p' ? getPlan()->editPlanned() : getSpent()->editSession();
        set.removeEntry(getItemIndex(itemId));
    }
    markModified();
    markChanged(true);
    return OVErrC_ok;
}

int DiaryEntry::compact(bool force)
{
    EntryTime* time = getTime();
    if (!time || time->getCompletion() < 100)
        return OVErrC_ok;
    for (int i = 0; i < getChildCount(); ++i)
        OV_CHECK(getChild(i)->compact(false));
    // Every check that can stop the folding comes before the first change of
    // this entry, so that a stopped compaction leaves it as it was.
    DiaryBase* plan = getDiary();
    for (int i = 0; i < getChildCount(); ++i) {
        const DiaryEntry* child = getChild(i);
        const bool mandatory = plan && plan->isMandatoryChild(child->getId(), true);
        if ((mandatory && !force) || (child->getProps() && child->getProps()->isPreserve()))
            return OVErrC_ok;
    }
    bool grandchildren = false;
    for (int i = 0; i < getChildCount(); ++i)
        grandchildren = grandchildren || getChild(i)->getChildCount() > 0;
    if (grandchildren) {
        for (int i = 0; i < getChildCount(); ++i)
            OV_CHECK(getChild(i)->compact(true));
        for (int i = 0; i < getChildCount(); ++i) {
            if (getChild(i)->getChildCount() > 0)
                return OVErrC_ok;
        }
    }
    if (EntryDepend* depend = getDepend()) {
        while (depend->getDependIdCount() > 0)
            depend->removeDependId(depend->getDependId(0));
        while (depend->getDependTitleCount() > 0)
            depend->removeDependTitle(depend->getDependTitle(0));
    }

    EntryBaseline* baseline = getBaseline();
    EntryPriority* priority = getPriority();
    EntrySpent* spent = getSpent();
    EntryProperties* props = getProps();
    const OVDuration baselineDuration = baseline ? baseline->getCalcDuration() : OVDuration();
    const OVDateSlot baselineSlot = baseline ? baseline->getStartEnd() : infiniteSlot();
    const double calcPriority = priority ? priority->getPriority() : 0;
    const OVDuration duration = time->getCalcDuration();
    const OVDateSlot dateSlot = spent ? spent->getCalcDate() : infiniteSlot();
    const OVDate startAfter = time->getStartAfter();
    const OVDate due = time->getDue();
    if (spent)
        spent->editSession().setKeepDuration(true);

    while (getChildCount() > 0) {
        DiaryEntry* child = getChild(0);
        if (spent && child->getSpent())
            spent->editSession().merge(child->getSpent()->getSession());
        const std::string childDetails = child->getProps() ? child->getProps()->getDetails() : "";
        if (props && !childDetails.empty())
            props->setDetails(props->getDetails() + detailsSeparator + childDetails);
        OV_ASSERT(plan != nullptr);
        OV_CHECK(plan->deleteObject(child->getId(), std::string()));
    }

    if (priority)
        priority->setPriority(calcPriority);
    const char type = getEntryType();
    if ((type == 'A' || type == 'J') && spent)
        spent->setDate(dateSlot);
    if (type == 'T') {
        time->setDuration(duration);
        time->setStartAfter(startAfter);
        time->setDue(due);
        if (baseline) {
            baseline->setDuration(baselineDuration);
            baseline->setStartEnd(baselineSlot);
        }
    }
    markModified();
    markStructureChanged();
    return OVErrC_ok;
}

bool DiaryEntry::moveToRepeat(bool testOnly)
{
    const char type = getEntryType();
    EntrySpent* spent = getSpent();
    EntryTime* time = getTime();
    EntryRepeat* repeat = getRepeat();
    if (!spent || !time || !repeat)
        return false;
    if (testOnly) {
        const OVDateSlot slot = spent->getDate();
        if (type == 'A' && !slot.getStart().isValid() && !slot.getEnd().isValid())
            return true;
        if (type == 'T' && !time->getOwnStartAfter().isValid() && !time->getOwnDue().isValid())
            return true;
    }
    if (!repeat->isRepeating() || (type != 'T' && type != 'A'))
        return false;
    const OVDate now = OVDate::now();
    const OVDate interval = parseDate("12PM " + repeat->getDueRepeat(), nullptr, nullptr,
        OVZoneDefault, RepeatRun::namesOf(repeat->getDueRepeat()));
    if (!interval.isValid() || interval <= now + OVDuration(500))
        return false;
    const OVDuration length = interval - now;
    const OVDate first = now - length - length;

    // Applies rule from from until stop says so; prev is the last value
    // before the one that stopped.  A rule that does not move forward fails.
    auto walk = [this](const std::string& rule, const OVDate& from, auto stop, OVDate& prev,
                    OVDate& last) {
        prev = from;
        last = from;
        for (;;) {
            const OVDate next
                = parseDate(rule, this, &last, OVZoneDefault, RepeatRun::namesOf(rule));
            if (!next.isValid() || next <= last)
                return false;
            prev = last;
            last = next;
            if (stop(last))
                return true;
        }
    };
    OVDate prev;
    OVDate dueOccurrence;
    if (!walk(
            repeat->getDueRepeat(), first, [&now](const OVDate& d) { return d >= now; }, prev,
            dueOccurrence))
        return false;
    // The start is the last one its rule names before the due: a walk whose first step already
    // reaches the due named none, and begins again further back (a daily 23:30 to 00:30 looked
    // for at 20:00 would otherwise start where the walk began).
    OVDate startOccurrence;
    OVDate from = first;
    for (int tries = 0;; ++tries) {
        OVDate last;
        if (!walk(
                repeat->getStartRepeat(), from,
                [&dueOccurrence](const OVDate& d) { return d >= dueOccurrence; }, startOccurrence,
                last))
            return false;
        if (!(startOccurrence == from) || tries == maxStartBackOffs)
            break;
        from = from - (dueOccurrence - from);
    }

    if (testOnly) {
        if (type == 'A')
            return spent->getDate().getStart() == startOccurrence
                && spent->getDate().getEnd() == dueOccurrence;
        return time->getOwnStartAfter() == startOccurrence && time->getOwnDue() == dueOccurrence;
    }
    if (type == 'A') {
        spent->setDate(OVDateSlot(startOccurrence, dueOccurrence, true));
    } else {
        time->setStartAfter(startOccurrence);
        time->setDue(dueOccurrence);
    }
    return true;
}

int DiaryEntry::saveBaseline(bool withDate)
{
    for (int i = 0; i < getChildCount(); ++i)
        OV_CHECK(getChild(i)->saveBaseline(withDate));
    EntryBaseline* baseline = getBaseline();
    if (!baseline || !getTime())
        return OVErrC_ok;
    baseline->setDuration(getTime()->getDuration());
    baseline->setStartEnd(withDate && getSpent() ? getSpent()->getCalcDate() : infiniteSlot());
    markModified();
    return OVErrC_ok;
}

int DiaryEntry::clearResource(int resourceId, int successorId)
{
    if (EntryProperties* props = getProps()) {
        if (props->getOwnResource() == resourceId)
            props->setResource(successorId);
    }
    if (EntrySpent* spent = getSpent()) {
        bool recorded = false;
        const OVDateSet& sessions = spent->getSession();
        for (int i = 0; i < sessions.size(); ++i)
            recorded = recorded || sessions.getEntry(i)->getId() == resourceId;
        if (recorded) {
            OVDateSet& changed = spent->editSession();
            for (int i = 0; i < changed.size(); ++i) {
                if (changed.getEntry(i)->getId() == resourceId)
                    changed.getEntry(i)->setId(-1);
            }
        }
    }
    for (int i = 0; i < getChildCount(); ++i)
        OV_CHECK(getChild(i)->clearResource(resourceId, successorId));
    return OVErrC_ok;
}

int DiaryEntry::clearTimeType(int timeTypeId)
{
    if (EntryProperties* props = getProps()) {
        if (props->getOwnTimeType() == timeTypeId)
            props->setTimeType(-2);
    }
    for (int i = 0; i < getChildCount(); ++i)
        OV_CHECK(getChild(i)->clearTimeType(timeTypeId));
    return OVErrC_ok;
}

bool DiaryEntry::usesResource(int resourceId) const
{
    if (getProps() && getProps()->getOwnResource() == resourceId)
        return true;
    if (const EntrySpent* spent = getSpent()) {
        const OVDateSet& sessions = spent->getSession();
        for (int i = 0; i < sessions.size(); ++i) {
            if (sessions.getEntry(i)->getId() == resourceId)
                return true;
        }
    }
    for (int i = 0; i < getChildCount(); ++i) {
        if (getChild(i)->usesResource(resourceId))
            return true;
    }
    return false;
}

bool DiaryEntry::isTimeTypeUsed(int timeTypeId, std::string* outMessage) const
{
    const EntryProperties* props = getProps();
    if (props && props->getOwnTimeType() == timeTypeId) {
        if (outMessage)
            *outMessage = " is used by the entry \"" + props->getTitle() + "\"";
        return true;
    }
    for (int i = 0; i < getChildCount(); ++i) {
        if (getChild(i)->isTimeTypeUsed(timeTypeId, outMessage))
            return true;
    }
    return false;
}

void DiaryEntry::clearSpentSessions()
{
    for (int i = 0; i < getChildCount(); ++i)
        getChild(i)->clearSpentSessions();
    EntrySpent* spent = getSpent();
    // Emptied sessions touch the entry, so that the next commit stores them.
    if (spent && spent->getSession().size() > 0)
        spent->editSession().clear();
}

} // namespace Omvari
