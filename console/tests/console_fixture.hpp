// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <gtest/gtest.h>

#include "console/console.hpp"
#include "console/headless/headless_platform.hpp"
#include "console/headless/screen_text.hpp"

namespace noughts {

// A console on the headless platform, with the screen set up as the game does first.
class ConsoleTest : public testing::Test {
protected:
    void SetUp() override { console.SetUpScreen(); }

    // What the player saw last.
    const ScreenModel& Shown() const { return platform.Screen(); }

    HeadlessPlatform platform;
    Console console{platform};
};

}  // namespace noughts
