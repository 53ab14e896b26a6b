// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/front_end.hpp"

#include <gtest/gtest.h>

namespace noughts {
namespace {

TEST(ChooseFrontEnd, TheOptionDecidesElseTheTerminalWhenInOneElseADisplay) {
    struct Case {
        FrontEndRequest request;
        bool inTerminal;
        bool displayThere;
        FrontEnd expected;
    };
    using enum FrontEndRequest;
    // clang-format off
    const Case cases[] = {
        // request   in a terminal  display  plays in
        {either,     true,          true,    FrontEnd::terminal},  // a shell on the desktop
        {either,     true,          false,   FrontEnd::terminal},  // a text console, ssh
        {either,     false,         true,    FrontEnd::window},    // the desktop's menu
        {either,     false,         false,   FrontEnd::terminal},  // nowhere: the terminal's error
        {window,     true,          true,    FrontEnd::window},
        {window,     false,         false,   FrontEnd::window},    // the window's error
        {terminal,   false,         true,    FrontEnd::terminal},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseFrontEnd(c.request, c.inTerminal, c.displayThere), c.expected)
            << static_cast<int>(c.request) << " " << c.inTerminal << " " << c.displayThere;
    }
}

TEST(DisplayThere, EitherVariableSetAndNotEmpty) {
    EXPECT_TRUE(DisplayThere("wayland-0", nullptr));
    EXPECT_TRUE(DisplayThere(nullptr, ":0"));
    EXPECT_TRUE(DisplayThere("", ":0"));
    EXPECT_FALSE(DisplayThere(nullptr, nullptr));
    EXPECT_FALSE(DisplayThere("", ""));
}

}  // namespace
}  // namespace noughts
