// The planner main window's commands that change entries: the screen side of the planner's
// actions, the entry commands with the edit queue, the programs of entries and the undo steps.
#include "AppOmvariDiary/diary/actions/diaryactionmgr.h"
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/actions/plancommands.h"
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/base/recalcrequest.h"
#include "AppOmvariDiary/diary/entry/diarycommand.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrycommand.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/exchange/timesheet.h"
#include "AppOmvariDiary/diary/exchange/timesheetrow.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/base/entrycommandqt.h"
#include "AppOmvariDiary/qt/editor/diaryentryqt.h"
#include "AppOmvariDiary/qt/tasks/adjustcompleteqt.h"
#include "AppOmvariDiary/qt/tasks/planqt.h"
#include "AppOmvariDiary/qt/tasks/postponeqt.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "AppOmvariDiary/qt/views/entrydetailsqt.h"
#include "AppOmvariDiary/qt/views/timesheetqt.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "AppOmvariDiary/qt/worktime/resourcesqt.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovdbscriptcache.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/db/storage/ovdbindex.h"
#include "LibDatabase/db/storage/ovdbstorage.h"
#include "LibDatabase/qt/ovdbclipboardqt.h"
#include "LibDatabase/qt/ovqueryresultqt.h"
#include "LibDatabase/qt/ovsearchfieldqt.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDate/date/ovtimezone.h"
#include "LibDate/date/ovwallclock.h"
#include "LibDate/dateset/ovdateset.h"
#include "LibDate/dateset/ovdatesetentry.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibGui/qt/app/overrhandlerqt.h"
#include "LibGui/qt/help/ovpageintroqt.h"
#include "LibGui/qt/kernel/ovactionmapperqt.h"
#include "LibGui/qt/kernel/ovcommandlistqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovplaintextqt.h"
#include "LibGui/qt/kernel/ovprompterqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/widgets/ovbuttonqt.h"
#include "LibGui/qt/widgets/ovtablewidgetqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "LibObject/object/ovidlist.h"
#include "LibObject/object/ovserialisation.h"
#include "tests/AppOmvariDiary/dateformatcases.h"
#include "tests/AppOmvariDiary/plantestsupport.h"
#include "tests/AppOmvariDiary/qt/mainwindowfixture.h"
#include "tests/AppOmvariDiary/qt/taskdialogfixture.h"
#include "tests/AppOmvariDiary/qt/zonedues.h"
#include "tests/AppOmvariDiary/scripttestsupport.h"
#include "tests/AppOmvariDiary/slotmoves.h"
#include "tests/LibDate/zonescope.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/recorders.h"
#include "tests/common/errorscope.h"
#include "tests/common/filefaults.h"
#include "tests/common/windowwait.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRect>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Omvari;

using OvMainTest::ProductHooks;

// Answers the save-file dialog too, and records that it was asked.
class Questions : public OvTest::BoxRecorder
{
public:
    QString saveFileName(
        QWidget*, const QString& caption, const QString&, const QString& filter) override
    {
        asked.push_back("save|" + caption.toStdString() + "|" + filter.toStdString());
        return saveAnswer;
    }
    std::string messageBox(const std::string& title, const OVQuestionText& text,
        const std::string& details, const std::string& spec1, const std::string& spec2,
        const std::string& spec3, const std::string& spec4, const QIcon& icon,
        QWidget* parent) override
    {
        commands.push_back(text.commands);
        if (whileAsked)
            whileAsked();
        return BoxRecorder::messageBox(
            title, text, details, spec1, spec2, spec3, spec4, icon, parent);
    }
    QString saveAnswer;
    std::function<void()> whileAsked; // what happens while a box is open, before its answer
    std::vector<std::vector<OVCommandRow>> commands; // of each box, as boxes: empty but for a list
};

// Records each action with the selection it was handed; chosen ones are
// passed over without the manager.
class RecordingWindow : public DiaryMainQt
{
public:
    using DiaryMainQt::DiaryMainQt;
    int doAction(const std::string& action, OVActionParam* param,
        const std::string& outerTransaction) override
    {
        actions.push_back(action);
        if (auto* record = dynamic_cast<DiaryActionParam*>(param))
            handed[action] = record->getSelectedId();
        if (action == skip)
            return OVErrC_ok;
        return DiaryMainQt::doAction(action, param, outerTransaction);
    }
    int runProgram(const std::string& program, const std::vector<std::string>& arguments) override
    {
        if (starting)
            starting(program, arguments);
        if (startsNothing)
            return OVErrC_ok;
        return DiaryMainQt::runProgram(program, arguments);
    }
    std::vector<std::string> actions;
    std::map<std::string, OVIdList> handed;
    std::string skip;
    // Told of each program the window starts, as it starts it.
    std::function<void(const std::string&, const std::vector<std::string>&)> starting;
    // Every program is taken as started and ended well, none is: the lines run as ones whose
    // programs nothing waits for.
    bool startsNothing = false;
};

// Cancels every modal dialog and pop-up menu while it lives, however many open.
class ModalCanceller
{
public:
    ModalCanceller()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                ++count;
            } else if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                modal->reject();
                ++count;
            }
        });
        m_timer.start(10);
    }
    int count = 0;

private:
    QTimer m_timer;
};

// Freezes the clock for one test.
class FixedClock
{
public:
    explicit FixedClock(const OVDate& now) { OVClock::setFixed(now.toTimeT() * 1000000); }
    ~FixedClock() { OVClock::clearFixed(); }
};

std::vector<std::pair<int, int>> pairsOf(const OVIdList& list)
{
    std::vector<std::pair<int, int>> pairs;
    for (const OVIdSeq& pair : list)
        pairs.emplace_back(pair.m_id, pair.m_seq);
    return pairs;
}

// Puts record, as a received plan would carry it, as the record of what ran of the task whose
// command lines begin with commands in the saved plan file.
void receiveRecord(const std::string& file, const std::string& commands, const std::string& record)
{
    QFile in(QString::fromStdString(file));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    std::string text = in.readAll().toStdString();
    in.close();
    const std::size_t at = text.find("!cd!" + commands);
    ASSERT_NE(at, std::string::npos);
    std::string escaped;
    appendEscapedText(escaped, record);
    text.insert(text.find('\n', at) + 1, "!ex!" + escaped + "\n");
    QFile out(QString::fromStdString(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(
        out.write(text.data(), static_cast<qint64>(text.size())), static_cast<qint64>(text.size()));
}

class MainCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        DiaryMainQt::closeMainWindows();
        Diary::setProject(true);
        OvTest::dropPendingErrors();
    }
    RecordingWindow* showWindow(int width = 1200)
    {
        auto* window = OvMainTest::openPlanWindow<RecordingWindow>(
            dir, files, params, &hooks, plan, true, width);
        window->show();
        OvTest::settleLayouts();
        return window;
    }
    DiaryEntry* addEntry(DiaryEntry* parent, const std::string& title, char type = 'T',
        const std::string& member = std::string(), int specId = -1)
    {
        DiaryEntry* entry = OvPlanTest::addEntry(*plan, parent, type, title, member, specId);
        EXPECT_EQ(plan->commitTransaction("Add " + title), OVErrC_ok);
        return entry;
    }
    // A new entry type of the plan, from its spec text; its id.
    int addSpec(const std::string& name, const std::string& text)
    {
        return OvPlanTest::addSpec(*plan, name, text);
    }
    // A top-level folder whose type holds tasks only, so that Create Child opens
    // the editor at once; the task type's id goes to taskSpec.
    DiaryEntry* addTaskFolder(int& taskSpec)
    {
        taskSpec = addSpec("Task", "$<EntryType> = init(\"Task\");\n");
        const int folderSpec = addSpec("TaskFolder", "$[Tasks] = ${Task}[];\n");
        return addEntry(nullptr, "Folder", 'T', std::string(), folderSpec);
    }
    void select(RecordingWindow* window, std::initializer_list<std::pair<int, int>> pairs)
    {
        OVIdList list;
        for (const auto& [id, seq] : pairs)
            list.add(id, seq);
        window->selected_ids(list);
    }
    // The calendar's day, as the window hands it to its actions.
    static OVDateSlot shownDay(RecordingWindow* window)
    {
        DiaryActionParam param;
        window->fillParam(param);
        return param.getDayRange();
    }
    int transactions() const { return plan->getDBIndex().getTransactionCount(); }
    // A window whose timesheet's Submit writes the hours into the plan, as the project kind's.
    RecordingWindow* showSheetWindow()
    {
        auto* window
            = OvMainTest::openPlanWindow<RecordingWindow>(dir, files, params, &sheetHooks, plan);
        window->show();
        OvTest::settleLayouts();
        return window;
    }
    // "Worked" with an hour on Monday 2 February 2026 and two on the Tuesday, "Other" with three
    // on the Monday, committed as one step.
    void addWorkedHours(int user, int& workedId, int& otherId)
    {
        DiaryEntry* worked = addEntry(nullptr, "Worked");
        DiaryEntry* other = addEntry(nullptr, "Other");
        workedId = worked->getId();
        otherId = other->getId();
        const OVDate monday(2026, 2, 2, 9, 0, 0, 0, 0);
        const OVDate tuesday(2026, 2, 3, 9, 0, 0, 0, 0);
        ASSERT_EQ(worked->getSpent()->addSpent(monday, OVDuration(3600), user), OVErrC_ok);
        ASSERT_EQ(worked->getSpent()->addSpent(tuesday, OVDuration(2 * 3600), user), OVErrC_ok);
        ASSERT_EQ(other->getSpent()->addSpent(monday, OVDuration(3 * 3600), user), OVErrC_ok);
        ASSERT_EQ(plan->commitTransaction("Spent"), OVErrC_ok);
    }
    // A task with an hour of the user's on Monday 2 February 2026, added as a step of its own
    // (so that the sheet has its row); its id.
    int addTaskWithAnHour(int user, const std::string& title)
    {
        DiaryEntry* task = OvPlanTest::addEntry(*plan, nullptr, 'T', title, std::string(), -1);
        EXPECT_EQ(
            task->getSpent()->addSpent(OVDate(2026, 2, 2, 9, 0, 0, 0, 0), OVDuration(3600), user),
            OVErrC_ok);
        EXPECT_EQ(plan->commitTransaction("Add " + title), OVErrC_ok);
        return task->getId();
    }
    // The Timesheet page shown on the week of those hours, its window the active one.
    static void openSheetOnTheWeek(RecordingWindow* window)
    {
        TimesheetQt* sheet = window->timesheet();
        sheet->timesheet().setPeriod(OVDate(2026, 2, 1, 0, 0, 0, 0, 0), 7);
        window->form().actionTimesheet->trigger();
        ASSERT_EQ(window->form().mainTab->currentWidget(), sheet);
        QApplication::setActiveWindow(window);
        QCoreApplication::processEvents();
    }
    // The sheet's row of entry id; the row count where it has none.
    static int sheetRowOf(TimesheetQt* sheet, int id)
    {
        int row = 0;
        while (
            row < sheet->timesheet().getRowCount() && sheet->timesheet().getRow(row)->getId() != id)
            ++row;
        return row;
    }
    // The text of the sheet's cell at row and day, "(no cell)" where it has none.
    static std::string sheetCellText(TimesheetQt* sheet, int row, int day)
    {
        const QTableWidgetItem* item = sheet->table()->item(row, day);
        return item ? item->text().toStdString() : std::string("(no cell)");
    }
    // Closes the windows and opens file in a new one, as a restart does; null when it failed.
    // The name is a copy: the plan that the windows close may hold it.
    RecordingWindow* openAgain(const std::string file)
    {
        DiaryMainQt::closeMainWindows();
        plan = new Diary();
        DiaryMainQt::planDocuments().add(plan);
        auto* window = new RecordingWindow(plan, &hooks, true);
        if (window->openOrCreate(file, DiaryMainQt::OpenExisting) != OVErrC_ok)
            return nullptr;
        window->resize(1200, 700);
        EXPECT_EQ(window->showWindow(), OVErrC_ok);
        window->show();
        OvTest::settleLayouts();
        return window;
    }
    // The text of the note on commands that did not run, as the details show
    // it for the entry; empty when no note shows.
    std::string shownNote(RecordingWindow* window, int id)
    {
        select(window, { { id, -1 } });
        EXPECT_EQ(window->showDetails(true, false), OVErrC_ok);
        const EntryDetailsQt& details = *window->form().entryDisplay;
        return details.heldBackNote()->isVisible() ? details.heldBackText()->text().toStdString()
                                                   : std::string();
    }
    // Opens the entry with the Edit command, types a letter at the end of its title, calls
    // whileTyped, and presses Escape with Yes to the question whether to discard the change;
    // returns when the editor has closed after asking that one question.
    void typeInTitleAndDiscard(
        RecordingWindow* window, int id, const std::function<void()>& whileTyped)
    {
        boxes.boxes.clear();
        bool closed = false;
        OvTest::answerModal([&](QWidget* widget) {
            ASSERT_NE(qobject_cast<DiaryEntryQt*>(widget), nullptr)
                << widget->metaObject()->className();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 60000));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
            whileTyped();
            boxes.pressCaption = "Yes"; // discard what was typed
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            closed = true;
        });
        select(window, { { id, -1 } });
        window->form().actionEdit->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed || HasFailure(); }, 120000));
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].title, "Discard Changes");
    }
    std::string readFile(const QString& path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return "(missing)";
        return file.readAll().toStdString();
    }

    OvTest::TempParams params;
    Questions boxes;
    ProductHooks hooks;
    // Submits a timesheet as the project kind does.
    struct SheetHooks : ProductHooks
    {
        int saveTimesheet(Timesheet* sheet, Diary& diary) override { return sheet->save(diary); }
    } sheetHooks;
    QTemporaryDir dir;
    Diary* plan = nullptr;
    int files = 0; // each window opens a new plan file
};

TEST_F(MainCommandsTest, TheEntryCommandsPrepareTheirSelection)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    DiaryEntry* a = addEntry(nullptr, "A");
    DiaryEntry* b = addEntry(nullptr, "B");
    DiaryEntry* c = addEntry(nullptr, "C");

    // Outside the tree Cut and Copy only say why.
    ui.mainTab->setCurrentWidget(ui.dayTab);
    QCoreApplication::processEvents();
    select(window, { { a->getId(), -1 } });
    window->actions.clear();
    window->on_actionCopy_triggered();
    window->on_actionCut_triggered();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].title, "Copy Value");
    EXPECT_EQ(boxes.boxes[0].text, "Copying entries can only be done from the tree view.");
    EXPECT_EQ(boxes.boxes[1].title, "Cut Value");
    EXPECT_EQ(boxes.boxes[1].text, "Cutting entries can only be done from the tree view.");
    EXPECT_TRUE(window->actions.empty());

    // Paste works on the first of three.
    ui.mainTab->setCurrentWidget(ui.treeTab);
    QCoreApplication::processEvents();
    select(window, { { a->getId(), -1 }, { b->getId(), -1 }, { c->getId(), -1 } });
    window->on_actionPaste_triggered();
    EXPECT_EQ(pairsOf(window->handed["Paste"]),
        (std::vector<std::pair<int, int>> { { a->getId(), -1 } }));
    EXPECT_EQ(
        pairsOf(window->selection()), (std::vector<std::pair<int, int>> { { a->getId(), -1 } }));

    // Move Plan Down hands the planned slots over last first.
    const int p1 = DiaryEntry::makeItemId(0, 'p');
    const int p2 = DiaryEntry::makeItemId(1, 'p');
    window->skip = "MovePlanDown";
    select(window, { { a->getId(), p1 }, { b->getId(), p1 }, { c->getId(), p2 } });
    window->on_actionMovePlanDown_triggered();
    EXPECT_EQ(pairsOf(window->handed["MovePlanDown"]),
        (std::vector<std::pair<int, int>> {
            { c->getId(), p2 }, { b->getId(), p1 }, { a->getId(), p1 } }));

    // A cancelled postpone runs nothing and commits nothing.
    const int before = transactions();
    window->actions.clear();
    select(window, { { a->getId(), -1 } });
    OvTest::answerModal([](QWidget* widget) {
        auto* dialog = qobject_cast<PostponeQt*>(widget);
        ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
        dialog->reject();
    });
    window->on_actionPostpone_triggered();
    EXPECT_TRUE(window->actions.empty());
    EXPECT_EQ(transactions(), before);

    // No entry to edit clears the selection and queues nothing.
    window->edited_id(-1);
    EXPECT_EQ(window->selection().count(), 0);
    EXPECT_EQ(window->pendingEdit().count(), 0);
}

// Postpone's 1 Day button moves tasks due in 2040 a day on within 2040 under every Date Format:
// for one task, whose dates the dialog holds as values, and for two, for which the button's
// offset is read after each task's own dates.
TEST_F(MainCommandsTest, PostponeOneDayKeepsADueIn2040UnderEveryDateFormat)
{
    RecordingWindow* window = showWindow();
    const auto january
        = [](int day, int hour) { return OVDate(2040, 0, day - 1, hour, 0, 0, 0, OVZoneLocal); };
    const auto dates = [this](int id) {
        const EntryTime& time = *plan->getEntry(id)->getTime();
        return time.getOwnStartAfter().format("%Y-%m-%d %H:%M") + " to "
            + time.getOwnDue().format("%Y-%m-%d %H:%M");
    };
    OvDateFormatTest::forEachDateFormat([&] {
        const int a = addEntry(nullptr, "A")->getId();
        const int b = addEntry(nullptr, "B")->getId();
        for (const int id : { a, b }) {
            plan->getEntry(id)->getTime()->setStartAfter(january(2, 9));
            plan->getEntry(id)->getTime()->setDue(january(5, 10));
        }
        ASSERT_EQ(plan->commitTransaction("Dates"), OVErrC_ok);
        const auto postponeOneDay = [&](std::initializer_list<std::pair<int, int>> pairs) {
            select(window, pairs);
            OvTest::answerModal([](QWidget* widget) {
                auto* dialog = qobject_cast<PostponeQt*>(widget);
                ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
                QTest::mousePress(dialog->button("dayButton"), Qt::LeftButton);
                QTest::mousePress(TaskDialogTest::buttonOf(dialog, "Ok"), Qt::LeftButton);
            });
            window->on_actionPostpone_triggered();
        };
        postponeOneDay({ { a, -1 } });
        EXPECT_EQ(dates(a), "2040-01-03 09:00 to 2040-01-06 10:00");
        postponeOneDay({ { a, -1 }, { b, -1 } });
        EXPECT_EQ(dates(a), "2040-01-04 09:00 to 2040-01-07 10:00");
        EXPECT_EQ(dates(b), "2040-01-03 09:00 to 2040-01-06 10:00");
    });
}

// A stray letter typed into Postpone's After field ("09:00d", a key meant for the 1 Day button) is
// no month: Ok keeps the dialog open on the field with why, runs nothing and stores nothing, under
// the built-in names and under Polish ones, where "P" was read as October.  The dates are in
// December, as the letter "d" was read.
TEST_F(MainCommandsTest, PostponeRefusesAStrayLetterAndStaysOpenWithWhy)
{
    RecordingWindow* window = showWindow();
    const OVDate startAfter(2026, 11, 15, 9, 0, 0, 0, OVZoneLocal);
    const OVDate due(2026, 11, 20, 17, 0, 0, 0, OVZoneLocal);
    const int id = addEntry(nullptr, "A")->getId();
    plan->getEntry(id)->getTime()->setStartAfter(startAfter);
    plan->getEntry(id)->getTime()->setDue(due);
    ASSERT_EQ(plan->commitTransaction("Dates"), OVErrC_ok);
    const std::string tooShort
        = " is no date: write a day or month name whole or by its first three letters";
    const struct
    {
        const char* locale; // empty: the built-in names
        const char* text;
        std::string reason;
    } cases[] = {
        { "", "d", "After: d" + tooShort },
        { "", "09:00d", "After: 09:00d" + tooShort },
        { "", "09:00 d", "After: 09:00 d" + tooShort },
        { "", "P", "After: Invalid date value: P" },
        { "pl_PL", "d", "After: d" + tooShort },
        { "pl_PL", "09:00d", "After: 09:00d" + tooShort },
        { "pl_PL", "09:00 d", "After: 09:00 d" + tooShort },
        { "pl_PL", "P", "After: P" + tooShort },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        std::unique_ptr<OvDateFormatTest::LocalNamesScope> names;
        if (*c.locale)
            names = std::make_unique<OvDateFormatTest::LocalNamesScope>(
                QLocale(QString::fromLatin1(c.locale)));
        const int before = transactions();
        window->actions.clear();
        select(window, { { id, -1 } });
        bool answered = false;
        OvTest::answerModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<PostponeQt*>(widget);
            ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
            TaskDialogTest::typeInto(dialog->startField(), c.text);
            QTest::mousePress(TaskDialogTest::buttonOf(dialog, "Ok"), Qt::LeftButton);
            answered = true;
            const auto* reason = dialog->findChild<QLabel*>("reasonLabel");
            EXPECT_TRUE(dialog->isVisible()) << "Ok closed the dialog";
            EXPECT_TRUE(reason && reason->isVisible());
            EXPECT_EQ(reason ? reason->text().toStdString() : std::string(), c.reason);
            EXPECT_EQ(dialog->focusWidget(), dialog->startField());
            EXPECT_EQ(transactions(), before);
            QTest::mousePress(TaskDialogTest::buttonOf(dialog, "Cancel"), Qt::LeftButton);
        });
        window->on_actionPostpone_triggered();
        EXPECT_TRUE(answered);
        EXPECT_TRUE(window->actions.empty());
        EXPECT_EQ(transactions(), before);
        EXPECT_EQ(plan->getEntry(id)->getTime()->getOwnStartAfter(), startAfter);
        EXPECT_EQ(plan->getEntry(id)->getTime()->getOwnDue(), due);
    }
}

// A due in the hour that autumn repeats, known apart from the other only by its daylight-saving
// state, or in a zone east of +12:00: Postpone Ok'd untouched keeps its instant and makes no step,
// at home and on a machine elsewhere.
TEST_F(MainCommandsTest, PostponeUntouchedKeepsADueInTheRepeatedAutumnHour)
{
    RecordingWindow* window = showWindow();
    for (const OvZoneDues::ZoneDue& c : OvZoneDues::dues()) {
        for (const char* machine : c.machines()) {
            const ZoneScope zone(machine);
            const OVDate& due = c.due;
            SCOPED_TRACE(std::string(machine) + ", due " + due.format("%d %B %Y %H:%M %Z"));
            ASSERT_EQ(due.getTimeZone(), c.zone);
            const int id = addEntry(nullptr, "Due in the repeated hour")->getId();
            plan->getEntry(id)->getTime()->setDue(due);
            ASSERT_EQ(plan->commitTransaction("Due"), OVErrC_ok);
            const int steps = transactions();
            select(window, { { id, -1 } });
            OvTest::answerModal([](QWidget* widget) {
                auto* dialog = qobject_cast<PostponeQt*>(widget);
                ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
                QTest::mousePress(TaskDialogTest::buttonOf(dialog, "Ok"), Qt::LeftButton);
            });
            window->on_actionPostpone_triggered();
            const OVDate kept = plan->getEntry(id)->getTime()->getOwnDue();
            EXPECT_EQ(kept, due) << kept.format("%d %B %Y %H:%M %Z");
            EXPECT_EQ(transactions(), steps);
        }
    }
}

TEST_F(MainCommandsTest, EditQueuesTheSelectionAndOpensOneEditorAfterTheOther)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    ui.mainTab->setCurrentWidget(ui.treeTab);
    QCoreApplication::processEvents();
    const std::vector<int> ids = { addEntry(nullptr, "A")->getId(), addEntry(nullptr, "B")->getId(),
        addEntry(nullptr, "C")->getId() };
    for (bool cancelFirst : { false, true }) {
        SCOPED_TRACE(cancelFirst);
        std::vector<std::string> opened;
        int mostOpen = 0;
        std::function<void(QWidget*)> answer = [&](QWidget* widget) {
            auto* editor = qobject_cast<DiaryEntryQt*>(widget);
            ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
            int open = 0;
            for (QWidget* top : QApplication::topLevelWidgets())
                open += qobject_cast<DiaryEntryQt*>(top) && top->isVisible() ? 1 : 0;
            mostOpen = std::max(mostOpen, open);
            opened.push_back(editor->windowTitle().toStdString());
            if (cancelFirst) {
                editor->cancel_pressed();
                return;
            }
            editor->ok_pressed();
            if (opened.size() < ids.size())
                OvTest::answerModal(answer);
        };
        OvTest::answerModal(answer);
        select(window, { { ids[0], -1 }, { ids[1], -1 }, { ids[2], -1 } });
        window->on_actionEdit_triggered();
        const size_t expected = cancelFirst ? 1 : 3;
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened.size() >= expected; }, 120000));
        QCoreApplication::processEvents();
        EXPECT_EQ(opened.size(), expected);
        EXPECT_EQ(mostOpen, 1) << "never one editor inside another";
        EXPECT_EQ(window->pendingEdit().count(), 0);
    }
}

TEST_F(MainCommandsTest, TheTreeExportAsksOnlyForWhatItLacks)
{
    RecordingWindow* window = showWindow();
    DiaryEntry* top = addEntry(nullptr, "Top");
    DiaryEntry* child = addEntry(top, "Child");
    addEntry(child, "Grandchild");
    addEntry(nullptr, "Other");
    const QString named = dir.filePath("named.csv");
    const QString asked = dir.filePath("asked.csv");
    const struct
    {
        const char* name;
        bool selectTop;
        std::string fileName; // in the record
        std::string depth; // in the record
        QString saveAnswer;
        bool cancelLevels;
        std::vector<std::string> questions;
        QString written; // empty: nothing written
        std::vector<std::string> titles; // found in the file
        std::vector<std::string> absent;
    } cases[] = {
        { "both given", true, named.toStdString(), "2", QString(), false, {}, named,
            { "Top", "Child" }, { "Grandchild", "Other" } },
        { "neither given", true, "", "", asked, false,
            { "save|CSV file to save to...|*.csv",
                "Export Tree View|Select the maximum number of levels to export (0 for "
                "all)\nExport will start at \"Top\" and export the levels below "
                "that.|0|-2147483647..2147483647" },
            asked, { "Top", "Child", "Grandchild" }, { "Other" } },
        { "no file chosen", true, "", "", QString(), true,
            { "save|CSV file to save to...|*.csv",
                "Export Tree View|Select the maximum number of levels to export (0 for "
                "all)\nExport will start at \"Top\" and export the levels below "
                "that.|0|-2147483647..2147483647" },
            QString(), {}, {} },
        { "nothing selected", false, named.toStdString(), "", QString(), true,
            { "Export Tree View|Select the maximum number of levels to export (0 for "
              "all)\nExport will be from the top of the diary.|0|-2147483647..2147483647" },
            named, { "Top", "Child", "Grandchild", "Other" }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(named);
        QFile::remove(asked);
        boxes.asked.clear();
        boxes.saveAnswer = c.saveAnswer;
        boxes.intAnswer = 0;
        boxes.cancel = c.cancelLevels;
        if (c.selectTop)
            select(window, { { top->getId(), -1 } });
        else
            window->selected_ids(OVIdList());
        DiaryActionParam param;
        window->fillParam(param);
        param.setFromAction("ExportTree", c.fileName, c.depth, "", "");
        ASSERT_EQ(window->doAction("ExportTree", &param, std::string()), OVErrC_ok);
        EXPECT_EQ(boxes.asked, c.questions);
        if (c.written.isEmpty()) {
            EXPECT_FALSE(QFile::exists(asked));
            continue;
        }
        const std::string text = readFile(c.written);
        for (const std::string& title : c.titles)
            EXPECT_NE(text.find(title), std::string::npos) << title << "\n" << text;
        for (const std::string& title : c.absent)
            EXPECT_EQ(text.find(title), std::string::npos) << title << "\n" << text;
    }
}

TEST_F(MainCommandsTest, PagesCloseAndExportByTheirKind)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    addEntry(nullptr, "Alpha");
    const int pages = ui.mainTab->count();

    // The query export needs a query page.
    ui.mainTab->setCurrentWidget(ui.weekTab);
    ui.actionExportQuery->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Export CSV");
    EXPECT_EQ(boxes.boxes[0].text, "You need to be viewing the query you wish to export.");

    // "Find" twice: two result pages.
    ui.searchField->tabCheckBox()->setChecked(true);
    for (const char* phrase : { "Alpha", "Alp" }) {
        ui.actionFind->trigger();
        EXPECT_TRUE(ui.searchField->isVisible());
        ui.searchField->searchField()->setText(phrase);
        QTest::mouseClick(ui.searchField->searchButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(ui.mainTab->count(), pages + 2);
    auto* result = qobject_cast<OVQueryResultQt*>(ui.mainTab->currentWidget());
    ASSERT_NE(result, nullptr);
    const QString csv = dir.filePath("query.csv");
    DiaryActionParam exportParam;
    window->fillParam(exportParam);
    exportParam.setFromAction("ExportQuery", csv.toStdString(), "", "", "");
    ASSERT_EQ(window->doAction("ExportQuery", &exportParam, std::string()), OVErrC_ok);
    // The page's header and its one row.
    const std::string written = readFile(csv);
    EXPECT_EQ(written.rfind("\"Title\"", 0), 0u) << written;
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2) << written;

    // A query page goes for good, the timesheet's tab only, a view page stays.
    QPointer<QWidget> page = result;
    ui.actionCloseTab->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(ui.mainTab->count(), pages + 1);

    ui.actionTimesheet->trigger();
    ui.actionTimesheet->trigger();
    EXPECT_EQ(ui.mainTab->count(), pages + 2) << "one timesheet tab";
    EXPECT_EQ(ui.mainTab->currentWidget(), window->timesheet());
    ui.actionCloseTab->trigger();
    EXPECT_EQ(ui.mainTab->indexOf(window->timesheet()), -1);
    EXPECT_NE(window->timesheet(), nullptr);

    ui.mainTab->setCurrentWidget(ui.treeTab);
    const int left = ui.mainTab->count();
    ui.actionCloseTab->trigger();
    EXPECT_EQ(ui.mainTab->count(), left);
    EXPECT_EQ(ui.mainTab->currentWidget(), ui.treeTab);
}

// View > Close Tab, its shortcut and its button on the bar close the timesheet's tab only after
// the leave question when hours are not submitted, hours still typed in a cell included: Cancel
// keeps the tab and the hours, Submit records them and closes.
TEST_F(MainCommandsTest, ClosingTheTimesheetTabAsksAboutUnsubmittedHours)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    const int user = window->getQtData()->getUser();
    DiaryEntry* task = addEntry(nullptr, "Worked");
    ASSERT_EQ(task->getSpent()->addSpent(OVDate::now(), OVDuration(3600), user), OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Spent"), OVErrC_ok);
    TimesheetQt* sheet = window->timesheet();
    QTableWidget* grid = sheet->table();
    QPushButton* barButton = nullptr;
    for (OVButtonQt* button : window->findChildren<OVButtonQt*>()) {
        if (button->action() == ui.actionCloseTab)
            barButton = button;
    }
    ASSERT_NE(barButton, nullptr);
    QApplication::setActiveWindow(window);

    struct Way
    {
        const char* name;
        std::function<void()> close;
        bool stillTyping; // the hours are left in the cell's editor
    };
    const Way ways[] = {
        { "View > Close Tab", [&]() { ui.actionCloseTab->trigger(); }, false },
        { "Ctrl+Shift+W",
            [&]() {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_W,
                    Qt::ControlModifier | Qt::ShiftModifier);
            },
            true },
        { "the bar's button", [&]() { QTest::mouseClick(barButton, Qt::LeftButton); }, false },
    };
    int hours = 1;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ui.actionTimesheet->trigger();
        ASSERT_EQ(ui.mainTab->currentWidget(), sheet);
        EXPECT_TRUE(barButton->isVisible());
        int row = 0;
        while (row < sheet->timesheet().getRowCount()
            && sheet->timesheet().getRow(row)->getId() != task->getId())
            ++row;
        ASSERT_LT(row, sheet->timesheet().getRowCount());
        const QString typed = QString::number(++hours);
        grid->setCurrentCell(row, 0);
        if (way.stillTyping) {
            grid->editItem(grid->item(row, 0));
            auto* cell = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
            ASSERT_NE(cell, nullptr);
            cell->setText(typed);
        } else {
            grid->item(row, 0)->setText(typed);
            grid->setCurrentCell(row, 1);
        }

        boxes.boxes.clear();
        boxes.pressCaption = "Cancel";
        way.close();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].title, "Submit Timesheet");
        EXPECT_EQ(ui.mainTab->currentWidget(), sheet);
        EXPECT_EQ(sheet->timesheet().getRow(row)->getUpdated(0), OVDuration(hours * 3600));

        boxes.pressCaption = "Submit";
        way.close();
        EXPECT_EQ(ui.mainTab->indexOf(sheet), -1);
        // Reloaded from the plan after the submit.
        EXPECT_FALSE(sheet->timesheet().isChanged());
        EXPECT_EQ(sheet->timesheet().getRow(row)->getUpdated(0), OVDuration(hours * 3600));
    }
}

// Hours submitted from the timesheet are recorded without a step that Undo takes back; after
// them a step taken back before cannot come back, and the Edit menu offers no Redo of it.
TEST_F(MainCommandsTest, ASubmitAfterAnUndoLeavesNoRedo)
{
    RecordingWindow* window = showSheetWindow();
    const Ui_DiaryMainQt& ui = window->form();
    const int user = window->getQtData()->getUser();
    DiaryEntry* task = addEntry(nullptr, "Worked");
    const int id = task->getId();
    ASSERT_EQ(task->getSpent()->addSpent(OVDate::now(), OVDuration(3600), user), OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Spent"), OVErrC_ok);
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    select(window, { { id, -1 } });
    ui.actionComplete->trigger();
    QCoreApplication::processEvents();
    ui.actionUndo->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(ui.actionRedo->text().toStdString(), "Redo Complete Task");
    const std::string undoText = ui.actionUndo->text().toStdString();

    ui.actionTimesheet->trigger();
    TimesheetQt* sheet = window->timesheet();
    ASSERT_EQ(ui.mainTab->currentWidget(), sheet);
    int row = 0;
    while (row < sheet->timesheet().getRowCount() && sheet->timesheet().getRow(row)->getId() != id)
        ++row;
    ASSERT_LT(row, sheet->timesheet().getRowCount());
    QTableWidget* grid = sheet->table();
    grid->setCurrentCell(row, 0);
    grid->item(row, 0)->setText("3");
    grid->setCurrentCell(row, 1);
    boxes.boxes.clear();
    boxes.pressCaption = "Ok";
    sheet->submit_pressed();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Submit Timesheet");
    ASSERT_FALSE(sheet->timesheet().isChanged());
    const OVDuration recorded = plan->getEntry(id)->getSpent()->getSession().getTotalDuration();
    EXPECT_EQ(sheet->timesheet().getRow(row)->getUpdated(0), OVDuration(3 * 3600));

    // As the window stands when the submit is done, before any later refresh.
    EXPECT_FALSE(plan->canRedo());
    EXPECT_EQ(ui.actionRedo->text().toStdString(), "Redo");
    EXPECT_FALSE(ui.actionRedo->isEnabled());
    EXPECT_EQ(ui.actionUndo->text().toStdString(), undoText);
    EXPECT_TRUE(ui.actionUndo->isEnabled());
    ui.menuEdit->popup(window->mapToGlobal(QPoint(40, 40)));
    QCoreApplication::processEvents();
    OvTest::saveScreenshot(ui.menuEdit, "editmenu-after-submit");
    ui.menuEdit->close();
    // Redo, asked for all the same, brings nothing back.
    ui.actionRedo->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(plan->getEntry(id)->isComplete());
    EXPECT_EQ(plan->getEntry(id)->getSpent()->getSession().getTotalDuration(), recorded);
}

// Delete on a timesheet cell acts on the hours the cell shows, never on the task: the question
// names the task, the day and the hours, defaults to Cancel and is Cancel on Escape; Cancel keeps
// everything, Remove empties the cell only, and Submit then removes that day's hours from the
// plan, keeping the task, its other days and the other tasks' hours, also when the sheet was
// filled again while the question was open.  An empty cell asks nothing and removes nothing.
TEST_F(MainCommandsTest, DeleteOnATimesheetCellRemovesItsHoursOnly)
{
    RecordingWindow* window = showSheetWindow();
    const int user = window->getQtData()->getUser();
    int workedId = -1;
    int otherId = -1;
    ASSERT_NO_FATAL_FAILURE(addWorkedHours(user, workedId, otherId));
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);

    TimesheetQt* sheet = window->timesheet();
    ASSERT_NO_FATAL_FAILURE(openSheetOnTheWeek(window));
    const auto rowOf = [&](int id) { return sheetRowOf(sheet, id); };
    const int row = rowOf(workedId);
    ASSERT_LT(row, sheet->timesheet().getRowCount());
    QTableWidget* grid = sheet->table();
    const auto cellText = [&](int r, int day) { return sheetCellText(sheet, r, day); };
    const int steps = transactions();
    // A click on the cell, then the Delete key, as the user does.
    const auto deleteCell = [&](int r, int day) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
            grid->visualItemRect(grid->item(r, day)).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(grid->currentRow(), r);
        ASSERT_EQ(grid->currentColumn(), day);
        boxes.boxes.clear();
        QTest::keyClick(grid, Qt::Key_Delete);
        QCoreApplication::processEvents();
    };
    const int monday1 = 1; // the sheet's days start on Sunday the 1st
    ASSERT_EQ(cellText(row, monday1), "01:00:00");

    boxes.pressCaption = "Cancel";
    deleteCell(row, monday1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const OvTest::AskedBox& asked = boxes.boxes[0];
    EXPECT_EQ(asked.title, "Remove Hours");
    const std::string day = sheet->timesheet().getDay(monday1)->getStart().format("%D");
    for (const std::string& named : { std::string("\"Worked\""), day, std::string("01:00:00") })
        EXPECT_NE(asked.text.find(named), std::string::npos) << named << " in: " << asked.text;
    ASSERT_EQ(asked.specs.size(), 2u);
    EXPECT_EQ(asked.specs[0].find("#Default"), std::string::npos) << asked.specs[0];
    EXPECT_NE(asked.specs[1].find("#Escape"), std::string::npos) << asked.specs[1];
    EXPECT_NE(asked.specs[1].find("#Default"), std::string::npos) << asked.specs[1];
    ASSERT_NE(plan->getEntry(workedId), nullptr);
    EXPECT_EQ(cellText(row, monday1), "01:00:00");
    EXPECT_FALSE(sheet->timesheet().isChanged());

    // The window refreshes the sheet while the question is open.
    boxes.pressCaption = "Remove";
    boxes.whileAsked = [&] { ASSERT_EQ(sheet->refreshTimesheet(), OVErrC_ok); };
    deleteCell(row, monday1);
    boxes.whileAsked = nullptr;
    ASSERT_EQ(boxes.boxes.size(), 1u);
    ASSERT_NE(plan->getEntry(workedId), nullptr) << "the task went";
    EXPECT_EQ(transactions(), steps);
    EXPECT_EQ(sheet->timesheet().getRowCount(), 2);
    EXPECT_EQ(cellText(row, monday1), "");
    EXPECT_EQ(cellText(row, monday1 + 1), "02:00:00");
    EXPECT_EQ(cellText(rowOf(otherId), monday1), "03:00:00");
    EXPECT_TRUE(sheet->submitButton()->isEnabled());

    // Nothing shown, nothing asked.
    deleteCell(row, monday1);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_NE(plan->getEntry(workedId), nullptr);

    // A text that reads as no length is what the cell shows: Remove empties it, and the sheet
    // no longer holds Submit back.
    const int wednesday = monday1 + 2;
    grid->setCurrentCell(row, wednesday);
    grid->item(row, wednesday)->setText("abc");
    ASSERT_FALSE(sheet->warningLabel()->isHidden());
    deleteCell(row, wednesday);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("Remove abc from \"Worked\""), std::string::npos)
        << boxes.boxes[0].text;
    EXPECT_EQ(cellText(row, wednesday), "");
    EXPECT_TRUE(sheet->warningLabel()->isHidden());

    boxes.pressCaption = "Ok";
    sheet->submit_pressed();
    ASSERT_FALSE(sheet->timesheet().isChanged());
    OVDateSlot always;
    always.setInfinite();
    ASSERT_NE(plan->getEntry(workedId), nullptr);
    EXPECT_EQ(plan->getEntry(workedId)->sumTimeSpent(always, user).getTotalSeconds(), 2 * 3600);
    EXPECT_EQ(plan->getEntry(otherId)->sumTimeSpent(always, user).getTotalSeconds(), 3 * 3600);
    EXPECT_EQ(cellText(rowOf(workedId), monday1), "");
    EXPECT_EQ(cellText(rowOf(workedId), monday1 + 1), "02:00:00");
}

// A step of the plan made before the timesheet opened (a rename), then Delete on hours there, and
// on two cells highlighted together (on two tasks): one question names both, and Remove empties
// each.  While the sheet holds the removals unsubmitted, Undo and Redo are not offered and say
// why, and Ctrl+Z, the Edit menu's action and the tour's Undo take back nothing, the rename and
// the emptied cells staying as they are.  Submit then removes all three days' hours, and Undo is
// the plan's again: it takes back the rename and leaves the submitted hours.
TEST_F(MainCommandsTest, UndoWaitsWhileTheTimesheetHoldsRemovedHours)
{
    RecordingWindow* window = showSheetWindow();
    const Ui_DiaryMainQt& ui = window->form();
    const int user = window->getQtData()->getUser();
    int workedId = -1;
    int otherId = -1;
    ASSERT_NO_FATAL_FAILURE(addWorkedHours(user, workedId, otherId));
    plan->getEntry(otherId)->getProps()->setTitle("Renamed");
    ASSERT_EQ(plan->commitTransaction("Edit Entry"), OVErrC_ok);
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    ASSERT_EQ(ui.actionUndo->text().toStdString(), "&Undo Edit Entry");

    TimesheetQt* sheet = window->timesheet();
    ASSERT_NO_FATAL_FAILURE(openSheetOnTheWeek(window));
    const auto rowOf = [&](int id) { return sheetRowOf(sheet, id); };
    QTableWidget* grid = sheet->table();
    const auto cellText = [&](int r, int day) { return sheetCellText(sheet, r, day); };
    const auto clickCell = [&](int r, int day, Qt::KeyboardModifiers keys) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys,
            grid->visualItemRect(grid->item(r, day)).center());
        QCoreApplication::processEvents();
    };
    const int monday1 = 1; // the sheet's days start on Sunday the 1st
    const int workedRow = rowOf(workedId);
    const int otherRow = rowOf(otherId);
    ASSERT_LT(workedRow, sheet->timesheet().getRowCount());
    ASSERT_LT(otherRow, sheet->timesheet().getRowCount());
    ASSERT_TRUE(ui.actionUndo->isEnabled()) << "nothing held yet";

    boxes.pressCaption = "Remove";
    clickCell(workedRow, monday1, Qt::NoModifier);
    boxes.boxes.clear();
    QTest::keyClick(grid, Qt::Key_Delete);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    ASSERT_EQ(cellText(workedRow, monday1), "");

    // Two cells highlighted, on two tasks: one question names both; Remove empties each.
    clickCell(workedRow, monday1 + 1, Qt::NoModifier);
    clickCell(otherRow, monday1, Qt::ControlModifier);
    ASSERT_EQ(grid->selectedItems().size(), 2);
    boxes.boxes.clear();
    QTest::keyClick(grid, Qt::Key_Delete);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Remove Hours");
    for (const std::string named : { "02:00:00 from \"Worked\"", "03:00:00 from \"Renamed\"" })
        EXPECT_NE(boxes.boxes[0].text.find(named), std::string::npos)
            << named << " in: " << boxes.boxes[0].text;
    EXPECT_EQ(cellText(workedRow, monday1 + 1), "");
    EXPECT_EQ(cellText(otherRow, monday1), "");

    const std::string why = "The timesheet holds hours not yet submitted";
    for (QAction* action : { ui.actionUndo, ui.actionRedo }) {
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        EXPECT_NE(action->statusTip().toStdString().find(why), std::string::npos)
            << action->statusTip().toStdString();
    }
    EXPECT_FALSE(window->canUndo());
    const int steps = transactions();
    boxes.boxes.clear();
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_NE(plan->getEntry(otherId), nullptr);
    EXPECT_EQ(plan->getEntry(otherId)->getProps()->getTitle(), "Renamed") << "Ctrl+Z";
    // Asked for all the same (the menu's action, the tour's Undo), it says why.
    ui.actionUndo->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->undo(), OVErrC_ok);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    for (const OvTest::AskedBox& box : boxes.boxes) {
        EXPECT_EQ(box.title, "Undo");
        EXPECT_NE(box.text.find(why), std::string::npos) << box.text;
    }
    ASSERT_NE(plan->getEntry(otherId), nullptr);
    EXPECT_EQ(plan->getEntry(otherId)->getProps()->getTitle(), "Renamed");
    for (const auto& [r, day] : { std::pair(workedRow, monday1), std::pair(workedRow, monday1 + 1),
             std::pair(otherRow, monday1) })
        EXPECT_EQ(cellText(r, day), "");
    EXPECT_EQ(transactions(), steps);

    boxes.pressCaption = "Ok";
    sheet->submit_pressed();
    ASSERT_FALSE(sheet->timesheet().isChanged());
    OVDateSlot always;
    always.setInfinite();
    EXPECT_EQ(plan->getEntry(workedId)->sumTimeSpent(always, user).getTotalSeconds(), 0);
    EXPECT_EQ(plan->getEntry(otherId)->sumTimeSpent(always, user).getTotalSeconds(), 0);
    ASSERT_TRUE(ui.actionUndo->isEnabled());
    EXPECT_EQ(ui.actionUndo->text().toStdString(), "&Undo Edit Entry");
    ui.actionUndo->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(plan->getEntry(otherId)->getProps()->getTitle(), "Other");
    EXPECT_EQ(plan->getEntry(workedId)->sumTimeSpent(always, user).getTotalSeconds(), 0);
}

// Hours typed for the plan's newest task (its addition is the last step), not submitted, then
// the tree page: Undo and Redo are not offered there either and say why, the menu's action and
// the command no menu item reaches take nothing back, and a task added there takes an id of its
// own.  Back in the Timesheet, Submit records the hours on the task they were typed for, and
// nothing on the new one; then Undo is the plan's again.
TEST_F(MainCommandsTest, UnsubmittedHoursHoldUndoOnEveryPageAndSubmitKeepsThemOnTheirTask)
{
    RecordingWindow* window = showSheetWindow();
    const Ui_DiaryMainQt& ui = window->form();
    const int user = window->getQtData()->getUser();
    int workedId = -1;
    int otherId = -1;
    ASSERT_NO_FATAL_FAILURE(addWorkedHours(user, workedId, otherId));
    const int newestId = addTaskWithAnHour(user, "Newest");
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    ASSERT_EQ(ui.actionUndo->text().toStdString(), "&Undo Add Newest");

    TimesheetQt* sheet = window->timesheet();
    ASSERT_NO_FATAL_FAILURE(openSheetOnTheWeek(window));
    const int row = sheetRowOf(sheet, newestId);
    ASSERT_LT(row, sheet->timesheet().getRowCount());
    const int tuesday = 2;
    QTableWidget* grid = sheet->table();
    grid->setCurrentCell(row, tuesday);
    grid->item(row, tuesday)->setText("2");
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet->hasEdits());

    ui.mainTab->setCurrentWidget(ui.treeTab);
    QCoreApplication::processEvents();
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    const std::string why = "The timesheet holds hours not yet submitted";
    for (QAction* action : { ui.actionUndo, ui.actionRedo }) {
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        EXPECT_NE(action->statusTip().toStdString().find(why), std::string::npos)
            << action->statusTip().toStdString();
    }
    boxes.boxes.clear();
    ui.actionUndo->trigger();
    QCoreApplication::processEvents();
    window->undo_selected();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    for (const OvTest::AskedBox& box : boxes.boxes) {
        EXPECT_EQ(box.title, "Undo");
        EXPECT_NE(box.text.find(why), std::string::npos) << box.text;
    }
    ASSERT_NE(plan->getEntry(newestId), nullptr) << "the Undo took the task of the hours";

    const int nextId = addEntry(nullptr, "Next")->getId();
    EXPECT_NE(nextId, newestId);
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    ui.actionTimesheet->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(ui.mainTab->currentWidget(), sheet);
    boxes.boxes.clear();
    boxes.pressCaption = "Ok";
    sheet->submit_pressed();
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.boxes.back().text;
    ASSERT_FALSE(sheet->hasEdits());
    const OVDateSlot tuesdaySlot(
        OVDate(2026, 2, 3, 0, 0, 0, 0, 0), OVDate(2026, 2, 4, 0, 0, 0, 0, 0));
    EXPECT_EQ(
        plan->getEntry(newestId)->sumTimeSpent(tuesdaySlot, user).getTotalSeconds(), 2 * 3600);
    OVDateSlot always;
    always.setInfinite();
    EXPECT_EQ(plan->getEntry(nextId)->sumTimeSpent(always, user).getTotalSeconds(), 0);

    // The next action: Undo takes the plan's last step, and the submitted hours stay.
    ASSERT_TRUE(ui.actionUndo->isEnabled());
    EXPECT_EQ(ui.actionUndo->text().toStdString(), "&Undo Add Next");
    ui.actionUndo->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(plan->getEntry(nextId), nullptr);
    EXPECT_EQ(
        plan->getEntry(newestId)->sumTimeSpent(tuesdaySlot, user).getTotalSeconds(), 2 * 3600);
}

// The plan taken back behind the sheet's back (its own Undo, which no window guards) while the
// sheet holds hours for the task that step added, and for another task: with a task added after
// the Undo (which takes the freed id) and without, Submit records the other task's hours, none on
// the new task, and names the hours it could not record instead of dropping them.  The sheet is
// then the plan's again, and Undo takes the plan's step.
TEST_F(MainCommandsTest, SubmitRecordsNoHoursOnAnEntryThatTookTheIdOfTheirs)
{
    RecordingWindow* window = showSheetWindow();
    const Ui_DiaryMainQt& ui = window->form();
    const int user = window->getQtData()->getUser();
    int workedId = -1;
    int otherId = -1;
    ASSERT_NO_FATAL_FAILURE(addWorkedHours(user, workedId, otherId));
    TimesheetQt* sheet = window->timesheet();
    QTableWidget* grid = sheet->table();
    const int monday = 1;
    const int tuesday = 2;
    const OVDateSlot mondaySlot(
        OVDate(2026, 2, 2, 0, 0, 0, 0, 0), OVDate(2026, 2, 3, 0, 0, 0, 0, 0));
    const OVDateSlot tuesdaySlot(
        OVDate(2026, 2, 3, 0, 0, 0, 0, 0), OVDate(2026, 2, 4, 0, 0, 0, 0, 0));
    OVDateSlot always;
    always.setInfinite();
    for (const bool addAfter : { true, false }) {
        SCOPED_TRACE(addAfter ? "a task added after the Undo" : "Submit right after the Undo");
        const int newestId = addTaskWithAnHour(user, "Newest");
        ASSERT_EQ(window->updateWindow(), OVErrC_ok);
        ASSERT_NO_FATAL_FAILURE(openSheetOnTheWeek(window));
        ASSERT_EQ(sheet->load(), OVErrC_ok);
        const int row = sheetRowOf(sheet, newestId);
        const int otherRow = sheetRowOf(sheet, otherId);
        ASSERT_LT(row, sheet->timesheet().getRowCount());
        ASSERT_LT(otherRow, sheet->timesheet().getRowCount());
        grid->setCurrentCell(row, tuesday);
        grid->item(row, tuesday)->setText("2");
        grid->setCurrentCell(otherRow, tuesday);
        grid->item(otherRow, tuesday)->setText(addAfter ? "4" : "5");
        grid->setCurrentCell(otherRow, monday);
        QCoreApplication::processEvents();
        ASSERT_TRUE(sheet->hasEdits());

        ASSERT_EQ(plan->undoKeepingDates(false), OVErrC_ok);
        ASSERT_EQ(plan->getEntry(newestId), nullptr);
        int nextId = -1;
        if (addAfter) {
            nextId = addEntry(nullptr, "Next")->getId();
            ASSERT_EQ(nextId, newestId) << "the freed id is given again";
        }
        ASSERT_EQ(window->updateWindow(), OVErrC_ok);
        boxes.boxes.clear();
        boxes.pressCaption = "Ok";
        sheet->submit_pressed();
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[1].title, "Submit Timesheet");
        EXPECT_NE(boxes.boxes[1].text.find("not recorded"), std::string::npos)
            << boxes.boxes[1].text;
        EXPECT_NE(boxes.boxes[1].text.find("\"Newest\""), std::string::npos) << boxes.boxes[1].text;
        EXPECT_NE(boxes.boxes[1].text.find("02:00:00"), std::string::npos) << boxes.boxes[1].text;
        EXPECT_FALSE(sheet->hasEdits());
        EXPECT_EQ(plan->getEntry(otherId)->sumTimeSpent(tuesdaySlot, user).getTotalSeconds(),
            (addAfter ? 4 : 5) * 3600);
        EXPECT_EQ(
            plan->getEntry(otherId)->sumTimeSpent(mondaySlot, user).getTotalSeconds(), 3 * 3600);
        if (addAfter) {
            EXPECT_EQ(plan->getEntry(nextId)->sumTimeSpent(always, user).getTotalSeconds(), 0);
            // The next action: Undo takes the step that added the new task.
            ASSERT_TRUE(ui.actionUndo->isEnabled());
            EXPECT_EQ(ui.actionUndo->text().toStdString(), "&Undo Add Next");
            ui.actionUndo->trigger();
            QCoreApplication::processEvents();
            EXPECT_EQ(plan->getEntry(nextId), nullptr);
            EXPECT_EQ(plan->getEntry(otherId)->sumTimeSpent(tuesdaySlot, user).getTotalSeconds(),
                4 * 3600);
        }
    }
}

TEST_F(MainCommandsTest, TreeCommandsTakeWholeEntriesAndLinkFollowsTheNextChoice)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    ui.mainTab->setCurrentWidget(ui.treeTab);
    QCoreApplication::processEvents();
    DiaryEntry* first = addEntry(nullptr, "First");
    DiaryEntry* second = addEntry(nullptr, "Second");
    const int firstId = first->getId();
    const int secondId = second->getId();
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);

    // The next choice after "Link" makes it depend on the first.
    select(window, { { firstId, -1 } });
    ASSERT_TRUE(ui.actionLink->isEnabled());
    ui.actionLink->trigger();
    EXPECT_EQ(window->linkFromId(), firstId);
    window->selected_id(secondId);
    EXPECT_EQ(window->linkFromId(), -1);
    EXPECT_EQ(plan->getEntry(secondId)->getDepend()->getDependId(0), firstId);

    // A time record of the entry selected on the tree becomes the whole entry.
    const int session = DiaryEntry::makeItemId(0, 's');
    window->skip = "Copy";
    select(window, { { firstId, session } });
    window->on_actionCopy_triggered();
    EXPECT_EQ(
        pairsOf(window->handed["Copy"]), (std::vector<std::pair<int, int>> { { firstId, -1 } }));
    window->skip = "Cut";
    select(window, { { firstId, session } });
    window->on_actionCut_triggered();
    EXPECT_EQ(
        pairsOf(window->handed["Cut"]), (std::vector<std::pair<int, int>> { { firstId, -1 } }));
    window->skip = "Edit";
    select(window, { { firstId, session } });
    window->on_actionEdit_triggered();
    EXPECT_EQ(
        pairsOf(window->handed["Edit"]), (std::vector<std::pair<int, int>> { { firstId, -1 } }));
    window->skip = "Delete";
    select(window, { { firstId, session } });
    window->on_actionDelete_triggered();
    EXPECT_EQ(
        pairsOf(window->handed["Delete"]), (std::vector<std::pair<int, int>> { { firstId, -1 } }));
}

// A link started on the plan's newest task, then Undo takes that task away and the next task
// added takes its id: the next choice links nothing (the link's first entry is gone, and said
// so), and Link then starts afresh on the current row.
TEST_F(MainCommandsTest, ALinkStartedBeforeAnUndoLinksNoEntryThatTookItsId)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    ui.mainTab->setCurrentWidget(ui.treeTab);
    QCoreApplication::processEvents();
    const int firstId = addEntry(nullptr, "First")->getId();
    const int newestId = addEntry(nullptr, "Newest")->getId();
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    select(window, { { newestId, -1 } });
    ui.actionLink->trigger();
    ASSERT_EQ(window->linkFromId(), newestId);
    ASSERT_EQ(ui.actionUndo->text().toStdString(), "&Undo Add Newest");
    ui.actionUndo->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(plan->getEntry(newestId), nullptr);
    const int nextId = addEntry(nullptr, "Next")->getId();
    ASSERT_EQ(nextId, newestId) << "the freed id is given again";
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);

    {
        OvTest::DelayedHandlerCount shown;
        window->selected_id(firstId);
        EXPECT_EQ(shown.count(), 1);
        EXPECT_NE(shown.lastMessage().find("no longer in the plan"), std::string::npos)
            << shown.lastMessage();
        OvTest::dropPendingErrors();
    }
    EXPECT_EQ(plan->getEntry(firstId)->getDepend()->getDependIdCount(), 0);
    EXPECT_EQ(plan->getEntry(nextId)->getDepend()->getDependIdCount(), 0);
    EXPECT_EQ(window->linkFromId(), -1);

    // The next action: Link starts on the current row and the next choice completes it.
    select(window, { { firstId, -1 } });
    ui.actionLink->trigger();
    ASSERT_EQ(window->linkFromId(), firstId);
    window->selected_id(nextId);
    EXPECT_EQ(window->linkFromId(), -1);
    ASSERT_EQ(plan->getEntry(nextId)->getDepend()->getDependIdCount(), 1);
    EXPECT_EQ(plan->getEntry(nextId)->getDepend()->getDependId(0), firstId);
}

TEST_F(MainCommandsTest, DeletingOnlyTimeRecordsLeavesTheEntries)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    ui.mainTab->setCurrentWidget(ui.dayTab);
    QCoreApplication::processEvents();
    DiaryEntry* task = addEntry(nullptr, "Worked");
    const int id = task->getId();
    ASSERT_EQ(
        task->getSpent()->addSpent(OVDate::now(), OVDuration(3600), window->getQtData()->getUser()),
        OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Spent"), OVErrC_ok);
    boxes.pressCaption = "Yes";
    select(window, { { id, DiaryEntry::makeItemId(0, 's') } });
    window->on_actionDelete_triggered();
    ASSERT_NE(plan->getEntry(id), nullptr) << "only the session goes";
    for (const OvTest::AskedBox& box : boxes.boxes)
        EXPECT_EQ(box.title, "Delete Time") << box.text;
    EXPECT_FALSE(window->getClipboard()->hasObjects());
}

TEST_F(MainCommandsTest, CommandRunStartsTheProgramWithItsArgumentsAsWritten)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    // A program that writes each of its arguments on a line of the file named first.
    const QString program = dir.filePath("writer.sh");
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nout=\"$1\"\nshift\nprintf '%s\\n' \"$@\" > \"$out.part\"\n"
                     "mv \"$out.part\" \"$out\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString out = dir.filePath("out.txt");
    DiaryEntry* task = addEntry(nullptr, "Run me");
    const int id = task->getId();
    task->getCommand()->setCommandsText(program.toStdString() + " " + out.toStdString()
        + " 'two words' '*' 'a|b>c' '&&' '`id`' \"it's\"");
    ASSERT_EQ(plan->commitTransaction("Command"), OVErrC_ok);
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    boxes.pressCaption = "Yes";
    select(window, { { id, -1 } });
    ui.entryDisplay->commands()->commandList()->m_selected.add(0, -1);

    // The record carries the window's prompter.
    DiaryActionParam param;
    window->fillParam(param);
    EXPECT_NE(param.getPrompter(), nullptr);

    window->on_actionCommandRun_triggered();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 120000));
    EXPECT_EQ(readFile(out), "two words\n*\na|b>c\n&&\n`id`\nit's\n");
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes.front().title, "Run Commands");
    EXPECT_EQ(plan->getEntry(id)->getCommand()->getExecutedCommands().empty(), false);
    EXPECT_EQ(ui.entryDisplay->selectedCommands().count(), 0);

    // A program that does not start is reported, and its command stays open.
    DiaryEntry* missing = addEntry(nullptr, "Missing");
    const int missingId = missing->getId();
    missing->getCommand()->setCommandsText(dir.filePath("no-such-program").toStdString());
    ASSERT_EQ(plan->commitTransaction("Command"), OVErrC_ok);
    select(window, { { missingId, -1 } });
    ui.entryDisplay->commands()->commandList()->m_selected.add(0, -1);
    OvTest::DelayedHandlerCount shown;
    window->on_actionCommandRun_triggered();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(plan->getEntry(missingId)->getCommand()->getExecutedCommands().empty());
    OvTest::dropPendingErrors();
}

// The new user's story: commands of a task answered No on Complete run
// nothing, and Undo and Complete again ask nothing; each time the details
// say which commands did not run, and the note's button asks again, its Yes
// running them.
TEST_F(MainCommandsTest, ANoOnCompleteIsNamedInTheDetailsAndItsButtonAsksAgain)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    const QString out = dir.filePath("touched");
    DiaryEntry* task = addEntry(nullptr, "Tidy up");
    const int id = task->getId();
    ASSERT_EQ(task->getCommand()->setCommandsText("touch " + out.toStdString()), OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Command"), OVErrC_ok);
    select(window, { { id, -1 } });
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    const EntryDetailsQt& details = *ui.entryDisplay;
    EXPECT_FALSE(details.heldBackNote()->isVisible());

    boxes.pressCaption = "No";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        select(window, { { id, -1 } });
        ui.actionComplete->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(plan->getEntry(id)->isComplete());
        EXPECT_EQ(boxes.boxes.size(), 1u); // the first Complete asks, the second one not
        ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
        ASSERT_TRUE(details.heldBackNote()->isVisible());
        EXPECT_NE(
            details.heldBackText()->text().toStdString().find(
                "The command below has not run, and it does not run when you complete the task"),
            std::string::npos)
            << details.heldBackText()->text().toStdString();
        ui.actionUndo->trigger();
        QCoreApplication::processEvents();
        ASSERT_FALSE(plan->getEntry(id)->isComplete());
    }
    OvTest::saveScreenshot(window, "commands-held-back");
    EXPECT_FALSE(QFile::exists(out));

    select(window, { { id, -1 } });
    boxes.pressCaption = "Yes";
    details.heldBackRunButton()->click();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes.back().title, "Run Commands");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 120000));
    EXPECT_FALSE(details.heldBackNote()->isVisible());
}

// A received plan whose record of what ran holds two pieces an older writer appended, which may
// each name a run of a task's second or third line.  The plan's commands were allowed (Yes to Run
// Command on another task); the window's Complete runs the first line, then asks before the
// others, naming them, and No holds them: the details say so, and that the user answered No.
TEST_F(MainCommandsTest, CompleteAsksBeforeLinesInDoubtAndTheDetailsSayWhatWasAnswered)
{
    RecordingWindow* window = showWindow();
    DiaryEntry* received = addEntry(nullptr, "Received");
    const int id = received->getId();
    ASSERT_EQ(received->getCommand()->setCommandsText("first\nsecond\nthird"), OVErrC_ok);
    DiaryEntry* other = addEntry(nullptr, "Other");
    const int otherId = other->getId();
    ASSERT_EQ(other->getCommand()->setCommandsText("greet"), OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Commands"), OVErrC_ok);
    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    const std::string file = plan->getCompleteFile();
    DiaryMainQt::closeMainWindows();
    receiveRecord(file, "first", "\\<;\\>;second;third;");
    window = openAgain(file);
    ASSERT_NE(window, nullptr);
    window->startsNothing = true;
    std::vector<std::string> started;
    window->starting = [&](const std::string& program, const std::vector<std::string>&) {
        started.push_back(program);
    };

    boxes.pressCaption = "Yes";
    select(window, { { otherId, -1 } });
    window->form().entryDisplay->commands()->commandList()->m_selected.add(0, -1);
    window->on_actionCommandRun_triggered();
    ASSERT_EQ(started, (std::vector<std::string> { "greet" }));

    boxes.pressCaption = "No";
    select(window, { { id, -1 } });
    window->form().actionComplete->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(started, (std::vector<std::string> { "greet", "first" }));
    std::vector<std::vector<OVCommandRow>> lists; // the commands questions
    std::copy_if(boxes.commands.begin(), boxes.commands.end(), std::back_inserter(lists),
        [](const std::vector<OVCommandRow>& rows) { return !rows.empty(); });
    ASSERT_EQ(lists.size(), 2u) << "asked again before the lines in doubt";
    const std::vector<OVCommandRow>& asked = lists[1];
    ASSERT_GE(asked.size(), 2u);
    for (std::size_t row = 0; row < 2; ++row) {
        EXPECT_EQ(asked[row].written, row == 0 ? "second" : "third");
        EXPECT_NE(asked[row].entry.find("may have run already"), std::string::npos)
            << asked[row].entry;
    }
    const std::string note = shownNote(window, id);
    for (const char* part : { "The 2 commands below have not run",
             "you answered No when asked whether this plan's commands may run" })
        EXPECT_NE(note.find(part), std::string::npos) << part << " in " << note;
}

// The words of each row that the details' note draws, a row a command.
std::vector<std::vector<std::string>> noteRows(const EntryDetailsQt& details)
{
    std::vector<std::vector<std::string>> rows;
    for (const OVCommandListQt::Row& row : details.heldBackList()->rowsAt(480)) {
        rows.emplace_back();
        for (const OVCommandListQt::Cell& word : row.words)
            rows.back().push_back(word.text.toStdString());
    }
    return rows;
}

// A held-back task's details show the words kept for the plan: selecting
// the task again computes none of them again.  A line whose word ran out of
// the budget its lines share says so, and its word shows as written.
TEST_F(MainCommandsTest, TheDetailsShowTheKeptWordsAndSayWhichRanOut)
{
    const OvScriptTest::OpenBudget budget(100);
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    DiaryEntry* task = addEntry(nullptr, "Loops");
    const int id = task->getId();
    const std::string loop = "$=((function(){while(true){}})())";
    ASSERT_EQ(task->getCommand()->setCommandsText("show $=(String(6*7))\nrun " + loop), OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Command"), OVErrC_ok);
    boxes.pressCaption = "No";
    select(window, { { id, -1 } });
    ui.actionComplete->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    const EntryDetailsQt& details = *ui.entryDisplay;
    ASSERT_TRUE(details.heldBackNote()->isVisible());
    const long long before = OVDBScriptCache::evaluationCount();
    for (int again = 0; again < 3; ++again) {
        select(window, { { id, -1 } });
        ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    }
    EXPECT_EQ(OVDBScriptCache::evaluationCount(), before);
    EXPECT_EQ(noteRows(details),
        (std::vector<std::vector<std::string>> { { "show", "42" }, { "run", loop } }));
    const std::vector<OVCommandListQt::Row> rows = details.heldBackList()->rowsAt(480);
    ASSERT_EQ(rows.size(), 2u);
    const std::string ranOut = "cannot run: a word of it is computed by a script that ran out of "
                               "time or memory before it gave its value";
    EXPECT_EQ(rows[0].entry.text.toStdString().find("cannot run"), std::string::npos);
    EXPECT_NE(rows[1].entry.text.toStdString().find(ranOut), std::string::npos)
        << rows[1].entry.text.toStdString();
    OvTest::saveScreenshot(window, "commands-ran-out");
    OvTest::saveScreenshot(details.heldBackList(), "commands-ran-out-rows");
}

// A command held back by a No stays named in its task's details, with its
// button, whatever is answered elsewhere since: another task's Run All
// Commands answered Yes, and the plan closed and opened again.  Its button
// runs it, and only then the note goes.
TEST_F(MainCommandsTest, AHeldBackCommandStaysNamedAfterAnotherTasksYesAndAReopen)
{
    RecordingWindow* window = showWindow();
    const QString held = dir.filePath("held");
    const QString later = dir.filePath("later");
    DiaryEntry* first = addEntry(nullptr, "First");
    const int firstId = first->getId();
    ASSERT_EQ(first->getCommand()->setCommandsText("touch " + held.toStdString()), OVErrC_ok);
    DiaryEntry* second = addEntry(nullptr, "Second");
    const int secondId = second->getId();
    ASSERT_EQ(
        second->getCommand()->setCommandsText("touch " + dir.filePath("second-1").toStdString()
            + "\ntouch " + dir.filePath("second-2").toStdString()),
        OVErrC_ok);
    DiaryEntry* third = addEntry(nullptr, "Third");
    const int thirdId = third->getId();
    ASSERT_EQ(third->getCommand()->setCommandsText("touch " + later.toStdString()), OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Commands"), OVErrC_ok);

    boxes.pressCaption = "No";
    select(window, { { firstId, -1 } });
    window->form().actionComplete->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(plan->getEntry(firstId)->isComplete());
    ASSERT_EQ(boxes.boxes.size(), 1u);

    // Another task's commands, run by hand and answered Yes: the question
    // lists every command of the plan, and the Yes allows them all.
    boxes.pressCaption = "Yes";
    select(window, { { secondId, -1 } });
    window->on_actionCommandRunAll_triggered();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes.back().title, "Run Commands");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir.filePath("second-2")); }, 120000));

    const std::vector<std::vector<std::string>> heldRow { { "touch", held.toStdString() } };
    const auto expectNamed = [&](RecordingWindow* shown, const char* why) {
        select(shown, { { firstId, -1 } });
        ASSERT_EQ(shown->showDetails(true, false), OVErrC_ok);
        const EntryDetailsQt& details = *shown->form().entryDisplay;
        ASSERT_TRUE(details.heldBackNote()->isVisible());
        const std::string text = details.heldBackText()->text().toStdString();
        for (const char* part : { "The command below has not run", why, "press Run All Commands",
                 "To drop it without running, press Skip Without Running." })
            EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
        EXPECT_EQ(noteRows(details), heldRow);
        EXPECT_TRUE(details.heldBackRunButton()->isVisible());
    };
    expectNamed(window, "(this plan's commands are allowed now)");
    EXPECT_FALSE(QFile::exists(held));

    // The plan closed and opened again still names it.
    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    window = openAgain(plan->getCompleteFile());
    ASSERT_NE(window, nullptr);
    expectNamed(window, "(this plan's commands are allowed now)");
    // What a task never asked to run is not named.
    select(window, { { thirdId, -1 } });
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    EXPECT_FALSE(window->form().entryDisplay->heldBackNote()->isVisible());

    select(window, { { firstId, -1 } });
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    window->form().entryDisplay->heldBackRunButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(held); }, 120000));
    // (Opening the plan again asked about auto-save.)
    EXPECT_EQ(std::count_if(boxes.boxes.begin(), boxes.boxes.end(),
                  [](const OvTest::AskedBox& box) { return box.title == "Run Commands"; }),
        2)
        << "allowed by the Yes given for the second task";
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    EXPECT_FALSE(window->form().entryDisplay->heldBackNote()->isVisible());
}

// Skip Without Running drops a held-back command's note, and Undo and Redo
// of the skip bring it back and take it away, the details reading so:
// whether the command was held back by a No to the commands question, or
// while the received plan's scripts were refused at its opening and they
// were agreed to since, at the plan's next opening.
TEST_F(MainCommandsTest, UndoAndRedoOfASkipBringTheHeldBackNoteBackAndTakeItAway)
{
    for (const bool scriptsRefused : { false, true }) {
        SCOPED_TRACE(scriptsRefused ? "scripts refused at opening" : "commands refused");
        RecordingWindow* window = showWindow();
        const QString out = dir.filePath(QString("held %1").arg(files));
        DiaryEntry* task = addEntry(nullptr, "Held");
        const int id = task->getId();
        // A computed word makes the plan one whose scripts a receiver is asked about.
        ASSERT_EQ(task->getCommand()->setCommandsText("touch $=('" + out.toStdString() + "')"),
            OVErrC_ok);
        ASSERT_EQ(plan->commitTransaction("Command"), OVErrC_ok);
        boxes.pressCaption = "No";
        if (scriptsRefused) {
            ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
            const QString received = dir.filePath(QString("received %1.ovp").arg(files));
            ASSERT_TRUE(QFile::copy(QString::fromStdString(plan->getCompleteFile()), received));
            OvScriptTest::TrustAnswer refused(OVPrompter::No);
            window = openAgain(received.toStdString());
            ASSERT_NE(window, nullptr);
            ASSERT_FALSE(plan->mayRunScripts());
        }
        select(window, { { id, -1 } });
        window->form().actionComplete->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(plan->getEntry(id)->isComplete());
        ASSERT_NE(shownNote(window, id).find("The command below has not run"), std::string::npos);
        if (scriptsRefused) {
            // A refusal holds for the run; the plan, saved under another name
            // (which its notes go with), is asked about anew.  A received plan
            // moved while closed takes over no notes: nobody was asked about
            // what its lines compute now.
            const QString renamed = dir.filePath(QString("renamed %1.ovp").arg(files));
            boxes.saveAnswer = renamed;
            window->form().actionSaveAs->trigger();
            QCoreApplication::processEvents();
            ASSERT_EQ(QString::fromStdString(plan->getCompleteFile()), renamed);
            DiaryMainQt::closeMainWindows();
            OvScriptTest::TrustAnswer agreed(OVPrompter::Yes);
            window = openAgain(renamed.toStdString());
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(plan->mayRunScripts());
            ASSERT_NE(
                shownNote(window, id).find("The command below has not run"), std::string::npos);
        }

        window->form().entryDisplay->heldBackSkipButton()->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(shownNote(window, id), "");
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            window->form().actionUndo->trigger();
            QCoreApplication::processEvents();
            const std::string back = shownNote(window, id);
            EXPECT_NE(back.find("The command below has not run"), std::string::npos) << back;
            EXPECT_NE(back.find("To drop it without running, press Skip Without Running."),
                std::string::npos)
                << back;
            if (scriptsRefused && round == 0)
                OvTest::saveScreenshot(window, "held-back-after-undo-of-skip");
            window->form().actionRedo->trigger();
            QCoreApplication::processEvents();
            EXPECT_EQ(shownNote(window, id), "");
        }
        EXPECT_FALSE(QFile::exists(out));
        DiaryMainQt::closeMainWindows();
    }
}

// A held-back command's note goes with its plan: saved under another name,
// the plan names it when opened again, and so it does when its file was
// moved while closed.
TEST_F(MainCommandsTest, AHeldBackNoteGoesWithThePlanSavedAsAnotherNameOrMoved)
{
    RecordingWindow* window = showWindow();
    DiaryEntry* task = addEntry(nullptr, "Held");
    const int id = task->getId();
    ASSERT_EQ(task->getCommand()->setCommandsText("touch " + dir.filePath("held").toStdString()),
        OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Command"), OVErrC_ok);
    boxes.pressCaption = "No";
    select(window, { { id, -1 } });
    window->form().actionComplete->trigger();
    QCoreApplication::processEvents();
    ASSERT_NE(shownNote(window, id).find("The command below has not run"), std::string::npos);

    const QString renamed = dir.filePath("renamed.ovp");
    boxes.saveAnswer = renamed;
    window->form().actionSaveAs->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(QString::fromStdString(plan->getCompleteFile()), renamed);
    window = openAgain(renamed.toStdString());
    ASSERT_NE(window, nullptr);
    EXPECT_NE(shownNote(window, id).find("The command below has not run"), std::string::npos)
        << "saved as another name";

    DiaryMainQt::closeMainWindows();
    const QString moved = dir.filePath("moved.ovp");
    ASSERT_TRUE(QFile::rename(renamed, moved));
    window = openAgain(moved.toStdString());
    ASSERT_NE(window, nullptr);
    EXPECT_NE(shownNote(window, id).find("The command below has not run"), std::string::npos)
        << "moved";
}

// A command whose program failed, asked about again because the plan's
// commands changed since, and answered No: it stays named as failed, also
// when the plan is opened again, and its button still runs it.
TEST_F(MainCommandsTest, ANoToAFailedCommandsRunKeepsItNamedAsFailed)
{
    RecordingWindow* window = showWindow();
    // touch gets "~" as it stands, without a shell to expand it: a folder that does not exist.
    const QString target = dir.filePath("~/notes.txt");
    DiaryEntry* task = addEntry(nullptr, "Write notes");
    const int id = task->getId();
    ASSERT_EQ(task->getCommand()->setCommandsText("touch " + target.toStdString()), OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Command"), OVErrC_ok);
    boxes.pressCaption = "Yes";
    select(window, { { id, -1 } });
    window->form().actionComplete->trigger();
    const std::string failed = "The command below failed: its program ended with exit code 1.";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shownNote(window, id).find(failed) != std::string::npos; }, 120000));

    // Another task's commands make what the plan runs another set, which asks again.
    DiaryEntry* other = addEntry(nullptr, "Other");
    ASSERT_EQ(other->getCommand()->setCommandsText("touch " + dir.filePath("other").toStdString()),
        OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Command"), OVErrC_ok);
    const std::size_t asked = boxes.boxes.size();
    boxes.pressCaption = "No";
    ASSERT_NE(shownNote(window, id), "");
    window->form().entryDisplay->heldBackRunButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.boxes.size(), asked + 1);
    EXPECT_EQ(boxes.boxes.back().title, "Run Commands");
    EXPECT_NE(shownNote(window, id).find(failed), std::string::npos) << shownNote(window, id);

    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    window = openAgain(plan->getCompleteFile());
    ASSERT_NE(window, nullptr);
    EXPECT_NE(shownNote(window, id).find(failed), std::string::npos) << "opened again";

    ASSERT_TRUE(QDir(dir.path()).mkdir("~"));
    boxes.pressCaption = "Yes";
    ASSERT_NE(shownNote(window, id), "");
    window->form().entryDisplay->heldBackRunButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target); }, 120000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownNote(window, id).empty(); }, 120000));
}

// A failed command's note follows the step that settles it: a run of it
// that ends well, or a skip of it, is a step of its own, whose Undo brings
// the failed note back and whose Redo takes it away, the Edit menu naming it.
TEST_F(MainCommandsTest, UndoAndRedoOfASettledFailedCommandBringItsNoteBackAndTakeItAway)
{
    struct Case
    {
        const char* name;
        bool runAgain; // else skipped
        const char* undoCaption;
    };
    for (const Case& c : { Case { "run again", true, "&Undo Run All Commands" },
             Case { "skipped", false, "&Undo Skip Command" } }) {
        SCOPED_TRACE(c.name);
        RecordingWindow* window = showWindow();
        const Ui_DiaryMainQt& ui = window->form();
        // touch gets "~" as it stands, without a shell to expand it: a folder that does not exist.
        // The command's words are parted at spaces: a folder name without any.
        const QString folder = dir.filePath(QString("settled-%1").arg(files));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + "/~/notes.txt";
        DiaryEntry* task = addEntry(nullptr, "Write notes");
        const int id = task->getId();
        ASSERT_EQ(task->getCommand()->setCommandsText("touch " + target.toStdString()), OVErrC_ok);
        ASSERT_EQ(plan->commitTransaction("Command"), OVErrC_ok);
        boxes.pressCaption = "Yes";
        select(window, { { id, -1 } });
        ui.actionComplete->trigger();
        const std::string failed = "The command below failed: its program ended with exit code 1.";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return shownNote(window, id).find(failed) != std::string::npos; }, 120000));

        if (c.runAgain) {
            ASSERT_TRUE(QDir(folder).mkdir("~"));
            ui.entryDisplay->heldBackRunButton()->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target); }, 120000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return shownNote(window, id).empty(); }, 120000));
        } else {
            ui.entryDisplay->heldBackSkipButton()->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(shownNote(window, id), "");
        }
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            EXPECT_EQ(ui.actionUndo->text().toStdString(), c.undoCaption);
            ui.actionUndo->trigger();
            QCoreApplication::processEvents();
            EXPECT_NE(shownNote(window, id).find(failed), std::string::npos)
                << shownNote(window, id);
            if (!c.runAgain && round == 0)
                OvTest::saveScreenshot(window, "failed-note-after-undo-of-skip");
            ui.actionRedo->trigger();
            QCoreApplication::processEvents();
            EXPECT_EQ(shownNote(window, id), "");
        }
        DiaryMainQt::closeMainWindows();
    }
}

// A command whose program fails is named in its task's details: which
// command, how it ended and the head of its error output; Complete leaves
// the task open.  The note's button runs it again, and a run that ends well
// takes the note away.  A program that does not start is named the same way,
// and the note's other button drops it without running it.
TEST_F(MainCommandsTest, AFailedCommandIsNamedInTheDetailsAndLeavesTheTaskOpen)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    const EntryDetailsQt& details = *ui.entryDisplay;
    // touch gets "~" as it stands, without a shell to expand it: a folder that does not exist.
    const QString target = dir.filePath("~/notes.txt");
    DiaryEntry* task = addEntry(nullptr, "Write notes");
    const int id = task->getId();
    ASSERT_EQ(task->getCommand()->setCommandsText("touch " + target.toStdString()), OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Command"), OVErrC_ok);
    boxes.pressCaption = "Yes";
    select(window, { { id, -1 } });
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    ui.actionComplete->trigger();
    const auto noteShown = [&] {
        return window->showDetails(true, false) == OVErrC_ok && details.heldBackNote()->isVisible();
    };
    ASSERT_TRUE(QTest::qWaitFor(noteShown, 120000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(plan->getEntry(id)->isComplete());
    const std::string text = details.heldBackText()->text().toStdString();
    for (const char* part : { "The command below failed: its program ended with exit code 1.",
             "Its error output begins: \"", "cannot touch", "No such file or directory",
             "To run it again, press Run All Commands." })
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    EXPECT_EQ(noteRows(details),
        (std::vector<std::vector<std::string>> { { "touch", target.toStdString() } }));
    OvTest::saveScreenshot(window, "command-failed");

    ASSERT_TRUE(QDir(dir.path()).mkdir("~"));
    const std::size_t asked = boxes.boxes.size();
    details.heldBackRunButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target); }, 120000));
    EXPECT_EQ(boxes.boxes.size(), asked);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window->showDetails(true, false) == OVErrC_ok
                && !details.heldBackNote()->isVisible();
        },
        120000));

    DiaryEntry* missing = addEntry(nullptr, "Missing");
    const int missingId = missing->getId();
    ASSERT_EQ(missing->getCommand()->setCommandsText(dir.filePath("no-such-program").toStdString()),
        OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Command"), OVErrC_ok);
    select(window, { { missingId, -1 } });
    OvTest::DelayedHandlerCount reported;
    ui.actionComplete->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(plan->getEntry(missingId)->isComplete());
    ASSERT_TRUE(details.heldBackNote()->isVisible());
    EXPECT_NE(details.heldBackText()->text().toStdString().find(
                  "The command below failed: its program did not start."),
        std::string::npos)
        << details.heldBackText()->text().toStdString();
    EXPECT_EQ(reported.count(), 1);
    OvTest::dropPendingErrors();

    // Dropped without running, it is named no more.
    ASSERT_TRUE(details.heldBackSkipButton()->isVisible());
    details.heldBackSkipButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(details.heldBackNote()->isVisible());
    EXPECT_FALSE(plan->getEntry(missingId)->getCommand()->getExecutedCommands().empty());
}

// The plan's text without the records of deleted objects and the id counter.
// A new entry whose editor is cancelled is deleted in the same step that made
// it; the plan keeps its deleted record and its id stays taken.
std::string withoutDeletedObjects(const std::string& text)
{
    const QStringList lines = QString::fromStdString(text).split('\n');
    QStringList kept;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith("!D+UnID!"))
            continue;
        if (lines[i] != "@O:") {
            kept << lines[i];
            continue;
        }
        int depth = 0;
        int end = i + 1;
        bool deleted = false;
        for (; end < lines.size(); ++end) {
            if (lines[end].startsWith('{'))
                ++depth;
            else if (lines[end] == "}" && --depth == 0)
                break;
            else if (depth == 1 && lines[end] == "!D+S!D")
                deleted = true;
        }
        if (!deleted) {
            kept << lines[i];
            continue;
        }
        i = end;
    }
    return kept.join('\n').toStdString();
}

// The first lines where two texts differ, for a failure message.
std::string lineDifference(const std::string& expected, const std::string& actual)
{
    QStringList a = QString::fromStdString(expected).split('\n');
    QStringList b = QString::fromStdString(actual).split('\n');
    std::string out;
    int shown = 0;
    for (int i = 0; i < std::max(a.size(), b.size()) && shown < 6; ++i) {
        const QString left = i < a.size() ? a[i] : QString();
        const QString right = i < b.size() ? b[i] : QString();
        if (left != right) {
            out += "line " + std::to_string(i + 1) + ": expected \"" + left.toStdString()
                + "\"\n        got \"" + right.toStdString() + "\"\n";
            ++shown;
        }
    }
    return out;
}

TEST_F(MainCommandsTest, EachMenuCommandIsOneUndoStepOrNone)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& form = window->form();
    std::vector<QString> commands;
    for (QMenu* menu :
        { form.menuEdit, form.menuAdd, form.menuEntry, form.menuTas_k, form.menu_Calendar }) {
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && !action->menu() && action != form.actionUndo
                && action != form.actionRedo)
                commands.push_back(action->objectName());
        }
    }
    ASSERT_GT(commands.size(), 30u);
    // Dialogs that an action opens are cancelled; loads stamp the same time.
    const ModalCanceller canceller;
    OVClock::setFixed(OVClock::nowMicroseconds());
    struct ClockScope
    {
        ~ClockScope() { OVClock::clearFixed(); }
    } clock;
    for (const QString& command : commands) {
        {
            SCOPED_TRACE(command.toStdString());
            // A fresh fixture for every command.
            DiaryMainQt::closeMainWindows();
            window = showWindow();
            DiaryEntry* folder = addEntry(nullptr, "Folder");
            const int taskId = addEntry(folder, "Task")->getId();
            addEntry(nullptr, "Note", 'J');
            // The stored form: what the plan file holds, without the values
            // that the window's refresh has calculated since.
            ASSERT_EQ(plan->dropUncommittedChanges(), OVErrC_ok);
            const std::string stored = withoutDeletedObjects(OvPlanTest::planText(*plan));
            ASSERT_EQ(window->updateWindow(), OVErrC_ok);
            window->form().mainTab->setCurrentWidget(window->form().treeTab);
            QCoreApplication::processEvents();
            select(window, { { taskId, -1 } });
            const int before = transactions();
            boxes.pressCaption = "Yes";
            QAction* same = window->findChild<QAction*>(command);
            ASSERT_NE(same, nullptr);
            if (same->isEnabled())
                same->trigger();
            QCoreApplication::processEvents();
            const int steps = transactions() - before;
            EXPECT_LE(steps, 1);
            if (steps == 1) {
                ASSERT_EQ(window->undo(), OVErrC_ok);
                const std::string after = withoutDeletedObjects(OvPlanTest::planText(*plan));
                EXPECT_TRUE(after == stored) << lineDifference(stored, after);
            }
            OvTest::dropPendingErrors();
        }
    }
}

// The quick tour's undo and redo run the Edit menu's commands: the open tasks keep their dates
// and the plan is recalculated at once, as after Ctrl+Z and Ctrl+Y.
TEST_F(MainCommandsTest, TheTourUndoesAndRedoesAsTheEditMenuDoes)
{
    RecordingWindow* window = showWindow();
    DiaryEntry* first = addEntry(nullptr, "First");
    DiaryEntry* second = addEntry(nullptr, "Second");
    for (DiaryEntry* task : { first, second })
        task->getTime()->setDuration(OVDuration(2 * 3600));
    ASSERT_EQ(plan->commitTransaction("Durations"), OVErrC_ok);
    const int firstId = first->getId();
    const int secondId = second->getId();
    const auto dated = [this](int id) {
        const OVDateSlot slot = plan->getEntry(id)->getSpent()->getCalcDate();
        return slot.getStart().isValid() && slot.getEnd().isValid();
    };
    const auto recalculateNow = [&] {
        plan->requestPromptRecalculate();
        ASSERT_EQ(window->OVDBManagerQt::update(), OVErrC_ok);
    };
    recalculateNow();
    ASSERT_TRUE(dated(firstId) && dated(secondId));
    select(window, { { firstId, -1 } });
    window->form().actionComplete->trigger();
    ASSERT_TRUE(plan->getEntry(firstId)->isComplete());
    recalculateNow();
    ASSERT_TRUE(dated(secondId));

    for (const char* button : { "undoButton", "redoButton" }) {
        SCOPED_TRACE(button);
        const bool undo = std::string(button) == "undoButton";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(OVPageIntroQt::showIntro(window->form().mainTab, "1do_update()"), OVErrC_ok);
        QPointer<OVPageIntroQt> tour = window->findChild<OVPageIntroQt*>();
        ASSERT_NE(tour, nullptr);
        auto* pressed = tour->findChild<QPushButton*>(button);
        EXPECT_EQ(
            pressed->text().toStdString(), undo ? "Undo Complete Task" : "Redo Complete Task");
        window->actions.clear();
        const int recalculations = plan->getRecalcCount();
        QTest::mousePress(pressed, Qt::LeftButton);
        EXPECT_EQ(window->actions, std::vector<std::string> { undo ? "Undo" : "Redo" });
        EXPECT_EQ(plan->getEntry(firstId)->isComplete(), !undo);
        EXPECT_GT(plan->getRecalcCount(), recalculations);
        EXPECT_TRUE(dated(secondId));
        EXPECT_EQ(dated(firstId), undo);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(tour.isNull()) << "the tour closes after the command";
    }
}

// Undo and Redo in the Edit menu name the step they take, as the tour's buttons do, and follow
// the history as it changes.
TEST_F(MainCommandsTest, TheEditMenuNamesTheStepsOfUndoAndRedo)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    const int id = addEntry(nullptr, "First")->getId();
    select(window, { { id, -1 } });
    ui.actionComplete->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(plan->getEntry(id)->isComplete());
    EXPECT_EQ(ui.actionUndo->text().toStdString(), "&Undo Complete Task");
    EXPECT_EQ(ui.actionRedo->text().toStdString(), "Redo");
    ui.menuEdit->popup(window->mapToGlobal(QPoint(40, 40)));
    QCoreApplication::processEvents();
    OvTest::saveScreenshot(ui.menuEdit, "editmenu-undo-named");
    ui.menuEdit->close();
    ui.actionUndo->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.actionUndo->text().toStdString(), "&Undo Add First");
    EXPECT_EQ(ui.actionRedo->text().toStdString(), "Redo Complete Task");
    ui.actionRedo->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.actionUndo->text().toStdString(), "&Undo Complete Task");
    EXPECT_EQ(ui.actionRedo->text().toStdString(), "Redo");
}

// A change typed into an entry's editor and discarded (Escape, then Yes) leaves no trace: a saved
// plan needs no save, and the Edit menu offers the Undo and the Redo it offered before, also
// after an Undo, whose reading of the plan again leaves its recalculation to the next step.
TEST_F(MainCommandsTest, AChangeTypedAndDiscardedLeavesThePlanAndItsHistory)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    // A save at once would hide a step that the discarded change left to record.
    plan->setAutoSave(false);
    // Of the usual spec, whose fields hold what the editor writes.
    ASSERT_NE(plan->findObjectSpec("Default"), nullptr);
    DiaryEntry* entry
        = addEntry(nullptr, "First", 'T', std::string(), plan->findObjectSpec("Default")->getId());
    ASSERT_EQ(entry->updateVariables(), OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Add First"), OVErrC_ok);
    const int id = entry->getId();
    const auto typeAndDiscard = [&] {
        // What is typed is read whole when the field is left, or as here when Cancel comes.
        ASSERT_NO_FATAL_FAILURE(typeInTitleAndDiscard(window, id, [&] {
            EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text().toStdString(),
                "Firstx");
        }));
        EXPECT_EQ(plan->getEntry(id)->getProps()->getTitle(), "First");
    };

    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    const std::string undoText = ui.actionUndo->text().toStdString();
    ASSERT_EQ(undoText, "&Undo Add First");
    typeAndDiscard();
    EXPECT_FALSE(plan->needsSave());
    EXPECT_EQ(ui.actionUndo->text().toStdString(), undoText);

    select(window, { { id, -1 } });
    ui.actionComplete->trigger();
    QCoreApplication::processEvents();
    ui.actionUndo->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(ui.actionRedo->text().toStdString(), "Redo Complete Task");
    typeAndDiscard();
    EXPECT_EQ(ui.actionUndo->text().toStdString(), undoText);
    EXPECT_EQ(ui.actionRedo->text().toStdString(), "Redo Complete Task");
}

// The entry editor's Ok with nothing changed records no step: the Edit menu offers the Undo and
// the Redo it offered before, so that a step taken back can still be brought again after a look
// at an entry.
TEST_F(MainCommandsTest, TheEditorsOkWithNothingChangedRecordsNoStepAndKeepsRedo)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    plan->setAutoSave(false);
    ASSERT_NE(plan->findObjectSpec("Default"), nullptr);
    DiaryEntry* entry
        = addEntry(nullptr, "First", 'T', std::string(), plan->findObjectSpec("Default")->getId());
    ASSERT_EQ(entry->updateVariables(), OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Add First"), OVErrC_ok);
    const int id = entry->getId();
    select(window, { { id, -1 } });
    ui.actionComplete->trigger();
    QCoreApplication::processEvents();
    ui.actionUndo->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    ASSERT_EQ(ui.actionUndo->text().toStdString(), "&Undo Add First");
    ASSERT_EQ(ui.actionRedo->text().toStdString(), "Redo Complete Task");

    bool closed = false;
    OvTest::answerModal([&](QWidget* widget) {
        auto* editor = qobject_cast<DiaryEntryQt*>(widget);
        ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
        OvTest::clickOkOnceFocused(editor);
        closed = true;
    });
    select(window, { { id, -1 } });
    ui.actionEdit->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed || HasFailure(); }, 120000));
    QCoreApplication::processEvents();
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    EXPECT_EQ(plan->getEntry(id)->getProps()->getTitle(), "First");
    EXPECT_EQ(ui.actionUndo->text().toStdString(), "&Undo Add First");
    EXPECT_EQ(ui.actionRedo->text().toStdString(), "Redo Complete Task");
    EXPECT_TRUE(ui.actionRedo->isEnabled());
}

// A new entry cancelled while a session runs: the session's time, recorded every second while the
// editor is open, does not turn the cancelled creation into a step, and the Redo list stays, as
// the Edit menu shows them.
TEST_F(MainCommandsTest, ANewEntryCancelledWhileASessionRunsLeavesNoStepAndKeepsRedo)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    plan->setAutoSave(false);
    ui.mainTab->setCurrentWidget(ui.treeTab);
    QCoreApplication::processEvents();
    int taskSpec = -1;
    DiaryEntry* folder = addTaskFolder(taskSpec);
    const int folderId = folder->getId();
    const int childId = addEntry(folder, "Child", 'T', std::string(), taskSpec)->getId();
    const int otherId = addEntry(nullptr, "Other")->getId();
    DiaryEntry* running = addEntry(nullptr, "Running");
    ASSERT_EQ(plan->startSession(running->getId(), -1), OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Start Session"), OVErrC_ok);
    select(window, { { otherId, -1 } });
    ui.actionComplete->trigger();
    QCoreApplication::processEvents();
    ui.actionUndo->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    ASSERT_EQ(ui.actionRedo->text().toStdString(), "Redo Complete Task");
    ASSERT_TRUE(ui.actionRedo->isEnabled());
    ASSERT_NE(plan->getSessionEntry(), nullptr);

    const struct
    {
        const char* name;
        std::function<void()> open;
    } ways[] = {
        { "Create Child",
            [&] {
                select(window, { { folderId, -1 } });
                QTest::keyClick(ui.treeView, Qt::Key_L, Qt::ControlModifier);
            } },
        { "Create Sibling",
            [&] {
                select(window, { { childId, -1 } });
                ui.actionCreateSibling->trigger();
            } },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const int childrenBefore = plan->getEntry(folderId)->getChildCount();
        const QString undoBefore = ui.actionUndo->text();
        bool closed = false;
        OvTest::answerModal([&](QWidget* widget) {
            auto* editor = qobject_cast<DiaryEntryQt*>(widget);
            ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 60000));
            // The session's own tick records its time while the editor is open.
            const int ticked = plan->getSessionEntry()->getLastUpdate();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return plan->getSessionEntry()->getLastUpdate() != ticked; }, 120000));
            QPushButton* cancel = nullptr;
            for (QPushButton* button : editor->findChildren<QPushButton*>()) {
                if (button->text() == "Cancel" && button->isVisible())
                    cancel = button;
            }
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
            closed = true;
        });
        way.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed || HasFailure(); }, 120000));
        QCoreApplication::processEvents();
        ASSERT_EQ(window->updateWindow(), OVErrC_ok);
        EXPECT_EQ(plan->getEntry(folderId)->getChildCount(), childrenBefore);
        EXPECT_EQ(ui.actionUndo->text().toStdString(), undoBefore.toStdString());
        EXPECT_EQ(ui.actionRedo->text().toStdString(), "Redo Complete Task");
        EXPECT_TRUE(ui.actionRedo->isEnabled());
    }
    EXPECT_NE(plan->getSessionEntry(), nullptr);
}

// A running session's clock makes, joins and names no step, while the clock moves on: an
// existing entry's editor, the session's own entry's included, cancelled with its change
// discarded leaves the Undo and the Redo that the Edit menu offered; Adjust Completion is one
// step, which one Undo takes back.
TEST_F(MainCommandsTest, ARunningSessionsClockMakesNoStepOfItsOwn)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    plan->setAutoSave(false);
    OVClock::setFixed(OVClock::nowMicroseconds());
    struct ClockScope
    {
        ~ClockScope() { OVClock::clearFixed(); }
    } clock;
    ASSERT_NE(plan->findObjectSpec("Default"), nullptr);
    const int spec = plan->findObjectSpec("Default")->getId();
    // Of the usual spec, whose fields hold what the editor writes.
    const auto addEdited = [&](const std::string& title) {
        DiaryEntry* entry = addEntry(nullptr, title, 'T', std::string(), spec);
        entry->getTime()->setDuration(OVDuration(10 * 3600));
        EXPECT_EQ(entry->updateVariables(), OVErrC_ok);
        EXPECT_EQ(plan->commitTransaction("Add " + title), OVErrC_ok);
        return entry->getId();
    };
    const int firstId = addEdited("First");
    const int runningId = addEdited("Running");
    const int otherId = addEntry(nullptr, "Other")->getId();
    ASSERT_EQ(plan->startSession(runningId, -1), OVErrC_ok);
    select(window, { { otherId, -1 } });
    ui.actionComplete->trigger();
    QCoreApplication::processEvents();
    ui.actionUndo->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    ASSERT_EQ(ui.actionRedo->text().toStdString(), "Redo Complete Task");
    // A minute passes, and the window's session timer records it.
    const auto clockMoves = [&] {
        OVClock::setFixed(OVClock::nowMicroseconds() + 60 * 1000000LL);
        const int ticked = plan->getSessionEntry()->getLastUpdate();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return plan->getSessionEntry()->getLastUpdate() != ticked; }, 120000));
    };

    for (const int id : { firstId, runningId }) {
        const std::string title = plan->getEntry(id)->getProps()->getTitle();
        SCOPED_TRACE(title);
        const std::string undoBefore = ui.actionUndo->text().toStdString();
        ASSERT_NO_FATAL_FAILURE(typeInTitleAndDiscard(window, id, clockMoves));
        clockMoves();
        ASSERT_EQ(window->updateWindow(), OVErrC_ok);
        EXPECT_EQ(plan->getEntry(id)->getProps()->getTitle(), title);
        EXPECT_EQ(ui.actionUndo->text().toStdString(), undoBefore);
        EXPECT_EQ(ui.actionRedo->text().toStdString(), "Redo Complete Task");
        EXPECT_TRUE(ui.actionRedo->isEnabled());
    }

    for (const int id : { firstId, runningId }) {
        SCOPED_TRACE(plan->getEntry(id)->getProps()->getTitle());
        const std::string undoBefore = ui.actionUndo->text().toStdString();
        select(window, { { id, -1 } });
        bool closed = false;
        OvTest::answerModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<AdjustCompleteQt*>(widget);
            ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
            clockMoves();
            TaskDialogTest::typeInto(dialog->percentageField(), "40");
            QTest::mouseClick(TaskDialogTest::buttonOf(dialog, "Ok"), Qt::LeftButton);
            closed = true;
        });
        ui.actionAdjustComplete->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed || HasFailure(); }, 120000));
        QCoreApplication::processEvents();
        clockMoves();
        ASSERT_EQ(window->updateWindow(), OVErrC_ok);
        EXPECT_DOUBLE_EQ(plan->getEntry(id)->getTime()->getCompletion(), 40);
        EXPECT_EQ(ui.actionUndo->text().toStdString(), "&Undo Adjust Completion");

        ASSERT_EQ(ui.actionUndo->shortcut(), QKeySequence::Undo);
        ui.actionUndo->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(window->updateWindow(), OVErrC_ok);
        EXPECT_DOUBLE_EQ(plan->getEntry(id)->getTime()->getCompletion(), 0) << "one Undo";
        EXPECT_EQ(ui.actionUndo->text().toStdString(), undoBefore);
        EXPECT_EQ(ui.actionRedo->text().toStdString(), "Redo Adjust Completion");
        ui.actionRedo->trigger();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(plan->getSessionId(), runningId);
}

// A search result's cells are a copy of what the plan held when the search ran: none offers an
// edit, which would look like a rename and store nothing.
TEST_F(MainCommandsTest, ASearchResultsTitleOffersNoEdit)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    // Of the usual spec, whose fields a search shows.
    ASSERT_NE(plan->findObjectSpec("Default"), nullptr);
    DiaryEntry* task = addEntry(
        nullptr, "Move day", 'T', std::string(), plan->findObjectSpec("Default")->getId());
    // As the end of an edit gives the title to the field that a search reads.
    ASSERT_EQ(task->updateVariables(), OVErrC_ok);
    ui.searchField->tabCheckBox()->setChecked(true);
    ASSERT_EQ(ui.searchField->openSearch(plan, "E", "Title", "Move"), OVErrC_ok);
    QCoreApplication::processEvents();
    auto* result = qobject_cast<OVQueryResultQt*>(ui.mainTab->currentWidget());
    ASSERT_NE(result, nullptr);
    QTableWidget* table = result->table();
    ASSERT_EQ(table->rowCount(), 1);
    const QPoint cell = table->visualItemRect(table->item(0, 0)).center();
    // What a key reaches: the cell's editor once one is open, else the table.
    const auto typeAndEnter = [table] {
        QWidget* target = table;
        for (auto* field : table->findChildren<QLineEdit*>()) {
            if (field->isVisible())
                target = field;
        }
        QTest::keyClicks(target, " X");
        QTest::keyClick(target, Qt::Key_Return);
    };
    const struct
    {
        const char* name;
        std::function<void()> start;
    } ways[] = {
        { "a double click",
            [&] { QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell); } },
        { "F2", [&] { QTest::keyClick(table, Qt::Key_F2); } },
        { "a typed key", [] {} },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        table->setFocus();
        table->setCurrentCell(0, 0);
        way.start();
        typeAndEnter();
        EXPECT_EQ(table->item(0, 0)->text().toStdString(), "Move day");
        EXPECT_EQ(task->getProps()->getTitle(), "Move day");
    }
}

// Create Child (Ctrl+L) with a title typed, then Cancel or Escape: the plan, its files and its
// history stay byte for byte, no id is used, and Quit has nothing to save.  An existing
// entry's editor closed by Escape without a change leaves the plan unmodified too.
TEST_F(MainCommandsTest, ACancelledNewEntryLeavesThePlanByteForByte)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    ui.mainTab->setCurrentWidget(ui.treeTab);
    QCoreApplication::processEvents();
    int taskSpec = -1;
    const int folderId = addTaskFolder(taskSpec)->getId();
    ASSERT_NE(taskSpec, -1);
    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    const QString planFile = QString::fromStdString(plan->getCompleteFile());
    const QString partialFile
        = QString::fromStdString(OVDatabase::makePartialPath(plan->getCompleteFile()));
    const std::string planBytes = readFile(planFile);
    const std::string partialBytes = readFile(partialFile);
    const std::string undoText = plan->getUndoText();
    const int steps = transactions();
    const auto expectUnchanged = [&] {
        EXPECT_EQ(readFile(planFile), planBytes);
        EXPECT_EQ(readFile(partialFile), partialBytes);
        EXPECT_EQ(plan->getUndoText(), undoText);
        EXPECT_EQ(transactions(), steps);
        EXPECT_FALSE(plan->needsSave());
    };

    const struct
    {
        const char* name;
        std::function<void(DiaryEntryQt*)> close;
    } ways[] = {
        { "Cancel",
            [](DiaryEntryQt* editor) {
                QPushButton* cancel = nullptr;
                for (QPushButton* button : editor->findChildren<QPushButton*>()) {
                    if (button->text() == "Cancel" && button->isVisible())
                        cancel = button;
                }
                ASSERT_NE(cancel, nullptr);
                QTest::mouseClick(cancel, Qt::LeftButton);
            } },
        { "Escape",
            [](DiaryEntryQt* editor) {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : editor, Qt::Key_Escape);
            } },
    };
    int cancelledId = -1;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        select(window, { { folderId, -1 } });
        bool closed = false;
        OvTest::answerModal([&](QWidget* widget) {
            auto* editor = qobject_cast<DiaryEntryQt*>(widget);
            ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 60000));
            QTest::keyClicks(QApplication::focusWidget(), "Draft");
            const DiaryEntry* folder = plan->getEntry(folderId);
            ASSERT_EQ(folder->getChildCount(), 1);
            cancelledId = folder->getChild(0)->getId();
            boxes.pressCaption = "Yes"; // discard what was typed
            way.close(editor);
            closed = true;
        });
        QTest::keyClick(ui.treeView, Qt::Key_L, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed || HasFailure(); }, 120000));
        QCoreApplication::processEvents();
        EXPECT_EQ(plan->getEntry(folderId)->getChildCount(), 0);
        EXPECT_EQ(plan->getObject(cancelledId), nullptr);
        expectUnchanged();
    }
    bool closed = false;
    OvTest::answerModal([&](QWidget* widget) {
        auto* editor = qobject_cast<DiaryEntryQt*>(widget);
        ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
        QTest::keyClick(editor, Qt::Key_Escape);
        closed = true;
    });
    window->edited_id(folderId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed || HasFailure(); }, 120000));
    QCoreApplication::processEvents();
    expectUnchanged();
    // The id the cancelled entries had is the next one given.
    EXPECT_EQ(OvPlanTest::addEntry(*plan, nullptr, 'T', "Next")->getId(), cancelledId);
}

// Records the programs it is handed instead of starting them.
class ProgramRecorder : public DiaryActionMgr
{
public:
    using DiaryActionMgr::DiaryActionMgr;
    int runProgram(const std::string& program, const std::vector<std::string>&) override
    {
        runs.push_back(program);
        return OVErrC_ok;
    }
    std::vector<std::string> runs;
};

// A plan file of its own in dir, named name, holding one task whose commands are lines,
// committed: the task's id, or -1 when the plan could not be made.
int planWithCommands(
    Diary& plan, const QTemporaryDir& dir, const QString& name, const std::string& lines)
{
    if (plan.openWritable(
            dir.filePath(name + ".ovp").toStdString(), true, "", false, false, false, "", true)
        != OVErrC_ok)
        return -1;
    DiaryEntry* task = OvPlanTest::addEntry(plan, nullptr, 'T', "Task");
    if (!task)
        return -1;
    task->getCommand()->setCommandsText(lines);
    return plan.commitTransaction("Command") == OVErrC_ok ? task->getId() : -1;
}

// The commands question in the real box: y, Yes's key in other questions,
// says nothing there, and only a press of Yes lets the plan's commands run.
TEST(CommandsQuestion, OnlyAPressOfYesRunsTheCommands)
{
    OvTest::TempParams params;
    QTemporaryDir dir;
    const struct
    {
        const char* name;
        std::function<void(QWidget*)> answer;
        std::vector<std::string> runs;
    } cases[] = {
        { "y",
            [](QWidget* box) {
                QTest::keyClick(box, Qt::Key_Y);
                if (box->isVisible())
                    box->close();
            },
            {} },
        { "Yes pressed",
            [](QWidget* box) {
                QTest::mouseClick(box->findChild<QPushButton*>("button1"), Qt::LeftButton);
            },
            { "greet" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A plan's answer is kept for its file: each case has its own.
        Diary plan;
        const int task = planWithCommands(plan, dir, c.name, "greet");
        ASSERT_GE(task, 0);
        ProgramRecorder mgr(&plan);
        OVIdList selection;
        selection.add(task, -1);
        DiaryActionParam param(selection, OVIdList(), -1, OVDateSlot(), new OVPrompterQt(nullptr));
        std::string title;
        OvTest::answerModal([&title, &c](QWidget* box) {
            title = box->windowTitle().toStdString();
            c.answer(box);
        });
        EXPECT_EQ(mgr.doAction("CommandRunAll", &param, ""), OVErrC_ok);
        EXPECT_EQ(title, "Run Commands");
        EXPECT_EQ(mgr.runs, c.runs);
        plan.close();
    }
}

// A word a "$=(" part computes shows in the real question as the program
// receives it, and draws otherwise than the expression would: the reader
// sees `rm` where Yes starts rm.
TEST(CommandsQuestion, AComputedWordShowsAsItRuns)
{
    OvTest::TempParams params;
    QTemporaryDir dir;
    Diary plan;
    const std::string line = "$=(String.fromCharCode(114,109)) -rf marks/victim";
    const int task = planWithCommands(plan, dir, "computed", line);
    ASSERT_GE(task, 0);
    ProgramRecorder mgr(&plan);
    OVIdList selection;
    selection.add(task, -1);
    DiaryActionParam param(selection, OVIdList(), -1, OVDateSlot(), new OVPrompterQt(nullptr));
    std::vector<QString> words;
    QImage computed;
    QImage asWritten;
    QRect program;
    OvTest::answerModal([&](QWidget* box) {
        auto* list = box->findChild<OVCommandListQt*>("commandList");
        if (list) {
            const std::vector<OVCommandListQt::Row> rows = list->rows();
            if (!rows.empty()) {
                for (const OVCommandListQt::Cell& word : rows[0].words)
                    words.push_back(word.text);
                program = rows[0].words[0].rect;
            }
            computed = list->grab().toImage();
            // The same view drawing the expression as the word, as it would
            // show uncomputed.
            OVCommandRow row;
            row.number = 1;
            row.entry = "\"Task\" #" + std::to_string(task);
            row.runsNow = true;
            row.words = { "$=(String.fromCharCode(114,109))", "-rf", "marks/victim" };
            row.written = line;
            list->setCommands({ row });
            asWritten = list->grab().toImage();
        }
        QTest::mouseClick(box->findChild<QPushButton*>("button1"), Qt::LeftButton);
    });
    EXPECT_EQ(mgr.doAction("CommandRunAll", &param, ""), OVErrC_ok);
    EXPECT_EQ(words, (std::vector<QString> { "rm", "-rf", "marks/victim" }));
    EXPECT_EQ(mgr.runs, (std::vector<std::string> { "rm" }));
    ASSERT_FALSE(program.isEmpty());
    const qreal scale = computed.devicePixelRatio();
    const QRect pixels(program.topLeft() * scale, program.size() * scale);
    EXPECT_NE(computed.copy(pixels), asWritten.copy(pixels));
    plan.close();
}

// The real question says truly what Yes does: a line whose computed word
// ran out of time cannot run, so it is not marked "runs now" and the lead
// does not count it among the lines that run now; those that can run come
// first and are the ones named, and the ones Yes runs.
TEST(CommandsQuestion, ALineThatCannotRunIsNotSaidToRunNow)
{
    OvTest::TempParams params;
    QTemporaryDir dir;
    const OvScriptTest::OpenBudget budget(100);
    const std::string loops = "$=((function(){while(true){}})())";
    const struct
    {
        const char* name;
        std::string lines;
        const char* runNow; // the lead's words on what runs now
        std::vector<bool> rowsRunNow; // whether each row shows "runs now"
        std::vector<std::string> runs; // the programs Yes starts
    } cases[] = {
        { "none can run", "one " + loops + "\ntwo " + loops + "\nthree " + loops,
            "None of them runs now.", { false, false, false }, {} },
        { "some can run", "first\nloops " + loops + "\nsecond", "Commands 1 and 2 run now.",
            { true, true, false }, { "first", "second" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Diary plan;
        const int task = planWithCommands(plan, dir, c.name, c.lines);
        ASSERT_GE(task, 0);
        ProgramRecorder mgr(&plan);
        OVIdList selection;
        selection.add(task, -1);
        DiaryActionParam param(selection, OVIdList(), -1, OVDateSlot(), new OVPrompterQt(nullptr));
        std::string lead;
        std::vector<std::string> runsNow;
        std::vector<std::string> programs;
        OvTest::answerModal([&](QWidget* box) {
            if (const auto* label = box->findChild<QLabel*>("leadField"))
                lead = label->text().toStdString();
            if (const auto* list = box->findChild<OVCommandListQt*>("commandList")) {
                for (const OVCommandListQt::Row& row : list->rows()) {
                    runsNow.push_back(row.runsNow.rect.isEmpty() ? std::string()
                                                                 : row.runsNow.text.toStdString());
                    programs.push_back(
                        row.words.empty() ? std::string() : row.words[0].text.toStdString());
                }
            }
            QTest::mouseClick(box->findChild<QPushButton*>("button1"), Qt::LeftButton);
        });
        EXPECT_EQ(mgr.doAction("CommandRunAll", &param, ""), OVErrC_ok);
        EXPECT_NE(lead.find(c.runNow), std::string::npos) << lead;
        ASSERT_EQ(runsNow.size(), c.rowsRunNow.size());
        for (std::size_t k = 0; k < runsNow.size(); ++k)
            EXPECT_EQ(runsNow[k], std::string(c.rowsRunNow[k] ? "runs now" : ""))
                << k << " " << programs[k];
        EXPECT_EQ(mgr.runs, c.runs);
        plan.close();
    }
}

// What the real box said when Run All Commands asked before lines in doubt and No was pressed:
// its lead, the text of each of its lines, and the programs that ran.
struct DoubtAnswered
{
    std::string lead;
    std::vector<std::string> entries;
    std::vector<std::string> runs;
};

// A plan of one task with three lines saved and reopened with its record of what ran replaced by
// record and its commands allowed; Run All Commands on the task, the box kept as shot.
void runAllAnsweringNo(
    const char* name, const std::string& record, const char* shot, DoubtAnswered& answered)
{
    OvTest::TempParams params;
    QTemporaryDir dir;
    Diary plan;
    const int task = planWithCommands(plan, dir, name, "first\nsecond\nthird");
    ASSERT_GE(task, 0);
    const std::string file = plan.getCompleteFile();
    ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
    plan.close();
    receiveRecord(file, "", record);
    ASSERT_EQ(plan.openWritable(file, false, "", false, false, false, "", true), OVErrC_ok);
    PlanCommands::allow(file,
        PlanCommands::commandsDigest(
            PlanCommands::notWrittenHere(file, PlanCommands::commandsOf(plan))));
    ProgramRecorder mgr(&plan);
    OVIdList selection;
    selection.add(task, -1);
    DiaryActionParam param(selection, OVIdList(), -1, OVDateSlot(), new OVPrompterQt(nullptr));
    OvTest::answerModal([&](QWidget* box) {
        if (const auto* label = box->findChild<QLabel*>("leadField"))
            answered.lead = label->text().toStdString();
        if (const auto* list = box->findChild<OVCommandListQt*>("commandList")) {
            for (const OVCommandListQt::Row& row : list->rows())
                answered.entries.push_back(row.entry.text.toStdString());
        }
        OvTest::saveScreenshot(box, shot);
        QTest::mouseClick(box->findChild<QPushButton*>("button2"), Qt::LeftButton);
    });
    EXPECT_EQ(mgr.doAction("CommandRunAll", &param, ""), OVErrC_ok);
    answered.runs = mgr.runs;
    plan.close();
}

// A received plan whose record of what ran holds two pieces an older writer appended, which may
// each name a run of the task's second or third line: with the plan's commands allowed, Run All
// Commands runs the first line, then asks before the others, in the real box, which names them and
// says why.  No runs neither.
TEST(CommandsQuestion, LinesInDoubtAreNamedWithWhy)
{
    DoubtAnswered answered;
    ASSERT_NO_FATAL_FAILURE(runAllAnsweringNo(
        "received", "\\<;\\>;second;third;", "commands-question-in-doubt", answered));
    EXPECT_NE(
        answered.lead.find("Commands 1 and 2 may each have run already: the record of what ran "
                           "names a run that cannot be told apart from another command's. Yes runs "
                           "them now all the same."),
        std::string::npos)
        << answered.lead;
    ASSERT_EQ(answered.entries.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(answered.entries[k].find("may have run already") != std::string::npos, k < 2)
            << answered.entries[k];
    EXPECT_EQ(answered.runs, (std::vector<std::string> { "first" }));
}

// A plan whose record of what ran holds the task's second and third lines as about to run, as a
// crash while their programs started leaves it: with the plan's commands allowed, Run All
// Commands asks before them, in the real box, which names them and says truly why.  No runs
// neither.
TEST(CommandsQuestion, LinesKeptAsAboutToRunAreNamedWithWhy)
{
    DoubtAnswered answered;
    ASSERT_NO_FATAL_FAILURE(runAllAnsweringNo("crashed",
        DiaryCommand::recordAboutToRun(
            DiaryCommand::executedRecord({ "first" }), { "second", "third" }),
        "commands-question-about-to-run", answered));
    EXPECT_NE(answered.lead.find(
                  "Commands 1 and 2 may each have run already: they were about to start "
                  "when the record of what ran was last kept, and their runs were never "
                  "recorded after (this program ended, or the disk refused the record). Yes "
                  "runs them now all the same."),
        std::string::npos)
        << answered.lead;
    ASSERT_EQ(answered.entries.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(answered.entries[k].find(
                      "the record of what ran was last kept as it was about to start")
                != std::string::npos,
            k < 2)
            << answered.entries[k];
    EXPECT_EQ(answered.runs, std::vector<std::string>());
}

// Shows the box the error handler asks for and keeps what it says and its picture.
class ShownErrorBox : public OVQuestionsQt
{
public:
    ShownErrorBox()
        : m_before(install(this))
    {
    }
    ~ShownErrorBox() override { install(m_before); }

    std::string messageBox(const std::string& title, const OVQuestionText& text,
        const std::string& details, const std::string& spec1, const std::string& spec2,
        const std::string& spec3, const std::string& spec4, const QIcon& icon,
        QWidget* parent) override
    {
        OVMessageBoxQt box(title, text, details, spec1, spec2, spec3, spec4, icon, parent);
        box.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box, OvTest::windowHangGuardMs));
        OvTest::settleLayouts();
        if (const auto* message = box.findChild<OVWrappedTextQt*>("messageField"))
            said = message->text().toStdString();
        problems = OvTest::layoutProblems(&box).join('\n').toStdString();
        OvTest::saveScreenshot(&box, QString::fromStdString(m_name));
        return spec1;
    }

    std::string m_name; // of the picture
    std::string said; // the box's texts, as shown
    std::string problems;

private:
    OVQuestionsQt* m_before; // installed before, and again after
};

// The record of the lines about to run refused by a full disk: no program starts, and the error
// box says why and what to do.
TEST(CommandsQuestion, ARecordTheDiskRefusesIsToldAndStartsNothing)
{
    OvTest::TempParams params;
    QTemporaryDir dir;
    Diary plan;
    const int task = planWithCommands(plan, dir, "full", "first\nsecond");
    ASSERT_GE(task, 0);
    const std::string file = plan.getCompleteFile();
    PlanCommands::allow(file,
        PlanCommands::commandsDigest(
            PlanCommands::notWrittenHere(file, PlanCommands::commandsOf(plan))));
    ProgramRecorder mgr(&plan);
    OVIdList selection;
    selection.add(task, -1);
    DiaryActionParam param(selection, OVIdList(), -1, OVDateSlot(), new OVPrompterQt(nullptr));
    {
        OvTest::FileFaults faults;
        faults.failWrites(directoryPart(OVDBStorage::companionNames(file).partial), ENOSPC);
        EXPECT_NE(mgr.doAction("CommandRunAll", &param, ""), OVErrC_ok);
    }
    EXPECT_EQ(mgr.runs, std::vector<std::string>());
    ASSERT_TRUE(OVError::instance()->hasPendingError());
    const OVErrDetails details = *OVError::instance()->pendingDetails();
    OvTest::dropPendingErrors();
    ShownErrorBox shown;
    shown.m_name = "commands-record-refused-full-disk";
    OVErrHandlerQt::showError(&details);
    EXPECT_NE(shown.said.find("No program was started"), std::string::npos) << shown.said;
    EXPECT_NE(shown.said.find("as its disk is full.  Free some space on that disk, then run the "
                              "commands again."),
        std::string::npos)
        << shown.said;
    if (OvTest::onRealScreen())
        EXPECT_EQ(shown.problems, "");
    plan.close();
}

// The screen checks run by suite name under a real X server.
using LayoutMainCommands = MainCommandsTest;

TEST_F(LayoutMainCommands, TheTreeExportQuestionAndAQueryResultPage)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    RecordingWindow* window = showWindow(1300);
    const Ui_DiaryMainQt& ui = window->form();
    DiaryEntry* garden = addEntry(nullptr, "Garden");
    addEntry(garden, "Dig the beds");
    addEntry(garden, "Order seeds");
    addEntry(nullptr, "Call the plumber");
    select(window, { { garden->getId(), -1 } });

    // The real question, not the recorder's answer.
    Omvari::OVQuestionsQt::install(nullptr);
    boxes.saveAnswer.clear();
    QStringList problems;
    bool shown = false;
    OvTest::answerModal([&](QWidget* widget) {
        shown = true;
        OvTest::settleLayouts();
        EXPECT_EQ(widget->windowTitle(), "Export Tree View");
        problems = OvTest::layoutProblems(widget);
        OvTest::saveScreenshot(widget, "export_tree_view");
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
    });
    DiaryActionParam param;
    window->fillParam(param);
    param.setFromAction("ExportTree", dir.filePath("tree.csv").toStdString(), "", "", "");
    EXPECT_EQ(window->doAction("ExportTree", &param, std::string()), OVErrC_ok);
    Omvari::OVQuestionsQt::install(&boxes);
    EXPECT_TRUE(shown);
    EXPECT_EQ(problems.join("\n").toStdString(), "");

    ui.searchField->tabCheckBox()->setChecked(true);
    ASSERT_EQ(ui.searchField->openSearch(plan, "E", "Title", "e"), OVErrC_ok);
    QCoreApplication::processEvents();
    ASSERT_NE(qobject_cast<OVQueryResultQt*>(ui.mainTab->currentWidget()), nullptr);
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    OvTest::settleLayouts();
    const QStringList windowProblems = OvTest::layoutProblems(window).filter(QRegularExpression(
        "^(?!QSplitterHandle .* (overlaps|lies outside)|QFrame \"itemFrame\" lies outside "
        "QSplitter|.*lies outside (QFrame \"\"|Omvari::OVButtonBoxQt \"macroBox\")$)"));
    EXPECT_EQ(windowProblems.join("\n").toStdString(), "");
    OvTest::saveScreenshot(window, "main_window_query_result");
}

TEST_F(MainCommandsTest, PlanOpensOneDialogForTheSelectionAndIsOneUndoStep)
{
    RecordingWindow* window = showWindow();
    const int user = window->getQtData()->getUser();
    std::vector<int> ids;
    for (const char* title : { "First", "Second" }) {
        DiaryEntry* task = OvPlanTest::addEntry(*plan, nullptr, 'T', title);
        task->getProps()->setResource(user);
        task->getProps()->calcResource(-1);
        ids.push_back(task->getId());
    }
    ASSERT_EQ(plan->commitTransaction("Tasks"), OVErrC_ok);
    const OVDate today = OVDate::now();
    ASSERT_EQ(plan->buildAvailability(today + OVDuration(-86400), today + OVDuration(30 * 86400)),
        OVErrC_ok);
    select(window, { { ids[0], -1 }, { ids[1], -1 } });
    const int before = transactions();
    std::vector<std::string> planned;
    OvTest::answerModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<PlanQt*>(widget);
        ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
        planned.push_back(dialog->entry() ? dialog->entry()->getProps()->getTitle() : "");
        TaskDialogTest::typeInto(dialog->durationField(), "1");
        QTest::mousePress(TaskDialogTest::buttonOf(dialog, "Ok"), Qt::LeftButton);
        if (dialog->isVisible())
            dialog->reject();
    });
    DiaryActionParam param;
    window->fillParam(param);
    ASSERT_EQ(window->doAction("Plan", &param, std::string()), OVErrC_ok);
    EXPECT_EQ(planned, (std::vector<std::string> { "First" })) << "one dialog for both";
    EXPECT_EQ(transactions(), before + 1);
    EXPECT_EQ(window->undoText().find("Plan Time") != std::string::npos, true)
        << window->undoText();
}

TEST_F(MainCommandsTest, GoingToTheNextTaskMovesTheCalendarOnlyOnCalendarPages)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    const int user = window->getQtData()->getUser();
    const OVDate today = OVDate::now();
    std::vector<int> ids;
    for (int days : { 20, 40 }) {
        DiaryEntry* task = OvPlanTest::addEntry(*plan, nullptr, 'T', std::to_string(days));
        task->getProps()->setResource(user);
        task->getProps()->calcResource(-1);
        task->getTime()->setDue(today + OVDuration(days * 86400));
        ids.push_back(task->getId());
    }
    ASSERT_EQ(plan->runEntryPasses(), OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Tasks"), OVErrC_ok);
    for (QWidget* page : { ui.treeTab, ui.weekTab }) {
        SCOPED_TRACE(page->objectName().toStdString());
        ui.mainTab->setCurrentWidget(page);
        QCoreApplication::processEvents();
        const OVDateSlot shownBefore = shownDay(window);
        select(window, { { ids[0], -1 } });
        ASSERT_EQ(window->runAction(ui.actionNextTask, true, nullptr), OVErrC_ok);
        const int chosen = window->selection().getFirstId();
        ASSERT_NE(plan->getEntry(chosen), nullptr);
        const OVDate due = plan->getEntry(chosen)->getTime()->getDue();
        const OVDateSlot shown = shownDay(window);
        if (page == ui.treeTab) {
            EXPECT_TRUE(shown.getStart() == shownBefore.getStart());
        } else {
            EXPECT_TRUE(shown.getStart() <= due && due <= shown.getEnd())
                << due.format("%C") << " " << shown.getStart().format("%C");
        }
    }
}

TEST_F(MainCommandsTest, DeleteAndLinkCloseADetailsPaneThatCrowdsOutTheViews)
{
    RecordingWindow* window = showWindow(900);
    const Ui_DiaryMainQt& ui = window->form();
    ui.mainTab->setCurrentWidget(ui.treeTab);
    QCoreApplication::processEvents();
    const int doomed = addEntry(nullptr, "Doomed")->getId();
    const int kept = addEntry(nullptr, "Kept")->getId();
    boxes.pressCaption = "Yes";

    select(window, { { kept, -1 } });
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    OvTest::settleLayouts();
    ASSERT_TRUE(window->isDetailsShown());
    ASSERT_EQ(window->runAction(ui.actionLink, true, nullptr), OVErrC_ok);
    EXPECT_EQ(window->linkFromId(), kept);
    EXPECT_FALSE(window->isDetailsShown());
    // A second "Link" before any choice cancels it.
    ASSERT_EQ(window->runAction(ui.actionLink, true, nullptr), OVErrC_ok);
    EXPECT_EQ(window->linkFromId(), -1);

    select(window, { { doomed, -1 } });
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    OvTest::settleLayouts();
    ASSERT_TRUE(window->isDetailsShown());
    window->on_actionDelete_triggered();
    ASSERT_EQ(plan->getTopEntryCount(), 1);
    EXPECT_EQ(plan->getTopEntry(0)->getId(), kept);
    EXPECT_FALSE(window->isDetailsShown());
}

// The entry made by Create Child shows at once: its parent stays open, the
// other folders stay as they were shown, and the tree scrolls to the new row,
// made current, even below a long list of children.
TEST_F(MainCommandsTest, CreateChildLeavesTheParentOpenAndTheNewChildInView)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    ui.mainTab->setCurrentWidget(ui.treeTab);
    QCoreApplication::processEvents();
    int taskSpec = -1;
    DiaryEntry* folder = addTaskFolder(taskSpec);
    for (int i = 0; i < 40; ++i)
        addEntry(folder, "Step " + std::to_string(i), 'T', "Tasks", taskSpec);
    DiaryEntry* opened = addEntry(nullptr, "Opened sibling");
    const int inside = addEntry(opened, "Inside opened")->getId();
    DiaryEntry* closed = addEntry(nullptr, "Closed sibling");
    addEntry(closed, "Inside closed");
    DiaryTreeQt* tree = ui.treeView;
    // Both folders opened by the program, to show a selection made elsewhere;
    // then the user clicks the first folder in the tree.
    select(window, { { folder->getChild(0)->getId(), -1 }, { inside, -1 } });
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    QTreeWidgetItem* folderRow = tree->findItem(folder->getId(), -1);
    ASSERT_NE(folderRow, nullptr);
    tree->scrollToTop();
    QTest::mouseClick(
        tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(folderRow).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(window->selection().getFirstId(), folder->getId());

    bool edited = false;
    OvTest::answerModal([&](QWidget* widget) {
        auto* editor = qobject_cast<DiaryEntryQt*>(widget);
        ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
        edited = true;
        // The title, typed where the editor opens, makes the new entry one.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 60000));
        QTest::keyClicks(QApplication::focusWidget(), "New step");
        editor->ok_pressed();
    });
    ASSERT_TRUE(ui.actionCreateChild->isEnabled());
    window->on_actionCreateChild_triggered();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited || HasFailure(); }, 120000));
    ASSERT_TRUE(edited);
    QCoreApplication::processEvents();
    ASSERT_EQ(folder->getChildCount(), 41);
    int child = -1;
    for (int i = 0; i < folder->getChildCount(); ++i) {
        if (folder->getChild(i)->getProps()->getTitle().rfind("Step ", 0) != 0)
            child = folder->getChild(i)->getId();
    }
    OvTest::saveScreenshot(window, "createchild");

    const auto expanded = [&](const DiaryEntry* entry) {
        const QTreeWidgetItem* row = tree->findItem(entry->getId(), -1);
        return row && row->isExpanded();
    };
    EXPECT_TRUE(expanded(folder));
    EXPECT_TRUE(expanded(opened));
    EXPECT_FALSE(expanded(closed));
    QTreeWidgetItem* row = tree->findItem(child, -1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(tree->currentItem(), row);
    EXPECT_TRUE(row->isSelected());
    EXPECT_EQ(window->selection().getFirstId(), child);
    // In view from top to bottom; the row spans every column, wider than the view.
    const QRect shown = tree->visualItemRect(row);
    const QRect view = tree->viewport()->rect();
    EXPECT_TRUE(shown.top() >= view.top() && shown.bottom() <= view.bottom())
        << "row " << shown.top() << ".." << shown.bottom() << " in " << view.top() << ".."
        << view.bottom();
}

// What the details pane and the entry's tree row show now.
std::string shownOf(RecordingWindow* window, int id)
{
    const Ui_DiaryMainQt& ui = window->form();
    std::string shown = ui.entryDisplay->detailsField()->toPlainText().toStdString();
    if (QTreeWidgetItem* row = ui.treeView->findItem(id, -1)) {
        for (int column = 0; column < row->columnCount(); ++column)
            shown += " | " + row->text(column).toStdString();
    }
    return shown;
}

// The plan recalculated in full now, and shown.
void settle(RecordingWindow* window, Diary* plan)
{
    plan->requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
    ASSERT_EQ(window->update(), OVErrC_ok);
}

// A committed step shows at once: Complete moves a weekly task to its next week, and the details
// pane and the tree show that week's dates as the settled plan gives them, not a mix of both.
TEST_F(MainCommandsTest, CompleteShowsTheNextOccurrenceAtOnce)
{
    const FixedClock clock(OVDate(2026, 2, 2, 8, 0, 0, 0, 0));
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    ui.mainTab->setCurrentWidget(ui.treeTab);
    QCoreApplication::processEvents();
    DiaryEntry* weekly = addEntry(nullptr, "Weekly");
    weekly->getProps()->setResource(plan->getResourceAt(0)->getId());
    weekly->getTime()->setDuration(OVDuration(2 * 3600));
    weekly->getTime()->setStartAfter(OVDate(2026, 2, 2, 9, 0, 0, 0, 0));
    weekly->getTime()->setDue(OVDate(2026, 2, 6, 17, 0, 0, 0, 0));
    weekly->getRepeat()->setStartRepeat("+1 Week");
    weekly->getRepeat()->setDueRepeat("+1 Week");
    weekly->getRepeat()->setRepeating(true);
    ASSERT_EQ(plan->commitTransaction("Weekly"), OVErrC_ok);
    const int id = weekly->getId();
    settle(window, plan);
    select(window, { { id, -1 } });
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    const std::string before = shownOf(window, id);

    window->on_actionComplete_triggered();
    const std::string shown = shownOf(window, id);
    OvTest::saveScreenshot(window, "completed");
    EXPECT_NE(shown, before);
    settle(window, plan);
    EXPECT_EQ(shown, shownOf(window, id));
}

// Complete on a task whose middle line's program does not start: the
// lines before and after it run, it is named as not started, the failure is
// told once, the task stays open, and the tree shows what the plan holds.
TEST_F(MainCommandsTest, CompleteGoesOnPastAProgramThatDoesNotStart)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    ui.mainTab->setCurrentWidget(ui.treeTab);
    const QString first = dir.filePath("r0");
    const QString last = dir.filePath("r2");
    DiaryEntry* task = addEntry(nullptr, "Three lines");
    const int id = task->getId();
    ASSERT_EQ(
        task->getCommand()->setCommandsText("touch " + first.toStdString() + "\n"
            + dir.filePath("no-such-program").toStdString() + "\ntouch " + last.toStdString()),
        OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Commands"), OVErrC_ok);
    settle(window, plan);
    boxes.pressCaption = "Yes";
    select(window, { { id, -1 } });
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    OvTest::DelayedHandlerCount reported;
    ui.actionComplete->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(first); }, 120000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(last); }, 120000));
    QCoreApplication::processEvents();
    EXPECT_EQ(reported.count(), 1);
    OvTest::dropPendingErrors();
    EXPECT_FALSE(plan->getEntry(id)->isComplete());
    const std::string shown = shownOf(window, id);
    settle(window, plan);
    EXPECT_EQ(shown, shownOf(window, id));

    const EntryDetailsQt& details = *ui.entryDisplay;
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    ASSERT_TRUE(details.heldBackNote()->isVisible());
    EXPECT_NE(details.heldBackText()->text().toStdString().find("its program did not start"),
        std::string::npos)
        << details.heldBackText()->text().toStdString();
    EXPECT_EQ(noteRows(details),
        (std::vector<std::vector<std::string>> {
            { dir.filePath("no-such-program").toStdString() } }));
}

// The lines of a text file; none when it is missing.
std::vector<std::string> fileLines(const std::string& path)
{
    std::vector<std::string> lines;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            lines.push_back(line.toStdString());
    }
    return lines;
}

// A program and its arguments as one text.
std::string joinedWords(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// A run is recorded by the whole text of its line, whatever a value gives it: a value holding ";"
// neither splits the run of its line nor makes it name another line, also where a second line is
// the value's tail.  Under Start Session twice, Run All Commands twice and Complete twice, each
// line runs once, counts as run when it ran and only then, and nothing runs the value's tail.  So
// it does in a received plan whose record of runs does not end on a whole run (a fragment before
// the closing "\" of the escaped form written before, a "\" last on a plain record, a plain
// record without its last ";"), or was extended by a version that knows only the plain form, as
// it appends a run: through Start Session, Run All Commands and Complete, each twice in turn, and
// in the plan saved and opened again.
TEST_F(MainCommandsTest, EachLineRunsOnceAndCountsAsRunOnlyWhenItRan)
{
    RecordingWindow* window = showWindow();
    enum Value { Splitting, SplittingIntoTheNextLine, Plain };
    const char* const values[]
        = { "a value with ;", "a value with ; and its tail a line", "a plain value" };
    enum Action { StartSession, RunAll, Complete };
    const char* const actions[] = { "Start Session", "Run All", "Complete" };
    enum Received { None, Fragment, LastBackslash, NoLastEnd, OlderAppend };
    const char* const records[] = { "", ", a fragment before the closing \\",
        ", a \\ last on a plain record", ", a plain record without its last ;",
        ", an escaped record an older version appended to" };
    struct Case
    {
        Value value;
        Received received;
        std::vector<Action> actions; // each twice
        std::string log = {}; // the lines' tags, one a line
        std::string never = {}; // a folder that no line makes
        int id = 0;
        std::vector<std::string> ran = {}; // the tags of the lines that run here
    };
    std::vector<Case> cases;
    for (const Value value : { Splitting, SplittingIntoTheNextLine, Plain }) {
        for (const Action action : { StartSession, RunAll, Complete })
            cases.push_back({ value, None, { action } });
    }
    for (const Received received : { Fragment, LastBackslash, NoLastEnd, OlderAppend }) {
        for (const Value value : { SplittingIntoTheNextLine, Plain })
            cases.push_back({ value, received, { StartSession, RunAll, Complete } });
    }
    // Each line appends its tag to the log.
    const auto line = [](const std::string& log, const char* tag) {
        return "sh -c 'echo " + std::string(tag) + " >> " + log + "'";
    };
    const std::vector<std::string> tags = { "one", "two", "three" };
    // The tasks of the cases, the records of the received ones held by a placeholder at first.
    int number = 0;
    for (Case& c : cases) {
        const std::string marks = dir.filePath(QString("marks-%1").arg(++number)).toStdString();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(marks)));
        c.log = marks + "/log";
        c.never = marks + "/never-made";
        const std::string x = c.value == Plain ? "a"
            : c.value == Splitting             ? "a;mkdir " + c.never
                                               : "a;" + line(c.log, "two");
        DiaryEntry* task = addEntry(nullptr, "Task " + c.log);
        c.id = task->getId();
        task->addVariable(new OVVariable("x", x, true));
        ASSERT_EQ(task->getCommand()->setCommandsText("@AUTOSTART\n" + line(c.log, "one")
                      + " $<x>\n@AUTOSTART=0\n" + line(c.log, "two") + "\n@AUTOSTART\n"
                      + line(c.log, "three")),
            OVErrC_ok);
        c.ran = c.actions == std::vector<Action> { StartSession }
            ? std::vector<std::string> { "one" }
            : tags;
        if (c.received == None)
            continue;
        bool complete = false;
        ASSERT_EQ(task->getCommand()->runCommand("placeholder-" + std::to_string(c.id), complete),
            OVErrC_ok);
        // The older version ran the first line; a run holding ";" that it appended as it stands
        // cannot be told from two runs, so it counts for no line, and the line runs here again.
        if (c.received == OlderAppend && c.value == Plain)
            c.ran = { "two", "three" };
    }
    ASSERT_EQ(plan->commitTransaction("Commands"), OVErrC_ok);
    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    const std::string file = plan->getCompleteFile();
    // The records as received, each in place of its placeholder: an escaped run's tail is the
    // third line's text, and the older version appends the first line's run as it does.
    QFile stored(QString::fromStdString(file));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    std::string text = stored.readAll().toStdString();
    stored.close();
    for (const Case& c : cases) {
        if (c.received == None)
            continue;
        const std::string three = line(c.log, "three");
        const std::string first = plan->getEntry(c.id)->getCommand()->getCommands()[0].getCommand();
        const std::string record = c.received == Fragment ? "echo z\\;" + three + ";frag\\"
            : c.received == LastBackslash                 ? "echo z;frag\\"
            : c.received == NoLastEnd
            ? "echo z;frag"
            : DiaryCommand::executedRecord({ "echo z;" + three }) + first + ";";
        std::string from;
        appendEscapedText(from, "placeholder-" + std::to_string(c.id) + ";");
        std::string to;
        appendEscapedText(to, record);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(stored.write(text.data(), static_cast<qint64>(text.size())),
        static_cast<qint64>(text.size()));
    stored.close();
    boxes.pressCaption = "Yes";
    window = openAgain(file);
    ASSERT_NE(window, nullptr);

    std::size_t started = 0;
    window->starting
        = [&started](const std::string&, const std::vector<std::string>&) { ++started; };
    // What the lines of a case's task read as, and what ran, from the plan as it stands.
    const auto expectRan = [&](const Case& c) {
        std::vector<std::string> logged = fileLines(c.log);
        std::sort(logged.begin(), logged.end());
        std::vector<std::string> expected = c.ran;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(logged, expected);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(c.never)));
        EntryCommand& commands = *plan->getEntry(c.id)->getCommand();
        ASSERT_EQ(commands.parseCommands(), OVErrC_ok);
        ASSERT_EQ(commands.getCommands().size(), tags.size());
        for (std::size_t k = 0; k < tags.size(); ++k) {
            const bool ran = std::find(c.ran.begin(), c.ran.end(), tags[k]) != c.ran.end();
            EXPECT_EQ(commands.getCommands()[k].isExecuted(),
                ran || (c.received == OlderAppend && c.value == Plain && k == 0))
                << tags[k];
        }
    };
    for (const Case& c : cases) {
        std::string name = values[c.value];
        for (const Action action : c.actions)
            name += std::string(", ") + actions[action] + " twice";
        SCOPED_TRACE(name + records[c.received]);
        started = 0;
        for (const Action action : c.actions) {
            for (int round = 0; round < 2; ++round) {
                select(window, { { c.id, -1 } });
                if (action == StartSession)
                    window->on_actionStartSession_triggered();
                else if (action == RunAll)
                    window->on_actionCommandRunAll_triggered();
                else
                    window->on_actionComplete_triggered();
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return fileLines(c.log).size() >= started; }, 120000));
                if (action == Complete) {
                    ASSERT_TRUE(QTest::qWaitFor(
                        [&] { return plan->getEntry(c.id)->isComplete(); }, 120000));
                }
            }
            if (action == StartSession) {
                ASSERT_EQ(plan->stopSession(), OVErrC_ok);
            }
        }
        EXPECT_EQ(started, c.ran.size());
        expectRan(c);
    }
    // The plan saved and opened again reads the same.
    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    window = openAgain(file);
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log + records[c.received]);
        expectRan(c);
    }
}

// The version before this one, as far as the record of what ran goes: it reads a record beginning
// with "\<;" as the marked form, what follows its close as one run; otherwise, where a run holding
// ";" came before a "\" that begins a run or no escape, as the escaped form with one run after;
// otherwise plainly.  It records a run by its line's whole text, and writes the record of its
// runs and the run as this version writes a record that is not marked.
std::vector<std::string> olderRuns(const std::string& record)
{
    const auto lastRun = [&record](std::vector<std::string>& runs, std::size_t from) {
        const std::size_t last = record.rfind(';');
        if (last != std::string::npos && last >= from)
            runs.push_back(record.substr(from, last - from));
    };
    std::vector<std::string> runs;
    std::string run;
    if (record.rfind("\\<;", 0) == 0) {
        for (std::size_t i = 3; i < record.size(); ++i) {
            const char c = record[i], next = i + 1 < record.size() ? record[i + 1] : '\0';
            if (c == ';') {
                runs.push_back(run);
                run.clear();
            } else if (c != '\\') {
                run += c;
            } else if (next == '>') {
                lastRun(runs, i + 2 < record.size() && record[i + 2] == ';' ? i + 3 : i + 2);
                break;
            } else if (next == '\\' || next == ':') {
                run += next == '\\' ? '\\' : ';';
                ++i;
            } else {
                break;
            }
        }
        return runs;
    }
    bool runStart = true, runHoldsEnd = false, heldRunEnd = false;
    std::size_t closed = 0, tail = std::string::npos;
    for (std::size_t i = 0; i < record.size(); ++i) {
        const char c = record[i], next = i + 1 < record.size() ? record[i + 1] : '\0';
        if (c == ';') {
            heldRunEnd = heldRunEnd || runHoldsEnd;
            runs.push_back(run);
            run.clear();
            runStart = true;
            runHoldsEnd = false;
            continue;
        }
        if (c != '\\') {
            run += c;
            runStart = false;
            continue;
        }
        const bool escapes = next == '\\' || next == ';';
        if ((runStart || !escapes) && heldRunEnd) {
            closed = runs.size();
            tail = i + 1;
        }
        if (!escapes)
            break;
        runHoldsEnd = runHoldsEnd || next == ';';
        run += next;
        runStart = false;
        ++i;
    }
    if (tail == std::string::npos)
        return splitText(record, ';');
    runs.resize(closed);
    lastRun(runs, tail);
    return runs;
}

// The record of what ran, as this version and the version before write it in turn on one plan,
// over five rounds: the version before starts a session, Run Command here, the version before
// runs two lines by hand, Run All Commands here, and the version before starts a session again.
// The lines read a path ending in "\", a value holding a quote, one holding a blank and one
// holding ";".  Each line runs once for the one approval, the record stays marked once marked,
// and no line counts as run, to either version, that did not run: the version before reads what
// this one wrote as meant.  A line whose run the version before recorded by a text this version
// cannot tell from another's is asked about again, though the plan's commands were approved.
TEST_F(MainCommandsTest, TheRecordReadsAsEachWriterMeantItRoundByRound)
{
    RecordingWindow* window = showWindow();
    const std::string log = dir.filePath("rounds").toStdString();
    // Each line logs its tag and how many words it was given.
    const auto line = [&log](const char* tag, const std::string& words) {
        return "sh -c 'echo " + std::string(tag) + " $# >> " + log + "' -" + words;
    };
    DiaryEntry* task = addEntry(nullptr, "Rounds");
    const int id = task->getId();
    task->addVariable(new OVVariable("z", "b c", true));
    task->addVariable(new OVVariable("w", "x;y", true));
    task->addVariable(new OVVariable("q", "it's", true));
    const std::vector<std::string> written = { line("one", " C:\\"), line("two", " 'ok\\n'"),
        line("three", ""), line("four", " $<z>"), line("five", " b c"), line("six", " $<w>"),
        line("seven", ""), line("eight", ""), line("nine", " $<q>") };
    ASSERT_EQ(task->getCommand()->setCommandsText("@AUTOSTART\n" + written[0] + "\n" + written[1]
                  + "\n@AUTOSTART=0\n" + written[2] + "\n" + written[3] + "\n" + written[4] + "\n"
                  + written[5] + "\n" + written[6] + "\n" + written[7] + "\n" + written[8]),
        OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Commands"), OVErrC_ok);
    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    const std::string file = plan->getCompleteFile();
    // The whole text by which the version before records a line's run.
    const auto olderText = [&written](std::size_t k) {
        std::string text = replaceText(written[k], "$<z>", "b c");
        text = replaceText(text, "$<w>", "x;y");
        return replaceText(text, "$<q>", "it's");
    };
    const auto stored = [&] {
        QFile in(QString::fromStdString(file));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll().toStdString();
    };
    // The record as stored, found by its key.
    const auto storedRecord = [&](std::string* content, std::size_t* at, std::size_t* size) {
        const std::string text = stored();
        const std::size_t key = text.find("!ex!");
        const std::size_t from = key == std::string::npos ? text.find("!cd!") : key + 4;
        const std::size_t end = text.find('\n', from);
        if (content)
            *content = text;
        if (at)
            *at = key == std::string::npos ? std::string::npos : from;
        if (size)
            *size = key == std::string::npos ? 0 : end - from;
        return key == std::string::npos ? std::string()
                                        : unescapeText(text.substr(from, end - from));
    };
    std::map<std::string, int> runsOf; // each tag, how often its line ran
    const auto older = [&](const std::vector<std::size_t>& lines, bool chain) {
        std::string content;
        std::size_t at = 0, size = 0;
        std::string record = storedRecord(&content, &at, &size);
        std::vector<std::string> runs = olderRuns(record);
        const auto ran = [&](std::size_t k) {
            return std::find(runs.begin(), runs.end(), olderText(k)) != runs.end();
        };
        // Whatever it counts as run ran.
        for (std::size_t k = 0; k < written.size(); ++k) {
            const std::string tag = written[k].substr(written[k].find("echo ") + 5,
                written[k].find(' ', written[k].find("echo ") + 5) - written[k].find("echo ") - 5);
            EXPECT_TRUE(!ran(k) || runsOf[tag] > 0)
                << tag << " counts as run to the version before";
        }
        for (const std::size_t k : lines) {
            if (ran(k) && chain)
                continue;
            std::vector<std::string> words = DiaryCommand::splitWords(olderText(k), {});
            QProcess program;
            program.start(QString::fromStdString(words[0]), [&] {
                QStringList arguments;
                for (std::size_t i = 1; i < words.size(); ++i)
                    arguments << QString::fromStdString(words[i]);
                return arguments;
            }());
            // Only a hung program reaches the limit: the run is an echo.
            ASSERT_TRUE(program.waitForFinished(120000))
                << "the older version's run of " << olderText(k) << " never ended";
            runs.push_back(olderText(k));
            record = DiaryCommand::executedRecord(runs);
        }
        std::string escaped;
        appendEscapedText(escaped, record);
        if (at == std::string::npos) {
            const std::size_t commands = content.find("!cd!");
            ASSERT_NE(commands, std::string::npos);
            content.insert(content.find('\n', commands) + 1, "!ex!" + escaped + "\n");
        } else {
            content.replace(at, size, escaped);
        }
        QFile out(QString::fromStdString(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(content.data(), static_cast<qint64>(content.size())),
            static_cast<qint64>(content.size()));
    };
    std::size_t started = 0;
    const auto watch = [&] {
        window->starting = [&](const std::string&, const std::vector<std::string>&) { ++started; };
    };
    const auto executed = [&] {
        EntryCommand& commands = *plan->getEntry(id)->getCommand();
        EXPECT_EQ(commands.parseCommands(), OVErrC_ok);
        std::vector<bool> ran;
        for (const DiaryCommand& each : commands.getCommands())
            ran.push_back(each.isExecuted());
        return ran;
    };
    // The log's lines once count have been written, each tag's count taken into runsOf.
    const auto logged = [&](std::size_t count) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return fileLines(log).size() >= count; }, 120000));
        std::vector<std::string> lines = fileLines(log);
        runsOf.clear();
        for (const std::string& each : lines)
            ++runsOf[each.substr(0, each.find(' '))];
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const auto questions = [&] {
        return std::count_if(boxes.commands.begin(), boxes.commands.end(),
            [](const std::vector<OVCommandRow>& rows) { return !rows.empty(); });
    };
    boxes.pressCaption = "Yes";

    // 1. The version before starts a session: its automatic lines run.
    ASSERT_NO_FATAL_FAILURE(older({ 0, 1 }, true));
    EXPECT_EQ(logged(2), (std::vector<std::string> { "one 1", "two 1" }));
    window = openAgain(file);
    ASSERT_NE(window, nullptr);
    watch();
    EXPECT_EQ(executed(),
        (std::vector<bool> { true, true, false, false, false, false, false, false, false }));

    // 2. Start Session here runs nothing; Run Command runs the line reading the quote, after the
    // one question that approves the plan's commands.
    select(window, { { id, -1 } });
    window->on_actionStartSession_triggered();
    ASSERT_EQ(plan->stopSession(), OVErrC_ok);
    EXPECT_EQ(started, 0u);
    select(window, { { id, -1 } });
    window->form().entryDisplay->commands()->commandList()->m_selected.add(8, -1);
    window->on_actionCommandRun_triggered();
    EXPECT_EQ(logged(3), (std::vector<std::string> { "nine 1", "one 1", "two 1" }));
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(executed(),
        (std::vector<bool> { true, true, false, false, false, false, false, false, true }));
    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    EXPECT_EQ(storedRecord(nullptr, nullptr, nullptr).rfind("\\<;", 0), 0u) << "stays marked";

    // 3. The version before runs the lines reading a blank and ";" by hand.
    ASSERT_NO_FATAL_FAILURE(older({ 3, 5 }, false));
    EXPECT_EQ(logged(5).size(), 5u);
    window = openAgain(file);
    ASSERT_NE(window, nullptr);
    watch();
    EXPECT_EQ(storedRecord(nullptr, nullptr, nullptr).rfind("\\<;", 0), 0u);
    // Its run of the line reading a blank is recorded by the words the line with two gives: one
    // run, that either line's could be.  Neither counts as run here.
    EXPECT_EQ(executed(),
        (std::vector<bool> { true, true, false, false, false, true, false, false, true }));

    // 4. Run All Commands runs each line not run: the one the version before ran and this version
    // cannot tell apart is asked about again, though the plan's commands were approved.
    select(window, { { id, -1 } });
    window->on_actionCommandRunAll_triggered();
    EXPECT_EQ(logged(10).size(), 10u);
    EXPECT_EQ(questions(), 2);
    EXPECT_EQ(runsOf["four"], 2) << "once for each approval";
    for (const char* once : { "one", "two", "three", "five", "six", "seven", "eight", "nine" })
        EXPECT_EQ(runsOf[once], 1) << once;
    EXPECT_EQ(executed(), std::vector<bool>(9, true));
    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);

    // 5. The version before starts a session again: it reads its automatic lines as run.
    ASSERT_NO_FATAL_FAILURE(older({ 0, 1 }, true));
    QCoreApplication::processEvents();
    EXPECT_EQ(logged(10).size(), 10u);
    window = openAgain(file);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(executed(), std::vector<bool>(9, true));
}

// Complete Session stops the session and completes its task before the task's lines run: a line
// reading the times that gives runs with them, and its run is recorded by the words it ran with.
// Opened again, the plan reads each line as run, and Run All Commands runs none again.
TEST_F(MainCommandsTest, CompleteSessionRecordsEachLineByTheWordsItRanWith)
{
    RecordingWindow* window = showWindow();
    const std::string log = dir.filePath("times").toStdString();
    const auto line = [&log](const std::string& word) {
        return "sh -c 'echo \"$1\" >> " + log + "' - \"" + word + "\"";
    };
    // A type whose tasks read their session's times.
    const int taskSpec = addSpec("Task", "$<EntryType> = init(\"Task\");\n");
    DiaryEntry* task = addEntry(nullptr, "Timed", 'T', std::string(), taskSpec);
    const int id = task->getId();
    ASSERT_EQ(task->getCommand()->setCommandsText(line("$<Start_Time>/$<End_Time>") + "\n"
                  + line("until $<End_Time>") + "\n" + line("plain")),
        OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Commands"), OVErrC_ok);
    settle(window, plan);
    std::vector<std::vector<std::string>> started;
    window->starting = [&](const std::string& program, const std::vector<std::string>& arguments) {
        started.push_back({ program });
        started.back().insert(started.back().end(), arguments.begin(), arguments.end());
    };
    boxes.pressCaption = "Yes";
    OVClock::setFixed(OVDate(2026, 2, 2, 9, 0, 0, 0, 0).toTimeT() * 1000000);
    select(window, { { id, -1 } });
    window->on_actionStartSession_triggered();
    ASSERT_EQ(plan->getSessionEntry(), plan->getEntry(id));
    OVClock::setFixed(OVDate(2026, 2, 2, 10, 30, 0, 0, 0).toTimeT() * 1000000);
    settle(window, plan);
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    ASSERT_TRUE(window->form().actionCompleteSession->isEnabled());
    window->form().actionCompleteSession->trigger();
    OVClock::clearFixed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileLines(log).size() >= 3; }, 120000));
    ASSERT_TRUE(plan->getEntry(id)->isComplete());
    ASSERT_EQ(started.size(), 3u);
    EXPECT_NE(started[0].back(), "/") << "the session's times";
    EXPECT_NE(started[1].back(), "until ");

    // The programs run side by side: their lines reach the log in whatever order they end.
    std::vector<std::string> logged = fileLines(log);
    std::vector<std::string> ranWith;
    for (const std::vector<std::string>& words : started) {
        EXPECT_EQ(std::vector<std::string>(words.begin(), words.end() - 1),
            (std::vector<std::string> { "sh", "-c", "echo \"$1\" >> " + log, "-" }));
        ranWith.push_back(words.back());
    }
    std::sort(logged.begin(), logged.end());
    std::sort(ranWith.begin(), ranWith.end());
    EXPECT_EQ(ranWith, logged) << "each program wrote the words it was started with";

    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    window = openAgain(plan->getCompleteFile());
    ASSERT_NE(window, nullptr);
    const std::vector<std::vector<std::string>> startedFirst = started;
    started.clear();
    window->starting = [&](const std::string& program, const std::vector<std::string>&) {
        started.push_back({ program });
    };
    EntryCommand& commands = *plan->getEntry(id)->getCommand();
    ASSERT_EQ(commands.parseCommands(), OVErrC_ok);
    ASSERT_EQ(commands.getCommands().size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // The record names each line by the words it ran with.
        const std::string& text = commands.getCommands()[k].getCommand();
        EXPECT_TRUE(commands.getCommands()[k].isExecuted()) << text;
        EXPECT_TRUE(DiaryCommand::isInExecuted(text, commands.getExecutedCommands())) << text;
        EXPECT_EQ(DiaryActionMgr::splitCommandLine(text, {}), startedFirst[k]);
    }
    select(window, { { id, -1 } });
    window->on_actionCommandRunAll_triggered();
    QCoreApplication::processEvents();
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(fileLines(log).size(), 3u);
}

// Complete Session on a weekly task runs its lines for the week it completes, each once, and then
// moves the task to its next week, as Complete moves it, also where its last line completes it (an
// auto-end line): the next week's automatic line runs at that week's own Start Session, with that
// week's date.  Saved and opened again, the plan reads the next week's automatic line as run and
// its other line as open.
TEST_F(MainCommandsTest, CompleteSessionRunsEachOccurrencesLinesOnceForThatOccurrence)
{
    const FixedClock clock(OVDate(2026, 2, 2, 8, 0, 0, 0, 0));
    RecordingWindow* window = showWindow();
    const int taskSpec = addSpec("Task", "$<EntryType> = init(\"Task\");\n");
    // Each line appends its tag and the occurrence's due date to the log.
    const auto line = [](const std::string& log, const char* tag) {
        return "sh -c 'echo \"$1\" >> " + log + "' - \"" + tag + " $<Due_Date>\"";
    };
    // A weekly task of the lines; its id.
    const auto addWeekly = [&](const std::string& title, const std::string& lines) {
        DiaryEntry* weekly = addEntry(nullptr, title, 'T', std::string(), taskSpec);
        weekly->getTime()->setStartAfter(OVDate(2026, 2, 2, 9, 0, 0, 0, 0));
        weekly->getTime()->setDue(OVDate(2026, 2, 6, 17, 0, 0, 0, 0));
        weekly->getRepeat()->setStartRepeat("+1 Week");
        weekly->getRepeat()->setDueRepeat("+1 Week");
        weekly->getRepeat()->setRepeating(true);
        EXPECT_EQ(weekly->getCommand()->setCommandsText(lines), OVErrC_ok);
        EXPECT_EQ(plan->commitTransaction("Weekly"), OVErrC_ok);
        return weekly->getId();
    };
    for (const bool autoEnd : { false, true }) {
        SCOPED_TRACE(autoEnd ? "the last line completes the task" : "a plain last line");
        const std::string log
            = dir.filePath(autoEnd ? "weekly-auto-end" : "weekly-plain").toStdString();
        const int id = addWeekly("Weekly " + log,
            "@AUTOSTART\n" + line(log, "auto") + "\n@AUTOSTART=0\n" + (autoEnd ? "@AUTOEND\n" : "")
                + line(log, "last"));
        // Where one completion takes such a task: a twin without lines, completed.
        const int twin = addWeekly("Twin " + log, std::string());
        select(window, { { twin, -1 } });
        window->on_actionComplete_triggered();
        const OVDate next = plan->getEntry(twin)->getTime()->getOwnDue();
        ASSERT_NE(next, OVDate(2026, 2, 6, 17, 0, 0, 0, 0));
        settle(window, plan);
        std::size_t started = 0;
        window->starting
            = [&started](const std::string&, const std::vector<std::string>&) { ++started; };
        boxes.pressCaption = "Yes";
        const auto dueText
            = [&] { return plan->getEntry(id)->getFieldText("Due_Date", std::string()); };
        // The log once the programs started so far have written to it.
        const auto logged = [&] {
            EXPECT_TRUE(QTest::qWaitFor([&] { return fileLines(log).size() >= started; }, 120000));
            return fileLines(log);
        };
        const std::string first = dueText();

        select(window, { { id, -1 } });
        window->on_actionStartSession_triggered();
        ASSERT_EQ(plan->getSessionEntry(), plan->getEntry(id));
        EXPECT_EQ(logged(), (std::vector<std::string> { "auto " + first }));

        ASSERT_EQ(window->updateWindow(), OVErrC_ok);
        ASSERT_TRUE(window->form().actionCompleteSession->isEnabled());
        window->form().actionCompleteSession->trigger();
        EXPECT_EQ(plan->getSessionEntry(), nullptr);
        EXPECT_EQ(plan->getEntry(id)->getTime()->getOwnDue(), next) << "one occurrence on";
        const std::string second = dueText();
        ASSERT_NE(second, first);
        EXPECT_EQ(logged(), (std::vector<std::string> { "auto " + first, "last " + first }));
        for (const DiaryCommand& command : plan->getEntry(id)->getCommand()->getCommands())
            EXPECT_FALSE(command.isExecuted())
                << "open for the next week: " << command.getCommand();

        select(window, { { id, -1 } });
        window->on_actionStartSession_triggered();
        ASSERT_EQ(plan->getSessionEntry(), plan->getEntry(id));
        EXPECT_EQ(logged(),
            (std::vector<std::string> { "auto " + first, "last " + first, "auto " + second }));
        EXPECT_EQ(started, 3u);
        ASSERT_EQ(plan->stopSession(), OVErrC_ok);

        ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
        window = openAgain(plan->getCompleteFile());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(dueText(), second);
        EntryCommand& commands = *plan->getEntry(id)->getCommand();
        ASSERT_EQ(commands.parseCommands(), OVErrC_ok);
        ASSERT_EQ(commands.getCommands().size(), 2u);
        EXPECT_TRUE(commands.getCommands()[0].isExecuted());
        EXPECT_FALSE(commands.getCommands()[1].isExecuted());
    }
}

// Undo of Complete Session takes back the completion and leaves the record of what ran, a step
// before it: Complete Session again, for the same occurrence, runs no line a second time.  So for
// a task done once and a weekly one, and in the plan read again from its files after the Undo.
TEST_F(MainCommandsTest, UndoOfCompleteSessionLeavesTheLinesThatRanRun)
{
    const FixedClock clock(OVDate(2026, 2, 2, 8, 0, 0, 0, 0));
    RecordingWindow* window = showWindow();
    const int taskSpec = addSpec("Task", "$<EntryType> = init(\"Task\");\n");
    boxes.pressCaption = "Yes";
    for (const bool weekly : { false, true }) {
        SCOPED_TRACE(weekly ? "weekly" : "done once");
        const std::string log = dir.filePath(weekly ? "undo-weekly" : "undo-once").toStdString();
        const auto line = [&log](const char* tag) {
            return "sh -c 'echo " + std::string(tag) + " >> " + log + "'";
        };
        DiaryEntry* task = addEntry(nullptr, "Undone " + log, 'T', std::string(), taskSpec);
        const int id = task->getId();
        task->getTime()->setDue(OVDate(2026, 2, 6, 17, 0, 0, 0, 0));
        if (weekly) {
            task->getRepeat()->setDueRepeat("+1 Week");
            task->getRepeat()->setRepeating(true);
        }
        ASSERT_EQ(task->getCommand()->setCommandsText(
                      "@AUTOSTART\n" + line("auto") + "\n@AUTOSTART=0\n" + line("last")),
            OVErrC_ok);
        ASSERT_EQ(plan->commitTransaction("Lines"), OVErrC_ok);
        settle(window, plan);
        std::size_t started = 0;
        window->starting
            = [&started](const std::string&, const std::vector<std::string>&) { ++started; };
        const auto completeSession = [&] {
            select(window, { { id, -1 } });
            window->on_actionStartSession_triggered();
            ASSERT_EQ(window->updateWindow(), OVErrC_ok);
            ASSERT_TRUE(window->form().actionCompleteSession->isEnabled());
            window->form().actionCompleteSession->trigger();
            ASSERT_EQ(plan->getSessionEntry(), nullptr);
        };
        const auto done = [&] {
            const DiaryEntry& entry = *plan->getEntry(id);
            return entry.isComplete()
                || entry.getTime()->getOwnDue() != OVDate(2026, 2, 6, 17, 0, 0, 0, 0);
        };
        ASSERT_NO_FATAL_FAILURE(completeSession());
        EXPECT_TRUE(done());
        EXPECT_EQ(started, 2u);

        EXPECT_EQ(window->form().actionUndo->text().toStdString(), "&Undo Complete Running Task");
        window->form().actionUndo->trigger();
        QCoreApplication::processEvents();
        EXPECT_FALSE(done());
        const auto ran = [&] {
            std::vector<bool> executed;
            for (const DiaryCommand& each : plan->getEntry(id)->getCommand()->getCommands())
                executed.push_back(each.isExecuted());
            return executed;
        };
        EXPECT_EQ(ran(), (std::vector<bool> { true, true }));
        window = openAgain(plan->getCompleteFile());
        ASSERT_NE(window, nullptr);
        window->starting
            = [&started](const std::string&, const std::vector<std::string>&) { ++started; };
        EXPECT_FALSE(done());
        EXPECT_EQ(ran(), (std::vector<bool> { true, true }));

        ASSERT_NO_FATAL_FAILURE(completeSession());
        EXPECT_TRUE(done());
        QCoreApplication::processEvents();
        EXPECT_EQ(started, 2u);
        EXPECT_TRUE(QTest::qWaitFor([&] { return fileLines(log).size() >= 2; }, 120000));
        EXPECT_EQ(fileLines(log), (std::vector<std::string> { "auto", "last" }));
    }
}

// Complete on a weekly task whose last line completes it (an auto-end line) moves it one week, as
// Complete moves a twin without lines, also beside a weekly task of plain lines completed with it,
// whether the lines start programs that the completion waits for or none: each line runs once, for
// the week completed.  A task without repeat that its line completes ends complete.  Saved and
// opened again, the weekly tasks hold their next week with their lines open.
TEST_F(MainCommandsTest, CompleteMovesATaskItsLastLineCompletesOneOccurrence)
{
    const FixedClock clock(OVDate(2026, 2, 2, 8, 0, 0, 0, 0));
    RecordingWindow* window = showWindow();
    const int taskSpec = addSpec("Task", "$<EntryType> = init(\"Task\");\n");
    boxes.pressCaption = "Yes";
    for (const bool programs : { true, false }) {
        SCOPED_TRACE(programs ? "programs the completion waits for" : "no program started");
        const std::string log = dir.filePath(programs ? "started" : "none").toStdString();
        // The task's lines: each appends its tag and the task's due date to the log.
        const auto lines = [&log](const std::string& tag, bool autoEnd) {
            const auto line = [&](const char* which) {
                return "sh -c 'echo \"$1\" >> " + log + "' - \"" + tag + which + " $<Due_Date>\"";
            };
            return line(" first") + "\n" + (autoEnd ? "@AUTOEND\n" : "") + line(" last");
        };
        const auto addTask = [&](const std::string& title, bool weekly, const std::string& text) {
            DiaryEntry* task = addEntry(nullptr, title, 'T', std::string(), taskSpec);
            task->getTime()->setStartAfter(OVDate(2026, 2, 2, 9, 0, 0, 0, 0));
            task->getTime()->setDue(OVDate(2026, 2, 6, 17, 0, 0, 0, 0));
            task->getRepeat()->setStartRepeat("+1 Week");
            task->getRepeat()->setDueRepeat("+1 Week");
            task->getRepeat()->setRepeating(weekly);
            EXPECT_EQ(task->getCommand()->setCommandsText(text), OVErrC_ok);
            EXPECT_EQ(plan->commitTransaction(title), OVErrC_ok);
            return task->getId();
        };
        const int ends = addTask("Ends " + log, true, lines("ends", true));
        const int plain = addTask("Plain " + log, true, lines("plain", false));
        const int once = addTask("Once " + log, false, lines("once", true));
        const int twin = addTask("Twin " + log, true, std::string());
        select(window, { { twin, -1 } });
        window->on_actionComplete_triggered();
        const OVDate next = plan->getEntry(twin)->getTime()->getOwnDue();
        ASSERT_NE(next, OVDate(2026, 2, 6, 17, 0, 0, 0, 0));
        settle(window, plan);
        const auto dueText
            = [&](int id) { return plan->getEntry(id)->getFieldText("Due_Date", std::string()); };
        std::vector<std::string> ran;
        for (const int id : { ends, plain, once }) {
            const std::string tag = id == ends ? "ends" : id == plain ? "plain" : "once";
            for (const char* which : { " first ", " last " })
                ran.push_back(tag + which + dueText(id));
        }
        std::sort(ran.begin(), ran.end());
        std::vector<std::string> started;
        window->starting = [&started](const std::string&, const std::vector<std::string>& words) {
            started.push_back(words.back());
        };
        window->startsNothing = !programs;

        select(window, { { ends, -1 }, { plain, -1 }, { once, -1 } });
        window->on_actionComplete_triggered();
        // The plain task moves on once the programs have ended; the others are done by then.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return plan->getEntry(plain)->getTime()->getOwnDue() == next; }, 120000));
        EXPECT_EQ(plan->getEntry(ends)->getTime()->getOwnDue(), next) << "one occurrence on";
        EXPECT_TRUE(plan->getEntry(once)->isComplete());
        std::sort(started.begin(), started.end());
        EXPECT_EQ(started, ran);
        if (programs) {
            std::vector<std::string> logged = fileLines(log);
            std::sort(logged.begin(), logged.end());
            EXPECT_EQ(logged, ran);
        }
        const std::string endsNext = dueText(ends);

        ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
        window = openAgain(plan->getCompleteFile());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(dueText(ends), endsNext);
        EXPECT_EQ(plan->getEntry(ends)->getTime()->getOwnDue(), next);
        EXPECT_EQ(plan->getEntry(plain)->getTime()->getOwnDue(), next);
        EXPECT_TRUE(plan->getEntry(once)->isComplete());
        for (const int id : { ends, plain }) {
            EntryCommand& commands = *plan->getEntry(id)->getCommand();
            ASSERT_EQ(commands.parseCommands(), OVErrC_ok);
            ASSERT_EQ(commands.getCommands().size(), 2u);
            for (const DiaryCommand& command : commands.getCommands())
                EXPECT_FALSE(command.isExecuted()) << "open for the next week: " << id;
        }
    }
}

// A task's own line may complete it within Complete or Run All Commands, run on the task alone or
// before another: the words of its other lines change, and the question asked again marks only
// the lines still to run.  Each question's rows marked "runs now" are the programs started after
// it, to the action's end, in their order.
TEST_F(MainCommandsTest, AQuestionAskedAgainMarksOnlyTheLinesStillToRun)
{
    RecordingWindow* window = showWindow();
    std::vector<std::pair<std::size_t, std::string>> started; // boxes asked before it, program
    window->starting = [&](const std::string& program, const std::vector<std::string>& arguments) {
        std::vector<std::string> words = { program };
        words.insert(words.end(), arguments.begin(), arguments.end());
        started.emplace_back(boxes.boxes.size(), joinedWords(words));
    };
    boxes.pressCaption = "Yes";
    // A type whose tasks read their completion as $<Complete>.
    const int taskSpec = addSpec("Task", "$<EntryType> = init(\"Task\");\n");
    const struct
    {
        const char* name;
        bool twoTasks;
        bool complete; // Complete, else Run All Commands
        bool alike = false; // one task of two lines that read alike until it completes
    } cases[] = {
        { "one task, Complete", false, true },
        { "one task, Run All", false, false },
        { "two tasks, Complete", true, true },
        { "two tasks, Run All", true, false },
        { "lines alike until complete, Run All", false, false, true },
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string marks = dir.filePath(QString("asked-%1").arg(++number)).toStdString();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(marks)));
        const auto touch
            = [&marks](const std::string& name) { return "touch " + marks + "/" + name; };
        // The line that completes its task is the last one, or one of the same words.
        std::vector<std::string> tasks
            = { touch("x") + "\n" + touch("y-$<Complete>") + "\n@AUTOEND\n" + touch("x") };
        if (c.twoTasks)
            tasks = { touch("a0") + "\n@AUTOEND\n" + touch("a1-$<Complete>"),
                touch("b0") + "\n" + touch("b1") };
        // The first line's run counts for both, completing the task: the second then runs
        // with its new words.
        if (c.alike)
            tasks = { touch("z-$<Complete>") + "\n@AUTOEND\n" + touch("z-$<Complete>") };
        OVIdList selection;
        for (const std::string& lines : tasks) {
            DiaryEntry* task = addEntry(
                nullptr, "Task " + std::to_string(selection.count()), 'T', std::string(), taskSpec);
            ASSERT_EQ(task->getCommand()->setCommandsText(lines), OVErrC_ok);
            selection.add(task->getId(), -1);
        }
        ASSERT_EQ(plan->commitTransaction("Commands"), OVErrC_ok);
        boxes.boxes.clear();
        boxes.commands.clear();
        started.clear();
        window->selected_ids(selection);
        if (c.complete) {
            window->on_actionComplete_triggered();
        } else {
            DiaryActionParam param;
            window->fillParam(param);
            ASSERT_EQ(window->doAction("CommandRunAll", &param, ""), OVErrC_ok);
        }
        ASSERT_EQ(boxes.boxes.size(), 2u) << "the first task's completion asks again";
        // Where the lines read alike, the first question shows the second line's words as they
        // were; the second shows them as they run.
        for (std::size_t asked = c.alike ? 1 : 0; asked < boxes.boxes.size(); ++asked) {
            SCOPED_TRACE(asked);
            EXPECT_EQ(boxes.boxes[asked].title, "Run Commands");
            std::vector<std::string> marked;
            for (const OVCommandRow& row : boxes.commands[asked]) {
                if (row.runsNow)
                    marked.push_back(joinedWords(row.words));
            }
            std::vector<std::string> after;
            for (const auto& [before, program] : started) {
                if (before > asked)
                    after.push_back(program);
            }
            EXPECT_EQ(marked, after);
        }
        // What ran is what the records say: each program started is a run of its task.
        for (const auto& each : started) {
            bool recorded = false;
            for (int i = 0; i < selection.count(); ++i) {
                const EntryCommand& commands = *plan->getEntry(selection.getId(i))->getCommand();
                recorded = recorded
                    || DiaryCommand::isInExecuted(each.second, commands.getExecutedCommands());
            }
            EXPECT_TRUE(recorded) << each.second;
        }
        // The programs end before the next case.
        for (const auto& each : started) {
            const QString touched = QString::fromStdString(each.second.substr(6));
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(touched); }, 120000));
        }
        QCoreApplication::processEvents();
    }
}

// Keys typed into a timesheet cell are the cell's: the window's two-key shortcuts ("A, T" opens
// Add Task) take none of them, typed key by key into what has the focus, as a keyboard sends them.
// Outside the cell the shortcut acts.
TEST_F(MainCommandsTest, ATimesheetCellKeepsEveryTypedKey)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, OvTest::windowHangGuardMs));
    const int owner = plan->getResourceAt(0)->getId();
    DiaryEntry* task = addEntry(nullptr, "Report");
    task->getProps()->setResource(owner);
    ASSERT_EQ(
        task->getSpent()->addSpent(OVDate(2026, 2, 2, 9, 0, 0, 0, 0), OVDuration(3600), owner),
        OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Report's time"), OVErrC_ok);
    settle(window, plan);
    select(window, { { task->getId(), -1 } });
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    ASSERT_TRUE(ui.actionAddTask->isEnabled());
    int addTasks = 0;
    QObject::connect(ui.actionAddTask, &QAction::triggered, [&addTasks] { ++addTasks; });
    // A shortcut that acted would open the new task's editor: cancelled, so that nothing waits.
    ModalCanceller canceller;

    ui.actionTimesheet->trigger();
    TimesheetQt* sheet = window->timesheet();
    sheet->timesheet().setPeriod(OVDate(2026, 2, 1, 0, 0, 0, 0, 0), 7);
    ASSERT_EQ(sheet->load(), OVErrC_ok);
    QTableWidget* table = sheet->table();
    for (const char* typed : { "abc", "at", "2:30" }) {
        SCOPED_TRACE(typed);
        table->setCurrentCell(0, 1);
        table->setFocus();
        for (const char letter : std::string(typed))
            QTest::keyClick(QApplication::focusWidget(), letter);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "the cell is being typed in";
        EXPECT_EQ(editor->text().toStdString(), typed);
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    EXPECT_EQ(addTasks, 0);

    ui.mainTab->setCurrentWidget(ui.treeTab);
    ui.treeView->setFocus();
    QTest::keyClick(QApplication::focusWidget(), 'a');
    QTest::keyClick(QApplication::focusWidget(), 't');
    EXPECT_EQ(addTasks, 1);
}

// The running session's bar names its task: a short title whole, a long one as far as the bar's
// room holds it, cut with an ellipsis where the bar ends, never clipped mid-word; the bar holds
// no more of a long title than it can show.
TEST_F(MainCommandsTest, TheSessionBarShowsTheTitleAsFarAsItsRoomHolds)
{
    std::string longTitle;
    while (longTitle.size() < 100000)
        longTitle += "Quarterly report of the northern region ";
    const struct
    {
        int width;
        std::string title;
        bool whole;
    } cases[] = {
        { 1280, "Call Anna", true },
        { 1280, longTitle, false },
        { 1920, longTitle, false },
    };
    RecordingWindow* window = showWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.whole ? " short" : " long"));
        window->resize(c.width, 700);
        DiaryEntry* task = addEntry(nullptr, c.title);
        ASSERT_EQ(plan->startSession(task->getId(), -1), OVErrC_ok);
        ASSERT_EQ(window->updateWindow(), OVErrC_ok);
        OvTest::settleLayouts();
        QPushButton* bar = nullptr;
        for (auto* button : window->findChildren<OVButtonQt*>()) {
            if (button->action() == window->form().actionGoToSession)
                bar = button;
        }
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
        const QString shown = bar->text();
        const QString time = QString::fromStdString("["
            + task->getSpent()->getCurrentSession().getSlot().getDuration().toText(true) + "] ");
        ASSERT_TRUE(shown.startsWith(time)) << shown.toStdString();
        const QString title = shown.mid(time.size());
        if (c.whole) {
            EXPECT_EQ(title.toStdString(), c.title);
        } else {
            // At least the first words, as the bar has room for many more.
            EXPECT_TRUE(title.startsWith("Quarterly report of the northern region"))
                << shown.toStdString();
            EXPECT_TRUE(title.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_LT(shown.size(), 1000);
        }
        EXPECT_LE(bar->fontMetrics().horizontalAdvance(shown), bar->width());
        OvTest::saveScreenshot(window, QString("session_title_%1").arg(c.width));
        ASSERT_EQ(plan->stopSession(), OVErrC_ok);
    }
}

// A person deleted in the people list leaves the details of their task at once: the task shows
// the person who took it over.
TEST_F(MainCommandsTest, DeletingAPersonShowsInTheDetailsAtOnce)
{
    // The project's people list: everybody of the plan.
    struct PeopleHooks : ProductHooks
    {
        void getResources(Diary& diary, OVPtrArray<Resource>& out) override
        {
            for (int i = 0; i < diary.getResourceCount(); ++i)
                out.add(diary.getResourceAt(i));
        }
    } people;
    auto* window = OvMainTest::openPlanWindow<RecordingWindow>(dir, files, params, &people, plan);
    window->show();
    const Ui_DiaryMainQt& ui = window->form();
    ui.mainTab->setCurrentWidget(ui.treeTab);
    auto* bert = new Resource();
    bert->setName("Bertram");
    ASSERT_EQ(plan->addObject(bert, plan, "R", "", -1, "Add Bertram"), OVErrC_ok);
    const int bertId = bert->getId();
    const std::string owner = plan->getResourceAt(0)->getName();
    DiaryEntry* task = addEntry(nullptr, "Report");
    task->getProps()->setResource(bertId);
    ASSERT_EQ(plan->commitTransaction("Bertram's"), OVErrC_ok);
    const int id = task->getId();
    settle(window, plan);
    select(window, { { id, -1 } });
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    ASSERT_NE(shownOf(window, id).find("Bertram"), std::string::npos) << shownOf(window, id);

    bool deleted = false;
    std::string whileOpen;
    OvTest::answerModal([&](QWidget* modal) {
        auto* list = qobject_cast<ResourcesQt*>(modal);
        ASSERT_NE(list, nullptr) << modal->metaObject()->className();
        QTreeWidgetItem* row = list->resourceList()->findItem(bertId, -1);
        ASSERT_NE(row, nullptr);
        list->resourceList()->clearSelection();
        row->setSelected(true);
        list->delete_pressed();
        deleted = plan->getResource(bertId) == nullptr;
        // The list stays open over the window, whose details the user sees beside it.
        whileOpen = shownOf(window, id);
        list->close_pressed();
    });
    ui.actionResources->trigger();
    ASSERT_TRUE(deleted);
    EXPECT_EQ(whileOpen.find("Bertram"), std::string::npos) << whileOpen;
    EXPECT_NE(whileOpen.find(owner), std::string::npos) << whileOpen;
    const std::string shown = shownOf(window, id);
    OvTest::saveScreenshot(window, "persondeleted");
    EXPECT_EQ(shown.find("Bertram"), std::string::npos) << shown;
    EXPECT_NE(shown.find(owner), std::string::npos) << shown;
}

// Find's next match becomes the tree's current and selected row, so that the row the user sees
// is the one Edit opens.
TEST_F(MainCommandsTest, FindNextMovesTheTreesRowToTheMatch)
{
    RecordingWindow* window = showWindow();
    const Ui_DiaryMainQt& ui = window->form();
    ui.mainTab->setCurrentWidget(ui.treeTab);
    QCoreApplication::processEvents();
    // The search reads the entries' variables.
    const auto entry = [&](const char* title, const char* topic) {
        DiaryEntry* made = addEntry(nullptr, title);
        made->addVariable(new OVVariable("Topic", topic, true));
        EXPECT_EQ(plan->commitTransaction("Topic"), OVErrC_ok);
        return made->getId();
    };
    const int first = entry("First", "a match");
    const int other = entry("Other", "none");
    const int second = entry("Second", "another match");
    ASSERT_EQ(window->updateWindow(), OVErrC_ok);
    DiaryTreeQt* tree = ui.treeView;
    QTreeWidgetItem* otherRow = tree->findItem(other, -1);
    ASSERT_NE(otherRow, nullptr);
    QTest::mouseClick(
        tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(otherRow).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(window->selection().getFirstId(), other);
    ASSERT_EQ(tree->currentItem(), otherRow);

    ASSERT_EQ(ui.searchField->openSearch(plan, "E", "Title", std::string()), OVErrC_ok);
    QTest::keyClicks(ui.searchField->searchField(), "match");
    for (const int match : { first, second, first }) {
        QTest::keyClick(ui.searchField->searchField(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->selection().getFirstId(), match);
        ASSERT_NE(tree->currentItem(), nullptr);
        EXPECT_EQ(tree->currentItem(), tree->findItem(match, -1));
        const QList<QTreeWidgetItem*> rows = tree->selectedItems();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.front(), tree->findItem(match, -1));
    }
    OvTest::saveScreenshot(window, "findnext");
}

} // namespace

// Postpone's Hour, Day, Week and Month buttons with Both, and Ok, put each appointment onto each
// change night as the action reads what the dialog hands it: by days each end at its own time on
// that night's clock, by an hour both ends an hour later; none of no length or an hour too long,
// every end in its clock's code, saved and read back.
TEST_F(MainCommandsTest, PostponeDialogPutsEachEndAtItsTimeOnTheClock)
{
    using namespace OvSlotMoves;
    RecordingWindow* window = showWindow();
    for (const Move& move : { hourMove, dayMove, weekMove, monthMove }) {
        SCOPED_TRACE(move.name);
        // Each night's appointments, by id, as they were before the move.
        std::vector<std::vector<std::pair<int, OVDateSlot>>> moved;
        forEachNight([&](const ChangeNight& night) {
            moved.emplace_back();
            for (const Appointment& a : appointments) {
                DiaryEntry* entry = addEntry(nullptr, a.name, 'A');
                const OVDateSlot original = originalOf(night, a, move);
                entry->getSpent()->setDate(original);
                ASSERT_EQ(plan->commitTransaction("Dates"), OVErrC_ok);
                select(window, { { entry->getId(), -1 } });
                OvTest::answerModal([&move](QWidget* widget) {
                    auto* dialog = qobject_cast<PostponeQt*>(widget);
                    ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
                    EXPECT_TRUE(dialog->button("bothRadio")->isChecked());
                    QTest::mousePress(dialog->button(move.button), Qt::LeftButton);
                    QTest::mousePress(TaskDialogTest::buttonOf(dialog, "Ok"), Qt::LeftButton);
                });
                window->on_actionPostpone_triggered();
                moved.back().emplace_back(entry->getId(), original);
            }
        });
        ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
        window = openAgain(plan->getCompleteFile());
        ASSERT_NE(window, nullptr);
        std::size_t n = 0;
        forEachNight([&](const ChangeNight& night) {
            ASSERT_LT(n, moved.size());
            for (std::size_t i = 0; i < std::size(appointments); ++i) {
                SCOPED_TRACE(appointments[i].name);
                const auto& [id, original] = moved[n][i];
                expectMoved(night, appointments[i], move, original,
                    plan->getEntry(id)->getSpent()->getDate());
            }
            ++n;
        });
    }
}

namespace {

// Presses the dialog's buttons by object name, as a user presses them: a name of a radio button
// or the Reverse box checks it, any other button is pressed.
void pressAll(PostponeQt* dialog, const std::vector<const char*>& names)
{
    for (const char* name : names) {
        QAbstractButton* button = dialog->button(name);
        ASSERT_NE(button, nullptr) << name;
        if (button->isCheckable())
            button->setChecked(true);
        else
            QTest::mousePress(button, Qt::LeftButton);
    }
}

} // namespace

// The Postpone dialog pressed as a user presses it, then Ok and the window's action: presses add
// up from where they began, so that a day there and back moves nothing (a first pass of the
// repeated hour keeps its pass), 24 presses of Hour are 24 hours, and a meeting the clock bent
// moved on again is back at its hours; Start alone past the end is refused under the fields with
// why, and Ok then stores nothing.  Saved and read back.
TEST_F(MainCommandsTest, PostponeDialogAddsUpItsPressesAndRefusesAStartPastItsEnd)
{
    RecordingWindow* window = showWindow();
    const std::vector<const char*> hours(24, "hourButton");
    const struct
    {
        const char* name;
        const char* tz;
        OVDate start; // universal time
        OVDate end;
        std::vector<const char*> presses;
        const char* shown; // after, with the codes; empty: as it was
        const char* reason; // shown under the fields; empty: none
    } cases[] = {
        { "a day there and back", tzNewYork, OVDate(2026, 10, 0, 5, 30, 0, 0, 0),
            OVDate(2026, 10, 0, 5, 45, 0, 0, 0), { "dayButton", "backCheckbox", "dayButton" }, "",
            "" },
        { "24 hours", tzBerlin, OVDate(2026, 2, 27, 9, 0, 0, 0, 0),
            OVDate(2026, 2, 27, 10, 0, 0, 0, 0), hours,
            "2026-03-29 11:00 GMT+01 DST to 12:00 GMT+01 DST", "" },
        { "two days over the skip", tzBerlin, OVDate(2026, 2, 27, 0, 30, 0, 0, 0),
            OVDate(2026, 2, 27, 1, 30, 0, 0, 0), { "dayButton", "dayButton" },
            "2026-03-30 01:30 GMT+01 DST to 02:30 GMT+01 DST", "" },
        { "start past its end", tzBerlin, OVDate(2026, 2, 27, 21, 0, 0, 0, 0),
            OVDate(2026, 2, 28, 4, 0, 0, 0, 0), { "startRadio", "dayButton" }, "",
            "Start: the start would come after the end; nothing is moved" },
    };
    std::vector<std::pair<int, OVDateSlot>> made;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneScope zone(c.tz);
        OVDate start = c.start;
        start.setTimeZone(OVZoneLocal);
        OVDate end = c.end;
        end.setTimeZone(OVZoneLocal);
        DiaryEntry* entry = addEntry(nullptr, c.name, 'A');
        const int id = entry->getId();
        entry->getSpent()->setDate(OVDateSlot(start, end));
        ASSERT_EQ(plan->commitTransaction("Dates"), OVErrC_ok);
        const OVDateSlot was = plan->getEntry(id)->getSpent()->getDate();
        const int steps = transactions();
        select(window, { { id, -1 } });
        OvTest::answerModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<PostponeQt*>(widget);
            ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
            pressAll(dialog, c.presses);
            const auto* reason = dialog->findChild<QLabel*>("reasonLabel");
            ASSERT_NE(reason, nullptr);
            EXPECT_EQ(reason->isVisible(), *c.reason != 0);
            EXPECT_EQ(reason->text().toStdString(), c.reason);
            if (*c.reason) {
                EXPECT_EQ(dialog->startField()->text().toStdString(), was.getStart().format("%C"));
                OvTest::saveScreenshot(dialog, "postpone-refused-start");
            }
            QTest::mousePress(TaskDialogTest::buttonOf(dialog, "Ok"), Qt::LeftButton);
        });
        window->on_actionPostpone_triggered();
        EXPECT_FALSE(OVError::instance()->hasPendingError());
        const OVDateSlot slot = plan->getEntry(id)->getSpent()->getDate();
        if (*c.shown) {
            EXPECT_EQ(
                slot.getStart().format("%Y-%m-%d %H:%M %Z to ") + slot.getEnd().format("%H:%M %Z"),
                c.shown);
        } else {
            EXPECT_EQ(slot.getStart(), was.getStart()) << slot.getStart().format("%C %Z");
            EXPECT_EQ(slot.getEnd(), was.getEnd()) << slot.getEnd().format("%C %Z");
            EXPECT_EQ(transactions(), steps);
        }
        made.emplace_back(id, slot);
    }
    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    window = openAgain(plan->getCompleteFile());
    ASSERT_NE(window, nullptr);
    for (const auto& [id, slot] : made) {
        EXPECT_EQ(plan->getEntry(id)->getSpent()->getDate().getStart(), slot.getStart());
        EXPECT_EQ(plan->getEntry(id)->getSpent()->getDate().getEnd(), slot.getEnd());
    }
}

// The Postpone dialog near both ends of the years a date may hold, on a machine in Berlin: a press
// that would move a date past the last minute of 9997 or before 1 January of year 1 is refused
// under the fields with the date reader's reason, naming the field whose date would leave them,
// and Ok then stores nothing and makes no step; a typed offset past them keeps the dialog open
// with why; a press that stays within them moves.  Saved and reopened, every date reads back as
// stored.
TEST_F(MainCommandsTest, PostponeDialogKeepsEveryDateWithinTheYears)
{
    RecordingWindow* window = showWindow();
    const ZoneScope berlin(tzBerlin);
    const auto local = [](int year, int month, int day, int hour) {
        return OVDate(year, month - 1, day - 1, hour, 0, 0, 0, OVZoneLocal);
    };
    const std::string years = "the year must be 1 to 9997";
    const struct
    {
        const char* name;
        char type; // 'A' an appointment, 'T' a task
        OVDate start; // a task's start-after
        OVDate end; // a task's due
        std::vector<const char*> presses;
        const char* typed; // into the first field, before Ok; null: nothing typed
        std::string reason; // shown under the fields; empty: none
        const char* shown; // the dates after; empty: as they were
    } cases[] = {
        { "the last evening a day on", 'A', local(9997, 12, 31, 22), local(9997, 12, 31, 23),
            { "dayButton" }, nullptr, "Start: " + years + "; nothing is moved", "" },
        { "the last evening an hour on", 'A', local(9997, 12, 31, 22), local(9997, 12, 31, 23),
            { "hourButton" }, nullptr, "End: " + years + "; nothing is moved", "" },
        { "the last day's due a day on", 'T', local(9997, 12, 30, 9), local(9997, 12, 31, 17),
            { "dayButton" }, nullptr, "Due: " + years + "; nothing is moved", "" },
        { "the first morning a day back", 'A', local(1, 1, 1, 10), local(1, 1, 1, 11),
            { "backCheckbox", "dayButton" }, nullptr, "Start: " + years + "; nothing is moved",
            "" },
        { "the first morning's start a year back", 'T', local(1, 1, 1, 9), local(1, 1, 5, 17),
            { "backCheckbox", "startRadio", "yearButton" }, nullptr,
            "After: " + years + "; nothing is moved", "" },
        { "8000 years typed", 'A', local(2026, 5, 5, 10), local(2026, 5, 5, 11), {}, "+8000 Years",
            "Start: +8000 Years is no date: " + years, "" },
        { "the evening before the last a day on", 'A', local(9997, 12, 30, 22),
            local(9997, 12, 30, 23), { "dayButton" }, nullptr, "",
            "9997-12-31 22:00 to 9997-12-31 23:00" },
        { "the first morning a day on", 'A', local(1, 1, 1, 10), local(1, 1, 1, 11),
            { "dayButton" }, nullptr, "", "0001-01-02 10:00 to 0001-01-02 11:00" },
    };
    const auto datesOf = [this](int id) {
        const DiaryEntry* entry = plan->getEntry(id);
        if (entry->getEntryType() == 'T')
            return std::pair { entry->getTime()->getOwnStartAfter(),
                entry->getTime()->getOwnDue() };
        return std::pair { entry->getSpent()->getDate().getStart(),
            entry->getSpent()->getDate().getEnd() };
    };
    std::vector<std::pair<int, std::pair<OVDate, OVDate>>> made;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryEntry* entry = addEntry(nullptr, c.name, c.type);
        const int id = entry->getId();
        if (c.type == 'A') {
            entry->getSpent()->setDate(OVDateSlot(c.start, c.end));
        } else {
            entry->getTime()->setStartAfter(c.start);
            entry->getTime()->setDue(c.end);
        }
        ASSERT_EQ(plan->commitTransaction("Dates"), OVErrC_ok);
        const std::pair<OVDate, OVDate> was = datesOf(id);
        const int steps = transactions();
        select(window, { { id, -1 } });
        OvTest::answerModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<PostponeQt*>(widget);
            ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
            pressAll(dialog, c.presses);
            if (c.typed) {
                TaskDialogTest::typeInto(dialog->startField(), c.typed);
                QTest::mousePress(TaskDialogTest::buttonOf(dialog, "Ok"), Qt::LeftButton);
            }
            const auto* reason = dialog->findChild<QLabel*>("reasonLabel");
            ASSERT_NE(reason, nullptr);
            EXPECT_EQ(reason->isVisible(), !c.reason.empty());
            EXPECT_EQ(reason->text().toStdString(), c.reason);
            if (!c.reason.empty() && !c.typed)
                EXPECT_EQ(dialog->startField()->text().toStdString(), c.start.format("%C"));
            if (!c.typed) {
                QTest::mousePress(TaskDialogTest::buttonOf(dialog, "Ok"), Qt::LeftButton);
                return;
            }
            EXPECT_TRUE(dialog->isVisible()) << "Ok closed the dialog";
            QTest::mousePress(TaskDialogTest::buttonOf(dialog, "Cancel"), Qt::LeftButton);
        });
        window->on_actionPostpone_triggered();
        EXPECT_FALSE(OVError::instance()->hasPendingError());
        const std::pair<OVDate, OVDate> now = datesOf(id);
        if (*c.shown) {
            EXPECT_EQ(now.first.format("%Y-%m-%d %H:%M to ") + now.second.format("%Y-%m-%d %H:%M"),
                c.shown);
        } else {
            EXPECT_EQ(now, was) << now.first.format("%C") << " " << now.second.format("%C");
            EXPECT_EQ(transactions(), steps);
        }
        made.emplace_back(id, now);
    }
    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    window = openAgain(plan->getCompleteFile());
    ASSERT_NE(window, nullptr);
    for (const auto& [id, dates] : made)
        EXPECT_EQ(datesOf(id), dates) << plan->getEntry(id)->getProps()->getTitle();
}

// A due, a start and an appointment held at a code a version before offered and no clock shows
// ("GMT+14 DST", +15:00): the Postpone dialog Ok'd untouched stores nothing and says nothing;
// Both and Day moves each a day on its clock, its code kept.  Saved and read back.
TEST_F(MainCommandsTest, PostponeDialogMovesADateHeldAtAKeptCode)
{
    RecordingWindow* window = showWindow();
    const ZoneScope berlin(tzBerlin);
    const int kept = 100801;
    const OVDate held(2026, 11, 21, 22, 0, 0, 0, kept);
    ASSERT_EQ(held.getTimeZone(), kept);
    DiaryEntry* task = addEntry(nullptr, "Weekly call");
    const int taskId = task->getId();
    task->getTime()->setStartAfter(held);
    task->getTime()->setDue(held + OVDuration(3600));
    DiaryEntry* meeting = addEntry(nullptr, "Line Islands", 'A');
    const int meetingId = meeting->getId();
    meeting->getSpent()->setDate(OVDateSlot(held, held + OVDuration(3600)));
    ASSERT_EQ(plan->commitTransaction("Dates"), OVErrC_ok);
    const auto datesOf = [this](int id) {
        const DiaryEntry* entry = plan->getEntry(id);
        return entry->getEntryType() == 'T'
            ? std::pair { entry->getTime()->getOwnStartAfter(), entry->getTime()->getOwnDue() }
            : std::pair { entry->getSpent()->getDate().getStart(),
                  entry->getSpent()->getDate().getEnd() };
    };
    for (const int id : { taskId, meetingId }) {
        SCOPED_TRACE(id == taskId ? "task" : "appointment");
        const auto was = datesOf(id);
        for (const bool day : { false, true }) {
            SCOPED_TRACE(day ? "a day" : "untouched");
            const int steps = transactions();
            select(window, { { id, -1 } });
            OvTest::answerModal([day](QWidget* widget) {
                auto* dialog = qobject_cast<PostponeQt*>(widget);
                ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
                if (day)
                    pressAll(dialog, { "bothRadio", "dayButton" });
                QTest::mousePress(TaskDialogTest::buttonOf(dialog, "Ok"), Qt::LeftButton);
                EXPECT_FALSE(dialog->isVisible());
            });
            window->on_actionPostpone_triggered();
            EXPECT_FALSE(OVError::instance()->hasPendingError());
            OvTest::dropPendingErrors();
            const auto now = datesOf(id);
            const OVDuration moved(day ? 1 : 0, 0, 0);
            EXPECT_EQ(now.first, was.first + moved) << now.first.format("%C %Z");
            EXPECT_EQ(now.second, was.second + moved) << now.second.format("%C %Z");
            EXPECT_EQ(now.first.getTimeZone(), kept);
            EXPECT_EQ(now.second.getTimeZone(), kept);
            EXPECT_EQ(transactions(), steps + (day ? 1 : 0));
        }
    }
    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    window = openAgain(plan->getCompleteFile());
    ASSERT_NE(window, nullptr);
    for (const int id : { taskId, meetingId }) {
        EXPECT_EQ(datesOf(id).first, held + OVDuration(1, 0, 0));
        EXPECT_EQ(datesOf(id).second, held + OVDuration(1, 3600, 0));
    }
}
