// A parameter store over a settings file of the test's own, for one scope.
#pragma once

#include "LibCore/error/overror.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/param/ovparamcmdline.h"
#include "LibCore/param/ovparamfile.h"

#include <string>

// Installs a process-wide store that reads and writes the given file, as the
// application frame sets one up at start-up; the previous store is dropped
// and the scope's store is deleted at its end.
class ParamStoreScope
{
public:
    explicit ParamStoreScope(const std::string& path)
    {
        using namespace Omvari;
        OVParam::destroyInstance();
        auto* store = new OVParam();
        OVParamCmdLine commandLine;
        commandLine.addHelpForms();
        commandLine.addVersionForms();
        commandLine.addValueGroup(OVParamValueGroup("", "", ""));
        OVParamFile file(path, true);
        file.addValueGroup(OVParamValueGroup("", "", ""));
        store->setCommandLine(commandLine);
        store->addParameterFile(file);
        store->parse(nullptr);
        // A file that does not exist yet leaves a notice behind.
        if (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
        OVParam::setInstance(store, true);
    }
    ~ParamStoreScope() { Omvari::OVParam::destroyInstance(); }
    ParamStoreScope(const ParamStoreScope&) = delete;
    ParamStoreScope& operator=(const ParamStoreScope&) = delete;
};
