// OVListMenuQt: the row actions of a list, as a strip at a row's end or a context menu.
#pragma once

#include <QWidget>

#include <iosfwd>
#include <memory>

class QMenu;

namespace Omvari {

// The owner sets the three action flags directly; with none set nothing is
// ever shown.  The strip's frames follow the flags as they are at the first
// popupAt and keep that shape afterwards.
class OVListMenuQt : public QWidget
{
    Q_OBJECT

public:
    OVListMenuQt();
    ~OVListMenuQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    bool hasActions() const;
    // The context menu at pos of view: Delete, Edit, then what the owner adds
    // on menu_item.  OVErrC_ok.
    int showContextMenu(QWidget* view, QPoint pos);
    // The strip as a pop-up right-aligned to right over the row from top to
    // bottom (screen coordinates).  OVErrC_ok.
    int popupAt(int right, int top, int bottom);

    bool m_delete = false; // the Delete action is offered
    bool m_edit = false; // the Edit action is offered
    bool m_ellipsis = false; // the "..." action is offered

signals:
    void delete_selected();
    void edit_selected();
    void ellipsis_selected();
    void menu_item(QMenu& menu);

public slots:
    void delete_pressed();
    void edit_pressed();
    void ellipsis_pressed();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
