// Holds the update cycle of the window that shows a plan while an editor of that plan is open.
#include "LibDatabase/qt/ovupdatepauseqt.h"

#include "LibDatabase/qt/ovdbmanagerqt.h"

namespace Omvari {

OVUpdatePauseQt::OVUpdatePauseQt(OVDatabase* database)
    : m_manager(OVDBManagerQt::managerOf(database))
{
    if (m_manager)
        m_manager->setEditorOpen(true);
}

OVUpdatePauseQt::~OVUpdatePauseQt()
{
    if (m_manager)
        m_manager->setEditorOpen(false);
}

OVDBManagerQt* OVUpdatePauseQt::manager() const
{
    return m_manager.data();
}

} // namespace Omvari
