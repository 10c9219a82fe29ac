// Tests of OVHeapPages: the C library's settings text and the environment around a second start.
#include "LibCore/application/ovheappages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace Omvari;

namespace {

// Checks how the large-page setting is merged into GLIBC_TUNABLES and how the user's environment
// is put back in a program that has been started again. The tests set real process variables, call
// OVHeapPages and read the outcome through an optional, which tells an unset variable from an
// empty one. Because the whole process shares these variables, the fixture reads them when it is
// built and puts them back in TearDown.
std::optional<std::string> variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// No value removes the variable, while an empty string sets it to empty, so a restore keeps the
// two states apart.
void putVariable(const char* name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

// Keeps the two variables the class touches as they were before the test.
class HeapPagesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        putVariable("GLIBC_TUNABLES", m_tunables);
        putVariable("OV_HEAP_PAGES_RESTORE", m_restore);
    }

    // Initialised while the fixture is constructed, before the test body can call setenv.
    std::optional<std::string> m_tunables = variable("GLIBC_TUNABLES");
    std::optional<std::string> m_restore = variable("OV_HEAP_PAGES_RESTORE");
};

} // namespace

TEST_F(HeapPagesTest, LargePagesAreAddedToTheUsersSettingsUnlessTheyDecideThem)
{
    // An empty expected text means nothing is to be added: the user already names
    // glibc.malloc.hugetlb, whether as 0 or 2.
    const struct
    {
        const char* tunables;
        const char* expected;
    } cases[] = {
        { "", "glibc.malloc.hugetlb=1" },
        { "glibc.malloc.check=3", "glibc.malloc.check=3:glibc.malloc.hugetlb=1" },
        { "glibc.malloc.hugetlb=0", "" },
        { "glibc.malloc.check=3:glibc.malloc.hugetlb=2", "" },
    };
    for (const auto& each : cases)
        EXPECT_EQ(OVHeapPages::withLargePages(each.tunables), each.expected) << each.tunables;
}

TEST_F(HeapPagesTest, TheProgramStartedAgainPutsTheUsersEnvironmentBack)
{
    // The first character of the saved text says whether the variable was set: "0" means unset,
    // "1" alone means set but empty, and whatever follows the 1 is the old value.
    const struct
    {
        const char* saved;
        std::optional<std::string> expected;
    } cases[] = {
        { "0", std::nullopt },
        { "1", std::string() },
        { "1glibc.malloc.check=3", std::string("glibc.malloc.check=3") },
    };
    for (const auto& each : cases) {
        setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
        setenv("OV_HEAP_PAGES_RESTORE", each.saved, 1);
        // Started again already: it must not start the program once more.
        char name[] = "program";
        char* argv[] = { name, nullptr };
        OVHeapPages::useLargePages(argv);
        EXPECT_EQ(variable("GLIBC_TUNABLES"), each.expected) << each.saved;
        EXPECT_FALSE(variable("OV_HEAP_PAGES_RESTORE")) << each.saved;
    }
    // The last pass removed the restore variable, so there is nothing left to put back.
    EXPECT_FALSE(OVHeapPages::restoreEnvironment());
}

TEST_F(HeapPagesTest, SettingsThatDecideThePagesAreLeftAlone)
{
    unsetenv("OV_HEAP_PAGES_RESTORE");
    setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=0", 1);
    char name[] = "program";
    char* argv[] = { name, nullptr };
    OVHeapPages::useLargePages(argv);
    EXPECT_EQ(variable("GLIBC_TUNABLES"), std::string("glibc.malloc.hugetlb=0"));
    EXPECT_FALSE(variable("OV_HEAP_PAGES_RESTORE"));
}
