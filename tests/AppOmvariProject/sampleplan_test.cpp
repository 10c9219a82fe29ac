// The sample plan a new plan starts from: what a plan made from it holds, and entries created in
// its folders through Create Entry, each of the folder's type.
#include "AppOmvariProject/sample/sampleplan.h"

#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/base/recalcrequest.h"
#include "AppOmvariDiary/diary/display/diarydisplay.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/diary/worktime/resourcecalendar.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/editor/createentryqt.h"
#include "AppOmvariDiary/qt/editor/diaryentryqt.h"
#include "AppOmvariDiary/qt/worktime/resourcecalentryqt.h"
#include "AppOmvariProject/main/projectfunctions.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/db/storage/ovdbindex.h"
#include "LibDatabase/qt/ovdbclipboardqt.h"
#include "LibDate/calendar/ovcalendar.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibDateQt/ovdayviewqt.h"
#include "LibDateQt/ovweekviewqt.h"
#include "LibGui/base/ovnotifylist.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/widgets/ovcomboboxqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "LibObject/object/ovidlist.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/recorders.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Omvari;

// Sets the one clock; the clock runs again when the test ends.
struct Clock
{
    void set(const OVDate& now) { OVClock::setFixed(now.toTimeT() * 1000000); }
    ~Clock() { OVClock::clearFixed(); }
};

OVDate at(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    return OVDate(year, month - 1, day - 1, hour, minute, second, 0, 0);
}

class SamplePlanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const std::string sample = path(SamplePlan::fileName());
        ASSERT_EQ(SamplePlan::write(sample), OVErrC_ok);
        // As a new plan is made from a template beside the program.
        ASSERT_EQ(plan.openWritable(path("new.ovp"), true, sample, false, false, false, "", true),
            OVErrC_ok);
        ASSERT_EQ(plan.recalculate(), OVErrC_ok);
    }
    void TearDown() override
    {
        if (plan.isLoaded())
            plan.close();
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
    }

    std::string path(const std::string& name) const
    {
        return m_dir.path().toStdString() + "/" + name;
    }

    // The bytes of the file, empty when it cannot be read.
    static std::string fileText(const std::string& name)
    {
        QFile file(QString::fromStdString(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    DiaryEntry* find(const std::string& title) const { return find(plan, title); }
    static DiaryEntry* find(const Diary& plan, const std::string& title)
    {
        for (int i = 0; i < plan.getObjectCount(); ++i) {
            auto* entry = dynamic_cast<DiaryEntry*>(plan.getObjectAt(i));
            if (entry && entry->getState() != 'D' && entry->getProps()->getTitle() == title)
                return entry;
        }
        return nullptr;
    }

    std::vector<std::string> bookmarkTitles(char type) const
    {
        std::vector<std::string> titles;
        for (int id : plan.getBookmarks(type, false))
            titles.push_back(plan.getEntry(id)->getProps()->getTitle());
        return titles;
    }

    // The template is the project's: the plan below is made of that kind.
    const bool m_project = (Diary::setProject(true), true);
    QTemporaryDir m_dir;
    OvTest::TempParams params;
    OvTest::BoxRecorder boxes;
    Diary plan;
    DiaryQtData data { true, nullptr };
    OVDBClipboardQt clipboard { &plan };
};

TEST_F(SamplePlanTest, HoldsWhatTheWelcomePromises)
{
    EXPECT_FALSE(plan.getComment().empty());
    // Greeted as any new plan is, and the owner named there.
    EXPECT_FALSE(plan.getSettings().isSetUp());
    ASSERT_EQ(plan.getResourceCount(), 3);
    EXPECT_EQ(plan.getResourceAt(0)->getName(), "Default");

    EXPECT_EQ(bookmarkTitles('T'), std::vector<std::string> { "Tasks" });
    EXPECT_EQ(bookmarkTitles('A'), std::vector<std::string> { "Appointments" });
    EXPECT_EQ(bookmarkTitles('J'), std::vector<std::string> { "Journal" });
    EXPECT_EQ(bookmarkTitles('P'), std::vector<std::string> { "People" });

    const DiaryEntry* project = find("Website relaunch");
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->getCalcEntryType(), 'T');
    ASSERT_EQ(project->getChildCount(), 10);
    int linked = 0;
    for (int i = 0; i < project->getChildCount(); ++i) {
        const DiaryEntry* step = project->getChild(i);
        EXPECT_EQ(step->getCalcEntryType(), 'T') << step->getProps()->getTitle();
        EXPECT_GT(step->getTime()->getDuration(), OVDurationZero) << step->getProps()->getTitle();
        linked += step->getDepend()->getDependIdCount() > 0 ? 1 : 0;
    }
    EXPECT_GE(linked, 6);
    EXPECT_GT(find("Write page texts")->getPriority()->getPriority(), 0);
    EXPECT_FALSE(find("Final design")->getTime()->getOwnDue().isInfinite());

    const DiaryEntry* weekly = find("Weekly status report");
    ASSERT_NE(weekly, nullptr);
    EXPECT_TRUE(weekly->getRepeat()->isRepeating());
    EXPECT_EQ(find("Kick-off meeting")->getCalcEntryType(), 'A');
    EXPECT_EQ(find("About this sample plan")->getCalcEntryType(), 'J');
    EXPECT_EQ(find("Robin Reyes")->getCalcEntryType(), 'P');
}

TEST_F(SamplePlanTest, CreateEntryPutsEachTypeInItsFolder)
{
    struct Case
    {
        char type;
        const char* folder;
        const char* editorTitle;
    };
    for (const Case& c : { Case { 'T', "Tasks", "Task" },
             Case { 'A', "Appointments", "Appointment" }, Case { 'J', "Journal", "Journal" } }) {
        SCOPED_TRACE(c.folder);
        DiaryEntry* folder = find(c.folder);
        ASSERT_NE(folder, nullptr);
        const int before = folder->getChildCount();

        // The folder is offered beside the top level; choosing it leaves one
        // type, and the editor opens on a new entry of it.
        CreateEntryQt dialog(&plan, &data, &clipboard, CreateEntryQt::CreateMode, c.type, nullptr);
        dialog.setDeleteOnClose(false);
        ASSERT_EQ(dialog.setTarget(-1, "", "", nullptr), OVErrC_ok);
        ASSERT_EQ(dialog.load(), OVErrC_ok);
        std::vector<std::string> rows;
        for (int i = 0; i < dialog.createList()->topLevelItemCount(); ++i)
            rows.push_back(dialog.createList()->topLevelItem(i)->text(0).toStdString());
        EXPECT_EQ(rows, (std::vector<std::string> { c.folder, "Top Level Item" }));

        std::string editorTitle;
        OvTest::answerModal([&](QWidget* widget) {
            auto* editor = qobject_cast<DiaryEntryQt*>(widget);
            ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
            editorTitle = editor->windowTitle().toStdString();
            // A title makes it an entry: a new one left blank is created by nothing.
            editor->titleform_modified(QStringLiteral("Title"), QStringLiteral("New entry"));
            editor->ok_pressed();
        });
        EXPECT_EQ(dialog.setTarget(folder->getId(), "", "", nullptr), OVErrC_okFinished);
        EXPECT_EQ(editorTitle.rfind(std::string(c.editorTitle) + ":", 0), 0u) << editorTitle;
        ASSERT_EQ(folder->getChildCount(), before + 1);
        const DiaryEntry* made = folder->getChild(before);
        EXPECT_EQ(made->getEntryType(), c.type);
        EXPECT_EQ(made->getCalcEntryType(), c.type);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

// A new user's plan is a copy of the sample, first opened some time after the
// build made it: on any day, whatever the user adds under Tasks is scheduled,
// every task of the sample has its dates, and nothing is overdue or delayed.
TEST_F(SamplePlanTest, ACopyFirstOpenedOnAnyDayIsScheduledWithNothingLate)
{
    // The sample is made on a Wednesday morning.
    const OVDate made = at(2026, 12, 2, 10);
    const struct
    {
        const char* name;
        OVDate opened;
    } cases[] = {
        { "the same hour", made },
        { "the Monday after, in the afternoon", at(2026, 12, 7, 15) },
        { "a Tuesday at eleven", at(2026, 12, 8, 11) },
        { "a Sunday night", at(2027, 1, 10, 23) },
        { "three years on", at(2029, 12, 3, 9) },
    };
    Clock clock;
    int copies = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sample = path("made" + std::to_string(++copies) + ".OmvariProject");
        clock.set(made);
        ASSERT_EQ(SamplePlan::write(sample), OVErrC_ok);
        clock.set(c.opened);

        Diary copy;
        ASSERT_EQ(copy.openWritable(path("copy" + std::to_string(copies) + ".ovp"), true, sample,
                      false, false, false, "", true),
            OVErrC_ok);
        ProjectFunctions hooks;
        ASSERT_EQ(hooks.prepareNewPlan(copy), OVErrC_ok);
        DiaryEntry* tasks = find(copy, "Tasks");
        ASSERT_NE(tasks, nullptr);
        DiaryEntry* added = nullptr;
        ASSERT_EQ(copy.createEntry(tasks, "Tasks", copy.findObjectSpec("Task")->getId(), &added),
            OVErrC_ok);
        added->getProps()->setTitle("Added by the user");
        added->getTime()->setDuration(OVDuration(2 * 3600));
        // As the window's first display recalculates a small plan.
        copy.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
        ASSERT_EQ(copy.recalculateStep(), OVErrC_ok);

        for (int i = 0; i < copy.getObjectCount(); ++i) {
            auto* entry = dynamic_cast<DiaryEntry*>(copy.getObjectAt(i));
            if (!entry || copy.getEntry(entry->getId()) != entry)
                continue;
            const std::string& title = entry->getProps()->getTitle();
            if (entry->getCalcEntryType() == 'T' && entry->getChildCount() == 0) {
                EXPECT_GT(entry->getPlan()->getPredicted().size(), 0) << title;
            }
            EXPECT_EQ(entry->getProps()->getAlertState(), 0) << title;
            for (int n = 0; n < entry->getProps()->getNotifyItemCount(); ++n)
                ADD_FAILURE() << entry->getProps()->getNotifyItem(n).getMessage();
        }
        copy.close();
    }
}

// The weekly report, completed on its Monday at lunchtime, a week ahead of it or after it, comes
// back on the Monday after the one it was completed for (or after the day of a late completion),
// with the same hours, and is not late.
TEST_F(SamplePlanTest, CompletingTheWeeklyReportKeepsItsHours)
{
    const struct
    {
        const char* name;
        OVDate made; // the sample made and first opened then
        const char* occurrence; // the report's first occurrence
        OVDate completed;
        const char* next;
    } cases[] = {
        // Made on a Wednesday morning: its Monday is the 7th.
        { "on its Monday at lunchtime", at(2026, 12, 2, 10), "Mon 07/12 09:00 to Mon 07/12 17:00",
            at(2026, 12, 7, 12, 36, 53), "Mon 14/12 09:00 to Mon 14/12 17:00" },
        // Made on a Monday: its Monday is the next one.
        { "a week ahead", at(2026, 12, 14, 10), "Mon 21/12 09:00 to Mon 21/12 17:00",
            at(2026, 12, 14, 10, 5), "Mon 28/12 09:00 to Mon 28/12 17:00" },
        { "nine days late", at(2026, 12, 2, 10), "Mon 07/12 09:00 to Mon 07/12 17:00",
            at(2026, 12, 16, 11), "Mon 21/12 09:00 to Mon 21/12 17:00" },
    };
    Clock clock;
    int copies = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(c.made);
        const std::string name = "weekly" + std::to_string(++copies);
        const std::string sample = path(name + ".OmvariProject");
        ASSERT_EQ(SamplePlan::write(sample), OVErrC_ok);
        Diary copy;
        ASSERT_EQ(
            copy.openWritable(path(name + ".ovp"), true, sample, false, false, false, "", true),
            OVErrC_ok);
        ProjectFunctions hooks;
        ASSERT_EQ(hooks.prepareNewPlan(copy), OVErrC_ok);
        DiaryEntry* weekly = find(copy, "Weekly status report");
        ASSERT_NE(weekly, nullptr);
        const auto hours = [weekly]() {
            const EntryTime& time = *weekly->getTime();
            return time.getOwnStartAfter().format("%a %d/%m %H:%M") + " to "
                + time.getOwnDue().format("%a %d/%m %H:%M");
        };
        EXPECT_EQ(hours(), c.occurrence);

        clock.set(c.completed);
        ASSERT_EQ(weekly->complete(OVDate::now()), OVErrC_ok);
        EXPECT_EQ(hours(), c.next);
        copy.requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
        ASSERT_EQ(copy.recalculateStep(), OVErrC_ok);
        EXPECT_EQ(weekly->getProps()->getAlertState(), 0);
        copy.close();
    }
}

// The appointments folder is the owner's: the sample's meeting, and an appointment the user adds
// there, show in the owner's week.
TEST_F(SamplePlanTest, TheAppointmentsShowInTheOwnersWeek)
{
    DiaryEntry* folder = find("Appointments");
    ASSERT_NE(folder, nullptr);
    const int owner = plan.getResourceAt(0)->getId();
    EXPECT_EQ(folder->getProps()->getResource(), owner);
    DiaryEntry* meeting = find("Kick-off meeting");
    ASSERT_NE(meeting, nullptr);
    DiaryEntry* added = nullptr;
    ASSERT_EQ(plan.createEntry(
                  folder, "Appointments", plan.findObjectSpec("Appointment")->getId(), &added),
        OVErrC_ok);
    added->getProps()->setTitle("Added by the user");
    const OVDate day = meeting->getSpent()->getDate().getStart();
    added->getSpent()->setDate(OVDateSlot(day + OVDuration(4 * 3600), day + OVDuration(5 * 3600)));
    ASSERT_EQ(plan.recalculate(), OVErrC_ok);

    DiaryDisplay display(&plan);
    OVCalendarMgrQt manager;
    OVWeekViewQt week;
    manager.addView(&week);
    week.show();
    ASSERT_EQ(display.fillCalendars(*manager.calendar(), OVIdList(), owner), OVErrC_ok);
    manager.setCurrentDate(day);
    ASSERT_EQ(manager.refreshViews(), OVErrC_ok);
    for (const char* title : { "Kick-off meeting", "Added by the user" }) {
        bool shown = false;
        for (int k = 0; k < 7; ++k)
            shown |= week.pane(k)->toPlainText().contains(title);
        EXPECT_TRUE(shown) << title;
    }
}

// Every person of the sample is offered the day types of a holiday when an event is added to their
// calendar, as a person added in the resource form is.
TEST_F(SamplePlanTest, EachPersonCanTakeAHoliday)
{
    ASSERT_EQ(plan.getResourceCount(), 3);
    for (int i = 0; i < plan.getResourceCount(); ++i) {
        Resource* person = plan.getResourceAt(i);
        SCOPED_TRACE(person->getName());
        EXPECT_TRUE(person->getCalendar().isDefaultCreated());
        ResourceCalEntryQt event(&plan, &person->editCalendar(), -1, nullptr);
        ASSERT_EQ(event.load(), OVErrC_ok);
        const OVComboBoxQt& dayTypes = *event.dayTypeCombo();
        EXPECT_GE(dayTypes.findText(QStringLiteral("On Leave")), 0);
    }
}

// Each kind of entry the sample holds, opened in its editor as the user opens it while a step
// taken back waits to be redone, and Ok'd with nothing changed while the clock moves on: no step
// is recorded, the Redo stays offered, and no object of the plan changes or is stamped modified,
// so that a save leaves the plan file as it was.
TEST_F(SamplePlanTest, TheEditorsOkWithNothingChangedKeepsRedoAndEveryStampOfEachKind)
{
    Clock clock;
    OVDate now = at(2027, 1, 4, 9);
    clock.set(now);
    // An address, which the sample does not hold, at the top level.
    DiaryEntry* address = nullptr;
    ASSERT_EQ(plan.createEntry(nullptr, std::string(), -1, &address), OVErrC_ok);
    address->setEntryType('D');
    address->getProps()->setTitle("Print shop");
    ASSERT_EQ(plan.commitTransaction("Add Print shop"), OVErrC_ok);
    const int renamed = find("Final design")->getId();

    // Every object's modification time and change count.
    const auto stamps = [this] {
        std::map<int, std::pair<std::string, int>> out;
        for (int i = 0; i < plan.getObjectCount(); ++i) {
            const OVDBObject* object = plan.getObjectAt(i);
            out[object->getId()]
                = { object->getModifyTime().format("%Y-%m-%d %H:%M:%S"), object->getLastUpdate() };
        }
        return out;
    };
    const char* const kinds[][2] = {
        { "leaf task", "Gather requirements" },
        { "parent task", "Website relaunch" },
        { "repeating task", "Weekly status report" },
        { "task folder", "Tasks" },
        { "appointment folder", "Appointments" },
        { "journal folder", "Journal" },
        { "people folder", "People" },
        { "journal note", "About this sample plan" },
        { "person", "Robin Reyes" },
        { "appointment", "Kick-off meeting" },
        { "address", "Print shop" },
    };
    for (const auto& [kind, title] : kinds) {
        SCOPED_TRACE(kind);
        // A step taken back, and the plan saved.
        ASSERT_EQ(plan.beginEdit(renamed, false, -1), OVErrC_ok);
        plan.getEntry(renamed)->getProps()->setTitle("Final design, approved");
        ASSERT_EQ(plan.endEdit(renamed, "Edit Entry"), OVErrC_ok);
        ASSERT_EQ(plan.undoKeepingDates(false), OVErrC_ok);
        ASSERT_EQ(plan.recalculate(), OVErrC_ok);
        ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(plan.getRedoText(), "Edit Entry");
        const std::string undoText = plan.getUndoText();
        const int transactions = plan.getDBIndex().getTransactionCount();
        const auto before = stamps();
        const std::string planFile = fileText(path("new.ovp"));

        const DiaryEntry* entry = find(title);
        ASSERT_NE(entry, nullptr) << title;
        // Any stamp this Ok gave would be later than every one before it.
        now = now + OVDuration(60);
        clock.set(now);
        bool closed = false;
        OvTest::answerModal([&](QWidget* widget) {
            auto* editor = qobject_cast<DiaryEntryQt*>(widget);
            ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
            OvTest::clickOkOnceFocused(editor);
            closed = true;
        });
        EXPECT_EQ(
            DiaryEntryQt::editEntry(&plan, &data, entry->getId(), -1, false, OVSlotQt(), nullptr),
            OVErrC_ok);
        ASSERT_TRUE(closed);
        EXPECT_EQ(plan.getDBIndex().getTransactionCount(), transactions);
        EXPECT_EQ(plan.getUndoText(), undoText);
        EXPECT_EQ(plan.getRedoText(), "Edit Entry");
        for (const auto& [id, stamp] : stamps()) {
            const auto was = before.find(id);
            if (was == before.end() || was->second != stamp)
                ADD_FAILURE() << "object " << id << " stamped " << stamp.first << ", count "
                              << stamp.second;
        }
        EXPECT_FALSE(plan.needsSave());
        ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        EXPECT_TRUE(fileText(path("new.ovp")) == planFile) << "the plan file changed";
    }

    // A title typed in a folder's editor is a step, which ends the Redo list.
    DiaryEntry* folder = find("People");
    OvTest::answerModal([](QWidget* widget) {
        auto* editor = qobject_cast<DiaryEntryQt*>(widget);
        ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
        editor->titleform_modified(QStringLiteral("Title"), QStringLiteral("Contacts"));
        editor->ok_pressed();
    });
    EXPECT_EQ(
        DiaryEntryQt::editEntry(&plan, &data, folder->getId(), -1, false, OVSlotQt(), nullptr),
        OVErrC_ok);
    EXPECT_EQ(folder->getProps()->getTitle(), "Contacts");
    EXPECT_EQ(folder->getModifyTime(), now);
    EXPECT_EQ(plan.getUndoText(), "Edit Entry");
    EXPECT_FALSE(plan.canRedo());
}

} // namespace
