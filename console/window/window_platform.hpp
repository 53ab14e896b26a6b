// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "console/audio/speaker.hpp"
#include "console/platform.hpp"
#include "console/sdl/sdl_subsystem.hpp"
#include "console/textmode/blink_clock.hpp"
#include "console/textmode/frame_painter.hpp"
#include "console/textmode/psf_font.hpp"
#include "console/window/console_font.hpp"
#include "console/window/termination_signals.hpp"
#include "console/window/text_mode_window.hpp"
#include "console/window/xlib_errors.hpp"

union SDL_Event;

namespace noughts {

// The real machine through a window of its own: the text screen drawn pixel for pixel as the
// colour text mode showed it, keys from SDL's keyboard events and text input, the same sound
// output as the terminal's, the steady and the real-time clocks. Everything but the sound and
// the signal watch runs on the game's thread, which sleeps in the kernel between events, and
// wakes only for a key, a window event, the end of a wait or a change of the blink phase of
// something that blinks.
class WindowPlatform final : public Platform {
public:
    // Whether the speaker sounds, or stays silent and closed (muted), with the same timing.
    enum class Sound { on, muted };

    // Reads the console font and opens the window, still hidden. Throws std::runtime_error
    // with a one-line reason when either fails.
    explicit WindowPlatform(Sound sound = Sound::on, const char* fontPath = consoleFontPath);
    ~WindowPlatform() override;
    WindowPlatform(const WindowPlatform&) = delete;
    WindowPlatform& operator=(const WindowPlatform&) = delete;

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
    using SteadyTime = std::chrono::steady_clock::time_point;

    // Stops the sound, closes the window and lets SDL and the signals go; every way out
    // passes here.
    void Release();
    [[noreturn]] void EndBySignal(int signalNumber);
    void HandleEvent(const SDL_Event& event, KeyQueue& keys);
    void Deliver(KeyQueue& keys, Key key);
    // Sleeps in the kernel until an event comes or `wake` has passed, and handles that event.
    // `onTime`: the wait ends at `wake` to the nanosecond, not to the millisecond.
    void SleepUntil(std::optional<SteadyTime> wake, bool onTime, KeyQueue& keys);
    // The next moment at which the picture changes by itself: a blink of the cells while any
    // cell blinks, of the cursor while it shows.
    std::optional<SteadyTime> NextBlinkChange(SteadyTime now) const;
    // Draws the last screen in the phase of this moment.
    void Draw();
    // Draws again when the phase of something that blinks has changed since the last frame.
    void RefreshBlink();

    // First of all: watches the signals before the font is read, and blocks them before the
    // sound and SDL start threads.
    TerminationSignals signals_{};
    SteadyTime epoch_ = std::chrono::steady_clock::now();
    Font8x16 font_;
    // Before SDL's video, which keeps the handlers it finds.
    XlibErrors xlibErrors_{};
    std::optional<SdlSubsystem> video_{};
    std::optional<TextModeWindow> window_{};
    std::unique_ptr<Speaker> speaker_{};
    std::uint32_t signalEvent_ = 0;  // the SDL event type that carries a termination signal
    FramePainter painter_{};
    const ScreenModel* lastScreen_ = nullptr;
    BlinkPhase drawnPhase_{};
    bool textMode_ = false;
    // The text event that follows a key press whose key it already gave.
    bool swallowText_ = false;
    bool typed_ = false;  // a key was typed since the speaker was last told
};

}  // namespace noughts
