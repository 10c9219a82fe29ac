// The shell's frame inside the test program: the error box and its report,
// action names and their availability, stored slots, the scripts' input
// dialogs and the Qt value conversions.
#include "tests/LibGui/qt/recorders.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/error/overror.h"
#include "LibDate/date/ovdate.h"
#include "LibDate/date/ovdatedetails.h"
#include "LibGui/base/ovactionmgr.h"
#include "LibGui/base/ovcolour.h"
#include "LibGui/base/ovtable.h"
#include "LibGui/qt/app/ovdesktopqt.h"
#include "LibGui/qt/app/overrhandlerqt.h"
#include "LibGui/qt/kernel/ovactionmapperqt.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/widgets/ovqtdate.h"
#include "LibGui/qt/widgets/ovqttable.h"
#include "LibObject/object/ovidlist.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <sstream>

using namespace Omvari;

namespace {

// Popping one error at a time until none is left keeps a failure that a test provokes on purpose
// from staying pending after it.
void dropPendingErrors()
{
    while (OVError::instance()->hasPendingError())
        OVError::instance()->popPendingError();
}

// Aspect 0 holds the technical details and aspect 1 the text for the user, so the argument order
// matters: swapped, the box would show the details as its message. The code is fixed, which leaves
// the severity to tell the errors apart.
OVErrDetails makeError(int severity, const std::string& details, const std::string& user)
{
    OVErrDetails error;
    error.setCode(OVErrC_InvalidState);
    error.setSeverity(severity);
    error.setAspect(details, 0);
    error.setAspect(user, 1);
    error.setLocation("ovplan.cpp:12, ovwindow.cpp:40");
    return error;
}

// The title follows the severity: 1 and 2 give "Warning", 3 "Error" and 4 "Fatal Error". The two
// extra buttons need both a severity above 1 and details that differ from the user text.
TEST(ErrorBox, TitleButtonsAndDetailsFollowTheError)
{
    struct Case
    {
        const char* name;
        int severity;
        const char* details;
        const char* user;
        const char* title;
        int buttons;
    };
    // The second row has severity 1 with differing details and still expects one button; the last
    // has severity 3 with equal texts and also expects one. Together they show that neither
    // condition is enough alone.
    const Case cases[] = {
        { "user error", 1, "No plan named so.", "No plan named so.", "Warning", 1 },
        { "user error with other details", 1, "open failed", "No plan.", "Warning", 1 },
        { "warning", 2, "index rebuilt", "The index was rebuilt.", "Warning", 3 },
        { "internal error", 3, "plan table broken", "Internal program error.", "Error", 3 },
        { "fatal error", 4, "disk gone", "Internal program error.", "Fatal Error", 3 },
        { "equal aspects", 3, "Same text.", "Same text.", "Error", 1 },
    };
    for (const Case& c : cases) {
        // A new recorder for each case starts with an empty list, so the size check below counts
        // the boxes of this case alone.
        OvTest::BoxRecorder boxes;
        const OVErrDetails error = makeError(c.severity, c.details, c.user);
        EXPECT_EQ(OVErrHandlerQt::showError(&error), OVErrC_ok);
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
        const OvTest::AskedBox& box = boxes.boxes[0];
        EXPECT_EQ(box.title, c.title) << c.name;
        EXPECT_EQ(box.text, c.user) << c.name;
        // This has to be an ASSERT, because the lines below index specs up to 2 and would read
        // past the end of a shorter list.
        ASSERT_EQ(static_cast<int>(box.specs.size()), c.buttons) << c.name;
        EXPECT_EQ(box.specs[0], "Ok#Default") << c.name;
        if (c.buttons == 1) {
            EXPECT_EQ(box.details, "") << c.name;
            continue;
        }
        EXPECT_EQ(box.specs[1], "Details") << c.name;
        // rfind with position 0 can match at the start alone, so 0 means "begins with this text".
        // The rest of the tooltip, which names the receiver, is left open.
        EXPECT_EQ(
            box.specs[2].rfind("Report#Tooltip:Send the details of the error back to ", 0), 0u)
            << c.name;
        EXPECT_EQ(box.details,
            std::string("\n\nDetails: ") + c.details
                + "\n\nLocation: ovplan.cpp:12, ovwindow.cpp:40")
            << c.name;
    }
    // A null error counts as nothing to show: the call succeeds and no box is asked for.
    OvTest::BoxRecorder none;
    EXPECT_EQ(OVErrHandlerQt::showError(nullptr), OVErrC_ok);
    EXPECT_TRUE(none.boxes.empty());
}

// The recorder stands in for the user's click and the desktop recorder collects the opened URLs,
// so no mail program starts. Pressing "Details" or naming no button must leave the URL list empty.
TEST(ErrorBox, OnlyTheReportButtonMailsAndTheReportCarriesTheError)
{
    const OVErrDetails error = makeError(3, "plan table broken", "Internal program error.");
    for (const char* press : { "", "Details", "Report" }) {
        OvTest::BoxRecorder boxes;
        boxes.pressCaption = press;
        OvTest::DesktopRecorder desktop;
        OVErrHandlerQt::showError(&error);
        // The caption is made a std::string first, since comparing two const char pointers would
        // compare addresses and not the text.
        EXPECT_EQ(desktop.urls.size(), std::string(press) == "Report" ? 1u : 0u) << press;
    }
    const std::string app = OVApplication::instance()->application();
    EXPECT_EQ(OVErrHandlerQt::reportSubject(),
        OVApplication::instance()->nameAndRelease() + " Error Report");
    // The user text (aspect 1) comes first, then the technical details (aspect 0), then the
    // location, each under its own heading and ended by a line break.
    EXPECT_EQ(OVErrHandlerQt::reportBody(error),
        "Tag " + OVApplication::instance()->tag()
            + " B-- Reported Details\nInternal program error.\n-- System Details\nplan table "
              "broken\n-- Location\novplan.cpp:12, ovwindow.cpp:40\n");
}

// Severities 1 and 2 must leave the event loop running, while 3 and 4 must end it with the error's
// own status. The loop's exit code tells which of the two happened.
TEST(ErrorBox, SevereErrorsEndTheLoopWithTheirStatusAndLetOlderHandlersRun)
{
    OvTest::BoxRecorder boxes;
    OVErrHandlerQt handler;
    for (int severity : { 1, 2, 3, 4 }) {
        const OVErrDetails error = makeError(severity, "why", "what");
        // QCoreApplication::exit ends nested loops for good until the
        // application loop runs again, so the case runs in that one.
        QObject scope;
        // The timer fires once exec() below is running. Both timers are bound to scope, which dies
        // at the end of each round, so an exit(-7) still waiting after a severe error can't end
        // the loop of the next round.
        QTimer::singleShot(0, &scope, [&] {
            EXPECT_EQ(handler.handle(error), error.status());
            // Still running unless the handler asked the loop to end.
            QTimer::singleShot(0, &scope, [] { QCoreApplication::exit(-7); });
        });
        const int ended = QApplication::exec();
        // With severity 2 the handler returns, the second timer fires and exec() gives -7. With
        // severity 4 the handler's exit comes first and exec() gives error.status().
        EXPECT_EQ(ended, severity >= 3 ? error.status() : -7) << severity;
    }
    // The mild errors are shown too, so four severities make four boxes.
    EXPECT_EQ(boxes.boxes.size(), 4u);
}

// Refuses every action but "Save", with a reason that names the call.
class Manager : public OVActionMgr
{
public:
    // The reason is written on each call, even when "Save" is allowed, so callers have to go by
    // the return value and not by whether a reason came back.
    bool isAvailable(
        const std::string& action, int id, OVActionParam*, std::string& reason) override
    {
        ++asked;
        // The running number makes each reason unique: the second call for "Print" gives "Refused
        // Print #2", which lets a test tell a fresh reason from a kept one.
        reason = "Refused " + action + " #" + std::to_string(++refusals);
        return action == "Save";
    }
    // Tests compare this count before and after a call to prove that the manager was not
    // consulted.
    int asked = 0;
    int refusals = 0;
};

TEST(ActionMapper, NamesAndAvailability)
{
    QAction save("Save", nullptr);
    QAction print("Print", nullptr);
    QAction stray("Stray", nullptr);
    OVActionMapperQt mapper;
    mapper.addAction("Save", &save);
    mapper.addAction("Print", &print);
    mapper.addAction("Again", &save); // a later name of the same action is not used
    EXPECT_EQ(mapper.getActionName(&save), "Save");
    // An action that was never added has the empty name rather than an error.
    EXPECT_EQ(mapper.getActionName(&stray), "");

    std::string reason;
    // The action is known here, so the refusal comes from the lack of a manager alone.
    EXPECT_FALSE(mapper.isAvailable(&save, -1, nullptr, reason));
    EXPECT_EQ(reason, "No action manager set.");

    Manager manager;
    EXPECT_EQ(mapper.setActionMgr(&manager), OVErrC_ok);
    EXPECT_TRUE(mapper.isAvailable(&save, 3, nullptr));
    // The mapper answers for an unknown action with its own reason; the manager's would begin with
    // "Refused".
    EXPECT_FALSE(mapper.isAvailable(&stray, 3, nullptr, reason));
    EXPECT_EQ(reason, "Could not find the action.");

    QMenu menu;
    // The return value tells whether the action went into the menu, so "Save" is added and the
    // refused "Print" leaves the menu as it was.
    EXPECT_TRUE(mapper.addIfAvailable(&menu, &save, -1, nullptr));
    EXPECT_FALSE(mapper.addIfAvailable(&menu, &print, -1, nullptr));
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0], &save);

    std::ostringstream dump;
    mapper.dump(dump, 0);
    EXPECT_NE(dump.str().find("action[2]"), std::string::npos) << dump.str();
}

TEST(ActionMapper, RefreshKeepsOneReasonInTheTips)
{
    Manager manager;
    OVActionMapperQt mapper;
    mapper.setActionMgr(&manager);
    QAction print("Print", nullptr);
    print.setToolTip("Print the plan");
    print.setStatusTip("Prints the plan");
    mapper.addAction("Print", &print);

    mapper.refreshAction(&print, -1, nullptr, false, "");
    // The second refresh is deliberate. If the old suffix were not cut off first, the tip would
    // end with both reasons, #1 and #2; the checks expect #2 alone.
    mapper.refreshAction(&print, -1, nullptr, false, "");
    EXPECT_FALSE(print.isEnabled());
    EXPECT_EQ(print.toolTip(), "Print the plan - Unavailable: Refused Print #2");
    EXPECT_EQ(print.statusTip(), "Prints the plan - Unavailable: Refused Print #2");

    // Forced: the manager is not asked and the given reason shows.
    const int asked = manager.asked;
    mapper.refreshAction(&print, -1, nullptr, true, "The plan is read-only.");
    EXPECT_EQ(manager.asked, asked);
    EXPECT_EQ(print.toolTip(), "Print the plan - Unavailable: The plan is read-only.");

    // A never-recorded action, and one that becomes available again.
    QAction stray("Stray", nullptr);
    // Two stacked suffixes check that the text is cut at the first " - Unavailable: ". Cutting at
    // the last one would keep "left from before" in the tip.
    stray.setToolTip("Stray - Unavailable: left from before - Unavailable: x");
    mapper.refreshAction(&stray, -1, nullptr, false, "");
    EXPECT_FALSE(stray.isEnabled());
    EXPECT_EQ(stray.toolTip(), "Stray - Unavailable: Could not find the action.");

    QAction save("Save", nullptr);
    save.setToolTip("Save - Unavailable: old");
    save.setEnabled(false);
    mapper.addAction("Save", &save);
    // Manager allows "Save" but still fills in a reason. The refresh must ignore that text, enable
    // the action and strip the old suffix, which leaves the plain "Save".
    mapper.refreshAction(&save, -1, nullptr, false, "");
    EXPECT_TRUE(save.isEnabled());
    EXPECT_EQ(save.toolTip(), "Save");
}

TEST(StoredSlot, ConnectsOrReportsWhy)
{
    QAction sender("Go", nullptr);
    QAction receiver("Target", nullptr);
    // An empty slot name or a null receiver means there is nothing to connect, and both count as
    // success, not as a failed connection.
    EXPECT_EQ(OVSlotQt(&receiver, "").connect(&sender, SIGNAL(triggered())), OVErrC_ok);
    EXPECT_EQ(OVSlotQt(nullptr, SLOT(toggle())).connect(&sender, SIGNAL(triggered())), OVErrC_ok);

    // toggle() has no effect on an action that isn't checkable, so without this line isChecked()
    // would stay false even with a working connection.
    receiver.setCheckable(true);
    EXPECT_EQ(OVSlotQt(&receiver, SLOT(toggle())).connect(&sender, SIGNAL(triggered())), OVErrC_ok);
    sender.trigger();
    EXPECT_TRUE(receiver.isChecked());

    // The leading "1" is the mark that Qt's SLOT() macro puts before a signature, and SIGNAL()
    // puts "2". Writing it by hand gives a well-formed slot string whose method does not exist,
    // and both marks show up in the error text.
    const int status = OVSlotQt(&receiver, "1no_such_slot()").connect(&sender, SIGNAL(triggered()));
    EXPECT_EQ(severityOf(status), 2);
    EXPECT_EQ(
        OVError::instance()->pendingAspect(0), "Could not connect 2triggered() to 1no_such_slot()");
    // The failed connection left its error pending. It is dropped only after its text has been
    // read above.
    dropPendingErrors();
}

// On cancel the two questions differ: the text prompt gives an empty string and not the draft,
// while the choice gives the entry at the default index, here 1, so "b".
TEST(ScriptPrompter, AsksThroughTheInputDialogsTitledWithTheScript)
{
    OvTest::BoxRecorder questions;
    OVScriptPrompterQt prompter;
    // The umlauts show that the text survives the way through Qt's strings. The answer is not
    // among the offered choices either, and promptChoice still hands it back unchanged.
    questions.answer = "Überprüfung";
    EXPECT_EQ(prompter.promptText("Weekly report", "Name:", "draft"), "Überprüfung");
    EXPECT_EQ(prompter.promptChoice("Weekly report", "Pick:", { "a", "b", "c" }, 1, false),
        "Überprüfung");
    questions.cancel = true;
    EXPECT_EQ(prompter.promptText("Weekly report", "Name:", "draft"), "");
    EXPECT_EQ(prompter.promptChoice("Weekly report", "Pick:", { "a", "b", "c" }, 1, false), "b");
    // Cancelled questions are recorded like answered ones, so four calls give four entries in call
    // order. For a choice the record holds the title, the entries and the default index.
    EXPECT_EQ(questions.asked,
        (std::vector<std::string> { "Weekly report|Name:|draft", "Weekly report|a,b,c|1",
            "Weekly report|Name:|draft", "Weekly report|a,b,c|1" }));
}

TEST(QtValues, DatesKeepTheirDay)
{
    const QDate leapDay(2024, 2, 29);
    const OVDate midnight = fromQDate(leapDay);
    // Month and day of the month count from 0 in OVDateDetails, so 29 February reads as month 1
    // and day 28.
    const OVDateDetails day(midnight, 90001);
    EXPECT_EQ(day.m_year, 2024);
    EXPECT_EQ(day.m_month, 1);
    EXPECT_EQ(day.m_dayMonth, 28);
    EXPECT_EQ(day.m_hour + day.m_minute + day.m_second, 0);
    EXPECT_EQ(toQDate(midnight), leapDay);

    OVDateDetails afternoon;
    // Counted from 0, month 11 and day 30 are 31 December. Year, month and day all differ from the
    // leap day, so a date part taken from the wrong argument would show.
    afternoon.m_year = 2026;
    afternoon.m_month = 11;
    afternoon.m_dayMonth = 30;
    afternoon.m_hour = 13;
    afternoon.m_minute = 45;
    afternoon.m_second = 10;
    // The day comes from the first argument and the time from the second, which gives 29 February
    // 2024 at 13:45:10.
    const OVDate moved = fromQDateWithTime(leapDay, afternoon.toDate(90001));
    const OVDateDetails both(moved, 90001);
    EXPECT_EQ(toQDate(moved), leapDay);
    EXPECT_EQ(both.m_hour, 13);
    EXPECT_EQ(both.m_minute, 45);
    EXPECT_EQ(both.m_second, 10);
}

TEST(QtValues, ItemsCarryTextIdAndColour)
{
    // Channels are percentages scaled to 0 to 255 with the fraction cut off: 50 gives 127.5 and so
    // 127, and 33.3 gives 84.9 and so 84. Values outside the range are clamped, 150 to 255 and -20
    // to 0.
    const std::tuple<OVColour, QColor> colours[] = {
        { OVColour(100, 50, 0), QColor(255, 127, 0) },
        { OVColour(0, 0, 0, 10), QColor(0, 0, 0) }, // opacity not used
        { OVColour(150, -20, 33.3), QColor(255, 0, 84) }, // out of range is brought in
    };
    for (const auto& [colour, expected] : colours)
        EXPECT_EQ(toQColor(colour), expected) << expected.name().toStdString();

    // No table widget takes this item over, so the unique_ptr has to delete it.
    std::unique_ptr<QTableWidgetItem> item(
        makeTableItem(OVTableEntry("Müller", 42, OVColour(100, 50, 0))));
    EXPECT_EQ(item->text(), QString::fromUtf8("Müller"));
    EXPECT_EQ(item->data(Qt::UserRole).toInt(), 42);
    EXPECT_EQ(item->background().color(), QColor(255, 127, 0));
    // The style is checked besides the colour because a brush can hold a colour and still paint
    // nothing when its style is NoBrush.
    EXPECT_EQ(item->background().style(), Qt::SolidPattern);
}

// A table of rows "r<row>" with the numbers 0 to rows-1 in reverse in column 1.
void fillTable(OVTable& table, int rows, bool rowHeaders)
{
    // The size is given as columns, then rows, and cells are addressed in the same order.
    table.resize(2, rows);
    table.setUseRowHeaders(rowHeaders);
    table.setColumnHeader(OVTableEntry("Name"), 0);
    table.setColumnHeader(OVTableEntry("Rank"), 1);
    for (int r = 0; r < rows; ++r) {
        table.setRowHeader(OVTableEntry(std::to_string(r)), r);
        // The cell's id is its row number, which is how the tests later select a row by id
        // whatever the sort order.
        table.setCell(OVTableEntry("r" + std::to_string(r), r), 0, r);
        char rank[16];
        // The widget sorts these as text, so zero padding keeps text order equal to number order.
        // With 60 rows, row 0 gets "059" and row 59 gets "000".
        std::snprintf(rank, sizeof rank, "%03d", rows - 1 - r);
        table.setCell(OVTableEntry(rank), 1, r);
    }
}

TEST(QtValues, RefillingATableKeepsTheUsersSortAndScroll)
{
    OVTable table;
    fillTable(table, 60, false);
    QTableWidget widget;
    // The widget is kept small so that 60 rows don't fit and the scroll bar has a range to move
    // in.
    widget.resize(300, 200);
    widget.show();
    EXPECT_EQ(fillTableWidget(table, &widget, OVIdList()), OVErrC_ok);
    // Without row headers an empty widget sorts by the first column.
    EXPECT_EQ(widget.horizontalHeader()->sortIndicatorSection(), 0);
    EXPECT_EQ(widget.horizontalHeaderItem(1)->text(), "Rank");

    // These two calls play the user: sorted by rank downwards, "059" (r0) comes first, and the
    // view is then scrolled to 20. The refill below must keep both.
    widget.sortByColumn(1, Qt::DescendingOrder);
    widget.verticalScrollBar()->setValue(20);
    OVIdList selected;
    selected.add(5, -1);
    selected.add(99, -1); // beyond the table
    fillTable(table, 60, false);
    EXPECT_EQ(fillTableWidget(table, &widget, selected), OVErrC_ok);
    EXPECT_EQ(widget.horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(widget.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(widget.item(0, 1)->text(), "059");
    // The selected row stands far above the scrolled position, yet selecting it must not move the
    // view.
    EXPECT_EQ(widget.verticalScrollBar()->value(), 20);
    const QList<QTableWidgetItem*> chosen = widget.selectedItems();
    // Two items are the two cells of one row: id 5 selects its whole row, and id 99 matches
    // nothing and is passed over.
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0]->text(), "r5");

    // With row headers an empty widget sets no sort column.
    QTableWidget fresh;
    OVTable headed;
    fillTable(headed, 3, true);
    fillTableWidget(headed, &fresh, OVIdList());
    EXPECT_EQ(fresh.horizontalHeader()->sortIndicatorSection(), -1);
    // Without a sort the rows stay in table order. Sorted by rank, r2 with "000" would come first.
    EXPECT_EQ(fresh.item(0, 0)->text(), "r0");
    EXPECT_EQ(fresh.verticalHeaderItem(2)->text(), "2");
}

} // namespace
