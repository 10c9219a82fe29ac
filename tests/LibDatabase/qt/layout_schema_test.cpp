// Layout check of the schema windows: the schema dialog narrow and wide, a
// spec editor with its build results, a query editor on a kept range, the query prompt form.
#include "tests/LibDatabase/qt/schemafixture.h"
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/recorders.h"

#include "LibDatabase/qt/ovqueryeditqt.h"
#include "LibDatabase/qt/ovqueryformqt.h"
#include "LibDatabase/qt/ovspeceditqt.h"
#include "LibDatabase/qt/ovspeclistqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "tests/common/windowwait.h"

#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

using namespace Omvari;

namespace {

using Layout = OvTest::SchemaTest;

// The tests pass their windows here once they are shown. It waits for exposure, lets the layouts
// settle, and only then looks for problems and takes the screenshot, since sizes are final no
// sooner. The name labels both the failures and the picture. A failed ASSERT returns from this
// function alone, so the calling test goes on.
void checkShown(QWidget* window, const char* name)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, OvTest::windowHangGuardMs)) << name;
    OvTest::settleLayouts();
    EXPECT_EQ(OvTest::layoutProblems(window).join('\n').toStdString(), "") << name;
    EXPECT_FALSE(OvTest::saveScreenshot(window, name).isEmpty()) << name;
}

TEST_F(Layout, SchemaDialogNarrowAndWide)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    addSpec("Task", "inherits Default;\n$<Owner> = init(\"\");\n");
    const int meeting = addSpec("Meeting", "baseOnly;\n")->getId();
    addQuery("Overdue", "Field: Title=Name, From=E, Value=n;\n");
    // Each width gets a dialog of its own on the same plan: at 600 showSpec is given -1, at 900
    // the id of Meeting.
    for (int width : { 600, 900 }) {
        OVSpecListQt dialog(&db);
        dialog.resize(width, 500);
        ASSERT_EQ(dialog.showSpec(width > 700 ? meeting : -1), OVErrC_ok);
        dialog.show();
        checkShown(&dialog, width > 700 ? "schema_dialog_900" : "schema_dialog_600");
    }
}

TEST_F(Layout, SpecEditorWithResults)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    // The second baseOnly stands on the fourth line, after two empty ones, and lacks the semicolon
    // that ends the first.
    OVObjectSpec* spec = addSpec("Task", "baseOnly;\n\n\nbaseOnly\n");
    ASSERT_EQ(db.beginEdit(spec->getId(), false, -1), OVErrC_ok);
    OVSpecEditQt editor(&db, spec);
    // Built before the first show, so the results already take part in the layout that is checked.
    editor.build_pressed();
    editor.show();
    checkShown(&editor, "spec_editor_results");
    // Ends the edit begun above. A failed wait inside checkShown still comes back here, so the
    // edit does not stay open.
    db.cancelEdit(spec->getId());
}

// A query with a range kept from before, its name changed; then a range typed beside it that no
// typed date gives, refused at Ok with its reason in the build results.
TEST_F(Layout, QueryEditorOnAKeptRange)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    // Has to exist before ok_pressed, whose message box it records.
    OvTest::BoxRecorder boxes;
    const std::string kept = "Condition: From=E, Value=v, GreaterThan=0, Start=12:00AM "
                             "14-Dec-2026 GMT+12:30, End=11:59PM 20-Dec-2026;\n";
    OVQuery* query = addQuery("Week", kept);
    ASSERT_EQ(db.beginEdit(query->getId(), false, -1), OVErrC_ok);
    OVQueryEditQt editor(&db, query);
    editor.nameField()->setText("Fortnight");
    editor.show();
    checkShown(&editor, "query_editor_kept_range");
    // The first condition stays word for word as kept, 14 to 20 December; the appended one is
    // typed for the week after, 21 to 27 December.
    editor.textField()->setPlainText(QString::fromStdString(kept
        + "Condition: From=E, Value=v, GreaterThan=0, Start=12:00AM 21-Dec-2026 GMT+12:30, "
          "End=11:59PM 27-Dec-2026;\n"));
    editor.ok_pressed();
    EXPECT_EQ(boxes.boxes.size(), 1u);
    checkShown(&editor, "query_editor_typed_range_refused");
    db.cancelEdit(query->getId());
}

TEST_F(Layout, QueryPromptForm)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OVQuery* query = addQuery("Late tasks",
        "Prompt: Title=Days, Value=3;\nPrompt: Title=Owner, Value=Ann;\n"
        "Condition: From=E, Value=n, GreaterThan=$<Days>;\n");
    // The query is parsed before the form is made from it. Its condition refers to the first
    // prompt by title, $<Days>, whose value is 3.
    ASSERT_EQ(query->parse(false), OVErrC_ok);
    OVQueryFormQt form(query);
    form.show();
    checkShown(&form, "query_prompt_form");
}

} // namespace
