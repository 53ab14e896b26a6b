// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "console/browser/canvas_pixels.hpp"
#include "console/browser/web_speaker.hpp"
#include "console/platform.hpp"
#include "console/textmode/blink_clock.hpp"
#include "console/textmode/frame_painter.hpp"
#include "console/textmode/psf_font.hpp"

namespace noughts {

// The platform of the game compiled to WebAssembly, on a web page: the canvas, the page's
// keydown events and Web Audio. The game's thread of control is the page's own: every wait
// gives the event loop back through Asyncify (page::Sleep) until a key, the deadline, the
// next blink phase or the end of a phrase's sound, whichever comes first, and the screen is
// drawn just before, when it or its blink phase changed. Nothing runs while nothing changes.
class BrowserPlatform final : public Platform {
public:
    // Reads the console font the page fetched; a font that cannot be read ends the program
    // with a message on the page.
    BrowserPlatform();

    PitDuration Now() override;
    TimeOfDay LocalTime() override;

    void CollectKeys(KeyQueue& keys) override;
    void Wait(KeyQueue& keys, std::optional<PitDuration> deadline, bool untilKey) override;
    void DiscardPendingKeys() override;

    void EnterTextMode() override;
    void Present(const ScreenModel& screen) override;

    void QueueTone(const Tone& tone) override;
    void StopTones() override;
    void Alert() override;

    [[noreturn]] void Exit(int status) override;

private:
    // The blink phase as far as the screen shows it: a phase without blinking cells or a
    // visible cursor counts as all shown.
    BlinkPhase ShownPhase(PitDuration now) const;
    std::optional<PitDuration> NextBlinkChange(PitDuration now) const;
    // Draws the cells of the screen that changed, in themselves or in their blink phase, since
    // the last frame.
    void Show(BlinkPhase phase);

    const double epochMs_;
    const Font8x16 font_;
    WebSpeaker speaker_{};
    const ScreenModel* screen_ = nullptr;
    bool textMode_ = false;
    std::optional<std::uint64_t> shownRevision_{};
    BlinkPhase shownPhase_{};
    std::optional<std::uint32_t> shownBorderRgb_{};
    FramePainter painter_{};
    std::vector<std::uint8_t> rgba_ = std::vector<std::uint8_t>(canvasBytes);
};

}  // namespace noughts
