// The toolkit's text edit and the keep-scroll text helpers.
#include "LibGui/qt/widgets/ovtexteditqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/kernel/ovdialogqt.h"
#include "LibGui/qt/touch/ovswipegesture.h"
#include "LibGui/qt/touch/ovtouchmode.h"
#include "LibGui/qt/widgets/ovfieldtextqt.h"
#include "LibMarkup/html/ovhtmlrenderer.h"

#include <QFocusEvent>
#include <QScrollBar>
#include <QScroller>
#include <QSignalBlocker>
#include <QTimer>

namespace Omvari {

// A rich text edit with touch scrolling, clipboard slots and a way to take in a text from a
// separate details editor. Events are offered to the gesture handling first and reach QTextEdit
// when it leaves them. details_finished writes the text as one change, drops the focus and asks
// the parent dialog to apply it. The two keep-scroll helpers replace the content of a text edit
// without moving the view.
struct OVTextEditQt::Impl
{
    bool m_detailsWindow = true; // touch: a focus by mouse opens the details editor
};

void setUpTouchScrolling(QAbstractScrollArea* area)
{
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical {border: 0px #FFFFFF;background: rgba(0,0,0,0);width: 12;"
        "margin: 3px 3px 3px 3px;}QScrollBar::handle:vertical {background: #AAAAAA;"
        "border-radius: 3;min-height: 20px;}QScrollBar::add-line:vertical {height: 0px;}"
        "QScrollBar::sub-line:vertical {height: 0px;}"));
    // Kinetic scrolling is grabbed on the viewport, which receives the touches; the swipe is
    // grabbed on the area itself, where event() hands it to gestureEvent.
    QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
    area->grabGesture(swipeGestureType());
}

OVTextEditQt::OVTextEditQt(QWidget* parent)
    : QTextEdit(parent)
    , OVGestureHandlerQt(true, this)
    , impl(std::make_unique<Impl>())
{
    if (isTouchMode())
        setUpTouchScrolling(this);
    setPopupMenu(false);
}

OVTextEditQt::~OVTextEditQt() = default;

std::ostream& OVTextEditQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVTextEditQt", os, indent);
    d.add("m_detailsWindow", impl->m_detailsWindow);
    d.base<OVGestureHandlerQt>(*this);
    return os;
}

bool OVTextEditQt::handleGesture(OVSwipeGesture* gesture)
{
    return relaySwipe(
        this, gesture, [this](const char* signal) { return receivers(signal); }, true, true);
}

void OVTextEditQt::setDetailsWindow(bool on)
{
    impl->m_detailsWindow = on;
}

bool OVTextEditQt::detailsWindow() const
{
    return impl->m_detailsWindow;
}

void OVTextEditQt::cut_pressed()
{
    cut();
}

void OVTextEditQt::copy_pressed()
{
    copy();
}

void OVTextEditQt::paste_pressed()
{
    paste();
}

void OVTextEditQt::select_all_pressed()
{
    selectAll();
}

void OVTextEditQt::set_focus()
{
    setFocus(Qt::OtherFocusReason);
}

void OVTextEditQt::details_finished(const std::string& text)
{
    // The details editor's text stands in the field as one change, read back as written.
    if (fieldText(this) != text) {
        {
            // With the signals blocked, listeners hear none of the steps setFieldText takes, just
            // the one textChanged sent below. A text equal to the field's own sends nothing.
            const QSignalBlocker blocker(this);
            setFieldText(this, text);
        }
        emit textChanged();
    }
    // If the field has the focus, dropping it sends editing_finished, so a dialog that reads the
    // field at that signal has the new text before apply runs.
    clearFocus();
    OVDialogQt* dialog = findParentDialog(this);
    if (!dialog)
        return;
    OV_SLOT({ return dialog->apply(false); });
}

bool OVTextEditQt::event(QEvent* event)
{
    if (gestureEvent(event, pos(), hasFocus(), textCursor().hasSelection()))
        return true;
    if (event->type() == QEvent::ScrollPrepare || event->type() == QEvent::Scroll)
        event->accept();
    return QTextEdit::event(event);
}

void OVTextEditQt::focusInEvent(QFocusEvent* event)
{
    // Touch: the field takes the focus again once the tap that gave it is over.
    if (isTouchMode() && event->reason() == Qt::MouseFocusReason)
        QTimer::singleShot(50, this, &OVTextEditQt::set_focus);
    QTextEdit::focusInEvent(event);
}

void OVTextEditQt::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    emit editing_finished();
}

void setMarkupKeepScroll(QTextEdit* edit, const OVMarkupPage& page)
{
    // Setting the content can move the bar, so the position is read before and written back after.
    // The bar cuts a value beyond its range: 400 in a text that now scrolls to 250 ends at 250.
    const int position = edit->verticalScrollBar()->value();
    edit->setHtml(toQString(OVHtmlRenderer::toHtml(page)));
    edit->verticalScrollBar()->setValue(position);
}

void setTextKeepScroll(QTextEdit* edit, const std::string& text)
{
    const int position = edit->verticalScrollBar()->value();
    edit->setPlainText(toQString(text));
    edit->verticalScrollBar()->setValue(position);
}

} // namespace Omvari
