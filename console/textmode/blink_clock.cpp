// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/blink_clock.hpp"

#include <cstdint>

namespace noughts::blink_clock {

namespace {

// One frame lasts dotsPerFrame / dotClockHz seconds, about 14.27 ms.
constexpr std::int64_t dotClockHz = 28'322'000;
constexpr std::int64_t dotsPerFrame = 900 * 449;
constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

__extension__ using Wide = __int128;

std::int64_t FrameAt(std::chrono::nanoseconds t) {
    const Wide ns = t.count() < 0 ? 0 : t.count();
    return static_cast<std::int64_t>(ns * dotClockHz / (Wide{dotsPerFrame} * nanosecondsPerSecond));
}

// The start of frame `frame`, rounded up so that the phase has changed by then.
std::chrono::nanoseconds FrameStart(std::int64_t frame) {
    const Wide numerator = Wide{frame} * dotsPerFrame * nanosecondsPerSecond;
    return std::chrono::nanoseconds{
        static_cast<std::int64_t>((numerator + dotClockHz - 1) / dotClockHz)};
}

}  // namespace

BlinkPhase PhaseAt(std::chrono::nanoseconds sinceStart) {
    const std::int64_t frame = FrameAt(sinceStart);
    return BlinkPhase{frame / cellFrames % 2 == 0, frame / cursorFrames % 2 == 0};
}

std::chrono::nanoseconds NextChange(std::chrono::nanoseconds sinceStart, bool withCursor) {
    const std::int64_t step = withCursor ? cursorFrames : cellFrames;
    return FrameStart((FrameAt(sinceStart) / step + 1) * step);
}

}  // namespace noughts::blink_clock
