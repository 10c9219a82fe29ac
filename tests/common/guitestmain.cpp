// Entry of the widget test executables: a home of its own, a QApplication,
// the C locale for numbers and times, then GoogleTest.
#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

#include "tests/common/locationsandbox.h"

int main(int argc, char** argv)
{
    // Headless unless the run names a platform (the layout checks name a real
    // X server): listing the cases needs no screen either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const LocationSandbox home;
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
