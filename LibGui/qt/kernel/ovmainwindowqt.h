// OVMainWindowQt: the base of the main windows.
#pragma once

#include "LibGui/qt/kernel/ovwindowqt.h"

#include <QMainWindow>

namespace Omvari {

// Comes up with its geometry restored and its contents updated, refreshes
// through one overridable update, and remembers its geometry when it hides
// or closes while visible.
class OVMainWindowQt : public QMainWindow, public OVWindowQt
{
    Q_OBJECT

public:
    explicit OVMainWindowQt(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OVMainWindowQt() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    // Runs updateWindow().
    int refreshWindow() override;

    // Restore, update, show; a failure answers and leaves the window hidden.
    virtual int showWindow();
    // Refreshes the window's contents from the model; the base has none.
    virtual int updateWindow();
    // Asked by the widget manager after it reloaded its pages.
    virtual int requestUpdate();

public slots:
    void do_update();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

} // namespace Omvari
