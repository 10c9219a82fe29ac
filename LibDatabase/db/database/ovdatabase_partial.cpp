// OVDatabase: the partial-change file: appending committed transactions, deleting and replaying it.
#include "LibDatabase/db/database/ovdatabase.h"

#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/database/ovdatabase_p.h"
#include "LibDatabase/db/object/ovdbcodes.h"

#include <sstream>

namespace Omvari {

int OVDatabase::savePartial(const std::string& caption)
{
    return savePartialStep(caption, !caption.empty());
}

int OVDatabase::savePartialStep(const std::string& caption, bool opensStep)
{
    try {
        OV_CHECK(checkWritable());
        if (impl->m_storage.fileNames().plan.empty())
            return OVErrC_ok;
        // Nothing written since the reset is "every change", never a whole
        // write: the transaction must still be recorded.
        const int since = impl->m_lastPartialWrite > 0 ? impl->m_lastPartialWrite : -1;
        const bool newFile = impl->m_storage.startsNewPartialFile();
        OV_CHECK(impl->m_storage.appendPartial([&](std::ostream& out) {
            return writeStream(out, since, newFile, caption, opensStep);
        }));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    impl->m_lastPartialWrite = OVUpdateCounter::getGlobalCount(true);
    impl->m_changes.restart(impl->m_lastPartialWrite, {});
    // The plan opens again with these changes replayed: the user's own
    // changes to the values that run stay trusted.
    recordScriptTrust(true);
    return OVErrC_ok;
}

int OVDatabase::deletePartialFile(const std::string& path)
{
    OV_CHECK(checkNotReadOnly());
    try {
        OV_CHECK(impl->m_storage.deletePartialFile(path));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::replayPartialFile(bool skipSaved)
{
    std::string text;
    std::int64_t wholeLength = 0;
    int status = OVErrC_ok;
    try {
        bool exists = false;
        OV_CHECK(impl->m_storage.readPartialFile(text, exists));
        if (!exists)
            return OVErrC_ok;
        std::istringstream in(text);
        status = readStream(in, true, skipSaved, &wholeLength);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    const bool noMagic = status == OVErrC_okDelete;
    const bool damaged = isError(status) && status % OVSeverityFactor == OVErrC_CorruptPartial;
    if (!noMagic && !damaged)
        return status;
    // Without its first line the file holds nothing that can be replayed,
    // but what it holds is still the user's: only an empty one goes.
    if (noMagic && text.empty())
        return deleteFile(impl->m_storage.fileNames().partial, false);
    if (noMagic)
        wholeLength = 0;
    const int warning = noMagic ? OVErrC_ok : status;
    try {
        OV_CHECK(impl->m_storage.setPartialFileAside(text, wholeLength));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return warning;
}

} // namespace Omvari
