// SamplePlan: the plan a new user's first plan is copied from, made with the planner's own calls.
#include "AppOmvariProject/sample/sampleplan.h"

#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/entry/repeatrule.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"

#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace Omvari {

namespace {

// Entry types first, then the folders that hold them: a folder's child list
// names its type, which must exist when the folder is resolved.  A task may
// hold tasks, so that a project is a task with steps.  The folders share a
// base that the plan's top level takes under its own member (topLevelFolders),
// or every open would give them the top level's default type again.
const std::pair<const char*, const char*> entryTypes[] = {
    { "Task", "$<EntryType> = init(\"Task\");\n$[Steps] = ${Task}[];\n" },
    { "Appointment", "$<EntryType> = init(\"Appointment\");\n" },
    { "Journal", "$<EntryType> = init(\"Journal\");\n" },
    { "Person", "$<EntryType> = init(\"Person\");\n" },
    { "Folder", "baseOnly;\n" },
    { "TaskFolder", "inherits Folder;\n$[Tasks] = ${Task}[];\n" },
    { "AppointmentFolder", "inherits Folder;\n$[Appointments] = ${Appointment}[];\n" },
    { "JournalFolder", "inherits Folder;\n$[Notes] = ${Journal}[];\n" },
    { "PeopleFolder", "inherits Folder;\n$[People] = ${Person}[];\n" },
};

// A folder: its title, its entry type, the member its entries go into and
// their type.
struct Folder
{
    const char* title;
    const char* spec;
    const char* member;
    const char* holds;
    bool owned; // the folder, and what it holds, is the plan owner's
};

const Folder folders[] = {
    { "Tasks", "TaskFolder", "Tasks", "Task", true },
    { "Appointments", "AppointmentFolder", "Appointments", "Appointment", true },
    { "Journal", "JournalFolder", "Notes", "Journal", false },
    { "People", "PeopleFolder", "People", "Person", false },
};

// A step of the sample project: its title, hours, who does it (an index of
// the people below; -1: the project's own person, the plan's owner) and the
// steps it waits for.
struct Step
{
    const char* title;
    int hours;
    int person;
    std::vector<const char*> after;
};

// Two chains, design and build, that meet at the launch.
const Step steps[] = {
    { "Gather requirements", 6, 0, {} },
    { "Draft page layouts", 8, 0, { "Gather requirements" } },
    { "Review layouts", 2, 0, { "Draft page layouts" } },
    { "Final design", 6, 0, { "Review layouts" } },
    { "Set up hosting", 3, 1, {} },
    { "Build page templates", 12, 1, { "Set up hosting" } },
    { "Connect contact form", 4, 1, { "Build page templates" } },
    { "Test on phones", 4, 1, { "Connect contact form" } },
    { "Write page texts", 8, -1, {} },
    { "Launch", 1, -1, { "Final design", "Test on phones", "Write page texts" } },
};

// The people besides the owner, whom the welcome names.
const std::pair<const char*, const char*> people[] = {
    { "Robin Reyes", "Designer: the look of the pages." },
    { "Sam Carter", "Developer: hosting, templates and the contact form." },
};

// The sample's dates, as rules read from the moment they are set: when the
// sample is made, and again when a copy of it is first opened, so that none
// has passed when the user first sees it.  An entry is named by its title;
// without a start rule only the due date is set.  A repeating entry's rules
// are composed from its dates as the repeat dialog composes them, so that
// each occurrence, and the one after a completion, keeps its hours.
struct DateRule
{
    const char* title;
    const char* start; // start-after of a task, start of a date slot
    const char* end; // due date of a task, end of a date slot
    int repeatUnit; // the RepeatRule unit of a repeating entry; 0: none
};

const DateRule taskDates[] = {
    { "Final design", nullptr, "today 17:00 +4 weeks", 0 },
    { "Weekly status report", "next monday 9:00", "next monday 17:00", RepeatRule::Week },
};

const DateRule slotDates[] = {
    { "Kick-off meeting", "next tuesday 10:00", "next tuesday 11:00", 0 },
    { "About this sample plan", "today 9:00", "today 9:00", 0 },
};

// What tells a copy of the sample from any other plan.
const char* const sampleComment
    = "Sample plan: folders for tasks, appointments, journal notes and people, three people and a "
      "small project";

// The spec of the plan's top level, and the member of it that holds the folders.
const char* const topLevelSpec = "TopLevel";
const char* const folderMember = "Folders";

OVDuration hours(int count)
{
    return OVDuration(count * 3600);
}

// The live entry of that title, or null.
DiaryEntry* findEntry(const Diary& plan, const std::string& title)
{
    for (int i = 0; i < plan.getObjectCount(); ++i) {
        auto* entry = dynamic_cast<DiaryEntry*>(plan.getObjectAt(i));
        if (entry && plan.getEntry(entry->getId()) == entry
            && entry->getProps()->getTitle() == title)
            return entry;
    }
    return nullptr;
}

// Makes entry repeat by the unit from the dates it now has.
void setRepeatRules(DiaryEntry& entry, int unit)
{
    if (unit == 0)
        return;
    RepeatRule::Choice choice;
    choice.unit = unit;
    RepeatRule::compose(entry, choice).applyTo(entry);
}

// Sets every dated entry's dates from now, and the rules of a repeating one
// from its dates; an entry the plan no longer has is passed over.
void setDates(const Diary& plan)
{
    for (const DateRule& rule : taskDates) {
        DiaryEntry* entry = findEntry(plan, rule.title);
        if (!entry)
            continue;
        if (rule.start)
            entry->getTime()->setStartAfter(OVDate::fromText(rule.start));
        entry->getTime()->setDue(OVDate::fromText(rule.end));
        setRepeatRules(*entry, rule.repeatUnit);
    }
    for (const DateRule& rule : slotDates) {
        DiaryEntry* entry = findEntry(plan, rule.title);
        if (!entry)
            continue;
        entry->getSpent()->setDate(
            OVDateSlot(OVDate::fromText(rule.start), OVDate::fromText(rule.end)));
        setRepeatRules(*entry, rule.repeatUnit);
    }
}

class Maker
{
public:
    explicit Maker(Diary& plan)
        : m_plan(plan)
    {
    }

    int fill()
    {
        m_plan.setComment(sampleComment);
        OV_CHECK(addEntryTypes());
        OV_CHECK(addPeople());
        for (const Folder& folder : folders)
            OV_CHECK(addFolder(folder));
        OV_CHECK(addContacts());
        OV_CHECK(addProject());
        OV_CHECK(addWeeklyTask());
        OV_CHECK(addAppointment());
        OV_CHECK(addJournalNote());
        setDates(m_plan);
        return OVErrC_ok;
    }

private:
    int addEntryTypes()
    {
        OVObjectSpec* top = m_plan.findObjectSpec(topLevelSpec);
        if (!top)
            return raiseInternalError(OVErrC_NullPointer, OV_HERE, "No spec %s.", topLevelSpec);
        for (const auto& [name, text] : entryTypes) {
            auto spec = std::make_unique<OVObjectSpec>(name);
            spec->setText(text);
            OVObjectSpec* raw = spec.release();
            OV_CHECK(m_plan.addObjectSpec(raw));
            OV_CHECK(m_plan.resolveSpecInheritance(raw, nullptr));
            m_specs[name] = raw->getId();
        }
        top->setText(top->getText() + "$[" + folderMember + "] = ${Folder}[];\n");
        OV_CHECK(m_plan.resolveSpecInheritance(top, nullptr));
        return OVErrC_ok;
    }

    int addPeople()
    {
        // A new plan has its owner already; the others work the same hours.
        for (const auto& person : people) {
            auto resource = std::make_unique<Resource>();
            resource->setName(person.first);
            Resource* raw = resource.get();
            const int status = m_plan.addObject(raw, &m_plan, "R", "", -1, "Create Resource");
            if (m_plan.getObject(raw->getId()) == raw)
                resource.release();
            OV_CHECK(status);
            m_people.push_back(raw->getId());
        }
        // Their calendars get the day types that the resource form gives a
        // new person, so that each of them can take a holiday.
        OV_CHECK(m_plan.ensureWorkTimeType());
        return OVErrC_ok;
    }

    int addFolder(const Folder& folder)
    {
        DiaryEntry* entry = nullptr;
        OV_CHECK(m_plan.createEntry(nullptr, folderMember, m_specs[folder.spec], &entry));
        entry->getProps()->setTitle(folder.title);
        entry->getProps()->setBookmark(true);
        // What is added under Tasks or Appointments is the owner's until the
        // user says otherwise: an entry without a person is in no calendar.
        if (folder.owned)
            entry->getProps()->setResource(ownerId());
        m_folders[folder.title] = entry;
        return OVErrC_ok;
    }

    // A new entry of the folder's type in the folder, with its title and
    // details.
    int add(const Folder& folder, const std::string& title, const std::string& details,
        DiaryEntry** out)
    {
        OV_CHECK(
            m_plan.createEntry(m_folders[folder.title], folder.member, m_specs[folder.holds], out));
        (*out)->getProps()->setTitle(title);
        (*out)->getProps()->setDetails(details);
        return OVErrC_ok;
    }

    // A step of a task.
    int addStep(DiaryEntry* task, const std::string& title, DiaryEntry** out)
    {
        OV_CHECK(m_plan.createEntry(task, "Steps", m_specs["Task"], out));
        (*out)->getProps()->setTitle(title);
        return OVErrC_ok;
    }

    // The people's cards, beside their working time.
    int addContacts()
    {
        for (const auto& [name, role] : people) {
            DiaryEntry* card = nullptr;
            OV_CHECK(add(folders[3], name, role, &card));
        }
        return OVErrC_ok;
    }

    int addProject()
    {
        DiaryEntry* project = nullptr;
        OV_CHECK(add(folders[0], "Website relaunch",
            "A small sample project: the design and the build run side by side and meet at the "
            "launch.  Open a step to see its duration, its person and what it waits for.",
            &project));
        project->getProps()->setResource(ownerId());
        std::map<std::string, DiaryEntry*> made;
        for (const Step& step : steps) {
            DiaryEntry* entry = nullptr;
            OV_CHECK(addStep(project, step.title, &entry));
            entry->getTime()->setDuration(hours(step.hours));
            if (step.person >= 0)
                entry->getProps()->setResource(m_people[static_cast<std::size_t>(step.person)]);
            for (const char* before : step.after)
                entry->getDepend()->addDepend(made[before]->getId());
            made[step.title] = entry;
        }
        made["Write page texts"]->getPriority()->setPriority(8);
        return OVErrC_ok;
    }

    // Its dates and its weekly rules come with the other dates (setDates).
    int addWeeklyTask()
    {
        DiaryEntry* weekly = nullptr;
        OV_CHECK(add(folders[0], "Weekly status report", "", &weekly));
        weekly->getTime()->setDuration(hours(1));
        return OVErrC_ok;
    }

    int addAppointment()
    {
        DiaryEntry* meeting = nullptr;
        return add(folders[1], "Kick-off meeting",
            "The whole team: goals, dates and who does what.", &meeting);
    }

    int addJournalNote()
    {
        DiaryEntry* note = nullptr;
        OV_CHECK(add(folders[2], "About this sample plan",
            "This plan shows what the program does: the project under Tasks is scheduled over the "
            "working time of its people, the appointment keeps its hour, and the weekly report "
            "comes back every week.  Explore it, or delete it when you start your own.",
            &note));
        return OVErrC_ok;
    }

    // The plan's first person, whom the welcome names: the one who does
    // what no one else is given.
    int ownerId() const
    {
        const Resource* owner = m_plan.getResourceAt(0);
        return owner ? owner->getId() : -1;
    }

    Diary& m_plan;
    std::map<std::string, int> m_specs; // entry type name to spec id
    std::map<std::string, DiaryEntry*> m_folders; // folder title to folder entry
    std::vector<int> m_people; // resource ids of the people besides the owner
};

} // namespace

namespace SamplePlan {

std::string fileName()
{
    return std::string("Sample.") + Diary::ProjectAppType;
}

int fill(Diary& plan)
{
    return Maker(plan).fill();
}

int write(const std::string& path)
{
    Diary::setProject(true);
    Diary plan;
    OV_CHECK(plan.openDatabase("", false, false, "", false, false, false, false, "", false, false));
    OV_CHECK(fill(plan));
    std::ostringstream text;
    OV_CHECK(plan.writeDatabaseStream(text, 0, false, std::string()));
    OV_CHECK(OVFileIO::replaceDurably(path, text.str()));
    return OVErrC_ok;
}

int prepareFirstOpen(Diary& plan)
{
    if (plan.getSettings().isSetUp() || plan.getComment() != sampleComment || plan.isReadOnly())
        return OVErrC_ok;
    setDates(plan);
    // Saved at once, so that the plan's committed state, which undo returns
    // to, holds the new dates too.
    OV_CHECK(plan.saveDatabase(false, false));
    return OVErrC_ok;
}

} // namespace SamplePlan

} // namespace Omvari
