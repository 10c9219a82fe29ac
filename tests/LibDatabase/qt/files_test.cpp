// OVDBManagerQt file commands: the prompts of loading, the close prompt and its refusals, Save As,
// import and Quit.
#include "dbqtfixture.h"
#include "tests/LibGui/qt/identityscope.h"
#include "tests/common/filefaults.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/param/ovparam.h"
#include "LibDatabase/db/database/ovdbmanager.h"
#include "LibDatabase/db/storage/ovdbstorage.h"
#include "LibDatabase/db/storage/ovlockfile.h"
#include "LibDatabase/qt/ovdbclipboardqt.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <functional>
#include <set>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OvDbQtTest {
namespace {

// Answers message boxes by caption and the button questions from a queue
// (-1, the box closed, when it runs dry), or shows the real question box when
// realQuestions is set; file dialogs answer fileAnswer.
class FileBoxes : public OvTest::BoxRecorder
{
public:
    // Plain captions ("Previous") carry no flags to match on.
    std::string messageBox(const std::string& title, const Omvari::OVQuestionText& text,
        const std::string& details, const std::string& spec1, const std::string& spec2,
        const std::string& spec3, const std::string& spec4, const QIcon& icon,
        QWidget* parent) override
    {
        const std::string answer = BoxRecorder::messageBox(
            title, text, details, spec1, spec2, spec3, spec4, icon, parent);
        if (afterBox)
            afterBox();
        for (const std::string* spec : { &spec1, &spec2, &spec3, &spec4 }) {
            if (*spec == pressCaption)
                return *spec;
        }
        return answer;
    }
    int choose(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
        const Buttons& buttons, int defaultIndex, int escapeIndex) override
    {
        std::string line = title.toStdString() + ": " + text.toStdString() + " [";
        for (const auto& button : buttons)
            line += button.first.toStdString() + ";";
        chosen.push_back(line + "]");
        if (beforeChoice)
            beforeChoice();
        if (realQuestions)
            return OVQuestionsQt::choose(
                parent, icon, title, text, buttons, defaultIndex, escapeIndex);
        const int answer = choices.empty() ? -1 : choices.front();
        if (!choices.empty())
            choices.pop_front();
        return answer >= 0 ? answer : escapeAnswer(escapeIndex, static_cast<int>(buttons.size()));
    }
    QString openFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        dialogs.push_back("open " + caption.toStdString());
        return fileAnswer;
    }
    QString saveFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        dialogs.push_back("save " + caption.toStdString());
        return fileAnswer;
    }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const auto& box : boxes)
            out.push_back(box.title + ": " + box.text);
        return out;
    }

    std::function<void()> afterBox; // runs once each message box is answered
    std::function<void()> beforeChoice; // runs as each button question is asked
    std::vector<std::string> chosen; // title: text [captions;]
    std::deque<int> choices; // -1: the box closed without a button
    bool realQuestions = false;
    std::vector<std::string> dialogs;
    QString fileAnswer;
};

// A window over a plan of its own that is not opened yet.
class FilesTest : public PlanTest
{
protected:
    void SetUp() override
    {
        PlanTest::SetUp();
        params.set("AutoSave", "0");
        window = std::make_unique<OVDBManagerQt>(&plan);
    }
    void TearDown() override
    {
        window.reset();
        if (plan.isLoaded())
            plan.close();
        PlanTest::TearDown();
    }
    // A saved plan file at name, with one entry of that title unless it is empty.
    std::string existing(const std::string& name, const std::string& title = std::string())
    {
        Plan made;
        const std::string file = path(name);
        EXPECT_EQ(made.openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
        if (!title.empty()) {
            auto* entry = new Entry;
            entry->setName(title);
            EXPECT_EQ(made.addObject(entry, &made, "E", "", -1, "Add"), OVErrC_ok);
        }
        EXPECT_EQ(made.saveDatabase(false, false), OVErrC_ok);
        made.close();
        return file;
    }
    void setRecent(const std::vector<std::string>& files)
    {
        std::string text;
        for (const std::string& file : files)
            text += file + ";";
        params.set("LastFile", text);
        ASSERT_EQ(window->loadRecentFiles(), OVErrC_ok);
    }

    OvTest::TempParams params;
    OvTest::FakeTray tray;
    FileBoxes boxes;
    Plan plan;
    // file opened in the window with a change committed ("Committed") and one not yet
    // ("Uncommitted"), the window shown.
    void openWithTwoChanges(const std::string& file, bool autoSave)
    {
        ASSERT_EQ(window->loadFile(file), OVErrC_ok);
        plan.setAutoSave(autoSave);
        auto* committed = new Entry;
        committed->setName("Committed");
        ASSERT_EQ(plan.addObject(committed, &plan, "E", "", -1, "Add"), OVErrC_ok);
        auto* uncommitted = new Entry;
        uncommitted->setName("Uncommitted");
        ASSERT_EQ(plan.addObject(uncommitted, &plan, "E", "", -1, ""), OVErrC_ok);
        window->show();
    }

    // file opened, a change committed ("Kept"), and the program ended without a save: the
    // change is kept in the plan's partial-change file.
    void endWithAKeptChange(const std::string& file)
    {
        ASSERT_EQ(window->loadFile(file), OVErrC_ok);
        auto* kept = new Entry;
        kept->setName("Kept");
        ASSERT_EQ(plan.addObject(kept, &plan, "E", "", -1, "Add"), OVErrC_ok);
        window->releaseDatabase();
        ASSERT_EQ(plan.close(), OVErrC_ok);
    }

    std::unique_ptr<OVDBManagerQt> window;
};

TEST_F(FilesTest, MissingFilePromptOffersPreviousOnlyWithTwoRecentFiles)
{
    const std::string missing = path("gone.ovp");
    const std::string older = existing("older.ovp");
    const struct
    {
        std::vector<std::string> recent;
        std::string press;
        int status;
        std::vector<std::string> buttons;
        bool opened;
    } cases[] = {
        { { missing }, "Quit", OVErrC_okShutdown,
            { "Find It", "Create New", "Quit#Escape#Shortcut:q" }, false },
        { { missing, older }, "Previous", OVErrC_ok,
            { "Find It", "Create New", "Previous", "Quit#Escape#Shortcut:q" }, true },
        { { missing }, "Find It", OVErrC_okShutdown,
            { "Find It", "Create New", "Quit#Escape#Shortcut:q" }, false },
        { { missing }, "Create New", OVErrC_ok,
            { "Find It", "Create New", "Quit#Escape#Shortcut:q" }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        setRecent(c.recent);
        boxes.boxes.clear();
        boxes.pressCaption = c.press;
        EXPECT_EQ(window->loadFile(missing), c.status);
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.boxes[0].title, "Load File");
        EXPECT_EQ(
            boxes.boxes[0].text, "Could not find or access " + missing + ".   Do you want to:");
        EXPECT_EQ(boxes.boxes[0].specs, c.buttons);
        EXPECT_EQ(plan.isLoaded(), c.opened);
        if (plan.isLoaded()) {
            ASSERT_EQ(window->confirmClose(), OVErrC_ok);
        }
    }
    // "Previous" dropped the missing file from the stored list.
    ASSERT_EQ(window->loadRecentFiles(), OVErrC_ok);
}

// The start finds the most recent plan missing, and Previous opens the one before: the stored
// list loses the missing plan and has the one opened first, so the next start opens it at once;
// the list in the window says the same.
TEST_F(FilesTest, PreviousAtTheStartStoresTheListWithoutTheMissingPlanAndTheOpenedOneFirst)
{
    const std::string missing = path("gone.ovp");
    const std::string older = existing("older.ovp");
    const std::string oldest = existing("oldest.ovp");
    setRecent({ missing, older, oldest });
    boxes.pressCaption = "Previous";
    ASSERT_EQ(window->startUp("", 0, "default"), OVErrC_ok);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(plan.getCompleteFile(), older);
    EXPECT_EQ(OVParam::instance()->storedSystemValue("LastFile"), older + ";" + oldest + ";");
    EXPECT_EQ(window->recentFiles(), (std::vector<std::string> { older, oldest }));
}

// The user clears the recent list in the settings file by hand while a plan is open: closing the
// plan puts nothing back, as the window made no change to the list since it opened the plan.
TEST_F(FilesTest, ARecentListClearedByHandStaysClearedWhenThePlanCloses)
{
    const std::string opened = existing("opened.ovp");
    setRecent({ path("older.ovp") });
    ASSERT_EQ(window->loadFile(opened), OVErrC_ok);
    ASSERT_EQ(window->addRecentFile(opened), OVErrC_ok);
    ASSERT_EQ(
        OVParam::instance()->storedSystemValue("LastFile"), opened + ";" + path("older.ovp") + ";");
    QFile settings(params.path());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    QStringList kept;
    for (const QString& line : QString::fromUtf8(settings.readAll()).split('\n'))
        if (!line.startsWith("System=LastFile="))
            kept << line;
    settings.close();
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(kept.join('\n').toUtf8());
    settings.close();

    ASSERT_EQ(window->confirmClose(), OVErrC_ok);
    EXPECT_FALSE(plan.isLoaded());
    EXPECT_EQ(OVParam::instance()->storedSystemValue("LastFile"), "");
}

// A link that leads nowhere: the question names the file Create New would
// make, and it is made there, the link staying a link.  A folder says that
// it is one, and nothing offers to create a plan in its place.
TEST_F(FilesTest, TheMissingFilePromptNamesALinksTargetAndAFolder)
{
    const std::string target = path("elsewhere.ovp");
    const std::string link = path("link.ovp");
    ASSERT_TRUE(QFile::link(QString::fromStdString(target), QString::fromStdString(link)));
    const std::string folder = path("folder.ovp");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));
    const struct
    {
        std::string given;
        std::string text;
        std::vector<std::string> buttons;
        int status;
    } cases[] = {
        { link,
            "Could not find or access " + link + ".  It is a link to " + target
                + ", which Create New would create.   Do you want to:",
            { "Find It", "Create New", "Quit#Escape#Shortcut:q" }, OVErrC_ok },
        { folder, folder + " is a folder, not a plan file.   Do you want to:",
            { "Find It", "Quit#Escape#Shortcut:q" }, OVErrC_okShutdown },
    };
    setRecent({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        boxes.boxes.clear();
        boxes.pressCaption = "Create New";
        EXPECT_EQ(window->loadFile(c.given), c.status);
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.boxes[0].text, c.text);
        EXPECT_EQ(boxes.boxes[0].specs, c.buttons);
        if (plan.isLoaded()) {
            ASSERT_EQ(window->confirmClose(), OVErrC_ok);
        }
    }
    EXPECT_TRUE(fileExists(target));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
    EXPECT_TRUE(directoryExists(folder));
}

TEST_F(FilesTest, ANewFileStartsFromTheTemplateBesideTheProgram)
{
    const struct
    {
        std::vector<std::string> templates; // each holds one entry of its own name
        QString answer; // what the user picks; empty: the list is cancelled
        std::vector<std::string> asked;
        std::string chosen; // the entry the new plan holds; empty: none
    } cases[] = {
        { {}, "", {}, "" },
        { { "Office" }, "", {}, "Office" },
        { { "Home", "Office" }, "Office - Office plan",
            { "New...|Home - Home plan,Office - Office plan|0" }, "Office" },
        { { "Home", "Office" }, "Garden", { "New...|Home - Home plan,Office - Office plan|0" },
            "" },
        { { "Home", "Office" }, "", { "New...|Home - Home plan,Office - Office plan|0" }, "" },
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(++run);
        OvTest::IdentityScope program;
        for (const std::string& name : c.templates) {
            const std::string file
                = program.besideExecutable(QString::fromStdString(name + ".QtTest")).toStdString();
            Plan made;
            ASSERT_EQ(made.openWritable(file, true, "", false, false, false, "", true), OVErrC_ok);
            auto* added = new Entry;
            added->setName(name);
            ASSERT_EQ(made.addObject(added, &made, "E", "", -1, "Add"), OVErrC_ok);
            ASSERT_EQ(made.saveDatabase(false, false), OVErrC_ok);
            made.close();
            // The template's description is its comment.
            std::string text = readFile(file);
            const std::size_t at = text.find("!Comment!\n");
            ASSERT_NE(at, std::string::npos);
            text.insert(at + 9, name + " plan");
            writeFile(file, text);
        }
        boxes.asked.clear();
        boxes.answer = c.answer;
        boxes.cancel = c.answer.isEmpty();
        const std::string created = path("new " + std::to_string(run) + ".ovp");
        ASSERT_EQ(window->loadFile(created, OVDBLoadOptions::creating()), OVErrC_ok);
        EXPECT_EQ(boxes.asked, c.asked);
        std::vector<std::string> names;
        for (const auto& [id, name] : namesOf(plan))
            names.push_back(name);
        EXPECT_EQ(names,
            c.chosen.empty() ? std::vector<std::string> {} : std::vector<std::string> { c.chosen });
        ASSERT_EQ(window->confirmClose(), OVErrC_ok);
    }
}

TEST_F(FilesTest, ALockedFileAsksUntilOpenedAnywayAndAutoSaveIsAskedOnce)
{
    const std::string file = existing("shared.ovp");
    params.set("AutoSave", "");
    OVLockFile other;
    ASSERT_EQ(other.lockDatabaseFile(file, false), OVErrC_ok);

    boxes.pressCaption = "Quit";
    EXPECT_EQ(window->loadFile(file), OVErrC_okShutdown);
    EXPECT_EQ(boxes.titles(),
        (std::vector<std::string> { "Load File: " + file
            + " is locked by you, in another window of the program.  Do you want to:" }));
    EXPECT_FALSE(plan.isLoaded());

    // "Try Again" asks until the other program lets go.
    boxes.boxes.clear();
    boxes.pressCaption = "Try Again";
    boxes.afterBox = [&] {
        if (boxes.boxes.size() == 2)
            other.unlock();
    };
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    boxes.afterBox = nullptr;
    EXPECT_EQ(boxes.boxes.size(), 3u) << "two lock questions, then the one about autosave";
    ASSERT_EQ(window->confirmClose(), OVErrC_ok);
    params.set("AutoSave", "");

    // Free: it opens, and autosave is asked about once.
    boxes.boxes.clear();
    boxes.pressCaption = "Yes";
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    ASSERT_TRUE(plan.isLoaded());
    EXPECT_EQ(boxes.titles(),
        (std::vector<std::string> { "Auto-Save: Would you like to switch on auto-save for "
            + OVApplication::instance()->application() }));
    EXPECT_TRUE(plan.getAutoSave());
    ASSERT_EQ(window->confirmClose(), OVErrC_ok);
    boxes.boxes.clear();
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    EXPECT_TRUE(boxes.boxes.empty());
}

// The Auto-Save question closed by the end of the program (a logout) has no answer, and keeps
// none: the next open asks again, and keeps the answer given then.
TEST_F(FilesTest, AnAutoSaveQuestionClosedByTheEndKeepsNoAnswer)
{
    const std::string file = existing("plan.ovp");
    params.set("AutoSave", "");
    // Shows the real box, which the end closes while it waits.
    struct EndWhileAsked : OVQuestionsQt
    {
        std::string messageBox(const std::string& title, const OVQuestionText& text,
            const std::string& details, const std::string& spec1, const std::string& spec2,
            const std::string& spec3, const std::string& spec4, const QIcon& icon,
            QWidget* parent) override
        {
            titles.push_back(title);
            QTimer::singleShot(0, [] { OVQuestionsQt::endQuestions(); });
            return OVQuestionsQt::messageBox(
                title, text, details, spec1, spec2, spec3, spec4, icon, parent);
        }
        std::vector<std::string> titles;
    } ending;
    OVQuestionsQt* before = OVQuestionsQt::install(&ending);
    const int opened = window->loadFile(file);
    OVQuestionsQt::install(before);
    OVQuestionsQt::resumeQuestions();
    ASSERT_EQ(opened, OVErrC_ok);
    EXPECT_EQ(ending.titles, std::vector<std::string> { "Auto-Save" });
    EXPECT_EQ(params.value("AutoSave"), "");
    ASSERT_EQ(window->confirmClose(), OVErrC_ok);

    boxes.boxes.clear();
    boxes.pressCaption = "No";
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Auto-Save");
    EXPECT_EQ(params.value("AutoSave"), "0");
    ASSERT_EQ(window->confirmClose(), OVErrC_ok);
}

// A No that can be kept nowhere (every disk full: the settings file, a file beside it and the
// cache folder refuse it) is said at Quit before anything closes: Wait keeps the program with
// its plan; once the disk has room again, the next Quit writes it and asks nothing.
TEST_F(FilesTest, ASettingKeptNowhereIsSaidAtQuitWithTheChoiceToWait)
{
    const std::string file = existing("plan.ovp");
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    struct Chooser : OvTest::BoxRecorder
    {
        int choose(QWidget*, QMessageBox::Icon, const QString& title, const QString& text,
            const Buttons& buttons, int, int escapeIndex) override
        {
            asked.push_back(title.toStdString() + ": " + text.toStdString());
            for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
                if (buttons[static_cast<std::size_t>(i)].first == caption)
                    return i;
            return escapeIndex;
        }
        std::vector<std::string> asked;
        QString caption;
    } chooser;
    {
        OvTest::FileFaults faults;
        faults.failWrites(fileNamePart(params.path().toStdString()), ENOSPC);
        ASSERT_EQ(OVParam::instance()->setSystemValue("answer", "no"), OVErrC_ok);
        chooser.caption = "&Wait";
        EXPECT_EQ(OVDBManagerQt::quit(), OVErrC_okCancel);
        ASSERT_EQ(chooser.asked.size(), 1u);
        EXPECT_EQ(chooser.asked[0].rfind("Settings Not Kept: These settings changed in this run "
                                         "were not kept: answer.",
                      0),
            0u)
            << chooser.asked[0];
        EXPECT_NE(chooser.asked[0].find("Wait keeps the program running"), std::string::npos);
        EXPECT_TRUE(plan.isLoaded());
    }
    chooser.asked.clear();
    EXPECT_EQ(OVDBManagerQt::quit(), OVErrC_ok);
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    EXPECT_TRUE(chooser.asked.empty());
    EXPECT_FALSE(plan.isLoaded());
    EXPECT_EQ(params.value("answer"), "no");
}

// The plan is open in another window of this user's (a lock of this program's own stands for
// it): the question says so, and Open Anyway opens nothing twice but says why and asks again.
// A lock of another computer's is another user's, in the question's own words; a lock file
// that cannot be made (its name too long for the disk, as a full disk refuses it) is said as
// such, with Try Again as the answer Return gives.
TEST_F(FilesTest, OpenAnywayOnAPlanOpenElsewhereSaysWhoHoldsItAndAsksAgain)
{
    const std::string file = existing("shared.ovp");
    const std::string inOtherWindow = file + " is locked by you, in another window of the program.";
    OVLockFile other;
    ASSERT_EQ(other.lockDatabaseFile(file, false), OVErrC_ok);
    boxes.pressCaption = "Open Anyway";
    boxes.afterBox = [&] {
        if (boxes.boxes.size() == 2)
            boxes.pressCaption = "Quit";
    };
    EXPECT_EQ(window->loadFile(file), OVErrC_okShutdown);
    EXPECT_EQ(boxes.titles(),
        (std::vector<std::string> { "Load File: " + inOtherWindow + "  Do you want to:",
            "Load File: " + file
                + " was not opened: it is open in another window of the program.  A plan is open "
                  "in one window at a time: close it there, then choose Try Again.",
            "Load File: " + inOtherWindow + "  Do you want to:" }));
    EXPECT_FALSE(OVError::instance()->hasPendingError());
    EXPECT_FALSE(plan.isLoaded());
    EXPECT_EQ(other.holder(), OVLockFile::Holder::None) << "the other window keeps its lock";
    other.unlock();

    // Held on another computer: another user's.
    const std::string lockFile = OVDatabase::makePartPath(file, true) + ".dblock";
    writeFile(lockFile, "4242\nOmvariProject\nanother-computer\n");
    boxes.boxes.clear();
    boxes.afterBox = nullptr;
    boxes.pressCaption = "Quit";
    EXPECT_EQ(window->loadFile(file), OVErrC_okShutdown);
    EXPECT_EQ(boxes.titles(),
        (std::vector<std::string> {
            "Load File: " + file + " is locked by another user.  Do you want to:" }));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(lockFile)));

    // A lock file the disk refuses: said, Try Again by default, and the plan is not opened
    // without its lock.
    const std::string longName = path(std::string(250, 'p') + ".ovp");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(file), QString::fromStdString(longName)));
    boxes.boxes.clear();
    boxes.pressCaption = "Open Anyway";
    boxes.afterBox = [&] {
        if (boxes.boxes.size() == 2)
            boxes.pressCaption = "Quit";
    };
    EXPECT_EQ(window->loadFile(longName), OVErrC_okShutdown);
    ASSERT_EQ(boxes.boxes.size(), 3u);
    const std::string folder = directoryPart(OVDatabase::makePartPath(longName, true));
    EXPECT_EQ(boxes.boxes[0].text,
        longName + " could not be locked: its lock file could not be made in " + folder
            + " (its disk may be full, or the folder may not be written).  Do you want to:");
    EXPECT_EQ(boxes.boxes[0].specs,
        (std::vector<std::string> {
            "Quit#Escape#Shortcut:q", "Open Anyway", "Try Again#Default" }));
    EXPECT_EQ(boxes.boxes[1].text,
        longName + " was not opened: its lock file could not be made in " + folder
            + ".  Free some space on that disk, or make the folder writable, then choose Try "
              "Again.");
    EXPECT_FALSE(plan.isLoaded());
    EXPECT_FALSE(OVError::instance()->hasPendingError());
}

TEST_F(FilesTest, ACorruptFileIsShownOrKeptUnderANameNoFileHasYet)
{
    const std::string file = path("plan.ovp");
    writeFile(file, "not a plan\n");
    writeFile(file + ".bak", "an earlier rescue\n");
    const std::string question = "Corrupt File: There was a problem opening " + file
        + ".  Press OK to view the error details.\nIf the file is corrupt, then you can delete "
          "it, and restore from a backup.";

    // "Ok" shows the error; the file stays as it was, and free for others.
    // With no plan open, another or a new one is offered, or Quit.
    {
        OvTest::DelayedHandlerCount shown;
        boxes.pressCaption = "Ok";
        EXPECT_NE(window->loadFile(file), OVErrC_ok);
        EXPECT_EQ(boxes.titles(),
            (std::vector<std::string> {
                question, "Load File: " + file + " could not be opened.   Do you want to:" }));
        EXPECT_EQ(boxes.boxes.back().specs,
            (std::vector<std::string> { "Open Another", "Create New", "Quit#Escape#Shortcut:q" }));
        EXPECT_EQ(shown.count(), 1);
        EXPECT_FALSE(plan.isLoaded());
        EXPECT_EQ(readFile(file), "not a plan\n");
        OVLockFile other;
        EXPECT_EQ(other.lockDatabaseFile(file, false), OVErrC_ok);
        OvTest::dropPendingErrors();
    }

    // "Delete" and sure: a fresh plan, the damaged one kept beside the earlier rescue.
    boxes.boxes.clear();
    boxes.pressCaption = "Delete";
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    EXPECT_EQ(boxes.titles(),
        (std::vector<std::string> {
            question, "Corrupt File: Are you sure you want to delete " + file }));
    EXPECT_TRUE(plan.isLoaded());
    EXPECT_TRUE(namesOf(plan).empty());
    EXPECT_EQ(readFile(file + ".bak"), "an earlier rescue\n");
    EXPECT_EQ(readFile(file + ".bak1"), "not a plan\n");
}

// File -> Open of a file that is no plan, or a plan of another kind, with a
// plan open: the plan stays open, unchanged and editable, the error is shown
// as a warning that ends nothing, and the file tried is neither changed nor
// given companions.
TEST_F(FilesTest, OpeningAFileThatIsNoPlanKeepsThePlanThatWasOpen)
{
    const std::string file = existing("plan.ovp");
    const std::string notes = path("notes.txt");
    writeFile(notes, "Call the bank\nBuy stamps\n");
    const std::string other = path("other.ovp");
    writeFile(other, readFile(file));
    {
        // The same text under another kind of plan, in each line that names it.
        std::string text = readFile(other);
        const std::string own = "!AppType!" + plan.getAppType() + "\n";
        ASSERT_NE(text.find(own), std::string::npos);
        for (std::size_t at; (at = text.find(own)) != std::string::npos;)
            text.replace(at, own.size(), "!AppType!Garden\n");
        writeFile(other, text);
    }
    const std::string kept = readFile(other);
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    plan.setAutoSave(false);
    auto* unsaved = new Entry;
    unsaved->setName("Unsaved");
    ASSERT_EQ(plan.addObject(unsaved, &plan, "E", "", -1, "Add"), OVErrC_ok);

    for (const std::string& tried : { notes, other }) {
        SCOPED_TRACE(tried);
        const std::string before = readFile(tried);
        OvTest::DelayedHandlerCount shown;
        boxes.boxes.clear();
        boxes.chosen.clear();
        boxes.pressCaption = "Ok";
        boxes.fileAnswer = QString::fromStdString(tried);
        EXPECT_EQ(window->openFile("Open", "*.ovp", true), OVErrC_okCancel);
        EXPECT_EQ(boxes.titles(),
            (std::vector<std::string> { "Corrupt File: There was a problem opening " + tried
                + ".  Press OK to view the error details.\nIf the file is corrupt, then you can "
                  "delete it, and restore from a backup." }));
        EXPECT_TRUE(boxes.chosen.empty()) << "the plan's close was not asked for";
        EXPECT_EQ(shown.count(), 1);
        EXPECT_FALSE(OVError::instance()->hasPendingError());

        EXPECT_TRUE(plan.isLoaded());
        EXPECT_EQ(plan.getCompleteFile(), file);
        EXPECT_NE(plan.getObject(unsaved->getId()), nullptr);
        EXPECT_EQ(readFile(tried), before);
        EXPECT_FALSE(fileExists(OVDatabase::makePartialPath(tried)));
        EXPECT_FALSE(directoryExists(directoryPart(OVDatabase::makePartialPath(tried))))
            << "no companion folder, no lock";
        const std::vector<std::string>& recent = window->recentFiles();
        EXPECT_EQ(std::count(recent.begin(), recent.end(), tried), 0);
        OVLockFile probe;
        EXPECT_NE(probe.lockDatabaseFile(file, false), OVErrC_ok) << "the plan is still locked";
    }
    EXPECT_EQ(readFile(other), kept);

    // Still the user's to edit, and saved where it was.
    auto* later = new Entry;
    later->setName("Later");
    ASSERT_EQ(plan.addObject(later, &plan, "E", "", -1, "Add"), OVErrC_ok);
    ASSERT_EQ(window->save(), OVErrC_ok);
    const std::string saved = readFile(file);
    EXPECT_NE(saved.find("Unsaved"), std::string::npos);
    EXPECT_NE(saved.find("Later"), std::string::npos);
}

// A plan whose folder refuses new files (played: the tests run where no
// permission stops a write), left with the changes of a session that ended
// without a save: it opens with them, says once why it is read-only, and no
// save tries its folder behind the user's back.  Save As writes it all
// elsewhere, where it is saved from then on.
TEST_F(FilesTest, APlanInAReadOnlyFolderOpensWithItsRecoveredChangesAndSaveAsKeepsThem)
{
    const std::string folder = path("readonly");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string file = existing("readonly/plan.ovp");
    {
        Plan left;
        ASSERT_EQ(left.openWritable(file, false, "", false, false, false, "", true), OVErrC_ok);
        auto* added = new Entry;
        added->setName("Recovered");
        ASSERT_EQ(left.addObject(added, &left, "E", "", -1, "Add"), OVErrC_ok);
        ASSERT_EQ(left.close(), OVErrC_ok);
    }
    ASSERT_TRUE(plan.hasPartialFile(file));
    const std::string before = readFile(file);
    params.set("AutoSave", "1");
    for (const int refusal : { EROFS, EACCES }) {
        SCOPED_TRACE(refusal);
        OvTest::FileFaults faults;
        faults.failWrites(folder + "/", refusal);
        OvTest::DelayedHandlerCount shown;
        boxes.boxes.clear();
        boxes.fileAnswer = QString::fromStdString(file);
        ASSERT_EQ(window->openFile("Open", "*.ovp", true), OVErrC_ok);
        ASSERT_TRUE(plan.isLoaded());
        EXPECT_EQ(plan.getCompleteFile(), file);
        std::vector<std::string> names;
        for (const auto& [id, name] : namesOf(plan))
            names.push_back(name);
        EXPECT_EQ(names, std::vector<std::string> { "Recovered" });
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].title, "Read-Only Plan");
        EXPECT_NE(boxes.boxes[0].text.find(
                      refusal == EROFS ? "read-only disk" : "may not write in its folder"),
            std::string::npos)
            << boxes.boxes[0].text;
        EXPECT_NE(boxes.boxes[0].text.find("Save As"), std::string::npos);
        const auto* label = window->findChild<QLabel*>("readOnlyPlan");
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->isHidden());

        // The update cycle runs as its timer drives it: the plan is not
        // saved, and nothing more is said.
        window->timer_expired();
        window->timer_expired();
        EXPECT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(shown.count(), 0);
        EXPECT_EQ(readFile(file), before);
        EXPECT_TRUE(plan.isModified());
        if (refusal == EROFS) {
            // Closed, it keeps the changes for its next open.
            boxes.chosen.clear();
            boxes.choices = { 2 };
            EXPECT_EQ(window->confirmClose(), OVErrC_okCancel);
            EXPECT_EQ(boxes.chosen.size(), 1u) << "the close asks, as without autosave";
            // Ended without a save again: the changes wait for the next open.
            ASSERT_EQ(plan.close(), OVErrC_ok);
            window->lockFile()->unlock();
            continue;
        }

        // Save As elsewhere writes the plan with its changes and attaches it there.
        const std::string copy = path("elsewhere/copy.ovp");
        boxes.fileAnswer = QString::fromStdString(copy);
        ASSERT_EQ(window->saveAs(), OVErrC_ok);
        EXPECT_EQ(plan.getCompleteFile(), copy);
        EXPECT_NE(readFile(copy).find("Recovered"), std::string::npos);
        EXPECT_EQ(readFile(file), before);
        EXPECT_TRUE(label->isHidden());
        auto* later = new Entry;
        later->setName("Later");
        ASSERT_EQ(plan.addObject(later, &plan, "E", "", -1, "Add"), OVErrC_ok);
        window->timer_expired();
        EXPECT_NE(readFile(copy).find("Later"), std::string::npos);
        EXPECT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(shown.count(), 0);
    }
}

// Delete in a plan whose folder may not be written (played: a read-only disk) and in one whose
// folder went after the open: the entry goes in memory, the clipboard holds it in its file in
// the cache, Save As keeps the edit, and nothing is written beside the plan.
TEST_F(FilesTest, DeleteInAPlanThatCannotBeWrittenWhereItIsGoesOnInMemory)
{
    for (const bool gone : { false, true }) {
        SCOPED_TRACE(gone ? "folder gone" : "read-only folder");
        const std::string name = gone ? "gone" : "readonly";
        const std::string folder = path(name);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        const std::string file = existing(name + "/plan.ovp");
        int doomed = -1;
        {
            Plan made;
            ASSERT_EQ(made.openWritable(file, false, "", false, false, false, "", true), OVErrC_ok);
            for (const char* title : { "Kept", "Doomed" }) {
                auto* added = new Entry;
                added->setName(title);
                ASSERT_EQ(made.addObject(added, &made, "E", "", -1, "Add"), OVErrC_ok);
                doomed = added->getId();
            }
            ASSERT_EQ(made.saveDatabase(false, false), OVErrC_ok);
            ASSERT_EQ(made.close(), OVErrC_ok);
        }
        OvTest::FileFaults faults;
        if (!gone)
            faults.failWrites(folder + "/", EROFS);
        boxes.boxes.clear();
        ASSERT_EQ(window->loadFile(file), OVErrC_ok);
        if (gone)
            ASSERT_TRUE(QDir(QString::fromStdString(folder)).removeRecursively());

        boxes.boxes.clear();
        boxes.pressCaption = "Yes";
        ASSERT_EQ(window->getClipboard()->cutObject({ doomed }, false), OVErrC_ok);
        EXPECT_EQ(boxes.titles(),
            (std::vector<std::string> {
                "Cut Object: Are you sure you want to remove this record." }));
        EXPECT_EQ(namesOf(plan).size(), 1u);
        EXPECT_EQ(plan.getObject(doomed)->getState(), 'D');
        const OVDBClipboard& clipboard = *window->getClipboard();
        ASSERT_EQ(clipboard.getObjects().count(), 1);
        EXPECT_EQ(clipboard.getObjects()[0]->getId(), doomed);
        EXPECT_EQ(clipboard.getClipboardFile(), OVDatabase::makePartPath(file, true) + ".clp");
        EXPECT_NE(readFile(clipboard.getClipboardFile()).find("Doomed"), std::string::npos);

        const std::string rescued = path("rescued-" + name + "/plan.ovp");
        boxes.fileAnswer = QString::fromStdString(rescued);
        ASSERT_EQ(window->saveAs(), OVErrC_ok);
        Plan saved;
        ASSERT_EQ(saved.openReadOnly(rescued, true, true, "", true), OVErrC_ok);
        EXPECT_EQ(namesOf(saved), (Names { { doomed - 1, "Kept" } }));
        if (gone)
            EXPECT_FALSE(directoryExists(folder));
        else
            EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files),
                QStringList { "plan.ovp" });
        ASSERT_EQ(window->confirmClose(), OVErrC_ok);
    }
}

// File -> Open with a plan open reads the chosen file before the plan is
// closed, and the open takes that read; a file changed while the close
// asked is read again as it is then.  Either way the plan opened holds the
// file's entries, and the next id is past every id it read.
TEST_F(FilesTest, FileOpenTakesTheReadOfItsCheckUnlessTheFileChangedSince)
{
    const std::string file = existing("plan.ovp");
    const std::string other = existing("other.ovp");
    const auto renameEntry = [&](const std::string& name) {
        Plan made;
        ASSERT_EQ(made.openWritable(other, false, "", false, false, true, "", true), OVErrC_ok);
        if (namesOf(made).empty()) {
            auto* entry = new Entry;
            ASSERT_EQ(made.addObject(entry, &made, "E", "", -1, "Add"), OVErrC_ok);
        }
        for (const auto& [id, was] : namesOf(made)) {
            auto* entry = dynamic_cast<Entry*>(made.getObject(id));
            ASSERT_NE(entry, nullptr);
            entry->setName(name);
            entry->markModified();
        }
        ASSERT_EQ(made.saveDatabase(false, false), OVErrC_ok);
        made.close();
    };
    renameEntry("As Checked");
    for (const bool changed : { false, true }) {
        SCOPED_TRACE(changed);
        ASSERT_EQ(window->loadFile(file), OVErrC_ok);
        plan.setAutoSave(false);
        auto* unsaved = new Entry;
        unsaved->setName("Unsaved");
        ASSERT_EQ(plan.addObject(unsaved, &plan, "E", "", -1, "Add"), OVErrC_ok);
        boxes.chosen.clear();
        boxes.choices = { 1 }; // Discard
        boxes.beforeChoice = [&] {
            if (changed)
                renameEntry("Changed Meanwhile");
        };
        boxes.fileAnswer = QString::fromStdString(other);
        ASSERT_EQ(window->openFile("Open", "*.ovp", true), OVErrC_ok);
        boxes.beforeChoice = nullptr;
        EXPECT_EQ(boxes.chosen.size(), 1u) << "the close was asked";
        ASSERT_EQ(plan.getCompleteFile(), other);
        std::set<std::string> names;
        int highest = 0;
        for (const auto& [id, name] : namesOf(plan)) {
            names.insert(name);
            highest = std::max(highest, id);
        }
        EXPECT_EQ(names, std::set<std::string> { changed ? "Changed Meanwhile" : "As Checked" });
        auto* added = new Entry;
        added->setName("Added");
        ASSERT_EQ(plan.addObject(added, &plan, "E", "", -1, "Add"), OVErrC_ok);
        EXPECT_GT(added->getId(), highest);
        ASSERT_EQ(window->save(), OVErrC_ok);
        Plan reread;
        ASSERT_EQ(reread.openReadOnly(other, false, false, "", true), OVErrC_ok);
        EXPECT_EQ(namesOf(reread), namesOf(plan)) << "what the open took is what the file holds";
        reread.close();
        boxes.choices = {};
        ASSERT_EQ(window->confirmClose(), OVErrC_ok);
    }
}

// A disk mounted at a folder for a test, as root (mounts are refused
// otherwise), and taken away with its mount point left, as a share goes,
// when the test asks or ends: whatever lay beneath shows again.
class MountedDisk
{
public:
    explicit MountedDisk(const std::string& folder)
        : m_folder(folder)
    {
    }
    ~MountedDisk() { takeAway(); }
    MountedDisk(const MountedDisk&) = delete;
    MountedDisk& operator=(const MountedDisk&) = delete;

    // A share: an empty tmpfs.
    bool mountShare()
    {
        m_mounted = ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=4m") == 0;
        return m_mounted;
    }
    // A disk whose time stamps count whole seconds, as a stick's or a
    // share's do: an ext2 image with small inodes, made at image.  Empty
    // when mounted, else what could not be done.
    std::string mountSecondsDisk(const std::string& image)
    {
        QDir().mkpath(QString::fromStdString(m_folder));
        QProcess make;
        make.start("mke2fs",
            { "-q", "-F", "-t", "ext2", "-I", "128", QString::fromStdString(image), "4M" });
        // Making a 4 MB image takes well under a second: the limit only
        // stops a tool that hangs.
        if (!make.waitForFinished(10 * 60 * 1000)) {
            make.kill();
            make.waitForFinished();
            return "mke2fs did not finish (or could not start) within ten minutes";
        }
        if (make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0)
            return "mke2fs could not make an ext2 image here";
        m_mounted
            = QProcess::execute("mount",
                  { "-o", "loop", QString::fromStdString(image), QString::fromStdString(m_folder) })
            == 0;
        return m_mounted ? std::string() : "an ext2 image cannot be loop-mounted here";
    }
    void takeAway()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
        m_mounted = false;
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};

// What a stat tells of a file: everything but the time of the last read.
std::string statStamp(const std::string& file)
{
    struct stat info = {};
    if (::stat(file.c_str(), &info) != 0)
        return std::string();
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":"
        + std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "."
        + std::to_string(info.st_mtim.tv_nsec) + ":" + std::to_string(info.st_ctim.tv_sec) + "."
        + std::to_string(info.st_ctim.tv_nsec);
}

// File -> Open of a file that is rewritten in place between the check
// before the close and the open, with its size and its times as they were
// (within the second the disk counts, the times set back): the plan shows
// the file's bytes as they are at the open, and a save keeps them.
TEST_F(FilesTest, FileOpenShowsAFileRewrittenInPlaceWithTheSameSizeAndTimes)
{
    MountedDisk disk(path("disk"));
    const std::string notMounted = disk.mountSecondsDisk(path("disk.img"));
    if (!notMounted.empty())
        GTEST_SKIP() << "no disk with time stamps in whole seconds: " << notMounted;
    const std::string file = existing("plan.ovp");
    const std::string other = existing("disk/other.ovp", "As Checked");
    const auto rewriteInPlace = [&] {
        std::string text = readFile(other);
        const std::size_t at = text.find("As Checked");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 10, "As Changed");
        struct stat was = {};
        ASSERT_EQ(::stat(other.c_str(), &was), 0);
        const int handle = ::open(other.c_str(), O_WRONLY);
        ASSERT_GE(handle, 0);
        EXPECT_EQ(::pwrite(handle, text.data(), text.size(), 0), ssize_t(text.size()));
        ::close(handle);
        const timespec times[2] = { was.st_atim, was.st_mtim };
        ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
    };
    // Until the rewrite keeps every stamp: a second that ends between the
    // check and the rewrite changes the time of the file's last change.
    bool stampsKept = false;
    for (int attempt = 0; attempt < 20 && !stampsKept; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_EQ(window->loadFile(file), OVErrC_ok);
        plan.setAutoSave(false);
        auto* unsaved = new Entry; // so that the close asks, after the check
        ASSERT_EQ(plan.addObject(unsaved, &plan, "E", "", -1, "Add"), OVErrC_ok);
        std::string checked;
        boxes.choices = { 1 }; // Discard
        boxes.beforeChoice = [&] {
            checked = statStamp(other);
            rewriteInPlace();
            stampsKept = statStamp(other) == checked;
        };
        boxes.fileAnswer = QString::fromStdString(other);
        ASSERT_EQ(window->openFile("Open", "*.ovp", true), OVErrC_ok);
        boxes.beforeChoice = nullptr;
        ASSERT_EQ(plan.getCompleteFile(), other);
        std::set<std::string> names;
        for (const auto& [id, name] : namesOf(plan))
            names.insert(name);
        EXPECT_EQ(names, std::set<std::string> { "As Changed" });
        auto* added = new Entry;
        added->setName("Added");
        ASSERT_EQ(plan.addObject(added, &plan, "E", "", -1, "Add"), OVErrC_ok);
        ASSERT_EQ(window->save(), OVErrC_ok);
        EXPECT_NE(readFile(other).find("As Changed"), std::string::npos) << "a save keeps it";
        ASSERT_EQ(window->confirmClose(), OVErrC_ok);
        // The next attempt starts from what the check will read.
        std::string text = readFile(other);
        for (std::size_t at; (at = text.find("As Changed")) != std::string::npos;)
            text.replace(at, 10, "As Checked");
        for (std::size_t at; (at = text.find("Added")) != std::string::npos;)
            text.replace(at, 5, "Other");
        ASSERT_EQ(OVFileIO::writeDurably(other, text), OVErrC_ok);
    }
    EXPECT_TRUE(stampsKept) << "no rewrite kept the file's stamps";
}

// A plan named through a link is judged by the file the link leads to,
// never by the folder the link lies in (a folder that refuses files is
// played: the tests run where no permission stops a write).  A link in such
// a folder to a plan elsewhere opens writable, is saved as autosave is set,
// and stays a link; a link elsewhere to a plan in such a folder opens
// read-only, says why, shows it, and no save is tried behind the user's back.
TEST_F(FilesTest, APlanReachedByALinkIsJudgedByTheFileItLeadsTo)
{
    params.set("AutoSave", "1");
    for (const bool planRefused : { false, true }) {
        SCOPED_TRACE(planRefused);
        const std::string tag = planRefused ? "reverse" : "link";
        const std::string plans = path(tag + "/plans");
        const std::string links = path(tag + "/links");
        for (const std::string& folder : { plans, links })
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        const std::string file = existing(tag + "/plans/plan.ovp");
        const std::string link = links + "/plan.ovp";
        ASSERT_TRUE(QFile::link(QString::fromStdString(file), QString::fromStdString(link)));
        const std::string before = readFile(file);
        OvTest::FileFaults faults;
        faults.failWrites((planRefused ? plans : links) + "/", EACCES);
        OvTest::DelayedHandlerCount shown;
        boxes.boxes.clear();
        ASSERT_EQ(window->loadFile(link), OVErrC_ok);
        ASSERT_TRUE(plan.isLoaded());
        EXPECT_EQ(plan.getCompleteFile(), file);
        auto* added = new Entry;
        added->setName("Added");
        ASSERT_EQ(plan.addObject(added, &plan, "E", "", -1, "Add"), OVErrC_ok);
        window->timer_expired();
        window->timer_expired();
        const auto* label = window->findChild<QLabel*>("readOnlyPlan");
        EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
        EXPECT_EQ(shown.count(), 0);
        if (!planRefused) {
            EXPECT_EQ(boxes.titles(), std::vector<std::string>());
            EXPECT_TRUE(label == nullptr || label->isHidden());
            EXPECT_FALSE(plan.isModified());
            EXPECT_NE(readFile(file).find("Added"), std::string::npos);
            EXPECT_EQ(QDir(QString::fromStdString(links))
                          .entryList(QDir::Files | QDir::Hidden | QDir::System),
                QStringList { "plan.ovp" })
                << "nothing written beside the link";
            ASSERT_EQ(window->confirmClose(), OVErrC_ok);
            continue;
        }
        EXPECT_EQ(boxes.titles(),
            std::vector<std::string> { "Read-Only Plan: " + file
                + " cannot be saved where it is: you may not write in its folder.  It opens "
                  "read-only: nothing is saved to it automatically.  Its folder takes no lock "
                  "file either: another user can open it at the same time without being told.  "
                  "Changes are kept with the plan until you save it in another folder with "
                  "Save As." });
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->isHidden());
        EXPECT_TRUE(plan.isModified());
        EXPECT_EQ(readFile(file), before);
        // A Save the user asks for says why, without trying the folder.
        boxes.boxes.clear();
        const int refusedBefore = faults.failedWrites;
        EXPECT_EQ(window->save(), OVErrC_ok);
        EXPECT_EQ(faults.failedWrites, refusedBefore + 1) << "only the judgement asked the folder";
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].title, "Not Saved");
        EXPECT_NE(boxes.boxes[0].text.find(file + " was not saved: its folder cannot be written"),
            std::string::npos)
            << boxes.boxes[0].text;
        EXPECT_FALSE(label->isHidden());
        boxes.choices = { 1 }; // Discard
        ASSERT_EQ(window->confirmClose(), OVErrC_ok);
        EXPECT_TRUE(label->isHidden());
    }
}

// A folder that refuses the automatic save where its judgement foresaw no
// refusal (one that lets files be added but not removed refuses the rename
// over the plan; played here): the plan becomes read-only and says so once,
// and the autosaves after it try nothing, since each try could leave a file
// there.  A Save the user asks for tries again and says why; once it is
// written, the autosaves go on.
TEST_F(FilesTest, AnAutosaveTheFolderRefusesIsNotTriedAgainEachCycle)
{
    const std::string file = existing("plan.ovp");
    const std::string before = readFile(file);
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    plan.setAutoSave(true);
    const auto add = [&](const char* name) {
        auto* added = new Entry;
        added->setName(name);
        ASSERT_EQ(plan.addObject(added, &plan, "E", "", -1, "Add"), OVErrC_ok);
    };
    add("First");
    OvTest::FileFaults faults;
    faults.failRenames(file, EPERM);
    OvTest::DelayedHandlerCount shown;
    for (int cycle = 0; cycle < 3; ++cycle)
        window->timer_expired();
    EXPECT_EQ(faults.failedRenames, 1) << "the refused save was tried again";
    EXPECT_EQ(boxes.titles(),
        std::vector<std::string> { "Read-Only Plan: " + file
            + " cannot be saved where it is: you may not write in its folder.  It is now "
              "read-only: nothing is saved to it automatically.  Changes are kept with the plan "
              "until you save it in another folder with Save As." });
    const auto* label = window->findChild<QLabel*>("readOnlyPlan");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(QDir(QString::fromStdString(directoryPart(file)))
                  .entryList({ "plan.ovp*" }, QDir::Files | QDir::Hidden | QDir::System),
        QStringList { "plan.ovp" });

    boxes.boxes.clear();
    EXPECT_EQ(window->save(), OVErrC_ok);
    EXPECT_EQ(faults.failedRenames, 2);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find(file + " was not saved: its folder cannot be written"),
        std::string::npos)
        << boxes.boxes[0].text;
    window->timer_expired();
    EXPECT_EQ(faults.failedRenames, 2);

    faults.clear();
    boxes.boxes.clear();
    EXPECT_EQ(window->save(), OVErrC_ok);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(label->isHidden());
    EXPECT_NE(readFile(file).find("First"), std::string::npos);
    add("Second");
    window->timer_expired();
    EXPECT_NE(readFile(file).find("Second"), std::string::npos) << "the autosaves go on";
    EXPECT_EQ(shown.count(), 0);
}

// A plan file whose own mode allows no write, in a folder that takes files,
// opens read-only and says why: a save's rename would replace the file the
// user protected.  Permission bits refuse nothing to root, where it is
// skipped (the folder's refusal is played in the tests above instead).
TEST_F(FilesTest, APlanFileThatMayNotBeWrittenOpensReadOnly)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits refuse nothing to root";
    const std::string file = existing("plan.ovp");
    const QString name = QString::fromStdString(file);
    const QFileDevice::Permissions mode = QFile::permissions(name);
    ASSERT_TRUE(QFile::setPermissions(name, QFile::ReadOwner | QFile::ReadGroup));
    const std::string before = readFile(file);
    params.set("AutoSave", "1");
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    auto* added = new Entry;
    added->setName("Added");
    ASSERT_EQ(plan.addObject(added, &plan, "E", "", -1, "Add"), OVErrC_ok);
    window->timer_expired();
    EXPECT_EQ(boxes.titles(),
        std::vector<std::string> { "Read-Only Plan: " + file
            + " cannot be saved where it is: the file itself is read-only.  It opens read-only: "
              "nothing is saved to it automatically.  Changes are kept with the plan until you "
              "save it in another folder with Save As." });
    EXPECT_EQ(readFile(file), before);
    boxes.boxes.clear();
    EXPECT_EQ(window->save(), OVErrC_ok);
    EXPECT_EQ(boxes.titles(),
        std::vector<std::string> { "Not Saved: " + file
            + " was not saved: the file itself is read-only.  Save the plan elsewhere with Save "
              "As.\nThe plan stays open with all its changes." });
    EXPECT_EQ(readFile(file), before);
    EXPECT_FALSE(QFile::permissions(name) & QFile::WriteOwner) << "still protected";
    boxes.choices = { 1 }; // Discard
    ASSERT_EQ(window->confirmClose(), OVErrC_ok);
    QFile::setPermissions(name, mode);
}

// The autosave on a full disk (played) says why, once however often the
// cycle tries again; the plan stays open and editable, and once there is
// room the next save writes every change.  A Save the user asks for says each
// failure, with what to do for its cause.
TEST_F(FilesTest, ASaveThatFailsSaysWhyAndTheNextSaveWritesEverything)
{
    const std::string file = existing("plan.ovp");
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    plan.setAutoSave(true);
    OvTest::DelayedHandlerCount shown;
    OvTest::FileFaults faults;
    faults.failWrites(file, ENOSPC);
    auto* first = new Entry;
    first->setName("First");
    ASSERT_EQ(plan.addObject(first, &plan, "E", "", -1, "Add"), OVErrC_ok);
    window->timer_expired();
    window->timer_expired();
    EXPECT_GT(faults.failedWrites, 1) << "the autosave tried again";
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Not Saved");
    EXPECT_EQ(boxes.boxes[0].text,
        file
            + " was not saved: the disk is full.  Free some space on it and save again, or save "
              "the plan on another disk with Save As.\nThe plan stays open with all its changes.");
    EXPECT_EQ(shown.count(), 0) << "no error box, nothing that ends the program";
    EXPECT_TRUE(plan.isLoaded());
    auto* second = new Entry;
    second->setName("Second");
    ASSERT_EQ(plan.addObject(second, &plan, "E", "", -1, "Add"), OVErrC_ok);

    const struct
    {
        int cause;
        std::string says;
    } causes[] = {
        { ENOSPC, "the disk is full" },
        { EACCES, "its folder cannot be written" },
        { EIO, " was not saved.  Save again, or save the plan elsewhere with Save As." },
    };
    for (const auto& c : causes) {
        SCOPED_TRACE(c.cause);
        faults.clear();
        faults.failWrites(file, c.cause);
        boxes.boxes.clear();
        EXPECT_EQ(window->save(), OVErrC_ok);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_NE(boxes.boxes[0].text.find(c.says), std::string::npos) << boxes.boxes[0].text;
        EXPECT_TRUE(plan.isModified());
    }

    faults.clear();
    boxes.boxes.clear();
    window->timer_expired();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(plan.isModified());
    const std::string saved = readFile(file);
    EXPECT_NE(saved.find("First"), std::string::npos);
    EXPECT_NE(saved.find("Second"), std::string::npos);
    EXPECT_EQ(shown.count(), 0);
}

// A file command that cannot be done where the user pointed it (a folder
// that refuses files or a disk that is full, played: the tests run where no
// permission stops a write; a folder or a file that is gone) says why and
// what to do, and the plan that was open stays open with its unsaved change:
// no error box, no file made or left at the target, the target free.
TEST_F(FilesTest, AFileCommandThatCannotBeDoneKeepsThePlanThatWasOpen)
{
    const std::string file = existing("plan.ovp");
    const std::string target = path("target");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(target)));
    writeFile(path("other.ovp"), readFile(file));
    const std::string stays = "\nThe plan that was open stays open.";
    const std::string notSaved = "\nThe plan stays open with all its changes.";
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    plan.setAutoSave(true);
    auto* unsaved = new Entry;
    unsaved->setName("Unsaved");
    ASSERT_EQ(plan.addObject(unsaved, &plan, "E", "", -1, "Add"), OVErrC_ok);
    const int unsavedId = unsaved->getId(); // the same after the plan is open again
    enum Command { New, SaveAs, Open, Recent, Replace };
    const struct
    {
        Command command;
        std::string tried;
        int fault; // played on writes into the target folder; 0: none
        std::string box;
    } cases[] = {
        { New, target + "/new.ovp", EROFS,
            "Not Created: " + target
                + "/new.ovp was not created: it is on a read-only disk.  Choose another folder "
                  "for the new plan."
                + stays },
        { New, target + "/new.ovp", EACCES,
            "Not Created: " + target
                + "/new.ovp was not created: you may not write in its folder.  Choose another "
                  "folder for the new plan."
                + stays },
        // Found only once the plan before was closed: it is open again.
        { New, target + "/new.ovp", ENOSPC,
            "Not Created: " + target
                + "/new.ovp was not created: the disk is full.  Choose another folder for the "
                  "new plan." },
        { SaveAs, target + "/copy.ovp", EROFS,
            "Not Saved: " + target
                + "/copy.ovp was not saved: its folder cannot be written (it is read-only, or "
                  "you may not write there).  Save the plan in another folder with Save As."
                + notSaved },
        { SaveAs, target + "/copy.ovp", ENOSPC,
            "Not Saved: " + target
                + "/copy.ovp was not saved: the disk is full.  Free some space on it and save "
                  "again, or save the plan on another disk with Save As."
                + notSaved },
        { Open, target, 0, "Not Opened: " + target + " is a folder, not a plan file." + stays },
        { Open, target + "/gone.ovp", 0,
            "Not Opened: " + target
                + "/gone.ovp could not be found: it was moved, renamed or deleted, or its disk is "
                  "not connected."
                + stays },
        { Recent, target + "/gone.ovp", 0,
            "Not Opened: " + target
                + "/gone.ovp could not be found: it was moved, renamed or deleted, or its disk is "
                  "not connected."
                + stays },
        { Recent, target, 0, "Not Opened: " + target + " is a folder, not a plan file." + stays },
        // The plan is written whole before it is replaced: a plan that cannot
        // be written is not replaced.
        { Replace, path("other.ovp"), ENOSPC,
            "Not Saved: " + file
                + " was not saved: the disk is full.  Free some space on it and save again, or "
                  "save the plan on another disk with Save As."
                + notSaved },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        const std::string fileBefore = readFile(file);
        OvTest::FileFaults faults;
        if (c.fault != 0)
            faults.failWrites(c.command == Replace ? file : target + "/", c.fault);
        OvTest::DelayedHandlerCount shown;
        boxes.boxes.clear();
        boxes.chosen.clear();
        boxes.fileAnswer = QString::fromStdString(c.tried);
        int status = OVErrC_ok;
        switch (c.command) {
        case New:
            status = window->newFile("New", "*.ovp", "", true);
            break;
        case SaveAs:
            status = window->saveAs();
            break;
        case Open:
            status = window->openFile("Open", "*.ovp", true);
            break;
        case Recent:
            status = window->loadFile(c.tried);
            break;
        case Replace:
            boxes.pressCaption = "Replace";
            status = window->importFile("Import", "*.ovp", true, false);
            boxes.pressCaption.clear();
            break;
        }
        EXPECT_FALSE(isError(status)) << status;
        std::vector<std::string> said = boxes.titles();
        said.erase(std::remove_if(said.begin(), said.end(),
                       [](const std::string& box) { return box.rfind("Import Type", 0) == 0; }),
            said.end());
        EXPECT_EQ(said, std::vector<std::string> { c.box });
        EXPECT_TRUE(boxes.chosen.empty()) << "the plan's close was not asked for";
        EXPECT_EQ(shown.count(), 0) << "no error box";
        EXPECT_FALSE(OVError::instance()->hasPendingError());
        OvTest::dropPendingErrors();

        ASSERT_TRUE(plan.isLoaded());
        EXPECT_EQ(plan.getCompleteFile(), file);
        EXPECT_NE(plan.getObject(unsavedId), nullptr);
        if (c.command != New)
            EXPECT_EQ(readFile(file), fileBefore);
        EXPECT_EQ(QDir(QString::fromStdString(target)).entryList(QDir::Files | QDir::Hidden),
            QStringList())
            << "nothing made or left in the target folder";
        EXPECT_FALSE(fileExists(OVDatabase::makePartialPath(c.tried)));
        // Refused before anything was tried: not even a lock was taken.
        if (c.command == Open || c.command == Recent
            || (c.command == New && OVFileIO::isWriteRefusal(c.fault))) {
            EXPECT_FALSE(directoryExists(directoryPart(OVDatabase::makePartialPath(c.tried))))
                << "no companion folder, no lock";
        } else if (c.command == New || c.command == SaveAs) {
            OVLockFile other;
            EXPECT_EQ(other.lockDatabaseFile(c.tried, false), OVErrC_ok) << "the target is free";
        }
        OVLockFile probe;
        EXPECT_NE(probe.lockDatabaseFile(file, false), OVErrC_ok) << "the plan is still locked";
    }
    // Still the user's to edit, and saved where it was.
    auto* later = new Entry;
    later->setName("Later");
    ASSERT_EQ(plan.addObject(later, &plan, "E", "", -1, "Add"), OVErrC_ok);
    ASSERT_EQ(window->save(), OVErrC_ok);
    EXPECT_NE(readFile(file).find("Unsaved"), std::string::npos);
    EXPECT_NE(readFile(file).find("Later"), std::string::npos);
}

// With no plan open (a file that failed at start, or the new plan to make
// at start), a new plan that its folder refuses says why and offers the
// choices of another or a new plan again.
TEST_F(FilesTest, ANewPlanRefusedWithNoPlanOpenOffersTheChoicesAgain)
{
    const std::string notes = path("notes.txt");
    writeFile(notes, "Call the bank\n");
    const std::string folder = path("readonly");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string made = folder + "/new.ovp";
    const std::string notCreated = "Not Created: " + made
        + " was not created: it is on a read-only disk.  Choose another folder for the new plan.";
    const auto choicesAfter = [](const std::string& file) {
        return "Load File: " + file + " could not be opened.   Do you want to:";
    };
    OvTest::FileFaults faults;
    faults.failWrites(folder + "/", EROFS);
    const struct
    {
        bool atStart; // the plan made at start; otherwise a file that is no plan
        std::vector<std::string> presses; // each box's answer, by its button's caption
        std::vector<std::string> said; // from the second box on
        int errorBoxes;
    } cases[] = {
        { false, { "Ok", "Create New", "Ok", "Quit#Escape#Shortcut:q" },
            { choicesAfter(notes), notCreated, choicesAfter(notes) }, 1 },
        { true, { "Ok", "Create New", "Ok", "Quit#Escape#Shortcut:q" },
            { choicesAfter(made), notCreated, choicesAfter(made) }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atStart);
        boxes.boxes.clear();
        boxes.pressCaption = c.presses[0];
        boxes.afterBox = [&] {
            if (boxes.boxes.size() <= c.presses.size())
                boxes.pressCaption = c.presses[boxes.boxes.size() - 1];
        };
        boxes.fileAnswer = QString::fromStdString(made);
        OvTest::DelayedHandlerCount shown;
        EXPECT_EQ(c.atStart ? window->loadFile(made, OVDBLoadOptions::creating())
                            : window->loadFile(notes),
            OVErrC_okShutdown);
        boxes.afterBox = nullptr;
        OvTest::dropPendingErrors();
        std::vector<std::string> said = boxes.titles();
        ASSERT_FALSE(said.empty());
        if (c.atStart)
            EXPECT_EQ(said.front(), notCreated);
        said.erase(said.begin());
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(shown.count(), c.errorBoxes) << "only a file that failed to open";
        EXPECT_FALSE(plan.isLoaded());
        EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden),
            QStringList());
        EXPECT_FALSE(directoryExists(directoryPart(OVDatabase::makePartialPath(made))));
    }
    EXPECT_EQ(readFile(notes), "Call the bank\n");
}

TEST_F(FilesTest, APlanThatCannotBeMadeLeavesNoPlanAndNoLock)
{
    // Its folder cannot be made: a file holds its place.
    writeFile(path("blocked"), "");
    const std::string file = path("blocked/plan.ovp");
    boxes.pressCaption = "Ok";
    for (bool throughLoad : { false, true }) {
        SCOPED_TRACE(throughLoad);
        const int status = throughLoad ? window->loadFile(file, OVDBLoadOptions::creating())
                                       : window->createFile(file, true);
        EXPECT_NE(status, OVErrC_ok);
        EXPECT_TRUE(OVError::instance()->hasPendingError());
        OvTest::dropPendingErrors();
        EXPECT_FALSE(plan.isLoaded()) << "no update cycle may work on a half-made plan";
        OVLockFile other;
        EXPECT_EQ(other.lockDatabaseFile(file, false), OVErrC_ok);
    }
}

TEST_F(FilesTest, OverwritingAnExistingFileAsksTwiceAndADeclineFreesTheFile)
{
    const struct
    {
        int choice; // &Yes, &No, &Quit
        std::string sure; // the second question's answer
        int status;
        bool created;
    } cases[] = {
        { 1, "", OVErrC_ok, false },
        { 2, "", OVErrC_okShutdown, false },
        { 0, "No", OVErrC_ok, false },
        { 0, "Yes", OVErrC_ok, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        const std::string file = existing("kept.ovp", "Kept");
        boxes.chosen.clear();
        boxes.choices = { c.choice };
        boxes.pressCaption = c.sure;
        EXPECT_EQ(window->createFile(file, true), c.status);
        EXPECT_EQ(boxes.chosen,
            (std::vector<std::string> { "Overwrite File: The file " + file
                + " already exists.\nDo you want to overwrite it? [&Yes;&No;&Quit;]" }));
        EXPECT_EQ(plan.isLoaded(), c.created);
        if (plan.isLoaded()) {
            EXPECT_TRUE(namesOf(plan).empty());
            ASSERT_EQ(window->confirmClose(), OVErrC_ok);
        }
        OVLockFile other;
        EXPECT_EQ(other.lockDatabaseFile(file, false), OVErrC_ok) << "the file is free again";
    }
}

// A plan whose folder went away while the folder above it can be written (a
// share unmounted from a folder of the home, a stick pulled): neither the
// autosave nor a Save makes the folder again, where the plan would be hidden
// once the share is back; each says that the folder is gone (the autosave
// once), the plan stays open with every change, and Save As into a folder
// that is not there yet writes them all.
TEST_F(FilesTest, APlanWhoseFolderIsGoneIsWrittenNowhereUntilSaveAs)
{
    const std::string share = path("share");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(share)));
    const std::string file = existing("share/plan.ovp");
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    plan.setAutoSave(true);
    auto* before = new Entry;
    before->setName("Before");
    ASSERT_EQ(plan.addObject(before, &plan, "E", "", -1, "Add"), OVErrC_ok);
    ASSERT_TRUE(QDir(QString::fromStdString(share)).removeRecursively());
    auto* after = new Entry;
    after->setName("After");
    ASSERT_EQ(plan.addObject(after, &plan, "E", "", -1, "Add"), OVErrC_ok);
    const std::string gone = "Not Saved: " + file
        + " was not saved: its folder is no longer there.  Save the plan elsewhere with Save As, "
          "or reconnect its disk and save again.\nThe plan stays open with all its changes.";

    OvTest::DelayedHandlerCount shown;
    window->timer_expired();
    window->timer_expired();
    EXPECT_EQ(window->save(), OVErrC_ok);
    EXPECT_EQ(boxes.titles(), (std::vector<std::string> { gone, gone }));
    EXPECT_FALSE(directoryExists(share)) << "the plan's folder was made again";
    EXPECT_EQ(shown.count(), 0);
    EXPECT_TRUE(plan.isModified());

    boxes.boxes.clear();
    const std::string rescued = path("rescued/plan.ovp");
    boxes.fileAnswer = QString::fromStdString(rescued);
    ASSERT_EQ(window->saveAs(), OVErrC_ok);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(plan.getCompleteFile(), rescued);
    EXPECT_FALSE(plan.isModified());
    EXPECT_NE(readFile(rescued).find("Before"), std::string::npos);
    EXPECT_NE(readFile(rescued).find("After"), std::string::npos);
    EXPECT_FALSE(directoryExists(share));
}

// The plan at the top of a share that goes away with its mount point left
// (empty, or holding an old copy of the plan that the share had hidden), or
// whose file leaves a folder that stays: autosaves and a Save write nothing
// there, say so once for the autosaves and again for the Save, and keep the
// plan with its changes; the share mounted again (another device, the file
// as it was left), the file put back, or Save As, and the plan is saved.
TEST_F(FilesTest, APlanWhoseFileLeftItsFolderIsWrittenNowhereUntilItIsBack)
{
    enum class Away { FileMoved, ShareEmpty, ShareOverOldCopy };
    const std::string folderGone = " was not saved: its folder is no longer there.  Save the plan "
                                   "elsewhere with Save As, or reconnect its disk and save again.";
    const std::string fileGone = " was not saved: the file is no longer there.  Save the plan "
                                 "elsewhere with Save As, or reconnect its disk and save again.";
    bool mountRefused = false;
    for (const Away away : { Away::FileMoved, Away::ShareEmpty, Away::ShareOverOldCopy }) {
        SCOPED_TRACE(static_cast<int>(away));
        const std::string name = "away" + std::to_string(static_cast<int>(away));
        const std::string folder = path(name);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        const std::string oldCopy = "an old copy the share hid\n";
        if (away == Away::ShareOverOldCopy)
            ASSERT_EQ(OVFileIO::writeDurably(joinPath(folder, "plan.ovp"), oldCopy), OVErrC_ok);
        MountedDisk share(folder);
        if (away != Away::FileMoved && !share.mountShare()) {
            mountRefused = true;
            continue;
        }
        const std::string file = existing(name + "/plan.ovp");
        ASSERT_EQ(window->loadFile(file), OVErrC_ok);
        plan.setAutoSave(true);
        auto* before = new Entry;
        before->setName("Before");
        ASSERT_EQ(plan.addObject(before, &plan, "E", "", -1, "Add"), OVErrC_ok);
        ASSERT_EQ(window->save(), OVErrC_ok);
        const std::string asLeft = readFile(file);
        if (away == Away::FileMoved) {
            ASSERT_TRUE(QDir().rename(
                QString::fromStdString(folder), QString::fromStdString(folder + ".away")));
            ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));
        } else {
            share.takeAway();
        }
        auto* after = new Entry;
        after->setName("After");
        ASSERT_EQ(plan.addObject(after, &plan, "E", "", -1, "Add"), OVErrC_ok);

        boxes.boxes.clear();
        OvTest::DelayedHandlerCount shown;
        window->timer_expired();
        window->timer_expired();
        EXPECT_EQ(window->save(), OVErrC_ok);
        const std::string said = "Not Saved: " + file
            + (away == Away::FileMoved ? fileGone : folderGone)
            + "\nThe plan stays open with all its changes.";
        EXPECT_EQ(boxes.titles(), (std::vector<std::string> { said, said }));
        EXPECT_EQ(shown.count(), 0);
        EXPECT_TRUE(plan.isModified());
        const QStringList found = QDir(QString::fromStdString(folder))
                                      .entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (away == Away::ShareOverOldCopy) {
            EXPECT_EQ(found, QStringList { "plan.ovp" });
            EXPECT_EQ(readFile(file), oldCopy) << "the copy the share hid is as it was";
        } else {
            EXPECT_TRUE(found.isEmpty()) << found.join(", ").toStdString();
        }

        boxes.boxes.clear();
        if (away == Away::ShareOverOldCopy) {
            const std::string rescued = path(name + "-rescued/plan.ovp");
            boxes.fileAnswer = QString::fromStdString(rescued);
            ASSERT_EQ(window->saveAs(), OVErrC_ok);
            EXPECT_EQ(plan.getCompleteFile(), rescued);
            EXPECT_EQ(readFile(file), oldCopy);
        } else if (away == Away::FileMoved) {
            ASSERT_TRUE(QDir().rmdir(QString::fromStdString(folder)));
            ASSERT_TRUE(QDir().rename(
                QString::fromStdString(folder + ".away"), QString::fromStdString(folder)));
            EXPECT_EQ(window->save(), OVErrC_ok);
        } else {
            // The share back under another device number, its file as left
            // (times and all new: a disk mounted there again is the share).
            ASSERT_TRUE(share.mountShare());
            ASSERT_EQ(OVFileIO::writeDurably(file, asLeft), OVErrC_ok);
            EXPECT_EQ(window->save(), OVErrC_ok);
        }
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.titles().front();
        EXPECT_FALSE(plan.isModified());
        EXPECT_NE(readFile(plan.getCompleteFile()).find("After"), std::string::npos);
        boxes.choices = {};
        ASSERT_EQ(window->confirmClose(), OVErrC_ok);
    }
    if (mountRefused)
        GTEST_SKIP() << "a share cannot be mounted here: only the file moved was tried";
}

// A plan's disk for the tests of a stick pulled and put back: a tmpfs
// mounted at folder, or, where nothing can be mounted, the folder renamed
// away with an empty one left in its place, as a mount point shows once its
// disk is gone.  Put back, it holds the plan file as it was left.
class Stick
{
public:
    Stick(const std::string& folder, bool mounted)
        : m_folder(folder)
        , m_disk(folder)
        , m_mounted(mounted)
    {
    }
    // Whether the disk is there to hold a plan.
    bool insert() { return QDir().mkpath(qs(m_folder)) && (!m_mounted || m_disk.mountShare()); }
    void pull(const std::string& plan)
    {
        m_left = readFile(plan);
        if (m_mounted) {
            m_disk.takeAway();
            return;
        }
        ASSERT_TRUE(QDir().rename(qs(m_folder), qs(m_folder + ".away")));
        ASSERT_TRUE(QDir().mkdir(qs(m_folder)));
    }
    bool putBack(const std::string& plan)
    {
        if (m_mounted)
            return m_disk.mountShare() && OVFileIO::writeDurably(plan, m_left) == OVErrC_ok;
        return QDir().rmdir(qs(m_folder)) && QDir().rename(qs(m_folder + ".away"), qs(m_folder));
    }
    // What the stick's folder shows.
    QStringList shown() const
    {
        return QDir(qs(m_folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    static QString qs(const std::string& text) { return QString::fromStdString(text); }

    std::string m_folder;
    MountedDisk m_disk;
    bool m_mounted;
    std::string m_left;
};

// The Quit command as the menu runs it, in the program's event loop: the
// loop runs on after a Quit that stops, and ends (ended) once every window
// has closed.
int quitInLoop(bool& ended)
{
    int status = OVErrC_ok;
    QTimer::singleShot(0, [&status] {
        status = OVDBManagerQt::quit();
        if (status != OVErrC_ok)
            QCoreApplication::exit(1);
    });
    // A Quit that never ends the loop fails the test instead of holding it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(120000);
    ended = QCoreApplication::exec() == 0;
    // The last window's close posts a quit of its own, which would end the
    // next modal loop of this process.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    return status;
}

std::set<std::string> entryNames(const OVDatabase& plan)
{
    std::set<std::string> names;
    for (const auto& [id, name] : namesOf(plan))
        names.insert(name);
    return names;
}

// A plan on a stick, changed, the program ended without a save and the
// stick pulled: at the next start the question says where the changes are
// kept.  No answer drops them, Create New makes its plan away from the
// stick's empty mount point, and with the stick back the plan opens with
// them.
TEST_F(FilesTest, ChangesKeptForAPlanWhoseDiskIsGoneOutliveEachAnswerAtTheNextStart)
{
    const std::string older = existing("older.ovp", "Older");
    bool mountRefused = false;
    int made = 0;
    for (const bool mounted : { true, false }) {
        for (const std::string answer : { "Create New", "Previous", "Find It", "Quit" }) {
            SCOPED_TRACE(answer + (mounted ? ", a disk unmounted" : ", a folder renamed away"));
            const std::string name = "stick" + std::to_string(made++);
            Stick stick(path(name), mounted);
            if (!stick.insert()) {
                mountRefused = true;
                continue;
            }
            const std::string file = existing(name + "/plan.ovp", "Saved");
            // The program ends without a save, and the stick goes.
            ASSERT_NO_FATAL_FAILURE(endWithAKeptChange(file));
            const std::string keptFile = OVDBStorage::companionNames(file).partial;
            const std::string keptBytes = readFile(keptFile);
            ASSERT_FALSE(keptBytes.empty());
            stick.pull(file);

            window = std::make_unique<OVDBManagerQt>(&plan);
            setRecent({ file, older });
            boxes.boxes.clear();
            boxes.pressCaption = answer;
            boxes.fileAnswer.clear();
            const int status = window->loadFile(file);
            ASSERT_FALSE(boxes.boxes.empty());
            const std::string& text = boxes.boxes[0].text;
            const std::string said = "Could not find or access " + file
                + ".  Changes made to it that were not saved are kept in " + keptFile
                + ", and put back into it when it is opened again.  Create New leaves them kept "
                  "and makes a new plan, ";
            EXPECT_EQ(text.substr(0, said.size()), said);
            EXPECT_EQ(boxes.boxes[0].specs,
                (std::vector<std::string> {
                    "Find It", "Create New", "Previous", "Quit#Escape#Shortcut:q" }));
            if (answer == "Create New") {
                ASSERT_EQ(status, OVErrC_ok);
                ASSERT_TRUE(plan.isLoaded());
                const std::string fresh = plan.getCompleteFile();
                EXPECT_EQ(text, said + fresh + ".   Do you want to:");
                EXPECT_NE(directoryPart(fresh), directoryPart(file));
                EXPECT_TRUE(entryNames(plan).empty());
                ASSERT_EQ(window->confirmClose(), OVErrC_ok);
                ASSERT_TRUE(QFile::remove(QString::fromStdString(fresh)));
            } else if (answer == "Previous") {
                EXPECT_EQ(status, OVErrC_ok);
                EXPECT_EQ(plan.getCompleteFile(), older);
                ASSERT_EQ(window->confirmClose(), OVErrC_ok);
            } else {
                EXPECT_EQ(status, OVErrC_okShutdown);
                EXPECT_FALSE(plan.isLoaded());
            }
            EXPECT_TRUE(stick.shown().isEmpty()) << stick.shown().join(", ").toStdString();
            EXPECT_EQ(readFile(keptFile), keptBytes);

            ASSERT_TRUE(stick.putBack(file));
            boxes.boxes.clear();
            ASSERT_EQ(window->loadFile(file), OVErrC_ok);
            EXPECT_EQ(entryNames(plan), (std::set<std::string> { "Saved", "Kept" }));
            EXPECT_TRUE(plan.isModified());
            boxes.choices = { 0 };
            ASSERT_EQ(window->confirmClose(), OVErrC_ok);
            EXPECT_NE(readFile(file).find("Kept"), std::string::npos);
        }
    }
    if (mountRefused)
        GTEST_SKIP() << "a disk cannot be mounted here: only folders renamed away were tried";
}

// A new plan named where the changes of a missing plan are kept (File ->
// New, the open that creates, a scripted create) is refused, saying where
// they are kept for its return: they stay, nothing is made in the plan's
// folder, and the next File -> New under another name makes its plan.
TEST_F(FilesTest, ANewPlanIsNotMadeOverTheChangesKeptForAMissingPlan)
{
    Stick stick(path("stick"), false);
    ASSERT_TRUE(stick.insert());
    const std::string file = existing("stick/plan.ovp", "Saved");
    ASSERT_NO_FATAL_FAILURE(endWithAKeptChange(file));
    const std::string keptFile = OVDBStorage::companionNames(file).partial;
    const std::string keptBytes = readFile(keptFile);
    stick.pull(file);
    window = std::make_unique<OVDBManagerQt>(&plan);

    const std::string refused = "Not Created: " + file
        + " was not created: changes made to a plan of that name that were not saved are kept in "
        + keptFile + " for its return.  Choose another name for the new plan.";
    const std::function<int()> makers[] = {
        [&] { return window->newFile("New", "*.ovp", path(""), true); },
        [&] { return window->loadFile(file, OVDBLoadOptions::creating()); },
        [&] { return window->createFile(file, true); },
    };
    for (const auto& make : makers) {
        boxes.boxes.clear();
        boxes.fileAnswer = QString::fromStdString(file);
        boxes.pressCaption = "Quit";
        EXPECT_NE(make(), OVErrC_ok);
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.titles().front(), refused);
        EXPECT_FALSE(plan.isLoaded());
        EXPECT_TRUE(stick.shown().isEmpty()) << stick.shown().join(", ").toStdString();
        EXPECT_EQ(readFile(keptFile), keptBytes);
    }

    const std::string other = path("other.ovp");
    boxes.boxes.clear();
    boxes.fileAnswer = QString::fromStdString(other);
    ASSERT_EQ(window->newFile("New", "*.ovp", path(""), true), OVErrC_ok);
    EXPECT_EQ(plan.getCompleteFile(), other);
    ASSERT_EQ(window->confirmClose(), OVErrC_ok);
    EXPECT_EQ(readFile(keptFile), keptBytes);
}

// A plan whose disk went away while it is open: Quit, with autosave or
// through the close question's Save, asks what to do with its changes.
// Closing the box keeps the window and its plan; Save As writes them
// elsewhere; Keep Changes ends the program with every change kept for the
// plan's return, one not yet committed among them, and with the disk back
// the next start opens the plan with them.
TEST_F(FilesTest, QuitWithAPlanWhoseDiskIsGoneOffersToKeepItsChangesForItsReturn)
{
    bool mountRefused = false;
    int made = 0;
    for (const bool mounted : { true, false }) {
        for (const bool autoSave : { true, false }) {
            for (const std::string answer : { "Cancel", "Save As", "Keep Changes" }) {
                SCOPED_TRACE(answer + (autoSave ? ", autosave" : ", asked to save")
                    + (mounted ? ", a disk unmounted" : ", a folder renamed away"));
                const std::string name = "stick" + std::to_string(made++);
                Stick stick(path(name), mounted);
                if (!stick.insert()) {
                    mountRefused = true;
                    continue;
                }
                const std::string file = existing(name + "/plan.ovp", "Saved");
                const std::string keptFile = OVDBStorage::companionNames(file).partial;
                ASSERT_NO_FATAL_FAILURE(openWithTwoChanges(file, autoSave));
                stick.pull(file);

                boxes.boxes.clear();
                boxes.choices = { 0 }; // Save, where the close asks
                boxes.pressCaption = answer;
                const std::string rescued = path(name + "-rescued.ovp");
                boxes.fileAnswer = QString::fromStdString(rescued);
                bool ended = false;
                const int status = quitInLoop(ended);
                ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.titles().back();
                const std::string keep = "\nKeep Changes closes the plan and keeps its changes in "
                    + keptFile + ": they are put back into it when it is opened again.";
                const std::string& text = boxes.boxes[0].text;
                EXPECT_EQ(boxes.boxes[0].title, "Not Saved");
                EXPECT_EQ(text.rfind(file + " was not saved: ", 0), 0u) << text;
                EXPECT_EQ(text.substr(text.size() - std::min(text.size(), keep.size())), keep);
                EXPECT_EQ(boxes.boxes[0].specs,
                    (std::vector<std::string> {
                        "Save As", "Keep Changes", "Cancel#Default#Escape" }));
                EXPECT_TRUE(stick.shown().isEmpty()) << stick.shown().join(", ").toStdString();

                EXPECT_EQ(ended, answer != "Cancel");
                if (answer == "Cancel") {
                    EXPECT_EQ(status, OVErrC_okCancel);
                    EXPECT_TRUE(window->isVisible());
                    ASSERT_TRUE(plan.isLoaded());
                    EXPECT_TRUE(plan.isModified());
                    window->releaseDatabase();
                    plan.close();
                    continue;
                }
                EXPECT_EQ(status, OVErrC_ok);
                EXPECT_FALSE(plan.isLoaded());
                EXPECT_FALSE(window->isVisible());
                if (answer == "Save As") {
                    EXPECT_NE(readFile(rescued).find("Committed"), std::string::npos);
                    EXPECT_NE(readFile(rescued).find("Uncommitted"), std::string::npos);
                    continue;
                }
                ASSERT_TRUE(fileExists(keptFile));
                window = std::make_unique<OVDBManagerQt>(&plan);
                ASSERT_TRUE(stick.putBack(file));
                boxes.boxes.clear();
                ASSERT_EQ(window->loadFile(file), OVErrC_ok);
                EXPECT_EQ(entryNames(plan),
                    (std::set<std::string> { "Saved", "Committed", "Uncommitted" }));
                EXPECT_TRUE(plan.isModified());
                boxes.choices = { 0 };
                boxes.pressCaption.clear();
                ASSERT_EQ(window->confirmClose(), OVErrC_ok);
                EXPECT_NE(readFile(file).find("Uncommitted"), std::string::npos);
            }
        }
    }
    if (mountRefused)
        GTEST_SKIP() << "a disk cannot be mounted here: only folders renamed away were tried";
}

// Where the copy of a plan named plan.ovp with changes kept for another file
// is written.
std::string keptCopyOfPlan()
{
    return OVDBManager::makeDatabasePath("plan (kept changes).ovp");
}

// The text of the question about changes kept for file that another file at
// its name did not take, up to where the copy is named.
std::string keptApartText(const std::string& file)
{
    return "Unsaved changes to " + file + " were kept by an earlier session, but the file now at "
        + file
        + " is not the plan they were made on: it was changed since (on another computer, or by "
          "another program), or it is another plan of that name.  They were not put into it: it "
          "opens as it is, and they are put back into the plan they were made on when that plan "
          "is opened here again.  A copy of the file now there with them put into it was written "
          "to "
        + keptCopyOfPlan() + ", to open and save elsewhere.";
}

// Keep Changes at a Quit whose save failed (the stick pulled), then the plan
// is edited on another computer and the stick comes back: the open asks,
// and both are kept whatever the answer (the plan as it is, the changes in a
// copy); Open Copy opens the copy in place of the plan.
TEST_F(FilesTest, ChangesKeptForAStickAreNotPutOverThePlanEditedElsewhere)
{
    bool mountRefused = false;
    int made = 0;
    for (const bool mounted : { true, false }) {
        for (const std::string answer : { "Open Plan", "Open Copy" }) {
            SCOPED_TRACE(answer + (mounted ? ", a disk unmounted" : ", a folder renamed away"));
            const std::string name = "stick" + std::to_string(made++);
            Stick stick(path(name), mounted);
            if (!stick.insert()) {
                mountRefused = true;
                continue;
            }
            const std::string file = existing(name + "/plan.ovp", "Saved");
            // The same plan, edited on another computer.
            const std::string there = path(name + "-there/plan.ovp");
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(directoryPart(there))));
            ASSERT_EQ(OVFileIO::writeDurably(there, readFile(file)), OVErrC_ok);
            {
                Plan other;
                ASSERT_EQ(
                    other.openWritable(there, false, "", false, false, false, "", true), OVErrC_ok);
                auto* entry = new Entry;
                entry->setName("Elsewhere");
                ASSERT_EQ(other.addObject(entry, &other, "E", "", -1, "Add"), OVErrC_ok);
                ASSERT_EQ(other.saveDatabase(false, false), OVErrC_ok);
                other.close();
            }
            const std::string edited = readFile(there);

            ASSERT_NO_FATAL_FAILURE(openWithTwoChanges(file, true));
            stick.pull(file);
            boxes.boxes.clear();
            boxes.pressCaption = "Keep Changes";
            bool ended = false;
            ASSERT_EQ(quitInLoop(ended), OVErrC_ok);
            ASSERT_TRUE(ended);
            ASSERT_TRUE(stick.putBack(file));
            ASSERT_EQ(OVFileIO::replaceDurably(file, edited), OVErrC_ok);

            window = std::make_unique<OVDBManagerQt>(&plan);
            boxes.boxes.clear();
            boxes.pressCaption = answer;
            ASSERT_EQ(window->loadFile(file), OVErrC_ok);
            ASSERT_EQ(boxes.boxes.size(), 1u) << ::testing::PrintToString(boxes.titles());
            EXPECT_EQ(boxes.titles()[0],
                "Unsaved Changes: " + keptApartText(file)
                    + "\nOpen Copy opens that copy in place of the plan; Open Plan keeps the "
                      "plan open as it is.");
            EXPECT_EQ(boxes.boxes[0].specs,
                (std::vector<std::string> { "Open Copy", "Open Plan#Default#Escape" }));
            // Both kept: the plan as it was edited, the changes in the copy.
            EXPECT_EQ(readFile(file), edited);
            const std::string copy = readFile(keptCopyOfPlan());
            EXPECT_NE(copy.find("Committed"), std::string::npos);
            EXPECT_NE(copy.find("Uncommitted"), std::string::npos);
            ASSERT_TRUE(plan.isLoaded());
            if (answer == "Open Plan") {
                EXPECT_EQ(plan.getCompleteFile(), file);
                EXPECT_EQ(entryNames(plan), (std::set<std::string> { "Saved", "Elsewhere" }));
            } else {
                EXPECT_EQ(plan.getCompleteFile(), keptCopyOfPlan());
                EXPECT_TRUE(entryNames(plan).count("Committed"));
                EXPECT_TRUE(entryNames(plan).count("Uncommitted"));
            }
            EXPECT_FALSE(plan.isModified());
            boxes.boxes.clear();
            ASSERT_EQ(window->confirmClose(), OVErrC_ok);
            EXPECT_TRUE(boxes.boxes.empty()) << ::testing::PrintToString(boxes.titles());
            EXPECT_EQ(readFile(file), edited);
            ASSERT_TRUE(QFile::remove(QString::fromStdString(keptCopyOfPlan())));
        }
    }
    if (mountRefused)
        GTEST_SKIP() << "a disk cannot be mounted here: only folders renamed away were tried";
}

// Keep Changes for a plan on a stick, then another stick with another plan
// of the same name at the same mount point: its open asks, it opens as it
// is, and its own change is saved into it; the changes of the first stay
// kept (no new plan is made over them while neither stick is there), and
// with the first stick back its plan opens with them, unasked.
TEST_F(FilesTest, AnotherPlanOfTheSameNameAtTheMountPointLeavesTheKeptChangesToTheirPlan)
{
    const std::string otherBytes = readFile(existing("other/plan.ovp", "Other"));
    bool mountRefused = false;
    int made = 0;
    for (const bool mounted : { true, false }) {
        SCOPED_TRACE(mounted ? "disks mounted" : "folders renamed");
        const std::string name = "stick" + std::to_string(made++);
        Stick first(path(name), mounted);
        if (!first.insert()) {
            mountRefused = true;
            continue;
        }
        const std::string file = existing(name + "/plan.ovp", "Saved");
        const std::string keptFile = OVDBStorage::companionNames(file).partial;
        ASSERT_NO_FATAL_FAILURE(openWithTwoChanges(file, true));
        first.pull(file);
        boxes.boxes.clear();
        boxes.pressCaption = "Keep Changes";
        bool ended = false;
        ASSERT_EQ(quitInLoop(ended), OVErrC_ok);
        const std::string keptBytes = readFile(keptFile);
        ASSERT_FALSE(keptBytes.empty());

        // The second stick, at the same place.
        MountedDisk second(path(name));
        if (mounted)
            ASSERT_TRUE(second.mountShare());
        ASSERT_EQ(OVFileIO::writeDurably(file, otherBytes), OVErrC_ok);
        window = std::make_unique<OVDBManagerQt>(&plan);
        boxes.boxes.clear();
        boxes.pressCaption = "Open Plan";
        ASSERT_EQ(window->loadFile(file), OVErrC_ok);
        ASSERT_EQ(boxes.boxes.size(), 1u) << ::testing::PrintToString(boxes.titles());
        EXPECT_EQ(boxes.boxes[0].title, "Unsaved Changes");
        EXPECT_EQ(boxes.boxes[0].text.rfind(keptApartText(file), 0), 0u) << boxes.boxes[0].text;
        EXPECT_EQ(entryNames(plan), (std::set<std::string> { "Other" }));
        auto* own = new Entry;
        own->setName("Its Own");
        ASSERT_EQ(plan.addObject(own, &plan, "E", "", -1, "Add"), OVErrC_ok);
        boxes.choices = { 0 };
        ASSERT_EQ(window->confirmClose(), OVErrC_ok);
        const std::string secondBytes = readFile(file);
        EXPECT_NE(secondBytes.find("Its Own"), std::string::npos);
        EXPECT_EQ(secondBytes.find("Committed"), std::string::npos);
        EXPECT_FALSE(OVDBStorage::keptChangesOf(file).empty());

        // The second stick goes, the first comes back.
        if (mounted) {
            second.takeAway();
        } else {
            ASSERT_TRUE(QDir().rename(QString::fromStdString(path(name)),
                QString::fromStdString(path(name + ".second"))));
            ASSERT_TRUE(QDir().mkdir(QString::fromStdString(path(name))));
        }
        // With neither there, no new plan is made where the changes wait.
        boxes.boxes.clear();
        boxes.pressCaption = "Quit";
        EXPECT_NE(window->loadFile(file, OVDBLoadOptions::creating()), OVErrC_ok);
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.titles().front(),
            "Not Created: " + file
                + " was not created: changes made to a plan of that name that were not saved are "
                  "kept in "
                + OVDBStorage::keptChangesOf(file)
                + " for its return.  Choose another name for the new plan.");
        EXPECT_FALSE(fileExists(file));
        ASSERT_TRUE(first.putBack(file));
        boxes.boxes.clear();
        ASSERT_EQ(window->loadFile(file), OVErrC_ok);
        EXPECT_TRUE(boxes.boxes.empty()) << ::testing::PrintToString(boxes.titles());
        EXPECT_EQ(
            entryNames(plan), (std::set<std::string> { "Saved", "Committed", "Uncommitted" }));
        EXPECT_TRUE(plan.isModified());
        boxes.choices = { 0 };
        ASSERT_EQ(window->confirmClose(), OVErrC_ok);
        EXPECT_NE(readFile(file).find("Uncommitted"), std::string::npos);
        EXPECT_EQ(OVDBStorage::keptChangesOf(file), "");
        if (!mounted)
            EXPECT_EQ(readFile(path(name + ".second/plan.ovp")), secondBytes);
        ASSERT_TRUE(QFile::remove(QString::fromStdString(keptCopyOfPlan())));
    }
    if (mountRefused)
        GTEST_SKIP() << "a disk cannot be mounted here: only folders renamed away were tried";
}

// Keep Changes that cannot keep every change (the disk of the recovery
// files full at the last commit, or the partial-change file gone) says so:
// the window stays with its plan and every change, and Save As then writes
// them all.
TEST_F(FilesTest, ChangesThatCannotBeKeptAtQuitAreSaidAndTheWindowStays)
{
    enum class Fault { DiskFull, KeptFileGone };
    int made = 0;
    for (const Fault fault : { Fault::DiskFull, Fault::KeptFileGone }) {
        SCOPED_TRACE(static_cast<int>(fault));
        const std::string name = "stick" + std::to_string(made++);
        Stick stick(path(name), false);
        ASSERT_TRUE(stick.insert());
        const std::string file = existing(name + "/plan.ovp", "Saved");
        const std::string keptFile = OVDBStorage::companionNames(file).partial;
        ASSERT_NO_FATAL_FAILURE(openWithTwoChanges(file, true));
        stick.pull(file);

        OvTest::FileFaults faults;
        std::string why;
        if (fault == Fault::DiskFull) {
            faults.failWrites(keptFile, ENOSPC);
            why = "the disk that holds its backups and recovery files (" + directoryPart(keptFile)
                + ") is full";
        } else {
            ASSERT_TRUE(QFile::remove(QString::fromStdString(keptFile)));
            why = "the file that keeps them (" + keptFile + ") is no longer there";
        }
        boxes.boxes.clear();
        boxes.pressCaption = "Keep Changes";
        OvTest::DelayedHandlerCount shown;
        bool ended = true;
        EXPECT_EQ(quitInLoop(ended), OVErrC_okCancel);
        EXPECT_FALSE(ended);
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.titles().back(),
            "Changes Not Kept: The changes to " + file + " could not be kept: " + why
                + ".  Save the plan elsewhere with Save As.\nThe plan stays open with all its "
                  "changes.");
        EXPECT_EQ(shown.count(), 0);
        EXPECT_TRUE(window->isVisible());
        ASSERT_TRUE(plan.isLoaded());
        EXPECT_TRUE(plan.isModified());

        faults.clear();
        boxes.boxes.clear();
        const std::string rescued = path(name + "-rescued.ovp");
        boxes.fileAnswer = QString::fromStdString(rescued);
        ASSERT_EQ(window->saveAs(), OVErrC_ok);
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.titles().front();
        EXPECT_NE(readFile(rescued).find("Committed"), std::string::npos);
        EXPECT_NE(readFile(rescued).find("Uncommitted"), std::string::npos);
        ASSERT_EQ(window->confirmClose(), OVErrC_ok);
    }
}

// The plan's name leads to another file than the session's: a folder link
// pointed at another folder holding another plan of that name, the plan's
// folder renamed away with another put in its place, a share unmounted and
// another mounted there (as often, under the same device number).  A Save
// writes nothing and says the file is no longer there; the other plan keeps
// its bytes; Save As rescues the plan, or the plan's own folder put back
// saves again.  The plan's own bytes brought back as a new file (moved to
// another disk and back) save as before.
TEST_F(FilesTest, ASaveWritesOnlyTheSessionsFileWhateverNowHasItsName)
{
    enum class Swap { LinkRetargeted, FolderReplaced, ShareReplaced, SameBytesBack };
    const std::string fileGone = " was not saved: the file is no longer there.  Save the plan "
                                 "elsewhere with Save As, or reconnect its disk and save again.";
    bool mountRefused = false;
    for (const Swap swap :
        { Swap::LinkRetargeted, Swap::FolderReplaced, Swap::ShareReplaced, Swap::SameBytesBack }) {
        SCOPED_TRACE(static_cast<int>(swap));
        const std::string name = "swap" + std::to_string(static_cast<int>(swap));
        const std::string own = path(name + "/own");
        const std::string other = path(name + "/other");
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(own)));
        const std::string otherPlan = existing(name + "/other-plan.ovp", "Other");
        const std::string otherBytes = readFile(otherPlan);
        MountedDisk share(own);
        if (swap == Swap::ShareReplaced && !share.mountShare()) {
            mountRefused = true;
            continue;
        }
        std::string folder = own;
        if (swap == Swap::LinkRetargeted) {
            folder = path(name + "/linked");
            ASSERT_EQ(::symlink(own.c_str(), folder.c_str()), 0);
        }
        const std::string file = joinPath(folder, "plan.ovp");
        existing(name + "/own/plan.ovp", "Own");
        ASSERT_EQ(window->loadFile(file), OVErrC_ok);
        auto* added = new Entry;
        added->setName("Added");
        ASSERT_EQ(plan.addObject(added, &plan, "E", "", -1, "Add"), OVErrC_ok);

        // The other plan takes the name.
        const auto putOther = [&](const std::string& into) {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(into)));
            ASSERT_EQ(OVFileIO::writeDurably(joinPath(into, "plan.ovp"), otherBytes), OVErrC_ok);
        };
        const std::string ownBytes = readFile(file);
        switch (swap) {
        case Swap::LinkRetargeted:
            putOther(other);
            ASSERT_EQ(::unlink(folder.c_str()), 0);
            ASSERT_EQ(::symlink(other.c_str(), folder.c_str()), 0);
            break;
        case Swap::FolderReplaced:
            ASSERT_TRUE(
                QDir().rename(QString::fromStdString(own), QString::fromStdString(own + ".away")));
            putOther(own);
            break;
        case Swap::ShareReplaced:
            share.takeAway();
            ASSERT_TRUE(share.mountShare());
            putOther(own);
            break;
        case Swap::SameBytesBack:
            ASSERT_TRUE(QFile::remove(QString::fromStdString(file)));
            ASSERT_EQ(OVFileIO::writeDurably(file, ownBytes), OVErrC_ok);
            break;
        }

        boxes.boxes.clear();
        EXPECT_EQ(window->save(), OVErrC_ok);
        if (swap == Swap::SameBytesBack) {
            EXPECT_TRUE(boxes.boxes.empty()) << boxes.titles().front();
            EXPECT_NE(readFile(file).find("Added"), std::string::npos);
            ASSERT_EQ(window->confirmClose(), OVErrC_ok);
            continue;
        }
        EXPECT_EQ(boxes.titles(),
            (std::vector<std::string> {
                "Not Saved: " + file + fileGone + "\nThe plan stays open with all its changes." }));
        EXPECT_EQ(readFile(file), otherBytes) << "the other plan is as it was";
        EXPECT_TRUE(plan.isModified());

        boxes.boxes.clear();
        if (swap == Swap::FolderReplaced) {
            // The plan's own folder back in its place.
            ASSERT_TRUE(QDir(QString::fromStdString(own)).removeRecursively());
            ASSERT_TRUE(
                QDir().rename(QString::fromStdString(own + ".away"), QString::fromStdString(own)));
            EXPECT_EQ(window->save(), OVErrC_ok);
            EXPECT_NE(readFile(file).find("Added"), std::string::npos);
        } else {
            const std::string rescued = path(name + "-rescued/plan.ovp");
            boxes.fileAnswer = QString::fromStdString(rescued);
            ASSERT_EQ(window->saveAs(), OVErrC_ok);
            EXPECT_EQ(plan.getCompleteFile(), rescued);
            EXPECT_NE(readFile(rescued).find("Own"), std::string::npos);
            EXPECT_NE(readFile(rescued).find("Added"), std::string::npos);
            EXPECT_EQ(readFile(file), otherBytes);
        }
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.titles().front();
        EXPECT_FALSE(plan.isModified());
        boxes.choices = {};
        ASSERT_EQ(window->confirmClose(), OVErrC_ok);
    }
    if (mountRefused)
        GTEST_SKIP() << "a share cannot be mounted here: the replaced share was not tried";
}

// Another program rewrites the open plan in place and puts its time back
// (cp --preserve, rsync -t, touch -r): a Save, and the autosave, say that
// the file was changed by another program, not that it is gone, write
// nothing over it and keep every change; the close offers Save As, which
// writes them, and the other program's bytes stay.
TEST_F(FilesTest, APlanChangedInPlaceWithItsTimePutBackIsNotSavedOver)
{
    const std::string file = existing("plan.ovp", "Own");
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    plan.setAutoSave(true);
    auto* added = new Entry;
    added->setName("Added");
    ASSERT_EQ(plan.addObject(added, &plan, "E", "", -1, "Add"), OVErrC_ok);
    std::string theirs = readFile(file);
    theirs.replace(theirs.find("Own"), 3, "Odd");
    struct stat before = {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    {
        QFile same(QString::fromStdString(file));
        ASSERT_TRUE(same.open(QIODevice::ReadWrite));
        ASSERT_EQ(same.write(theirs.data(), qint64(theirs.size())), qint64(theirs.size()));
    }
    const struct timespec times[2] = { before.st_atim, before.st_mtim };
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    const std::string changed = "Not Saved: " + file
        + " was not saved: the file was changed by another program since it was opened, and "
          "saving would overwrite that change.  Save the plan elsewhere with Save As: the file "
          "keeps what the other program wrote.\nThe plan stays open with all its changes.";
    OvTest::DelayedHandlerCount shown;
    EXPECT_EQ(window->save(), OVErrC_ok);
    window->timer_expired();
    EXPECT_EQ(boxes.titles(), (std::vector<std::string> { changed }));
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(readFile(file), theirs);
    EXPECT_TRUE(plan.isModified());

    boxes.boxes.clear();
    const std::string rescued = path("rescued.ovp");
    boxes.fileAnswer = QString::fromStdString(rescued);
    boxes.pressCaption = "Save As";
    plan.setAutoSave(false);
    boxes.choices = { 0 };
    ASSERT_EQ(window->confirmClose(), OVErrC_ok);
    EXPECT_NE(readFile(rescued).find("Added"), std::string::npos);
    EXPECT_NE(readFile(rescued).find("Own"), std::string::npos);
    EXPECT_EQ(readFile(file), theirs);
}

// A second window opens the plan through a bind mount of its folder: the
// lock question, as through the plan's own path; once the first copy lets
// the plan go, Try Again opens it.
TEST_F(FilesTest, APlanReachedThroughABindMountOfItsFolderAsksTheLockQuestion)
{
    const std::string folder = path("home");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string file = existing("home/plan.ovp", "Own");
    const std::string mirror = path("mirror");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(mirror)));
    if (::mount(folder.c_str(), mirror.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "a folder cannot be bind-mounted here (needs root)";
    const struct Unmount
    {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount { mirror };
    OVLockFile first;
    ASSERT_EQ(first.lockDatabaseFile(file, false), OVErrC_ok);

    const std::string second = joinPath(mirror, "plan.ovp");
    boxes.pressCaption = "Try Again";
    boxes.afterBox = [&] { first.unlock(); };
    ASSERT_EQ(window->loadFile(second), OVErrC_ok);
    EXPECT_EQ(boxes.titles(),
        (std::vector<std::string> { "Load File: " + second
            + " is locked by you, in another window of the program.  Do you want to:" }));
    EXPECT_TRUE(plan.isLoaded());
    EXPECT_EQ(first.lockDatabaseFile(file, false), OVErrC_FileOpen) << "held by the second";
}

// Files the user keeps beside the plan under names a save's leftovers
// would have (its new version, the previous one, temporaries of both
// patterns) stay through the open and the saves after it, with their
// bytes, and nothing else is left beside the plan.
TEST_F(FilesTest, TheUsersFilesNamedLikeASavesLeftoversStayThroughTheOpen)
{
    const std::string file = existing("plan.ovp", "Own");
    const std::vector<std::string> kept { file + ".new", file + ".old", file + ".k3p9x2ab.tmp",
        file + ".new.q8r7s6t5.tmp" };
    for (const std::string& name : kept)
        writeFile(name, "the user's own " + fileNamePart(name) + "\n");
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.titles().front();
    for (const std::string& name : kept)
        EXPECT_EQ(readFile(name), "the user's own " + fileNamePart(name) + "\n");
    auto* added = new Entry;
    added->setName("Added");
    ASSERT_EQ(plan.addObject(added, &plan, "E", "", -1, "Add"), OVErrC_ok);
    EXPECT_EQ(window->save(), OVErrC_ok);
    EXPECT_NE(readFile(file).find("Added"), std::string::npos);
    for (const std::string& name : kept)
        EXPECT_EQ(readFile(name), "the user's own " + fileNamePart(name) + "\n");
    QStringList expected { "plan.ovp" };
    for (const std::string& name : kept)
        expected << QString::fromStdString(fileNamePart(name));
    expected.sort();
    EXPECT_EQ(QDir(QString::fromStdString(directoryPart(file)))
                  .entryList({ "plan.ovp*" }, QDir::Files | QDir::Hidden, QDir::Name),
        expected);
}

// The plan on one disk, its backups and recovery files on another that is
// full (played at the copy of the backup): a Save writes the plan and says
// so, naming the disk that is full; the autosaves after it, while that disk
// stays full, say it no more; with room again the next one keeps the version
// the session began from, and nothing is left beside the plan.
TEST_F(FilesTest, ABackupTheCachesDiskRefusesIsSaidWithThePlanSaved)
{
    const std::string file = existing("plan.ovp");
    const std::string versionBefore = readFile(file);
    const std::string cache = directoryPart(OVDatabase::makePartPath(file, true));
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    plan.setAutoSave(true);
    OvTest::DelayedHandlerCount shown;
    OvTest::FileFaults faults;
    faults.failRenames(cache);
    faults.failWrites(".bk", ENOSPC);
    const auto add = [&](const char* name) {
        auto* added = new Entry;
        added->setName(name);
        ASSERT_EQ(plan.addObject(added, &plan, "E", "", -1, "Add"), OVErrC_ok);
    };
    add("First");
    EXPECT_EQ(window->save(), OVErrC_ok);
    EXPECT_EQ(boxes.titles(),
        (std::vector<std::string> { "Backup Not Kept: " + file
            + " was saved, but the version before it was not kept as a backup: the disk that "
              "holds its backups and recovery files ("
            + cache
            + ") is full.  Free some space on that disk: the next save keeps that version." }));
    EXPECT_FALSE(plan.isModified());
    EXPECT_NE(readFile(file).find("First"), std::string::npos);
    window->timer_expired(); // nothing to save
    add("Second");
    window->timer_expired();
    EXPECT_EQ(boxes.boxes.size(), 1u) << "said once";
    EXPECT_NE(readFile(file).find("Second"), std::string::npos);
    EXPECT_GT(faults.failedWrites, 1);

    faults.clear();
    faults.failRenames(cache);
    add("Third");
    window->timer_expired();
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(readFile(file).find("Third"), std::string::npos);
    EXPECT_EQ(readFile(OVDatabase::makePartPath(file, true) + ".bk0"), versionBefore);
    EXPECT_EQ(QDir(QString::fromStdString(directoryPart(file))).entryList({ "plan.ovp*" }),
        QStringList { "plan.ovp" });
    EXPECT_EQ(shown.count(), 0);
}

TEST_F(FilesTest, ACloseWhoseSaveFailsKeepsWindowPlanAndLock)
{
    const std::string file = existing("plan.ovp");
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    plan.setAutoSave(true);
    auto* added = new Entry;
    ASSERT_EQ(plan.addObject(added, &plan, "E", "", -1, "Add"), OVErrC_ok);
    // The plan file cannot be replaced: a folder stands in its place, which
    // is no longer the session's file.
    QFile::remove(QString::fromStdString(file));
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(file)));

    OvTest::DelayedHandlerCount shown;
    window->show();
    boxes.pressCaption = "Cancel";
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(boxes.titles(),
        (std::vector<std::string> { "Not Saved: " + file
            + " was not saved: the file is no longer there.  Save the plan elsewhere with Save "
              "As, or reconnect its disk and save again.\nKeep Changes closes the plan and keeps "
              "its changes in "
            + OVDBStorage::companionNames(file).partial
            + ": they are put back into it when it is opened again." }));
    EXPECT_EQ(shown.count(), 0) << "said once, by the window";
    EXPECT_TRUE(plan.isLoaded());
    OVLockFile other;
    EXPECT_NE(other.lockDatabaseFile(file, false), OVErrC_ok) << "the lock is still held";
    EXPECT_TRUE(plan.hasPartialFile(std::string()));
    QDir().rmdir(QString::fromStdString(file));
}

TEST_F(FilesTest, ClosePromptSavesDiscardsOrCancels)
{
    const std::string file = existing("plan.ovp");
    const struct
    {
        int choice;
        int status;
        bool stillOpen;
        bool partialKept;
    } cases[] = {
        { -1, OVErrC_okCancel, true, true }, // closed through the frame
        { 2, OVErrC_okCancel, true, true },
        { 1, OVErrC_ok, false, false },
        { 0, OVErrC_ok, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        if (!plan.isLoaded()) {
            ASSERT_EQ(window->loadFile(file), OVErrC_ok);
        }
        plan.setAutoSave(false);
        auto* added = new Entry;
        ASSERT_EQ(plan.addObject(added, &plan, "E", "", -1, "Add"), OVErrC_ok);
        boxes.chosen.clear();
        boxes.choices = { c.choice };
        EXPECT_EQ(window->confirmClose(), c.status);
        EXPECT_EQ(boxes.chosen,
            (std::vector<std::string> { "Save: " + file
                + " has changes and needs to be saved. [&Save;&Discard;&Cancel;]" }));
        EXPECT_EQ(plan.isLoaded(), c.stillOpen);
        EXPECT_EQ(plan.hasPartialFile(file), c.partialKept);
    }
}

TEST_F(FilesTest, SaveAsMovesTheLockOnlyAfterTheWrite)
{
    const std::string file = existing("plan.ovp");
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    const std::string copy = path("copy.ovp");
    boxes.fileAnswer = QString::fromStdString(copy);
    ASSERT_EQ(window->saveAs(), OVErrC_ok);
    EXPECT_EQ(plan.getCompleteFile(), copy);
    OVLockFile probe;
    EXPECT_NE(probe.lockDatabaseFile(copy, false), OVErrC_ok) << "the new file is locked";
    EXPECT_EQ(probe.lockDatabaseFile(file, false), OVErrC_ok) << "the old lock is gone";
    EXPECT_EQ(window->recentFiles().front(), copy);

    // A target another program holds is refused before anything is written.
    const std::string held = existing("held.ovp");
    OVLockFile other;
    ASSERT_EQ(other.lockDatabaseFile(held, false), OVErrC_ok);
    boxes.fileAnswer = QString::fromStdString(held);
    boxes.boxes.clear();
    ASSERT_EQ(window->saveAs(), OVErrC_ok);
    EXPECT_EQ(plan.getCompleteFile(), copy);
    EXPECT_EQ(boxes.titles(),
        (std::vector<std::string> {
            "Save As: " + held + " is locked by you, in another window of the program." }));

    // Its own name is this program's already: written, and the lock kept.
    auto* added = new Entry;
    added->setName("Kept by its own name");
    ASSERT_EQ(plan.addObject(added, &plan, "E", "", -1, "Add"), OVErrC_ok);
    boxes.fileAnswer = QString::fromStdString(copy);
    boxes.boxes.clear();
    ASSERT_EQ(window->saveAs(), OVErrC_ok);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_NE(readFile(copy).find("Kept by its own name"), std::string::npos);
    EXPECT_NE(probe.lockDatabaseFile(copy, false), OVErrC_ok) << "still locked";
}

TEST_F(FilesTest, ImportWithTheTypePromptCancelledChangesNothing)
{
    const std::string file = existing("plan.ovp");
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    boxes.fileAnswer = QString::fromStdString(existing("other.ovp"));
    boxes.pressCaption = "Cancel";
    const int changes = plan.getLastChangeCount();
    ASSERT_EQ(window->importFile("Import", "*.ovp", true, false), OVErrC_ok);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Import Type");
    EXPECT_EQ(
        boxes.boxes[0].specs, (std::vector<std::string> { "Merge", "Replace", "Cancel#Escape" }));
    EXPECT_EQ(plan.getLastChangeCount(), changes);
}

TEST_F(FilesTest, ImportReplaceKeepsThePlanAsItWasAmongTheBackups)
{
    const std::string file = existing("plan.ovp");
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    auto* before = new Entry;
    before->setName("Before the import");
    ASSERT_EQ(plan.addObject(before, &plan, "E", "", -1, "Add"), OVErrC_ok);
    const std::string other = existing("other.ovp");
    {
        Plan imported;
        ASSERT_EQ(
            imported.openWritable(other, false, "", false, false, false, "", true), OVErrC_ok);
        auto* added = new Entry;
        added->setName("Imported");
        ASSERT_EQ(imported.addObject(added, &imported, "E", "", -1, "Add"), OVErrC_ok);
        ASSERT_EQ(imported.saveDatabase(false, false), OVErrC_ok);
        imported.close();
    }
    boxes.fileAnswer = QString::fromStdString(other);
    boxes.pressCaption = "Replace";
    ASSERT_EQ(window->importFile("Import", "*.ovp", true, false), OVErrC_ok);
    std::vector<std::string> names;
    for (const auto& [id, name] : namesOf(plan))
        names.push_back(name);
    EXPECT_EQ(names, std::vector<std::string> { "Imported" });
    bool kept = false;
    const QDir parts(QString::fromStdString(directoryPart(OVDatabase::makePartialPath(file))));
    for (const QString& name : parts.entryList(QDir::Files))
        kept = kept
            || readFile(parts.filePath(name).toStdString()).find("Before the import")
                != std::string::npos;
    EXPECT_TRUE(kept) << "the replaced plan is among the backups";

    // A file that cannot be read replaces nothing.
    boxes.fileAnswer = QString::fromStdString(path("nowhere.ovp"));
    const int failed = window->importFile("Import", "*.ovp", true, false);
    EXPECT_TRUE(isError(failed));
    EXPECT_EQ(OVError::instance()->pendingCode(), OVErrC_FileRead);
    OvTest::dropPendingErrors();
    EXPECT_EQ(namesOf(plan).size(), 1u);
}

TEST_F(FilesTest, FileCommandsWarnWithoutAPlanAndStopAtACancelledClose)
{
    EXPECT_EQ(window->saveDatabase(false), OVErrC_ok);
    EXPECT_EQ(
        boxes.titles(), std::vector<std::string> { "Save: There is no database file loaded." });

    const std::string file = existing("plan.ovp");
    ASSERT_EQ(window->loadFile(file), OVErrC_ok);
    setRecent({ file });
    boxes.boxes.clear();
    EXPECT_EQ(window->newFile("New", "*.ovp", "", false), OVErrC_ok);
    EXPECT_EQ(window->openFile("Open", "*.ovp", false), OVErrC_ok);
    EXPECT_EQ(boxes.titles(),
        (std::vector<std::string> { "File Already Loaded: There is already a file loaded.",
            "File Already Loaded: There is already a file loaded." }));

    // A cancelled close prompt stops both commands once the file was chosen;
    // a dismissed file dialog of New asks nothing and leaves the changed
    // plan open as it was.
    plan.setAutoSave(false);
    auto* added = new Entry;
    ASSERT_EQ(plan.addObject(added, &plan, "E", "", -1, "Add"), OVErrC_ok);
    boxes.fileAnswer = QString::fromStdString(existing("other.ovp"));
    boxes.choices = { 2, 2 };
    EXPECT_EQ(window->newFile("New", "*.ovp", "", true), OVErrC_okCancel);
    EXPECT_EQ(window->openFile("Open", "*.ovp", true), OVErrC_okCancel);
    EXPECT_EQ(boxes.dialogs, (std::vector<std::string> { "save New", "open Open" }));
    boxes.fileAnswer.clear();
    boxes.boxes.clear();
    EXPECT_EQ(window->newFile("New", "*.ovp", "", true), OVErrC_okCancel);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(plan.isLoaded());
    EXPECT_TRUE(plan.isModified());
    EXPECT_NE(plan.getObject(added->getId()), nullptr);
    EXPECT_EQ(plan.getCompleteFile(), file);
    EXPECT_EQ(window->recentFiles(), std::vector<std::string> { file });

    // Export writes a copy and leaves the plan where it is.
    const std::string copy = path("exported.ovp");
    boxes.fileAnswer = QString::fromStdString(copy);
    ASSERT_EQ(window->exportAs(), OVErrC_ok);
    EXPECT_TRUE(fileExists(copy));
    EXPECT_EQ(plan.getCompleteFile(), file);
    EXPECT_EQ(window->statusBar()->currentMessage(), "Exported");

    // Closing the only window closes its plan and keeps the window.
    window->show();
    boxes.choices = { 0 };
    ASSERT_EQ(window->closeWindow(false, false), OVErrC_ok);
    EXPECT_FALSE(plan.isLoaded());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(FilesTest, QuitStopsAtTheWindowWhoseUserCancels)
{
    ASSERT_EQ(window->loadFile(existing("first.ovp")), OVErrC_ok);
    Plan otherPlan;
    OVDBManagerQt second(&otherPlan);
    ASSERT_EQ(second.loadFile(existing("second.ovp")), OVErrC_ok);
    for (Plan* each : { &plan, &otherPlan }) {
        each->setAutoSave(false);
        auto* added = new Entry;
        ASSERT_EQ(each->addObject(added, each, "E", "", -1, "Add"), OVErrC_ok);
    }
    window->show();
    second.show();
    boxes.choices = { 0, 2 }; // the first saves, the second cancels
    EXPECT_EQ(OVDBManagerQt::quit(), OVErrC_okCancel);
    EXPECT_FALSE(plan.isLoaded());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(otherPlan.isLoaded());
    EXPECT_TRUE(second.isVisible());
    otherPlan.close();
}

// The real question boxes, left by Escape or by the close button of their
// frame: each gives the answer that changes nothing, and none stays open.
TEST_F(FilesTest, EscapeOrClosingTheBoxAnswersEachFileQuestion)
{
    const std::string file = existing("plan.ovp");
    boxes.realQuestions = true;
    for (const bool byEscape : { true, false }) {
        SCOPED_TRACE(byEscape ? "Escape" : "close");
        window = std::make_unique<OVDBManagerQt>(&plan); // with an empty clipboard
        const auto leave = [byEscape](QWidget* box) {
            if (byEscape) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                // As the frame's close button does: to the window, not the widget.
                QCloseEvent close;
                QCoreApplication::sendEvent(box->windowHandle(), &close);
            }
            // Both act at once; a box left open is answered here, so that the
            // test fails instead of waiting for ever.
            auto* question = qobject_cast<QDialog*>(box);
            if (question && question->isVisible()) {
                ADD_FAILURE() << "the box stayed open";
                question->reject();
            }
        };

        // "Overwrite File": &No keeps the file and frees it.
        boxes.chosen.clear();
        OvTest::answerModal(leave);
        EXPECT_EQ(window->createFile(file, true), OVErrC_ok);
        EXPECT_EQ(boxes.chosen.size(), 1u);
        EXPECT_FALSE(plan.isLoaded());
        OVLockFile other;
        EXPECT_EQ(other.lockDatabaseFile(file, false), OVErrC_ok);
        other.unlock();

        // "Save" of the changes: &Cancel keeps the plan open with its changes.
        ASSERT_EQ(window->loadFile(file), OVErrC_ok);
        plan.setAutoSave(false);
        auto* added = new Entry;
        ASSERT_EQ(plan.addObject(added, &plan, "E", "", -1, "Add"), OVErrC_ok);
        OvTest::answerModal(leave);
        EXPECT_EQ(window->confirmClose(), OVErrC_okCancel);
        EXPECT_TRUE(plan.isLoaded());
        EXPECT_TRUE(plan.hasPartialFile(file));

        // "Save" of the clipboard: &Cancel keeps the cut entry on it.
        ASSERT_EQ(window->getClipboard()->cutObject({ added->getId() }, true), OVErrC_ok);
        ASSERT_EQ(plan.saveDatabase(false, false), OVErrC_ok);
        boxes.chosen.clear();
        OvTest::answerModal(leave);
        EXPECT_EQ(window->confirmClose(), OVErrC_okCancel);
        EXPECT_EQ(boxes.chosen.size(), 1u);
        EXPECT_TRUE(plan.isLoaded());
        EXPECT_TRUE(
            QFile::exists(QString::fromStdString(window->getClipboard()->getClipboardFile())));

        boxes.realQuestions = false;
        boxes.choices = { 0 };
        ASSERT_EQ(window->confirmClose(), OVErrC_ok);
        boxes.realQuestions = true;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a box stayed open";
    }
}

} // namespace
} // namespace OvDbQtTest
