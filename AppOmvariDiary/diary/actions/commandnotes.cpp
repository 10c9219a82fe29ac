// CommandNotes: the notes on a plan's commands and the setting that keeps them.
#include "AppOmvariDiary/diary/actions/commandnotes.h"

#include "LibDatabase/db/object/ovsettinglist.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cstdint>
#include <mutex>

namespace Omvari {

namespace {

// Each plan file's notes as one value: fields each written as their length,
// ':' and their bytes, five to a note, the whole in base64 so that no
// character of a program's output reaches the setting's own separators.
OVSettingList& notesByPlan()
{
    static OVSettingList plans("PlanCommandNotes", OVSettingList::Values {});
    return plans;
}

// The notes are read, changed and written back whole.
std::mutex& notesMutex()
{
    static std::mutex mutex;
    return mutex;
}

using CommandNotes::Notes;

// A note is known by the digest of its entry's id and its line, so that a
// line of any length costs the setting the same.
std::string lineKey(int entryId, const std::string& written)
{
    const std::string text = std::to_string(entryId) + ':' + written;
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

bool sameNote(const CommandNote& a, const CommandNote& b)
{
    return a.kind == b.kind && a.outcome == b.outcome && a.errorHead == b.errorHead;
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

std::string encoded(const Notes& notes)
{
    std::string text;
    for (const auto& [key, note] : notes) {
        appendField(text, key);
        appendField(text, note.kind == CommandNote::Failed ? "f" : "h");
        appendField(text, note.outcome);
        appendField(text, note.errorHead);
    }
    return QByteArray::fromStdString(text).toBase64().toStdString();
}

// Reads the notes of one value into notes; a damaged value adds what it
// holds whole, the rest is dropped.
void decodeInto(const std::string& value, Notes& notes)
{
    const std::string text = QByteArray::fromBase64(QByteArray::fromStdString(value)).toStdString();
    std::size_t at = 0;
    std::string key;
    std::string kind;
    CommandNote note;
    while (readField(text, at, key) && readField(text, at, kind)
        && readField(text, at, note.outcome) && readField(text, at, note.errorHead)) {
        note.kind = kind == "f" ? CommandNote::Failed : CommandNote::HeldBack;
        notes[key] = note;
    }
}

// The notes last read, kept until a note is stored in this process: a run
// of many commands reads the setting once, not once a command.
struct ReadNotes
{
    std::string file;
    std::uint64_t generation = 0;
    bool valid = false;
    Notes notes;
};

ReadNotes& lastRead()
{
    static ReadNotes read;
    return read;
}

const Notes& notesOf(const std::string& file)
{
    ReadNotes& read = lastRead();
    const std::uint64_t generation = notesByPlan().generation();
    if (read.valid && read.file == file && read.generation == generation)
        return read.notes;
    read.notes.clear();
    for (const std::string& value : notesByPlan().secondsOf(file))
        decodeInto(value, read.notes);
    read.file = file;
    read.generation = generation;
    read.valid = true;
    return read.notes;
}

void store(const std::string& file, const Notes& notes)
{
    notesByPlan().setValue(file, encoded(notes), !file.empty());
    lastRead().valid = false;
}

} // namespace

namespace CommandNotes {

Notes read(const std::string& file)
{
    std::lock_guard<std::mutex> hold(notesMutex());
    return notesOf(file);
}

const CommandNote* find(const Notes& notes, int entryId, const std::string& written)
{
    const auto found = notes.find(lineKey(entryId, written));
    return found == notes.end() ? nullptr : &found->second;
}

void record(
    const std::string& file, int entryId, const std::string& written, const CommandNote& note)
{
    record(file, entryId, std::vector<std::string> { written }, note);
}

void record(const std::string& file, int entryId, const std::vector<std::string>& lines,
    const CommandNote& note)
{
    if (lines.empty())
        return;
    std::lock_guard<std::mutex> hold(notesMutex());
    const Notes& held = notesOf(file);
    Notes notes = held;
    bool changed = false;
    for (const std::string& written : lines) {
        const std::string key = lineKey(entryId, written);
        const auto found = held.find(key);
        changed = changed || found == held.end() || !sameNote(found->second, note);
        notes[key] = note;
    }
    // A No asked again of the same lines writes the setting no more.
    if (changed)
        store(file, notes);
}

void forget(const std::string& file, int entryId, const std::string& written)
{
    std::lock_guard<std::mutex> hold(notesMutex());
    const Notes& held = notesOf(file);
    if (held.empty())
        return;
    Notes notes = held;
    if (notes.erase(lineKey(entryId, written)) > 0)
        store(file, notes);
}

} // namespace CommandNotes

} // namespace Omvari
