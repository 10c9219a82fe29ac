// Tests of the entry editor's repeating, depend, spent and plan tabs.
#include "tests/AppOmvariDiary/qt/entryeditorfixture.h"

#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryplan.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/repeatrun.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/qt/editor/makerepeatqt.h"
#include "AppOmvariDiary/qt/tasks/itemsearchqt.h"
#include "AppOmvariDiary/qt/tasks/planqt.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibGui/qt/widgets/ovcompleterqt.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "tests/LibDate/zonescope.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

using namespace Omvari;

class EntryEditorTabs : public EntryEditor
{
protected:
    // Each row's cells, the columns of the list in order.
    static std::vector<std::vector<std::string>> rows(const QTreeWidget* list)
    {
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            std::vector<std::string> cells;
            for (int column = 0; column < list->columnCount(); ++column)
                cells.push_back(list->topLevelItem(i)->text(column).toStdString());
            out.push_back(cells);
        }
        return out;
    }
    // Selects the rows of those ids only.
    static void select(QTreeWidget* list, const std::vector<int>& ids)
    {
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            if (std::find(ids.begin(), ids.end(), OVTreeWidgetQt::itemId(item)) != ids.end())
                item->setSelected(true);
        }
    }
    // The next session dialog is cancelled.
    static void cancelNextSlotEdit()
    {
        OvTest::answerModal([](QWidget* widget) {
            auto* dialog = qobject_cast<OVSlotEditQt*>(widget);
            ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
            dialog->cancel_pressed();
        });
    }
    // The next date picker picks day, or is cancelled for a null day; then
    // runs next (the picker's result may open another picker).
    static void pickNext(const QDate& day, const std::function<void()>& next = {})
    {
        OvTest::answerModal([day, next](QWidget* widget) {
            auto* picker = qobject_cast<OVDateTimeSelectQt*>(widget);
            ASSERT_NE(picker, nullptr) << widget->metaObject()->className();
            if (next)
                next();
            if (day.isNull()) {
                picker->cancel_pressed();
                return;
            }
            picker->calendarWidget()->setSelectedDate(day);
            picker->ok_pressed();
        });
    }
    std::vector<int> dependIds(int id)
    {
        std::vector<int> out;
        const EntryDepend& depend = *entry(id).getDepend();
        for (int i = 0; i < depend.getDependIdCount(); ++i)
            out.push_back(depend.getDependId(i));
        return out;
    }
    std::vector<std::string> dependTitles(int id)
    {
        std::vector<std::string> out;
        const EntryDepend& depend = *entry(id).getDepend();
        for (int i = 0; i < depend.getDependTitleCount(); ++i)
            out.push_back(depend.getDependTitle(i));
        return out;
    }
};

using Rows = std::vector<std::vector<std::string>>;

TEST_F(EntryEditorTabs, SpentListShowsSessionsByResourceAndTheTotal)
{
    const int task = add('T', "Write report");
    settle();
    edit(task, -1, [&](DiaryEntryQt& editor) {
        EXPECT_EQ(rows(editor.form().spentList), (Rows { { "", "Total", "00:00:00", "" } }));
        editor.cancel_pressed();
    });

    const int bob = addResource("Bob", OVDate());
    OVDateSet& sessions = entry(task).getSpent()->editSession();
    sessions.addSlot(OVDateSlot(at(5, 9), at(5, 10, 30)), anna);
    sessions.addSlot(OVDateSlot(at(6, 9), at(6, 9, 45)), bob);
    settle();
    edit(task, -1, [&](DiaryEntryQt& editor) {
        const Rows shown = rows(editor.form().spentList);
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[0][2], "01:30:00");
        EXPECT_EQ(shown[0][3], "Anna Müller");
        EXPECT_EQ(shown[1][3], "Bob");
        EXPECT_EQ(shown[2], (std::vector<std::string> { "", "Total", "02:15:00", "" }));
        editor.cancel_pressed();
    });

    // A day and two hours of a resource that no longer exists.
    const int noOne = 99999;
    ASSERT_EQ(plan.getResource(noOne), nullptr);
    entry(task).getSpent()->editSession().addSlot(OVDateSlot(at(7, 8), at(8, 10)), noOne);
    settle();
    edit(task, -1, [&](DiaryEntryQt& editor) {
        const Rows shown = rows(editor.form().spentList);
        ASSERT_EQ(shown.size(), 4u);
        EXPECT_EQ(shown[2][3], "");
        EXPECT_EQ(shown[2][2], "26:00:00");
        EXPECT_EQ(shown[3][2], "28:15:00");
        editor.cancel_pressed();
    });
}

// Spent, +: the session typed is recorded as its whole texts give it; a start
// that names no day records nothing, whatever is typed after it.
TEST_F(EntryEditorTabs, AddedSessionIsRecordedAsTyped)
{
    const int task = add('T', "Write report");
    settle();
    edit(task, -1, [&](DiaryEntryQt& editor) {
        OvTest::answerModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<OVSlotEditQt*>(widget);
            ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
            typeKeys(dialog->startField(), "2027-02-30");
            typeKeys(dialog->durationField(), "1:00");
            dialog->ok_pressed();
            EXPECT_FALSE(dialog->isClosing());
            EXPECT_EQ(dialog->startField()->text(), "2027-02-30");
            typeKeys(dialog->startField(), "2027-02-03 09:00");
            dialog->ok_pressed();
        });
        editor.on_addSpentButton_pressed();
        const Rows shown = rows(editor.form().spentList);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0][0], OVDate(2027, 1, 2, 9, 0, 0, 0, OVZoneLocal).format("%C"));
        EXPECT_EQ(shown[0][2], "01:00:00");
        editor.ok_pressed();
    });
    EXPECT_EQ(entry(task).getSpent()->getSession().size(), 1);
}

// Only the user who spent a session may change or delete it; every press
// counts as a change, also when nothing changed.
TEST_F(EntryEditorTabs, OnlyTheOwnSessionsAreEditedOrDeleted)
{
    const int bob = addResource("Bob", OVDate());
    const int task = add('T', "Write report");
    OVDateSet& sessions = entry(task).getSpent()->editSession();
    sessions.addSlot(OVDateSlot(at(5, 9), at(5, 10)), anna);
    sessions.addSlot(OVDateSlot(at(6, 9), at(6, 10)), bob);
    settle();
    // The first edit's end gives the new task its time type.
    edit(task, -1, [](DiaryEntryQt& editor) { editor.cancel_pressed(); });
    const std::string before = entryText(task);

    struct Case
    {
        const char* name;
        std::vector<int> selected;
        const char* answer; // to a question, empty for none
        std::function<void(DiaryEntryQt&)> press;
        size_t sessionsAfter;
        const char* boxTitle; // empty for no box
    };
    const Case cases[] = {
        { "edit another's", { 1 }, "", [](DiaryEntryQt& e) { e.on_editSpentButton_pressed(); }, 2,
            "Edit Session" },
        { "delete another's", { 1 }, "", [](DiaryEntryQt& e) { e.on_deleteSpentButton_pressed(); },
            2, "Edit Session" },
        { "delete the total", { -1 }, "", [](DiaryEntryQt& e) { e.on_deleteSpentButton_pressed(); },
            2, "" },
        { "edit nothing", {}, "", [](DiaryEntryQt& e) { e.on_editSpentButton_pressed(); }, 2, "" },
        { "No keeps it", { 0 }, "No", [](DiaryEntryQt& e) { e.on_deleteSpentButton_pressed(); }, 2,
            "Delete Session" },
        { "Yes deletes it", { 0 }, "Yes", [](DiaryEntryQt& e) { e.on_deleteSpentButton_pressed(); },
            1, "Delete Session" },
        { "add cancelled", {}, "",
            [](DiaryEntryQt& e) {
                cancelNextSlotEdit();
                e.on_addSpentButton_pressed();
            },
            2, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        edit(task, -1, [&](DiaryEntryQt& editor) {
            select(editor.form().spentList, c.selected);
            boxes.pressCaption = c.answer;
            c.press(editor);
            EXPECT_TRUE(editor.isModified());
            EXPECT_EQ(
                static_cast<size_t>(entry(task).getSpent()->getSession().size()), c.sessionsAfter);
            EXPECT_EQ(editor.form().spentList->topLevelItemCount(),
                static_cast<int>(c.sessionsAfter) + 1);
            ASSERT_EQ(boxes.boxes.size(), std::string(c.boxTitle).empty() ? 0u : 1u);
            if (!boxes.boxes.empty()) {
                EXPECT_EQ(boxes.boxes[0].title, c.boxTitle);
                EXPECT_EQ(boxes.boxes[0].text,
                    c.boxTitle == std::string("Edit Session")
                        ? "You cannot delete that session because it belongs to another user."
                        : "Are you sure you want to delete this session");
            }
            boxes.boxes.clear();
            boxes.pressCaption = "Yes";
            editor.cancel_pressed();
        });
        EXPECT_EQ(entryText(task), before);
    }
}

TEST_F(EntryEditorTabs, ProgressModesAndTheBaselineHook)
{
    const int task = add('T', "Write report");
    entry(task).getTime()->setAutoProgress(2);
    entry(task).setVariable("Baseline_Start", "");
    settle();

    // A kind whose hook adds one baseline field.
    struct Hook : DiaryFunctions
    {
        int addEntryFields(OVFormQt* form, OVDBObject* entry, OVPtrArray<OVFormItemQt>&) override
        {
            ++calls;
            return addObjectVarField(entry->getDatabase(), entry, VarFieldPlain, "Baseline_Start",
                "The start time for the task baseline.", form);
        }
        int calls = 0;
    } hook;
    DiaryQtData hooked { true, &hook };
    hooked.setUser(anna);
    edit(task, -1, [&](DiaryEntryQt& editor) {
        const Ui_DiaryEntryQt& ui = editor.form();
        EXPECT_EQ(comboTexts(ui.autoProgressCombo),
            (std::vector<std::string> {
                "Manual Progress", "Progress Match Time Spent", "Progress Match Time Range" }));
        EXPECT_EQ(ui.autoProgressCombo->currentText().toStdString(), "Progress Match Time Range");
        EXPECT_FALSE(editor.isModified());
        ui.autoProgressCombo->setCurrentIndex(0);
        EXPECT_EQ(entry(task).getTime()->getAutoProgress(), 0);
        EXPECT_TRUE(editor.isModified());
        editor.cancel_pressed();
    });
    EXPECT_EQ(entry(task).getTime()->getAutoProgress(), 2);

    DiaryEntryQt editor(&plan, &entry(task), &hooked, nullptr);
    ASSERT_EQ(editor.init(), OVErrC_ok);
    ASSERT_EQ(editor.load(), OVErrC_ok);
    EXPECT_GE(hook.calls, 2);
    const OVFormQt* form = editor.form().baselineForm;
    ASSERT_EQ(form->itemCount(), 1) << "reloads update the field in place";
    EXPECT_EQ(form->item(0)->label(), "Baseline_Start");
}

// Time booked from the plan tab is part of the editor's one step: Cancel
// takes it back, OK keeps it as "Edit Entry".
TEST_F(EntryEditorTabs, PlannedTimeGoesWithTheEditorsStep)
{
    const int task = add('T', "Write report");
    entry(task).getTime()->setDuration(OVDuration(0, 2, 0));
    settle();
    const auto book = [](DiaryEntryQt& editor) {
        OvTest::answerModal([](QWidget* widget) {
            auto* dialog = qobject_cast<PlanQt*>(widget);
            ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
            dialog->automatic_pressed();
            if (dialog->isVisible())
                dialog->cancel_pressed();
        });
        editor.on_addPlanButton_pressed();
        EXPECT_TRUE(editor.isModified());
    };

    edit(task, -1, [&](DiaryEntryQt& editor) {
        book(editor);
        EXPECT_GT(entry(task).getPlan()->getPlanned().size(), 0);
        EXPECT_EQ(editor.form().planList->topLevelItemCount(),
            entry(task).getPlan()->getPlanned().size() + 1);
        boxes.pressCaption = "Yes";
        editor.cancel_pressed();
    });
    EXPECT_EQ(entry(task).getPlan()->getPlanned().size(), 0);

    edit(task, -1, [&](DiaryEntryQt& editor) {
        book(editor);
        const int booked = entry(task).getPlan()->getPlanned().size();
        ASSERT_GT(booked, 0);
        const Rows shown = rows(editor.form().planList);
        EXPECT_EQ(shown.back(),
            (std::vector<std::string> { "", "Total",
                entry(task).getPlan()->getPlanned().getTotalDuration().toText(true) }));
        // No keeps the session, Yes deletes it.
        for (const char* answer : { "No", "Yes" }) {
            select(editor.form().planList, { 0 });
            boxes.pressCaption = answer;
            editor.on_deletePlanButton_pressed();
        }
        EXPECT_EQ(entry(task).getPlan()->getPlanned().size(), booked - 1);
        // Booked again, so that Ok has a change to record.
        book(editor);
        editor.ok_pressed();
    });
    EXPECT_GT(entry(task).getPlan()->getPlanned().size(), 0);
    EXPECT_EQ(plan.getUndoText(), "Edit Entry");
}

// Sessions made with + and changed with the pencil, overlapping and touching others and moved
// before them, are kept in one form as the editor goes: sorted and merged, each minute counted
// once.  What the Ok stores comes back row by row after Undo and Redo and after a save and an
// open.
TEST_F(EntryEditorTabs, SessionsComeBackAsTheOkStoredThem)
{
    const int task = add('T', "Write report");
    settle();
    const std::string file = plan.getCompleteFile();
    const auto typeSession = [](const char* start, const char* duration) {
        OvTest::answerModal([start, duration](QWidget* widget) {
            auto* dialog = qobject_cast<OVSlotEditQt*>(widget);
            ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
            typeKeys(dialog->startField(), start);
            typeKeys(dialog->durationField(), duration);
            dialog->ok_pressed();
        });
    };
    // A row of the list, its hours on 5 February 2024 as typed.
    const auto row = [](int from, int to, const char* length) {
        const auto typed = [](int hour) { return OVDate(2024, 1, 4, hour, 0, 0, 0, OVZoneLocal); };
        return std::vector<std::string> { typed(from).format("%C"), typed(to).format("%C"), length,
            "Anna Müller" };
    };
    const auto sessions = [&]() {
        std::vector<std::string> out;
        const OVDateSet& set = entry(task).getSpent()->getSession();
        for (int i = 0; i < set.size(); ++i)
            out.push_back(set.getEntry(i)->slot().format("") + " by "
                + std::to_string(set.getEntry(i)->getId()));
        return out;
    };

    edit(task, -1, [&](DiaryEntryQt& editor) {
        QTreeWidget* list = editor.form().spentList;
        for (const char* start :
            { "2024-02-05 09:00", "2024-02-05 13:00", "2024-02-05 15:00", "2024-02-05 17:00" }) {
            typeSession(start, start == std::string("2024-02-05 09:00") ? "2:00" : "1:00");
            editor.on_addSpentButton_pressed();
        }
        // Over the first row, then just before it, out of order.
        typeSession("2024-02-05 10:00", "2:00");
        select(list, { 1 });
        editor.on_editSpentButton_pressed();
        typeSession("2024-02-05 08:00", "1:00");
        select(list, { 2 });
        editor.on_editSpentButton_pressed();
        EXPECT_EQ(rows(list),
            (Rows { row(8, 12, "04:00:00"), row(15, 16, "01:00:00"),
                { "", "Total", "05:00:00", "" } }));
        editor.form().tabWidget->setCurrentWidget(editor.form().spentTab);
        OvTest::saveScreenshot(&editor, "spent-merged-by-pencil");
        editor.ok_pressed();
    });
    ASSERT_TRUE(shown);
    const std::vector<std::string> stored = sessions();
    EXPECT_EQ(stored.size(), 2u);
    EXPECT_EQ(plan.getUndoText(), "Edit Entry");

    ASSERT_EQ(plan.undo(), OVErrC_ok);
    EXPECT_TRUE(sessions().empty());
    ASSERT_EQ(plan.redo(), OVErrC_ok);
    EXPECT_EQ(sessions(), stored);
    ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
    ASSERT_EQ(plan.close(), OVErrC_ok);
    ASSERT_EQ(plan.openWritable(file, false, "", true, false, false, "", true), OVErrC_ok);
    EXPECT_EQ(sessions(), stored);
}

// A planned slot moved with the pencil over another is merged with it, as the plan read back
// merges it: Undo and Redo give back the one slot the Ok stored.
TEST_F(EntryEditorTabs, APlannedSlotMovedOverAnotherIsStoredMerged)
{
    const auto typed = [](int hour) { return OVDate(2024, 1, 4, hour, 0, 0, 0, OVZoneLocal); };
    const int task = add('T', "Write report");
    entry(task).getTime()->setDuration(OVDuration(0, 5, 0));
    OVDateSet& seeded = entry(task).getPlan()->editPlanned();
    seeded.addSlot(OVDateSlot(typed(9), typed(11)), 0);
    seeded.addSlot(OVDateSlot(typed(13), typed(14)), 0);
    settle();
    const auto planned = [&]() {
        std::vector<std::string> out;
        const OVDateSet& set = entry(task).getPlan()->getPlanned();
        for (int i = 0; i < set.size(); ++i)
            out.push_back(set.getEntry(i)->slot().format(""));
        return out;
    };
    const std::vector<std::string> before = planned();
    ASSERT_EQ(before.size(), 2u);

    edit(task, -1, [&](DiaryEntryQt& editor) {
        OvTest::answerModal([](QWidget* widget) {
            auto* dialog = qobject_cast<OVSlotEditQt*>(widget);
            ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
            typeKeys(dialog->startField(), "2024-02-05 10:00");
            typeKeys(dialog->durationField(), "2:00");
            dialog->ok_pressed();
        });
        select(editor.form().planList, { 1 });
        editor.on_editPlanButton_pressed();
        EXPECT_EQ(rows(editor.form().planList),
            (Rows { { typed(9).format("%C"), typed(12).format("%C"), "03:00:00" },
                { "", "Total", "03:00:00" } }));
        editor.ok_pressed();
    });
    ASSERT_TRUE(shown);
    const std::vector<std::string> stored = planned();
    EXPECT_EQ(stored.size(), 1u);
    ASSERT_EQ(plan.undo(), OVErrC_ok);
    EXPECT_EQ(planned(), before);
    ASSERT_EQ(plan.redo(), OVErrC_ok);
    EXPECT_EQ(planned(), stored);
}

// Exclusions are picked with the date picker; whatever the date format of
// the locale, the text they give leaves out exactly the picked days.
TEST_F(EntryEditorTabs, ExclusionsLeaveOutThePickedDaysInEveryDateFormat)
{
    const int task = add('T', "Daily check");
    settle();
    OVLocale& locale = OVLocale::instance();
    const int formatBefore = locale.getDateFormatIndex();
    const auto formats = OVLocale::dateFormatTable();
    for (int format = 0; format < static_cast<int>(formats.size()); ++format) {
        SCOPED_TRACE(formats[format].m_display);
        locale.setDateFormat(format);
        std::string text;
        edit(task, -1, [&](DiaryEntryQt& editor) {
            pickNext(QDate(2024, 3, 3));
            editor.on_excludeDateButton_pressed();
            pickNext(QDate(2024, 5, 1), [] { pickNext(QDate(2024, 5, 5)); });
            editor.on_excludeRangeButton_pressed();
            // A picker that is cancelled adds nothing.
            pickNext(QDate());
            editor.on_excludeDateButton_pressed();
            pickNext(QDate(2024, 6, 1), [] { pickNext(QDate()); });
            editor.on_excludeRangeButton_pressed();
            text = entry(task).getRepeat()->getExcludeRepeat();
            EXPECT_NE(editor.form().repeatingForm->findItem("Exclude_Repeating"), nullptr);
            editor.cancel_pressed();
        });

        std::vector<OVDateSlot> excluded;
        RepeatRun::parseExclusions(text, excluded, OVZoneLocal);
        const auto isExcluded = [&excluded](const OVDate& date) {
            for (const OVDateSlot& slot : excluded) {
                if (slot.getStart() <= date && date <= slot.getEnd())
                    return true;
            }
            return false;
        };
        for (QDate day(2024, 2, 25); day <= QDate(2024, 5, 10); day = day.addDays(1)) {
            const bool picked = day == QDate(2024, 3, 3)
                || (day >= QDate(2024, 5, 1) && day <= QDate(2024, 5, 5));
            for (const int hour : { 0, 12, 23 }) {
                EXPECT_EQ(isExcluded(OVDate(
                              day.year(), day.month() - 1, day.day() - 1, hour, 30, 0, 0, 0)),
                    picked)
                    << text << " on " << day.toString(Qt::ISODate).toStdString() << " " << hour;
            }
        }
    }
    locale.setDateFormat(formatBefore);

    // Text stored in the locale's own form before stays readable.
    std::vector<OVDateSlot> old;
    RepeatRun::parseExclusions("25/03/24", old, OVZoneLocal);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].getStart(), OVDate(2024, 2, 24, 0, 0, 0, 0, 0)); // 25 March
}

// A day typed into Exclude Repeating is read as every typed date is: one
// that does not exist is refused with the reason and stores nothing.
TEST_F(EntryEditorTabs, ExcludedDaysThatDoNotExistAreRefused)
{
    OVLocale& locale = OVLocale::instance();
    const int formatBefore = locale.getDateFormatIndex();
    locale.setDateFormat(0); // "dd/mm/yy", as the days typed below are written
    const int task = add('T', "Daily check");
    entry(task).getRepeat()->setExcludeRepeat("01/04/24");
    settle();
    edit(task, -1, [&](DiaryEntryQt& editor) {
        QWidget* field = editor.form().repeatingForm->findItem("Exclude_Repeating")->fieldWidget();
        const QLabel* warning = editor.form().warningLabel;
        for (const char* day : { "13/13/26", "31/04/27", "2027-02-30", "20/12/26 24:30" }) {
            SCOPED_TRACE(day);
            const std::string text = std::string("01/04/24, ") + day;
            typeKeys(field, text);
            // The day held before (kept year first once the field is typed in).
            EXPECT_EQ(entry(task).getFieldText("Exclude_Repeating", ""), "01/04/2024");
            EXPECT_EQ(qobject_cast<QLineEdit*>(field)->text().toStdString(), text);
            EXPECT_TRUE(warning->isVisible());
            EXPECT_NE(warning->text().toStdString().find(std::string(day) + " is no date: "),
                std::string::npos)
                << warning->text().toStdString();
        }
        typeKeys(field, "01/04/24, 2027.03.21");
        EXPECT_EQ(entry(task).getRepeat()->getExcludeRepeat(), "2024-04-01,2027-03-21");
        EXPECT_FALSE(warning->isVisible());
        editor.cancel_pressed();
    });
    locale.setDateFormat(formatBefore);
}

// Days typed into Exclude Repeating in one Date Format stay excluded in
// another once the plan is read again, and the editor then shows them in the
// new format.
TEST_F(EntryEditorTabs, ExcludedDaysKeepTheirDaysWhenTheDateFormatChanges)
{
    OVLocale& locale = OVLocale::instance();
    const int formatBefore = locale.getDateFormatIndex();
    locale.setDateFormat(0); // "dd/mm/yy"
    const int task = add('T', "Daily check");
    settle();
    const auto fieldOf = [](DiaryEntryQt& editor) {
        return qobject_cast<QLineEdit*>(
            editor.form().repeatingForm->findItem("Exclude_Repeating")->fieldWidget());
    };
    edit(task, -1, [&](DiaryEntryQt& editor) {
        typeKeys(fieldOf(editor), "05/01/27, 17/12/26");
        editor.ok_pressed();
    });
    EXPECT_EQ(plan.getUndoText(), "Edit Entry");

    // The new format, and the plan read again as the next start reads it.
    locale.setDateFormat(4); // "mm/dd/yy"
    ASSERT_EQ(plan.reload(), OVErrC_ok);
    std::string shownText;
    edit(task, -1, [&](DiaryEntryQt& editor) {
        shownText = fieldOf(editor)->text().toStdString();
        editor.ok_pressed();
    });
    EXPECT_EQ(shownText, "01/05/2027, 12/17/2026");
    EntryRepeat* repeat = entry(task).getRepeat();
    repeat->buildExclusions();
    EXPECT_TRUE(repeat->isExcluded(OVDate::readTyped("2027-01-05 12:00")));
    EXPECT_TRUE(repeat->isExcluded(OVDate::readTyped("2026-12-17 12:00")));
    EXPECT_FALSE(repeat->isExcluded(OVDate::readTyped("2027-05-01 12:00")));
    locale.setDateFormat(formatBefore);
}

TEST_F(EntryEditorTabs, RangeStartsThatNameNoDayAddNothing)
{
    const int task = add('T', "Daily check");
    settle();
    edit(task, -1, [&](DiaryEntryQt& editor) {
        // The end picker opens all the same; its day has no start to go with.
        pickNext(QDate(2024, 5, 5));
        editor.range_start_selected("no such day");
        editor.date_excluded("");
        EXPECT_EQ(entry(task).getRepeat()->getExcludeRepeat(), "");
        editor.cancel_pressed();
    });
}

TEST_F(EntryEditorTabs, CancelledRepeatDialogCountsAsAChangeOnly)
{
    const int task = add('T', "Daily check");
    settle();
    // The first edit's end gives the new task its time type.
    edit(task, -1, [](DiaryEntryQt& editor) { editor.cancel_pressed(); });
    const std::string before = entryText(task);
    edit(task, -1, [&](DiaryEntryQt& editor) {
        OvTest::answerModal([](QWidget* widget) {
            auto* dialog = qobject_cast<MakeRepeatQt*>(widget);
            ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
            dialog->cancel_pressed();
        });
        emit editor.form().makeRepeatButton->pressed();
        EXPECT_TRUE(editor.isModified());
        EXPECT_FALSE(entry(task).getRepeat()->isRepeating());
        boxes.pressCaption = "Yes";
        editor.cancel_pressed();
    });
    EXPECT_EQ(entryText(task), before);
}

// Make Repeating opened from the Repeating tab on the rules an entry repeats by, and Ok'd
// untouched there and in the editor: the rules read from the plan again are as they were, and no
// step is recorded (Undo takes back the step before, Redo is kept).  The dialog shows the unit
// and count of a rule it composes and names one it cannot show.
TEST_F(EntryEditorTabs, MakeRepeatOkUntouchedKeepsTheRules)
{
    const struct
    {
        const char* start;
        const char* due;
        const char* unit; // shown; empty for none
        const char* count;
    } cases[] = {
        { "+1 Week Mon 09:00AM", "+1 Week Mon 05:00PM", "Week", "1" },
        { "+1 Week Mon", "+1 Week Mon", "Week", "1" },
        { "+2 Weeks Fri 08:30AM", "+2 Weeks Fri 08:30AM", "Week", "2" },
        { "+1 Month", "+1 Month", "Month", "1" },
        { "+1 Workday", "+1 Workday", "", "1" },
        { "+1 Year", "+1 Year", "Year", "1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        const int task = add('T', "Weekly report");
        EntryRepeat& repeat = *entry(task).getRepeat();
        repeat.setRepeating(true);
        repeat.setStartRepeat(c.start);
        repeat.setDueRepeat(c.due);
        settle();
        // A step taken back, for Redo.
        add('T', "Undone");
        ASSERT_EQ(plan.commitTransaction("Add Undone"), OVErrC_ok);
        ASSERT_EQ(plan.undo(), OVErrC_ok);
        const std::string undo = plan.getUndoText();
        QString unit, count, title;
        edit(task, -1, [&](DiaryEntryQt& editor) {
            editor.form().tabWidget->setCurrentWidget(editor.form().repeatingTab);
            OvTest::answerModal([&](QWidget* widget) {
                auto* dialog = qobject_cast<MakeRepeatQt*>(widget);
                ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
                unit = dialog->repeatCombo()->currentText();
                count = dialog->repeatField()->text();
                title = dialog->findChild<QLabel*>("titleLabel")->text();
                dialog->ok_pressed();
            });
            QTest::mouseClick(editor.form().makeRepeatButton, Qt::LeftButton);
            editor.ok_pressed();
        });
        EXPECT_EQ(unit.toStdString(), c.unit);
        EXPECT_EQ(count.toStdString(), c.count);
        if (!*c.unit) {
            EXPECT_TRUE(title.contains(QString::fromLatin1(c.start))) << title.toStdString();
        }
        EXPECT_EQ(plan.getUndoText(), undo);
        EXPECT_TRUE(plan.canRedo());
        EXPECT_EQ(plan.getRedoText(), "Add Undone");
        ASSERT_EQ(plan.reload(), OVErrC_ok);
        const EntryRepeat& read = *entry(task).getRepeat();
        EXPECT_TRUE(read.isRepeating());
        EXPECT_EQ(read.getStartRepeat(), c.start);
        EXPECT_EQ(read.getDueRepeat(), c.due);
    }
}

// Back from the repeat dialog (closed with Esc), Ctrl+Return is OK: the focus still sits on the
// Make Repeating button, which must not take the key as its own Return.
TEST_F(EntryEditorTabs, CtrlReturnAfterTheRepeatDialogSavesAndCloses)
{
    const int task = add('T', "Weekly report");
    settle();
    int repeatDialogs = 0;
    // Every repeat dialog is closed with Esc, however many open.
    QTimer escapes;
    QObject::connect(&escapes, &QTimer::timeout, [&repeatDialogs]() {
        if (auto* dialog = qobject_cast<MakeRepeatQt*>(QApplication::activeModalWidget())) {
            ++repeatDialogs;
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    escapes.start(10);
    const int result = edit(task, -1, [&](DiaryEntryQt& editor) {
        editor.form().tabWidget->setCurrentWidget(editor.form().repeatingTab);
        QTest::mouseClick(editor.form().makeRepeatButton, Qt::LeftButton);
        ASSERT_EQ(repeatDialogs, 1);
        QCoreApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr) << "the editor is active again";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_EQ(result, OVErrC_ok) << "closed by OK";
    EXPECT_EQ(repeatDialogs, 1);
}

// The repeat rules and the exclusions are expressions of their own entry:
// their fields offer no values of other entries, the other fields may.
TEST_F(EntryEditorTabs, RepeatRuleFieldsOfferNoValuesOfOtherEntries)
{
    const int other = add('T', "Weekly report");
    const int task = add('T', "Daily check");
    for (int id : { other, task }) {
        entry(id).getRepeat()->setRepeating(true);
        entry(id).getRepeat()->setStartRepeat(id == other ? "+1 week" : "+1 day");
        entry(id).getRepeat()->setDueRepeat(id == other ? "+2 weeks" : "+2 days");
        entry(id).getRepeat()->setExcludeRepeat(id == other ? "1/1/24" : "");
        entry(id).updateVariables();
    }
    settle();
    edit(task, -1, [&](DiaryEntryQt& editor) {
        for (const char* tag : { "Repeat_Start", "Repeat_Due", "Exclude_Repeating" }) {
            SCOPED_TRACE(tag);
            OVFormItemQt* field = editor.form().repeatingForm->findItem(tag);
            ASSERT_NE(field, nullptr);
            auto* line = qobject_cast<OVLineEditQt*>(field->fieldWidget());
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->completer().choices(), std::vector<std::string>());
        }
        editor.cancel_pressed();
    });
}

TEST_F(EntryEditorTabs, DependencyListsAndFlags)
{
    const int task = add('T', "Write report");
    const int first = add('T', "Collect figures");
    const int gone = 99999; // an entry deleted since
    ASSERT_EQ(plan.getEntry(gone), nullptr);
    entry(task).getDepend()->addDepend(first);
    entry(task).getDepend()->addDepend(gone);
    settle();

    edit(task, -1, [&](DiaryEntryQt& editor) {
        const Ui_DiaryEntryQt& ui = editor.form();
        EXPECT_EQ(rows(ui.specificDependList), (Rows { { "Collect figures" } }));

        // A present dependency changes nothing, but counts; -1 is a cancel.
        editor.depend_selected(-1);
        EXPECT_FALSE(editor.isModified());
        editor.depend_selected(first);
        EXPECT_TRUE(editor.isModified());
        EXPECT_EQ(dependIds(task), (std::vector<int> { first, gone }));

        // The same name twice is added once; an empty answer adds nothing.
        for (const char* name : { "Review", "Review", "", "Print" }) {
            boxes.answer = QString::fromUtf8(name);
            editor.on_addDependNameButton_pressed();
        }
        EXPECT_EQ(dependTitles(task), (std::vector<std::string> { "Review", "Print" }));
        ASSERT_FALSE(boxes.asked.empty());
        EXPECT_EQ(boxes.asked[0], "Dependency Name|Dependency Name|");
        EXPECT_EQ(rows(ui.nameDependList), (Rows { { "Review" }, { "Print" } }));

        select(ui.nameDependList, { 0, 1 });
        editor.on_removeDependNameButton_pressed();
        EXPECT_TRUE(dependTitles(task).empty());

        // Nothing selected removes nothing; the deleted entry stays stored.
        ui.specificDependList->clearSelection();
        editor.on_removeDependSpecButton_pressed();
        EXPECT_EQ(dependIds(task), (std::vector<int> { first, gone }));
        select(ui.specificDependList, { first });
        editor.on_removeDependSpecButton_pressed();
        EXPECT_EQ(dependIds(task), (std::vector<int> { gone }));

        ui.preventOthersCheckbox->setChecked(true);
        ui.preventDependCheckbox->setChecked(true);
        EXPECT_TRUE(entry(task).getDepend()->getPreventOthers());
        EXPECT_TRUE(entry(task).getDepend()->getPreventDepend());
        editor.ok_pressed();
    });
    EXPECT_EQ(plan.getUndoText(), "Edit Entry");
    edit(task, -1, [&](DiaryEntryQt& editor) {
        EXPECT_TRUE(editor.form().preventOthersCheckbox->isChecked());
        EXPECT_TRUE(editor.form().preventDependCheckbox->isChecked());
        EXPECT_FALSE(editor.isModified());
        editor.cancel_pressed();
    });
}

// The picker opened from the depend tab refuses every entry that would close
// a circle; the picked one becomes a dependency that the next recalculation
// follows.
TEST_F(EntryEditorTabs, PickerRefusesCirclesAndThePickIsFollowed)
{
    const int parent = add('T', "Quarterly report");
    const int task = add('T', "Write report", parent);
    const int child = add('T', "Write the summary", task);
    const int dependant = add('T', "Print report");
    const int prerequisite = add('T', "Collect figures");
    const int solo = add('T', "Send report");
    entry(dependant).getDepend()->addDepend(child);
    for (const int id : { prerequisite, solo }) {
        entry(id).getTime()->setDuration(OVDuration(0, 3, 0));
        entry(id).getProps()->setResource(anna);
    }
    settle();

    // Picks each id in turn until the picker closes.
    const auto pick = [this](const std::vector<int>& ids) {
        const auto choose = [this, ids](ItemSearchQt* picker) {
            for (DiaryEntry* top : { &entry(ids.front()) }) {
                DiaryEntry* root = top;
                while (root->getParentEntry())
                    root = root->getParentEntry();
                picker->expandEntry(root);
            }
            picker->refresh_display();
            for (const int id : ids) {
                SCOPED_TRACE(id);
                boxes.boxes.clear();
                OVTreeWidgetQt* list = picker->itemList();
                list->clearSelection();
                QTreeWidgetItem* item = list->findItem(id, -1);
                ASSERT_NE(item, nullptr);
                item->setSelected(true);
                list->updateSelection();
                const bool last = id == ids.back();
                picker->ok_pressed();
                if (last)
                    return;
                EXPECT_TRUE(picker->isVisible());
                ASSERT_EQ(boxes.boxes.size(), 1u);
                EXPECT_EQ(boxes.boxes[0].title, "Select Entry");
                EXPECT_EQ(boxes.boxes[0].text, "That entry is not available");
            }
        };
        OvTest::answerModal([choose](QWidget* widget) {
            QPointer<ItemSearchQt> picker = qobject_cast<ItemSearchQt*>(widget);
            ASSERT_NE(picker, nullptr) << widget->metaObject()->className();
            choose(picker);
            // A failed pick must not leave the test waiting on the picker.
            if (picker && picker->isVisible())
                picker->cancel_pressed();
        });
    };

    edit(task, -1, [&](DiaryEntryQt& editor) {
        pick({ task, parent, child, prerequisite });
        editor.on_addDependSpecButton_pressed();
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(dependIds(task), (std::vector<int> { prerequisite }));
        EXPECT_EQ(rows(editor.form().specificDependList), (Rows { { "Collect figures" } }));
        EXPECT_TRUE(editor.isModified());

        // The details button recalculates at once and shows the trace.
        OvTest::answerModal([&](QWidget* widget) {
            EXPECT_EQ(widget->windowTitle().toStdString(), "Dependancy Details");
            qobject_cast<OVDialogQt*>(widget)->closeDialog(OVErrC_ok, false);
        });
        editor.on_dependencyDetailsButton_pressed();

        // Cancel of the picker adds nothing.
        OvTest::answerModal(
            [&](QWidget* widget) { qobject_cast<ItemSearchQt*>(widget)->cancel_pressed(); });
        editor.on_addDependSpecButton_pressed();
        EXPECT_EQ(dependIds(task), (std::vector<int> { prerequisite }));
        boxes.pressCaption = "Yes";
        editor.cancel_pressed();
    });

    // A leaf refuses the entries that wait for it.
    edit(child, -1, [&](DiaryEntryQt& editor) {
        pick({ child, task, parent, dependant, prerequisite });
        editor.on_addDependSpecButton_pressed();
        EXPECT_EQ(dependIds(child), (std::vector<int> { prerequisite }));
        boxes.pressCaption = "Yes";
        editor.cancel_pressed();
    });

    edit(solo, -1, [&](DiaryEntryQt& editor) {
        pick({ prerequisite });
        editor.on_addDependSpecButton_pressed();
        editor.ok_pressed();
    });
    EXPECT_EQ(dependIds(solo), (std::vector<int> { prerequisite }));
    ASSERT_EQ(plan.recalculate(), OVErrC_ok);
    const OVDate start = entry(solo).getSpent()->getCalcDate().getStart();
    EXPECT_EQ(start, entry(prerequisite).getSpent()->getCalcDate().getEnd())
        << start.format("%E %T");
}

// Exclusions kept with zones an earlier version let be typed, and one typed with a zone: a day
// appended in the Repeat tab, Ok, stores that day and keeps every item the user left alone byte
// for byte, zone and all, read again from the file as stored.
TEST_F(EntryEditorTabs, AnExclusionAppendedKeepsTheItemsLeftAloneAsTheyWere)
{
    const ZoneScope berlin(tzBerlin);
    OVLocale& locale = OVLocale::instance();
    const int formatBefore = locale.getDateFormatIndex();
    locale.setDateFormat(0); // "dd/mm/yy"
    const std::string kept = "2027-01-04 GMT+12:30,2026-12-17 GMT+14,2027-01-20&2027-01-22 GMT-5";
    const int task = add('T', "Daily check");
    entry(task).getRepeat()->setExcludeRepeat(kept);
    settle();
    edit(task, -1, [&](DiaryEntryQt& editor) {
        auto* field = qobject_cast<QLineEdit*>(
            editor.form().repeatingForm->findItem("Exclude_Repeating")->fieldWidget());
        typeKeys(field, field->text().toStdString() + ", 11/01/2027");
        editor.ok_pressed();
    });
    EXPECT_EQ(entry(task).getRepeat()->getExcludeRepeat(), kept + ",2027-01-11");
    ASSERT_EQ(plan.saveDatabase(true, false), OVErrC_ok);
    ASSERT_EQ(plan.reload(), OVErrC_ok);
    EXPECT_EQ(entry(task).getRepeat()->getExcludeRepeat(), kept + ",2027-01-11");
    locale.setDateFormat(formatBefore);
}

} // namespace

// The plan tab books by the duration typed in the editor, before any OK has
// let a recalculation take it over; Cancel still takes everything back.
TEST_F(EntryEditorTabs, PlanningSeesTheTypedDurationBeforeTheFirstOk)
{
    struct Case
    {
        const char* name;
        bool isNew; // opened as the new-task command opens it
        bool automatic; // Automatic, else a typed start and OK
    };
    const Case cases[] = {
        { "new task, typed start and OK", true, false },
        { "new task, Automatic", true, true },
        { "changed duration, typed start and OK", false, false },
        { "changed duration, Automatic", false, true },
    };
    const OVDuration typed(3 * 3600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int task = add('T', "Write report");
        if (!c.isNew)
            entry(task).getTime()->setDuration(OVDuration(3600));
        settle();
        const std::string before = entryText(task);
        edit(
            task, -1,
            [&](DiaryEntryQt& editor) {
                type(editor, "Duration", "03:00");
                ASSERT_EQ(entry(task).getTime()->getDuration(), typed);
                OvTest::answerModal([&](QWidget* widget) {
                    auto* dialog = qobject_cast<PlanQt*>(widget);
                    ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
                    EXPECT_TRUE(dialog->planLabel()->isHidden())
                        << dialog->planLabel()->text().toStdString();
                    const std::string start = "5 feb 2024 09:00";
                    typeKeys(dialog->startField(), start);
                    OVDate from;
                    from.setText(start);
                    EXPECT_EQ(
                        dialog->endField()->text().toStdString(), (from + typed).format("%C"));
                    EXPECT_EQ(dialog->durationField()->text().toStdString(), "03:00:00");
                    if (c.automatic)
                        dialog->automatic_pressed();
                    else
                        dialog->ok_pressed();
                    EXPECT_FALSE(dialog->isVisible() && !dialog->isClosing());
                    if (dialog->isVisible())
                        dialog->cancel_pressed();
                });
                editor.on_addPlanButton_pressed();
                EXPECT_EQ(entry(task).getPlan()->getPlanned().getTotalDuration(), typed);
                boxes.pressCaption = "Yes";
                editor.cancel_pressed();
            },
            c.isNew);
        if (c.isNew) {
            EXPECT_EQ(plan.getEntry(task), nullptr);
        } else {
            EXPECT_EQ(entryText(task), before);
        }
    }
}
