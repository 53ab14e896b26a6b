// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/browser/canvas_pixels.hpp"
#include "console/browser/screen_reader.hpp"
#include "console/browser/web_speaker.hpp"
#include "console/platform.hpp"
#include "console/textmode/pixel_screen.hpp"
#include "console/textmode/psf_font.hpp"

namespace noughts {

// The platform of the game compiled to WebAssembly, on a web page: the canvas, the page's
// keydown events and Web Audio. The game's thread of control is the page's own: every sleep
// gives the event loop back through Asyncify (page::Sleep) until a key, the console's
// deadline, the next blink phase or the end of a phrase's sound, whichever comes first, and
// the screen is drawn as the console's wait takes in the input, when it or its blink phase
// changed. Nothing runs while nothing changes.
class BrowserPlatform final : public Platform {
public:
    // `font`: the console font the page fetched; `cues`: where the game writes what, for the
    // announcements of the screen-reader region.
    BrowserPlatform(Font8x16 font, const AnnouncerCues& cues);

    PitDuration Now() override;
    TimeOfDay LocalTime() override;

    void CollectInput(KeyQueue& keys) override;
    std::optional<PitDuration> NextWake() override;
    void Sleep(std::optional<Wake> wake) override;
    void DiscardPendingKeys() override;
    // The page's host asks for nothing: closing the tab ends everything at once.
    std::optional<ProgramEnd> EndRequest() override { return std::nullopt; }

    void EnterTextMode() override;
    void Present(const ScreenModel& screen) override;

    Speaker& Sound() override { return speaker_; }

    // After the end of the program: the last screen stays, with what blinks shown, and the
    // page says that the program has ended.
    void ShowEnd();

private:
    std::chrono::nanoseconds SinceStart() const;
    // Draws the cells of the screen that changed, in themselves or in their blink phase, since
    // the last frame.
    void Show(BlinkPhase phase);

    const double epochMs_;
    WebSpeaker speaker_;
    PixelScreen pixels_;
    ScreenReaderText screenText_;
    bool textMode_ = false;
    std::vector<std::uint8_t> rgba_ = std::vector<std::uint8_t>(canvasBytes);
};

// The console font that the page fetched, or why it cannot be used.
std::variant<Font8x16, std::string> PageConsoleFont();

}  // namespace noughts
