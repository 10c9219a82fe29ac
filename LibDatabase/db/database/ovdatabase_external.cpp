// OVDatabase: the external databases: adding, removing, pulling, pushing and the write guard.
#include "LibDatabase/db/database/ovdatabase.h"

#include "LibComms/cloud/ovlocalfile.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/database/ovdatabase_p.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovsettinglist.h"

#include <QFile>
#include <QFileInfo>

#include <set>

#ifdef __linux__
#include <sys/vfs.h>
#endif

namespace Omvari {

namespace {

// The external copies the user set up or confirmed on this machine, each for
// one plan: a copy confirmed for one plan is not thereby confirmed for
// another that names it.
OVSettingList& confirmedCopies()
{
    static OVSettingList copies("ConfirmedExternalCopies", true);
    return copies;
}

const char planMagic[] = "OVDatabase:7685";

bool isPseudoFile(const std::string& fileName)
{
#ifdef __linux__
    struct statfs info;
    if (::statfs(fileName.c_str(), &info) != 0)
        return false;
    const auto type = static_cast<unsigned long>(info.f_type);
    return type == 0x9fa0 /* proc */ || type == 0x62656572 /* sysfs */
        || type == 0x64626720 /* debugfs */;
#else
    (void)fileName;
    return false;
#endif
}

// Whether the file is one that reading cannot hang on or exhaust memory
// with: absent, or a regular file of at most OVLocalFile::MaxReadSize bytes outside the
// kernel's pseudo-file systems (whose files claim no size and yield any amount).
bool isReadableFile(const std::string& fileName, std::string& reason)
{
    const QFileInfo info(toQString(fileName));
    if (!info.exists())
        return true;
    if (!info.isFile() || isPseudoFile(fileName)) {
        reason = "it is not a regular file";
        return false;
    }
    if (info.size() > OVLocalFile::MaxReadSize) {
        reason = "it is larger than 1 GiB";
        return false;
    }
    return true;
}

// A file that is absent or holds a plan may be replaced by one.
bool holdsPlanOrNothing(const std::string& fileName)
{
    QFile file(toQString(fileName));
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(sizeof(planMagic) - 1);
    return start == QByteArray(planMagic);
}

} // namespace

// ---------------------------------------------------------------------------
// The list

int OVDatabase::addExternal(
    int type, const std::string& fileName, int mode, OVExternalDB** outExternal)
{
    try {
        auto* external = new OVExternalDB(type, fileName);
        if (outExternal)
            *outExternal = external;
        impl->m_external.add(external);
        markModified();
        // Added by the user's own action on this machine.
        if (!fileName.empty())
            confirmedCopies().add(impl->m_storage.fileNames().plan, fileName, true);
        std::string details;
        if (mode == 1) {
            impl->m_writeTime = OVDate::infinite();
            const int status = mergeNewerData(external, true, details);
            OV_CHECK(status);
            // A replacement reopened the plan with the list of the data taken.
            if (status == OVErrC_okFileChanged && outExternal)
                *outExternal = findExternalByFile(fileName);
            if (OVExternalDB* listed = findExternalByFile(fileName))
                listed->setDetails(details);
        } else if (mode == 0) {
            OV_CHECK(pushExternal(external));
        } else {
            OV_CHECK(pullExternals(false));
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::removeExternal(int type)
{
    for (int i = impl->m_external.count() - 1; i >= 0; --i) {
        if (impl->m_external[i]->getType() == type)
            impl->m_external.remove(i);
    }
    markModified();
    return OVErrC_ok;
}

OVExternalDB* OVDatabase::getExternal(int type) const
{
    for (OVExternalDB* external : impl->m_external) {
        if (external->getType() == type)
            return external;
    }
    return nullptr;
}

int OVDatabase::getExternalCount() const
{
    return impl->m_external.count();
}

OVExternalDB* OVDatabase::getExternalAt(int index) const
{
    return impl->m_external.at(index);
}

std::string OVDatabase::getExternalDetails() const
{
    std::string text;
    for (const OVExternalDB* external : impl->m_external) {
        if (!text.empty())
            text += "--------------\n";
        text += external->getSummary() + "\n" + external->getSyncText();
    }
    return text;
}

// ---------------------------------------------------------------------------
// Pull and push

int OVDatabase::pullExternals(bool mayReplace)
{
    try {
        impl->m_mergeState = 1;
        // Two copies that list each other could hand the plan back and forth
        // for ever: each store replaces the plan at most once per pull.
        std::set<std::string> replacedFrom;
        std::string refusals; // one line per copy left unread
        for (int i = 0; i < impl->m_external.count();) {
            OVExternalDB* entry = impl->m_external[i];
            if (!entry)
                return raiseInternalError(
                    OVErrC_Assert, OV_HERE, "%s", "Assertion Failed: ext != nullptr");
            const std::string name = entry->getFileName();
            std::string refusal;
            if (!mayReadExternal(*entry, refusal)) {
                entry->setDetails(refusal);
                // Every later pull leaves it out too, without saying so again.
                if (impl->m_unreadReported.insert(refusal).second)
                    refusals += (refusals.empty() ? "" : "\n") + refusal;
                ++i;
                continue;
            }
            const bool replaceable
                = mayReplace && !impl->m_storage.isReadOnly() && !replacedFrom.count(name);
            std::string details;
            const int status = mergeNewerData(entry, replaceable, details);
            OV_CHECK(status);
            if (status != OVErrC_okFileChanged) {
                entry->setDetails(details);
                ++i;
                continue;
            }
            replacedFrom.insert(name);
            for (OVExternalDB* external : impl->m_external) {
                if (external->getFileName() != name)
                    continue;
                external->setReplacedNow();
                external->setPullTime(impl->m_writeTime);
                external->setDetails(details);
            }
            i = 0;
            refusals.clear();
        }
        OV_CHECK(relinkObjects());
        // Said once for the whole pull; the plan stays open without them.
        if (!refusals.empty())
            raiseWarning(OVErrC_FileRead, OV_HERE, "%s", refusals.c_str());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::pushExternals(bool includeManual)
{
    try {
        for (OVExternalDB* entry : impl->m_external) {
            if (!entry)
                return raiseInternalError(
                    OVErrC_Assert, OV_HERE, "%s", "Assertion Failed: ext != nullptr");
            if (entry->isManual() && !includeManual)
                continue;
            OV_CHECK(pushExternal(entry));
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::pushExternal(OVExternalDB* external)
{
    try {
        OV_ASSERT(external != nullptr);
        const std::string& name = external->getFileName();
        if (name.empty() || !external->canWrite())
            return OVErrC_ok;
        if (!isExternalConfirmed(external))
            return raiseWarning(OVErrC_FileWrite, OV_HERE,
                "The external copy %s was not written: it was not set up on this computer.",
                name.c_str());
        if (!isTargetSafeToWrite(*external))
            return raiseWarning(OVErrC_FileWrite, OV_HERE,
                "The external copy %s was not written: the file there is not a plan file.",
                name.c_str());
        std::string text;
        OV_CHECK(exportDatabase(std::string(), &text, false));
        OV_CHECK(external->write(text));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// The write guard: a plan received from someone else names its external
// copies, and every save writes to them; so only targets the user set up or
// confirmed on this machine are written, and only over a plan or nothing.

bool OVDatabase::isExternalConfirmed(const OVExternalDB* external) const
{
    return external && !external->getFileName().empty()
        && confirmedCopies().contains(impl->m_storage.fileNames().plan, external->getFileName());
}

void OVDatabase::confirmExternal(const OVExternalDB* external)
{
    if (external && !external->getFileName().empty())
        confirmedCopies().add(impl->m_storage.fileNames().plan, external->getFileName(), true);
}

// A received plan names its copies: reading them unasked would read any file
// the sender chose, merge it into the plan or replace the plan by it.
bool OVDatabase::mayReadExternal(const OVExternalDB& external, std::string& refusal) const
{
    const std::string& name = external.getFileName();
    if (name.empty() || external.getType() != 'l')
        return true;
    std::string reason = "it was not set up on this computer";
    if (isExternalConfirmed(&external) && isReadableFile(name, reason))
        return true;
    refusal = "The external copy " + name + " was not read: " + reason + ".";
    return false;
}

bool OVDatabase::isTargetSafeToWrite(const OVExternalDB& external) const
{
    return holdsPlanOrNothing(external.getFileName());
}

} // namespace Omvari
