// The image browser's selection and the image relays.
#include "LibImage/qt/ovimagebrowserqt.h"
#include "LibImage/qt/ovimagecacheqt.h"
#include "LibImage/qt/ovimageqt.h"

#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QPen>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Omvari;

namespace {

// A browser over images a, b, c in that order, laid out in a row 400 apart,
// with the scene's selection wired to the browser.
struct Browser
{
    OVImageBrowserQt scene;
    // The scene owns the rectangles that addRect() creates, so these are borrowed pointers, valid
    // only while scene lives.
    std::map<std::string, QGraphicsRectItem*> items;
    // The spy takes the address of scene, so it must stay declared after it: members are built in
    // declaration order and destroyed in reverse.
    QSignalSpy selected { &scene, &OVImageBrowserQt::image_selected };

    explicit Browser(const std::vector<std::string>& names = { "a", "b", "c" })
    {
        // The browser always knows a, b and c, whatever names were passed in. A test passing other
        // names gets items in the scene that the browser cannot place.
        scene.setImageNames({ "a", "b", "c" });
        int x = 0;
        for (const std::string& name : names) {
            QGraphicsRectItem* item = scene.addRect(x, 0, 100, 80);
            // Without this flag setSelected(true) has no effect on an item.
            item->setFlag(QGraphicsItem::ItemIsSelectable);
            // The name under data key 0 links an item to the browser's list; frames carry it under
            // the same key.
            item->setData(0, QString::fromStdString(name));
            items[name] = item;
            x += 400;
        }
        QObject::connect(
            &scene, &QGraphicsScene::selectionChanged, &scene, &OVImageBrowserQt::selected_changed);
    }
    void select(const std::vector<std::string>& names)
    {
        // Each setSelected() emits selectionChanged, so the browser reacts after every single name
        // and not once for the finished selection.
        for (const std::string& name : names)
            items[name]->setSelected(true);
    }
    QPointF centre(const std::string& name) const
    {
        return items.at(name)->sceneBoundingRect().center();
    }
};

TEST(ImageBrowser, SelectionFollowsBrowsingOrderAndFramesEachImage)
{
    Browser browser;
    browser.select({ "c", "a", "b" });
    EXPECT_EQ(browser.scene.selection(), (QStringList { "a", "b", "c" }));
    ASSERT_EQ(browser.scene.frameCount(), 3);
    auto* frame = static_cast<QGraphicsRectItem*>(browser.scene.frame(0));
    EXPECT_EQ(frame->pen().color(), QColor(255, 0, 0, 255));
    EXPECT_EQ(frame->pen().width(), 4);
    EXPECT_EQ(frame->brush().style(), Qt::NoBrush);
    // The image's outline grows by 1 at the top and left, by 2 at the bottom and right.
    EXPECT_EQ(frame->rect(), browser.items["a"]->boundingRect().adjusted(-1, -1, 2, 2));
    EXPECT_EQ(frame->data(0).toString(), "a");
    // c was current after the first selection; a became current later.
    ASSERT_GE(browser.selected.count(), 1);
    EXPECT_EQ(browser.selected.last().at(0).toString(), "a");
}

TEST(ImageBrowser, ClickMakesTheOnlySelectionAndRepeatsNothing)
{
    Browser browser;
    EXPECT_EQ(browser.scene.selectAt(browser.centre("b")), 0);
    EXPECT_EQ(browser.scene.selection(), QStringList { "b" });
    EXPECT_EQ(browser.scene.frameCount(), 1);
    ASSERT_EQ(browser.selected.count(), 1);
    EXPECT_EQ(browser.selected.at(0).at(0).toString(), "b");

    // Clicking the image that is already selected must not announce it again, so the count stays
    // at 1.
    browser.scene.selectAt(browser.centre("b"));
    EXPECT_EQ(browser.selected.count(), 1);
    // Empty space selects nothing and keeps the selection.
    browser.scene.selectAt(QPointF(250, 40));
    EXPECT_EQ(browser.scene.selection(), QStringList { "b" });
}

TEST(ImageBrowser, UnknownNamesLeaveTheSelectionEmpty)
{
    Browser browser({ "x", "y" });
    browser.select({ "x", "y" });
    EXPECT_TRUE(browser.scene.selection().isEmpty());
    EXPECT_EQ(browser.scene.frameCount(), 0);
    EXPECT_EQ(browser.selected.count(), 0);
}

TEST(ImageBrowser, APressNeverLeavesTheBrowserWithoutSelection)
{
    Browser browser;
    // Nothing is selected when selected_changed() is called by hand, so the stored position, the
    // centre of c, has to supply the selection. It is used once: afterwards it reads (0, 0) again.
    browser.scene.setPressPosition(browser.centre("c"));
    browser.scene.selected_changed();
    EXPECT_EQ(browser.scene.selection(), QStringList { "c" });
    EXPECT_EQ(browser.scene.pressPosition(), QPointF(0, 0));
}

TEST(ImageBrowser, ViewsScrollToASingleFrameOnly)
{
    Browser browser;
    QGraphicsView view(&browser.scene);
    // At 200 wide the view cannot show a at 0 and c at 800 together, so reaching c needs
    // scrolling.
    view.resize(200, 150);
    view.show();
    view.centerOn(browser.centre("a"));
    const int start = view.horizontalScrollBar()->value();
    // Selecting a alone gives one frame, but the view is already centred there; adding c gives two
    // frames, and the view must stay put.
    browser.select({ "a", "c" });
    EXPECT_EQ(view.horizontalScrollBar()->value(), start);
    // c is still selected here, and selecting it again would emit no change without this.
    browser.scene.clearSelection();
    browser.select({ "c" });
    EXPECT_GT(view.horizontalScrollBar()->value(), start);
}

TEST(ImageRelays, PassRequestsOnUnchanged)
{
    OVImageCacheQt cache;
    QSignalSpy cached(&cache, &OVImageCacheQt::create_image);
    // The blank in the path shows that the name is relayed without being encoded or split.
    cache.image_needs_creating(QStringLiteral("/pictures/a b.png"));
    ASSERT_EQ(cached.count(), 1);
    EXPECT_EQ(cached.at(0).at(0).toString(), "/pictures/a b.png");
    OVImageQt image;
    QSignalSpy announced(&image, &OVImageQt::create_image);
    image.requestImage(QStringLiteral("c.png"));
    EXPECT_EQ(announced.count(), 1);
}

} // namespace
