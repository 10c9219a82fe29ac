// OVDatabase: the partial-change file: appending committed transactions, deleting and replaying it.
#include "LibDatabase/db/database/ovdatabase.h"

#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/database/ovdatabase_p.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibDatabase/db/storage/ovdbindex.h"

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
        // A write that fails (a full disk, a folder gone) leaves the changes
        // in memory as changed since the last write, for the next commit or
        // save, and what the files hold is read from them again.
        int written = OVErrC_ok;
        try {
            written = appendStep([&](std::ostream& out) {
                return writeStream(out, since, newFile, caption, opensStep);
            });
        } catch (const OVErrDetails&) {
            impl->m_committedTexts.clear();
            OV_RETHROW();
        }
        if (isError(written)) {
            impl->m_committedTexts.clear();
            return OV_TRACE();
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    impl->m_lastPartialWrite = OVUpdateCounter::getGlobalCount(true);
    impl->m_committedModified = true;
    impl->m_changes.restart(impl->m_lastPartialWrite, {});
    // The plan opens again with these changes replayed: the user's own
    // changes to the values that run stay trusted.
    recordScriptTrust(true);
    if (opensStep)
        historyChanged();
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
    int wholeSteps = 0;
    int status = OVErrC_ok;
    try {
        bool exists = false;
        OV_CHECK(impl->m_storage.readPartialFile(text, exists));
        if (!exists)
            return OVErrC_ok;
        std::istringstream in(text);
        status = readStream(in, true, skipSaved, &wholeLength, &wholeSteps);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    const bool noMagic = status == OVErrC_okDelete;
    const bool damaged = isError(status) && status % OVSeverityFactor == OVErrC_CorruptPartial;
    if (!noMagic && !damaged)
        return status;
    const OVDBStorage::FileNames& names = impl->m_storage.fileNames();
    const std::string plan = names.plan;
    std::string aside;
    try {
        // An empty file holds nothing of the user's, and no step its index
        // lists is in the plan: both go.
        if (noMagic && text.empty()) {
            OV_CHECK(deleteFile(names.partial, false));
            OV_CHECK(impl->m_storage.setLeftFilesAside(OVDBConst::DamagedExtension, aside));
            return OVErrC_ok;
        }
        // Without its first line the file holds nothing that can be
        // replayed, but what it holds is still the user's.
        OV_CHECK(impl->m_storage.setPartialFileAside(text, noMagic ? 0 : wholeLength, aside));
        if (!noMagic)
            OV_CHECK(impl->m_storage.index().keepFirst(wholeSteps));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    if (noMagic) {
        noteSetAside("The unsaved changes recorded for " + plan
            + " could not be read, and none of them was recovered: the plan opens as it was "
              "last saved.  The record of them is kept in "
            + aside + ".");
        return OVErrC_ok;
    }
    const std::string said = "The record of unsaved changes of " + plan
        + " breaks off inside a change: the changes before it were recovered, and that last "
          "change was not.  The whole record is kept in "
        + aside + ".";
    noteSetAside(said);
    // The warning stays for the error log, in the words the user reads.
    setPendingErrorMessage("%s", said.c_str());
    return status;
}

// The index takes a step as the step is written; a write the disk refuses
// must leave no step behind, or Undo would offer one that holds nothing.
int OVDatabase::appendStep(const std::function<int(std::ostream&)>& write)
{
    const OVDBIndex::Mark mark = impl->m_storage.index().mark();
    // What the write names as the plan its steps continue (writePlanMark).
    const std::string plan = impl->m_storage.planToRecord();
    int written = OVErrC_ok;
    try {
        written = impl->m_storage.appendPartial(write);
    } catch (const OVErrDetails&) {
        impl->m_storage.index().takeBack(mark);
        OV_RETHROW();
    }
    if (isError(written)) {
        impl->m_storage.index().takeBack(mark);
        return OV_TRACE();
    }
    if (!plan.empty())
        impl->m_storage.notePlanRecorded(plan);
    return OVErrC_ok;
}

} // namespace Omvari
