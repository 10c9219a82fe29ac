// The user manual as the build leaves it beside the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every page of the project's doc folder lies, unchanged, in "Doc" beside
// the program, where the help viewer and the quick tour look for it.
TEST(Manual, EveryPageIsInTheDocFolderBesideTheProgram)
{
    const QDir source(QStringLiteral(OV_MANUAL_SOURCE));
    const QDir doc(QFileInfo(QStringLiteral(OV_PROJECT_BINARY)).absolutePath() + "/Doc");
    const QStringList pages = source.entryList({ QStringLiteral("*.html") }, QDir::Files);
    ASSERT_TRUE(pages.contains(QStringLiteral("itemview.html")));
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        const QByteArray copied = contents(doc.filePath(page));
        EXPECT_FALSE(copied.isEmpty());
        EXPECT_EQ(copied, contents(source.filePath(page)));
    }
}

} // namespace
