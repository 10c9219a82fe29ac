// The spec and query editors: test build, OK, Cancel and the external edit.
#include "tests/LibDatabase/qt/schemafixture.h"

#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibDatabase/qt/ovqueryeditqt.h"
#include "LibDatabase/qt/ovspeceditqt.h"
#include "LibGui/qt/widgets/ovfieldtextqt.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

using namespace Omvari;

namespace {

class Editors : public OvTest::SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        spec = addSpec("Task", "baseOnly;\n");
        ASSERT_EQ(db.beginEdit(spec->getId(), false, -1), OVErrC_ok);
    }
    OVObjectSpec* spec = nullptr;
};

TEST_F(Editors, TestBuildPassesOrPutsTheCursorOnTheErrorLine)
{
    OVSpecEditQt editor(&db, spec);
    EXPECT_EQ(editor.textField()->toPlainText(), "baseOnly;\n");
    EXPECT_FALSE(editor.changed());
    editor.build_pressed();
    EXPECT_EQ(editor.buildResults(), "Passed");
    EXPECT_FALSE(editor.buildBox()->isHidden());
    EXPECT_EQ(editor.resultsView()->toPlainText(), "Passed");

    editor.textField()->setPlainText("baseOnly;\n\n\n\nbaseOnly\n");
    EXPECT_EQ(spec->getText(), "baseOnly;\n\n\n\nbaseOnly\n");
    EXPECT_TRUE(editor.changed());
    editor.build_pressed();
    EXPECT_NE(editor.buildResults(), "Passed");
    EXPECT_EQ(editor.resultsView()->toPlainText().toStdString(), editor.buildResults());
    EXPECT_EQ(editor.textField()->textCursor().blockNumber(), 4);
    EXPECT_FALSE(OVError::instance()->hasPendingError());
    editor.build_close_pressed();
    EXPECT_TRUE(editor.buildBox()->isHidden());
}

TEST_F(Editors, OkRefusesATextThatDoesNotBuildThenCommitsOneStep)
{
    OvTest::BoxRecorder boxes;
    OVSpecEditQt editor(&db, spec);
    QSignalSpy closed(&editor, &OVDialogQt::finished_closing);
    const std::string undoBefore = db.getUndoText();
    editor.nameField()->setText("Job");
    editor.textField()->setPlainText("baseOnly\n");
    editor.ok_pressed();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Build Error");
    EXPECT_EQ(boxes.boxes[0].text, "There is an error in this spec (see build results).");
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(spec->isLocked());
    EXPECT_EQ(db.getUndoText(), undoBefore);

    editor.textField()->setPlainText("baseOnly;\n");
    editor.ok_pressed();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed[0][0].toInt(), spec->getId());
    EXPECT_FALSE(spec->isLocked());
    EXPECT_EQ(db.getUndoText(), "Edit objectspec");
    EXPECT_EQ(spec->getName(), "Job");
}

TEST_F(Editors, CancelAsksOnlyAfterAChangeAndTheFrameAsksToo)
{
    OvTest::BoxRecorder boxes;
    {
        OVSpecEditQt editor(&db, spec);
        QSignalSpy closed(&editor, &OVDialogQt::finished_closing);
        editor.cancel_pressed();
        EXPECT_TRUE(boxes.boxes.empty());
        ASSERT_EQ(closed.count(), 1);
        EXPECT_EQ(closed[0][0].toInt(), -1);
    }
    ASSERT_EQ(db.beginEdit(spec->getId(), false, -1), OVErrC_ok);
    OVSpecEditQt editor(&db, spec);
    QSignalSpy closed(&editor, &OVDialogQt::finished_closing);
    editor.textField()->setPlainText("changed;\n");
    boxes.pressCaption = "No";
    editor.reject();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Cancel Edit");
    EXPECT_EQ(boxes.boxes[0].text,
        "If you Cancel, you will lose your changes. Are you sure you want to cancel?");
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(spec->getText(), "changed;\n");
    boxes.pressCaption = "Yes";
    editor.cancel_pressed();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed[0][0].toInt(), -1);
    EXPECT_EQ(spec->getText(), "baseOnly;\n");
    EXPECT_FALSE(spec->isLocked());
}

// A key typed in the text costs what it changes: the text is read whole when the user leaves it
// or a build needs it, never at a key.  Cancel takes back what was typed, also while the cursor is
// still in the text: the field's leaving as the dialog closes stores nothing.
TEST_F(Editors, TypedTextIsReadWholeOnlyWhenABuildNeedsItOrTheUserLeavesIt)
{
    OvTest::BoxRecorder boxes;
    boxes.pressCaption = "Yes";
    OVSpecEditQt editor(&db, spec);
    editor.show();
    QApplication::setActiveWindow(&editor);
    QTextEdit* text = editor.textField();
    const auto typeAtEnd = [&](const char* keys) {
        text->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(text->hasFocus());
        text->moveCursor(QTextCursor::End);
        const long long read = fieldTextLinesRead();
        QTest::keyClicks(text, QString::fromLatin1(keys));
        EXPECT_EQ(fieldTextLinesRead(), read) << "a key read the text";
    };

    typeAtEnd("baseOnly;");
    EXPECT_EQ(spec->getText(), "baseOnly;\n");
    EXPECT_TRUE(editor.changed());
    editor.build_pressed();
    EXPECT_EQ(spec->getText(), "baseOnly;\nbaseOnly;");
    typeAtEnd(" ");
    editor.nameField()->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(spec->getText(), "baseOnly;\nbaseOnly; ");

    typeAtEnd("late;");
    editor.cancel_pressed();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Cancel Edit");
    EXPECT_EQ(spec->getText(), "baseOnly;\n");
    EXPECT_FALSE(spec->isLocked());
}

TEST_F(Editors, QueryEditorHasItsOwnTexts)
{
    OvTest::BoxRecorder boxes;
    OVQuery* query = addQuery("Open", "Field: Title=T, From=E, Value=v;\n");
    ASSERT_EQ(db.beginEdit(query->getId(), false, -1), OVErrC_ok);
    OVQueryEditQt editor(&db, query);
    EXPECT_EQ(editor.findChild<QLineEdit*>("queryNameField")->text(), "Open");
    QSignalSpy closed(&editor, &OVDialogQt::finished_closing);
    editor.textField()->setPlainText("Field: Title=T, From=E, Value=v;\nCondition From=E;");
    editor.ok_pressed();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "There is an error in this query (see build results).");
    EXPECT_EQ(editor.textField()->textCursor().blockNumber(), 1);
    // A text that builds and differs from the stored one is a step of the query's own caption.
    editor.textField()->setPlainText("Field: Title=T, From=E, Value=w;\n");
    editor.ok_pressed();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(db.getUndoText(), "Edit objectquery");
}

TEST_F(Editors, ExternalEditReadsBackWhatTheEditorWrote)
{
    useEditor(script("append.sh", "echo 'inherits Base;' >> \"$1\""));
    OVSpecEditQt editor(&db, spec);
    EXPECT_EQ(QFileInfo(QString::fromStdString(editor.tempFilePath())).fileName(),
        "Home.ovp.editSpec." + QString::number(spec->getId()));
    editor.edit_pressed();
    EXPECT_EQ(spec->getText(), "baseOnly;\ninherits Base;\n");
    EXPECT_EQ(editor.textField()->toPlainText(), "baseOnly;\ninherits Base;\n");
    EXPECT_TRUE(editor.changed());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(editor.tempFilePath())));
}

TEST_F(Editors, AnEditorThatCannotStartOrIsNotSetLeavesTheText)
{
    for (const char* command : { "/nonexistent/editor --wait", "" }) {
        useEditor(command);
        OVSpecEditQt editor(&db, spec);
        editor.edit_pressed();
        EXPECT_EQ(spec->getText(), "baseOnly;\n") << command;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(editor.tempFilePath()))) << command;
    }
}

TEST_F(Editors, WindowStaysLiveDuringTheEditAndCancelEndsIt)
{
    // The editor goes on only after the window's timer ticked five times
    // while it ran.
    useEditor(script("slow.sh", waitForGo() + "echo 'late;' >> \"$1\""));
    OVSpecEditQt editor(&db, spec);
    editor.show();
    const QString go = QString::fromStdString(editor.tempFilePath() + ".go");
    int ticks = 0;
    bool buttonsWaited = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&]() {
        buttonsWaited = buttonsWaited || editor.externalEditRunning();
        if (editor.externalEditRunning() && ++ticks == 5)
            QFile(go).open(QIODevice::WriteOnly);
    });
    timer.start(20);
    editor.edit_pressed();
    timer.stop();
    EXPECT_GE(ticks, 5) << "the window's events stopped while the editor ran";
    EXPECT_TRUE(buttonsWaited);
    EXPECT_EQ(spec->getText(), "baseOnly;\nlate;\n");

    useEditor(editorUntilEnded());
    onceFileExists(&editor, editor.tempFilePath() + ".started", [&] { editor.cancel_pressed(); });
    QSignalSpy closed(&editor, &OVDialogQt::finished_closing);
    editor.edit_pressed();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(editor.tempFilePath() + ".finished")))
        << "Cancel did not end the editor";
    EXPECT_FALSE(editor.externalEditRunning());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(spec->getText(), "baseOnly;\nlate;\n");
}

TEST_F(Editors, AFileThatCannotBeWrittenStopsTheEdit)
{
    const std::string log = path("ran.log");
    useEditor(script("record.sh", "echo ran > '" + log + "'"));
    // The cache folder lies under a plain file, so the file cannot be made.
    QFile blocker(QString::fromStdString(path("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setenv("XDG_CACHE_HOME", path("blocker/cache").c_str(), 1);
    OVSpecEditQt editor(&db, spec);
    editor.edit_pressed();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(log)));
    EXPECT_EQ(spec->getText(), "baseOnly;\n");
    EXPECT_FALSE(OVError::instance()->hasPendingError());
}

// The plan's file name reaches the editor as part of one argument.
class OddPlanName : public Editors
{
protected:
    std::string planName() const override { return "a;b $(touch pwned).ovp"; }
};

TEST_F(OddPlanName, TempPathIsOneArgument)
{
    const std::string log = path("args.log");
    useEditor(script("args.sh", "printf '%s\\n' \"$#\" \"$1\" > '" + log + "'"));
    OVSpecEditQt editor(&db, spec);
    editor.edit_pressed();
    QFile file(QString::fromStdString(log));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "1\n" + editor.tempFilePath() + "\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("pwned"))));
    EXPECT_FALSE(QFile::exists("pwned"));
}

// A range typed into a query with a zone no clock shows, or a day that does not exist, is
// refused at Ok with its reason, as every typed date is, and the dialog stays open on it; one
// that reads is stored.
TEST_F(Editors, AQueryRangeTypedIsReadAsTyped)
{
    OvTest::BoxRecorder boxes;
    const std::string before = "Field: Title=T, From=E, Value=v;\n";
    OVQuery* query = addQuery("Week", before);
    ASSERT_EQ(db.beginEdit(query->getId(), false, -1), OVErrC_ok);
    OVQueryEditQt editor(&db, query);
    QSignalSpy closed(&editor, &OVDialogQt::finished_closing);
    const struct
    {
        const char* range;
        const char* why;
    } refused[] = {
        { "Start=12:00AM 14-Dec-2026 GMT+12:30, End=11:59PM 20-Dec-2026",
            "range Start \"12:00AM 14-Dec-2026 GMT+12:30\" is no date: " },
        { "Start=12:00AM 14-Dec-2026, End=11:59PM 31-Apr-2027",
            "range End \"11:59PM 31-Apr-2027\" is no date: " },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.range);
        boxes.boxes.clear();
        editor.textField()->setPlainText(QString::fromStdString(
            std::string("Condition: From=E, Value=v, GreaterThan=0, ") + c.range + ";\n"));
        editor.ok_pressed();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(closed.count(), 0);
        EXPECT_NE(editor.buildResults().find(c.why), std::string::npos) << editor.buildResults();
    }
    const std::string typed
        = "Condition: From=E, Value=v, GreaterThan=0, Start=12:00AM 14-Dec-2026 GMT+11, "
          "End=11:59PM 20-Dec-2026;\n";
    editor.textField()->setPlainText(QString::fromStdString(typed));
    editor.ok_pressed();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(query->getText(), typed);
}

// A query kept from before with a range no typed date gives (a zone no clock shows), read back
// from the plan: Edit Query with only its name changed, Ok stores it and its text as it was,
// saved and reopened.  Edited again, a range typed beside the kept one that no typed date gives
// is refused with its reason, and the kept one, left alone, is kept as it was.
TEST_F(Editors, AKeptQueryRangeLeftAloneIsKept)
{
    OvTest::BoxRecorder boxes;
    const std::string condition = "Condition: From=E, Value=v, GreaterThan=0, ";
    const std::string kept
        = condition + "Start=12:00AM 14-Dec-2026 GMT+12:30, End=11:59PM 20-Dec-2026;\n";
    const auto reopen = [this] {
        ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
        ASSERT_EQ(db.close(), OVErrC_ok);
        ASSERT_EQ(
            db.openWritable(path(planName()), false, "", false, false, false, "", true), OVErrC_ok);
    };
    addQuery("Week", kept);
    reopen();
    OVQuery* query = db.findQuery("Week");
    ASSERT_NE(query, nullptr);
    {
        ASSERT_EQ(db.beginEdit(query->getId(), false, -1), OVErrC_ok);
        OVQueryEditQt editor(&db, query);
        QSignalSpy closed(&editor, &OVDialogQt::finished_closing);
        editor.nameField()->setText("Fortnight");
        editor.ok_pressed();
        EXPECT_TRUE(boxes.boxes.empty()) << editor.buildResults();
        ASSERT_EQ(closed.count(), 1);
    }
    reopen();
    query = db.findQuery("Fortnight");
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->getText(), kept);

    ASSERT_EQ(db.beginEdit(query->getId(), false, -1), OVErrC_ok);
    OVQueryEditQt editor(&db, query);
    QSignalSpy closed(&editor, &OVDialogQt::finished_closing);
    editor.textField()->setPlainText(QString::fromStdString(
        kept + condition + "Start=12:00AM 21-Dec-2026 GMT+12:30, End=11:59PM 27-Dec-2026;\n"));
    editor.ok_pressed();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Build Error");
    EXPECT_EQ(closed.count(), 0);
    EXPECT_NE(
        editor.buildResults().find("range Start \"12:00AM 21-Dec-2026 GMT+12:30\" is no date: "),
        std::string::npos)
        << editor.buildResults();
    const std::string typed
        = kept + condition + "Start=12:00AM 21-Dec-2026 GMT+12, End=11:59PM 27-Dec-2026;\n";
    editor.textField()->setPlainText(QString::fromStdString(typed));
    editor.ok_pressed();
    ASSERT_EQ(closed.count(), 1);
    reopen();
    query = db.findQuery("Fortnight");
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->getText(), typed);
}

} // namespace

// The editor changes the locked object at every keystroke: the window that
// shows the plan holds its update cycle (and so its autosave) while the
// editor is open, and only that window.
TEST_F(Editors, AnOpenEditorHoldsTheUpdateCycleOfItsPlansWindow)
{
    OVDBManagerQt window(&db);
    OVDatabase other("OmvariProject");
    OVDBManagerQt otherWindow(&other);
    {
        OVSpecEditQt editor(&db, spec);
        EXPECT_TRUE(window.isUpdatePaused());
        EXPECT_FALSE(otherWindow.isUpdatePaused());
    }
    // The schema stays under edit until its edit ends, as the editor's Cancel ends it.
    EXPECT_TRUE(window.isUpdatePaused());
    ASSERT_EQ(db.cancelEdit(spec->getId()), OVErrC_ok);
    EXPECT_FALSE(window.isUpdatePaused());
}
