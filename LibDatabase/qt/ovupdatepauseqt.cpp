// Holds the update cycle of the window that shows a plan while an editor of that plan is open.
#include "LibDatabase/qt/ovupdatepauseqt.h"

#include "LibDatabase/qt/ovdbmanagerqt.h"

namespace Omvari {

OVUpdatePauseQt::OVUpdatePauseQt(OVDatabase* database)
{
    for (OVDBManagerQt* window = OVDBManagerQt::firstManager(); window;
         window = window->nextManager()) {
        if (window->database() == database) {
            m_manager = window;
            window->setEditorOpen(true);
            return;
        }
    }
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
