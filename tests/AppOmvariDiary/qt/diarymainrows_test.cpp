// The main window acts on the row the user sees highlighted, and a cancelled editor changes
// nothing.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entrydepend.h"
#include "AppOmvariDiary/diary/entry/entrypriority.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/exchange/timesheet.h"
#include "AppOmvariDiary/diary/exchange/timesheetrow.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/editor/createentryqt.h"
#include "AppOmvariDiary/qt/editor/diaryentryqt.h"
#include "AppOmvariDiary/qt/views/dayviewqt.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "AppOmvariDiary/qt/views/entrydetailsqt.h"
#include "AppOmvariDiary/qt/views/summarypageqt.h"
#include "AppOmvariDiary/qt/views/tasklistqt.h"
#include "AppOmvariDiary/qt/views/timesheetqt.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "AppOmvariDiary/qt/worktime/resourcesqt.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/db/storage/ovdbindex.h"
#include "LibDatabase/db/storage/ovdbstorage.h"
#include "LibDatabase/qt/ovdbclipboardqt.h"
#include "LibDatabase/qt/ovqueryresultqt.h"
#include "LibDatabase/qt/ovsearchfieldqt.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovduration.h"
#include "LibDateQt/ovcalendarmgrqt.h"
#include "LibGui/qt/widgets/ovtablewidgetqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"
#include "tests/AppOmvariDiary/plantestsupport.h"
#include "tests/AppOmvariDiary/qt/mainwindowfixture.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/recorders.h"
#include "tests/common/errorscope.h"
#include "tests/common/filefaults.h"
#include "tests/common/raisedcapture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Omvari;

// Answers every message box with the button of pressCaption and every
// question with the button of that caption, else its Escape answer.
class Boxes : public OvTest::BoxRecorder
{
public:
    int choose(QWidget*, QMessageBox::Icon, const QString& title, const QString&,
        const Buttons& buttons, int, int escapeIndex) override
    {
        chosen.push_back(title.toStdString());
        for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
            if (QString(buttons[i].first).remove(QLatin1Char('&'))
                == QString::fromStdString(pressCaption))
                return i;
        }
        return escapeIndex;
    }
    std::vector<std::string> chosen; // the questions' titles
};

std::string readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

class MainRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        boxes.pressCaption = "Yes";
        window = OvMainTest::openPlanWindow<DiaryMainQt>(dir, files, params, &hooks, plan);
        window->show();
        OvTest::settleLayouts();
        ui().mainTab->setCurrentWidget(ui().treeTab);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        DiaryMainQt::closeMainWindows();
        OvTest::dropPendingErrors();
    }
    const Ui_DiaryMainQt& ui() const { return window->form(); }
    DiaryTreeQt* tree() const { return ui().treeView; }
    int addEntry(int parentId, const std::string& title, int specId = -1,
        const std::string& member = std::string())
    {
        DiaryEntry* entry
            = OvPlanTest::addEntry(*plan, plan->getEntry(parentId), 'T', title, member, specId);
        EXPECT_EQ(plan->commitTransaction("Add " + title), OVErrC_ok);
        return entry ? entry->getId() : -1;
    }
    int addSpec(const std::string& name, const std::string& text)
    {
        return OvPlanTest::addSpec(*plan, name, text);
    }
    void settle()
    {
        QCoreApplication::processEvents();
        ASSERT_EQ(window->updateWindow(), OVErrC_ok);
        QCoreApplication::processEvents();
    }
    QTreeWidgetItem* rowOf(int id) const { return tree()->findItem(id, -1); }
    std::string titleOf(int id) const
    {
        const DiaryEntry* entry = plan->getEntry(id);
        return entry ? entry->getProps()->getTitle() : std::string();
    }
    // A click on the row's title, scrolled to first, as the user makes it.
    void click(int id)
    {
        QTreeWidgetItem* row = rowOf(id);
        ASSERT_NE(row, nullptr) << titleOf(id);
        tree()->scrollToItem(row);
        const QRect shown = tree()->visualItemRect(row);
        const QPoint at(std::max(shown.left(), 0) + 30, shown.center().y());
        // On the title, in the tree's left half: a click there leaves the details pane as it is.
        QTest::mouseMove(tree()->viewport(), at);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->selection().getFirstId(), id) << titleOf(id);
        ASSERT_TRUE(window->isTabsShown());
    }
    // A Ctrl-click on the row's title: the row joins the highlighted ones and becomes the current.
    void ctrlClick(int id)
    {
        tree()->scrollToItem(rowOf(id));
        const QRect shown = tree()->visualItemRect(rowOf(id));
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::ControlModifier,
            QPoint(std::max(shown.left(), 0) + 30, shown.center().y()));
        QCoreApplication::processEvents();
    }
    // The texts of the fields of the editor that open shows, once loaded, a line each; the
    // editor is cancelled.
    std::string editorTexts(const std::function<void()>& open)
    {
        std::string shown;
        bool closed = false;
        OvTest::answerModal([&](QWidget* widget) {
            auto* editor = qobject_cast<DiaryEntryQt*>(widget);
            ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
            const auto texts = [editor] {
                std::string all;
                for (const QLineEdit* field : editor->findChildren<QLineEdit*>()) {
                    if (!field->text().isEmpty())
                        all += field->text().toStdString() + "\n";
                }
                return all;
            };
            ASSERT_TRUE(QTest::qWaitFor([&] { return !texts().empty(); }, 60000));
            shown = texts();
            for (QPushButton* button : editor->findChildren<QPushButton*>()) {
                if (button->text() == "Cancel" && button->isVisible()) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    closed = true;
                    return;
                }
            }
            ADD_FAILURE() << "no Cancel";
        });
        open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return closed || HasFailure(); }, 120000));
        settle();
        return shown;
    }
    // The id of the one highlighted row, which is the current one; -1 otherwise.
    int highlighted() const
    {
        const QList<QTreeWidgetItem*> selected = tree()->selectedItems();
        if (selected.size() != 1 || tree()->currentItem() != selected.front())
            return -1;
        return OVTreeWidgetQt::itemId(selected.front());
    }
    std::string details() const
    {
        return ui().entryDisplay->detailsField()->toPlainText().toStdString();
    }
    // The window's entry is the highlighted one: its selection, the details pane.
    void expectCurrent(int id)
    {
        EXPECT_EQ(highlighted(), id) << "highlighted, expected " << titleOf(id);
        ASSERT_EQ(window->selection().count(), 1);
        EXPECT_EQ(window->selection().getFirstId(), id) << titleOf(id);
        EXPECT_EQ(ui().entryDisplay->entryId(), id) << titleOf(id);
        EXPECT_NE(details().find(titleOf(id)), std::string::npos) << details();
    }
    int transactions() const { return plan->getDBIndex().getTransactionCount(); }
    // The ids the entry depends on, in their order.
    std::vector<int> dependsOn(int id) const
    {
        std::vector<int> ids;
        const EntryDepend* depend = plan->getEntry(id)->getDepend();
        for (int i = 0; i < depend->getDependIdCount(); ++i)
            ids.push_back(depend->getDependId(i));
        return ids;
    }
    // The ways rows move under a highlight between the clicks and the action: before runs
    // before the rows are highlighted, move after.
    struct RowsMove
    {
        const char* name;
        std::function<void()> before;
        std::function<void()> move;
    };
    // A new sort order, and an Undo that takes a highlighted row's new title back: the row,
    // titled was, is renamed to title (shown last once sorted) before the highlight.
    std::vector<RowsMove> rowsMoves(int renamed, const std::string& was, const std::string& title)
    {
        const auto sortAlphabetically = [this] {
            ui().actionAlphabetical->trigger();
            settle();
        };
        return {
            { "Sort By Alphabetical", [] {}, sortAlphabetically },
            { "Undo of a rename",
                [=] {
                    sortAlphabetically();
                    plan->getEntry(renamed)->getProps()->setTitle(title);
                    ASSERT_EQ(plan->commitTransaction("Rename"), OVErrC_ok);
                    settle();
                },
                [=] {
                    ui().actionUndo->trigger();
                    settle();
                    ASSERT_EQ(titleOf(renamed), was);
                } },
        };
    }

    OvTest::TempParams params;
    Boxes boxes;
    // Submit in the Timesheet writes the hours into the plan, and People lists everyone, as the
    // project kind's.
    struct SheetHooks : OvMainTest::ProductHooks
    {
        int saveTimesheet(Timesheet* sheet, Diary& diary) override { return sheet->save(diary); }
        void getResources(Diary& diary, OVPtrArray<Resource>& out) override
        {
            for (int i = 0; i < diary.getResourceCount(); ++i)
                out.add(diary.getResourceAt(i));
        }
    } hooks;
    QTemporaryDir dir;
    Diary* plan = nullptr;
    DiaryMainQt* window = nullptr;
    int files = 0;
};

// A plan of folders (whose type holds tasks, so that Create Child opens the
// editor at once), tasks and enough rows below them for a page.
class HighlightTest : public MainRowsTest
{
protected:
    void SetUp() override
    {
        MainRowsTest::SetUp();
        taskSpec = addSpec("Task", "$<EntryType> = init(\"Task\");\n");
        const int folderSpec = addSpec("TaskFolder", "$[Tasks] = ${Task}[];\n");
        alpha = addEntry(-1, "Alpha", folderSpec);
        alphaOne = addEntry(alpha, "Alpha one", taskSpec, "Tasks");
        addEntry(alpha, "Alpha two", taskSpec, "Tasks");
        beta = addEntry(-1, "Beta", folderSpec);
        gamma = addEntry(-1, "Gamma");
        for (int i = 10; i < 50; ++i)
            addEntry(-1, "Filler " + std::to_string(i));
        omega = addEntry(-1, "Omega");
        settle();
    }
    // The user opens Alpha by hand; Alpha is the row to start from.
    int openAlpha()
    {
        rowOf(alpha)->setExpanded(true);
        settle();
        EXPECT_EQ(rowOf(alpha)->childCount(), 2);
        return alpha;
    }
    int taskSpec = -1;
    int alpha = -1;
    int alphaOne = -1;
    int beta = -1;
    int gamma = -1;
    int omega = -1;
};

// Create Child and the context menu opened from the keyboard after a key take the highlighted
// row.  Then a click and each key: the row the keys highlight becomes the window's entry (its
// selection and the details pane), also after a refresh, and Delete removes that entry and only
// it.
TEST_F(HighlightTest, KeysMoveTheWindowsEntryWithTheHighlight)
{
    // Create Child after a key: under the highlighted folder.
    click(alpha);
    QTest::keyClick(tree(), Qt::Key_Down);
    QCoreApplication::processEvents();
    expectCurrent(beta);
    bool edited = false;
    OvTest::answerModal([&](QWidget* widget) {
        auto* editor = qobject_cast<DiaryEntryQt*>(widget);
        ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 60000));
        QTest::keyClicks(QApplication::focusWidget(), "New step");
        editor->ok_pressed();
        edited = true;
    });
    QTest::keyClick(tree(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited || HasFailure(); }, 120000));
    settle();
    EXPECT_EQ(plan->getEntry(alpha)->getChildCount(), 2);
    ASSERT_EQ(plan->getEntry(beta)->getChildCount(), 1);
    EXPECT_EQ(plan->getEntry(beta)->getChild(0)->getProps()->getTitle(), "New step");

    // The context menu opened from the keyboard acts on the highlighted row.
    click(gamma);
    QTest::keyClick(tree(), Qt::Key_Down);
    QCoreApplication::processEvents();
    const int below = highlighted();
    ASSERT_NE(below, gamma);
    const QPoint at = tree()->visualItemRect(tree()->currentItem()).center();
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, tree()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree(), &menuKey);
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* remove = nullptr;
    for (QAction* action : menu->actions()) {
        if (action == ui().actionDelete)
            remove = action;
    }
    ASSERT_NE(remove, nullptr);
    menu->close();
    remove->trigger();
    settle();
    EXPECT_EQ(plan->getEntry(below), nullptr);
    EXPECT_NE(plan->getEntry(gamma), nullptr);

    const struct
    {
        const char* name;
        std::function<int()> start; // the row clicked first
        std::function<void()> keys;
        std::function<int()> expected; // the row highlighted then; -1: any other row
    } cases[] = {
        { "Right into a folder", [&] { return alpha; },
            [&] {
                QTest::keyClick(tree(), Qt::Key_Right); // opens it
                settle();
                QTest::keyClick(tree(), Qt::Key_Right);
            },
            [&] { return alphaOne; } },
        { "Left out of a folder",
            [&] {
                openAlpha();
                return alphaOne;
            },
            [&] { QTest::keyClick(tree(), Qt::Key_Left); }, [&] { return alpha; } },
        { "Down", [&] { return beta; }, [&] { QTest::keyClick(tree(), Qt::Key_Down); },
            [&] { return gamma; } },
        { "Up", [&] { return gamma; }, [&] { QTest::keyClick(tree(), Qt::Key_Up); },
            [&] { return beta; } },
        { "Page Down", [&] { return beta; }, [&] { QTest::keyClick(tree(), Qt::Key_PageDown); },
            [] { return -1; } },
        { "Page Up", [&] { return omega; }, [&] { QTest::keyClick(tree(), Qt::Key_PageUp); },
            [] { return -1; } },
        { "Home", [&] { return gamma; }, [&] { QTest::keyClick(tree(), Qt::Key_Home); },
            [&] { return alpha; } },
        { "End", [&] { return beta; }, [&] { QTest::keyClick(tree(), Qt::Key_End); },
            [&] { return omega; } },
        { "A title's first letters", [&] { return alpha; }, [&] { QTest::keyClicks(tree(), "ga"); },
            [&] { return gamma; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int start = c.start();
        click(start);
        c.keys();
        QCoreApplication::processEvents();
        const int moved = highlighted();
        ASSERT_GE(moved, 0);
        ASSERT_NE(moved, start);
        if (c.expected() >= 0)
            EXPECT_EQ(moved, c.expected()) << titleOf(moved);
        expectCurrent(moved);
        // A refresh keeps both on it.
        settle();
        expectCurrent(moved);

        const int steps = transactions();
        const DiaryEntry* startParent = plan->getEntry(start)->getParentEntry();
        const bool startUnder = startParent && startParent->getId() == moved;
        // From the Edit menu: a key typed just before may still be the tree's search.
        ASSERT_TRUE(ui().actionDelete->isEnabled());
        ui().actionDelete->trigger();
        settle();
        EXPECT_EQ(plan->getEntry(moved), nullptr) << titleOf(moved);
        EXPECT_EQ(plan->getEntry(start) != nullptr, !startUnder) << titleOf(start);
        EXPECT_EQ(transactions(), steps + 1);
        ui().actionUndo->trigger();
        settle();
        ASSERT_NE(plan->getEntry(moved), nullptr);
        tree()->collapseAll();
        settle();
    }
}

// A new sort order places the rows anew: the highlight the keys moved and the window's entry stay
// on the same entry.
TEST_F(HighlightTest, ASortedTreeKeepsTheHighlightedEntry)
{
    click(beta);
    QTest::keyClick(tree(), Qt::Key_Down);
    QCoreApplication::processEvents();
    expectCurrent(gamma);
    for (QAction* order : { ui().actionAlphabetical, ui().actionApplication }) {
        SCOPED_TRACE(order->objectName().toStdString());
        order->trigger();
        settle();
        expectCurrent(gamma);
        ui().actionRecalculate->trigger();
        settle();
        expectCurrent(gamma);
    }
    OvTest::saveScreenshot(window, "highlightedrow");
    // The details pane opened (on a narrow screen over the whole window) shows it.
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    OvTest::settleLayouts();
    expectCurrent(gamma);
    OvTest::saveScreenshot(window, "highlightedrowdetails");
}

// Copies of a task with steps, pasted under a plain and under a repeating
// task; the plan is saved first, so that its files show what a change wrote.
class PasteTest : public MainRowsTest
{
protected:
    void SetUp() override
    {
        MainRowsTest::SetUp();
        // The plan's own entry type, which holds entries of its type.
        const int entrySpec = plan->findObjectSpec("Default")->getId();
        copied = addEntry(-1, "Website relaunch", entrySpec);
        for (const char* step : { "Draft", "Review", "Publish" }) {
            const int id = addEntry(copied, step, entrySpec, "Object");
            plan->getEntry(id)->getTime()->setDuration(OVDuration(700 * 3600));
        }
        plain = addEntry(-1, "Plain target", entrySpec);
        weekly = addEntry(-1, "Weekly status report", entrySpec);
        second = addEntry(-1, "Press release", entrySpec);
        DiaryEntry* repeating = plan->getEntry(weekly);
        repeating->getProps()->setResource(plan->getResourceAt(0)->getId());
        repeating->getTime()->setDuration(OVDuration(2 * 3600));
        repeating->getTime()->setStartAfter(OVDate(2026, 2, 2, 9, 0, 0, 0, 0));
        repeating->getTime()->setDue(OVDate(2026, 2, 6, 17, 0, 0, 0, 0));
        repeating->getRepeat()->setStartRepeat("+1 Week");
        repeating->getRepeat()->setDueRepeat("+1 Week");
        repeating->getRepeat()->setRepeating(true);
        ASSERT_EQ(plan->commitTransaction("Weekly"), OVErrC_ok);
        settle();
        click(copied);
        ui().actionCopy->trigger();
        settle();
    }
    // What the plan holds and would write, and its history.
    struct State
    {
        std::string text; // the whole plan as a save writes it
        std::string planFile;
        std::string partialFile;
        int steps = 0;
        std::string undo;
        bool needsSave = false;
        bool modified = false;
        bool operator==(const State& other) const
        {
            return text == other.text && planFile == other.planFile
                && partialFile == other.partialFile && steps == other.steps && undo == other.undo
                && needsSave == other.needsSave && modified == other.modified;
        }
    };
    // A plan text without its stamps of time: what autosave writes again
    // after the plan is read back is the same plan.
    static std::string withoutStamps(std::string text)
    {
        for (const std::string stamp : { "\n!D+WriteTime!", "\n!D+MT!" }) {
            for (std::size_t at = text.find(stamp); at != std::string::npos;
                 at = text.find(stamp, at))
                text.erase(at, text.find('\n', at + 1) - at);
        }
        return text;
    }
    std::string planText() { return withoutStamps(OvPlanTest::planText(*plan)); }
    State state()
    {
        const std::string file = plan->getCompleteFile();
        return { planText(), withoutStamps(readFile(QString::fromStdString(file))),
            readFile(QString::fromStdString(OVDatabase::makePartialPath(file))), transactions(),
            plan->getUndoText(), plan->needsSave(), plan->isModified() };
    }
    // The plan file as the disk holds it: a write shows in its bytes (their
    // stamps of time) or its time.
    std::pair<std::string, qint64> planFileAsWritten() const
    {
        const QString file = QString::fromStdString(plan->getCompleteFile());
        return { readFile(file), QFileInfo(file).lastModified().toMSecsSinceEpoch() };
    }
    // An autosave tick an hour later, as when the user leaves the program.
    void autosaveLater()
    {
        plan->setAutoSave(true);
        OVClock::setFixed(OVClock::nowMicroseconds() + 3600LL * 1000000);
        window->app_state_changed(Qt::ApplicationInactive);
        OVClock::clearFixed();
        QCoreApplication::processEvents();
    }
    // Paste As on the target: a type list, when one shows, is closed by
    // Escape (closeList) or answered by Return on its first type; the
    // editors, as they show, by answers in turn, and one more is a failure.
    void pasteAs(int target, const std::vector<std::function<void(QWidget*)>>& answers,
        bool closeList = false)
    {
        click(target);
        answerEditors(ui().actionPasteAs, answers, closeList);
    }
    // The action, on the entry clicked last, with its dialogs answered as pasteAs answers them.
    void answerEditors(QAction* action, const std::vector<std::function<void(QWidget*)>>& answers,
        bool closeList = false)
    {
        ASSERT_TRUE(action->isEnabled());
        answerModals([action] { action->trigger(); }, answers, closeList);
    }
    // What start opens (an action, a double-click), answered as pasteAs answers it.
    void answerModals(const std::function<void()>& start,
        const std::vector<std::function<void(QWidget*)>>& answers, bool closeList = false)
    {
        std::size_t next = 0;
        bool listClosed = false;
        QPointer<QWidget> answered;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == answered)
                return;
            // Keys act only in the active window, whose activation may lag behind the show.
            if (QApplication::activeWindow() != modal->window())
                return QApplication::setActiveWindow(modal->window());
            answered = modal;
            if (auto* list = qobject_cast<CreateEntryQt*>(modal)) {
                listClosed = closeList;
                if (closeList)
                    return escape(modal);
                return QTest::keyClick(list->createList(), Qt::Key_Return);
            }
            if (next < answers.size())
                return answers[next++](modal);
            ADD_FAILURE() << "one editor more than answered";
            escape(modal);
        });
        poll.start(10);
        start();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return listClosed || next == answers.size() || HasFailure(); }, 120000));
        poll.stop();
        settle();
    }
    // Copy (or action: Delete cuts) of the entries, selected together as the user does.
    void copy(const std::vector<int>& ids, QAction* action = nullptr)
    {
        click(ids.front());
        for (std::size_t i = 1; i < ids.size(); ++i) {
            const QRect shown = tree()->visualItemRect(rowOf(ids[i]));
            QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                QPoint(std::max(shown.left(), 0) + 30, shown.center().y()));
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(window->selection().count(), static_cast<int>(ids.size()));
        (action ? action : ui().actionCopy)->trigger();
        settle();
    }
    int childCount(int id) { return plan->getEntry(id)->getChildCount(); }
    // The plan a restart reads from the files as they stand, as after a crash.
    std::string recovered()
    {
        Diary restarted;
        int opened = OVErrC_ok;
        const OvTest::Raised raised = OvTest::catchRaised([&] {
            opened = restarted.openReadOnly(plan->getCompleteFile(), true, true, "", true);
        });
        EXPECT_EQ(opened, OVErrC_ok) << raised.details;
        // A plan opened read-only writes no plan text: its objects write themselves.
        std::ostringstream text;
        for (int i = 0; i < restarted.getObjectCount(); ++i)
            EXPECT_EQ(restarted.getObjectAt(i)->writeObject(text, restarted.getAppFileVersion()),
                OVErrC_ok);
        return withoutStamps(text.str());
    }
    static DiaryEntryQt* editorOf(QWidget* widget)
    {
        auto* editor = qobject_cast<DiaryEntryQt*>(widget);
        EXPECT_NE(editor, nullptr) << widget->metaObject()->className();
        return editor;
    }
    static void pressCancel(QWidget* widget)
    {
        for (QPushButton* button : widget->findChildren<QPushButton*>()) {
            if (button->text() == "Cancel" && button->isVisible())
                return QTest::mouseClick(button, Qt::LeftButton);
        }
        ADD_FAILURE() << "no Cancel";
    }
    static void pressOk(QWidget* widget)
    {
        if (DiaryEntryQt* editor = editorOf(widget))
            editor->ok_pressed();
    }
    // A title typed in the editor, then the program put in state, as when the user clicks
    // another program's window.
    std::function<void(QWidget*)> typeAndLeave(Qt::ApplicationState state, const std::string& title,
        const std::function<void(QWidget*)>& answer)
    {
        return [this, state, title, answer](QWidget* widget) {
            if (DiaryEntryQt* editor = editorOf(widget))
                editor->titleform_modified("Title", QString::fromStdString(title));
            window->app_state_changed(state);
            QCoreApplication::processEvents();
            answer(widget);
        };
    }
    static void escape(QWidget* widget)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : widget, Qt::Key_Escape);
    }

    int copied = -1;
    int plain = -1;
    int weekly = -1;
    int second = -1; // copied with the first where two are pasted
};

// Paste As answered Cancel or Escape in its editor changes nothing: no entry, no hidden copy,
// no step, nothing in the files, nothing for autosave; so does its type list closed by Escape,
// and so does a Paste As of an entry deleted just before (a cut), which a plan with that
// unsaved step keeps unsaved.  With two entries, a Cancel in either editor, also after an Ok
// in the first, takes back the whole paste.
// Answered Ok, Paste As and Paste add one copy, which one Undo takes back and Redo gives back;
// two entries Ok'd in both editors are one step too.
TEST_F(PasteTest, ACancelledPasteChangesNothing)
{
    const auto cancel = [](QWidget* widget) {
        auto* editor = qobject_cast<DiaryEntryQt*>(widget);
        ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
        for (QPushButton* button : editor->findChildren<QPushButton*>()) {
            if (button->text() == "Cancel" && button->isVisible())
                return QTest::mouseClick(button, Qt::LeftButton);
        }
        ADD_FAILURE() << "no Cancel";
    };
    const auto editorEscape = [](QWidget* widget) {
        ASSERT_NE(qobject_cast<DiaryEntryQt*>(widget), nullptr)
            << widget->metaObject()->className();
        escape(widget);
    };
    const auto ok = [](QWidget* widget) {
        auto* editor = qobject_cast<DiaryEntryQt*>(widget);
        ASSERT_NE(editor, nullptr) << widget->metaObject()->className();
        editor->ok_pressed();
    };
    for (const int target : { plain, weekly }) {
        SCOPED_TRACE(titleOf(target));
        const int duration = plan->getEntry(target)->getTime()->getDuration().getTotalSeconds();
        const struct
        {
            const char* name;
            std::vector<std::function<void(QWidget*)>> answers; // the editors', in turn
            bool closeList;
            bool afterDelete; // the copied entry deleted first, and that step not saved
            bool two; // two entries on the clipboard
        } cancels[] = {
            { "editor's Cancel", { cancel }, false, false, false },
            { "editor's Escape", { editorEscape }, false, false, false },
            { "type list's Escape", { editorEscape }, true, false, false },
            { "editor's Cancel after a Delete", { cancel }, false, true, false },
            { "first of two editors' Cancel", { cancel }, false, false, true },
            { "second editor's Cancel after the first's Ok", { ok, cancel }, false, false, true },
            { "second editor's Cancel after the first's Ok, after a Delete of two", { ok, cancel },
                false, true, true },
        };
        for (const auto& c : cancels) {
            SCOPED_TRACE(c.name);
            if (c.two && !c.afterDelete)
                copy({ copied, second });
            // Without autosave, so that the Delete's step stays unsaved.
            plan->setAutoSave(!c.afterDelete);
            if (c.afterDelete) {
                if (c.two)
                    copy({ copied, second }, ui().actionDelete);
                else
                    copy({ copied }, ui().actionDelete);
                ASSERT_EQ(plan->getEntry(copied), nullptr);
            } else {
                ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
                settle();
            }
            const State before = state();
            ASSERT_EQ(before.modified, c.afterDelete);
            const auto written = planFileAsWritten();
            pasteAs(target, c.answers, c.closeList);
            EXPECT_EQ(childCount(target), 0);
            EXPECT_EQ(plan->getEntry(copied) == nullptr, c.afterDelete);
            EXPECT_EQ(plan->getEntry(target)->getTime()->getDuration().getTotalSeconds(), duration);
            const State after = state();
            EXPECT_EQ(after.steps, before.steps);
            EXPECT_EQ(after.undo, before.undo);
            EXPECT_EQ(after.needsSave, before.needsSave);
            EXPECT_EQ(after.modified, before.modified);
            EXPECT_EQ(after.partialFile, before.partialFile);
            EXPECT_TRUE(after == before) << after.text;
            if (!c.afterDelete) {
                autosaveLater();
                EXPECT_TRUE(planFileAsWritten() == written) << "autosave wrote the plan again";
                if (c.two)
                    copy({ copied });
                continue;
            }
            // The Delete's own Undo brings the entry back, to copy again.
            ui().actionUndo->trigger();
            settle();
            ASSERT_NE(plan->getEntry(copied), nullptr);
            click(copied);
            ui().actionCopy->trigger();
            settle();
        }

        // Ok: one copy, with its steps, which one Undo takes back.
        for (QAction* action : { ui().actionPasteAs, ui().actionPaste }) {
            SCOPED_TRACE(action->objectName().toStdString());
            const std::string unpasted = planText();
            const int steps = transactions();
            if (action == ui().actionPaste) {
                click(target);
                action->trigger();
                settle();
            } else {
                pasteAs(target, { ok });
            }
            ASSERT_EQ(childCount(target), 1);
            EXPECT_EQ(plan->getEntry(target)->getChild(0)->getChildCount(), 3);
            EXPECT_EQ(transactions(), steps + 1);
            ui().actionUndo->trigger();
            settle();
            EXPECT_EQ(childCount(target), 0);
            // Redo gives the copy back whole, and Undo takes it again.
            ui().actionRedo->trigger();
            settle();
            ASSERT_EQ(childCount(target), 1);
            EXPECT_EQ(plan->getEntry(target)->getChild(0)->getChildCount(), 3);
            ui().actionUndo->trigger();
            settle();
            EXPECT_EQ(childCount(target), 0);
            EXPECT_EQ(plan->getEntry(target)->getTime()->getDuration().getTotalSeconds(), duration);
            EXPECT_EQ(planText(), unpasted);
        }

        // Two entries, Ok in both editors: one step, which one Undo takes back whole.
        copy({ copied, second });
        const std::string unpasted = planText();
        const int steps = transactions();
        pasteAs(target, { ok, ok });
        EXPECT_EQ(childCount(target), 2);
        EXPECT_EQ(transactions(), steps + 1);
        ui().actionUndo->trigger();
        settle();
        EXPECT_EQ(childCount(target), 0);
        EXPECT_EQ(planText(), unpasted);
        copy({ copied });
    }
}

// A Paste As cancelled (Escape or Cancel in its editor) while a step waits for Redo leaves Undo
// and Redo as they were, whatever the clipboard holds: rows deleted or cut and brought back by
// Undo, copied rows, cut rows.  The plan holds a change that waits uncommitted, as the calculation
// after an Undo leaves one: it joins no step and names none.  Redo then gives back
// the step it offered, and cut rows still warn before they are lost.
TEST_F(PasteTest, ACancelledPasteLeavesUndoAndRedoAsTheyWere)
{
    plan->setAutoSave(false);
    // A step of the user's, to be taken back and offered for Redo.
    const auto rename = [this] {
        plan->getEntry(plain)->getProps()->setTitle("Renamed");
        ASSERT_EQ(plan->commitTransaction("Rename"), OVErrC_ok);
        settle();
    };
    const auto undo = [this] {
        ui().actionUndo->trigger();
        settle();
    };
    const struct
    {
        const char* name;
        QAction* remove; // Delete or Cut of the copied entry, before the step Redo gives back
        bool undone; // the removal is itself the step undone
    } clipboards[] = {
        { "rows deleted and brought back by Undo", ui().actionDelete, true },
        { "rows cut and brought back by Undo", ui().actionCut, true },
        { "copied rows", nullptr, false },
        { "cut rows", ui().actionCut, false },
    };
    const struct
    {
        const char* name;
        std::function<void(QWidget*)> answer;
    } cancels[] = {
        { "Escape", [](QWidget* widget) { escape(widget); } },
        { "Cancel", [](QWidget* widget) { pressCancel(widget); } },
    };
    for (const auto& c : clipboards) {
        for (const auto& cancel : cancels) {
            SCOPED_TRACE(std::string(c.name) + ", " + cancel.name);
            if (c.remove)
                copy({ copied }, c.remove);
            if (!c.undone)
                rename();
            undo();
            ASSERT_TRUE(plan->canRedo());
            const bool cutHeld = window->getClipboard()->hasCutObjects();
            const std::string undoText = ui().actionUndo->text().toStdString();
            const std::string redoText = ui().actionRedo->text().toStdString();
            const int steps = transactions();
            const std::string before = planText();

            pasteAs(weekly, { cancel.answer });
            EXPECT_EQ(childCount(weekly), 0);
            EXPECT_EQ(ui().actionUndo->text().toStdString(), undoText);
            EXPECT_EQ(ui().actionRedo->text().toStdString(), redoText);
            EXPECT_TRUE(ui().actionRedo->isEnabled());
            EXPECT_TRUE(plan->canRedo());
            EXPECT_EQ(transactions(), steps);
            EXPECT_EQ(planText(), before);
            EXPECT_EQ(window->getClipboard()->hasCutObjects(), cutHeld);

            ui().actionRedo->trigger();
            settle();
            if (c.undone) {
                EXPECT_EQ(plan->getEntry(copied), nullptr) << "Redo did not delete again";
            } else {
                EXPECT_EQ(titleOf(plain), "Renamed") << "Redo did not rename again";
                undo();
            }
            // Back to the plan of the start, with the entry copied.
            if (c.remove)
                undo();
            ASSERT_NE(plan->getEntry(copied), nullptr);
            ASSERT_EQ(titleOf(plain), "Plain target");
            copy({ copied });
        }
    }

    // So does an entry's editor, cancelled.
    copy({ copied }, ui().actionDelete);
    undo();
    const std::string undoText = ui().actionUndo->text().toStdString();
    const int steps = transactions();
    click(weekly);
    answerEditors(ui().actionEdit, { [](QWidget* widget) { escape(widget); } });
    EXPECT_EQ(ui().actionUndo->text().toStdString(), undoText);
    EXPECT_EQ(ui().actionRedo->text().toStdString(), "Redo Delete Entry");
    EXPECT_EQ(transactions(), steps);
    ui().actionRedo->trigger();
    settle();
    EXPECT_EQ(plan->getEntry(copied), nullptr) << "Redo did not delete again";

    // A Paste there is its own one step, which one Undo takes back.
    undo();
    copy({ copied });
    const int pasteSteps = transactions();
    click(weekly);
    ui().actionPaste->trigger();
    settle();
    ASSERT_EQ(childCount(weekly), 1);
    EXPECT_EQ(transactions(), pasteSteps + 1);
    EXPECT_EQ(ui().actionUndo->text().toStdString(), "&Undo Paste objects");
    undo();
    EXPECT_EQ(childCount(weekly), 0);
}

// An editor open when the program loses the focus, is hidden or is suspended: Paste As (one
// copy, or two with the first Ok'd), Create Child and the entry editor, each with a title typed.
// Cancel then leaves the plan, its file and what a restart recovers from the files (a crash
// right after) as they were, and so does a save after it.  The save held for the editor runs
// once it has closed.
TEST_F(PasteTest, AnEditorCancelledAfterTheFocusWasLostLeavesThePlanAsItWas)
{
    const int duration = plan->getEntry(weekly)->getTime()->getDuration().getTotalSeconds();
    const struct
    {
        const char* name;
        QAction* action;
        bool two; // two entries on the clipboard, the first editor Ok'd
    } editors[] = {
        { "Paste As", ui().actionPasteAs, false },
        { "Paste As of two", ui().actionPasteAs, true },
        { "Create Child", ui().actionCreateChild, false },
        { "entry editor", ui().actionEdit, false },
    };
    for (const auto& e : editors) {
        for (const Qt::ApplicationState left :
            { Qt::ApplicationInactive, Qt::ApplicationHidden, Qt::ApplicationSuspended }) {
            SCOPED_TRACE(std::string(e.name) + ", state " + std::to_string(left));
            if (e.two)
                copy({ copied, second });
            plan->setAutoSave(true);
            ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
            settle();
            const State before = state();
            const std::string recoveredBefore = recovered();
            const std::string title = titleOf(weekly);
            std::vector<std::function<void(QWidget*)>> answers;
            if (e.two)
                answers.push_back(pressOk);
            answers.push_back(typeAndLeave(left, "Typed then cancelled", pressCancel));
            click(weekly);
            answerEditors(e.action, answers);
            EXPECT_EQ(childCount(weekly), 0);
            EXPECT_EQ(titleOf(weekly), title);
            EXPECT_EQ(plan->getEntry(weekly)->getTime()->getDuration().getTotalSeconds(), duration);
            const State after = state();
            EXPECT_EQ(after.text, before.text);
            EXPECT_EQ(after.planFile, before.planFile);
            EXPECT_EQ(after.modified, before.modified);
            EXPECT_EQ(after.needsSave, before.needsSave);
            if (left != Qt::ApplicationSuspended) {
                EXPECT_EQ(after.partialFile, before.partialFile);
                EXPECT_EQ(after.steps, before.steps);
                EXPECT_EQ(after.undo, before.undo);
            }
            EXPECT_EQ(recovered(), recoveredBefore) << "killed";
            window->app_state_changed(Qt::ApplicationActive);
            settle();
            ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
            EXPECT_EQ(recovered(), recoveredBefore) << "saved";
            if (e.two)
                copy({ copied });
        }
    }
}

// A session runs while a Paste As is cancelled: the session, its time and what else waits
// uncommitted (a title set as a command line sets it) stay; Stop Session records the whole
// time, which the plan keeps when saved and read again.  With one copy cancelled, and with two
// whose first is Ok'd.
TEST_F(PasteTest, ASessionRunningThroughACancelledPasteKeepsItsTime)
{
    const std::int64_t start = OVClock::nowMicroseconds();
    const std::int64_t hour = 3600LL * 1000000;
    OVDateSlot always;
    always.setInfinite();
    for (const bool two : { false, true }) {
        SCOPED_TRACE(two ? "two copies" : "one copy");
        plan->setAutoSave(true);
        OVClock::setFixed(start);
        click(plain);
        ui().actionStartSession->trigger();
        settle();
        ASSERT_EQ(plan->getSessionEntry(), plan->getEntry(plain));
        plan->getEntry(second)->getProps()->setTitle("Set by a command");
        OVClock::setFixed(start + 2 * hour);
        if (two)
            copy({ copied, second });
        std::vector<std::function<void(QWidget*)>> answers;
        if (two)
            answers.push_back(pressOk);
        answers.push_back(pressCancel);
        pasteAs(weekly, answers);
        EXPECT_EQ(childCount(weekly), 0);
        ASSERT_EQ(plan->getSessionEntry(), plan->getEntry(plain)) << "the session ended";
        EXPECT_EQ(titleOf(second), "Set by a command");
        OVClock::setFixed(start + 3 * hour);
        // The plan's own stop, as the window's after its question about the task's completion.
        ASSERT_EQ(plan->stopSession(), OVErrC_ok);
        settle();
        EXPECT_EQ(plan->getSessionEntry(), nullptr);
        const int spent = plan->getEntry(plain)->sumTimeSpent(always, -1).getTotalSeconds();
        EXPECT_EQ(spent, 3 * 3600);
        ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
        Diary restarted;
        ASSERT_EQ(restarted.openReadOnly(plan->getCompleteFile(), true, true, "", true), OVErrC_ok);
        ASSERT_NE(restarted.getEntry(plain), nullptr);
        EXPECT_EQ(restarted.getEntry(plain)->sumTimeSpent(always, -1).getTotalSeconds(), spent);
        EXPECT_EQ(restarted.getEntry(second)->getProps()->getTitle(), "Set by a command");
        OVClock::clearFixed();
        // The next round starts from a plan without the session's time.
        plan->getEntry(plain)->clearSpentSessions();
        plan->getEntry(second)->getProps()->setTitle("Press release");
        ASSERT_EQ(plan->commitTransaction("Clear"), OVErrC_ok);
        click(copied);
        ui().actionCopy->trigger();
        settle();
    }
}

// The neighbours of the held save.  An edit Ok'd after the focus was lost is one step, which
// one Undo takes back, and the save held for it writes it; so is a Paste As Ok'd then.  The
// save on losing the focus with no editor open writes every committed edit.  After a suspend
// and a resume, an edit Ok'd is recovered by a restart from the files (a crash).
TEST_F(PasteTest, AnEditorOkdAfterTheFocusWasLostIsOneStepThatTheHeldSaveWrites)
{
    plan->setAutoSave(true);
    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    settle();
    const std::string title = titleOf(weekly);
    int steps = transactions();
    click(weekly);
    answerEditors(
        ui().actionEdit, { typeAndLeave(Qt::ApplicationInactive, "Typed then accepted", pressOk) });
    EXPECT_EQ(titleOf(weekly), "Typed then accepted");
    EXPECT_EQ(transactions(), steps + 1);
    EXPECT_FALSE(plan->isModified()) << "the held save did not run";
    EXPECT_NE(readFile(QString::fromStdString(plan->getCompleteFile())).find("Typed then accepted"),
        std::string::npos);
    ui().actionUndo->trigger();
    settle();
    EXPECT_EQ(titleOf(weekly), title);
    window->app_state_changed(Qt::ApplicationActive);

    steps = transactions();
    pasteAs(weekly, { typeAndLeave(Qt::ApplicationInactive, "Pasted", pressOk) });
    EXPECT_EQ(childCount(weekly), 1);
    EXPECT_EQ(transactions(), steps + 1);
    EXPECT_FALSE(plan->isModified());
    ui().actionUndo->trigger();
    settle();
    EXPECT_EQ(childCount(weekly), 0);
    window->app_state_changed(Qt::ApplicationActive);

    // No editor open: the save writes at once.
    plan->getEntry(plain)->getProps()->setTitle("Committed");
    ASSERT_EQ(plan->commitTransaction("Rename"), OVErrC_ok);
    window->app_state_changed(Qt::ApplicationInactive);
    EXPECT_FALSE(plan->isModified());
    EXPECT_NE(readFile(QString::fromStdString(plan->getCompleteFile())).find("Committed"),
        std::string::npos);
    window->app_state_changed(Qt::ApplicationActive);

    window->app_state_changed(Qt::ApplicationSuspended);
    window->app_state_changed(Qt::ApplicationActive);
    settle();
    click(weekly);
    answerEditors(ui().actionEdit, { [](QWidget* widget) {
        if (DiaryEntryQt* editor = editorOf(widget)) {
            editor->titleform_modified("Title", "After the resume");
            editor->ok_pressed();
        }
    } });
    ASSERT_EQ(titleOf(weekly), "After the resume");
    EXPECT_NE(recovered().find("After the resume"), std::string::npos) << "killed";
}

// Paste As of two rows whose second Ok finds the disk refusing the step's write, and a plain
// Paste of them refused the same way: the copies stay in the window, and the error says that they
// are recorded as a step of their own once the disk has room.  While it still refuses, the next
// action (a Complete) and Undo are refused with that reason and change nothing.  With room again,
// the window's next update, or the next action itself, records the paste first: a restart from
// the files (a kill) finds both copies; the Complete after it is a step of its own, whose Undo
// leaves the copies, and the next Undo takes the whole paste back.
TEST_F(PasteTest, APasteWhoseStepTheDiskRefusedIsRecordedOnItsOwnOnceItHasRoom)
{
    plan->setAutoSave(false);
    const std::string files
        = directoryPart(OVDBStorage::companionNames(plan->getCompleteFile()).partial);
    std::optional<OvTest::FileFaults> faults;
    const auto refuse = [&] {
        faults.emplace();
        faults->failWrites(files, ENOSPC);
    };
    const struct
    {
        const char* name;
        std::function<void()> paste; // with the disk refusing the step's write
    } pastes[] = {
        { "Paste As, the second Ok refused",
            [&] {
                pasteAs(weekly, { pressOk, [&](QWidget* widget) {
                                     refuse();
                                     pressOk(widget);
                                 } });
            } },
        { "Paste",
            [&] {
                click(weekly);
                refuse();
                ui().actionPaste->trigger();
                settle();
            } },
    };
    const struct
    {
        const char* name;
        bool byTheUpdate; // else by the Complete that comes next
    } records[]
        = { { "recorded by the window's update", true }, { "recorded by the next action", false } };
    for (const auto& p : pastes) {
        for (const auto& r : records) {
            SCOPED_TRACE(std::string(p.name) + ", " + r.name);
            copy({ copied, second });
            const int steps = transactions();
            const std::string undoBefore = plan->getUndoText();
            {
                OvTest::DelayedHandlerCount shown;
                p.paste();
                ASSERT_TRUE(faults && faults->failedWrites > 0);
                ASSERT_EQ(childCount(weekly), 2);
                EXPECT_EQ(transactions(), steps);
                EXPECT_EQ(plan->refusedStep(), "Paste objects");
                ASSERT_GE(shown.count(), 1);
                EXPECT_NE(shown.lastMessage().find("\"Paste objects\" could not be recorded"),
                    std::string::npos)
                    << shown.lastMessage();
                EXPECT_NE(
                    shown.lastMessage().find("recorded as a step of its own"), std::string::npos)
                    << shown.lastMessage();

                // The disk still refuses: the next action and Undo wait, and say why.
                const int said = shown.count();
                click(plain);
                ui().actionComplete->trigger();
                settle();
                ui().actionUndo->trigger();
                settle();
                EXPECT_EQ(shown.count(), said + 2);
                EXPECT_NE(shown.lastMessage().find("\"Paste objects\" could not be recorded"),
                    std::string::npos)
                    << shown.lastMessage();
                EXPECT_FALSE(plan->getEntry(plain)->isComplete());
                EXPECT_EQ(childCount(weekly), 2);
                EXPECT_EQ(transactions(), steps);
                EXPECT_EQ(plan->getUndoText(), undoBefore);
                window->timer_expired();
                EXPECT_EQ(transactions(), steps) << "written while the disk refused";
                EXPECT_EQ(shown.count(), said + 2) << "said again by the update";
            }
            faults.reset();

            if (r.byTheUpdate) {
                window->timer_expired();
                settle();
                EXPECT_EQ(transactions(), steps + 1);
                EXPECT_EQ(plan->getUndoText(), "Paste objects");
                EXPECT_EQ(plan->refusedStep(), "");
                Diary restarted;
                ASSERT_EQ(restarted.openReadOnly(plan->getCompleteFile(), true, true, "", true),
                    OVErrC_ok);
                ASSERT_NE(restarted.getEntry(weekly), nullptr);
                EXPECT_EQ(restarted.getEntry(weekly)->getChildCount(), 2) << "killed";
            }
            click(plain);
            ui().actionComplete->trigger();
            settle();
            ASSERT_TRUE(plan->getEntry(plain)->isComplete());
            EXPECT_EQ(transactions(), steps + 2);
            ui().actionUndo->trigger();
            settle();
            EXPECT_FALSE(plan->getEntry(plain)->isComplete());
            EXPECT_EQ(childCount(weekly), 2) << "the Complete's Undo took the paste";
            EXPECT_EQ(plan->getUndoText(), "Paste objects");
            ui().actionUndo->trigger();
            settle();
            EXPECT_EQ(childCount(weekly), 0);
            EXPECT_EQ(plan->getUndoText(), undoBefore);
        }
    }
}

// A Paste whose step the disk refused, then a Submit in the Timesheet, which records its hours in
// place, out of Undo's reach.  While the disk still refuses, Submit is refused with that reason and
// the plan's hours stay as they were.  With room again, Submit records the paste first as a step of
// its own: Undo takes the paste back and leaves the submitted hours.
TEST_F(PasteTest, ATimesheetSubmitAfterARefusedPasteLeavesThePasteItsOwnStep)
{
    plan->setAutoSave(false);
    const int user = window->getQtData()->getUser();
    const OVDate monday(2026, 2, 2, 9, 0, 0, 0, 0);
    ASSERT_EQ(
        plan->getEntry(plain)->getSpent()->addSpent(monday, OVDuration(3600), user), OVErrC_ok);
    ASSERT_EQ(plan->commitTransaction("Spent"), OVErrC_ok);
    OVDateSlot always;
    always.setInfinite();
    const auto hours = [&] {
        return plan->getEntry(plain)->sumTimeSpent(always, user).getTotalSeconds() / 3600;
    };
    copy({ copied, second });
    const std::string undoBefore = plan->getUndoText();
    std::optional<OvTest::FileFaults> faults;
    faults.emplace();
    faults->failWrites(
        directoryPart(OVDBStorage::companionNames(plan->getCompleteFile()).partial), ENOSPC);
    {
        OvTest::DelayedHandlerCount shown;
        click(weekly);
        ui().actionPaste->trigger();
        settle();
    }
    ASSERT_EQ(plan->refusedStep(), "Paste objects");
    ASSERT_EQ(childCount(weekly), 2);

    TimesheetQt* sheet = window->timesheet();
    sheet->timesheet().setPeriod(OVDate(2026, 2, 1, 0, 0, 0, 0, 0), 7);
    ui().actionTimesheet->trigger();
    QCoreApplication::processEvents();
    int row = 0;
    while (
        row < sheet->timesheet().getRowCount() && sheet->timesheet().getRow(row)->getId() != plain)
        ++row;
    ASSERT_LT(row, sheet->timesheet().getRowCount());
    const int mondayColumn = 1; // the sheet's days start on Sunday the 1st
    sheet->table()->item(row, mondayColumn)->setText("03:00:00");
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet->timesheet().isChanged());
    boxes.pressCaption = "Ok";
    {
        OvTest::DelayedHandlerCount shown;
        sheet->submit_pressed();
        QCoreApplication::processEvents();
        ASSERT_EQ(shown.count(), 1);
        EXPECT_NE(
            shown.lastMessage().find("\"Paste objects\" could not be recorded"), std::string::npos)
            << shown.lastMessage();
    }
    EXPECT_EQ(hours(), 1) << "submitted while the disk refused";
    EXPECT_EQ(plan->refusedStep(), "Paste objects");
    EXPECT_TRUE(sheet->timesheet().isChanged()) << "the sheet keeps what was typed";

    faults.reset();
    sheet->submit_pressed();
    settle();
    ASSERT_FALSE(sheet->timesheet().isChanged());
    EXPECT_EQ(hours(), 3);
    EXPECT_EQ(plan->refusedStep(), "");
    EXPECT_EQ(plan->getUndoText(), "Paste objects");
    ui().actionUndo->trigger();
    settle();
    EXPECT_EQ(childCount(weekly), 0);
    EXPECT_EQ(hours(), 3) << "the Undo took the submitted hours";
    EXPECT_EQ(plan->getUndoText(), undoBefore);
}

// A Paste whose step the disk refused, then a change made outside an action: a rename in the
// editor that a double-click opens, and People → Delete.  While the disk still refuses, each is
// refused with the reason and changes nothing.  With room, and before the window's update could
// record the paste, each is a step of its own: its Undo takes back only its own change, and the
// next Undo the paste.
TEST_F(PasteTest, AStepMadeOutsideAnActionAfterARefusedPasteIsAStepOfItsOwn)
{
    plan->setAutoSave(false);
    auto* bert = new Resource();
    bert->setName("Bertram");
    ASSERT_EQ(plan->addObject(bert, plan, "R", "", -1, "Add Bertram"), OVErrC_ok);
    const int bertId = bert->getId();
    const auto rename = [&](QWidget* widget) {
        DiaryEntryQt* editor = editorOf(widget);
        ASSERT_NE(editor, nullptr);
        editor->titleform_modified("Title", "Renamed");
        editor->ok_pressed();
    };
    const struct
    {
        const char* name;
        std::function<void(bool refusing)> change; // an editor that opens renames
        std::function<bool()> made; // whether the change stands
        const char* caption;
    } changes[] = {
        { "a rename in the editor of a double-click",
            [&](bool refusing) {
                // Once: the row stays current, and a double-click on it opens its editor before
                // the window's next update.
                if (refusing)
                    click(plain);
                ASSERT_EQ(window->selection().getFirstId(), plain);
                const QRect shown = tree()->visualItemRect(rowOf(plain));
                const QPoint at(std::max(shown.left(), 0) + 30, shown.center().y());
                // As the platform delivers it: the click before, then the double click.
                const auto doubleClick = [&] {
                    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                };
                if (!refusing)
                    return answerModals(doubleClick, { rename });
                // No editor may open; one that does is cancelled.
                QTimer poll;
                QObject::connect(&poll, &QTimer::timeout, [] {
                    if (QWidget* modal = QApplication::activeModalWidget())
                        escape(modal);
                });
                poll.start(10);
                doubleClick();
                QCoreApplication::processEvents();
            },
            [&] { return titleOf(plain) == "Renamed"; }, "Edit Entry" },
        { "People, Delete",
            [&](bool) {
                OvTest::answerModal([&](QWidget* modal) {
                    auto* list = qobject_cast<ResourcesQt*>(modal);
                    if (!list) {
                        ADD_FAILURE() << modal->metaObject()->className();
                        return escape(modal);
                    }
                    // A failure leaves the list closed, not waiting for an answer.
                    if (QTreeWidgetItem* row = list->resourceList()->findItem(bertId, -1)) {
                        list->resourceList()->clearSelection();
                        row->setSelected(true);
                        list->delete_pressed();
                    } else {
                        ADD_FAILURE() << "Bertram is not listed";
                    }
                    list->close_pressed();
                });
                ui().actionResources->trigger();
                QCoreApplication::processEvents();
            },
            [&] { return plan->getResource(bertId) == nullptr; }, "Delete Resource" },
    };
    std::optional<OvTest::FileFaults> faults;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        copy({ copied, second });
        const int steps = transactions();
        const std::string undoBefore = plan->getUndoText();
        faults.emplace();
        faults->failWrites(
            directoryPart(OVDBStorage::companionNames(plan->getCompleteFile()).partial), ENOSPC);
        {
            OvTest::DelayedHandlerCount shown;
            click(weekly);
            ui().actionPaste->trigger();
            QCoreApplication::processEvents();
            ASSERT_EQ(plan->refusedStep(), "Paste objects");
            ASSERT_EQ(childCount(weekly), 2);
            const int said = shown.count();

            c.change(true);
            EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() > said; }, 10000));
            EXPECT_FALSE(c.made()) << "made while the disk refused";
            EXPECT_EQ(shown.count(), said + 1);
            EXPECT_NE(shown.lastMessage().find("\"Paste objects\" could not be recorded"),
                std::string::npos)
                << shown.lastMessage();
            EXPECT_EQ(transactions(), steps);
        }
        faults.reset();
        ASSERT_EQ(plan->refusedStep(), "Paste objects") << "recorded before the change";

        c.change(false);
        ASSERT_TRUE(c.made());
        EXPECT_EQ(transactions(), steps + 2);
        EXPECT_EQ(plan->getUndoText(), c.caption);
        ui().actionUndo->trigger();
        settle();
        EXPECT_FALSE(c.made());
        EXPECT_EQ(childCount(weekly), 2) << "the Undo of " << c.caption << " took the paste";
        EXPECT_EQ(plan->getUndoText(), "Paste objects");
        ui().actionUndo->trigger();
        settle();
        EXPECT_EQ(childCount(weekly), 0);
        EXPECT_EQ(plan->getUndoText(), undoBefore);
    }
}

// A Submit whose in-place write the disk refused: the hours stay in the plan as the step that
// waits, the sheet holds nothing unsubmitted, and the message says so.  While the disk still
// refuses, the next action (a Complete) is refused with that reason.  With room, the Complete
// records the hours first, in place: its Undo leaves them, and a restart from the files (a kill
// with autosave off) finds them.
TEST_F(PasteTest, ATimesheetSubmitTheDiskRefusedIsRecordedOnceThereIsRoom)
{
    plan->setAutoSave(false);
    const int user = window->getQtData()->getUser();
    OVDateSlot always;
    always.setInfinite();
    const auto hours = [&](const Diary& of) {
        return of.getEntry(plain)->sumTimeSpent(always, user).getTotalSeconds() / 3600;
    };
    TimesheetQt* sheet = window->timesheet();
    sheet->timesheet().setPeriod(OVDate(2026, 2, 1, 0, 0, 0, 0, 0), 7);
    ui().actionTimesheet->trigger();
    QCoreApplication::processEvents();
    int row = 0;
    while (
        row < sheet->timesheet().getRowCount() && sheet->timesheet().getRow(row)->getId() != plain)
        ++row;
    ASSERT_LT(row, sheet->timesheet().getRowCount());
    const int mondayColumn = 1; // the sheet's days start on Sunday the 1st
    sheet->table()->item(row, mondayColumn)->setText("03:00:00");
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet->timesheet().isChanged());
    const std::string undoBefore = plan->getUndoText();
    const int steps = transactions();

    std::optional<OvTest::FileFaults> faults;
    faults.emplace();
    faults->failWrites(
        directoryPart(OVDBStorage::companionNames(plan->getCompleteFile()).partial), ENOSPC);
    boxes.pressCaption = "Ok";
    {
        OvTest::DelayedHandlerCount shown;
        sheet->submit_pressed();
        QCoreApplication::processEvents();
        ASSERT_EQ(shown.count(), 1);
        EXPECT_NE(shown.lastMessage().find("\"Submit Timesheet\" could not be recorded"),
            std::string::npos)
            << shown.lastMessage();
        EXPECT_NE(
            shown.lastMessage().find("stays in the window and is recorded"), std::string::npos)
            << shown.lastMessage();
        EXPECT_EQ(plan->refusedStep(), "Submit Timesheet");
        EXPECT_EQ(hours(*plan), 3);
        EXPECT_FALSE(sheet->timesheet().isChanged()) << "the plan holds the hours";

        ui().mainTab->setCurrentWidget(ui().treeTab);
        click(second);
        ui().actionComplete->trigger();
        settle();
        EXPECT_EQ(shown.count(), 2);
        EXPECT_NE(shown.lastMessage().find("\"Submit Timesheet\" could not be recorded"),
            std::string::npos)
            << shown.lastMessage();
        EXPECT_FALSE(plan->getEntry(second)->isComplete());
    }
    faults.reset();
    ASSERT_EQ(plan->refusedStep(), "Submit Timesheet");

    click(second);
    ui().actionComplete->trigger();
    settle();
    ASSERT_TRUE(plan->getEntry(second)->isComplete());
    EXPECT_EQ(plan->refusedStep(), "");
    ui().actionUndo->trigger();
    settle();
    EXPECT_FALSE(plan->getEntry(second)->isComplete());
    EXPECT_EQ(hours(*plan), 3) << "the Complete's Undo took the submitted hours";
    EXPECT_EQ(plan->getUndoText(), undoBefore);
    EXPECT_GE(transactions(), steps + 1);

    Diary restarted;
    ASSERT_EQ(restarted.openReadOnly(plan->getCompleteFile(), true, true, "", true), OVErrC_ok);
    ASSERT_NE(restarted.getEntry(plain), nullptr);
    EXPECT_EQ(hours(restarted), 3) << "killed";
}

// Two rows highlighted: Return, Edit and Paste take the current one, the row clicked last; Return
// on a current row that is not highlighted takes it and highlights it.
TEST_F(PasteTest, TwoHighlightedRowsGiveOneRowActionsTheCurrentOne)
{
    const struct
    {
        const char* name;
        std::function<void()> open;
    } opens[] = {
        { "Return", [&] { QTest::keyClick(tree(), Qt::Key_Return); } },
        { "Edit", [&] { ui().actionEdit->trigger(); } },
    };
    for (const auto& o : opens) {
        SCOPED_TRACE(o.name);
        click(plain);
        ctrlClick(second);
        ASSERT_EQ(tree()->selectedItems().size(), 2);
        ASSERT_EQ(OVTreeWidgetQt::itemId(tree()->currentItem()), second);
        const std::string shown = editorTexts(o.open);
        EXPECT_NE(shown.find(titleOf(second)), std::string::npos) << shown;
        EXPECT_EQ(shown.find(titleOf(plain)), std::string::npos) << shown;
    }
    // Return on a current row that Ctrl and an arrow left unhighlighted highlights it, as a click.
    click(plain);
    const int below = OVTreeWidgetQt::itemId(tree()->itemBelow(rowOf(plain)));
    QTest::keyClick(tree(), Qt::Key_Down, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(OVTreeWidgetQt::itemId(tree()->currentItem()), below);
    ASSERT_EQ(highlighted(), -1);
    const std::string shown = editorTexts([&] { QTest::keyClick(tree(), Qt::Key_Return); });
    EXPECT_NE(shown.find(titleOf(below)), std::string::npos) << shown;
    expectCurrent(below);

    click(plain);
    ctrlClick(second);
    EXPECT_EQ(ui().entryDisplay->entryId(), second);
    ui().actionPaste->trigger();
    settle();
    EXPECT_EQ(childCount(second), 1);
    EXPECT_EQ(childCount(plain), 0);
    // Narrowed to the row pasted onto, which alone stays highlighted.
    EXPECT_EQ(highlighted(), second);
}

// A parent highlighted with one of its steps: Cut, Copy and Delete take the parent with all its
// steps once, whatever the order of the clicks, and a Paste puts the step back inside it.
TEST_F(PasteTest, AStepHighlightedWithItsParentTravelsInsideIt)
{
    rowOf(copied)->setExpanded(true);
    settle();
    const int step = plan->getEntry(copied)->getChild(0)->getId();
    const struct
    {
        const char* name;
        std::function<void()> highlight;
    } orders[] = {
        { "Ctrl+click the parent, then its step",
            [&] {
                click(copied);
                ctrlClick(step);
            } },
        { "Ctrl+click the step, then its parent",
            [&] {
                click(step);
                ctrlClick(copied);
            } },
        { "Shift+Down from the parent",
            [&] {
                click(copied);
                QTest::keyClick(tree(), Qt::Key_Down, Qt::ShiftModifier);
                QCoreApplication::processEvents();
            } },
    };
    // The pasted copy, under weekly, with the parent's three steps and nothing beside it.
    const auto expectPastedWhole = [&] {
        ASSERT_EQ(childCount(weekly), 1);
        const DiaryEntry* pasted = plan->getEntry(weekly)->getChild(0);
        EXPECT_EQ(pasted->getProps()->getTitle(), "Website relaunch");
        ASSERT_EQ(pasted->getChildCount(), 3);
        EXPECT_EQ(pasted->getChild(0)->getProps()->getTitle(), "Draft");
    };
    for (QAction* action : { ui().actionCopy, ui().actionCut, ui().actionDelete }) {
        for (const auto& o : orders) {
            SCOPED_TRACE(action->objectName().toStdString() + ", " + o.name);
            rowOf(copied)->setExpanded(true);
            settle();
            o.highlight();
            ASSERT_EQ(window->selection().count(), 2);
            const int steps = transactions();
            ASSERT_TRUE(action->isEnabled());
            action->trigger();
            settle();
            const bool removes = action != ui().actionCopy;
            EXPECT_EQ(transactions(), steps + (removes ? 1 : 0));
            EXPECT_EQ(plan->getEntry(copied) == nullptr, removes);
            EXPECT_EQ(plan->getEntry(step) == nullptr, removes);
            if (action != ui().actionDelete) {
                click(weekly);
                ui().actionPaste->trigger();
                settle();
                expectPastedWhole();
                ui().actionUndo->trigger();
                settle();
                EXPECT_EQ(childCount(weekly), 0);
            }
            if (removes) {
                ui().actionUndo->trigger();
                settle();
            }
            ASSERT_NE(plan->getEntry(copied), nullptr);
            EXPECT_EQ(childCount(copied), 3);
            ASSERT_NE(plan->getEntry(step), nullptr);
            EXPECT_EQ(plan->getEntry(step)->getParentEntry(), plan->getEntry(copied));
        }
    }
}

// Rows moved under the highlight before the Copy (a new sort order, an Undo that takes a
// highlighted row's new title back) are pasted in the order shown at the Copy.
TEST_F(PasteTest, CopiesArePastedInTheOrderShownAtTheCopy)
{
    for (const RowsMove& c : rowsMoves(plain, "Plain target", "Zeta target")) {
        SCOPED_TRACE(c.name);
        c.before();
        click(copied);
        ctrlClick(plain);
        ctrlClick(second);
        c.move();
        ASSERT_EQ(window->selection().count(), 3);
        ui().actionCopy->trigger();
        settle();
        click(weekly);
        ui().actionPaste->trigger();
        settle();
        std::vector<std::string> pasted;
        for (int i = 0; i < childCount(weekly); ++i)
            pasted.push_back(plan->getEntry(weekly)->getChild(i)->getProps()->getTitle());
        EXPECT_EQ(pasted,
            (std::vector<std::string> { "Plain target", "Press release", "Website relaunch" }));
        ui().actionUndo->trigger();
        settle();
        ASSERT_EQ(childCount(weekly), 0);
        ui().actionApplication->trigger();
        settle();
    }
}

// A collapse takes the rows it hides out of the highlight and the window's selection: Delete and
// Complete reach only the rows still on the screen, and nothing when none is.
TEST_F(HighlightTest, ACollapseTakesTheRowsItHidesOutOfWhatTheActionsTake)
{
    const auto collapseAlpha = [&] {
        tree()->scrollToItem(rowOf(alpha));
        const QRect shown = tree()->visualItemRect(rowOf(alpha));
        // The row's arrow, left of its title.
        const QPoint arrow(shown.left() - tree()->indentation() / 2, shown.center().y());
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, arrow);
        QCoreApplication::processEvents();
        ASSERT_FALSE(rowOf(alpha)->isExpanded());
    };
    for (QAction* action : { ui().actionDelete, ui().actionComplete }) {
        SCOPED_TRACE(action->objectName().toStdString());
        openAlpha();
        click(alphaOne);
        ctrlClick(gamma);
        ASSERT_EQ(window->selection().count(), 2);
        collapseAlpha();
        EXPECT_EQ(highlighted(), gamma);
        ASSERT_EQ(window->selection().count(), 1);
        EXPECT_EQ(window->selection().getFirstId(), gamma);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        settle();
        const bool removing = action == ui().actionDelete;
        ASSERT_NE(plan->getEntry(alphaOne), nullptr);
        EXPECT_FALSE(plan->getEntry(alphaOne)->isComplete());
        if (removing)
            EXPECT_EQ(plan->getEntry(gamma), nullptr);
        else
            EXPECT_TRUE(plan->getEntry(gamma)->isComplete());
        ui().actionUndo->trigger();
        settle();
        ASSERT_NE(plan->getEntry(gamma), nullptr);
        ASSERT_FALSE(plan->getEntry(gamma)->isComplete());

        // The current row hidden alone: nothing stays highlighted, and nothing is acted on.
        openAlpha();
        click(alphaOne);
        collapseAlpha();
        EXPECT_EQ(window->selection().count(), 0);
        EXPECT_TRUE(tree()->selectedItems().isEmpty());
        if (action->isEnabled())
            action->trigger();
        settle();
        ASSERT_NE(plan->getEntry(alphaOne), nullptr);
        EXPECT_FALSE(plan->getEntry(alphaOne)->isComplete());
    }
}

// Link over three rows chains them as they are shown, each on the one above it, whatever the
// order the user highlighted them in and whichever of them is current.
TEST_F(HighlightTest, LinkChainsTheHighlightedRowsTopDown)
{
    std::vector<int> rows; // three tasks one under the other
    for (QTreeWidgetItem* row = rowOf(gamma); rows.size() < 3; row = tree()->itemBelow(row))
        rows.push_back(OVTreeWidgetQt::itemId(row));
    const auto shiftKey = [&](Qt::Key key) {
        QTest::keyClick(tree(), key, Qt::ShiftModifier);
        QCoreApplication::processEvents();
    };
    const struct
    {
        const char* name;
        std::function<void()> highlight;
    } cases[] = {
        { "Ctrl+click from the top",
            [&] {
                click(rows[0]);
                ctrlClick(rows[1]);
                ctrlClick(rows[2]);
            } },
        { "Ctrl+click from the bottom",
            [&] {
                click(rows[2]);
                ctrlClick(rows[1]);
                ctrlClick(rows[0]);
            } },
        { "Ctrl+click from the middle",
            [&] {
                click(rows[1]);
                ctrlClick(rows[2]);
                ctrlClick(rows[0]);
            } },
        { "Shift+Down from the top",
            [&] {
                click(rows[0]);
                shiftKey(Qt::Key_Down);
                shiftKey(Qt::Key_Down);
            } },
        { "Shift+Up from the bottom",
            [&] {
                click(rows[2]);
                shiftKey(Qt::Key_Up);
                shiftKey(Qt::Key_Up);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Away first: a click where the last case's ended would be a double click.
        click(beta);
        c.highlight();
        ASSERT_EQ(tree()->selectedItems().size(), 3);
        EXPECT_EQ(window->selection().getIds(), rows);
        const int steps = transactions();
        ASSERT_TRUE(ui().actionLink->isEnabled());
        ui().actionLink->trigger();
        settle();
        EXPECT_EQ(transactions(), steps + 1);
        EXPECT_TRUE(dependsOn(rows[0]).empty());
        EXPECT_EQ(dependsOn(rows[1]), std::vector<int> { rows[0] });
        EXPECT_EQ(dependsOn(rows[2]), std::vector<int> { rows[1] });
        EXPECT_EQ(window->linkFromId(), -1);
        ui().actionUndo->trigger();
        settle();
        for (int id : rows)
            ASSERT_TRUE(dependsOn(id).empty()) << titleOf(id);
    }
}

// The rows move under the highlight between the clicks and the action (a new sort order, an Undo
// that takes a highlighted row's new title back): Link chains them as they are shown when it
// runs, and so does the next Link after its Undo; Delete then takes them all in one step.
TEST_F(HighlightTest, LinkTakesTheRowsInTheOrderShownWhenItRuns)
{
    const int filler = OVTreeWidgetQt::itemId(tree()->itemBelow(rowOf(gamma)));
    ASSERT_EQ(titleOf(filler), "Filler 10");
    const std::vector<int> shown { filler, gamma, omega };
    const auto expectChained = [&] {
        EXPECT_TRUE(dependsOn(filler).empty());
        EXPECT_EQ(dependsOn(gamma), std::vector<int> { filler });
        EXPECT_EQ(dependsOn(omega), std::vector<int> { gamma });
    };
    // Shown from Gamma, Filler 10, Omega to Filler 10, Gamma, Omega by the sort; by the Undo,
    // Zulu, shown last, is Filler 10 again, shown first.
    for (const RowsMove& c : rowsMoves(filler, "Filler 10", "Zulu")) {
        SCOPED_TRACE(c.name);
        c.before();
        click(gamma);
        ctrlClick(filler);
        ctrlClick(omega);
        c.move();
        ASSERT_EQ(tree()->selectedItems().size(), 3);
        const int steps = transactions();
        ASSERT_TRUE(ui().actionLink->isEnabled());
        ui().actionLink->trigger();
        settle();
        EXPECT_EQ(transactions(), steps + 1);
        expectChained();
        // The next Link, after the Undo of this one.
        ui().actionUndo->trigger();
        settle();
        for (int id : shown)
            ASSERT_TRUE(dependsOn(id).empty()) << titleOf(id);
        ui().actionLink->trigger();
        settle();
        expectChained();
        const int linked = transactions();
        ui().actionDelete->trigger();
        settle();
        EXPECT_EQ(transactions(), linked + 1);
        for (int id : shown)
            EXPECT_EQ(plan->getEntry(id), nullptr) << id;
        ui().actionUndo->trigger();
        ui().actionUndo->trigger();
        settle();
        ASSERT_NE(plan->getEntry(filler), nullptr);
        ui().actionApplication->trigger();
        settle();
    }
}

// A tree of a thousand rows.
class LongTreeTest : public MainRowsTest
{
protected:
    void SetUp() override
    {
        MainRowsTest::SetUp();
        for (int i = 0; i < 1000; ++i) {
            const std::string number = std::to_string(10000 + i).substr(1);
            rows.push_back(OvPlanTest::addEntry(*plan, nullptr, 'T', "Row-" + number)->getId());
        }
        ASSERT_EQ(plan->commitTransaction("Rows"), OVErrC_ok);
        settle();
        ASSERT_EQ(tree()->topLevelItemCount(), 1000);
    }
    std::vector<int> rows;
};

// End, Home, Page Down and Up and a title's first letters move the current row far: it is
// scrolled into sight, stays there over a refresh, and Delete removes that row and only it.
TEST_F(LongTreeTest, KeysThatMoveTheCurrentRowFarBringItIntoSight)
{
    const struct
    {
        const char* name;
        int start; // the row clicked first
        std::function<void()> keys;
        int expected; // the row current then; -1: any other
    } cases[] = {
        { "End", rows.front(), [&] { QTest::keyClick(tree(), Qt::Key_End); }, rows.back() },
        { "Home", rows.back(), [&] { QTest::keyClick(tree(), Qt::Key_Home); }, rows.front() },
        { "Page Down", rows.front(), [&] { QTest::keyClick(tree(), Qt::Key_PageDown); }, -1 },
        { "Page Up", rows.back(), [&] { QTest::keyClick(tree(), Qt::Key_PageUp); }, -1 },
        { "A title's first letters", rows.front(), [&] { QTest::keyClicks(tree(), "row-05"); },
            rows[500] },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        click(c.start);
        c.keys();
        QCoreApplication::processEvents();
        const auto inSight = [&] {
            const QTreeWidgetItem* current = tree()->currentItem();
            return current && tree()->viewport()->rect().contains(tree()->visualItemRect(current));
        };
        EXPECT_TRUE(inSight());
        const int moved = highlighted();
        ASSERT_GE(moved, 0);
        ASSERT_NE(moved, c.start);
        if (c.expected >= 0)
            EXPECT_EQ(moved, c.expected) << titleOf(moved);
        expectCurrent(moved);
        if (c.expected == rows.back())
            OvTest::saveScreenshot(window, "endinalongtree");
        settle();
        EXPECT_TRUE(inSight());
        expectCurrent(moved);

        ASSERT_TRUE(ui().actionDelete->isEnabled());
        ui().actionDelete->trigger();
        settle();
        EXPECT_EQ(plan->getEntry(moved), nullptr) << titleOf(moved);
        EXPECT_NE(plan->getEntry(c.start), nullptr);
        EXPECT_EQ(tree()->topLevelItemCount(), 999);
        ui().actionUndo->trigger();
        settle();
        ASSERT_NE(plan->getEntry(moved), nullptr);
    }
}

// Ctrl+A over a thousand rows: the selection holds them as shown, Ctrl and an arrow move only the
// current entry (the details pane follows it, the highlight stays), and Delete and Complete reach
// every row in one step each.
TEST_F(LongTreeTest, AllRowsHighlightedStayWhileTheCurrentMovesAndActionsReachThemAll)
{
    const auto highlightAll = [&] {
        click(rows.front());
        QTest::keyClick(tree(), Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->selection().getIds(), rows);
    };
    highlightAll();
    QTest::keyClick(tree(), Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(tree(), Qt::Key_Down, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->selection().getIds(), rows);
    EXPECT_EQ(window->currentEntry().m_id, rows[2]);
    EXPECT_EQ(ui().entryDisplay->entryId(), rows[2]);
    EXPECT_EQ(tree()->selectedItems().size(), 1000);

    for (QAction* action : { ui().actionDelete, ui().actionComplete }) {
        SCOPED_TRACE(action->objectName().toStdString());
        highlightAll();
        const int steps = transactions();
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        settle();
        EXPECT_EQ(transactions(), steps + 1);
        int reached = 0;
        for (int id : rows) {
            const DiaryEntry* entry = plan->getEntry(id);
            reached += action == ui().actionDelete ? entry == nullptr : entry->isComplete();
        }
        EXPECT_EQ(reached, 1000);
        ui().actionUndo->trigger();
        settle();
        ASSERT_EQ(tree()->topLevelItemCount(), 1000);
    }
}

// Three meetings of the user today, listed by type, so that no current-time row stands between.
class DayTabTest : public MainRowsTest
{
protected:
    void SetUp() override
    {
        MainRowsTest::SetUp();
        addMeetings();
        ui().mainTab->setCurrentWidget(ui().dayTab);
        settle();
        for (int id : meetings)
            ASSERT_NE(dayRow(id), nullptr) << titleOf(id);
    }
    void addMeetings()
    {
        plan->getSettings().setDaySortOrder(0);
        const OVDate day = window->getCalendarMgr()->currentDay().getStart();
        const int entrySpec = plan->findObjectSpec("Default")->getId();
        for (const char* title : { "Kick-off meeting", "Launch", "Retrospective" }) {
            DiaryEntry* meeting
                = OvPlanTest::addEntry(*plan, nullptr, 'A', title, std::string(), entrySpec);
            meeting->getProps()->setResource(window->getQtData()->getUser());
            meeting->getProps()->calcResource(-1);
            const OVDate start = day + OVDuration((9 + static_cast<int>(meetings.size())) * 3600);
            meeting->getSpent()->setDate(OVDateSlot(start, start + OVDuration(1800)));
            meetings.push_back(meeting->getId());
        }
        ASSERT_EQ(plan->commitTransaction("Meetings"), OVErrC_ok);
    }
    DayViewQt* day() const { return ui().dayViewTree; }
    QTreeWidgetItem* dayRow(int id) const { return day()->findItem(id, -1); }
    // A click on the row's time, in the list's left half, as the user makes it.
    void clickDay(int id)
    {
        const QRect shown = day()->visualItemRect(dayRow(id));
        const QPoint at(shown.left() + 10, shown.center().y());
        QTest::mouseMove(day()->viewport(), at);
        QTest::mouseClick(day()->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->selection().getFirstId(), id) << titleOf(id);
    }
    // The list's one highlighted row is the current one and the window's entry.
    void expectDayCurrent(int id)
    {
        const QList<QTreeWidgetItem*> selected = day()->selectedItems();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(day()->currentItem(), selected.front());
        EXPECT_EQ(OVTreeWidgetQt::itemId(selected.front()), id) << titleOf(id);
        ASSERT_EQ(window->selection().count(), 1);
        EXPECT_EQ(window->selection().getFirstId(), id) << titleOf(id);
        EXPECT_EQ(ui().entryDisplay->entryId(), id) << titleOf(id);
        EXPECT_NE(details().find(titleOf(id)), std::string::npos) << details();
    }
    std::vector<int> meetings;
};

// The same meetings in a window whose Day tab has not been shown yet.
class DayTabUnopenedTest : public DayTabTest
{
protected:
    void SetUp() override
    {
        MainRowsTest::SetUp();
        addMeetings();
        settle();
    }
};

// Two rows highlighted in the tree, the current one below the other: the Day tab opened then
// for the first time keeps the window's current entry current in its list (the details pane
// shows it, Up goes on from it), and so do the week and month tabs filled then.
TEST_F(DayTabUnopenedTest, ATabOpenedWithRowsHighlightedKeepsTheWindowsCurrentEntry)
{
    const int kickOff = meetings[0];
    const int launch = meetings[1];
    const int last = meetings[2];
    ui().mainTab->setCurrentWidget(ui().treeTab);
    settle();
    click(kickOff);
    ctrlClick(last);
    ASSERT_EQ(window->selection().count(), 2);
    ASSERT_EQ(window->currentEntry().m_id, last);
    const auto expectCurrentKept = [&] {
        EXPECT_EQ(window->currentEntry().m_id, last);
        EXPECT_EQ(window->selection().count(), 2);
        EXPECT_EQ(ui().entryDisplay->entryId(), last);
        EXPECT_NE(details().find(titleOf(last)), std::string::npos) << details();
    };
    const auto expectDayCurrentKept = [&] {
        expectCurrentKept();
        EXPECT_EQ(day()->selectedItems().size(), 2);
        ASSERT_NE(day()->currentItem(), nullptr);
        EXPECT_EQ(OVTreeWidgetQt::itemId(day()->currentItem()), last)
            << titleOf(OVTreeWidgetQt::itemId(day()->currentItem()));
        EXPECT_EQ(day()->currentEntry().m_id, last);
    };
    ui().mainTab->setCurrentWidget(ui().dayTab);
    settle();
    expectDayCurrentKept();
    for (QWidget* tab : { ui().weekTab, ui().monthTab, ui().dayTab }) {
        SCOPED_TRACE(tab->objectName().toStdString());
        ui().mainTab->setCurrentWidget(tab);
        settle();
        expectCurrentKept();
    }
    expectDayCurrentKept();
    // The key that comes next goes on from it.
    day()->setFocus();
    QTest::keyClick(day(), Qt::Key_Up);
    QCoreApplication::processEvents();
    expectDayCurrent(launch);
}

// Two tasks of the user highlighted in the tree, the current one below the other: the Summary's
// list opened then highlights both under their heading and keeps the window's current entry its
// current row, and Up goes on from it.
TEST_F(MainRowsTest, TheSummaryOpenedWithRowsHighlightedKeepsTheWindowsCurrentEntry)
{
    const int entrySpec = plan->findObjectSpec("Default")->getId();
    std::vector<int> tasks;
    for (const char* title : { "Draft the agenda", "Book the room", "Send the invitations" }) {
        DiaryEntry* task
            = OvPlanTest::addEntry(*plan, nullptr, 'T', title, std::string(), entrySpec);
        task->getProps()->setResource(window->getQtData()->getUser());
        task->getProps()->calcResource(-1);
        task->getTime()->setDuration(OVDuration(3600));
        tasks.push_back(task->getId());
    }
    ASSERT_EQ(plan->commitTransaction("Tasks"), OVErrC_ok);
    settle();
    click(tasks[0]);
    ctrlClick(tasks[2]);
    ASSERT_EQ(window->currentEntry().m_id, tasks[2]);
    ui().mainTab->setCurrentWidget(ui().summaryTab);
    settle();
    OVTreeWidgetQt* list = ui().summaryPage->taskList()->taskList();
    std::vector<int> highlighted;
    for (const QTreeWidgetItem* row : list->selectedItems())
        highlighted.push_back(OVTreeWidgetQt::itemId(row));
    std::sort(highlighted.begin(), highlighted.end());
    EXPECT_EQ(highlighted, (std::vector<int> { tasks[0], tasks[2] }));
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(OVTreeWidgetQt::itemId(list->currentItem()), tasks[2])
        << list->currentItem()->text(0).toStdString();
    EXPECT_EQ(window->currentEntry().m_id, tasks[2]);
    EXPECT_EQ(ui().entryDisplay->entryId(), tasks[2]);
    // The key that comes next goes on from it: to the row above, alone highlighted.
    const int above = OVTreeWidgetQt::itemId(list->itemAbove(list->findItem(tasks[2], -1)));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->currentEntry().m_id, above) << titleOf(above);
    EXPECT_EQ(window->selection().count(), 1);
    EXPECT_EQ(ui().entryDisplay->entryId(), above);
}

// The Day tab's keys move its highlight and the window's entry together, as the tree's do:
// the details pane shows it, Return and Edit open it and Delete removes it and only it.
TEST_F(DayTabTest, TheKeysMoveTheEntryThatReturnEditAndDeleteTake)
{
    const int kickOff = meetings[0];
    const int launch = meetings[1];
    const int last = meetings[2];
    const struct
    {
        const char* name;
        int start;
        Qt::Key key;
        int expected;
    } moves[] = {
        { "Down", kickOff, Qt::Key_Down, launch },
        { "Up", last, Qt::Key_Up, launch },
        { "End", kickOff, Qt::Key_End, last },
        { "Home", last, Qt::Key_Home, kickOff },
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        clickDay(m.start);
        QTest::keyClick(day(), m.key);
        QCoreApplication::processEvents();
        expectDayCurrent(m.expected);
        settle();
        expectDayCurrent(m.expected);
        if (m.key == Qt::Key_Down)
            OvTest::saveScreenshot(window, "daytabafterkeys");
    }
    // The details pane opened beside the list shows it too.
    clickDay(kickOff);
    QTest::keyClick(day(), Qt::Key_Down);
    ASSERT_EQ(window->showDetails(true, false), OVErrC_ok);
    OvTest::settleLayouts();
    expectDayCurrent(launch);
    OvTest::saveScreenshot(window, "daytabafterkeysdetails");
    ASSERT_EQ(window->showDetails(false, true), OVErrC_ok);
    OvTest::settleLayouts();

    const struct
    {
        const char* name;
        std::function<void()> open;
    } opens[] = {
        { "Return", [&] { QTest::keyClick(day(), Qt::Key_Return); } },
        { "Edit", [&] { ui().actionEdit->trigger(); } },
    };
    for (const auto& o : opens) {
        SCOPED_TRACE(o.name);
        clickDay(kickOff);
        QTest::keyClick(day(), Qt::Key_Down);
        QCoreApplication::processEvents();
        const std::string shown = editorTexts(o.open);
        EXPECT_NE(shown.find(titleOf(launch)), std::string::npos) << shown;
        EXPECT_EQ(shown.find(titleOf(kickOff)), std::string::npos) << shown;
    }

    clickDay(kickOff);
    QTest::keyClick(day(), Qt::Key_Down);
    QCoreApplication::processEvents();
    const int steps = transactions();
    ASSERT_TRUE(ui().actionDelete->isEnabled());
    ui().actionDelete->trigger();
    settle();
    EXPECT_EQ(plan->getEntry(launch), nullptr);
    EXPECT_NE(plan->getEntry(kickOff), nullptr);
    EXPECT_EQ(transactions(), steps + 1);
}

// Entries of the user, made in an order that no sort keeps: the appointment "Write page texts"
// late today, the tasks "Gather requirements" and "Set up hosting", and the appointment "Review
// layouts" early today.  The tree shows them in that order, or sorted alphabetically Gather,
// Review, Set up, Write; the Day list, by time, shows only Review and Write; the Summary, by
// priority, Set up before Gather.
class ChosenListTest : public MainRowsTest
{
protected:
    void SetUp() override
    {
        MainRowsTest::SetUp();
        plan->getSettings().setDaySortOrder(2);
        write = addOwn('A', "Write page texts", 15);
        gather = addOwn('T', "Gather requirements", -1);
        setUp = addOwn('T', "Set up hosting", -1);
        plan->getEntry(setUp)->getPriority()->setPriority(8);
        review = addOwn('A', "Review layouts", 9);
        ASSERT_EQ(plan->commitTransaction("Entries"), OVErrC_ok);
        settle();
    }
    // An entry of the user: an appointment from the hour today for an hour, or a task.
    int addOwn(char type, const std::string& title, int hour)
    {
        const int entrySpec = plan->findObjectSpec("Default")->getId();
        DiaryEntry* entry
            = OvPlanTest::addEntry(*plan, nullptr, type, title, std::string(), entrySpec);
        entry->getProps()->setResource(window->getQtData()->getUser());
        entry->getProps()->calcResource(-1);
        if (hour >= 0) {
            const OVDate start
                = window->getCalendarMgr()->currentDay().getStart() + OVDuration(hour * 3600);
            entry->getSpent()->setDate(OVDateSlot(start, start + OVDuration(3600)));
        }
        // As the end of an edit gives the title to the field that a search reads.
        EXPECT_EQ(entry->updateVariables(), OVErrC_ok);
        return entry->getId();
    }
    void showPage(QWidget* page)
    {
        ui().mainTab->setCurrentWidget(page);
        settle();
    }
    void sortAlphabetically()
    {
        ui().actionAlphabetical->trigger();
        settle();
    }
    DayViewQt* day() const { return ui().dayViewTree; }
    // A click on the Day list's row of the entry, with the modifiers.
    void clickDay(int id, Qt::KeyboardModifiers modifiers)
    {
        const QTreeWidgetItem* row = day()->findItem(id, -1);
        ASSERT_NE(row, nullptr) << titleOf(id);
        const QRect shown = day()->visualItemRect(row);
        QTest::mouseClick(day()->viewport(), Qt::LeftButton, modifiers,
            QPoint(shown.left() + 10, shown.center().y()));
        QCoreApplication::processEvents();
    }
    // What Link chains, as "later after earlier", for the entries of the fixture.
    std::vector<std::string> chains() const
    {
        std::vector<std::string> links;
        for (int id : { write, gather, setUp, review }) {
            for (int before : dependsOn(id))
                links.push_back(titleOf(id) + " after " + titleOf(before));
        }
        std::sort(links.begin(), links.end());
        return links;
    }
    // The chain of Link over the entries in that order.
    std::vector<std::string> chainOf(const std::vector<int>& order) const
    {
        std::vector<std::string> links;
        for (std::size_t i = 1; i < order.size(); ++i)
            links.push_back(titleOf(order[i]) + " after " + titleOf(order[i - 1]));
        std::sort(links.begin(), links.end());
        return links;
    }
    // Link from the page on the screen chains order, as one step; its Undo takes it all back.
    void expectLinkChains(const std::vector<int>& order)
    {
        const int steps = transactions();
        ASSERT_TRUE(ui().actionLink->isEnabled());
        ui().actionLink->trigger();
        settle();
        EXPECT_EQ(transactions(), steps + 1);
        EXPECT_EQ(chains(), chainOf(order));
        ui().actionUndo->trigger();
        settle();
        ASSERT_TRUE(chains().empty());
    }
    int write = -1;
    int gather = -1;
    int setUp = -1;
    int review = -1;
};

// Three rows highlighted in the tree, then a page that lacks some of them or shows none (the Day
// list holds only Write, the journal no list): Link chains them as the tree shows them when it
// runs, sorted before the clicks, after them, or while the tree was not on the screen, and so
// does the next Link, after the Undo of this one.
TEST_F(ChosenListTest, LinkOnAnotherPageTakesTheRowsAsTheTreeShowsThem)
{
    const std::vector<int> alphabetical { gather, setUp, write };
    const struct
    {
        const char* name;
        std::function<void()> before; // before the clicks
        QWidget* page;
        std::function<void()> after; // on that page
        const char* screenshot;
    } cases[] = {
        { "the Day page, sorted before the clicks", [&] { sortAlphabetically(); }, ui().dayTab,
            [] {}, "linkafterthedaypage" },
        { "the journal page, sorted after the clicks", [] {}, ui().journalTab,
            [&] { sortAlphabetically(); }, nullptr },
        { "the Day page, sorted there", [] {}, ui().dayTab, [&] { sortAlphabetically(); },
            nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showPage(ui().treeTab);
        ui().actionApplication->trigger();
        settle();
        c.before();
        click(gather);
        ctrlClick(setUp);
        ctrlClick(write);
        ASSERT_EQ(tree()->selectedItems().size(), 3);
        showPage(c.page);
        c.after();
        if (c.page == ui().dayTab) {
            EXPECT_NE(day()->findItem(write, -1), nullptr);
            EXPECT_EQ(day()->findItem(gather, -1), nullptr);
            EXPECT_EQ(day()->findItem(setUp, -1), nullptr);
        }
        if (c.screenshot)
            OvTest::saveScreenshot(window, c.screenshot);
        expectLinkChains(alphabetical);
        expectLinkChains(alphabetical);
        EXPECT_EQ(ui().mainTab->currentWidget(), c.page);
    }
}

// Rows chosen in the Day list or in the Summary's list chain as that list shows them, whatever
// page is on the screen when Link runs: the tree's order is another.
TEST_F(ChosenListTest, LinkTakesTheRowsAsTheListTheyWereChosenInShowsThem)
{
    // The Day list by time: Review, then Write; the tree: Write, then Review.
    showPage(ui().dayTab);
    clickDay(review, {});
    clickDay(write, Qt::ControlModifier);
    ASSERT_EQ(window->selection().count(), 2);
    showPage(ui().treeTab);
    expectLinkChains({ review, write });
    // The Day list of the next day holds neither: they keep the order they were last taken in.
    ui().actionCalNextDay->trigger();
    settle();
    ASSERT_EQ(day()->findItem(review, -1), nullptr);
    expectLinkChains({ review, write });
    ui().actionCalPrevDay->trigger();
    settle();
    // Chosen in the Summary's list, in the order it shows them.
    showPage(ui().summaryTab);
    OVTreeWidgetQt* list = ui().summaryPage->taskList()->taskList();
    std::vector<int> shown;
    for (const QTreeWidgetItem* row : list->allItems()) {
        const int id = OVTreeWidgetQt::itemId(row);
        if ((id == gather || id == setUp)
            && std::find(shown.begin(), shown.end(), id) == shown.end())
            shown.push_back(id);
    }
    ASSERT_EQ(shown, (std::vector<int> { setUp, gather }));
    // Gather clicked, then Set up, the row above it, joined by Shift+Up.
    const QRect at = list->visualItemRect(list->findItem(gather, -1));
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, QPoint(at.left() + 10, at.center().y()));
    QCoreApplication::processEvents();
    ASSERT_EQ(window->selection().getFirstId(), gather);
    QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(window->selection().count(), 2);
    sortAlphabetically();
    showPage(ui().treeTab);
    expectLinkChains(shown);
}

// Rows Ctrl+clicked bottom up on a search's results page: the last one clicked is the window's
// entry, and Link chains them top down as the page shows them, also once a column's sort has
// turned them round, from the tree's page while the results page is not on the screen, and
// once the results page is closed (in the order they were last taken in).
TEST_F(ChosenListTest, LinkTakesTheRowsOfAResultsPageAsItShowsThem)
{
    ui().searchField->tabCheckBox()->setChecked(true);
    ASSERT_EQ(ui().searchField->openSearch(plan, "E", "Title", "e"), OVErrC_ok);
    QCoreApplication::processEvents();
    auto* results = qobject_cast<OVQueryResultQt*>(ui().mainTab->currentWidget());
    ASSERT_NE(results, nullptr);
    settle();
    QTableWidget* table = results->table();
    const auto rowOfTitle = [&](int id) {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 0)->text().toStdString() == titleOf(id))
                return row;
        }
        return -1;
    };
    const auto clickRow = [&](int id, Qt::KeyboardModifiers modifiers) {
        const int row = rowOfTitle(id);
        ASSERT_GE(row, 0) << titleOf(id);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers,
            table->visualItemRect(table->item(row, 0)).center());
        QCoreApplication::processEvents();
    };
    // Sorted by title: Gather, Review, Set up, Write.
    ASSERT_LT(rowOfTitle(gather), rowOfTitle(setUp));
    ASSERT_LT(rowOfTitle(setUp), rowOfTitle(write));
    clickRow(write, {});
    clickRow(setUp, Qt::ControlModifier);
    clickRow(gather, Qt::ControlModifier);
    ASSERT_EQ(window->selection().count(), 3);
    EXPECT_EQ(window->currentEntry().m_id, gather);
    EXPECT_EQ(ui().entryDisplay->entryId(), gather);
    expectLinkChains({ gather, setUp, write });

    // The title's column sorted the other way round.
    QHeaderView* header = table->horizontalHeader();
    const auto sortByTitle = [&] {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
        QCoreApplication::processEvents();
    };
    sortByTitle();
    ASSERT_GT(rowOfTitle(gather), rowOfTitle(write));
    expectLinkChains({ write, setUp, gather });

    // Back in title order, then the tree's page, which shows Write, Gather, Set up.
    sortByTitle();
    ASSERT_LT(rowOfTitle(gather), rowOfTitle(write));
    showPage(ui().treeTab);
    expectLinkChains({ gather, setUp, write });

    // Closed, the page leaves them in that order, not the tree's.
    showPage(results);
    ui().actionCloseTab->trigger();
    settle();
    ASSERT_EQ(ui().mainTab->indexOf(results), -1);
    showPage(ui().treeTab);
    ASSERT_EQ(window->selection().count(), 3);
    expectLinkChains({ gather, setUp, write });
}

} // namespace
