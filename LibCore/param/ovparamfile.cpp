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

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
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

// A change of this copy not written yet: what it does, and what its part of
// the setting was when it was made.
struct HeldChange
{
    std::string parameterName;
    std::string tag;
    OVParamFile::Change change; // the entry's new text, made of its text
    OVChangeRule rule; // how it meets another copy's change
    std::string partBefore; // its part of the entry when the change was made
    bool setsValue = false; // change gives one text whatever the entry held

    std::string partOf(const std::string& text) const { return rule.part ? rule.part(text) : text; }
    // Whether another copy's change of its part holds over it.
    bool givesWay(const std::string& text) const { return partOf(text) != partBefore; }
    // Whether, once it had to wait, another copy may have set its part
    // again, the same, which no file can show: it replaces a part that held something.
    bool inDoubt() const { return rule.givesWayInDoubt && !partBefore.empty(); }
};

struct OVParamFile::Impl
{
    Impl() = default;
    // A copy takes the changes and the stamp, not the lock of the original.
    Impl(const Impl& other)
        : m_unwritten(other.m_unwritten)
        , m_diskStamp(other.m_diskStamp)
        , m_why(other.m_why)
    {
    }

    std::vector<HeldChange> m_unwritten; // this copy's changes not yet in the file, in order
    std::string m_diskStamp; // OVFileIO::fileStamp of the file the set last read or wrote
    mutable std::mutex m_mutex; // the set is read and written again from any thread of the process
    Unwritten m_why = Unwritten::None; // why m_unwritten waits
    std::string m_notice; // to be told once, not taken yet
    std::set<std::string> m_told; // every notice made in this run
    bool m_retrying = false; // writeUnwritten runs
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
    applyUnwritten();
}

void OVParamFile::applyUnwritten()
{
    std::vector<HeldChange>& held = impl->m_unwritten;
    for (auto it = held.begin(); it != held.end();) {
        const OVParamBase* own = m_params.find(it->parameterName);
        const std::string text = own ? own->taggedValue(it->tag) : std::string();
        if (!own || it->givesWay(text)) {
            it = held.erase(it);
            continue;
        }
        OVParamCmdLine::setSystemValue(it->parameterName, it->tag, it->change(text));
        ++it;
    }
}

int OVParamFile::noteChange(const std::string& parameterName, const std::string& tag,
    const Change& change, const OVChangeRule& rule, bool setsValue)
{
    const OVParamBase* own = m_params.find(parameterName);
    const std::string text = own ? own->taggedValue(tag) : std::string();
    OV_CHECK(OVParamCmdLine::setSystemValue(parameterName, tag, change(text)));
    std::vector<HeldChange>& held = impl->m_unwritten;
    // A value set again over one not written yet takes its place: a file
    // that stays read-only keeps one change a setting, however often it is set.
    const bool plainSet = setsValue && !rule.part && !rule.givesWayInDoubt;
    if (plainSet) {
        for (auto it = held.rbegin(); it != held.rend(); ++it) {
            if (it->parameterName != parameterName || it->tag != tag)
                continue;
            if (!it->setsValue || it->rule.part || it->rule.givesWayInDoubt)
                break;
            it->change = change;
            return OVErrC_ok;
        }
    }
    HeldChange made { parameterName, tag, change, rule, std::string(), setsValue };
    made.partBefore = made.partOf(text);
    held.push_back(std::move(made));
    return OVErrC_ok;
}

int OVParamFile::setSystemValue(
    const std::string& parameterName, const std::string& tag, const std::string& value)
{
    std::lock_guard<std::mutex> hold(impl->m_mutex);
    // Made on the file as it is now: what another copy wrote before is earlier.
    refresh();
    OV_CHECK(noteChange(
        parameterName, tag, [value](const std::string&) { return value; }, OVChangeRule(), true));
    return OVErrC_ok;
}

OVFileLock OVParamFile::fileLock() const
{
    return OVFileLock(OVFileLock::lockPathFor(m_fileName), followLinks(m_fileName));
}

int OVParamFile::updateSystemValue(const std::string& parameterName, const std::string& tag,
    const Change& change, std::string& value, const OVChangeRule& rule)
{
    return writeChange(parameterName, tag, change, rule, false, value);
}

int OVParamFile::storeSystemValue(
    const std::string& parameterName, const std::string& tag, const std::string& value)
{
    std::string stored;
    return writeChange(
        parameterName, tag, [value](const std::string&) { return value; }, OVChangeRule(), true,
        stored);
}

int OVParamFile::writeChange(const std::string& parameterName, const std::string& tag,
    const Change& change, const OVChangeRule& rule, bool setsValue, std::string& value)
{
    std::lock_guard<std::mutex> hold(impl->m_mutex);
    const OVParamBase* own = m_params.find(parameterName);
    if (!own)
        return raiseWarning(OVErrC_ParamMissing, OV_HERE, "Could not get the system parameters.");
    // A rename replaces the file whole, so it is read without the lock: a
    // value the file holds already needs no write, and no turn.
    refresh();
    value = change(own->taggedValue(tag));
    if (own->taggedValue(tag) == value)
        return OVErrC_ok;
    // While changes wait for a lock held elsewhere, the next tries once:
    // a window that writes many settings (at its close) waits once.
    const bool lockHeld = !impl->m_unwritten.empty() && impl->m_why == Unwritten::LockHeld;
    OVFileLock lock = fileLock();
    const auto taken = static_cast<OVFileLock::Taken>(lockAndRead(lock, lockHeld ? 0 : lockWaitMs));
    OV_CHECK(noteChange(parameterName, tag, change, rule, setsValue));
    value = own->taggedValue(tag);
    return writeHeld(lock, taken);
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
    return lockAndWrite(lockWaitMs);
}

int OVParamFile::writeUnwritten(int waitMs)
{
    std::lock_guard<std::mutex> hold(impl->m_mutex);
    if (impl->m_unwritten.empty())
        return OVErrC_ok;
    impl->m_retrying = true;
    const int status = lockAndWrite(waitMs);
    impl->m_retrying = false;
    return status;
}

int OVParamFile::lockAndRead(OVFileLock& lock, int waitMs)
{
    const OVFileLock::Taken taken = lock.lock(waitMs);
    if (taken != OVFileLock::Locked)
        return taken;
    // Read whatever the stamp says: a file replaced within one tick of the
    // system's clock may take a freed file number and the same size.
    impl->m_diskStamp.clear();
    refresh();
    return taken;
}

int OVParamFile::lockAndWrite(int waitMs)
{
    OVFileLock lock = fileLock();
    const auto taken = static_cast<OVFileLock::Taken>(lockAndRead(lock, waitMs));
    return writeHeld(lock, taken);
}

OVParamFile::Unwritten OVParamFile::unwritten() const
{
    std::lock_guard<std::mutex> hold(impl->m_mutex);
    return impl->m_unwritten.empty() ? Unwritten::None : impl->m_why;
}

std::string OVParamFile::takeNotice()
{
    std::lock_guard<std::mutex> hold(impl->m_mutex);
    return std::exchange(impl->m_notice, std::string());
}

bool OVParamFile::hasNotice() const
{
    std::lock_guard<std::mutex> hold(impl->m_mutex);
    return !impl->m_notice.empty();
}

void OVParamFile::dropDoubtful()
{
    std::vector<HeldChange>& held = impl->m_unwritten;
    const auto doubtful = std::remove_if(
        held.begin(), held.end(), [](const HeldChange& change) { return change.inDoubt(); });
    if (doubtful == held.end())
        return;
    held.erase(doubtful, held.end());
    // The set is made again from the file at the next read, without them.
    impl->m_diskStamp.clear();
}

int OVParamFile::holdBack(Unwritten why, const std::string& text)
{
    dropDoubtful();
    const bool changed = impl->m_why != why;
    impl->m_why = why;
    if (why == Unwritten::NotKept && impl->m_told.insert(text).second)
        impl->m_notice = text;
    // A retry that finds the reason standing adds nothing to the log; a
    // write asked for says that it did not write.
    if (!changed && impl->m_retrying)
        return OVErrC_okCancel;
    return raiseWarning(OVErrC_FileCreate, OV_HERE, "%s", text.c_str());
}

namespace {
// A file the user made read-only: no write permission for anyone (which
// even an administrator's access check passes over), or none for this user.
bool isMadeReadOnly(const std::string& path)
{
    const QFileInfo info(toQString(path));
    constexpr QFileDevice::Permissions anyWrite
        = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isFile() && (!(info.permissions() & anyWrite) || !info.isWritable());
}
} // namespace

int OVParamFile::writeHeld(const OVFileLock& lock, int taken)
{
    if (taken == OVFileLock::HeldElsewhere)
        return holdBack(Unwritten::LockHeld,
            "Could not write the file " + m_fileName
                + ": another running copy of the program is writing it");
    if (taken != OVFileLock::Locked)
        return holdBack(Unwritten::NotKept,
            "The settings cannot be kept: neither " + OVFileLock::lockPathFor(m_fileName)
                + " nor the settings file " + m_fileName
                + " can be locked, and no copy of the program writes them without its turn. The "
                  "settings changed now hold until the program ends.");
    // Where the file lives: a link to it stays a link, and its target is replaced.
    const std::string target = followLinks(m_fileName);
    if (isMadeReadOnly(target))
        return holdBack(Unwritten::NotKept,
            "The settings file " + target
                + " is read-only: it is left as it is, and the settings changed now hold until "
                  "the program ends. Make it writable to keep them.");
    std::vector<std::string> current;
    if (readLines(target, current) == ReadResult::TooLarge)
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

    // A settings file that cannot be saved is a warning: it never ends the
    // program.  A private file stays private, a group's stays the group's.
    const int status = OVFileIO::replaceDurably(
        target, out.str(), 2, OVFileIO::NameTemporary | OVFileIO::KeepAccess);
    if (isError(status)) {
        impl->m_why = Unwritten::WriteFailed;
        dropDoubtful();
        return OV_TRACE();
    }
    // No other copy writes while the lock is held: the file is this set.
    // Where only the replaced file itself was locked (or the lock's file lost
    // its name meanwhile), the next copy may take the new one at the rename:
    // its write may come before this stamp, which is then not kept.
    const std::string stamp = OVFileIO::fileStamp(m_fileName);
    impl->m_diskStamp = lock.holdsLockFile() ? stamp : std::string();
    impl->m_unwritten.clear();
    impl->m_why = Unwritten::None;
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
