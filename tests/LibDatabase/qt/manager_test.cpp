// OVDBManagerQt: the update cycle's notifications, autosave, pauses, application states, failures
// and the chain.
#include "dbqtfixture.h"
#include "tests/common/testfiles.h"

#include "LibDatabase/db/database/ovdbchecker.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibGui/qt/notify/ovnotifylistqt.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <thread>

namespace OvDbQtTest {
namespace {

// Counts the cycles that got past the pause.
class CountingWindow : public OVDBManagerQt
{
public:
    using OVDBManagerQt::OVDBManagerQt;
    int recalculated() override
    {
        ++cycles;
        return OVErrC_ok;
    }
    int cycles = 0;
};

class ManagerTest : public PlanQtTest
{
protected:
    void SetUp() override
    {
        PlanQtTest::SetUp();
        db.setAutoSave(true);
        ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
        window = std::make_unique<CountingWindow>(&db);
    }
    void TearDown() override
    {
        window.reset();
        PlanQtTest::TearDown();
    }

    // The user presses a key now.
    void typeKey()
    {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        window->eventFilter(window.get(), &key);
    }
    void change(const std::string& name)
    {
        entry(nullptr, name);
        ASSERT_TRUE(db.isModified());
    }
    std::string status() const { return window->statusBar()->currentMessage().toStdString(); }
    bool partialFileExists() const { return db.hasPartialFile(std::string()); }
    // The plan file made impossible to replace: a folder stands in its place.
    void blockPlanFile()
    {
        QFile::remove(QString::fromStdString(m_file));
        ASSERT_TRUE(QDir().mkdir(QString::fromStdString(m_file)));
    }
    // Runs the event loop until it ends or ms pass (answering -1).
    static int runLoop(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, [&loop] { loop.exit(-1); });
        return loop.exec();
    }

    std::unique_ptr<CountingWindow> window;
};

TEST_F(ManagerTest, CheckerFindingsBecomeAtMostTheFirstHundredNotifications)
{
    QTreeWidget tree;
    ASSERT_EQ(window->getNotifyListQt()->attachTree(&tree, window.get(), ""), OVErrC_ok);
    Entry* object = entry(nullptr, "task");
    db.fault = [&] {
        for (int i = 0; i < 250; ++i)
            db.getChecker().addItem(
                object, OVErrC_InvalidValue, "Finding", "finding " + std::to_string(i));
        return OVErrC_ok;
    };
    ASSERT_EQ(window->recalculate(), OVErrC_ok);
    std::set<std::string> rows;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        rows.insert(tree.topLevelItem(i)->text(0).toStdString());
    std::set<std::string> first;
    for (int i = 0; i < 100; ++i)
        first.insert("finding " + std::to_string(i));
    EXPECT_EQ(rows, first);
    EXPECT_EQ(status(), "Recalculated");
}

TEST_F(ManagerTest, AutosaveWritesOnlyAfterTenIdleSeconds)
{
    change("typed");
    for (int i = 0; i < 4; ++i) {
        typeKey();
        advance(5);
        ASSERT_EQ(window->recalculate(), OVErrC_ok);
        EXPECT_TRUE(db.isModified()) << "input " << i;
    }
    advance(6); // eleven seconds since the last key
    ASSERT_EQ(window->recalculate(), OVErrC_ok);
    EXPECT_FALSE(db.isModified());
}

TEST_F(ManagerTest, AnOpenEditorPausesTheCycleAcrossApplicationSwitches)
{
    window->setEditorOpen(true);
    window->setEditorOpen(true);
    window->setEditorOpen(false); // one of two editors closed
    change("half edited");
    advance(20);
    ASSERT_EQ(window->recalculate(), OVErrC_ok);
    window->app_state_changed(Qt::ApplicationSuspended);
    window->app_state_changed(Qt::ApplicationActive);
    window->timer_expired();
    EXPECT_EQ(window->cycles, 0);
    EXPECT_EQ(status(), "Recalculating...");

    window->setEditorOpen(false);
    window->timer_expired();
    EXPECT_EQ(window->cycles, 1);
    EXPECT_EQ(status(), "Recalculated");
}

TEST_F(ManagerTest, ApplicationStatesWriteThePlan)
{
    // Leaving the program writes at once, without the idle wait.
    change("typed");
    typeKey();
    window->app_state_changed(Qt::ApplicationInactive);
    EXPECT_FALSE(db.isModified());

    // Hidden with autosave off writes nothing; suspended writes anyway and
    // then removes the session files.
    db.setAutoSave(false);
    change("more");
    window->app_state_changed(Qt::ApplicationHidden);
    EXPECT_TRUE(db.isModified());
    EXPECT_TRUE(partialFileExists());
    window->app_state_changed(Qt::ApplicationSuspended);
    EXPECT_FALSE(db.isModified());
    EXPECT_FALSE(partialFileExists());
    EXPECT_TRUE(window->isUpdatePaused());
    window->app_state_changed(Qt::ApplicationActive);
    EXPECT_FALSE(window->isUpdatePaused());
}

// An object under edit in a dialog that edits it in place, without a pause of its own: the
// saves of a lost focus, of hiding and of a suspend wait for its edit to end, so that its
// Cancel leaves the file as it was; the cycle after the end makes the save, which writes an
// edit ended by Ok.
TEST_F(ManagerTest, AnObjectUnderEditHoldsTheStateSavesUntilItsEditEnds)
{
    Entry* task = entry(nullptr, "task");
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    const int id = task->getId();
    for (const Qt::ApplicationState state :
        { Qt::ApplicationInactive, Qt::ApplicationHidden, Qt::ApplicationSuspended }) {
        SCOPED_TRACE(state);
        for (const bool accepted : { false, true }) {
            SCOPED_TRACE(accepted ? "Ok" : "Cancel");
            const std::string saved = OvTest::readFile(m_file);
            ASSERT_EQ(db.beginEdit(id, false, -1), OVErrC_ok);
            const std::string typed
                = std::string(accepted ? "kept " : "dropped ") + char('0' + state);
            task->setName(typed);
            window->app_state_changed(state);
            EXPECT_EQ(OvTest::readFile(m_file), saved);
            EXPECT_TRUE(window->isUpdatePaused());
            if (accepted)
                ASSERT_EQ(db.endEdit(id, "Rename"), OVErrC_ok);
            else
                ASSERT_EQ(db.cancelEdit(id), OVErrC_ok);
            window->app_state_changed(Qt::ApplicationActive);
            EXPECT_FALSE(db.isModified());
            EXPECT_EQ(OvTest::readFile(m_file).find(typed) != std::string::npos, accepted);
        }
    }
}

// After a suspend's whole write, which removes the plan's session files, and the resume, a
// committed change is in a partial-change file that a restart reads (a crash): its first step
// starts the file anew.
TEST_F(ManagerTest, AChangeCommittedAfterASuspendIsRecoveredAfterACrash)
{
    change("before the suspend");
    window->app_state_changed(Qt::ApplicationSuspended);
    ASSERT_FALSE(partialFileExists());
    window->app_state_changed(Qt::ApplicationActive);
    change("after the resume");
    ASSERT_TRUE(partialFileExists());
    Plan restarted;
    ASSERT_EQ(restarted.openReadOnly(m_file, true, true, "", true), OVErrC_ok);
    std::vector<std::string> names;
    for (int i = 1; i < restarted.getObjectCount(); ++i) {
        if (const auto* read = dynamic_cast<const Entry*>(restarted.getObjectAt(i)))
            names.push_back(read->getName());
    }
    EXPECT_EQ(names, (std::vector<std::string> { "before the suspend", "after the resume" }));
}

TEST_F(ManagerTest, AFailedSuspendWriteKeepsThePartialFileAndShowsOneBox)
{
    change("precious");
    ASSERT_TRUE(partialFileExists());
    blockPlanFile();
    OvTest::DelayedHandlerCount shown;
    window->app_state_changed(Qt::ApplicationSuspended);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes.back().title, "Not Saved");
    EXPECT_EQ(shown.count(), 0);
    EXPECT_TRUE(partialFileExists());
    EXPECT_TRUE(db.isModified());
    EXPECT_FALSE(OVError::instance()->hasPendingError());
}

// A cycle that lasts longer than the poll's silence is no silence: the next tick without a
// request runs no cycle; one after a real silence still does.
TEST_F(ManagerTest, ACycleLongerThanThePollSilenceForcesNoNextCycle)
{
    // Far beyond any poll of the tests before.
    advance(86400);
    db.fault = [this] {
        advance(30);
        return OVErrC_ok;
    };
    window->recalc_timer_expired();
    ASSERT_EQ(window->cycles, 1);
    db.fault = nullptr;
    window->recalc_timer_expired();
    EXPECT_EQ(window->cycles, 1);
    advance(60);
    window->recalc_timer_expired();
    EXPECT_EQ(window->cycles, 2);
}

// The worker's request wakes the window: no poll runs here.  A request made
// during a cycle, after its step took the result, brings one more cycle.
TEST_F(ManagerTest, AWorkerRequestBringsACycleOnTheWindowsThread)
{
    window->recalc_timer_expired();
    const int before = window->cycles;
    window->recalc_timer_expired();
    ASSERT_EQ(window->cycles, before);
    bool onGuiThread = true;
    int requestsInCycles = 0;
    db.fault = [&] {
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        if (requestsInCycles++ == 0)
            db.requestRecalc();
        return OVErrC_ok;
    };
    std::thread worker([this] { db.requestRecalc(); });
    worker.join();
    // Only the window's posted calls run: no timer fires here.
    for (int i = 0; i < 10 && window->cycles < before + 2; ++i)
        QCoreApplication::sendPostedEvents(window.get(), QEvent::MetaCall);
    EXPECT_EQ(window->cycles, before + 2);
    EXPECT_TRUE(onGuiThread);
    EXPECT_FALSE(db.takeRecalcRequest());
    db.fault = nullptr;
}

// Timer ticks that come while the cycle's box is open.
struct TickingBox : OvTest::BoxRecorder
{
    explicit TickingBox(OVDBManagerQt* window)
        : window(window)
    {
    }
    std::string messageBox(const std::string& title, const Omvari::OVQuestionText& text,
        const std::string& details, const std::string& spec1, const std::string& spec2,
        const std::string& spec3, const std::string& spec4, const QIcon& icon,
        QWidget* parent) override
    {
        for (int i = 0; i < 3; ++i) {
            window->timer_expired();
            window->recalc_timer_expired();
        }
        return BoxRecorder::messageBox(
            title, text, details, spec1, spec2, spec3, spec4, icon, parent);
    }
    OVDBManagerQt* window;
};

TEST_F(ManagerTest, AFailingAutosaveShowsOneBoxHoweverManyTicksCome)
{
    change("precious");
    blockPlanFile();
    advance(30);
    TickingBox box(window.get());
    window->timer_expired();
    EXPECT_EQ(box.boxes.size(), 1u);
    // The cycle goes on trying; what it says once it does not say again.
    advance(30);
    window->timer_expired();
    EXPECT_EQ(box.boxes.size(), 1u);
    EXPECT_TRUE(partialFileExists());
    EXPECT_FALSE(OVError::instance()->hasPendingError());
}

TEST_F(ManagerTest, InternalErrorsEndTheLoopAndWarningsShowOnce)
{
    db.fault = [] { return raiseError(OVErrC_InvalidValue, 1, OV_HERE, "A small matter."); };
    OvTest::DelayedHandlerCount shown;
    QTimer::singleShot(0, window.get(), &OVDBManagerQt::timer_expired);
    EXPECT_EQ(runLoop(300), -1) << "a warning leaves the loop running";
    EXPECT_EQ(shown.count(), 1);

    db.fault = [] { return raiseError(OVErrC_InvalidValue, 3, OV_HERE, "Broken inside."); };
    QTimer::singleShot(0, window.get(), &OVDBManagerQt::timer_expired);
    const int code = runLoop(3000);
    EXPECT_TRUE(isFatalError(code)) << code;
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    // Ending the loops marks the thread as quitting until the application's
    // own loop runs; later tests need working loops again.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

TEST_F(ManagerTest, MergingANewerSharedFileBringsASecondCycleASecondLater)
{
    const std::string shared = path("shared.ovp");
    OVDatabase first("OmvariProject");
    ASSERT_EQ(openPlan(first, makePlan("first.ovp", { "Ann" })), OVErrC_ok);
    ASSERT_EQ(first.addExternal('l', shared, 0, nullptr), OVErrC_ok);
    advance(60);
    ASSERT_EQ(first.saveDatabase(true, true), OVErrC_ok);
    advance(60);
    OVDatabase second("OmvariProject");
    ASSERT_EQ(openPlan(second, makePlan("second.ovp", { "Old" })), OVErrC_ok);
    ASSERT_EQ(second.addExternal('l', shared, 1, nullptr), OVErrC_ok);
    CountingWindow firstWindow(&first);

    // The second plan writes newer data; the first's cycle merges it in.
    advance(60);
    addUser(second, "Bob", "Add Bob");
    ASSERT_EQ(second.saveDatabase(true, true), OVErrC_ok);
    advance(60);
    addUser(first, "Cleo", "Add Cleo");
    // A key just pressed keeps the cycle from saving, which would pull again.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    firstWindow.eventFilter(&firstWindow, &key);
    ASSERT_EQ(firstWindow.recalculate(), OVErrC_ok);
    EXPECT_EQ(first.getMergeState(), 3);
    EXPECT_EQ(firstWindow.cycles, 1);
    EXPECT_EQ(runLoop(1500), -1);
    EXPECT_EQ(firstWindow.cycles, 2);
    EXPECT_EQ(runLoop(1500), -1);
    EXPECT_EQ(firstWindow.cycles, 2) << "nothing newer: no further cycle";
    second.close();
    first.close();
}

TEST_F(ManagerTest, WindowsFormAChainInCreationOrder)
{
    EXPECT_EQ(OVDBManagerQt::firstManager(), window.get());
    Plan otherPlan;
    auto second = std::make_unique<OVDBManagerQt>(&otherPlan);
    auto third = std::make_unique<OVDBManagerQt>(&otherPlan);
    EXPECT_EQ(window->nextManager(), second.get());
    second.reset();
    EXPECT_EQ(window->nextManager(), third.get());
    window.reset();
    EXPECT_EQ(OVDBManagerQt::firstManager(), third.get());
    third.reset();
    EXPECT_EQ(OVDBManagerQt::firstManager(), nullptr);
}

} // namespace
} // namespace OvDbQtTest
