// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <gtest/gtest.h>

#include "tests/e2e/game_pane.hpp"

namespace noughts::e2e {

// Every cell of the game's screen and the cursor alike in both, as a screen painted again
// after a stop must be. A blank shows its background alone, and tmux does not report a row's
// cells after its last written one, which may come from an erase instead of blanks written
// one by one.
testing::AssertionResult SameScreen(const GameScreen& expected, const GameScreen& actual);

}  // namespace noughts::e2e
