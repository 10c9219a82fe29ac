// The script editor on a copy, read-only schema scripts, the stored error and the test build, the
// script list's delete, and global scripts as a change of the plan.
#include "dbqtfixture.h"

#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibDatabase/qt/ovglobalscriptqt.h"
#include "LibDatabase/qt/ovscripteditqt.h"
#include "LibDatabase/qt/ovscriptlistqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"
#include "LibGui/qt/widgets/ovtexteditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace OvDbQtTest {
namespace {

// The tests drive the script dialogs without a user. An answer is queued first, then a blocking
// call such as editScript or showGlobalScripts opens the dialog, the answer works its fields and
// buttons, and the call returns once the dialog has closed. That order matters, because a dialog
// opened without a queued answer would wait for input. Afterwards the checks read the owner of the
// scripts, the list's items or the plan, so they see what was stored and not what the dialog
// showed. Values taken from inside a dialog travel out through captured locals of the test.
class ScriptsTest : public PlanQtTest
{
protected:
    // Answers the next script editor with answer.
    static void onEditor(std::function<void(OVScriptEditQt*)> answer)
    {
        // The answer is captured by value because it runs after this helper has returned.
        // ASSERT_NE leaves only the lambda, so a dialog of another class ends the answer and not
        // the calling test.
        OvTest::answerModal([answer](QWidget* widget) {
            auto* editor = qobject_cast<OVScriptEditQt*>(widget);
            ASSERT_NE(editor, nullptr);
            answer(editor);
        });
    }
    // The names come in index order, so one comparison covers both which scripts are left and how
    // they are ordered.
    static std::vector<std::string> names(const OVDBObject& owner)
    {
        std::vector<std::string> out;
        for (int i = 0; i < owner.getScriptCount(); ++i)
            out.push_back(owner.getScript(i)->getName());
        return out;
    }
};

TEST_F(ScriptsTest, CancelAddsNothingAndOkAddsWhatTheFieldsHold)
{
    Entry* owner = entry(nullptr, "owner");
    onEditor([](OVScriptEditQt* editor) {
        editor->nameField()->setText("typed");
        editor->cancel_pressed();
    });
    // Index -1 asks for a new script. A cancelled editor also returns OVErrC_ok, so the script
    // count is what tells Cancel from OK.
    ASSERT_EQ(OVScriptEditQt::editScript(&db, owner, -1, true, nullptr), OVErrC_ok);
    EXPECT_EQ(owner->getScriptCount(), 0);

    // OK on untouched fields still adds a script; an empty name and an empty text are not refused.
    onEditor([](OVScriptEditQt* editor) { editor->ok_pressed(); });
    ASSERT_EQ(OVScriptEditQt::editScript(&db, owner, -1, true, nullptr), OVErrC_ok);
    ASSERT_EQ(owner->getScriptCount(), 1);
    EXPECT_EQ(owner->getScript(0)->getName(), "");
    EXPECT_EQ(owner->getScript(0)->getScript(), "");

    // A shortcut is cut to ten characters; the text is stored as typed.
    owner->getScript(0)->setShortcut("abcdefghijklmn");
    // The answer leaves the shortcut field alone. The 14 characters set above must still read back
    // as the first ten, "abcdefghij", once OK has stored the fields.
    onEditor([](OVScriptEditQt* editor) {
        // Letters outside ASCII check that the name survives the way from QString back to the
        // UTF-8 text compared below.
        editor->nameField()->setText(QString::fromUtf8("Überprüfung"));
        editor->scriptField()->setPlainText("x = 1;");
        editor->ok_pressed();
    });
    ASSERT_EQ(OVScriptEditQt::editScript(&db, owner, 0, true, nullptr), OVErrC_ok);
    EXPECT_EQ(owner->getScript(0)->getName(), "Überprüfung");
    EXPECT_EQ(owner->getScript(0)->getShortcut(), "abcdefghij");
    EXPECT_EQ(owner->getScript(0)->getScript(), "x = 1;");
}

TEST_F(ScriptsTest, SchemaScriptsOpenReadOnlyWithCloseAndHelpOnly)
{
    // The script is put on the entry type and not on the entry, so the task itself owns none; the
    // count of 0 at the end confirms that opening the editor did not copy it over.
    const int taskSpec = spec("Task", "");
    ASSERT_EQ(
        db.getObjectSpec(taskSpec)->addScript(new OVDBScript("plan", "x = 1;", "p")), OVErrC_ok);
    Entry* task = entry(nullptr, "task", "", taskSpec);
    QStringList buttons;
    // Starts as true so that an answer that did not run fails the check below instead of passing
    // it.
    bool enabled = true;
    onEditor([&](OVScriptEditQt* editor) {
        // The first line of each tool tip; the second names the shortcut.
        for (QPushButton* button : editor->buttonBox()->findChildren<QPushButton*>()) {
            // isVisibleTo asks whether the button would show if the editor did, so buttons hidden
            // for a read-only script are left out whatever the state of the window itself.
            if (button->isVisibleTo(editor))
                buttons.push_back(button->toolTip().section('\n', 0, 0));
        }
        enabled = editor->nameField()->isEnabled() || editor->scriptField()->isEnabled()
            || editor->shortcutField()->isEnabled();
        editor->cancel_pressed();
    });
    // With false as the fourth argument, index 0 refers to the scripts of the entry's type; the
    // other tests pass true for the entry's own scripts.
    ASSERT_EQ(OVScriptEditQt::editScript(&db, task, 0, false, nullptr), OVErrC_ok);
    EXPECT_FALSE(enabled);
    // Sorted because the order of the child objects need not be the order on screen, and the
    // joined text should not depend on it.
    buttons.sort();
    EXPECT_EQ(buttons.join('|').toStdString(), "Close this window.|Show help for this page.");
    EXPECT_EQ(task->getScriptCount(), 0);
    EXPECT_EQ(db.getObjectSpec(taskSpec)->getScript(0)->getScript(), "x = 1;");
}

TEST_F(ScriptsTest, TheStoredErrorNamesItsLineAsTheAuthorCountsIt)
{
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {
        { "throw 'broken';", "Line 1, broken" },
        { "var a = 1;\nvar b = 2;\nthrow 'broken';", "Line 3, broken" },
        { "var a = 1;\n\n\nvar c = ;", "Line 4, SyntaxError" },
    };
    Entry* owner = entry(nullptr, "owner");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(owner->addScript(new OVDBScript("bad", c.text)), OVErrC_ok);
        // The scripts of earlier cases stay on the owner, so the new one is found at the last
        // index.
        const int index = owner->getScriptCount() - 1;
        // Running the script is what stores the error, so it has to come before the editor opens.
        owner->getScript(index)->run(owner);
        QString shown;
        onEditor([&](OVScriptEditQt* editor) {
            if (editor->errorText()->isVisibleTo(editor))
                shown = editor->errorText()->toPlainText();
            editor->cancel_pressed();
        });
        ASSERT_EQ(OVScriptEditQt::editScript(&db, owner, index, true, nullptr), OVErrC_ok);
        // Only the start is compared, as a syntax error goes on with the script engine's own
        // wording. If the error box was hidden, shown is still empty and the check fails.
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.shown))) << shown.toStdString();
    }
}

TEST_F(ScriptsTest, TheStoredErrorShowsUntilAValidBuildAndOkClearsIt)
{
    Entry* owner = entry(nullptr, "owner");
    ASSERT_EQ(owner->addScript(new OVDBScript("bad", "var a = 1;\nvar b = 2;\nthrow 'broken';")),
        OVErrC_ok);
    owner->getScript(0)->run(owner);
    ASSERT_FALSE(owner->getScript(0)->getErrorText().empty());

    QString syntax;
    bool hiddenAfterBuild = false;
    onEditor([&](OVScriptEditQt* editor) {
        // The faulty text is built first and the valid one second, so the box is seen to show and
        // then to hide within one editor, although the script still carries its stored error.
        editor->scriptField()->setPlainText("x = }");
        editor->build_pressed();
        // A hidden box gives an empty text here, so the one isEmpty check below catches both a
        // missing and an empty message.
        syntax = editor->errorText()->isVisibleTo(editor) ? editor->errorText()->toPlainText() : "";
        editor->scriptField()->setPlainText("var x = 1;");
        editor->build_pressed();
        hiddenAfterBuild = !editor->errorText()->isVisibleTo(editor);
        editor->cancel_pressed();
    });
    ASSERT_EQ(OVScriptEditQt::editScript(&db, owner, 0, true, nullptr), OVErrC_ok);
    EXPECT_FALSE(syntax.isEmpty()) << "a syntax error never shows as an empty box";
    EXPECT_TRUE(hiddenAfterBuild);
    EXPECT_EQ(owner->getScript(0)->getErrorText(), "broken") << "a build stores nothing";

    bool shownAgain = true;
    // The text is left as it is: pressing OK is enough to drop the stored error, without a new
    // build or run.
    onEditor([](OVScriptEditQt* editor) { editor->ok_pressed(); });
    ASSERT_EQ(OVScriptEditQt::editScript(&db, owner, 0, true, nullptr), OVErrC_ok);
    EXPECT_TRUE(owner->getScript(0)->getErrorText().empty());
    onEditor([&](OVScriptEditQt* editor) {
        shownAgain = editor->errorText()->isVisibleTo(editor);
        editor->cancel_pressed();
    });
    ASSERT_EQ(OVScriptEditQt::editScript(&db, owner, 0, true, nullptr), OVErrC_ok);
    EXPECT_FALSE(shownAgain) << "OK stored the script without its error";
}

TEST_F(ScriptsTest, DeleteAsksAndTheIdsAreTheIndexesAgainAfterwards)
{
    Entry* owner = entry(nullptr, "owner");
    for (const char* name : { "one", "two", "three" })
        ASSERT_EQ(owner->addScript(new OVDBScript(name, "", "")), OVErrC_ok);
    OVScriptListQt list;
    // The list needs its object before refresh can fill the items; the counts below rely on both
    // calls in this order.
    ASSERT_EQ(list.setObject(&db, owner), OVErrC_ok);
    ASSERT_EQ(list.refresh(), OVErrC_ok);
    EXPECT_EQ(list.specScriptList()->topLevelItemCount(), 0) << "no entry type";
    OVTreeWidgetQt* users = list.userScriptList();
    ASSERT_EQ(users->topLevelItemCount(), 3);

    // The selection is set directly in place of a click. Id 1 is the index of "two", the middle
    // script, so its removal forces a later one to move up.
    users->m_selected.clear();
    users->m_selected.add(1, -1);
    // The recorder answers a message box with the button of this caption and keeps its title and
    // text for the checks.
    boxes.pressCaption = "No";
    list.on_deleteScriptButton_pressed();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title + ": " + boxes.boxes[0].text,
        "Delete Script: Are you sure you want to delete this script.");
    EXPECT_EQ(names(*owner), (std::vector<std::string> { "one", "two", "three" }));

    // Nothing is selected again here, so this also needs the refused delete to have left the
    // selection in place.
    boxes.pressCaption = "Yes";
    list.on_deleteScriptButton_pressed();
    EXPECT_EQ(names(*owner), (std::vector<std::string> { "one", "three" }));
    ASSERT_EQ(users->topLevelItemCount(), 2);
    // With "two" gone, "three" moves from index 2 to 1. An item that still held id 2 would point
    // past the two scripts left, so each id is looked up and the names compared.
    for (int i = 0; i < 2; ++i) {
        const QTreeWidgetItem* item = users->topLevelItem(i);
        EXPECT_EQ(
            owner->getScript(OVTreeWidgetQt::itemId(item))->getName(), item->text(0).toStdString());
    }
}

// How a failing editor ends the list's slot: an internal error ends the event
// loop with its status; a warning is shown once, the loop goes on, and the
// list keeps its items.
TEST_F(ScriptsTest, AFailingEditorEndsTheListsSlotByItsSeverity)
{
    Entry* owner = entry(nullptr, "owner");
    ASSERT_EQ(owner->addScript(new OVDBScript("kept", "", "")), OVErrC_ok);
    OVScriptListQt list;
    ASSERT_EQ(list.setObject(&db, owner), OVErrC_ok);
    ASSERT_EQ(list.refresh(), OVErrC_ok);
    // The editor closes with the status of a warning raised while it was open.
    auto editorWarns = [] {
        onEditor([](OVScriptEditQt* editor) {
            editor->closeDialog(raiseWarning(OVErrC_InvalidValue, OV_HERE, "Odd."), false);
        });
    };
    // The owner has one script, so index 3 does not exist, and it has no entry type, so there is
    // no system script 0. Both are treated as internal errors, while the last case opens an editor
    // that closes with a warning.
    const struct
    {
        const char* what;
        std::function<void()> press;
        bool fatal;
    } cases[] = {
        { "a script no longer there", [&] { list.user_id_activated(3); }, true },
        { "a system script without an entry type", [&] { list.spec_id_activated(0); }, true },
        { "a warning",
            [&] {
                // Queued inside the press because this is the case that expects an editor to open.
                editorWarns();
                list.on_addScriptButton_pressed();
            },
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OvTest::DelayedHandlerCount shown;
        QEventLoop loop;
        // The press runs from a timer so that the loop is already running when the slot ends it;
        // an exit before exec would have no effect.
        QTimer::singleShot(0, &list, c.press);
        // The fallback ends the loop with -1. A fatal case should end it long before the 3000 ms,
        // whereas for the warning the 300 ms are the normal way out, and -1 proves nothing else
        // ended it. With the loop as context, a pending timer goes away with it.
        QTimer::singleShot(c.fatal ? 3000 : 300, &loop, [&loop] { loop.exit(-1); });
        const int code = loop.exec();
        if (c.fatal) {
            EXPECT_TRUE(isFatalError(code)) << code;
            EXPECT_EQ(code, currentStatus());
            EXPECT_EQ(shown.count(), 0);
        } else {
            EXPECT_EQ(code, -1) << "the loop goes on";
            EXPECT_EQ(shown.count(), 1);
            EXPECT_FALSE(OVError::instance()->hasPendingError()) << "shown once, then dropped";
        }
        EXPECT_EQ(names(*owner), std::vector<std::string> { "kept" });
        ASSERT_EQ(list.userScriptList()->topLevelItemCount(), 1);
        EXPECT_EQ(list.userScriptList()->topLevelItem(0)->text(0), "kept");
        // Errors still pending are dropped here so that they do not count in the next case.
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
        // Ending the loops marks the thread as quitting until the
        // application's own loop runs; later cases need working loops again.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
    }
}

TEST_F(ScriptsTest, AGlobalScriptAddedIsAChangeOfThePlanAndOutlastsARestart)
{
    // The global scripts the dialog lists when it opens; closed again.
    auto listed = [](OVDatabase* plan) {
        std::vector<std::string> shown;
        OvTest::answerModal([&shown](QWidget* widget) {
            auto* dialog = qobject_cast<OVGlobalScriptQt*>(widget);
            ASSERT_NE(dialog, nullptr);
            const OVTreeWidgetQt* users = dialog->scriptList()->userScriptList();
            for (int i = 0; i < users->topLevelItemCount(); ++i)
                shown.push_back(users->topLevelItem(i)->text(0).toStdString());
            dialog->close_pressed();
        });
        // EXPECT and not ASSERT, because ASSERT needs a function returning void and this lambda
        // returns the names.
        EXPECT_EQ(OVGlobalScriptQt::showGlobalScripts(plan, nullptr), OVErrC_ok);
        return shown;
    };
    db.setAutoSave(true);
    // Saving first gives an unmodified plan, so a later isModified can be put down to the dialogs.
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    OVDBManagerQt window(&db);
    EXPECT_TRUE(listed(&db).empty());
    EXPECT_FALSE(db.isModified()) << "opened and closed without a change";

    OvTest::answerModal([](QWidget* widget) {
        auto* dialog = qobject_cast<OVGlobalScriptQt*>(widget);
        ASSERT_NE(dialog, nullptr);
        // The inner answer has to be queued before the add button is pressed, since that press
        // opens the editor and comes back after it has closed.
        onEditor([](OVScriptEditQt* editor) {
            editor->nameField()->setText("Weekly summary");
            editor->ok_pressed();
        });
        dialog->scriptList()->on_addScriptButton_pressed();
        // Escape closes the dialog here in place of the close button used in listed, and the added
        // script must be kept this way as well. sendEvent delivers at once and does not take
        // ownership, so the event can live on the stack.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &escape);
    });
    ASSERT_EQ(OVGlobalScriptQt::showGlobalScripts(&db, &window), OVErrC_ok);
    EXPECT_EQ(listed(&db), std::vector<std::string> { "Weekly summary" });
    EXPECT_TRUE(db.isModified()) << "autosave and the close prompt see it";
    EXPECT_EQ(db.getUndoText(), "Edit Script");

    advance(11);
    // No saveDatabase call stands between the modified check above and the unmodified one below,
    // so the save has to come from this call.
    ASSERT_EQ(window.recalculate(), OVErrC_ok);
    EXPECT_FALSE(db.isModified()) << "the idle window's autosave wrote it";
    // The window still works on the plan, so it lets go of it before the plan is closed.
    window.releaseDatabase();
    db.close();
    // A second plan object reads the file afresh, so the script it lists can only come from what
    // was written.
    Plan again;
    ASSERT_EQ(again.openWritable(m_file, false, "", false, false, false, "", false), OVErrC_ok);
    EXPECT_EQ(listed(&again), std::vector<std::string> { "Weekly summary" });
    again.close();
}

} // namespace
} // namespace OvDbQtTest
