// OVApplication: the running application's identity, standard folders and start-up steps.
#pragma once

#include "LibCore/base/ovsingleton.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace Omvari {

class OVParam;
class OVParamCmdLine;
class OVParamFile;

// The exit code for the status that ends the program: 0 for success (any
// status of severity 0), otherwise the severity (1 to 4), so an error never
// reads as success once the system keeps only the low 8 bits.
int exitCodeFromStatus(int status);

// One per process: the first object constructed registers itself (not
// owned; its creator keeps it).  run() performs the error set-up, the
// parameter set-up and the application's own start, in that order.
class OVApplication : public OVSingleton<OVApplication>
{
public:
    OVApplication();
    OVApplication(int argc, char** argv, const std::string& application, const std::string& title,
        const std::string& extension, const std::string& release, const std::string& tag,
        const std::string& date, const std::string& description, const std::string& company,
        const std::string& domain, const std::string& copyright, const std::string& authors,
        const std::string& logo, const std::string& email, const std::string& web);
    ~OVApplication() override;
    OVApplication(const OVApplication&) = delete;
    OVApplication& operator=(const OVApplication&) = delete;

    virtual std::ostream& dump(std::ostream& os, int indent) const;
    // Gives the error registry the identity and installs the log-file and
    // error-stream handlers; an override calls this first.
    virtual int initErrors();
    // Builds and parses the parameter store; OVErrC_okShutdown when a help,
    // manual or version text ended the program.
    virtual int setUpParams();
    // The application's own forms and options; the base adds none.
    virtual int addOptions(OVParam* store, OVParamCmdLine* commandLine, OVParamFile* paramFile);
    // initErrors, setUpParams, start; stops at the first failure.
    virtual int run();
    // The application's own start; the base does nothing.
    virtual int start();

    const std::string& executable() const;
    const std::string& application() const;
    const std::string& title() const;
    const std::string& extension() const;
    const std::string& release() const;
    const std::string& tag() const;
    const std::string& date() const;
    const std::string& description() const;
    const std::string& company() const;
    const std::string& copyright() const;
    const std::string& logo() const;
    const std::string& email() const;
    const std::string& web() const;
    int argc() const;
    char** argv() const;

    // application + "-" + release.
    std::string nameAndRelease() const;
    // The folder of the executable, cleaned, without a trailing separator.
    std::string executableDirectory() const;
    // The help pages' folder beside the executable, with a trailing separator.
    std::string docDirectory() const;
    static std::string& appStoreUrl();

    // The first folder the platform lists for each kind; empty when it lists
    // none.  Formed from the names set by the constructor, which creates no
    // folder.
    static std::string cacheLocation();
    static std::string configLocation();
    static std::string appDataLocation();
    static std::string documentsLocation();

private:
    int makeConfigDirectory() const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Omvari
