/*
 * Runs the selected tests, then turns an empty selection into status 1.
 */
#include "selected_tests.h"

#include <gtest/gtest.h>

#include <cstdio>

int RunSelectedTests() {
    const int status = RUN_ALL_TESTS();
    if (GTEST_FLAG_GET(list_tests)) return status;
    // The count is filled in while RUN_ALL_TESTS applies the filter, so it cannot be checked
    // earlier.
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "no test matches the filter \"%s\": nothing was tested\n",
                     GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    return status;
}
