// The layout check on a real X server: nothing clipped, nothing overlapping,
// and a screenshot of each main dialog for a person to look at.
#include "tests/LibGui/qt/guitest.h"

#include "LibGui/qt/ovdialogqt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Omvari;

namespace {

// A dialog built the way the application's dialogs are: a form, a group of
// options, tabs and the button bar, ended by finishSetup.
class SampleDialog : public OVDialogQt
{
public:
    SampleDialog()
    {
        setObjectName("sampleDialog");
        setWindowTitle("Task Properties");
        auto* layout = new QVBoxLayout(this);
        auto* tabs = new QTabWidget(this);
        tabs->setObjectName("tabWidget");
        // Every tab in view: the dialog grows to show them.
        tabs->setUsesScrollButtons(false);
        auto* general = new QWidget;
        general->setObjectName("generalTab");
        auto* form = new QFormLayout(general);
        auto* name = new QLineEdit("Prepare the quarterly review");
        name->setObjectName("nameField");
        name->setCursorPosition(0);
        form->addRow("Name:", name);
        form->addRow("Due date:", new QLineEdit("Fri 18-Dec-2026"));
        auto* options = new QGroupBox("Options");
        options->setObjectName("optionsGroup");
        auto* optionLayout = new QVBoxLayout(options);
        optionLayout->addWidget(new QCheckBox("Remind me before it is due"));
        optionLayout->addWidget(new QCheckBox("Plan it on working days only"));
        form->addRow(options);
        tabs->addTab(general, "General");
        auto* notes = new QWidget;
        notes->setObjectName("notesTab");
        tabs->addTab(notes, "Notes and Attachments");
        layout->addWidget(tabs);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        buttons->setObjectName("buttonBox");
        layout->addWidget(buttons);
        finishSetup();
    }
};

TEST(Layout, SampleDialog)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    SampleDialog dialog;
    dialog.setDeleteOnClose(false);
    ASSERT_EQ(dialog.showWindow(), 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(OvTest::layoutProblems(&dialog).join('\n').toStdString(), "");
    EXPECT_FALSE(OvTest::saveScreenshot(&dialog, "sample_dialog").isEmpty());
    dialog.hideWindow();
}

} // namespace
