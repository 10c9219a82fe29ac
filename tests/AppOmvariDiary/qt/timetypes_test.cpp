// Tests of the time type dialog and the time types list: captions, Cancel in every form, the
// refusal of types in use and the list's order.
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/daytype.h"
#include "AppOmvariDiary/diary/worktime/daytypeentry.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/diary/worktime/timetype.h"
#include "AppOmvariDiary/qt/worktime/timetypemgrqt.h"
#include "AppOmvariDiary/qt/worktime/timetypeqt.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrorcodes.h"
#include "LibDatabase/db/storage/ovdbindex.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/recorders.h"
#include "tests/common/errorscope.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Omvari;
using Names = std::vector<std::string>;

// The bar's button with this caption.
QPushButton* barButton(QWidget* dialog, const char* caption)
{
    // Takes the first match. isVisibleTo asks whether the button would show if the dialog did, so
    // the search also works on a dialog that is not on screen, while buttons hidden inside it are
    // passed over.
    for (auto* button : dialog->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(dialog) && button->text() == caption)
            return button;
    }
    // ADD_FAILURE marks the test as failed but does not leave it, so the caller gets a null
    // pointer and has to cope with it.
    ADD_FAILURE() << "no button " << caption;
    return nullptr;
}

// A missing button has already been reported by barButton, so here the click is merely skipped.
void press(QWidget* dialog, const char* caption)
{
    if (QPushButton* button = barButton(dialog, caption))
        QTest::mouseClick(button, Qt::LeftButton);
}

// The tool tips of the lower bar's row, left to right.
Names barTips(QWidget* dialog)
{
    Names tips;
    auto* bar = dialog->findChild<OVButtonBoxQt*>("buttonBox");
    QLayout* row = bar->row()->layout();
    // Layout items that hold no widget, such as spacers, have no tool tip and are left out.
    for (int i = 0; i < row->count(); ++i) {
        if (QWidget* widget = row->itemAt(i)->widget())
            tips.push_back(widget->toolTip().toStdString());
    }
    return tips;
}

// Closes whatever modal dialog opens while it lives, and tells whether one did.
class OpenGuard
{
public:
    OpenGuard()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = true;
                modal->close();
            }
        });
        // A zero timer fires on the first pass through an event loop. A modal dialog runs its own
        // loop, so the handler runs inside the call under test and closes the dialog, which lets
        // that call return. The guard therefore has to be built before the call; if no dialog
        // opens, the flag stays false.
        m_timer.start(0);
    }
    bool opened = false;

private:
    QTimer m_timer;
};

// A plan opened from a file, so that its changes are recorded with their captions.
class SavedPlan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const std::string file = QDir(m_dir.path()).filePath("plan.ovp").toStdString();
        ASSERT_EQ(m_plan.openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
        // The tests count on a new plan holding the type Work: they look it up by name, and some
        // expect it to be the only one.
        ASSERT_NE(named("Work"), nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(m_plan.close(), OVErrC_ok);
        // Drops what the test or the close left pending, so that it cannot show up in a later
        // test.
        OvTest::dropPendingErrors();
    }

    // Returns the first type of that name, as names need not be unique, or null when there is
    // none.
    TimeType* named(const std::string& name) const
    {
        for (int i = 0; i < m_plan.getTimeTypeCount(); ++i) {
            if (m_plan.getTimeTypeAt(i)->getName() == name)
                return m_plan.getTimeTypeAt(i);
        }
        return nullptr;
    }
    // The plan takes the raw pointer and the tests never delete it. The change is recorded under
    // the caption "Add".
    TimeType* add(const std::string& name)
    {
        auto* timeType = new TimeType();
        timeType->setName(name);
        EXPECT_EQ(m_plan.addObject(timeType, &m_plan, "T", "", -1, "Add"), OVErrC_ok);
        return timeType;
    }
    // Gives the names in the plan's own order, where a new type is expected at the end; the list
    // dialog sorts its rows instead.
    Names names() const
    {
        Names out;
        for (int i = 0; i < m_plan.getTimeTypeCount(); ++i)
            out.push_back(m_plan.getTimeTypeAt(i)->getName());
        return out;
    }
    // Meant for the moment after a dialog has closed: a type still locked then shows that this way
    // out did not release it.
    bool anyLocked() const
    {
        for (int i = 0; i < m_plan.getTimeTypeCount(); ++i) {
            if (m_plan.getTimeTypeAt(i)->isLocked())
                return true;
        }
        return false;
    }
    // The captions of the last count recorded changes, oldest first.
    Names lastCaptions(int count) const
    {
        const OVDBIndex& index = m_plan.getDBIndex();
        Names out;
        // The start is held at 0 when fewer changes exist than asked for. With 5 changes and a
        // count of 2 the loop visits 3 and 4; with 1 change it visits 0 and returns a single
        // caption.
        for (int i = std::max(0, index.getTransactionCount() - count);
             i < index.getTransactionCount(); ++i)
            out.push_back(index.getTransaction(i)->getOperation());
        return out;
    }

    // Members are destroyed in reverse order, so the plan goes before the directory that holds its
    // file, and the parameters outlast both. Keep this order.
    OvTest::TempParams m_params;
    QTemporaryDir m_dir;
    Diary m_plan;
};

using TimeTypeDialog = SavedPlan;

TEST_F(TimeTypeDialog, AddThenOkRecordsCreationThenEditEachOneUndo)
{
    struct Case
    {
        const char* typed;
        bool byKey; // Ctrl+Return instead of the Ok button
    };
    // Both cases run on one plan, so the second starts with the unnamed type the first has added,
    // and the names before are read anew in each pass. An empty name is accepted and still records
    // both changes.
    for (const Case& c : { Case { "", true }, Case { "Travel", false } }) {
        SCOPED_TRACE(c.typed);
        const Names before = names();
        // The answer has to be set up before run, which returns once the dialog has closed. A
        // failed ASSERT in here leaves the lambda, not the test.
        OvTest::answerModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TimeTypeQt*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Time Type");
            EXPECT_EQ(dialog->timeTypeField()->text(), "");
            dialog->timeTypeField()->setText(c.typed);
            if (c.byKey)
                QTest::keyClick(dialog, Qt::Key_Return, Qt::ControlModifier);
            else
                press(dialog, "Ok");
        });
        ASSERT_EQ(TimeTypeQt::run(&m_plan, -1, nullptr), OVErrC_ok);
        EXPECT_EQ(lastCaptions(2), (Names { "Create Time Type", "Edit Time Type" }));
        Names expected = before;
        expected.push_back(c.typed);
        EXPECT_EQ(names(), expected);
        EXPECT_FALSE(anyLocked());
    }
    // Undo takes back the name, then the type.
    const size_t count = names().size();
    ASSERT_EQ(m_plan.undo(), OVErrC_ok);
    // The plan holds Work, the unnamed type and Travel, so count is 3. The first undo reverts the
    // edit alone: still 3 types, but none called Travel. The second reverts the creation and
    // leaves 2.
    EXPECT_EQ(names().size(), count);
    EXPECT_EQ(named("Travel"), nullptr);
    ASSERT_EQ(m_plan.undo(), OVErrC_ok);
    EXPECT_EQ(names().size(), count - 1);
}

TEST_F(TimeTypeDialog, CancelEscapeAndTheFrameLeaveNoNewTypeAndNoLock)
{
    const Names before = names();
    // The button, the key and the window frame must all end alike, so each way goes through the
    // same checks below.
    const std::vector<std::function<void(QWidget*)>> ways = {
        [](QWidget* dialog) { press(dialog, "Cancel"); },
        [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); },
        [](QWidget* dialog) { dialog->close(); },
    };
    for (size_t way = 0; way < ways.size(); ++way) {
        SCOPED_TRACE(way);
        OvTest::answerModal([&](QWidget* modal) {
            ASSERT_NE(qobject_cast<TimeTypeQt*>(modal), nullptr);
            qobject_cast<TimeTypeQt*>(modal)->timeTypeField()->setText("Typed");
            ways[way](modal);
        });
        ASSERT_EQ(TimeTypeQt::run(&m_plan, -1, nullptr), OVErrC_ok);
        EXPECT_EQ(names(), before);
        EXPECT_FALSE(anyLocked());
        // Cancelling does not erase the creation from the history. It adds a second change that
        // takes the type away again, so both captions are expected.
        EXPECT_EQ(lastCaptions(2), (Names { "Create Time Type", "Cancel object creation" }));
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TimeTypeDialog, EditUntouchedRecordsNothingAndCancelKeepsTheName)
{
    const int work = named("Work")->getId();
    // The list may be empty if nothing is recorded yet. Ok on an untouched name must leave it as
    // it is.
    const Names captions = lastCaptions(1);
    OvTest::answerModal([](QWidget* modal) {
        EXPECT_EQ(qobject_cast<TimeTypeQt*>(modal)->timeTypeField()->text(), "Work");
        press(modal, "Ok");
    });
    ASSERT_EQ(TimeTypeQt::run(&m_plan, work, nullptr), OVErrC_ok);
    EXPECT_EQ(lastCaptions(1), captions);
    EXPECT_FALSE(anyLocked());
    for (bool byFrame : { false, true }) {
        OvTest::answerModal([byFrame](QWidget* modal) {
            qobject_cast<TimeTypeQt*>(modal)->timeTypeField()->setText("Office");
            if (byFrame)
                modal->close();
            else
                QTest::keyClick(modal, Qt::Key_Escape);
        });
        ASSERT_EQ(TimeTypeQt::run(&m_plan, work, nullptr), OVErrC_ok);
        // Looked up by id, so that a wrongly changed name fails the comparison instead of giving a
        // null pointer.
        EXPECT_EQ(m_plan.getTimeType(work)->getName(), "Work");
        EXPECT_FALSE(anyLocked());
    }
    // Two types may carry one name.
    OvTest::answerModal([](QWidget* modal) {
        qobject_cast<TimeTypeQt*>(modal)->timeTypeField()->setText("Work");
        press(modal, "Ok");
    });
    ASSERT_EQ(TimeTypeQt::run(&m_plan, -1, nullptr), OVErrC_ok);
    EXPECT_EQ(names(), (Names { "Work", "Work" }));
}

TEST_F(TimeTypeDialog, AnIdOfNoTimeTypeIsTheUsersErrorAndOpensNothing)
{
    // A list filled before the type was deleted elsewhere still offers its id.
    const int deleted = add("Gone")->getId();
    ASSERT_EQ(m_plan.deleteTimeType(deleted), OVErrC_ok);
    for (int id : { deleted, 987654 }) {
        // Built anew for each id, because the guard's timer fires just once.
        OpenGuard guard;
        const int status = TimeTypeQt::run(&m_plan, id, nullptr);
        EXPECT_FALSE(guard.opened);
        EXPECT_EQ(severityOf(status), OVSeverityUser);
        EXPECT_EQ(
            pendingErrorMessage(), "Could not locate time type with ID " + std::to_string(id));
        // Cleared so that the next pass, and TearDown after it, do not meet the message of this
        // one.
        OvTest::dropPendingErrors();
    }
    EXPECT_EQ(names(), Names { "Work" });
    // The deletion made above is still the last change, so the refused calls recorded nothing.
    EXPECT_EQ(lastCaptions(1), Names { "Delete Time Type" });
}

using TimeTypeList = SavedPlan;

// Reads the first column from top to bottom, thus the order the user sees rather than the plan's.
Names rows(const TimeTypeMgrQt& dialog)
{
    Names out;
    OVTreeWidgetQt* list = dialog.timeTypeList();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out.push_back(list->topLevelItem(i)->text(0).toStdString());
    return out;
}

void dropSlotsOf(ResourceCalendar& calendar, int timeTypeId)
{
    for (int d = 0; d < calendar.getDayTypeCount(); ++d) {
        DayType* dayType = calendar.getDayType(d);
        // Walks backwards because a removal moves the later entries down. If entries 1 and 2 both
        // match, going forward would remove 1, find the old 2 in its place and step past it.
        for (int s = dayType->getEntryCount() - 1; s >= 0; --s) {
            if (dayType->getEntry(s)->getTimeType() == timeTypeId) {
                ASSERT_EQ(dayType->removeEntry(s), OVErrC_ok);
            }
        }
    }
}

// Selects the row of that name as a click does; an absent name clears the selection.
void select(TimeTypeMgrQt& dialog, const std::string& name)
{
    OVTreeWidgetQt* list = dialog.timeTypeList();
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->text(0).toStdString() == name)
            item->setSelected(true);
    }
    // Called last, once the items are set, so that the list works from the final selection.
    list->updateSelection();
}

TEST_F(TimeTypeList, SortedByNameWithItsButtonsInOrder)
{
    add("Zeta");
    add("alpha");
    add("Beta");
    OvTest::answerModal([](QWidget* modal) {
        auto* dialog = qobject_cast<TimeTypeMgrQt*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Time Types");
        // The order goes by character code, not by alphabet: capitals come before small letters,
        // so "alpha" stands after "Zeta". The types were added in another order, which shows that
        // the dialog sorts them.
        EXPECT_EQ(rows(*dialog), (Names { "Beta", "Work", "Zeta", "alpha" }));
        EXPECT_EQ(barTips(dialog),
            (Names { "Show help for this page.\n(F1)", "Add a new time type.\n(Ctrl+I)",
                "Edit the selected time type.\n(Ctrl+E)", "Delete the selected time type.\n(Del)",
                "Close this dialog.\n(Esc)" }));
        press(dialog, "Close");
    });
    EXPECT_EQ(TimeTypeMgrQt::run(&m_plan, nullptr), OVErrC_ok);
}

TEST_F(TimeTypeList, TypesInUseAreRefusedWithTheReason)
{
    TimeType* travel = add("Travel");
    add("Spare");
    DiaryEntry* trip = nullptr;
    ASSERT_EQ(m_plan.createEntry(nullptr, std::string(), -1, &trip), OVErrC_ok);
    trip->getProps()->setTitle("Trip");
    trip->getProps()->setTimeType(travel->getId());
    // Built and loaded directly instead of through run, so no modal loop is needed and the rows
    // can be read between the calls.
    TimeTypeMgrQt dialog(&m_plan);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    struct Case
    {
        const char* name;
        const char* answer; // the caption pressed in a question
        std::string box;
        bool kept;
    };
    // The expected box is written as title, text and buttons, parted by bars. The buttons are
    // joined by commas, each with its marks for default, escape and shortcut key, the same form
    // the loop below puts together.
    const std::string question = "Delete Time Type|Are you sure you want to delete this time "
                                 "type?|Yes#Default#Shortcut:y,No#Escape#Shortcut:n";
    // The order matters: Spare has to survive the "No" before the "Yes" can delete it.
    const Case cases[] = {
        { "Work", "Yes",
            "Delete Time Type|The Work time type is used by the default calendar/Standard Work "
            "Day day type.|Ok#Default",
            true },
        { "Travel", "Yes", "Delete Time Type|The Travel is used by the entry \"Trip\"|Ok#Default",
            true },
        { "Spare", "No", question, true },
        { "Spare", "Yes", question, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.answer);
        OvTest::BoxRecorder boxes;
        boxes.pressCaption = c.answer;
        select(dialog, c.name);
        dialog.delete_pressed();
        // Exactly one box per attempt: a type in use gets the refusal in place of the question,
        // not after it.
        ASSERT_EQ(boxes.boxes.size(), 1u);
        const OvTest::AskedBox& box = boxes.boxes[0];
        std::string specs;
        for (const std::string& spec : box.specs)
            specs += (specs.empty() ? "" : ",") + spec;
        EXPECT_EQ(box.title + "|" + box.text + "|" + specs, c.box);
        // The plan and the list are checked apart, since a row could outlive its type or vanish
        // without it.
        EXPECT_EQ(named(c.name) != nullptr, c.kept);
        const Names shown = rows(dialog);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), c.name), c.kept ? 1 : 0);
    }
    EXPECT_EQ(lastCaptions(1), (Names { "Delete Time Type" }));
}

TEST_F(TimeTypeList, EmptySelectionEditsNothingAndDeleteOnlyReloads)
{
    TimeTypeMgrQt dialog(&m_plan);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    // Added behind the dialog's back after load, so the rows tell whether a slot has reloaded the
    // list: "Later" is missing after the edit and appears after the delete.
    add("Later");
    select(dialog, "");
    OvTest::BoxRecorder boxes;
    {
        OpenGuard guard;
        dialog.edit_pressed();
        EXPECT_FALSE(guard.opened);
    }
    EXPECT_EQ(rows(dialog), Names { "Work" });
    dialog.delete_pressed();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(rows(dialog), (Names { "Later", "Work" }));
}

TEST_F(TimeTypeList, WorkIsRenamedLikeAnyTypeAndDeletedOnlyWhenUnused)
{
    TimeTypeMgrQt dialog(&m_plan);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    // Add, then Cancel, leaves the list as it was.
    OvTest::answerModal([](QWidget* modal) { press(modal, "Cancel"); });
    dialog.add_pressed();
    EXPECT_EQ(rows(dialog), Names { "Work" });
    select(dialog, "Work");
    OvTest::answerModal([](QWidget* modal) {
        qobject_cast<TimeTypeQt*>(modal)->timeTypeField()->setText("Office");
        press(modal, "Ok");
    });
    dialog.edit_pressed();
    EXPECT_EQ(rows(dialog), Names { "Office" });
    // The id is kept because the type is followed through its deletion, when its name can no
    // longer find it.
    const int office = named("Office")->getId();

    OvTest::BoxRecorder boxes;
    boxes.pressCaption = "Yes";
    select(dialog, "Office");
    dialog.delete_pressed();
    EXPECT_NE(m_plan.getTimeType(office), nullptr) << "the default calendar uses it";
    // Once no slot of any calendar uses it, it goes like any other type.
    dropSlotsOf(*m_plan.editCalendar(), office);
    for (int r = 0; r < m_plan.getResourceCount(); ++r)
        dropSlotsOf(m_plan.getResourceAt(r)->editCalendar(), office);
    // The slots have to be gone from the plan's calendar and from those of the resources; one left
    // over would bring the refusal again.
    ASSERT_FALSE(m_plan.checkTimeTypeUsed(office, nullptr));
    // No new selection is made: the row chosen before the refusal still counts.
    dialog.delete_pressed();
    EXPECT_EQ(m_plan.getTimeType(office), nullptr);
    EXPECT_TRUE(rows(dialog).empty());
    // One recorder spans both attempts: the first box is the refusal, the second the question
    // answered with "Yes".
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

} // namespace
