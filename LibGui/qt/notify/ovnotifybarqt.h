// OVNotifyBarQt: the strip of a main window that lists the current notifications.
#pragma once

#include <QWidget>

#include <iosfwd>
#include <memory>

namespace Omvari {

class OVTreeWidgetQt;

// A warning icon, the notification tree and a button that grows the strip
// to all notifications (at most half its window's height) or collapses it
// to the first.  The notification list fills the tree; the bar only sizes
// itself and hides while the tree is empty.
class OVNotifyBarQt : public QWidget
{
    Q_OBJECT

public:
    explicit OVNotifyBarQt(QWidget* parent = nullptr);
    ~OVNotifyBarQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // The tree to hand to the notification list.
    OVTreeWidgetQt* notifyTree() const;
    bool isExpanded() const;

public slots:
    void update_display();
    void collapsed();

private:
    void buildForm();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
