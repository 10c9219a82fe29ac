// Tests of the resources list: rows by name, the delete questions, and Add at
// the product's limit.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/qt/worktime/resourcecalqt.h"
#include "AppOmvariDiary/qt/worktime/resourceqt.h"
#include "AppOmvariDiary/qt/worktime/resourcesqt.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "tests/AppOmvariDiary/qt/resourceplan.h"
#include "tests/LibGui/qt/guitest.h"

#include <algorithm>

namespace {

using namespace ResourcePlanTest;

// Drives the list of people through its buttons and compares the questions asked, the rows shown
// and the plan left behind. People and entries go into the plan first and load() then fills the
// list, except in the clock button's test, which needs no rows. ScriptedAnswers stands in for
// message boxes and list choices while it lives, whereas a dialog opened by a button is answered
// by a handler registered before the press.
class ResourcesList : public ResourcePlan
{
protected:
    // Clears the old selection first, so that a button acts on this one person; null leaves
    // nothing selected. The person must already have a row, since the found item is used
    // unchecked.
    void select(ResourcesQt& dialog, const Resource* resource)
    {
        dialog.resourceList()->clearSelection();
        if (resource)
            dialog.resourceList()->findItem(resource->getId(), -1)->setSelected(true);
    }

    // "name start end" per row, in the list's order.
    std::vector<std::string> rows(ResourcesQt& dialog)
    {
        std::vector<std::string> out;
        for (QTreeWidgetItem* row : dialog.resourceList()->allItems())
            out.push_back((row->text(0) + "|" + row->text(1) + "|" + row->text(2)).toStdString());
        return out;
    }
};

TEST_F(ResourcesList, DeleteAsksAboutUsedAndUnusedPeopleAndNoKeepsThem)
{
    Resource* ann = addResource("Ann");
    Resource* bob = addResource("Bob");
    DiaryEntry* task = nullptr;
    ASSERT_EQ(m_plan->createEntry(nullptr, "", -1, &task), OVErrC_ok);
    task->setEntryType('T');
    // Entries refer to a person by id. This one makes Bob a used person while Ann stays unused, so
    // the two deletions below ask different questions.
    task->getProps()->setResource(bob->getId());
    ResourcesQt dialog(m_plan.get(), nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    // With its defaults, a list question gets the item already offered and a confirmation gets its
    // second button, the refusal.
    ScriptedAnswers answers;

    select(dialog, nullptr);
    dialog.delete_pressed();
    EXPECT_TRUE(answers.asked.empty()) << "nothing selected, nothing asked";
    // A new plan already holds a person, who is offered here as the one to take over.
    const std::string first = m_plan->getResourceAt(0)->getName();
    select(dialog, bob);
    dialog.delete_pressed();
    select(dialog, ann);
    dialog.delete_pressed();
    // Bob costs two questions, the successor and then the confirmation; Ann has no entries and
    // costs only the confirmation. The successor list leaves out Bob himself.
    EXPECT_EQ(answers.asked,
        (std::vector<std::string> {
            "Delete Resource: Who takes over the 1 entry of Bob? [Ann|" + first + "] " + first,
            "Delete Resource: Bob is assigned tasks or has worked on tasks.\n1 entry will be "
            "handed over to "
                + first + ".\nAre you sure you want to remove them?",
            "Delete Resource: Are you sure you want to remove Ann?" }));
    EXPECT_EQ(m_plan->findResource("Ann"), ann);
    EXPECT_EQ(m_plan->findResource("Bob"), bob);

    answers.yes = true;
    select(dialog, ann);
    dialog.delete_pressed();
    EXPECT_EQ(m_plan->findResource("Ann"), nullptr);
    EXPECT_EQ(m_plan->getUndoText(), "Delete Resource");
    EXPECT_EQ(dialog.resourceList()->findItem(ann->getId(), -1), nullptr) << "the list refreshed";
}

// The question names how many entries lose the person and who takes them over: the one the user
// picks when several could, else the only one left.  The entries go to that person.
TEST_F(ResourcesList, DeletingAPersonHandsTheirEntriesToThePersonNamed)
{
    Resource* ann = addResource("Ann");
    Resource* bob = addResource("Bob");
    Resource* first = m_plan->getResourceAt(0);
    // Three entries, of which two count as Bob's: folder and own name him directly, while task is
    // given no resource and is left out of the "2 entries".
    DiaryEntry* folder = nullptr;
    ASSERT_EQ(m_plan->createEntry(nullptr, "", -1, &folder), OVErrC_ok);
    folder->getProps()->setResource(bob->getId());
    DiaryEntry* task = nullptr;
    ASSERT_EQ(m_plan->createEntry(folder, "", -1, &task), OVErrC_ok);
    task->setEntryType('T');
    DiaryEntry* own = nullptr;
    ASSERT_EQ(m_plan->createEntry(folder, "", -1, &own), OVErrC_ok);
    own->setEntryType('T');
    own->getProps()->setResource(bob->getId());
    ResourcesQt dialog(m_plan.get(), nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    ScriptedAnswers answers;
    answers.yes = true;
    const std::string pick = "Delete Resource: Who takes over the 2 entries of Bob? [Ann|"
        + first->getName() + "] " + first->getName();

    // The stub clears ok but still returns the current item, so the dialog has to go by ok. As yes
    // is set, a confirmation asked after the cancelled pick would be accepted and Bob deleted.
    answers.pick = ScriptedAnswers::cancelPick;
    select(dialog, bob);
    dialog.delete_pressed();
    EXPECT_EQ(answers.asked, std::vector<std::string> { pick }) << "a cancelled pick asks no more";
    EXPECT_EQ(m_plan->findResource("Bob"), bob);

    answers.asked.clear();
    // Index 0 of "[Ann|first]" is Ann, not the person offered by default, which shows that the
    // pick decides who takes over.
    answers.pick = 0;
    select(dialog, bob);
    dialog.delete_pressed();
    EXPECT_EQ(answers.asked,
        (std::vector<std::string> { pick,
            "Delete Resource: Bob is assigned tasks or has worked on tasks.\n2 entries will be "
            "handed over to Ann.\nAre you sure you want to remove them?" }));
    EXPECT_EQ(m_plan->findResource("Bob"), nullptr);
    EXPECT_EQ(m_plan->getUndoText(), "Delete Resource");
    for (const DiaryEntry* entry : { folder, own })
        EXPECT_EQ(entry->getProps()->getOwnResource(), ann->getId());

    // One person left: nothing to pick.
    answers.asked.clear();
    // Ann now owns the two entries taken over from Bob, so she counts as used. With a single
    // person remaining, the confirmation names them without a list question before it.
    select(dialog, ann);
    dialog.delete_pressed();
    EXPECT_EQ(answers.asked,
        (std::vector<std::string> { "Delete Resource: Ann is assigned tasks or has worked on "
                                    "tasks.\n2 entries will be handed over to "
            + first->getName() + ".\nAre you sure you want to remove them?" }));
    for (const DiaryEntry* entry : { folder, own })
        EXPECT_EQ(entry->getProps()->getOwnResource(), first->getId());
}

TEST_F(ResourcesList, AddOpensTheDialogUntilTheListHoldsAsManyAsTheProductSchedules)
{
    // Fills the plan to nine, one short of the ten that TenResources hands out, so that the first
    // Add fits and the second does not.
    while (m_plan->getResourceCount() < 9)
        addResource("P" + std::to_string(m_plan->getResourceCount()));
    ResourcesQt dialog(m_plan.get(), nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    ScriptedAnswers answers;
    bool opened = false;
    // Registered before the press, because add_pressed() runs the dialog modally and returns only
    // once it is closed.
    OvTest::answerModal([&opened](QWidget* modal) {
        auto* edit = qobject_cast<ResourceQt*>(modal);
        ASSERT_NE(edit, nullptr);
        opened = true;
        edit->nameField()->setText(QStringLiteral("Tenth"));
        edit->ok_pressed();
    });
    dialog.add_pressed();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(answers.asked.empty());
    ASSERT_EQ(m_plan->getResourceCount(), 10);
    EXPECT_NE(dialog.resourceList()->findItem(m_plan->findResource("Tenth")->getId(), -1), nullptr);

    // With ten people the press ends in a message instead of the dialog, so no handler is
    // registered for it.
    dialog.add_pressed();
    EXPECT_EQ(answers.asked,
        (std::vector<std::string> { "Resources: The plan already has as many "
                                    "people as can be scheduled (10)." }));
    EXPECT_EQ(m_plan->getResourceCount(), 10);
}

// A person added through the list's Add is one step: one Undo leaves nobody behind, not even a
// person without a name.
TEST_F(ResourcesList, OneUndoTakesBackAPersonAddedThroughTheList)
{
    ResourcesQt dialog(m_plan.get(), nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    const int people = m_plan->getResourceCount();
    OvTest::answerModal([](QWidget* modal) {
        auto* edit = qobject_cast<ResourceQt*>(modal);
        ASSERT_NE(edit, nullptr);
        edit->nameField()->setText(QStringLiteral("Newcomer"));
        edit->ok_pressed();
    });
    dialog.add_pressed();
    ASSERT_EQ(m_plan->getResourceCount(), people + 1);
    EXPECT_EQ(m_plan->getUndoText(), "Create Resource");
    ASSERT_EQ(m_plan->undo(), OVErrC_ok);
    // The count is compared as well as the name, since a leftover person without a name would not
    // be found as "Newcomer".
    EXPECT_EQ(m_plan->getResourceCount(), people);
    EXPECT_EQ(m_plan->findResource("Newcomer"), nullptr);
}

TEST_F(ResourcesList, RowsByNameWithTheirDatesAndSameNamesBothShown)
{
    // The two Cys are added around Ann, so the expected order cannot come from the order of
    // adding.
    Resource* first = addResource("Cy");
    Resource* ann = addResource("Ann");
    Resource* second = addResource("Cy");
    ann->setStartDate(march(2, 9));
    ann->setEndDate(march(31));
    ResourcesQt dialog(m_plan.get(), nullptr);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    const std::string plain = m_plan->getResourceAt(0)->getName();
    // Dates take the fixture's "dd/mm/yy" form, so march(2, 9) reads 02/03/26, and an open date
    // gives an empty column.
    std::vector<std::string> expected = { "Ann|02/03/26|31/03/26", "Cy||", "Cy||", plain + "||" };
    // The name of the plan's own first person is not fixed here, so sorting puts their row in
    // place.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows(dialog), expected);
    const auto all = dialog.resourceList()->allItems();
    const auto firstCy = std::find_if(all.begin(), all.end(),
        [](QTreeWidgetItem* row) { return row->text(0) == QStringLiteral("Cy"); });
    ASSERT_NE(firstCy, all.end());
    // Rows of the same name keep separate ids and stand in the order in which the people were
    // added.
    EXPECT_EQ(OVTreeWidgetQt::itemId(*firstCy), first->getId());
    EXPECT_EQ(OVTreeWidgetQt::itemId(*(firstCy + 1)), second->getId());
}

TEST_F(ResourcesList, TheClockButtonOpensTheDefaultCalendarEvenWhenAPersonHasTheId1)
{
    // A plan whose first object is a person: the id 1 once took the default
    // calendar's place.
    Diary plan;
    // This separate plan starts without people, so Ann, Bob and Cy get the ids 1, 2 and 3.
    for (const char* name : { "Ann", "Bob", "Cy" }) {
        auto* resource = new Resource();
        resource->setName(name);
        ASSERT_EQ(plan.addObject(resource, &plan, "R", "", -1, ""), OVErrC_ok);
    }
    ASSERT_NE(plan.getResource(1), nullptr);
    ResourcesQt dialog(&plan, nullptr);
    // Zero is neither the default calendar's -1 nor a person's id, so the check below fails if the
    // handler did not run.
    int shown = 0;
    bool defaultWeek = false;
    OvTest::answerModal([&](QWidget* modal) {
        auto* calendar = qobject_cast<ResourceCalQt*>(modal);
        ASSERT_NE(calendar, nullptr);
        shown = calendar->resourceId();
        // Four choices: the default calendar and the three people.
        EXPECT_EQ(calendar->resourceCombo()->count(), 4);
        EXPECT_EQ(currentComboId(calendar->resourceCombo()), -1);
        // A resource's week would offer "Default" first.
        defaultWeek = calendar->weekdayCombo(1)->findData(-1) < 0;
        calendar->close_pressed();
    });
    dialog.time_pressed();
    EXPECT_EQ(shown, -1);
    // findData() gives a negative index when no item carries -1, so true means that the weekday
    // offers no "Default" to fall back on.
    EXPECT_TRUE(defaultWeek);
    // The main window's negated current user still opens that person.
    EXPECT_EQ(ResourceCalQt(&plan, -1, nullptr).resourceId(), 1);
    // The constructor takes a person's id negated, so -3 opens Cy, whereas a -1 returned by
    // resourceId() stands for the default calendar.
    EXPECT_EQ(ResourceCalQt(&plan, -3, nullptr).resourceId(), 3);
}

} // namespace
