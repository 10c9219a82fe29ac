// The GUI program's application class: shell services, error box, deferred start.
#include "LibGui/qt/app/ovapplicationqt.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/help/ovhelp.h"
#include "LibCore/param/ovparam.h"
#include "LibGui/qt/app/ovdesktopqt.h"
#include "LibGui/qt/app/overrhandlerqt.h"
#include "LibGui/qt/app/ovqtapp.h"
#include "LibGui/qt/help/ovhelpviewerqt.h"
#include "LibGui/qt/kernel/ovquestionsqt.h"
#include "LibGui/qt/notify/ovnotifysettingsqt.h"

#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

// Outside the namespace, as Qt's resource macro requires.
static void registerToolkitImages()
{
    Q_INIT_RESOURCE(libgui_images);
}

namespace Omvari {

namespace {

// How long the end of the program waits for another copy's settings write.
constexpr int settingsWaitAtEndMs = 1000;
// Between looks at whether the dialogs closed at a request to end have returned.
constexpr int unwindPollMs = 20;

// One start-up step; a thrown error becomes the pending status.  Traced.
int runStep(OVApplication* application, int (OVApplication::*step)())
{
    int status = OVErrC_ok;
    try {
        status = (application->*step)();
    } catch (const OVErrDetails&) {
        status = OVError::instance()->pendingStatus();
    }
    if (isError(status))
        status = OV_TRACE();
    return status;
}

// The code that ends the loop for a failed step: the pending error's
// status, or the step's own when nothing is pending.
int failureCode(int status)
{
    const int pending = currentStatus();
    return pending != 0 ? pending : status;
}

// The signal handler's end of the pipe; -1 before it is made.
int endSignalWrite = -1;

void noteEndSignal(int)
{
    // Only what a signal handler may do: one write; a full pipe has one already.
    const int saved = errno;
    const char any = 1;
    [[maybe_unused]] const ssize_t written = ::write(endSignalWrite, &any, 1);
    errno = saved;
}

// A request to end (SIGTERM, or SIGHUP at a logout) ends the program the way
// Quit does, without a question, on the application's thread: a session
// recorded is kept, no question left open stores an answer, and the settings
// not written yet are kept for the next start.
void endOnSignals(OVApplicationQt* owner)
{
    int ends[2];
    if (pipe(ends) != 0)
        return;
    for (const int end : ends)
        fcntl(end, F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    endSignalWrite = ends[1];
    auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [owner, read = ends[0]] {
        char any = 0;
        if (::read(read, &any, 1) == 1)
            owner->endOnRequest();
    });
    struct sigaction action = {};
    action.sa_handler = noteEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace

struct OVApplicationQt::Impl
{
    OVQtApp* m_qtApp = nullptr; // the Qt application object; not owned
    bool m_ending = false; // a request to end came: the program quits without questions
    OVDesktopQt m_desktop; // installed while this object lives
    OVHelpViewerOpenerQt m_helpViewers; // installed while this object lives
    OVScriptPrompterQt m_scriptPrompter; // installed while this object lives
    OVNotifySettingsQt::Maker m_notifyPages; // the Preferences' notification pages
};

OVApplicationQt::OVApplicationQt(int argc, char** argv, OVQtApp* qtApp,
    const std::string& application, const std::string& title, const std::string& extension,
    const std::string& release, const std::string& tag, const std::string& date,
    const std::string& description, const std::string& company, const std::string& domain,
    const std::string& copyright, const std::string& authors, const std::string& logo,
    const std::string& email, const std::string& web)
    : QObject(nullptr)
    , OVApplication(argc, argv, application, title, extension, release, tag, date, description,
          company, domain, copyright, authors, logo, email, web)
    , impl(std::make_unique<Impl>())
{
    impl->m_qtApp = qtApp;
    registerToolkitImages();
    OVDesktop::install(&impl->m_desktop);
    OVHelp::installViewerOpener(&impl->m_helpViewers);
    OVScriptPrompter::install(&impl->m_scriptPrompter);
    OVNotifyPageMakerQt::install(&impl->m_notifyPages);
    if (qtApp)
        qtApp->setApplication(this);
}

OVApplicationQt::~OVApplicationQt()
{
    if (impl->m_qtApp)
        impl->m_qtApp->setApplication(nullptr);
    // Whatever a test installed over ours stays; ours goes with this object.
    if (OVDesktop::instance() == &impl->m_desktop)
        OVDesktop::install(nullptr);
    OVHelpViewerOpener* opener = OVHelp::installViewerOpener(nullptr);
    if (opener != &impl->m_helpViewers)
        OVHelp::installViewerOpener(opener);
    if (&OVScriptPrompter::current() == &impl->m_scriptPrompter)
        OVScriptPrompter::install(nullptr);
    if (OVNotifyPageMakerQt::instance() == &impl->m_notifyPages)
        OVNotifyPageMakerQt::install(nullptr);
}

std::ostream& OVApplicationQt::dump(std::ostream& os, int indent) const
{
    OVDump d("OVApplicationQt", os, indent);
    return d.base<OVApplication>(*this);
}

OVQtApp* OVApplicationQt::qtApp() const
{
    return impl->m_qtApp;
}

OVApplicationQt* OVApplicationQt::instance()
{
    auto* application = dynamic_cast<OVApplicationQt*>(OVApplication::instance());
    if (!application)
        raiseInternalError(OVErrC_NullSingleton, OV_HERE, "%s", "Missing OVApplicationQt");
    return application;
}

bool OVApplicationQt::hasInstance()
{
    return dynamic_cast<OVApplicationQt*>(OVApplication::instance()) != nullptr;
}

int OVApplicationQt::initErrors()
{
    int status = OVErrC_ok;
    try {
        status = OVApplication::initErrors();
    } catch (const OVErrDetails&) {
        status = OVError::instance()->pendingStatus();
    }
    // The deferred start goes on after a failure here, and whatever fails
    // later must still reach the user, so the box is installed in any case.
    OVError::instance()->addHandler(new OVErrHandlerQt);
    if (isError(status))
        return OV_TRACE();
    return OVErrC_ok;
}

int OVApplicationQt::run()
{
    QTimer::singleShot(100, this, &OVApplicationQt::app_started);
    endOnSignals(this);
    int code = 0;
    try {
        code = QApplication::exec();
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    // A copy that holds the settings lock, stopped, must not keep the
    // program from ending: the wait is short, and what is lost is said.
    if (OVParam* store = OVParam::current())
        store->keepUnwrittenSettings(settingsWaitAtEndMs);
    if (!isError(code))
        return OVErrC_ok;
    // The loop's code is the status when the error has gone from the list.
    const bool pending = OVError::instance()->hasPendingError();
    const int traced = OV_TRACE();
    return pending ? traced : code;
}

void OVApplicationQt::quitWithoutQuestions()
{
    QCoreApplication::exit(0);
}

void OVApplicationQt::endOnRequest()
{
    if (impl->m_ending) {
        QCoreApplication::exit(0);
        return;
    }
    impl->m_ending = true;
    OVQuestionsQt::endQuestions();
    QTimer::singleShot(0, this, &OVApplicationQt::quitOnceUnwound);
}

void OVApplicationQt::quitOnceUnwound()
{
    // A dialog closed returns to what opened it once its own loop ends: the
    // Quit runs on the program's loop, not inside a question's.
    if (QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(unwindPollMs, this, &OVApplicationQt::quitOnceUnwound);
        return;
    }
    quitWithoutQuestions();
}

void OVApplicationQt::app_started()
{
    // Its status does not stop the start: the later steps report for themselves.
    runStep(this, &OVApplication::initErrors);

    int status = runStep(this, &OVApplication::setUpParams);
    if (isError(status)) {
        OVErrHandlerQt::showError(OVError::instance()->pendingDetails());
        QCoreApplication::exit(failureCode(status));
        return;
    }
    if (status == OVErrC_okShutdown) {
        QCoreApplication::exit(OVErrC_ok);
        return;
    }

    status = runStep(this, &OVApplication::start);
    if (isError(status)) {
        const int handled = OVError::instance()->notifyDelayedHandlers(false);
        QCoreApplication::exit(isError(handled) ? failureCode(status) : OVErrC_ok);
        return;
    }
    if (status != OVErrC_ok)
        QCoreApplication::exit(OVErrC_ok);
}

} // namespace Omvari
