// The core tests' program: GoogleTest's own main, failing a selection of no test.

#include <gtest/gtest.h>

#include "selected_tests.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RunSelectedTests();
}
