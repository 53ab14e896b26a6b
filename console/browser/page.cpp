// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/page.hpp"

#include <emscripten.h>

#include <cmath>
#include <string>

// The script side of each call is a method of `noughtsPage` in web/page.js; the bodies here
// only carry the arguments across.

// clang-format off
EM_JS(int, noughts_page_local_time, (), { return noughtsPage.localTimeHundredths(); });
EM_JS(int, noughts_page_font_size, (), { return noughtsPage.fontBytes().length; });
// Writes as many bytes as the page's font has, so `to` must have room for the length that
// noughts_page_font_size gives.
EM_JS(void, noughts_page_copy_font, (std::uint8_t* to), { HEAPU8.set(noughtsPage.fontBytes(), to); });
// subarray is a view of the module's memory, not a copy: the script sees whatever the buffer holds
// when it reads it.
EM_JS(void, noughts_page_show_frame, (const std::uint8_t* rgba, int length, int x, int y, int width, int height, int borderRgb), {
    noughtsPage.showFrame(HEAPU8.subarray(rgba, rgba + length), x, y, width, height, borderRgb);
});
// The C++ stack is suspended until the script's promise settles, so to the caller this is an
// ordinary blocking call, while page events can run in between.
EM_ASYNC_JS(void, noughts_page_sleep, (double timeoutMs), { await noughtsPage.sleep(timeoutMs); });
EM_JS(void, noughts_page_end, (), { noughtsPage.end(); });
EM_JS(void, noughts_page_fail, (const char* message), { noughtsPage.fail(UTF8ToString(message)); });
EM_JS(int, noughts_page_audio_rate, (), { return noughtsPage.audioSampleRate(); });
EM_JS(int, noughts_page_audio_queued, (), { return noughtsPage.audioQueued() ? 1 : 0; });
// A double holds whole frame numbers exactly up to 2^53, which an int could not.
EM_JS(double, noughts_page_audio_frame, (), { return noughtsPage.audioFrame(); });
// HEAP16 is indexed in 16-bit units, so the byte addresses are halved: address 4096 is index 2048.
// The counts are samples already and stay as they are.
EM_JS(void, noughts_page_play, (const std::int16_t* samples, int count, double startFrame, const std::int16_t* tail, int tailCount), {
    noughtsPage.play(HEAP16.subarray(samples >> 1, (samples >> 1) + count), startFrame,
                     HEAP16.subarray(tail >> 1, (tail >> 1) + tailCount));
});
EM_JS(void, noughts_page_stop, (), { noughtsPage.stop(); });
// clang-format on

namespace noughts::page {

double NowMs() {
    return emscripten_get_now();
}

int LocalTimeHundredths() {
    return noughts_page_local_time();
}

std::vector<std::uint8_t> ConsoleFont() {
    // The size is asked for first because the script copies straight into this storage; a font of
    // no bytes gives an empty vector.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(noughts_page_font_size()));
    noughts_page_copy_font(bytes.data());
    return bytes;
}

void ShowFrame(std::span<const std::uint8_t> rgba, const PixelRect& rect, std::uint32_t borderRgb) {
    noughts_page_show_frame(rgba.data(), static_cast<int>(rgba.size()), rect.x, rect.y, rect.width,
                            rect.height, static_cast<int>(borderRgb));
}

void Sleep(double timeoutMs) {
    noughts_page_sleep(timeoutMs);
}

void End() {
    noughts_page_end();
}

void Fail(std::string_view message) {
    // A string_view need not end in a zero, which UTF8ToString looks for. The temporary copy lives
    // until the call returns, and the text is decoded by then.
    noughts_page_fail(std::string(message).c_str());
}

int AudioSampleRateHz() {
    return noughts_page_audio_rate();
}

bool AudioQueued() {
    return noughts_page_audio_queued() != 0;
}

std::int64_t AudioFrame() {
    // Rounded to the nearest frame, not cut, so that 47999.9999 counts as 48000 and not as a frame
    // earlier.
    return static_cast<std::int64_t>(std::llround(noughts_page_audio_frame()));
}

void PlaySamples(std::span<const std::int16_t> samples, std::int64_t startFrame,
                 std::span<const std::int16_t> tail) {
    // An empty tail goes across as a count of 0, which makes an empty view whatever its pointer
    // is.
    noughts_page_play(samples.data(), static_cast<int>(samples.size()),
                      static_cast<double>(startFrame), tail.data(),
                      static_cast<int>(tail.size()));
}

void StopSamples() {
    noughts_page_stop();
}

}  // namespace noughts::page
