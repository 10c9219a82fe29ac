// The script editor's external edit: it starts from the fields, fills only the text field, keeps
// the window live, and writes nothing until OK.
#include "schemafixture.h"

#include "LibDatabase/db/ovdbscript.h"
#include "LibDatabase/qt/ovscripteditqt.h"
#include "LibGui/qt/ovlineeditqt.h"
#include "LibGui/qt/ovtexteditqt.h"

#include <QTimer>

namespace OvTest {
namespace {

using namespace Omvari;

class ScriptExternalEdit : public SchemaTest
{
protected:
    static std::string readText(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
};

TEST_F(ScriptExternalEdit, TheTextComesBackAndNothingTypedIsLost)
{
    useEditor(
        script("edit.sh", "sleep 0.3; cat \"$1\" > \"$1.seen\"; printf 'edited\\n' > \"$1\""));
    OVDBScript held("stored name", "stored text", "s");
    OVScriptEditQt editor(&db, &db, &held, true);
    editor.setDeleteOnClose(false);
    ASSERT_EQ(editor.showWindow(), 0);
    editor.nameField()->setText("typed name");
    editor.scriptField()->setPlainText("typed text");

    bool runningSeen = false;
    bool lockedSeen = false;
    QTimer::singleShot(100, &editor, [&] {
        runningSeen = editor.externalEditRunning();
        lockedSeen = editor.scriptField()->isReadOnly();
    });
    editor.edit_pressed();
    EXPECT_TRUE(runningSeen) << "the window's events go on while the editor runs";
    EXPECT_TRUE(lockedSeen);
    EXPECT_FALSE(editor.externalEditRunning());
    EXPECT_EQ(readText(editor.tempFilePath() + ".seen"), "typed text");
    EXPECT_EQ(editor.scriptField()->toPlainText().toStdString(), "edited\n");
    EXPECT_EQ(editor.nameField()->text().toStdString(), "typed name");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(editor.tempFilePath())));
    EXPECT_EQ(held.getScript(), "stored text") << "only OK writes the script";

    editor.cancel_pressed();
    EXPECT_EQ(held.getName(), "stored name");
    EXPECT_EQ(held.getScript(), "stored text");
}

} // namespace
} // namespace OvTest
