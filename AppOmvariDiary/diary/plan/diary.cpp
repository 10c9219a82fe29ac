// Diary: construction, registration, stored form, dump, entry creation, lookups, value lists,
// selections, the recalculation request and the time-recording session.
#include "AppOmvariDiary/diary/plan/diary.h"

#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrybaseline.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/entry/repeatrun.h"
#include "AppOmvariDiary/diary/exchange/diaryimport.h"
#include "AppOmvariDiary/diary/exchange/importtasks.h"
#include "AppOmvariDiary/diary/fields/entryfield.h"
#include "AppOmvariDiary/diary/plan/diaryquery.h"
#include "AppOmvariDiary/diary/plan/keptcommands.h"
#include "AppOmvariDiary/diary/schedule/recalculatemgr.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/diary/worktime/workdaylist.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbcontainer.h"
#include "LibDatabase/db/object/ovdbuser.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateparser.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibDate/dateset/ovdatesetgroup.h"
#include "LibObject/object/ovsrl.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace Omvari {

namespace {

const OVObjectRegistrar registrar(DiaryClassName::Diary, &Diary::create);

// Written once at start-up, before the plan document and any second thread exist.
bool productFlag = false;

const char* const entriesTag = "E";
const char* const resourcesTag = "R";
const char* const timeTypesTag = "T";
constexpr char deletedState = 'D';

// The table keeps a deleted object as a tombstone under its id, for undo and
// for the save that records the deletion: that is no object of the plan, and
// the look-ups by id do not find it.
template <class T> T* live(OVDBObject* object)
{
    auto* typed = dynamic_cast<T*>(object);
    return typed && typed->getState() != deletedState ? typed : nullptr;
}

// Resources are the plan's users; the class name tells them from other users.
const OVDBUser* asResource(const OVDBObject* object)
{
    const auto* user = dynamic_cast<const OVDBUser*>(object);
    if (!user)
        return nullptr;
    OVObjectIndexEntry* entry = nullptr;
    if (isError(user->getIndexEntry(std::string(), &entry)) || !entry)
        return nullptr;
    return entry->name() == DiaryClassName::Resource ? user : nullptr;
}

} // namespace

struct Diary::Impl
{
    OVDBContainer<DiaryEntry> m_entries { entriesTag }; // the top-level entries
    OVDBContainer<OVDBObject> m_resources { resourcesTag }; // the resources
    OVDBContainer<OVDBObject> m_timeTypes { timeTypesTag }; // the time types
    ResourceCalendar m_calendar; // the default calendar every resource falls back on
    bool m_hasPlans = false; // some entry has planned time; set by each recalculation step
    DiarySettings m_settings; // the plan settings
    DiaryImport m_diaryImport; // the task-import definitions
    int m_sessionId = -1; // entry whose time-recording session runs; -1 none
    std::map<int, OVDate> m_startedDue; // resource -> latest due of work already under way
    RecalculateMgr m_recalcMgr; // when and where this plan is recalculated
    KeptCommands m_keptCommands; // the command lines as last computed, with what they stand for
};

// ---------------------------------------------------------------------------
// Construction and registration

Diary::Diary()
    : DiaryBase(isProject() ? ProjectAppType : DiaryAppType)
    , impl(std::make_unique<Impl>())
{
    wire();
}

// The shared stored-object base starts empty, as in the database's own copy,
// which then copies the other plan's objects into it.
Diary::Diary(const Diary& other)
    : OVDBObject()
    , DiaryBase(other)
    , impl(std::make_unique<Impl>())
{
    wire();
    impl->m_calendar = other.impl->m_calendar;
    impl->m_settings = other.impl->m_settings;
    impl->m_sessionId = other.impl->m_sessionId;
    // A copy of the list object starts empty: the definitions come one by one.
    for (int i = 0; i < other.impl->m_diaryImport.getCount(); ++i)
        impl->m_diaryImport.setImportTasks(*other.impl->m_diaryImport.getImportTasks(i), i);
}

Diary::~Diary()
{
    // The worker may still be recalculating with this plan's members.
    stopBackgroundThread();
}

void Diary::wire()
{
    impl->m_settings.bind(this);
    addContainer(&impl->m_entries);
    addContainer(&impl->m_resources);
    addContainer(&impl->m_timeTypes);
    impl->m_hasPlans = false;
    impl->m_settings.setDefaults();
    impl->m_sessionId = -1;
    initClassId();
}

int Diary::create(OVObject** out, const OVObject* source)
{
    return createObjectOf<Diary>(out, source, DiaryClassName::Diary);
}

void Diary::initClassId()
{
    identifyClass(DiaryClassName::Diary, &create);
}

bool Diary::isProject()
{
    return productFlag;
}

void Diary::setProject(bool project)
{
    productFlag = project;
}

// ---------------------------------------------------------------------------
// Overridable operations

int Diary::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    try {
        OV_CHECK(impl->m_settings.serialise(in, out, prefix, flags));
        OVSrlObject<DiaryImport> imports(&impl->m_diaryImport, flags);
        OV_CHECK(serialiseObject(in, out, prefix, "diaryImport", imports));
        OVSrlObject<ResourceCalendar> calendar(&impl->m_calendar, flags);
        OV_CHECK(serialiseObject(in, out, prefix, "calendar", calendar));
        // The database part's prefix is fixed, not composed with the plan's.
        OV_CHECK(OVDatabase::serialise(in, out, "D", flags));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

std::ostream& Diary::dump(std::ostream& os, int indent) const
{
    OVDump d("Diary", os, indent);
    d.addObject("impl->m_calendar", impl->m_calendar);
    OV_DUMP(d, impl->m_hasPlans);
    d.addObject("impl->m_settings", impl->m_settings);
    OV_DUMP(d, impl->m_sessionId);
    d.addObject("impl->m_recalcMgr", impl->m_recalcMgr);
    d.addObject("impl->m_diaryImport", impl->m_diaryImport);
    return d.base<OVDatabase>(*this);
}

int Diary::changeId(int oldId, int newId)
{
    OV_CHECK(OVDBObject::changeId(oldId, newId));
    impl->m_diaryImport.replaceId(oldId, newId);
    return OVErrC_ok;
}

std::string Diary::getContainerTag() const
{
    return "DB";
}

bool Diary::usesObjectSpec() const
{
    return true;
}

OVQuery* Diary::createQuery()
{
    return new DiaryQuery();
}

OVDatabase* Diary::createDatabase(const std::string&) const
{
    return new Diary();
}

// ---------------------------------------------------------------------------
// Creation

int Diary::createObject(
    OVDBObject* parent, const std::string& memberTag, int specId, OVDBObject** outObject)
{
    auto* entry = new DiaryEntry();
    // After a failure the table owns the entry exactly when it holds it.
    const auto dropUnheld = [&] {
        if (getObject(entry->getId()) != entry)
            delete entry;
    };
    int status = OVErrC_ok;
    try {
        status = addObject(
            entry, parent ? parent : this, entriesTag, memberTag, specId, std::string());
    } catch (const OVErrDetails&) {
        dropUnheld();
        OV_RETHROW();
    }
    if (isError(status)) {
        dropUnheld();
        return OV_TRACE();
    }
    // A parent's first child starts with the parent's entered dates.
    auto* parentEntry = dynamic_cast<DiaryEntry*>(parent);
    if (parentEntry && parentEntry->getChildCount() == 1 && parentEntry->getSpent()
        && entry->getSpent())
        entry->getSpent()->initDate(parentEntry->getSpent()->getDate());
    *outObject = entry;
    return OVErrC_ok;
}

int Diary::createEntry(
    OVDBObject* parent, const std::string& memberTag, int specId, DiaryEntry** outEntry)
{
    OVDBObject* object = nullptr;
    OV_CHECK(createObject(parent, memberTag, specId, &object));
    *outEntry = dynamic_cast<DiaryEntry*>(object);
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Lookups

DiaryEntry* Diary::getEntry(int id) const
{
    return live<DiaryEntry>(getObject(id));
}

DiaryEntry* Diary::getTopEntry(int index) const
{
    return impl->m_entries.objects()[index];
}

Resource* Diary::getResource(int id) const
{
    return live<Resource>(getObject(id));
}

TimeType* Diary::getTimeType(int id) const
{
    return live<TimeType>(getObject(id));
}

Resource* Diary::getResourceAt(int index) const
{
    return dynamic_cast<Resource*>(impl->m_resources.objects().valueAt(index));
}

TimeType* Diary::getTimeTypeAt(int index) const
{
    return dynamic_cast<TimeType*>(impl->m_timeTypes.objects().valueAt(index));
}

Resource* Diary::findResource(const std::string& name) const
{
    for (OVDBObject* object : impl->m_resources.objects()) {
        auto* resource = dynamic_cast<Resource*>(object);
        if (resource && resource->getName() == name)
            return resource;
    }
    return nullptr;
}

TimeType* Diary::findTimeType(const std::string& name) const
{
    for (OVDBObject* object : impl->m_timeTypes.objects()) {
        auto* timeType = dynamic_cast<TimeType*>(object);
        if (timeType && compareNoCase(timeType->getName(), name))
            return timeType;
    }
    return nullptr;
}

int Diary::getTopEntryCount() const
{
    return impl->m_entries.count();
}

int Diary::getResourceCount() const
{
    return impl->m_resources.count();
}

int Diary::getTimeTypeCount() const
{
    return impl->m_timeTypes.count();
}

std::string Diary::getTimeTypeName(int id) const
{
    if (id == DiaryId::Blocking)
        return DiaryTimeTypeName::Blocking;
    if (id == DiaryId::Free)
        return DiaryTimeTypeName::Free;
    const TimeType* timeType = getTimeType(id);
    return timeType ? timeType->getName() : std::string();
}

std::string Diary::getResourceText(int id, const DiaryEntry& entry) const
{
    if (const Resource* resource = getResource(id))
        return resource->getName();
    if (id != DiaryId::Parent)
        return DiaryResourceName::Unassigned;
    const DiaryEntry* parent = getEntry(entry.getParentId());
    const Resource* inherited = parent ? getResource(parent->getProps()->getResource()) : nullptr;
    return parentAssignmentText(inherited ? inherited->getName() : std::string());
}

std::string Diary::parentAssignmentText(const std::string& name)
{
    return std::string(DiaryResourceName::Parent) + ": "
        + (name.empty() ? std::string("Unassigned") : name);
}

const ResourceCalendar* Diary::getCalendar() const
{
    return &impl->m_calendar;
}

ResourceCalendar* Diary::editCalendar()
{
    markModified();
    return &impl->m_calendar;
}

DiarySettings& Diary::getSettings() const
{
    return impl->m_settings;
}

DiaryImport* Diary::getDiaryImport() const
{
    return &impl->m_diaryImport;
}

RecalculateMgr* Diary::getRecalculateMgr() const
{
    return &impl->m_recalcMgr;
}

bool Diary::hasPlans() const
{
    return impl->m_hasPlans;
}

void Diary::setHasPlans(bool hasPlans)
{
    impl->m_hasPlans = hasPlans;
}

// ---------------------------------------------------------------------------
// Value lists and selections

int Diary::getValueList(const std::string& name, std::vector<std::string>& outList)
{
    const bool people = name == "PEOPLE";
    if (!people && name != "RESOURCES")
        return OVErrC_ok;
    for (int position = 0; position < getObjectCount(); ++position) {
        const OVDBObject* object = getObjectAt(position);
        if (const auto* entry = dynamic_cast<const DiaryEntry*>(object)) {
            if (people && entry->getEntryType() == 'P')
                outList.push_back(entry->getProps()->getTitle());
        } else if (const OVDBUser* resource = asResource(object)) {
            outList.push_back(resource->getName());
        }
    }
    return OVErrC_ok;
}

bool Diary::hasOldDates() const
{
    const OVDate cutoff = OVDate::parse("1-Jan-2005");
    for (int position = 0; position < getObjectCount(); ++position) {
        if (getObjectAt(position)->getModifyTime() > cutoff)
            return true;
    }
    return false;
}

OVPtrArray<DiaryEntry>* Diary::getReportEntries() const
{
    auto* entries = new OVPtrArray<DiaryEntry>(false);
    for (int position = 1; position < getObjectCount(); ++position) {
        auto* entry = dynamic_cast<DiaryEntry*>(getObjectAt(position));
        if (entry && entry->getState() != deletedState && entry->getProps()->isReport())
            entries->add(entry);
    }
    return entries;
}

int Diary::getEntries(
    const OVDateSlot& slot, OVPtrArray<DiaryEntry>& out, int order, int depth) const
{
    if (depth < 0)
        return OVErrC_ok;
    if (out.isOwning())
        return raiseInternalError(
            OVErrC_ArrayEmpty, OV_HERE, "%s", "Array is managed, should not be managed...");
    out.clear();
    const bool all = slot.getStart().isBeginning() && slot.getEnd().isBeginning();
    try {
        for (int i = 0; i < getTopEntryCount(); ++i) {
            DiaryEntry* entry = getTopEntry(i);
            const OVDate date = entry->getDate();
            if (all || (date >= slot.getStart() && date <= slot.getEnd()))
                out.add(entry);
            if (depth > 0)
                OV_CHECK(entry->getChildren(slot, out, DiaryEntry::Unsorted, depth - 1));
        }
        if (order >= DiaryEntry::SortByKind && order <= DiaryEntry::SortByPriority)
            OV_CHECK(out.sort(DiaryEntry::getCompareFunc(order)));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Recalculation request

void Diary::requestRecalculate(unsigned needs, RecalcRun run)
{
    impl->m_recalcMgr.requestRecalc(needs, run);
}

bool Diary::requestPromptRecalculate()
{
    // Given at the step, the defaults' own requests would send this one back to the wait.
    giveTopEntriesTheDefaults();
    // Below this many objects a recalculation at once takes less than a
    // refresh of the window's tree.
    constexpr int promptForegroundObjects = 2000;
    if (getObjectCount() < promptForegroundObjects || !isRunning()) {
        requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
        return true;
    }
    impl->m_recalcMgr.requestWithoutDeferral();
    return false;
}

namespace {

// The calculated values of a plan's entries, held by id while the plan is read again.
class KeptCalculations
{
public:
    // Each entry's values move into a holder of its own; the entry keeps none.
    void takeFrom(const Diary& plan)
    {
        for (int position = 0; position < plan.getObjectCount(); ++position) {
            auto* entry = dynamic_cast<DiaryEntry*>(plan.getObjectAt(position));
            if (!entry)
                continue;
            auto holder = std::make_unique<DiaryEntry>();
            holder->takeCalculatedOf(entry, entry->getPlan()->getPredictedLength());
            m_kept[entry->getId()] = std::move(holder);
        }
    }
    // Each entry of the plan takes the values held for its id.
    void giveTo(const Diary& plan)
    {
        for (int position = 0; position < plan.getObjectCount(); ++position) {
            auto* entry = dynamic_cast<DiaryEntry*>(plan.getObjectAt(position));
            const auto found = entry ? m_kept.find(entry->getId()) : m_kept.end();
            if (found != m_kept.end()) {
                DiaryEntry* holder = found->second.get();
                entry->takeCalculatedOf(holder, holder->getPlan()->getPredictedLength());
            }
        }
    }

private:
    std::unordered_map<int, std::unique_ptr<DiaryEntry>> m_kept;
};

} // namespace

int Diary::undoKeepingDates(bool redo)
{
    KeptCalculations kept;
    kept.takeFrom(*this);
    // The plan is read again from its files, which know nothing of a running session.
    const int sessionId = getSessionId();
    DiaryEntry* session = getSessionEntry();
    const OVDateSetEntry running = session && session->getSpent()
        ? session->getSpent()->getCurrentSession()
        : OVDateSetEntry(OVDateSlot(OVDate::Infinite), -1);
    const int status = redo ? this->redo() : undo();
    // After a failure the plan is the one of before: its entries take their own values back.
    kept.giveTo(*this);
    OV_CHECK(resumeSession(sessionId, running));
    OV_CHECK(status);
    // The date slots follow the values taken back.
    OV_CHECK(runEntryPasses());
    requestPromptRecalculate();
    return OVErrC_ok;
}

int Diary::expandDependencies()
{
    OV_CHECK(EntryDepend::expandPlan(*this));
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Time-recording session

namespace {

// The running session's time, written into its entry by record, is the
// clock's and no change of the user's: it makes, joins and names no step;
// the stop records it in a step of its own.
template <class Record>
int recordClockTime(OVDatabase& plan, const DiaryEntry& entry, Record record)
{
    const int countBefore = entry.getLastUpdate();
    OV_CHECK(record());
    plan.noteUnownedChange(entry, countBefore);
    return OVErrC_ok;
}

} // namespace

int Diary::startSession(int entryId, int resourceId)
{
    OV_CHECK(stopSession());
    DiaryEntry* entry = getEntry(entryId);
    if (!entry || !entry->getSpent())
        return OVErrC_ok;
    OV_CHECK(recordClockTime(
        *this, *entry, [&] { return entry->getSpent()->startSession(resourceId); }));
    impl->m_sessionId = entry->getId();
    return OVErrC_ok;
}

int Diary::stopSession()
{
    DiaryEntry* entry = getSessionEntry();
    if (!entry)
        return OVErrC_ok;
    if (entry->getSpent())
        OV_CHECK(entry->getSpent()->stopSession());
    impl->m_sessionId = -1;
    // The recorded time is a step of its own that no undo takes back: left to
    // the next commit it would go with that step's undo, and an undo before
    // any commit would read the plan again without it.
    OV_CHECK(commitInPlace());
    return OVErrC_ok;
}

// The session's time since its start is recorded again, whatever the files
// held of it; the session's entry may be gone with the step taken back.
int Diary::resumeSession(int entryId, const OVDateSetEntry& running)
{
    impl->m_sessionId = -1;
    DiaryEntry* entry = running.getSlot().getStart().isInfinite() ? nullptr : getEntry(entryId);
    if (!entry || !entry->getSpent())
        return OVErrC_ok;
    OV_CHECK(
        recordClockTime(*this, *entry, [&] { return entry->getSpent()->resumeSession(running); }));
    impl->m_sessionId = entryId;
    return OVErrC_ok;
}

int Diary::updateSession()
{
    DiaryEntry* entry = getSessionEntry();
    if (!entry || !entry->getSpent())
        return OVErrC_ok;
    // No running session: the entry's was ended elsewhere.
    if (entry->getSpent()->getCurrentSession().getSlot().getStart().isInfinite()) {
        impl->m_sessionId = -1;
        return OVErrC_ok;
    }
    OV_CHECK(
        recordClockTime(*this, *entry, [entry] { return entry->getSpent()->updateSession(); }));
    return OVErrC_ok;
}

int Diary::getSessionId() const
{
    return impl->m_sessionId;
}

DiaryEntry* Diary::getSessionEntry() const
{
    return impl->m_sessionId < 0 ? nullptr : getEntry(impl->m_sessionId);
}

KeptCommands& Diary::keptCommands()
{
    return impl->m_keptCommands;
}

void Diary::forgetPlanValues()
{
    impl->m_settings.setDefaults();
}

// ---------------------------------------------------------------------------
// Values kept from an earlier version

namespace {

// The dates an entry's editor shows, and the entry types it shows them for: an appointment's start
// after and due follow its own slot and are named by the slot's fields, once.
struct KeptDateField
{
    const char* field;
    std::string_view types;
    bool projectOnly; // on the Spent tab's baseline form, which a project shows
    OVDate (*date)(const DiaryEntry&);
};
const KeptDateField keptDateFields[] = {
    { EntryField::Start_Time, "AJ", false,
        [](const DiaryEntry& entry) { return entry.getSpent()->getDate().getStart(); } },
    { EntryField::End_Time, "AJ", false,
        [](const DiaryEntry& entry) { return entry.getSpent()->getDate().getEnd(); } },
    { EntryField::Start_After, "T", false,
        [](const DiaryEntry& entry) { return entry.getTime()->getOwnStartAfter(); } },
    { EntryField::Due_Date, "T", false,
        [](const DiaryEntry& entry) { return entry.getTime()->getOwnDue(); } },
    { EntryField::Begin_Repeating, "TA", false,
        [](const DiaryEntry& entry) {
            return entry.getRepeat()->getRepeatRangePair().orig.getStart();
        } },
    { EntryField::Finish_Repeating, "TA", false,
        [](const DiaryEntry& entry) {
            return entry.getRepeat()->getRepeatRangePair().orig.getEnd();
        } },
    { EntryField::Baseline_Start, "TA", true,
        [](const DiaryEntry& entry) { return entry.getBaseline()->getOrigStartEnd().getStart(); } },
    { EntryField::Baseline_End, "TA", true,
        [](const DiaryEntry& entry) { return entry.getBaseline()->getOrigStartEnd().getEnd(); } },
};

} // namespace

void Diary::collectKeptOf(const OVDBObject& object, std::vector<std::string>& lines) const
{
    const auto* entry = dynamic_cast<const DiaryEntry*>(&object);
    if (!entry) {
        DiaryBase::collectKeptOf(object, lines);
        return;
    }
    const std::string& title = entry->getProps()->getTitle();
    const EntryRepeat& repeat = *entry->getRepeat();
    // Only a date in a zone no clock shows is made into text.
    const auto noteDate = [&lines, &title](const std::string& what, const OVDate& date) {
        const std::string why = date.isValid() ? zoneCodeRefusal(date.getTimeZone()) : "";
        if (!why.empty())
            noteKept(lines, title, what, date.format(""), why);
    };
    // Each row of a list of times, numbered as the list shows it.
    const auto noteRows = [&noteDate](const std::string& list, const OVDateSet& rows) {
        for (int i = 0; i < rows.size(); ++i) {
            const OVDateSlot& slot = rows.getEntry(i)->getSlot();
            const std::string row = list + " " + std::to_string(i + 1) + " ";
            noteDate(row + "Start", slot.getStart());
            noteDate(row + "End", slot.getEnd());
        }
    };
    const char type = entry->getEntryType();
    for (const KeptDateField& kept : keptDateFields) {
        if (kept.types.find(type) != std::string_view::npos && (!kept.projectOnly || isProject()))
            noteDate(fieldLabel(kept.field), kept.date(*entry));
    }
    // The Spent, Plan and Repeating tabs are a task's and an appointment's.
    if (type == 'T' || type == 'A') {
        noteRows("Time Spent", entry->getSpent()->getSession());
        noteRows("Time Planned", entry->getPlan()->getPlanned());
        // Each rule is read with the names it was written with, each exclusion day alone.
        for (const auto& [field, rule] :
            { std::pair { EntryField::Repeat_Start, &repeat.getStartRepeat() },
                std::pair { EntryField::Repeat_Due, &repeat.getDueRepeat() } })
            noteKept(lines, title, fieldLabel(field), *rule,
                keptZoneRefusal(*rule, RepeatRun::namesOf(*rule)));
        noteKept(lines, title, fieldLabel(EntryField::Exclude_Repeating), repeat.getExcludeRepeat(),
            RepeatRun::exclusionZoneRefusal(repeat.getExcludeRepeat()));
    }
    // The date variables of the entry's type; its own dates are read above.
    for (int i = 0; i < entry->getVariableCount(false); ++i) {
        const std::string& tag = entry->getVariableTag(i);
        if (entry->getVariableConstraint(i) != OVVarSpec::TypeDate
            || std::find(EntryField::All.begin(), EntryField::All.end(), tag)
                != EntryField::All.end())
            continue;
        const std::string text = entry->getVariableValue(i);
        noteKept(lines, title, fieldLabel(tag), text, keptZoneRefusal(text));
    }
}

// ---------------------------------------------------------------------------
// Tree depth

int Diary::checkLoadedTree()
{
    // Depth of every entry through its parents, each counted once.
    std::unordered_map<const OVDBObject*, int> depthOf;
    std::vector<const DiaryEntry*> path;
    for (int position = 1; position < getObjectCount(); ++position) {
        path.clear();
        const OVDBObject* object = getObjectAt(position);
        int depth = 0;
        while (const auto* entry = dynamic_cast<const DiaryEntry*>(object)) {
            const auto known = depthOf.find(entry);
            if (known != depthOf.end()) {
                depth = known->second;
                break;
            }
            path.push_back(entry);
            object = entry->getParent();
        }
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            depthOf[*it] = ++depth;
            if (depth > MaxEntryDepth)
                return raiseUserError(OVErrC_CorruptDatabase, OV_HERE,
                    "The plan's entries are nested more than %d levels deep.", MaxEntryDepth);
        }
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Work already under way

void Diary::addStartedDue(int resourceId, const OVDate& due)
{
    if (!due.isValid())
        return;
    auto found = impl->m_startedDue.find(resourceId);
    if (found == impl->m_startedDue.end())
        impl->m_startedDue.emplace(resourceId, due);
    else if (found->second < due)
        found->second = due;
}

bool Diary::isDueWithinStartedWork(int resourceId, const OVDate& due) const
{
    auto found = impl->m_startedDue.find(resourceId);
    return found != impl->m_startedDue.end() && due <= found->second;
}

void Diary::clearStartedDue()
{
    impl->m_startedDue.clear();
}

// ---------------------------------------------------------------------------
// Working time of a resource over a slot

namespace {

// A copy of the resource whose availability covers the slot; null when the
// copy cannot be built.
std::unique_ptr<Resource> availabilityOver(const Resource& resource, const OVDateSlot& slot,
    const ResourceCalendar& calendar, const Diary& plan)
{
    auto copy = std::make_unique<Resource>(resource);
    if (isError(copy->calculateAvailability(slot.getStart(), slot.getEnd(), &calendar, &plan)))
        return nullptr;
    return copy;
}

} // namespace

OVDuration Diary::getFreeTime(const OVDateSlot& slot, int resourceId) const
{
    const OVDuration available = getAvailableTime(slot, resourceId);
    OVDuration held(0);
    for (int i = 0; i < getTopEntryCount(); ++i) {
        const DiaryEntry* entry = getTopEntry(i);
        held += entry->sumTimeSpent(slot, resourceId);
        held += entry->getPlannedTime(slot, resourceId);
    }
    if (available.getTotalSeconds() > held.getTotalSeconds())
        return available - held;
    return OVDuration(0);
}

OVDuration Diary::getPlannedTime(const OVDateSlot& slot, int resourceId) const
{
    OVDuration total(0);
    for (int i = 0; i < getTopEntryCount(); ++i)
        total += getTopEntry(i)->getPlannedTime(slot, resourceId);
    return total;
}

int Diary::getLeaveDays(const OVDateSlot& slot, int resourceId) const
{
    const Resource* resource = getResource(resourceId);
    const Resource* first = getResourceAt(0);
    if (!resource || !first)
        return 0;
    std::unique_ptr<Resource> own = availabilityOver(*resource, slot, impl->m_calendar, *this);
    std::unique_ptr<Resource> usual = availabilityOver(*first, slot, impl->m_calendar, *this);
    if (!own || !usual)
        return 0;
    return own->getWorkDays().getDayCount(-1) - usual->getWorkDays().getDayCount(-1);
}

} // namespace Omvari
