// The manager window's routing of notification clicks, its schema command, and the editor of a
// faulty script.
#include "LibDatabase/qt/ovdbmanagerqt.h"

#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/qt/ovdbmanagerqtimpl.h"
#include "LibDatabase/qt/ovscripteditqt.h"
#include "LibDatabase/qt/ovspeclistqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovslotqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/notify/ovnotifybarqt.h"
#include "LibGui/qt/notify/ovnotifylistqt.h"
#include "LibGui/qt/widgets/ovtreewidgetqt.h"
#include "LibObject/object/ovidlist.h"

namespace Omvari {

namespace {

// Reserved notification ids of the window.
const int checkerId = -100;
// Both ids must equal the ones the update cycle in ovdbmanagerqt.cpp gives its query and script
// notifications, since a click is routed by the id alone.
const int queryErrorsId = -101;
const int scriptErrorId = -102;

} // namespace

int OVDBManagerQt::attachNotifyBar(OVNotifyBarQt* bar, const std::string& iconPath)
{
    OV_CHECK(attachNotifyTree(bar->notifyTree(), iconPath));
    // Reached only once the tree is attached, so a failed attach leaves the bar unconnected.
    connect(
        impl->m_notifyList.get(), &OVNotifyListQt::updated, bar, &OVNotifyBarQt::update_display);
    return OVErrC_ok;
}

int OVDBManagerQt::attachNotifyTree(QTreeWidget* tree, const std::string& iconPath)
{
    OVNotifyListQt* list = impl->m_notifyList.get();
    OV_CHECK(list->attachTree(tree, this, iconPath));
    connect(list, &OVNotifyListQt::select_list, this, &OVDBManagerQt::notify_selected);
    connect(list, &OVNotifyListQt::activate_item, this, &OVDBManagerQt::notify_triggered);
    connect(list, &OVNotifyListQt::context_required, this, &OVDBManagerQt::notify_context);
    return OVErrC_ok;
}

// Turns the selected notifications into objects to select, working on a copy of the list. Reserved
// ids name no object and are taken out, but a script error stands for the object that holds the
// script: with the fault in object 12, a selection of -101, -102 and 7 becomes 7 and 12.
void OVDBManagerQt::notify_selected(const OVIdList& selected)
{
    OV_SLOT({
        OVIdList ids = selected;
        ids.remove(checkerId, -1);
        ids.remove(queryErrorsId, -1);
        if (ids.contains(scriptErrorId, -1)) {
            int objectId = -1;
            int specId = -1;
            if (database()->findNextScriptError(nullptr, objectId, specId) && objectId >= 0
                && objectId != database()->getId())
                ids.add(objectId, -1);
            ids.remove(scriptErrorId, -1);
        }
        OV_CHECK(selectNotified(&ids));
        return OVErrC_ok;
    });
}

// Query errors open the spec editor, a script error is resolved here to a spec or an object, and
// any other id goes to notificationTriggered, which does nothing unless a subclass overrides it.
void OVDBManagerQt::notify_triggered(int id)
{
    if (id == queryErrorsId) {
        OV_SLOT({
            OV_CHECK(editSpecs());
            return OVErrC_ok;
        });
        return;
    }
    if (id != scriptErrorId) {
        OV_SLOT({
            OV_CHECK(notificationTriggered(id));
            return OVErrC_ok;
        });
        return;
    }
    int objectId = -1;
    int specId = -1;
    // The notification carries no script, so the search is run again at the click; the error may
    // have gone since the last cycle.
    OVDBScript* script = database()->findNextScriptError(nullptr, objectId, specId);
    if (!script)
        return;
    if (specId >= 0) {
        // Makes the next cycle's checkSpecsAndQueries resolve and parse again; it clears both
        // flags when done.
        impl->m_resolveSpecs = true;
        impl->m_parseQueries = true;
        OV_SLOT({
            OV_CHECK(
                OVSpecListQt::run(database(), specId, OVSlotQt(this, "2schema_changed()"), this));
            return OVErrC_ok;
        });
        return;
    }
    // A script of the plan itself has no object to show.
    if (objectId < 0 || objectId == database()->getId() || !database()->getObject(objectId))
        return;
    OVIdList only;
    only.add(objectId, -1);
    const int selected = OV_SLOT({
        OV_CHECK(selectNotified(&only));
        return OVErrC_ok;
    });
    if (selected != OVErrC_ok && severityOf(selected) <= OVSeverityWarning)
        return;
    OV_SLOT({
        OV_CHECK(editFaultyScript(objectId, script));
        return OVErrC_ok;
    });
}

// The editor works on a copy, so leaving it without Ok keeps the script as it was. Only an
// accepted copy is written back, between beginEdit and endEdit.
int OVDBManagerQt::editFaultyScript(int objectId, OVDBScript* script)
{
    OVDatabase* db = database();
    OVDBScript copy(*script);
    // Holds back update cycles and state saves while the editor runs. The matching call must come
    // before any return; a save that fell due is queued by it and so runs after the change below
    // is done.
    setEditorOpen(true);
    OVScriptEditQt editor(db, db->getObject(objectId), &copy, true, this);
    // The editor lives on the stack, so closing it must not delete it.
    editor.setDeleteOnClose(false);
    const int result = editor.execWindow();
    setEditorOpen(false);
    if (isError(result))
        return OV_TRACE();
    if (result != OVErrC_ok)
        return OVErrC_ok;
    // The object, or its script, may have gone while the editor was open.
    OVDBObject* object = db->getObject(objectId);
    OVDBScript* live = nullptr;
    // The old pointer may dangle by now, so it is only compared until the object's own list proves
    // it is still there.
    for (int i = 0; object && i < object->getScriptCount() && !live; ++i) {
        if (object->getScript(i) == script)
            live = script;
    }
    if (!live)
        return OVErrC_ok;
    OV_CHECK(db->beginEdit(objectId, false, -1));
    live->copyFrom(copy);
    object->markModified();
    // A step that could not be written leaves the edit open: the editor is
    // gone, so the script goes back to what it was and the failure is said.
    const int ended = db->endEdit(objectId, "Edit Script");
    if (isError(ended)) {
        db->cancelEdit(objectId);
        return ended;
    }
    return OVErrC_ok;
}

// Declining the offered save goes on to the editor, while a failed save stops before it opens.
int OVDBManagerQt::editSpecs()
{
    if (database()->isModified()
        && askQuestion("Spec Edit",
               "Do you want to save a copy of your data before you modify the specs?", msgBoxYes,
               msgBoxNo, this)
            == msgBoxYes)
        OV_CHECK(save());
    impl->m_resolveSpecs = true;
    impl->m_parseQueries = true;
    OV_CHECK(OVSpecListQt::run(database(), -1, OVSlotQt(this, "2schema_changed()"), this));
    return OVErrC_ok;
}

// Reserved ids are passed on too, so an override must expect negative ids.
void OVDBManagerQt::notify_context(const QPoint& point, int id)
{
    OV_SLOT({
        OV_CHECK(notificationContext(point, id));
        return OVErrC_ok;
    });
}

} // namespace Omvari
