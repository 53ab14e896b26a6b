// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/blink_clock.hpp"

#include <gtest/gtest.h>

namespace noughts {
namespace {

using std::chrono::nanoseconds;

// The start of frame n of the 70 Hz text mode, 900 x 449 dots of 1/28322000 s each, in whole
// nanoseconds rounded up.
nanoseconds Frame(std::int64_t n) {
    // The product outgrows 64 bits: for the largest n used below, 8,064,016, it is about 3.3e21,
    // while the limit is about 9.2e18.
    __extension__ const __int128 dots = __int128{n} * 404100 * 1'000'000'000;
    // Adding the divisor less one rounds up, since a moment rounded down would still lie in the
    // frame before. Frame(1) is 14,268,060.2 ns and becomes 14,268,061.
    return nanoseconds{static_cast<std::int64_t>((dots + 28'321'999) / 28'322'000)};
}

struct PhaseCase {
    nanoseconds at;
    BlinkPhase phase;
};

// The turns at frames 8, 16 and 32 are checked on both sides, one nanosecond before and at the
// turn itself. The last case is 252,000 whole cycles of 32 frames plus 16, almost 32 hours in, so
// it must look like frame 16.
TEST(BlinkClock, CellsSixteenFramesEachWayAndTheCursorEight) {
    const PhaseCase cases[] = {
        {nanoseconds{0}, {true, true}},
        {Frame(8) - nanoseconds{1}, {true, true}},
        {Frame(8), {true, false}},
        {Frame(16) - nanoseconds{1}, {true, false}},
        {Frame(16), {false, true}},
        {Frame(24), {false, false}},
        {Frame(32) - nanoseconds{1}, {false, false}},
        {Frame(32), {true, true}},
        {Frame(70 * 3600 * 32 + 16), {false, true}},  // hours later, still on the frame grid
    };
    for (const PhaseCase& c : cases) {
        EXPECT_EQ(blink_clock::PhaseAt(c.at), c.phase) << c.at.count() << " ns";
    }
    // About 229 ms per phase of a blinking character.
    EXPECT_NEAR(static_cast<double>(Frame(16).count()), 228.29e6, 0.01e6);
}

TEST(BlinkClock, NextChangeIsTheFirstMomentOfTheNextPhase) {
    EXPECT_EQ(blink_clock::NextChange(nanoseconds{0}, false), Frame(16));
    EXPECT_EQ(blink_clock::NextChange(nanoseconds{0}, true), Frame(8));
    EXPECT_EQ(blink_clock::NextChange(Frame(16), false), Frame(32));
    EXPECT_EQ(blink_clock::NextChange(Frame(16) - nanoseconds{1}, false), Frame(16));
    // Steps of 7 ms, about half a frame, sweep nearly eleven full cycles, so that starting points
    // fall all over the phases.
    for (std::int64_t ms = 0; ms < 5000; ms += 7) {
        const nanoseconds t{ms * 1'000'000};
        for (const bool withCursor : {false, true}) {
            const nanoseconds next = blink_clock::NextChange(t, withCursor);
            const BlinkPhase now = blink_clock::PhaseAt(t);
            // The two probes pin the turn to the nanosecond: a result one too late fails the check
            // of `before`, one too early the check of `after`.
            const BlinkPhase before = blink_clock::PhaseAt(next - nanoseconds{1});
            const BlinkPhase after = blink_clock::PhaseAt(next);
            EXPECT_GT(next, t);
            if (withCursor) {
                EXPECT_EQ(before, now) << ms << " ms";
                EXPECT_NE(after, now) << ms << " ms";
            } else {
                // Only the cells are compared here, because the cursor may turn in between: from 0
                // the next change is frame 16, yet the cursor has already turned at frame 8.
                EXPECT_EQ(before.cellsVisible, now.cellsVisible) << ms << " ms";
                EXPECT_NE(after.cellsVisible, now.cellsVisible) << ms << " ms";
            }
        }
    }
}

}  // namespace
}  // namespace noughts
