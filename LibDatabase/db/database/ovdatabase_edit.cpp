// OVDatabase: the edit cycle, captioned transactions, triggers, undo and redo.
#include "LibDatabase/db/database/ovdatabase.h"

#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase_p.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/storage/ovdbindex.h"

namespace Omvari {

namespace {

const char* const cancelCreationCaption = "Cancel object creation";

} // namespace

// The object of an edit step: refused while nothing is loaded or when absent.
static int findEdited(const OVDatabase& db, bool loaded, int id, OVDBObject** out)
{
    *out = nullptr;
    if (!loaded)
        return raiseInternalError(OVErrC_DatabaseNotLoaded, OV_HERE, "Database file %s not loaded.",
            db.getCompleteFile().c_str());
    *out = db.getObject(id);
    if (!*out)
        return raiseInternalError(
            OVErrC_ObjectIdNotFound, OV_HERE, "Could not edit - Object ID %d not found.", id);
    return OVErrC_ok;
}

int OVDatabase::beginEdit(int id, bool isNew, int lockId)
{
    try {
        OVDBObject* object = nullptr;
        OV_CHECK(findEdited(*this, impl->m_isLoaded, id, &object));
        OV_CHECK(object->beginEdit(lockId, isNew));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::endEdit(int id, const std::string& caption)
{
    try {
        OVDBObject* object = nullptr;
        OV_CHECK(findEdited(*this, impl->m_isLoaded, id, &object));
        OV_CHECK(object->updateVariables());
        OV_CHECK(object->runTrigger(OVDBConst::EventEdit));
        OV_CHECK(object->endEdit());
        // The second pass sees what the first one calculated.
        OV_CHECK(recalculate());
        OV_CHECK(recalculate());
        if (!caption.empty())
            OV_CHECK(commitTransaction(caption));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::cancelEdit(int id)
{
    try {
        OVDBObject* object = nullptr;
        OV_CHECK(findEdited(*this, impl->m_isLoaded, id, &object));
        OV_CHECK(object->cancelEdit());
        OV_CHECK(recalculate());
        if (object->isNew())
            OV_CHECK(deleteObject(id, cancelCreationCaption));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::commitTransaction(const std::string& caption)
{
    try {
        OV_CHECK(checkLoaded());
        if (impl->m_storage.isReadOnly())
            return OVErrC_ok;
        // During a reload the changes wait for the next commit.
        if (impl->m_reloading)
            return OVErrC_ok;
        OV_CHECK(savePartial(caption));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::commitInPlace()
{
    try {
        // A plan not loaded has no file to record in.
        if (!impl->m_isLoaded || impl->m_storage.isReadOnly() || impl->m_reloading
            || !hasUncommittedChanges())
            return OVErrC_ok;
        // A step of its own: without it the change would join the next
        // commit's step and go with that step's undo.
        OV_CHECK(savePartialStep(std::string(), true));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::dropUncommittedChanges()
{
    try {
        OV_CHECK(checkLoaded());
        if (impl->m_storage.fileNames().plan.empty())
            return raiseInternalError(OVErrC_FileName, OV_HERE, "%s",
                "The plan has no file to take its changes back from.");
        // Uncommitted changes never reach the partial-change file, so reading
        // the base copy and that file again gives the last committed state.
        OV_CHECK(reload());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::runTriggers(const std::string& name)
{
    try {
        for (OVDBObject* object : impl->m_object) {
            if (object->usesTriggers())
                OV_CHECK(object->runTrigger(name));
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Undo and redo

int OVDatabase::undo()
{
    if (!canUndo())
        return OVErrC_ok;
    try {
        OV_CHECK(impl->m_storage.index().undo());
        OV_CHECK(applyIndexState(false));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

int OVDatabase::redo()
{
    if (!canRedo())
        return OVErrC_ok;
    try {
        OV_CHECK(impl->m_storage.index().redo());
        OV_CHECK(applyIndexState(true));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// The index says which transactions take effect; the plan is read again to
// match, and the external copies follow.  A reload that fails leaves the plan
// as it was, so the index takes the mark back: the two must not disagree.
int OVDatabase::applyIndexState(bool redone)
{
    int status = OVErrC_ok;
    try {
        status = reload();
    } catch (const OVErrDetails&) {
        takeBackIndexMark(redone);
        OV_RETHROW();
    }
    if (isError(status)) {
        takeBackIndexMark(redone);
        return OV_TRACE();
    }
    markModified();
    OV_CHECK(pushExternals(true));
    return OVErrC_ok;
}

// Undo marks the newest done transaction and redo the oldest undone one, so
// the opposite step finds exactly that transaction again.
void OVDatabase::takeBackIndexMark(bool redone)
{
    try {
        const int status = redone ? impl->m_storage.index().undo() : impl->m_storage.index().redo();
        if (isError(status))
            OV_TRACE();
    } catch (const OVErrDetails&) {
        // The reload's failure is the one reported.
    }
}

bool OVDatabase::canUndo() const
{
    return impl->m_storage.index().canUndo();
}

bool OVDatabase::canRedo() const
{
    return impl->m_storage.index().canRedo();
}

std::string OVDatabase::getUndoText() const
{
    return impl->m_storage.index().getUndoText();
}

std::string OVDatabase::getRedoText() const
{
    return impl->m_storage.index().getRedoText();
}

} // namespace Omvari
