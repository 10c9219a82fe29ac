// Tests of the pictures: every path the windows name loads at its size, and the icon sheet.
#include "tests/LibGui/qt/guitest.h"
#include "tests/common/windowwait.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <set>

namespace {

// One row of the table that drives both tests: the load test checks the size, while the icon sheet
// uses just the path.
struct Picture
{
    // Passed to the loader exactly as it stands, so each written form is itself under test;
    // resourceOf reduces it for comparing, not for loading.
    const char* path; // as the windows write it
    // Zero picks the other branch of the load test, which demands 256 by 256, so a picture with
    // another size needs its real number here. Both dimensions are checked against one value, so a
    // picture that is not square cannot be described.
    int size; // width and height in pixels; 0 for the application images (256)
};

// Every image path of the planner windows and the editor, in each form they
// are written in; ":images/…", ":/images/…" and ":///images/…" name one
// resource.
const Picture pictures[] = {
    { ":///images/original/OmvariDiary.png", 0 },
    { ":///images/original/OmvariProject.png", 0 },
    { ":/LibGui/images/16/Forward.png", 16 },
    { ":/LibGui/images/16/Help.png", 16 },
    { ":/LibGui/images/32/Add.png", 32 },
    { ":/LibGui/images/32/Clock.png", 32 },
    { ":/LibGui/images/32/Close.png", 32 },
    { ":/LibGui/images/32/Collapse.png", 32 },
    { ":/LibGui/images/32/DB.png", 32 },
    { ":/LibGui/images/32/Delete.png", 32 },
    { ":/LibGui/images/32/Edit.png", 32 },
    { ":/LibGui/images/32/Expand.png", 32 },
    { ":/LibGui/images/32/Forward.png", 32 },
    { ":/LibGui/images/32/Group.png", 32 },
    { ":/LibGui/images/32/Grow.png", 32 },
    { ":/LibGui/images/32/Help.png", 32 },
    { ":/LibGui/images/32/Home.png", 32 },
    { ":/LibGui/images/32/Import.png", 32 },
    { ":/LibGui/images/32/Link.png", 32 },
    { ":/LibGui/images/32/Menu.png", 32 },
    { ":/LibGui/images/32/Next.png", 32 },
    { ":/LibGui/images/32/Person.png", 32 },
    { ":/LibGui/images/32/Previous.png", 32 },
    { ":/LibGui/images/32/Settings.png", 32 },
    { ":/LibGui/images/32/Tick.png", 32 },
    { ":/LibGui/images/32/Warning.png", 32 },
    { ":/images/128/Calendar.png", 128 },
    { ":/images/128/OmvariDiary.png", 128 },
    { ":/images/128/OmvariProject.png", 128 },
    { ":/images/16/Calendar.png", 16 },
    { ":/images/16/Person.png", 16 },
    { ":/images/16/TimeSpent.png", 16 },
    { ":/images/32/AddAddress.png", 32 },
    { ":/images/32/AddAppointment.png", 32 },
    { ":/images/32/AddJournal.png", 32 },
    { ":/images/32/AddPerson.png", 32 },
    { ":/images/32/AddTodo.png", 32 },
    { ":/images/32/AdjustComplete.png", 32 },
    { ":/images/32/BaselineDate.png", 32 },
    { ":/images/32/BaselineGood.png", 32 },
    { ":/images/32/CalGoDate.png", 32 },
    { ":/images/32/CalGoToday.png", 32 },
    { ":/images/32/CalLastDay.png", 32 },
    { ":/images/32/CalLastMonth.png", 32 },
    { ":/images/32/CalLastWeek.png", 32 },
    { ":/images/32/CalLastYear.png", 32 },
    { ":/images/32/CalNextDay.png", 32 },
    { ":/images/32/CalNextMonth.png", 32 },
    { ":/images/32/CalNextWeek.png", 32 },
    { ":/images/32/CalNextYear.png", 32 },
    { ":/images/32/Calculate.png", 32 },
    { ":/images/32/CalculateDone.png", 32 },
    { ":/images/32/ChangeUser.png", 32 },
    { ":/images/32/Collapse.png", 32 },
    { ":/images/32/CommandClear.png", 32 },
    { ":/images/32/CommandRun.png", 32 },
    { ":/images/32/CommandRunAll.png", 32 },
    { ":/images/32/CommandSkip.png", 32 },
    { ":/images/32/Compact.png", 32 },
    { ":/images/32/CompleteRunning.png", 32 },
    { ":/images/32/Copy.png", 32 },
    { ":/images/32/Cut.png", 32 },
    { ":/images/32/Day.png", 32 },
    { ":/images/32/Delete.png", 32 },
    { ":/images/32/Edit.png", 32 },
    { ":/images/32/Exit.png", 32 },
    { ":/images/32/Find.png", 32 },
    { ":/images/32/First.png", 32 },
    { ":/images/32/FirstPlan.png", 32 },
    { ":/images/32/GoSession.png", 32 },
    { ":/images/32/Last.png", 32 },
    { ":/images/32/LastPlan.png", 32 },
    { ":/images/32/LinkActive.png", 32 },
    { ":/images/32/LockAll.png", 32 },
    { ":/images/32/LockDay.png", 32 },
    { ":/images/32/LockSession.png", 32 },
    { ":/images/32/LockTaskAll.png", 32 },
    { ":/images/32/LockTaskDay.png", 32 },
    { ":/images/32/Month.png", 32 },
    { ":/images/32/MovePlanDown.png", 32 },
    { ":/images/32/MovePlanUp.png", 32 },
    { ":/images/32/NewChild.png", 32 },
    { ":/images/32/NewSibling.png", 32 },
    { ":/images/32/Next.png", 32 },
    { ":/images/32/NextPlan.png", 32 },
    { ":/images/32/Paste.png", 32 },
    { ":/images/32/PasteAs.png", 32 },
    { ":/images/32/Plan.png", 32 },
    { ":/images/32/PlanMenu.png", 32 },
    { ":/images/32/Postpone.png", 32 },
    { ":/images/32/PostponeDay.png", 32 },
    { ":/images/32/Redo.png", 32 },
    { ":/images/32/Refresh.png", 32 },
    { ":/images/32/SortApplication.png", 32 },
    { ":/images/32/SortTime.png", 32 },
    { ":/images/32/StartSession.png", 32 },
    { ":/images/32/StopSession.png", 32 },
    { ":/images/32/Summary.png", 32 },
    { ":/images/32/TimePredicted.png", 32 },
    { ":/images/32/TimeSpent.png", 32 },
    { ":/images/32/TodoComplete.png", 32 },
    { ":/images/32/Tree.png", 32 },
    { ":/images/32/Undo.png", 32 },
    { ":/images/32/UnlockAll.png", 32 },
    { ":/images/32/UnlockDay.png", 32 },
    { ":/images/32/UnlockTaskAll.png", 32 },
    { ":/images/32/UnlockTaskDay.png", 32 },
    { ":/images/32/Week.png", 32 },
    { ":/images/original/OmvariProject.png", 0 },
    { ":images/16/Address.png", 16 },
    { ":images/16/AppointComplete.png", 16 },
    { ":images/16/AppointOther.png", 16 },
    { ":images/16/AppointOtherComplete.png", 16 },
    { ":images/16/Appointment.png", 16 },
    { ":images/16/BaselineGood.png", 16 },
    { ":images/16/BaselineMarg.png", 16 },
    { ":images/16/BaselinePoor.png", 16 },
    { ":images/16/BaselineProg.png", 16 },
    { ":images/16/Calculate.png", 16 },
    { ":images/16/DoPlanning.png", 16 },
    { ":images/16/Empty.png", 16 },
    { ":images/16/Journal.png", 16 },
    { ":images/16/Person.png", 16 },
    { ":images/16/Tick.png", 16 },
    { ":images/16/TimeAvail.png", 16 },
    { ":images/16/TimePlanned.png", 16 },
    { ":images/16/TimePredicted.png", 16 },
    { ":images/16/TimeSpent.png", 16 },
    { ":images/16/Todo.png", 16 },
    { ":images/16/TodoComplete.png", 16 },
    { ":images/16/TodoOther.png", 16 },
    { ":images/16/TodoOtherComplete.png", 16 },
    { ":images/16/TodoOtherPending.png", 16 },
    { ":images/16/TodoPending.png", 16 },
    { ":images/32/DiaryAlertW.png", 32 },
    { ":images/32/DiaryDueW.png", 32 },
    { ":images/32/DiaryNoAlertW.png", 32 },
    { ":images/32/DiaryWarningW.png", 32 },
    { ":images/32/Find.png", 32 },
    { ":images/32/ProjectAlertW.png", 32 },
    { ":images/32/ProjectDueW.png", 32 },
    { ":images/32/ProjectNoAlertW.png", 32 },
    { ":images/32/ProjectWarningW.png", 32 },
};

// The resource that a written path names.
QString resourceOf(const char* path)
{
    QString resource = QString::fromLatin1(path);
    // One leading character goes per pass, so any mix of colons and slashes is removed:
    // ":///images/original/OmvariProject.png" and ":/images/original/OmvariProject.png" both
    // become "images/original/OmvariProject.png". Slashes further in stay, and a LibGui path keeps
    // its "LibGui/" prefix, so ":/LibGui/images/32/Edit.png" and ":/images/32/Edit.png" remain two
    // resources. An empty string ends the loop.
    while (resource.startsWith(':') || resource.startsWith('/'))
        resource.remove(0, 1);
    return resource;
}

// The most opaque pixel of the picture's outer edge: a shape that reaches
// the edge was cut off when drawn.
int edgeAlpha(const QImage& image)
{
    // Starting at 0, the alpha of a fully transparent pixel, means a clear edge gives 0 and a
    // single solid edge pixel gives 255.
    int most = 0;
    const int w = image.width();
    const int h = image.height();
    // Top and bottom rows first, then the left and right columns below. The corners are read by
    // both loops, which cannot change a maximum.
    for (int i = 0; i < w; ++i)
        most = std::max(
            { most, image.pixelColor(i, 0).alpha(), image.pixelColor(i, h - 1).alpha() });
    for (int i = 0; i < h; ++i)
        most = std::max(
            { most, image.pixelColor(0, i).alpha(), image.pixelColor(w - 1, i).alpha() });
    return most;
}

// Tells a drawn picture from a blank one. A pixel counts from alpha 129 upwards, so a faint shadow
// or a lightly smoothed outline alone leaves the picture blank.
bool hasOpaquePixel(const QImage& image)
{
    // The scan stops at the first pixel that counts; a blank picture is read to the end.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > 128)
                return true;
        }
    }
    return false;
}

TEST(Pictures, EveryPathLoadsAnImageOfItsSize)
{
    // The two kinds of check differ in reach: a path that does not load ends the whole test at the
    // ASSERT, leaving later rows unchecked, while a wrong size or edge is recorded and the loop
    // goes on.
    for (const Picture& picture : pictures) {
        // Adds the path to each failure message of this pass, since the checks below would
        // otherwise not say which row failed.
        SCOPED_TRACE(picture.path);
        const QImage image(QString::fromLatin1(picture.path));
        // Must come before the pixel checks, which need an image with at least one row and column.
        ASSERT_FALSE(image.isNull());
        if (picture.size > 0) {
            EXPECT_EQ(image.width(), picture.size);
            EXPECT_EQ(image.height(), picture.size);
        } else {
            EXPECT_EQ(image.width(), 256);
            EXPECT_EQ(image.height(), 256);
        }
        // Shapes stand on a transparent ground, and only the empty icon is blank.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        // A picture stored without an alpha channel becomes opaque everywhere in the conversion,
        // so it fails here. Softened edge pixels pass up to alpha 127.
        EXPECT_LT(edgeAlpha(argb), 128);
        // The slash makes the whole file name match, so a name that merely ends in "Empty.png" is
        // still expected to show something.
        const bool empty = QString::fromLatin1(picture.path).endsWith(QLatin1String("/Empty.png"));
        // Works in both directions: a blank picture under another name fails, and so does an
        // Empty.png with something drawn on it.
        EXPECT_EQ(hasOpaquePixel(argb), !empty);
    }
}

// Each picture at its own size and at 16 pixels, with its name.
class IconSheet : public QWidget
{
public:
    IconSheet()
    {
        // Holds the reduced names, because the table lists some resources in two forms:
        // ":/images/16/Person.png" and ":images/16/Person.png" share one cell.
        std::set<QString> shown;
        auto* grid = new QGridLayout(this);
        grid->setHorizontalSpacing(14);
        grid->setVerticalSpacing(6);
        const int columns = 10;
        // Counts the cells placed, not the table rows, so a skipped duplicate leaves no gap in the
        // grid.
        int cell = 0;
        for (const Picture& picture : pictures) {
            const QString resource = resourceOf(picture.path);
            if (!shown.insert(resource).second)
                continue;
            const QPixmap pixmap(QString::fromLatin1(picture.path));
            auto* own = new QLabel(this);
            own->setPixmap(pixmap);
            auto* small = new QLabel(this);
            // Scaled from the picture at its own size, with smoothing, to show how a 32 or 128
            // pixel drawing reads when small; a 16 pixel picture simply appears twice.
            small->setPixmap(pixmap.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            // Keeps the last two parts, the size folder and the file: "images/32/Edit.png" gives
            // "32/Edit.png". The LibGui picture of the same size and name gets the same caption.
            auto* name = new QLabel(resource.section('/', -2), this);
            QFont font = name->font();
            font.setPointSize(7);
            name->setFont(font);
            // Created without a parent; addLayout below hands it to the grid, which then owns it.
            // The labels belong to the sheet from the start.
            auto* box = new QGridLayout;
            box->addWidget(own, 0, 0, Qt::AlignCenter);
            box->addWidget(small, 0, 1, Qt::AlignCenter);
            // Spans both columns, so a long name does not push the two pictures apart.
            box->addWidget(name, 1, 0, 1, 2, Qt::AlignLeft);
            // Fills row by row: with 10 columns, cell 23 lands in row 2, column 3, both counted
            // from 0.
            grid->addLayout(box, cell / columns, cell % columns);
            ++cell;
        }
        // A rule without a selector also reaches the child labels, so the transparent pictures and
        // their names all stand on white.
        setStyleSheet(QStringLiteral("background: white;"));
    }
};

TEST(Layout, IconSheet)
{
    // The skip leaves the test at once, so no window is built without a real screen.
    if (!OvTest::onRealScreen())
        GTEST_SKIP() << "runs under xvfb-run";
    IconSheet sheet;
    sheet.show();
    // Stops the test if the window does not appear in time, because the layout checks and the
    // screenshot need it on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet, OvTest::windowHangGuardMs));
    // Comes before the checks, so that they and the screenshot see the final positions.
    OvTest::settleLayouts();
    // Joining the problems into one text and comparing it with the empty one makes a failure print
    // the full list.
    EXPECT_EQ(OvTest::layoutProblems(&sheet).join('\n').toStdString(), "");
    EXPECT_FALSE(OvTest::saveScreenshot(&sheet, "icon_sheet").isEmpty());
}

} // namespace
