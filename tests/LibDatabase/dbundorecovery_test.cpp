// A plan left without a close after any run of steps, full saves, undos and redos opens as the user
// last saw it, with the same Undo and Redo lists, and those lists still take the steps back.
#include "dbplanfixture.h"
#include "tests/common/thoroughness.h"

#include "LibDatabase/db/storage/ovdbindex.h"

#include "LibGui/base/ovscriptprompter.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OvDbTest {
namespace {

// What the user sees of a plan: the names of its users, and the captions the
// Undo list (newest first) and the Redo list (next first) offer.
struct Seen
{
    std::vector<std::string> names;
    std::vector<std::string> undoList;
    std::vector<std::string> redoList;

    bool operator==(const Seen& other) const
    {
        return names == other.names && undoList == other.undoList && redoList == other.redoList;
    }
};

std::string join(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : ", ") + word;
    return "[" + text + "]";
}

std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << "names " << join(seen.names) << ", undo " << join(seen.undoList) << ", redo "
               << join(seen.redoList);
}

Seen seenIn(const OVDatabase& db)
{
    Seen seen;
    for (const auto& [id, name] : namesOf(db))
        seen.names.push_back(name);
    std::sort(seen.names.begin(), seen.names.end());
    const OVDBIndex& index = db.getDBIndex();
    for (int id = 0; id < index.getTransactionCount(); ++id) {
        const OVDBTransaction* step = index.getTransaction(id);
        if (!step->isUndoStep())
            continue;
        if (step->getStatus() == OVDBTransaction::Done)
            seen.undoList.insert(seen.undoList.begin(), step->getOperation());
        else if (step->getStatus() == OVDBTransaction::Undone)
            seen.redoList.push_back(step->getOperation());
    }
    return seen;
}

// The steps as the user took them, and what they leave: a rename of the first
// user or a new user, each done, undone or left behind.
class StepModel
{
public:
    // The first user's name and the others' when the steps begin.
    explicit StepModel(std::string first = "Ann", std::vector<std::string> others = {})
        : m_first(std::move(first))
        , m_others(std::move(others))
    {
    }
    void take(char kind, const std::string& name, const std::string& caption)
    {
        for (Step& step : m_steps) {
            if (step.status == OVDBTransaction::Undone)
                step.status = OVDBTransaction::Discarded;
        }
        m_steps.push_back({ kind, name, caption, OVDBTransaction::Done });
    }
    void undo()
    {
        for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
            if (step->status == OVDBTransaction::Done) {
                step->status = OVDBTransaction::Undone;
                return;
            }
        }
    }
    void redo()
    {
        for (Step& step : m_steps) {
            if (step.status == OVDBTransaction::Undone) {
                step.status = OVDBTransaction::Done;
                return;
            }
        }
    }
    Seen seen() const
    {
        Seen seen;
        seen.names = m_others;
        std::string first = m_first;
        for (const Step& step : m_steps) {
            if (step.status == OVDBTransaction::Done && step.kind == 'e')
                first = step.name;
            else if (step.status == OVDBTransaction::Done && step.kind == 'a')
                seen.names.push_back(step.name);
            if (step.status == OVDBTransaction::Done)
                seen.undoList.insert(seen.undoList.begin(), step.caption);
            else if (step.status == OVDBTransaction::Undone)
                seen.redoList.push_back(step.caption);
        }
        seen.names.push_back(first);
        std::sort(seen.names.begin(), seen.names.end());
        return seen;
    }
    bool canUndo() const { return !seen().undoList.empty(); }
    bool canRedo() const { return !seen().redoList.empty(); }

private:
    struct Step
    {
        char kind;
        std::string name;
        std::string caption;
        int status;
    };
    std::string m_first;
    std::vector<std::string> m_others;
    std::vector<Step> m_steps;
};

// Stands for the window notices are shown over: answers every notice Ok and keeps what it said.
class NoticeRecorder : public OVScriptPrompter
{
public:
    NoticeRecorder() { install(this); }
    ~NoticeRecorder() override { install(nullptr); }
    bool showsWindow() const override { return true; }
    int prompt(const std::string&, const std::string& text, int, int, int) override
    {
        said.push_back(text);
        return Ok;
    }
    std::vector<std::string> said;
};

class DBUndoRecovery : public PlanTest
{
protected:
    // Runs the sequence on a plan of one user, Ann: e renames her, a adds a
    // user, s saves in full, u undoes, r redoes, c ends the process as a crash
    // does and x closes the plan without a save (after a change since the
    // last save, so that the steps wait for a replay), each followed by an
    // open.
    // Each open, and the one after a crash at the end, shows what the user
    // saw; then the Undo list takes every step back and the Redo list brings
    // every one again, each as the user took it.
    void play(const std::string& sequence, bool created)
    {
        SCOPED_TRACE(sequence + (created ? " on a plan made in the session" : ""));
        const std::string file = path("plan" + std::to_string(++m_plans) + ".ovp");
        auto db = std::make_unique<OVDatabase>("OmvariProject");
        int ann = -1;
        if (created) {
            ASSERT_EQ(db->openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
            ann = addUser(*db, "Ann", "");
            // Taken in place: part of the plan, no undo step.
            ASSERT_EQ(db->commitInPlace(), OVErrC_ok);
        } else {
            ASSERT_EQ(openPlan(*db, makePlan(fileNamePart(file), { "Ann" })), OVErrC_ok);
            ann = namesOf(*db).begin()->first;
        }
        // The steps of the new plan's set-up are on its Undo list.
        StepModel model;
        const std::vector<std::string> setUp = seenIn(*db).undoList;
        for (auto caption = setUp.rbegin(); caption != setUp.rend(); ++caption)
            model.take('x', std::string(), *caption);
        run(db, file, ann, model, sequence);
    }

    // Takes the steps of sequence (as play describes them) on the open plan
    // db at file, whose first user is ann, then ends as a crash does and
    // opens again: the plan and its lists are the model's, and they take
    // every step back and bring every one again.
    void run(std::unique_ptr<OVDatabase>& db, const std::string& file, int ann, StepModel& model,
        const std::string& sequence)
    {
        int step = m_steps;
        for (const char op : sequence + "c") {
            const std::string name = "N" + std::to_string(++step);
            const std::string caption = std::string(op == 'e' ? "Rename " : "Add ") + name;
            switch (op) {
            case 'e':
                ASSERT_EQ(renameUser(*db, ann, name, caption), OVErrC_ok);
                model.take(op, name, caption);
                break;
            case 'a':
                ASSERT_GT(addUser(*db, name, caption), 0);
                model.take(op, name, caption);
                break;
            case 's':
                ASSERT_EQ(db->saveDatabase(false, false), OVErrC_ok);
                break;
            case 'u':
                ASSERT_EQ(db->undo(), OVErrC_ok);
                model.undo();
                break;
            case 'r':
                ASSERT_EQ(db->redo(), OVErrC_ok);
                model.redo();
                break;
            case 'c':
            case 'x':
                ASSERT_EQ(seenIn(*db), model.seen()) << "before the end at " << step;
                if (op == 'x') {
                    ASSERT_EQ(db->close(), OVErrC_ok);
                }
                m_left.push_back(std::move(db));
                db = std::make_unique<OVDatabase>("OmvariProject");
                ASSERT_EQ(openPlan(*db, file), OVErrC_ok);
                ASSERT_EQ(seenIn(*db), model.seen()) << "opened again after the end at " << step;
                break;
            }
        }
        while (model.canUndo()) {
            ASSERT_EQ(db->undo(), OVErrC_ok);
            model.undo();
            ASSERT_EQ(seenIn(*db), model.seen()) << "undone after the crash";
        }
        while (model.canRedo()) {
            ASSERT_EQ(db->redo(), OVErrC_ok);
            model.redo();
            ASSERT_EQ(seenIn(*db), model.seen()) << "redone after the crash";
        }
        m_steps = step;
    }

    // A plan of Ann, then, in a session that ends as a crash does, renamed
    // "Old1", "Old2" added, saved, renamed "Old3": its journal, index and base
    // copy are left.  A file of the user's lies beside it named like the
    // journal.
    std::string planWithLeftJournal()
    {
        const std::string file = makePlan("plan" + std::to_string(++m_plans) + ".ovp", { "Ann" });
        auto db = std::make_unique<OVDatabase>("OmvariProject");
        EXPECT_EQ(openPlan(*db, file), OVErrC_ok);
        const int ann = namesOf(*db).begin()->first;
        EXPECT_EQ(renameUser(*db, ann, "Old1", "Rename Old1"), OVErrC_ok);
        EXPECT_GT(addUser(*db, "Old2", "Add Old2"), 0);
        EXPECT_EQ(db->saveDatabase(false, false), OVErrC_ok);
        EXPECT_EQ(renameUser(*db, ann, "Old3", "Rename Old3"), OVErrC_ok);
        m_left.push_back(std::move(db));
        EXPECT_TRUE(fileExists(OVDatabase::makePartialPath(file)));
        writeFile(file + ".bpu", "the user's own\n");
        return file;
    }

    int m_plans = 0;
    int m_steps = 0; // steps named so far, so that every name is new
    // The plans left by an end, kept as they were: a crashed process closes nothing.
    std::vector<std::unique_ptr<OVDatabase>> m_left;
};

TEST_F(DBUndoRecovery, AfterACrashThePlanAndItsUndoAndRedoListsAreAsTheUserLeftThem)
{
    const char* const sequences[] = {
        "esu", // an undo after a full save
        "eusr", // a redo of a step undone before a full save
        "eesuu", // two undos of steps a full save holds
        "euse", // a new step after an undo that a full save holds
        "esur", // undone and redone after the save
        "esus", // saved again after the undo
        "asu", // an addition undone after the save
        "ausr", // an addition redone after the save
        "aesusu", // undos on both sides of a save
        "esuer", // a step after the undo leaves the redo list
        "esc", // recovered, then the saved step undone in the new session
        "escsu", // saved in the new session before the undo
        "eusc", // the redo list across a crash
        "eescuscu", // undos across two crashes and their saves
        "esucsr", // a redo after the crash and a save
        "esux", // closed without a save after the undo
        "esuxr", // and the step redone after the open
    };
    for (const char* sequence : sequences) {
        for (const bool created : { false, true })
            play(sequence, created);
    }
}

// A plan made over an old one, an open after the "Partial Save" answer
// Delete, an open that keeps the old journal without replaying it, and a
// Save As over the old plan: none lets the old plan's unsaved steps into the
// session, before or after a crash, and none touches a file beside the plan
// named like the journal.  Only the open that keeps the journal has
// something to say: where it keeps it.
TEST_F(DBUndoRecovery, ALeftJournalThatIsNotReplayedNeverJoinsTheNewSessionsSteps)
{
    const std::string shipped = makePlan("template.ovp", { "Ann" });
    enum How { CreateOver, DeleteAnswer, KeepJournal, SaveAsOver };
    for (const How how : { CreateOver, DeleteAnswer, KeepJournal, SaveAsOver }) {
        for (const char* sequence : { "ea", "eaese" }) {
            SCOPED_TRACE(std::to_string(how) + " then " + sequence);
            const std::string file = planWithLeftJournal();
            NoticeRecorder notices;
            auto db = std::make_unique<OVDatabase>("OmvariProject");
            if (how == CreateOver) {
                // The window's create over an existing file, from the
                // template beside the program.
                ASSERT_EQ(db->deletePartialFile(file), OVErrC_ok);
                ASSERT_EQ(deleteFile(file, false), OVErrC_ok);
                ASSERT_EQ(db->openWritable(file, true, shipped, false, false, false, "", true),
                    OVErrC_ok);
            } else if (how == SaveAsOver) {
                const std::string other
                    = makePlan("other" + std::to_string(m_plans) + ".ovp", { "Ann" });
                ASSERT_EQ(openPlan(*db, other), OVErrC_ok);
                ASSERT_EQ(db->saveAs(file, false), OVErrC_ok);
            } else {
                if (how == DeleteAnswer) {
                    ASSERT_EQ(db->deletePartialFile(file), OVErrC_ok);
                }
                ASSERT_EQ(
                    db->openWritable(file, false, "", true, false, false, "", true), OVErrC_ok);
            }
            const bool replaced = how == CreateOver || how == SaveAsOver;
            StepModel model = replaced ? StepModel() : StepModel("Old1", { "Old2" });
            ASSERT_EQ(seenIn(*db), model.seen()) << "as opened";
            run(db, file, namesOf(*db).begin()->first, model, sequence);
            EXPECT_EQ(readFile(file + ".bpu"), "the user's own\n");
            // Delete leaves nothing of the journal; an open that keeps it
            // without a replay keeps it aside, with its index.
            const std::string journal = OVDatabase::makePartialPath(file);
            EXPECT_EQ(fileExists(journal + ".aside"), how == KeepJournal);
            EXPECT_EQ(notices.said.size(), how == KeepJournal ? 1u : 0u);
            if (how == KeepJournal && !notices.said.empty()) {
                EXPECT_NE(notices.said[0].find(journal + ".aside"), std::string::npos);
            }
            if (HasFatalFailure())
                return;
        }
    }
}

// Damage an open sets aside is said, in words that name what went and where
// it is kept, and the Undo and Redo lists then hold only steps that are in
// the plan and that they can move.
TEST_F(DBUndoRecovery, WhatAnOpenSetsAsideIsSaidAndLeavesOnlyStepsOfThePlanInTheLists)
{
    const auto journal = [](const std::string& file) { return OVDatabase::makePartialPath(file); };
    const auto base = [](const std::string& file) {
        return OVDatabase::makePartPath(file, true) + ".ovdbbase";
    };
    // Saved with N1, then N3 made and both undone; the undo of N1 needs the base copy.
    const auto n1SavedN3Undone = [] {
        StepModel model("N1");
        model.take('e', "N3", "Rename N3");
        model.undo();
        return model;
    };
    const struct
    {
        const char* damage;
        const char* sequence; // before the crash, as play takes it
        std::function<void(const std::string& file)> harm;
        std::function<StepModel()> after; // the plan and lists the open then shows
        std::vector<std::string> said; // words of the notice
    } cases[] = {
        { "first line", "ea",
            [&](const std::string& file) {
                std::string text = readFile(journal(file));
                text[0] = 'X';
                writeFile(journal(file), text);
            },
            [] { return StepModel(); }, { "could not be read", ".bpu.damaged" } },
        { "cut line", "eae",
            [&](const std::string& file) {
                const std::string text = readFile(journal(file));
                writeFile(journal(file), text.substr(0, text.size() - 3));
            },
            [] {
                StepModel model;
                model.take('e', "N1", "Rename N1");
                model.take('a', "N2", "Add N2");
                return model;
            },
            { "breaks off", ".bpu.damaged" } },
        { "missing base", "eseuu",
            [&](const std::string& file) {
                ASSERT_TRUE(fileExists(base(file)));
                ASSERT_EQ(deleteFile(base(file), false), OVErrC_ok);
            },
            n1SavedN3Undone, { "is missing", "Rename N1" } },
        { "damaged base", "eseuu",
            [&](const std::string& file) { writeFile(base(file), "not a plan\n"); },
            n1SavedN3Undone, { "cannot be read", ".ovdbbase.damaged", "Rename N1" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        const std::string file = makePlan("plan" + std::to_string(++m_plans) + ".ovp", { "Ann" });
        auto db = std::make_unique<OVDatabase>("OmvariProject");
        ASSERT_EQ(openPlan(*db, file), OVErrC_ok);
        const int ann = namesOf(*db).begin()->first;
        int step = 0;
        for (const char op : std::string(c.sequence)) {
            const std::string name = "N" + std::to_string(++step);
            if (op == 'e') {
                ASSERT_EQ(renameUser(*db, ann, name, "Rename " + name), OVErrC_ok);
            } else if (op == 'a') {
                ASSERT_GT(addUser(*db, name, "Add " + name), 0);
            } else if (op == 's') {
                ASSERT_EQ(db->saveDatabase(false, false), OVErrC_ok);
            } else if (op == 'u') {
                ASSERT_EQ(db->undo(), OVErrC_ok);
            }
        }
        m_left.push_back(std::move(db));
        c.harm(file);

        NoticeRecorder notices;
        db = std::make_unique<OVDatabase>("OmvariProject");
        ASSERT_EQ(openPlan(*db, file), OVErrC_ok);
        OvTest::dropPendingErrors();
        StepModel model = c.after();
        EXPECT_EQ(seenIn(*db), model.seen()) << "as opened";
        ASSERT_EQ(notices.said.size(), 1u);
        for (const std::string& words : c.said) {
            EXPECT_NE(notices.said[0].find(words), std::string::npos) << notices.said[0];
        }
        m_steps = step;
        run(db, file, ann, model, "ec");
        if (HasFatalFailure())
            return;
        EXPECT_EQ(notices.said.size(), 1u) << "the next open has nothing more to say";
    }
}

// Every run of a few steps, saves, undos, redos and crashes; the longer runs
// are for a thorough search.
TEST_F(DBUndoRecovery, EveryShortRunOfStepsSavesUndosRedosAndCrashesIsRecovered)
{
    const std::string ops = "esurc";
    const int longest = OvTest::thoroughness() > 1 ? 5 : 3;
    std::vector<std::string> runs { "" };
    for (int length = 1; length <= longest; ++length) {
        std::vector<std::string> longer;
        for (const std::string& run : runs) {
            for (const char op : ops)
                longer.push_back(run + op);
        }
        for (const std::string& run : longer) {
            play(run, false);
            if (HasFatalFailure())
                return;
        }
        runs.swap(longer);
    }
}

} // namespace
} // namespace OvDbTest
