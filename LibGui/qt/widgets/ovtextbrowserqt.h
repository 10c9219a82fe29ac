// OVTextBrowserQt: read-only rich text that reports context requests.
#pragma once

#include "LibGui/qt/touch/ovgesturehandlerqt.h"

#include <QTextBrowser>

namespace Omvari {

// Selectable text and links.  Under its own custom context-menu policy a
// right click does nothing; a container that wants context requests sets the
// default policy and gets contextRequested with the anchor under the click.
class OVTextBrowserQt : public QTextBrowser, public OVGestureHandlerQt
{
    Q_OBJECT

public:
    explicit OVTextBrowserQt(QWidget* parent = nullptr);
    ~OVTextBrowserQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    bool handleGesture(OVSwipeGesture* gesture) override;

signals:
    void swipe_left();
    void swipe_right();
    void swipe_up();
    void swipe_down();
    void contextRequested(QString anchor, QPoint point);

public slots:
    void copy_pressed();
    void select_all_pressed();
    void copy_available(bool available);

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace Omvari
