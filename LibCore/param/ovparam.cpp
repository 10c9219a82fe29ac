// The parameter store: parsing the sources, settings, and the standard outputs.
#include "LibCore/param/ovparam.h"

#include "LibCore/debug/ovdump.h"
#include "LibCore/error/overrhandlerguard.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/fileutils/ovstandardfolder.h"
#include "LibCore/param/ovparamcodes.h"
#include "LibCore/param/ovparamfile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <vector>

namespace Omvari {

namespace {

// Between retries while another copy holds the settings lock: one write of
// a small file.
constexpr int lockRetryMs = 250;
// Between retries after the disk refused the write, or while the settings
// cannot be kept: each failed retry is logged.
constexpr int refusedRetryMs = 30000;

// Runs the retry on the application's thread, whichever thread wrote: the
// next one is due at the earlier of the time set and delayMs from now.
void scheduleRetry(int delayMs)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application,
        [delayMs] {
            static QPointer<QTimer> timer;
            if (!timer) {
                timer = new QTimer(QCoreApplication::instance());
                timer->setSingleShot(true);
                QObject::connect(timer, &QTimer::timeout, [] {
                    if (OVParam* store = OVParam::current())
                        store->retryUnwrittenSettings();
                });
            }
            if (!timer->isActive() || timer->remainingTime() > delayMs)
                timer->start(delayMs);
        },
        Qt::QueuedConnection);
}

// Drops the warning a settings write raised: it reached the log; saving a
// setting never ends what the user does.
void dropWarning(int status)
{
    if (isError(status))
        OVError::instance()->popPendingError();
}

// Shows notice where the user sees it (a window's message box), and logs it.
void tellUser(const std::string& notice)
{
    const int status = raiseWarning(OVErrC_FileCreate, OV_HERE, "%s", notice.c_str());
    setPendingErrorMessage("%s", notice.c_str());
    OVError::instance()->handlePendingError(status);
}

// Schedules the retry that what file keeps unwritten needs, if any; what
// the user is to be told is told at the next one.
void retryWhatWaits(const OVParamFile& file)
{
    const OVParamFile::Unwritten why = file.unwritten();
    if (why == OVParamFile::Unwritten::LockHeld || file.hasNotice())
        scheduleRetry(lockRetryMs);
    else if (why != OVParamFile::Unwritten::None)
        scheduleRetry(refusedRetryMs);
}

} // namespace

struct OVParam::Impl
{
    int m_argc = 0; // argument count of the process
    char** m_argv = nullptr; // argument vector; not copied, not owned
    std::string m_exePath; // folder of argument 0, "./" when it names none
    std::string m_programName; // names the parameter file, heads the outputs
    std::string m_programVersion;
    std::string m_programDesc; // one-line description
    std::string m_programVendor; // printed after the copyright year
    std::string m_programAuthors;
    std::string m_buildDate; // its last four characters are the copyright year
    std::string m_releaseTag; // output of the "release" form
    std::string m_buildTag; // output of the "tag" form
    std::string m_manPage; // body of the manual's description section
    OVParamCmdLine m_commandLine; // standard and application forms
    std::vector<std::unique_ptr<OVParamFile>> m_configFile; // in the order added
    OVParamSet m_params; // one parameter per name; every lookup goes here
    std::uint64_t m_takenFromFile = 0; // settings of this run replaced by another copy's
};

OVParam::OVParam()
    : impl(std::make_unique<Impl>())
{
}

OVParam::OVParam(int argc, char** argv, const std::string& programName,
    const std::string& programVersion, const std::string& programDesc,
    const std::string& programVendor, const std::string& programAuthors,
    const std::string& buildDate, const std::string& releaseTag, const std::string& buildTag)
    : impl(std::make_unique<Impl>())
{
    impl->m_argc = argc;
    impl->m_argv = argv;
    if (argc > 0 && argv && argv[0])
        setExecutable(argv[0]);
    if (!programName.empty())
        impl->m_programName = programName;
    impl->m_programVersion = programVersion;
    impl->m_programDesc = programDesc;
    impl->m_programVendor = programVendor;
    impl->m_programAuthors = programAuthors;
    impl->m_buildDate = buildDate;
    impl->m_releaseTag = releaseTag;
    impl->m_buildTag = buildTag;
}

OVParam::~OVParam() = default;

void OVParam::reset()
{
    *impl = Impl();
}

void OVParam::setExecutable(const std::string& argument0)
{
    const std::string::size_type sep = argument0.find_last_of("/\\");
    impl->m_exePath = sep == std::string::npos ? "./" : argument0.substr(0, sep + 1);
    if (!impl->m_programName.empty())
        return;
    std::string name = sep == std::string::npos ? argument0 : argument0.substr(sep + 1);
    const std::string::size_type exe = name.find(".exe");
    impl->m_programName = exe == std::string::npos ? name : name.substr(0, exe);
}

const std::string& OVParam::exePath() const
{
    return impl->m_exePath;
}
const std::string& OVParam::programName() const
{
    return impl->m_programName;
}
const OVParamSet& OVParam::params() const
{
    return impl->m_params;
}

std::string OVParam::configFilePath() const
{
    return joinPath(standardFolder(QStandardPaths::ConfigLocation), impl->m_programName + ".cfg");
}

void OVParam::setCommandLine(const OVParamCmdLine& commandLine)
{
    impl->m_commandLine = commandLine;
}

void OVParam::addParameterFile(const OVParamFile& file)
{
    impl->m_configFile.push_back(std::make_unique<OVParamFile>(file));
}

OVParamFile* OVParam::userConfigFile() const
{
    for (const auto& file : impl->m_configFile)
        if (file->isUserConfig())
            return file.get();
    return nullptr;
}

std::string OVParam::usageText() const
{
    std::ostringstream usage;
    impl->m_commandLine.printUsage(impl->m_programName, usage);
    return usage.str();
}

int OVParam::parse(std::ostream* output)
{
    OVErrHandlerGuard guard(new OVParamErrHandler(usageText(), output, true, true, true));
    try {
        OV_CHECK(impl->m_commandLine.validate());
        for (const auto& file : impl->m_configFile)
            OV_CHECK(file->validate());
        for (const auto& file : impl->m_configFile)
            file->collectParams(impl->m_params);
        impl->m_commandLine.collectParams(impl->m_params);
        for (const auto& file : impl->m_configFile)
            OV_CHECK(file->read(impl->m_params));
        std::vector<std::string> arguments;
        for (int i = 1; i < impl->m_argc && impl->m_argv; ++i)
            if (impl->m_argv[i] && std::string(impl->m_argv[i]) != "-extra-args")
                arguments.emplace_back(impl->m_argv[i]);
        OV_CHECK(impl->m_commandLine.match(arguments, impl->m_params));
    } catch (const OVErrDetails&) {
        OV_RETHROW();
    }
    impl->m_params.updateTargets();
    // Changes an earlier run kept that could not be written at the start yet.
    if (const OVParamFile* file = userConfigFile())
        retryWhatWaits(*file);
    if (!output)
        return OVErrC_ok;
    if (OVParamCmdLine::showManPage())
        writeManPage(*output);
    else if (OVParamCmdLine::showHelpPage())
        *output << usageText();
    else if (OVParamCmdLine::showVersion())
        writeVersion(*output);
    else if (OVParamCmdLine::showTag())
        writeBuildTag(*output);
    else if (OVParamCmdLine::showRelease())
        writeReleaseTag(*output);
    else
        return OVErrC_ok;
    output->flush();
    return OVErrC_okShutdown;
}

const std::string& OVParam::value(const std::string& name, int index) const
{
    static const std::string empty;
    const OVParamBase* param = impl->m_params.find(name);
    return param ? param->valueAt(index) : empty;
}

int OVParam::valueCount(const std::string& name) const
{
    const OVParamBase* param = impl->m_params.find(name);
    return param ? param->valueCount() : 0;
}

std::string OVParam::systemValue(const std::string& tag) const
{
    const OVParamBase* system = impl->m_params.find(OVParamSystemName);
    return system ? system->taggedValue(tag) : std::string();
}

std::string OVParam::storedSystemValue(const std::string& tag) const
{
    OVParamFile* file = userConfigFile();
    return file ? file->storedSystemValue(OVParamSystemName, tag) : systemValue(tag);
}

int OVParam::setSystemValue(const std::string& tag, const std::string& value)
{
    return storeSetting(tag, [&tag, &value](OVParamFile& file, std::string& stored) {
        stored = value;
        return file.storeSystemValue(OVParamSystemName, tag, value);
    });
}

int OVParam::updateSystemValue(
    const std::string& tag, const std::function<std::string(const std::string&)>& change)
{
    return updateSystemValue(tag, change, OVChangeRule());
}

int OVParam::updateSystemValue(const std::string& tag,
    const std::function<std::string(const std::string&)>& change, const OVChangeRule& rule)
{
    return storeSetting(tag, [&](OVParamFile& file, std::string& stored) {
        return file.updateSystemValue(OVParamSystemName, tag, change, stored, rule);
    });
}

int OVParam::storeSetting(
    const std::string& tag, const std::function<int(OVParamFile&, std::string&)>& write)
{
    OVParamFile* file = userConfigFile();
    if (!file)
        return raiseWarning(OVErrC_FileNotExist, OV_HERE, "No user config file set.");
    OVParamBase* system = impl->m_params.find(OVParamSystemName);
    if (!system || !file->params().find(OVParamSystemName))
        return raiseWarning(OVErrC_ParamMissing, OV_HERE, "Could not get the system parameters.");
    std::string value;
    // A file that cannot be rewritten has raised its own warning; the
    // setting still holds for this run, and waits for a retry.
    dropWarning(write(*file, value));
    retryWhatWaits(*file);
    OV_CHECK(system->setTaggedValue(tag, value));
    impl->m_params.setValue(tag, value, "User");
    takeLaterSettings(*file);
    return OVErrC_ok;
}

void OVParam::takeLaterSettings(OVParamFile& file)
{
    const std::vector<std::string> tags = file.takeGivenWay();
    OVParamBase* system = impl->m_params.find(OVParamSystemName);
    const OVParamBase* stored = file.params().find(OVParamSystemName);
    if (tags.empty() || !system || !stored)
        return;
    std::string told;
    for (const std::string& tag : tags) {
        const std::string value = stored->taggedValue(tag);
        if (system->taggedValue(tag) == value)
            continue;
        system->setTaggedValue(tag, value);
        impl->m_params.setValue(tag, value, "User");
        told += (told.empty() ? "" : ", ") + tag;
    }
    if (told.empty())
        return;
    ++impl->m_takenFromFile;
    // Neither copy had read the other's change: which the user made last
    // cannot be told, and the file's value is the one both copies now use.
    tellUser("These settings were changed in the settings file " + file.fileName()
        + " by another running copy of the program while this copy's change of them waited to "
          "be written: "
        + told
        + ". Which change was made last cannot be told, so this copy now uses the values "
          "the settings file holds.");
}

std::uint64_t OVParam::takenFromFileCount() const
{
    return impl->m_takenFromFile;
}

void OVParam::retryUnwrittenSettings()
{
    OVParamFile* file = userConfigFile();
    if (!file)
        return;
    dropWarning(file->writeUnwritten(0));
    takeLaterSettings(*file);
    const std::string notice = file->takeNotice();
    if (!notice.empty())
        tellUser(notice);
    retryWhatWaits(*file);
}

std::string OVParam::keepUnwrittenSettings(int waitMs)
{
    OVParamFile* file = userConfigFile();
    if (!file)
        return std::string();
    dropWarning(file->writeUnwritten(waitMs));
    // Kept for the next start, which writes them before it asks anything;
    // files kept earlier go once their changes are written.
    std::string notKept;
    dropWarning(file->keepUnwrittenForNextRun(&notKept));
    return notKept;
}

std::string OVParam::copyrightYear() const
{
    const std::string& date = impl->m_buildDate;
    return date.size() >= 4 ? date.substr(date.size() - 4) : std::string();
}

void OVParam::writeManPage(std::ostream& os) const
{
    os << "NAME\n"
       << "        " << impl->m_programName << " - " << impl->m_programDesc << "\n\n"
       << "SYNOPSIS\n"
       << usageText() << "\n"
       << "DESCRIPTION\n\n"
       << impl->m_manPage << "\n"
       << "FILES\n\n";
    for (const auto& file : impl->m_configFile)
        os << "    " << file->fileName() << "\n";
    os << "\n"
       << "AUTHORS\n"
       << "        " << impl->m_programAuthors << "\n\n"
       << "COPYRIGHT\n"
       << "        Copyright " << copyrightYear() << " " << impl->m_programVendor << "\n\n"
       << impl->m_programName << "  " << impl->m_programVersion << " (" << impl->m_buildTag << ") "
       << impl->m_buildDate << "\n";
}

void OVParam::writeVersion(std::ostream& os) const
{
    os << impl->m_programName << " " << impl->m_programVersion << "\n\n"
       << "  Build Tag:  " << impl->m_buildTag << "\n"
       << "  Build Date: " << impl->m_buildDate << "\n\n"
       << "Copyright " << copyrightYear() << " " << impl->m_programVendor << "\n\n"
       << "Written by " << impl->m_programAuthors << "\n";
}

void OVParam::writeReleaseTag(std::ostream& os) const
{
    os << impl->m_releaseTag << "\n";
}

void OVParam::writeBuildTag(std::ostream& os) const
{
    os << impl->m_buildTag << "\n";
}

std::ostream& OVParam::dump(std::ostream& os, int indent) const
{
    OVDump d("OVParam", os, indent);
    OV_DUMP(d, impl->m_argc);
    for (int i = 0; i < impl->m_argc && impl->m_argv; ++i)
        d.add("impl->m_argv", impl->m_argv[i] ? impl->m_argv[i] : "", i);
    OV_DUMP(d, impl->m_exePath);
    OV_DUMP(d, impl->m_programName);
    OV_DUMP(d, impl->m_programVersion);
    OV_DUMP(d, impl->m_programDesc);
    OV_DUMP(d, impl->m_programVendor);
    OV_DUMP(d, impl->m_programAuthors);
    OV_DUMP(d, impl->m_buildDate);
    OV_DUMP(d, impl->m_releaseTag);
    OV_DUMP(d, impl->m_buildTag);
    OV_DUMP(d, impl->m_manPage);
    for (std::size_t i = 0; i < impl->m_configFile.size(); ++i)
        d.addObject("impl->m_configFile", *impl->m_configFile[i], static_cast<int>(i));
    d.addObject("impl->m_params", impl->m_params);
    return os;
}

} // namespace Omvari
