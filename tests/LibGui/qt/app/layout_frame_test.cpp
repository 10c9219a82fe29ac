// Layout check of the shell's frame: the error box with its details shown.
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/error/overror.h"
#include "LibGui/qt/app/overrhandlerqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "tests/common/windowwait.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Omvari;

namespace {

// Shows the box the handler asks for, opens its details, checks and keeps
// its picture, then answers OK.
class ShownBox : public OVQuestionsQt
{
public:
    // The handler's questions go to the installed object, so the object must exist before
    // showError is called. The destructor takes it out again, which leaves no pointer to a dead
    // object.
    ShownBox() { install(this); }
    ~ShownBox() override { install(nullptr); }

    std::string messageBox(const std::string& title, const OVQuestionText& text,
        const std::string& details, const std::string& spec1, const std::string& spec2,
        const std::string& spec3, const std::string& spec4, const QIcon& icon,
        QWidget* parent) override
    {
        // The box is shown without running its own loop, so the method goes straight on to inspect
        // it and the box is destroyed on return.
        OVMessageBoxQt box(title, text, details, spec1, spec2, spec3, spec4, icon, parent);
        box.show();
        // An ASSERT can't be used here, as it needs a function that returns void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box, OvTest::windowHangGuardMs));
        // The second button is Details. The click comes before settling and measuring because
        // opening the details changes the layout.
        QTest::mouseClick(box.findChild<QPushButton*>("button2"), Qt::LeftButton);
        OvTest::settleLayouts();
        problems = OvTest::layoutProblems(&box).join('\n').toStdString();
        saved = !OvTest::saveScreenshot(&box, "error_box_details").isEmpty();
        windowTitle = box.windowTitle().toStdString();
        return spec1;
    }

    // These copies outlive the box. If no box were asked for, the empty title and the false flag
    // would fail the test.
    std::string problems;
    std::string windowTitle;
    bool saved = false;
};

TEST(Layout, ErrorBoxWithDetails)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OVErrDetails error;
    error.setCode(OVErrC_InvalidState);
    // Severity 3 with two different aspects is what makes the handler offer a Details button.
    error.setSeverity(3);
    error.setAspect("The plan's index names task 4812, which the plan does not hold.", 0);
    error.setAspect("Internal program error.", 1);
    error.setLocation("ovdbindex.cpp:288, ovdatabase.cpp:1450, ovdbmanagerqt.cpp:902");
    ShownBox shown;
    OVErrHandlerQt::showError(&error);
    EXPECT_EQ(shown.windowTitle, "Error");
    EXPECT_EQ(shown.problems, "");
    EXPECT_TRUE(shown.saved);
}

} // namespace
