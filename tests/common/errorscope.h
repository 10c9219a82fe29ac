// Test helpers for the process's one error registry: dropping pending errors
// and a fixture that gives each test the registry to itself.
#pragma once

#include "LibCore/error/overror.h"

#include <gtest/gtest.h>

#include <ostream>

namespace OvTest {

// Takes every pending error off the registry's stack.
inline void dropPendingErrors()
{
    while (Omvari::OVError::instance()->hasPendingError())
        Omvari::OVError::instance()->popPendingError();
}

// Drops the errors earlier tests left pending and sends all five streams of
// the registry to testStream(); at the end drops this test's errors and
// puts the streams back.
class ErrorRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_registry = Omvari::OVError::instance();
        dropPendingErrors();
        for (int severity = 0; severity < 5; ++severity)
            m_savedStreams[severity] = m_registry->stream(severity);
        m_registry->setStream(testStream(), 5);
    }
    void TearDown() override
    {
        dropPendingErrors();
        for (int severity = 0; severity < 5; ++severity)
            m_registry->setStream(m_savedStreams[severity], severity);
    }
    // Where the registry prints during the test: nowhere unless overridden.
    virtual std::ostream* testStream() { return nullptr; }

    Omvari::OVError* m_registry = nullptr;

private:
    std::ostream* m_savedStreams[5] {};
};

} // namespace OvTest
