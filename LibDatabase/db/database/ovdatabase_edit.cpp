// OVDatabase: the edit cycle, captioned transactions, triggers, undo and redo.
#include "LibDatabase/db/database/ovdatabase.h"

#include "LibCore/error/overror.h"
#include "LibDatabase/db/database/ovdatabase_p.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/storage/ovdbindex.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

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
        // A step the disk refused is recorded before the edit changes anything, so that the
        // edit's step holds nothing of it; while the disk still refuses, no edit begins.
        OV_CHECK(commitRefusedStep());
        const int countBefore = object->getLastUpdate();
        OV_CHECK(object->beginEdit(lockId, isNew));
        // A new object is a change whatever it holds: its form is not needed.
        if (!isNew)
            object->keepBegunForm();
        impl->m_editCounts[id] = { countBefore, object->getLastUpdate() };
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
        // An Ok that changed nothing makes no step, which would end the
        // Redo list: the plan stays as unmodified as it was.
        if (changedNothing(*object)) {
            OV_CHECK(object->endUnchangedEdit());
            impl->m_editCounts.erase(id);
            return OVErrC_ok;
        }
        // The edit ends only once its step is written: a write that fails (a
        // full disk, a folder gone) leaves it open and locked, so that the
        // editor's next Ok writes it again, or its Cancel takes it back.
        OV_CHECK(object->settleEdit());
        // The second pass sees what the first one calculated.
        OV_CHECK(recalculate());
        OV_CHECK(recalculate());
        if (!caption.empty())
            OV_CHECK(commitTransaction(caption));
        impl->m_editCounts.erase(id);
        OV_CHECK(object->releaseEdit());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// An object gone with a reload ended its edit with it.
bool OVDatabase::hasOpenEdits() const
{
    for (const auto& edit : impl->m_editCounts) {
        const OVDBObject* object = getObject(edit.first);
        if (object && object->isLocked())
            return true;
    }
    return false;
}

// Neither the object edited nor any other changed since its edit began; a
// new object is a change whatever it holds.
bool OVDatabase::changedNothing(OVDBObject& edited)
{
    const auto counts = impl->m_editCounts.find(edited.getId());
    if (edited.isNew() || counts == impl->m_editCounts.end() || !edited.isAsBegun())
        return false;
    return !hasOwnChangesSince(counts->second.second, &edited);
}

// A new object that no write has recorded yet goes as if it had never been
// added (one that took the place of its tombstone is removed again, with no
// step); one recorded already (a pasted copy, or one written with a step
// taken in place) is deleted in a step of its own.  An object whose edit no
// write recorded is, once restored, what the files hold: it leaves the plan
// as unmodified as it was, and nothing for the next commit.
int OVDatabase::cancelEdit(int id)
{
    try {
        OVDBObject* object = nullptr;
        OV_CHECK(findEdited(*this, impl->m_isLoaded, id, &object));
        const bool isNew = object->isNew();
        const bool unrecorded = isNew
            && impl->m_creation.holds(*object, impl->m_lastFullWrite, impl->m_lastPartialWrite);
        const auto counts = impl->m_editCounts.find(id);
        const bool editRecorded = counts == impl->m_editCounts.end()
            || counts->second.second <= impl->m_lastPartialWrite;
        const int countBefore = editRecorded ? 0 : counts->second.first;
        if (counts != impl->m_editCounts.end())
            impl->m_editCounts.erase(counts);
        OV_CHECK(object->cancelEdit());
        // The step the disk refused was this edit's: the Cancel takes it back, before the
        // removal of a new object could record it.
        if (impl->m_refusedInEdit && !hasOpenEdits())
            impl->m_refusedStep.clear();
        if (!isNew && !editRecorded)
            object->restoreModified(object->getModifyTime(), countBefore);
        const bool revived = unrecorded && impl->m_creation.revived;
        if (unrecorded && !revived)
            OV_CHECK(discardCreation());
        OV_CHECK(recalculate());
        if (revived) {
            // No write holds it: its removal is no step of the user's.
            impl->m_creation = OVDBCreation();
            OV_CHECK(deleteObject(id, std::string()));
        } else if (isNew && !unrecorded) {
            OV_CHECK(deleteObject(id, cancelCreationCaption));
        }
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

// Every id handed out since the addition went to the object and what came
// with it (its children, what its creation trigger made): they all go, the
// next id is the one of before, and the objects the addition touched take
// back their modification times and counts unless something changed them
// since.
int OVDatabase::discardCreation()
{
    const OVDBCreation creation = std::exchange(impl->m_creation, OVDBCreation());
    std::vector<const OVDBCreation::Touched*> untouched;
    for (const OVDBCreation::Touched& touched : creation.touched) {
        const OVDBObject* object = getObject(touched.id);
        if (object && object->getLastUpdate() == touched.countAfter)
            untouched.push_back(&touched);
    }
    OV_CHECK(removeIdsFrom(creation.nextId));
    for (const OVDBCreation::Touched* touched : untouched)
        getObject(touched->id)->restoreModified(touched->modifyTime, touched->countBefore);
    return OVErrC_ok;
}

int OVDatabase::removeIdsFrom(int nextId)
{
    for (int id = impl->m_uniqueId - 1; id >= nextId; --id) {
        OVDBObject* object = impl->m_object.lookup(id);
        if (!object)
            continue;
        if (OVDBContainerBase* container = getObjectContainer(id))
            OV_CHECK(container->remove(object, true));
        OV_CHECK(object->onRemove());
        impl->m_object.removeByKey(id);
    }
    if (nextId < impl->m_uniqueId)
        noteIdsGivenAgain(nextId, std::numeric_limits<int>::max());
    impl->m_uniqueId = std::min(impl->m_uniqueId, nextId);
    return OVErrC_ok;
}

void OVDatabase::beginAdditions(const OVDBObject* parent)
{
    OVDBAdditions& additions = impl->m_additions;
    additions = OVDBAdditions();
    additions.open = true;
    additions.nextId = impl->m_uniqueId;
    additions.countAtBegin = OVUpdateCounter::getGlobalCount(false);
    additions.lastFullWrite = impl->m_lastFullWrite;
    additions.lastPartialWrite = impl->m_lastPartialWrite;
    const int since = impl->m_lastPartialWrite;
    std::vector<const OVDBObject*> changed;
    if (!impl->m_changes.list(since, impl->m_object, changed)) {
        changed.clear();
        for (const OVDBObject* object : impl->m_object)
            changed.push_back(object);
    }
    for (const OVDBObject* object : changed) {
        if (ownChangeCount(*object) > since)
            additions.uncommittedBefore.push_back(object->getId());
    }
    std::sort(additions.uncommittedBefore.begin(), additions.uncommittedBefore.end());
    additions.ownModifyTime = getModifyTime();
    additions.ownCount = getLastUpdate();
    for (const OVDBObject* object = parent; object && object != ownPart();
         object = object->getParent())
        keepForm(*object);
}

void OVDatabase::keepBeforeChange(const OVDBObject& object)
{
    const OVDBAdditions& additions = impl->m_additions;
    if (additions.open && object.getId() < additions.nextId)
        keepForm(object);
}

void OVDatabase::keepBeforeSet(const OVDBObject& object, const std::string& name)
{
    OVDBAdditions& additions = impl->m_additions;
    if (!additions.open || object.getId() >= additions.nextId)
        return;
    if (!object.setsVariableAlone(name)) {
        keepForm(object);
        return;
    }
    // A form kept before holds the variable as it stood.
    if (additions.keptIds.count(object.getId()) > 0)
        return;
    OVDBAdditions::Kept kept;
    kept.id = object.getId();
    kept.count = object.getLastUpdate();
    kept.modifyTime = object.getModifyTime();
    kept.variable = name;
    kept.index = object.findVariableIndex(name);
    if (kept.index >= 0)
        kept.place.emplace(object.variablePlace(kept.index));
    additions.kept.push_back(std::move(kept));
}

void OVDatabase::keepBeforeUpdate(const OVDBObject& object)
{
    const OVDBAdditions& additions = impl->m_additions;
    if (!additions.open || object.getId() >= additions.nextId)
        return;
    // A variable kept last of this object was set alone: the update keeps
    // the variables, which every change since was a set of.
    if (!additions.kept.empty() && additions.kept.back().id == object.getId()
        && !additions.kept.back().variable.empty())
        return;
    if (!object.updateKeepsVariables())
        keepForm(object);
}

void OVDatabase::endAdditions()
{
    impl->m_additions = OVDBAdditions();
}

std::size_t OVDatabase::keptForTakeBack() const
{
    return impl->m_additions.kept.size();
}

// A form that cannot be written is left to the calculation.
void OVDatabase::keepForm(const OVDBObject& object)
{
    if (!impl->m_additions.keptIds.insert(object.getId()).second)
        return;
    std::ostringstream form;
    int written = OVErrC_ok;
    try {
        written = object.writeObject(form, impl->m_appFileVersion);
    } catch (const OVErrDetails&) {
        written = OVErrC_Error;
    }
    if (isError(written)) {
        OVError::instance()->popPendingError();
        return;
    }
    OVDBAdditions::Kept kept;
    kept.id = object.getId();
    kept.form = form.str();
    kept.count = object.getLastUpdate();
    impl->m_additions.kept.push_back(std::move(kept));
}

int OVDatabase::putTombstoneBack(int id, int position, const OVDBObject* tombstone)
{
    const int at = impl->m_discarded.find(tombstone);
    if (at < 0)
        return OVErrC_ok;
    if (OVDBObject* object = impl->m_object.lookup(id)) {
        if (isLive(*object)) {
            if (OVDBContainerBase* container = getObjectContainer(id))
                OV_CHECK(container->remove(object, true));
            OV_CHECK(object->onRemove());
        }
        impl->m_object.removeByKey(id);
    }
    impl->m_object.insert(position, impl->m_discarded.take(at), id);
    return OVErrC_ok;
}

// Each object kept takes back the form it had, or the variable its place,
// the last kept first; without a write since, also its stamps, else it is a
// change for the next write.
int OVDatabase::restoreKept(const OVDBAdditions& additions, bool unwritten)
{
    const int flags = impl->m_appFileVersion;
    for (auto each = additions.kept.rbegin(); each != additions.kept.rend(); ++each) {
        const OVDBAdditions::Kept& kept = *each;
        OVDBObject* object = getObject(kept.id);
        if (!object || object->isLocked())
            continue;
        if (!kept.variable.empty()) {
            object->putVariablePlace(
                kept.variable, kept.index, kept.place ? &*kept.place : nullptr);
            if (unwritten)
                object->restoreModified(kept.modifyTime, kept.count);
            else
                object->markModified();
            continue;
        }
        std::istringstream form(kept.form);
        int read = OVErrC_ok;
        try {
            read = object->readFromStream(form, flags);
        } catch (const OVErrDetails&) {
            object->setId(kept.id, object->getCreateTime());
            OV_RETHROW();
        }
        // The form names the id the object is held by; its class reads it.
        if (object->getId() != kept.id)
            object->setId(kept.id, object->getCreateTime());
        OV_CHECK(read);
        if (unwritten)
            object->restoreModified(object->getModifyTime(), kept.count);
        else
            object->markModified();
    }
    // The plan's own part takes back its stamps as well: the ids the additions took stamped it
    // with their time.  A change it held before them (an Undo's reload marks it) keeps its count
    // above the last write, so the next commit still writes it.
    if (unwritten)
        restoreModified(additions.ownModifyTime, additions.ownCount);
    return OVErrC_ok;
}

// Without a write since their beginning, the additions go as if never made:
// their ids are free again and no removal is left to record.  A write that
// holds them (a full save) leaves tombstones for the next one to record.
int OVDatabase::takeBackAdditions()
{
    if (!impl->m_additions.open)
        return OVErrC_ok;
    const OVDBAdditions additions = std::exchange(impl->m_additions, OVDBAdditions());
    const bool unwritten = additions.lastFullWrite == impl->m_lastFullWrite
        && additions.lastPartialWrite == impl->m_lastPartialWrite;
    // The step the disk refused was theirs: it goes with them, and what was said of it too.
    const std::string refused = additions.stepRefused && !impl->m_refusedInEdit
        ? std::exchange(impl->m_refusedStep, std::string())
        : std::string();
    if (!refused.empty())
        setPendingErrorMessage("%s",
            ("\"" + refused
                + "\" could not be recorded: the disk refused its write.  The change was taken "
                  "back: the plan is as it was before it.")
                .c_str());
    try {
        if (unwritten) {
            // The objects they were added under hold fewer children again:
            // the calculation must see them changed.  By id: a parent that
            // was itself added is gone by then.
            std::vector<int> parents;
            const auto noteParent = [&](int id) {
                const OVDBObject* object = impl->m_object.lookup(id);
                const OVDBObject* parent = object ? object->getParent() : nullptr;
                if (object && isLive(*object))
                    parents.push_back(parent ? parent->getId() : getId());
            };
            for (int id = additions.nextId; id < impl->m_uniqueId; ++id)
                noteParent(id);
            for (const OVDBAdditions::Revived& revived : additions.revived)
                noteParent(revived.id);
            OV_CHECK(removeIdsFrom(additions.nextId));
            // The last replaced first: each goes back where its table stood then.
            for (auto it = additions.revived.rbegin(); it != additions.revived.rend(); ++it)
                OV_CHECK(putTombstoneBack(it->id, it->position, it->tombstone));
            for (const int id : parents) {
                OVDBObject* parent = getObject(id);
                if (!parent || !isLive(*parent))
                    continue;
                parent->markModified();
                setLastStructureChange(parent);
            }
        } else {
            for (const OVDBAdditions::Revived& revived : additions.revived) {
                const OVDBObject* object = getObject(revived.id);
                if (object && isLive(*object))
                    OV_CHECK(deleteObject(revived.id, std::string()));
            }
            for (int id = additions.nextId; id < impl->m_uniqueId; ++id) {
                const OVDBObject* object = getObject(id);
                if (object && isLive(*object))
                    OV_CHECK(deleteObject(id, std::string()));
            }
        }
        // What the additions summed up is back in the objects kept: the
        // plan's next calculation, which the caller asks for, finds the rest.
        OV_CHECK(restoreKept(additions, unwritten));
        if (unwritten)
            settleTakenBack(additions);
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

void OVDBCreation::begin(const OVDatabase& db, const OVDBObject* parent, int nextIdBefore)
{
    id = -1;
    nextId = nextIdBefore;
    touched.clear();
    for (const int touchedId : { 0, parent ? parent->getId() : 0 }) {
        const OVDBObject* object = db.getObject(touchedId);
        if (!object || (!touched.empty() && touched.back().id == touchedId))
            continue;
        touched.push_back({ touchedId, object->getModifyTime(), object->getLastUpdate(), 0 });
    }
}

void OVDBCreation::end(const OVDatabase& db, int addedId, bool tookTombstone)
{
    id = addedId;
    revived = tookTombstone;
    for (Touched& each : touched) {
        const OVDBObject* object = db.getObject(each.id);
        each.countAfter = object ? object->getLastUpdate() : -1;
    }
}

bool OVDBCreation::holds(const OVDBObject& object, int fullWrite, int partialWrite) const
{
    return id >= 0 && object.getId() == id && fullWrite == lastFullWrite
        && partialWrite == lastPartialWrite;
}

// A step the disk refused is the one before this: recorded first, on its own.  Nothing left
// after it is a step of its own: the first refusal's caption names a second try.
int OVDatabase::commitTransaction(const std::string& caption)
{
    const bool waited = !impl->m_refusedStep.empty();
    OV_CHECK(commitRefusedStep());
    if (waited && impl->m_refusedStep.empty() && impl->m_isLoaded && !hasUncommittedChanges())
        return OVErrC_ok;
    return writeStep(caption);
}

int OVDatabase::writeStep(const std::string& caption)
{
    try {
        OV_CHECK(checkLoaded());
        if (impl->m_storage.isReadOnly())
            return OVErrC_ok;
        // During a reload the changes wait for the next commit.
        if (impl->m_reloading)
            return OVErrC_ok;
        const int written = savePartial(caption);
        if (isError(written))
            return keepRefusedStep(caption, false);
    } catch (const OVErrDetails&) {
        keepRefusedStep(caption, false);
        OV_RETHROW();
    }
    impl->m_refusedStep.clear();
    return OVErrC_ok;
}

// The first caption refused names the step: a failed action's second try, under a caption of
// its own, is the same step.  The refusal says what becomes of the change.
int OVDatabase::keepRefusedStep(const std::string& caption, bool inPlace)
{
    if (impl->m_refusedStep.empty()) {
        impl->m_refusedStep = caption;
        impl->m_refusedInEdit = hasOpenEdits();
        impl->m_refusedInPlace = inPlace;
        impl->m_refusedAt = OVUpdateCounter::getGlobalCount(false);
        if (impl->m_additions.open)
            impl->m_additions.stepRefused = true;
    }
    if (impl->m_refusedStep.empty())
        return OV_TRACE();
    const std::string step
        = "\"" + impl->m_refusedStep + "\" could not be recorded: the disk refused its write.  ";
    if (hasOpenEdits())
        return setPendingErrorMessage("%s",
            (step
                + "Ok in the editor records it once the disk has room again; Cancel takes the "
                  "change back.")
                .c_str());
    if (impl->m_refusedInPlace)
        return setPendingErrorMessage("%s",
            (step
                + "The change stays in the window and is recorded as soon as the disk has room "
                  "again, before any other change.")
                .c_str());
    return setPendingErrorMessage("%s",
        (step
            + "The change stays in the window and is recorded as a step of its own as soon "
              "as the disk has room again, before any other change.")
            .c_str());
}

const std::string& OVDatabase::refusedStep() const
{
    return impl->m_refusedStep;
}

int OVDatabase::commitRefusedStep()
{
    if (impl->m_refusedStep.empty() || hasOpenEdits())
        return OVErrC_ok;
    if (!impl->m_isLoaded || !hasUncommittedChanges()) {
        impl->m_refusedStep.clear();
        return OVErrC_ok;
    }
    const std::string step = impl->m_refusedStep;
    try {
        if (impl->m_refusedInPlace)
            OV_CHECK(writeInPlace(step));
        else
            OV_CHECK(writeStep(step));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    // A plan that records nothing (read-only) keeps no step waiting either.
    impl->m_refusedStep.clear();
    return OVErrC_ok;
}

// A waiting step that Undo takes back is recorded first, unless the change in place is made
// already: recorded with that step, it would go with its Undo, so both stay in place, as no
// Undo can part them again.
int OVDatabase::commitInPlace(const std::string& name)
{
    const bool madeSince = !impl->m_refusedStep.empty() && !impl->m_refusedInPlace
        && impl->m_isLoaded && hasOwnChangesSince(impl->m_refusedAt);
    if (!madeSince)
        OV_CHECK(commitRefusedStep());
    return writeInPlace(name.empty() ? std::string("Change") : name);
}

// A write the disk refuses keeps the change as a refused step taken in place: recorded in
// place before anything else changes, so that no later step's Undo takes it.
int OVDatabase::writeInPlace(const std::string& name)
{
    try {
        // A plan not loaded has no file to record in.
        if (!impl->m_isLoaded || impl->m_storage.isReadOnly() || impl->m_reloading
            || !hasUncommittedChanges())
            return OVErrC_ok;
        // A step of its own: without it the change would join the next
        // commit's step and go with that step's undo.
        if (isError(savePartialStep(std::string(), true)))
            return keepRefusedStep(name, true);
    } catch (const OVErrDetails&) {
        keepRefusedStep(name, true);
        OV_RETHROW();
    }
    // What waited is written now, unless an open editor holds it: its Ok writes it again.
    if (!hasOpenEdits())
        impl->m_refusedStep.clear();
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
        // That state is what the files hold, also where the reload's start-up
        // steps derived it again: nothing to commit, and nothing to save
        // unless a step stands since the last full write.
        impl->m_lastPartialWrite = OVUpdateCounter::getGlobalCount(true);
        impl->m_changes.restart(impl->m_lastPartialWrite, {});
        if (!impl->m_committedModified)
            impl->m_lastFullWrite = impl->m_lastPartialWrite;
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

// A step the disk refused is the newest: recorded first, it is the one an Undo takes back,
// instead of going with the reload.
int OVDatabase::undo()
{
    OV_CHECK(commitRefusedStep());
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
    OV_CHECK(commitRefusedStep());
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
    impl->m_committedModified = true;
    historyChanged();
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

void OVDatabase::setHistoryWatch(std::function<void()> watch)
{
    impl->m_historyWatch = std::move(watch);
}

// Every step recorded ends the Redo list (the index discards the undone
// steps), also one taken in place that Undo passes by: whoever shows what
// Redo offers must hear of it, or it offers a step that cannot come back.
void OVDatabase::historyChanged() const
{
    if (impl->m_historyWatch)
        impl->m_historyWatch();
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
