// Plan, partial-change and index files and every class's text keep their bytes through a read
// and a write: the texts under tests/data were written before the reader and writer were rebuilt.
#include "dbplanfixture.h"

#include "LibDatabase/db/database/ovdatabase_p.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibObject/object/ovobjectindex.h"
#include "LibObject/object/ovserialisation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace OvDbTest {
namespace {

std::string dataPath(const std::string& name)
{
    const char* folder = std::getenv("OV_TEST_DATA");
    return joinPath(folder ? folder : "tests/data", name);
}

// The expected text of a data file; a mismatch leaves the text written
// beside the test's working folder, to compare by hand.
void expectDataFile(const std::string& name, const std::string& written)
{
    EXPECT_FALSE(written.empty()) << name;
    if (written == readFile(dataPath(name)))
        return;
    writeFile(name + ".actual", written);
    ADD_FAILURE() << name << " differs; written text kept in " << name << ".actual";
}

std::string wholeText(OVDatabase& db)
{
    std::ostringstream out;
    EXPECT_EQ(db.writeDatabaseStream(out, 0, false, ""), OVErrC_ok);
    return out.str();
}

int readText(OVDatabase& db, const std::string& text)
{
    std::istringstream in(text);
    return db.readDatabaseStream(in, false, false);
}

class FileBytes : public PlanTest
{
};

// What a read of a whole plan in pieces of piece bytes gives: its status
// (-1 when it threw), the newest error, and the plan written again.
struct ReadOutcome
{
    int status = OVErrC_ok;
    std::string error;
    std::string written;
};

ReadOutcome readInPieces(const std::string& text, size_t piece)
{
    OvTest::dropPendingErrors();
    const size_t usual = setPlanReadPiece(piece);
    OVDatabase db("OmvariProject");
    ReadOutcome outcome;
    try {
        outcome.status = readText(db, text);
    } catch (const OVErrDetails&) {
        outcome.status = -1;
    }
    setPlanReadPiece(usual);
    if (OVError::instance()->hasPendingError()) {
        std::ostringstream error;
        OVError::instance()->print(error);
        outcome.error = error.str();
        OvTest::dropPendingErrors();
    }
    if (outcome.status == OVErrC_ok)
        outcome.written = wholeText(db);
    return outcome;
}

TEST_F(FileBytes, APlanOfEveryLineKindReadsAndWritesAsBefore)
{
    // Escapes, carriage returns, leftovers and plain lines, old date and
    // variable forms, nested members, a tombstone past its week, an entry
    // of another tag at the top level.
    OVDatabase db("OmvariProject");
    ASSERT_EQ(readText(db, readFile(dataPath("plan_rich.in"))), OVErrC_ok);
    const std::string written = wholeText(db);
    expectDataFile("plan_rich.out", written);

    OVDatabase again("OmvariProject");
    ASSERT_EQ(readText(again, written), OVErrC_ok);
    EXPECT_EQ(wholeText(again), written);
}

TEST_F(FileBytes, APlanReadInSmallPiecesIsReadAsInOne)
{
    // Pieces from a byte up put their borders inside and between lines and
    // blocks and between a carriage return and its line feed, and make blocks
    // longer than a piece; a cut file fails as when it is read in one piece.
    const std::string rich = readFile(dataPath("plan_rich.in"));
    std::string crlf;
    for (const char c : rich) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    const std::string expected = readFile(dataPath("plan_rich.out"));
    for (size_t piece = 1; piece <= rich.size() + 1; ++piece) {
        SCOPED_TRACE(piece);
        const ReadOutcome plain = readInPieces(rich, piece);
        EXPECT_EQ(plain.status, OVErrC_ok);
        EXPECT_EQ(plain.written, expected);
        EXPECT_EQ(readInPieces(crlf, piece).written, expected);
    }
    // A top-level line split by a border is not taken in halves: the
    // version is read whole and refused.
    std::vector<std::string> damaged { "OVDatabase:7685\n!Version!10\n" };
    for (size_t length = 0; length < rich.size(); length += 37)
        damaged.push_back(rich.substr(0, length));
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text.size());
        const ReadOutcome whole = readInPieces(text, 1 << 20);
        const ReadOutcome pieces = readInPieces(text, 5);
        EXPECT_EQ(pieces.status, whole.status);
        EXPECT_EQ(pieces.error, whole.error);
        EXPECT_EQ(pieces.written, whole.written);
    }
}

TEST_F(FileBytes, SavedPlansPartialChangesAndTheIndexKeepTheirBytes)
{
    const std::string file = path("plan.ovp");
    {
        OVDatabase db("OmvariProject");
        ASSERT_EQ(db.openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
        for (int i = 0; i < 300; ++i)
            addUser(db, "Resource " + std::to_string(i), std::string());
        ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
        expectDataFile("plan_users.out", readFile(file));

        advance(60);
        ASSERT_GT(addUser(db, "Cleo\nsecond line", "Add user"), 0);
        advance(60);
        ASSERT_EQ(renameUser(db, 5, "Dora \\ Eve", "Rename"), OVErrC_ok);
        ASSERT_EQ(db.undo(), OVErrC_ok);
        ASSERT_EQ(db.redo(), OVErrC_ok);
        ASSERT_EQ(db.undo(), OVErrC_ok);
        advance(60);
        ASSERT_GT(addUser(db, "Finn", "Add user"), 0);
        expectDataFile("partial_changes.out", readFile(db.makePartialPath(file)));
        expectDataFile(
            "index_records.out", readFile(db.makePartPath(file, true) + OVDBConst::IndexExtension));
        ASSERT_EQ(db.close(), OVErrC_ok);
    }
    // Opened again, the partial changes are replayed onto the plan.
    OVDatabase db("OmvariProject");
    ASSERT_EQ(openPlan(db, file), OVErrC_ok);
    expectDataFile("plan_replayed.out", wholeText(db));
    ASSERT_EQ(db.close(), OVErrC_ok);
}

TEST_F(FileBytes, APlanLargerThanOneWrittenPieceSavesTheTextWrittenWhole)
{
    // The save hands its text to the file a megabyte at a time; a plan of
    // three megabytes, with escapes, must come out as a stream writes it.
    const std::string file = path("large.ovp");
    OVDatabase db("OmvariProject");
    ASSERT_EQ(db.openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
    std::string text = wholeText(db);
    const std::string padding(300, 'x');
    for (int i = 0; i < 10000; ++i) {
        text += "@O:\n{OVDBUser\n!Name!Resource " + std::to_string(i) + " \\n\\\\ " + padding
            + "\n!D+I!" + std::to_string(i + 1) + "\n!D+CT!000012000202024000000\n}\n";
    }
    ASSERT_EQ(readText(db, text), OVErrC_ok);
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    const std::string saved = readFile(file);
    EXPECT_GT(saved.size(), 3u << 20);
    EXPECT_EQ(saved, wholeText(db));
    ASSERT_EQ(db.close(), OVErrC_ok);
}

TEST(ClassBytes, EveryRegisteredClassWritesAsBeforeAndReadsBackToTheSameText)
{
    // 2024-03-01 12:00:00 UTC.
    OVClock::setFixed(1709294400LL * 1000000);
    OVObjectIndex* index = OVObjectIndex::instance();
    std::string all;
    for (int id = 0; id < index->count(); ++id) {
        const OVObjectIndexEntry* entry = index->findById(id);
        ASSERT_NE(entry, nullptr);
        SCOPED_TRACE(entry->name());
        OVObject* created = nullptr;
        ASSERT_EQ(entry->getCreateFunction()(&created, nullptr), OVErrC_ok);
        std::unique_ptr<OVObject> object(created);
        std::ostringstream text;
        ASSERT_EQ(object->writeObject(text, 0), OVErrC_ok);
        all += text.str();

        OVObject* read = nullptr;
        ASSERT_EQ(createFromText(text.str(), &read, 0), OVErrC_ok);
        std::unique_ptr<OVObject> back(read);
        std::ostringstream again;
        ASSERT_EQ(back->writeObject(again, 0), OVErrC_ok);
        EXPECT_EQ(again.str(), text.str());
    }
    expectDataFile("class_texts.out", all);
    OVClock::clearFixed();
}

} // namespace
} // namespace OvDbTest
