// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "bench/pty_session.hpp"

namespace noughts::bench {

// What a game session showed, to be matched with what was heard: when each of the computer's
// marks appeared, and the first write of each win's banner.
struct ShownMoments {
    std::vector<Clock::time_point> answers;
    std::vector<Clock::time_point> banners;
    int wins = 0;
    std::string failure;
};

// From the strength prompt: strength 1, the player first and playing to win, games until
// `wins` have been won (by either side). The player waits `pause` before each move, so that
// each phrase of tones stands apart from the next.
ShownMoments PlayForSound(PtySession& game, int wins, std::chrono::milliseconds pause);

}  // namespace noughts::bench
