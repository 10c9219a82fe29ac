// OVDatabase: the partial-change file: appending committed transactions, deleting and replaying it.
#include "LibDatabase/db/ovdatabase.h"

#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/ovdatabase_p.h"
#include "LibDatabase/db/ovdbcodes.h"

#include <algorithm>
#include <sstream>

namespace Omvari {

namespace {
constexpr char damagedExtension[] = ".damaged";
} // namespace

int OVDatabase::savePartial(const std::string& caption)
{
    try {
        OV_CHECK(checkWritable());
        if (impl->m_completeFile.empty())
            return OVErrC_ok;
        OV_CHECK(makeDirectory(directoryPart(impl->m_partialFile), true));
        // Nothing written since the reset is "every change", never a whole
        // write: the transaction must still be recorded.
        const int since = impl->m_lastPartialWrite > 0 ? impl->m_lastPartialWrite : -1;
        std::ostringstream text;
        OV_CHECK(writeDatabaseStream(text, since, impl->m_firstPartialWrite, caption));
        // One append, on disk before the commit counts as done: a crash
        // leaves the transaction whole or cuts only this last one.
        OV_CHECK(OVFileIO::appendDurably(impl->m_partialFile, text.str(), true));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    impl->m_lastPartialWrite = OVUpdateCounter::getGlobalCount(true);
    impl->m_firstPartialWrite = false;
    restartChangeList(impl->m_lastPartialWrite, {});
    return OVErrC_ok;
}

int OVDatabase::deletePartialFile(const std::string& path)
{
    OV_CHECK(checkNotReadOnly());
    try {
        if (!path.empty()) {
            OV_CHECK(deleteFile(path + OVDBConst::PartialExtension, false));
            return OVErrC_ok;
        }
        if (impl->m_completeFile.empty())
            return OVErrC_ok;
        OV_CHECK(deleteFile(impl->m_partialFile, false));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    impl->m_firstPartialWrite = true;
    return OVErrC_ok;
}

int OVDatabase::replayPartialFile(bool skipSaved)
{
    const std::string& partial = impl->m_partialFile;
    if (partial.empty() || !fileExists(partial))
        return OVErrC_ok;
    std::string text;
    std::int64_t wholeLength = 0;
    int status = OVErrC_ok;
    try {
        OV_CHECK(OVFileIO::readWholeFile(partial, text));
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
        return deleteFile(partial, false);
    if (noMagic)
        wholeLength = 0;
    const int warning = noMagic ? OVErrC_ok : status;
    try {
        OV_CHECK(setPartialFileAside(text, wholeLength));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return warning;
}

// The damaged file is kept under another name; the partial-change file goes
// on with its whole transactions only, so later appends follow sound text.
int OVDatabase::setPartialFileAside(const std::string& text, std::int64_t wholeLength)
{
    const std::string& partial = impl->m_partialFile;
    const std::string aside = partial + damagedExtension;
    const size_t keep = static_cast<size_t>(
        std::max<std::int64_t>(0, std::min<std::int64_t>(wholeLength, text.size())));
    try {
        OV_CHECK(OVFileIO::replaceDurably(aside, text));
        if (keep == 0) {
            OV_CHECK(deleteFile(partial, false));
            impl->m_firstPartialWrite = true;
            return OVErrC_ok;
        }
        std::string whole = text.substr(0, keep);
        // The kept text ends where a line ended, but a file cut inside its
        // first line would not.
        if (whole.back() != '\n')
            whole += '\n';
        OV_CHECK(OVFileIO::replaceDurably(partial, whole));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

} // namespace Omvari
