// SPDX-License-Identifier: GPL-2.0-or-later

// The window's part of the break: the keys typed during its pause are dropped, and with them
// the text that SDL has still to hand over for them, so that no character typed then is taken
// as the key that ends the program.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "console/key_queue.hpp"
#include "console/window/window_platform.hpp"
#include "tests/support/xvfb_server.hpp"

namespace noughts {
namespace {

// A letter typed as SDL reports it: the key press, then its text.
void QueueTypedLetter(char letter) {
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.state = SDL_PRESSED;
    press.key.keysym.sym = letter;
    ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.text[0] = letter;
    ASSERT_EQ(SDL_PushEvent(&text), 1) << SDL_GetError();
}

TEST(WindowKeyFlush, DiscardingThePendingKeysDropsTheirTextToo) {
    const test::XvfbServer server{640, 400};
    setenv("DISPLAY", server.Display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    WindowPlatform platform{SoundOutput::muted};
    KeyQueue keys;

    // Taken as they come, the events give the letter once.
    QueueTypedLetter('x');
    platform.CollectInput(keys);
    EXPECT_EQ(keys.Pop(), Key::Character('x'));
    EXPECT_TRUE(keys.Empty());

    QueueTypedLetter('y');
    platform.DiscardPendingKeys();
    platform.CollectInput(keys);
    EXPECT_TRUE(keys.Empty()) << "a key left after the discard: " << int{keys.Pop()->code};
}

}  // namespace
}  // namespace noughts
