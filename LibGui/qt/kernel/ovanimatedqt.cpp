// Page states and the geometry animations of the widget manager's pages.
#include "LibGui/qt/kernel/ovanimatedqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"

#include <QPropertyAnimation>
#include <QWidget>

namespace Omvari {

struct OVAnimatedQt::Impl
{
    QPropertyAnimation m_animation; // the page's geometry animation; no Qt parent
    bool m_closing = false; // the page has begun to close
    int m_state = Closed; // a PageState
    bool m_fullWidth = false; // takes the manager's whole width as the top page
    bool m_replace = false; // covers the page below instead of sliding in beside it
};

OVAnimatedQt::OVAnimatedQt()
    : impl(std::make_unique<Impl>())
{
}

OVAnimatedQt::~OVAnimatedQt() = default;

std::ostream& OVAnimatedQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVAnimatedQt", os, indent);
    d.add("m_closing", impl->m_closing);
    d.add("m_replace", impl->m_replace);
    return os;
}

QWidget* OVAnimatedQt::animatedWidget()
{
    return nullptr;
}

int OVAnimatedQt::openPage()
{
    if (QWidget* widget = animatedWidget())
        widget->show();
    impl->m_state = Open;
    return OVErrC_ok;
}

int OVAnimatedQt::load()
{
    return OVErrC_ok;
}

bool OVAnimatedQt::isClosing() const
{
    return impl->m_closing;
}

void OVAnimatedQt::setClosing(bool closing)
{
    impl->m_closing = closing;
}

bool OVAnimatedQt::isFullWidth() const
{
    return impl->m_fullWidth;
}

void OVAnimatedQt::setFullWidth(bool fullWidth)
{
    impl->m_fullWidth = fullWidth;
}

bool OVAnimatedQt::isReplace() const
{
    return impl->m_replace;
}

void OVAnimatedQt::setReplace(bool replace)
{
    impl->m_replace = replace;
}

int OVAnimatedQt::state() const
{
    return impl->m_state;
}

void OVAnimatedQt::setState(int state)
{
    impl->m_state = state;
}

int OVAnimatedQt::initState()
{
    QWidget* widget = animatedWidget();
    impl->m_state = widget && widget->isVisible() ? Open : Closed;
    return OVErrC_ok;
}

QPropertyAnimation* OVAnimatedQt::animation() const
{
    return &impl->m_animation;
}

bool OVAnimatedQt::isAnimating() const
{
    return impl->m_animation.state() == QAbstractAnimation::Running;
}

void OVAnimatedQt::animateGeometry(const QRect& from, const QRect& to)
{
    QWidget* widget = animatedWidget();
    if (!widget)
        return;
    widget->setGeometry(from);
    widget->show();
    impl->m_animation.stop();
    impl->m_animation.setTargetObject(widget);
    impl->m_animation.setPropertyName("geometry");
    impl->m_animation.setStartValue(from);
    impl->m_animation.setEndValue(to);
    impl->m_animation.setDuration(250);
    impl->m_animation.start(QAbstractAnimation::KeepWhenStopped);
}

int OVAnimatedQt::slideIn(const QRect& rect, int from)
{
    QRect start = rect;
    if (from == FromRight)
        start.translate(rect.width(), 0);
    else if (from == FromLeft)
        start.translate(-rect.width(), 0);
    else if (from == FromTop)
        start.translate(0, -rect.height());
    else
        start.translate(0, rect.height());
    animateGeometry(start, rect);
    impl->m_state = Entering;
    return OVErrC_ok;
}

int OVAnimatedQt::moveTo(const QRect& rect)
{
    if (QWidget* widget = animatedWidget())
        animateGeometry(widget->geometry(), rect);
    impl->m_state = Entering;
    return OVErrC_ok;
}

int OVAnimatedQt::slideOutLeft()
{
    if (QWidget* widget = animatedWidget()) {
        const QRect current = widget->geometry();
        animateGeometry(current, current.translated(-current.width(), 0));
    }
    impl->m_state = Leaving;
    return OVErrC_ok;
}

int OVAnimatedQt::slideOutRight()
{
    if (QWidget* widget = animatedWidget()) {
        const QRect current = widget->geometry();
        animateGeometry(current, current.translated(current.width() - 2, 0));
    }
    impl->m_state = Closing;
    return OVErrC_ok;
}

int OVAnimatedQt::placePage(const QRect& rect)
{
    impl->m_state = Entering;
    if (QWidget* widget = animatedWidget()) {
        widget->setGeometry(rect);
        widget->show();
        widget->lower();
    }
    return OVErrC_ok;
}

int OVAnimatedQt::hidePage()
{
    if (QWidget* widget = animatedWidget())
        widget->hide();
    impl->m_state = Hidden;
    return OVErrC_ok;
}

int OVAnimatedQt::lowerPage()
{
    if (QWidget* widget = animatedWidget())
        widget->lower();
    impl->m_state = Leaving;
    return OVErrC_ok;
}

} // namespace Omvari
