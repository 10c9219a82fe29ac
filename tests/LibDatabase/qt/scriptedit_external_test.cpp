// The script editor's external edit: it starts from the fields, fills only the text field, keeps
// the window live, and writes nothing until OK.
#include "schemafixture.h"

#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/qt/ovscripteditqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <map>

namespace OvTest {
namespace {

using namespace Omvari;

// Runs the script editor dialog with small shell scripts in the place of an external editor.
// edit_pressed returns only when that program has ended, yet events go on meanwhile, so a timer
// started beforehand can look at the window, press Cancel or let the script continue. Test and
// shell script signal each other through marker files named after the dialog's temporary file. The
// editor command has to be installed with useEditor before the press, and the held script must
// keep its stored text throughout, as OK is never pressed.
class ScriptExternalEdit : public SchemaTest
{
protected:
    static std::string readText(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        // A file that cannot be opened reads as empty, the same as one with no content.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    // The bar's buttons by the first line of their tool tips (the second
    // names the shortcut), with whether each can be pressed now.
    static std::map<std::string, bool> buttons(const OVScriptEditQt& editor)
    {
        // Comparing the whole map checks two things at once: which buttons exist and which of them
        // are enabled.
        std::map<std::string, bool> out;
        for (const QPushButton* button : editor.buttonBox()->findChildren<QPushButton*>())
            out[button->toolTip().section('\n', 0, 0).toStdString()] = button->isEnabled();
        return out;
    }
    // Counts the paint events a widget receives.
    struct PaintCount : QObject
    {
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint;
            // Returning false passes the event on, so counting does not stop the widget from
            // painting.
            return false;
        }
        int count = 0;
    };
};

TEST_F(ScriptExternalEdit, TheButtonIsThereOnlyWithAnEditorNamedForAnEditableScript)
{
    const std::string editButton = "Edit using the external editor.";
    OVDBScript held("name", "text", "");
    const struct
    {
        // The button needs both an editor command and an editable script; either one missing hides
        // it.
        bool named;
        bool editable;
        bool shown;
    } cases[] = { { false, true, false }, { true, true, true }, { true, false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.named) + " " + std::to_string(c.editable));
        const std::string log = path("ran.log");
        useEditor(c.named ? script("record.sh", "echo ran > '" + log + "'") : "");
        OVScriptEditQt editor(&db, &db, &held, c.editable);
        EXPECT_EQ(buttons(editor).count(editButton), c.shown ? 1u : 0u);
        // The slot is called even where the button is absent, so it must itself refuse to start
        // the editor. The log file exists only if the script really ran.
        editor.edit_pressed();
        EXPECT_EQ(QFile::exists(QString::fromStdString(log)), c.shown);
        // Without this, the log of the second case would make the third look as if its editor had
        // run.
        QFile::remove(QString::fromStdString(log));
    }
}

TEST_F(ScriptExternalEdit, TheTextComesBackAndNothingTypedIsLost)
{
    // The script waits for the go file, copies what it was given to ".seen", then overwrites the
    // text, so both directions of the exchange can be checked.
    useEditor(
        script("edit.sh", waitForGo() + "cat \"$1\" > \"$1.seen\"; printf 'edited\\n' > \"$1\""));
    OVDBScript held("stored name", "stored text", "s");
    OVScriptEditQt editor(&db, &db, &held, true);
    // The dialog lives on the stack, so closing it must not delete it.
    editor.setDeleteOnClose(false);
    ASSERT_EQ(editor.showWindow(), 0);
    editor.nameField()->setText("typed name");
    editor.scriptField()->setPlainText("typed text");

    PaintCount paints;
    // A text field paints through its viewport, so the paint events arrive there and not at the
    // field itself.
    editor.scriptField()->viewport()->installEventFilter(&paints);
    bool runningSeen = false;
    bool fieldLocked = false;
    std::map<std::string, bool> during;
    // While the editor runs: the window is looked at and asked to repaint;
    // once it did, the editor goes on.
    const QString go = QString::fromStdString(editor.tempFilePath() + ".go");
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!editor.externalEditRunning())
            return;
        // The first tick with the editor running records the state, sets the count to zero so that
        // earlier paints do not matter, and asks for a repaint. A later tick that finds a paint
        // lets the script go on. Without a repaint the script gives up waiting after 12000 sleeps
        // of 0.01 s, two minutes.
        if (!runningSeen) {
            runningSeen = true;
            fieldLocked = editor.scriptField()->isReadOnly() && editor.nameField()->isReadOnly();
            during = buttons(editor);
            paints.count = 0;
            editor.scriptField()->viewport()->update();
        } else if (paints.count > 0) {
            // Opening for writing creates the empty file, which is all the script looks for.
            QFile(go).open(QIODevice::WriteOnly);
        }
    });
    watch.start(10);
    editor.edit_pressed();
    watch.stop();
    EXPECT_TRUE(runningSeen) << "the window's events go on while the editor runs";
    EXPECT_GT(paints.count, 0) << "the window repaints meanwhile";
    EXPECT_TRUE(fieldLocked);
    // While the editor runs only Cancel and help can be pressed; afterwards the same five buttons
    // must all be enabled.
    std::map<std::string, bool> waiting { { "Save your changes and close this screen.", false },
        { "Throw away the changes and close this screen.", true },
        { "Check the script for syntax errors without running it.", false },
        { "Edit using the external editor.", false }, { "Show help for this page.", true } };
    EXPECT_EQ(during, waiting) << "Cancel stays: it ends the editor";
    EXPECT_FALSE(editor.externalEditRunning());
    for (auto& button : waiting)
        button.second = true;
    EXPECT_EQ(buttons(editor), waiting);
    EXPECT_FALSE(editor.scriptField()->isReadOnly());
    EXPECT_EQ(readText(editor.tempFilePath() + ".seen"), "typed text");
    EXPECT_EQ(editor.scriptField()->toPlainText().toStdString(), "edited\n");
    EXPECT_EQ(editor.nameField()->text().toStdString(), "typed name");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(editor.tempFilePath())));
    EXPECT_EQ(held.getScript(), "stored text") << "only OK writes the script";

    editor.cancel_pressed();
    EXPECT_EQ(held.getName(), "stored name");
    EXPECT_EQ(held.getScript(), "stored text");
}

TEST_F(ScriptExternalEdit, CancelDuringTheEditEndsTheEditorAndKeepsTheDialog)
{
    useEditor(editorUntilEnded());
    OVDBScript held("name", "stored text", "");
    OVScriptEditQt editor(&db, &db, &held, true);
    editor.setDeleteOnClose(false);
    ASSERT_EQ(editor.showWindow(), 0);
    editor.scriptField()->setPlainText("typed text");
    QSignalSpy closed(&editor, &OVDialogQt::finished_closing);
    // Waiting for the started mark makes sure that Cancel meets a running program, not one still
    // being launched. The poll is set up first because edit_pressed does not return until the
    // editor has ended.
    onceFileExists(&editor, editor.tempFilePath() + ".started", [&] { editor.cancel_pressed(); });
    editor.edit_pressed();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(editor.tempFilePath() + ".finished")))
        << "Cancel did not end the editor";
    EXPECT_FALSE(editor.externalEditRunning());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(editor.scriptField()->toPlainText().toStdString(), "typed text");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(editor.tempFilePath())));
    // The first Cancel ended only the external editor and kept the dialog and its typed text. With
    // no edit running, this second one closes the dialog and leaves the stored script alone.
    editor.cancel_pressed();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(held.getScript(), "stored text");
}

} // namespace
} // namespace OvTest
