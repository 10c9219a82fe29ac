// OVDBManagerQt: opening, creating, saving, exporting, importing and closing plan files, and Quit.
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibDatabase/qt/ovdbmanagerqtimpl.h"
#include "LibDatabase/qt/ovupdatepauseqt.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovdirectory.h"
#include "LibCore/fileutils/ovfileio.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/param/ovparamfile.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/object/ovdbcodes.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "LibDatabase/db/storage/ovdbstorage.h"
#include "LibDatabase/db/storage/ovlockfile.h"
#include "LibGui/qt/kernel/ovmessageboxqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/kernel/ovsetcursorqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/kernel/ovunattendedquestionsqt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

namespace Omvari {

namespace {

constexpr int shownFor = 5000; // ms a finished file command stays in the status bar
constexpr int guiStartDelay = 100; // ms

// Closing these questions answers Quit: they come while no plan is open,
// and Quit is their one answer that opens no other dialog.
const char* const quitSpec = "Quit#Escape#Shortcut:q";

// Said after each save that left the plan unwritten.
const char* const staysOpenText = "\nThe plan stays open with all its changes.";

QString qt(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string fromQt(const QString& text)
{
    return text.toUtf8().toStdString();
}

// printf with one text argument; the formats are this file's own.
std::string withPath(const char* format, const std::string& path)
{
    const int size = std::snprintf(nullptr, 0, format, path.c_str());
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, path.c_str());
    out.resize(static_cast<std::size_t>(size));
    return out;
}

// Whether answer is the button of that caption (the spec's text before any flag).
bool pressed(const std::string& answer, const std::string& caption)
{
    return answer.substr(0, answer.find('#')) == caption;
}

void warn(const std::string& title, const std::string& text, QWidget* parent)
{
    showMessageBox(title, text, std::string(), msgBoxOk, std::string(), std::string(),
        std::string(), QIcon(), parent);
}

// The first of path + ".bak", ".bak1", ".bak2", ... that names no file yet,
// so that no earlier rescued copy is lost.
std::string unusedBackupName(const std::string& path)
{
    std::string name = path + ".bak";
    for (int n = 1; fileExists(name); ++n)
        name = path + ".bak" + std::to_string(n);
    return name;
}

std::string defaultNameFor(const std::string& file)
{
    return joinPath(OVApplication::documentsLocation(), fileNamePart(file));
}

// Under this program's lock nobody else writes the plan: a full-save
// temporary beside it is the unfinished write of a session that died, while
// the plan file itself always holds one whole version.  Left there, it
// would stop every later open.
int removeDeadSaveTemporaries(const OVDatabase& db, const std::string& plan)
{
    if (!fileExists(plan))
        return OVErrC_ok;
    OV_CHECK(OVDBStorage::clearInterruptedSave(plan, db.getBackupCount()));
    return OVErrC_ok;
}

// A new plan whose making failed holds nothing of the user's: it goes
// whole, with its lock and the first steps it recorded for made (a plan
// made at that path; empty: none was), so that no update cycle works on its
// remains and no later question takes them for changes kept.  The failure
// that led here stays the one reported.
void dropUnmadePlan(OVDatabase* db, OVLockFile* lock, const std::string& made)
{
    OVError* errors = OVError::instance();
    if (db->isLoaded()) {
        int closed = OVErrC_ok;
        try {
            closed = db->close();
        } catch (const OVErrDetails&) {
            closed = currentStatus();
        }
        if (isError(closed))
            errors->popPendingError();
    }
    if (!made.empty() && isError(db->deletePartialFile(made)))
        errors->popPendingError();
    lock->unlock();
}

// Drops every pending error: the failure they describe has been said.
void dropPendingErrors()
{
    OVError* errors = OVError::instance();
    while (errors->hasPendingError())
        errors->popPendingError();
}

// What stopped a file step, as the user can mend it: the disk full, the
// folder refusing, the folder gone (or no longer on its disk: a share gone
// with its mount point left), the file gone from a folder still there, the
// file changed there by another program; Other is no fault of the disk's.
enum class DiskCause { Full, Refused, Gone, FileGone, Changed, Other };

// By the file layer's error number alone.
DiskCause diskCauseOf(int cause)
{
    if (cause == OVFileIO::changedElsewhere)
        return DiskCause::Changed;
    if (cause == ENOSPC || cause == EDQUOT)
        return DiskCause::Full;
    if (OVFileIO::isWriteRefusal(cause))
        return DiskCause::Refused;
    if (cause == ENOENT || cause == ENOTDIR || cause == ENODEV)
        return DiskCause::Gone;
    return DiskCause::Other;
}

// With the file at path: a folder no longer there says why the step failed
// when its error number does not, and a file missing from a folder that is
// there is the file gone.
DiskCause diskCauseOf(const std::string& path, int cause)
{
    const DiskCause found = diskCauseOf(cause);
    const bool folderThere = directoryExists(directoryPart(path));
    if (found == DiskCause::Other && !folderThere)
        return DiskCause::Gone;
    if (cause == ENOENT && folderThere)
        return DiskCause::FileGone;
    return found;
}

// Whether the file layer's failure is the disk's or the folder's, which the
// user can mend, rather than the program's.
bool isDiskFailure(int cause)
{
    return diskCauseOf(cause) != DiskCause::Other;
}

void warnNotDone(const std::string& title, const std::string& text, QWidget* parent)
{
    showMessageBox(title, text, std::string(), msgBoxOk, std::string(), std::string(),
        std::string(), QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning), parent);
}

// What the file layer found, as the user can act on it: why the plan at
// path could not be written, and what to do.
std::string saveFailureText(const std::string& path, int cause)
{
    const DiskCause kind = diskCauseOf(path, cause);
    if (kind == DiskCause::Full)
        return withPath("%s was not saved: the disk is full.  Free some space on it and save "
                        "again, or save the plan on another disk with Save As.",
            path);
    if (kind == DiskCause::Refused)
        return withPath("%s was not saved: its folder cannot be written (it is read-only, or you "
                        "may not write there).  Save the plan in another folder with Save As.",
            path);
    if (kind == DiskCause::Gone)
        return withPath("%s was not saved: its folder is no longer there.  Save the plan "
                        "elsewhere with Save As, or reconnect its disk and save again.",
            path);
    if (kind == DiskCause::FileGone)
        return withPath("%s was not saved: the file is no longer there.  Save the plan "
                        "elsewhere with Save As, or reconnect its disk and save again.",
            path);
    if (kind == DiskCause::Changed)
        return withPath("%s was not saved: the file was changed by another program since it "
                        "was opened, and saving would overwrite that change.  Save the plan "
                        "elsewhere with Save As: the file keeps what the other program wrote.",
            path);
    return withPath(
        "%s was not saved.  Save again, or save the plan elsewhere with Save As.", path);
}

// Why the companions of a plan in folder (its backups, base copy, index and
// partial-change file) could not be written, and what to do.
struct CompanionFailure
{
    std::string why;
    std::string toDo;
};

CompanionFailure companionFailureOf(const std::string& folder, int cause)
{
    switch (diskCauseOf(folder, cause)) {
    case DiskCause::Full:
        return { withPath(
                     "the disk that holds its backups and recovery files (%s) is full", folder),
            "Free some space on that disk" };
    case DiskCause::Refused:
        return { withPath(
                     "the folder of its backups and recovery files (%s) cannot be written", folder),
            "Make that folder writable" };
    case DiskCause::Gone:
    case DiskCause::FileGone:
    case DiskCause::Changed:
    case DiskCause::Other:
        break;
    }
    return { withPath("its backups and recovery files could not be written in %s", folder),
        "Check that folder" };
}

// What a failed save of the plan at path says, from the file whose step
// failed and why: the disk that refused it, the plan's or that of its
// companions, and whether the plan itself was written.  Empty for a plan
// written whose failure is none of its files' (a push to an external
// database).
std::string saveFailureText(
    const std::string& path, const std::string& failed, int cause, bool written)
{
    const std::string companions = directoryPart(OVDatabase::makePartPath(path, true));
    if (failed.empty() || directoryPart(failed) != companions) {
        if (written)
            return std::string();
        return saveFailureText(path, cause) + staysOpenText;
    }
    const CompanionFailure failure = companionFailureOf(companions, cause);
    if (!written)
        return withPath("%s was not saved: ", path) + failure.why + ".  " + failure.toDo
            + ", and save again." + staysOpenText;
    const std::string backups = OVDatabase::makePartPath(path, true) + ".bk";
    if (failed.rfind(backups, 0) == 0)
        return withPath("%s was saved, but the version before it was not kept as a backup: ", path)
            + failure.why + ".  " + failure.toDo + ": the next save keeps that version.";
    return withPath("%s was saved, but its recovery files were not brought up to date: ", path)
        + failure.why + ".  " + failure.toDo + ", and save again.";
}

// Who keeps the plan's lock, as the lock question and the boxes of a new
// plan say it.
std::string lockedText(const OVLockFile& lock, const std::string& path)
{
    switch (lock.holder()) {
    case OVLockFile::Holder::ThisUser:
        return withPath("%s is locked by you, in another window of the program.", path);
    case OVLockFile::Holder::Gone:
        return withPath("%s is locked by a program that is no longer running.", path);
    case OVLockFile::Holder::Unusable:
        return withPath("%s could not be locked: its lock file could not be made in ", path)
            + directoryPart(lock.lockFileName())
            + " (its disk may be full, or the folder may not be written).";
    case OVLockFile::Holder::None:
    case OVLockFile::Holder::OtherUser:
        break;
    }
    return withPath("%s is locked by another user.", path);
}

// Why Open Anyway did not take the lock, and what the user can do.
std::string notTakenOverText(const OVLockFile& lock, const std::string& path)
{
    const OVLockFile::Holder holder = lock.holder();
    if (holder == OVLockFile::Holder::ThisUser)
        return withPath("%s was not opened: it is open in another window of the program.  A "
                        "plan is open in one window at a time: close it there, then choose Try "
                        "Again.",
            path);
    if (holder == OVLockFile::Holder::OtherUser)
        return withPath("%s was not opened: another user's program still holds it.  Choose Try "
                        "Again once it is closed there.",
            path);
    return withPath("%s was not opened: its lock file could not be made in ", path)
        + directoryPart(lock.lockFileName())
        + ".  Free some space on that disk, or make the folder writable, then choose Try Again.";
}

// Why a plan's folder refuses its file, as the file layer found it.
std::string refusalText(int refusal)
{
    return refusal == EROFS ? "it is on a read-only disk" : "you may not write in its folder";
}

// Why a plan's file is refused where it is, as judgePlanFile found it.
std::string refusalText(const OVDBManager::PlanFileAccess& access)
{
    return access.byFile && access.refusal != EROFS ? "the file itself is read-only"
                                                    : refusalText(access.refusal);
}

// Why a Save of the plan was not tried: its file is refused where it is.
std::string refusedSaveText(const OVDBManager::PlanFileAccess& access)
{
    if (!access.byFile)
        return saveFailureText(access.file, access.refusal);
    return withPath("%s was not saved: the file itself is read-only.  Save the plan elsewhere "
                    "with Save As.",
        access.file);
}

// Why no new plan could be made at path, as the file layer found it, and
// what to do.
std::string createFailureText(const std::string& path, int cause)
{
    std::string why = "it could not be written";
    switch (diskCauseOf(path, cause)) {
    case DiskCause::Full:
        why = "the disk is full";
        break;
    case DiskCause::Refused:
        why = refusalText(cause);
        break;
    case DiskCause::Gone:
        why = "its folder is no longer there";
        break;
    case DiskCause::FileGone:
    case DiskCause::Changed:
    case DiskCause::Other:
        break;
    }
    return withPath("%s was not created: ", path) + why
        + ".  Choose another folder for the new plan.";
}

// Why path cannot be opened at all, or empty when it may be tried.
std::string unopenableText(const std::string& path)
{
    if (directoryExists(path))
        return withPath("%s is a folder, not a plan file.", path);
    if (!fileExists(path))
        return withPath("%s could not be found: it was moved, renamed or deleted, or its disk "
                        "is not connected.",
            path);
    return std::string();
}

const char* const keptOpenText = "\nThe plan that was open stays open.";

// The file that keeps the committed changes to the plan at path that no
// full save holds yet (a session that ended without saving, or one whose
// plan's disk went away, or one kept apart from another plan of that name),
// or empty when there is none.
std::string keptChangesOf(const std::string& path)
{
    return OVDBStorage::keptChangesOf(path);
}

// A path for a new plan in the folder of new plans, named after the plan at
// missing: one that names no file, and no plan whose changes are kept.
std::string freshPlanPath(const std::string& missing)
{
    const std::string name = fileNamePart(missing);
    std::string fresh = OVDBManager::makeDatabasePath(name);
    for (int n = 2; fileExists(fresh) || directoryExists(fresh) || !keptChangesOf(fresh).empty();
         ++n)
        fresh = OVDBManager::makeDatabasePath(
            removeExtension(name) + " " + std::to_string(n) + extensionPart(name));
    return fresh;
}

} // namespace

void OVDBManagerQt::showBusy(const std::string& message)
{
    statusBar()->showMessage(qt(message));
    repaint();
    const bool wasBusy = impl->m_busy;
    impl->m_busy = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    impl->m_busy = wasBusy;
}

// ---------------------------------------------------------------------------
// Opening and creating

int OVDBManagerQt::startUp(const std::string& path, int interval, const std::string& defaultName)
{
    OV_CHECK(loadRecentFiles());
    std::string chosen = path;
    bool create = false;
    if (chosen.empty() && loadRecent() && !recentFiles().empty())
        chosen = recentFiles().front();
    if (chosen.empty()) {
        chosen = makeDatabasePath(defaultName);
        create = true;
    }
    if (!impl->m_startHidden) {
        OVMainWindowQt::showWindow();
        QCoreApplication::processEvents();
    }
    OVDBLoadOptions options;
    options.create = create;
    const int status = loadFile(chosen, options);
    if (status == OVErrC_okShutdown)
        return status;
    if (isError(status))
        return OV_TRACE();
    // The prompts of a failed open may have led to another plan: that one
    // opens first next time, not the file that failed.
    if (impl->m_database->isLoaded() && !impl->m_database->getCompleteFile().empty())
        chosen = impl->m_database->getCompleteFile();
    if (!chosen.empty())
        OV_CHECK(addRecentFile(chosen));
    if (!impl->m_startHidden) {
        const int shown = showWindow();
        if (shown == OVErrC_okShutdown)
            return shown;
        OV_CHECK(shown);
    }
    OV_CHECK(recalculate());
    startTimers(interval);
    QTimer::singleShot(guiStartDelay, this, &OVDBManagerQt::gui_started);
    return OVErrC_ok;
}

int OVDBManagerQt::loadFile(const std::string& path, const OVDBLoadOptions& options)
{
    const bool tolerateSchemaErrors = options.tolerateSchemaErrors;
    const bool closeCurrent = options.closeCurrent;
    OVDatabase* db = impl->m_database;
    // A read the check kept goes with this call, whichever way it ends.
    const struct CheckedRead
    {
        OVDatabase* db;
        ~CheckedRead() { db->dropCheckedPlan(); }
    } checkedRead { db };
    if (db->isLoaded()) {
        if (path == db->getCompleteFile() || !closeCurrent)
            return OVErrC_ok;
        // The plan open now stays open until the one asked for is known to
        // read: a file that is no plan, a folder or a file that is gone
        // closes nothing and is left untouched.
        if (!options.create && keepsPlanForUnopenable(path))
            return OVErrC_okCancel;
        if (fileExists(path) && !directoryExists(path)) {
            int checked = OVErrC_ok;
            try {
                // The open below takes what the check read: the file is read once.
                checked = db->checkPlanFile(path, true);
            } catch (const OVErrDetails&) {
                checked = OV_TRACE();
            }
            if (isError(checked)) {
                int result = OVErrC_ok;
                OV_CHECK(openFailed(path, tolerateSchemaErrors, true, result));
                return result;
            }
        }
        const int closed = confirmClose();
        if (isError(closed))
            return OV_TRACE();
        if (closed == OVErrC_okCancel)
            return closed;
    }
    if (path.empty())
        return OVErrC_ok;
    std::string file = path;
    std::string templatePath;
    bool createFlag = options.create;
    if (!fileExists(file)) {
        if (createFlag) {
            OV_CHECK(newFromTemplate(templatePath));
        } else {
            bool done = false;
            int result = OVErrC_ok;
            OV_CHECK(askMissingFile(file, createFlag, templatePath, closeCurrent, done, result));
            if (done)
                return result;
        }
    }
    // A new plan its folder refuses is said so before anything is made;
    // the choices of another or a new plan follow, as after a failed open.
    if (createFlag && !fileExists(file) && refusesNewPlan(file)) {
        int result = OVErrC_ok;
        OV_CHECK(askAfterFailedOpen(file, result));
        return result;
    }
    const int locked = lockOrAsk(file);
    if (locked == OVErrC_okShutdown || isError(locked))
        return isError(locked) ? OV_TRACE() : locked;
    // A plan file refused where it is (its folder, its own permissions, its
    // disk, judged where a link leads) opens, and nothing writes it, nor
    // clears what it left there.
    const PlanFileAccess access = judgePlanFile(file);
    if (access.refusal == 0)
        OV_CHECK(removeDeadSaveTemporaries(*db, access.file));
    const bool madeHere = !fileExists(file);
    OVDBOpenOptions asked;
    asked.create = createFlag;
    asked.templatePath = templatePath;
    asked.keepPartial = true;
    // Changes kept apart for this plan come back only into it: the open
    // tells by the file's bytes.
    asked.loadPartial = !keptChangesOf(file).empty();
    asked.pullExternals = true;
    asked.definitionFile = impl->m_specFileImport;
    asked.continuePastUserErrors = tolerateSchemaErrors;
    asked.callerAsksAboutKeptApart = true;
    int result = OVErrC_ok;
    OV_CHECK(openLocked(file, asked, tolerateSchemaErrors, madeHere, result));
    if (result != OVErrC_ok)
        return result;
    setPlanFileAccess(access);
    if (access.refusal != 0)
        notePlanFileRefusal(true, asked.loadPartial && db->isModified());
    OV_CHECK(impl->m_dbClipboard->readClipboardFile());
    OV_CHECK(askAutoSave(createFlag));
    OV_CHECK(askAboutKeptApart());
    return OVErrC_ok;
}

int OVDBManagerQt::askAboutKeptApart()
{
    const OVKeptApart kept = impl->m_database->keptApart();
    if (kept.empty())
        return OVErrC_ok;
    if (kept.copy.empty()) {
        warnNotDone("Unsaved Changes", kept.text, this);
        return OVErrC_ok;
    }
    // Either answer keeps both: the plan as it is, and the copy.
    const std::string answer = askQuestion("Unsaved Changes",
        kept.text
            + "\nOpen Copy opens that copy in place of the plan; Open Plan keeps the plan "
              "open as it is.",
        "Open Copy", "Open Plan#Default#Escape", this);
    if (!pressed(answer, "Open Copy"))
        return OVErrC_ok;
    const int opened = loadFile(kept.copy);
    if (isError(opened))
        return OV_TRACE();
    if (opened == OVErrC_ok)
        OV_CHECK(addRecentFile(kept.copy));
    return OVErrC_ok;
}

int OVDBManagerQt::openLocked(const std::string& path, const OVDBOpenOptions& asked,
    bool tolerateSchemaErrors, bool madeHere, int& result)
{
    OVDatabase* db = impl->m_database;
    int opened = OVErrC_ok;
    try {
        opened = db->open(path, asked);
    } catch (const OVErrDetails&) {
        // A file that is no plan at all is the damage the question below
        // offers to repair, whatever severity the reader gave it.
        opened = OV_TRACE();
    }
    if (!isError(opened))
        return OVErrC_ok;
    const int handled = openFailed(path, tolerateSchemaErrors, false, result);
    if (isError(handled))
        return OV_TRACE();
    // OVErrC_okCancel: the user went on with another plan, now open.
    if (result != OVErrC_ok && result != OVErrC_okCancel && madeHere)
        dropUnmadePlan(db, impl->m_lockFile.get(), asked.create ? path : std::string());
    return OVErrC_ok;
}

bool OVDBManagerQt::keepsPlanForUnopenable(const std::string& path)
{
    const std::string why = unopenableText(path);
    if (why.empty())
        return false;
    warnNotDone("Not Opened", why + keptOpenText, this);
    return true;
}

bool OVDBManagerQt::refusesNewPlan(const std::string& path)
{
    // A new plan in place of a missing one would drop the changes kept for
    // its return, or hide under it once its disk is back.
    const std::string kept = fileExists(path) ? std::string() : keptChangesOf(path);
    const int refusal = judgePlanFile(path).refusal;
    if (refusal == 0 && kept.empty())
        return false;
    std::string text = kept.empty() ? createFailureText(path, refusal)
                                    : withPath("%s was not created: changes made to a plan of "
                                               "that name that were not saved are kept in ",
                                          path)
            + kept + " for its return.  Choose another name for the new plan.";
    if (impl->m_database->isLoaded())
        text += keptOpenText;
    warnNotDone("Not Created", text, this);
    return true;
}

void OVDBManagerQt::notePlanFileRefusal(bool atOpen, bool recovered)
{
    const std::string& plan = impl->m_database->getCompleteFile();
    std::string text = withPath("%s cannot be saved where it is: ", plan)
        + refusalText(planFileAccess()) + (atOpen ? ".  It opens" : ".  It is now")
        + " read-only: nothing is saved to it automatically.";
    if (recovered)
        text += "  It shows the changes recovered from the session that ended without saving.";
    if (impl->m_lockFile->besideRefused())
        text += "  Its folder takes no lock file either: another user can open it at the same "
                "time without being told.";
    text += "  Changes are kept with the plan until you save it in another folder with Save As.";
    showInformation("Read-Only Plan", text, this);
    showReadOnlyState();
}

void OVDBManagerQt::showReadOnlyState()
{
    if (planFileRefusal() == 0) {
        if (impl->m_readOnlyLabel)
            impl->m_readOnlyLabel->hide();
        return;
    }
    if (impl->m_unattended)
        return;
    if (!impl->m_readOnlyLabel) {
        impl->m_readOnlyLabel = new QLabel(statusBar());
        impl->m_readOnlyLabel->setObjectName("readOnlyPlan");
        statusBar()->addPermanentWidget(impl->m_readOnlyLabel);
    }
    impl->m_readOnlyLabel->setText("Read-only: Save As to keep changes");
    impl->m_readOnlyLabel->show();
    // A window that hides its status bar shows it while the plan is read-only.
    statusBar()->show();
}

int OVDBManagerQt::askMissingFile(std::string& path, bool& create, std::string& templatePath,
    bool closeCurrent, bool& done, int& result)
{
    const std::string previous = recentFiles().size() > 1 ? "Previous" : "";
    // A folder is no plan to create; a link that leads nowhere would be
    // created where it points, which the question names.
    const bool folder = directoryExists(path);
    const std::string target = followLinks(path);
    std::string text = folder ? withPath("%s is a folder, not a plan file.", path)
                              : withPath("Could not find or access %s.", path);
    // Changes kept for the plan wait for its return: a new plan goes
    // elsewhere, since its folder may be the mount point of a disk gone.
    const std::string kept = folder ? std::string() : keptChangesOf(path);
    const std::string fresh = kept.empty() ? std::string() : freshPlanPath(path);
    if (!kept.empty())
        text += "  Changes made to it that were not saved are kept in " + kept
            + ", and put back into it when it is opened again.  Create New leaves them kept and "
              "makes a new plan, "
            + fresh + ".";
    else if (!folder && target != path)
        text += "  It is a link to " + target + ", which Create New would create.";
    const std::string answer = askQuestion("Load File", text + "   Do you want to:", "Find It",
        folder ? std::string() : "Create New", previous, quitSpec, this);
    if (pressed(answer, "Find It")) {
        const int found
            = openFile(path, "*" + OVApplication::instance()->extension(), closeCurrent);
        done = true;
        result = found == OVErrC_ok ? OVErrC_ok : OVErrC_okShutdown;
        return OVErrC_ok;
    }
    if (pressed(answer, "Create New")) {
        if (!fresh.empty())
            path = fresh;
        create = true;
        OV_CHECK(newFromTemplate(templatePath));
        return OVErrC_ok;
    }
    if (!previous.empty() && pressed(answer, previous)) {
        const std::string next = previousRecentFile(path);
        if (!next.empty())
            path = next;
        return OVErrC_ok;
    }
    done = true;
    result = OVErrC_okShutdown;
    return OVErrC_ok;
}

namespace {

// The plan's lock was not taken: a lock file that could not be made is a
// failure the user can mend, said as the holder Unusable; anything else
// stays an error.
int lockAttempt(OVLockFile& lock, const std::string& path, bool force)
{
    const int status = lock.lockDatabaseFile(path, force);
    if (!isError(status) || isFatalError(status))
        return status;
    if (!force && lock.holder() != OVLockFile::Holder::Unusable)
        return status;
    return OVErrC_FileOpen;
}

} // namespace

int OVDBManagerQt::lockOrAsk(const std::string& path)
{
    OVLockFile& lock = *impl->m_lockFile;
    while (true) {
        const int status = lockAttempt(lock, path, false);
        if (isError(status))
            return OV_TRACE();
        if (status == OVErrC_ok)
            return OVErrC_ok;
        // What a failure of the lock file's folder raised is said by the question.
        dropPendingErrors();
        const OVLockFile::Holder holder = lock.holder();
        const bool unusable = holder == OVLockFile::Holder::Unusable;
        const std::string answer
            = askQuestion("Load File", lockedText(lock, path) + "  Do you want to:", quitSpec,
                "Open Anyway", unusable ? "Try Again#Default" : "Try Again", this);
        if (pressed(answer, "Quit"))
            return OVErrC_okShutdown;
        if (!pressed(answer, "Open Anyway"))
            continue;
        const int forced = lockAttempt(lock, path, true);
        if (forced == OVErrC_ok)
            return OVErrC_ok;
        if (isError(forced))
            return OV_TRACE();
        // A plan is open in one program at a time: the question comes again.
        dropPendingErrors();
        warnNotDone("Load File", notTakenOverText(lock, path), this);
    }
}

int OVDBManagerQt::openFailed(
    const std::string& path, bool tolerateSchemaErrors, bool keptOpen, int& result)
{
    OVDatabase* db = impl->m_database;
    OVError* errors = OVError::instance();
    // A failed open may leave part of the plan read: no update cycle may
    // work on it, or show its own errors, while the user decides.
    OVUpdatePauseQt pause(db);
    // The user leaves the file as it is: the error is shown, and a file that
    // did not open is free again for whoever repairs it.
    const auto leaveAsItIs = [&] {
        result = errors->notifyDelayedHandlers(false);
        if (result == OVErrC_ok)
            result = OVErrC_okShutdown;
        if (!db->isLoaded())
            impl->m_lockFile->unlock();
        return OVErrC_ok;
    };
    // Without a window the file stays as it is, and the run ends with its error.
    if (impl->m_unattended)
        return leaveAsItIs();
    if (errors->pendingCode() == OVErrC_CorruptPartial) {
        // Closing the box through its frame must not delete the user's changes.
        const std::string answer = askQuestion("Partial Save",
            "A partially saved version of " + path
                + " has been located, but is corrupt.\nThe application may not have been shut "
                  "down cleanly last time is was run.  You can delete the file, or just quit.",
            msgBoxDelete, "Quit#Escape#Shortcut:q", this);
        if (!pressed(answer, "Delete"))
            return leaveAsItIs();
        errors->popPendingError();
        confirmClose();
        OV_CHECK(db->deletePartialFile(path));
        OVDBOpenOptions asked;
        asked.keepPartial = true;
        asked.pullExternals = true;
        asked.definitionFile = impl->m_specFileImport;
        asked.continuePastUserErrors = tolerateSchemaErrors;
        OV_CHECK(db->open(path, asked));
        return OVErrC_ok;
    }
    std::string answer = askQuestion("Corrupt File",
        "There was a problem opening " + path
            + ".  Press OK to view the error details.\nIf the file is corrupt, then you can delete "
              "it, and restore from a backup.",
        msgBoxOk, msgBoxDelete, this);
    if (pressed(answer, "Delete"))
        answer = askQuestion("Corrupt File", "Are you sure you want to delete " + path, msgBoxOk,
            msgBoxCancel, this);
    else
        answer.clear();
    if (pressed(answer, "Ok")) {
        errors->popPendingError();
        // The plan before goes first, as the user answers its close.
        const int closed = confirmClose();
        if (keptOpen && closed != OVErrC_ok) {
            result = OVErrC_okCancel;
            return OVErrC_ok;
        }
        OV_CHECK(renameFile(path, unusedBackupName(path), false));
        impl->m_lockFile->unlock();
        OV_CHECK(createFile(path, true));
        return OVErrC_ok;
    }
    // A plan the failed open read in part stays as it was left.
    if (!keptOpen && db->isLoaded())
        return leaveAsItIs();
    // A file the user tried is no fault of the program: its details are
    // shown as a warning, which ends nothing.
    if (OVErrDetails* details = errors->pendingDetails()) {
        if (details->severity() > OVSeverityWarning && details->severity() < OVSeverityFatal)
            details->setSeverity(OVSeverityWarning);
    }
    const int shown = errors->notifyDelayedHandlers(false);
    if (isFatalError(shown))
        return OV_TRACE();
    dropPendingErrors();
    // The plan that was open before the file was tried stays open, under its lock.
    if (keptOpen) {
        result = OVErrC_okCancel;
        return OVErrC_ok;
    }
    impl->m_lockFile->unlock();
    OV_CHECK(askAfterFailedOpen(path, result));
    return OVErrC_ok;
}

int OVDBManagerQt::askAfterFailedOpen(const std::string& path, int& result)
{
    const std::string filter = "*" + OVApplication::instance()->extension();
    // A new plan that could not be made where the user named it was said
    // why: the choices come again.
    for (int status = OVErrC_okFailed; status == OVErrC_okFailed;) {
        const std::string answer
            = askQuestion("Load File", withPath("%s could not be opened.   Do you want to:", path),
                "Open Another", "Create New", quitSpec, this);
        status = OVErrC_okShutdown;
        if (pressed(answer, "Open Another"))
            status = openFile("Open", filter, true);
        else if (pressed(answer, "Create New"))
            status = newFile(
                "New", filter, makeDatabasePath(OVApplication::instance()->application()), true);
        if (isError(status))
            return OV_TRACE();
    }
    // As with a missing file: a dismissed dialog, like Quit, leaves no plan.
    // Another plan opened is open whole: the open that failed stops there.
    result = impl->m_database->isLoaded() ? OVErrC_okCancel : OVErrC_okShutdown;
    return OVErrC_ok;
}

int OVDBManagerQt::askAutoSave(bool created)
{
    if (!OVParam::instance()->systemValue(OVDBConst::AutoSaveKey).empty() || impl->m_unattended)
        return OVErrC_ok;
    if (created) {
        impl->m_database->setAutoSave(true);
        return OVErrC_ok;
    }
    const std::string answer = askQuestion("Auto-Save",
        withPath("Would you like to switch on auto-save for %s",
            OVApplication::instance()->application()),
        msgBoxYes, msgBoxNo, this);
    // A question closed with no answer (the program ends) keeps none: it is
    // asked again at the next start.
    if (answer.empty())
        return OVErrC_ok;
    impl->m_database->setAutoSave(answer == msgBoxYes);
    return OVErrC_ok;
}

int OVDBManagerQt::createFile(const std::string& path, bool tolerateSchemaErrors)
{
    OVDatabase* db = impl->m_database;
    if (db->isLoaded() || path.empty())
        return OVErrC_ok;
    if (refusesNewPlan(path))
        return OVErrC_okFailed;
    const auto sayLocked = [&] {
        dropPendingErrors();
        showInformation("Create file", lockedText(*impl->m_lockFile, path), this);
    };
    if (fileExists(path)) {
        if (impl->m_lockFile->lockDatabaseFile(path, false) != OVErrC_ok) {
            sayLocked();
            return OVErrC_ok;
        }
        const int answer
            = OVQuestionsQt::instance()->choose(nullptr, QMessageBox::Question, "Overwrite File",
                qt("The file " + path + " already exists.\nDo you want to overwrite it?"),
                { { "&Yes", QMessageBox::AcceptRole }, { "&No", QMessageBox::RejectRole },
                    { "&Quit", QMessageBox::RejectRole } },
                0, 1);
        bool sure = false;
        if (answer == 0)
            sure = pressed(askQuestion("Overwrite File",
                               "Overwriting will delete everything in " + path
                                   + ".  Are you sure you want to continue?",
                               "Yes#Shortcut:y", "No#Default#Escape#Shortcut:n", this),
                "Yes");
        if (!sure) {
            // The file stays as it was, and so must its lock: free for others.
            impl->m_lockFile->unlock();
            return answer == 2 ? OVErrC_okShutdown : OVErrC_ok;
        }
        OV_CHECK(db->deletePartialFile(path));
        OV_CHECK(deleteFile(path, false));
    }
    if (impl->m_lockFile->lockDatabaseFile(path, false) != OVErrC_ok) {
        sayLocked();
        return OVErrC_ok;
    }
    std::string templatePath;
    OV_CHECK(newFromTemplate(templatePath));
    OVDBOpenOptions asked;
    asked.create = true;
    asked.templatePath = templatePath;
    asked.pullExternals = true;
    asked.definitionFile = impl->m_specFileImport;
    asked.continuePastUserErrors = tolerateSchemaErrors;
    OVFileIO::resetLastFailure();
    int made = OVErrC_ok;
    try {
        made = db->open(path, asked);
    } catch (const OVErrDetails&) {
        // Only what the disk refused is said here; the rest goes on as raised.
        if (!isDiskFailure(OVFileIO::lastFailure())) {
            dropUnmadePlan(db, impl->m_lockFile.get(), path);
            OV_RETHROW();
        }
        made = OV_TRACE();
    }
    if (isError(made)) {
        dropUnmadePlan(db, impl->m_lockFile.get(), path);
        const int cause = OVFileIO::lastFailure();
        if (severityOf(made) >= OVSeverityFatal || !isDiskFailure(cause))
            return OV_TRACE();
        dropPendingErrors();
        warnNotDone("Not Created", createFailureText(path, cause), this);
        return OVErrC_okFailed;
    }
    OV_CHECK(impl->m_dbClipboard->readClipboardFile());
    return OVErrC_ok;
}

int OVDBManagerQt::openOrCreate(const std::string& path, unsigned options)
{
    if (!(options & OpenUnattended))
        return openOrCreateAsked(path, options);
    // Nobody is there to answer: every question the open would ask takes its
    // safe answer, and what it would show goes to standard error.
    const OVUnattendedQuestionsQt nobody(std::cerr);
    const struct Unattended
    {
        bool& flag;
        ~Unattended() { flag = false; }
    } unattended { impl->m_unattended = true };
    const int status = openOrCreateAsked(path, options);
    if (isError(status))
        return OV_TRACE();
    // An answer that leaves the plan unopened (Quit, a file not chosen) ends
    // the run as a failure that names the plan.
    if (!impl->m_database->isLoaded() && !path.empty())
        return raiseUserError(OVErrC_FileOpen, OV_HERE, "%s",
            withPath("%s was not opened: it could not be opened without asking.", path).c_str());
    return status;
}

int OVDBManagerQt::openOrCreateAsked(const std::string& path, unsigned options)
{
    OVDBLoadOptions load;
    load.tolerateSchemaErrors = false;
    load.closeCurrent = options & OpenClosesCurrent;
    const int status = (options & OpenCreates) ? createFile(path, false) : loadFile(path, load);
    return isError(status) ? OV_TRACE() : status;
}

int OVDBManagerQt::newFromTemplate(std::string& templatePath)
{
    templatePath.clear();
    OVDatabase* db = impl->m_database;
    OVDirectory folder(OVApplication::instance()->executableDirectory());
    OV_CHECK(folder.scan("*." + db->getAppType(), false));
    if (folder.count() == 0)
        return OVErrC_ok;
    if (folder.count() == 1) {
        templatePath = folder.entry(0)->pathName();
        return OVErrC_ok;
    }
    QStringList items;
    std::vector<std::string> paths;
    for (int i = 0; i < folder.count(); ++i) {
        const std::string& file = folder.entry(i)->pathName();
        std::unique_ptr<OVObject> made(db->clone());
        auto* other = dynamic_cast<OVDatabase*>(made.get());
        if (!other)
            continue;
        OVDBOpenOptions asked;
        asked.readOnly = true;
        asked.pullExternals = true;
        asked.continuePastUserErrors = true;
        OV_CHECK(other->open(file, asked));
        items << qt(removeExtension(fileNamePart(file)) + " - " + other->getComment());
        paths.push_back(file);
        other->close();
    }
    bool ok = false;
    const QString answer = OVQuestionsQt::instance()->inputItem(
        this, "New...", "Please select a template to use", items, 0, true, &ok);
    if (!ok || answer.isEmpty())
        return OVErrC_ok;
    const int at = items.indexOf(answer);
    if (at >= 0)
        templatePath = paths[static_cast<std::size_t>(at)];
    return OVErrC_ok;
}

int OVDBManagerQt::newFile(const std::string& caption, const std::string& filter,
    const std::string& directory, bool closeCurrent)
{
    const bool loaded = impl->m_database->isLoaded();
    if (loaded && !closeCurrent) {
        warn("File Already Loaded", "There is already a file loaded.", this);
        return OVErrC_ok;
    }
    // The name first: a dismissed dialog leaves the open plan open, as it was.
    const std::string name = fromQt(
        OVQuestionsQt::instance()->saveFileName(this, qt(caption), qt(directory), qt(filter)));
    if (name.empty())
        return OVErrC_okCancel;
    if (refusesNewPlan(name))
        return OVErrC_okFailed;
    const std::string previous = loaded ? impl->m_database->getCompleteFile() : std::string();
    if (loaded) {
        const int closed = confirmClose();
        if (isError(closed))
            return OV_TRACE();
        if (closed == OVErrC_okCancel)
            return closed;
    }
    const int made = createFile(name, true);
    if (isError(made))
        return OV_TRACE();
    if (made == OVErrC_okFailed) {
        // What the disk refused only once the plan before was closed: that
        // plan comes back, as its close left it.
        if (!previous.empty())
            OV_CHECK(loadFile(previous));
        return made;
    }
    OV_CHECK(addRecentFile(name));
    return OVErrC_ok;
}

int OVDBManagerQt::openFile(
    const std::string& caption, const std::string& filter, bool closeCurrent)
{
    if (impl->m_database->isLoaded() && !closeCurrent) {
        warn("File Already Loaded", "There is already a file loaded.", this);
        return OVErrC_ok;
    }
    const std::string name = fromQt(OVQuestionsQt::instance()->openFileName(
        this, qt(caption), qt(OVApplication::appDataLocation()), qt(filter)));
    if (name.empty())
        return OVErrC_okCancel;
    OVDBLoadOptions options;
    options.closeCurrent = closeCurrent;
    const int status = loadFile(name, options);
    if (isError(status))
        return OV_TRACE();
    if (status == OVErrC_okCancel || status == OVErrC_okShutdown)
        return status;
    OV_CHECK(addRecentFile(name));
    return OVErrC_ok;
}

int OVDBManagerQt::addMenuAction(QMenu* menu, QObject* receiver, const char* slot)
{
    OV_CHECK(loadRecentFiles());
    if (recentFiles().size() < 2) {
        menu->menuAction()->setVisible(false);
        return OVErrC_ok;
    }
    for (const std::string& file : recentFiles()) {
        QAction* action = menu->addAction(qt(file));
        QObject::connect(action, SIGNAL(triggered()), receiver, slot);
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Saving, exporting and importing

int OVDBManagerQt::saveDatabase(bool includeManualExternals)
{
    OVDatabase* db = impl->m_database;
    if (!db->isLoaded()) {
        warn("Save", "There is no database file loaded.", this);
        return OVErrC_ok;
    }
    showBusy("Saving...");
    OVSetCursorQt wait(Qt::WaitCursor);
    const int saved = writePlan(
        [db, includeManualExternals] { return db->saveDatabase(true, includeManualExternals); },
        false);
    if (saved != OVErrC_ok)
        return saved;
    statusBar()->showMessage("Saved", shownFor);
    emit push_state_changed();
    return OVErrC_ok;
}

int OVDBManagerQt::writePlan(const std::function<int()>& write, bool automatic,
    const std::string& target, std::string* notSaid)
{
    OVDatabase* db = impl->m_database;
    OVFileIO::resetLastFailure();
    const bool changedBefore = db->isModified();
    const bool refusedBefore = planFileRefusal() != 0;
    // Each save judges the plan's file where it is; the automatic one does
    // so itself, and only when it is due.  A file refused is not tried.
    if (!automatic && target.empty()) {
        setPlanFileAccess(judgePlanFile(db->getCompleteFile()));
        showReadOnlyState();
        if (planFileRefusal() != 0) {
            const std::string text = refusedSaveText(planFileAccess());
            if (notSaid) {
                statusBar()->showMessage("Not saved");
                *notSaid = text;
            } else {
                sayNotSaved(text + staysOpenText, std::string(), automatic);
            }
            return OVErrC_okCancel;
        }
    }
    int status = OVErrC_ok;
    try {
        status = write();
        if (isError(status))
            status = OV_TRACE();
    } catch (const OVErrDetails&) {
        status = OV_TRACE();
    }
    if (isError(status) && target.empty()) {
        noteFailedSave();
        showReadOnlyState();
    }
    if (automatic && target.empty() && refusedBefore != (planFileRefusal() != 0)) {
        if (refusedBefore) {
            showReadOnlyState();
        } else {
            // The notice says why the plan was not written, and that it is
            // not tried again behind the user's back.
            notePlanFileRefusal(false, false);
            if (isError(status) && severityOf(status) < OVSeverityFatal) {
                dropPendingErrors();
                statusBar()->showMessage("Not saved");
                return OVErrC_okCancel;
            }
        }
    }
    if (!isError(status)) {
        // A plan changed before and unchanged now was written (an automatic
        // save that was not due leaves it changed, and one of a plan without
        // changes writes nothing): the disk took it after all, and the next
        // failure is said again.
        if (!automatic || (changedBefore && !db->isModified()))
            impl->m_saidSaveFailure.clear();
        return status;
    }
    if (severityOf(status) >= OVSeverityFatal)
        return status;
    const bool written = db->lastSaveWrotePlan();
    const std::string text = saveFailureText(target.empty() ? db->getCompleteFile() : target,
        OVFileIO::lastFailedFile(), OVFileIO::lastFailure(), written);
    // The plan itself was written: what failed after it that is not of its
    // files (a push to a shared copy) is reported as it was raised.
    if (text.empty())
        return status;
    std::string details;
    if (const OVErrDetails* error = OVError::instance()->pendingDetails())
        details = error->aspect(1) == error->aspect(0) ? error->aspect(1)
                                                       : error->aspect(1) + "\n" + error->aspect(0);
    dropPendingErrors();
    if (notSaid && !written) {
        statusBar()->showMessage("Not saved");
        *notSaid = text.substr(0, text.rfind(staysOpenText));
        return OVErrC_okCancel;
    }
    sayNotSaved(text, details, automatic, written);
    return written ? OVErrC_ok : OVErrC_okCancel;
}

void OVDBManagerQt::sayNotSaved(
    const std::string& text, const std::string& details, bool automatic, bool written)
{
    statusBar()->showMessage(written ? "Saved without backup" : "Not saved");
    if (!automatic || text != impl->m_saidSaveFailure)
        showMessageBox(written ? "Backup Not Kept" : "Not Saved", text, details, msgBoxOk,
            std::string(), std::string(), std::string(),
            QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning), this);
    impl->m_saidSaveFailure = text;
}

int OVDBManagerQt::save()
{
    OV_CHECK(saveDatabase(false));
    return OVErrC_ok;
}

int OVDBManagerQt::saveAndPush()
{
    OV_CHECK(saveDatabase(true));
    return OVErrC_ok;
}

int OVDBManagerQt::saveAs()
{
    OVDatabase* db = impl->m_database;
    const std::string name = fromQt(OVQuestionsQt::instance()->saveFileName(
        this, "Save As", qt(defaultNameFor(db->getCompleteFile())), QString()));
    if (name.empty())
        return OVErrC_ok;
    // No other program may write the new file while, or after, this one
    // does; the open file's own name is locked by this window already.
    std::unique_ptr<OVLockFile> newLock;
    if (name != db->getCompleteFile()) {
        newLock = std::make_unique<OVLockFile>();
        const int locked = newLock->lockDatabaseFile(name, false);
        if (isError(locked))
            return OV_TRACE();
        if (locked != OVErrC_ok) {
            showInformation("Save As", lockedText(*newLock, name), this);
            return OVErrC_ok;
        }
    }
    showBusy("Saving...");
    OVSetCursorQt wait(Qt::WaitCursor);
    // A plan whose file could not be written is written whole under the
    // new name, and from then on saved there.
    const int saved = writePlan([db, &name] { return db->saveAs(name, false); }, false, name);
    if (saved != OVErrC_ok)
        return isError(saved) ? OV_TRACE() : OVErrC_ok;
    if (newLock) {
        impl->m_lockFile->unlock();
        impl->m_lockFile = std::move(newLock);
        // A folder the save made takes the lock beside the plan now; one
        // that another program of the new name took first stays its own.
        if (impl->m_lockFile->lockBeside() != OVErrC_ok)
            dropPendingErrors();
    }
    setPlanFileAccess(judgePlanFile(db->getCompleteFile()));
    showReadOnlyState();
    OV_CHECK(addRecentFile(name));
    statusBar()->showMessage("Saved", shownFor);
    return OVErrC_ok;
}

int OVDBManagerQt::exportAs()
{
    OVDatabase* db = impl->m_database;
    const std::string name = fromQt(OVQuestionsQt::instance()->saveFileName(
        this, "Export As", qt(defaultNameFor(db->getCompleteFile())), QString()));
    if (name.empty())
        return OVErrC_ok;
    showBusy("Exporting...");
    OVSetCursorQt wait(Qt::WaitCursor);
    OV_CHECK(db->exportDatabase(name, nullptr, true));
    statusBar()->showMessage("Exported", shownFor);
    return OVErrC_ok;
}

int OVDBManagerQt::importFile(
    const std::string& caption, const std::string& filter, bool askType, bool replaceByDefault)
{
    OVDatabase* db = impl->m_database;
    const std::string name
        = fromQt(OVQuestionsQt::instance()->openFileName(this, qt(caption), QString(), qt(filter)));
    if (name.empty())
        return OVErrC_ok;
    std::string type = "Merge";
    if (askType)
        type = askQuestion("Import Type",
            "You can either merge this file into the application data or replace the "
            "application data with this file.\n(If you already have data in this version of the "
            "app, choose the Merge option).",
            "Merge", "Replace", msgBoxCancel, this);
    else if (replaceByDefault)
        type = "Replace";
    if (pressed(type, "Merge")) {
        showBusy("Importing...");
        OVSetCursorQt wait(Qt::WaitCursor);
        OV_CHECK(db->importDatabase(name, nullptr));
        statusBar()->showMessage("Imported", shownFor);
    } else if (pressed(type, "Replace")) {
        std::ifstream in(name, std::ios::binary);
        if (!in)
            return raiseUserError(
                OVErrC_FileRead, OV_HERE, "Could not open the file %s", name.c_str());
        std::string text;
        for (std::string line; std::getline(in, line);)
            text += line + "\n";
        // The plan as it is now, unsaved changes included, stays among the
        // backups: a replace is easily regretted.  A snapshot keeps the file
        // it writes over, so the plan is written whole first.
        const int saved = writePlan([db] { return db->saveDatabase(true, false); }, false);
        if (saved != OVErrC_ok)
            return isError(saved) ? OV_TRACE() : OVErrC_ok;
        OV_CHECK(db->takeSnapshot(false));
        OV_CHECK(db->replaceWithFile(text));
        OV_CHECK(db->pushExternals(true));
    }
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Closing and quitting

int OVDBManagerQt::confirmClose()
{
    OVDatabase* db = impl->m_database;
    if (!db->isLoaded())
        return OVErrC_ok;
    const std::string& file = db->getCompleteFile();
    if (db->isModified()) {
        // A file that cannot be written is not saved without a word: the
        // user is asked, as without autosave.
        if (db->getAutoSave() && planFileRefusal() == 0) {
            const int saved = saveForClose();
            if (saved != OVErrC_ok)
                return isError(saved) ? OV_TRACE() : saved;
        } else if (OVQuestionsQt::questionsEnded()) {
            // The program ends without a question (a logout): nothing is
            // saved or discarded that the user did not choose, and the
            // changes return with the plan.
            const int kept = keepChangesForReturn();
            if (kept != OVErrC_ok)
                return isError(kept) ? OV_TRACE() : kept;
        } else {
            const int answer = OVQuestionsQt::instance()->choose(nullptr, QMessageBox::Question,
                "Save", qt(file + " has changes and needs to be saved."),
                { { "&Save", QMessageBox::AcceptRole }, { "&Discard", QMessageBox::RejectRole },
                    { "&Cancel", QMessageBox::RejectRole } },
                0, 2);
            if (answer == 0) {
                showBusy("Saving...");
                const int saved = saveForClose();
                if (saved != OVErrC_ok)
                    return isError(saved) ? OV_TRACE() : saved;
                // Changes kept for the plan's return leave it unsaved.
                if (!db->isModified())
                    statusBar()->showMessage("Saved", shownFor);
            } else if (answer == 1) {
                OV_CHECK(db->deletePartialFile(std::string()));
            } else {
                return OVErrC_okCancel;
            }
        }
    }
    // Ended without a question, cut entries stay in the clipboard's file,
    // which the plan's next opening reads.
    if (!impl->m_dbClipboard->hasCutObjects()) {
        OV_CHECK(impl->m_dbClipboard->deleteClipboardFile());
    } else if (!OVQuestionsQt::questionsEnded()) {
        const int answer = OVQuestionsQt::instance()->choose(nullptr, QMessageBox::Question, "Save",
            qt(file + " has data on the clipboard that will be lost if you quit."),
            { { "&Discard", QMessageBox::RejectRole }, { "&Cancel", QMessageBox::RejectRole } }, 0,
            1);
        if (answer != 0)
            return OVErrC_okCancel;
        OV_CHECK(impl->m_dbClipboard->deleteClipboardFile());
    }
    if (!impl->m_specFileExport.empty()) {
        const int exported = db->exportSpecFile(impl->m_specFileExport);
        if (isFatalError(exported))
            return OV_TRACE();
        if (isError(exported))
            OVError::instance()->handlePendingError(exported);
    }
    // Only a change of this window's list reaches the stored one: a list
    // cleared by hand, or another copy's files, stay as they are.
    if (recordRecent())
        OV_CHECK(addRecentFile(file));
    OV_CHECK(db->stopBackgroundThread());
    OV_CHECK(db->close());
    OV_CHECK(impl->m_lockFile->unlock());
    setPlanFileAccess(PlanFileAccess());
    impl->m_saidSaveFailure.clear();
    showReadOnlyState();
    return OVErrC_ok;
}

int OVDBManagerQt::saveForClose()
{
    OVDatabase* db = impl->m_database;
    std::string notSaved;
    {
        OVSetCursorQt wait(Qt::WaitCursor);
        const int saved
            = writePlan([db] { return db->saveDatabase(true, true); }, false, {}, &notSaved);
        if (saved != OVErrC_okCancel || notSaved.empty())
            return saved;
    }
    return askKeepForReturn(notSaved);
}

int OVDBManagerQt::askKeepForReturn(const std::string& notSaved)
{
    // The program ends without a question (a logout): what Keep Changes does.
    if (OVQuestionsQt::questionsEnded())
        return keepChangesForReturn();
    OVDatabase* db = impl->m_database;
    const std::string kept = OVDBStorage::companionNames(db->getCompleteFile()).partial;
    // Closing the box keeps the window with its plan: nothing is lost.
    const std::string answer = askQuestion("Not Saved",
        notSaved + "\nKeep Changes closes the plan and keeps its changes in " + kept
            + ": they are put back into it when it is opened again.",
        "Save As", "Keep Changes", "Cancel#Default#Escape", this);
    if (pressed(answer, "Save As")) {
        OV_CHECK(saveAs());
        return db->isModified() ? OVErrC_okCancel : OVErrC_ok;
    }
    if (pressed(answer, "Keep Changes"))
        return keepChangesForReturn();
    return OVErrC_okCancel;
}

int OVDBManagerQt::keepChangesForReturn()
{
    OVDatabase* db = impl->m_database;
    const std::string plan = db->getCompleteFile();
    const std::string kept = OVDBStorage::companionNames(plan).partial;
    std::string why = "the file that keeps them (" + kept + ") is no longer there";
    if (db->partialFileKeepsSteps()) {
        OVFileIO::resetLastFailure();
        int committed = OVErrC_ok;
        try {
            committed = db->commitInPlace();
            if (isError(committed))
                committed = OV_TRACE();
        } catch (const OVErrDetails&) {
            committed = OV_TRACE();
        }
        if (!isError(committed))
            return OVErrC_ok;
        if (isFatalError(committed))
            return committed;
        why = companionFailureOf(directoryPart(kept), OVFileIO::lastFailure()).why;
        dropPendingErrors();
    }
    warnNotDone("Changes Not Kept",
        withPath("The changes to %s could not be kept: ", plan) + why
            + ".  Save the plan elsewhere with Save As." + staysOpenText,
        this);
    return OVErrC_okCancel;
}

void OVDBManagerQt::releaseDatabase()
{
    impl->m_database->stopBackgroundThread();
    impl->m_lockFile->unlock();
}

void OVDBManagerQt::closeEvent(QCloseEvent* event)
{
    int status = OVErrC_ok;
    try {
        status = confirmClose();
        if (isError(status))
            status = OV_TRACE();
    } catch (const OVErrDetails&) {
        status = OV_TRACE();
    }
    if (status == OVErrC_okCancel) {
        event->ignore();
        return;
    }
    if (isError(status)) {
        // The plan could not be written: the window stays with it, so that
        // the user can save it elsewhere or try again.
        event->ignore();
        endSlot(status);
        return;
    }
    OVMainWindowQt::closeEvent(event);
}

int OVDBManagerQt::closeWindow(bool closeLast, bool closeWidget)
{
    const int status = confirmClose();
    if (isError(status))
        return OV_TRACE();
    if (status == OVErrC_okCancel)
        return status;
    const bool alone = firstManager() == this && !nextManager();
    if (alone && !closeLast)
        return OVErrC_ok;
    if (closeWidget)
        close();
    return OVErrC_ok;
}

namespace {

// Whether the settings of this run that could not be written are kept for
// the next start, or the user chose to quit without them: a No that can be
// kept nowhere (neither the settings folder nor the cache can be written) is
// said before anything closes, and Wait keeps the program running, which
// tries again to write it.  Ended without a question, the end says it.
bool settingsKeptForQuit()
{
    OVParam* store = OVParam::current();
    if (!store || OVQuestionsQt::questionsEnded())
        return true;
    const std::string notKept = store->keepUnwrittenSettings(OVParamFile::lockWaitMs);
    if (notKept.empty())
        return true;
    const int answer
        = OVQuestionsQt::instance()->choose(nullptr, QMessageBox::Warning, "Settings Not Kept",
            qt(notKept
                + "\n\nWait keeps the program running and tries again to write them. Quit ends it "
                  "without them."),
            { { "&Wait", QMessageBox::RejectRole }, { "&Quit", QMessageBox::AcceptRole } }, 0, 0);
    return answer == 1;
}

} // namespace

int OVDBManagerQt::quit()
{
    if (!settingsKeptForQuit())
        return OVErrC_okCancel;
    for (OVDBManagerQt* window = firstManager(); window;) {
        const int status = window->confirmClose();
        if (isError(status))
            return OV_TRACE();
        if (status == OVErrC_okCancel)
            return status;
        OVDBManagerQt* next = window->nextManager();
        window->close();
        window = next;
    }
    QCoreApplication::exit(0);
    return OVErrC_ok;
}

} // namespace Omvari
