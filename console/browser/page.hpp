// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "console/textmode/frame_painter.hpp"

// What the browser platform asks of the page's script (web/page.js): the canvas, the sleep that
// gives the event loop back, the audio context and the page's own lines of text. The page calls
// back into the module for every keydown (see browser_platform.cpp) and resize (page_layout.cpp).
namespace noughts::page {

// The milliseconds of the page's monotonic clock (performance.now()).
double NowMs();
// The local time of day in hundredths of a second since midnight; the `timeofday` query
// parameter (HH:MM:SS.hh) fixes it, so that the browser tests can play known games.
int LocalTimeHundredths();

// The console font the page fetched and unpacked before the module started.
std::vector<std::uint8_t> ConsoleFont();

// Puts the pixels within `rect` of a 720 x 400 frame of ImageData bytes on the canvas (none
// when `rect` is empty), and the border colour around it.
void ShowFrame(std::span<const std::uint8_t> rgba, const PixelRect& rect, std::uint32_t borderRgb);

// Gives the event loop back until `timeoutMs` has passed (never, when negative) or a key, a
// resize or the page's coming back into view wakes the module, whichever comes first.
void Sleep(double timeoutMs);
// Shows that the program has ended: the next key starts the page afresh.
void End();
// Says on the page why the game cannot run.
void Fail(std::string_view message);

// The audio context's sample rate, or 0 while there is no running context (audio starts with
// the first key, as browsers require).
int AudioSampleRateHz();
// Whether the samples go to the speaker's worklet (web/speaker-worklet.js), which queues them;
// false where the browser has no AudioWorklet and each block is played by itself.
bool AudioQueued();
// The audio context's clock, in sample frames since it started, less the worklet's offset:
// the frame that the worklet plays a block named by it at.
std::int64_t AudioFrame();
// Plays `samples` on the audio context from frame `startFrame` on, and `tail` after them when
// the worklet has nothing to follow them (no tail where there is no worklet).
void PlaySamples(std::span<const std::int16_t> samples, std::int64_t startFrame,
                 std::span<const std::int16_t> tail);
// Silences everything played or scheduled.
void StopSamples();

}  // namespace noughts::page
