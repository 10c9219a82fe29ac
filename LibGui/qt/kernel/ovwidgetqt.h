// OVWidgetQt: the base of embedded panels, which carry a window's parts.
#pragma once

#include "LibGui/qt/kernel/ovanimatedqt.h"
#include "LibGui/qt/kernel/ovwindowqt.h"
#include "LibGui/qt/touch/ovgesturehandlerqt.h"

#include <QWidget>

namespace Omvari {

// A panel that is no dialog but can be a page of a widget manager: the main
// window's content page and the planner's side panels.
class OVWidgetQt : public QWidget, public OVGestureHandlerQt, public OVAnimatedQt, public OVWindowQt
{
    Q_OBJECT

public:
    explicit OVWidgetQt(QWidget* parent = nullptr);
    ~OVWidgetQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Emits the swipe's signal when it has a receiver, else passes the
    // swipe up to the nearest ancestor with a gesture part.  Not handled.
    bool handleGesture(OVSwipeGesture* gesture) override;
    QWidget* animatedWidget() override;

    // Grabs the swipe gesture type; only in touch mode.
    void grabSwipeGesture();

signals:
    void swipe_left();
    void swipe_right();
    void swipe_up();
    void swipe_down();
    void widget_closed(int result);

protected:
    bool event(QEvent* event) override;
};

} // namespace Omvari
