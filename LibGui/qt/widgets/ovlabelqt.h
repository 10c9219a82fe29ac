// OVLabelQt: a label whose text can be selected and copied.
#pragma once

#include "LibGui/qt/touch/ovgesturehandlerqt.h"

#include <QLabel>

namespace Omvari {

class OVLabelQt : public QLabel, public OVGestureHandlerQt
{
    Q_OBJECT

public:
    explicit OVLabelQt(QWidget* parent = nullptr);
    ~OVLabelQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Clears the selection, then emits the swipe or passes it up.
    bool handleGesture(OVSwipeGesture* gesture) override;

signals:
    void swipe_left();
    void swipe_right();
    void swipe_up();
    void swipe_down();

public slots:
    void copy_pressed();
    void select_all_pressed();

protected:
    bool event(QEvent* event) override;
};

} // namespace Omvari
