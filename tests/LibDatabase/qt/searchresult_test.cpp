// OVSearchFieldQt and OVQueryResultQt: matching, stepping, the results page, selections that
// survive sorting, and the CSV file.
#include "dbqtfixture.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/db/spec/ovquery.h"
#include "LibDatabase/db/spec/ovquerycond.h"
#include "LibDatabase/db/spec/ovqueryfield.h"
#include "LibDatabase/db/spec/ovqueryid.h"
#include "LibDatabase/qt/ovqueryresultqt.h"
#include "LibDatabase/qt/ovsearchfieldqt.h"
#include "LibGui/qt/widgets/ovtablewidgetqt.h"
#include "LibObject/object/ovidlist.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>

#include <fstream>

namespace OvDbQtTest {
namespace {

// Answers the file dialogs with fileAnswer and records their captions.
class FileBoxes : public OvTest::BoxRecorder
{
public:
    QString saveFileName(
        QWidget*, const QString& caption, const QString& folder, const QString& filter) override
    {
        // Caption and filter are joined so that one comparison covers both. The folder is kept
        // apart because its value depends on the machine.
        dialogs.push_back(caption.toStdString() + "|" + filter.toStdString());
        folders.push_back(folder.toStdString());
        return fileAnswer;
    }
    // Open and save dialogs share the two lists, so the order of calls is kept across both kinds.
    QString openFileName(
        QWidget*, const QString& caption, const QString& folder, const QString& filter) override
    {
        dialogs.push_back(caption.toStdString() + "|" + filter.toStdString());
        folders.push_back(folder.toStdString());
        return fileAnswer;
    }
    // Both lists grow by one entry with each call, so the same index in dialogs and folders
    // belongs to the same dialog.
    std::vector<std::string> dialogs;
    std::vector<std::string> folders;
    // Left empty, it stands for a cancelled dialog.
    QString fileAnswer;
};

// Fixture for a plan whose entries carry a "Title" variable. The helpers press the search button
// and report object ids, so tests compare ids in place of widget contents.
class SearchTest : public PlanQtTest
{
protected:
    // An entry whose "Title" variable is title.
    int titled(const std::string& title)
    {
        Entry* added = entry(nullptr, title);
        added->addVariable(new OVVariable("Title", title, true));
        return added->getId();
    }
    // The ids selected by presses presses.
    std::vector<int> press(OVSearchFieldQt& bar, int presses)
    {
        // The spy is made anew for each call, so the ids returned belong to these presses alone.
        QSignalSpy selected(&bar, &OVSearchFieldQt::select_id);
        for (int i = 0; i < presses; ++i)
            bar.on_searchButton_pressed();
        std::vector<int> ids;
        for (const QList<QVariant>& args : selected)
            ids.push_back(args.at(0).toInt());
        return ids;
    }
    // The ids of the rows of the bar's result.
    static std::vector<int> matches(const OVSearchFieldQt& bar)
    {
        OVQueryResult result;
        bar.getResult(result);
        std::vector<int> ids;
        // The first id of a row is the object the row was made for; rows are read in the result's
        // own order, which is not necessarily that of a sorted table.
        for (int r = 0; r < result.getRowCount(); ++r)
            ids.push_back(result.getRowIds(r)->getId(0));
        return ids;
    }
    static std::vector<std::vector<std::string>> readCsv(const std::string& path)
    {
        std::ifstream in(path);
        std::vector<std::vector<std::string>> records;
        // peek notices the end before another record is begun, so the newline after the last
        // record adds no empty one. A file that could not be opened also peeks as EOF and gives no
        // records.
        while (in.peek() != EOF)
            records.push_back(readCsvRecord(in));
        return records;
    }
    FileBoxes files;
};

TEST_F(SearchTest, PhrasesArePatternsMatchedWithoutRegardToCase)
{
    const int abc = titled("abc");
    const int big = titled("The ABC book");
    const int other = titled("xyz");
    OVSearchFieldQt bar;
    // A press before openSearch has to be harmless: no id is reported.
    EXPECT_TRUE(press(bar, 1).empty()) << "no database yet";

    // An empty phrase matches every title. In "a.c" the dot stands for any character, so it finds
    // "abc" and, with case ignored, "The ABC book". "b[" is an incomplete pattern and counts as no
    // match, not as an error.
    const struct
    {
        std::string phrase;
        std::vector<int> ids;
    } cases[] = {
        { "", { abc, big, other } },
        { "a.c", { abc, big } },
        { "ABC", { abc, big } },
        { "b[", {} },
        { "nothing", {} },
    };
    for (const auto& c : cases) {
        ASSERT_EQ(bar.openSearch(&db, "E", "Title", ""), OVErrC_ok);
        bar.searchField()->setText(QString::fromStdString(c.phrase));
        press(bar, 1);
        EXPECT_EQ(matches(bar), c.ids) << c.phrase;
    }
    EXPECT_TRUE(boxes.boxes.empty() && files.boxes.empty()) << "no match shows nothing";
}

TEST_F(SearchTest, PressesStepThroughTheMatchesAndAnEditStartsOver)
{
    // "other" is created between the matches, so stepping has to skip it and follow the matches,
    // not neighbouring entries.
    const int one = titled("plan one");
    titled("other");
    const int two = titled("plan two");
    const int three = titled("plan three");
    OVSearchFieldQt bar;
    ASSERT_EQ(bar.openSearch(&db, "E", "Title", ""), OVErrC_ok);
    bar.searchField()->setText("plan");
    // Three matches and four presses: the fourth wraps round to the first.
    EXPECT_EQ(press(bar, 4), (std::vector<int> { one, two, three, one }));
    // The added space still matches the same three titles, so only starting over explains the
    // answer: stepping on from "plan one" would give "plan two".
    bar.searchField()->setText("plan ");
    EXPECT_EQ(press(bar, 1), (std::vector<int> { one }));

    // Closing keeps the place; a further press steps on.
    bar.on_closeButton_pressed();
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(press(bar, 1), (std::vector<int> { two }));

    // Opened with a phrase: it replaces the text and searches at once.
    QSignalSpy selected(&bar, &OVSearchFieldQt::select_id);
    // The spy is set up before this call because the search runs inside it, without a press.
    ASSERT_EQ(bar.openSearch(&db, "E", "Title", "three"), OVErrC_ok);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), three);
}

TEST_F(SearchTest, WithTheResultsPageEveryPressReportsTheSearch)
{
    titled("a");
    titled("b");
    OVSearchFieldQt bar;
    ASSERT_EQ(bar.openSearch(&db, "E", "Title", ""), OVErrC_ok);
    bar.tabCheckBox()->setChecked(true);
    QSignalSpy done(&bar, &OVSearchFieldQt::search_done);
    // With the box checked a press selects no entry and sends search_done in its place, also when
    // the phrase has not changed and when there are more presses than matches.
    EXPECT_TRUE(press(bar, 3).empty());
    EXPECT_EQ(done.count(), 3);
    EXPECT_EQ(matches(bar).size(), 2u);
}

TEST_F(SearchTest, SelectionsNameTheRowsObjectsHoweverTheTableIsSorted)
{
    // Created in the order c, a, b but shown as a, b, c. A table row taken for a result row would
    // name c where a is selected, so the mismatch would show. The quotes in one title are there
    // for the CSV check.
    const int c = titled("c");
    const int a = titled("a \"quoted\"");
    const int b = titled("b");
    OVSearchFieldQt bar;
    ASSERT_EQ(bar.openSearch(&db, "E", "Title", ""), OVErrC_ok);
    press(bar, 1);

    OVQueryResultQt view;
    // The view is itself a query result, so the bar fills it directly; fillTable then turns those
    // rows into table cells.
    bar.getResult(view);
    ASSERT_EQ(view.fillTable(), OVErrC_ok);
    OVTableWidgetQt* table = view.table();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text().toStdString(), "a \"quoted\"") << "sorted by its title";

    QSignalSpy one(&view, &OVQueryResultQt::idSelected);
    std::vector<std::vector<int>> all;
    // The ids are copied while the signal is being delivered, so the checks do not depend on how
    // long the sender's list lives.
    QObject::connect(&view, &OVQueryResultQt::idsSelected,
        [&all](const OVIdList& ids) { all.push_back(ids.getIds()); });
    table->selectRow(0);
    ASSERT_EQ(one.count(), 1);
    EXPECT_EQ(one.at(0).at(0).toInt(), a);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), (std::vector<int> { a }));

    // A refill keeps the row; a cleared selection says nothing.
    ASSERT_EQ(view.fillTable(), OVErrC_ok);
    EXPECT_TRUE(table->item(0, 0)->isSelected());
    // Counted after the refill, because restoring the selection may send the signal again; what
    // matters is that clearing adds nothing.
    const int emitted = one.count();
    table->clearSelection();
    EXPECT_EQ(one.count(), emitted);

    // The file keeps the result's own order, whatever the screen shows.
    const std::string csv = path("found.csv");
    ASSERT_EQ(view.exportCsv(csv), OVErrC_ok);
    EXPECT_TRUE(files.dialogs.empty()) << "a given name asks nothing";
    // Every field is quoted and followed by a comma, the last one too, and quotes inside a field
    // are doubled: a "quoted" is written as "a ""quoted""".
    EXPECT_EQ(readFile(csv), "\"Title\",\n\"c\",\n\"a \"\"quoted\"\"\",\n\"b\",\n");
    // Read back, the comma at the end of each line yields a second, empty field, hence the pairs.
    EXPECT_EQ(readCsv(csv),
        (std::vector<std::vector<std::string>> {
            { "Title", "" }, { "c", "" }, { "a \"quoted\"", "" }, { "b", "" } }));
    (void)c;
    (void)b;
}

TEST_F(SearchTest, ThreeCellsOfOneRowNameOneObject)
{
    const int only = titled("only");
    titled("other");
    OVQuery query;
    // The query is built by hand to get three columns from one object, and the pattern ".*" lets
    // both entries through.
    ASSERT_EQ(query.addCondition(new OVQueryCondRegex("E", "*", ".*", "")), OVErrC_ok);
    ASSERT_EQ(query.addField(new OVQueryField("Title", "E", "Title", "")), OVErrC_ok);
    ASSERT_EQ(query.addField(new OVQueryField("Again", "E", "Title", "")), OVErrC_ok);
    ASSERT_EQ(query.addField(new OVQueryField("More", "E", "Title", "")), OVErrC_ok);
    OVQueryResultQt view;
    ASSERT_EQ(query.fillResult(&db, view), OVErrC_ok);
    ASSERT_EQ(view.fillTable(), OVErrC_ok);
    ASSERT_EQ(view.table()->columnCount(), 3);

    std::vector<std::vector<int>> all;
    QObject::connect(&view, &OVQueryResultQt::idsSelected,
        [&all](const OVIdList& ids) { all.push_back(ids.getIds()); });
    // Selecting the row selects three cells that all stand for the same entry, and its id must
    // appear once. Row 0 is "only" by creation as well as by sorting, since it comes before
    // "other".
    view.table()->selectRow(0);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), (std::vector<int> { only }));
}

TEST_F(SearchTest, ExportAsksForANameAndReportsAFolderThatIsNotThere)
{
    titled("a");
    OVQueryResultQt view;
    OVSearchFieldQt bar;
    ASSERT_EQ(bar.openSearch(&db, "E", "Title", ""), OVErrC_ok);
    press(bar, 1);
    bar.getResult(view);

    files.fileAnswer.clear();
    // An empty file name makes exportCsv ask. The cancelled dialog still returns OVErrC_ok, so a
    // caller cannot tell from the status whether a file was written.
    EXPECT_EQ(view.exportCsv(""), OVErrC_ok) << "a cancelled dialog is no failure";
    EXPECT_EQ(files.dialogs, (std::vector<std::string> { "Export Query as CSV File|*.csv" }));
    EXPECT_EQ(files.folders.at(0), OVApplication::documentsLocation());

    files.fileAnswer = QString::fromStdString(path("asked.csv"));
    ASSERT_EQ(view.exportCsv(""), OVErrC_ok);
    EXPECT_TRUE(QFile::exists(files.fileAnswer));

    // exportCsv does not create folders: the missing one makes it fail, and the error names the
    // full path that was asked for.
    const std::string missing = path("no-such-folder/out.csv");
    const int status = view.exportCsv(missing);
    // ASSERT, because the next check reads the details of a pending error and needs one to be
    // there.
    ASSERT_TRUE(isError(status));
    EXPECT_EQ(
        OVError::instance()->pendingDetails()->aspect(0), "Could not create the file " + missing);
    // The expected error is removed so that it does not stay pending after this test.
    OVError::instance()->popPendingError();
}

} // namespace
} // namespace OvDbQtTest
