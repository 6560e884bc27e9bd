// The window logic's tests: no toolkit, no display.
#include <gtest/gtest.h>

#include "platform/files.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    kolvi::InitFileServices();
    return RUN_ALL_TESTS();
}
