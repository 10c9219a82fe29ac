// Captures what a call raised, for tests of failure paths.
#pragma once

#include "LibCore/error/overror.h"
#include "tests/common/errorscope.h"

#include <string>

namespace OvTest {

// The code and details of the error a call threw, or of the newest pending
// error when it returned one; code -1 when it raised nothing.
struct Raised
{
    int code = -1;
    std::string details;
};

// Runs the call and leaves no error pending afterwards.
template <class F> Raised catchRaised(F&& call)
{
    using Omvari::OVError;
    Raised raised;
    try {
        call();
        if (OVError::instance()->hasPendingError()) {
            raised.code = OVError::instance()->pendingCode();
            raised.details = OVError::instance()->pendingAspect(0);
        }
    } catch (const Omvari::OVErrDetails& error) {
        raised.code = error.code();
        raised.details = error.aspect(0);
    }
    OvTest::dropPendingErrors();
    return raised;
}

} // namespace OvTest
