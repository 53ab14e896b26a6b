// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <gtest/gtest.h>

#include <string>

namespace noughts::testing {

// The suite and name of the test that runs now, as GoogleTest prints them.
inline std::string RunningTestName() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test != nullptr ? std::string(test->test_suite_name()) + "." + test->name()
                           : std::string("outside-a-test");
}

}  // namespace noughts::testing
