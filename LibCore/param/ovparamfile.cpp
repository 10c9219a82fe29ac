// Reading and crash-safe rewriting of a parameter file.
#include "LibCore/param/ovparamfile.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfilelock.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/fileutils/ovstandardfolder.h"
#include "LibCore/param/ovparamcodes.h"
#include "LibCore/param/ovsettingentries.h"
#include "LibCore/param/ovsettingorder.h"
#include "LibCore/textstr/ovtextstr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

// The lines an earlier build wrote to say when each value was made by the
// clock, which says nothing of the order in which copies made their changes:
// dropped at the next write.
const std::string clockLineName = "SettingMade";

// A line of the settings' marks as this program writes it (or an earlier
// build's line of the clock), read without cleaning: it holds one entry for
// each setting and each plan's answers.
bool isOwnLine(const std::string& line, bool& marks)
{
    static const std::string order = std::string(SettingOrder::lineName()) + "=";
    static const std::string clockLine = clockLineName + "=";
    marks = line.compare(0, order.size(), order) == 0;
    const bool clock = !marks && line.compare(0, clockLine.size(), clockLine) == 0;
    return (marks || clock) && line.find_first_of("\r\t ") == std::string::npos;
}

// The name of a file of changes kept for the next run, after the settings
// file's own name or in the cache folder.
const std::string keptChangesMark = ".unwritten.";

// What a part's mark is kept under: a whole setting ("w:tag"), or the entries
// of one path in a list of paths ("s:tag|path") or of pairs ("p:tag|path").
struct PartKey
{
    char kind = 'w';
    std::string tag;
    std::string listKey;

    std::string text() const
    {
        return std::string(1, kind) + ":" + tag + (kind == 'w' ? "" : "|" + listKey);
    }
    static bool parse(const std::string& text, PartKey& key)
    {
        if (text.size() < 3 || text[1] != ':'
            || (text[0] != 'w' && text[0] != 's' && text[0] != 'p'))
            return false;
        key.kind = text[0];
        if (key.kind == 'w') {
            key.tag = text.substr(2);
            return !key.tag.empty();
        }
        const std::string::size_type bar = text.find('|', 2);
        if (bar == std::string::npos)
            return false;
        key.tag = text.substr(2, bar - 2);
        key.listKey = text.substr(bar + 1);
        return !key.tag.empty() && !key.listKey.empty();
    }
    std::string partOf(const std::string& text) const
    {
        return kind == 'w' ? text : SettingEntries::partOf(text, listKey, kind == 'p');
    }
};

// A kept change's record: its marks, ":", its flags, ":" and the part it changes.
bool splitRecord(const std::string& text, std::string& marks, std::string& flags, PartKey& key)
{
    const std::string::size_type first = text.find(':');
    const std::string::size_type second
        = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos || !PartKey::parse(text.substr(second + 1), key))
        return false;
    marks = text.substr(0, first);
    flags = text.substr(first + 1, second - first - 1);
    return true;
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
    std::string seen; // the part's mark when the change was made: every change this copy had read
    bool seenKnown = true; // false: what it had seen cannot be told (a damaged record)
    std::string mark; // the mark it gives the part
    // The user was told that it holds until the program ends (a file made
    // read-only, no lock to be had): the end keeps it for no later run.
    bool forThisRun = false;

    std::string partOf(const std::string& text) const
    {
        if (rule.part)
            return rule.part(text);
        return rule.listKey.empty() ? text
                                    : SettingEntries::partOf(text, rule.listKey, rule.listPairs);
    }
    // What the part's mark is kept under; none for a part of a kind of its own.
    bool partKey(PartKey& key) const
    {
        if (rule.part || parameterName != OVParamSystemName)
            return false;
        key = PartKey { rule.listKey.empty() ? 'w' : (rule.listPairs ? 'p' : 's'), tag,
            rule.listKey };
        return true;
    }
    // Whether another copy's change of its part holds over it.  It was made
    // after every change the file holds where the part is as it was then
    // and, for a part that keeps a mark, has the mark it had then; else the
    // two were made without either copy having read the other's, and which
    // came later cannot be told: a change that holds in doubt holds (a No),
    // any other gives way.  current is the part's mark in the file, null for
    // a part that keeps none.
    bool givesWay(const std::string& text, const std::string* current) const
    {
        const bool sawEvery
            = partOf(text) == partBefore && (!current || (seenKnown && *current == seen));
        return !sawEvery && !rule.holdsInDoubt;
    }
    // Whether, once it had to wait, another copy may have set its part
    // again, the same, which no file of the version before can show: it
    // replaces a part that held something.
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
        , m_order(other.m_order)
    {
    }

    std::vector<HeldChange> m_unwritten; // this copy's changes not yet in the file, in order
    std::string m_diskStamp; // OVFileIO::fileStamp of the file the set last read or wrote
    mutable std::mutex m_mutex; // the set is read and written again from any thread of the process
    Unwritten m_why = Unwritten::None; // why m_unwritten waits
    std::string m_notice; // to be told once, not taken yet: the changes hold for this run only
    std::set<std::string> m_told; // every notice made in this run
    std::string m_setAside; // to be told once, not taken yet: kept files that could not be used
    bool m_retrying = false; // writeUnwritten runs
    SettingOrder m_order; // which change of each part the file's set holds
    std::vector<std::string> m_givenWay; // tags whose change gave way, not taken yet
    std::vector<std::string> m_keptFiles; // kept changes (earlier runs', this one's) not written

    // Every change that waits now holds for this run only, as the user is told.
    void promiseForThisRun()
    {
        for (HeldChange& change : m_unwritten)
            change.forThisRun = true;
    }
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
    takeKeptChanges(params);
    return status;
}

namespace {

// Where a run keeps the changes it could not write: after the settings file's
// name, in its folder, or else in the cache folder (the settings file's
// disk may be the one that is full).
std::vector<std::string> keptChangesFolders(const std::string& fileName)
{
    return { directoryPart(fileName), standardFolder(QStandardPaths::CacheLocation) };
}

// The files of changes kept for fileName by runs that ended; not the
// temporaries of a keep that was killed before its rename.
std::vector<std::string> keptChangesFiles(const std::string& fileName)
{
    std::vector<std::string> files;
    const QString prefix = toQString(fileNamePart(fileName) + keptChangesMark);
    for (const std::string& folder : keptChangesFolders(fileName)) {
        const QStringList names
            = QDir(toQString(folder)).entryList({ prefix + "*" }, QDir::Files | QDir::Hidden);
        for (const QString& name : names)
            if (!name.endsWith(QStringLiteral(".tmp")))
                files.push_back(joinPath(folder, name.toStdString()));
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

// A name for the changes this run keeps that no other copy has or can take:
// made with O_EXCL under a random tag, so that two copies sharing a process
// number (containers sharing a home folder) never write over each other's.
// Empty when none can be made in folder.
std::string reserveKeptChangesName(const std::string& folder, const std::string& fileName)
{
    constexpr int attempts = 16;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::string path = joinPath(folder,
            fileNamePart(fileName) + keptChangesMark
                + std::to_string(QCoreApplication::applicationPid()) + "-"
                + std::to_string(QRandomGenerator::system()->generate64()));
        const int handle
            = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (handle >= 0) {
            ::close(handle);
            return path;
        }
        if (errno != EEXIST)
            return std::string();
    }
    return std::string();
}

// A change kept by a run that ended: its part set to what that run held.
HeldChange keptChange(const PartKey& key, const std::string& after)
{
    HeldChange change;
    change.parameterName = OVParamSystemName;
    change.tag = key.tag;
    change.rule.listKey = key.listKey;
    change.rule.listPairs = key.kind == 'p';
    change.setsValue = key.kind == 'w';
    if (change.setsValue)
        change.change = [after](const std::string&) { return after; };
    else
        change.change = [after, key](const std::string& text) {
            return SettingEntries::withPart(text, key.listKey, key.kind == 'p', after);
        };
    return change;
}

// A kept change's marks: the one it gives its part, '@' and the one its part
// had when it was made.  Marks that do not read are a change of which what it
// had seen cannot be told.
void takeMarks(const std::string& marks, HeldChange& change)
{
    const std::string::size_type at = marks.find('@');
    const std::string mark = marks.substr(0, at);
    const std::string seen = at == std::string::npos ? std::string() : marks.substr(at + 1);
    change.seenKnown = at != std::string::npos && SettingOrder::isMark(mark)
        && (seen.empty() || SettingOrder::isMark(seen));
    change.seen = seen;
    change.mark = change.seenKnown ? mark : SettingOrder::nextMark(std::string());
}

// What a file of kept changes turned out to be.
enum class KeptFile {
    ForFile, // it keeps changes for the file
    OtherFile, // it keeps changes for another settings file of the same name
    Empty, // its name was taken by a run that ended before it wrote anything
    Unusable, // it cannot be read, or is no file of kept changes
};

// What the file at path keeps for fileName; changes receives the changes, in
// the order made.  A record that does not read whole is passed over, and one
// whose marks do not read is one whose order cannot be told.
KeptFile readKeptChanges(
    const std::string& path, const std::string& fileName, std::vector<HeldChange>& changes)
{
    std::vector<std::string> lines;
    if (readLines(path, lines) != ReadResult::Ok)
        return KeptFile::Unusable;
    if (lines.empty())
        return KeptFile::Empty;
    std::string name;
    std::string value;
    PartKey key;
    std::string marks;
    std::string flags;
    std::string before;
    bool named = false;
    bool forFile = false;
    bool open = false;
    for (const std::string& line : lines) {
        splitAtChar(cleanedLine(line), '=', name, value);
        value = unescapeParamValue(value);
        if (name == "File") {
            named = true;
            forFile = value == fileName;
        } else if (name == "Change") {
            open = splitRecord(value, marks, flags, key);
            before.clear();
        } else if (name == "Before") {
            before = value;
        } else if (name == "After" && open && forFile) {
            HeldChange change = keptChange(key, value);
            change.partBefore = before;
            takeMarks(marks, change);
            change.rule.givesWayInDoubt = flags == "y";
            change.rule.holdsInDoubt = flags == "n";
            changes.push_back(std::move(change));
            open = false;
        }
    }
    if (!named)
        return KeptFile::Unusable;
    return forFile ? KeptFile::ForFile : KeptFile::OtherFile;
}

// Moves a file of kept changes that cannot be used out of the way of every
// later start, under a name no start reads; answers what the user is told.
std::string setAsideKeptFile(const std::string& path, const std::string& fileName)
{
    const std::string folder = directoryPart(path);
    const std::string own = fileNamePart(path);
    const std::string prefix = fileNamePart(fileName) + keptChangesMark;
    const std::string aside
        = joinPath(folder, fileNamePart(fileName) + ".unusable." + own.substr(prefix.size()));
    const std::string what = "The settings that a run of the program which ended kept in " + path
        + " for the settings file " + fileName + " cannot be read";
    if (!QFile::rename(toQString(path), toQString(aside)))
        return what + ", and the file could not be set aside: it is read again at the next start.";
    return what + ": they were not taken in, and the file was set aside as " + aside + ".";
}

} // namespace

void OVParamFile::takeKeptChanges(OVParamSet& params)
{
    const std::vector<std::string> files = keptChangesFiles(m_fileName);
    if (files.empty())
        return;
    std::set<std::string> tags;
    for (const std::string& path : files) {
        std::vector<HeldChange> changes;
        const KeptFile kept = readKeptChanges(path, m_fileName, changes);
        if (kept == KeptFile::Empty)
            QFile::remove(toQString(path));
        // One that another copy starting now took in and removed is no longer there.
        if (kept == KeptFile::Unusable && fileExists(path))
            impl->m_setAside
                += (impl->m_setAside.empty() ? "" : "\n") + setAsideKeptFile(path, m_fileName);
        if (kept != KeptFile::ForFile)
            continue;
        for (HeldChange& change : changes) {
            tags.insert(change.tag);
            impl->m_unwritten.push_back(std::move(change));
        }
        impl->m_keptFiles.push_back(path);
    }
    if (impl->m_keptFiles.empty())
        return;
    reportAndGoOn(lockAndWrite(lockWaitMs));
    // What was set in a run that ended is no news to this one.
    impl->m_givenWay.clear();
    const OVParamBase* own = m_params.find(OVParamSystemName);
    OVParamBase* system = params.find(OVParamSystemName);
    for (const std::string& tag : tags) {
        if (!own || !system)
            break;
        const std::string value = own->taggedValue(tag);
        system->setTaggedValue(tag, value);
        params.setValue(tag, value, m_fileName);
    }
}

void OVParamFile::dropKeptFiles(const std::string& except)
{
    for (const std::string& kept : impl->m_keptFiles)
        if (kept != except)
            QFile::remove(toQString(kept));
    impl->m_keptFiles.clear();
    if (!except.empty())
        impl->m_keptFiles.push_back(except);
}

int OVParamFile::keepUnwrittenForNextRun(std::string* notKept)
{
    std::lock_guard<std::mutex> hold(impl->m_mutex);
    const OVParamBase* own = m_params.find(OVParamSystemName);
    std::ostringstream out;
    out << "# Settings changed in a run of the program that ended before it could write them "
           "into the file below: the next start writes them.\n"
        << "File=" << escapeParamValue(m_fileName) << '\n';
    // Only what the user made to last: a change said to hold until the end ends with the run.
    std::set<std::string> kept;
    std::set<std::string> lost;
    for (const HeldChange& change : impl->m_unwritten) {
        if (change.forThisRun)
            continue;
        PartKey key;
        if (!own || !change.partKey(key)) {
            lost.insert(change.tag);
            continue;
        }
        kept.insert(change.tag);
        const char* flags
            = change.rule.givesWayInDoubt ? "y" : (change.rule.holdsInDoubt ? "n" : "-");
        out << "Change="
            << escapeParamValue(change.mark + "@" + change.seen + ":" + flags + ":" + key.text())
            << '\n'
            << "Before=" << escapeParamValue(change.partBefore) << '\n'
            << "After=" << escapeParamValue(key.partOf(own->taggedValue(change.tag))) << '\n';
    }
    const auto named = [](const std::set<std::string>& tags) {
        std::string text;
        for (const std::string& tag : tags)
            text += (text.empty() ? "" : ", ") + tag;
        return text;
    };
    const auto said = [notKept](int status) {
        if (notKept && isError(status))
            *notKept = OVError::instance()->pendingDetails()->aspect(0);
        return status;
    };
    if (kept.empty()) {
        // Those taken in at the start were written, or held for this run only.
        dropKeptFiles(std::string());
        if (lost.empty())
            return OVErrC_ok;
        return said(raiseWarning(OVErrC_FileCreate, OV_HERE,
            "These settings changed in this run were not kept: %s.", named(lost).c_str()));
    }
    for (const std::string& folder : keptChangesFolders(m_fileName)) {
        if (folder.empty() || !QDir().mkpath(toQString(folder)))
            continue;
        const std::string path = reserveKeptChangesName(folder, m_fileName);
        if (path.empty())
            continue;
        if (isError(OVFileIO::replaceDurably(path, out.str(), 1, OVFileIO::Private))) {
            OVError::instance()->popPendingError();
            QFile::remove(toQString(path));
            continue;
        }
        // Those kept before (taken in at the start, or kept earlier in this run) are in this one
        // now.
        dropKeptFiles(path);
        if (!lost.empty())
            return said(raiseWarning(OVErrC_FileCreate, OV_HERE,
                "These settings changed in this run were not kept: %s. The settings file %s "
                "could not be written in time.",
                named(lost).c_str(), m_fileName.c_str()));
        return OVErrC_ok;
    }
    lost.insert(kept.begin(), kept.end());
    return said(raiseWarning(OVErrC_FileCreate, OV_HERE,
        "These settings changed in this run were not kept: %s. Neither the settings file %s nor "
        "a file beside it or in the cache folder could be written.",
        named(lost).c_str(), m_fileName.c_str()));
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
    impl->m_order.clear();
    if (result != ReadResult::Ok)
        return OVErrC_okEndOfFile;
    std::string name;
    std::string value;
    std::string tag;
    std::string tagValue;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        bool marks = false;
        if (isOwnLine(lines[n], marks)) {
            if (marks)
                impl->m_order.addLine(lines[n].substr(std::strlen(SettingOrder::lineName()) + 1));
            continue;
        }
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
        if (name == SettingOrder::lineName() || name == clockLineName) {
            if (name == SettingOrder::lineName())
                impl->m_order.addLine(value);
            continue;
        }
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
        PartKey key;
        const bool marked = it->partKey(key);
        const std::string current
            = marked ? impl->m_order.markOf(SettingOrder::idOf(key.text())) : std::string();
        if (!own || it->givesWay(text, marked ? &current : nullptr)) {
            impl->m_givenWay.push_back(it->tag);
            it = held.erase(it);
            continue;
        }
        applyChange(*it, text);
        ++it;
    }
}

void OVParamFile::applyChange(const HeldChange& change, const std::string& text)
{
    const std::string made = change.change(text);
    OVParamCmdLine::setSystemValue(change.parameterName, change.tag, made);
    PartKey key;
    if (!change.partKey(key))
        return;
    // A part gone takes its mark along.
    const bool gone = change.setsValue ? made.empty() : change.partOf(made).empty();
    impl->m_order.setMark(SettingOrder::idOf(key.text()), gone ? std::string() : change.mark);
}

int OVParamFile::noteChange(const std::string& parameterName, const std::string& tag,
    const Change& change, const OVChangeRule& rule, bool setsValue)
{
    const OVParamBase* own = m_params.find(parameterName);
    if (!own || !findParam(parameterName))
        return raiseWarning(OVErrC_ParamMissing, OV_HERE, "Could not get the system parameters.");
    const std::string text = own->taggedValue(tag);
    std::vector<HeldChange>& held = impl->m_unwritten;
    // A value set again over one not written yet takes its place: a file
    // that stays read-only keeps one change a setting, however often it is set.
    const auto isPlainSet = [](const OVChangeRule& each, bool sets) {
        return sets && !each.part && each.listKey.empty() && !each.givesWayInDoubt
            && !each.holdsInDoubt;
    };
    if (isPlainSet(rule, setsValue)) {
        for (auto it = held.rbegin(); it != held.rend(); ++it) {
            if (it->parameterName != parameterName || it->tag != tag)
                continue;
            if (!isPlainSet(it->rule, it->setsValue))
                break;
            it->change = change;
            it->forThisRun = false;
            applyChange(*it, text);
            return OVErrC_ok;
        }
    }
    HeldChange made;
    made.parameterName = parameterName;
    made.tag = tag;
    made.change = change;
    made.rule = rule;
    made.setsValue = setsValue;
    made.partBefore = made.partOf(text);
    // What this copy had read of the part: the file's changes, and its own not written yet.
    PartKey key;
    if (made.partKey(key))
        made.seen = impl->m_order.markOf(SettingOrder::idOf(key.text()));
    made.mark = SettingOrder::nextMark(made.seen);
    applyChange(made, text);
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
    // A No is written all the same: its new mark tells another copy's change
    // that waits that it was made without having read this one.
    if (own->taggedValue(tag) == value && !rule.holdsInDoubt)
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

std::vector<std::string> OVParamFile::takeGivenWay()
{
    std::lock_guard<std::mutex> hold(impl->m_mutex);
    return std::exchange(impl->m_givenWay, std::vector<std::string>());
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
    // Once told, what waits holds until the program ends, as the notice says.
    if (!impl->m_notice.empty())
        impl->promiseForThisRun();
    const std::string notice = std::exchange(impl->m_notice, std::string());
    const std::string setAside = std::exchange(impl->m_setAside, std::string());
    return notice + (notice.empty() || setAside.empty() ? "" : "\n\n") + setAside;
}

bool OVParamFile::hasNotice() const
{
    std::lock_guard<std::mutex> hold(impl->m_mutex);
    return !impl->m_notice.empty() || !impl->m_setAside.empty();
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
    if (why == Unwritten::NotKept) {
        if (impl->m_told.insert(text).second)
            impl->m_notice = text;
        else if (impl->m_notice.empty())
            impl->promiseForThisRun(); // said already: what is changed since holds as said
    }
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
        bool marks = false;
        if (isOwnLine(line, marks))
            continue;
        const std::string cleaned = cleanedLine(line);
        if (isValueLine(cleaned) && cleaned.find('=') != std::string::npos) {
            extractUntilChar(cleaned, name, '=', 0);
            cleanWhitespace(name, true, true, true, true);
            if (findParam(name) || name == SettingOrder::lineName() || name == clockLineName)
                continue;
        }
        out << line << '\n';
    }
    for (int i = 0; i < m_params.count(); ++i)
        if (!m_params.at(i)->name().empty())
            m_params.at(i)->writeValues(out);
    impl->m_order.write(out);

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
    // What was kept for a later run is in the file now.
    dropKeptFiles(std::string());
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
