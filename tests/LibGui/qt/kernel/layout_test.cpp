// The layout check on a real X server: nothing clipped, nothing overlapping,
// and a screenshot of each main dialog for a person to look at.
#include "tests/LibGui/qt/guitest.h"

#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/kernel/ovmessageboxmqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "tests/common/windowwait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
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
        // Created without a parent: addTab below hands the page to the tab widget, which then owns
        // it.
        auto* general = new QWidget;
        general->setObjectName("generalTab");
        auto* form = new QFormLayout(general);
        auto* name = new QLineEdit("Prepare the quarterly review");
        name->setObjectName("nameField");
        // Puts the start of the text in view if the field is narrower than its content.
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
        // The page stays empty. It is there for its long caption, which makes the tab bar wide.
        auto* notes = new QWidget;
        notes->setObjectName("notesTab");
        tabs->addTab(notes, "Notes and Attachments");
        layout->addWidget(tabs);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        buttons->setObjectName("buttonBox");
        layout->addWidget(buttons);
        // Called last, when the widgets and layouts above are in place.
        finishSetup();
    }
};

TEST(Layout, SampleDialog)
{
    // Without a real screen the sizes and the picture would say nothing about what a user sees, so
    // the test is skipped and not passed.
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    SampleDialog dialog;
    dialog.setDeleteOnClose(false);
    ASSERT_EQ(dialog.showWindow(), 0);
    // Geometry is measured only after the window is exposed, since the layout has been applied by
    // then.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, OvTest::windowHangGuardMs));
    // The list is joined into one string and compared with an empty one, so a failure prints the
    // problems themselves and not just their number.
    EXPECT_EQ(OvTest::layoutProblems(&dialog).join('\n').toStdString(), "");
    // An empty answer means that no picture was saved.
    EXPECT_FALSE(OvTest::saveScreenshot(&dialog, "sample_dialog").isEmpty());
    dialog.hideWindow();
}

// Shows the box as the user sees it, checks it and keeps its picture.
void checkBox(OVMessageBoxQt& box, const char* name)
{
    // Harmless for a box that is already visible, as in the details case. The ASSERT below leaves
    // this helper only, so the calling test goes on with its next box.
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, OvTest::windowHangGuardMs));
    EXPECT_EQ(OvTest::layoutProblems(&box).join('\n').toStdString(), "") << name;
    EXPECT_FALSE(OvTest::saveScreenshot(&box, name).isEmpty()) << name;
}

QIcon standardIcon(QStyle::StandardPixmap which)
{
    // Taken from the running style, so the test needs no image files of its own.
    return QApplication::style()->standardIcon(which);
}

TEST(Layout, MessageBoxes)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    {
        // Each box lives in its own block and is destroyed before the next one is shown.
        OVMessageBoxQt box("Information", "The plan was saved.", "", msgBoxOk, "", "", "",
            standardIcon(QStyle::SP_MessageBoxInformation), nullptr);
        checkBox(box, "message_information");
    }
    {
        OVMessageBoxQt box("Error",
            "The plan file could not be written.\nYour changes are kept in memory.",
            "Could not write to the file.\n  Location: ovdatabase.cpp:412, ovdbmanagerqt.cpp:88",
            msgBoxOk, msgBoxDetails, "Report#Tooltip:Send an error report", msgBoxQuit,
            standardIcon(QStyle::SP_MessageBoxCritical), nullptr);
        // Shown before the click, because the details have to be opened on a visible box. checkBox
        // then examines the box in its opened state.
        box.show();
        // Button names follow the position of the specs: msgBoxDetails is the second spec, so its
        // button is "button2".
        QTest::mouseClick(box.findChild<QPushButton*>("button2"), Qt::LeftButton);
        // Opening the details changes the size of the box. Without this wait the check could
        // measure a layout that is still moving.
        OvTest::settleLayouts();
        checkBox(box, "message_details");
    }
    {
        // One long text without line breaks of its own, so the box has to find room for it by
        // itself.
        OVMessageBoxQt box("Delete Entries",
            "Do you really want to delete the 14 selected entries together with all their "
            "children, notes and spent time records? This cannot be undone once the plan has "
            "been saved.",
            "", msgBoxYes, msgBoxNo, "", "", standardIcon(QStyle::SP_MessageBoxQuestion), nullptr);
        checkBox(box, "message_question_long");
    }
}

TEST(Layout, TouchMessageBoxWithDetails)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    // Declared before the box and so destroyed after it: touch mode stays on for the whole life of
    // the box.
    OvTest::TouchModeScope touch;
    OvTest::TempParams params;
    OVMessageBoxMQt box("Error", "The plan file could not be written. Your changes are kept.",
        "Could not write to the file.\n  Location: ovdatabase.cpp:412", msgBoxOk, msgBoxDetails,
        msgBoxQuit, "", standardIcon(QStyle::SP_MessageBoxCritical), nullptr);
    box.setDeleteOnClose(false);
    ASSERT_EQ(box.showWindow(), 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, OvTest::windowHangGuardMs));
    // Details is the second spec here as well, so the button has the same name as in the desktop
    // box.
    QTest::mouseClick(box.findChild<QPushButton*>("button2"), Qt::LeftButton);
    OvTest::settleLayouts();
    EXPECT_EQ(OvTest::layoutProblems(&box).join('\n').toStdString(), "");
    EXPECT_FALSE(OvTest::saveScreenshot(&box, "touch_message_details").isEmpty());
    box.hideWindow();
}

} // namespace
