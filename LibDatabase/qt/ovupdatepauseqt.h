// Holds the update cycle of the window that shows a plan while an editor of that plan is open.
#pragma once

#include <QPointer>

namespace Omvari {

class OVDatabase;
class OVDBManagerQt;

// Editors change a locked live object at every keystroke: the cycle's
// autosave must not write it before OK or Cancel.  The pause lasts as long
// as this object; a window that goes first simply ends it.
class OVUpdatePauseQt
{
public:
    explicit OVUpdatePauseQt(OVDatabase* database);
    ~OVUpdatePauseQt();
    OVUpdatePauseQt(const OVUpdatePauseQt&) = delete;
    OVUpdatePauseQt& operator=(const OVUpdatePauseQt&) = delete;

    // The window whose cycle is held, or null when no window shows the plan.
    OVDBManagerQt* manager() const;

private:
    QPointer<OVDBManagerQt> m_manager; // not owned; may close first
};

} // namespace Omvari
