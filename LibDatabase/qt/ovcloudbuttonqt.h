// OVCloudButtonQt: the button of a manager window that shows and pushes the changes not yet pushed.
#pragma once

#include <QIcon>
#include <QPushButton>

#include <iosfwd>

namespace Omvari {

class OVDBManagerQt;

// Hidden while the plan lists no external database.  A failed push shows
// its error and leaves the plan open: the user's work is never thrown away
// because a store could not be reached.
class OVCloudButtonQt : public QPushButton
{
    Q_OBJECT

public:
    // manager (not owned) may be null: the button then ignores presses.
    OVCloudButtonQt(OVDBManagerQt* manager, QWidget* parent = nullptr);
    ~OVCloudButtonQt() override;

    virtual std::ostream& dump(std::ostream& os, int indent) const;

    // Whether the push icon shows.
    bool showsPush() const;

public slots:
    void update_state();
    void push();

private:
    OVDBManagerQt* m_manager; // whose file the button shows; not owned
    QIcon m_okIcon; // nothing to push
    QIcon m_pushIcon; // changes not yet pushed
    bool m_showsPush = false; // the icon shown is m_pushIcon
};

} // namespace Omvari
