// OVDBIndex: the transaction list, its status changes and its append-only record file.
#include "LibDatabase/db/ovdbindex.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/ovdbconstants.h"
#include "LibObject/object/ovserialisation.h"
#include "LibObject/object/ovsrl.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <sstream>
#include <vector>

namespace Omvari {

namespace {

using Entries = std::vector<std::unique_ptr<OVSerialisationEntry>>;

// Reads the file's entries up to its end.  A record cut off by a crash in
// the middle of an append is dropped: every record before it stays usable.
void readRecords(std::istream& in, Entries& out)
{
    for (;;) {
        auto entry = std::make_unique<OVSerialisationEntry>();
        try {
            if (entry->read(in) != OVErrC_ok)
                return;
        } catch (const OVErrDetails&) {
            // The cut-off record is expected here, so its error must not stay pending and surface
            // later as if the read had failed.
            OVError::instance()->popPendingError();
            return;
        }
        if (!in.good() && entry->getEntryType() != OVSerialisationEntry::Member)
            return; // a last line without its line feed was never written whole
        // File order is kept, because a later record of the same transaction has to replace the
        // earlier one.
        out.push_back(std::move(entry));
    }
}

// The record of text.  The reader hands the object over before it reads its
// body, so a body that fails to read must not take the object with it.
int createRecord(const std::string& text, int flags, std::unique_ptr<OVObject>& out)
{
    OVObject* created = nullptr;
    int status = OVErrC_ok;
    try {
        status = createFromText(text, &created, flags);
    } catch (const OVErrDetails&) {
        // Still null when the failure came before the object was made; deleting null does nothing.
        delete created;
        OV_RETHROW();
    }
    out.reset(created);
    return status;
}

// Each transaction adds a record of some forty bytes, so a sound file holds
// no id beyond a fraction of its size; a larger one is damage and must not
// make the list grow to it.
int largestPossibleId(const std::string& content)
{
    // Set well below the real record size, so the limit errs on the generous side: a file of 800
    // bytes allows ids up to 100, though it holds only about 20 records. The cap of INT_MAX - 1
    // keeps the count, which is id + 1, within an int.
    constexpr size_t smallestRecord = 8;
    return static_cast<int>(std::min<size_t>(content.size() / smallestRecord, INT_MAX - 1));
}

} // namespace

OVDBIndex::OVDBIndex()
{
    initClassId();
}

OVDBIndex::OVDBIndex(const OVDBIndex& other)
    : OVObject(other)
    , m_fileName(other.m_fileName)
    , m_lastSave(other.m_lastSave)
{
    m_transaction.copyFrom(other.m_transaction);
    initClassId();
}

OVDBIndex& OVDBIndex::operator=(const OVDBIndex& other)
{
    // Without this return, assigning an index to itself would zero its record flags.
    if (&other == this)
        return *this;
    OVObject::operator=(other);
    m_fileName = other.m_fileName;
    m_transaction.copyFrom(other.m_transaction);
    m_lastSave = other.m_lastSave;
    m_recordFlags = 0;
    return *this;
}

OVDBIndex::~OVDBIndex() = default;

OV_STORED_CLASS(OVDBIndex);

std::ostream& OVDBIndex::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDBIndex", os, indent);
    d.add("m_fileName", fileNamePart(m_fileName));
    d.addObjects("m_transaction", m_transaction);
    OV_DUMP(d, m_lastSave);
    return d.base<OVObject>(*this);
}

// Writes only the saved mark and the base class's part. The transactions are left out because each
// has records of its own in the file, so the record markSaved appends stays small however long the
// list is.
int OVDBIndex::serialise(std::istream* in, std::ostream* out, const std::string& prefix, int flags)
{
    try {
        OVSrlValue<int> lastSave(&m_lastSave);
        OV_CHECK(serialiseValue(in, out, prefix, "lastSave", lastSave));
        OV_CHECK(OVObject::serialise(in, out, prefix, flags));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Only stores the path; read() loads the file. While the name is empty, read() and the appends do
// nothing and the list lives in memory alone.
int OVDBIndex::setFileName(const std::string& path)
{
    m_fileName = path;
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Status changes

int OVDBIndex::addTransaction(const std::string& caption, std::string& outText, int flags)
{
    // Kept for later records too: undo, redo and markSaved take no flags and write with those of
    // the latest transaction added.
    m_recordFlags = flags;
    // The id is the position in the list, which the lookups by id rely on.
    auto* transaction = new OVDBTransaction(m_transaction.count(), caption);
    m_transaction.add(transaction);
    outText = transaction->toText();
    try {
        OV_CHECK(appendTransactionRecord(*transaction));
        // A new transaction ends the chance to redo. With 0 done and 1 and 2 undone, adding 3
        // turns 1 and 2 into Discarded and appends a record for each, so findFirst(Undone) no
        // longer finds them.
        for (OVDBTransaction* each : m_transaction) {
            if (each->getStatus() != OVDBTransaction::Undone)
                continue;
            each->setStatus(OVDBTransaction::Discarded);
            OV_CHECK(appendTransactionRecord(*each));
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Takes the latest Done transaction, while redo takes the earliest Undone one, so they retrace
// each other's steps: with 0, 1 and 2 done, two undos mark 2 and then 1, and redo brings back 1
// before 2. With nothing to undo it succeeds and writes no record.
int OVDBIndex::undo()
{
    const int id = findLast(OVDBTransaction::Done);
    if (id < 0)
        return OVErrC_ok;
    m_transaction[id]->setStatus(OVDBTransaction::Undone);
    return appendTransactionRecord(*m_transaction[id]);
}

int OVDBIndex::redo()
{
    const int id = findFirst(OVDBTransaction::Undone);
    if (id < 0)
        return OVErrC_ok;
    m_transaction[id]->setStatus(OVDBTransaction::Done);
    return appendTransactionRecord(*m_transaction[id]);
}

bool OVDBIndex::canUndo() const
{
    return findLast(OVDBTransaction::Done) >= 0;
}

bool OVDBIndex::canRedo() const
{
    return findFirst(OVDBTransaction::Undone) >= 0;
}

std::string OVDBIndex::getUndoText() const
{
    const int id = findLast(OVDBTransaction::Done);
    return id < 0 ? std::string() : m_transaction[id]->getOperation();
}

std::string OVDBIndex::getRedoText() const
{
    const int id = findFirst(OVDBTransaction::Undone);
    return id < 0 ? std::string() : m_transaction[id]->getOperation();
}

// An id outside the list counts as Done, not as an error.
int OVDBIndex::getStatus(int id) const
{
    const OVDBTransaction* transaction = getTransaction(id);
    return transaction ? transaction->getStatus() : OVDBTransaction::Done;
}

const OVDBTransaction* OVDBIndex::getTransaction(int id) const
{
    if (id < 0 || id >= m_transaction.count())
        return nullptr;
    return m_transaction[id];
}

int OVDBIndex::findLast(int status) const
{
    for (int i = m_transaction.count() - 1; i >= 0; --i) {
        if (m_transaction[i]->getStatus() == status)
            return i;
    }
    return -1;
}

int OVDBIndex::findFirst(int status) const
{
    for (int i = 0; i < m_transaction.count(); ++i) {
        if (m_transaction[i]->getStatus() == status)
            return i;
    }
    return -1;
}

int OVDBIndex::markSaved()
{
    // The number of transactions at the time of saving, one more than the last id; -1 means no
    // save is known. It is set before the append because the record carries it.
    m_lastSave = m_transaction.count();
    return appendRecord(OVDBConst::IndexEntryTag, *this);
}

// Empties the memory only: the file and its name stay, whereas reset() forgets the name as well.
int OVDBIndex::clear()
{
    m_transaction.clear();
    m_lastSave = -1;
    return OVErrC_ok;
}

void OVDBIndex::reset(bool clearReadEntries)
{
    if (clearReadEntries)
        OVObject::clearReadEntries();
    // With the name gone, later changes write nothing until setFileName is called again.
    m_fileName.clear();
    m_transaction.clear();
    m_lastSave = -1;
    m_recordFlags = 0;
    initClassId();
}

// ---------------------------------------------------------------------------
// The record file

int OVDBIndex::appendTransactionRecord(const OVDBTransaction& transaction)
{
    return appendRecord(OVDBConst::IndexTransactionTag, transaction);
}

// One record in one write, so that a crash leaves it whole or absent.  The
// folder is made for the saved mark too: it may come before any transaction.
int OVDBIndex::appendRecord(const std::string& tag, const OVObject& record)
{
    if (m_fileName.empty())
        return OVErrC_ok;
    try {
        OV_CHECK(makeDirectory(directoryPart(m_fileName), true));
        std::ostringstream text;
        // The text is complete before the file is touched, so a record that fails to serialise
        // leaves no trace in it.
        OV_CHECK(writeObjectMember(tag, record, text, m_recordFlags));
        OV_CHECK(OVFileIO::appendDurably(m_fileName, text.str(), false));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Rebuilds the list by replaying the records in file order, the last one for an id deciding its
// state. A missing file is no error and leaves the present list as it is.
int OVDBIndex::read()
{
    if (m_fileName.empty() || !fileExists(m_fileName))
        return OVErrC_ok;
    m_transaction.clear();
    m_lastSave = -1;
    try {
        std::string content;
        OV_CHECK(OVFileIO::readWholeFile(m_fileName, content));
        std::istringstream in(content);
        Entries entries;
        readRecords(in, entries);
        const int maxId = largestPossibleId(content);
        for (const auto& entry : entries) {
            if (entry->getEntryType() != OVSerialisationEntry::Member)
                continue;
            std::unique_ptr<OVObject> record;
            // Unlike a cut-off tail, a complete entry whose object cannot be created ends the read
            // with an error.
            OV_CHECK(createRecord(entry->getValue(), m_recordFlags, record));
            if (record)
                OV_CHECK(applyRecord(*record, entry->getTag(), maxId));
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDBIndex::applyRecord(const OVObject& record, const std::string& tag, int maxId)
{
    if (tag == OVDBConst::IndexEntryTag) {
        const auto* index = dynamic_cast<const OVDBIndex*>(&record);
        if (!index)
            return raiseInternalError(
                OVErrC_DynamicCast, OV_HERE, "%s", "Could not cast to a OVDBIndex.");
        // Only the mark is taken over, so the last index record in the file wins.
        m_lastSave = index->m_lastSave;
        return OVErrC_ok;
    }
    if (tag != OVDBConst::IndexTransactionTag)
        return OVErrC_ok;
    const auto* read = dynamic_cast<const OVDBTransaction*>(&record);
    if (!read)
        return raiseInternalError(
            OVErrC_DynamicCast, OV_HERE, "%s", "Could not cast to a OVDBTransaction.");
    const int id = read->getId();
    if (id < 0 || id > maxId)
        return OVErrC_ok; // no transaction of this file can carry it
    // Fills gaps so that id and position stay equal: with two transactions present, id 4 first
    // adds empty ones as 2 and 3. A later record with such an id replaces its filler. The check
    // against maxId bounds this loop.
    while (m_transaction.count() < id)
        m_transaction.add(new OVDBTransaction(m_transaction.count(), std::string()));
    if (m_transaction.count() == id) {
        // A copy is needed, since read() destroys the record after this call.
        m_transaction.add(new OVDBTransaction(*read));
        return OVErrC_ok;
    }
    *m_transaction[id] = *read;
    return OVErrC_ok;
}

} // namespace Omvari
