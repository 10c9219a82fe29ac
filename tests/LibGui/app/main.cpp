// Entry of the application frame's tests.  Each case runs in a child process
// that makes its own Qt application object, as the program's main entry
// does, so this entry makes none (and the shared test entry is not linked).
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
