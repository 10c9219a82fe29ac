// The slot-ending rule shared by every slot of the toolkit and the windows.
#include "LibGui/qt/kernel/ovslotrule.h"

#include "LibCore/error/overror.h"

#include <QCoreApplication>

#include <exception>

namespace Omvari {

namespace {

// An exception that is no OVErrDetails still must not cross the event loop;
// it is recorded as an internal error, which itself may be thrown.
int raiseForeign(const std::string& location, const char* what)
{
    try {
        return raiseInternalError(OVErrC_Error, location, "Unexpected exception: %s", what);
    } catch (const OVErrDetails&) {
        return OVError::instance()->pendingStatus();
    }
}

} // namespace

int exitOnFatal(int code)
{
    const int used = code < 0 ? currentStatus() : code;
    QCoreApplication::exit(used);
    return used;
}

int endSlot(int status)
{
    OVError* errors = OVError::instance();
    if (isFatalError(status)) {
        exitOnFatal(errors->hasPendingError() ? -1 : status);
        return status;
    }
    if (!isError(status))
        return status;
    const int handled = errors->notifyDelayedHandlers(false);
    if (isFatalError(handled)) {
        exitOnFatal(-1);
        return handled;
    }
    // Shown to the user now; left pending it would be reported again by
    // the next failure and decide the exit code of a program that went on.
    errors->popPendingError();
    return status;
}

int runSlot(const std::string& location, const std::function<int()>& work)
{
    int status = 0;
    try {
        status = work();
        if (isError(status) && OVError::instance()->hasPendingError())
            status = addErrorTrace(location, nullptr);
    } catch (const OVErrDetails& error) {
        addErrorTrace(location, nullptr);
        const bool pending = OVError::instance()->hasPendingError();
        status = pending ? OVError::instance()->pendingStatus() : error.status();
    } catch (const std::exception& e) {
        status = raiseForeign(location, e.what());
    } catch (...) {
        status = raiseForeign(location, "unknown");
    }
    try {
        return endSlot(status);
    } catch (...) {
        // A delayed handler that throws ends the program's run, not the loop's caller.
        exitOnFatal(-1);
        return status;
    }
}

} // namespace Omvari
