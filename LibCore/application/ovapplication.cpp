// The application object: identity, standard folders and the start-up sequence.
#include "LibCore/application/ovapplication.h"

#include "LibCore/application/overrloghandler.h"
#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overror.h"
#include "LibCore/error/overrstreamhandler.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/fileutils/ovstandardfolder.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/param/ovparamfile.h"
#include "LibCore/textstr/ovtextstr.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <iostream>

namespace Omvari {

int exitCodeFromStatus(int status)
{
    // A negative status means that the caller has none of its own, so currentStatus() supplies it.
    // Zero and positive values are judged as they were passed.
    const int resolved = status < 0 ? currentStatus() : status;
    if (!isError(resolved))
        return 0;
    return severityOf(resolved);
}

// Filled once by the long constructor and not changed afterwards. The domain and the authors have
// no getter: the domain goes to Qt and the authors go to the parameter store.
struct OVApplication::Impl
{
    int m_argc = 0; // argument count of the process
    char** m_argv = nullptr; // argument vector; not copied, not owned
    std::string m_executable; // argument 0
    std::string m_application; // names the program, its log and parameter file
    std::string m_title; // display title
    std::string m_extension; // extension of the application's documents
    std::string m_release; // version text
    std::string m_tag; // build tag
    std::string m_date; // build date
    std::string m_description; // one-line description
    std::string m_company; // vendor
    std::string m_domain; // organisation domain
    std::string m_copyright; // shown by the about box
    std::string m_authors;
    std::string m_logo; // resource path of the icon
    std::string m_email; // support address
    std::string m_web; // web site
};

// Delegates with no arguments and empty texts, so even this form registers the object and sets
// Qt's application and organisation names, here to empty strings.
OVApplication::OVApplication()
    : OVApplication(0, nullptr, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {})
{
}

OVApplication::OVApplication(int argc, char** argv, const std::string& application,
    const std::string& title, const std::string& extension, const std::string& release,
    const std::string& tag, const std::string& date, const std::string& description,
    const std::string& company, const std::string& domain, const std::string& copyright,
    const std::string& authors, const std::string& logo, const std::string& email,
    const std::string& web)
    : impl(std::make_unique<Impl>())
{
    impl->m_argc = argc;
    impl->m_argv = argv;
    // A process can be started without an argument 0. The executable name then stays empty, and so
    // does the path from which executableDirectory() starts.
    if (argc > 0 && argv && argv[0])
        impl->m_executable = argv[0];
    impl->m_application = application;
    impl->m_title = title;
    impl->m_extension = extension;
    impl->m_release = release;
    impl->m_tag = tag;
    impl->m_date = date;
    impl->m_description = description;
    impl->m_company = company;
    impl->m_domain = domain;
    impl->m_copyright = copyright;
    impl->m_authors = authors;
    impl->m_logo = logo;
    impl->m_email = email;
    impl->m_web = web;
    // The false leaves ownership with the creator, so the object may live on the stack. The
    // parameter store in setUpParams() is registered with true instead, because it is allocated
    // there and nothing else deletes it.
    setInstance(this, false);
    // The standard locations are formed from these names.
    QCoreApplication::setApplicationName(toQString(application));
    QCoreApplication::setApplicationVersion(toQString(release));
    QCoreApplication::setOrganizationName(toQString(company));
    QCoreApplication::setOrganizationDomain(toQString(domain));
}

OVApplication::~OVApplication()
{
    // Only the registered application takes the process-wide stores with it.
    if (current() != this)
        return;
    // The parameter store goes first, so the error registry still exists while the store is torn
    // down. The application's own registration is dropped last; as this already runs inside the
    // destructor, that relies on the object having been registered without ownership.
    OVSingleton<OVParam>::destroyInstance();
    OVSingleton<OVError>::destroyInstance();
    destroyInstance();
}

// Like the other string getters, this returns a reference into Impl, which is valid only as long
// as the application object lives.
const std::string& OVApplication::executable() const
{
    return impl->m_executable;
}
const std::string& OVApplication::application() const
{
    return impl->m_application;
}
const std::string& OVApplication::title() const
{
    return impl->m_title;
}
const std::string& OVApplication::extension() const
{
    return impl->m_extension;
}
const std::string& OVApplication::release() const
{
    return impl->m_release;
}
const std::string& OVApplication::tag() const
{
    return impl->m_tag;
}
const std::string& OVApplication::date() const
{
    return impl->m_date;
}
const std::string& OVApplication::description() const
{
    return impl->m_description;
}
const std::string& OVApplication::company() const
{
    return impl->m_company;
}
const std::string& OVApplication::copyright() const
{
    return impl->m_copyright;
}
const std::string& OVApplication::logo() const
{
    return impl->m_logo;
}
const std::string& OVApplication::email() const
{
    return impl->m_email;
}
const std::string& OVApplication::web() const
{
    return impl->m_web;
}
int OVApplication::argc() const
{
    return impl->m_argc;
}
char** OVApplication::argv() const
{
    return impl->m_argv;
}

std::string OVApplication::nameAndRelease() const
{
    // The hyphen is added unconditionally: "Viewer" and "2.1" give "Viewer-2.1", while an empty
    // release gives "Viewer-".
    return impl->m_application + "-" + impl->m_release;
}

std::string OVApplication::executableDirectory() const
{
    return cleanPath(directoryPart(impl->m_executable), true);
}

std::string OVApplication::docDirectory() const
{
    // The separator at the end lets a caller append a page name directly.
    return joinPath(executableDirectory(), "Doc") + OVNativeSeparator;
}

// Getter and setter in one: the address is empty until some code assigns through the returned
// reference, and that value is then shared by the whole process.
std::string& OVApplication::appStoreUrl()
{
    static std::string url;
    return url;
}

std::string OVApplication::cacheLocation()
{
    return standardFolder(QStandardPaths::CacheLocation);
}

std::string OVApplication::configLocation()
{
    return standardFolder(QStandardPaths::ConfigLocation);
}

std::string OVApplication::appDataLocation()
{
    return standardFolder(QStandardPaths::AppDataLocation);
}

std::string OVApplication::documentsLocation()
{
    return standardFolder(QStandardPaths::DocumentsLocation);
}

// Both initErrors() and setUpParams() call this, so in a normal run the second call finds the
// folder already there and must still succeed.
int OVApplication::makeConfigDirectory() const
{
    OV_CHECK(makeDirectory(configLocation(), true));
    return OVErrC_ok;
}

int OVApplication::initErrors()
{
    OVError* registry = OVError::instance();
    registry->setIdentity(impl->m_application, impl->m_tag, impl->m_company);
    // An application named "Viewer" logs to "Viewer_error.log" in the cache folder.
    const std::string logName = joinPath(cacheLocation(), impl->m_application + "_error.log");
    registry->addHandler(new OVErrHandlerLogfile(logName, true, true, true));
    registry->addHandler(new OVErrHandlerStream(&std::cerr, false, true, true));
    registry->setStream(nullptr, OVSeverityUser);
    // Comes after the handlers are installed, so that they are in place if the folder cannot be
    // made.
    OV_CHECK(makeConfigDirectory());
    return OVErrC_ok;
}

int OVApplication::setUpParams()
{
    OV_CHECK(makeConfigDirectory());
    // A repeated call starts from a fresh store. Pointers to the previous store or into it are
    // invalid from here on.
    OVSingleton<OVParam>::destroyInstance();
    OVParam* store = new OVParam(impl->m_argc, impl->m_argv, impl->m_application, impl->m_release,
        impl->m_description, impl->m_company, impl->m_authors, impl->m_date, nameAndRelease(),
        impl->m_tag);
    // Registered before addOptions() and parse(), so code reached from either can already find the
    // store through the singleton.
    OVSingleton<OVParam>::setInstance(store, true);
    OVParamCmdLine commandLine;
    commandLine.addHelpForms();
    commandLine.addVersionForms();
    OVParamFile paramFile(store->configFilePath(), true);
    // The command line and the file description are locals of this function. An override fills
    // them during the call and must not keep the pointers. They are handed to the store only
    // afterwards, so that its additions are included.
    OV_CHECK(addOptions(store, &commandLine, &paramFile));
    store->setCommandLine(commandLine);
    store->addParameterFile(paramFile);
    const int status = store->parse(&std::cout);
    OV_CHECK(status);
    // The parse status itself is returned, not OVErrC_ok, because run() must be able to recognise
    // OVErrC_okShutdown. Otherwise the program would go on to start() after printing its help
    // text.
    return status;
}

int OVApplication::addOptions(OVParam*, OVParamCmdLine*, OVParamFile*)
{
    return OVErrC_ok;
}

int OVApplication::start()
{
    return OVErrC_ok;
}

int OVApplication::run()
{
    // The set-up steps report through their status; a thrown error becomes
    // the pending status.  The user's message goes to standard output.
    auto step = [this](int (OVApplication::*operation)()) {
        int status = OVErrC_ok;
        try {
            // A call through a pointer to a virtual member still dispatches virtually, so a
            // subclass's override of the step is what runs.
            status = (this->*operation)();
        } catch (const OVErrDetails&) {
            status = OVError::instance()->pendingStatus();
        }
        if (isError(status)) {
            status = OV_TRACE();
            std::cout << pendingErrorMessage() << std::flush;
        }
        return status;
    };
    int status = step(&OVApplication::initErrors);
    if (isError(status))
        return status;
    status = step(&OVApplication::setUpParams);
    if (isError(status))
        return status;
    // A help or version request is a success to the caller of run(), but start() is skipped.
    if (status == OVErrC_okShutdown)
        return OVErrC_ok;
    // start() does not go through the step helper, so its failure is passed to the caller without
    // printing the message here. As in the helper, only OVErrDetails is caught; an exception of
    // another type leaves run().
    try {
        OV_CHECK(start());
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    return OVErrC_ok;
}

std::ostream& OVApplication::dump(std::ostream& os, int indent) const
{
    // The argument vector is the one field left out; only its count is shown.
    OVDump d("OVApplication", os, indent);
    OV_DUMP(d, impl->m_argc);
    OV_DUMP(d, impl->m_executable);
    OV_DUMP(d, impl->m_application);
    OV_DUMP(d, impl->m_title);
    OV_DUMP(d, impl->m_extension);
    OV_DUMP(d, impl->m_release);
    OV_DUMP(d, impl->m_tag);
    OV_DUMP(d, impl->m_date);
    OV_DUMP(d, impl->m_description);
    OV_DUMP(d, impl->m_company);
    OV_DUMP(d, impl->m_domain);
    OV_DUMP(d, impl->m_copyright);
    OV_DUMP(d, impl->m_authors);
    OV_DUMP(d, impl->m_logo);
    OV_DUMP(d, impl->m_email);
    OV_DUMP(d, impl->m_web);
    return os;
}

} // namespace Omvari
