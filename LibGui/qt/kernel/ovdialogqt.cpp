// The dialog life cycle: open, load, apply, close with a status, remember geometry.
#include "LibGui/qt/kernel/ovdialogqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/kernel/ovwidgetmgrqt.h"
#include "LibGui/qt/touch/ovswipegesture.h"
#include "LibGui/qt/touch/ovtouchmode.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QShowEvent>

namespace Omvari {

namespace {

// Qt's drop-down list closes itself while the shortcuts are still being
// looked up for the key, and leaves the key unclaimed: the dialog's Escape
// shortcut (Cancel) then fires too.  Claimed here while any pop-up is open,
// the key goes to the pop-up alone, which closes on it.
class PopupEscapeFilter : public QObject
{
public:
    explicit PopupEscapeFilter(QObject* parent)
        : QObject(parent)
    {
        setObjectName(name);
    }
    static constexpr const char* name = "PopupEscapeFilter";
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !QApplication::activePopupWidget())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->matches(QKeySequence::Cancel))
            return false;
        key->accept();
        return true;
    }
};

// Once per application object; the filter goes with it.
void keepEscapeInPopups()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application
        || application->findChild<QObject*>(PopupEscapeFilter::name, Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new PopupEscapeFilter(application));
}

} // namespace

struct OVDialogQt::Impl
{
    int m_closeResult = 0; // the result closeDialog was given; ends the slide-out path
    bool m_deleteOnClose = true; // showDialog sets Qt::WA_DeleteOnClose
};

OVDialogQt::OVDialogQt(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , OVGestureHandlerQt(false, parent)
    , impl(std::make_unique<Impl>())
{
    keepEscapeInPopups();
    connectParts();
}

OVDialogQt::~OVDialogQt()
{
    disconnectWidgets();
}

void OVDialogQt::disconnectWidgets()
{
    for (QObject* part : findChildren<QObject*>())
        disconnect(part, nullptr, this, nullptr);
}

void OVDialogQt::connectParts()
{
    connect(this, &QDialog::finished, this, &OVDialogQt::dialog_finished, Qt::UniqueConnection);
    if (isTouchMode())
        grabGesture(
            swipeGestureType(), Qt::ReceivePartialGestures | Qt::IgnoredGesturesPropagateToParent);
    impl->m_closeResult = OVErrC_ok;
}

int OVDialogQt::finishSetup()
{
    connectParts();
    return OVErrC_ok;
}

std::ostream& OVDialogQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDialogQt", os, indent);
    d.add("m_closeResult", impl->m_closeResult);
    d.add("m_deleteOnClose", impl->m_deleteOnClose);
    d.heading("Base Class");
    OVWindowQt::dump(os, indent + 1);
    OVGestureHandlerQt::dump(os, indent + 1);
    OVAnimatedQt::dump(os, indent + 1);
    return os;
}

int OVDialogQt::prepareRun()
{
    setClosing(false);
    try {
        OV_CHECK(restoreWindowGeometry(this));
        OV_CHECK(load());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDialogQt::showWindow()
{
    OV_CHECK(prepareRun());
    setEnabled(true);
    show();
    return OVErrC_ok;
}

int OVDialogQt::execWindow()
{
    // Nobody would answer it: the run goes on as if it had been cancelled.
    if (!OVQuestionsQt::instance()->mayRunDialog(windowTitle()))
        return QDialog::Rejected;
    OV_CHECK(prepareRun());
    if (!isTouchMode())
        return exec();

    // Touch: the dialog is shown as it is and a local loop waits for its end.
    // The answer is taken from the signal, as a dialog that deletes itself
    // on close is gone when the loop returns.
    int result = OVErrC_ok;
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, [&](int value) {
        result = value;
        loop.quit();
    });
    show();
    loop.exec();
    return result;
}

int OVDialogQt::hideWindow()
{
    try {
        OV_CHECK(saveWindowGeometry(this));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    hide();
    return OVErrC_ok;
}

int OVDialogQt::acceptDialog()
{
    try {
        OV_CHECK(apply(true));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    done(OVErrC_ok);
    return OVErrC_ok;
}

int OVDialogQt::apply(bool)
{
    return OVErrC_ok;
}

int OVDialogQt::validate()
{
    return OVErrC_ok;
}

int OVDialogQt::cancelDialog()
{
    OV_CHECK(closeDialog(OVErrC_okCancel, false));
    return OVErrC_ok;
}

int OVDialogQt::closeDialog(int result, bool immediate)
{
    impl->m_closeResult = result;
    setClosing(true);
    if (isWindow()) {
        emit finished_closing(impl->m_closeResult);
        done(result);
        return OVErrC_ok;
    }
    emit start_closing(this);
    if (immediate) {
        emit close_dialog(this);
        emit finished_closing(impl->m_closeResult);
        done(impl->m_closeResult);
        return OVErrC_ok;
    }
    OV_CHECK(updateWidgetMgr());
    connect(animation(), &QAbstractAnimation::finished, this, &OVDialogQt::close_complete,
        Qt::UniqueConnection);
    slideOutRight();
    return OVErrC_ok;
}

bool OVDialogQt::deleteOnClose() const
{
    return impl->m_deleteOnClose;
}

void OVDialogQt::setDeleteOnClose(bool on)
{
    impl->m_deleteOnClose = on;
}

void OVDialogQt::applyDeleteOnClose()
{
    setAttribute(Qt::WA_DeleteOnClose, impl->m_deleteOnClose);
}

int OVDialogQt::closeResult() const
{
    return impl->m_closeResult;
}

void OVDialogQt::setTheme(const std::string& image)
{
    setBackgroundImage(this, image);
    applyTheme(this, image, "rgba(255,255,255,150)");
}

int OVDialogQt::updateWidgetMgr()
{
    if (OVWidgetMgrQt* manager = widgetMgr())
        OV_CHECK(manager->updatePages());
    return OVErrC_ok;
}

QWidget* OVDialogQt::animatedWidget()
{
    return this;
}

int OVDialogQt::openPage()
{
    OV_CHECK(OVAnimatedQt::openPage());
    OV_CHECK(load());
    setFocus(Qt::OtherFocusReason);
    focusNextChild();
    if (receivers(SIGNAL(swipe_right())) == 0)
        connect(this, &OVDialogQt::swipe_right, this, &OVDialogQt::swipe_close);
    emit finish_opening();
    return OVErrC_ok;
}

bool OVDialogQt::handleGesture(OVSwipeGesture* gesture)
{
    if (gesture->isLeft())
        emit swipe_left();
    else if (gesture->isRight())
        emit swipe_right();
    else if (gesture->isUp())
        emit swipe_up();
    else if (gesture->isDown())
        emit swipe_down();
    return true;
}

int OVDialogQt::refreshWindow()
{
    try {
        OV_CHECK(load());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

void OVDialogQt::swipe_close()
{
    OV_SLOT({
        OV_CHECK(apply(true));
        OV_CHECK(closeDialog(OVErrC_ok, false));
        return OVErrC_ok;
    });
}

void OVDialogQt::help_called() { }

void OVDialogQt::dialog_finished(int)
{
    emit close_dialog(this);
}

void OVDialogQt::close_complete()
{
    disconnect(animation(), &QAbstractAnimation::finished, this, &OVDialogQt::close_complete);
    emit close_dialog(this);
    emit finished_closing(impl->m_closeResult);
    done(impl->m_closeResult);
}

void OVDialogQt::do_update()
{
    OV_SLOT({ return load(); });
}

void OVDialogQt::reject()
{
    // A dialog on its way out has its result already; the widget manager
    // closes a page at the end of its slide-out.
    if (isClosing())
        return;
    OV_SLOT({ return cancelDialog(); });
}

bool OVDialogQt::event(QEvent* event)
{
    if (gestureEvent(event, pos(), false, false))
        return true;
    return QDialog::event(event);
}

void OVDialogQt::closeEvent(QCloseEvent* event)
{
    OV_SLOT({ return saveWindowGeometry(this); });
    // Runs reject() while the dialog is visible and keeps the event ignored
    // when the dialog stays open.
    QDialog::closeEvent(event);
}

void OVDialogQt::showEvent(QShowEvent* event)
{
    // After the base has placed the dialog over its owner.
    QDialog::showEvent(event);
    if (!event->spontaneous())
        keepWithinScreen(this);
}

void OVDialogQt::hideEvent(QHideEvent* event)
{
    OV_SLOT({ return saveWindowGeometry(this); });
    QDialog::hideEvent(event);
    if (isWindow() && isModal())
        returnActivation(parentWidget());
}

void returnActivation(QWidget* owner)
{
    QWidget* window = owner ? owner->window() : nullptr;
    if (window && window->isVisible())
        window->activateWindow();
}

QFrame* newMainFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("mainFrame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

} // namespace Omvari
