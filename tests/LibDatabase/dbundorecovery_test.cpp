// A plan left without a close after any run of steps, full saves, undos and redos opens as the user
// last saw it, with the same Undo and Redo lists, and those lists still take the steps back.
#include "dbplanfixture.h"
#include "tests/common/thoroughness.h"

#include "LibDatabase/db/storage/ovdbindex.h"

#include <algorithm>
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
        std::string first = "Ann";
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
    std::vector<Step> m_steps;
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
        int step = 0;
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
    }

    int m_plans = 0;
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
