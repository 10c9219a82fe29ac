// OVDatabase: the plan file's text: writer, reader, header, verification and format upgrade.
#include "LibDatabase/db/database/ovdatabase.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/database/ovdatabase_p.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibObject/object/ovobjectfields.h"
#include "LibObject/object/ovserialisation.h"
#include "LibObject/object/ovsrl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Omvari {

namespace {

constexpr char deletedState = 'D';
constexpr std::int64_t weekSeconds = 7 * 24 * 3600;

// Deleted objects stay in the plan file for a week after their last change.
OVDate deletionCutoff()
{
    OVDate cutoff = OVDate::now();
    cutoff.setTimeT(cutoff.toTimeT() - weekSeconds, cutoff.getTimeZone());
    return cutoff;
}

bool isDroppedFromWholeWrite(const OVDBObject& object, const OVDate& cutoff)
{
    return object.getState() == deletedState && object.getModifyTime() < cutoff;
}

// The first line without its line end and trailing blanks; blanks before it stay.
bool readMagicLine(std::istream& in)
{
    std::string line;
    if (!std::getline(in, line))
        return false;
    cleanWhitespace(line, false, true, false, true);
    return line == OVDBConst::FileHeader;
}

// The text a partial-change read works on, whole: the objects of a
// transaction wait as views of it until the transaction is known to be whole.
// Its memory is not cleared before the stream fills it, as a string's would
// be: one pass less over a large file.
class StreamText
{
public:
    // What remains of the stream: in one read when the stream knows its
    // length (a file does), so that the text is neither grown nor copied;
    // else in pieces, doubling the room.
    explicit StreamText(std::istream& in)
    {
        std::streambuf* buffer = in.rdbuf();
        size_t room = 1 << 20;
        const std::streamoff here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
        if (here >= 0) {
            const std::streamoff end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
            // One character more than the length, which finds the end (or
            // text that the length missed) without a second read.
            if (buffer->pubseekpos(here, std::ios::in) == here && end >= here)
                room = static_cast<size_t>(end - here) + 1;
        }
        m_data.reset(new char[room]);
        for (;;) {
            const std::streamsize want = static_cast<std::streamsize>(room - m_size);
            const std::streamsize got = buffer->sgetn(m_data.get() + m_size, want);
            m_size += static_cast<size_t>(std::max<std::streamsize>(got, 0));
            if (got < want)
                return;
            room *= 2;
            std::unique_ptr<char[]> larger(new char[room]);
            std::copy(m_data.get(), m_data.get() + m_size, larger.get());
            m_data = std::move(larger);
        }
    }
    std::string_view view() const { return std::string_view(m_data.get(), m_size); }

private:
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
};

// A whole plan is read a piece at a time into one buffer that is reused,
// so that its objects are made while the file is read and the file's text
// never sits in memory beside all of them.
size_t planReadPiece = size_t(4) << 20;

// The text of a whole-plan read: the part of the stream read and not yet
// taken.  Its memory is not cleared before the stream fills it.
class PieceText
{
public:
    // A stream that knows its length and is shorter than a piece is read
    // in one go, into a buffer one character longer, which finds its end.
    PieceText(std::istream& in, size_t piece)
        : m_buffer(in.rdbuf())
        , m_room(std::max<size_t>(piece, 1))
    {
        const std::streamoff here = m_buffer->pubseekoff(0, std::ios::cur, std::ios::in);
        if (here >= 0) {
            const std::streamoff end = m_buffer->pubseekoff(0, std::ios::end, std::ios::in);
            if (m_buffer->pubseekpos(here, std::ios::in) == here && end >= here)
                m_room = std::min(m_room, static_cast<size_t>(end - here) + 1);
        }
        m_data.reset(new char[m_room]);
        fill();
    }
    // Whether the stream has nothing more to give.
    bool atEnd() const { return m_end; }
    // The lines read whole: up to the last line feed while more is to come,
    // so that no line and no carriage return before its line feed is split.
    std::string_view wholeLines() const
    {
        const std::string_view text(m_data.get(), m_size);
        if (m_end)
            return text;
        const size_t feed = text.rfind('\n');
        return feed == std::string_view::npos ? std::string_view() : text.substr(0, feed + 1);
    }
    // Drops the text before taken and reads on; when nothing could be taken
    // from a full buffer, a single entry is longer than it and it doubles.
    void readOn(size_t taken)
    {
        std::memmove(m_data.get(), m_data.get() + taken, m_size - taken);
        m_size -= taken;
        if (m_size == m_room) {
            m_room *= 2;
            std::unique_ptr<char[]> larger(new char[m_room]);
            std::memcpy(larger.get(), m_data.get(), m_size);
            m_data = std::move(larger);
        }
        fill();
    }

private:
    void fill()
    {
        const std::streamsize want = static_cast<std::streamsize>(m_room - m_size);
        const std::streamsize got = m_buffer->sgetn(m_data.get() + m_size, want);
        m_size += static_cast<size_t>(std::max<std::streamsize>(got, 0));
        if (got < want)
            m_end = true;
    }

    std::streambuf* m_buffer;
    size_t m_room;
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    bool m_end = false;
};

std::string applicationName()
{
    const OVApplication* application = OVApplication::current();
    return application ? application->application() : std::string();
}

} // namespace

size_t setPlanReadPiece(size_t bytes)
{
    return std::exchange(planReadPiece, bytes);
}

// ---------------------------------------------------------------------------
// Where the blocks lie

void OVBlockPlaces::add(int id, std::int64_t offset, std::int64_t length)
{
    if (offset < 0 || length < 0 || length > std::numeric_limits<std::uint32_t>::max()) {
        m_unknown = true;
        return;
    }
    m_places.push_back({ id, static_cast<std::uint32_t>(length), offset });
}

void OVBlockPlaces::finish()
{
    const auto byId = [](const Place& a, const Place& b) { return a.id < b.id; };
    if (!std::is_sorted(m_places.begin(), m_places.end(), byId))
        std::stable_sort(m_places.begin(), m_places.end(), byId);
    // The last of equal ids stays: reversed, unique keeps the first.
    const auto sameId = [](const Place& a, const Place& b) { return a.id == b.id; };
    const auto kept = std::unique(m_places.rbegin(), m_places.rend(), sameId);
    m_places.erase(m_places.begin(), kept.base());
}

void OVBlockPlaces::setFile(const std::string& file)
{
    m_file = m_unknown ? std::string() : file;
}

bool OVBlockPlaces::describes(const std::string& path) const
{
    return !m_file.empty() && m_file == path;
}

void OVBlockPlaces::clear()
{
    std::deque<Place>().swap(m_places);
    m_file.clear();
    m_unknown = false;
}

bool OVBlockPlaces::find(int id, std::int64_t& offset, std::int64_t& length) const
{
    const auto at = std::lower_bound(m_places.begin(), m_places.end(), id,
        [](const Place& place, int wanted) { return place.id < wanted; });
    if (at == m_places.end() || at->id != id)
        return false;
    offset = at->offset;
    length = at->length;
    return true;
}

namespace {

// A block of a partial-change file waiting for its transaction to be whole:
// a whole object, or (fieldsOf not -1) the fields a step taken in place
// changed in the object with that id.
struct PendingBlock
{
    std::string_view block;
    int fieldsOf = -1;
    std::vector<std::string> tags; // the fields the record holds
};

// The object's member, and where it lies in out when places are kept.
int writePlacedObject(const OVDBObject& object, std::ostream& out, int flags, OVBlockPlaces* places)
{
    if (!places)
        return writeObjectMember(OVDBConst::ObjectTag, object, out, flags);
    const std::int64_t start = static_cast<std::int64_t>(out.tellp());
    OV_CHECK(writeObjectMember(OVDBConst::ObjectTag, object, out, flags));
    const std::int64_t end = static_cast<std::int64_t>(out.tellp());
    places->add(object.getId(), start, end < 0 ? -1 : end - start);
    return OVErrC_ok;
}

// The record of a step taken in place that gives the object with that id the
// entries of tags as now holds them; nothing for no tags.
int writeFieldsRecord(
    int id, const OVObjectFields& now, const std::vector<std::string>& tags, std::ostream& out)
{
    if (tags.empty())
        return OVErrC_ok;
    OV_CHECK(writeTaggedValuef(OVDBConst::FieldsOfTag, out, "%d", id));
    for (const std::string& tag : tags)
        OV_CHECK(writeTaggedValue(OVDBConst::FieldTag, tag, out));
    OV_CHECK(writeMemberLine(OVDBConst::FieldsTag, out));
    const std::string block = now.blockOf(tags);
    std::string_view rest(block);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        OV_CHECK(writeLineText(rest.substr(0, end), out));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return OVErrC_ok;
}

// The fields of object whose entries differ from those of its committed
// text; nothing when none do.  An object of another class is written whole.
int writeChangedFields(const OVDBObject& object, const std::string& committed, std::ostream& out,
    int flags, std::string& written)
{
    written.clear();
    OVTextOutStream text;
    OV_CHECK(object.writeObject(text, flags));
    OVObjectFields now;
    OV_CHECK(now.parse(text.text()));
    OVObjectFields before;
    if (isError(before.parse(committed)) || before.className() != now.className())
        return writeObjectMember(OVDBConst::ObjectTag, object, out, flags);
    // With the fields written, the files give the object this text.
    written = text.text();
    return writeFieldsRecord(object.getId(), now, now.changedTags(before), out);
}

} // namespace

// The plan text's reader and checker: what it has gathered while it walks
// the entries of one text, and the steps that take them into the database.
struct OVDatabase::PlanText
{
    explicit PlanText(OVDatabase& database)
        : db(database)
    {
    }

    int readEntriesOf(OVTextLines& lines);
    // Partial mode: the text up to end holds whole transactions only.
    void markWhole(std::int64_t end);
    int takeEntry(const OVEntryView& entry);
    // The fields records of a step taken in place, in partial mode.
    int takeFieldsEntry(const OVEntryView& entry);
    int applyPending();
    // The held object's text with the record's fields merged in; empty when
    // the plan does not hold the object (the step that added it is undone).
    int mergedFields(const PendingBlock& record, std::string& out) const;
    // The text the files give each object of texts (by id): its block in the
    // base copy (else the plan file), then in each done step of the
    // partial-change file, with the fields records merged in.  An object the
    // files do not hold keeps an empty text.
    int readCommitted(std::unordered_map<int, std::string>& texts);
    // readCommitted for the changed objects; all texts empty when the files
    // cannot be read.
    void committedTexts(
        const std::vector<const OVDBObject*>& changed, std::unordered_map<int, std::string>& texts);
    int findCommitted(std::string_view text, std::unordered_map<int, std::string>& texts);
    // The texts of source, the file the committed texts start from.
    int findInSource(const std::string& source, std::unordered_map<int, std::string>& texts);
    // The blocks where the places say; placed false when one is not there.
    int readPlacedBlocks(
        const std::string& source, std::unordered_map<int, std::string>& texts, bool& placed);
    int findInWholeText(std::string_view text, std::unordered_map<int, std::string>& texts);
    int keepIfWanted(std::string_view block, std::unordered_map<int, std::string>& texts) const;
    int createBlockObject(std::string_view block, std::unique_ptr<OVDBObject>& out) const;
    int takeObject(std::unique_ptr<OVDBObject> object, std::string_view block);
    // Reads a block into an object the plan holds already (the own part for
    // the header); the object keeps the id it is held by.
    int readBlockInto(OVDBObject& held, std::string_view block) const;
    // The object of the table with that id; null when there is none.
    OVDBObject* heldObject(int id) const;
    int finishRead();
    // Compares each object of the lines read whole with the one held; the
    // ids met go to seen.
    int compareWrittenEntries(OVTextLines& lines, std::vector<int>& seen);
    int compareWritten(const OVDBObject& object, const OVDBObject& written) const;

    OVDatabase& db; // the database read into or checked
    bool partial = false;
    bool skipSaved = false;
    bool skipping = false; // the objects of the current transaction are not applied
    int nextId = 0; // one past the highest id read
    bool hasHeader = false;
    std::string headerText; // the block of the last header entry applied
    // Partial mode: the object blocks and fields records of the transaction
    // being read (views of the text or of the store), applied only once it is
    // known to be whole.
    std::vector<PendingBlock> pending;
    // Partial mode: the fields record being read; -1 outside one.
    int fieldsOf = -1;
    std::vector<std::string> fieldTags;
    // Partial mode: the length of the text that holds only whole
    // transactions, and how many transactions it holds (one past the
    // highest id); the id of the transaction being read, -1 before the first.
    std::int64_t wholeEnd = 0;
    int wholeSteps = 0;
    int readingStep = -1;
    // The stream position at which the text being read begins.
    std::int64_t base = 0;
    // A whole read: where the entry being taken lies in the stream, and the
    // places of the object blocks taken.
    std::int64_t entryStart = 0;
    std::int64_t entryEnd = 0;
    OVBlockPlaces places;
    OVEntryStore store; // texts the entry views need beyond the text
    // A whole read in pieces: more text follows the lines being read.
    bool moreText = false;
    // Where the next piece's lines begin in those being read.
    size_t resumeAt = 0;
    bool finished = false; // the last entry was read
};

// ---------------------------------------------------------------------------
// Writing

int OVDatabase::writeDatabaseStream(
    std::ostream& out, int since, bool newPartialFile, const std::string& caption)
{
    return writeStream(out, since, newPartialFile, caption, !caption.empty());
}

int OVDatabase::writeStream(std::ostream& out, int since, bool newPartialFile,
    const std::string& caption, bool opensStep, OVBlockPlaces* places)
{
    OV_CHECK(checkNotReadOnly());
    const int flags = impl->m_appFileVersion;
    try {
        if (since == 0 || newPartialFile) {
            out << OVDBConst::FileHeader << '\n';
            OV_CHECK(
                writeTaggedValuef(OVDBConst::VersionTag, out, "%d", impl->m_databaseFileVersion));
        }
        if (since != 0)
            OV_CHECK(writePlanMark(out));
        // A partial write may pass -1 for "every change"; only 0 is a whole write.
        if (opensStep && since != 0) {
            std::string text;
            OV_CHECK(impl->m_storage.index().addTransaction(caption, text, flags));
            OV_CHECK(writeTaggedValuef(OVDBConst::TransactionTag, out, "%s", text.c_str()));
        }
        if (since == 0 || isChangedSince(since))
            OV_CHECK(writeObjectMember(OVDBConst::ObjectTag, *ownPart(), out, flags));
        if (since == 0) {
            const OVDate cutoff = deletionCutoff();
            for (const OVDBObject* object : impl->m_object) {
                if (!isDroppedFromWholeWrite(*object, cutoff))
                    OV_CHECK(writePlacedObject(*object, out, flags, places));
            }
            if (places)
                places->finish();
        } else {
            std::vector<const OVDBObject*> changed;
            OV_CHECK(collectChangedObjects(since, changed));
            const bool inPlace = opensStep && caption.empty();
            std::unordered_map<int, std::string> committed;
            if (inPlace)
                PlanText(*this).committedTexts(changed, committed);
            for (const OVDBObject* object : changed) {
                const int id = object->getId();
                const auto found = committed.find(id);
                std::string written;
                if (found != committed.end() && !found->second.empty())
                    OV_CHECK(writeChangedFields(*object, found->second, out, flags, written));
                else
                    OV_CHECK(writeObjectMember(OVDBConst::ObjectTag, *object, out, flags));
                if (written.empty())
                    impl->m_committedTexts.erase(id);
                else
                    impl->m_committedTexts[id] = std::move(written);
            }
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    if (!out.good())
        return raiseUserError(OVErrC_FileWrite, OV_HERE, "%s", "Write operation failed.");
    return OVErrC_ok;
}

// Records fields of object as they stand: a step taken in place that holds
// only them, so that the change around it (the step of the action under way)
// stays for the commit that ends it, and no undo of that step or of one before
// gives them back.
namespace {

// Whether the files give the object exactly the form it has now.
bool isAsCommitted(const OVDBObject& object, const std::string& committed, int flags)
{
    if (committed.empty())
        return false;
    OVTextOutStream text;
    OVObjectFields now;
    OVObjectFields held;
    if (isError(object.writeObject(text, flags)) || isError(now.parse(text.text()))
        || isError(held.parse(committed)))
        return false;
    return held.className() == now.className() && now.changedTags(held).empty();
}

} // namespace

// An object that the calculation's passes changed while the additions stood,
// and that the files hold as it stands now, counts as unchanged again.  An
// object with changes of its own before the additions, one under edit and one
// that the files hold otherwise keep their changes.
void OVDatabase::settleTakenBack(const OVDBAdditions& additions)
{
    std::vector<const OVDBObject*> changed;
    if (!impl->m_changes.list(additions.countAtBegin, impl->m_object, changed)) {
        changed.clear();
        for (const OVDBObject* object : impl->m_object) {
            if (object->isChangedSince(additions.countAtBegin))
                changed.push_back(object);
        }
    }
    changed.erase(std::remove_if(changed.begin(), changed.end(),
                      [&](const OVDBObject* object) {
                          return object->isLocked()
                              || std::binary_search(additions.uncommittedBefore.begin(),
                                  additions.uncommittedBefore.end(), object->getId());
                      }),
        changed.end());
    if (changed.empty())
        return;
    std::unordered_map<int, std::string> committed;
    PlanText(*this).committedTexts(changed, committed);
    const int flags = impl->m_appFileVersion;
    for (const OVDBObject* object : changed) {
        if (isAsCommitted(*object, committed[object->getId()], flags))
            getObject(object->getId())
                ->restoreModified(object->getModifyTime(), impl->m_lastPartialWrite);
    }
}

int OVDatabase::commitFieldsInPlace(const OVDBObject& object, const std::vector<std::string>& tags)
{
    try {
        if (!impl->m_isLoaded || impl->m_storage.isReadOnly() || impl->m_reloading
            || impl->m_storage.fileNames().plan.empty())
            return OVErrC_ok;
        std::unordered_map<int, std::string> committed;
        PlanText(*this).committedTexts({ &object }, committed);
        const std::string& before = committed[object.getId()];
        // Not in the files yet: the step that adds the object carries them.
        if (before.empty())
            return OVErrC_ok;
        const int flags = impl->m_appFileVersion;
        OVTextOutStream text;
        OV_CHECK(object.writeObject(text, flags));
        OVObjectFields now;
        OV_CHECK(now.parse(text.text()));
        OVObjectFields held;
        if (isError(held.parse(before)) || held.className() != now.className())
            return OVErrC_ok;
        std::vector<std::string> changed;
        for (const std::string& tag : now.changedTags(held)) {
            if (std::find(tags.begin(), tags.end(), tag) != tags.end())
                changed.push_back(tag);
        }
        if (changed.empty())
            return OVErrC_ok;
        OV_CHECK(appendFieldsStep([&](std::ostream& out) {
            return writeFieldsRecord(object.getId(), now, changed, out);
        }));
        impl->m_committedTexts[object.getId()] = held.mergedWith(changed, now);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Each object's text is made once, from the object alone: nothing of the
// files is read, so a selection of a large plan costs what the selection
// holds.  A text the files are known to give (kept by an earlier step in
// place) takes the fields in, so that the next such step writes only what
// changes after this one.
int OVDatabase::keepFieldsInPlace(
    const std::vector<const OVDBObject*>& objects, const std::vector<std::string>& tags)
{
    try {
        if (!impl->m_isLoaded || impl->m_storage.isReadOnly() || impl->m_reloading
            || impl->m_storage.fileNames().plan.empty() || objects.empty() || tags.empty())
            return OVErrC_ok;
        const int flags = impl->m_appFileVersion;
        std::vector<std::unique_ptr<OVObjectFields>> now;
        now.reserve(objects.size());
        for (const OVDBObject* object : objects) {
            OVTextOutStream text;
            OV_CHECK(object->writeObject(text, flags));
            now.push_back(std::make_unique<OVObjectFields>());
            OV_CHECK(now.back()->parse(text.text()));
        }
        OV_CHECK(appendFieldsStep([&](std::ostream& out) {
            for (std::size_t i = 0; i < objects.size(); ++i)
                OV_CHECK(writeFieldsRecord(objects[i]->getId(), *now[i], tags, out));
            return OVErrC_ok;
        }));
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const auto known = impl->m_committedTexts.find(objects[i]->getId());
            if (known == impl->m_committedTexts.end())
                continue;
            OVObjectFields held;
            if (isError(held.parse(known->second)) || held.className() != now[i]->className())
                impl->m_committedTexts.erase(known);
            else
                known->second = held.mergedWith(tags, *now[i]);
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::writePlanMark(std::ostream& out) const
{
    const std::string digest = impl->m_storage.planToRecord();
    if (!digest.empty())
        OV_CHECK(writeTaggedValue(OVDBConst::PlanTag, digest, out));
    return OVErrC_ok;
}

std::string OVDatabase::recordedPlanOf(std::string_view text, std::string* saving)
{
    std::string saved;
    if (!saving)
        saving = &saved;
    saving->clear();
    OVTextLines lines(text);
    std::string_view magic;
    if (!lines.next(magic))
        return std::string();
    std::string digest;
    OVEntryStore store;
    OVEntryView entry;
    for (;;) {
        store.reset();
        int status = OVErrC_ok;
        try {
            status = readEntryView(lines, entry, store);
        } catch (const OVErrDetails&) {
            status = OVErrC_Error;
        }
        // A damaged tail names no plan: what came before it stands.
        if (isError(status)) {
            while (OVError::instance()->hasPendingError())
                OVError::instance()->popPendingError();
            return digest;
        }
        if (status == OVErrC_okEndOfRecord)
            return digest;
        if (entry.type != OVSerialisationEntry::TaggedValue || !lines.lastLineEnded())
            continue;
        if (entry.tag == OVDBConst::PlanTag) {
            digest = std::string(entry.value);
            saving->clear();
        } else if (entry.tag == OVDBConst::SavingTag) {
            *saving = std::string(entry.value);
        }
    }
}

int OVDatabase::appendFieldsStep(const std::function<int(std::ostream&)>& records)
{
    const int flags = impl->m_appFileVersion;
    const bool newFile = impl->m_storage.startsNewPartialFile();
    OV_CHECK(appendStep([&](std::ostream& out) -> int {
        if (newFile) {
            out << OVDBConst::FileHeader << '\n';
            OV_CHECK(
                writeTaggedValuef(OVDBConst::VersionTag, out, "%d", impl->m_databaseFileVersion));
        }
        OV_CHECK(writePlanMark(out));
        std::string step;
        OV_CHECK(impl->m_storage.index().addTransaction(std::string(), step, flags));
        OV_CHECK(writeTaggedValuef(OVDBConst::TransactionTag, out, "%s", step.c_str()));
        OV_CHECK(records(out));
        if (!out.good())
            return raiseUserError(OVErrC_FileWrite, OV_HERE, "%s", "Write operation failed.");
        return OVErrC_ok;
    }));
    historyChanged();
    return OVErrC_ok;
}

// A step taken in place records only what it changed in the objects the
// files hold: replayed over another state of the plan (a step before it
// undone), it must give back none of the fields that step changed.  Texts
// that cannot be read leave every object to be written whole, as a new one.
void OVDatabase::PlanText::committedTexts(
    const std::vector<const OVDBObject*>& changed, std::unordered_map<int, std::string>& texts)
{
    std::unordered_map<int, std::string> known;
    for (const OVDBObject* object : changed) {
        const auto found = db.impl->m_committedTexts.find(object->getId());
        if (found != db.impl->m_committedTexts.end())
            known.emplace(found->first, found->second);
        else
            texts[object->getId()];
    }
    int status = OVErrC_ok;
    try {
        status = texts.empty() ? OVErrC_ok : readCommitted(texts);
    } catch (const OVErrDetails&) {
        status = OVErrC_Error;
    }
    if (!isError(status)) {
        texts.merge(known);
        return;
    }
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    texts = std::move(known);
}

struct OVDatabase::WrittenObjects
{
    // An object's text, good while the object keeps its id and change count.
    struct Part
    {
        const OVDBObject* object = nullptr;
        int id = 0;
        int lastUpdate = 0;
        std::string text;
    };
    std::vector<Part> parts; // in the order of the write
};

int OVDatabase::writeDatabaseText(std::string& text, std::shared_ptr<WrittenObjects>& written)
{
    OV_CHECK(checkNotReadOnly());
    const int flags = impl->m_appFileVersion;
    std::vector<WrittenObjects::Part> last;
    if (written)
        last = std::move(written->parts);
    auto kept = std::make_shared<WrittenObjects>();
    kept->parts.reserve(static_cast<size_t>(impl->m_object.count()) + 1);
    // Where an object's last part is when it is not at its old position
    // (objects were added or removed since): made at the first such object.
    std::unordered_map<const OVDBObject*, size_t> lastAt;
    OVTextOutStream out;
    size_t size = 0;
    auto partOf = [&](const OVDBObject& object) -> int {
        const size_t position = kept->parts.size();
        WrittenObjects::Part* part = nullptr;
        if (position < last.size() && last[position].object == &object) {
            part = &last[position];
        } else if (!last.empty()) {
            if (lastAt.empty()) {
                for (size_t i = 0; i < last.size(); ++i)
                    lastAt.emplace(last[i].object, i);
            }
            const auto found = lastAt.find(&object);
            part = found == lastAt.end() ? nullptr : &last[found->second];
        }
        if (part && part->id == object.getId() && part->lastUpdate == object.getLastUpdate()) {
            kept->parts.push_back(std::move(*part));
        } else {
            out.text().clear();
            OV_CHECK(writeObjectMember(OVDBConst::ObjectTag, object, out, flags));
            kept->parts.push_back({ &object, object.getId(), object.getLastUpdate(), out.text() });
        }
        size += kept->parts.back().text.size();
        return OVErrC_ok;
    };
    try {
        out << OVDBConst::FileHeader << '\n';
        OV_CHECK(writeTaggedValuef(OVDBConst::VersionTag, out, "%d", impl->m_databaseFileVersion));
        const std::string header = out.text();
        OV_CHECK(partOf(*ownPart()));
        const OVDate cutoff = deletionCutoff();
        for (const OVDBObject* object : impl->m_object) {
            if (!isDroppedFromWholeWrite(*object, cutoff))
                OV_CHECK(partOf(*object));
        }
        if (!out.good())
            return raiseUserError(OVErrC_FileWrite, OV_HERE, "%s", "Write operation failed.");
        text.clear();
        text.reserve(header.size() + size);
        text += header;
        for (const WrittenObjects::Part& part : kept->parts)
            text += part.text;
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    written = std::move(kept);
    return OVErrC_ok;
}

// The change list answers when it can, else the table is searched; either
// way the list starts again from what was found, so that it holds only the
// objects a later commit (from a later count) may still have to write.
int OVDatabase::collectChangedObjects(int since, std::vector<const OVDBObject*>& out)
{
    if (!impl->m_changes.list(since, impl->m_object, out)) {
        out.clear();
        for (const OVDBObject* object : impl->m_object) {
            if (object->isChangedSince(since))
                out.push_back(object);
        }
    }
    out.erase(
        std::remove_if(out.begin(), out.end(),
            [this, since](const OVDBObject* object) { return ownChangeCount(*object) <= since; }),
        out.end());
    if (since > 0)
        impl->m_changes.restart(since, out);
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Reading

int OVDatabase::readDatabaseStream(std::istream& in, bool partial, bool skipSaved)
{
    return readStream(in, partial, skipSaved, nullptr);
}

int OVDatabase::readStream(
    std::istream& in, bool partial, bool skipSaved, std::int64_t* wholeLength, int* wholeSteps)
{
    if (!readMagicLine(in)) {
        if (partial)
            return OVErrC_okDelete;
        return raiseInternalError(
            OVErrC_NotADatabase, OV_HERE, "%s", "The file you are opening is not a database file.");
    }
    clearReadEntries();
    if (!partial)
        holdScriptsWhileReading();
    PlanText reader(*this);
    reader.partial = partial;
    reader.skipSaved = skipSaved;
    reader.skipping = partial && skipSaved && impl->m_storage.index().getLastSave() > 0;
    reader.nextId = impl->m_uniqueId;
    reader.base = static_cast<std::int64_t>(in.tellg());
    // A stream that knows no position gives places that describe nothing.
    if (reader.base < 0 && !partial) {
        reader.places.add(0, -1, 0);
        reader.base = 0;
    }
    reader.wholeEnd = reader.base;
    if (!partial)
        impl->m_blockPlaces.clear();
    bool damaged = false;
    try {
        if (partial) {
            const StreamText text(in);
            OVTextLines lines(text.view());
            damaged = isError(reader.readEntriesOf(lines));
        } else {
            PieceText text(in, planReadPiece);
            for (;;) {
                reader.moreText = !text.atEnd();
                OVTextLines lines(text.wholeLines());
                damaged = isError(reader.readEntriesOf(lines));
                if (damaged || reader.finished)
                    break;
                text.readOn(reader.resumeAt);
                reader.base += static_cast<std::int64_t>(reader.resumeAt);
            }
        }
    } catch (const OVErrDetails&) {
        if (!partial)
            OV_RETHROW();
        damaged = true;
    }
    if (damaged && !partial)
        return OV_TRACE();
    if (damaged) {
        // A crash in the middle of an append, or damage: replay stops at the
        // last whole transaction and keeps everything before it.
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
        reader.pending.clear();
    }
    if (wholeLength)
        *wholeLength = reader.wholeEnd;
    if (wholeSteps)
        *wholeSteps = reader.wholeSteps;
    try {
        OV_CHECK(reader.finishRead());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    // Which file was read only the caller knows: it names it.
    if (!partial) {
        reader.places.finish();
        impl->m_blockPlaces = std::move(reader.places);
    }
    if (damaged)
        return raiseWarning(OVErrC_CorruptPartial, OV_HERE, "%s",
            "The partial-change file ends in an incomplete or damaged transaction.");
    return OVErrC_ok;
}

// Steps through the top-level entries; in partial mode a transaction's
// objects wait until the next transaction or the end shows they are whole.
int OVDatabase::PlanText::readEntriesOf(OVTextLines& lines)
{
    OVEntryView entry;
    for (;;) {
        // Nothing waiting refers to the store any more.
        if (pending.empty())
            store.reset();
        const size_t at = lines.position();
        const std::int64_t start = base + static_cast<std::int64_t>(at);
        bool cut = false;
        const int status = readEntryView(lines, entry, store, moreText ? &cut : nullptr);
        // The lines end inside this entry or before it: the next piece
        // begins with it.  Nothing read so far refers to these lines.
        if (cut || (moreText && status == OVErrC_okEndOfRecord && lines.exhausted())) {
            resumeAt = at;
            return OVErrC_ok;
        }
        OV_CHECK(status);
        if (status == OVErrC_okEndOfRecord)
            break;
        // Every line is written with its line feed: a last line without one
        // was cut off while being written.
        if (partial && !lines.lastLineEnded()) {
            // A write begins with a line of the top level: what came before
            // it is whole.
            if (entry.type != OVSerialisationEntry::Member) {
                OV_CHECK(applyPending());
                markWhole(start);
            }
            return raiseWarning(OVErrC_CorruptPartial, OV_HERE, "%s", "Incomplete last line.");
        }
        const bool opensTransaction = partial && entry.type == OVSerialisationEntry::TaggedValue
            && entry.tag == OVDBConst::TransactionTag;
        if (opensTransaction) {
            OV_CHECK(applyPending());
            markWhole(start);
        }
        entryStart = start;
        entryEnd = base + static_cast<std::int64_t>(lines.position());
        OV_CHECK(takeEntry(entry));
    }
    finished = true;
    OV_CHECK(applyPending());
    if (partial)
        markWhole(base + static_cast<std::int64_t>(lines.text().size()));
    return OVErrC_ok;
}

void OVDatabase::PlanText::markWhole(std::int64_t end)
{
    wholeEnd = end;
    // The step's number comes from the file: the largest an int holds
    // counts as itself, as no index holds that many steps.
    if (readingStep >= wholeSteps)
        wholeSteps = readingStep < std::numeric_limits<int>::max() ? readingStep + 1 : readingStep;
}

int OVDatabase::PlanText::takeEntry(const OVEntryView& entry)
{
    const std::string_view tag = entry.tag;
    if (entry.type == OVSerialisationEntry::TaggedValue && tag == OVDBConst::VersionTag) {
        db.impl->m_databaseFileVersion = textToInt(std::string(entry.value), 0);
        if (db.impl->m_databaseFileVersion != 0)
            return raiseInternalError(OVErrC_InvalidDatabaseVersion, OV_HERE,
                "Does not handle database version %d (max version handled is %d)",
                db.impl->m_databaseFileVersion, 0);
        return OVErrC_ok;
    }
    if (entry.type == OVSerialisationEntry::TaggedValue && tag == OVDBConst::TransactionTag) {
        if (!partial)
            return OVErrC_ok;
        const int id = OVDBTransaction::parseId(std::string(entry.value));
        readingStep = id;
        skipping = db.impl->m_storage.index().getStatus(id) != OVDBTransaction::Done
            || (skipSaved && id < db.impl->m_storage.index().getLastSave());
        return OVErrC_ok;
    }
    if (partial && !skipping && tag != OVDBConst::ObjectTag)
        return takeFieldsEntry(entry);
    if (entry.type != OVSerialisationEntry::Member || tag != OVDBConst::ObjectTag || skipping)
        return OVErrC_ok;
    if (partial) {
        pending.push_back({ entry.value, -1, {} });
        return OVErrC_ok;
    }
    std::unique_ptr<OVDBObject> object;
    OV_CHECK(createBlockObject(entry.value, object));
    places.add(object->getId(), entryStart, entryEnd - entryStart);
    OV_CHECK(takeObject(std::move(object), entry.value));
    return OVErrC_ok;
}

// Every object of the transaction is made before any is applied, so that a
// damaged block leaves none of them in the table.
int OVDatabase::PlanText::takeFieldsEntry(const OVEntryView& entry)
{
    const std::string_view tag = entry.tag;
    if (entry.type == OVSerialisationEntry::TaggedValue && tag == OVDBConst::FieldsOfTag) {
        fieldsOf = textToInt(std::string(entry.value), -1);
        fieldTags.clear();
    } else if (entry.type == OVSerialisationEntry::TaggedValue && tag == OVDBConst::FieldTag) {
        fieldTags.emplace_back(entry.value);
    } else if (entry.type == OVSerialisationEntry::Member && tag == OVDBConst::FieldsTag) {
        // Ids are never negative: such a record is damage and is left out.
        if (fieldsOf >= 0)
            pending.push_back({ entry.value, fieldsOf, std::move(fieldTags) });
        fieldsOf = -1;
        fieldTags.clear();
    }
    return OVErrC_ok;
}

// Every object of the transaction is made, and every fields record merged,
// before any is applied, so that a damaged block leaves none of them in the
// table.
int OVDatabase::PlanText::applyPending()
{
    std::vector<PendingBlock> blocks;
    blocks.swap(pending);
    std::vector<std::unique_ptr<OVDBObject>> objects(blocks.size());
    std::vector<std::string> merged(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].fieldsOf < 0)
            OV_CHECK(createBlockObject(blocks[i].block, objects[i]));
        else
            OV_CHECK(mergedFields(blocks[i], merged[i]));
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (objects[i])
            OV_CHECK(takeObject(std::move(objects[i]), blocks[i].block));
        else if (OVDBObject* held = merged[i].empty() ? nullptr : heldObject(blocks[i].fieldsOf))
            OV_CHECK(readBlockInto(*held, merged[i]));
    }
    return OVErrC_ok;
}

int OVDatabase::PlanText::readCommitted(std::unordered_map<int, std::string>& texts)
{
    partial = false;
    OV_CHECK(findInSource(db.impl->m_storage.committedSource(), texts));
    std::string text;
    bool exists = false;
    OV_CHECK(db.impl->m_storage.readPartialFile(text, exists));
    partial = true;
    if (exists)
        OV_CHECK(findCommitted(text, texts));
    return OVErrC_ok;
}

int OVDatabase::PlanText::findCommitted(
    std::string_view text, std::unordered_map<int, std::string>& texts)
{
    if (!partial)
        return findInWholeText(text, texts);
    OVTextLines lines(text);
    std::string_view magic;
    if (!lines.next(magic))
        return OVErrC_ok;
    skipping = false;
    OVEntryView entry;
    for (;;) {
        store.reset();
        const int status = readEntryView(lines, entry, store);
        OV_CHECK(status);
        if (status == OVErrC_okEndOfRecord)
            return OVErrC_ok;
        const bool isTransaction = entry.type == OVSerialisationEntry::TaggedValue
            && entry.tag == OVDBConst::TransactionTag;
        if (partial && isTransaction) {
            const int id = OVDBTransaction::parseId(std::string(entry.value));
            skipping = db.impl->m_storage.index().getStatus(id) != OVDBTransaction::Done;
            continue;
        }
        if (skipping)
            continue;
        if (entry.type == OVSerialisationEntry::Member && entry.tag == OVDBConst::ObjectTag) {
            OV_CHECK(keepIfWanted(entry.value, texts));
            continue;
        }
        if (!partial)
            continue;
        OV_CHECK(takeFieldsEntry(entry));
        for (const PendingBlock& record : pending) {
            const auto found = texts.find(record.fieldsOf);
            if (found == texts.end() || found->second.empty())
                continue;
            OVObjectFields before;
            OV_CHECK(before.parse(found->second));
            OVObjectFields fields;
            OV_CHECK(fields.parse(record.block));
            found->second = before.mergedWith(record.tags, fields);
        }
        pending.clear();
    }
}

// The blocks are read where the last whole read or write of the source put
// them, one seek each, so that the first step on an object costs what a
// later one costs.  A source whose places are not known, or whose blocks are
// not where they were, is searched whole, and its places are given up.
int OVDatabase::PlanText::findInSource(
    const std::string& source, std::unordered_map<int, std::string>& texts)
{
    OVBlockPlaces& known = db.impl->m_blockPlaces;
    if (known.describes(source)) {
        bool placed = false;
        OV_CHECK(readPlacedBlocks(source, texts, placed));
        if (placed)
            return OVErrC_ok;
        known.clear();
        for (auto& found : texts)
            found.second.clear();
    }
    std::string text;
    OV_CHECK(OVFileIO::readWholeFile(source, text));
    return findInWholeText(text, texts);
}

// A block is taken only when it is one whole object entry of the wanted id.
int OVDatabase::PlanText::readPlacedBlocks(
    const std::string& source, std::unordered_map<int, std::string>& texts, bool& placed)
{
    placed = false;
    std::ifstream in(source, std::ios::binary);
    std::string span;
    for (auto& [id, found] : texts) {
        std::int64_t offset = 0;
        std::int64_t length = 0;
        // The file holds no block of it: the object is new since.
        if (!db.impl->m_blockPlaces.find(id, offset, length))
            continue;
        span.resize(static_cast<size_t>(length));
        if (!in.seekg(offset) || !in.read(span.data(), length))
            return OVErrC_ok;
        OVTextLines lines(span);
        OVEntryView entry;
        store.reset();
        if (readEntryView(lines, entry, store) != OVErrC_ok
            || entry.type != OVSerialisationEntry::Member || entry.tag != OVDBConst::ObjectTag
            || lines.position() != span.size()
            || entry.value.find("I!" + std::to_string(id) + "\n") == std::string_view::npos)
            return OVErrC_ok;
        std::unique_ptr<OVDBObject> object;
        OV_CHECK(createBlockObject(entry.value, object));
        if (object->getId() != id)
            return OVErrC_ok;
        found.assign(entry.value);
    }
    placed = true;
    return OVErrC_ok;
}

// A whole plan holds each object once: a wanted id's line is looked for in
// the text, and the object block around it read, to be sure that the id is
// its own.  A plan of 100,000 tasks is never read entry by entry for it.
int OVDatabase::PlanText::findInWholeText(
    std::string_view text, std::unordered_map<int, std::string>& texts)
{
    const std::string member = std::string("\n@") + OVDBConst::ObjectTag + "\n";
    for (auto& [id, found] : texts) {
        const std::string idLine = "I!" + std::to_string(id) + "\n";
        for (size_t at = text.find(idLine); at != std::string_view::npos && found.empty();
             at = text.find(idLine, at + 1)) {
            const size_t start = text.rfind(member, at);
            if (start == std::string_view::npos)
                break;
            OVTextLines lines(text.substr(start + 1));
            OVEntryView entry;
            store.reset();
            if (readEntryView(lines, entry, store) != OVErrC_ok
                || entry.type != OVSerialisationEntry::Member)
                continue;
            std::unique_ptr<OVDBObject> object;
            OV_CHECK(createBlockObject(entry.value, object));
            if (object->getId() == id)
                found.assign(entry.value);
        }
    }
    return OVErrC_ok;
}

// Only a block that holds a wanted id's line is read as an object, to be
// sure that the id is its own.
int OVDatabase::PlanText::keepIfWanted(
    std::string_view block, std::unordered_map<int, std::string>& texts) const
{
    const auto holdsWanted = [&](const auto& wanted) {
        return block.find("I!" + std::to_string(wanted.first) + "\n") != std::string_view::npos;
    };
    if (std::none_of(texts.begin(), texts.end(), holdsWanted))
        return OVErrC_ok;
    std::unique_ptr<OVDBObject> object;
    OV_CHECK(createBlockObject(block, object));
    const auto found = texts.find(object->getId());
    if (found != texts.end())
        found->second.assign(block);
    return OVErrC_ok;
}

int OVDatabase::PlanText::mergedFields(const PendingBlock& record, std::string& out) const
{
    out.clear();
    const OVDBObject* held = heldObject(record.fieldsOf);
    if (!held)
        return OVErrC_ok;
    OVTextOutStream text;
    OV_CHECK(held->writeObject(text, db.impl->m_appFileVersion));
    OVObjectFields now;
    OV_CHECK(now.parse(text.text()));
    OVObjectFields fields;
    OV_CHECK(fields.parse(record.block));
    out = now.mergedWith(record.tags, fields);
    return OVErrC_ok;
}

int OVDatabase::PlanText::createBlockObject(
    std::string_view block, std::unique_ptr<OVDBObject>& out) const
{
    OVObject* created = nullptr;
    int status = OVErrC_ok;
    try {
        status = createFromTextView(block, &created, db.impl->m_appFileVersion);
    } catch (const OVErrDetails&) {
        delete created;
        OV_RETHROW();
    }
    std::unique_ptr<OVObject> owner(created);
    OV_CHECK(status);
    auto* object = dynamic_cast<OVDBObject*>(owner.get());
    if (!object)
        return raiseInternalError(
            OVErrC_DynamicCast, OV_HERE, "%s", "Could not cast to a OVDBObject.");
    owner.release();
    out.reset(object);
    return OVErrC_ok;
}

int OVDatabase::PlanText::takeObject(std::unique_ptr<OVDBObject> object, std::string_view block)
{
    const int id = object->getId();
    // Ids are never negative: such a block is damage and is left out.
    if (id < 0)
        return OVErrC_ok;
    // The next id after it could not be counted.
    if (id == std::numeric_limits<int>::max())
        return raiseUserError(OVErrC_CorruptDatabase, OV_HERE,
            "The plan holds the object id %d, which is out of range.", id);
    if (id == db.OVDBObject::getId()) {
        const auto* header = dynamic_cast<const OVDatabase*>(object.get());
        db.impl->m_appFileVersion = header ? header->getAppFileVersion() : 0;
        headerText.assign(block);
        hasHeader = true;
    } else if (OVDBObject* existing = heldObject(id)) {
        OV_CHECK(readBlockInto(*existing, block));
    } else {
        object->setLinks(nullptr, &db);
        db.enterObject(object.release(), id);
    }
    if (id >= nextId)
        nextId = id + 1;
    return OVErrC_ok;
}

namespace {

void restoreId(OVDBObject& object, int id)
{
    if (object.getId() != id)
        object.setId(id, object.getCreateTime());
}

} // namespace

// A block is found by the id that its own class reads from it.  Read into an
// object of another class it may name another id, or none, which would leave
// the default: a header of another class, a replayed block of another class.
// The table and every parent find the object by the id it is held under, so
// that id stays; else the next read would find two objects with one id, or an
// object that is its own parent.
int OVDatabase::PlanText::readBlockInto(OVDBObject& held, std::string_view block) const
{
    const int id = held.getId();
    OVTextLines lines(block);
    int status = OVErrC_ok;
    try {
        status = readObjectLines(lines, nullptr, &held, db.impl->m_appFileVersion);
    } catch (const OVErrDetails&) {
        restoreId(held, id);
        OV_RETHROW();
    }
    restoreId(held, id);
    OV_CHECK(status);
    return OVErrC_ok;
}

// A plan file lists its objects by rising id: an id above the highest held
// needs no search.
OVDBObject* OVDatabase::PlanText::heldObject(int id) const
{
    if (db.impl->m_object.isAboveAll(id))
        return nullptr;
    return db.impl->m_object.lookup(id);
}

int OVDatabase::PlanText::finishRead()
{
    if (hasHeader) {
        OV_CHECK(readBlockInto(db, headerText));
        // The own part is the root of every tree: a parent named in its block
        // would make every object's parents lead back to it on the next read.
        db.attach(nullptr, &db);
    }
    if (nextId > db.impl->m_uniqueId)
        db.impl->m_uniqueId = nextId;
    if (!partial)
        db.impl->m_readHeader = hasHeader ? headerText : std::string();
    OV_CHECK(db.relinkObjects());
    return OVErrC_ok;
}

// As finishRead does for the read itself: the objects first, then the
// header block read into the own part, then every link.
int OVDatabase::takeReadPlan(OVDatabase& read)
{
    clearReadEntries();
    holdScriptsWhileReading();
    impl->m_blockPlaces.clear();
    impl->m_databaseFileVersion = read.impl->m_databaseFileVersion;
    impl->m_appFileVersion = read.impl->m_appFileVersion;
    OV_CHECK(read.emptyAllContainers());
    for (OVDBObject* object : read.impl->m_object.takeAll()) {
        object->setLinks(nullptr, this);
        enterObject(object, object->getId());
    }
    PlanText reader(*this);
    if (!read.impl->m_readHeader.empty()) {
        OV_CHECK(reader.readBlockInto(*this, read.impl->m_readHeader));
        attach(nullptr, this);
    }
    impl->m_uniqueId = read.impl->m_uniqueId;
    impl->m_readHeader = std::move(read.impl->m_readHeader);
    impl->m_blockPlaces = std::move(read.impl->m_blockPlaces);
    OV_CHECK(relinkObjects());
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// The header

int OVDatabase::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    try {
        OVSrlValue<int> uniqueId(&impl->m_uniqueId);
        OV_CHECK(serialiseValue(in, out, prefix, "UnID", uniqueId));
        OV_CHECK(serialiseString(in, out, prefix, "AppType", impl->m_appType, false));
        OV_CHECK(serialiseString(in, out, prefix, "Comment", impl->m_comment, false));
        OVSrlValue<int> appFileVersion(&impl->m_appFileVersion, 0);
        OV_CHECK(serialiseValue(in, out, prefix, "AFV", appFileVersion));
        OVSrlValue<int> featureCount(&impl->m_featureCount, 0);
        OV_CHECK(serialiseValue(in, out, prefix, "FC", featureCount));
        if (in) {
            int count = impl->m_storage.getBackupCount();
            OVSrlValue<int> backupCount(&count);
            OV_CHECK(serialiseValue(in, nullptr, prefix, "BackupCount", backupCount));
            impl->m_storage.setBackupCount(count);
        }
        OVSrlObjectArray<OVExternalDB> external(&impl->m_external, flags);
        OV_CHECK(serialiseObject(in, out, prefix, "External", external));
        OVSrlValue<OVDate> writeTime(&impl->m_writeTime);
        OV_CHECK(serialiseValue(in, out, prefix, "WriteTime", writeTime));
        OV_CHECK(serialiseAppTypeAgain(in, out, prefix));
        OV_CHECK(OVDBObject::serialise(in, out, prefix, flags));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    if (impl->m_appFileVersion > getCurrentFileVersion())
        return raiseInternalError(OVErrC_NewerAppVersion, OV_HERE,
            "This file was written by a newer version of %s - Cannot load.",
            applicationName().c_str());
    return OVErrC_ok;
}

// The header holds the application type twice; reading takes every such
// line, the last one winning, so that none is written back as a leftover.
int OVDatabase::serialiseAppTypeAgain(
    std::istream* in, std::ostream* out, const std::string& prefix)
{
    if (!in)
        return serialiseString(nullptr, out, prefix, "AppType", impl->m_appType, false);
    for (;;) {
        const int status = serialiseString(in, nullptr, prefix, "AppType", impl->m_appType, false);
        OV_CHECK(status);
        if (status == OVErrC_okEndOfFile)
            return OVErrC_ok;
    }
}

OVDBIndex& OVDatabase::getDBIndex() const
{
    return impl->m_storage.index();
}

// ---------------------------------------------------------------------------
// Verification and upgrade

// The written file is walked a piece at a time and each of its objects is
// made, compared with the one held and dropped at once: a check of a large
// plan must not hold a second copy of it.  Only the ids seen are kept.
int OVDatabase::verifyWrittenFile(const std::string& path, const std::string& /*appType*/)
{
    try {
        OV_CHECK(checkLoaded());
        if (impl->m_storage.fileNames().plan.empty())
            return OVErrC_ok;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return raiseUserError(
                OVErrC_FileRead, OV_HERE, "Could not read the file %s", path.c_str());
        if (!readMagicLine(in))
            return raiseInternalError(OVErrC_NotADatabase, OV_HERE, "%s",
                "The file you are opening is not a database file.");
        std::vector<int> seen;
        PieceText text(in, planReadPiece);
        PlanText check(*this);
        for (;;) {
            check.moreText = !text.atEnd();
            check.resumeAt = 0;
            OVTextLines lines(text.wholeLines());
            OV_CHECK(check.compareWrittenEntries(lines, seen));
            if (check.finished)
                break;
            text.readOn(check.resumeAt);
        }
        std::sort(seen.begin(), seen.end());
        for (const OVDBObject* object : impl->m_object) {
            if (object->getState() == deletedState
                || std::binary_search(seen.begin(), seen.end(), object->getId()))
                continue;
            return raiseInternalError(OVErrC_CorruptDatabase, OV_HERE,
                "Object ID %d missing from written database.", object->getId());
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// The entries of the lines read whole; a last entry that goes on in the next
// piece is left for it (resumeAt).
int OVDatabase::PlanText::compareWrittenEntries(OVTextLines& lines, std::vector<int>& seen)
{
    OVEntryView entry;
    for (;;) {
        store.reset();
        const size_t at = lines.position();
        bool cut = false;
        const int status = readEntryView(lines, entry, store, moreText ? &cut : nullptr);
        if (cut || (moreText && status == OVErrC_okEndOfRecord && lines.exhausted())) {
            resumeAt = at;
            return OVErrC_ok;
        }
        OV_CHECK(status);
        if (status == OVErrC_okEndOfRecord)
            break;
        if (entry.type == OVSerialisationEntry::TaggedValue && entry.tag == OVDBConst::VersionTag
            && textToInt(std::string(entry.value), 0) != 0)
            return raiseInternalError(OVErrC_InvalidDatabaseVersion, OV_HERE,
                "Does not handle database version %d (max version handled is %d)",
                textToInt(std::string(entry.value), 0), 0);
        if (entry.type != OVSerialisationEntry::Member || entry.tag != OVDBConst::ObjectTag)
            continue;
        std::unique_ptr<OVDBObject> written;
        OV_CHECK(createBlockObject(entry.value, written));
        const int id = written->getId();
        // The own part is checked by being read: its header values are no object of the table.
        if (id == db.OVDBObject::getId())
            continue;
        seen.push_back(id);
        if (const OVDBObject* held = heldObject(id))
            OV_CHECK(compareWritten(*held, *written));
    }
    finished = true;
    return OVErrC_ok;
}

int OVDatabase::PlanText::compareWritten(const OVDBObject& object, const OVDBObject& written) const
{
    const int flags = db.impl->m_appFileVersion;
    if (object.serialisedEquals(written, flags))
        return OVErrC_ok;
    std::ostringstream details;
    details << "--Original\n";
    object.writeObject(details, flags);
    details << "--Loaded\n";
    written.writeObject(details, flags);
    return raiseInternalError(OVErrC_CorruptDatabase, OV_HERE, "Objects ID %d do not match.\n%s",
        object.getId(), details.str().c_str());
}

int OVDatabase::upgradeFormat()
{
    const int current = getCurrentFileVersion();
    if (impl->m_appFileVersion >= current)
        return OVErrC_ok;
    const std::string plan = impl->m_storage.fileNames().plan;
    const std::string kept = plan + ".replace";
    try {
        // A copy, not a move: the plan file stays in place until the save
        // replaces it.
        OV_CHECK(copyFile(plan, kept, true));
        impl->m_appFileVersion = current;
        OV_CHECK(saveDatabase(true, false));
        OV_CHECK(close());
        const int opened = open(plan, OVDBOpenOptions::reopening());
        if (!isError(opened))
            return deleteFile(kept, false);
        OV_CHECK(close());
        OV_CHECK(renameFile(kept, plan, true));
        return open(plan, OVDBOpenOptions::reopening());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
}

} // namespace Omvari
