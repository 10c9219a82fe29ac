// The widget manager's page stack, its screen-change refresh and dialog opening.
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/kernel/ovmainwindowqt.h"
#include "LibGui/qt/touch/ovtouchmode.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <sstream>

namespace Omvari {

// Keeps a stack of pages, bottom first, and shows the topmost ones side by side. showPage finds
// the manager through the page's parent, and openPage closes what lies above the opener, pushes
// the page and has layoutPages start the animations; open_finished then settles the pages that
// were moving. Closing takes two steps: start_closing lays out the others while the page is still
// on the stack, and diaog_closed removes it and shows the new top. The first show adopts pages
// already in the layout and registers the manager with its window, without which showPage runs
// dialogs modally.
struct OVWidgetMgrQt::Impl
{
    bool m_initialised = false; // the first show has been handled
    QBoxLayout* m_layout = nullptr; // the manager's own layout, holding the shown pages
    OVPtrArray<OVAnimatedQt> m_widget { false }; // the page stack, bottom first; not owned
    int m_maxPages = 3; // most pages side by side
    std::string m_theme; // background image of pages opened in touch mode; empty for none
};

namespace {

// The failure rule of the manager's slots: a fatal failure ends the event
// loop and the slot goes on; any other is shown and stops the slot.
bool stopsSlot(int status)
{
    if (!isError(status))
        return false;
    if (isFatalError(status)) {
        exitOnFatal(-1);
        return false;
    }
    // endSlot shows the error and drops it here, so the slots can return OVErrC_ok afterwards
    // without its being reported twice.
    endSlot(status);
    return true;
}

int runModal(OVDialogQt* dialog)
{
    // The dialog may delete itself on closing while it runs; the guard then turns null and the
    // cleanup below leaves it alone.
    QPointer<OVDialogQt> guard(dialog);
    try {
        const int result = dialog->execWindow();
        // A run that failed before the dialog was shown leaves it behind.
        if (guard && guard->testAttribute(Qt::WA_DeleteOnClose) && !guard->isVisible())
            delete guard.data();
        return result;
    } catch (const OVErrDetails&) {
        if (guard && guard->testAttribute(Qt::WA_DeleteOnClose) && !guard->isVisible())
            delete guard.data();
        throw;
    }
}

} // namespace

// Outside touch mode this waits for the dialog and answers its result. In touch mode it returns
// once the page has been opened, so OVErrC_ok says nothing about what the user chose there.
int showDialog(OVDialogQt* dialog)
{
    // Done before the run because runModal decides by WA_DeleteOnClose whether a dialog that was
    // never shown must be deleted.
    dialog->applyDeleteOnClose();
    if (!isTouchMode())
        return runModal(dialog);
    OV_CHECK(OVWidgetMgrQt::showPage(dialog, true, false));
    return OVErrC_ok;
}

// Waits for the dialog's result in both modes; in touch mode a local event loop takes the place of
// the modal run, as the dialog is a page there.
int execDialog(OVDialogQt* dialog)
{
    if (!isTouchMode())
        return dialog->execWindow();

    QGuiApplication::inputMethod()->setVisible(false);
    bool finished = false;
    int result = OVErrC_ok;
    QEventLoop loop;
    // Connected before the page is shown, so that a finish during showPage is noticed: quitting a
    // loop that is not yet running has no effect, hence the flag. With loop as context the
    // connection ends with this call, and the lambda cannot touch its locals later.
    QObject::connect(dialog, &OVDialogQt::finished_closing, &loop, [&](int value) {
        finished = true;
        result = value;
        loop.quit();
    });
    // A page that could not open, or a dialog that ran modally because no
    // manager was found, has nothing left to wait for.
    OV_CHECK(OVWidgetMgrQt::showPage(dialog, true, false));
    if (!finished)
        loop.exec();
    return result;
}

OVWidgetMgrQt::OVWidgetMgrQt(QWidget* parent)
    : OVWidgetQt(parent)
    , impl(std::make_unique<Impl>())
{
    setUp(false);
    // Installed on the application, the filter sees events for widgets outside the manager too.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

OVWidgetMgrQt::~OVWidgetMgrQt()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

std::ostream& OVWidgetMgrQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVWidgetMgrQt", os, indent);
    for (int i = 0; i < impl->m_widget.count(); ++i) {
        std::ostringstream page;
        impl->m_widget[i]->dump(page, 0);
        d.add("m_widget", page.str(), i);
    }
    d.add("m_theme", impl->m_theme);
    d.heading("Base Class");
    OVWidgetQt::dump(os, indent + 1);
    return os;
}

void OVWidgetMgrQt::setUp(bool grabSwipe)
{
    if (grabSwipe)
        grabSwipeGesture();
    impl->m_maxPages = 3;
    impl->m_theme.clear();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    screen->setOrientationUpdateMask(Qt::PortraitOrientation | Qt::LandscapeOrientation
        | Qt::InvertedPortraitOrientation | Qt::InvertedLandscapeOrientation);
    // The unique connection lets setUp run again without doubling the refresh.
    connect(screen, &QScreen::availableGeometryChanged, this, &OVWidgetMgrQt::delayed_update,
        Qt::UniqueConnection);
}

std::string& OVWidgetMgrQt::theme()
{
    return impl->m_theme;
}

// The number of columns that fit by physical width, at least one and at most m_maxPages.
int OVWidgetMgrQt::maxPages() const
{
    double millimetres = 0;
    double perPage = 80;
    if (isTouchMode()) {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QSizeF size = screen ? screen->physicalSize() : QSizeF();
        // The longer side is used, so turning the device does not change the number of columns.
        millimetres = std::max(size.width(), size.height());
        perPage = 70;
    } else if (QWidget* owner = window()) {
        millimetres = owner->widthMM();
    } else {
        millimetres = perPage;
    }
    // A window 200 mm wide gives 200 / 80 = 2 columns; one of 400 mm gives 5, cut to 3 by the
    // default limit. Less than one page's width still gives 1.
    const int pages = std::max(1, static_cast<int>(millimetres / perPage));
    return std::min(pages, impl->m_maxPages);
}

int OVWidgetMgrQt::pageCount() const
{
    return impl->m_widget.count();
}

OVAnimatedQt* OVWidgetMgrQt::page(int index) const
{
    return impl->m_widget.valueAt(index);
}

OVDialogQt* OVWidgetMgrQt::topDialog(QWidget* widget)
{
    QWidget* owner = widget ? widget->window() : nullptr;
    if (!qobject_cast<OVDialogQt*>(owner) && !qobject_cast<OVMainWindowQt*>(owner))
        return nullptr;
    // The cast result is used unchecked, which relies on both classes tested above also being an
    // OVWindowQt.
    OVWidgetMgrQt* manager = dynamic_cast<OVWindowQt*>(owner)->widgetMgr();
    if (!manager || manager->pageCount() == 0)
        return nullptr;
    return dynamic_cast<OVDialogQt*>(manager->page(manager->pageCount() - 1));
}

// The parent decides what stays open. A parent dialog is itself the opener, so pages above it are
// closed; for another window the bottom page is the opener, so the whole stack above that is
// closed.
int OVWidgetMgrQt::showPage(OVDialogQt* page, bool fullWidth, bool replace)
{
    OVWidgetMgrQt* manager = nullptr;
    QWidget* opener = nullptr;
    QWidget* parent = page->parentWidget();
    if (auto* dialog = qobject_cast<OVDialogQt*>(parent)) {
        manager = dialog->widgetMgr();
        opener = dialog;
    } else if (auto* window = dynamic_cast<OVWindowQt*>(parent)) {
        manager = window->widgetMgr();
        if (manager && manager->pageCount() > 0)
            opener = manager->page(0)->animatedWidget();
    }
    // Also the way for a page without a parent. The dialog's own result is answered here, not just
    // whether it opened.
    if (!manager)
        return page->execWindow();
    OV_CHECK(manager->openPage(page, fullWidth, replace, opener));
    return OVErrC_ok;
}

int OVWidgetMgrQt::indexOfWidget(const QWidget* widget) const
{
    for (int i = 0; i < impl->m_widget.count(); ++i) {
        if (widget && impl->m_widget[i]->animatedWidget() == widget)
            return i;
    }
    return -1;
}

// Closes from the top down to, but not including, index: with four pages, 0 closes pages 3, 2 and
// 1, and -1 empties the stack.
int OVWidgetMgrQt::closePagesAbove(int index)
{
    while (impl->m_widget.count() > index + 1) {
        // Taken off the stack before it is closed, so that diaog_closed, should it be called for
        // this page, does not find it and does nothing.
        OVAnimatedQt* above = impl->m_widget.take(impl->m_widget.count() - 1);
        QWidget* widget = above->animatedWidget();
        if (impl->m_layout && widget)
            impl->m_layout->removeWidget(widget);
        if (auto* dialog = dynamic_cast<OVDialogQt*>(above)) {
            // A dialog already on its way out must not be accepted a second time.
            if (!dialog->isClosing())
                OV_CHECK(dialog->acceptDialog());
        } else if (widget) {
            widget->close();
        }
    }
    return OVErrC_ok;
}

int OVWidgetMgrQt::openPage(OVDialogQt* page, bool fullWidth, bool replace, QWidget* opener)
{
    const int openerIndex = indexOfWidget(opener);
    // An opener that is not on the stack closes nothing; the new page simply goes on top.
    if (openerIndex >= 0)
        OV_CHECK(closePagesAbove(openerIndex));
    page->setWidgetMgr(this);
    page->applyDeleteOnClose();
    // As a child of the manager the dialog is no longer a window of its own and can be placed in a
    // column.
    page->setParent(this);
    page->setFullWidth(fullWidth);
    page->setReplace(replace);
    impl->m_widget.add(page);
    if (!impl->m_theme.empty())
        page->setTheme(impl->m_theme);
    // The connections are unique because the same dialog may be opened as a page more than once.
    connect(
        page, &OVDialogQt::close_dialog, this, &OVWidgetMgrQt::diaog_closed, Qt::UniqueConnection);
    connect(page, &OVDialogQt::start_closing, this, &OVWidgetMgrQt::start_closing,
        Qt::UniqueConnection);
    layoutPages(false);
    OV_CHECK(page->load());
    connect(page->animation(), &QAbstractAnimation::finished, this, &OVWidgetMgrQt::open_finished,
        Qt::UniqueConnection);
    return OVErrC_ok;
}

QRect OVWidgetMgrQt::columnRect(int column, int columns) const
{
    // One column's right edge and the next one's left come from the same formula, so rounding
    // leaves no gap: a width of 100 in 3 columns gives the boundaries 0, 33, 66 and 100, before
    // x() is added.
    const int left = column * width() / columns + x();
    const int right = (column + 1) * width() / columns + x();
    return QRect(QPoint(left, 0), QPoint(right, height()));
}

// Hands out columns from the top page downwards, right to left. With pages A, B, C, D and two
// columns, D gets the right one and C the left, while B and A slide out if visible. With closing
// set, the last page on the stack is the one leaving and gets no column.
int OVWidgetMgrQt::layoutPages(bool closing)
{
    OVPtrArray<OVAnimatedQt>& pages = impl->m_widget;
    if (pages.isEmpty())
        return OVErrC_ok;
    const int n = pages.count() - (closing ? 1 : 0);
    const int top = n - 1;
    if (n > 0) {
        int columns = std::min(n, maxPages());
        if (pages[top]->isFullWidth())
            columns = 1;
        int placed = 0;
        for (int i = top; i >= 0; --i) {
            OVAnimatedQt* page = pages[i];
            QWidget* widget = page->animatedWidget();
            // This looks at the page above even when that is the one leaving, so a page it had
            // replaced is recognised when it comes back to the top.
            const bool replaced = i + 1 < pages.count() && pages[i + 1]->isReplace();
            if (placed == columns) {
                if (widget && widget->isVisible())
                    page->slideOutLeft();
                continue;
            }
            // A page replaced by the one above takes no column: it is lowered if open, and the
            // next page down may use the space.
            if (i != top && replaced) {
                if (page->state() == OVAnimatedQt::Open)
                    page->lowerPage();
            } else {
                const QRect rect = columnRect(columns - 1 - placed, columns);
                ++placed;
                // An open page only shifts to its new column. A page uncovered by a leaving
                // replacement is put in place without sliding; others slide in, from the left when
                // returning and from the right when new.
                if (page->state() == OVAnimatedQt::Open)
                    page->moveTo(rect);
                else if (replaced)
                    page->placePage(rect);
                else
                    page->slideIn(rect, closing ? OVAnimatedQt::FromLeft : OVAnimatedQt::FromRight);
            }
            // Among the pages placed or lowered here, those visible below the top are disabled, so
            // input goes to the top page.
            if (widget)
                widget->setEnabled(i == top || !widget->isVisible());
        }
    }
    QWidget* bottom = pages[0]->animatedWidget();
    // Tells the main window whether at most one page remains, not counting one that is leaving; a
    // manager in a dialog says nothing.
    if (bottom && qobject_cast<OVMainWindowQt*>(bottom->window()))
        emit widgetmgr_enabled(n <= 1);
    return OVErrC_ok;
}

// Closes the pages above page, and page itself unless keep is set; keep is for a page whose
// closing has only begun and which must stay on the stack for layoutPages.
int OVWidgetMgrQt::closePagesFrom(OVAnimatedQt* page, bool keep)
{
    QWidget* widget = page->animatedWidget();
    if (!keep && impl->m_layout && widget)
        impl->m_layout->removeWidget(widget);
    // A page not on the stack must not reach closePagesAbove, where -1 would close everything.
    int index = impl->m_widget.find(page, 0);
    if (index >= 0) {
        // Stepping back after the removal makes index the page below. In A, B, C, D, closing from
        // B takes B, leaves index 0 and then closes D and C; with keep, index stays 1 and B
        // remains.
        if (!keep)
            impl->m_widget.take(index--);
        OV_CHECK(closePagesAbove(index));
    }
    if (!keep && widget)
        widget->close();
    return OVErrC_ok;
}

int OVWidgetMgrQt::showTopPage()
{
    if (impl->m_widget.isEmpty())
        return OVErrC_ok;
    OVAnimatedQt* top = impl->m_widget[impl->m_widget.count() - 1];
    QWidget* widget = top->animatedWidget();
    // A page that slid out of the columns was hidden; a dialog is loaded again as it returns.
    if (widget && widget->isHidden()) {
        widget->show();
        if (dynamic_cast<OVDialogQt*>(top))
            top->load();
    }
    return OVErrC_ok;
}

int OVWidgetMgrQt::updatePages()
{
    try {
        for (OVAnimatedQt* page : impl->m_widget) {
            QWidget* widget = page->animatedWidget();
            // Pages that are hidden, closing or still moving are passed over; only settled ones
            // are loaded again.
            if (page->isClosing() || !widget || !widget->isVisible()
                || page->state() != OVAnimatedQt::Open)
                continue;
            OV_CHECK(page->load());
        }
        // A manager in a dialog is that dialog's own, whose update would
        // lead back here.
        if (auto* window = qobject_cast<OVMainWindowQt*>(this->window()))
            OV_CHECK(window->requestUpdate());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

void OVWidgetMgrQt::start_closing(OVDialogQt* dialog)
{
    // The pages above must go first: layoutPages(true) takes the last page on the stack for the
    // one leaving, which has to be this dialog.
    OV_SLOT({
        if (stopsSlot(closePagesFrom(dialog, true)))
            return OVErrC_ok;
        stopsSlot(layoutPages(true));
        return OVErrC_ok;
    });
}

void OVWidgetMgrQt::diaog_closed(OVDialogQt* dialog)
{
    // A dialog already taken off the stack, as by closePagesAbove, is ignored, so closing several
    // pages does not trigger an update for each.
    OV_SLOT({
        if (impl->m_widget.find(dialog, 0) < 0)
            return OVErrC_ok;
        if (stopsSlot(closePagesFrom(dialog, false)))
            return OVErrC_ok;
        if (stopsSlot(showTopPage()))
            return OVErrC_ok;
        emit trigger_update();
        return OVErrC_ok;
    });
}

void OVWidgetMgrQt::open_finished()
{
    // It does not matter whose animation ended: the stack is searched and each page handled by its
    // state.
    OV_SLOT({
        // Copied: a page's open step may open or close pages.
        std::vector<OVAnimatedQt*> pages(impl->m_widget.begin(), impl->m_widget.end());
        for (OVAnimatedQt* page : pages) {
            QWidget* widget = page->animatedWidget();
            if (page->state() == OVAnimatedQt::Entering) {
                // A page joins the layout only after sliding in, since the layout would set its
                // geometry against the animation.
                if (impl->m_layout && widget)
                    impl->m_layout->addWidget(widget, 1);
                if (stopsSlot(page->openPage()))
                    return OVErrC_ok;
            } else if (page->state() == OVAnimatedQt::Leaving) {
                if (impl->m_layout && widget)
                    impl->m_layout->removeWidget(widget);
                page->hidePage();
            }
        }
        return OVErrC_ok;
    });
}

void OVWidgetMgrQt::delayed_update()
{
    // The update runs half a second after the screen change, and not at all if the manager is
    // destroyed before then.
    QTimer::singleShot(500, this, &OVWidgetMgrQt::update_all);
}

void OVWidgetMgrQt::update_all()
{
    OV_SLOT({ return updatePages(); });
}

// Answering true swallows the event: tooltips in touch mode, and mouse presses and releases
// outside it while the top page is moving.
bool OVWidgetMgrQt::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        if (isTouchMode())
            return true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // A click must not land on a page that is still moving.
        if (!isTouchMode() && !impl->m_widget.isEmpty()
            && impl->m_widget[impl->m_widget.count() - 1]->isAnimating())
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// The set-up waits for the first show because the layout, its pages and the enclosing window may
// be supplied after construction; later shows change nothing.
void OVWidgetMgrQt::showEvent(QShowEvent* event)
{
    OVWidgetQt::showEvent(event);
    if (impl->m_initialised)
        return;
    if (auto* existing = qobject_cast<QBoxLayout*>(layout())) {
        impl->m_layout = existing;
        for (int i = 0; i < existing->count(); ++i) {
            // Spacers and nested layouts have no widget, and the cast of null skips them like
            // widgets that are no pages. Layout order becomes stack order, the first item at the
            // bottom.
            auto* page = dynamic_cast<OVAnimatedQt*>(existing->itemAt(i)->widget());
            if (!page)
                continue;
            impl->m_widget.add(page);
            page->initState();
        }
    } else if (!layout()) {
        impl->m_layout = new QHBoxLayout(this);
        impl->m_layout->setContentsMargins(0, 0, 0, 0);
        impl->m_layout->setSpacing(0);
    }
    if (auto* owner = dynamic_cast<OVWindowQt*>(window()))
        owner->setWidgetMgr(this);
    impl->m_initialised = true;
}

} // namespace Omvari
