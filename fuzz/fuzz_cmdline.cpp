// Fuzzes command-line matching: any argument vector ends in success or a usage error.
#include "LibCore/error/overror.h"
#include "LibCore/param/ovparamcmdline.h"
#include "LibCore/param/ovparamcodes.h"
#include "tests/common/plannercommandline.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Omvari;

// Arguments are the input's pieces between zero bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = (OVError::instance()->setStream(nullptr, 5), true);
    (void)quiet;
    std::vector<std::string> arguments;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    arguments.push_back(current);

    OVParamCmdLine commandLine = OvTest::plannerCommandLine({ OVParamOption("spec", "Import spec",
        OVParamOption::MultipleValues | OVParamOption::TakesValue | OVParamOption::Mandatory,
        "s") });
    OVParamSet params;
    commandLine.collectParams(params);
    int status = OVErrC_ok;
    try {
        status = commandLine.match(arguments, params);
    } catch (const OVErrDetails&) {
        std::abort(); // only usage errors may come out of matching
    }
    if (isError(status)) {
        if (status != OVSeverityFactor + OVErrC_ParamInvalid)
            std::abort();
        OVError::instance()->popPendingError();
    }
    OVParamCmdLine::clearShowFlags();
    return 0;
}
