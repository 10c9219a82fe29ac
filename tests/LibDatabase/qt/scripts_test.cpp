// The script editor on a copy, read-only schema scripts, the stored error and the test build, the
// script list's delete, and global scripts as a change of the plan.
#include "dbqtfixture.h"

#include "LibDatabase/db/ovdbscript.h"
#include "LibDatabase/qt/ovglobalscriptqt.h"
#include "LibDatabase/qt/ovscripteditqt.h"
#include "LibDatabase/qt/ovscriptlistqt.h"
#include "LibGui/qt/ovbuttonboxqt.h"
#include "LibGui/qt/ovlineeditqt.h"
#include "LibGui/qt/ovtextbrowserqt.h"
#include "LibGui/qt/ovtexteditqt.h"
#include "LibGui/qt/ovtreewidgetqt.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace OvDbQtTest {
namespace {

class ScriptsTest : public PlanQtTest
{
protected:
    // Answers the next script editor with answer.
    static void onEditor(std::function<void(OVScriptEditQt*)> answer)
    {
        OvTest::answerModal([answer](QWidget* widget) {
            auto* editor = qobject_cast<OVScriptEditQt*>(widget);
            ASSERT_NE(editor, nullptr);
            answer(editor);
        });
    }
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
    ASSERT_EQ(OVScriptEditQt::editScript(&db, owner, -1, true, nullptr), OVErrC_ok);
    EXPECT_EQ(owner->getScriptCount(), 0);

    onEditor([](OVScriptEditQt* editor) { editor->ok_pressed(); });
    ASSERT_EQ(OVScriptEditQt::editScript(&db, owner, -1, true, nullptr), OVErrC_ok);
    ASSERT_EQ(owner->getScriptCount(), 1);
    EXPECT_EQ(owner->getScript(0)->getName(), "");
    EXPECT_EQ(owner->getScript(0)->getScript(), "");

    // A shortcut is cut to ten characters; the text is stored as typed.
    owner->getScript(0)->setShortcut("abcdefghijklmn");
    onEditor([](OVScriptEditQt* editor) {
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
    const int taskSpec = spec("Task", "");
    ASSERT_EQ(
        db.getObjectSpec(taskSpec)->addScript(new OVDBScript("plan", "x = 1;", "p")), OVErrC_ok);
    Entry* task = entry(nullptr, "task", "", taskSpec);
    std::vector<QString> buttons;
    bool enabled = true;
    onEditor([&](OVScriptEditQt* editor) {
        for (QPushButton* button : editor->buttonBox()->findChildren<QPushButton*>()) {
            if (button->isVisibleTo(editor))
                buttons.push_back(button->text().isEmpty() ? button->toolTip() : button->text());
        }
        enabled = editor->nameField()->isEnabled() || editor->scriptField()->isEnabled()
            || editor->shortcutField()->isEnabled();
        editor->cancel_pressed();
    });
    ASSERT_EQ(OVScriptEditQt::editScript(&db, task, 0, false, nullptr), OVErrC_ok);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(buttons.size(), 2u);
    EXPECT_EQ(task->getScriptCount(), 0);
    EXPECT_EQ(db.getObjectSpec(taskSpec)->getScript(0)->getScript(), "x = 1;");
}

TEST_F(ScriptsTest, TheStoredErrorShowsUntilAValidBuildAndOkClearsIt)
{
    Entry* owner = entry(nullptr, "owner");
    ASSERT_EQ(owner->addScript(new OVDBScript("bad", "var a = 1;\nvar b = 2;\n\nthrow 'broken';")),
        OVErrC_ok);
    owner->getScript(0)->run(owner);
    ASSERT_FALSE(owner->getScript(0)->getErrorText().empty());
    const int line = owner->getScript(0)->getErrorLine();

    QString shown;
    bool hiddenAfterBuild = false;
    QString syntax;
    onEditor([&](OVScriptEditQt* editor) {
        shown = editor->errorText()->isVisibleTo(editor) ? editor->errorText()->toPlainText() : "";
        editor->scriptField()->setPlainText("x = }");
        editor->build_pressed();
        syntax = editor->errorText()->toPlainText();
        editor->scriptField()->setPlainText("var x = 1;");
        editor->build_pressed();
        hiddenAfterBuild = !editor->errorText()->isVisibleTo(editor);
        editor->cancel_pressed();
    });
    ASSERT_EQ(OVScriptEditQt::editScript(&db, owner, 0, true, nullptr), OVErrC_ok);
    EXPECT_TRUE(shown.startsWith(QString("Line %1, ").arg(line))) << shown.toStdString();
    EXPECT_FALSE(syntax.isEmpty()) << "a syntax error never shows as an empty box";
    EXPECT_TRUE(hiddenAfterBuild);
    EXPECT_FALSE(owner->getScript(0)->getErrorText().empty()) << "a build stores nothing";

    onEditor([](OVScriptEditQt* editor) { editor->ok_pressed(); });
    ASSERT_EQ(OVScriptEditQt::editScript(&db, owner, 0, true, nullptr), OVErrC_ok);
    EXPECT_TRUE(owner->getScript(0)->getErrorText().empty());
}

TEST_F(ScriptsTest, DeleteAsksAndTheIdsAreTheIndexesAgainAfterwards)
{
    Entry* owner = entry(nullptr, "owner");
    for (const char* name : { "one", "two", "three" })
        ASSERT_EQ(owner->addScript(new OVDBScript(name, "", "")), OVErrC_ok);
    OVScriptListQt list;
    ASSERT_EQ(list.setObject(&db, owner), OVErrC_ok);
    ASSERT_EQ(list.refresh(), OVErrC_ok);
    EXPECT_EQ(list.specScriptList()->topLevelItemCount(), 0) << "no entry type";
    OVTreeWidgetQt* users = list.userScriptList();
    ASSERT_EQ(users->topLevelItemCount(), 3);

    users->m_selected.clear();
    users->m_selected.add(1, -1);
    boxes.pressCaption = "No";
    list.on_deleteScriptButton_pressed();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title + ": " + boxes.boxes[0].text,
        "Delete Script: Are you sure you want to delete this script.");
    EXPECT_EQ(names(*owner), (std::vector<std::string> { "one", "two", "three" }));

    boxes.pressCaption = "Yes";
    list.on_deleteScriptButton_pressed();
    EXPECT_EQ(names(*owner), (std::vector<std::string> { "one", "three" }));
    ASSERT_EQ(users->topLevelItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const QTreeWidgetItem* item = users->topLevelItem(i);
        EXPECT_EQ(
            owner->getScript(OVTreeWidgetQt::itemId(item))->getName(), item->text(0).toStdString());
    }
}

TEST_F(ScriptsTest, AScriptThatIsNoLongerThereEndsTheLoopWithItsStatus)
{
    Entry* owner = entry(nullptr, "owner");
    OVScriptListQt list;
    ASSERT_EQ(list.setObject(&db, owner), OVErrC_ok);
    QEventLoop loop;
    QTimer::singleShot(0, &list, [&list] { list.user_id_activated(3); });
    QTimer::singleShot(3000, &loop, [&loop] { loop.exit(-1); });
    const int code = loop.exec();
    EXPECT_TRUE(isFatalError(code)) << code;
    EXPECT_EQ(owner->getScriptCount(), 0);
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
    // Ending the loops marks the thread as quitting until the application's
    // own loop runs; later tests need working loops again.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

TEST_F(ScriptsTest, AGlobalScriptAddedIsAChangeOfThePlanAndIsStoredWithIt)
{
    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    ASSERT_FALSE(db.isModified());
    OvTest::answerModal([](QWidget* widget) {
        auto* dialog = qobject_cast<OVGlobalScriptQt*>(widget);
        ASSERT_NE(dialog, nullptr);
        onEditor([](OVScriptEditQt* editor) {
            editor->nameField()->setText("Weekly summary");
            editor->ok_pressed();
        });
        dialog->scriptList()->on_addScriptButton_pressed();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &escape);
    });
    ASSERT_EQ(OVGlobalScriptQt::showGlobalScripts(&db, nullptr), OVErrC_ok);
    EXPECT_EQ(names(db), (std::vector<std::string> { "Weekly summary" }));
    EXPECT_TRUE(db.isModified()) << "autosave and the close prompt see it";

    ASSERT_EQ(db.saveDatabase(false, false), OVErrC_ok);
    db.close();
    Plan again;
    ASSERT_EQ(again.openWritable(m_file, false, "", false, false, false, "", false), OVErrC_ok);
    EXPECT_EQ(names(again), (std::vector<std::string> { "Weekly summary" }));
    again.close();

    // Opened and closed without a change: the plan stays as it was.
    ASSERT_EQ(db.openWritable(m_file, false, "", false, false, false, "", false), OVErrC_ok);
    OvTest::answerModal(
        [](QWidget* widget) { qobject_cast<OVGlobalScriptQt*>(widget)->close_pressed(); });
    ASSERT_EQ(OVGlobalScriptQt::showGlobalScripts(&db, nullptr), OVErrC_ok);
    EXPECT_FALSE(db.isModified());
}

} // namespace
} // namespace OvDbQtTest
