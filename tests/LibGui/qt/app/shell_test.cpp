// The shell's windows: application menu, about box, feedback, help viewer, guide panel.
#include "tests/LibGui/qt/guitest.h"
#include "tests/LibGui/qt/identityscope.h"
#include "tests/LibGui/qt/recorders.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/error/overror.h"
#include "LibCore/help/ovhelp.h"
#include "LibCore/help/ovhelpviewer.h"
#include "LibGui/qt/app/ovapppageqt.h"
#include "LibGui/qt/dialogs/ovaboutboxqt.h"
#include "LibGui/qt/dialogs/ovfeedbackqt.h"
#include "LibGui/qt/help/ovguideformqt.h"
#include "LibGui/qt/help/ovhelpviewerqt.h"
#include "LibGui/qt/widgets/ovbuttonboxqt.h"
#include "LibGui/qt/widgets/ovlineeditqt.h"
#include "LibGui/qt/widgets/ovtextbrowserqt.h"
#include "tests/common/viewerrecorder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

using namespace Omvari;

namespace {

using OvTest::ViewerRecorder;

// The menu's entries, "-" for a separator.
std::vector<std::string> entryTexts(const QMenu& menu)
{
    std::vector<std::string> entries;
    for (QAction* action : menu.actions())
        entries.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return entries;
}

// Triggers the entry with the given text, as choosing it in the menu does.
void choose(QMenu& menu, const QString& text)
{
    // actions() hands back a list by value, so an entry that changes the menu when triggered does
    // not disturb this loop. The text must match whole, and the first match ends the search.
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    // Reached when no entry matched. The failure is recorded without stopping the caller, so a
    // missing entry shows up here by its text and then again in whatever the caller checks next.
    ADD_FAILURE() << "no entry " << text.toStdString();
}

// The class of the modal window that the chosen entry opened; it is closed.
void closeNextModal(std::string* opened)
{
    // Has to run before the entry is chosen, because a modal window holds up the caller until it
    // is closed. The pointer is captured by value, so the string it points to must outlive that
    // window.
    OvTest::answerModal([opened](QWidget* modal) {
        *opened = modal->metaObject()->className();
        // Without this close the modal loop would go on and the choice that opened the window
        // would not return to the test.
        modal->close();
    });
}

// Builds the menu from three mixes of settings slot and items and compares the whole list of
// entries, so that an extra, missing or misplaced separator fails as surely as a wrong text.
TEST(AppMenu, EntriesInOrderAndSeparatorsWhereAsked)
{
    OvTest::TempParams params;
    OvTest::IdentityScope identity;
    QWidget window;
    QAction own(QStringLiteral("Own Action"), nullptr);
    struct Case
    {
        std::string settingsSlot;
        std::vector<OVAppMenuItem> items;
        std::vector<std::string> expected;
    };
    // In the first case "Search" has text and slot and becomes an entry, the blank item becomes
    // "-", and the item with an action shows that action's own text. The next "-" parts the items
    // from "About". "Settings" and the "-" after it appear only in the second case, which has a
    // settings slot. In the third, an item with text but no slot becomes a "-".
    const std::vector<Case> cases = {
        { "", { { "Search", "1lower()", nullptr }, { "", "", nullptr }, { "", "", &own } },
            { "Search", "-", "Own Action", "-", "About", "Feedback", "User Manual", "-" } },
        { "1close()", {}, { "Settings", "-", "-", "About", "Feedback", "User Manual", "-" } },
        { "", { { "No slot", "", nullptr } },
            { "-", "-", "About", "Feedback", "User Manual", "-" } },
    };
    // A fresh page is built for each case, as the entries come from the constructor's arguments
    // and a page used twice would mix two cases.
    for (const Case& c : cases) {
        OVAppPageQt page(c.settingsSlot, c.items, &window, "", &window);
        EXPECT_EQ(entryTexts(page), c.expected) << c.settingsSlot;
    }
    // Qt shows consecutive and trailing separators as one or none.
    OVAppPageQt page("1close()", {}, &window, "", &window);
    EXPECT_TRUE(page.separatorsCollapsible());
}

// Chooses the entries one after the other on one page and checks where each leads: a modal window,
// the help viewer, the caller's own action or the slot named for the settings.
TEST(AppMenu, EachEntryReachesItsWindowOrSlot)
{
    OvTest::TempParams params;
    OvTest::IdentityScope identity;
    OvTest::DesktopRecorder desktop;
    ViewerRecorder viewers;
    QWidget window;
    window.show();
    int ownTriggered = 0;
    // Declared before the page, so the page that lists this action is destroyed first. With no
    // parent, the action belongs to this test and not to the menu.
    QAction own(QStringLiteral("Own Action"), nullptr);
    QObject::connect(&own, &QAction::triggered, [&]() { ++ownTriggered; });
    const std::vector<OVAppMenuItem> items = { { "", "", &own } };

    // "1close()" is the text that Qt's SLOT macro makes of close(), here a slot of the window.
    // Choosing "Settings" therefore closes the window, which the test can see without a real
    // settings dialog.
    OVAppPageQt page("1close()", items, &window, "", &window);
    for (const char* entry : { "About", "Feedback" }) {
        std::string opened;
        // The answer must be waiting before the choice, since choose() returns only after the
        // modal window has been closed.
        closeNextModal(&opened);
        choose(page, entry);
        // The first letter picks the expected class: "About" gives "Omvari::OVAboutBoxQt" and
        // "Feedback" gives "Omvari::OVFeedbackQt". The meta-object's name carries the namespace,
        // hence the prefix.
        EXPECT_EQ(
            opened, std::string("Omvari::OV") + (entry[0] == 'A' ? "AboutBoxQt" : "FeedbackQt"));
    }
    choose(page, "User Manual");
    // Stops the test if no page was recorded, because the next line reads the first one.
    ASSERT_EQ(viewers.pages.size(), 1u);
    EXPECT_EQ(viewers.pages[0], OVHelp::instance()->homePage());
    choose(page, "Own Action");
    EXPECT_EQ(ownTriggered, 1);
    // Checked just before "Settings" is chosen, so that the window's disappearance afterwards can
    // only come from that entry.
    EXPECT_TRUE(window.isVisible());
    choose(page, "Settings");
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(desktop.urls.empty());
}

// With no viewer opener installed the manual cannot open. The error must then be shown to the user
// exactly once and be gone from the pending state, where later code could take it for its own.
TEST(AppMenu, AFailingManualIsShownNotLeftPending)
{
    OvTest::TempParams params;
    OvTest::IdentityScope identity;
    OvTest::DelayedHandlerCount shown;
    // The call returns the opener that was installed so far, which must be kept to be put back
    // below.
    OVHelpViewerOpener* before = OVHelp::installViewerOpener(nullptr);
    QWidget window;
    OVAppPageQt page("", {}, &window, "", &window);
    choose(page, "User Manual");
    // Put back as soon as the choice is made, since the opener is installed for the whole process
    // and not for this page.
    OVHelp::installViewerOpener(before);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_FALSE(OVError::instance()->hasPendingError());
}

// Fills the box without showing it, then sets off its button and its two links and compares what
// reaches the desktop, in that order.
TEST(AboutBox, FilledFromTheIdentityAndLinksGoToTheDesktop)
{
    OvTest::TempParams params;
    OvTest::IdentityScope identity("");
    OvTest::DesktopRecorder desktop;
    OVAboutBoxQt box;
    box.load();
    EXPECT_EQ(box.windowTitle(), "OmvariProject");
    EXPECT_EQ(box.findChild<QLabel*>("buildField")->text(), "OmvariProject-2-0-00-98");
    EXPECT_EQ(box.findChild<QLabel*>("applicationLabel")->text(), "OmvariProject-2.0");
    EXPECT_EQ(box.findChild<QPushButton*>("emailButton")->toolTip(), "Send an email to Omvari.");

    // An empty contact address still gives a well-formed mail link.
    box.on_emailButton_pressed();
    // The signals carry addresses that differ from the application's own on purpose. The desktop
    // must still receive the application's mail link and home page, which shows that the box does
    // not pass on the address held in the clicked text.
    emit box.findChild<QLabel*>("emailLabel")->linkActivated("mailto:elsewhere@example.org");
    emit box.findChild<QLabel*>("webLabel")->linkActivated("https://elsewhere.example.org");
    ASSERT_EQ(desktop.urls.size(), 3u);
    EXPECT_EQ(desktop.urls[0].toString(), "mailto:?subject=Query");
    EXPECT_EQ(desktop.urls[1].toString(), "mailto:?subject=Query");
    EXPECT_EQ(desktop.urls[2].toString(), "https://www.omvari.com");
}

TEST(AboutBox, LogoIsSquareInTheLabelsSmallerSideUpTo256)
{
    OvTest::TempParams params;
    OvTest::IdentityScope identity;
    OVAboutBoxQt box;
    auto* icon = box.findChild<QLabel*>("appIcon");
    // The side is the smaller of width and height, held to 256 at most: 600 by 400 gives 400 and
    // so 256, 180 by 90 gives 90, and 10 by 10 stays 10.
    const struct
    {
        int width, height, side;
    } cases[] = { { 600, 400, 256 }, { 180, 90, 90 }, { 10, 10, 10 } };
    for (const auto& c : cases) {
        // A fixed size takes effect at once even though the box is never shown, so the logo can be
        // scaled straight away.
        icon->setFixedSize(c.width, c.height);
        box.scaleAppIcon();
        EXPECT_EQ(icon->pixmap(Qt::ReturnByValue).size(), QSize(c.side, c.side))
            << c.width << "x" << c.height;
    }
    // The smaller side here is 3, which is raised to 10, so a label squeezed almost to nothing
    // still gets a logo with a size.
    EXPECT_EQ(squareLogoSide(3, 500), 10);
}

// Runs the real modal dialog and leaves it through the email button. That showFeedback returns at
// all proves that the button closes the dialog, as nothing else does.
TEST(Feedback, EmailHandsOverOneLinkAndCloses)
{
    OvTest::TempParams params;
    OvTest::IdentityScope identity;
    OvTest::DesktopRecorder desktop;
    // The store address is one string shared by the process. It must be empty here, or the hidden
    // store part checked below would mean nothing.
    ASSERT_TRUE(OVApplication::appStoreUrl().empty());
    bool storeHidden = false;
    OvTest::answerModal([&](QWidget* modal) {
        // Read while the dialog is open and kept in a local, because the dialog's widgets can no
        // longer be relied on once showFeedback has returned.
        storeHidden = modal->findChild<QFrame*>("appStoreFrame")->isHidden();
        // Only a press is sent, without a release, so the button has to act on the press itself.
        QTest::mousePress(modal->findChild<QPushButton*>("emailButton"), Qt::LeftButton);
    });
    EXPECT_EQ(OVFeedbackQt::showFeedback(nullptr), 0);
    EXPECT_TRUE(storeHidden);
    ASSERT_EQ(desktop.urls.size(), 1u);
    const QUrl link = desktop.urls[0];
    EXPECT_EQ(link.scheme(), "mailto");
    // Query names are compared with their case, so "Subject" must be written as the link has it.
    // Full decoding turns the escaped space back into a plain one before the comparison.
    const QUrlQuery query(link);
    EXPECT_EQ(query.queryItemValue("Subject", QUrl::FullyDecoded), "OmvariProject Feedback");
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), "");
}

TEST(Feedback, StorePartOnlyWithAStoreAddress)
{
    OvTest::TempParams params;
    OvTest::IdentityScope identity;
    OvTest::DesktopRecorder desktop;
    // Written through the returned reference, and before load(), which decides what the dialog
    // shows.
    OVApplication::appStoreUrl() = "https://store.example.org/omvari";
    OVFeedbackQt dialog;
    dialog.load();
    // isHidden() tells whether the frame itself was hidden. isVisible() would be false for any
    // part of this dialog, which is never shown.
    EXPECT_FALSE(dialog.findChild<QFrame*>("appStoreFrame")->isHidden());
    EXPECT_EQ(dialog.findChild<QPushButton*>("appStoreButton")->text(), "Store Page");
    dialog.app_store_pressed();
    // Cleared before the first check that can end the test early, or the address would leak into
    // later tests, one of which requires it to be empty.
    OVApplication::appStoreUrl().clear();
    ASSERT_EQ(desktop.urls.size(), 1u);
    EXPECT_EQ(desktop.urls[0].toString(), "https://store.example.org/omvari");
}

// A small manual: the index links to a page without the search word, then
// to one with it; the index itself has a title, "a.html" has none.
void writeManual(const OvTest::IdentityScope& identity)
{
    // ASSERT_TRUE returns from this lambda only, so after a failed open the other pages are still
    // written. The file is flushed and closed when it goes out of scope, before the viewer reads
    // it.
    const auto write = [&](const char* name, const char* html) {
        QFile file(identity.docPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html);
    };
    write("omvari.html",
        "<html><head><title>Contents</title></head><body>\n"
        "<p><a href=\"a.html\">Plans</a> and <a href=\"b.html\">Tasks</a></p>\n"
        "</body></html>\n");
    write("a.html", "<html><body><p>Plans hold tasks.</p></body></html>\n");
    write("b.html",
        "<html><head><title>Tasks</title></head><body><p>A zebra task.</p>"
        "<p>Another zebra.</p></body></html>\n");
}

std::unique_ptr<OVHelpViewerQt> openManual(const OvTest::IdentityScope& identity)
{
    auto viewer = std::make_unique<OVHelpViewerQt>();
    // The unique_ptr owns the viewer, so closing it must not delete it as well.
    viewer->setDeleteOnClose(false);
    const std::string home = OVHelp::instance()->homePage();
    // EXPECT and not ASSERT, since an ASSERT needs a function returning void. The home page is
    // passed both as the page to show and as the index.
    EXPECT_EQ(viewer->showPage(home, home), 0);
    return viewer;
}

std::string shownPage(const OVHelpViewerQt& viewer)
{
    return viewer.browser()->source().fileName().toStdString();
}

// Walks from the index to a page, back, forward and home, checking after the steps which buttons
// are enabled. Home is off while the index is shown, back and forward are off when the history has
// nothing on their side.
TEST(HelpViewer, NavigationButtonsFollowTheHistory)
{
    OvTest::TempParams params;
    OvTest::IdentityScope identity;
    writeManual(identity);
    auto viewer = openManual(identity);
    EXPECT_EQ(viewer->windowTitle(), "OmvariProject Help");
    EXPECT_EQ(viewer->titleLabel()->text(), "OmvariProject User Manual: Contents");
    EXPECT_FALSE(viewer->homeButton()->isEnabled());
    EXPECT_FALSE(viewer->backButton()->isEnabled());
    EXPECT_TRUE(viewer->searchBar()->isHidden());

    // The relative address is resolved against the page being shown, just as a clicked link would
    // be.
    viewer->browser()->setSource(QUrl(QStringLiteral("a.html")));
    EXPECT_EQ(shownPage(*viewer), "a.html");
    EXPECT_TRUE(viewer->homeButton()->isEnabled());
    EXPECT_TRUE(viewer->backButton()->isEnabled());
    EXPECT_FALSE(viewer->forwardButton()->isEnabled());
    // This page has no title, so the label drops the colon along with the missing text.
    EXPECT_EQ(viewer->titleLabel()->text(), "OmvariProject User Manual");

    viewer->back_pressed();
    EXPECT_TRUE(viewer->forwardButton()->isEnabled());
    EXPECT_FALSE(viewer->homeButton()->isEnabled());
    viewer->forward_pressed();
    viewer->home_pressed();
    EXPECT_EQ(shownPage(*viewer), "omvari.html");
}

TEST(HelpViewer, SearchGoesOnToALaterLinkedPageLeavingNoTrace)
{
    OvTest::TempParams params;
    OvTest::IdentityScope identity;
    writeManual(identity);
    auto viewer = openManual(identity);
    viewer->search_pressed();
    EXPECT_FALSE(viewer->searchBar()->isHidden());

    // An empty search text does nothing, not even reading the index.
    viewer->next_pressed();
    EXPECT_TRUE(viewer->helpFiles().empty());
    EXPECT_EQ(shownPage(*viewer), "omvari.html");

    viewer->searchField()->setText(QStringLiteral("zebra"));
    // The index and "a.html" hold no "zebra", so the search runs on to "b.html" and selects the
    // first of its two hits.
    viewer->next_pressed();
    EXPECT_EQ(shownPage(*viewer), "b.html");
    EXPECT_EQ(viewer->browser()->textCursor().selectedText(), "zebra");
    // Kept to prove that the next search goes on from the current hit. The second "zebra" stands
    // in the same page, so the page's name alone could not tell the two apart.
    const int first = viewer->browser()->textCursor().position();
    viewer->next_pressed();
    EXPECT_EQ(shownPage(*viewer), "b.html");
    EXPECT_GT(viewer->browser()->textCursor().position(), first);
    // The index and the two pages it links to; the list was filled by the first search that had a
    // text.
    EXPECT_EQ(viewer->helpFiles().size(), 3u);

    // a.html held no zebra and stays out of the history.
    viewer->back_pressed();
    EXPECT_EQ(shownPage(*viewer), "omvari.html");
    EXPECT_FALSE(viewer->backButton()->isEnabled());
}

// Links are returned in the order of the line and repeated ones are kept. A line that ends inside
// the quotes still gives what was read so far, and "HREF" in capitals or a tag without an href
// gives none.
TEST(HelpViewer, IndexLinks)
{
    const struct
    {
        const char* line;
        std::vector<std::string> links;
    } cases[] = {
        { "<a href=\"x.html\">x</a><a href=\"x.html\">again</a>", { "x.html", "x.html" } },
        { "<a href=\"open.html", { "open.html" } },
        { "<a HREF=\"upper.html\"> <link rel=x>", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(helpIndexLinks(c.line), c.links) << c.line;
}

// The index cannot be opened, so no links can be read from it. The search must end by itself, with
// the index as the one entry in its list.
TEST(HelpViewer, UnreadableIndexLimitsTheSearchToItself)
{
    OvTest::TempParams params;
    OvTest::IdentityScope identity;
    OVHelpViewerQt viewer;
    viewer.setDeleteOnClose(false);
    viewer.showPage("/nonexistent/omvari.html", "/nonexistent/omvari.html");
    viewer.searchField()->setText(QStringLiteral("anything"));
    viewer.next_pressed();
    EXPECT_EQ(viewer.helpFiles(), std::vector<std::string> { "/nonexistent/omvari.html" });
}

TEST(GuidePanel, ClosingStoresTheStateAndSignalsEachTime)
{
    OvTest::TempParams params;
    OVGuideFormQt guide;
    guide.show();
    // Connected before the first close, so both signals are counted.
    QSignalSpy closed(&guide, &OVGuideFormQt::guide_closed);
    guide.do_close();
    // The key is "Guide." followed by the guide's name, which is still empty here. After
    // setGuideName("Tree") the same call stores under "Guide.Tree".
    EXPECT_EQ(params.value("Guide."), "Close");
    EXPECT_TRUE(guide.isHidden());
    EXPECT_EQ(guide.closeState(), 1);
    guide.setGuideName("Tree");
    // The panel is already hidden by now. Closing it again must still store the state under the
    // new name and send the signal, hence the count of 2.
    guide.do_close();
    EXPECT_EQ(params.value("Guide.Tree"), "Close");
    EXPECT_EQ(closed.count(), 2);
}

} // namespace
