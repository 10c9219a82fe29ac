// The layout check of the quick tour over a dialog, with a tip showing.
#include "dbqtfixture.h"

#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibGui/qt/help/ovpageintroqt.h"
#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "tests/common/windowwait.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace OvDbQtTest {
namespace {

// Builds a small task dialog, starts the quick tour over it and checks the tour's size, layout and
// picture. The tour takes its history from a manager window on a plan with one renamed entry, so
// that window is made and registered first. The dialog must be on screen at its final size before
// the tour starts, because the tour is expected to cover it exactly.
class LayoutTour : public PlanQtTest
{
};

TEST_F(LayoutTour, QuickTourOverADialog)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    const int id = entry(nullptr, "Write the report")->getId();
    ASSERT_EQ(renameUser(db, id, "Write the yearly report", "Edit Entry"), OVErrC_ok);
    OVDBManagerQt window(&db);
    OVPageIntroQt::setHistory(&window);

    OVDialogQt dialog;
    dialog.setObjectName("taskDialog");
    dialog.setWindowTitle("Task");
    dialog.setHelp("task.html", "The details of one task: its title, owner and due date.");
    auto* layout = new QVBoxLayout(&dialog);
    for (const char* name : { "Title", "Owner", "Due" }) {
        auto* label = new QLabel(name, &dialog);
        auto* field = new QLineEdit(&dialog);
        // The field Title gets the tip "The task's title.", and the others follow the same
        // pattern.
        field->setToolTip(QString("The task's %1.").arg(QString(name).toLower()));
        layout->addWidget(label);
        layout->addWidget(field);
    }
    auto* bar = new OVButtonBoxQt(&dialog);
    layout->addWidget(bar);
    bar->addHelpButton(&dialog, "task.html", "The details of one task.");
    dialog.resize(520, 420);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, OvTest::windowHangGuardMs));

    // The leading 1 is the mark that Qt's SLOT() macro puts before a slot's signature.
    ASSERT_EQ(OVPageIntroQt::showIntro(&dialog, "1do_update()"), OVErrC_ok);
    // The tour is found as a child of the dialog, so its geometry counts from the dialog's top
    // left corner: 0, 0 and the dialog's whole size.
    auto* intro = dialog.findChild<OVPageIntroQt*>();
    ASSERT_NE(intro, nullptr);
    OvTest::settleLayouts();
    EXPECT_EQ(intro->geometry(), QRect(QPoint(0, 0), dialog.size()));
    EXPECT_EQ(OvTest::layoutProblems(intro).join('\n').toStdString(), "");
    EXPECT_FALSE(OvTest::saveScreenshot(&dialog, "quick_tour").isEmpty());
    intro->close();
    // The history is set through a static function and would outlast this test, while the window
    // it points to is local; it is taken back before the window goes.
    OVPageIntroQt::setHistory(nullptr);
}

} // namespace
} // namespace OvDbQtTest
