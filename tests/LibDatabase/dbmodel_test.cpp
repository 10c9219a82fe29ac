// Random edit, commit, undo, redo, save, close and reopen sequences checked against a simple model.
#include "dbplanfixture.h"

#include <random>
#include <vector>

namespace OvDbTest {
namespace {

// What the plan must hold: the users by id, the states after each done
// step (the first one is the state at open) with their captions, and the
// states that redo brings back.
struct Model
{
    // Each step holds the whole map rather than a difference, so undo and redo restore a state by
    // copying it.
    struct Step
    {
        Names names;
        std::string caption;
    };
    Names names;
    std::vector<Step> done;
    std::vector<Step> undone;

    // Set names first: the map as it stands becomes the bottom entry of done, which canUndo keeps
    // from being undone.
    void opened()
    {
        done.assign(1, Step { names, std::string() });
        undone.clear();
    }
    // Change names before calling this, since the step copies them. A new step drops what redo
    // could bring back.
    void committed(const std::string& caption)
    {
        done.push_back(Step { names, caption });
        undone.clear();
    }
    // One entry is the state at open, so two entries mean one step to undo.
    bool canUndo() const { return done.size() > 1; }
    // Requires canUndo(). With done holding open, A, B, step B moves to undone and names become
    // those after A; with one entry, done.back() would read an empty vector.
    void undo()
    {
        undone.push_back(done.back());
        done.pop_back();
        names = done.back().names;
    }
    // Requires a step in undone.
    void redo()
    {
        done.push_back(undone.back());
        undone.pop_back();
        names = done.back().names;
    }
};

class DBModel : public PlanTest
{
protected:
    // One random step on both the plan and the model; its description.
    std::string step(OVDatabase& db, Model& model, std::mt19937& random, int serial)
    {
        // n must be at least 1, or the distribution's range 0 to n - 1 would be inverted.
        const auto pick
            = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        // Requires at least one user in the model.
        const auto someUser = [&]() {
            auto it = model.names.begin();
            std::advance(it, pick(static_cast<int>(model.names.size())));
            return it->first;
        };
        const std::string caption = "Step " + std::to_string(serial);
        const std::string name = "n" + std::to_string(serial);
        // Without users only case 0 can be drawn, because rename, cancel and delete need one.
        // Otherwise 0 to 8 are equally likely, so renames come up twice as often as adds.
        switch (pick(model.names.empty() ? 1 : 9)) {
        case 0: {
            const int id = addUser(db, name, caption);
            model.names[id] = name;
            model.committed(caption);
            return "add " + std::to_string(id);
        }
        case 1:
        case 2: {
            const int id = someUser();
            EXPECT_EQ(renameUser(db, id, name, caption), OVErrC_ok);
            model.names[id] = name;
            model.committed(caption);
            return "rename " + std::to_string(id);
        }
        // The model stays untouched: a cancelled edit must change neither the names nor the undo
        // and redo lists.
        case 3: {
            const int id = someUser();
            EXPECT_EQ(db.beginEdit(id, false, -1), OVErrC_ok);
            static_cast<OVDBUser*>(db.getObject(id))->setName("cancelled");
            EXPECT_EQ(db.cancelEdit(id), OVErrC_ok);
            return "cancel " + std::to_string(id);
        }
        case 4: {
            const int id = someUser();
            EXPECT_EQ(db.deleteObject(id, caption), OVErrC_ok);
            model.names.erase(id);
            model.committed(caption);
            return "delete " + std::to_string(id);
        }
        // Undo is called even with nothing to undo, where it must still return ok and change
        // nothing.
        case 5:
            EXPECT_EQ(db.undo(), OVErrC_ok);
            if (model.canUndo())
                model.undo();
            return "undo";
        case 6:
            EXPECT_EQ(db.redo(), OVErrC_ok);
            if (!model.undone.empty())
                model.redo();
            return "redo";
        // No model change: the undo and redo steps must outlive a save.
        case 7:
            EXPECT_EQ(db.saveDatabase(true, true), OVErrC_ok);
            return "save";
        default:
            // Closing follows a save, as the manager does; the undo
            // history ends with the session.
            EXPECT_EQ(db.saveDatabase(true, true), OVErrC_ok);
            EXPECT_EQ(db.close(), OVErrC_ok);
            EXPECT_EQ(openPlan(db, m_file), OVErrC_ok);
            // The names are kept, so the reopened plan must read back exactly what was saved.
            model.opened();
            return "reopen";
        }
    }

    // The captions are guarded because back() on an empty undone list is undefined.
    static void expectSame(const OVDatabase& db, const Model& model)
    {
        EXPECT_EQ(namesOf(db), model.names);
        EXPECT_EQ(db.canUndo(), model.canUndo());
        EXPECT_EQ(db.canRedo(), !model.undone.empty());
        EXPECT_EQ(db.getUndoText(), model.canUndo() ? model.done.back().caption : "");
        EXPECT_EQ(db.getRedoText(), model.undone.empty() ? "" : model.undone.back().caption);
    }

    // Set for each seed before its first step, since the reopen step opens this path again.
    std::string m_file;
};

TEST_F(DBModel, ThePlanAlwaysEqualsTheModel)
{
    constexpr int seeds = 12;
    constexpr int stepsPerSeed = 250;
    for (int seed = 1; seed <= seeds; ++seed) {
        m_file = makePlan("plan" + std::to_string(seed) + ".ovp", { "Ann", "Bob" });
        OVDatabase db("OmvariProject");
        ASSERT_EQ(openPlan(db, m_file), OVErrC_ok);
        Model model;
        model.names = namesOf(db);
        model.opened();
        std::mt19937 random(static_cast<unsigned>(seed));
        std::string trail;
        for (int i = 0; i < stepsPerSeed; ++i) {
            // Times move on, as they do between a user's actions.
            advance(1 + i % 3);
            trail += step(db, model, random, i) + "; ";
            SCOPED_TRACE("seed " + std::to_string(seed) + ": " + trail);
            expectSame(db, model);
            // Stops at the first difference, so the trail ends with the step that caused it.
            if (::testing::Test::HasFailure())
                return;
        }
        db.close();
    }
}

} // namespace
} // namespace OvDbTest
