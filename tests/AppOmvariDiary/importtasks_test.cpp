// Task import from CSV files: the definitions' stored form and list, the checks that refuse a file,
// and the rows' effects.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/entry/repeatrule.h"
#include "AppOmvariDiary/diary/exchange/diaryimport.h"
#include "AppOmvariDiary/diary/exchange/importtasks.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "LibCore/idstring/ovidstring.h"
#include "LibCore/textstr/ovfieldtext.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/object/ovvarspec.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/dateset/ovdateset.h"
#include "entrytestplan.h"
#include "plantestsupport.h"
#include "tests/AppOmvariDiary/dateformatcases.h"
#include "tests/AppOmvariDiary/jobplan.h"
#include "tests/LibDate/zonescope.h"
#include "tests/common/filefaults.h"
#include "tests/common/raisedcapture.h"
#include "tests/common/testfiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <utility>

namespace {

using namespace Omvari;
using OvEntryTest::hours;
using OvEntryTest::utc;

// What replaceImportFile puts where: a file renamed over the import's own.
std::string replacement;
std::string replaced;

void replaceImportFile()
{
    EXPECT_EQ(std::rename(replacement.c_str(), replaced.c_str()), 0);
}

// The fixed clock, moved on a second by tickTheClock: an import that takes it between its check
// and its changes stamps them a second later than anything before it.
std::int64_t tickedTo = 0;

void tickTheClock()
{
    tickedTo += 1000000;
    OVClock::setFixed(tickedTo);
}

// A plan file with a "Job" spec (key variable "Code") that a "Project"
// entry holds as an array, and one project with two jobs in it.  The project
// stands at the top level, which holds "Default" entries: its spec inherits
// that one, or every read of the files would make it a "Default" entry.
class ImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(plan.createNew(path("plan.ovp"), true, "", false), OVErrC_ok);
        // Defined by their text, so that the specs read back from the files
        // (a take-back does) are the ones the run started with.
        auto* job = new OVObjectSpec("Job");
        job->setText("$<Code> = init(\"\");\n$<Owner> = init(\"\");\n");
        ASSERT_EQ(plan.addObjectSpec(job), OVErrC_ok);
        ASSERT_EQ(plan.resolveSpecInheritance(job, nullptr), OVErrC_ok);
        jobSpec = job->getId();
        auto* project = new OVObjectSpec("Project");
        project->setText("inherits Default;\n$[E] = ${Job}[];\n");
        ASSERT_EQ(plan.addObjectSpec(project), OVErrC_ok);
        ASSERT_EQ(plan.resolveSpecInheritance(project, nullptr), OVErrC_ok);

        ASSERT_EQ(plan.createEntry(nullptr, "", project->getId(), &folder), OVErrC_ok);
        folder->getProps()->setTitle("Folder");
        a1 = addJob("A1", 8);
        a2 = addJob("A2", 8);
        ASSERT_EQ(plan.commitTransaction("Setup"), OVErrC_ok);

        definition.setName("Weekly");
        definition.setFile(path("tasks.csv"));
        definition.setEntry(folder->getId());
        definition.setSpec(jobSpec);
        definition.setPreClose(false);
    }

    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    DiaryEntry* addJob(const std::string& code, double durationHours)
    {
        DiaryEntry* entry = nullptr;
        EXPECT_EQ(plan.createEntry(folder, "E", jobSpec, &entry), OVErrC_ok);
        entry->setEntryType('T');
        entry->getProps()->setTitle("Job " + code);
        entry->setVariable("Code", code, false);
        entry->getTime()->setDuration(hours(durationHours));
        return entry;
    }

    // Writes the file and runs the definition; the error it raised, if any.
    OvTest::Raised import(const std::string& csv)
    {
        OvTest::writeFile(path("tasks.csv"), csv);
        return OvTest::catchRaised([&] { status = definition.run(plan); });
    }

    DiaryEntry* byCode(const std::string& code)
    {
        for (int i = 0; i < folder->getChildCount(); ++i) {
            if (folder->getChild(i)->getVariableText("Code", false, false) == code)
                return folder->getChild(i);
        }
        return nullptr;
    }

    QTemporaryDir dir;
    Diary plan;
    int jobSpec = -1;
    DiaryEntry* folder = nullptr;
    DiaryEntry* a1 = nullptr;
    DiaryEntry* a2 = nullptr;
    ImportTasks definition;
    int status = OVErrC_ok;
};

TEST(DiaryImport, ListOperationsFindByExactNameAndFollowIds)
{
    DiaryImport list;
    ImportTasks weekly;
    weekly.setName("Weekly");
    weekly.setEntry(7);
    weekly.setSpec(9);
    ImportTasks daily;
    daily.setName("Daily");
    EXPECT_EQ(list.setImportTasks(weekly, 5), OVErrC_ok); // outside: appended
    EXPECT_EQ(list.setImportTasks(daily, -1), OVErrC_ok);
    EXPECT_EQ(list.findImportTasks("Weekly"), list.getImportTasks(0));
    EXPECT_EQ(list.findImportTasks("weekly"), nullptr);
    EXPECT_EQ(list.getImportTasks(2), nullptr);

    daily.setFile("new.csv");
    EXPECT_EQ(list.setImportTasks(daily, 1), OVErrC_ok); // inside: replaced
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_EQ(list.getImportTasks(1)->getFile(), "new.csv");
    const OVIdString names = list.getNames();
    ASSERT_EQ(names.count(), 2);
    EXPECT_EQ(names.idAt(1), 1);
    EXPECT_EQ(names.nameAt(1), "Daily");

    list.replaceId(7, 70);
    list.replaceId(9, 90);
    EXPECT_EQ(list.getImportTasks(0)->getEntry(), 70);
    EXPECT_EQ(list.getImportTasks(0)->getSpec(), 90);
    EXPECT_EQ(list.getImportTasks(0)->getName(), "Weekly");
    EXPECT_TRUE(list.getImportTasks(0)->getUpdate());

    list.removeImportTasks(2);
    list.removeImportTasks(0);
    ASSERT_EQ(list.getCount(), 1);
    EXPECT_EQ(list.getImportTasks(0)->getName(), "Daily");
    EXPECT_EQ(DiaryImport(list).getCount(), 0); // a copy starts empty
}

TEST(DiaryImport, DefinitionsTravelWithThePlanFile)
{
    Diary plan;
    ImportTasks definition;
    definition.setName("Weekly, \"all\"");
    definition.setFile("/tmp/tasks.csv");
    definition.setEntry(12);
    definition.setSpec(4);
    definition.setUpdate(false);
    definition.setDetails(false);
    definition.setUpdateRemaining(false);
    definition.setPreClose(false);
    definition.setClearTime(true);
    plan.getDiaryImport()->setImportTasks(definition, -1);
    plan.getDiaryImport()->setImportTasks(ImportTasks(), -1);

    const std::string text = OvPlanTest::planText(plan);
    Diary read;
    ASSERT_EQ(OvPlanTest::readPlan(read, text), OVErrC_ok);
    ASSERT_EQ(read.getDiaryImport()->getCount(), 2);
    const ImportTasks* back = read.getDiaryImport()->getImportTasks(0);
    EXPECT_EQ(back->getName(), "Weekly, \"all\"");
    EXPECT_EQ(back->getFile(), "/tmp/tasks.csv");
    EXPECT_EQ(back->getEntry(), 12);
    EXPECT_EQ(back->getSpec(), 4);
    EXPECT_FALSE(back->getUpdate());
    EXPECT_FALSE(back->getDetails());
    EXPECT_FALSE(back->getUpdateRemaining());
    EXPECT_FALSE(back->getPreClose());
    EXPECT_TRUE(back->getClearTime());
    EXPECT_TRUE(read.getDiaryImport()->getImportTasks(1)->getPreClose());
    EXPECT_EQ(OvPlanTest::planText(read), text);
    EXPECT_EQ(Diary(read).getDiaryImport()->getCount(), 2);

    // The plan renumbering an object moves the definitions with it.
    ASSERT_EQ(read.changeId(12, 40), OVErrC_ok);
    EXPECT_EQ(read.getDiaryImport()->getImportTasks(0)->getEntry(), 40);
}

TEST_F(ImportTest, ARefusedFileLeavesThePlanAndItsHistoryAsTheyWere)
{
    a1->getSpent()->addSpent(utc(2026, 3, 2, 9), hours(1), -1);
    ASSERT_EQ(plan.commitTransaction("Spent"), OVErrC_ok);
    definition.setPreClose(true);
    definition.setClearTime(true);
    const std::string before = OvPlanTest::planText(plan);
    const int folderId = folder->getId();
    const struct
    {
        const char* name;
        const char* csv;
        int spec; // 0: the job spec
        int entry; // 0: the folder; -2 the plan's own id
        const char* message;
    } cases[] = {
        { "missing file", nullptr, 0, 0, "Could not open the file " },
        { "no target", "Code\nA1\n", 0, 999, "Could not locate the entry to import to." },
        { "empty first line", "\nCode\n", 0, 0, "Row 1: There are no columns in the CSV file." },
        { "unknown spec", "Code\n", 999, 0, "Could not locate that object spec." },
        { "bad key", "Colour,Code\nx,A1\n", 0, 0,
            "Row 1: Cannot find the Colour variable in that spec." },
        { "ragged fifth record", "Code,Owner\nB1,x\nB2,y\nB3,z\nB4\n", 0, 0,
            "Row 5: Number of columns does not match Row 1." },
        { "field too many", "Code,Owner\nB1,x,extra\n", 0, 0,
            "Row 2: Number of columns does not match Row 1." },
        { "not a number", "Code,Remaining\nB1,2\nA1,soon\n", 0, 0,
            "Row 3: The Remaining value \"soon\" cannot be read." },
        { "no time", "Code,Spent\nB1,lots\n", 0, 0,
            "Row 2: The Spent value \"lots\" cannot be read." },
        { "no day", "Code,SpentDate\nB1,someday\n", 0, 0,
            "Row 2: The SpentDate value \"someday\" cannot be read." },
        { "cannot hold", "Code\nB1\n", 0, -2,
            "Row 2: Cannot create objects of that type at the top level of the database." },
        // An open quote would take every later row into one cell.
        { "unclosed quote", "Code,Owner\nB1,x\nB2,\"open\nB3,z\nB4,w\n", 0, 0,
            "Row 3: A quoted field is not closed." },
        { "unclosed header", "Code,\"Owner\nB1,x\n", 0, 0, "Row 1: A quoted field is not closed." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        definition.setSpec(c.spec ? c.spec : jobSpec);
        definition.setEntry(c.entry == -2 ? plan.getId() : c.entry ? c.entry : folderId);
        OvTest::Raised raised;
        if (c.csv) {
            raised = import(c.csv);
        } else {
            definition.setFile(path("absent.csv"));
            raised = OvTest::catchRaised([&] { status = definition.run(plan); });
            definition.setFile(path("tasks.csv"));
        }
        EXPECT_TRUE(isError(status));
        EXPECT_EQ(raised.details.rfind(c.message, 0), 0u) << raised.details;
        EXPECT_TRUE(OvPlanTest::planText(plan) == before);
        EXPECT_EQ(plan.getUndoText(), "Spent");
    }
}

// A value its field refuses refuses the file, whether the row updates an object (refused
// before the plan changes) or makes one (refused as it is made, and taken back): the error
// names the row and why, and the plan, the fields and their variables stay as they were.  The
// same columns with values of their kinds are written.
TEST_F(ImportTest, AValueItsFieldRefusesNamesTheRowAndLeavesThePlan)
{
    // Top-level tasks keyed by their title, as the plan's files hold them: a take-back
    // returns there.
    const int keptId = OvPlanTest::addEntry(plan, nullptr, 'T', "Kept")->getId();
    ASSERT_EQ(plan.commitTransaction("Kept"), OVErrC_ok);
    ASSERT_EQ(plan.dropUncommittedChanges(), OVErrC_ok);
    definition.setEntry(plan.getId());
    definition.setSpec(plan.findObjectSpec("Default")->getId());
    const std::string monday = utc(2026, 3, 2, 9).format("");
    const struct
    {
        const char* field;
        std::string valid;
        const char* refused;
        const char* kind;
    } cases[] = {
        { "Priority", "9", "xyz", "number" },
        { "Complete", "40", "7abc", "percentage" },
        { "Duration", "2h", "5 mangos", "duration" },
        { "Start_After", monday, "notadate", "date" },
    };
    for (const auto& c : cases) {
        for (const char* key : { "Kept", "Made" }) {
            SCOPED_TRACE(std::string(c.field) + " for " + key);
            const std::string before = OvPlanTest::planText(plan);
            DiaryEntry* kept = plan.getEntry(keptId);
            const std::string field = kept->getFieldText(c.field, "");
            const std::string variable = kept->getVariableText(c.field, false, false);
            const OvTest::Raised raised = import(
                std::string("Title,") + c.field + "\nFirst,\n" + key + "," + c.refused + "\n");
            EXPECT_TRUE(isError(status));
            EXPECT_EQ(raised.details,
                "Row 3: " + fieldLabel(c.field) + ": Invalid " + c.kind + " value: " + c.refused);
            EXPECT_TRUE(OvPlanTest::planText(plan) == before);
            EXPECT_EQ(plan.getUndoText(), "Kept");
            kept = plan.getEntry(keptId);
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(kept->getFieldText(c.field, ""), field);
            EXPECT_EQ(kept->getVariableText(c.field, false, false), variable);
        }
    }
    std::string header = "Title";
    std::string values = "Kept";
    for (const auto& c : cases) {
        header += std::string(",") + c.field;
        values += "," + c.valid;
    }
    const OvTest::Raised raised = import(header + "\n" + values + "\n");
    ASSERT_EQ(status, OVErrC_ok) << raised.details;
    DiaryEntry* kept = plan.getEntry(keptId);
    EXPECT_EQ(kept->getFieldText("Priority", ""), "9");
    EXPECT_EQ(kept->getFieldText("Complete", ""), "40%");
    EXPECT_EQ(kept->getTime()->getDuration(), hours(2));
    EXPECT_EQ(kept->getFieldText("Start_After", ""), monday);
}

// An error about the file says what the type would take, and shows what the
// file holds as text a person can read: bytes that do not show are escaped,
// and a long value is cut, so a binary file never fills the message box.
TEST_F(ImportTest, ErrorsNameTheAcceptedColumnsAndShowTheFileEscapedAndShort)
{
    const OVObjectSpec* job = plan.getObjectSpec(jobSpec);
    std::string variables;
    for (int i = 0; i < job->getVarSpecCount(); ++i)
        variables += (i ? ", " : "") + job->getVarSpec(i)->getTag();
    ASSERT_NE(variables.find("Code, Owner"), std::string::npos) << variables;

    // A header of binary bytes (no line end, comma or quote), longer than
    // any message should be.
    std::string binary("\x1b[2J\xff\xfe\x00", 7);
    binary.resize(200000);
    for (std::size_t i = 7; i < binary.size(); ++i) {
        const char c = static_cast<char>((i * 131) % 256);
        binary[i] = c == '\n' || c == ',' || c == '"' ? '.' : c;
    }
    const struct
    {
        const char* name;
        std::string csv;
        std::string message; // whole; else the start of it
        bool whole;
    } cases[] = {
        { "natural header", "Key,Title,Work,Due\nA1,x,1,2\n",
            "Row 1: Cannot find the Key variable in that spec. The first column must name one of "
            "the type's variables: "
                + variables + "; the other columns may also be SpentDate.",
            true },
        { "binary header", binary + "\nA1\n", "Row 1: Cannot find the \\x1b[2J\\xff\\xfe\\x00",
            false },
        { "control byte in a value", "Code,Remaining\nB1,\x07soon\\\n",
            "Row 2: The Remaining value \"\\x07soon\\\\\" cannot be read.", true },
        { "long value", "Code,Spent\nB1," + std::string(5000, 'z') + "\n",
            "Row 2: The Spent value \"" + std::string(60, 'z') + "...\" cannot be read.", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OvTest::Raised raised = import(c.csv);
        EXPECT_TRUE(isError(status));
        if (c.whole) {
            EXPECT_EQ(raised.details, c.message);
        } else {
            EXPECT_EQ(raised.details.rfind(c.message, 0), 0u) << raised.details;
        }
        EXPECT_LT(raised.details.size(), 1000u);
        for (const char byte : raised.details) {
            const auto code = static_cast<unsigned char>(byte);
            ASSERT_TRUE(code >= 0x20 && code < 0x7f) << raised.details;
        }
    }
}

// A saved definition may name any path: only a regular file within the size
// bound is read, and anything else is refused at once, before a byte of it
// is read and before the plan changes.
TEST_F(ImportTest, OnlyRegularFilesWithinTheBoundAreRead)
{
    const std::string before = OvPlanTest::planText(plan);
    const std::string fifo = path("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = path("large.csv");
    {
        QFile sparse(QString::fromStdString(large));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        sparse.write("Code\n");
        ASSERT_TRUE(sparse.resize((std::int64_t(ImportTasks::maxFileMegabytes) << 20) + 1));
    }
    const std::string notRegular = "; a task import reads only regular files.";
    const std::pair<std::string, std::string> cases[] = {
        { "/dev/zero", "The file /dev/zero is not a regular file" + notRegular },
        { fifo, "The file " + fifo + " is not a regular file" + notRegular },
        { dir.path().toStdString(), "The file " + dir.path().toStdString() + " is not" },
        { "/proc/self/status", "The file /proc/self/status is not a regular file" + notRegular },
        { large, "The file " + large + " is larger than 64 MB, the most a task import reads." },
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        definition.setFile(file);
        const OvTest::Raised raised = OvTest::catchRaised([&] { status = definition.run(plan); });
        EXPECT_TRUE(isError(status));
        EXPECT_EQ(raised.details.rfind(message, 0), 0u) << raised.details;
        EXPECT_TRUE(OvPlanTest::planText(plan) == before);
    }
}

// Past the most rows a run takes, the file is refused before the plan changes.
TEST_F(ImportTest, AFileWithTooManyRowsIsRefusedBeforeThePlanChanges)
{
    const std::string before = OvPlanTest::planText(plan);
    std::string csv = "Code\n";
    for (int i = 0; i <= ImportTasks::maxRows; ++i)
        csv += "N" + std::to_string(i) + "\n";
    const OvTest::Raised raised = import(csv);
    EXPECT_TRUE(isError(status));
    EXPECT_EQ(raised.details,
        "Row " + std::to_string(ImportTasks::maxRows + 2) + ": The file holds more than "
            + std::to_string(ImportTasks::maxRows) + " rows, the most a task import reads.");
    EXPECT_TRUE(OvPlanTest::planText(plan) == before);
}

// Every row finds its object through one index of the plan, not a walk of
// the plan per row: the entries looked at grow with the plan plus the file.
TEST_F(ImportTest, RowsFindTheirObjectsThroughAnIndex)
{
    const int existing = 200;
    for (int i = 0; i < existing; ++i)
        addJob("E" + std::to_string(i), 8);
    ASSERT_EQ(plan.commitTransaction("More jobs"), OVErrC_ok);
    std::string csv = "Code,Owner\n";
    for (int i = 0; i < existing; ++i)
        csv += "E" + std::to_string(i) + ",old\n";
    for (int i = 0; i < existing; ++i)
        csv += "F" + std::to_string(i) + ",new\n";
    csv += "F0,again\n"; // found among the objects this run made
    const OvTest::Raised raised = import(csv);
    ASSERT_EQ(status, OVErrC_ok) << raised.details;
    ASSERT_EQ(folder->getChildCount(), 2 + 2 * existing);
    EXPECT_EQ(byCode("E7")->getVariableText("Owner", false, false), "old");
    EXPECT_EQ(byCode("F0")->getVariableText("Owner", false, false), "again");
    const long long rows = 2 * existing + 1;
    const long long entries = 2 + 2 * existing + 1; // the jobs, the new ones and the folder
    EXPECT_LE(ImportTasks::entryVisitsForTest(), 3 * (entries + 2 * rows));
}

TEST_F(ImportTest, AFailureWhileApplyingTakesBackWhatWasApplied)
{
    OvEntryTest::FixedClock clock(utc(2026, 3, 11, 15));
    DiaryEntry* kept = OvPlanTest::addEntry(plan, nullptr, 'T', "Kept");
    kept->getTime()->setDuration(hours(8));
    kept->getSpent()->addSpent(utc(2026, 3, 2, 9), hours(1), -1);
    ASSERT_EQ(plan.commitTransaction("Spent"), OVErrC_ok);
    // Top-level tasks keyed by their title; every step of applying has work.
    definition.setEntry(plan.getId());
    definition.setSpec(plan.findObjectSpec("Default")->getId());
    definition.setPreClose(true);
    definition.setClearTime(true);
    // The plan as its files hold it, which is what a take-back returns to.
    ASSERT_EQ(plan.dropUncommittedChanges(), OVErrC_ok);
    const std::string partial = OVDatabase::makePartialPath(path("plan.ovp"));
    const std::string before = OvPlanTest::planText(plan);
    const std::string recorded = OvTest::readFile(partial);
    const std::string csv = "Title,Resource,Remaining,Spent\n"
                            "New one,Kim,2,1h\n"
                            "Kept,Kim,1,2h\n"
                            "New two,Lee,3,\n";
    // A failing first, middle and last row, and a failing commit.
    for (const int step : { 2, 3, 4, 5 }) {
        SCOPED_TRACE(step);
        ImportTasks::setFailingStepForTest(step);
        const OvTest::Raised raised = import(csv);
        ImportTasks::setFailingStepForTest(0);
        EXPECT_NE(raised.details.find("as the test asked"), std::string::npos) << raised.details;
        EXPECT_TRUE(OvPlanTest::planText(plan) == before);
        EXPECT_EQ(OvTest::readFile(partial), recorded);
        EXPECT_EQ(plan.getUndoText(), "Spent");
        EXPECT_EQ(plan.findResource("Kim"), nullptr);
    }

    // The plan goes on: the same file imports once nothing fails.
    const OvTest::Raised succeeded = import(csv);
    ASSERT_EQ(succeeded.code, -1) << succeeded.details;
    EXPECT_NE(plan.findResource("Lee"), nullptr);
    EXPECT_EQ(plan.getUndoText(), "Import Tasks");
    EXPECT_NE(OvTest::readFile(partial), recorded);
}

// A session runs on a job and another job holds a change not yet committed (a title, as a
// command line sets it) when the disk of the recovery files refuses the import's commit: the
// import goes whole (the job it closed, the time it cleared, the row it updated, the job it
// made), while the session runs on with all its time and the other change stays, through a
// save and a reopen.
TEST_F(ImportTest, AnImportWhoseCommitIsRefusedKeepsTheRunningSessionAndItsTime)
{
    const std::int64_t hour = 3600LL * 1000000;
    const std::int64_t start = utc(2026, 3, 11, 9).toTimeT() * 1000000;
    const struct Clock
    {
        ~Clock() { OVClock::clearFixed(); }
    } clock;
    OVClock::setFixed(start);
    const int timed = a1->getId();
    const int closed = a2->getId();
    ASSERT_EQ(plan.startSession(timed, -1), OVErrC_ok);
    OVClock::setFixed(start + 2 * hour);
    ASSERT_EQ(plan.updateSession(), OVErrC_ok);
    a2->getProps()->setTitle("Set by a command");
    definition.setPreClose(true);
    definition.setClearTime(true);
    const std::string partial = OVDatabase::makePartialPath(path("plan.ovp"));
    const std::string recorded = OvTest::readFile(partial);
    const std::string before = OvPlanTest::planText(plan);
    {
        OvTest::FileFaults faults;
        faults.failWrites(".bpu", ENOSPC);
        const OvTest::Raised raised = import("Code,Owner\nA1,Kim\nB1,Lee\n");
        EXPECT_EQ(faults.failedWrites, 1);
        EXPECT_TRUE(isError(status) || raised.code != -1) << "the refused commit was not said";
    }
    EXPECT_TRUE(OvPlanTest::planText(plan) == before);
    EXPECT_EQ(OvTest::readFile(partial), recorded);
    ASSERT_NE(plan.getSessionEntry(), nullptr) << "the session ended";
    EXPECT_EQ(plan.getSessionEntry()->getId(), timed);
    EXPECT_EQ(plan.getEntry(closed)->getProps()->getTitle(), "Set by a command");
    EXPECT_FALSE(plan.getEntry(closed)->isComplete());
    EXPECT_EQ(byCode("B1"), nullptr);
    EXPECT_EQ(plan.getEntry(timed)->getVariableText("Owner", false, false), "");

    OVClock::setFixed(start + 3 * hour);
    ASSERT_EQ(plan.stopSession(), OVErrC_ok);
    OVDateSlot always;
    always.setInfinite();
    EXPECT_EQ(plan.getEntry(timed)->sumTimeSpent(always, -1).getTotalSeconds(), 3 * 3600);
    ASSERT_EQ(plan.commitTransaction("Rename"), OVErrC_ok);
    ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
    Diary reopened;
    ASSERT_EQ(reopened.openReadOnly(path("plan.ovp"), true, true, "", true), OVErrC_ok);
    EXPECT_EQ(reopened.getEntry(timed)->sumTimeSpent(always, -1).getTotalSeconds(), 3 * 3600);
    EXPECT_EQ(reopened.getEntry(closed)->getProps()->getTitle(), "Set by a command");
}

// A session runs on a job through an import that fails on its last row (taken back), then the
// same import that succeeds, its Undo and its Redo: on a job whose details and remaining work the
// file changes, and on a job the file leaves out, which the import closes.  After each the
// session still runs on its job, and stopped at last it has recorded all its time.
TEST_F(ImportTest, AnImportItsTakeBackItsUndoAndItsRedoKeepTheRunningSession)
{
    const std::int64_t hour = 3600LL * 1000000;
    const struct Clock
    {
        ~Clock() { OVClock::clearFixed(); }
    } clock;
    std::int64_t at = utc(2026, 3, 11, 9).toTimeT() * 1000000;
    OVClock::setFixed(at);
    const int folderId = folder->getId();
    const struct
    {
        const char* what;
        const char* timed; // the job the session runs on
        bool preClose;
        const char* csv;
        const char* made; // the job the import makes
    } cases[] = {
        { "a job the file changes", "A1", false, "Code,Details,Remaining\nA1,first,2\nB1,made,3\n",
            "B1" },
        { "a job the file leaves out", "A2", true, "Code,Owner\nA1,Kim\nB2,Lee\n", "B2" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        definition.setPreClose(each.preClose);
        const int timed = byCode(each.timed)->getId();
        ASSERT_EQ(plan.startSession(timed, -1), OVErrC_ok);
        const auto stillRuns = [&](const char* after) {
            SCOPED_TRACE(after);
            folder = plan.getEntry(folderId);
            at += hour;
            OVClock::setFixed(at);
            ASSERT_EQ(plan.updateSession(), OVErrC_ok);
            ASSERT_NE(plan.getSessionEntry(), nullptr) << "the session ended";
            EXPECT_EQ(plan.getSessionId(), timed);
            EXPECT_FALSE(plan.getSessionEntry()
                             ->getSpent()
                             ->getCurrentSession()
                             .getSlot()
                             .getStart()
                             .isInfinite())
                << "the session ended";
        };
        ImportTasks::setFailingStepForTest(3);
        const OvTest::Raised failed = import(each.csv);
        ImportTasks::setFailingStepForTest(0);
        EXPECT_NE(failed.details.find("as the test asked"), std::string::npos) << failed.details;
        ASSERT_NO_FATAL_FAILURE(stillRuns("an import taken back"));
        const OvTest::Raised succeeded = import(each.csv);
        ASSERT_EQ(succeeded.code, -1) << succeeded.details;
        ASSERT_NE(byCode(each.made), nullptr);
        ASSERT_NO_FATAL_FAILURE(stillRuns("an import"));
        ASSERT_EQ(plan.getUndoText(), "Import Tasks");
        ASSERT_EQ(plan.undoKeepingDates(false), OVErrC_ok);
        ASSERT_NO_FATAL_FAILURE(stillRuns("its Undo"));
        EXPECT_EQ(byCode(each.made), nullptr);
        ASSERT_EQ(plan.undoKeepingDates(true), OVErrC_ok);
        ASSERT_NO_FATAL_FAILURE(stillRuns("its Redo"));
        EXPECT_NE(byCode(each.made), nullptr);

        ASSERT_EQ(plan.stopSession(), OVErrC_ok);
        OVDateSlot always;
        always.setInfinite();
        EXPECT_EQ(plan.getEntry(timed)->sumTimeSpent(always, -1).getTotalSeconds(), 4 * 3600);
    }
}

// Imports that set variables alone (one a row sets twice, one an earlier set made, one
// cleared, one never set before) or change more of a task (details, remaining work), and make a
// job under the folder, each with its commit refused while the clock's second ticks (before the
// run and between its check and its changes): every entry as it was, the files as they were,
// nothing kept; then the same import succeeds, keeps nothing once committed, and its Undo gives
// the plan back.
TEST_F(ImportTest, ARefusedImportLeavesEveryEntryAsItWasAndTheNextImportAndItsUndoGoOn)
{
    const struct Clock
    {
        ~Clock()
        {
            ImportTasks::setAfterCheckForTest(nullptr);
            OVClock::clearFixed();
        }
    } clock;
    tickedTo = utc(2026, 3, 11, 9).toTimeT() * 1000000;
    OVClock::setFixed(tickedTo);
    a2->setVariable("Owner", "Old", false);
    DiaryEntry* a3 = addJob("A3", 4);
    a3->getProps()->setDetails("notes");
    ASSERT_EQ(plan.commitTransaction("Owners"), OVErrC_ok);
    const int folderId = folder->getId();
    const std::string partial = OVDatabase::makePartialPath(path("plan.ovp"));
    const struct
    {
        const char* what;
        const char* csv;
        const char* a1Owner; // once imported
        const char* a3Details;
    } cases[] = {
        { "variables", "Code,Owner\nA1,Kim\nA2,\nA3,Lee\nA1,Max\nN1,New\n", "Max", "notes" },
        { "details and remaining work",
            "Code,Owner,Details,Remaining\nA1,Kim,first,2\nA2,,,\nA3,Lee,,1\nN1,New,made,3\n",
            "Kim", "" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const std::string recorded = OvTest::readFile(partial);
        const std::string before = OvPlanTest::planText(plan);
        tickTheClock();
        ImportTasks::setAfterCheckForTest(&tickTheClock);
        ImportTasks::setFailingStepForTest(100);
        const OvTest::Raised raised = import(each.csv);
        ImportTasks::setFailingStepForTest(0);
        ImportTasks::setAfterCheckForTest(nullptr);
        EXPECT_NE(raised.details.find("as the test asked"), std::string::npos) << raised.details;
        EXPECT_TRUE(OvPlanTest::planText(plan) == before);
        EXPECT_EQ(OvTest::readFile(partial), recorded);
        EXPECT_EQ(plan.getUndoText(), "Owners");
        EXPECT_EQ(plan.keptForTakeBack(), 0u);
        EXPECT_EQ(folder->getChildCount(), 3);
        EXPECT_EQ(byCode("N1"), nullptr);
        EXPECT_EQ(a2->getVariableText("Owner", false, false), "Old");
        EXPECT_EQ(a3->getProps()->getDetails(), "notes");

        const OvTest::Raised succeeded = import(each.csv);
        ASSERT_EQ(succeeded.code, -1) << succeeded.details;
        EXPECT_EQ(plan.keptForTakeBack(), 0u);
        EXPECT_EQ(a1->getVariableText("Owner", false, false), each.a1Owner);
        EXPECT_EQ(a3->getProps()->getDetails(), each.a3Details);
        EXPECT_EQ(a2->getVariableText("Owner", false, false), "");
        EXPECT_EQ(a3->getVariableText("Owner", false, false), "Lee");
        ASSERT_NE(byCode("N1"), nullptr);
        EXPECT_EQ(plan.getUndoText(), "Import Tasks");

        ASSERT_EQ(plan.undo(), OVErrC_ok);
        folder = plan.getEntry(folderId);
        ASSERT_NE(folder, nullptr);
        a1 = byCode("A1");
        a2 = byCode("A2");
        a3 = byCode("A3");
        ASSERT_TRUE(a1 && a2 && a3);
        EXPECT_EQ(plan.getUndoText(), "Owners");
        EXPECT_EQ(folder->getChildCount(), 3);
        EXPECT_EQ(a1->getVariableText("Owner", false, false), "");
        EXPECT_EQ(a2->getVariableText("Owner", false, false), "Old");
        EXPECT_EQ(a3->getProps()->getDetails(), "notes");
    }
}

TEST_F(ImportTest, RowsFindCreateAndSkipObjectsByTheirKey)
{
    // An empty key is skipped, the key twice updates the one new object, a
    // quoted empty last column is a column, the empty line ends the data.
    const OvTest::Raised raised = import("Code,Owner,Details\n"
                                         "A1,Ann,\"first, with a comma\"\n"
                                         ",Nobody,ignored\n"
                                         "B1,Bob,made\n"
                                         "B1,Bea,again\n"
                                         "\"E1\",\"Eve\",\"\"\n"
                                         "\n"
                                         "C1,Cid,never\n");
    ASSERT_EQ(status, OVErrC_ok) << raised.details;
    ASSERT_EQ(folder->getChildCount(), 4);
    ASSERT_NE(byCode("E1"), nullptr);
    EXPECT_EQ(byCode("E1")->getVariableText("Owner", false, false), "Eve");
    EXPECT_EQ(a1->getVariableText("Owner", false, false), "Ann");
    EXPECT_EQ(a1->getProps()->getDetails(), "first, with a comma");
    DiaryEntry* b1 = byCode("B1");
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(b1->getVariableText("Owner", false, false), "Bea");
    EXPECT_EQ(b1->getProps()->getDetails(), "again");
    EXPECT_EQ(byCode("C1"), nullptr);
    EXPECT_EQ(plan.getUndoText(), "Import Tasks");

    // Without updates, known keys stay as they are while new ones are made in full.
    definition.setUpdate(false);
    definition.setDetails(false);
    ASSERT_EQ(import("Code,Owner,Details\nA1,Zed,changed\nD1,Dan,new\n").code, -1);
    EXPECT_EQ(a1->getVariableText("Owner", false, false), "Ann");
    EXPECT_EQ(a1->getProps()->getDetails(), "first, with a comma");
    ASSERT_NE(byCode("D1"), nullptr);
    EXPECT_EQ(byCode("D1")->getVariableText("Owner", false, false), "Dan");
    EXPECT_EQ(byCode("D1")->getProps()->getDetails(), "");
}

// Each object is asked for its own variables: one whose list lacks the column's variable, after
// one that holds it, keeps its list as it was, and the objects around it take their values.
TEST_F(ImportTest, AColumnWritesOnlyTheObjectsThatHaveItsVariable)
{
    const int owner = a2->findVariableIndex("Owner");
    ASSERT_GE(owner, 0);
    ASSERT_EQ(a2->removeVariable(owner), OVErrC_ok);
    const int variables = a2->getVariableCount(false);

    const OvTest::Raised raised = import("Code,Owner\nA1,Ann\nA2,Lee\nB1,Bob\n");
    ASSERT_EQ(status, OVErrC_ok) << raised.details;
    EXPECT_EQ(a1->getVariableText("Owner", false, false), "Ann");
    EXPECT_LT(a2->findVariableIndex("Owner"), 0);
    EXPECT_EQ(a2->getVariableCount(false), variables);
    ASSERT_NE(byCode("B1"), nullptr);
    EXPECT_EQ(byCode("B1")->getVariableText("Owner", false, false), "Bob");
}

// A column of a date variable is read in the user's date format and kept year first, so the
// imported day stays when the Date Format changes; a text column of the same value keeps it as
// written.
TEST_F(ImportTest, ADateColumnKeepsItsDayWhenTheDateFormatChanges)
{
    const OVVarSpec due("Due", "", false, false, false, false, false, OVVarSpec::TypeDate, "");
    a1->addVariable(new OVVariable(due, "", true));
    OVLocale& locale = OVLocale::instance();
    const int formatBefore = locale.getDateFormatIndex();
    locale.setDateFormat(0); // "dd/mm/yy"
    const OvTest::Raised raised = import("Code,Due,Owner\nA1,05/01/27 09:00,05/01/27 09:00\n");
    ASSERT_EQ(status, OVErrC_ok) << raised.details;
    EXPECT_EQ(a1->getVariableText("Due", false, false), "2027-01-05 09:00:00");
    EXPECT_EQ(a1->getVariableText("Owner", false, false), "05/01/27 09:00");
    locale.setDateFormat(4); // "mm/dd/yy"
    EXPECT_EQ(OVDate::fromText(a1->getVariableText("Due", false, false)),
        OVDate(2027, 0, 4, 9, 0, 0, 0, OVZoneLocal));
    locale.setDateFormat(formatBefore);
}

TEST_F(ImportTest, RemainingHoursSetTheCompletion)
{
    const struct
    {
        const char* remaining;
        bool updateRemaining;
        double before;
        double after;
    } cases[] = {
        { "0", true, 0, 100 }, { "2", true, 0, 75 }, { "10", true, 0, 0 },
        { "", true, 50, 50 }, // blank: no value
        { " 2 ", true, 50, 75 }, { "2", false, 50, 50 }, // touched, and the file may not change it
        { "2", false, 0, 75 }, // untouched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.remaining) + (c.updateRemaining ? " update" : " keep"));
        DiaryEntry* entry = addJob("R", 8);
        entry->setCompletion(c.before, false);
        definition.setUpdateRemaining(c.updateRemaining);
        const OvTest::Raised raised
            = import(std::string("Code,Remaining\nR,") + c.remaining + "\n");
        ASSERT_EQ(status, OVErrC_ok) << raised.details;
        EXPECT_DOUBLE_EQ(entry->getTime()->getCompletion(), c.after);
        entry->getProps()->setTitle("done");
        entry->setVariable("Code", "old", false);
    }
}

// A Remaining value is a plain decimal number of hours in the C form, from 0 to the most a task's
// length holds: any other text refuses the whole file, naming the row, the column and, for a
// number out of range, why; the numbers it reads set the completion as written.
TEST_F(ImportTest, ARemainingValueIsReadExactly)
{
    const std::string tooMany = ": the hours must be at most 596523";
    const struct
    {
        std::string text;
        std::string reason;
    } refused[] = {
        { "1e2", "" },
        { "0x10", "" },
        { "inf", "" },
        { "nan", "" },
        { "1,5", "" },
        { "2h", "" },
        { "2 apples", "" },
        { "1.2.3", "" },
        { ".", "" },
        { "+", "" },
        { "+-2", "" },
        { "1 000", "" },
        { "-2", ": the hours must be 0 or more" },
        { "-0.5", ": the hours must be 0 or more" },
        { "596524", tooMany },
        { std::string(400, '9'), tooMany },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        const std::string undoBefore = plan.getUndoText();
        const std::string before = OvPlanTest::planText(plan);
        const OvTest::Raised raised = import("Code,Remaining\nA1,2\nA2,\"" + c.text + "\"\n");
        EXPECT_TRUE(isError(status));
        // A long value shows cut short: the message is checked at both ends.
        const std::string& said = raised.details;
        const std::string ending = "\" cannot be read" + c.reason + ".";
        EXPECT_EQ(said.rfind("Row 3: The Remaining value \"", 0), 0u) << said;
        EXPECT_EQ(said.substr(said.size() - std::min(said.size(), ending.size())), ending);
        EXPECT_TRUE(OvPlanTest::planText(plan) == before);
        EXPECT_EQ(plan.getUndoText(), undoBefore);
    }
    const struct
    {
        const char* text;
        double completion; // of a task of 8 hours
    } read[] = {
        { "2.5", 68.75 },
        { ".5", 93.75 },
        { "2.", 75 },
        { "+2", 75 },
        { "0", 100 },
        { "596523", 0 },
    };
    for (const auto& c : read) {
        SCOPED_TRACE(c.text);
        const OvTest::Raised raised = import(std::string("Code,Remaining\nA1,") + c.text + "\n");
        ASSERT_EQ(status, OVErrC_ok) << raised.details;
        EXPECT_DOUBLE_EQ(a1->getTime()->getCompletion(), c.completion);
    }
}

// Between two digits only a digit or the point keeps a Remaining value a number: every other
// byte refuses it.
TEST_F(ImportTest, ARemainingValueTakesNoOtherByteBetweenItsDigits)
{
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        SCOPED_TRACE(byte);
        const std::string inner = c == '"' ? std::string("\"\"") : std::string(1, c);
        import("Code,Remaining\nA1,\"1" + inner + "5\"\n");
        const bool number = (c >= '0' && c <= '9') || c == '.';
        EXPECT_EQ(status == OVErrC_ok, number);
    }
}

TEST_F(ImportTest, SpentTimeAndResourcesFromTheFile)
{
    OvEntryTest::FixedClock clock(utc(2026, 3, 11, 15));
    const OvTest::Raised raised = import("Code,Resource,Spent,SpentDate\n"
                                         "A1,Kim,2h,4-Mar-2026\n"
                                         "A2,Kim,1h,\n"
                                         "B1,Kim,0,\n");
    ASSERT_EQ(status, OVErrC_ok) << raised.details;
    int kims = 0;
    for (int i = 0; i < plan.getResourceCount(); ++i)
        kims += plan.getResourceAt(i)->getName() == "Kim" ? 1 : 0;
    EXPECT_EQ(kims, 1);
    const Resource* kim = plan.findResource("Kim");
    ASSERT_NE(kim, nullptr);
    EXPECT_EQ(a1->getProps()->getResource(), kim->getId());
    EXPECT_EQ(byCode("B1")->getProps()->getResource(), kim->getId());
    const OVDateSet& a1Spent = a1->getSpent()->getSession();
    ASSERT_GT(a1Spent.size(), 0);
    EXPECT_EQ(a1Spent.getDuration(OVDateSlot(utc(2026, 3, 4), utc(2026, 3, 5), true), kim->getId()),
        hours(2));
    EXPECT_EQ(a2->getSpent()->getSession().getDuration(
                  OVDateSlot(utc(2026, 3, 11), utc(2026, 3, 12), true), kim->getId()),
        hours(1));
    EXPECT_EQ(byCode("B1")->getSpent()->getSession().size(), 0);
    EXPECT_EQ(plan.getUndoText(), "Import Tasks");
}

// The file is read once: a refused file renamed over the checked one between the passes changes
// nothing that is applied.  What goes in is the file as it was checked, and no value of the
// other file is stored (no infinite priority, no completion or due date from a word).
TEST_F(ImportTest, WhatIsAppliedIsTheFileAsItWasChecked)
{
    // Top-level tasks keyed by their title, as the plan's files hold them.
    const int keptId = OvPlanTest::addEntry(plan, nullptr, 'T', "Kept")->getId();
    ASSERT_EQ(plan.commitTransaction("Kept"), OVErrC_ok);
    ASSERT_EQ(plan.dropUncommittedChanges(), OVErrC_ok);
    const int entries = plan.getTopEntryCount();
    definition.setEntry(plan.getId());
    definition.setSpec(plan.findObjectSpec("Default")->getId());
    const std::string due = utc(2027, 1, 5, 9).format("");
    const std::string refused
        = "Title,Priority,Complete,Due_Date\nKept,inf,abc,junk\nSneaked,1,1,\n";
    replacement = path("refused.csv");
    replaced = path("tasks.csv");
    OvTest::writeFile(replacement, refused);
    ImportTasks::setAfterCheckForTest(&replaceImportFile);
    const OvTest::Raised raised
        = import("Title,Priority,Complete,Due_Date\nKept,5,40," + due + "\n");
    ImportTasks::setAfterCheckForTest(nullptr);
    ASSERT_EQ(status, OVErrC_ok) << raised.details;
    EXPECT_EQ(OvTest::readFile(path("tasks.csv")), refused); // replaced while the run went on
    const DiaryEntry* kept = plan.getEntry(keptId);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getFieldText("Priority", ""), "5");
    EXPECT_EQ(kept->getFieldText("Complete", ""), "40%");
    EXPECT_EQ(kept->getFieldText("Due_Date", ""), due);
    EXPECT_EQ(plan.getTopEntryCount(), entries);
    EXPECT_EQ(plan.getUndoText(), "Import Tasks");
}

// A Spent length is read as the entry editor reads one: minutes or seconds past 59 after a
// colon, a sign or a word that is no unit refuse the whole file, naming the row, the column and
// why, and no row's time goes in; the lengths it reads go in as written.
TEST_F(ImportTest, ASpentLengthIsReadExactly)
{
    OvEntryTest::FixedClock clock(utc(2026, 3, 11, 15));
    const struct
    {
        const char* text;
        const char* reason;
    } refused[] = {
        { "1:75", ": the minutes must be below 60" },
        { "0:90", ": the minutes must be below 60" },
        { "1:30:75", ": the seconds must be below 60" },
        { "-2h", "" },
        { "2 apples", "" },
        { "1,5",
            ": write it with '.' as the decimal point and ',' only between groups of three "
            "digits, as in 12,345.5" },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        const std::string before = OvPlanTest::planText(plan);
        const OvTest::Raised raised = import(
            std::string("Code,Spent,SpentDate\nA1,2h,2026-03-02\nB1,\"") + c.text + "\",\n");
        EXPECT_TRUE(isError(status));
        EXPECT_EQ(raised.details,
            std::string("Row 3: The Spent value \"") + c.text + "\" cannot be read" + c.reason
                + ".");
        EXPECT_TRUE(OvPlanTest::planText(plan) == before);
        EXPECT_EQ(plan.getUndoText(), "Setup");
    }
    const struct
    {
        const char* text;
        double hours;
    } read[] = {
        { "1:30", 1.5 },
        { "0:45", 0.75 },
        { "1:30:36", 1.51 },
        { "2h", 2 },
        { "90 min", 1.5 },
        { "1h 15m", 1.25 },
        { "1.5h", 1.5 },
    };
    for (const auto& c : read) {
        SCOPED_TRACE(c.text);
        const OvTest::Raised raised
            = import(std::string("Code,Spent,SpentDate\nA1,") + c.text + ",2026-03-02\n");
        ASSERT_EQ(status, OVErrC_ok) << raised.details;
        const OVDateSet& spent = a1->getSpent()->getSession();
        ASSERT_EQ(spent.size(), 1);
        const OVDateSlot slot = spent.getEntry(0)->getSlot();
        EXPECT_EQ(slot.getEnd() - slot.getStart(), hours(c.hours));
        a1->clearSpentSessions();
        ASSERT_EQ(plan.commitTransaction("Cleared"), OVErrC_ok);
    }
}

// A SpentDate is read as the user wrote it in every Date Format: a day out of its month, a
// weekday not its date's or a text that is no date refuses the whole file, naming the row, the
// column and why, and no row's time goes in; a day the format writes goes to its own date, a
// bare or relative day from its midnight.
TEST_F(ImportTest, ASpentDateIsReadExactlyInEveryDateFormat)
{
    OvEntryTest::FixedClock clock(utc(2026, 3, 11, 15));
    OvDateFormatTest::forEachDateFormat([&] {
        const std::string day = OvDateFormatTest::writtenDay(5, 1, 2027);
        const std::string april31 = OvDateFormatTest::writtenDay(31, 4, 2027);
        const struct
        {
            std::string text;
            const char* reason;
        } refused[] = {
            { april31, ": the day must be 1 to 30 in April." },
            { "Mon " + day, ": 5 January 2027 is a Tuesday, not a Monday." },
            { "junk", "." },
        };
        for (const auto& c : refused) {
            SCOPED_TRACE(c.text);
            const std::string before = OvPlanTest::planText(plan);
            const std::string step = plan.getUndoText();
            const OvTest::Raised raised = import("Code,Resource,Spent,SpentDate\n"
                                                 "A1,Kim,2h,2026-03-02\n"
                                                 "B1,Kim,1h,\""
                + c.text + "\"\n");
            EXPECT_TRUE(isError(status));
            EXPECT_EQ(raised.details,
                "Row 3: The SpentDate value \"" + c.text + "\" cannot be read" + c.reason);
            EXPECT_TRUE(OvPlanTest::planText(plan) == before);
            EXPECT_EQ(plan.getUndoText(), step);
        }
        const struct
        {
            std::string text;
            OVDate start;
        } read[] = {
            { day, OVDate(2027, 0, 4, 0, 0, 0, 0, OVZoneLocal) },
            { day + " 14:30", OVDate(2027, 0, 4, 14, 30, 0, 0, OVZoneLocal) },
            { "Tue " + day, OVDate(2027, 0, 4, 0, 0, 0, 0, OVZoneLocal) },
            { "yesterday", OVDate(2026, 2, 9, 0, 0, 0, 0, OVZoneLocal) },
            { "+1 Day", OVDate(2026, 2, 11, 0, 0, 0, 0, OVZoneLocal) },
        };
        for (const auto& c : read) {
            SCOPED_TRACE(c.text);
            const OvTest::Raised raised
                = import("Code,Resource,Spent,SpentDate\nA1,Kim,2h,\"" + c.text + "\"\n");
            ASSERT_EQ(status, OVErrC_ok) << raised.details;
            const OVDateSet& spent = a1->getSpent()->getSession();
            ASSERT_EQ(spent.size(), 1);
            EXPECT_EQ(spent.getEntry(0)->getSlot(), OVDateSlot(c.start, c.start + hours(2), true));
            a1->clearSpentSessions();
            ASSERT_EQ(plan.commitTransaction("Cleared"), OVErrC_ok);
        }
    });
}

// A plan without a file has nothing to be taken back from: every value a row writes, the key of
// an object it makes included, is checked before the plan changes, so a refused file leaves it
// byte for byte as it was, with the row and the reason.  Values a new object takes go in.
TEST(ImportWithoutFile, EveryValueIsCheckedBeforeThePlanChanges)
{
    QTemporaryDir dir;
    Diary plan;
    int jobSpec = -1;
    DiaryEntry* folder = OvTest::openJobPlan(plan, jobSpec);
    ASSERT_NE(folder, nullptr);
    DiaryEntry* task = nullptr;
    ASSERT_EQ(plan.createEntry(folder, "E", jobSpec, &task), OVErrC_ok);
    task->setEntryType('T');
    task->getTime()->setDuration(hours(8));
    ASSERT_EQ(task->setVariable("Code", "A1", false), OVErrC_ok);
    ImportTasks definition;
    definition.setFile(dir.filePath("tasks.csv").toStdString());
    definition.setEntry(folder->getId());
    definition.setSpec(jobSpec);
    definition.setClearTime(true);
    const struct
    {
        const char* name;
        std::string csv;
        const char* message;
    } cases[] = {
        { "key of a new object", "AutoProgress,Y1\nX$2,Y2\nY\xd3,Z\nz,X0\nX1,X1\x9d\n",
            "Row 2: AutoProgress: Invalid choice value: X$2" },
        { "field of a new object after one that goes in", "Code,Priority\nB1,3\nB2,xyz\n",
            "Row 3: Priority: Invalid number value: xyz" },
        { "date of a new object", "Code,Start_After\nB1,\nB2,soon\n",
            "Row 3: Start After: Invalid date value: soon" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = OvPlanTest::planText(plan);
        OvTest::writeFile(definition.getFile(), c.csv);
        int status = OVErrC_ok;
        const OvTest::Raised raised = OvTest::catchRaised([&] { status = definition.run(plan); });
        EXPECT_TRUE(isError(status));
        EXPECT_EQ(raised.details, c.message);
        EXPECT_TRUE(OvPlanTest::planText(plan) == before);
    }

    OvTest::writeFile(definition.getFile(), "Code,Priority,Start_After,AutoProgress\nB1,3,,1\n");
    const OvTest::Raised raised = OvTest::catchRaised([&] { (void)definition.run(plan); });
    ASSERT_EQ(raised.code, -1) << raised.details;
    ASSERT_EQ(folder->getChildCount(), 2);
    DiaryEntry* made = folder->getChild(1);
    EXPECT_EQ(made->getVariableText("Code", false, false), "B1");
    EXPECT_EQ(made->getFieldText("Priority", ""), "3");
    EXPECT_EQ(made->getFieldText("AutoProgress", ""), "1");
}

TEST_F(ImportTest, PreCloseAndClearTimeWorkOnTheTargetOnly)
{
    DiaryEntry* other = OvPlanTest::addEntry(plan, nullptr, 'T', "Elsewhere");
    other->getSpent()->addSpent(utc(2026, 3, 2, 9), hours(1), -1);
    a2->getSpent()->addSpent(utc(2026, 3, 2, 9), hours(1), -1);
    DiaryEntry* a3 = addJob("A3", 8);
    definition.setPreClose(true);
    definition.setClearTime(true);
    ASSERT_EQ(import("Code,Remaining\nA3,2\n").code, -1);
    EXPECT_TRUE(a1->isComplete()); // untouched and not in the file
    EXPECT_FALSE(a2->isComplete()); // it had time spent, which is now gone
    EXPECT_EQ(a2->getSpent()->getSession().size(), 0);
    EXPECT_DOUBLE_EQ(a3->getTime()->getCompletion(), 75); // found again
    EXPECT_GT(other->getSpent()->getSession().size(), 0);

    // Without updating the remaining hours, a listed task stays completed.
    DiaryEntry* a4 = addJob("A4", 8);
    definition.setUpdateRemaining(false);
    ASSERT_EQ(import("Code,Remaining\nA4,2\n").code, -1);
    EXPECT_TRUE(a4->isComplete());
}

// The import's closing of a task it no longer lists moves a repeating one on as Complete does:
// a weekly task starting Monday 4 January 2027 at 09:00 on the machine's clock and due at 17:00
// GMT+05 steps each date by its own rule on its own clock, ahead of its start and overdue.
TEST_F(ImportTest, PreCloseStepsEachRepeatDateOnItsOwnClock)
{
    ZoneScope zone(tzBerlin);
    const int gmtPlus5 = makeTimeZoneCode(5 * 3600, false, false);
    definition.setPreClose(true);
    for (const OVDate& now : { utc(2027, 1, 1, 12), utc(2027, 1, 6, 12) }) {
        OvEntryTest::FixedClock clock(now);
        DiaryEntry* job = addJob("R" + now.format("%d"), 8);
        job->getTime()->setStartAfter(OVDate(2027, 0, 3, 9, 0, 0, 0, OVZoneLocal));
        job->getTime()->setDue(OVDate(2027, 0, 3, 17, 0, 0, 0, gmtPlus5));
        RepeatRule::Choice weekly;
        weekly.unit = RepeatRule::Week;
        RepeatRule::compose(*job, weekly).applyTo(*job);
        ASSERT_EQ(plan.commitTransaction("Make Repeat"), OVErrC_ok);
        ASSERT_EQ(import("Code,Remaining\nA1,2\n").code, -1);
        const OVDate start = job->getTime()->getOwnStartAfter();
        const OVDate due = job->getTime()->getOwnDue();
        EXPECT_EQ(start.format("%Y-%m-%d %H:%M"), "2027-01-11 09:00");
        EXPECT_TRUE(isMachineZone(start.getTimeZone(), start.toTimeT()));
        EXPECT_EQ(due.format("%Y-%m-%d %H:%M"), "2027-01-11 17:00");
        EXPECT_EQ(due.getTimeZone(), gmtPlus5);
    }
}

} // namespace
