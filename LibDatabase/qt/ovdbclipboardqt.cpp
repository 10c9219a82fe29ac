// OVDBClipboardQt: copy, cut and delete with their checks and questions, and the change of entry
// type.
#include "LibDatabase/qt/ovdbclipboardqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/ptrarray/ovptrarray.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibGui/qt/dialogs/ovselectboxqt.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace Omvari {

namespace {

const char* const cutTitle = "Cut Object";
const char* const noSelection = "You must select and entry to remove.";

// Anything but Yes counts as No, including the empty answer of a question that closes without one,
// so callers go ahead only on a clear consent.
bool askYes(const std::string& title, const std::string& text)
{
    return askQuestion(title, text, msgBoxYes, msgBoxNo, nullptr) == msgBoxYes;
}

// The refusal text of the first id that may not be removed; empty when all may.
std::string refusalOf(const OVDatabase& database, const std::vector<int>& ids)
{
    // Reads the ids in order and stops at the first that is missing or mandatory. Nothing is
    // changed, so cutObject can check the whole selection before it removes the first entry.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (!database.getObject(ids[i]))
            return noSelection;
        if (!database.isMandatoryChild(ids[i], false))
            continue;
        if (ids.size() == 1)
            return "That object is mandatory and cannot be removed.";
        return "Object " + std::to_string(i) + " is mandatory and cannot be removed.";
    }
    return std::string();
}

// Why the file layer's last step failed, as the user can act on it.
std::string whyNotWritten()
{
    const int cause = OVFileIO::lastFailure();
    // An exhausted quota is told as a full disk, as the user mends both by freeing space. The
    // tests run from the specific to the general, and zero means that the file layer recorded no
    // cause.
    if (cause == ENOSPC || cause == EDQUOT)
        return "its disk is full";
    if (OVFileIO::isWriteRefusal(cause))
        return "its folder may not be written";
    if (cause != 0)
        return std::strerror(cause);
    return "it could not be written";
}

// What the clipboard holds outlives the program only in its file; a disk
// that refuses the file leaves it in memory, and the user hears what that
// means for the entries taken out.
int keepClipboardFile(OVDBClipboard& clipboard, bool cut)
{
    // Clears the cause left by earlier file work, so that whyNotWritten() speaks of this write
    // alone.
    OVFileIO::resetLastFailure();
    const int written = clipboard.writeClipboardFile();
    if (!isError(written))
        return OVErrC_ok;
    if (isFatalError(written))
        return OV_TRACE();
    // The box below tells the user of this failure, so its pending error is dropped. Answering
    // OVErrC_ok then lets cutObject go on to its commit; an error would make it return with the
    // removal uncommitted.
    OVError::instance()->popPendingError();
    const std::string file = clipboard.getClipboardFile();
    const std::string text = std::string(cut ? "The entries you cut" : "The entries you deleted")
        + " are on the clipboard, but its file " + file + " was not written: " + whyNotWritten()
        + (cut ? ".  Paste them before you quit, or they are lost."
               : ".  They stay on the clipboard while this program runs.");
    showMessageBox("Clipboard Not Kept", text, std::string(), msgBoxOk, std::string(),
        std::string(), std::string(),
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning), nullptr);
    return OVErrC_ok;
}

} // namespace

OVDBClipboardQt::OVDBClipboardQt(OVDatabase* database)
    : OVDBClipboard(database)
{
}

OVDBClipboardQt::~OVDBClipboardQt() = default;

std::ostream& OVDBClipboardQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDBClipboardQt", os, indent);
    return d.base<OVDBClipboard>(*this);
}

int OVDBClipboardQt::changeSpec(OVDatabase* database, OVDBObject* object, QWidget* parent)
{
    const OVObjectSpec* governing = database->getSpecForObject(object);
    if (!governing)
        return OVErrC_ok;
    std::vector<std::string> names = database->getSpecsInheriting(governing, false, false);
    std::sort(names.begin(), names.end());
    // The list includes the governing spec itself, so a single name means that there is nothing to
    // change to: a spec with two inheriting it gives three names, one with none gives one.
    if (names.size() <= 1) {
        showInformation("Change Spec", "Cannot change spec - Only one choice.", nullptr);
        return OVErrC_ok;
    }
    std::string chosen;
    OV_CHECK(OVSelectBoxQt::run("Select the new spec", names, chosen, parent));
    // An empty choice is a cancelled box, and the object keeps its spec.
    if (chosen.empty())
        return OVErrC_ok;
    const OVObjectSpec* spec = database->findObjectSpec(chosen);
    if (!spec)
        return OVErrC_ok;
    OV_CHECK(database->applySpec(object, spec->getId(), true));
    OV_CHECK(database->recalculate());
    return OVErrC_ok;
}

int OVDBClipboardQt::copyObject(const std::vector<int>& ids)
{
    // The flag is set after a cut, when the clipboard may hold the only copy of the entries.
    // Copies and deleted entries are replaced without this question.
    if (getNotifyOverwrite()
        && !askYes(
            "Copy Object", "There is already an object on the clipboard. Do you wish to proceed?"))
        return OVErrC_ok;
    setWereCopied(true);
    // The old contents go before the first duplicate is made. If the second of three ids fails,
    // the clipboard is left with one copy and the earlier contents are gone.
    getObjects().clear();
    for (int id : ids) {
        std::unique_ptr<OVDBObject> copy;
        OV_CHECK(getDatabase()->duplicateObject(id, copy));
        if (!copy)
            continue;
        // release() gives up the local ownership, so the copy outlives this loop pass on the
        // clipboard. The flag is cleared only once a copy is really there.
        getObjects().add(copy.release());
        setNotifyOverwrite(false);
    }
    return OVErrC_ok;
}

int OVDBClipboardQt::cutObject(const std::vector<int>& ids, bool cut)
{
    OVDatabase* database = getDatabase();
    if (ids.empty()) {
        showInformation(cutTitle, noSelection, nullptr);
        return OVErrC_ok;
    }
    // The whole selection is judged before any question or removal, so one mandatory entry among
    // several refuses them all and leaves the plan untouched.
    const std::string refusal = refusalOf(*database, ids);
    if (!refusal.empty()) {
        showInformation(cutTitle, refusal, nullptr);
        return OVErrC_ok;
    }
    // At most one question is asked. With cut entries waiting, the overwrite question decides for
    // Cut and Delete alike; otherwise Cut goes ahead unasked and Delete asks for confirmation.
    bool proceed = cut;
    if (getNotifyOverwrite())
        proceed = askYes(
            cutTitle, "There is already an object on the clipboard.  Do you wish to proceed?");
    else if (!cut)
        proceed = askYes(cutTitle, "Are you sure you want to remove this record.");
    setWereCopied(false);
    if (!proceed)
        return OVErrC_ok;

    // Runs before the clipboard is cleared and before the first removal, so a failure here leaves
    // both the clipboard's objects and the selected entries in place.
    OV_CHECK(database->commitRefusedStep());
    getObjects().clear();
    for (int id : ids) {
        std::unique_ptr<OVDBObject> copy;
        // The removed object comes back through copy and moves to the clipboard. A failure returns
        // before commitTransaction, with the entries removed so far already on the clipboard.
        OV_CHECK(database->removeObject(id, copy, false));
        if (copy)
            getObjects().add(copy.release());
    }
    OV_CHECK(database->recalculate());
    // Cut entries make the next copy or cut ask before it replaces them; deleted ones do not.
    setNotifyOverwrite(cut);
    // Comes before the commit, so that a fatal failure to write the clipboard file returns while
    // the removal is still uncommitted. Any lesser failure is shown and the commit follows.
    OV_CHECK(keepClipboardFile(*this, cut));
    OV_CHECK(database->commitTransaction("Delete Entry"));
    return OVErrC_ok;
}

} // namespace Omvari
