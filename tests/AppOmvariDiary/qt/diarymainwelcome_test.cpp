// The planner main window's first display of a new plan: the welcome it shows once, the owner it
// names, and the recalculation icon while the first recalculation runs.
#include "AppOmvariDiary/diary/actions/diaryactionparam.h"
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "AppOmvariDiary/qt/window/welcomeqt.h"
#include "LibCore/error/overror.h"
#include "LibCore/help/ovhelp.h"
#include "LibCore/help/ovhelpviewer.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "tests/AppOmvariDiary/qt/mainwindowfixture.h"
#include "tests/AppOmvariDiary/qt/taskdialogfixture.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/recorders.h"
#include "tests/common/errorscope.h"
#include "tests/common/viewerrecorder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace {

using namespace Omvari;

using OvMainTest::ProductHooks;

// Remembers the user that the window's last command ran for.
class UserWindow : public DiaryMainQt
{
public:
    using DiaryMainQt::DiaryMainQt;
    int doAction(const std::string& action, OVActionParam* param,
        const std::string& outerTransaction) override
    {
        if (auto* planParam = dynamic_cast<DiaryActionParam*>(param))
            lastUser = planParam->getUserId();
        return DiaryMainQt::doAction(action, param, outerTransaction);
    }
    // The user a command run now would act for.
    int currentUser()
    {
        lastUser = -2;
        EXPECT_EQ(runAction(form().actionRefresh, true, nullptr), OVErrC_ok);
        return lastUser;
    }
    int lastUser = -2;
};

using OvTest::ViewerRecorder;

// How the user leaves the welcome.
enum class Leave {
    Start,
    Tutorial,
    Frame,
    Enter, // Return in the name field
};

class MainWelcomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m_kind = Diary::isProject();
        Diary::setProject(true);
    }
    void TearDown() override
    {
        DiaryMainQt::closeMainWindows();
        Diary::setProject(m_kind);
        OvTest::dropPendingErrors();
    }

    // A window over the plan file of that name, opened and shown as the
    // program does; every modal window its first display opens is handed to
    // answer (which closes it) and counted in modals.
    UserWindow* open(const QString& name, const std::function<void(QWidget*)>& answer)
    {
        plan = new Diary();
        DiaryMainQt::planDocuments().add(plan);
        auto* window = new UserWindow(plan, &hooks, true);
        const QString file = dir.filePath(name);
        EXPECT_EQ(window->openOrCreate(file.toStdString(),
                      QFile::exists(file) ? DiaryMainQt::OpenExisting : DiaryMainQt::OpenCreates),
            OVErrC_ok);
        window->resize(1200, 700);
        modals = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [this, &answer] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++modals;
                answer(modal);
            }
        });
        watch.start(10);
        EXPECT_EQ(window->showWindow(), OVErrC_ok);
        watch.stop();
        return window;
    }
    Resource* owner() const { return plan->getResourceAt(0); }

    OvTest::TempParams params;
    OvTest::BoxRecorder boxes;
    ViewerRecorder viewers;
    ProductHooks hooks;
    QTemporaryDir dir;
    Diary* plan = nullptr;
    int modals = 0; // modal windows the last first display opened
    int files = 0; // each case a plan file of its own
    bool m_kind = true;
};

// Leaves the welcome as the user does, after typing typed (null: untouched).
std::function<void(QWidget*)> leaveWelcome(const char* typed, Leave leave)
{
    return [typed, leave](QWidget* modal) {
        auto* welcome = qobject_cast<WelcomeQt*>(modal);
        ASSERT_NE(welcome, nullptr) << modal->metaObject()->className();
        EXPECT_EQ(welcome->windowTitle(), "Welcome");
        if (typed) {
            welcome->nameField()->setFocus();
            // Key by key, as a keyboard layout gives letters that no key names.
            for (const QChar letter : QString::fromUtf8(typed))
                QTest::sendKeyEvent(
                    QTest::Click, welcome->nameField(), Qt::Key_A, QString(letter), Qt::NoModifier);
        }
        if (leave == Leave::Frame) {
            welcome->close();
            return;
        }
        if (leave == Leave::Enter) {
            welcome->nameField()->setFocus();
            QTest::keyClick(welcome->nameField(), Qt::Key_Return);
            if (welcome->isVisible()) {
                ADD_FAILURE() << "Enter left the welcome open";
                welcome->close();
            }
            return;
        }
        QPushButton* button
            = TaskDialogTest::buttonOf(welcome, leave == Leave::Tutorial ? "Tutorial" : "Start");
        ASSERT_NE(button, nullptr);
        QTest::mousePress(button, Qt::LeftButton);
    };
}

TEST_F(MainWelcomeTest, ANewPlanGreetsOnceOnTheTreePageAndTheNamedOwnerIsTheUser)
{
    const struct
    {
        const char* typed; // null: the field is left untouched
        Leave leave;
        const char* owner; // the first resource's name afterwards
        bool renamed;
    } cases[] = {
        { "Zoë Owner", Leave::Start, "Zoë Owner", true },
        { "Zoë Owner", Leave::Tutorial, "Zoë Owner", true },
        { nullptr, Leave::Start, "Default", false },
        { "Zoë Owner", Leave::Frame, "Default", false },
        { "Zoë Owner", Leave::Enter, "Zoë Owner", true },
    };
    for (const auto& c : cases) {
        const char* how[] = { " / Start", " / Tutorial", " / frame", " / Enter" };
        SCOPED_TRACE(std::string(c.typed ? c.typed : "untouched") + how[static_cast<int>(c.leave)]);
        const QString file = QString("plan%1.ovp").arg(++files);
        // A remembered page gives way to the tree on a new plan.
        params.set("DiaryMainQt.mainTab.selectedTab", "dayTab");
        viewers.pages.clear();
        UserWindow* window = open(file, leaveWelcome(c.typed, c.leave));
        EXPECT_EQ(modals, 1);
        EXPECT_EQ(viewers.pages.size(), c.leave == Leave::Tutorial ? 1u : 0u);
        const Ui_DiaryMainQt& form = window->form();
        EXPECT_EQ(form.mainTab->currentWidget(), form.treeTab);
        EXPECT_TRUE(plan->getSettings().isSetUp());
        ASSERT_EQ(plan->getResourceCount(), 1);
        EXPECT_EQ(owner()->getName(), c.owner);
        const int ownerId = owner()->getId();
        if (c.renamed) {
            EXPECT_EQ(window->currentUser(), ownerId);
        }
        // The welcome is no undo step: the Undo of the user's first step keeps what it did.
        DiaryEntry* task = nullptr;
        ASSERT_EQ(plan->createEntry(nullptr, "", -1, &task), OVErrC_ok);
        ASSERT_EQ(plan->commitTransaction("Create Task"), OVErrC_ok);
        const int taskId = task->getId();
        window->form().actionUndo->trigger();
        EXPECT_EQ(plan->getEntry(taskId), nullptr) << "the task is undone";
        EXPECT_EQ(owner()->getName(), c.owner) << "after Undo";
        EXPECT_TRUE(plan->getSettings().isSetUp()) << "after Undo";
        ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
        DiaryMainQt::closeMainWindows();

        // The saved plan keeps the name and greets no more.
        params.set("DiaryMainQt.mainTab.selectedTab", "dayTab");
        window = open(file, [](QWidget* modal) { modal->close(); });
        EXPECT_EQ(modals, 0);
        EXPECT_EQ(window->form().mainTab->currentWidget(), window->form().dayTab);
        ASSERT_EQ(plan->getResourceCount(), 1);
        EXPECT_EQ(owner()->getName(), c.owner);
        EXPECT_EQ(window->currentUser(), owner()->getId());
        DiaryMainQt::closeMainWindows();
    }
}

TEST_F(MainWelcomeTest, APlanSavedWithoutResourcesReopensWithTheDefaultOneAsTheUser)
{
    open("bare.ovp", leaveWelcome(nullptr, Leave::Start));
    ASSERT_EQ(plan->getResourceCount(), 1);
    ASSERT_EQ(plan->deleteResource(owner()->getId()), OVErrC_ok);
    ASSERT_EQ(plan->getResourceCount(), 0);
    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    DiaryMainQt::closeMainWindows();

    UserWindow* window = open("bare.ovp", [](QWidget* modal) { modal->close(); });
    EXPECT_EQ(modals, 0);
    ASSERT_EQ(plan->getResourceCount(), 1);
    EXPECT_EQ(owner()->getName(), "Default");
    EXPECT_EQ(window->currentUser(), owner()->getId());
}

bool showsPicture(const QIcon& icon, const char* path)
{
    return !icon.isNull() && icon.pixmap(32, 32).toImage() == QIcon(path).pixmap(32, 32).toImage();
}

TEST_F(MainWelcomeTest, TheRecalculationIconShowsOnlyWhileARecalculationRuns)
{
    UserWindow* window = open("plan.ovp", leaveWelcome(nullptr, Leave::Start));
    const Ui_DiaryMainQt& form = window->form();
    const char* busy = ":/images/32/Calculate.png";
    const char* done = ":/images/32/CalculateDone.png";
    ASSERT_FALSE(QIcon(busy).pixmap(32, 32).toImage() == QIcon(done).pixmap(32, 32).toImage());
    // The action and the bar's button show the picture, and no button shows the other.
    auto shows = [window, &form](const char* path, const char* other) {
        int showing = 0;
        int showingOther = 0;
        for (QPushButton* one : window->findChildren<QPushButton*>()) {
            showing += showsPicture(one->icon(), path) ? 1 : 0;
            showingOther += showsPicture(one->icon(), other) ? 1 : 0;
        }
        return showing == 1 && showingOther == 0
            && showsPicture(form.actionRecalculate->icon(), path);
    };
    // The event loop runs, and nothing else updates the window, until the window shows that no
    // recalculation runs and none does, read together: one that starts meanwhile is waited out.
    // The limit only ends a hung run.
    const auto showsNoneRunning = [&] {
        const auto over = [&] { return !plan->isRecalculating() && shows(done, busy); };
        QDeadlineTimer limit(120000);
        while (!over() && !limit.hasExpired())
            QCoreApplication::processEvents(
                QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        return over();
    };

    // The first display's own recalculation ends first.
    EXPECT_TRUE(showsNoneRunning());

    // A new task, and the recalculation the plan's manager asks for then: its wait runs, and
    // the window shows it at once.
    DiaryEntry* task = nullptr;
    ASSERT_EQ(plan->createEntry(nullptr, std::string(), -1, &task), OVErrC_ok);
    task->setEntryType('T');
    ASSERT_EQ(plan->commitTransaction("Add a task"), OVErrC_ok);
    window->do_recalc();
    ASSERT_TRUE(plan->isRecalculating());
    EXPECT_TRUE(shows(busy, done));

    EXPECT_TRUE(showsNoneRunning());
}

} // namespace
