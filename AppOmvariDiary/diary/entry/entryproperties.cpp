// EntryProperties: stored form, setters, id fix-ups and the resource and time-type calculation.
#include "AppOmvariDiary/diary/entry/entryproperties.h"

#include "AppOmvariDiary/diary/base/diaryconstants.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/date/ovdate.h"
#include "LibGui/base/ovnotifylist.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

// Holds the descriptive data of a diary entry behind one Impl record and turns its entered
// resource and time-type ids into the ids in use. Setters and serialise fill the entered halves;
// calcResource and calcTimeType then derive the calculated halves from the parent's results, so a
// parent must be calculated before its children. The plain getters return the calculated halves,
// which can lag behind the entered ones until that pass has run. Reading, writing and change
// marking go through the owning entry, and serialise fails without one. Alerts and the alert level
// are only kept here and are not stored.
struct EntryProperties::Impl
{
    Impl() = default;
    // Members first take their defaults, then the assignment below fills them, so one list of
    // members serves both kinds of copy.
    Impl(const Impl& other) { *this = other; }
    // A member added to the record must be added here too; otherwise copies silently keep its
    // default or old value.
    Impl& operator=(const Impl& other)
    {
        m_title = other.m_title;
        m_details = other.m_details;
        m_source = other.m_source;
        m_creation = other.m_creation;
        m_modification = other.m_modification;
        m_resource = other.m_resource;
        m_timeType = other.m_timeType;
        m_notify.copyFrom(other.m_notify);
        m_alertState = other.m_alertState;
        m_bookmark = other.m_bookmark;
        m_preserve = other.m_preserve;
        m_report = other.m_report;
        return *this;
    }

    std::string m_title; // the entry's title, used in every alert text
    std::string m_details; // free text of the details page
    std::string m_source; // where the entry came from
    OVDate m_creation; // when the entry was created
    OVDate m_modification; // when the entry was last edited
    // An id as entered (orig) and as used (calc); ids come from the parent
    // or the entry itself and need no explanation, so the pair carries none.
    struct IdPair
    {
        int orig = 0;
        int calc = 0;
    };
    IdPair m_resource; // resource id as entered and as used by scheduling
    IdPair m_timeType; // time-type id as entered and as used
    OVPtrArray<OVNotifyItem> m_notify { true }; // alerts of the last recalculation
    int m_alertState = 0; // alert level 0 to 3
    bool m_bookmark = false; // in the user's bookmark list
    bool m_preserve = false; // kept when the parent compacts its completed children
    bool m_report = false; // listed in the project report
};

namespace {

// Writes both halves, so no calculated id from earlier use survives beside a new entered one.
template <class Pair> void setPair(Pair& pair, int value)
{
    pair.orig = value;
    pair.calc = value;
}

// A missing entry counts as not being an appointment, so callers may pass get_parent() unchecked.
bool isAppointment(const DiaryEntry* entry)
{
    return entry && entry->getEntryType() == 'A';
}

} // namespace

EntryProperties::EntryProperties()
{
    // The record's own defaults leave the ids at 0; clear turns them into DiaryId::Parent and sets
    // the source and dates.
    clear();
}

EntryProperties::EntryProperties(const EntryProperties& other)
    : OVDBObjectChild<DiaryEntry>(other)
    , impl(*other.impl)
{
}

EntryProperties& EntryProperties::operator=(const EntryProperties& other)
{
    // Only the record is assigned, not the base class. The check keeps m_notify from being copied
    // from itself.
    if (this != &other)
        *impl = *other.impl;
    return *this;
}

EntryProperties::~EntryProperties() = default;

void EntryProperties::clear()
{
    impl->m_title.clear();
    impl->m_details.clear();
    impl->m_source = DiaryKeyword::JournalSource;
    impl->m_creation = OVDate::now();
    // Copied from the creation date, since a second call to now() could give a slightly later
    // time.
    impl->m_modification = impl->m_creation;
    // Until a recalculation runs, getResource returns DiaryId::Parent itself, not the id of any
    // resource.
    setPair(impl->m_resource, DiaryId::Parent);
    setPair(impl->m_timeType, DiaryId::Parent);
    impl->m_notify.clear();
    impl->m_alertState = 0;
    impl->m_bookmark = false;
    impl->m_preserve = false;
    impl->m_report = false;
}

int EntryProperties::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    DiaryEntry* owner = get_parent();
    // The owner does the reading and writing of every value below, so nothing can be done without
    // it.
    if (!owner)
        return raiseInternalError(
            OVErrC_NullPointer, OV_HERE, "%s", "Entry properties without an entry.");
    try {
        OV_CHECK(owner->serialiseString(in, out, prefix, "t", impl->m_title, true));
        OV_CHECK(owner->serialiseString(in, out, prefix, "e", impl->m_details, true));
        OVSrlValue<OVDate> creation(&impl->m_creation);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "c", creation));
        OVSrlValue<OVDate> modification(&impl->m_modification);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "m", modification));
        OV_CHECK(owner->serialiseString(in, out, prefix, "sr", impl->m_source, true));
        // Only the entered half is bound. After reading, the calculated half still has its
        // previous value until calcResource runs; the time type below works the same way with
        // calcTimeType.
        OVSrlValue<int> resource(&impl->m_resource.orig, DiaryId::Parent);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "re", resource));
        OVSrlValue<int> timeType(&impl->m_timeType.orig, DiaryId::Parent);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "tt", timeType));
        OVSrlValue<bool> bookmark(&impl->m_bookmark, false);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "bm", bookmark));
        OVSrlValue<bool> preserve(&impl->m_preserve, false);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "ps", preserve));
        OVSrlValue<bool> report(&impl->m_report, false);
        OV_CHECK(owner->serialiseValue(in, out, prefix, "rz", report));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    // A creation date that was never set cannot be shown or sorted: the entry
    // counts as created (and modified) now.
    if (in && (impl->m_creation.isBeginning() || impl->m_creation.isInfinite())) {
        impl->m_creation = OVDate::now();
        // This replaces even a valid modification date that was just read, so the two dates start
        // out equal.
        impl->m_modification = impl->m_creation;
    }
    return OVErrC_ok;
}

std::ostream& EntryProperties::dump(std::ostream& os, int indent) const
{
    OVDump d("EntryProperties", os, indent);
    OV_DUMP(d, impl->m_title);
    OV_DUMP(d, impl->m_details);
    OV_DUMP(d, impl->m_source);
    OV_DUMP(d, impl->m_creation);
    OV_DUMP(d, impl->m_modification);
    d.add("impl->m_resource.orig", impl->m_resource.orig);
    d.add("impl->m_resource.calc", impl->m_resource.calc);
    // The pair has no notes, so the dump shows an empty text under this name.
    d.add("impl->m_resource.notes", std::string());
    d.add("impl->m_timeType.orig", impl->m_timeType.orig);
    d.add("impl->m_timeType.calc", impl->m_timeType.calc);
    d.add("impl->m_timeType.notes", std::string());
    OV_DUMP(d, impl->m_alertState);
    OV_DUMP(d, impl->m_bookmark);
    OV_DUMP(d, impl->m_preserve);
    OV_DUMP(d, impl->m_report);
    d.addObjects("impl->m_notify", impl->m_notify);
    return d.base<OVDBObjectChild<DiaryEntry>>(*this);
}

const std::string& EntryProperties::getTitle() const
{
    return impl->m_title;
}

const std::string& EntryProperties::getDetails() const
{
    return impl->m_details;
}

const std::string& EntryProperties::getSource() const
{
    return impl->m_source;
}

const OVDate& EntryProperties::getCreation() const
{
    return impl->m_creation;
}

const OVDate& EntryProperties::getModification() const
{
    return impl->m_modification;
}

int EntryProperties::getResource() const
{
    return impl->m_resource.calc;
}

// After setTimeType this still returns the old id until calcTimeType has run; getOwnTimeType shows
// the new one at once.
int EntryProperties::getTimeType() const
{
    return impl->m_timeType.calc;
}

int EntryProperties::getOwnResource() const
{
    return impl->m_resource.orig;
}

int EntryProperties::getOwnTimeType() const
{
    return impl->m_timeType.orig;
}

bool EntryProperties::isBookmark() const
{
    return impl->m_bookmark;
}

bool EntryProperties::isPreserve() const
{
    return impl->m_preserve;
}

bool EntryProperties::isReport() const
{
    return impl->m_report;
}

int EntryProperties::getAlertState() const
{
    return impl->m_alertState;
}

void EntryProperties::getNotifyItems(OVNotifyList& list) const
{
    for (const OVNotifyItem* item : impl->m_notify)
        list.add(*item);
}

void EntryProperties::setTitle(const std::string& title)
{
    if (title == impl->m_title)
        return;
    impl->m_title = title;
    touch();
}

void EntryProperties::setDetails(const std::string& details)
{
    if (details == impl->m_details)
        return;
    impl->m_details = details;
    touch();
}

// Like the title, details and other flag setters, this one only touches; unlike setResource and
// setTimeType it does not call markChanged.
void EntryProperties::setBookmark(bool bookmark)
{
    if (bookmark == impl->m_bookmark)
        return;
    impl->m_bookmark = bookmark;
    touch();
}

void EntryProperties::setPreserve(bool preserve)
{
    if (preserve == impl->m_preserve)
        return;
    impl->m_preserve = preserve;
    touch();
}

void EntryProperties::setReport(bool report)
{
    if (report == impl->m_report)
        return;
    impl->m_report = report;
    touch();
}

void EntryProperties::setResource(int resourceId)
{
    // The comparison is with the entered half. With -2 entered and 7 calculated, setting 7 is a
    // real change: the entry then stays on 7 whatever its parent uses.
    if (resourceId == impl->m_resource.orig)
        return;
    impl->m_resource.orig = resourceId;
    DiaryEntry* owner = get_parent();
    const DiaryEntry* parent = owner ? owner->getParentEntry() : nullptr;
    // If the parent's calculated resource is 7, entering -2 gives 7 here, while entering 12 gives
    // 12. Without a parent entry or its properties, -2 itself is kept until calcResource runs.
    if (parent && parent->getProps() && resourceId == DiaryId::Parent)
        impl->m_resource.calc = parent->getProps()->getResource();
    else
        impl->m_resource.calc = resourceId;
    touch();
    if (owner)
        owner->markChanged(true);
}

void EntryProperties::setTimeType(int timeTypeId)
{
    if (timeTypeId == impl->m_timeType.orig)
        return;
    // The calculated half is left alone because calcTimeType may first replace the entered id to
    // suit the entry type.
    impl->m_timeType.orig = timeTypeId;
    touch();
    if (DiaryEntry* owner = get_parent())
        owner->markChanged(true);
}

void EntryProperties::setModification(bool alsoCreation, const OVDate& date)
{
    // An infinite date is replaced before the creation date is taken from it, so neither can
    // become infinite here. There is no check for an equal date, so touch runs on each call.
    impl->m_modification = date.isInfinite() ? OVDate::now() : date;
    if (alsoCreation)
        impl->m_creation = impl->m_modification;
    touch();
}

// Resource and time-type ids are compared alike, so oldId must not name a resource and a different
// time type at once, or both would be rewritten. Changing the calculated halves as well keeps the
// getters right without a recalculation.
void EntryProperties::changeId(int oldId, int newId)
{
    for (int* id : { &impl->m_resource.orig, &impl->m_resource.calc, &impl->m_timeType.orig,
             &impl->m_timeType.calc }) {
        if (*id == oldId)
            *id = newId;
    }
}

bool EntryProperties::fixTimeTypeForEntryType()
{
    int& timeType = impl->m_timeType.orig;
    const int before = timeType;
    if (isAppointment(get_parent())) {
        // The range relies on the numeric order Unassigned -3, Parent -2, None -1. An appointment
        // therefore never inherits its time type: an entered -2 becomes -4, while -5 and positive
        // ids stay.
        if (timeType >= DiaryId::Unassigned && timeType <= DiaryId::None)
            timeType = DiaryId::Blocking;
    } else if (timeType == DiaryId::Blocking || timeType == DiaryId::Free) {
        // Both ids are for appointments only, so an entry that is none goes back to inheriting
        // from its parent.
        timeType = DiaryId::Parent;
    }
    return timeType != before;
}

// Only the entered half changes, and the result is dropped because this path does not touch the
// entry. The calculated half follows with calcTimeType.
void EntryProperties::adjustTimeType()
{
    fixTimeTypeForEntryType();
}

// With 7 from the parent, an entered -2 gives 7 and an entered 12 gives 12. Other special ids,
// such as -1, pass through unchanged.
int EntryProperties::calcResource(int parentResource)
{
    const int own = impl->m_resource.orig;
    impl->m_resource.calc = own == DiaryId::Parent ? parentResource : own;
    return impl->m_resource.calc;
}

int EntryProperties::calcTimeType(int parentTimeType)
{
    // The fix-up must come before the entered id is read. With 9 from the parent, an appointment
    // holding -2 gives -4, and a task holding -4 becomes -2 and gives 9. A second run finds
    // nothing to fix, so repeated recalculations do not keep touching the entry.
    if (fixTimeTypeForEntryType())
        touch();
    const int own = impl->m_timeType.orig;
    impl->m_timeType.calc = own == DiaryId::Parent ? parentTimeType : own;
    return impl->m_timeType.calc;
}

void EntryProperties::clearNotifyItems()
{
    // The alert level is not reset here; it needs its own setAlertState call.
    impl->m_notify.clear();
}

void EntryProperties::addNotifyItem(const OVNotifyItem& item)
{
    // Stores a copy, so the caller's item need not outlive the call.
    impl->m_notify.add(new OVNotifyItem(item));
}

int EntryProperties::getNotifyItemCount() const
{
    return impl->m_notify.count();
}

const OVNotifyItem& EntryProperties::getNotifyItem(int index) const
{
    // This refers to the stored item itself, so do not hold it across clearNotifyItems, clear or
    // an assignment.
    return *impl->m_notify[index];
}

void EntryProperties::setAlertState(int state)
{
    // Stored without a range check or touch; the caller keeps it within 0 to 3.
    impl->m_alertState = state;
}

} // namespace Omvari
