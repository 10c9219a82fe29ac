// DiaryDisplay: the rules that decide how an entry looks.
#include "AppOmvariDiary/diary/display/diarydisplay.h"

#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "LibDate/calendar/ovcalendarentry.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovlocale.h"
#include "LibGui/base/ovcolour.h"

#include <cmath>
#include <cstdio>

namespace Omvari {

namespace {

// Filled once at start, before any view asks; read-only afterwards.
DiaryDisplay::IconNames& iconTable()
{
    // A function-local static is built on first use, so the table exists whatever order the
    // program's other statics are initialised in.
    static DiaryDisplay::IconNames table;
    return table;
}

// The row is not range-checked, so it must be below IconCount. The reference points into the
// static table, which is why the icon getters can return references too.
const std::string& icon(DiaryDisplay::Icon row)
{
    return iconTable()[row];
}

const OVColour Grey(100, 100, 100, 100);
const OVColour DimGrey(80, 80, 80, 100);
const OVColour PaleYellow(100, 100, 70, 100);
const OVColour Orange(100, 70, 0, 100);
const OVColour Red(100, 0, 0, 100);

bool isOwn(const DiaryEntry& entry, int userId)
{
    return entry.getProps()->getResource() == userId;
}

std::string dateText(const OVDate& date)
{
    // An invalid date becomes empty text, which leaves the list cell blank.
    return date.isValid() ? date.format("%E") : std::string();
}

bool containsWork(const DiaryEntry& entry)
{
    // Decides whether the duration, spent and remaining columns show anything. completionText() is
    // narrower and leaves out 'J'.
    return entry.containsEntryType('T') || entry.containsEntryType('A')
        || entry.containsEntryType('J');
}

std::string completionText(const DiaryEntry& entry)
{
    if (!entry.containsEntryType('T') && !entry.containsEntryType('A'))
        return std::string();
    std::string text
        = OVLocale::instance().formatNumber(entry.getTime()->getTotalCompletion(), "%.1f%%");
    // The plus sign marks an open entry that is planned: 42.5 percent reads "42.5%+" where the
    // locale uses a decimal point, and loses the plus once the entry is complete.
    if (entry.getPlan()->isPlanned() && !entry.isComplete())
        text += "+";
    return text;
}

std::string priorityText(const DiaryEntry& entry)
{
    const double calculated = entry.getPriority()->getPriority();
    if (entry.containsEntryType('T')) {
        // Written as a negation so that NaN is left blank as well as zero and negative priorities.
        if (!(calculated > 0))
            return std::string();
        // Brackets show that the calculated priority differs from the task's own. Own 50 and
        // calculated 50.3 differ by less than 0.5 and give "50"; own 50 and calculated 62 give
        // "(62)".
        if (std::fabs(entry.getPriority()->getOwnPriority() - calculated) < 0.5) {
            char text[64];
            std::snprintf(text, sizeof text, "%.0f", calculated);
            return text;
        }
        return "(" + OVLocale::instance().formatNumber(calculated, "%.0f") + ")";
    }
    // Reached only without 'T', so an entry that contains both letters follows the task rule. This
    // branch has no brackets, as it does not compare with the own priority.
    if (entry.containsEntryType('A') && calculated > 0)
        return OVLocale::instance().formatNumber(calculated, "%.0f");
    return std::string();
}

std::string dueText(const DiaryEntry& entry)
{
    if (entry.containsEntryType('T'))
        return dateText(entry.getTime()->getDue());
    // An appointment shows the start of its date in place of a due date. The 'T' test comes first,
    // so it wins when both letters are contained.
    if (entry.containsEntryType('A'))
        return dateText(entry.getSpent()->getDate().getStart());
    return std::string();
}

} // namespace

void DiaryDisplay::setIcons(const IconNames& names)
{
    // Replaces the whole table in place, so references already handed out by the icon getters read
    // the new names.
    iconTable() = names;
}

OVColour DiaryDisplay::getEntryColour(const DiaryEntry& entry, bool dimFinished)
{
    const char type = entry.getEntryType();
    // A journal entry counts as finished without asking isComplete(); types other than 'J', 'T'
    // and 'A' never do.
    const bool finished = type == 'J' || ((type == 'T' || type == 'A') && entry.isComplete());
    // Tested before the alert state, so dimming hides an alert: a complete task at level 3 is
    // DimGrey with dimFinished and Red without it.
    if (dimFinished && finished)
        return DimGrey;
    switch (entry.getProps()->getAlertState()) {
    case 1:
        return PaleYellow;
    case 2:
        return Orange;
    case 3:
        return Red;
    default:
        return Grey;
    }
}

OVColour DiaryDisplay::getBaselineColour(const DiaryEntry& entry)
{
    // Uses the budget state while getBaselineIcon() uses the overall state, so colour and icon of
    // one entry can tell different things. States without a case here, such as good, stay Grey.
    switch (entry.getBaseline()->getBudgetState()) {
    case EntryBaseline::StateMarginal:
        return PaleYellow;
    case EntryBaseline::StatePoor:
        return Orange;
    default:
        return Grey;
    }
}

const std::string& DiaryDisplay::getBaselineIcon(const DiaryEntry& entry)
{
    switch (entry.getBaseline()->getState()) {
    case EntryBaseline::StateGood:
        return icon(IconBaselineGood);
    case EntryBaseline::StateOverProgress:
        return icon(IconBaselineProgress);
    case EntryBaseline::StateMarginal:
        return icon(IconBaselineMarginal);
    case EntryBaseline::StatePoor:
        return icon(IconBaselinePoor);
    default:
        return icon(IconBaselineNone);
    }
}

const std::string& DiaryDisplay::getEntryIcon(const DiaryEntry& entry, int userId)
{
    const bool own = isOwn(entry, userId);
    switch (entry.getEntryType()) {
    case 'A':
        if (entry.isComplete())
            return icon(own ? IconAppointComplete : IconAppointOtherComplete);
        return icon(own ? IconAppointment : IconAppointOther);
    case 'T':
        // Completion is tested before activity, so a complete task gets the complete icon whether
        // or not it is active. Only a task that is neither complete nor active shows as pending.
        if (entry.isComplete())
            return icon(own ? IconTodoComplete : IconTodoOtherComplete);
        if (entry.isActive())
            return icon(own ? IconTodo : IconTodoOther);
        return icon(own ? IconTodoPending : IconTodoOtherPending);
    case 'J':
        return icon(IconJournal);
    case 'P':
        return icon(IconPerson);
    case 'D':
        return icon(IconAddress);
    default:
        return icon(IconOther);
    }
}

const std::string& DiaryDisplay::getTypeIcon(char kind)
{
    // Case matters: 'A' is an appointment but 'a' is available time, and 'P' is a person but 'p'
    // planned time. A letter carries no owner or completion, so 'T' and 'A' give the own, open
    // icons.
    switch (kind) {
    case 'A':
        return icon(IconAppointment);
    case 'D':
        return icon(IconAddress);
    case 'J':
        return icon(IconJournal);
    case 'P':
        return icon(IconPerson);
    case 'T':
        return icon(IconTodo);
    case 'a':
        return icon(IconTimeAvail);
    case 'p':
        return icon(IconTimePlanned);
    case 'r':
        return icon(IconTimePredicted);
    case 's':
        return icon(IconTimeSpent);
    default:
        return icon(IconOther);
    }
}

void DiaryDisplay::dressCalendarItem(OVCalendarEntry& item, const DiaryEntry& entry, int userId)
{
    const char kind = static_cast<char>(item.getDataType());
    // Availability 'a' is not among these kinds, so such an item would take the entry's own icon.
    const bool slot = kind == 'p' || kind == 'r' || kind == 's';
    // The item is rebuilt as a whole, so each value that must survive is passed on from the old
    // one. The new item is complete before the assignment overwrites its source.
    item = OVCalendarEntry(item.getId(), item.getSequence(), item.getDataType(), item.getGrouping(),
        slot ? getTypeIcon(kind) : getEntryIcon(entry, userId), item.getSummary(),
        item.getDetails(), item.getTime(), getGroupTitle(entry),
        slot ? item.getViewType() : getGroupOrder(entry), 0, item.isHighlighted());
}

std::string DiaryDisplay::getColumnTitle(int column)
{
    static const char* const titles[] = { "Title", "Start", "End", "Completion", "Duration",
        "Spent", "Remain", "Priority", "Due" };
    // The limit follows the array's size, so a title added at the end is accepted at once.
    // getColumnText() needs a case with the same number, or the new column stays empty.
    if (column < 0 || column >= static_cast<int>(sizeof titles / sizeof titles[0]))
        return std::string();
    return titles[column];
}

std::string DiaryDisplay::getColumnText(int column, const DiaryEntry& entry)
{
    switch (column) {
    case 0:
        return entry.getProps()->getTitle();
    case 1:
        // Start and end both come from the calculated date, whereas the due column of an
        // appointment reads getDate().
        return dateText(entry.getSpent()->getCalcDate().getStart());
    case 2:
        return dateText(entry.getSpent()->getCalcDate().getEnd());
    case 3:
        return completionText(entry);
    case 4:
        return containsWork(entry) ? entry.getTime()->getTotalDuration().toText(true)
                                   : std::string();
    case 5:
        return containsWork(entry) ? entry.getSpent()->getTimeSpent().toText(true) : std::string();
    case 6:
        return containsWork(entry) ? entry.getTime()->getTotalRemaining().toText(true)
                                   : std::string();
    case 7:
        return priorityText(entry);
    case 8:
        return dueText(entry);
    default:
        return std::string();
    }
}

std::string DiaryDisplay::getGroupTitle(const DiaryEntry& entry)
{
    switch (entry.getEntryType()) {
    case 'T':
        // The order of the tests matters: complete first, then active, and what remains is
        // pending. getGroupOrder() splits tasks and appointments the same way, so a change here
        // must be matched there.
        if (entry.isComplete())
            return "Completed Tasks";
        return entry.isActive() ? "Tasks" : "Pending Tasks";
    case 'A':
        return entry.isComplete() ? "Completed Appointments" : "Appointments";
    case 'D':
        return "Address";
    case 'P':
        return "Person";
    case 'J':
        return "Journal";
    default:
        return std::string();
    }
}

int DiaryDisplay::getGroupOrder(const DiaryEntry& entry)
{
    switch (entry.getEntryType()) {
    case 'T':
        if (entry.isComplete())
            return 4;
        return entry.isActive() ? 30 : 5;
    case 'A':
        return entry.isComplete() ? 6 : 40;
    case 'D':
        return 14;
    case 'P':
        return 15;
    case 'J':
        // A journal entry with children ranks 19, just before one without at 20, though both share
        // the title "Journal".
        return entry.getChildCount() > 0 ? 19 : 20;
    default:
        return 0;
    }
}

int DiaryDisplay::getSortOrder(const DiaryEntry& entry, char kind)
{
    // The kind is looked at first, so a slot ranks the same whatever entry it belongs to. Planned
    // time at 7 and predicted time at 8 fall between an active task at 5 and a pending one at 10.
    switch (kind) {
    case 'p':
        return 7;
    case 'r':
        return 8;
    case 's':
        return 35;
    default:
        break;
    }
    // This scale is separate from getGroupOrder(): an active task is 5 here and 30 there, so the
    // two must not be compared.
    switch (entry.getEntryType()) {
    case 'A':
        return entry.isComplete() ? 20 : 1;
    case 'T':
        if (entry.isComplete())
            return 30;
        return entry.isActive() ? 5 : 10;
    case 'J':
        return 15;
    case 'D':
        return 100;
    case 'P':
        return 101;
    default:
        return 200;
    }
}

int DiaryDisplay::getViewType(const DiaryEntry& entry)
{
    // The levels in use are 0, 1 and 3. A complete task gets 0 but a complete appointment 1, the
    // same as a pending task; a journal entry drops from 3 to 0 once it has children.
    switch (entry.getEntryType()) {
    case 'T':
        if (entry.isComplete())
            return 0;
        return entry.isActive() ? 3 : 1;
    case 'A':
        return entry.isComplete() ? 1 : 3;
    case 'J':
        return entry.getChildCount() > 0 ? 0 : 3;
    default:
        return 3;
    }
}

std::string DiaryDisplay::getCommandHelp()
{
    // Starting from a std::string makes each following + a string append. The keywords come from
    // the constants, so the help follows when one of them changes.
    return std::string("This field lets you set URLs that the application opens when you run a "
                       "task.\n")
        + "You can control when the URLs are run (i.e. when the task starts, or when it "
          "finishes)\n"
        + "@" + DiaryKeyword::AutoStart + " (start command automatically)\n" + "@"
        + DiaryKeyword::AutoEnd + " (complete task automatically)\n";
}

} // namespace Omvari
