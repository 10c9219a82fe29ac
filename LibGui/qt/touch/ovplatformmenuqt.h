// OVPlatformMenuQt: the Cut, Copy, Select All and Paste pop-up of touch mode.
#pragma once

#include <QWidget>

#include <iosfwd>
#include <memory>

namespace Omvari {

// A row of flat buttons on a black rounded frame, hidden until popup().
// Copy and Cut show only over a selection, Cut and Paste only when the
// owner's text can be changed; Select All always.
class OVPlatformMenuQt : public QWidget
{
    Q_OBJECT

public:
    OVPlatformMenuQt(bool editable, QWidget* parent);
    ~OVPlatformMenuQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Shows the pop-up at pos (global), moved inside the window of its
    // parent widget, as wide as its shown buttons.  Always OVErrC_ok.
    int popup(const QPoint& pos, bool hasSelection);

signals:
    void copy_selected();
    void cut_selected();
    void paste_selected();
    void select_all_selected();

public slots:
    void copy_pressed();
    void cut_pressed();
    void paste_pressed();
    // Keeps the pop-up open with Copy (and Cut) in place of Select All.
    void selectAll_pressed();

private:
    // x moved so that a pop-up of the given width stays inside the parent's window.
    QPoint clampToWindow(const QPoint& pos, int width) const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
