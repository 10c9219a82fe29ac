// The plan file's settings page, the settings hook, the cloud page and the cloud button.
#include "dbqtfixture.h"

#include "LibDatabase/qt/ovcloudbuttonqt.h"
#include "LibDatabase/qt/ovcloudsettingsformqt.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibDatabase/qt/ovdbsettingsformqt.h"
#include "LibGui/qt/dialogs/ovsettingsqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace OvDbQtTest {
namespace {

// Drives the settings pages, the settings hook and the cloud button directly, without a user,
// against the fixture's open plan. Each test sets values in the plan, lets a page or button act on
// them, then reads the result back from the plan, the disk or the recorded boxes. The pages follow
// one order: setDatabase, load, edits to the widgets, applySettings. Message boxes and file
// dialogs end in a recorder, so a test sets the answer before the step that asks.
class OpenAnswer : public OvTest::BoxRecorder
{
public:
    // An empty fileAnswer stands for a dismissed dialog, as Qt's own file dialogs return an empty
    // name on Cancel. That is the state until a test sets one.
    QString openFileName(
        QWidget*, const QString& caption, const QString&, const QString& filter) override
    {
        dialogs.push_back(caption.toStdString() + "|" + filter.toStdString());
        return fileAnswer;
    }
    std::vector<std::string> dialogs;
    QString fileAnswer;
};

class DBSettingsTest : public PlanQtTest
{
protected:
    // Reads the boxes recorded by files, not those of the inherited boxes member.
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const auto& box : files.boxes)
            out.push_back(box.title);
        return out;
    }
    // The question mark stands for exactly one character: plan.ovp.bk0 is listed, plan.ovp.bk10 is
    // not.
    QStringList snapshots() const
    {
        const QString folder = QString::fromStdString(
            directoryPart(OVDatabase::makePartPath(db.getCompleteFile(), true)));
        return QDir(folder).entryList({ "*.bk?" }, QDir::Files);
    }
    // Returns -1 when the timer ended the loop. A quit of the application in the meantime ends it
    // too, but with its own code (0 for a plain quit), so the caller can tell the two apart.
    static int runLoop(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, [&loop] { loop.exit(-1); });
        return loop.exec();
    }
    OpenAnswer files;
};

TEST_F(DBSettingsTest, ACountThatIsNoWholeNumberInRangeIsRefusedWithItsReason)
{
    db.setBackupCount(5);
    // Off at first, so that the ticked box applied further down makes a visible difference.
    db.setAutoSave(false);
    OVDBSettingsFormQt page;
    page.setDatabase(&db);
    ASSERT_EQ(page.load(), OVErrC_ok);
    EXPECT_EQ(page.backupsField()->text().toStdString(), "5");
    EXPECT_EQ(page.filenameField()->toPlainText().toStdString(), db.getCompleteFile())
        << "outside the application's data folder the whole path shows";
    EXPECT_FALSE(page.autosaveCheckbox()->isChecked());

    // Typed key by key: no key is dropped, so the text refused is the one typed.
    for (const char* text : { "abc", "3x", "-2", "", "1e999999", "1000000", "99999999999" }) {
        SCOPED_TRACE(text);
        // For the empty case this alone makes the text, as no key follows.
        page.backupsField()->clear();
        QTest::keyClicks(page.backupsField(), text);
        EXPECT_EQ(page.backupsField()->text().toStdString(), text);
        EXPECT_TRUE(isError(page.applySettings()));
        EXPECT_EQ(OVError::instance()->pendingCode(), OVErrC_InvalidValue);
        EXPECT_EQ(pendingErrorMessage(),
            "Snapshots to Keep must be a whole number from 0 to 999999: \"" + std::string(text)
                + "\"");
        // Taken off in each round, so that the next text is judged by the error it raises itself.
        OVError::instance()->popPendingError();
        EXPECT_EQ(db.getBackupCount(), 5);
    }
    // Both ends of the range are accepted: 1000000 was refused above, 999999 passes here. The
    // first pair names the element type that the bare braces after it take.
    for (const auto& [text, count] : { std::pair { "7", 7 }, { "0", 0 }, { "999999", 999999 } }) {
        page.backupsField()->setText(text);
        page.autosaveCheckbox()->setChecked(true);
        ASSERT_EQ(page.applySettings(), OVErrC_ok);
        EXPECT_EQ(db.getBackupCount(), count) << text;
        EXPECT_TRUE(db.getAutoSave());
    }
}

TEST_F(DBSettingsTest, SnapshotsAreKeptEvenWithACountOfNoneAndRestoresAskFirst)
{
    db.setBackupCount(0);
    entry(nullptr, "before");
    OVDBSettingsFormQt page;
    page.setDatabase(&db);
    page.on_takeSnapshotButton_pressed();
    EXPECT_EQ(titles(), (std::vector<std::string> { "Snapshot Taken" }));
    EXPECT_FALSE(snapshots().isEmpty());

    // Cancelled: nothing asked beyond the dialog, nothing changed.
    files.boxes.clear();
    const Names before = namesOf(db);
    // fileAnswer is still empty here, so the dialog counts as cancelled.
    page.on_restoreSnapshotButton_pressed();
    EXPECT_EQ(files.dialogs, (std::vector<std::string> { "Restore Snapshot|*.bk?" }));
    EXPECT_TRUE(files.boxes.empty());
    EXPECT_EQ(namesOf(db), before);

    // A snapshot that is not there: the error alone.
    OvTest::DelayedHandlerCount shown;
    files.fileAnswer = QString::fromStdString(path("missing.bk1"));
    page.on_restoreSnapshotButton_pressed();
    EXPECT_EQ(shown.count(), 1);
    for (const std::string& title : titles())
        EXPECT_NE(title, "Restore Complete");
    EXPECT_TRUE(db.isLoaded());
    EXPECT_EQ(namesOf(db), before);
}

TEST_F(DBSettingsTest, TheHookAddsTheFilePageOnlyWithoutAnUpgradeForACurrentFile)
{
    OVSettingsQt settings;
    ASSERT_EQ(OVDBManagerQt::showSettingsPages(&settings, &db, true), OVErrC_ok);
    auto* page = settings.findChild<OVDBSettingsFormQt*>();
    ASSERT_NE(page, nullptr);
    // isHidden asks about the button itself; isVisible would be false for any button whose dialog
    // is not on screen.
    EXPECT_TRUE(page->upgradeButton()->isHidden());
    EXPECT_EQ(settings.findChild<OVCloudSettingsFormQt*>(), nullptr) << "no cloud page here";
}

TEST_F(DBSettingsTest, TheCloudPageOnTheDesktopChangesNothing)
{
    OVCloudSettingsFormQt page;
    ASSERT_EQ(page.setDatabase(&db), OVErrC_ok);
    ASSERT_EQ(page.load(), OVErrC_ok);
    EXPECT_FALSE(page.icloudCheck()->isChecked() || page.icloudCheck()->isEnabled());
    EXPECT_FALSE(page.icloudAutoCheck()->isChecked() || page.icloudAutoCheck()->isEnabled());
    // Disabling a box stops only the user, so code can still tick it. Applying must then leave the
    // plan without an 'i' record.
    page.icloudCheck()->setChecked(true);
    ASSERT_EQ(page.applySettings(), OVErrC_ok);
    EXPECT_EQ(db.getExternal('i'), nullptr);
    EXPECT_EQ(page.icloudCheck()->text().toStdString(), "Save to the cloud");
}

TEST_F(DBSettingsTest, TheCloudButtonShowsWhatIsNotPushedAndAFailedPushKeepsThePlan)
{
    OVDBManagerQt window(&db);
    OVCloudButtonQt none(nullptr);
    // A button without a window has no plan to push, and the call must cope with that.
    none.push();
    EXPECT_FALSE(none.showsPush());

    OVCloudButtonQt button(&window, &window);
    EXPECT_EQ(button.size(), QSize(28, 28));
    EXPECT_TRUE(button.isFlat());
    EXPECT_TRUE(button.isHidden()) << "no external records";

    ASSERT_EQ(db.addExternal('l', path("shared.ovp"), 0, nullptr), OVErrC_ok);
    // Gives the plan something the external record does not hold yet; update_state then brings the
    // button up.
    entry(nullptr, "changed");
    button.update_state();
    EXPECT_FALSE(button.isHidden());
    EXPECT_TRUE(button.showsPush());
    button.push();
    EXPECT_FALSE(button.showsPush());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("shared.ovp"))));

    // A store that cannot be written: the error shows, the plan stays open.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path("shared.ovp"))));
    // A folder under the store's name makes the write fail whatever the user's permissions, root
    // included.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(path("shared.ovp"))));
    entry(nullptr, "changed again");
    OvTest::DelayedHandlerCount shown;
    // Queued, so that the push runs inside the loop below, as a click would in the running
    // program.
    QTimer::singleShot(0, &button, &OVCloudButtonQt::push);
    EXPECT_EQ(runLoop(300), -1) << "the program goes on";
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(db.isLoaded());
    // Both entries, "changed" and "changed again", survive the failed push.
    EXPECT_EQ(namesOf(db).size(), 2u);
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    // The plan belongs to the fixture and outlives this window, so the window lets go of it before
    // it is destroyed.
    window.releaseDatabase();
}

} // namespace
} // namespace OvDbQtTest
