// OVScrollWatchQt: whether a touch list or table is still scrolling.
#pragma once

#include <memory>

class QEvent;
class QWidget;

namespace Omvari {

// A view feeds it every event; owners ask it before they take a touch for
// a selection, since a touch that ends a scroll selects nothing.
class OVScrollWatchQt
{
public:
    OVScrollWatchQt();
    ~OVScrollWatchQt();
    OVScrollWatchQt(const OVScrollWatchQt&) = delete;
    OVScrollWatchQt& operator=(const OVScrollWatchQt&) = delete;

    // Accepts the kinetic scroller's events; each scroll step keeps the
    // view counted as scrolling for 100 ms more.
    void watchEvent(QEvent* event);
    // Touch mode only: the scroller of viewport drags or scrolls, or its
    // last step lies less than 100 ms back.  False on the desktop.
    bool isScrolling(QWidget* viewport) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
