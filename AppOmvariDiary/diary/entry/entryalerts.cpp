// The alerts of an entry: the warnings that hold now, and its alert level.
#include "AppOmvariDiary/diary/base/diarybase.h"
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdbchecker.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibGui/base/ovnotifylist.h"

#include <algorithm>

namespace Omvari {

namespace {

// Notification kinds, most pressing first.
enum AlertKind {
    // The number goes into the notification as its kind and is separate from the alert level of 0
    // to 3 that calculateAlerts stores.
    Overdue = 900,
    TimeClash = 800,
    Reminder = 700,
    Urgent = 600,
    OverSpent = 500,
    Delayed = 400,
    ShouldStart = 300,
    MayOverSpend = 200
};

// Slack before running work counts as likely to over-spend.
const OVDuration OverSpendMargin(10);

// What the spent time of a running session says.
struct SpentState
{
    bool overSpent = false; // more spent than the calculated duration
    bool mayOverSpend = false; // what is left will take it over
};

// Called just for a running session. The entry must have its spent, time and repeat parts, as they
// are dereferenced unchecked. At most one of the two flags comes back set.
SpentState spentState(const DiaryEntry& entry, const OVDate& now)
{
    SpentState state;
    const EntrySpent& spent = *entry.getSpent();
    const EntryTime& time = *entry.getTime();
    const OVDateSlot running = spent.getCurrentSession().getSlot();
    OVDuration total = spent.getTimeSpent();
    // A repeating entry counts only the current occurrence's time.
    const OVDate start = time.getStartAfter();
    if (entry.getRepeat()->isRepeating() && start.isValid()) {
        // The ends are put in order, so a start that still lies ahead gives a slot from now to it
        // and not a reversed one.
        const OVDateSlot occurrence
            = start <= now ? OVDateSlot(start, now) : OVDateSlot(now, start);
        total = spent.getSession().getDuration(occurrence, -1);
    }
    state.overSpent = total > time.getCalcDuration();
    if (!state.overSpent) {
        // The running session is taken out before the remaining time is added. With a calculated
        // duration of 100, a total of 50, a running session of 20 and 85 remaining, 30 + 85 = 115
        // exceeds 100 + 10, so the flag is set.
        const OVDuration before = total - running.getDuration();
        state.mayOverSpend
            = before + time.getCalcRemaining() > time.getCalcDuration() + OverSpendMargin;
    }
    return state;
}

} // namespace

// Rebuilds the notifications and the level from nothing on each call. The children's stored levels
// are read at the end and not recalculated here, so the children must be done before their parent.
int EntryProperties::calculateAlerts()
{
    OV_ASSERT(get_parent() != nullptr);
    const DiaryEntry& entry = *get_parent();
    const OVDate now = OVDate::now();
    clearNotifyItems();
    setAlertState(0);

    const EntryTime& time = *entry.getTime();
    const EntryPlan& plan = *entry.getPlan();
    const DiaryBase* diary = entry.getDiary();
    const bool running = entry.getSpent()->getCurrentSession().getSlot().getStart().isValid();
    const SpentState spent = running ? spentState(entry, now) : SpentState();

    const double priority = entry.getPriority()->getPriority();
    // Without a diary nothing counts as reported, and the reminder time below is zero.
    const bool reported = diary && diary->getChecker().hasItem(entry.getId());
    // The first matching test wins, so the level is the highest that applies: a priority of 320
    // gives 2, but 3 if the checker lists the entry.
    int level = 0;
    if (priority >= 400.0 || reported)
        level = 3;
    else if (priority >= 300.0 || spent.overSpent)
        level = 2;
    else if ((plan.isLikelyOverdue() && !running) || spent.mayOverSpend)
        level = 1;

    const std::string& title = getTitle();
    auto add = [&](const std::string& message, int kind) {
        addNotifyItem(OVNotifyItem(message, entry.getId(), kind, OVDate::infinite()));
    };
    const int reminderMinutes = diary ? diary->getSettings().getReminderTime() : 0;
    // Whole days apart, so that no stored number of minutes overflows when counted in seconds.
    constexpr int minutesPerDay = 24 * 60;
    // For 1500 minutes this is 1 day and 60 * 60 = 3600 seconds.
    const OVDate soon = now
        + OVDuration(reminderMinutes / minutesPerDay, reminderMinutes % minutesPerDay * 60, 0);
    const bool leaf = entry.getChildCount() == 0;
    const bool appointment = entry.getEntryType() == 'A';
    const OVDate slotStart = entry.getSpent()->getCalcDate().getStart();
    const bool complete = entry.isComplete();

    // At most one of these three is added, and none for a complete entry.
    if (!complete) {
        const OVDate due = time.getOwnDue();
        const OVDate mustStart = plan.getMustStart();
        if (EntryPriority::isOverdue(entry, due, now))
            add("OVERDUE: " + title, Overdue);
        else if (mustStart.isValid() && now >= mustStart && !plan.isPlanned() && !running && leaf)
            add("Urgent: " + title, Urgent);
        else if (plan.isLikelyOverdue() && !running && leaf && !plan.shouldStart())
            add("Delayed: " + title, Delayed);
    }
    // Both bounds are strict: an appointment starting right now gives no reminder, and a reminder
    // time of zero gives none at all.
    if (appointment && slotStart.isValid() && slotStart < soon && slotStart > now && !running
        && !complete)
        add("Reminder: " + title + " at " + slotStart.format("%t"), Reminder);
    if (plan.shouldStart())
        add("Should start: " + title, ShouldStart);
    // Names just the first clash, however many the plan holds.
    if (!plan.getClash().empty())
        add("Time Clash with: " + plan.getClash().front(), TimeClash);
    if (spent.overSpent)
        add("Over Spent: " + title, OverSpent);
    else if (spent.mayOverSpend)
        add("May Over Spend: " + title, MayOverSpend);

    // A parent takes over the highest level below it, but not the children's notifications.
    for (int i = 0; i < entry.getChildCount(); ++i)
        level = std::max(level, entry.getChild(i)->getProps()->getAlertState());
    setAlertState(level);
    return OVErrC_ok;
}

} // namespace Omvari
