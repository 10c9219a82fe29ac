// OVScrollAreaQt: a scroll area that sizes its contents for one scroll direction.
#pragma once

#include "LibGui/qt/touch/ovgesturehandlerqt.h"

#include <QScrollArea>

#include <memory>

namespace Omvari {

// Modes: 0 both bars as needed, 1 vertical scrolling (the contents take the
// area's width and at least the minimum height), 2 horizontal scrolling (the
// area's height and at least the minimum width), 3 the contents fitted to
// the area.  The contents' limits follow every resize of the area and are
// measured inside its frame.
class OVScrollAreaQt : public QScrollArea, public OVGestureHandlerQt
{
    Q_OBJECT

public:
    explicit OVScrollAreaQt(QWidget* parent = nullptr);
    ~OVScrollAreaQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    bool handleGesture(OVSwipeGesture* gesture) override;

    void setScrollMode(int mode, int minWidth, int minHeight);
    int scrollMode() const;
    // Applies the mode to the contents widget for the area's current size.
    void fitContents();

signals:
    void swipe_left();
    void swipe_right();
    void swipe_up();
    void swipe_down();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
