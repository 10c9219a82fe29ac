// The layout checks of the script editor, editable with an error and read-only, and of the global
// scripts.
#include "dbqtfixture.h"
#include "schemafixture.h"

#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/qt/ovglobalscriptqt.h"
#include "LibDatabase/qt/ovscripteditqt.h"
#include "LibDatabase/qt/ovscriptlistqt.h"
#include "tests/common/windowwait.h"

#include <QTest>

namespace OvDbQtTest {
namespace {

// Shows the script windows one after another on a single plan, each checked and hidden before the
// next is made. One failed script serves both editors, the editable and the read-only one, and the
// global dialog then lists scripts added to the database. The script therefore has to run before
// the editors open, and the scripts have to be added before the dialog gets its database.
class LayoutScripts : public PlanQtTest
{
};

TEST_F(LayoutScripts, ScriptEditorAndGlobalScripts)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    // An editor named: the editable dialog shows its external-edit button too.
    const OvTest::EditorParamScope editorNamed("/bin/true", path("editor.cfg"));
    Entry* owner = entry(nullptr, "owner");
    // The loop adds 0, 1 and 2, and the throw on the fourth line then ends the run with an error.
    OVDBScript script("Close finished tasks",
        "var done = 0;\nfor (var i = 0; i < 3; ++i)\n  done += i;\nthrow 'Nothing to close';\n",
        "cft");
    script.run(owner);

    OVScriptEditQt editable(&db, owner, &script, true);
    // The editor is a local variable, so it must not delete itself on closing.
    editable.setDeleteOnClose(false);
    ASSERT_EQ(editable.showWindow(), 0);
    OvTest::checkShown(&editable, "script_edit_with_error");
    editable.hideWindow();

    OVScriptEditQt readOnly(&db, owner, &script, false);
    readOnly.setDeleteOnClose(false);
    ASSERT_EQ(readOnly.showWindow(), 0);
    OvTest::checkShown(&readOnly, "script_edit_read_only");
    readOnly.hideWindow();

    // The test on the first letter gives "ws" to Weekly summary alone.
    for (const char* name : { "Weekly summary", "Mark overdue" })
        ASSERT_EQ(db.addScript(new OVDBScript(name, "", name[0] == 'W' ? "ws" : "")), OVErrC_ok);
    OVGlobalScriptQt global;
    global.setDeleteOnClose(false);
    ASSERT_EQ(global.setDatabase(&db), OVErrC_ok);
    ASSERT_EQ(global.showWindow(), 0);
    OvTest::checkShown(&global, "global_scripts");
    global.hideWindow();
}

} // namespace
} // namespace OvDbQtTest
