// The help pages the program names and the manual's own links, checked against the pages the
// build leaves beside the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

QString contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every capture of pattern in text.
QSet<QString> matches(const QString& text, const QRegularExpression& pattern)
{
    QSet<QString> out;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext())
        out.insert(it.next().captured(1));
    return out;
}

QDir docBesideProgram()
{
    return QDir(QFileInfo(QStringLiteral(OV_PROJECT_BINARY)).absolutePath() + "/Doc");
}

// The page names in string literals of the program's sources, each with the
// first file that names it.
QMap<QString, QString> namedPages()
{
    // The manual lies three folders below the source root.
    QDir root(QStringLiteral(OV_MANUAL_SOURCE));
    root.cd("../../..");
    const QRegularExpression literal(QStringLiteral("\"([A-Za-z0-9_./-]+\\.html)\""));
    QMap<QString, QString> pages;
    for (const char* folder : { "AppOmvariDiary", "LibGui", "LibDatabase" }) {
        QDirIterator it(
            root.filePath(folder), { "*.cpp", "*.h" }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            for (const QString& page : matches(contents(file), literal)) {
                if (!pages.contains(page))
                    pages.insert(page, root.relativeFilePath(file));
            }
        }
    }
    return pages;
}

TEST(HelpPages, EveryPageTheProgramNamesIsInDocBesideTheProgram)
{
    const QMap<QString, QString> pages = namedPages();
    // The scan reaches each library: a page named in each.
    for (const char* known : { "treeview.html", "settings.html", "dbschema.html" })
        ASSERT_TRUE(pages.contains(known)) << known;
    const QDir doc = docBesideProgram();
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        EXPECT_TRUE(QFileInfo(doc.filePath(it.key())).isFile())
            << it.key().toStdString() << ", named in " << it.value().toStdString();
    }
}

// The home page leads to every page, and no page links to a missing one.
TEST(HelpPages, TheHomePageLeadsToEveryPageAndEveryLinkArrives)
{
    const QDir doc = docBesideProgram();
    const QStringList pages = doc.entryList({ QStringLiteral("*.html") }, QDir::Files);
    ASSERT_TRUE(pages.contains(QStringLiteral("OmvariProject.html")));
    const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+\\.html)"));
    const QSet<QString> fromHome = matches(contents(doc.filePath("OmvariProject.html")), link);
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        if (page != QStringLiteral("OmvariProject.html")) {
            EXPECT_TRUE(fromHome.contains(page)) << "not linked from the home page";
        }
        for (const QString& target : matches(contents(doc.filePath(page)), link))
            EXPECT_TRUE(pages.contains(target)) << "links to the missing " << target.toStdString();
    }
}

} // namespace
