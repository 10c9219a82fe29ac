// OVHeapPages: has the C library back the process's heap with large memory pages.
#include "LibCore/application/ovheappages.h"

#include <cstdlib>
#include <unistd.h>

namespace Omvari {

namespace {
constexpr const char* tunablesName = "GLIBC_TUNABLES";
constexpr const char* largePages = "glibc.malloc.hugetlb";
// Set for the program started again: "1" and the user's settings text, or
// "0" when there was none.
constexpr const char* restoreName = "OV_HEAP_PAGES_RESTORE";
} // namespace

std::string OVHeapPages::withLargePages(const std::string& tunables)
{
    if (tunables.find(largePages) != std::string::npos)
        return std::string();
    const std::string setting = std::string(largePages) + "=1";
    return tunables.empty() ? setting : tunables + ":" + setting;
}

bool OVHeapPages::restoreEnvironment()
{
    const char* saved = std::getenv(restoreName);
    if (!saved)
        return false;
    if (saved[0] == '1')
        setenv(tunablesName, saved + 1, 1);
    else
        unsetenv(tunablesName);
    unsetenv(restoreName);
    return true;
}

void OVHeapPages::useLargePages(char** argv)
{
    if (restoreEnvironment() || !argv || !argv[0])
        return;
    const char* current = std::getenv(tunablesName);
    const std::string wanted = withLargePages(current ? current : "");
    if (wanted.empty())
        return;
    const std::string saved = current ? std::string("1") + current : std::string("0");
    if (setenv(restoreName, saved.c_str(), 1) != 0)
        return;
    if (setenv(tunablesName, wanted.c_str(), 1) == 0)
        execv("/proc/self/exe", argv);
    // Not started again: run on with the environment as it was.
    restoreEnvironment();
}

} // namespace Omvari
