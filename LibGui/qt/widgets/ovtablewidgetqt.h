// OVTableWidgetQt: a table that reports Return with the current cell.
#pragma once

#include "LibGui/base/ovcolumnspec.h"
#include "LibGui/qt/touch/ovgesturehandlerqt.h"

#include <QTableWidget>

#include <memory>

namespace Omvari {

class OVTableWidgetQt : public QTableWidget, public OVGestureHandlerQt
{
    Q_OBJECT

public:
    explicit OVTableWidgetQt(QWidget* parent = nullptr);
    ~OVTableWidgetQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Touch: a drag or a scroll is under way; owners ignore selection
    // changes meanwhile.  False on the desktop.
    bool isScrolling() const;

    OVColumnSpec m_colSpec; // rules owners may fill; the table applies none

signals:
    void enterPressed(int row, int column);

protected:
    bool event(QEvent* event) override;
    // Return or Enter without a modifier emits enterPressed and travels on
    // to the parent (a dialog's default button sees it too).
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
