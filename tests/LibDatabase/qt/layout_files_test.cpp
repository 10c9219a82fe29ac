// The layout check of the file prompts: "Load File", "Save" and "Import Type" as the user sees
// them.
#include "dbqtfixture.h"

#include "LibCore/fileutils/ovfileutils.h"
#include "LibDatabase/db/storage/ovlockfile.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "tests/common/filefaults.h"
#include "tests/common/windowwait.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <cerrno>

namespace OvDbQtTest {
namespace {

// Only the file dialogs answer at once; every box is the real one.
class ChosenFile : public OVQuestionsQt
{
public:
    explicit ChosenFile(const std::string& file)
        : m_file(QString::fromStdString(file))
    {
        install(this);
    }
    ~ChosenFile() override { install(nullptr); }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return m_file;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return m_file;
    }
    void pick(const std::string& file) { m_file = QString::fromStdString(file); }

private:
    QString m_file;
};

// Checks and keeps the shown box, then presses the button of that caption.
void answerShown(const QString& screenshot, const QString& press, std::string& problems)
{
    OvTest::answerModal([=, &problems](QWidget* box) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box, OvTest::windowHangGuardMs));
        OvTest::settleLayouts();
        problems = OvTest::layoutProblems(box).join('\n').toStdString();
        EXPECT_FALSE(OvTest::saveScreenshot(box, screenshot).isEmpty());
        for (auto* button : box->findChildren<QPushButton*>()) {
            if (button->isVisible() && button->text().remove('&') == press) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << press.toStdString();
    });
}

class LayoutFiles : public PlanQtTest
{
};

TEST_F(LayoutFiles, LoadFileSaveAndImportTypePrompts)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    ASSERT_EQ(db.close(), OVErrC_ok);
    params.set("AutoSave", "1");
    ChosenFile chosen(m_file);
    OVDBManagerQt window(&db);
    window.resize(700, 500);
    window.show();

    std::string problems;
    answerShown("load_file_prompt", "Quit", problems);
    EXPECT_EQ(window.loadFile(path("Quarterly plan for the new office.ovp")), OVErrC_okShutdown);
    EXPECT_EQ(problems, "");

    // A link that leads nowhere names its target as well.
    const std::string link = path("Quarterly plan.ovp");
    ASSERT_TRUE(QFile::link(QString::fromStdString(path("Archive of the quarterly plans.ovp")),
        QString::fromStdString(link)));
    answerShown("load_file_link_prompt", "Quit", problems);
    EXPECT_EQ(window.loadFile(link), OVErrC_okShutdown);
    EXPECT_EQ(problems, "");

    ASSERT_EQ(window.loadFile(m_file), OVErrC_ok);
    db.setAutoSave(false);
    entry(nullptr, "Order the desks");
    answerShown("save_prompt", "Cancel", problems);
    EXPECT_EQ(window.confirmClose(), OVErrC_okCancel);
    EXPECT_EQ(problems, "");

    answerShown("import_type_prompt", "Cancel", problems);
    EXPECT_EQ(window.importFile("Import", "*.ovp", true, false), OVErrC_ok);
    EXPECT_EQ(problems, "");
    db.setAutoSave(true);
}

// A plan whose folder refuses its file (played): the notice at its open, the
// window that stays read-only, and the box of a Save that fails.
TEST_F(LayoutFiles, ReadOnlyPlanAndAFailedSave)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    entry(nullptr, "Order the desks");
    ASSERT_EQ(db.close(), OVErrC_ok);
    params.set("AutoSave", "1");
    ChosenFile chosen(m_file);
    OvTest::FileFaults faults;
    faults.failWrites(directoryPart(m_file), EROFS);
    OVDBManagerQt window(&db);
    window.resize(700, 500);
    window.show();

    std::string problems;
    answerShown("read_only_plan", "Ok", problems);
    ASSERT_EQ(window.loadFile(m_file), OVErrC_ok);
    EXPECT_EQ(problems, "");
    OvTest::checkShown(&window, "read_only_plan_window");

    answerShown("save_failed", "Ok", problems);
    EXPECT_EQ(window.save(), OVErrC_ok);
    EXPECT_EQ(problems, "");
    EXPECT_TRUE(db.isLoaded());

    // A new plan in the same folder, and a folder to open: the plan stays.
    chosen.pick(path("Quarterly plan for the new office.ovp"));
    answerShown("new_plan_not_created", "Ok", problems);
    EXPECT_EQ(window.newFile("New", "*.ovp", "", true), OVErrC_okFailed);
    EXPECT_EQ(problems, "");
    chosen.pick(directoryPart(m_file));
    answerShown("folder_not_opened", "Ok", problems);
    EXPECT_EQ(window.openFile("Open", "*.ovp", true), OVErrC_okCancel);
    EXPECT_EQ(problems, "");
    EXPECT_EQ(db.getCompleteFile(), m_file);
    chosen.pick(m_file);
    // Ended as a session that did not save: its changes wait for the next open.
    ASSERT_EQ(db.close(), OVErrC_ok);
    window.lockFile()->unlock();

    // A file that is no plan, with no plan open: another, a new one, or Quit.
    const std::string notes = path("Notes for the new office.txt");
    writeFile(notes, "Call the bank\n");
    OvTest::answerModal([&](QWidget* box) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box, OvTest::windowHangGuardMs));
        answerShown("open_failed_choices", "Quit", problems);
        for (auto* button : box->findChildren<QPushButton*>()) {
            if (button->isVisible() && button->text().remove('&') == "Ok") {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button Ok";
    });
    EXPECT_EQ(window.loadFile(notes), OVErrC_okShutdown);
    EXPECT_EQ(problems, "");
    EXPECT_FALSE(db.isLoaded());
    EXPECT_EQ(readFile(notes), "Call the bank\n");
}

// The boxes of a save that could not write where it should: the plan's
// folder gone, and the plan written while the disk of its backups is full.
TEST_F(LayoutFiles, APlanWhoseFolderIsGoneAndABackupNotKept)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    entry(nullptr, "Order the desks");
    ASSERT_EQ(db.close(), OVErrC_ok);
    advance(7201); // a save that keeps a backup
    params.set("AutoSave", "0");
    ChosenFile chosen(m_file);
    OVDBManagerQt window(&db);
    window.resize(700, 500);
    window.show();
    ASSERT_EQ(window.loadFile(m_file), OVErrC_ok);
    std::string problems;

    const std::string cache = directoryPart(OVDatabase::makePartPath(m_file, true));
    {
        OvTest::FileFaults faults;
        faults.failRenames(cache);
        faults.failWrites(".bk", ENOSPC);
        entry(nullptr, "Call the bank");
        answerShown("backup_not_kept", "Ok", problems);
        EXPECT_EQ(window.save(), OVErrC_ok);
        EXPECT_EQ(problems, "");
    }

    const std::string folder = directoryPart(m_file);
    const std::string moved = folder.substr(0, folder.size() - 1) + "-moved";
    ASSERT_TRUE(QDir().rename(QString::fromStdString(folder), QString::fromStdString(moved)));
    entry(nullptr, "Book the van");
    answerShown("save_folder_gone", "Ok", problems);
    EXPECT_EQ(window.save(), OVErrC_ok);
    EXPECT_EQ(problems, "");
    EXPECT_FALSE(directoryExists(folder));
    ASSERT_TRUE(QDir().rename(QString::fromStdString(moved), QString::fromStdString(folder)));
}

} // namespace
} // namespace OvDbQtTest
