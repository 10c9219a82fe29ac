// RepeatRun: the occurrence arithmetic of a repeating entry, free of the entry itself.
#pragma once

#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovdateslot.h"

#include <string>
#include <vector>

namespace Omvari {

class OVWorkDayList;

// Occurrences one entry may have, the current one included.  A rule such as
// "+1 minute" would otherwise give hundreds of thousands of them at every
// recalculation; countBack stops after as many steps.
constexpr int RepeatOccurrenceLimit = 100000;
// Steps the walk to a repeat's next occurrence takes at most.  Rules whose steps their
// words tell (a step of minutes to weeks, at most with a day of the week and a time of day, or of
// months to a day of the month) pass the occurrences before now, and a run of excluded days, at
// once, so that however late a repeat is completed its next occurrence is found; the limit
// bounds the walk of any other rule.
constexpr int RepeatNextStepLimit = RepeatOccurrenceLimit;
// Steps one by one that move one of a task's dates over excluded days at Complete, beside the
// runs of them a rule whose steps are known passes at once.
constexpr int RepeatSkipLimit = 1000;

// The rules, range and exclusions of one repeating entry.  Each rule is a
// date text evaluated with the previous date as its base and workDays as the
// work-day list (the entry itself, so that work-day rules pass over its
// excluded days).  The entry builds one of these for every question it has;
// the fuzz target and the tests drive it directly.
class RepeatRun
{
public:
    std::string startRule; // next start from the previous start; empty keeps the start
    std::string dueRule; // next due from the previous due; empty keeps the due
    OVDateSlot range; // range of repeating as used; an infinite end means open
    const OVWorkDayList* workDays = nullptr;
    const std::vector<OVDateSlot>* exclusions = nullptr; // none when null
    int limit = RepeatOccurrenceLimit; // most occurrences generate() yields
    // The occurrences are an appointment's slots: an end without a rule keeps the first
    // occurrence's hours on the clock from the other.  Without, they are a task's start-after
    // and due.
    bool keepsHours = false;
    // Every step reads the rules, none is taken by a rule's shape and none is passed at once:
    // the walk those must give, for checking them.
    bool readsEachStep = false;
    // A task's occurrence of the rules that its dates were put on, each stepped on its own over
    // excluded days since: where it is known, Complete walks on from it and the occurrences
    // after the task's own are walked from it, rather than from dates an excluded day moved.
    // Null where it is not kept (a plan written without it): next() reads it back from the
    // dates as well as they tell.
    const OVDateSlot* origin = nullptr;
    // The work days as they would be without the exclusions, where they differ from workDays:
    // a rule of working days gives a task's occurrence on them, and only then is a date that
    // falls on an excluded day stepped (next()'s occurrence).
    const OVWorkDayList* plainWorkDays = nullptr;

    // Some exclusion slot holds the date (both ends included).
    bool isExcluded(const OVDate& date) const;
    // The first exclusion slot that holds the date; null for none.
    const OVDateSlot* exclusionOf(const OVDate& date) const;
    // rule applied to date; the null date when the rule cannot be read.
    OVDate apply(const std::string& rule, const OVDate& date) const;
    // The same for a rule read once (readDateText with namesOf), as a walk applies it at every
    // step.
    OVDate apply(const OVDateText& rule, const OVDate& date) const;
    // The first occurrence of a repeat not begun yet: rule applied to the range start, as a
    // date.  held is the date the entry holds for it.  A machine knows the daylight-saving
    // days of its own rules only: where the result shows the same day and time as held in a
    // code at most a daylight-saving change from held's, it is held, whose state was judged
    // where the plan's rules are known.  So a plan opened on a machine in another zone, or in
    // one that shares the plan's offset in a season, keeps its dates.
    OVDate first(const std::string& rule, const OVDate& held) const;
    // The names a stored rule is read with: those it was written with.  The repeat dialog
    // composes its rules with the built-in names ("+1 Year 30-Mar 10:00AM"), which no locale's
    // names may take; a rule of its words alone, each in the place the dialog puts it (an
    // ordinal ending or AM and PM glued to a number, a unit after a step's count, workdays
    // included, a month right after a day number, a day after a blank, the work-day piece at
    // the end), is read with those.  A rule written with a locale's names before (lun.,
    // maalisk., st) or typed with any other word is read with the user's names, as it always
    // was.
    static OVDateNames namesOf(const std::string& rule);

    // Appends first and then every further occurrence before horizon that
    // starts before the range end, skipping those that end before the range
    // begins or whose due is excluded.  A rule that does not move forward
    // ends the list.  Returns false when the limit cut the list short.  Each
    // end is stepped by its own rule from the date that rule named before,
    // not from where the clock placed it (a time the clock skipped is still
    // the rule's time), and the two are placed on their clocks as a slot
    // (OVWallClock::placeSlot), so an occurrence keeps its hours on the clock.
    bool generate(
        const OVDateSlot& first, const OVDate& horizon, std::vector<OVDateSlot>& out) const;
    // The same, less the occurrences after first that end before from (none when from is no
    // valid date): the walk passes them without keeping them, and where the rules' steps are
    // known passes at once those that end well before from, so that a repeat's age sets no cost.
    // With an origin, first is the task's own occurrence and the walk begins at the origin; of
    // the occurrences after it, those due no later than first are first's own.
    bool generate(const OVDateSlot& first, const OVDate& from, const OVDate& horizon,
        std::vector<OVDateSlot>& out) const;
    // Due dates after the range start and before now (with keepsHours and no
    // due rule, the starts the end follows); false when the limit stopped the
    // count.
    bool countBack(const OVDate& now, int& count) const;
    // The occurrence after current, completed at now: the first that the walk generate() takes
    // from current gives after it that is still to come, however late current was completed;
    // completed on time or early, the one after current.  Still to come is an appointment's
    // start after now, a task's due after now (its start where no rule moves the due).  A task
    // walks on from the occurrence its dates were put on (origin, else originOf), to the first
    // whose due comes after the due it holds, so that its start and due stay one occurrence's.  An
    // appointment's occurrence whose end falls on an excluded day is passed whole.  A task's dates
    // are then each stepped again by its own rule while it falls on an excluded day (at most
    // RepeatSkipLimit steps one by one, runs passed at once where the steps are known), so that the
    // working days before a holiday stay its own.  Where that leaves its start after its due, or a
    // date on no ordinary day out of the excluded ones, the task's occurrence is passed whole too,
    // with its start where the one before started or at its due, never after it (unless its own
    // dates were in that order).  A task's date it does not have is stepped from its other date, or
    // from now without either; a date without a rule is given infinite, and a task without rules
    // keeps both.  False, with start and due infinite, where none comes (the rules stop moving
    // forward, or every one of RepeatNextStepLimit is excluded); one past the years a date may hold
    // is given as it is, for the caller to refuse.  more is false once the start reaches the range
    // end. occurrence, where given, receives the occurrence of the rules a task lands on, before
    // any of its dates is stepped over excluded days (a date without a rule infinite).
    bool next(const OVDateSlot& current, const OVDate& now, OVDate& start, OVDate& due, bool& more,
        OVDateSlot* occurrence = nullptr) const;
    // The occurrence of the rules a task's held dates came from as far as the dates tell, with
    // no origin kept: the held dates themselves unless an excluded day lies a step before one of
    // them and another pairing of the rules' dates is shorter.  A guess: a date moved onto the
    // next occurrence looks like that occurrence, so that what the rules gave is kept beside the
    // dates where this reads it wrong.
    OVDateSlot originOf(const OVDateSlot& held) const;
    // Occurrences the walks of this thread (generate, next) have stepped to one by one, which is
    // what a walk costs: those passed at once are not among them.
    static long long walkSteps();

    // The exclusion text as slots: items split at ",", each one day (midnight
    // to 23:59:59) or, as two dates joined by "&", a run of days, each date
    // read as it was typed.  Blank items are skipped rather than read as today.
    // The days are days in zone, that of the repeat's own dates: a day kept
    // without a zone is the day the user saw its occurrences on, wherever the
    // plan is opened.
    static void parseExclusions(const std::string& text, std::vector<OVDateSlot>& out, int zone);
    // Whether every item of text is read exactly as a typed date is
    // (OVDate::readTyped), so that parseExclusions reads the day the user
    // meant; otherwise reason names the first refused date, with the
    // reader's reason when it gives one.  An item that shows as an item of
    // held (the list stored year first, as shownExclusions shows it) is
    // that item, left alone: it keeps the reading it has.
    static bool isExclusionText(const std::string& text, std::string* reason = nullptr,
        const std::string& held = std::string());
    // Why a kept exclusion text would be refused if typed now for a zone one of its days writes
    // (keptZoneRefusal of the first such day), which parseExclusions reads as it always did;
    // empty when none would be.
    static std::string exclusionZoneRefusal(const std::string& text);
    // An exclusion text as typed, in the user's date format, rewritten as it
    // is stored: each date year first ("2026-12-17"), which reads as the same
    // day under every date format; items joined by "," and the ends of a run
    // by "&".  A date that does not read stays as typed.  An item typed as
    // an item of held (the list stored) shows is that item: one stored year
    // first is kept byte for byte, zone and all, so that editing a list
    // changes only the items the user changed.
    static std::string storedExclusions(
        const std::string& typed, const std::string& held = std::string());
    // A stored exclusion text as the user reads it: each date in the date
    // format's day order with the year in full ("17/12/2026"), items joined
    // by ", ".  A text stored before exclusions were kept year first reads
    // in the date format in force, as it always did.
    static std::string shownExclusions(const std::string& stored);
};

} // namespace Omvari
