// Window geometry and tab memory, themes and the dialog lookup.
#include "tests/LibGui/qt/guitest.h"

#include "LibCore/error/overror.h"
#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/kernel/ovwindowqt.h"
#include "tests/common/windowwait.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Omvari;
using OvTest::TempParams;

namespace {

// The table of stored geometries against the available area they are fitted to.
TEST(WindowGeometry, FitsStoredGeometryToTheAvailableArea)
{
    struct Case
    {
        const char* name;
        QRect stored;
        QSize area;
        QRect expected;
    };
    // Each axis is fitted alone, and a position that does not fit goes to 0 rather than back by
    // the excess: 1500 + 800 = 2300 is past 1920, so x becomes 0 and y stays 50. A size is cut
    // only when it exceeds the area itself, as 2500 to 1920. Ending exactly on the edge, 1120 +
    // 800 = 1920, still counts as inside.
    const Case cases[] = {
        { "inside stays", QRect(100, 50, 800, 600), QSize(1920, 1080), QRect(100, 50, 800, 600) },
        { "right edge past the area", QRect(1500, 50, 800, 600), QSize(1920, 1080),
            QRect(0, 50, 800, 600) },
        { "wider than the area", QRect(10, 50, 2500, 600), QSize(1920, 1080),
            QRect(0, 50, 1920, 600) },
        { "bottom edge past the area", QRect(10, 900, 800, 600), QSize(1920, 1080),
            QRect(10, 0, 800, 600) },
        { "negative position", QRect(-5, -1, 800, 600), QSize(1920, 1080), QRect(0, 0, 800, 600) },
        { "ends on the edge", QRect(1120, 480, 800, 600), QSize(1920, 1080),
            QRect(1120, 480, 800, 600) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(OVWindowQt::fitToArea(c.stored, c.area), c.expected) << c.name;
}

// A window about to show is brought into the screen's available area, whose
// corner need not be the screen's.
TEST(WindowGeometry, KeptWithinTheArea)
{
    // The area spans x 0 to 1280 and y 32 to 720. Unlike fitToArea, withinArea shifts a frame only
    // as far as needed: 1100 + 400 is past 1280, so x becomes 1280 - 400 = 880. A frame larger
    // than the area takes the area's corner and length on that axis, as 900 high at y 50 becomes
    // 688 at y 32.
    const QRect area(0, 32, 1280, 688);
    const struct
    {
        const char* name;
        QRect frame;
        QRect expected;
    } cases[] = {
        { "inside stays", QRect(100, 100, 400, 300), QRect(100, 100, 400, 300) },
        { "past the right edge", QRect(1100, 100, 400, 300), QRect(880, 100, 400, 300) },
        { "above the area", QRect(100, 0, 400, 300), QRect(100, 32, 400, 300) },
        { "wider than the area", QRect(-6000, 100, 13704, 300), QRect(0, 100, 1280, 300) },
        { "taller than the area", QRect(100, 50, 400, 900), QRect(100, 32, 400, 688) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(OVWindowQt::withinArea(c.frame, area), c.expected) << c.name;
}

TEST(WindowGeometry, RestoresWhatWasStored)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> keys;
        bool maximised;
        QRect expected; // null: the designed geometry stays
    };
    // Width and height must both be there and not empty, or nothing stored is used, the position
    // included: with the height missing, x 10 and y 20 are ignored too. A stored "w.max" of "1"
    // maximises the window whatever the other keys hold.
    const Case cases[] = {
        { "first show", {}, false, QRect() },
        { "max wins over the rest",
            { { "w.max", "1" }, { "w.x", "10" }, { "w.y", "10" }, { "w.width", "300" },
                { "w.height", "200" } },
            true, QRect() },
        { "height missing", { { "w.x", "10" }, { "w.y", "20" }, { "w.width", "300" } }, false,
            QRect() },
        { "empty height", { { "w.width", "300" }, { "w.height", "" } }, false, QRect() },
        { "stored and inside",
            { { "w.x", "10" }, { "w.y", "20" }, { "w.width", "300" }, { "w.height", "200" } },
            false, QRect(10, 20, 300, 200) },
    };
    for (const Case& c : cases) {
        // A new store for each row, so that keys of one case cannot leak into the next.
        TempParams params;
        for (const auto& [tag, value] : c.keys)
            params.set(tag, value);
        QWidget window;
        window.setObjectName("w");
        // The designed geometry, different from the stored values in position and size, so the
        // check can tell which of the two was used.
        window.setGeometry(40, 30, 220, 110);
        EXPECT_EQ(OVWindowQt::restoreWindowGeometry(&window), OVErrC_ok) << c.name;
        EXPECT_EQ(bool(window.windowState() & Qt::WindowMaximized), c.maximised) << c.name;
        const QRect expected = c.expected.isNull() ? QRect(40, 30, 220, 110) : c.expected;
        // The size of a maximised window is up to the platform, so only the state is checked for
        // it.
        if (!c.maximised) {
            EXPECT_EQ(QRect(window.pos(), window.size()), expected) << c.name;
        }
    }
}

// A window designed larger than the screen (the offscreen one is 800 x 600)
// first opens within it.
TEST(WindowGeometry, FirstShowFitsTheDesignedSizeToTheScreen)
{
    TempParams params;
    QWidget window;
    window.setObjectName("w");
    window.resize(1359, 884);
    EXPECT_EQ(OVWindowQt::restoreWindowGeometry(&window), OVErrC_ok);
    const QSize area = window.screen()->availableGeometry().size();
    // At most nine tenths of the area on each side: 800 by 600 gives 720 by 540. Multiplying first
    // matters, since 9 / 10 alone is 0 in integers.
    EXPECT_LE(window.width(), area.width() * 9 / 10);
    EXPECT_LE(window.height(), area.height() * 9 / 10);
}

// A window that starts maximised and is then restored comes back within the screen, whether
// its normal size was never stored (the designed size is larger than the screen) or was stored
// larger than this screen; and a maximised window saves the geometry it is restored to.
TEST(WindowGeometry, RestoredFromMaximisedLiesWithinTheScreen)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> keys;
    } cases[] = {
        { "size never stored", { { "w.max", "1" } } },
        { "stored larger than the screen",
            { { "w.max", "1" }, { "w.x", "40" }, { "w.y", "30" }, { "w.width", "1359" },
                { "w.height", "884" } } },
    };
    // Shared by the first window and its successor, so both begin from the same designed size and
    // take the same steps. It returns nothing because the ASSERT macros need a void function.
    const auto restoreShowAndUnmaximise = [](QWidget& window, const char* name) {
        window.setObjectName("w");
        window.resize(1359, 884); // as designed, larger than the screen
        ASSERT_EQ(OVWindowQt::restoreWindowGeometry(&window), OVErrC_ok) << name;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, OvTest::windowHangGuardMs)) << name;
        ASSERT_TRUE(window.windowState() & Qt::WindowMaximized) << name;
        const QRect maximised = window.geometry();
        window.setWindowState(Qt::WindowNoState);
        // The platform may apply a state change later, so the step is over only when the geometry
        // differs from the maximised one.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.geometry() != maximised; }, OvTest::windowHangGuardMs))
            << name;
    };
    for (const auto& c : cases) {
        // Lives for the whole case: what the first window saves is what the next one reads.
        TempParams params;
        for (const auto& [tag, value] : c.keys)
            params.set(tag, value);
        QWidget window;
        restoreShowAndUnmaximise(window, c.name);
        const QRect area = window.screen()->availableGeometry();
        // The frame is tested, not just the client area, so a title bar or border outside the
        // screen fails as well.
        EXPECT_TRUE(area.contains(window.frameGeometry()))
            << c.name << ": " << window.frameGeometry().width() << "x"
            << window.frameGeometry().height() << " at " << window.x() << "," << window.y();

        // Maximised again and saved: the next start restores to the same place.
        const QRect normal = window.geometry();
        window.setWindowState(Qt::WindowMaximized);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.geometry() != normal; }, OvTest::windowHangGuardMs));
        // While maximised, normalGeometry holds what the window returns to. Only its size is
        // compared here and in the stored keys, not the position.
        ASSERT_EQ(window.normalGeometry().size(), normal.size());
        ASSERT_EQ(OVWindowQt::saveWindowGeometry(&window), OVErrC_ok);
        EXPECT_EQ(params.value("w.max"), "1") << c.name;
        EXPECT_EQ(params.value("w.width"), std::to_string(normal.width())) << c.name;
        EXPECT_EQ(params.value("w.height"), std::to_string(normal.height())) << c.name;
        // Begins at 1359 by 884 again, so the matching size below can only come from the saved
        // keys, also in the case that started with no stored size.
        QWidget next;
        restoreShowAndUnmaximise(next, c.name);
        EXPECT_EQ(next.size(), normal.size()) << c.name;
        EXPECT_TRUE(area.contains(next.frameGeometry())) << c.name;
    }
}

TEST(WindowGeometry, FrameCorrectionIsTheSideExcessOverTheTop)
{
    // First the frame is 8 wide on the left and 0 on top, so the result is 8 - 0 = 8. In the
    // second, 5 at the side is less than 25 on top, and the result is 0 rather than -20. Without a
    // frame it is 0.
    EXPECT_EQ(OVWindowQt::frameCorrection(QRect(0, 0, 816, 608), QRect(8, 0, 800, 600)), 8);
    EXPECT_EQ(OVWindowQt::frameCorrection(QRect(0, 0, 810, 630), QRect(5, 25, 800, 600)), 0);
    EXPECT_EQ(OVWindowQt::frameCorrection(QRect(0, 0, 800, 600), QRect(0, 0, 800, 600)), 0);
}

TEST(WindowGeometry, SavesOnlyTheKeysThatChanged)
{
    TempParams params;
    QWidget window;
    window.setObjectName("w");
    window.setGeometry(40, 30, 220, 110);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, OvTest::windowHangGuardMs));

    ASSERT_EQ(OVWindowQt::saveWindowGeometry(&window), OVErrC_ok);
    // The position is read back from the window instead of expecting 40, because the platform may
    // place a shown window elsewhere.
    EXPECT_EQ(params.value("w.x"), std::to_string(window.pos().x()));
    EXPECT_EQ(params.value("w.width"), "220");
    EXPECT_EQ(params.value("w.height"), "110");
    // Not maximised, and nothing stored: ".max" is left alone.
    EXPECT_EQ(params.value("w.max"), "");

    // An unmoved window writes nothing: the file is not written again.
    ASSERT_TRUE(QFile::remove(params.path()));
    ASSERT_EQ(OVWindowQt::saveWindowGeometry(&window), OVErrC_ok);
    EXPECT_FALSE(QFile::exists(params.path()));

    const QPoint moved = window.pos() + QPoint(15, 7);
    window.move(moved);
    // A move may take effect later; saving before it has arrived would store the old position.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.pos() == moved; }, 120000));
    ASSERT_EQ(OVWindowQt::saveWindowGeometry(&window), OVErrC_ok);
    EXPECT_EQ(params.value("w.x"), std::to_string(window.pos().x()));
    // The width did not change and the file was removed above, yet the value is still there:
    // losing the file loses no key.
    EXPECT_EQ(params.value("w.width"), "220");

    window.setWindowState(Qt::WindowMaximized);
    ASSERT_EQ(OVWindowQt::saveWindowGeometry(&window), OVErrC_ok);
    EXPECT_EQ(params.value("w.max"), "1");
    window.setWindowState(Qt::WindowNoState);
    ASSERT_EQ(OVWindowQt::saveWindowGeometry(&window), OVErrC_ok);
    // Once "1" is stored, leaving the maximised state writes "0"; the key is not emptied.
    // Otherwise the next start would maximise the window again.
    EXPECT_EQ(params.value("w.max"), "0");
}

TEST(WindowTabs, RemembersTheSelectedPageByName)
{
    TempParams params;
    QWidget window;
    // The names of the window and the tab widget build the key, "win.tabs.selectedTab", so both
    // must be set before saving or restoring.
    window.setObjectName("win");
    auto* tabs = new QTabWidget(&window);
    tabs->setObjectName("tabs");
    for (const char* name : { "first", "second", "third" }) {
        auto* page = new QWidget;
        page->setObjectName(name);
        tabs->addTab(page, name);
    }
    // With nothing stored the result is OVErrC_okCancel, not an error, and the current page stays.
    EXPECT_EQ(OVWindowQt::restoreSelectedTab(tabs), OVErrC_okCancel);
    EXPECT_EQ(tabs->currentIndex(), 0);

    tabs->setCurrentIndex(2);
    ASSERT_EQ(OVWindowQt::saveSelectedTab(tabs), OVErrC_ok);
    EXPECT_EQ(params.value("win.tabs.selectedTab"), "third");
    // Moves away from the saved page, so that index 2 below can only come from the restore.
    tabs->setCurrentIndex(0);
    EXPECT_EQ(OVWindowQt::restoreSelectedTab(tabs), OVErrC_ok);
    EXPECT_EQ(tabs->currentIndex(), 2);

    // A stored name that no page bears, as after a page was dropped. Index 1 is neither the first
    // page nor the one restored before, so staying on it shows that the selection was not touched.
    params.set("win.tabs.selectedTab", "gone");
    tabs->setCurrentIndex(1);
    EXPECT_EQ(OVWindowQt::restoreSelectedTab(tabs), OVErrC_okCancel);
    EXPECT_EQ(tabs->currentIndex(), 1);
}

TEST(WindowTheme, StylesOnlyTreesTextsAndScrollContentsAtAnyDepth)
{
    QWidget window;
    window.resize(400, 300);
    // An unstyled level in between: the tree in it has to be found by going deeper than the
    // window's direct children, while the label beside the tree must stay plain.
    auto* inner = new QWidget(&window);
    auto* tree = new QTreeWidget(inner);
    tree->setObjectName("tree");
    auto* text = new QTextEdit(&window);
    text->setObjectName("text");
    auto* label = new QLabel("plain", inner);
    auto* scroll = new QScrollArea(&window);
    auto* content = new QWidget;
    content->setObjectName("content");
    // The scroll area takes ownership of the content and puts it under its own viewport, so this
    // widget is nested as well.
    scroll->setWidget(content);

    // The colour is for the tree and the text, the image for the scroll content. The path leads
    // nowhere on purpose, which fixes the measured size in the expected border-image at 0.
    OVWindowQt::applyTheme(&window, "/no/such/image.png", "rgba(255,255,255,150)");
    // The selector is the widget's object name, which keeps the rule from spreading to children
    // with other names; that is why each styled widget here was given a name.
    EXPECT_EQ(tree->styleSheet(), "#tree\n{\nbackground-color: rgba(255,255,255,150);\n}\n");
    EXPECT_EQ(text->styleSheet(), "#text\n{\nbackground-color: rgba(255,255,255,150);\n}\n");
    // An image that cannot be read measures 0 by 0 and is stretched.
    EXPECT_EQ(content->styleSheet(),
        "#content\n{\nborder-image: url(\"/no/such/image.png\") 0 0 0 0 stretch stretch;\n}\n");
    EXPECT_TRUE(label->styleSheet().isEmpty());
    EXPECT_TRUE(inner->styleSheet().isEmpty());
    EXPECT_TRUE(window.styleSheet().isEmpty());
}

TEST(WindowLookup, FindsTheNearestDialog)
{
    OVDialogQt dialog;
    auto* inner = new QWidget(&dialog);
    auto* deeper = new QLabel(inner);
    EXPECT_EQ(findParentDialog(deeper), &dialog);
    // The search starts at the widget itself, so a dialog finds itself and not something above it.
    EXPECT_EQ(findParentDialog(&dialog), &dialog);
    QMainWindow main;
    auto* field = new QLabel(&main);
    // A main window is no dialog: the search runs out of parents and gives null, the same result
    // as for a null widget.
    EXPECT_EQ(findParentDialog(field), nullptr);
    EXPECT_EQ(findParentDialog(nullptr), nullptr);
}

} // namespace
