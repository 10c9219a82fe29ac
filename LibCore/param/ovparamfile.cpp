// Reading and crash-safe rewriting of a parameter file.
#include "LibCore/param/ovparamfile.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfilelock.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/fileutils/ovstandardfolder.h"
#include "LibCore/param/ovparamcodes.h"
#include "LibCore/textstr/ovtextstr.h"

#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

namespace Omvari {

namespace {
enum class ReadResult { Ok, Missing, TooLarge };

// The file's lines without their line feeds; a last line without one counts.
// Only a regular file is opened, and never more than maxFileSize bytes are read.
ReadResult readLines(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    if (!fileExists(path))
        return ReadResult::Missing;
    QFile file(toQString(path));
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::Missing;
    std::string text;
    char chunk[65536];
    for (qint64 n; (n = file.read(chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<std::size_t>(n));
        if (static_cast<long long>(text.size()) > OVParamFile::maxFileSize)
            return ReadResult::TooLarge;
    }
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return ReadResult::Ok;
}

// A cleaned line that begins with a letter holds a value; others are comments.
bool isValueLine(const std::string& cleaned)
{
    return !cleaned.empty() && std::isalpha(static_cast<unsigned char>(cleaned[0]));
}

std::string cleanedLine(const std::string& line)
{
    std::string cleaned = line;
    cleanWhitespace(cleaned, true, true, true, true);
    return cleaned;
}

// Reports a problem that does not stop start-up: the warning reaches the
// handlers and the log, then is dropped so that it is not taken for the
// failure of whatever runs next.
void reportAndGoOn(int status)
{
    if (isError(status))
        OVError::instance()->popPendingError();
}

} // namespace

struct OVParamFile::Impl
{
    Impl() = default;
    // A copy takes the changes and the stamp, not the lock of the original.
    Impl(const Impl& other)
        : m_unwritten(other.m_unwritten)
        , m_diskStamp(other.m_diskStamp)
    {
    }

    // This copy's changes not yet in the file: by parameter and tag, the value.
    std::map<std::pair<std::string, std::string>, std::string> m_unwritten;
    std::string m_diskStamp; // OVFileIO::fileStamp of the file the set last read or wrote
    std::mutex m_mutex; // the set is read and written again from any thread of the process
};

OVParamFile::OVParamFile(const std::string& fileName, bool userConfig)
    : m_fileName(fileName)
    , m_userConfig(userConfig)
    , impl(std::make_unique<Impl>())
{
}

OVParamFile::OVParamFile(const OVParamFile& other)
    : OVParamCmdLine(other)
    , m_fileName(other.m_fileName)
    , m_userConfig(other.m_userConfig)
    , m_readStamp(other.m_readStamp)
    , impl(std::make_unique<Impl>(*other.impl))
{
}

OVParamFile::~OVParamFile() = default;

bool OVParamFile::changedSinceRead() const
{
    for (int i = 0; i < m_params.count(); ++i)
        if (m_params.at(i)->changedSince(m_readStamp))
            return true;
    return false;
}

void OVParamFile::copyDefaultFile() const
{
    const std::string defaultPath
        = joinPath(standardFolder(QStandardPaths::AppDataLocation), fileNamePart(m_fileName));
    if (!fileExists(defaultPath))
        return;
    // Copied, not moved: a failure leaves the default where it was.
    reportAndGoOn(copyFile(defaultPath, m_fileName, false));
}

int OVParamFile::read(OVParamSet& params)
{
    std::lock_guard<std::mutex> hold(impl->m_mutex);
    if (!fileExists(m_fileName))
        copyDefaultFile();
    // Taken first: a file replaced while it is read is read again later.
    impl->m_diskStamp = OVFileIO::fileStamp(m_fileName);
    const int status = readValues(params, true);
    if (status == OVErrC_ok)
        m_readStamp = OVParamBase::nextChangeStamp();
    return status;
}

int OVParamFile::readValues(OVParamSet& params, bool report)
{
    std::vector<std::string> lines;
    const ReadResult result = readLines(m_fileName, lines);
    if (result == ReadResult::TooLarge) {
        if (report)
            reportAndGoOn(raiseWarning(
                OVErrC_FileRead, OV_HERE, "The file %s is too large to read", m_fileName.c_str()));
        return OVErrC_okEndOfFile;
    }
    for (int i = 0; i < m_params.count(); ++i)
        m_params.at(i)->clearValues();
    if (result != ReadResult::Ok)
        return OVErrC_okEndOfFile;
    std::string name;
    std::string value;
    std::string tag;
    std::string tagValue;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string line = cleanedLine(lines[n]);
        if (!isValueLine(line))
            continue;
        splitAtChar(line, '=', name, value);
        if (name.empty()) {
            if (report)
                reportAndGoOn(raiseWarning(OVErrC_ParamInvalid, OV_HERE, "Invalid line %s in %s:%d",
                    line.c_str(), m_fileName.c_str(), static_cast<int>(n + 1)));
            continue;
        }
        value = unescapeParamValue(value);
        if (findParam(name) && !value.empty()) {
            params.setValue(name, value, m_fileName);
            m_params.setValue(name, value, m_fileName);
        }
        splitAtChar(value, '=', tag, tagValue);
        if (!tag.empty() && !tagValue.empty())
            params.setValue(tag, tagValue, m_fileName);
    }
    return OVErrC_ok;
}

void OVParamFile::refresh()
{
    const std::string stamp = OVFileIO::fileStamp(m_fileName);
    if (!stamp.empty() && stamp == impl->m_diskStamp)
        return;
    // Only the file's own set takes what another copy wrote: the set of
    // the store, read at start, keeps what this run has held.
    OVParamSet none;
    readValues(none, false);
    impl->m_diskStamp = stamp;
    for (const auto& change : impl->m_unwritten)
        OVParamCmdLine::setSystemValue(change.first.first, change.first.second, change.second);
}

int OVParamFile::noteChange(
    const std::string& parameterName, const std::string& tag, const std::string& value)
{
    OV_CHECK(OVParamCmdLine::setSystemValue(parameterName, tag, value));
    impl->m_unwritten[{ parameterName, tag }] = value;
    return OVErrC_ok;
}

int OVParamFile::setSystemValue(
    const std::string& parameterName, const std::string& tag, const std::string& value)
{
    std::lock_guard<std::mutex> hold(impl->m_mutex);
    OV_CHECK(noteChange(parameterName, tag, value));
    return OVErrC_ok;
}

int OVParamFile::updateSystemValue(const std::string& parameterName, const std::string& tag,
    const std::function<std::string(const std::string&)>& change, std::string& value)
{
    std::lock_guard<std::mutex> hold(impl->m_mutex);
    const OVParamBase* own = m_params.find(parameterName);
    if (!own)
        return raiseWarning(OVErrC_ParamMissing, OV_HERE, "Could not get the system parameters.");
    // A rename replaces the file whole, so it is read without the lock: a
    // value the file holds already needs no write, and no turn.
    refresh();
    value = change(own->taggedValue(tag));
    if (impl->m_unwritten.empty() && own->taggedValue(tag) == value)
        return OVErrC_ok;
    OVFileLock lock(OVFileLock::lockPathFor(m_fileName));
    const OVFileLock::Taken taken = lock.lock(lockWaitMs);
    if (taken != OVFileLock::HeldElsewhere) {
        refresh();
        value = change(own->taggedValue(tag));
    }
    OV_CHECK(noteChange(parameterName, tag, value));
    if (taken == OVFileLock::HeldElsewhere)
        return raiseWarning(OVErrC_FileCreate, OV_HERE,
            "Could not write the file %s: another running copy of the program is writing it",
            m_fileName.c_str());
    OV_CHECK(writeHeld());
    return OVErrC_ok;
}

std::string OVParamFile::storedSystemValue(const std::string& parameterName, const std::string& tag)
{
    std::lock_guard<std::mutex> hold(impl->m_mutex);
    refresh();
    const OVParamBase* own = m_params.find(parameterName);
    return own ? own->taggedValue(tag) : std::string();
}

int OVParamFile::write()
{
    std::lock_guard<std::mutex> hold(impl->m_mutex);
    OVFileLock lock(OVFileLock::lockPathFor(m_fileName));
    if (lock.lock(lockWaitMs) == OVFileLock::HeldElsewhere)
        return raiseWarning(OVErrC_FileCreate, OV_HERE,
            "Could not write the file %s: another running copy of the program is writing it",
            m_fileName.c_str());
    OV_CHECK(writeHeld());
    return OVErrC_ok;
}

int OVParamFile::writeHeld()
{
    refresh();
    std::vector<std::string> current;
    if (readLines(m_fileName, current) == ReadResult::TooLarge)
        return raiseWarning(
            OVErrC_FileRead, OV_HERE, "The file %s is too large to rewrite", m_fileName.c_str());
    // Lines the program does not own stay as they were, in their order;
    // the values of the file's parameters follow.
    std::ostringstream out;
    std::string name;
    for (const std::string& line : current) {
        const std::string cleaned = cleanedLine(line);
        if (isValueLine(cleaned) && cleaned.find('=') != std::string::npos) {
            extractUntilChar(cleaned, name, '=', 0);
            cleanWhitespace(name, true, true, true, true);
            if (findParam(name))
                continue;
        }
        out << line << '\n';
    }
    for (int i = 0; i < m_params.count(); ++i)
        if (!m_params.at(i)->name().empty())
            m_params.at(i)->writeValues(out);

    // A settings file that cannot be saved is a warning: it never ends the program.
    OV_CHECK(OVFileIO::replaceDurably(m_fileName, out.str(), 2, true));
    // No other copy writes while the lock is held: the file is this set.
    impl->m_diskStamp = OVFileIO::fileStamp(m_fileName);
    impl->m_unwritten.clear();
    return OVErrC_ok;
}

int OVParamFile::validate()
{
    try {
        OV_CHECK(OVParamCmdLine::validate());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

std::ostream& OVParamFile::dump(std::ostream& os, int indent) const
{
    OVDump d("OVParamFile", os, indent);
    OV_DUMP(d, m_fileName);
    OV_DUMP(d, m_userConfig);
    d.base<OVParamCmdLine>(*this);
    return os;
}

} // namespace Omvari
