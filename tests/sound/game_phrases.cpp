// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/sound/game_phrases.hpp"

namespace noughts::testing {

namespace {

// Builds the tones expected of the game, each as a timer divisor and a length in timer counts.
constexpr std::int64_t timerHz = 1193180;
constexpr std::int64_t playerPeriodCounts = 2048;

ExpectedTone ToneOf(int frequencyHz, std::int64_t periods) {
    // The division rounds down: ToneOf(523, 3) gives divisor 2281 and 6144 counts.
    return {static_cast<std::int32_t>(timerHz / frequencyHz), periods * playerPeriodCounts};
}

}  // namespace

std::vector<ExpectedTone> ComputerMoveTones() {
    return {ToneOf(523, 3), ToneOf(196, 16)};
}

std::vector<ExpectedTone> WinSweepTones() {
    std::vector<ExpectedTone> tones;
    for (int i = 1; i <= 32; ++i) {
        // The pairs run from 42 and 192 Hz to 197 and 37 Hz.
        tones.push_back(ToneOf(5 * i + 37, 16));
        tones.push_back(ToneOf(160 - 5 * i + 37, 16));
    }
    return tones;
}

ExpectedTone AlertTone() {
    return {1491, timerHz / 4};
}

}  // namespace noughts::testing
