// The planner window's shared facts: product kind, users, entry icons and colours.
#include "AppOmvariDiary/qt/base/diaryqtdata.h"

#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "LibCore/debug/ovdump.h"
#include "LibGui/base/ovcolour.h"

#include <QIcon>

namespace Omvari {

namespace {

// Gives the planner's forms one shared record of the product kind, the users and the icons.
// Constructing a record loads its icons, which also makes it the one that instance() returns, and
// then passes the product kind on to the plan model. The icons lie in an array parallel to
// DiaryImage::All, which the lookups by type, by entry state and by image name all draw on.
// Colours are not kept here but asked of the display rules for each entry.
DiaryQtData* currentInstance = nullptr;

// Positions in DiaryImage::All.
enum IconIndex {
    // The values count up from 0 and index m_icon, so each name must stand where its image stands
    // in DiaryImage::All: Journal is 0 and Empty is 20.
    Journal,
    Person,
    Address,
    Todo,
    TodoPending,
    TodoComplete,
    TodoOther,
    TodoOtherPending,
    TodoOtherComplete,
    Appointment,
    AppointComplete,
    AppointOther,
    AppointOtherComplete,
    TimeAvail,
    TimeSpent,
    TimePlanned,
    TimePredicted,
    DoPlanning,
    Calculate,
    Tick,
    Empty,
    BaselineGood,
    BaselineMarg,
    BaselinePoor,
    BaselineProg,
    // BaselineProg is 24; the eight alert images at 25 to 32 have no name here and are reached
    // through getNamedIcon, which makes 33.
    IconCount = 33
};

// Compares the lengths only; two names swapped in one of the lists would still compile and show
// the wrong icons.
static_assert(DiaryImage::All.size() == static_cast<std::size_t>(IconCount));

// The names the display pages put on their items, in setIcons' order.
DiaryDisplay::IconNames displayNames()
{
    namespace I = DiaryImage;
    return { "", I::Journal, I::Person, I::Address, I::Todo, I::TodoOther, I::TodoComplete,
        I::TodoOtherComplete, I::TodoPending, I::TodoOtherPending, I::Appointment, I::AppointOther,
        I::AppointComplete, I::AppointOtherComplete, I::TimeSpent, I::TimeAvail, I::TimePlanned,
        I::TimePredicted, I::Empty, I::BaselineGood, I::BaselineMarg, I::BaselinePoor,
        I::BaselineProg };
}

int toByte(double percent)
{
    // Maps 0 to 100 onto 0 to 255 and drops the fraction: 50 gives 127.5 and so 127. Nothing is
    // clamped, so the input has to be within the range.
    return static_cast<int>(percent * 255.0 / 100.0);
}

} // namespace

struct DiaryQtData::Impl
{
    bool m_isProject; // the "Project" application kind, else "Diary"
    std::string m_startupUser; // the start-up option "user"; empty when none
    int m_user = -1; // resource id of the current user; -1 for none
    DiaryFunctions* m_functions; // the product's hooks; not owned
    std::array<QIcon, IconCount> m_icon; // by DiaryImage::All

    const QIcon& icon(IconIndex index) const { return m_icon[index]; }
};

// The braces fill Impl by position, so the values must keep the order of its members.
DiaryQtData::DiaryQtData(bool isProject, DiaryFunctions* functions)
    : impl(new Impl { isProject, {}, -1, functions, {} })
{
    loadIcons();
    Diary::setProject(isProject);
}

DiaryQtData::~DiaryQtData()
{
    // A record initialised later may have taken over the pointer, and that one must stay reachable
    // when this one goes.
    if (currentInstance == this)
        currentInstance = nullptr;
}

std::ostream& DiaryQtData::dump(std::ostream& os, int indent) const
{
    OVDump d("DiaryQtData", os, indent);
    d.add("m_isProject", impl->m_isProject);
    d.add("m_startupUser", impl->m_startupUser);
    d.add("m_user", impl->m_user);
    return os;
}

void DiaryQtData::loadIcons()
{
    // A user set before this call is lost, so setUser has to come after it.
    impl->m_user = -1;
    DiaryDisplay::setIcons(displayNames());
    for (int i = 0; i < IconCount; ++i) {
        // addFile adds to an icon rather than replacing its image, so only icons that are still
        // null get a file.
        if (impl->m_icon[i].isNull())
            impl->m_icon[i].addFile(QString::fromLatin1(DiaryImage::All[i]));
    }
    currentInstance = this;
}

DiaryQtData* DiaryQtData::instance()
{
    return currentInstance;
}

bool DiaryQtData::isProject() const
{
    return impl->m_isProject;
}

bool DiaryQtData::isDiary() const
{
    return !impl->m_isProject;
}

std::string DiaryQtData::getProductName() const
{
    return impl->m_isProject ? "OmvariProject" : "OmvariDiary";
}

std::string DiaryQtData::getFileExtension() const
{
    return impl->m_isProject ? ".ovp" : ".ovd";
}

std::string DiaryQtData::appImagePath() const
{
    return impl->m_isProject ? DiaryImage::ProjectApplication : DiaryImage::DiaryApplication;
}

int DiaryQtData::getUser() const
{
    return impl->m_user;
}

void DiaryQtData::setUser(int id)
{
    impl->m_user = id;
}

const std::string& DiaryQtData::getStartupUser() const
{
    return impl->m_startupUser;
}

void DiaryQtData::setStartupUser(const std::string& name)
{
    if (&name != &impl->m_startupUser)
        impl->m_startupUser = name;
}

DiaryFunctions* DiaryQtData::getFunctions() const
{
    return impl->m_functions;
}

const QIcon& DiaryQtData::getEntryIcon(const DiaryEntry& entry, unsigned options, int userId) const
{
    const char type = (options & IconOfCalcType) ? entry.getCalcEntryType() : entry.getEntryType();
    // Other types have a single icon each, so neither owner nor state is looked at for them.
    if (type != 'T' && type != 'A')
        return getTypeIcon(type);
    if (options & IconPlain)
        return getTypeIcon(type);
    // Reached only for 'T' and 'A' without IconPlain; the other cases return before the properties
    // are read.
    const bool own = entry.getProps()->getResource() == userId;
    const bool complete = entry.isComplete();
    // Appointments differ by owner and completion alone; whether one is active plays no part.
    if (type == 'A') {
        if (own)
            return impl->icon(complete ? AppointComplete : Appointment);
        return impl->icon(complete ? AppointOtherComplete : AppointOther);
    }
    // Tested before activity, so a complete task shows as complete even if it is also active. What
    // is neither complete nor active falls through to the pending icons.
    if (complete)
        return impl->icon(own ? TodoComplete : TodoOtherComplete);
    if (entry.isActive())
        return impl->icon(own ? Todo : TodoOther);
    return impl->icon(own ? TodoPending : TodoOtherPending);
}

const QIcon& DiaryQtData::getTypeIcon(char type) const
{
    switch (type) {
    case 'A':
        return impl->icon(Appointment);
    case 'D':
        return impl->icon(Address);
    case 'J':
        return impl->icon(Journal);
    case 'P':
        return impl->icon(Person);
    case 'T':
        return impl->icon(Todo);
    default:
        return impl->icon(Empty);
    }
}

const QIcon& DiaryQtData::getNamedIcon(const std::string& name) const
{
    for (int i = 0; i < IconCount; ++i) {
        // Compares the text, not the pointer, so a name copied onto an item still matches.
        if (name == DiaryImage::All[i])
            return impl->m_icon[i];
    }
    return impl->icon(Empty);
}

QColor DiaryQtData::getEntryColour(const DiaryEntry& entry, bool dimCompleted) const
{
    const OVColour colour = DiaryDisplay::getEntryColour(entry, dimCompleted);
    // The display colour's parts are percentages, while QColor takes bytes; 255 makes the colour
    // opaque.
    return QColor(toByte(colour.red()), toByte(colour.green()), toByte(colour.blue()), 255);
}

} // namespace Omvari
