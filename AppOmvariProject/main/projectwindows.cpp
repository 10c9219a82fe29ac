// The start of the planner's window: a manager window over a new plan document.
#include "AppOmvariProject/main/projectwindows.h"

#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryconstants.h"
#include "LibCore/application/ovapplication.h"
#include "LibCore/error/overror.h"
#include "LibCore/param/ovparam.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace Omvari {

namespace {

// Puts a manager window over a new plan document and takes both down at the end. The documents
// live in one process-wide list and the windows get plain pointers to them, so a document must
// outlive its window.
constexpr int updateInterval = 20000; // ms between update cycles
const char* const defaultPlanName = "OmvariProject";

// The plan documents of the process; the windows only refer to them.
std::vector<std::unique_ptr<Diary>>& planDocuments()
{
    // Made on the first call. The vector holds pointers, so its growth moves no document and the
    // windows' pointers stay valid.
    static std::vector<std::unique_ptr<Diary>> documents;
    return documents;
}

} // namespace

int createProjectWindow(const std::string& planFile, const std::string& specFileImport,
    const std::string& specFileExport, bool compile, bool run, const std::string&, DiaryFunctions*,
    bool project, OVDBManagerQt** outWindow)
{
    Diary::setProject(project);
    planDocuments().push_back(std::make_unique<Diary>());
    Diary* plan = planDocuments().back().get();
    OVParam* param = OVParam::instance();
    if (param->systemValue(DiaryKeyword::ReminderTime).empty())
        OV_CHECK(param->setSystemValue(DiaryKeyword::ReminderTime, "15"));

    auto* window = new OVDBManagerQt(plan);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName("projectWindow");
    window->setWindowTitle(QString::fromStdString(OVApplication::instance()->title()));
    window->resize(900, 600);
    window->setSpecFileImport(specFileImport);
    window->setSpecFileExport(specFileExport);
    // Set before the file is opened, so the caller has the window even when opening fails.
    if (outWindow)
        *outWindow = window;

    if (compile) {
        const int status = window->openOrCreate(planFile, false, false);
        if (isError(status)) {
            OV_TRACE();
            const int handled = OVError::instance()->notifyDelayedHandlers(false);
            if (isError(handled))
                return handled;
        }
        return OVErrC_okShutdown;
    }
    const int status = window->startUp(planFile, updateInterval, defaultPlanName);
    if (isError(status))
        return OV_TRACE();
    // OVErrC_ok with run unset becomes OVErrC_okShutdown, and so does any other status that is no
    // error, even with run set.
    return status == OVErrC_ok && run ? OVErrC_ok : OVErrC_okShutdown;
}

void closeProjectWindows()
{
    // Collected first, because nextManager() could not be asked of a window that the loop had just
    // deleted.
    std::vector<OVDBManagerQt*> windows;
    for (OVDBManagerQt* window = OVDBManagerQt::firstManager(); window;
         window = window->nextManager())
        windows.push_back(window);
    for (OVDBManagerQt* window : windows)
        window->releaseDatabase();
    // Deleted only after every window has released its database, and before the documents they
    // were made over.
    for (OVDBManagerQt* window : windows)
        delete window;
    // A separate pass, so that the stop has been called on every plan before clear() destroys the
    // first one.
    for (auto& plan : planDocuments())
        plan->stopBackgroundThread();
    planDocuments().clear();
}

} // namespace Omvari
