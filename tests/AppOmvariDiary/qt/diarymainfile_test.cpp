// The planner main window's File, Help and Tools commands, Preferences and the application menu.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/base/recalcrequest.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryrepeat.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/exchange/timesheet.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/base/diaryqtdata.h"
#include "AppOmvariDiary/qt/editor/diaryentryqt.h"
#include "AppOmvariDiary/qt/editor/ui_diaryentryqt.h"
#include "AppOmvariDiary/qt/views/timesheetqt.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "AppOmvariDiary/qt/window/propertiesqt.h"
#include "AppOmvariDiary/qt/worktime/resourcecalqt.h"
#include "LibCore/base/ovclock.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/help/ovhelp.h"
#include "LibCore/help/ovhelpviewer.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibDate/date/ovlocale.h"
#include "LibDate/date/ovtimezone.h"
#include "LibGui/qt/dialogs/ovsettingsqt.h"
#include "LibGui/qt/widgets/ovformqt.h"
#include "LibObject/object/ovidlist.h"
#include "tests/AppOmvariDiary/plantestsupport.h"
#include "tests/AppOmvariDiary/qt/mainwindowfixture.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/identityscope.h"
#include "tests/LibGui/qt/recorders.h"
#include "tests/common/errorscope.h"
#include "tests/common/filefaults.h"
#include "tests/common/testfiles.h"
#include "tests/common/viewerrecorder.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace Omvari;

class NoHooks : public DiaryFunctions
{
};

// Counts the display updates the commands ask for.
class CountingWindow : public DiaryMainQt
{
public:
    using DiaryMainQt::DiaryMainQt;
    int updateWindow() override
    {
        ++updates;
        return DiaryMainQt::updateWindow();
    }
    int updates = 0;
};

// Records the file dialogs asked for and answers each with its path (dismisses it when empty).
class FileDialogRecorder : public OvTest::BoxRecorder
{
public:
    QString openFileName(
        QWidget*, const QString& caption, const QString&, const QString& filter) override
    {
        files.push_back("open|" + caption.toStdString() + "|" + filter.toStdString());
        return openAnswer;
    }
    QString saveFileName(
        QWidget*, const QString& caption, const QString& folder, const QString& filter) override
    {
        files.push_back("save|" + caption.toStdString() + "|" + filter.toStdString());
        folders.push_back(folder.toStdString());
        return saveAnswer;
    }
    // Answers the button questions in turn; with none left the box shows.
    int choose(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
        const Buttons& buttons, int defaultIndex, int escapeIndex) override
    {
        if (choices.empty())
            return BoxRecorder::choose(
                parent, icon, title, text, buttons, defaultIndex, escapeIndex);
        chosen.push_back(title.toStdString());
        const int answer = choices.front();
        choices.pop_front();
        return answer;
    }
    std::vector<std::string> files;
    std::vector<std::string> folders;
    QString openAnswer;
    QString saveAnswer;
    std::deque<int> choices; // the buttons chosen, by place
    std::vector<std::string> chosen; // the titles of the questions chosen from
};

// Whether any list or tree of the window shows a row with exactly this text.
bool showsRow(QWidget* window, const QString& text)
{
    for (const QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        if (model
            && !model
                    ->match(model->index(0, 0), Qt::DisplayRole, text, 1,
                        Qt::MatchExactly | Qt::MatchRecursive)
                    .isEmpty())
            return true;
    }
    return false;
}

using OvTest::ViewerRecorder;

// Closes, and names, every modal window and pop-up menu shown while it
// lives; a command that should show nothing then cannot hang the test.
class ModalCatcher
{
public:
    ModalCatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this]() {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                if (onPopup)
                    onPopup(popup);
                opened.push_back(popup->metaObject()->className());
                popup->close();
            } else if (QWidget* modal = QApplication::activeModalWidget()) {
                opened.push_back(modal->metaObject()->className());
                modal->close();
            }
        });
        m_timer.start(10);
    }
    std::vector<std::string> opened;
    std::function<void(QWidget*)> onPopup; // sees a pop-up before it is closed

private:
    QTimer m_timer;
};

// A notification page that edits nothing, as the shell's maker would give.
class PlainNotifyPages : public OVNotifyPageMakerQt
{
public:
    PlainNotifyPages() { install(this); }
    ~PlainNotifyPages() override { install(nullptr); }
    int makePage(QWidget* parent, OVNotifyList*, OVSettingsFormQt*& page) override
    {
        page = new OVSettingsFormQt(parent);
        page->setObjectName("notifyPage");
        return OVErrC_ok;
    }
};

// The locale is the process's: the next test finds it as it was, also after a failure.
struct LocaleScope
{
    int format = OVLocale::instance().getDateFormatIndex();
    bool clock = OVLocale::instance().is24HourClock();
    ~LocaleScope()
    {
        OVLocale::instance().setDateFormat(format);
        OVLocale::instance().set24HourClock(clock);
    }
};

// Picks the Date Format in Preferences, as the user does with the plan open.
void chooseDateFormat(DiaryMainQt* window, int format)
{
    OvTest::answerModal([format](QWidget* modal) {
        auto* settings = qobject_cast<OVSettingsQt*>(modal);
        ASSERT_NE(settings, nullptr);
        auto* combo = modal->findChild<QComboBox*>("dateCombo");
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(format);
        settings->ok_pressed();
    });
    window->preferences_selected();
    ASSERT_EQ(OVLocale::instance().getDateFormatIndex(), format);
}

class MainFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m_hoursBefore = OVLocale::instance().getHoursPerDay();
    }
    void TearDown() override
    {
        DiaryMainQt::closeMainWindows();
        Diary::setProject(true);
        OVLocale::instance().setHoursPerDay(m_hoursBefore);
        OvTest::dropPendingErrors();
    }
    CountingWindow* openWindow(bool project = true)
    {
        auto* window
            = OvMainTest::openPlanWindow<CountingWindow>(dir, files, params, &hooks, plan, project);
        window->updates = 0;
        return window;
    }
    Resource* addResource(const std::string& name)
    {
        auto* resource = new Resource();
        resource->setName(name);
        EXPECT_EQ(plan->addObject(resource, plan, "R", "", -1, "Add"), OVErrC_ok);
        return resource;
    }

    OvTest::TempParams params;
    FileDialogRecorder dialogs;
    NoHooks hooks;
    QTemporaryDir dir;
    Diary* plan = nullptr;
    int files = 0;
    double m_hoursBefore = 24.0;
};

TEST_F(MainFileTest, FileDialogsAreWordedAndFilteredByKind)
{
    const struct
    {
        bool project;
        std::vector<std::string> asked;
    } cases[] = {
        { true,
            { "open|Diary to import|*.ovp", "open|Open Project|*.ovp", "save|New Project|*.ovp" } },
        { false,
            { "open|Diary to import|*.ovd", "open|Open Diary|*.ovd", "save|New Diary|*.ovd" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project);
        CountingWindow* window = openWindow(c.project);
        dialogs.files.clear();
        dialogs.folders.clear();
        window->import_selected();
        window->open_selected();
        window->new_selected();
        EXPECT_EQ(dialogs.files, c.asked);
        // A dismissed dialog is no failure: each command still updates.
        EXPECT_EQ(window->updates, 3);
        ASSERT_EQ(dialogs.folders.size(), 1u);
        EXPECT_EQ(dialogs.folders[0], OVDBManager::makeDatabasePath(""));
        DiaryMainQt::closeMainWindows();
    }
}

TEST_F(MainFileTest, TheRecentFileAlreadyLoadedLoadsNothingAndUpdates)
{
    CountingWindow* window = openWindow();
    const std::string loaded = plan->getCompleteFile();
    for (const std::string& text : { loaded, std::string() }) {
        QAction item(QString::fromStdString(text), nullptr);
        QObject::connect(&item, &QAction::triggered, window, &DiaryMainQt::recent_selected);
        item.trigger();
    }
    EXPECT_TRUE(plan->isLoaded());
    EXPECT_EQ(plan->getCompleteFile(), loaded);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(window->updates, 1);
    // A call that no action sent does nothing either.
    window->recent_selected();
    EXPECT_EQ(window->updates, 1);
}

// Closing a plan stops its worker; a plan that New, Open or a recent file puts in the window must
// have one again, or Recalculate never schedules anything in it.
TEST_F(MainFileTest, APlanPutInTheWindowByAFileCommandIsRecalculatedInTheBackground)
{
    CountingWindow* window = openWindow();
    const std::string first = plan->getCompleteFile();
    ASSERT_TRUE(plan->isRunning());
    const std::string made = dir.filePath("made.ovp").toStdString();
    dialogs.saveAnswer = QString::fromStdString(made);
    dialogs.openAnswer = QString::fromStdString(first);
    QAction recent(QString::fromStdString(made), nullptr);
    QObject::connect(&recent, &QAction::triggered, window, &DiaryMainQt::recent_selected);
    const struct
    {
        const char* command;
        std::function<void()> run;
        std::string file;
    } cases[] = {
        { "new", [window] { window->new_selected(); }, made },
        { "open", [window] { window->open_selected(); }, first },
        { "recent", [&recent] { recent.trigger(); }, made },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The plan that New makes is greeted.
        if (c.file == made && std::string(c.command) == "new")
            OvTest::answerModal([](QWidget* modal) { modal->close(); });
        c.run();
        ASSERT_TRUE(plan->isLoaded());
        EXPECT_EQ(plan->getCompleteFile(), c.file);
        EXPECT_TRUE(plan->isRunning());
    }
}

// A product may ship content that must be brought up to date when a plan
// made from it is first shown: the window hands it each plan not yet greeted,
// before the plan's first recalculation, and no plan that was greeted before.
TEST_F(MainFileTest, APlanNotYetGreetedGoesToTheProductBeforeItsFirstRecalculation)
{
    struct PreparingHooks : DiaryFunctions
    {
        int prepareNewPlan(Diary&) override
        {
            passesSeen.push_back(Diary::getPassCounter());
            return OVErrC_ok;
        }
        std::vector<int> passesSeen; // entry passes run so far, at each call
    };
    for (const bool greeted : { false, true }) {
        SCOPED_TRACE(greeted ? "greeted before" : "new");
        PreparingHooks product;
        plan = new Diary();
        DiaryMainQt::planDocuments().add(plan);
        auto* window = new CountingWindow(plan, &product, true);
        ASSERT_EQ(
            window->openOrCreate(dir.filePath(QString("plan%1.ovp").arg(++files)).toStdString(),
                DiaryMainQt::OpenCreates),
            OVErrC_ok);
        // An entry, so that a recalculation runs its passes.
        DiaryEntry* task = nullptr;
        ASSERT_EQ(plan->createEntry(nullptr, "", -1, &task), OVErrC_ok);
        plan->getSettings().setSetUp(greeted);
        if (!greeted)
            OvTest::answerModal([](QWidget* modal) { modal->close(); });
        const int passes = Diary::getPassCounter();
        ASSERT_EQ(window->showWindow(), OVErrC_ok);
        EXPECT_GT(Diary::getPassCounter(), passes);
        EXPECT_EQ(product.passesSeen, greeted ? std::vector<int>() : std::vector<int> { passes });
        DiaryMainQt::closeMainWindows();
    }
}

// The window's plan document is used again for the new plan: nothing of the plan that was open
// may stay with it, and a dismissed dialog leaves that plan open as it was.
TEST_F(MainFileTest, FileNewStartsAPlanOfItsOwnAndADismissedDialogKeepsTheOpenOne)
{
    CountingWindow* window = openWindow();
    const std::string first = plan->getCompleteFile();
    const DiarySettings fresh;
    DiarySettings& settings = plan->getSettings();
    ASSERT_TRUE(settings.isSetUp());
    settings.setWorkHours(7.5);
    settings.setSortOrder(3);
    addResource("Kept Person");
    ASSERT_EQ(plan->commitTransaction("Settings"), OVErrC_ok);

    dialogs.saveAnswer.clear();
    window->new_selected();
    EXPECT_TRUE(plan->isLoaded());
    EXPECT_EQ(plan->getCompleteFile(), first);
    EXPECT_EQ(plan->getResourceCount(), 2);
    EXPECT_EQ(settings.getWorkHours(), 7.5);

    const std::string made = dir.filePath("made.ovp").toStdString();
    dialogs.saveAnswer = QString::fromStdString(made);
    std::vector<std::string> shown;
    OvTest::answerModal([&shown](QWidget* modal) {
        shown.push_back(modal->windowTitle().toStdString());
        modal->close();
    });
    window->new_selected();
    ASSERT_TRUE(plan->isLoaded());
    EXPECT_EQ(plan->getCompleteFile(), made);
    EXPECT_EQ(shown, std::vector<std::string> { "Welcome" });
    EXPECT_TRUE(settings.isSetUp());
    EXPECT_EQ(settings.getWorkHours(), fresh.getWorkHours());
    EXPECT_EQ(settings.getSortOrder(), fresh.getSortOrder());
    EXPECT_EQ(plan->getResourceCount(), 1);
}

// A plan opened read-only (its folder refusing files, played) says so in a
// box once; after it the window keeps showing it, through every update, in
// a status bar that the window shows only then.  Save As elsewhere ends it.
TEST_F(MainFileTest, AReadOnlyPlanStaysShownAsReadOnlyAfterItsBox)
{
    CountingWindow* window = openWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const std::string folder = dir.filePath("shelf").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string file = folder + "/shared.ovp";
    ASSERT_TRUE(copyFile(plan->getCompleteFile(), file, false) == OVErrC_ok);
    params.set("AutoSave", "1");
    OvTest::FileFaults faults;
    faults.failWrites(folder + "/", EROFS);
    dialogs.boxes.clear();
    dialogs.openAnswer = QString::fromStdString(file);
    window->open_selected();
    ASSERT_EQ(plan->getCompleteFile(), file);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Read-Only Plan");
    const auto* label = window->findChild<QLabel*>("readOnlyPlan");
    ASSERT_NE(label, nullptr);
    for (int update = 0; update < 2; ++update) {
        window->timer_expired();
        OvTest::settleLayouts();
        EXPECT_TRUE(label->isVisible()) << "shown after update " << update;
        EXPECT_EQ(label->text().toStdString(), "Read-only: Save As to keep changes");
        EXPECT_GT(label->visibleRegion().boundingRect().width(), 0);
    }
    EXPECT_EQ(dialogs.boxes.size(), 1u) << "said once";
    OvTest::saveScreenshot(window, "read_only_plan_planner");

    const std::string copy = dir.filePath("copy.ovp").toStdString();
    dialogs.saveAnswer = QString::fromStdString(copy);
    window->saveas_selected();
    ASSERT_EQ(plan->getCompleteFile(), copy);
    window->timer_expired();
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(window->statusBar()->isVisible());
}

// File -> Open of a text file with a plan open: the plan stays in the window,
// with its change, and the text file is left as it was.
TEST_F(MainFileTest, FileOpenOfATextFileKeepsThePlanThatWasOpen)
{
    CountingWindow* window = openWindow();
    const std::string first = plan->getCompleteFile();
    addResource("Kept Person");
    const std::string notes = dir.filePath("notes.txt").toStdString();
    const std::string text = "Call the bank\nBuy stamps\n";
    OvTest::writeFile(notes, text);
    OvTest::DelayedHandlerCount shown;
    dialogs.openAnswer = QString::fromStdString(notes);
    dialogs.pressCaption = "Ok";
    window->open_selected();
    ASSERT_TRUE(plan->isLoaded());
    EXPECT_EQ(plan->getCompleteFile(), first);
    EXPECT_EQ(plan->getResourceCount(), 2);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(OvTest::readFile(notes), text);
    addResource("Added After");
    EXPECT_EQ(plan->getResourceCount(), 3);
}

// File -> New into a folder that refuses files (played: the tests run where
// no permission stops a write), File -> Open of a folder and a recent file
// that is gone: each says why, and the plan stays in the window with its
// change, alive for the next edit.
TEST_F(MainFileTest, AFileCommandThatCannotBeDoneKeepsThePlanInTheWindow)
{
    CountingWindow* window = openWindow();
    const std::string first = plan->getCompleteFile();
    addResource("Kept Person");
    const std::string folder = dir.filePath("readonly").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string gone = folder + "/gone.ovp";
    QAction recent(QString::fromStdString(gone), nullptr);
    QObject::connect(&recent, &QAction::triggered, window, &DiaryMainQt::recent_selected);
    const struct
    {
        const char* command;
        std::function<void()> run;
        std::string box;
    } cases[] = {
        { "new", [window] { window->new_selected(); },
            "Not Created|" + folder
                + "/new.ovp was not created: you may not write in its folder.  Choose another "
                  "folder for the new plan.\nThe plan that was open stays open." },
        { "open", [window] { window->open_selected(); },
            "Not Opened|" + folder
                + " is a folder, not a plan file.\nThe plan that was open stays open." },
        { "recent", [&recent] { recent.trigger(); },
            "Not Opened|" + gone
                + " could not be found: it was moved, renamed or deleted, or its disk is not "
                  "connected.\nThe plan that was open stays open." },
    };
    OvTest::FileFaults faults;
    faults.failWrites(folder + "/", EACCES);
    dialogs.saveAnswer = QString::fromStdString(folder + "/new.ovp");
    dialogs.openAnswer = QString::fromStdString(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        OvTest::DelayedHandlerCount shown;
        dialogs.boxes.clear();
        c.run();
        std::vector<std::string> said;
        for (const auto& box : dialogs.boxes)
            said.push_back(box.title + "|" + box.text);
        EXPECT_EQ(said, std::vector<std::string> { c.box });
        EXPECT_EQ(shown.count(), 0) << "no error box";
        ASSERT_TRUE(plan->isLoaded());
        EXPECT_EQ(plan->getCompleteFile(), first);
        EXPECT_EQ(plan->getResourceCount(), 2);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(plan->isRunning());
        EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden),
            QStringList());
    }
    addResource("Added After");
    EXPECT_EQ(plan->getResourceCount(), 3);
}

// File -> New over a plan whose last session was never closed: its unsaved step waits in the
// journal in the cache folder.  Overwritten from the template beside the program, the plan is
// new: the window shows it, and it opens again without the old step.  A file of the user's
// beside the plan that is named like the journal stays.
TEST_F(MainFileTest, FileNewOverAPlanLeftWithAnUnsavedStepShowsTheNewPlanWithoutTheStep)
{
    OvTest::IdentityScope program;
    CountingWindow* window = openWindow();
    OvPlanTest::addEntry(*plan, nullptr, 'T', "Template task");
    ASSERT_EQ(plan->commitTransaction("Add Template task"), OVErrC_ok);
    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    const std::string shipped
        = program.besideExecutable(QString::fromStdString("Sample." + plan->getAppType()))
              .toStdString();
    ASSERT_EQ(copyFile(plan->getCompleteFile(), shipped, false), OVErrC_ok);

    const std::string over = dir.filePath("over.ovp").toStdString();
    // The old session ends as a crash does: its plan object is never closed.
    auto old = std::make_unique<Diary>();
    ASSERT_EQ(old->openWritable(over, true, "", false, false, false, "", true), OVErrC_ok);
    OvPlanTest::addEntry(*old, nullptr, 'T', "X step1");
    ASSERT_EQ(old->commitTransaction("Add X step1"), OVErrC_ok);
    ASSERT_TRUE(fileExists(OVDatabase::makePartialPath(over)));
    OvTest::writeFile(over + ".bpu", "the user's own\n");

    dialogs.saveAnswer = QString::fromStdString(over);
    dialogs.choices = { 0 }; // Yes to "Overwrite File"; the box after it says Yes by itself
    // The plan made from the template is set up as the template is: no welcome waits.
    window->new_selected();
    EXPECT_EQ(dialogs.chosen, std::vector<std::string> { "Overwrite File" });
    ASSERT_TRUE(plan->isLoaded());
    EXPECT_EQ(plan->getCompleteFile(), over);
    EXPECT_TRUE(showsRow(window, "Template task"));
    EXPECT_FALSE(showsRow(window, "X step1"));
    EXPECT_EQ(plan->getUndoText(), "");

    DiaryMainQt::closeMainWindows();
    old.reset();
    plan = new Diary();
    DiaryMainQt::planDocuments().add(plan);
    window = new CountingWindow(plan, &hooks, true);
    ASSERT_EQ(window->openOrCreate(over, 0), OVErrC_ok);
    plan->getSettings().setSetUp(true);
    ASSERT_EQ(window->showWindow(), OVErrC_ok);
    OvTest::settleLayouts();
    EXPECT_TRUE(showsRow(window, "Template task"));
    EXPECT_FALSE(showsRow(window, "X step1"));
    EXPECT_EQ(plan->getUndoText(), "");
    EXPECT_FALSE(plan->canRedo());
    EXPECT_EQ(OvTest::readFile(over + ".bpu"), "the user's own\n");
}

TEST_F(MainFileTest, OwnerDetailsAndChangeUserShowNothingWithoutAChoice)
{
    CountingWindow* window = openWindow(false);
    // A new plan comes with its owner.
    while (plan->getResourceCount() > 0)
        ASSERT_EQ(plan->deleteResource(plan->getResourceAt(0)->getId()), OVErrC_ok);
    ModalCatcher catcher;
    window->on_actionOwnerDetails_triggered();
    QCoreApplication::processEvents();
    // Without an owner no resource is made up to edit.
    EXPECT_EQ(plan->getResourceCount(), 0);

    Resource* only = addResource("Ann Example");
    window->getQtData()->setUser(-1);
    window->on_actionChangeUser_triggered();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->getQtData()->getUser(), only->getId());
    EXPECT_EQ(window->updates, 1);
    EXPECT_TRUE(catcher.opened.empty()) << catcher.opened.front();
}

TEST_F(MainFileTest, WorkHoursEditTheTimesheetUsersCalendarWhileItsTabShows)
{
    CountingWindow* window = openWindow();
    const int ann = addResource("Ann Example")->getId();
    const int bob = addResource("Bob Example")->getId();
    window->getQtData()->setUser(ann);
    TimesheetQt* sheet = window->timesheet();
    ASSERT_EQ(sheet->load(), OVErrC_ok);
    sheet->userCombo()->setCurrentIndex(sheet->userCombo()->findText("Bob Example"));
    ASSERT_EQ(sheet->userId(), bob);
    QTabWidget* tabs = window->form().mainTab;
    const int sheetTab = tabs->addTab(sheet, "Timesheet");
    for (const bool sheetShown : { true, false }) {
        SCOPED_TRACE(sheetShown);
        tabs->setCurrentIndex(sheetShown ? sheetTab : 0);
        int edited = 0;
        OvTest::answerModal([&edited](QWidget* modal) {
            if (auto* calendar = qobject_cast<ResourceCalQt*>(modal))
                edited = calendar->resourceId();
            modal->close();
        });
        window->on_actionToolsWorkHours_triggered();
        EXPECT_EQ(edited, sheetShown ? bob : ann);
    }
    tabs->removeTab(sheetTab);
    sheet->setParent(nullptr); // the window owns its timesheet page
}

TEST_F(MainFileTest, ManualAsksTheViewerForTheHomePage)
{
    CountingWindow* window = openWindow();
    ViewerRecorder viewers;
    window->form().actionManual->trigger();
    ASSERT_EQ(viewers.pages.size(), 1u);
    EXPECT_EQ(viewers.pages[0], OVHelp::instance()->homePage());
}

TEST_F(MainFileTest, PreferencesRefusesHoursThatAreNoWorkingDayAndStaysOpen)
{
    OvTest::IdentityScope identity; // the application's image heads the first tab
    CountingWindow* window = openWindow();
    PlainNotifyPages notifyPages;
    OvTest::DelayedHandlerCount shown;
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::vector<std::string> tabs;
    std::vector<bool> stillOpen;
    OvTest::answerModal([&](QWidget* modal) {
        auto* settings = qobject_cast<OVSettingsQt*>(modal);
        ASSERT_NE(settings, nullptr);
        QTabWidget* pages = settings->tabWidget();
        for (int i = 0; i < pages->count(); ++i)
            tabs.push_back(pages->widget(i)->objectName().toStdString()
                + (pages->tabIcon(i).isNull() ? "" : "+icon"));
        auto* properties = modal->findChild<PropertiesQt*>();
        ASSERT_NE(properties, nullptr);
        for (const char* refused : { "abc", "0" }) {
            properties->workHoursField()->setText(refused);
            settings->ok_pressed();
            stillOpen.push_back(settings->isVisible());
        }
        properties->workHoursField()->setText("7.5");
        settings->ok_pressed();
    });
    window->preferences_selected();
    QLocale::setDefault(before);

    // The settings rows, then notifications, this plan, the locale, the database.
    ASSERT_EQ(tabs.size(), 5u);
    EXPECT_EQ(tabs[0].substr(tabs[0].size() - 5), "+icon");
    EXPECT_EQ(tabs[1], "notifyPage+icon");
    EXPECT_EQ(tabs[2], "PropertiesQt+icon");
    EXPECT_EQ(tabs[3].substr(0, 10), "OVLocaleQt");
    EXPECT_EQ(tabs[3].substr(tabs[3].size() - 5), "+icon");
    EXPECT_EQ(stillOpen, std::vector<bool>({ true, true }));
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(plan->getSettings().getWorkHours(), 7.5);
    EXPECT_EQ(OVLocale::instance().getHoursPerDay(), 7.5);
    EXPECT_EQ(window->updates, 1);
}

// The page shows the work hours with one decimal: Preferences Ok'd with only another Date Format
// keep a plan's 7.75 hours, in the plan and in its file, and the hours shown typed again too.
TEST_F(MainFileTest, PreferencesKeepTheWorkHoursTheyShowRounded)
{
    PlainNotifyPages notifyPages;
    LocaleScope locale;
    CountingWindow* window = openWindow();
    plan->getSettings().setWorkHours(7.75);
    ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
    // The line of the plan file that holds the work hours.
    const auto workHoursLine = [this]() {
        const std::string text = OvTest::readFile(plan->getCompleteFile());
        const std::size_t at = text.find("WH");
        return at == std::string::npos ? text : text.substr(at, text.find('\n', at) - at);
    };
    const std::string stored = workHoursLine();
    EXPECT_NE(stored.find("7.75"), std::string::npos) << stored;
    for (const char* typed : { "", "7.8" }) {
        SCOPED_TRACE(typed);
        std::string shown;
        OvTest::answerModal([&](QWidget* modal) {
            auto* settings = qobject_cast<OVSettingsQt*>(modal);
            ASSERT_NE(settings, nullptr);
            QLineEdit* hours = modal->findChild<PropertiesQt*>()->workHoursField();
            shown = hours->text().toStdString();
            if (*typed)
                hours->setText(typed);
            auto* combo = modal->findChild<QComboBox*>("dateCombo");
            combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
            settings->ok_pressed();
        });
        window->preferences_selected();
        EXPECT_EQ(shown, "7.8");
        EXPECT_EQ(plan->getSettings().getWorkHours(), 7.75);
        ASSERT_EQ(plan->saveDatabase(false, false), OVErrC_ok);
        EXPECT_EQ(workHoursLine(), stored);
    }
}

// The reminder time is a number of minutes from 0 to a week: another text keeps Preferences
// open on the field, with its reason, and the stored reminder as it was.
TEST_F(MainFileTest, PreferencesRefuseAReminderTimeOutOfItsRange)
{
    PlainNotifyPages notifyPages;
    CountingWindow* window = openWindow();
    OvTest::DelayedHandlerCount shown;
    const std::string before = OVParam::instance()->systemValue("ReminderTime");
    std::vector<std::string> refusals;
    OvTest::answerModal([&](QWidget* modal) {
        auto* settings = qobject_cast<OVSettingsQt*>(modal);
        ASSERT_NE(settings, nullptr);
        QWidget* field = settings->form()->item(0)->fieldWidget();
        for (const char* refused : { "-5", "99999999999", "10081" }) {
            static_cast<QLineEdit*>(field)->setText(refused);
            settings->tabWidget()->setCurrentIndex(2);
            settings->ok_pressed();
            if (settings->isVisible() && field->hasFocus())
                refusals.push_back(shown.lastMessage());
            EXPECT_EQ(OVParam::instance()->systemValue("ReminderTime"), before);
        }
        static_cast<QLineEdit*>(field)->setText("30");
        settings->ok_pressed();
    });
    window->preferences_selected();
    const std::string range
        = "Appointment Reminder (mins) must be a whole number from 0 to 10080: ";
    EXPECT_EQ(refusals,
        std::vector<std::string>(
            { range + "\"-5\"", range + "\"99999999999\"", range + "\"10081\"" }));
    EXPECT_EQ(OVParam::instance()->systemValue("ReminderTime"), "30");
}

// The texts a plan's entries keep of their dates are made again when the Date Format changes
// with the plan open: each date field of the entry editor shows its day in the format in
// force, and a change of only its time keeps the day, whichever way the format changed.
TEST_F(MainFileTest, AfterADateFormatChangeTheEditorsDateFieldsKeepTheirDays)
{
    PlainNotifyPages notifyPages;
    OVLocale& locale = OVLocale::instance();
    const LocaleScope localeScope;
    locale.set24HourClock(true);
    const auto at = [](int month, int day, int hour) {
        return OVDate(2027, month - 1, day - 1, hour, 0, 0, 0, OVZoneLocal);
    };
    // Each field's day is a day and a month of 12 or less, so that it reads as a date in
    // either order; only its hour is edited.
    struct Field
    {
        char type;
        const char* tag;
        OVDate (*read)(const DiaryEntry&);
        OVDate was;
        OVDate edited;
    };
    const auto startAfter = [](const DiaryEntry& e) { return e.getTime()->getOwnStartAfter(); };
    const auto due = [](const DiaryEntry& e) { return e.getTime()->getOwnDue(); };
    const auto start = [](const DiaryEntry& e) { return e.getSpent()->getDate().getStart(); };
    const auto end = [](const DiaryEntry& e) { return e.getSpent()->getDate().getEnd(); };
    // Each field in an editor of its own: the first write of an editor makes every field's
    // text again.  An end is edited before its start, which moves it.
    const Field fields[] = {
        { 'T', "Start_After", startAfter, at(1, 4, 9), at(1, 4, 10) },
        { 'T', "Due_Date", due, at(1, 5, 13), at(1, 5, 14) },
        { 'J', "End_Time", end, at(2, 3, 11), at(2, 3, 12) },
        { 'J', "Start_Time", start, at(2, 3, 8), at(2, 3, 9) },
        { 'A', "End_Time", end, at(3, 6, 15), at(3, 6, 16) },
        { 'A', "Start_Time", start, at(3, 6, 13), at(3, 6, 14) },
    };
    const int ddmmyy = 0;
    const int mmddyy = 4;
    const int monthName = 6; // mmm dd, yyyy
    for (const std::pair<int, int>& way :
        { std::pair { ddmmyy, mmddyy }, std::pair { mmddyy, ddmmyy },
            std::pair { ddmmyy, monthName }, std::pair { monthName, ddmmyy } }) {
        const int from = way.first;
        const int to = way.second;
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        locale.setDateFormat(from);
        CountingWindow* window = openWindow();
        const int spec = plan->findObjectSpec("Default")->getId();
        std::map<char, int> ids;
        for (const char type : { 'T', 'J', 'A' })
            ids[type] = OvPlanTest::addEntry(*plan, nullptr, type, "Dated", "", spec)->getId();
        // Written as the editor writes them, in the format of then.
        for (const Field& field : fields) {
            DiaryEntry* entry = plan->getEntry(ids[field.type]);
            ASSERT_EQ(entry->setVariable(field.tag, field.was.format("")), OVErrC_ok) << field.tag;
            ASSERT_EQ(entry->updateVariables(), OVErrC_ok);
        }
        ASSERT_EQ(plan->commitTransaction("Dates"), OVErrC_ok);
        // Each field is edited after a change of its own: an entry's update, as the edit of
        // another entry brings, writes its texts again.
        const auto changeFormat = [&] {
            locale.setDateFormat(from);
            for (const auto& [type, id] : ids)
                ASSERT_EQ(plan->getEntry(id)->updateVariables(), OVErrC_ok);
            chooseDateFormat(window, to);
        };
        for (const Field& field : fields) {
            SCOPED_TRACE(field.tag);
            changeFormat();
            bool closed = false;
            OvTest::answerModal([&](QWidget* modal) {
                auto* editor = qobject_cast<DiaryEntryQt*>(modal);
                ASSERT_NE(editor, nullptr) << modal->metaObject()->className();
                auto* line = qobject_cast<QLineEdit*>(
                    editor->form().variableForm->findItem(field.tag)->fieldWidget());
                ASSERT_NE(line, nullptr);
                const std::string shown = line->text().toStdString();
                EXPECT_EQ(shown, field.was.format(""));
                ASSERT_NE(shown.find(':'), std::string::npos);
                // Only the hour changes, as the user would change it.
                std::string typed = field.edited.format("");
                typed.replace(0, typed.find(':') - 2, shown.substr(0, shown.find(':') - 2));
                line->setFocus(Qt::TabFocusReason);
                QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(line, QString::fromStdString(typed));
                QTest::keyClick(line, Qt::Key_Tab);
                editor->ok_pressed();
                closed = true;
            });
            window->edited_id(ids[field.type]);
            ASSERT_TRUE(QTest::qWaitFor([&] { return closed || HasFailure(); }, 120000));
            QCoreApplication::processEvents();
            const OVDate now = field.read(*plan->getEntry(ids[field.type]));
            EXPECT_EQ(now, field.edited) << "is " << now.format("%d %B %Y %H:%M");
        }
        DiaryMainQt::closeMainWindows();
    }
}

// A Date Format change with the plan open, and nothing typed, leaves a repeating task where it
// was: the recalculation after it places the first occurrence of a repeat that begins on
// 1 January 2040 from that date, never from a text of it whose two digits read back as 1940.
TEST_F(MainFileTest, AfterADateFormatChangeARepeatBeginningIn2040StaysIn2040)
{
    PlainNotifyPages notifyPages;
    const LocaleScope localeScope;
    struct FixedClock
    {
        FixedClock()
        {
            OVClock::setFixed(OVDate(2027, 0, 4, 9, 0, 0, 0, OVZoneLocal).toTimeT() * 1000000);
        }
        ~FixedClock() { OVClock::clearFixed(); }
    } clock;
    const int fullYear = 1; // dd/mmm/yyyy
    OVLocale::instance().setDateFormat(fullYear);
    CountingWindow* window = openWindow();
    const int spec = plan->findObjectSpec("Default")->getId();
    DiaryEntry* weekly = OvPlanTest::addEntry(*plan, nullptr, 'T', "Weekly", "", spec);
    EntryRepeat& repeat = *weekly->getRepeat();
    repeat.setStartRepeat("+1 Week");
    repeat.setDueRepeat("+1 Week");
    repeat.setRepeating(true);
    repeat.setRepeatRange(
        OVDateSlot(OVDate(2040, 0, 0, 12, 0, 0, 0, OVZoneLocal), OVDate::infinite()));
    ASSERT_EQ(plan->commitTransaction("Weekly"), OVErrC_ok);
    const int id = weekly->getId();
    const OVDate first(2040, 0, 7, 12, 0, 0, 0, OVZoneLocal);
    const auto expectFirstAfterARecalculation = [&] {
        plan->requestRecalculate(RecalcAvailability | RecalcTimeSlots, RecalcRun::Foreground);
        ASSERT_EQ(window->OVDBManagerQt::update(), OVErrC_ok);
        const EntryTime& time = *plan->getEntry(id)->getTime();
        EXPECT_EQ(time.getOwnDue(), first) << time.getOwnDue().format("%d %B %Y %H:%M");
        EXPECT_EQ(time.getOwnStartAfter(), first)
            << time.getOwnStartAfter().format("%d %B %Y %H:%M");
    };
    expectFirstAfterARecalculation();
    for (int to = 0; to < static_cast<int>(OVLocale::dateFormatTable().size()); ++to) {
        SCOPED_TRACE(OVLocale::dateFormatTable()[to].m_display);
        chooseDateFormat(window, to);
        expectFirstAfterARecalculation();
    }
}

TEST_F(MainFileTest, PreferencesEndsOnTheCurrentWeekWhateverTheAnswer)
{
    // Today stands still, so that the weeks compare whole.
    struct StillClock
    {
        StillClock() { OVClock::setFixed(OVClock::nowMicroseconds()); }
        ~StillClock() { OVClock::clearFixed(); }
    } still;
    CountingWindow* window = openWindow();
    PlainNotifyPages notifyPages;
    TimesheetQt* sheet = window->timesheet();
    ASSERT_EQ(sheet->load(), OVErrC_ok);
    const OVDate thisWeek = sheet->timesheet().getStartDate();
    sheet->last_week_pressed();
    ASSERT_NE(sheet->timesheet().getStartDate(), thisWeek);
    OvTest::answerModal(
        [](QWidget* modal) { qobject_cast<OVSettingsQt*>(modal)->cancel_pressed(); });
    window->preferences_selected();
    EXPECT_EQ(sheet->timesheet().getStartDate(), thisWeek);
    EXPECT_EQ(window->updates, 1);
}

TEST_F(MainFileTest, TheApplicationMenuLeavesOutThePeopleCommandsInTheDiaryKind)
{
    for (const bool project : { true, false }) {
        SCOPED_TRACE(project);
        CountingWindow* window = openWindow(project);
        const Ui_DiaryMainQt& ui = window->form();
        std::vector<std::string> entries;
        ModalCatcher catcher;
        catcher.onPopup = [&entries](QWidget* popup) {
            for (QAction* action : popup->actions())
                entries.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        };
        QPushButton* menuButton = nullptr;
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->toolTip().startsWith("The application menu"))
                menuButton = button;
        ASSERT_NE(menuButton, nullptr);
        emit menuButton->pressed();
        std::vector<std::string> expected = { "Settings", "-", "Search", "Link", "Sort Tree",
            "Sort Plan", "-", ui.actionObjectSpecs->text().toStdString(),
            ui.actionToolsWorkHours->text().toStdString() };
        if (project)
            expected.insert(expected.end(), { "People", "Timesheet", "Change User" });
        expected.insert(expected.end(), { "-", "About", "Feedback", "User Manual", "-" });
        EXPECT_EQ(entries, expected);
        DiaryMainQt::closeMainWindows();
    }
}

TEST_F(MainFileTest, AScriptRunsOnEachSelectedEntryThatHasIt)
{
    CountingWindow* window = openWindow();
    std::vector<DiaryEntry*> entries;
    for (const bool withScript : { true, false, true }) {
        DiaryEntry* entry = nullptr;
        ASSERT_EQ(plan->createEntry(nullptr, std::string(), -1, &entry), OVErrC_ok);
        entry->setEntryType('T');
        entry->getProps()->setTitle(withScript ? "With script" : "Without script");
        if (withScript) {
            ASSERT_EQ(entry->addScript(new OVDBScript("Mark", "throw 'ran';")), OVErrC_ok);
        }
        entries.push_back(entry);
    }
    ASSERT_EQ(plan->commitTransaction("Add entries"), OVErrC_ok);
    OVIdList selection;
    for (DiaryEntry* entry : entries)
        selection.add(entry->getId(), -1);
    window->selected_ids(selection);
    window->updates = 0;

    QAction mark("Mark", nullptr);
    QObject::connect(&mark, &QAction::triggered, window, &DiaryMainQt::run_script);
    mark.trigger();
    for (DiaryEntry* entry : { entries[0], entries[2] })
        EXPECT_NE(entry->findScript("Mark")->getErrorText().find("ran"), std::string::npos);
    EXPECT_EQ(entries[1]->findScript("Mark"), nullptr);
    EXPECT_GE(window->updates, 1);
}

TEST_F(MainFileTest, UndoAndRedoWithoutAMenuItemUpdateTheWindow)
{
    CountingWindow* window = openWindow();
    DiaryEntry* entry = nullptr;
    ASSERT_EQ(plan->createEntry(nullptr, std::string(), -1, &entry), OVErrC_ok);
    entry->setEntryType('T');
    entry->getProps()->setTitle("Write report");
    ASSERT_EQ(plan->commitTransaction("Add Write report"), OVErrC_ok);
    const int id = entry->getId();
    window->undo_selected();
    EXPECT_EQ(plan->getEntry(id), nullptr);
    window->redo_selected();
    EXPECT_NE(plan->getEntry(id), nullptr);
    EXPECT_EQ(window->updates, 2);
}

// The same commands on a real screen, with a screenshot of each.
class LayoutMainFile : public MainFileTest
{
protected:
    void SetUp() override
    {
        if (!OvTest::onRealScreen())
            GTEST_SKIP() << "runs under xvfb-run";
        MainFileTest::SetUp();
    }
    static void check(QWidget* shown, const char* name)
    {
        SCOPED_TRACE(name);
        OvTest::settleLayouts();
        EXPECT_EQ(OvTest::layoutProblems(shown).join('\n').toStdString(), "");
        EXPECT_FALSE(OvTest::saveScreenshot(shown, QString::fromLatin1(name)).isEmpty());
    }
};

TEST_F(LayoutMainFile, PreferencesOnThisPlansPage)
{
    OvTest::IdentityScope identity;
    CountingWindow* window = openWindow();
    window->show();
    PlainNotifyPages notifyPages;
    bool checked = false;
    OvTest::answerModal([&checked](QWidget* modal) {
        auto* settings = qobject_cast<OVSettingsQt*>(modal);
        auto* properties = modal->findChild<PropertiesQt*>();
        if (settings && properties) {
            settings->tabWidget()->setCurrentWidget(properties);
            check(modal, "preferences_plan");
            checked = true;
        }
        modal->close();
    });
    window->preferences_selected();
    EXPECT_TRUE(checked);
}

TEST_F(LayoutMainFile, ApplicationMenuOfBothKinds)
{
    for (const bool project : { true, false }) {
        CountingWindow* window = openWindow(project);
        window->show();
        ModalCatcher catcher;
        catcher.onPopup = [project](QWidget* popup) {
            check(popup, project ? "application_menu_project" : "application_menu_diary");
        };
        window->appButton_pressed();
        EXPECT_EQ(catcher.opened.size(), 1u);
        DiaryMainQt::closeMainWindows();
    }
}

} // namespace
