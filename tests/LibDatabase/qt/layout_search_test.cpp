// The layout checks of the search bar, a results page and the plan file's page in Preferences.
#include "dbqtfixture.h"

#include "LibDatabase/db/object/ovvariable.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibDatabase/qt/ovqueryresultqt.h"
#include "LibDatabase/qt/ovsearchfieldqt.h"
#include "LibGui/qt/dialogs/ovsettingsqt.h"
#include "tests/common/windowwait.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace OvDbQtTest {
namespace {

// Fills a plan with titled entries, searches them from the search bar and hands the result on to a
// results page, then separately opens the plan file's page among the preferences. The bar has to
// search before the page can take its result, and the page needs that result before it fills its
// table.
class LayoutSearch : public PlanQtTest
{
protected:
    // The Title variable repeats the entry's name, because the search below is made on Title.
    void titled(const std::string& title)
    {
        entry(nullptr, title)->addVariable(new OVVariable("Title", title, true));
    }
};

TEST_F(LayoutSearch, SearchBarAndResultsPage)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    // Each title holds the searched letters, two of them only as "Re", and one title has quotation
    // marks inside.
    for (const char* title : { "Write the yearly report", "Book the \"Review\" room",
             "Plan the release", "Review the budget" })
        titled(title);

    OVSearchFieldQt bar;
    bar.resize(700, 33);
    ASSERT_EQ(bar.openSearch(&db, "E", "Title", "re"), OVErrC_ok);
    OvTest::checkShown(&bar, "search_bar");

    OVQueryResultQt page;
    bar.getResult(page);
    ASSERT_EQ(page.fillTable(), OVErrC_ok);
    // The qualified call runs QWidget's own resize, whatever the page's class declares under that
    // name.
    page.QWidget::resize(520, 260);
    page.show();
    OvTest::checkShown(&page, "search_results_page");
}

TEST_F(LayoutSearch, PlanFilePageInPreferences)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    db.setBackupCount(10);
    OVSettingsQt settings;
    settings.setDeleteOnClose(false);
    settings.addSetting("UserName", "User_name", 1);
    ASSERT_EQ(OVDBManagerQt::showSettingsPages(&settings, &db, true), OVErrC_ok);
    ASSERT_EQ(settings.showWindow(), 0);
    // Tab indexes start at 0, so the last of three pages would be 2. The plan file's page is the
    // last one added.
    settings.tabWidget()->setCurrentIndex(settings.tabWidget()->count() - 1);
    OvTest::checkShown(&settings, "plan_file_settings_in_preferences");
    settings.hideWindow();
}

} // namespace
} // namespace OvDbQtTest
