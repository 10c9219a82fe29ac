// Random sequences of planner actions against a model of the undo steps, and actions that
// scripts call.
#include "actiontestsupport.h"

#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDate/dateset/ovdateset.h"
#include "tests/common/raisedcapture.h"
#include "tests/common/testfiles.h"

#include <QFileInfo>

#include <random>
#include <sstream>

namespace OvActionTest {
namespace {

class ActionModel : public ActionPlan
{
protected:
    void SetUp() override
    {
        ActionPlan::SetUp();
        for (const char* title : { "A", "B", "C", "D" })
            ids.push_back(add(title));
        ASSERT_EQ(plan.commitTransaction("Setup"), OVErrC_ok);
    }

    // What the actions below change, entry by entry.
    std::string state()
    {
        std::ostringstream out;
        for (int id : ids) {
            DiaryEntry& entry = at(id);
            out << id << ": sessions " << entry.getSpent()->getSession().size() << " completion "
                << entry.getTime()->getCompletion() << " depends";
            for (int i = 0; i < entry.getDepend()->getDependIdCount(); ++i)
                out << " " << entry.getDepend()->getDependId(i);
            out << "\n";
        }
        return out.str();
    }

    std::vector<int> ids;
};

// Each command either commits its changes as one step of its own or changes
// nothing; then every Undo takes back exactly one step.
TEST_F(ActionModel, EveryCommandIsOneWholeUndoStepOrNone)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](int n) { return static_cast<int>(random() % n); };
        std::vector<std::string> steps { state() };
        for (int command = 0; command < 12; ++command) {
            const int id = ids[pick(4)];
            const int other = ids[pick(4)];
            const std::string before = state();
            questions.answers = { pick(2) ? OVPrompter::Yes : OVPrompter::No,
                pick(2) ? OVPrompter::Yes : OVPrompter::No };
            mgr.m_failHook = pick(3) == 0;
            mgr.m_change = [&](const std::string&, int entryId) {
                if (entryId >= 0)
                    at(entryId).getTime()->setCompletion(10 * (1 + pick(5)));
            };
            const int session = DiaryEntry::makeItemId(0, 's');
            switch (pick(4)) {
            case 0: // records time, always one step
                at(id).getSpent()->editSession().addSlot(
                    OVDateSlot(OVDate(2024, 1, 1 + command, 9, 0, 0, 0, 0),
                        OVDate(2024, 1, 1 + command, 10, 0, 0, 0, 0)),
                    1);
                ASSERT_EQ(plan.commitTransaction("Time"), OVErrC_ok);
                break;
            case 1: // may delete a time record, then be declined or fail
                OvTest::catchRaised([&] { run("Delete", { { id, session }, { other, -1 } }); });
                break;
            case 2: // the window changes the entry, and may fail
                OvTest::catchRaised([&] { run("AdjComplete", { { id, -1 } }); });
                break;
            default: // earlier on later only, as no recalculation finds circles here
                OvTest::catchRaised([&] {
                    run("Link", { { std::min(id, other), -1 }, { std::max(id, other), -1 } });
                });
                break;
            }
            const std::string after = state();
            if (after == before)
                continue;
            // Undo takes back exactly this command, nothing of it stays behind.
            mgr.m_change = nullptr;
            ASSERT_EQ(plan.undo(), OVErrC_ok);
            ASSERT_EQ(state(), before) << "seed " << seed << " command " << command;
            ASSERT_EQ(plan.redo(), OVErrC_ok);
            ASSERT_EQ(state(), after) << "seed " << seed << " command " << command;
            steps.push_back(after);
        }
        mgr.m_change = nullptr;
        mgr.m_failHook = false;
        // Steps that changed nothing shown here (a window that deleted nothing)
        // are passed over; every other Undo lands on the step before.
        for (size_t i = steps.size() - 1; i > 0; --i) {
            do
                ASSERT_EQ(plan.undo(), OVErrC_ok);
            while (state() == steps[i] && plan.canUndo());
            ASSERT_EQ(state(), steps[i - 1]) << "seed " << seed << " step " << i;
        }
    }
}

TEST_F(ActionModel, AScriptCannotWriteAFileTheUserDidNotAllow)
{
    const std::string target = m_dir.path().toStdString() + "/tree.csv";
    mgr.m_change = [&](const std::string& action, int) {
        if (action == "ExportTree")
            OvTest::writeFile(target, "exported");
    };
    plan.setActionMgr(&mgr);
    OVDBScript startUp("Opened", "OVGuiCall('ExportTree', '" + target + "', 2);", "");
    questions.answers = { OVPrompter::No };
    EXPECT_EQ(startUp.run(&at(ids[0])), OVErrC_ok);
    EXPECT_NE(startUp.getErrorText(), "");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(target)));
    EXPECT_NE(questions.messages.at(0).find(target), std::string::npos);

    questions.answers = { OVPrompter::Yes };
    EXPECT_EQ(startUp.run(&at(ids[0])), OVErrC_ok);
    EXPECT_EQ(startUp.getErrorText(), "");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(target)));
    plan.setActionMgr(nullptr);
}

} // namespace
} // namespace OvActionTest
