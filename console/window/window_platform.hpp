// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <optional>

#include "console/key.hpp"
#include "console/native/native_host.hpp"
#include "console/platform.hpp"
#include "console/pointer_pad.hpp"
#include "console/sdl/sdl_subsystem.hpp"
#include "console/textmode/pixel_screen.hpp"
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
    // Reads the console font and opens the window, still hidden. Throws std::runtime_error
    // with a one-line reason when either fails.
    explicit WindowPlatform(SoundOutput sound = SoundOutput::speaker,
                            const char* fontPath = consoleFontPath);
    ~WindowPlatform() override;
    WindowPlatform(const WindowPlatform&) = delete;
    WindowPlatform& operator=(const WindowPlatform&) = delete;

    PitDuration Now() override { return host_->Now(); }
    TimeOfDay LocalTime() override { return host_->LocalTime(); }

    void CollectInput(KeyQueue& keys) override;
    std::optional<PitDuration> NextWake() override;
    void Sleep(std::optional<Wake> wake) override;
    void DiscardPendingKeys() override;
    std::optional<ProgramEnd> EndRequest() override { return endRequest_; }

    void EnterTextMode() override;
    void Present(const ScreenModel& screen) override;

    Speaker& Sound() override { return host_->Sound(); }

private:
    void HandleEvent(const SDL_Event& event, KeyQueue& keys);
    void Deliver(KeyQueue& keys, std::optional<Key> key);
    // The first button (a pen, a finger) at the window point (x, y).
    void Point(KeyQueue& keys, PointerEvent::Action action, int x, int y);
    // Draws what changed in the picture since the last frame, in the phase of this moment.
    void Draw();

    // First of all: watches the signals before the font is read, and blocks them before the
    // sound and SDL start threads.
    TerminationSignals signals_{};
    PixelScreen pixels_;
    // Before SDL's video, which keeps the handlers it finds.
    XlibErrors xlibErrors_{};
    std::optional<SdlSubsystem> video_{};
    std::optional<TextModeWindow> window_{};
    // Last, so that the sound stops first and the signals' watch ends after everything else.
    // Made once SDL's video is up: the speaker's thread starts SDL's audio, and SDL's hints,
    // which both starts set and read, are not guarded against two threads.
    std::optional<NativeHost> host_{};
    std::uint32_t signalEvent_ = 0;  // the SDL event type that carries a termination signal
    std::optional<ProgramEnd> endRequest_{};
    bool onWayland_ = false;              // SDL's video runs on its Wayland driver
    bool onX11_ = false;                  // or on its X11 driver
    std::uint32_t keyPressServerMs_ = 0;  // the X server's time of the last key press
    bool textMode_ = false;
    // The text event that follows a key press whose key it already gave.
    bool swallowText_ = false;
    bool typed_ = false;  // a key was typed since the speaker was last told
};

}  // namespace noughts
