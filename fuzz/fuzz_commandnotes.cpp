// Fuzzes the record of a plan file's command notes with arbitrary bytes: any record reads without
// a crash, a hang or an unbounded allocation, and what it reads, with a note whose texts hold any
// bytes, the record's separators included, is written back to read the same.
#include "AppOmvariDiary/diary/actions/commandnotes.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/object/ovsettinglist.h"
#include "fuzz/zerosplit.h"
#include "tests/common/paramstorescope.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

std::unique_ptr<QTemporaryDir> folder;
std::unique_ptr<ParamStoreScope> settings;
std::string planFile; // a plan file that exists, so that its record is kept
QString recordFile; // the one record in the folder of the notes
qint64 touched = 0; // records touched: each gets a time of its own, so none is taken as read

void dropPendingErrors()
{
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

bool sameNote(const CommandNote& a, const CommandNote& b)
{
    return a.kind == b.kind && a.held == b.held && a.outcome == b.outcome
        && a.errorHead == b.errorHead && a.notStarted == b.notStarted && a.settledAt == b.settledAt
        && a.words == b.words;
}

bool sameNotes(const CommandNotes::Notes& a, const CommandNotes::Notes& b)
{
    if (a.size() != b.size())
        return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        if (x->first != y->first || !sameNote(x->second, y->second))
            return false;
    }
    return true;
}

// Gives the record a time no record had before, so that it is read again.
void touchRecord()
{
    QFile file(recordFile);
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(
            QDateTime::fromSecsSinceEpoch(1000000 + ++touched), QFileDevice::FileModificationTime))
        std::abort();
}

void writeRecord(const std::string& bytes)
{
    QFile file(recordFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes.data(), static_cast<qint64>(bytes.size()))
            != static_cast<qint64>(bytes.size()))
        std::abort();
    file.close();
    touchRecord();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    // In memory where the system has it: each run writes the record crash-safely.
    folder = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/fuzz_commandnotes-XXXXXX"));
    if (!folder->isValid())
        folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid())
        std::abort();
    const QDir dir(folder->path());
    settings = std::make_unique<ParamStoreScope>(dir.filePath("settings.ini").toStdString());
    planFile = dir.filePath("plan.ovp").toStdString();
    QFile plan(QString::fromStdString(planFile));
    if (!plan.open(QIODevice::WriteOnly))
        std::abort();
    plan.close();
    // The record's name is the notes' own business: one note makes it.
    CommandNotes::record(planFile, 1, "echo seed", CommandNote());
    const QStringList records
        = QDir(dir.filePath("settings.commandnotes")).entryList({ "*.notes" }, QDir::Files);
    if (records.size() != 1)
        std::abort();
    recordFile = dir.filePath("settings.commandnotes/" + records[0]);
    dropPendingErrors();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    // The first byte tells whether the record names this plan file first,
    // as every record written does, so that its notes are read.  Then the
    // record's bytes up to a zero byte, and after it, each after another,
    // the line, the outcome, the error head and the words of a note of its
    // own, which may hold the record's separators.
    const std::vector<std::string> parts
        = OvFuzz::splitAtZeros(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), 5);
    std::string bytes = parts[0];
    CommandNote mark;
    mark.kind = CommandNote::Failed;
    const std::string written = "fuzz mark" + parts[1];
    mark.outcome = parts[2];
    mark.errorHead = parts[3];
    mark.words = parts[4];
    if (data[0] & 1) {
        const std::string plan = OVSettingList::pathKey(planFile);
        bytes = std::to_string(plan.size()) + ":" + plan + bytes;
    }
    writeRecord(bytes);
    const CommandNotes::Notes notes = CommandNotes::read(planFile);
    // The note makes the record be written again from what was read.
    CommandNotes::record(planFile, -5, written, mark);
    CommandNotes::Notes expected = notes;
    expected[CommandNotes::lineKey(-5, written)] = mark;
    touchRecord();
    if (!sameNotes(CommandNotes::read(planFile), expected))
        std::abort();
    dropPendingErrors();
    return 0;
}
