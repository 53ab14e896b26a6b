// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "tests/support/board_play.hpp"
#include "tests/support/vt_screen.hpp"

namespace noughts::bench {

// An empty square shows its own number; a marked one shows its `x` or `o`, or a blank while
// a blinking mark is in its dark phase. So the screen tells which squares are taken, and
// `known`, where the caller has entered the player's own moves, tells by whom: a square taken
// on the screen but empty in `known` holds the computer's mark.
test::Board ReadBoard(const test::VtScreen& screen, const test::Board& known);

// Plays to lose: never completes its own line and never blocks one of the computer's when it
// can avoid it. Returns a square 1..9 that is empty.
int LosingMove(const test::Board& board);

}  // namespace noughts::bench
