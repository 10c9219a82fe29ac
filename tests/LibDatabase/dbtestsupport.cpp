// Test environment of the stored-object tests: errors are checked, not printed;
// the shared test entry's registration.
#include "dbtestsupport.h"
#include "dbtestentry.h"

#include <gtest/gtest.h>

namespace OvDbTest {
namespace {
class QuietErrors : public ::testing::Environment
{
public:
    void SetUp() override { OVError::instance()->setStream(nullptr, 5); }
};
const auto* quietErrors = ::testing::AddGlobalTestEnvironment(new QuietErrors);
} // namespace

OV_STORED_CLASS(TestEntry);

} // namespace OvDbTest
