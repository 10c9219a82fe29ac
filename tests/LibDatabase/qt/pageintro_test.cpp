// The quick tour: heading and manual button, undo and redo buttons, tips in object-tree order, a
// failed undo.
#include "dbqtfixture.h"

#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibGui/qt/help/ovpageintroqt.h"
#include "LibGui/qt/kernel/ovdialogqt.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace OvDbQtTest {
namespace {

// Opens the tour window over throwaway dialogs and reads its label, buttons and current widget
// back by object name. A tour closes by deferred delete, so openedOver and closedAndGone both
// flush those deletes by hand, as no event loop runs between the steps. The history behind undo
// and redo is set through a static call and shared by the whole class: a test installs its own
// manager before it opens a tour, and TearDown clears it. Offers are checked on a newly opened
// tour, while presses are made on one that may have been opened before the plan changed.
QString textOf(OVPageIntroQt* intro, const char* name)
{
    auto* widget = intro->findChild<QWidget*>(name);
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    // Anything but a label is taken to be a push button, so the name passed in must belong to one
    // of the two.
    return static_cast<QPushButton*>(widget)->text();
}

bool shown(OVPageIntroQt* intro, const char* name)
{
    // isVisibleTo tells whether the widget would show if the tour did, so the answer does not hang
    // on the tour being on screen. The named child must exist.
    return intro->findChild<QWidget*>(name)->isVisibleTo(intro);
}

OVPageIntroQt* openedOver(QWidget* page)
{
    // A tour closed before is gone first, so that the new one is found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The leading 1 is what Qt's SLOT macro puts before a slot's signature; without it the string
    // would not name a slot.
    EXPECT_EQ(OVPageIntroQt::showIntro(page, "1do_update()"), OVErrC_ok);
    // The search goes down from the page's window, so it finds the tour only as a descendant of
    // that window and gives null when there is none.
    return page->window()->findChild<OVPageIntroQt*>();
}

// Lets the closed tour go.
bool closedAndGone(QPointer<OVPageIntroQt>& intro)
{
    // Posted deletes normally wait for the event loop. Sending them here destroys a closed tour at
    // once, and the QPointer then reads null; a tour still open is left alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return intro.isNull();
}

class PageIntroTest : public PlanQtTest
{
protected:
    void TearDown() override
    {
        // The installed manager is a local of the test body and is already destroyed here, so the
        // shared pointer must go before the next test opens a tour.
        OVPageIntroQt::setHistory(nullptr);
        PlanQtTest::TearDown();
    }
};

TEST_F(PageIntroTest, HeadingAndManualFollowTheWindow)
{
    // The heading falls back step by step: the help description, then the window title, then a
    // fixed text. With no description and the title "Tasks" it reads "A quick tour of Tasks".
    const struct
    {
        const char* manual;
        const char* description;
        const char* title;
        const char* heading;
    } cases[] = {
        { "tasks.html", "The tasks of the plan.", "Tasks", "The tasks of the plan." },
        { "", "", "Tasks", "A quick tour of Tasks" },
        { "", "", "", "A quick tour." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        OVDialogQt dialog;
        dialog.setHelp(c.manual, c.description);
        dialog.setWindowTitle(c.title);
        auto* page = new QWidget(&dialog);
        OVPageIntroQt* intro = openedOver(page);
        ASSERT_NE(intro, nullptr);
        EXPECT_EQ(textOf(intro, "tourLabel").toStdString(), c.heading);
        EXPECT_EQ(shown(intro, "manualButton"), *c.manual != 0);
        EXPECT_FALSE(shown(intro, "undoButton")) << "no history installed";
        EXPECT_FALSE(shown(intro, "redoButton"));
    }
}

TEST_F(PageIntroTest, UndoAndRedoNameTheChangeAndReloadTheWindow)
{
    const int id = entry(nullptr, "first")->getId();
    // The name given to this change comes back in the button captions, "Undo Edit Entry" and later
    // "Redo Edit Entry".
    ASSERT_EQ(renameUser(db, id, "renamed", "Edit Entry"), OVErrC_ok);
    OVDBManagerQt window(&db);
    OVPageIntroQt::setHistory(&window);

    OVDialogQt dialog;
    auto* page = new QWidget(&dialog);
    int reloads = 0;
    QPointer<OVPageIntroQt> intro = openedOver(page);
    QObject::connect(intro, &OVPageIntroQt::do_parent_update, [&reloads] { ++reloads; });
    EXPECT_EQ(textOf(intro, "undoButton").toStdString(), "Undo Edit Entry");
    EXPECT_FALSE(shown(intro, "redoButton"));

    intro->on_undoButton_pressed();
    // A successful undo asks the window below to reload exactly once and closes the tour.
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(closedAndGone(intro));
    EXPECT_EQ(namesOf(db), (Names { { id, "first" } }));

    intro = openedOver(page);
    EXPECT_EQ(textOf(intro, "redoButton").toStdString(), "Redo Edit Entry");
    // Closing matters before the next openedOver: its flush deletes this tour, so the lookup
    // cannot return the old one.
    intro->close();

    // A closed plan offers nothing, whatever its history said.
    ASSERT_EQ(db.close(), OVErrC_ok);
    intro = openedOver(page);
    EXPECT_FALSE(shown(intro, "undoButton"));
    EXPECT_FALSE(shown(intro, "redoButton"));
}

// A dialog that edits an object holds it: while the edit lasts, the tour offers neither undo nor
// redo, and a press that came before does nothing.
TEST_F(PageIntroTest, AnObjectUnderEditKeepsTheHistoryBack)
{
    const int id = entry(nullptr, "first")->getId();
    ASSERT_EQ(renameUser(db, id, "renamed", "Edit Entry"), OVErrC_ok);
    ASSERT_EQ(renameUser(db, id, "again", "Edit Entry"), OVErrC_ok);
    // Two renames and one undo leave the history in the middle: the name is "renamed", with
    // "first" one step back and "again" one step ahead, so both buttons are offered.
    ASSERT_EQ(db.undo(), OVErrC_ok);
    OVDBManagerQt window(&db);
    OVPageIntroQt::setHistory(&window);
    OVDialogQt dialog;
    auto* page = new QWidget(&dialog);
    QPointer<OVPageIntroQt> intro = openedOver(page);
    ASSERT_TRUE(shown(intro, "undoButton"));
    ASSERT_TRUE(shown(intro, "redoButton"));

    // The edit begins after the tour opened, so its buttons still show and the presses below must
    // be turned down when they arrive.
    ASSERT_EQ(db.beginEdit(id, false, -1), OVErrC_ok);
    intro->on_undoButton_pressed();
    intro->on_redoButton_pressed();
    // An undo would have given "first" and a redo "again"; "renamed" proves that neither ran.
    EXPECT_EQ(namesOf(db), (Names { { id, "renamed" } }));
    EXPECT_FALSE(closedAndGone(intro));
    intro->close();
    intro = openedOver(page);
    EXPECT_FALSE(shown(intro, "undoButton"));
    EXPECT_FALSE(shown(intro, "redoButton"));
    intro->close();

    ASSERT_EQ(db.cancelEdit(id), OVErrC_ok);
    intro = openedOver(page);
    EXPECT_TRUE(shown(intro, "undoButton"));
    EXPECT_TRUE(shown(intro, "redoButton"));
}

TEST_F(PageIntroTest, FailedUndoKeepsTheTourOpenAndShowsTheError)
{
    const int id = entry(nullptr, "first")->getId();
    ASSERT_EQ(renameUser(db, id, "renamed", "Edit Entry"), OVErrC_ok);
    OVDBManagerQt window(&db);
    OVPageIntroQt::setHistory(&window);
    // The plan's files gone, the base copy of its first save too: reading the plan back fails.
    QFile::remove(QString::fromStdString(OVDatabase::makePartPath(m_file, true) + ".ovdbbase"));
    QDir(QString::fromStdString(path(""))).removeRecursively();

    OvTest::DelayedHandlerCount shownErrors;
    OVDialogQt dialog;
    QPointer<OVPageIntroQt> intro = openedOver(new QWidget(&dialog));
    int reloads = 0;
    QObject::connect(intro, &OVPageIntroQt::do_parent_update, [&reloads] { ++reloads; });
    intro->on_undoButton_pressed();
    // The opposite of a successful undo: one error is shown, no reload is asked for, and the tour
    // stays with its caption unchanged, as the step is still there to undo.
    EXPECT_EQ(shownErrors.count(), 1);
    EXPECT_EQ(reloads, 0);
    EXPECT_FALSE(closedAndGone(intro));
    EXPECT_EQ(textOf(intro, "undoButton").toStdString(), "Undo Edit Entry");
    EXPECT_FALSE(OVError::instance()->hasPendingError());
}

TEST_F(PageIntroTest, TipsFollowTheObjectTreeAndEndTheTourAfterTheLast)
{
    OVDialogQt dialog;
    auto* page = new QWidget(&dialog);
    page->setToolTip("The page");
    auto* layout = new QVBoxLayout(page);
    // The group has no tip itself but is still searched for children that have one. Being created
    // before "Later", it comes first in the tree, though the layout puts it second.
    auto* group = new QWidget(page);
    auto* hidden = new QPushButton("Hidden", group);
    hidden->setToolTip("Never shown");
    hidden->hide();
    auto* inner = new QPushButton("Inner", group);
    inner->setToolTip("Inside the group");
    auto* later = new QPushButton("Later", page);
    later->setToolTip("Added later, shown last");
    auto* bare = new QPushButton("Bare", page);
    layout->addWidget(later); // screen order differs from the tree's
    layout->addWidget(group);
    layout->addWidget(bare);
    dialog.show();

    QPointer<OVPageIntroQt> intro = openedOver(page);
    std::vector<QWidget*> seen;
    for (int i = 0; i < 3; ++i) {
        intro->on_nextButton_pressed();
        seen.push_back(intro->currentWidget());
    }
    // The hidden button is passed over despite its tip, and the group and "Bare" for want of one,
    // which leaves three stops. The fourth press finds nothing more and closes the tour.
    EXPECT_EQ(seen, (std::vector<QWidget*> { page, inner, later }));
    intro->on_nextButton_pressed();
    EXPECT_TRUE(closedAndGone(intro));

    // With every tip on a hidden widget, the first press ends the tour.
    page->setToolTip("");
    inner->hide();
    later->hide();
    intro = openedOver(page);
    intro->on_nextButton_pressed();
    EXPECT_TRUE(closedAndGone(intro));
}

} // namespace
} // namespace OvDbQtTest
