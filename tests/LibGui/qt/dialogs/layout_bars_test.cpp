// The layout check of the button bar, a list in tick mode and the details dialogs.
#include "tests/LibGui/qt/guitest.h"

#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdateslot.h"
#include "LibGui/qt/dialogs/ovdetailsqt.h"
#include "LibGui/qt/dialogs/ovlocaleqt.h"
#include "LibGui/qt/dialogs/ovsettingsqt.h"
#include "LibGui/qt/dialogs/ovsloteditqt.h"
#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovdatetimeselectqt.h"
#include "LibGui/qt/widgets/ovformqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "tests/common/windowwait.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Omvari;

namespace {

// Shows the window, waits until it is exposed and its layouts have settled, and only then looks
// for layout problems and takes the picture. Measured earlier, the widgets could still have the
// sizes they had before the layout ran.
void checkShown(QWidget* window, const char* name)
{
    window->show();
    // A window that does not appear in time ends this function only; the calling test goes on with
    // its next window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, OvTest::windowHangGuardMs));
    OvTest::settleLayouts();
    // The problems are joined into one text and compared with an empty one, so a failure prints
    // every problem found and not just their number.
    EXPECT_EQ(OvTest::layoutProblems(window).join('\n').toStdString(), "") << name;
    EXPECT_FALSE(OvTest::saveScreenshot(window, name).isEmpty()) << name;
}

// A list of tasks over a bar with everything a bar can carry.
class BarDialog : public OVDialogQt
{
public:
    BarDialog()
    {
        // The dialog, its list and its bar are given object names, by which a widget can be told
        // apart in a report or found with findChild.
        setObjectName("barDialog");
        setWindowTitle("Tasks");
        auto* layout = new QVBoxLayout(this);
        // Without margins the list and the bar reach the dialog's edges.
        layout->setContentsMargins(0, 0, 0, 0);
        list = new OVTreeWidgetQt(this);
        list->setObjectName("taskList");
        list->setColumnCount(3);
        list->setHeaderLabels({ "", "Task", "Due" });
        // One entry for each of the three header columns, in their order. The middle column, the
        // task's text, is the one that fills the width the others leave, so it is the one that
        // changes most between the two widths tested below.
        list->m_columnSpec.addColumn(OVColumnSpec::ColumnResized, 30, 40);
        list->m_columnSpec.addColumn(OVColumnSpec::ColumnFills, 100, 10000);
        list->m_columnSpec.addColumn(OVColumnSpec::ColumnResized, 60, 200);
        layout->addWidget(list);
        auto* bar = new OVButtonBoxQt(this);
        bar->setObjectName("buttonBox");
        layout->addWidget(bar);
        bar->addHelpButton(this, "tasks.html", "The tasks of the plan.");
        auto* field = bar->addSearchField("Find a task", OVButtonBoxQt::AtStart, "", "", "", this);
        field->setPlaceholderText("Search");
        auto* add
            = new QAction(QApplication::style()->standardIcon(QStyle::SP_FileIcon), "Add", this);
        add->setToolTip("Add a task");
        bar->addActionButton(add, OVButtonBoxQt::WhenDisabled::Hide, OVButtonBoxQt::AtStart);
        auto* remove = new QAction(
            QApplication::style()->standardIcon(QStyle::SP_TrashIcon), "Remove", this);
        bar->addActionButton(remove, OVButtonBoxQt::WhenDisabled::Hide, OVButtonBoxQt::AtStart);
        bar->addOkCancel("", "", nullptr);
        // Comes last, when the list and the bar with its buttons and search field are all in
        // place.
        finishSetup();
    }
    OVTreeWidgetQt* list;
};

// Checks one dialog at two widths, a narrow one where the bar's search field and buttons have
// little room and a wide one where the task column has to stretch.
TEST(Layout, ButtonBarAndTickList)
{
    // Layout checks need a screen on which windows are really exposed. Elsewhere the test is
    // skipped, which also leaves the test function at this point.
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    BarDialog dialog;
    const char* tasks[] = { "Write the report", "Review the budget with the team", "Book the venue",
        "Send the invitations" };
    // The rows are added between beginFill() and endFill(). Their ids run from 1 to 4, one more
    // than the index into the array.
    dialog.list->beginFill();
    for (int i = 0; i < 4; ++i)
        dialog.list->addItem(i + 1, -1, "", tasks[i], "18-Dec-2026");
    dialog.list->endFill();
    dialog.list->setMode(2, 0);
    // Ids 2 and 3 are the second and third task, "Review the budget with the team" and "Book the
    // venue". The ticks go straight into the list's set of ticked entries, so the icons have to be
    // refreshed afterwards to show them.
    dialog.list->m_ticked.add(2, -1);
    dialog.list->m_ticked.add(3, -1);
    dialog.list->refreshTickIcons();
    for (int width : { 400, 800 }) {
        dialog.resize(width, 300);
        dialog.show();
        // Lets the resize reach the list first, so that its columns are laid out for the new width
        // and not the one before.
        QApplication::processEvents();
        dialog.list->layoutColumns(); // as owners do when their window is resized
        checkShown(&dialog, width == 400 ? "button_bar_400" : "button_bar_800");
    }
}

TEST(Layout, DetailsDialogs)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    OVDetailsQt viewer("Merge Information",
        "<h3>Merged from the cloud copy</h3><p>3 entries changed, 1 added.</p>", true);
    checkShown(&viewer, "details_viewer");
    OVDetailsEditQt editor("Call the supplier about the delivery date.\nAsk for a discount.", "");
    // The editor is loaded before it is shown, so the check sees it with its two lines of text.
    editor.load();
    checkShown(&editor, "details_editor");
}

// Shows the picker once with the date alone and once with the time as well, since the time part
// changes how much room the rest gets.
TEST(Layout, DateTimePicker)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    for (bool withTime : { false, true }) {
        // Month and day both count from 0, so 11 and 17 stand for 18 December 2026, here at 15:30.
        OVDateTimeSelectQt picker(OVDate(2026, 11, 17, 15, 30, 0, 0, 90002), withTime);
        picker.load();
        checkShown(&picker, withTime ? "picker_with_time" : "picker");
    }
}

// A page with a few options, as the application's pages have.
class OptionsPage : public OVSettingsFormQt
{
public:
    explicit OptionsPage(QObject* parent)
        : OVSettingsFormQt(parent)
    {
        auto* layout = new QVBoxLayout(this);
        auto* form = new OVFormQt(this);
        form->addItem(new OVFormItemQt("Autosave", true));
        form->addItem(new OVFormItemQt("Backups_to_keep", 5, "%d"));
        layout->addWidget(form);
        // Called after both items have been added, as it is the step that arranges the items the
        // form has by then.
        form->layoutItems();
    }
};

// First the settings window with two fields and two pages of options, then the same kinds of form
// item in one and in two columns.
TEST(Layout, PreferencesAndForms)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    // Stored before the settings window is built, so that its fields have values to show and are
    // not measured empty.
    params.set("ReminderTime", "1500");
    params.set("UserName", "Ann Example");
    OVSettingsQt settings;
    // The window lives on the stack, so closing it must not delete it.
    settings.setDeleteOnClose(false);
    settings.addSetting("ReminderTime", "Reminder_time_(minutes)", 3);
    settings.addSetting("UserName", "User_name", 1);
    settings.addPage(new OptionsPage(&settings), "Options");
    settings.addPage(new OptionsPage(&settings), "Files");
    settings.form()->setColumns(1);
    ASSERT_EQ(settings.showWindow(), 0);
    checkShown(&settings, "preferences");
    settings.hideWindow();

    // Each pass builds its own window. The layout and the form are children of that window and go
    // with it at the end of the pass.
    for (int columns : { 1, 2 }) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* form = new OVFormQt(&window);
        layout->addWidget(form);
        form->setColumns(columns);
        form->addItem(new OVFormItemQt("Name", "Prepare the quarterly review", false));
        form->addItem(new OVFormItemQt("Start_Date", OVDate(2026, 11, 17, 9, 0, 0, 0, 90002)));
        form->addItem(new OVFormItemQt("Done", false));
        auto* colour = new OVFormItemQt;
        colour->setChoice("Colour", "Blue", { "Red", "Green", "Blue" });
        form->addItem(colour);
        form->addItem(new OVFormItemQt("Notes", "read only", true));
        ASSERT_EQ(form->layoutItems(), 0);
        // The height of 10 is less than the fields need. The layout holds the window to its own
        // minimum, so the check sees the form at the least height it asks for.
        window.resize(columns == 1 ? 300 : 420, 10);
        checkShown(&window, columns == 1 ? "form_one_column" : "form_two_columns");
    }
}

// Checks the session editor filled in properly, then again with refused entries and their reasons
// showing, and last the locale page inside the settings window.
TEST(Layout, TimeSessionAndLocalePage)
{
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    OvTest::TempParams params;
    // Day 9 of month 2, both counted from 0, is 10 March 2026. From 09:00 to 10:30 is an hour and
    // a half, the 5400 seconds given as the duration.
    OVSlotEditQt session(
        OVDateSlot(OVDate(2026, 2, 9, 9, 0, 0, 0, 90002), OVDate(2026, 2, 9, 10, 30, 0, 0, 90002)),
        OVDuration(5400));
    session.setDeleteOnClose(false);
    ASSERT_EQ(session.showWindow(), 0);
    checkShown(&session, "time_session");
    // Reasons under the fields leave each field its height.
    for (auto [field, text] : { std::pair { session.startField(), "2027-02-30" },
             std::pair { session.endField(), "20/12/26 24:30" },
             std::pair { session.durationField(), "-5" } }) {
        // The old text is selected so that typing replaces it, and Tab leaves the field, which is
        // when the field is read and its reason appears.
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }
    // OK is refused with these texts, so the window stays open for the second check.
    session.ok_pressed();
    checkShown(&session, "time_session_refused");
    // Goes through every line edit in the dialog and names the one that was squeezed below the
    // height it needs by the reasons shown under the fields.
    for (const QLineEdit* field : session.findChildren<QLineEdit*>())
        EXPECT_GE(field->height(), field->minimumSizeHint().height())
            << field->objectName().toStdString();
    session.hideWindow();

    OVSettingsQt settings;
    settings.setDeleteOnClose(false);
    settings.addPage(new OVLocaleQt(&settings), ":/LibGui/images/32/Clock.png");
    settings.addPage(new OptionsPage(&settings), "Options");
    ASSERT_EQ(settings.showWindow(), 0);
    checkShown(&settings, "preferences_locale");
    settings.hideWindow();
}

} // namespace
