// The program's entry: the Qt application, the product's application object, the exit code.
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariProject/main/appproject.h"

#include "LibCore/application/ovapplication.h"
#include "LibCore/error/overror.h"
#include "LibGui/qt/app/ovqtapp.h"

using namespace Omvari;

int main(int argc, char** argv)
{
    OVQtApp qtApp(argc, argv);
    int code = 0;
    {
        AppProject app(argc, argv, &qtApp);
        int status = OVErrC_ok;
        try {
            status = app.run();
            if (isError(status))
                status = OV_TRACE();
        } catch (const OVErrDetails&) {
            status = OV_TRACE();
        }
        // Whatever ended the loop: workers stop and locks go before the plans.
        DiaryMainQt::closeMainWindows();
        if (isError(status) && isError(OVError::instance()->notifyDelayedHandlers(false))) {
            const int pending = currentStatus();
            code = exitCodeFromStatus(isError(pending) ? pending : status);
        }
    }
    return code;
}
