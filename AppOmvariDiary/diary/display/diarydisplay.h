// DiaryDisplay: how the planner shows an entry: colours, icons, list columns, groups and ranks.
#pragma once

#include <array>
#include <string>

namespace Omvari {

class DiaryEntry;
class OVColour;

// The look of an entry is decided here and nowhere else, so that the entry
// tree, the calendars, the project view and the export agree.  The rules
// read the entry and its aspects and change nothing.
class DiaryDisplay
{
public:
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
};

} // namespace Omvari
