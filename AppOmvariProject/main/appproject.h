// AppProject: the application class of the project planner: identity, options, start and opened
// files.
#pragma once

#include "LibGui/qt/app/ovapplicationqt.h"

#include <memory>

namespace Omvari {

class OVQtApp;

class AppProject : public OVApplicationQt
{
    Q_OBJECT

public:
    AppProject(int argc, char** argv, OVQtApp* qtApp);
    ~AppProject() override;

    std::ostream& dump(std::ostream& os, int indent) const override;
    int addOptions(OVParam* store, OVParamCmdLine* commandLine, OVParamFile* paramFile) override;
    // Makes the main window on the plan file; OVErrC_okShutdown for a
    // compile run or a start the user did not go on with.
    int start() override;
    // Opens the file in the main window, once there is one; always OVErrC_ok.
    int openFile(const std::string& path) override;
    // The main windows' Quit, without questions.
    void quitWithoutQuestions() override;

private:
    void init();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
