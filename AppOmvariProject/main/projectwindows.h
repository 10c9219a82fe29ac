// The project's main windows and the plan documents they show, for the whole process.
#pragma once

#include <string>

namespace Omvari {

class DiaryFunctions;
class OVDBManagerQt;

// Makes the plan document (kept in the process-wide list), sets the
// reminder time when unset and makes a manager window over it, which
// deletes itself when closed.  In compile mode the file is opened or
// created and OVErrC_okShutdown answered (or the status of an error that
// survives the error box); otherwise the window starts on the file and
// answers OVErrC_ok when run is set.
int createProjectWindow(const std::string& planFile, const std::string& specFileImport,
    const std::string& specFileExport, bool compile, bool run, const std::string& user,
    DiaryFunctions* functions, bool project, OVDBManagerQt** outWindow);

// However the event loop ended: the worker threads stop and the locks go,
// then the windows and the plan documents are deleted.
void closeProjectWindows();

} // namespace Omvari
