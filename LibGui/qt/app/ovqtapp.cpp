// The Qt application object: gesture registration, file-open requests, the last net.
#include "LibGui/qt/app/ovqtapp.h"

#include "LibCore/error/overror.h"
#include "LibCore/textstr/ovtextstr.h"
#include "LibGui/qt/app/ovapplicationqt.h"
#include "LibGui/qt/kernel/ovslotrule.h"
#include "LibGui/qt/touch/ovswipegesturerecognizer.h"

#include <QFileOpenEvent>

#include <clocale>

namespace Omvari {

OVQtApp::OVQtApp(int& argc, char** argv)
    : QApplication(argc, argv)
    , m_application(nullptr)
{
    // Qt took the process locale from the environment; numbers and times
    // inside the system are read and written in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
    registerSwipeRecognizer();
}

OVQtApp::~OVQtApp() = default;

void OVQtApp::setApplication(OVApplicationQt* application)
{
    m_application = application;
}

bool OVQtApp::event(QEvent* event)
{
    if (event->type() != QEvent::FileOpen)
        return QApplication::event(event);
    auto* request = dynamic_cast<QFileOpenEvent*>(event);
    if (!request || !m_application)
        return true;
    int status = OVErrC_ok;
    try {
        status = m_application->openFile(fromQString(request->file()));
        if (isError(status))
            status = OV_TRACE();
    } catch (const OVErrDetails&) {
        status = OV_TRACE();
    }
    if (!isError(status))
        return true;
    // A failure that survives the error box ends the run with its status,
    // so the process reports it in its exit code.
    const int handled = OVError::instance()->notifyDelayedHandlers(false);
    if (isError(handled))
        QCoreApplication::exit(handled);
    return true;
}

bool OVQtApp::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Rethrown inside the rule, which traces it and ends it as a slot would.
        runSlot(OV_HERE, []() -> int { throw; });
        return true;
    }
}

} // namespace Omvari
