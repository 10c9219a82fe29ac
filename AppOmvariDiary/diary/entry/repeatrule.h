// RepeatRule: the start and due rules of a repeating entry, composed from a unit, a count and the
// entry's dates.
#pragma once

#include <string>

namespace Omvari {

class DiaryEntry;

// The rules step from one occurrence to the next: each names the weekday,
// day or time of the entry's own dates where they are set, so that every
// occurrence, and the one after a completion, keeps the entry's hours.  The
// repeat dialog composes its rules here, and so does any code that makes an
// entry repeat, so that all rules read alike.
struct RepeatRule
{
    enum Unit { Day = 1, Week = 2, Month = 3, Year = 4 };

    // What the rules are composed from besides the entry's dates.
    struct Choice
    {
        int unit = Day;
        int count = 1; // 1 or less: the single forms ("+1 Week ")
        std::string work; // the work-day piece of both rules (days and weeks only)
        std::string workText; // the work-day piece of the description
    };

    std::string start; // next start from the previous start
    std::string due; // next due or end from the previous one
    std::string description; // the rule as the user reads it

    // The rules for entry, anchored on a task's entered start-after and due,
    // or an appointment's entered date slot; an unset date takes the
    // unit's first or last moment.
    static RepeatRule compose(const DiaryEntry& entry, const Choice& choice);
    // Whether the rules of the unit take the work-day piece: a monthly or
    // yearly rule keeps its day of the month or its date, work day or not.
    static bool takesWorkDays(int unit);
    // Makes entry repeat by these rules; each setter changes only what differs.
    void applyTo(DiaryEntry& entry) const;

    // What the repeat dialog shows of rules it composed.
    struct Shown
    {
        int unit = Day;
        int count = 1;
        bool workDays = false; // the work-day piece, plain or for a time type
        std::string timeType; // the time type it names; empty: the entry's own
    };
    // The unit, count and work days of a start and a due rule of the forms compose writes
    // (either may be empty, not both): false for any other rule, or for two that differ in
    // them.  Only the steps and the work-day pieces are read; the names and times between
    // them are the entry's own.
    static bool readShown(const std::string& start, const std::string& due, Shown& shown);
};

} // namespace Omvari
