// The planner's main window over a new plan file, as the window's tests open it.
#pragma once

#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariDiary/qt/window/welcomeqt.h"
#include "LibCore/error/overror.h"
#include "tests/LibGui/qt/guitest.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <string>

namespace OvMainTest {

// The product's hooks that the window's commands reach: the baseline actions
// of the project kind.
class ProductHooks : public Omvari::DiaryFunctions
{
public:
    std::string getBaselineAction(bool withDate) override
    {
        return withDate ? "BaselineDate" : "BaselineHours";
    }
};

// A window of type Window over a new plan file "plan<n>.ovp" in dir, the plan
// held by the process's plan list, shown at width by 700 pixels with its
// layouts settled and no size kept from an earlier window.  The plan counts
// as set up, so no welcome waits, unless welcome is given: then the welcome
// shows and welcome answers it.
template <class Window>
Window* openPlanWindow(const QTemporaryDir& dir, int& files, OvTest::TempParams& params,
    Omvari::DiaryFunctions* hooks, Omvari::Diary*& plan, bool project = true, int width = 1200,
    const std::function<void(Omvari::WelcomeQt*)>& welcome = nullptr)
{
    using namespace Omvari;
    Diary::setProject(project);
    plan = new Diary();
    DiaryMainQt::planDocuments().add(plan);
    auto* window = new Window(plan, hooks, project);
    for (const char* key : { "DiaryMainQt.width", "DiaryMainQt.height", "DiaryMainQt.max" })
        params.set(key, "");
    EXPECT_EQ(window->openOrCreate(dir.filePath(QString("plan%1.ovp").arg(++files)).toStdString(),
                  Window::OpenCreates),
        OVErrC_ok);
    if (welcome) {
        OvTest::answerModal([welcome](QWidget* modal) {
            auto* dialog = qobject_cast<WelcomeQt*>(modal);
            ASSERT_NE(dialog, nullptr);
            welcome(dialog);
        });
    } else {
        plan->getSettings().setSetUp(true);
    }
    window->resize(width, 700);
    EXPECT_EQ(window->showWindow(), OVErrC_ok);
    OvTest::settleLayouts();
    return window;
}

} // namespace OvMainTest
