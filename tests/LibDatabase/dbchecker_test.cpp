// The database checker: its three findings and texts, the incremental timed run, the list.
#include "dbtestentry.h"

#include "LibCore/base/ovclock.h"
#include "LibDatabase/db/database/ovdbchecker.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibMarkup/markup/ovmarkuppage.h"
#include "LibMarkup/markup/ovmarkupparagraph.h"
#include "tests/LibDatabase/queryfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace Omvari;

namespace {

using OvDbTest::TestEntry;

// Each test gets a fresh database, a checker attached to it and one spec that declares just name
// and due, so a variable with another tag counts as extra. The tests reach the checker's results
// through findings and checkTimes, which turn its list and its time stamps into text that can be
// compared whole.
class DBChecker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factor 1000000 turns seconds into the clock's unit. LL makes the product 64-bit,
        // since an int would overflow from 2148 seconds on.
        OVClock::setFixed(1000 * 1000000LL);
        checker.setDatabase(&db);
        task = db.addSpec("Task", { "name", "due" });
    }
    // The fixed time is set by a static call, not on an object of this fixture, so without this it
    // would stay in force for the tests that follow.
    void TearDown() override { OVClock::clearFixed(); }

    // Adds an empty variable that asks for a value. The returned pointer lets a test fill the
    // variable later without going through the object.
    OVVariable* promptVariable(OVDBObject& object, const std::string& tag, bool derived)
    {
        auto* variable = object.addVariable(new OVVariable(tag, "", false));
        variable->setPrompt(true);
        if (derived)
            variable->setDerived(true);
        return variable;
    }

    // Writes one line per finding, as id, short text and message, in list order, so a single
    // comparison covers ids, texts and order together.
    std::string findings() const
    {
        std::string text;
        for (int i = 0; i < checker.getItemCount(); ++i)
            text += std::to_string(checker.getItem(i)->getId()) + " "
                + checker.getItem(i)->getShortMessage() + ": " + checker.getItem(i)->getMessage()
                + "\n";
        return text;
    }

    std::string checkTimes() const
    {
        std::ostringstream out;
        checker.dump(out, 0);
        const std::string text = out.str();
        // If the dump lacks this label, find gives npos and substr throws, so the test fails
        // instead of comparing empty texts.
        return text.substr(text.find("lastCheckTime"));
    }

    // Declared before the checker, which holds its address: members are destroyed in reverse
    // order, so the checker goes first.
    OvQueryTest::TestDatabase db;
    OVDBChecker checker;
    OVObjectSpec* task = nullptr;
};

TEST_F(DBChecker, FindingsCarryTheirTexts)
{
    // The tags are given as b, then a, and the message must list them in that order, not sorted.
    OVDBObject* extra = db.add("A", { { "name", "x" }, { "b", "1" }, { "a", "2" } }, task->getId());
    auto* holder = new TestEntry();
    holder->readFromText("{TestEntry\n!D+O!" + std::to_string(task->getId()) + "\n}\n", 0);
    ASSERT_EQ(db.addObject(holder, &db, "A", "", -1, ""), OVErrC_ok);
    // The child has no spec of its own. The finding comes from the parent's spec, which declares
    // name and due but no member called Part.
    OVDBObject* child = db.add("E", {}, -1, holder, "Part");
    OVDBObject* unfilled = db.add("A", {}, task->getId());
    promptVariable(*unfilled, "name", false);
    // Both prompts are empty, but the message below names name alone: a derived variable needs no
    // value from the user.
    promptVariable(*unfilled, "due", true);

    ASSERT_EQ(checker.runCheck(60, false), OVErrC_ok);
    const std::string id = std::to_string(extra->getId());
    // The findings stand in the order in which the objects were added. The holder, added between
    // the first two, has none.
    EXPECT_EQ(findings(),
        id
            + " Extra variables: This entry has the following additional variables: b, a."
              "   You will need to edit the object and remove them.\n"
            + std::to_string(child->getId())
            + " Not valid child: This child entry (Name:Part) is not in the list of valid child"
              " names for the parent.   It will need to be moved or change type.\n"
            + std::to_string(unfilled->getId())
            + " Unfilled variables: This entry has the following unfilled variables: name."
              "   You will need to edit the object and supply a value.\n");
    EXPECT_TRUE(checker.hasItem(extra->getId()));
    EXPECT_FALSE(checker.hasItem(holder->getId()));
    // Three findings fill the indexes 0 to 2, so 3 and -1 are the nearest ones outside. Both give
    // null rather than an error.
    EXPECT_EQ(checker.getItem(3), nullptr);
    EXPECT_EQ(checker.getItem(-1), nullptr);

    // Locked objects are being edited: their prompts are not reported.
    unfilled->lock(1);
    ASSERT_EQ(checker.checkAll(), OVErrC_ok);
    EXPECT_FALSE(checker.hasItem(unfilled->getId()));
    unfilled->unlock();

    // Deleted objects lose their own findings at the next full pass.
    extra->setState('D');
    // The reset makes the next check a full one, whether or not setState counts as a change to the
    // plan.
    checker.reset();
    ASSERT_EQ(checker.checkAll(), OVErrC_ok);
    EXPECT_FALSE(checker.hasItem(extra->getId()));
}

TEST_F(DBChecker, ExtraVariablesAreRemovedInPlace)
{
    // Undeclared variables side by side: each removal brings the next one
    // to the same index.
    OVDBObject* object
        = db.add("A", { { "b", "1" }, { "a", "2" }, { "name", "x" }, { "c", "3" } }, task->getId());
    // The tags start as b, a, name, c. Removing b at index 0 moves a to index 0, so a loop that
    // stepped on after each removal would skip a. Just name may remain.
    ASSERT_EQ(checker.removeExtraVariables(object->getId()), OVErrC_ok);
    ASSERT_EQ(object->getVariableCount(false), 1);
    EXPECT_EQ(object->getVariable(0, false)->getTag(), "name");
    std::vector<std::string> tags;
    EXPECT_FALSE(checker.findExtraVariables(object->getId(), tags));

    // Without a spec nothing is declared, so nothing counts as extra and the variable must
    // survive. An id that no object has is likewise accepted and changes nothing.
    OVDBObject* specless = db.add("A", { { "anything", "1" } });
    EXPECT_EQ(checker.removeExtraVariables(specless->getId()), OVErrC_ok);
    EXPECT_EQ(specless->getVariableCount(false), 1);
    EXPECT_EQ(checker.removeExtraVariables(12345), OVErrC_ok);
}

TEST_F(DBChecker, ObjectsWithoutSpecAndTopLevelObjectsPass)
{
    db.add("A", { { "anything", "1" } });
    // The member tag is declared by no spec, but the object has no parent whose spec could reject
    // it.
    db.add("A", { { "name", "1" } }, task->getId(), nullptr, "NotAChild");
    ASSERT_EQ(checker.runCheck(0, false), OVErrC_ok);
    EXPECT_EQ(checker.getItemCount(), 0);
    // The list starts with an old entry to show that it is emptied even when the id matches no
    // object.
    std::vector<std::string> tags { "stale" };
    EXPECT_FALSE(checker.findExtraVariables(12345, tags));
    EXPECT_TRUE(tags.empty());
}

TEST_F(DBChecker, UnforcedRunWithoutChangesDoesNothing)
{
    db.add("A", { { "name", "1" } }, task->getId());
    ASSERT_EQ(checker.runCheck(60, false), OVErrC_ok);
    // The stamp is kept as text so that a skipped run can be told from one that checked again and
    // found nothing: both leave the list empty, but the skipped one leaves the stamp at 1000.
    const std::string clean = checkTimes();
    EXPECT_NE(clean.find("1000"), std::string::npos);

    OVClock::setFixed(2000 * 1000000LL);
    // 1000 seconds have passed, far beyond the interval of 60, so it is the lack of changes that
    // holds this run back. The forced run below moves the stamp to 2000 over the same unchanged
    // plan.
    ASSERT_EQ(checker.runCheck(60, false), OVErrC_ok);
    EXPECT_EQ(checkTimes(), clean);
    ASSERT_EQ(checker.runCheck(60, true), OVErrC_ok);
    EXPECT_NE(checkTimes().find("2000"), std::string::npos);

    // A change inside the interval waits for it; after it the check runs.
    OVDBObject* late = db.add("A", { { "late", "1" } }, task->getId());
    // The last stamp is 2000. At 2030 just 30 of the 60 seconds have passed and the new object
    // goes unreported; at 2061 the interval is over.
    OVClock::setFixed(2030 * 1000000LL);
    ASSERT_EQ(checker.runCheck(60, false), OVErrC_ok);
    EXPECT_FALSE(checker.hasItem(late->getId()));
    OVClock::setFixed(2061 * 1000000LL);
    ASSERT_EQ(checker.runCheck(60, false), OVErrC_ok);
    EXPECT_TRUE(checker.hasItem(late->getId()));
}

// A check, forced (the window's cycle) or not, over a plan in which no object
// and no finding changed since the last leaves the list as it stands; any
// change brings the check back, and so does the user's own check (a reset
// first).  The value below is filled in behind the plan's back, so only a
// check that runs sees it.
TEST_F(DBChecker, ACheckOfAnUnchangedPlanLeavesTheListAsItStandsUntilAChangeOrTheUserAsks)
{
    struct Case
    {
        const char* change;
        // Left empty for the case without a change. The loop uses that both to skip the call and
        // to choose the expected result.
        std::function<void(OVDBObject&)> make;
    };
    // Apart from the first, each case makes one kind of change and must bring the check back. An
    // assertion inside a lambda leaves just that lambda, so the test goes on after a failed one.
    const Case cases[] = {
        { "none", nullptr },
        { "an object added",
            [this](OVDBObject&) {
                db.add("B", { { "name", "1" } }, task->getId());
            } },
        { "the object marked changed", [](OVDBObject& object) { object.markChanged(); } },
        { "a variable set", [](OVDBObject& object) { object.setVariable("due", "1", false); } },
        { "a variable removed",
            [](OVDBObject& object) { ASSERT_EQ(object.removeVariable(0), OVErrC_ok); } },
        { "its spec changed", [this](OVDBObject&) { task->markModified(); } },
        { "a finding of another code",
            [this](
                OVDBObject& object) { checker.addItem(&object, OVErrC_Error, "Loop", "Loop."); } },
    };
    for (const Case& c : cases) {
        for (const bool force : { false, true }) {
            SCOPED_TRACE(std::string(c.change) + (force ? ", forced" : ""));
            // The database keeps the objects of the earlier rounds. Their prompts are filled by
            // now, so an unfilled finding in this round can come from the new object alone.
            checker.clear();
            checker.setDatabase(&db);
            OVDBObject* object = db.add("A", { { "odd", "1" } }, task->getId());
            OVVariable* name = promptVariable(*object, "name", false);
            ASSERT_EQ(checker.runCheck(0, force), OVErrC_ok);
            ASSERT_NE(findings().find("Unfilled variables"), std::string::npos);
            name->setValue("filled", true);
            if (c.make)
                c.make(*object);
            // The first cycle takes up the change. The second runs over a plan that is unchanged
            // since then and must give the same answer: the old finding stays gone, or without a
            // change stays listed.
            for (int cycle = 0; cycle < 2; ++cycle) {
                ASSERT_EQ(checker.runCheck(0, force), OVErrC_ok);
                EXPECT_EQ(findings().find("Unfilled variables") != std::string::npos, !c.make);
            }
            // After the reset even the case without a change is checked again, so the filled value
            // is seen in every case.
            checker.reset();
            ASSERT_EQ(checker.runCheck(0, true), OVErrC_ok);
            EXPECT_EQ(findings().find("Unfilled variables"), std::string::npos) << "asked";
        }
    }
}

// Variables removed one by one, as the editor and the checker remove them:
// the next check, forced or not, drops the finding.
TEST_F(DBChecker, ACheckAfterVariablesAreRemovedDropsTheirFinding)
{
    for (const bool force : { true, false }) {
        SCOPED_TRACE(force ? "forced" : "unforced");
        checker.clear();
        checker.setDatabase(&db);
        OVDBObject* object
            = db.add("A", { { "name", "x" }, { "odd", "1" }, { "other", "2" } }, task->getId());
        ASSERT_EQ(checker.runCheck(0, true), OVErrC_ok);
        ASSERT_NE(findings().find("Extra variables"), std::string::npos);
        // The name variable sits at index 0 and stays. Index 1 holds odd first and then other, so
        // the count goes from 3 to 2 to 1.
        while (object->getVariableCount(false) > 1)
            ASSERT_EQ(object->removeVariable(1), OVErrC_ok);
        ASSERT_EQ(checker.runCheck(0, force), OVErrC_ok);
        EXPECT_EQ(findings().find("Extra variables"), std::string::npos);
    }
}

TEST_F(DBChecker, ListKeepsOtherCodesAndNoDuplicates)
{
    OVDBObject* object = db.add("A", { { "odd", "1" } }, task->getId());
    checker.addItem(object, OVErrC_Error, "Loop", "Depends on itself.");
    checker.addItem(object, OVErrC_Error, "Loop", "Depends on itself.");
    // The check renews its own findings but leaves the Loop entry, which has another code. One
    // Loop and one extra variables finding make 2, also after the second run.
    ASSERT_EQ(checker.runCheck(0, true), OVErrC_ok);
    ASSERT_EQ(checker.runCheck(0, true), OVErrC_ok);
    EXPECT_EQ(checker.getItemCount(), 2);

    // This checker has no database: collecting findings from another one needs none.
    OVDBChecker worker;
    worker.addItems(checker);
    worker.addItems(checker);
    EXPECT_EQ(worker.getItemCount(), 2);

    checker.removeItems(OVErrC_Error);
    ASSERT_EQ(checker.getItemCount(), 1);
    EXPECT_EQ(checker.getItem(0)->getErrorCode(), OVErrC_ExtraVariables);
    // The code -1 stands for all codes.
    worker.removeItems(-1);
    EXPECT_EQ(worker.getItemCount(), 0);
}

TEST_F(DBChecker, ManyFindingsKeepOrderRefuseDuplicatesAndAnswerByObjectAfterRemovals)
{
    // Two codes per object, interleaved, each added twice, and a pair that
    // differs only in its short text (two findings, not one).
    std::vector<OVDBObject*> objects;
    for (int i = 0; i < 50; ++i)
        objects.push_back(db.add("A", {}, task->getId()));
    // Every pair is offered twice and the second round must add nothing: 50 Loop findings and 25
    // Child findings for the even indexes make 75.
    auto addAll = [&](OVDBChecker& target) {
        for (int round = 0; round < 2; ++round) {
            for (size_t i = 0; i < objects.size(); ++i) {
                const std::string n = std::to_string(i);
                target.addItem(objects[i], OVErrC_Error, "Loop", "Loop " + n);
                if (i % 2 == 0)
                    target.addItem(objects[i], OVErrC_InvalidChild, "Child", "Child " + n);
            }
        }
    };
    addAll(checker);
    // Object, code and message equal those of the first finding, and just the short text differs,
    // so it counts as the 76th.
    checker.addItem(objects[0], OVErrC_Error, "Other", "Loop 0");
    ASSERT_EQ(checker.getItemCount(), 76);
    std::vector<std::string> expected;
    for (size_t i = 0; i < objects.size(); ++i) {
        expected.push_back("Loop " + std::to_string(i));
        if (i % 2 == 0)
            expected.push_back("Child " + std::to_string(i));
    }
    expected.push_back("Loop 0");
    auto messages = [](const OVDBChecker& from) {
        std::vector<std::string> out;
        for (int i = 0; i < from.getItemCount(); ++i)
            out.push_back(from.getItem(i)->getMessage());
        return out;
    };
    EXPECT_EQ(messages(checker), expected);

    // A checker filled from another holds the same list in the same order.
    OVDBChecker copy;
    copy.addItems(checker);
    copy.addItems(checker);
    EXPECT_EQ(messages(copy), expected);

    // Removing one code keeps the others in order, and an object with a
    // finding of the other code is still reported.
    checker.removeItems(OVErrC_Error);
    expected.clear();
    for (size_t i = 0; i < objects.size(); i += 2)
        expected.push_back("Child " + std::to_string(i));
    EXPECT_EQ(messages(checker), expected);
    // Odd objects had a Loop finding alone and are no longer reported. Even ones still have their
    // Child finding, so the lookup by object must not drop them with the removed code.
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(checker.hasItem(objects[i]->getId()), i % 2 == 0) << i;

    // A removed finding may come back, once, at the end.
    checker.addItem(objects[1], OVErrC_Error, "Loop", "Loop 1");
    checker.addItem(objects[1], OVErrC_Error, "Loop", "Loop 1");
    ASSERT_EQ(checker.getItemCount(), 26);
    EXPECT_EQ(checker.getItem(25)->getMessage(), "Loop 1");
    EXPECT_TRUE(checker.hasItem(objects[1]->getId()));

    checker.removeItems(-1);
    EXPECT_EQ(checker.getItemCount(), 0);
    EXPECT_FALSE(checker.hasItem(objects[0]->getId()));
    copy.clear();
    EXPECT_FALSE(copy.hasItem(objects[0]->getId()));
    // Clearing must also forget which findings were seen. Otherwise these would be refused as
    // duplicates and the count would fall short of 75.
    addAll(copy);
    EXPECT_EQ(copy.getItemCount(), 75);
}

TEST_F(DBChecker, WriteItemsAddsRedBoldParagraphsOfTheObjectOnly)
{
    OVDBObject* object = db.add("A", { { "odd", "1" } }, task->getId());
    OVDBObject* clean = db.add("A", {}, task->getId());
    checker.addItem(object, OVErrC_Error, "Loop", "Depends on itself.");
    ASSERT_EQ(checker.runCheck(0, true), OVErrC_ok);

    OVMarkupPage page;
    checker.writeItems(clean->getId(), page);
    EXPECT_EQ(page.size(), 0);
    checker.writeItems(object->getId(), page);
    // The object has two findings, the Loop added by hand and the extra variable from the check.
    // The hand-made one was added first, so it is the first paragraph.
    ASSERT_EQ(page.size(), 2);
    const auto* first = dynamic_cast<OVMarkupParagraph*>(page.getElement(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->toText(), "Depends on itself.");
    EXPECT_EQ(first->getForegroundColour(), "#FF0000");
    EXPECT_TRUE(first->getBold());
}

} // namespace
