// Layout check of the cloud settings page in the settings dialog, where it is offered (touch
// mode); the plan file's page is checked with the search windows.
#include "dbqtfixture.h"

#include "LibDatabase/qt/ovcloudsettingsformqt.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibGui/qt/dialogs/ovsettingsqt.h"
#include "tests/common/windowwait.h"

#include <QTabWidget>
#include <QTest>

namespace OvDbQtTest {
namespace {

class LayoutSettings : public PlanQtTest
{
};

TEST_F(LayoutSettings, CloudPage)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TouchModeScope touch;
    OVSettingsQt settings;
    ASSERT_EQ(OVDBManagerQt::showSettingsPages(&settings, &db, true), OVErrC_ok);
    ASSERT_EQ(settings.load(), OVErrC_ok);
    auto* page = settings.findChild<OVCloudSettingsFormQt*>();
    ASSERT_NE(page, nullptr);
    settings.findChild<QTabWidget*>()->setCurrentWidget(page);
    settings.resize(settings.sizeHint().expandedTo(QSize(520, 420)));
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings, OvTest::windowHangGuardMs));
    OvTest::settleLayouts();
    EXPECT_EQ(OvTest::layoutProblems(&settings).join('\n').toStdString(), "");
    EXPECT_FALSE(OvTest::saveScreenshot(&settings, "settings_cloud").isEmpty());
}

} // namespace
} // namespace OvDbQtTest
