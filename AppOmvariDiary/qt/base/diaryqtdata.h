// DiaryQtData: the facts the planner's windows share: product kind, users, hooks, entry icons and
// colours.
#pragma once

#include <QColor>

#include <array>
#include <iosfwd>
#include <memory>
#include <string>

class QIcon;

namespace Omvari {

class DiaryEntry;
class DiaryFunctions;

// The image names of entries and calendar items, as Qt resource paths.  The
// display pages carry them on their items, so a view finds an item's icon by
// its name alone.
namespace DiaryImage {
inline constexpr const char* Journal = ":images/16/Journal.png";
inline constexpr const char* Person = ":images/16/Person.png";
inline constexpr const char* Address = ":images/16/Address.png";
inline constexpr const char* Todo = ":images/16/Todo.png";
inline constexpr const char* TodoPending = ":images/16/TodoPending.png";
inline constexpr const char* TodoComplete = ":images/16/TodoComplete.png";
inline constexpr const char* TodoOther = ":images/16/TodoOther.png";
inline constexpr const char* TodoOtherPending = ":images/16/TodoOtherPending.png";
inline constexpr const char* TodoOtherComplete = ":images/16/TodoOtherComplete.png";
inline constexpr const char* Appointment = ":images/16/Appointment.png";
inline constexpr const char* AppointComplete = ":images/16/AppointComplete.png";
inline constexpr const char* AppointOther = ":images/16/AppointOther.png";
inline constexpr const char* AppointOtherComplete = ":images/16/AppointOtherComplete.png";
inline constexpr const char* TimeAvail = ":images/16/TimeAvail.png";
inline constexpr const char* TimeSpent = ":images/16/TimeSpent.png";
inline constexpr const char* TimePlanned = ":images/16/TimePlanned.png";
inline constexpr const char* TimePredicted = ":images/16/TimePredicted.png";
inline constexpr const char* DoPlanning = ":images/16/DoPlanning.png";
inline constexpr const char* Calculate = ":images/16/Calculate.png";
inline constexpr const char* Tick = ":images/16/Tick.png";
inline constexpr const char* Empty = ":images/16/Empty.png";
inline constexpr const char* BaselineGood = ":images/16/BaselineGood.png";
inline constexpr const char* BaselineMarg = ":images/16/BaselineMarg.png";
inline constexpr const char* BaselinePoor = ":images/16/BaselinePoor.png";
inline constexpr const char* BaselineProg = ":images/16/BaselineProg.png";
inline constexpr const char* DiaryAlert = ":images/32/DiaryAlertW.png";
inline constexpr const char* DiaryWarning = ":images/32/DiaryWarningW.png";
inline constexpr const char* DiaryDue = ":images/32/DiaryDueW.png";
inline constexpr const char* DiaryNoAlert = ":images/32/DiaryNoAlertW.png";
inline constexpr const char* ProjectAlert = ":images/32/ProjectAlertW.png";
inline constexpr const char* ProjectWarning = ":images/32/ProjectWarningW.png";
inline constexpr const char* ProjectDue = ":images/32/ProjectDueW.png";
inline constexpr const char* ProjectNoAlert = ":images/32/ProjectNoAlertW.png";

// Every name above, in the order of the window data's icons.
inline constexpr std::array<const char*, 33> All
    = { Journal, Person, Address, Todo, TodoPending, TodoComplete, TodoOther, TodoOtherPending,
          TodoOtherComplete, Appointment, AppointComplete, AppointOther, AppointOtherComplete,
          TimeAvail, TimeSpent, TimePlanned, TimePredicted, DoPlanning, Calculate, Tick, Empty,
          BaselineGood, BaselineMarg, BaselinePoor, BaselineProg, DiaryAlert, DiaryWarning,
          DiaryDue, DiaryNoAlert, ProjectAlert, ProjectWarning, ProjectDue, ProjectNoAlert };

// The application images of the two product kinds.
inline constexpr const char* ProjectApplication = ":///images/original/OmvariProject.png";
inline constexpr const char* DiaryApplication = ":///images/original/OmvariDiary.png";
} // namespace DiaryImage

// One per planner window; forms that are not handed it reach the most
// recently initialised one through instance().  It holds no plan data: the
// icon choice and the colours read the entry and the display rules.
// GUI thread only.
class DiaryQtData
{
public:
    // Loads the icons and sets the planning model's product kind to
    // isProject.  The hook object is not owned.
    DiaryQtData(bool isProject, DiaryFunctions* functions);
    DiaryQtData(const DiaryQtData&) = delete;
    DiaryQtData& operator=(const DiaryQtData&) = delete;
    // Stops being the instance, so that no form reaches a destroyed record.
    virtual ~DiaryQtData();
    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Forgets the current user, hands the image names to the display pages,
    // loads the icons and makes this the instance.  Again after start-up the
    // icons keep their images.
    void loadIcons();
    // Null while no record is initialised.
    static DiaryQtData* instance();

    bool isProject() const;
    bool isDiary() const;
    std::string getProductName() const;
    std::string getFileExtension() const;
    std::string appImagePath() const;

    // The current user's resource id; -1 for none.
    int getUser() const;
    void setUser(int id);
    const std::string& getStartupUser() const;
    void setStartupUser(const std::string& name);
    DiaryFunctions* getFunctions() const;

    // How getEntryIcon reads an entry; the options combine with |.
    enum EntryIconOption : unsigned {
        IconOfCalcType = 1, // the calculated type instead of the entry's own
        IconPlain = 2, // the type's own icon, whatever the entry's state
    };
    // By type, ownership (the entry's calculated resource against userId),
    // completion and activity; options are EntryIconOption values or'd together.
    const QIcon& getEntryIcon(const DiaryEntry& entry, unsigned options, int userId) const;
    const QIcon& getTypeIcon(char type) const;
    // The icon of exactly that image name; Empty for any other.
    const QIcon& getNamedIcon(const std::string& name) const;
    // The display colour, opaque.
    QColor getEntryColour(const DiaryEntry& entry, bool dimCompleted) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
