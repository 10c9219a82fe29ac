// DiaryDisplay: how the planner shows an entry: colours, icons, list columns, groups and ranks.
#pragma once

#include <array>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Omvari {

class Diary;
class DiaryEntry;
class EntrySet;
class OVCalendar;
class OVCalendarEntry;
class OVColour;
class OVDate;
class OVIdList;
class OVMarkupPage;
class OVNotifyList;

// The look of an entry is decided here and nowhere else, so that the entry
// tree, the calendars, the project view and the export agree.  The rules
// read the entry and its aspects and change nothing.
//
// An instance presents one plan read-only: the details page, the calendar
// contents, the summary and the navigation (diary/pages/).  The main window
// owns one for its whole life and makes it the process-wide instance.
class DiaryDisplay
{
public:
    // Becomes the process-wide instance when none is set yet.
    explicit DiaryDisplay(Diary* diary);
    DiaryDisplay(const DiaryDisplay&) = delete;
    DiaryDisplay& operator=(const DiaryDisplay&) = delete;
    // The instance is cleared when it is this display, so that no view can
    // reach a destroyed display through instance().
    virtual ~DiaryDisplay();
    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Null when none is set.
    static DiaryDisplay* instance();
    // Sets the instance only when none is set.
    static void setInstance(DiaryDisplay* display);

    // --- Pages and view contents -----------------------------------------------
    // The details page of an entry for the user; an empty page without title
    // for an id that names no entry.
    OVMarkupPage getEntryDetails(int entryId, int userId, bool detailed) const;
    // Adds the entries' items, their planned slots, the calendar exceptions
    // and the spent-time report to calendar, then sorts it.  A repeating
    // entry's occurrences reach calendarHorizon(until): a view shows every
    // occurrence up to the end of its period when until is that end.
    int fillCalendars(
        OVCalendar& calendar, const OVIdList& selected, int userId, const OVDate& until) const;
    // As above, up to a year from now.
    int fillCalendars(OVCalendar& calendar, const OVIdList& selected, int userId) const;
    // until, or a year from now when that is later.
    static OVDate calendarHorizon(const OVDate& until);

    // Open leaf tasks and appointments of the user (everybody for a negative
    // id), highest priority first; includeAll takes negative priorities too.
    int getTaskOrder(std::vector<int>& out, int userId, bool includeAll) const;
    // What the user should do today, tomorrow, this week and later, with a
    // score from 0 to 100 and a line of advice; calendar holds the items
    // of the filled calendar.
    int getSummary(int userId, const OVCalendar& calendar, EntrySet& out, double& score,
        std::string& message, bool compact) const;
    // Task navigation: -1 for none; date is written only with a result,
    // when the task has a valid due date.
    int findFirstTask(int userId, OVDate& date) const;
    int findNextTask(int currentId, int userId, OVDate& date) const;
    int findLastTask(int currentId, int userId, OVDate& date) const;
    // Plan navigation over the planned-time items of the filled calendar;
    // a negative sequence means no result, and the outs are then untouched
    // except for it.
    void findFirstPlan(const OVCalendar& calendar, int& id, int& sequence, OVDate& date) const;
    void findNextPlan(const OVCalendar& calendar, int currentId, int currentSequence, int& id,
        int& sequence, OVDate& date) const;
    void findLastPlan(const OVCalendar& calendar, int currentId, int currentSequence, int& id,
        int& sequence, OVDate& date) const;
    // Copies every live entry's current notifications into list.
    int collectNotifications(OVNotifyList& list) const;

    // Rows of the icon table, in the order setIcons takes them.
    enum Icon {
        IconOther = 0,
        IconJournal,
        IconPerson,
        IconAddress,
        IconTodo,
        IconTodoOther,
        IconTodoComplete,
        IconTodoOtherComplete,
        IconTodoPending,
        IconTodoOtherPending,
        IconAppointment,
        IconAppointOther,
        IconAppointComplete,
        IconAppointOtherComplete,
        IconTimeSpent,
        IconTimeAvail,
        IconTimePlanned,
        IconTimePredicted,
        IconBaselineNone,
        IconBaselineGood,
        IconBaselineMarginal,
        IconBaselinePoor,
        IconBaselineProgress,
        IconCount
    };
    using IconNames = std::array<std::string, IconCount>;

    // Installs the icon names once at start; every name is empty until then.
    static void setIcons(const IconNames& names);

    // Grey, or for a dimmed finished entry a darker grey, else the alert
    // level's colour.
    static OVColour getEntryColour(const DiaryEntry& entry, bool dimFinished);
    // By the baseline's budget state only.
    static OVColour getBaselineColour(const DiaryEntry& entry);
    // By the baseline's overall state.
    static const std::string& getBaselineIcon(const DiaryEntry& entry);
    // Own entries are those whose calculated resource is userId.
    static const std::string& getEntryIcon(const DiaryEntry& entry, int userId);
    // By an entry letter or a sub-item kind ('a', 'p', 'r', 's').
    static const std::string& getTypeIcon(char kind);
    // Gives an item that entry added to a calendar its icon, group title and
    // view type, which the entries leave empty as they know no look: the
    // entry's own for its own item, the kind's icon for a planned, predicted
    // or spent slot.
    static void dressCalendarItem(OVCalendarEntry& item, const DiaryEntry& entry, int userId);

    // The nine list columns 0 to 8; any other number is empty.
    static std::string getColumnTitle(int column);
    static std::string getColumnText(int column, const DiaryEntry& entry);

    static std::string getGroupTitle(const DiaryEntry& entry);
    static int getGroupOrder(const DiaryEntry& entry);
    // Sub-item kinds 'p', 'r' and 's' rank by kind; any other ranks the entry.
    static int getSortOrder(const DiaryEntry& entry, char kind);
    // The visibility level the calendars compare with their threshold.
    static int getViewType(const DiaryEntry& entry);
    // Help lines of the command field, each ending in a newline.
    static std::string getCommandHelp();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
