// The external edit both schema and script editors use: what comes back from the editor's file.
#include "schemafixture.h"

#include "LibDatabase/qt/ovexternaleditqt.h"

#include <QFileInfo>

#include <optional>

namespace OvTest {
namespace {

using namespace Omvari;

using ExternalEdit = SchemaTest;

TEST_F(ExternalEdit, TheFileIsReadBackLineByLine)
{
    const struct
    {
        const char* editor; // the body of the editor script; empty: none named
        std::optional<std::string> back;
    } cases[] = {
        { "", std::nullopt },
        { ": > \"$1\"", "" },
        { "printf 'x' > \"$1\"", "x\n" },
        { "printf 'a\\r\\nb\\n\\n' > \"$1\"", "a\nb\n\n" },
        { "true", "kept as written\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor);
        useEditor(*c.editor ? script("edit.sh", c.editor) : "");
        const std::string path = OVExternalEditQt::tempFilePath(&db, 42);
        EXPECT_EQ(QFileInfo(QString::fromStdString(path)).fileName(), "Home.ovp.editSpec.42");
        OVExternalEditQt edit;
        std::optional<std::string> edited = "stale";
        ASSERT_EQ(edit.edit(path, "kept as written", {}, edited), OVErrC_ok);
        EXPECT_EQ(edited, c.back);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    }
}

} // namespace
} // namespace OvTest
