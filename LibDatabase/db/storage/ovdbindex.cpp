// OVDBIndex: the transaction list, its status changes and its append-only record file.
#include "LibDatabase/db/storage/ovdbindex.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibObject/object/ovserialisation.h"
#include "LibObject/object/ovsrl.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>
#include <memory>
#include <sstream>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
            OVError::instance()->popPendingError();
            return;
        }
        if (!in.good() && entry->getEntryType() != OVSerialisationEntry::Member)
            return; // a last line without its line feed was never written whole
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
    constexpr size_t smallestRecord = 8;
    return static_cast<int>(std::min<size_t>(content.size() / smallestRecord, INT_MAX - 1));
}

} // namespace

// The record file held open between appends.  Before each append the open
// file is compared with the one the path names: a file moved or deleted
// meanwhile is let go and the path opened afresh, so that no record goes to
// a file that no longer carries the index's name.
struct OVDBIndex::RecordFile
{
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() { close(); }

    int append(const std::string& path, const std::string& data)
    {
#ifdef _WIN32
        // An open file cannot be renamed or deleted here: it is opened for
        // each record.
        OV_CHECK(makeDirectory(directoryPart(path), true));
        return OVFileIO::appendDurably(path, data, false);
#else
        switch (write(path, data)) {
        case Failure::None:
            return OVErrC_ok;
        case Failure::NotCreated:
            return raiseUserError(
                OVErrC_FileCreate, OV_HERE, "%s", ("Could not create the file " + path).c_str());
        case Failure::NotWritten:
            break;
        }
        return raiseUserError(OVErrC_FileWrite, OV_HERE, "%s", ("Failed write of " + path).c_str());
#endif
    }

    // What stopped a write; why is in OVFileIO::lastFailure.
    enum class Failure { None, NotCreated, NotWritten };

    // Appends data as one record, raising nothing.
    Failure write(const std::string& path, const std::string& data)
    {
#ifdef _WIN32
        QDir().mkpath(QString::fromUtf8(directoryPart(path).c_str()));
        QFile file(QString::fromUtf8(path.c_str()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return Failure::NotCreated;
        const qint64 size = static_cast<qint64>(data.size());
        return file.write(data.data(), size) == size && file.flush() ? Failure::None
                                                                     : Failure::NotWritten;
#else
        int played = 0;
        // Seen as every durable write is, so that a test can play a power
        // loss, a full disk or a folder that cannot be written.
        if (OVFileIO::DurabilityHook* hook = OVFileIO::durabilityHook()) {
            hook->beforeWrite(path);
            played = hook->writeFault(path);
        }
        if (played != 0 && OVFileIO::isWriteRefusal(played)) {
            close();
            OVFileIO::noteFileFailure(played, path);
            return Failure::NotCreated;
        }
        if ((m_handle < 0 || path != m_path || !stillNamed()) && !open(path))
            return Failure::NotCreated;
        const off_t before = ::lseek(m_handle, 0, SEEK_END);
        const char* next = data.data();
        size_t left = played != 0 ? 0 : data.size();
        while (left > 0) {
            const ssize_t written = ::write(m_handle, next, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                played = written < 0 ? errno : ENOSPC;
                break;
            }
            next += written;
            left -= static_cast<size_t>(written);
        }
        if (played == 0)
            return Failure::None;
        // A record cut by a full disk would hide every record after it: the
        // file goes back to its last whole record.  Best effort: a cut last
        // record alone is dropped on reading.
        const bool cutBack = before < 0 || ::ftruncate(m_handle, before) == 0;
        (void)cutBack;
        close();
        OVFileIO::noteFileFailure(played, path);
        return Failure::NotWritten;
#endif
    }

    void close()
    {
#ifndef _WIN32
        if (m_handle >= 0)
            ::close(m_handle);
        m_handle = -1;
#endif
    }

private:
#ifndef _WIN32
    // The folder is made for the saved mark too: it may come before any
    // transaction.
    bool open(const std::string& path)
    {
        close();
        QDir().mkpath(QString::fromUtf8(directoryPart(path).c_str()));
        m_handle = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (m_handle < 0) {
            OVFileIO::noteFileFailure(errno, path);
            return false;
        }
        m_path = path;
        return true;
    }

    bool stillNamed() const
    {
        struct stat opened
        {
        };
        struct stat named
        {
        };
        return ::fstat(m_handle, &opened) == 0 && ::stat(m_path.c_str(), &named) == 0
            && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev;
    }

    std::string m_path; // the file m_handle was opened by
    int m_handle = -1; // -1: none open
#endif
};

OVDBIndex::OVDBIndex()
    : m_file(std::make_unique<RecordFile>())
{
    initClassId();
}

OVDBIndex::OVDBIndex(const OVDBIndex& other)
    : OVObject(other)
    , m_fileName(other.m_fileName)
    , m_lastSave(other.m_lastSave)
    , m_file(std::make_unique<RecordFile>())
{
    m_transaction.copyFrom(other.m_transaction);
    countUndone();
    m_doneAtSave = other.m_doneAtSave;
    initClassId();
}

OVDBIndex& OVDBIndex::operator=(const OVDBIndex& other)
{
    if (&other == this)
        return *this;
    OVObject::operator=(other);
    m_fileName = other.m_fileName;
    m_transaction.copyFrom(other.m_transaction);
    countUndone();
    m_lastSave = other.m_lastSave;
    m_doneAtSave = other.m_doneAtSave;
    m_recordFlags = 0;
    m_file->close();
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

int OVDBIndex::setFileName(const std::string& path)
{
    m_file->close();
    m_fileName = path;
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Status changes

int OVDBIndex::addTransaction(const std::string& caption, std::string& outText, int flags)
{
    m_recordFlags = flags;
    auto* transaction = new OVDBTransaction(m_transaction.count(), caption);
    m_transaction.add(transaction);
    outText = transaction->toText();
    try {
        OV_CHECK(appendTransactionRecord(*transaction));
        // Only a commit after an undo has undone transactions to discard.
        for (int id = 0; m_undone > 0 && id < m_transaction.count(); ++id) {
            OVDBTransaction* each = m_transaction[id];
            if (each->getStatus() != OVDBTransaction::Undone)
                continue;
            noteStatusChange(id, OVDBTransaction::Discarded);
            each->setStatus(OVDBTransaction::Discarded);
            --m_undone;
            OV_CHECK(appendTransactionRecord(*each));
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

OVDBIndex::Mark OVDBIndex::mark() const
{
    Mark now;
    now.count = m_transaction.count();
    for (int id = 0; m_undone > 0 && id < now.count; ++id) {
        if (m_transaction[id]->getStatus() == OVDBTransaction::Undone)
            now.undone.push_back(id);
    }
    return now;
}

void OVDBIndex::takeBack(const Mark& mark)
{
    while (m_transaction.count() > std::max(mark.count, 0)) {
        OVDBTransaction taken(*m_transaction[m_transaction.count() - 1]);
        taken.setStatus(OVDBTransaction::Discarded);
        appendQuietly(taken);
        m_transaction.remove(m_transaction.count() - 1);
    }
    for (const int id : mark.undone) {
        if (id >= m_transaction.count()
            || m_transaction[id]->getStatus() == OVDBTransaction::Undone)
            continue;
        m_transaction[id]->setStatus(OVDBTransaction::Undone);
        appendQuietly(*m_transaction[id]);
    }
    countUndone();
}

// The record file follows the list where it can: the failure being taken
// back is the one reported, and a record this cannot write leaves a step
// that the next commit records again under the same id.
void OVDBIndex::appendQuietly(const OVDBTransaction& transaction)
{
    std::ostringstream text;
    if (m_fileName.empty()
        || isError(
            writeObjectMember(OVDBConst::IndexTransactionTag, transaction, text, m_recordFlags)))
        return;
    m_file->write(m_fileName, text.str());
}

int OVDBIndex::undo()
{
    const int id = findLast(OVDBTransaction::Done);
    if (id < 0)
        return OVErrC_ok;
    noteStatusChange(id, OVDBTransaction::Undone);
    m_transaction[id]->setStatus(OVDBTransaction::Undone);
    ++m_undone;
    return appendTransactionRecord(*m_transaction[id]);
}

int OVDBIndex::redo()
{
    const int id = findFirst(OVDBTransaction::Undone);
    if (id < 0)
        return OVErrC_ok;
    noteStatusChange(id, OVDBTransaction::Done);
    m_transaction[id]->setStatus(OVDBTransaction::Done);
    --m_undone;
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
        if (m_transaction[i]->getStatus() == status && m_transaction[i]->isUndoStep())
            return i;
    }
    return -1;
}

int OVDBIndex::findFirst(int status) const
{
    if (status == OVDBTransaction::Undone && m_undone == 0)
        return -1;
    for (int i = 0; i < m_transaction.count(); ++i) {
        if (m_transaction[i]->getStatus() == status && m_transaction[i]->isUndoStep())
            return i;
    }
    return -1;
}

int OVDBIndex::markSaved()
{
    m_lastSave = m_transaction.count();
    m_doneAtSave.clear();
    return appendRecord(OVDBConst::IndexEntryTag, *this);
}

bool OVDBIndex::savedStepsChanged() const
{
    for (const auto& [id, wasDone] : m_doneAtSave) {
        if (wasDone != (getStatus(id) == OVDBTransaction::Done))
            return true;
    }
    return false;
}

// Undone and discarded both leave a transaction out: only a move between
// done and not done matters, and only the first since the save keeps what
// the save wrote.
void OVDBIndex::noteStatusChange(int id, int status)
{
    const OVDBTransaction* transaction = getTransaction(id);
    if (id >= m_lastSave || !transaction || transaction->getStatus() == status)
        return;
    m_doneAtSave.emplace(id, transaction->getStatus() == OVDBTransaction::Done);
}

int OVDBIndex::keepFirst(int count)
{
    if (count < 0)
        count = 0;
    if (count >= m_transaction.count() && m_lastSave <= count)
        return OVErrC_ok;
    while (m_transaction.count() > count)
        m_transaction.remove(m_transaction.count() - 1);
    countUndone();
    m_lastSave = std::min(m_lastSave, count);
    m_doneAtSave.erase(m_doneAtSave.lower_bound(count), m_doneAtSave.end());
    return rewriteFile();
}

int OVDBIndex::forgetSavedSteps(std::vector<std::string>& lost, int& forgotten)
{
    forgotten = 0;
    for (const auto& [id, wasDone] : m_doneAtSave) {
        const OVDBTransaction* step = getTransaction(id);
        if (step && step->isUndoStep() && wasDone != (step->getStatus() == OVDBTransaction::Done))
            lost.push_back(step->getOperation());
    }
    for (int id = 0; id < std::min(m_lastSave, m_transaction.count()); ++id) {
        OVDBTransaction* step = m_transaction[id];
        if (!step->isUndoStep() || step->getStatus() == OVDBTransaction::Discarded)
            continue;
        if (step->getStatus() == OVDBTransaction::Undone)
            --m_undone;
        step->setStatus(OVDBTransaction::Discarded);
        ++forgotten;
        OV_CHECK(appendTransactionRecord(*step));
    }
    if (forgotten == 0 && lost.empty())
        return OVErrC_ok;
    // The saved mark again: read back, the steps stand as the plan file
    // holds them, and nothing is lost a second time.
    m_doneAtSave.clear();
    return appendRecord(OVDBConst::IndexEntryTag, *this);
}

// The records that read back as the list stands: each transaction, as it
// stood at the last save when it moved since, then the saved mark, then the
// moves since that save.
int OVDBIndex::rewriteFile()
{
    if (m_fileName.empty())
        return OVErrC_ok;
    try {
        std::ostringstream text;
        for (const OVDBTransaction* each : m_transaction) {
            OVDBTransaction record(*each);
            const auto atSave = m_doneAtSave.find(each->getId());
            if (atSave != m_doneAtSave.end())
                record.setStatus(atSave->second ? OVDBTransaction::Done : OVDBTransaction::Undone);
            OV_CHECK(
                writeObjectMember(OVDBConst::IndexTransactionTag, record, text, m_recordFlags));
        }
        if (m_lastSave >= 0)
            OV_CHECK(writeObjectMember(OVDBConst::IndexEntryTag, *this, text, m_recordFlags));
        for (const auto& [id, wasDone] : m_doneAtSave)
            OV_CHECK(writeObjectMember(
                OVDBConst::IndexTransactionTag, *m_transaction[id], text, m_recordFlags));
        m_file->close();
        OV_CHECK(OVFileIO::replaceDurably(m_fileName, text.str()));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDBIndex::clear()
{
    m_transaction.clear();
    m_undone = 0;
    m_lastSave = -1;
    m_doneAtSave.clear();
    m_file->close();
    return OVErrC_ok;
}

void OVDBIndex::closeFile()
{
    m_file->close();
}

void OVDBIndex::countUndone()
{
    m_undone = 0;
    for (const OVDBTransaction* each : m_transaction) {
        if (each->getStatus() == OVDBTransaction::Undone)
            ++m_undone;
    }
}

void OVDBIndex::reset(bool clearReadEntries)
{
    if (clearReadEntries)
        OVObject::clearReadEntries();
    m_file->close();
    m_fileName.clear();
    m_transaction.clear();
    m_undone = 0;
    m_lastSave = -1;
    m_doneAtSave.clear();
    m_recordFlags = 0;
    initClassId();
}

// ---------------------------------------------------------------------------
// The record file

int OVDBIndex::appendTransactionRecord(const OVDBTransaction& transaction)
{
    return appendRecord(OVDBConst::IndexTransactionTag, transaction);
}

// One record in one write, so that a crash leaves it whole or absent.
int OVDBIndex::appendRecord(const std::string& tag, const OVObject& record)
{
    if (m_fileName.empty())
        return OVErrC_ok;
    try {
        std::ostringstream text;
        OV_CHECK(writeObjectMember(tag, record, text, m_recordFlags));
        OV_CHECK(m_file->append(m_fileName, text.str()));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDBIndex::read()
{
    if (m_fileName.empty() || !fileExists(m_fileName))
        return OVErrC_ok;
    m_file->close();
    m_transaction.clear();
    m_undone = 0;
    m_lastSave = -1;
    m_doneAtSave.clear();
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
        m_lastSave = index->m_lastSave;
        m_doneAtSave.clear();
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
    while (m_transaction.count() < id)
        m_transaction.add(new OVDBTransaction(m_transaction.count(), std::string()));
    if (read->getStatus() == OVDBTransaction::Undone)
        ++m_undone;
    if (m_transaction.count() == id) {
        m_transaction.add(new OVDBTransaction(*read));
        return OVErrC_ok;
    }
    if (m_transaction[id]->getStatus() == OVDBTransaction::Undone)
        --m_undone;
    noteStatusChange(id, read->getStatus());
    *m_transaction[id] = *read;
    return OVErrC_ok;
}

} // namespace Omvari
