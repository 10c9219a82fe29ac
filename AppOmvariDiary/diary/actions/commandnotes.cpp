// CommandNotes: the notes on a plan's commands and the record per plan file that keeps them.
#include "AppOmvariDiary/diary/actions/commandnotes.h"

#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/param/ovparamfile.h"
#include "LibDatabase/db/object/ovsettinglist.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace Omvari {

namespace {

using CommandNotes::Notes;

// Where the notes were kept before they had a record per plan file: each
// plan file's notes as one value of one setting, in base64.  Read for a plan
// file without a record, and emptied once its record is written.
OVSettingList& legacyNotes()
{
    static OVSettingList plans("PlanCommandNotes", OVSettingList::Values {});
    return plans;
}

// The notes are read, changed and written back by one thread at a time.
std::mutex& notesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string fromQt(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString toQt(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The folder of the records, beside the user's parameter file; empty when
// there is none, and the notes live for this run only.
std::string recordFolder()
{
    const OVParamFile* settings = OVParam::instance()->userConfigFile();
    if (!settings || settings->fileName().empty())
        return std::string();
    const QFileInfo file(toQt(settings->fileName()));
    return fromQt(file.absolutePath() + '/' + file.completeBaseName() + ".commandnotes");
}

// The record of the plan file of that path key: a name made of the key's
// digest, so that any path makes one plain file name.
std::string recordPath(const std::string& folder, const std::string& planKey)
{
    const QByteArray digest
        = QCryptographicHash::hash(QByteArray::fromStdString(planKey), QCryptographicHash::Sha256);
    return folder + '/' + digest.toHex().left(32).toStdString() + ".notes";
}

bool sameNote(const CommandNote& a, const CommandNote& b)
{
    return a.kind == b.kind && a.held == b.held && a.outcome == b.outcome
        && a.errorHead == b.errorHead && a.notStarted == b.notStarted && a.settledAt == b.settledAt
        && a.words == b.words;
}

void appendField(std::string& out, const std::string& field)
{
    out += std::to_string(field.size());
    out += ':';
    out += field;
}

// The next field at at; false at the end or on a text this code did not write.
bool readField(const std::string& text, std::size_t& at, std::string& field)
{
    const std::size_t colon = text.find(':', at);
    if (colon == std::string::npos || colon == at || colon - at > 9)
        return false;
    std::size_t length = 0;
    for (std::size_t i = at; i < colon; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        length = length * 10 + static_cast<std::size_t>(text[i] - '0');
    }
    if (length > text.size() - colon - 1)
        return false;
    field = text.substr(colon + 1, length);
    at = colon + 1 + length;
    return true;
}

// By CommandNote::Held, the letter after "h" that tells why a held-back
// line did not run; none for NotAllowed, so that records written before read
// as they did.
constexpr char heldLetters[] = "-rtad";

// A note's kind in the record: "h" held back, followed by why unless it was
// not allowed, "f" failed, "n" did not start; a failed one's settledAt
// follows "f" when it is not 0, so that records written before read as they
// did.  A program of before reads every word it does not know as held back.
std::string kindWord(const CommandNote& note)
{
    if (note.kind == CommandNote::HeldBack)
        return note.held == CommandNote::NotAllowed ? "h"
                                                    : std::string("h") + heldLetters[note.held];
    if (note.notStarted)
        return "n";
    return note.settledAt > 0 ? "f" + std::to_string(note.settledAt) : "f";
}

// Why a held-back note's line did not run, from its kind word; an unknown one reads as not allowed.
CommandNote::Held readHeld(const std::string& kind)
{
    if (kind.size() != 2 || kind[0] != 'h')
        return CommandNote::NotAllowed;
    for (int held = CommandNote::Refused; held <= CommandNote::InDoubt; ++held) {
        if (kind[1] == heldLetters[held])
            return static_cast<CommandNote::Held>(held);
    }
    return CommandNote::NotAllowed;
}

// Reads a kind word into note; an unknown word reads as held back.
void readKind(const std::string& kind, CommandNote& note)
{
    note.notStarted = kind == "n";
    note.settledAt = 0;
    note.held = readHeld(kind);
    const bool failed = !kind.empty() && kind[0] == 'f' && kind.size() <= 10
        && std::all_of(kind.begin() + 1, kind.end(), [](char c) { return c >= '0' && c <= '9'; });
    note.kind = failed || note.notStarted ? CommandNote::Failed : CommandNote::HeldBack;
    if (failed && kind.size() > 1)
        note.settledAt = std::stoi(kind.substr(1));
}

// A note's key in the record: its line's key, then, for a note that knows
// its words, a space and their digest.  A record written before holds the
// line's key alone, and a program of before takes a note with words for
// another line's, which it never finds.
std::string keyField(const std::string& key, const CommandNote& note)
{
    return note.words.empty() ? key : key + ' ' + note.words;
}

// Reads a key field into the note's key and its words.
std::string readKeyField(const std::string& field, CommandNote& note)
{
    const std::size_t space = field.find(' ');
    note.words = space == std::string::npos ? std::string() : field.substr(space + 1);
    return field.substr(0, space);
}

// The notes as fields, each written as its length, ':' and its bytes, four to a note.
std::string encoded(const Notes& notes)
{
    std::string text;
    for (const auto& [key, note] : notes) {
        appendField(text, keyField(key, note));
        appendField(text, kindWord(note));
        appendField(text, note.outcome);
        appendField(text, note.errorHead);
    }
    return text;
}

// Reads the notes of text from at into notes; a damaged text adds what it
// holds whole, the rest is dropped.
void decodeInto(const std::string& text, std::size_t at, Notes& notes)
{
    std::string key;
    std::string kind;
    CommandNote note;
    while (readField(text, at, key) && readField(text, at, kind)
        && readField(text, at, note.outcome) && readField(text, at, note.errorHead)) {
        readKind(kind, note);
        const std::string line = readKeyField(key, note);
        notes[line] = note;
    }
}

// A record's text: the plan file's path first, so that the records of plan
// files that are gone can be told, then its notes.
std::string recordText(const std::string& planKey, const Notes& notes)
{
    std::string text;
    appendField(text, planKey);
    return text + encoded(notes);
}

// The plan file's path that a record names; empty for a text this code did not write.
std::string recordPlan(const std::string& text, std::size_t& at)
{
    std::string plan;
    at = 0;
    return readField(text, at, plan) ? plan : std::string();
}

// Whether what stands at a record's path is one this code may have written:
// a regular file, not a link, of at most the bound.  It is asked before the
// file is opened, since opening a FIFO for reading waits for a writer, and
// reading a device or a huge file never ends or takes any memory.
bool mayBeRecord(const QFileInfo& info)
{
    return info.isFile() && !info.isSymLink()
        && info.size() <= static_cast<qint64>(CommandNotes::maxRecordBytes);
}

// Whether anything stands at the path, a link that leads nowhere included.
bool standsThere(const QFileInfo& info)
{
    return info.exists() || info.isSymLink();
}

// What changed on disk since a record was read: its time and size, -1 when
// absent, -3 for anything that is passed over unread.
std::int64_t stampOf(const std::string& path)
{
    const QFileInfo info(toQt(path));
    if (!standsThere(info))
        return -1;
    if (!mayBeRecord(info))
        return -3;
    return info.lastModified().toMSecsSinceEpoch() * 1000003 + info.size();
}

enum class RecordRead { Absent, Read, PassedOver };

// Reads the record at path whole into text.  Anything else at its path (a
// FIFO, a device, a folder, a link, a file larger than any record) is
// passed over unopened, as is a file that cannot be read: the next write
// replaces it.  The file is checked again as it is opened, should another
// have taken its place meanwhile.
RecordRead readRecord(const std::string& path, std::string& text)
{
    text.clear();
    const QFileInfo info(toQt(path));
    if (!standsThere(info))
        return RecordRead::Absent;
    if (!mayBeRecord(info))
        return RecordRead::PassedOver;
    const auto bound = static_cast<std::int64_t>(CommandNotes::maxRecordBytes);
    return OVFileIO::readRegularFile(path, bound, true, text) == OVFileIO::RegularFile::Opened
        ? RecordRead::Read
        : RecordRead::PassedOver;
}

// A plan file's notes as this process last read or wrote them.
struct KnownNotes
{
    Notes notes;
    std::string folder; // where the record was read: another parameter file keeps others
    std::int64_t stamp = -2; // of the record when read; -2: never read
    bool legacy = false; // read from the setting of before, not from a record
};

// By plan file path key; the empty key is the plan without a file.
std::map<std::string, KnownNotes>& known()
{
    static std::map<std::string, KnownNotes> plans;
    return plans;
}

// The plan files whose move was looked for in this run.
std::set<std::string>& movesLookedFor()
{
    static std::set<std::string> plans;
    return plans;
}

const Notes& notesOf(const std::string& planKey)
{
    KnownNotes& plan = known()[planKey];
    const std::string folder = recordFolder();
    if (planKey.empty() || folder.empty())
        return plan.notes;
    const std::string path = recordPath(folder, planKey);
    const std::int64_t stamp = stampOf(path);
    if (stamp == plan.stamp && folder == plan.folder)
        return plan.notes;
    plan = KnownNotes();
    plan.folder = folder;
    plan.stamp = stamp;
    std::string text;
    std::size_t at = 0;
    const RecordRead read = readRecord(path, text);
    if (read == RecordRead::Read && recordPlan(text, at) == planKey)
        decodeInto(text, at, plan.notes);
    // What stands there and is no record of this plan file holds no notes:
    // the next write replaces it.
    if (read != RecordRead::Absent)
        return plan.notes;
    for (const std::string& value : legacyNotes().secondsOf(planKey)) {
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(value));
        decodeInto(bytes.toStdString(), 0, plan.notes);
        plan.legacy = plan.legacy || !value.empty();
    }
    return plan.notes;
}

// The records of plan files that no longer exist, by their record's path,
// with their plan file's path key.
std::map<std::string, std::string> goneRecords(const std::string& folder)
{
    std::map<std::string, std::string> gone;
    const QFileInfoList records
        = QDir(toQt(folder)).entryInfoList({ QStringLiteral("*.notes") }, QDir::Files);
    for (const QFileInfo& record : records) {
        std::string text;
        const std::string path = fromQt(record.absoluteFilePath());
        if (readRecord(path, text) != RecordRead::Read)
            continue;
        std::size_t at = 0;
        const std::string plan = recordPlan(text, at);
        if (plan.empty() || !QFileInfo::exists(toQt(plan)))
            gone[path] = plan;
    }
    return gone;
}

// Beyond the bound, the records of plan files that are gone go, but for
// the one of kept, which may not be saved yet.  Where more plan files than
// the bound that still exist hold notes, the records are read again only
// once a quarter of the bound more were made: a new record costs a few
// records' reading, not all of them.
void dropGoneRecords(const std::string& folder, const std::string& kept)
{
    static std::map<std::string, std::size_t> leftByFolder;
    std::size_t& leftAtLastDrop = leftByFolder[folder];
    const auto count = static_cast<std::size_t>(
        QDir(toQt(folder)).entryList({ QStringLiteral("*.notes") }, QDir::Files).size());
    if (count
        <= std::max(CommandNotes::keptPlanFiles, leftAtLastDrop + CommandNotes::keptPlanFiles / 4))
        return;
    std::size_t dropped = 0;
    for (const auto& [path, plan] : goneRecords(folder)) {
        if (plan == kept || !QFile::remove(toQt(path)))
            continue;
        known().erase(plan);
        ++dropped;
    }
    leftAtLastDrop = count - dropped;
}

// Writes a record crash-safely.  One that cannot be written, as a setting
// that cannot, and one beyond the bound of what is read, is not: the notes
// hold for this run, and what stood there stays.
void writeRecord(const std::string& folder, const std::string& path, const std::string& text)
{
    if (text.size() > CommandNotes::maxRecordBytes)
        return;
    if (!QDir().mkpath(toQt(folder))
        || isError(OVFileIO::replaceDurably(path, text, OVSeverityWarning)))
        OVError::instance()->popPendingError();
}

// Writes the plan file's notes crash-safely; a record without notes is removed.
void store(const std::string& planKey, const Notes& notes)
{
    KnownNotes& plan = known()[planKey];
    plan.notes = notes;
    const std::string folder = recordFolder();
    if (planKey.empty() || folder.empty())
        return;
    const std::string path = recordPath(folder, planKey);
    const bool made = plan.stamp < 0 && !notes.empty();
    // The rename that writes the record takes the place of anything but a
    // folder in one step; an empty folder in its place gives way first.
    const QFileInfo there(toQt(path));
    if (there.isDir() && !there.isSymLink())
        QDir().rmdir(toQt(path));
    if (notes.empty())
        QFile::remove(toQt(path));
    else
        writeRecord(folder, path, recordText(planKey, notes));
    if (plan.legacy) {
        legacyNotes().setValue(planKey, std::string(), true);
        plan.legacy = false;
    }
    plan.stamp = stampOf(path);
    if (made)
        dropGoneRecords(folder, planKey);
}

// Changes the plan file's notes by change, written once if any changed.
template <typename Change> void update(const std::string& file, Change change)
{
    std::lock_guard<std::mutex> hold(notesMutex());
    const std::string planKey = OVSettingList::pathKey(file);
    Notes notes = notesOf(planKey);
    if (change(notes))
        store(planKey, notes);
}

// Sets note on key; false when it was there already.
bool setNote(Notes& notes, const std::string& key, const CommandNote& note)
{
    const auto found = notes.find(key);
    if (found == notes.end()) {
        notes.emplace(key, note);
        return true;
    }
    // A line whose program failed stays named as failed when a run of the
    // same words is held back.
    if (sameNote(found->second, note)
        || (note.kind == CommandNote::HeldBack && found->second.kind == CommandNote::Failed
            && found->second.keptFor(note.words)))
        return false;
    found->second = note;
    return true;
}

// Erases the note on key when kept tells it; whether it did.
bool eraseIf(Notes& notes, const std::string& key, bool (*kept)(const CommandNote&))
{
    const auto found = notes.find(key);
    if (found == notes.end() || kept(found->second))
        return false;
    notes.erase(found);
    return true;
}

bool endedBadly(const CommandNote& note)
{
    return !note.whileOpen();
}

} // namespace

namespace CommandNotes {

// A note is known by the digest of its entry's id and its line, so that a
// line of any length costs the record the same.
std::string lineKey(int entryId, const std::string& written)
{
    const std::string text = std::to_string(entryId) + ':' + written;
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// A digest too, so that any words cost the record the same.
std::string wordsKey(const std::vector<std::string>& words, bool canRun)
{
    std::string text = canRun ? "r" : "n";
    for (const std::string& word : words)
        appendField(text, word);
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string movedLineKey(const std::string& lineKey, const std::string& words)
{
    return lineKey + ' ' + words;
}

Notes read(const std::string& file)
{
    std::lock_guard<std::mutex> hold(notesMutex());
    return notesOf(OVSettingList::pathKey(file));
}

const CommandNote* find(const Notes& notes, int entryId, const std::string& written)
{
    const auto found = notes.find(lineKey(entryId, written));
    return found == notes.end() ? nullptr : &found->second;
}

const CommandNote* find(
    const Notes& notes, int entryId, const std::string& written, const std::string& words)
{
    const CommandNote* note = find(notes, entryId, written);
    return note && note->keptFor(words) ? note : nullptr;
}

void record(
    const std::string& file, int entryId, const std::string& written, const CommandNote& note)
{
    update(file, [&](Notes& notes) { return setNote(notes, lineKey(entryId, written), note); });
}

void recordHeldBack(const std::string& file, const std::map<int, std::vector<NotedLine>>& lines)
{
    if (lines.empty())
        return;
    update(file, [&](Notes& notes) {
        bool changed = false;
        for (const auto& [entryId, ofEntry] : lines) {
            for (const NotedLine& line : ofEntry) {
                CommandNote note;
                note.words = line.words;
                note.held = line.held;
                changed = setNote(notes, lineKey(entryId, line.written), note) || changed;
            }
        }
        return changed;
    });
}

void forgetHeldBack(const std::string& file, const std::vector<std::string>& keys)
{
    if (keys.empty())
        return;
    update(file, [&](Notes& notes) {
        bool changed = false;
        for (const std::string& key : keys)
            changed = eraseIf(notes, key, endedBadly) || changed;
        return changed;
    });
}

void copy(const std::string& from, const std::string& to)
{
    std::lock_guard<std::mutex> hold(notesMutex());
    const std::string fromKey = OVSettingList::pathKey(from);
    const std::string toKey = OVSettingList::pathKey(to);
    if (fromKey == toKey)
        return;
    const Notes notes = notesOf(fromKey);
    notesOf(toKey);
    store(toKey, notes);
}

void followMove(const std::string& file, const std::function<std::set<std::string>()>& lines,
    const std::function<bool(const std::string&)>& takesOver)
{
    std::lock_guard<std::mutex> hold(notesMutex());
    const std::string planKey = OVSettingList::pathKey(file);
    const std::string folder = recordFolder();
    if (planKey.empty() || folder.empty() || !movesLookedFor().insert(planKey).second
        || !notesOf(planKey).empty() || !QFileInfo::exists(toQt(folder)))
        return;
    const std::map<std::string, std::string> gone = goneRecords(folder);
    if (gone.empty())
        return;
    const std::set<std::string> held = lines();
    // A note names its line for the words the user was asked about: only a
    // plan that runs those words, and that may take the record over, does.
    const auto runsAsNoted = [&held](const auto& note) {
        return !note.second.words.empty()
            && held.count(movedLineKey(note.first, note.second.words)) > 0;
    };
    for (const auto& [path, plan] : gone) {
        if (plan.empty())
            continue;
        const Notes& notes = notesOf(plan);
        const bool moved = !notes.empty() && std::all_of(notes.begin(), notes.end(), runsAsNoted);
        if (!moved || !takesOver(plan))
            continue;
        const Notes taken = notes;
        store(planKey, taken);
        QFile::remove(toQt(path));
        known().erase(plan);
        return;
    }
}

} // namespace CommandNotes

} // namespace Omvari
