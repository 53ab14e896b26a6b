// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/window_platform.hpp"

#include <SDL.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "console/audio/silent_speaker.hpp"
#include "console/key_queue.hpp"
#include "console/textmode/shown_blink.hpp"
#include "console/textmode/typed_text.hpp"
#include "console/window/key_map.hpp"

namespace noughts {

namespace {

// SDL's timed wait counts whole milliseconds. The last stretch of a wait for a deadline is
// slept to the nanosecond instead, without looking at events, so that the waits for the
// tones, which pace the result animations, end on time.
constexpr std::chrono::milliseconds sdlWaitMargin{1};

// Hints are read when the video subsystem starts.
void SetVideoHints() {
    // A game that waits at a prompt for hours must not keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A window like any other: the desktop's compositor stays on, and full screen stays up
    // when another window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Unless the user names a driver, only the display systems that the environment names are
    // tried, in SDL's own order: neither SDL's fallbacks that show nothing nor a Wayland
    // connection that nobody offered.
    const char* named = std::getenv("SDL_VIDEODRIVER");
    if (named != nullptr && *named != '\0') {
        return;
    }
    std::string drivers;
    for (const auto& [driver, variable] :
         {std::pair{"x11", "DISPLAY"}, std::pair{"wayland", "WAYLAND_DISPLAY"}}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            drivers += drivers.empty() ? driver : std::string{","} + driver;
        }
    }
    if (!drivers.empty()) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    }
}

bool RealDisplayDriver(std::string_view driver) {
    return driver == "x11" || driver == "wayland";
}

}  // namespace

WindowPlatform::WindowPlatform(Sound sound, const char* fontPath)
    : font_(LoadConsoleFont(fontPath)) {
#ifdef PR_SET_TIMERSLACK
    // The waits for the tones pace the result animations; the kernel's default slack of
    // 50 us would add itself to every one of them.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    SetVideoHints();
    video_.emplace(SDL_INIT_VIDEO);
    if (!video_->Ready()) {
        throw std::runtime_error(std::string{"cannot open a window: "} + SDL_GetError());
    }
    // When no display answers, SDL falls back to a driver that draws in memory only: the game
    // would run where nobody sees it.
    if (!RealDisplayDriver(SDL_GetCurrentVideoDriver())) {
        throw std::runtime_error(std::string{"cannot open a window: no X11 or Wayland display "
                                             "answers (SDL offered its \""} +
                                 SDL_GetCurrentVideoDriver() + "\" driver)");
    }
    window_.emplace();
    SDL_StartTextInput();
    speaker_ = sound == Sound::muted ? std::make_unique<SilentSpeaker>() : OpenSpeaker(epoch_);
    // Until now a signal ended the process at once; from here the game's thread releases
    // everything first.
    signalEvent_ = SDL_RegisterEvents(1);
    signals_.HandTo([type = signalEvent_](int signalNumber) {
        SDL_Event event{};
        event.type = type;
        event.user.code = signalNumber;
        SDL_PushEvent(&event);
    });
}

WindowPlatform::~WindowPlatform() {
    Release();
}

void WindowPlatform::Release() {
    // No signal is handed to SDL while it goes: one that comes now ends the process at once.
    signals_.HandTo({});
    if (speaker_) {
        speaker_->Stop();
        speaker_.reset();
    }
    window_.reset();
    video_.reset();
    signals_.Stop();
}

PitDuration WindowPlatform::Now() {
    return FromNanoseconds(std::chrono::steady_clock::now() - epoch_);
}

TimeOfDay WindowPlatform::LocalTime() {
    return LocalTimeOfDay();
}

void WindowPlatform::EndBySignal(int signalNumber) {
    Release();
    TerminationSignals::Reraise(signalNumber);
}

void WindowPlatform::Deliver(KeyQueue& keys, Key key) {
    TypeKey(keys, key, *this);
    typed_ = true;
}

void WindowPlatform::HandleEvent(const SDL_Event& event, KeyQueue& keys) {
    switch (event.type) {
        case SDL_QUIT:
            // Closing the window leaves the program as Esc between games does.
            Exit(0);
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                Exit(0);
            }
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                window_->Resized();
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                window_->Exposed();
            }
            return;
        case SDL_KEYDOWN: {
            const KeyAction action = ActionForKey(event.key.keysym.sym, event.key.keysym.mod);
            swallowText_ = action.swallowsText;
            if (action.kind == KeyAction::Kind::key) {
                Deliver(keys, action.key);
            } else if (action.kind == KeyAction::Kind::toggleFullScreen) {
                window_->FullScreenKeyPressed(event.key.timestamp, event.key.repeat != 0);
            }
            return;
        }
        case SDL_TEXTINPUT:
            if (swallowText_) {
                swallowText_ = false;
                return;
            }
            for (const std::optional<Key>& key : TypedText(event.text.text)) {
                if (key) {
                    Deliver(keys, *key);
                } else {
                    Alert();
                }
            }
            return;
        default:
            if (event.type == signalEvent_) {
                EndBySignal(event.user.code);
            }
            return;
    }
}

void WindowPlatform::CollectKeys(KeyQueue& keys) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        HandleEvent(event, keys);
    }
    // A key is what the computer's tones and the beeps follow: the sound output gets ready now.
    if (typed_) {
        typed_ = false;
        speaker_->Prepare();
    }
    RefreshBlink();
}

void WindowPlatform::SleepUntil(std::optional<SteadyTime> wake, bool onTime, KeyQueue& keys) {
    SDL_Event event;
    if (!wake) {
        if (SDL_WaitEvent(&event) != 0) {
            HandleEvent(event, keys);
        }
        return;
    }
    const auto left = *wake - std::chrono::steady_clock::now();
    if (!onTime || left > 2 * sdlWaitMargin) {
        // A blink may come a fraction of a millisecond late; rounded up, SDL's wait does not
        // wake before it.
        const auto timeout =
            onTime ? std::chrono::duration_cast<std::chrono::milliseconds>(left - sdlWaitMargin)
                   : std::chrono::ceil<std::chrono::milliseconds>(left);
        if (SDL_WaitEventTimeout(&event, static_cast<int>(timeout.count())) != 0) {
            HandleEvent(event, keys);
        }
        return;
    }
    // steady_clock is CLOCK_MONOTONIC, counted from the same origin.
    const auto since =
        std::chrono::duration_cast<std::chrono::nanoseconds>(wake->time_since_epoch());
    const timespec at{static_cast<time_t>(since.count() / 1'000'000'000),
                      static_cast<long>(since.count() % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

void WindowPlatform::Wait(KeyQueue& keys, std::optional<PitDuration> deadline, bool untilKey) {
    assert(deadline || untilKey);
    const std::optional<SteadyTime> end =
        deadline ? std::optional{epoch_ + ToNanosecondsCeil(*deadline)} : std::nullopt;
    for (;;) {
        CollectKeys(keys);
        if (untilKey && !keys.Empty()) {
            return;
        }
        const SteadyTime now = std::chrono::steady_clock::now();
        if (end && now >= *end) {
            return;
        }
        // A blink's wait, rounded up to SDL's milliseconds, must not run past the deadline;
        // a blink due so close before it is drawn after it instead.
        const std::optional<SteadyTime> blink = NextBlinkChange(now);
        if (blink &&
            (!end || now + std::chrono::ceil<std::chrono::milliseconds>(*blink - now) < *end)) {
            SleepUntil(blink, false, keys);
        } else {
            SleepUntil(end, true, keys);
        }
    }
}

void WindowPlatform::DiscardPendingKeys() {
    SDL_PumpEvents();
    // SDL_KEYDOWN, SDL_KEYUP, SDL_TEXTEDITING and SDL_TEXTINPUT follow each other.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    swallowText_ = false;
}

void WindowPlatform::EnterTextMode() {
    textMode_ = true;
    window_->Show();
}

std::optional<WindowPlatform::SteadyTime> WindowPlatform::NextBlinkChange(SteadyTime now) const {
    if (lastScreen_ == nullptr || !textMode_) {
        return std::nullopt;
    }
    const auto change = NextShownChange(*lastScreen_, now - epoch_);
    return change ? std::optional{epoch_ + *change} : std::nullopt;
}

void WindowPlatform::Draw() {
    const BlinkPhase phase = blink_clock::PhaseAt(std::chrono::steady_clock::now() - epoch_);
    const std::optional<PixelRect> changed = painter_.Paint(*lastScreen_, font_, phase);
    window_->Draw(painter_.Frame(), changed);
    drawnPhase_ = ShownPhase(*lastScreen_, phase);
}

void WindowPlatform::RefreshBlink() {
    if (lastScreen_ == nullptr || !textMode_) {
        return;
    }
    const BlinkPhase phase = blink_clock::PhaseAt(std::chrono::steady_clock::now() - epoch_);
    if (ShownPhase(*lastScreen_, phase) != drawnPhase_) {
        Draw();
    }
}

void WindowPlatform::Present(const ScreenModel& screen) {
    lastScreen_ = &screen;
    if (textMode_) {
        Draw();
    }
}

void WindowPlatform::QueueTone(const Tone& tone) {
    speaker_->QueueTone(tone);
}

void WindowPlatform::StopTones() {
    speaker_->Stop();
}

void WindowPlatform::Alert() {
    // A window has no bell of its own to fall back on: without a sound device the alert is
    // silent, like the tones.
    speaker_->Alert();
}

void WindowPlatform::Exit(int status) {
    Release();
    std::exit(status);
}

}  // namespace noughts
