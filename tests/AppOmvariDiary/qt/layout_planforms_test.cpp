// Layout check of the current-user choice, the plan properties page and the welcome of both kinds
// on a real screen, with screenshots.
#include "AppOmvariDiary/diary/worktime/resource.h"
#include "AppOmvariDiary/qt/window/loginqt.h"
#include "AppOmvariDiary/qt/window/propertiesqt.h"
#include "AppOmvariDiary/qt/window/welcomeqt.h"
#include "LibGui/qt/dialogs/ovsettingsqt.h"
#include "tests/AppOmvariDiary/qt/taskdialogfixture.h"
#include "tests/common/windowwait.h"

#include <QTabWidget>

namespace {

using namespace TaskDialogTest;

// Shows dialogs on a real screen, waits until the window is exposed and its layout has settled,
// then expects no layout problems and a saved screenshot. The tests take their data from the
// fixture's plan and pass a window that is already loaded to check, which leaves it hidden. Each
// test skips itself first when there is no real screen. The welcome test also switches the static
// kind of the diary, which other tests in the process share.
class LayoutPlanForms : public TaskDialogFixture
{
protected:
    static void check(QWidget& window, const char* name)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, OvTest::windowHangGuardMs));
        OvTest::settleLayouts();
        EXPECT_EQ(OvTest::layoutProblems(&window).join('\n').toStdString(), "");
        EXPECT_FALSE(OvTest::saveScreenshot(&window, name).isEmpty());
        window.hide();
    }
};

TEST_F(LayoutPlanForms, CurrentUserChoice)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    m_plan->getResourceAt(0)->setName("Zoe");
    auto* adam = new Resource();
    adam->setName("Adam Müller");
    ASSERT_EQ(m_plan->addObject(adam, m_plan.get(), "R", "", -1, ""), OVErrC_ok);
    LoginQt dialog(m_plan.get(), -1);
    // The dialog lives on the stack, so a close must not delete it.
    dialog.setDeleteOnClose(false);
    ASSERT_EQ(dialog.load(), OVErrC_ok);
    check(dialog, "current_user");
}

TEST_F(LayoutPlanForms, PropertiesPage)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    auto* page = new PropertiesQt();
    ASSERT_EQ(page->setDiary(m_plan.get()), OVErrC_ok);
    OVSettingsQt settings;
    settings.setDeleteOnClose(false);
    ASSERT_EQ(settings.addPage(page, ":/images/32/Calculate.png"), OVErrC_ok);
    ASSERT_EQ(settings.load(), OVErrC_ok);
    // A tab widget shows just its current page, so the page has to be brought forward or another
    // one would be measured.
    settings.findChild<QTabWidget*>()->setCurrentWidget(page);
    // The larger value wins in each direction: a hint of 480 x 500 gives 520 x 500.
    settings.resize(settings.sizeHint().expandedTo(QSize(520, 420)));
    check(settings, "plan_properties");
}

TEST_F(LayoutPlanForms, WelcomeOfBothKinds)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    // Kept so that the kind can be put back after the loop has tried both.
    const bool kind = Diary::isProject();
    for (const bool project : { false, true }) {
        Diary::setProject(project);
        WelcomeQt dialog(m_plan.get());
        dialog.setDeleteOnClose(false);
        ASSERT_EQ(dialog.load(), OVErrC_ok);
        check(dialog, project ? "welcome_project" : "welcome_diary");
    }
    Diary::setProject(kind);
}

} // namespace
