// OVExternalDB: the record, its stored form, the newer-data test and the report texts.
#include "LibDatabase/db/storage/ovexternaldb.h"

#include "LibComms/cloud/ovcloudinstance.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateformat.h"
#include "LibObject/object/ovsrl.h"

namespace Omvari {

namespace {

// Each new Impl starts with this text, and it stays until setDetails is given one that is not
// empty.
constexpr char noDetails[] = "No new data to merge.";
} // namespace

struct OVExternalDB::Impl
{
    // The 'n' does not outlast construction: one constructor stores its type argument here, 0 by
    // default, and the other copies the type of its source.
    int m_dbType = 'n'; // 'l' local file, 'i' cloud store, anything else none
    bool m_manual = false; // pushed only when a push includes manual ones
    std::string m_fileName; // name of the file in the store
    OVDate m_pullTime = OVDate::nullDate(); // write time of the data last merged from here
    OVDate m_lastPushTime = OVDate::nullDate(); // time of the last write to it
    OVDate m_lastRepTime = OVDate::nullDate(); // time its data last replaced the database
    OVCloudInstance m_file; // the store; holds the data read and not yet taken
    std::string m_details = noDetails; // outcome of the last pull, shown to the user
};

OVExternalDB::OVExternalDB(int type, const std::string& fileName)
    : impl(std::make_unique<Impl>())
{
    impl->m_fileName = fileName;
    impl->m_dbType = type;
    // Has to follow both assignments above, since it takes the type and the name from impl.
    setUpStore();
    initClassId();
}

OVExternalDB::OVExternalDB(const OVExternalDB& other)
    : OVObject(other)
    , impl(std::make_unique<Impl>())
{
    copyRecord(other);
    initClassId();
}

OVExternalDB& OVExternalDB::operator=(const OVExternalDB& other)
{
    if (&other != this) {
        OVObject::operator=(other);
        copyRecord(other);
    }
    return *this;
}

OVExternalDB::~OVExternalDB() = default;

// Copies everything but m_file. A newly constructed copy therefore has a default store and an
// assigned one keeps the store it had, along with any data waiting there, until serialise reads a
// stored form. A new Impl field must be added here too, or copies lose it.
void OVExternalDB::copyRecord(const OVExternalDB& other)
{
    impl->m_dbType = other.impl->m_dbType;
    impl->m_manual = other.impl->m_manual;
    impl->m_fileName = other.impl->m_fileName;
    impl->m_pullTime = other.impl->m_pullTime;
    impl->m_lastPushTime = other.impl->m_lastPushTime;
    impl->m_lastRepTime = other.impl->m_lastRepTime;
    impl->m_details = other.impl->m_details;
}

void OVExternalDB::setUpStore()
{
    // Only the store gets the result of validFileType; m_dbType keeps the type as given, and that
    // is what getType returns and serialise writes.
    impl->m_file.setFileType(OVCloudInstance::validFileType(impl->m_dbType), impl->m_fileName);
}

OV_STORED_CLASS(OVExternalDB);

std::ostream& OVExternalDB::dump(std::ostream& os, int indent) const
{
    OVDump d("OVExternalDB", os, indent);
    // The type is held as an int; the cast passes it on as its letter.
    d.add("impl->m_dbType", static_cast<char>(impl->m_dbType));
    OV_DUMP(d, impl->m_manual);
    OV_DUMP(d, impl->m_fileName);
    OV_DUMP(d, impl->m_pullTime);
    OV_DUMP(d, impl->m_lastPushTime);
    OV_DUMP(d, impl->m_lastRepTime);
    d.addObject("impl->m_file", impl->m_file);
    OV_DUMP(d, impl->m_details);
    return d.base<OVObject>(*this);
}

int OVExternalDB::serialise(
    std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    try {
        OVSrlValue<int> type(&impl->m_dbType);
        OV_CHECK(serialiseValue(in, out, prefix, "dbType", type));
        OVSrlValue<bool> manual(&impl->m_manual, false);
        OV_CHECK(serialiseValue(in, out, prefix, "manual", manual));
        OV_CHECK(serialiseString(in, out, prefix, "fileName", impl->m_fileName, true));
        // The stored names differ from the members': "lastSyncTime" is the push time and
        // "mergeTime" the pull time. Renaming either would cut the link to files already written.
        // m_details is not stored at all.
        OVSrlValue<OVDate> pushTime(&impl->m_lastPushTime, OVDate::nullDate());
        OV_CHECK(serialiseValue(in, out, prefix, "lastSyncTime", pushTime));
        OVSrlValue<OVDate> pullTime(&impl->m_pullTime, OVDate::nullDate());
        OV_CHECK(serialiseValue(in, out, prefix, "mergeTime", pullTime));
        OVSrlValue<OVDate> repTime(&impl->m_lastRepTime, OVDate::nullDate());
        OV_CHECK(serialiseValue(in, out, prefix, "repTime", repTime));
        // The base part goes under the fixed prefix "OVObject", not under the prefix passed in.
        OV_CHECK(OVObject::serialise(in, out, "OVObject", flags));
        // Only a read can change the type and name the store depends on, and both have been read
        // by now. Writing leaves the store and its waiting data alone.
        if (in)
            setUpStore();
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVExternalDB::getType() const
{
    return impl->m_dbType;
}

const std::string& OVExternalDB::getFileName() const
{
    return impl->m_fileName;
}

bool OVExternalDB::isManual() const
{
    return impl->m_manual;
}

void OVExternalDB::setManual(bool manual)
{
    impl->m_manual = manual;
}

const OVDate& OVExternalDB::getLastPushTime() const
{
    return impl->m_lastPushTime;
}

const OVDate& OVExternalDB::getPullTime() const
{
    return impl->m_pullTime;
}

const OVDate& OVExternalDB::getReplaceTime() const
{
    return impl->m_lastRepTime;
}

bool OVExternalDB::canWrite() const
{
    return impl->m_file.canWrite();
}

bool OVExternalDB::hasNewData()
{
    // Returns before the store is touched, so a record without a file name never causes a read.
    if (impl->m_fileName.empty())
        return false;
    return impl->m_file.hasNewData(true);
}

std::string OVExternalDB::takeData()
{
    return impl->m_file.takeData();
}

// Does not note the time of the write. The caller does that with setPushedNow once this has
// returned OVErrC_ok; otherwise getLastPushTime and getSyncText go on giving the earlier push.
int OVExternalDB::write(const std::string& text)
{
    try {
        OV_CHECK(impl->m_file.write(text));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

void OVExternalDB::setCloudFileName(const std::string& name)
{
    if (!OVCloudInstance::isCloudType(impl->m_dbType))
        return;
    impl->m_fileName = name;
    // The name is kept twice, in the record and in the store; changing one alone would leave the
    // store working under the old name.
    impl->m_file.setFileName(name);
}

void OVExternalDB::setDetails(const std::string& text)
{
    if (!text.empty())
        impl->m_details = text;
}

// Takes the write time of the merged data, not the time of the merge, because isNewer compares it
// with other write times. If data written at 10:00 is merged at 10:30, data written at 10:10 must
// still count as new.
void OVExternalDB::setPullTime(const OVDate& date)
{
    impl->m_pullTime = date;
}

void OVExternalDB::setPushedNow()
{
    impl->m_lastPushTime = OVDate::now();
}

void OVExternalDB::setReplacedNow()
{
    impl->m_lastRepTime = OVDate::now();
}

// ourWriteTime is tested for equality only, so data older than ours can still be new to us. With a
// pull time of 10:00 and our data written at 12:00, theirs of 11:00 is new, while theirs of 10:00
// was merged already.
bool OVExternalDB::isNewer(const OVDate& theirWriteTime, const OVDate& ourWriteTime) const
{
    if (theirWriteTime == ourWriteTime || !theirWriteTime.isValid())
        return false;
    // Without a valid pull time nothing has been merged from here yet, so any valid write time
    // that differs from ours counts as new.
    return !impl->m_pullTime.isValid() || theirWriteTime > impl->m_pullTime;
}

std::string OVExternalDB::getSummary() const
{
    return impl->m_file.description() + "\n\n" + impl->m_details;
}

// The time given for the last merge is the pull time, that is, when the merged data was written,
// which may be well before the merge itself.
std::string OVExternalDB::getSyncText() const
{
    const std::string store = impl->m_file.description();
    return "Last merge from " + store + ": " + formatDate(impl->m_pullTime, "%C") + ".\n"
        + "Last write to " + store + ": " + formatDate(impl->m_lastPushTime, "%C") + ".\n"
        + impl->m_file.statusText() + "\n";
}

} // namespace Omvari
