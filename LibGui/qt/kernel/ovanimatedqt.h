// OVAnimatedQt: the part that makes a widget a page of a widget manager.
#pragma once

#include <QRect>

#include <iosfwd>
#include <memory>

class QPropertyAnimation;
class QWidget;

namespace Omvari {

// Names the widget that is the page, opens it, loads its data from the model
// (the load step every dialog runs when it is shown) and slides it by
// animating its geometry for 250 ms.  The moves run only in touch mode.
class OVAnimatedQt
{
public:
    enum PageState { Closed = 0, Closing = 1, Hidden = 2, Leaving = 3, Open = 4, Entering = 5 };
    // Where slideIn starts: from the right, the left, the top or the bottom.
    enum Side { FromBottom = -1, FromTop = 0, FromLeft = 2, FromRight = 3 };

    OVAnimatedQt();
    virtual ~OVAnimatedQt();
    OVAnimatedQt(const OVAnimatedQt&) = delete;
    OVAnimatedQt& operator=(const OVAnimatedQt&) = delete;

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    // The widget that is the page; the base has none.
    virtual QWidget* animatedWidget();
    // Shows the page and makes it Open.
    virtual int openPage();
    // Fills the page's widgets from the model; the base has nothing to fill.
    virtual int load();

    bool isClosing() const;
    void setClosing(bool closing);
    bool isFullWidth() const;
    void setFullWidth(bool fullWidth);
    bool isReplace() const;
    void setReplace(bool replace);
    int state() const;
    // Open when the widget is visible, else Closed.
    int initState();
    // The geometry animation; its finished() ends every move.
    QPropertyAnimation* animation() const;
    bool isAnimating() const;

    int slideIn(const QRect& rect, int from);
    int moveTo(const QRect& rect);
    int slideOutLeft();
    int slideOutRight();
    int placePage(const QRect& rect);
    int hidePage();
    int lowerPage();

protected:
    void setState(int state);

private:
    void animateGeometry(const QRect& from, const QRect& to);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
