// OVDBManagerQt: construction, the chain of windows, the timers, the update cycle and application
// states.
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibDatabase/qt/ovdbmanagerqtimpl.h"

#include "LibCore/base/ovclock.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/param/ovparam.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/database/ovdbchecker.h"
#include "LibDatabase/db/object/ovdbscript.h"
#include "LibDatabase/db/storage/ovlockfile.h"
#include "LibDatabase/qt/ovdbclipboardqt.h"
#include "LibDate/date/ovdate.h"
#include "LibGui/base/ovnotifylist.h"
#include "LibGui/qt/app/ovapplicationqt.h"
#include "LibGui/qt/app/ovqtapp.h"
#include "LibGui/qt/help/ovpageintroqt.h"
#include "LibGui/qt/kernel/ovsetcursorqt.h"
#include "LibGui/qt/notify/ovnotifylistqt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStatusBar>
#include <QTimer>

#include <cstdint>
#include <utility>

namespace Omvari {

namespace {

OVDBManagerQt* s_firstManager = nullptr; // the oldest live window
std::int64_t s_lastRecalcPoll = 0; // seconds; the last poll tick of any window

constexpr int cycleScheme = 1000; // kind of the cycle's own notifications
constexpr int queryErrorsId = -101;
constexpr int scriptErrorsId = -102;
constexpr int maxCheckerNotifications = 100;
constexpr int pollInterval = 500; // ms
constexpr std::int64_t pollSilence = 5; // seconds without any poll that force a cycle
constexpr int rerunAfterMerge = 1000; // ms

OVNotifyItem cycleNotification(const std::string& message, int objectId)
{
    return OVNotifyItem(message, objectId, cycleScheme, OVDate::infinite());
}

// A closed plan has nothing to offer, whatever its history said.
OVDatabase* loadedOrNull(OVDatabase* database)
{
    return database && database->isLoaded() ? database : nullptr;
}

// The loaded plan when it may be read again for an undo or redo.  An object
// under edit keeps it: its editor holds the object, which the reading would
// replace, and the edit's lock and backup copy would go with it.
OVDatabase* undoableOrNull(OVDatabase* database)
{
    OVDatabase* db = loadedOrNull(database);
    if (!db)
        return nullptr;
    for (int position = 0; position < db->getObjectCount(); ++position) {
        const OVDBObject* object = db->getObjectAt(position);
        if (object && object->isLocked())
            return nullptr;
    }
    return db;
}

// A step's status with its location traced; a thrown error becomes its status.
int runTraced(const std::function<int()>& work)
{
    try {
        const int status = work();
        return isError(status) ? OV_TRACE() : status;
    } catch (const OVErrDetails&) {
        return OV_TRACE();
    }
}

} // namespace

OVDBManagerQt::OVDBManagerQt(OVDatabase* database, QWidget* parent)
    : OVMainWindowQt(parent)
    , OVDBManager(database)
    , impl(std::make_unique<Impl>())
{
    impl->m_database = database;
    impl->m_dbClipboard = std::make_unique<OVDBClipboardQt>(database);
    impl->m_lockFile = std::make_unique<OVLockFile>();
    impl->m_notifyList = std::make_unique<OVNotifyListQt>();
    connectTimers();
    joinChain();
    // A background result is taken when it is ready, not at the next poll tick; the
    // poll stays for a wake-up that finds the window busy.
    if (database) {
        database->setRecalcWake([this] {
            QMetaObject::invokeMethod(
                this, &OVDBManagerQt::recalc_timer_expired, Qt::QueuedConnection);
        });
    }
    if (OVApplicationQt::hasInstance() && qApp) {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &OVDBManagerQt::app_state_changed);
    }
}

OVDBManagerQt::~OVDBManagerQt()
{
    if (impl->m_database)
        impl->m_database->setRecalcWake(nullptr);
    if (qApp)
        qApp->removeEventFilter(this);
    // The tour must never reach a window that is about to go.
    if (OVPageIntroQt::history() == this)
        OVPageIntroQt::setHistory(nullptr);
    leaveChain();
}

void OVDBManagerQt::connectTimers()
{
    impl->m_startHidden = false;
    impl->m_notifyList->reset(true);
    impl->m_specFileImport.clear();
    impl->m_specFileExport.clear();
    impl->m_resolveSpecs = true;
    impl->m_parseQueries = true;
    impl->m_queryErrors = false;
    impl->m_editorsOpen = 0;
    impl->m_suspended = false;
    impl->m_updateTimer.setTimerType(Qt::CoarseTimer);
    impl->m_recalcTimer.setTimerType(Qt::CoarseTimer);
    connect(&impl->m_updateTimer, &QTimer::timeout, this, &OVDBManagerQt::timer_expired);
    connect(&impl->m_recalcTimer, &QTimer::timeout, this, &OVDBManagerQt::recalc_timer_expired);
    const OVParam* param = OVParam::instance();
    if (param->valueCount("noLastDBRecord") > 0)
        setRecordRecent(false);
    if (param->valueCount("noLastDBLoad") > 0)
        setLoadRecent(false);
}

void OVDBManagerQt::joinChain()
{
    OVDBManagerQt* last = s_firstManager;
    while (last && last->impl->m_nextManager)
        last = last->impl->m_nextManager;
    impl->m_prevManager = last;
    impl->m_nextManager = nullptr;
    if (last)
        last->impl->m_nextManager = this;
    else
        s_firstManager = this;
}

void OVDBManagerQt::leaveChain()
{
    if (s_firstManager == this)
        s_firstManager = impl->m_nextManager;
    if (impl->m_prevManager)
        impl->m_prevManager->impl->m_nextManager = impl->m_nextManager;
    if (impl->m_nextManager)
        impl->m_nextManager->impl->m_prevManager = impl->m_prevManager;
    impl->m_prevManager = impl->m_nextManager = nullptr;
}

std::ostream& OVDBManagerQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVDBManagerQt", os, indent);
    OV_DUMP(d, impl->m_startHidden);
    OV_DUMP(d, impl->m_specFileImport);
    OV_DUMP(d, impl->m_specFileExport);
    return d.base<OVMainWindowQt>(*this);
}

void OVDBManagerQt::setSpecFileImport(const std::string& path)
{
    impl->m_specFileImport = path;
}
void OVDBManagerQt::setSpecFileExport(const std::string& path)
{
    impl->m_specFileExport = path;
}
const std::string& OVDBManagerQt::specFileImport() const
{
    return impl->m_specFileImport;
}
const std::string& OVDBManagerQt::specFileExport() const
{
    return impl->m_specFileExport;
}
OVDBManagerQt* OVDBManagerQt::firstManager()
{
    return s_firstManager;
}

OVDBManagerQt* OVDBManagerQt::managerOf(const OVDatabase* database)
{
    for (OVDBManagerQt* window = s_firstManager; window; window = window->nextManager()) {
        if (window->database() == database)
            return window;
    }
    return nullptr;
}
OVDBManagerQt* OVDBManagerQt::nextManager() const
{
    return impl->m_nextManager;
}
OVDatabase* OVDBManagerQt::database() const
{
    return impl->m_database;
}

bool OVDBManagerQt::canUndo() const
{
    OVDatabase* db = undoableOrNull(impl->m_database);
    return db && db->canUndo();
}

bool OVDBManagerQt::canRedo() const
{
    OVDatabase* db = undoableOrNull(impl->m_database);
    return db && db->canRedo();
}

std::string OVDBManagerQt::undoText() const
{
    OVDatabase* db = loadedOrNull(impl->m_database);
    return db ? db->getUndoText() : std::string();
}

std::string OVDBManagerQt::redoText() const
{
    OVDatabase* db = loadedOrNull(impl->m_database);
    return db ? db->getRedoText() : std::string();
}

int OVDBManagerQt::undo()
{
    OVDatabase* db = undoableOrNull(impl->m_database);
    return db ? db->undo() : OVErrC_ok;
}

int OVDBManagerQt::redo()
{
    OVDatabase* db = undoableOrNull(impl->m_database);
    return db ? db->redo() : OVErrC_ok;
}
OVDBClipboardQt* OVDBManagerQt::getClipboard() const
{
    return impl->m_dbClipboard.get();
}
OVNotifyListQt* OVDBManagerQt::getNotifyListQt() const
{
    return impl->m_notifyList.get();
}
OVNotifyList* OVDBManagerQt::getNotifyList() const
{
    return impl->m_notifyList.get();
}
OVLockFile* OVDBManagerQt::lockFile() const
{
    return impl->m_lockFile.get();
}
int OVDBManagerQt::updateInterval() const
{
    return impl->m_updateTimer.interval();
}

void OVDBManagerQt::setEditorOpen(bool open)
{
    if (open) {
        ++impl->m_editorsOpen;
        return;
    }
    if (impl->m_editorsOpen == 0 || --impl->m_editorsOpen > 0
        || impl->m_stateSaveDue == Qt::ApplicationActive)
        return;
    // Once the closing editor's Ok or Cancel has done its work: an editor
    // that closes inside a larger change (a paste's) is followed at once by
    // the next one, or by the change's own end.
    QMetaObject::invokeMethod(this, &OVDBManagerQt::runDueStateSave, Qt::QueuedConnection);
}

bool OVDBManagerQt::isEditorOpen() const
{
    const OVDatabase* db = loadedOrNull(impl->m_database);
    return impl->m_editorsOpen > 0 || (db && db->hasOpenEdits());
}

bool OVDBManagerQt::isUpdatePaused() const
{
    return isEditorOpen() || impl->m_suspended;
}

void OVDBManagerQt::startTimers(int interval)
{
    if (interval <= 0)
        return;
    impl->m_updateTimer.start(interval);
    impl->m_recalcTimer.start(pollInterval);
}

int OVDBManagerQt::recalculated()
{
    return OVErrC_ok;
}
int OVDBManagerQt::addNotifications(OVNotifyList*)
{
    return OVErrC_ok;
}
int OVDBManagerQt::notificationTriggered(int)
{
    return OVErrC_ok;
}
int OVDBManagerQt::selectNotified(OVIdList*)
{
    return OVErrC_ok;
}
int OVDBManagerQt::notificationContext(QPoint, int)
{
    return OVErrC_ok;
}
int OVDBManagerQt::guiStarted()
{
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// The update cycle

int OVDBManagerQt::recalculate()
{
    OVDatabase* db = impl->m_database;
    if (!db || !db->isLoaded())
        return OVErrC_ok;
    statusBar()->showMessage("Recalculating...");
    repaint();
    // Paints the message before a long step; ticks that arrive meanwhile
    // find the cycle busy and are dropped.
    const bool wasBusy = impl->m_busy;
    impl->m_busy = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    impl->m_busy = wasBusy;
    OVSetCursorQt wait(Qt::WaitCursor);
    if (isUpdatePaused())
        return OVErrC_ok;
    // A dialog that edited in place has closed since the program's state changed.
    runDueStateSave();
    OV_CHECK(runCycle());
    statusBar()->showMessage("Recalculated", 100);
    emit push_state_changed();
    return OVErrC_ok;
}

int OVDBManagerQt::runCycle()
{
    OVDatabase* db = impl->m_database;
    // A step the disk refused is recorded as soon as the disk takes it, before the cycle
    // changes more: a kill after that loses nothing.  Its refusal was said when it came.
    if (isError(db->commitRefusedStep()))
        OVError::instance()->popPendingError();
    OV_CHECK(mergeAndRecalculate());
    OV_CHECK(addCheckerNotifications());
    OV_CHECK(checkSpecsAndQueries());
    OV_CHECK(addScriptErrorNotification());
    OV_CHECK(writePlan([this] { return autoSave(false); }, true));
    const int mergeState = db->getMergeState();
    if (mergeState == 2 || mergeState == 3)
        QTimer::singleShot(rerunAfterMerge, this, &OVDBManagerQt::timer_expired);
    OV_CHECK(updateWindow());
    OVPageIntroQt::setHistory(this);
    return OVErrC_ok;
}

int OVDBManagerQt::mergeAndRecalculate()
{
    OVDatabase* db = impl->m_database;
    OV_CHECK(db->pullExternals(!db->isModified()));
    // This step takes any result waiting now; a request made after it stays for the next tick.
    db->takeRecalcRequest();
    OV_CHECK(db->recalculateStep());
    OV_CHECK(recalculated());
    return OVErrC_ok;
}

int OVDBManagerQt::addCheckerNotifications()
{
    OVNotifyList* list = getNotifyList();
    list->clearAll();
    OVDBChecker& checker = impl->m_database->getChecker();
    OV_CHECK(checker.runCheck(1, true));
    const int count = std::min(checker.getItemCount(), maxCheckerNotifications);
    for (int i = 0; i < count; ++i) {
        const OVDBCheckItem* item = checker.getItem(i);
        list->add(cycleNotification(item->getMessage(), item->getId()));
    }
    OV_CHECK(addNotifications(list));
    return OVErrC_ok;
}

int OVDBManagerQt::checkSpecsAndQueries()
{
    OVDatabase* db = impl->m_database;
    if (impl->m_resolveSpecs) {
        // A schema that fails to resolve shows in its own editor, not here.
        const int status = db->resolveAllSpecs(false);
        if (isFatalError(status))
            return OV_TRACE();
        if (isError(status))
            OVError::instance()->popPendingError();
        impl->m_resolveSpecs = false;
    }
    if (impl->m_parseQueries) {
        impl->m_queryErrors = false;
        const int status = db->parseAllQueries(false);
        if (isFatalError(status))
            return OV_TRACE();
        if (isError(status)) {
            impl->m_queryErrors = true;
            OVError::instance()->popPendingError();
        }
        impl->m_parseQueries = false;
    }
    if (impl->m_queryErrors)
        getNotifyList()->add(cycleNotification("Query errors", queryErrorsId));
    return OVErrC_ok;
}

int OVDBManagerQt::addScriptErrorNotification()
{
    int objectId = -1;
    int specId = -1;
    const OVDBScript* script = impl->m_database->findNextScriptError(nullptr, objectId, specId);
    if (script)
        getNotifyList()->add(
            cycleNotification("Script errors in " + script->getName(), scriptErrorsId));
    return OVErrC_ok;
}

int OVDBManagerQt::updateWindow()
{
    OV_CHECK(impl->m_notifyList->update());
    return OVErrC_ok;
}

int OVDBManagerQt::update()
{
    OVDatabase* db = impl->m_database;
    if (db && db->isLoaded()) {
        OV_CHECK(recalculate());
        return OVErrC_ok;
    }
    getNotifyList()->clearAll();
    OV_CHECK(updateWindow());
    return OVErrC_ok;
}

int OVDBManagerQt::requestUpdate()
{
    OV_CHECK(update());
    return OVErrC_ok;
}

// ---------------------------------------------------------------------------
// Slots

int OVDBManagerQt::runGuarded(const std::function<int()>& work)
{
    if (impl->m_busy)
        return OVErrC_ok;
    impl->m_busy = true;
    // The error box of the slot rule runs inside the guard as well.
    const int status = runSlot(OV_HERE, work);
    impl->m_busy = false;
    return status;
}

void OVDBManagerQt::timer_expired()
{
    runGuarded([this] {
        OVSetCursorQt wait(Qt::WaitCursor);
        OV_CHECK(recalculate());
        return OVErrC_ok;
    });
}

void OVDBManagerQt::recalc_timer_expired()
{
    const std::int64_t now = OVClock::nowSeconds();
    // A busy window leaves the request for its cycle, or for the next tick.
    const bool due = !impl->m_busy
        && (impl->m_database->takeRecalcRequest() || now > s_lastRecalcPoll + pollSilence);
    if (!due) {
        s_lastRecalcPoll = now;
        return;
    }
    const int status = runGuarded([this] {
        OVSetCursorQt wait(Qt::WaitCursor);
        OV_CHECK(recalculate());
        return OVErrC_ok;
    });
    if (isError(status))
        return;
    impl->m_updateTimer.start();
    // The silence is counted from the cycle's end: a cycle longer than the silence (a large
    // plan's) would otherwise make the next tick a forced cycle, and the window would never rest.
    s_lastRecalcPoll = OVClock::nowSeconds();
}

void OVDBManagerQt::object_specs_applied()
{
    runGuarded([this] {
        OV_CHECK(recalculate());
        return OVErrC_ok;
    });
}

void OVDBManagerQt::do_update()
{
    runGuarded([this] {
        OV_CHECK(update());
        return OVErrC_ok;
    });
}

void OVDBManagerQt::gui_started()
{
    OV_SLOT({
        OV_CHECK(guiStarted());
        return OVErrC_ok;
    });
}

void OVDBManagerQt::showStateError(int status)
{
    if (!isError(status))
        return;
    impl->m_busy = true;
    endSlot(status);
    impl->m_busy = false;
}

// An open editor holds changes that only its Ok commits and its Cancel takes
// back: no save may write them, or a Cancel (and a crash after it) would keep
// them.  The save waits for the last editor to close; every committed step is
// in the partial-change file meanwhile.
void OVDBManagerQt::app_state_changed(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        impl->m_suspended = false;
        // Back from a suspend: what is left to do is the save of a lost focus.
        if (impl->m_stateSaveDue == Qt::ApplicationSuspended)
            impl->m_stateSaveDue = Qt::ApplicationInactive;
        timer_expired();
        return;
    }
    impl->m_suspended = state == Qt::ApplicationSuspended;
    if (!isEditorOpen()) {
        saveForState(state);
        return;
    }
    if (impl->m_stateSaveDue != Qt::ApplicationSuspended)
        impl->m_stateSaveDue = state;
}

void OVDBManagerQt::runDueStateSave()
{
    if (isEditorOpen() || impl->m_stateSaveDue == Qt::ApplicationActive)
        return;
    saveForState(std::exchange(impl->m_stateSaveDue, Qt::ApplicationActive));
}

void OVDBManagerQt::saveForState(Qt::ApplicationState state)
{
    OVDatabase* db = impl->m_database;
    if (state != Qt::ApplicationSuspended) {
        showStateError(writePlan([this] { return autoSave(true); }, true));
        return;
    }
    if (!db || !db->isLoaded())
        return;
    int status = OVErrC_ok;
    judgeForAutomaticSave();
    showReadOnlyState();
    if (db->isModified() && planFileRefusal() == 0)
        status = writePlan([db] { return db->saveDatabase(false, false); }, true);
    // The partial-change file holds every change since the last full
    // write: it goes only once that write has succeeded.
    if (status == OVErrC_ok && !db->isModified())
        status = runTraced([db] { return db->removeSessionFiles(false, true); });
    showStateError(status);
}

bool OVDBManagerQt::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::Gesture:
        setLastActivity(static_cast<std::int32_t>(OVClock::nowSeconds()));
        break;
    default:
        break;
    }
    return OVMainWindowQt::eventFilter(watched, event);
}

} // namespace Omvari
