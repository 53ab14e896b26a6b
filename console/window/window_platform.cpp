// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/window_platform.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key_queue.hpp"
#include "console/text/typed_text.hpp"
#include "console/window/key_map.hpp"
#include "console/window/wayland_probe.hpp"

namespace noughts {

namespace {

// SDL's timed wait counts whole milliseconds. The last stretch of a wait for a deadline is
// slept to the nanosecond instead, without looking at events, so that the waits for the
// tones, which pace the result animations, end on time.
constexpr std::chrono::milliseconds sdlWaitMargin{1};

std::vector<std::string> SplitList(std::string_view list) {
    std::vector<std::string> items;
    while (!list.empty()) {
        const std::size_t comma = std::min(list.find(','), list.size());
        if (comma > 0) {
            items.emplace_back(list.substr(0, comma));
        }
        list.remove_prefix(std::min(comma + 1, list.size()));
    }
    return items;
}

bool IsWayland(std::string_view driver) {
    // SDL compares the names without regard to case.
    return driver.size() == 7 &&
           std::equal(driver.begin(), driver.end(), "wayland", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// Hints are read when the video subsystem starts. Returns why Wayland is not tried, where it
// would have been and cannot be.
std::optional<std::string> SetVideoHints() {
    // A game that waits at a prompt for hours must not keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A window like any other: the desktop's compositor stays on, and full screen stays up
    // when another window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The user's choice of drivers, else only the display systems that the environment names,
    // in SDL's own order: neither SDL's fallbacks that show nothing nor a Wayland connection
    // that nobody offered. Where the environment names neither, both are tried as SDL would,
    // each at its default place, so that the failure is SDL's own.
    const char* named = std::getenv("SDL_VIDEODRIVER");
    const bool userChoice = named != nullptr && *named != '\0';
    std::vector<std::string> drivers;
    if (userChoice) {
        drivers = SplitList(named);
    } else {
        for (const auto& [driver, variable] :
             {std::pair{"x11", "DISPLAY"}, std::pair{"wayland", "WAYLAND_DISPLAY"}}) {
            const char* value = std::getenv(variable);
            if (value != nullptr && *value != '\0') {
                drivers.emplace_back(driver);
            }
        }
        if (drivers.empty()) {
            drivers = {"x11", "wayland"};
        }
    }
    std::optional<std::string> waylandProblem;
    if (std::ranges::any_of(drivers, IsWayland)) {
        waylandProblem = WaylandDisplayProblem();
        if (waylandProblem) {
            std::erase_if(drivers, IsWayland);
            if (drivers.empty()) {
                throw std::runtime_error("cannot open a window: " + *waylandProblem);
            }
        }
    }
    if (!userChoice || waylandProblem) {
        std::string list;
        for (const std::string& driver : drivers) {
            list += list.empty() ? driver : "," + driver;
        }
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, list.c_str(), SDL_HINT_OVERRIDE);
    }
    return waylandProblem;
}

bool RealDisplayDriver(std::string_view driver) {
    return driver == "x11" || driver == "wayland";
}

}  // namespace

WindowPlatform::WindowPlatform(SoundOutput sound, const char* fontPath)
    : pixels_(LoadConsoleFont(fontPath)) {
    const std::optional<std::string> waylandProblem = SetVideoHints();
    video_.emplace(SDL_INIT_VIDEO);
    if (!video_->Ready()) {
        throw std::runtime_error(std::string{"cannot open a window: "} + SDL_GetError() +
                                 (waylandProblem ? "; " + *waylandProblem : ""));
    }
    // When no display answers, SDL falls back to a driver that draws in memory only: the game
    // would run where nobody sees it.
    if (!RealDisplayDriver(SDL_GetCurrentVideoDriver())) {
        throw std::runtime_error(std::string{"cannot open a window: no X11 or Wayland display "
                                             "answers (SDL offered its \""} +
                                 SDL_GetCurrentVideoDriver() + "\" driver)");
    }
    onWayland_ = std::string_view{SDL_GetCurrentVideoDriver()} == "wayland";
    onX11_ = std::string_view{SDL_GetCurrentVideoDriver()} == "x11";
    if (onX11_) {
        // For the X server's time of each key press, which SDL's key events do not carry.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    window_.emplace();
    SDL_StartTextInput();
    host_.emplace(sound);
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
    // No signal is handed to SDL while it goes: one that comes now ends the process at once.
    // The rest is given back by its owners; the watch ends last, with the signals' owner,
    // so that a signal already handed on still ends the process should that hang.
    signals_.HandTo({});
}

void WindowPlatform::Deliver(KeyQueue& keys, std::optional<Key> key) {
    TypeKey(keys, key, Sound());
    typed_ = true;
}

void WindowPlatform::Point(KeyQueue& keys, PointerEvent::Action action, int x, int y) {
    const auto cell = window_->CellAt(x, y);
    PointAt(keys, PointerEvent{action, cell ? cell->first : 0, cell ? cell->second : 0}, Sound());
    typed_ = true;
}

void WindowPlatform::HandleEvent(const SDL_Event& event, KeyQueue& keys) {
    switch (event.type) {
        case SDL_QUIT:
            // SDL asks to quit after the close request of its last window, which has set the
            // end already, and on Wayland once the connection to the compositor has failed:
            // that connection cannot be made again. (On X11 a lost connection ends the
            // process in Xlib's handler, before any event.)
            if (!endRequest_ && onWayland_) {
                std::fputs("noughts: the connection to the display was lost\n", stderr);
                endRequest_ = ProgramEnd::WithStatus(1);
            } else if (!endRequest_) {
                endRequest_ = ProgramEnd::WithStatus(0);
            }
            return;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                // Closing the window leaves the program as Esc between games does.
                endRequest_ = ProgramEnd::WithStatus(0);
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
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
                // SDL's own time of an event is when it was taken from the display, which
                // lags while a toggle waits for the window manager's answer; the X server's
                // is when the key went down.
                window_->FullScreenKeyPressed(onX11_ ? keyPressServerMs_ : event.key.timestamp,
                                              event.key.repeat != 0);
            }
            return;
        }
        case SDL_SYSWMEVENT:
            // Comes before the SDL event that SDL makes of the same X event.
            if (event.syswm.msg->subsystem == SDL_SYSWM_X11 &&
                event.syswm.msg->msg.x11.event.type == KeyPress) {
                keyPressServerMs_ =
                    static_cast<std::uint32_t>(event.syswm.msg->msg.x11.event.xkey.time);
            }
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The first button; SDL gives a pen or a finger on a touch screen as that too.
            if (event.button.button == SDL_BUTTON_LEFT) {
                Point(keys,
                      event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Action::press
                                                        : PointerEvent::Action::release,
                      event.button.x, event.button.y);
            }
            return;
        case SDL_MOUSEMOTION:
            if ((event.motion.state & SDL_BUTTON_LMASK) != 0) {
                Point(keys, PointerEvent::Action::move, event.motion.x, event.motion.y);
            }
            return;
        case SDL_TEXTINPUT:
            if (swallowText_) {
                swallowText_ = false;
                return;
            }
            for (const std::optional<Key>& key : TypedText(event.text.text)) {
                Deliver(keys, key);
            }
            return;
        default:
            if (event.type == signalEvent_ && !endRequest_) {
                endRequest_ = ProgramEnd::BySignal(event.user.code);
            }
            return;
    }
}

void WindowPlatform::CollectInput(KeyQueue& keys) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        HandleEvent(event, keys);
    }
    // A key is what the computer's tones and the beeps follow: the sound output gets ready now.
    if (typed_) {
        typed_ = false;
        Sound().Prepare();
    }
    if (textMode_) {
        Draw();
    }
}

std::optional<PitDuration> WindowPlatform::NextWake() {
    if (!textMode_) {
        return std::nullopt;
    }
    const auto change = pixels_.NextChange(host_->SinceStart(std::chrono::steady_clock::now()));
    return change ? std::optional{FromNanosecondsCeil(*change)} : std::nullopt;
}

void WindowPlatform::Sleep(std::optional<Wake> wake) {
    // With a null event SDL waits for the next event without taking it; CollectInput does.
    if (!wake) {
        SDL_WaitEvent(nullptr);
        return;
    }
    const auto left = host_->SteadyAt(wake->at) - std::chrono::steady_clock::now();
    if (!wake->onTime || left > 2 * sdlWaitMargin) {
        // A blink may come a fraction of a millisecond late; rounded up, SDL's wait does not
        // wake before it. A deadline's wait stops short of it, to be slept out exactly.
        const auto timeout =
            wake->onTime
                ? std::chrono::duration_cast<std::chrono::milliseconds>(left - sdlWaitMargin)
                : std::chrono::ceil<std::chrono::milliseconds>(left);
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::max<std::int64_t>(0, timeout.count())));
        return;
    }
    // steady_clock is CLOCK_MONOTONIC, counted from the same origin.
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(
        host_->SteadyAt(wake->at).time_since_epoch());
    const timespec at{static_cast<time_t>(since.count() / 1'000'000'000),
                      static_cast<long>(since.count() % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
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

void WindowPlatform::Draw() {
    if (const auto change = pixels_.PaintAt(host_->SinceStart(std::chrono::steady_clock::now()))) {
        window_->Draw(pixels_.Frame(), change->cells);
    }
}

void WindowPlatform::Present(const ScreenModel& screen) {
    pixels_.Show(screen);
    if (textMode_) {
        Draw();
    }
}

}  // namespace noughts
