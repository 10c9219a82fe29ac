// AppProject: the product's identity, its command-line options and the start of its main window.
#include "AppOmvariProject/main/appproject.h"

#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariProject/main/projectfunctions.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/param/ovparamcmdline.h"
#include "LibCore/param/ovparamfile.h"
#include "LibCore/param/ovparamoption.h"
#include "LibDatabase/db/database/ovdbmanager.h"
#include "LibDatabase/qt/ovdbmanagerqt.h"
#include "LibGui/qt/help/ovpageintroqt.h"
#include "LibGui/qt/kernel/ovunattendedquestionsqt.h"

#include <QPointer>

#include <iostream>
#include <memory>

namespace Omvari {

namespace {

// The maker's addresses stay in a domain that can never reach anyone.
const char* const makerDomain = "omvari.invalid";

} // namespace

struct AppProject::Impl
{
    std::string m_diaryDB; // plan file named on the command line
    ProjectFunctions m_functions; // what the planner asks of the project kind
    std::string m_specFileImport; // schema file to import at start
    std::string m_specFileExport; // schema file to export when the plan closes
    std::string m_startupUser; // user to start with
    bool m_compile = false; // compile the schemas and quit
    // A compiling run shows no window: while it runs, no question waits for an answer.
    std::unique_ptr<OVUnattendedQuestionsQt> m_nobody;
    QPointer<DiaryMainQt> m_mainWindow; // deletes itself when closed
    OVPageIntroTourQt m_tour; // what the help buttons open
};

AppProject::AppProject(int argc, char** argv, OVQtApp* qtApp)
    : OVApplicationQt(argc, argv, qtApp, "OmvariProject", "Omvari Project", ".ovp", "2.0",
        "OmvariProject-2-0-00-98", "12-Dec-2026", "Plans, schedules and journals of projects.",
        "Omvari", makerDomain, "Copyright (C) 2026 Omvari", "The Omvari team",
        ":///images/original/OmvariProject.png", "support@omvari.invalid",
        "https://www.omvari.invalid/")
    , impl(std::make_unique<Impl>())
{
    init();
    OVQuickTourQt::install(&impl->m_tour);
}

AppProject::~AppProject()
{
    OVQuickTourQt::install(nullptr);
}

void AppProject::init()
{
    impl->m_diaryDB.clear();
    impl->m_specFileImport.clear();
    impl->m_specFileExport.clear();
    impl->m_startupUser.clear();
    impl->m_compile = false;
}

std::ostream& AppProject::dump(std::ostream& os, int indent) const
{
    OVDump d("AppDiary", os, indent);
    OV_DUMP(d, impl->m_diaryDB);
    OV_DUMP(d, impl->m_specFileImport);
    OV_DUMP(d, impl->m_specFileExport);
    OV_DUMP(d, impl->m_startupUser);
    return d.base<OVApplicationQt>(*this);
}

int AppProject::addOptions(OVParam*, OVParamCmdLine* commandLine, OVParamFile* paramFile)
{
    OVParamValueGroup form("", "Specify the diary to load", "");
    OVParamOptionGroup db("DB", "Options for standard database mode.");
    OVParamOption editor("Editor", "External editor", OVParamOption::TakesValue, "");
    editor.readEnvironment("EDITOR");
    db.addOption(editor);
    OVDBManager::addOptions(db);
    db.addOption(OVParamOption("user", "User name to start with", &impl->m_startupUser, false, ""));
    db.addOption(
        OVParamOption("importSpec", "Spec file to import", &impl->m_specFileImport, false, ""));
    db.addOption(
        OVParamOption("exportSpec", "Spec file to export", &impl->m_specFileExport, false, ""));
    db.addOption(OVParamOption(
        "compile", "Compile the specs but don't start the GUI", &impl->m_compile, ""));
    form.addOptionGroup(db);
    form.addValue(OVParamValue("diary", "Name of the diary file.", &impl->m_diaryDB, false));
    commandLine->addValueGroup(form);
    paramFile->addValueGroup(form);
    return OVErrC_ok;
}

int AppProject::start()
{
    DiaryMainQt* window = nullptr;
    int status = OVErrC_ok;
    if (impl->m_compile && !impl->m_nobody)
        impl->m_nobody = std::make_unique<OVUnattendedQuestionsQt>(std::cerr);
    try {
        const unsigned options = (impl->m_compile ? DiaryMainQt::StartCompile : 0u)
            | DiaryMainQt::StartRun | DiaryMainQt::StartProject;
        status = DiaryMainQt::createMainWindow(impl->m_diaryDB, impl->m_specFileImport,
            impl->m_specFileExport, options, impl->m_startupUser, &impl->m_functions, &window);
    } catch (const OVErrDetails&) {
        impl->m_mainWindow = window;
        OV_RETHROW();
    }
    impl->m_mainWindow = window;
    if (isError(status)) {
        OV_TRACE();
        return currentStatus();
    }
    return status == OVErrC_okShutdown ? OVErrC_okShutdown : OVErrC_ok;
}

int AppProject::openFile(const std::string& path)
{
    if (impl->m_mainWindow)
        impl->m_mainWindow->loadFile(path);
    return OVErrC_ok;
}

void AppProject::quitWithoutQuestions()
{
    DiaryMainQt::quitWithoutQuestions();
}

} // namespace Omvari
