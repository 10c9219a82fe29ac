// Entry of every test executable: a home of its own, a Qt application
// object, the C locale for numbers and times, then GoogleTest.
#include <QCoreApplication>
#include <clocale>
#include <gtest/gtest.h>

#include "tests/common/locationsandbox.h"

int main(int argc, char** argv)
{
    const LocationSandbox home;
    QCoreApplication app(argc, argv);
    // Qt takes the process locale from the environment; numbers and times
    // inside the system are always read and written in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
