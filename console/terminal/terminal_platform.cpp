// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/terminal_platform.hpp"

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "console/key_queue.hpp"
#include "console/terminal/signal_relay.hpp"
#include "console/textmode/blink_clock.hpp"

namespace noughts {

TerminalPlatform::TerminalPlatform(SoundOutput sound)
    : decoder_(EscapeTimeoutFromEnvironment(std::getenv("ESCDELAY"))), host_(sound) {}

void TerminalPlatform::HandleSignals() {
    signal_relay::DrainWake();
    if (TerminationNoted()) {
        return;
    }
    if (signal_relay::TakeStopRequest()) {
        StopAndContinue(false);
    }
    // Stopped by someone else (SIGSTOP), who may have changed the modes meanwhile; unless
    // the terminal is given back already for a stop of the program's own.
    if (signal_relay::TakeContinue() && stop_ == Stop::none) {
        Repaint(false);
    }
    if (signal_relay::TakeResize()) {
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            resizeterm(size.ws_row, size.ws_col);
        }
        renderer_.Invalidate();
        Redraw();
    }
}

bool TerminalPlatform::TerminationNoted() {
    if (!endRequest_) {
        if (const int signalNumber = signal_relay::PendingTermination(); signalNumber != 0) {
            // Ends the process by the signal once the terminal is given back, so that the
            // parent sees the true cause.
            endRequest_ = ProgramEnd::BySignal(signalNumber);
        }
    }
    return endRequest_.has_value();
}

void TerminalPlatform::StopAndContinue(bool wholeGroup) {
    if (!signal_relay::StopCanBeResumed()) {
        return;
    }
    session_.Release();
    stop_ = wholeGroup || stop_ == Stop::wholeGroup ? Stop::wholeGroup : Stop::alone;
    outputWaiting_ = true;
    StopOnceTaken();
}

void TerminalPlatform::StopOnceTaken() {
    // A stopped process writes nothing: the modes given back must be on the terminal first.
    if (stop_ == Stop::none || !session_.OutputTaken()) {
        return;
    }
    signal_relay::StopForJobControl(stop_ == Stop::wholeGroup);
    stop_ = Stop::none;
    signal_relay::TakeContinue();
    Repaint(true);
}

void TerminalPlatform::Repaint(bool afresh) {
    session_.TakeBack(afresh);
    renderer_.Invalidate();
    Redraw();
}

void TerminalPlatform::ReadInput(KeyQueue& keys) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) == 1) {
        int available = 0;
        if ((input.revents & POLLIN) != 0 && ioctl(STDIN_FILENO, FIONREAD, &available) != 0) {
            available = 0;
        }
        if (available == 0) {
            // Readable with nothing to read, or hung up: the terminal is gone, and the program
            // ends as a hang-up ends it.
            endRequest_ = ProgramEnd::BySignal(SIGHUP);
            return;
        }
        std::uint8_t buffer[256];
        while (available > 0) {
            const std::size_t wanted = std::min(sizeof buffer, static_cast<std::size_t>(available));
            const ssize_t count = read(STDIN_FILENO, buffer, wanted);
            if (count > 0) {
                decoder_.Feed(std::span{buffer, static_cast<std::size_t>(count)},
                              std::chrono::steady_clock::now(), decoded_);
                available -= static_cast<int>(count);
            } else if (count < 0 && errno == EINTR) {
                continue;
            } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            } else {
                endRequest_ = ProgramEnd::BySignal(SIGHUP);
                return;
            }
        }
    }
    decoder_.Tick(std::chrono::steady_clock::now(), decoded_);
    Deliver(keys);
}

void TerminalPlatform::Deliver(KeyQueue& keys) {
    bool typed = false;
    bool stop = false;
    bool rejected = false;
    for (const DecodedKey& decoded : decoded_) {
        if (decoded.kind == DecodedKey::Kind::reject) {
            rejected = true;
        } else if (decoded.kind == DecodedKey::Kind::pointer) {
            const auto cell = renderer_.ScreenCellAt(decoded.pointer.row, decoded.pointer.column);
            PointAt(keys,
                    PointerEvent{decoded.pointer.action, cell ? cell->first : 0,
                                 cell ? cell->second : 0},
                    bell_);
            typed = true;
        } else if (decoded.key == Key::Character(keycode::ctrlZ) &&
                   signal_relay::StopCanBeResumed()) {
            // Ctrl+Z stops the program, as in every full-screen program started from a shell
            // with job control; without one it stays a key without a function.
            stop = true;
        } else {
            TypeKey(keys, decoded.key, bell_);
            typed = true;
        }
    }
    decoded_.clear();
    if (rejected) {
        bell_.Alert();
    }
    // A key is what the computer's tones and the beeps follow: the sound output gets ready now.
    if (typed) {
        bell_.Prepare();
    }
    if (stop) {
        StopAndContinue(true);
    }
}

void TerminalPlatform::CollectInput(KeyQueue& keys) {
    HandleSignals();
    if (endRequest_) {
        return;
    }
    if (stop_ != Stop::none) {
        // Keys wait in the terminal while it is given back.
        StopOnceTaken();
        if (stop_ != Stop::none) {
            return;
        }
    }
    if (outputWaiting_ && session_.OutputTaken()) {
        if (frameWanted_) {
            Redraw();
        } else {
            SendOutput();
        }
    }
    ReadInput(keys);
    RefreshBlink();
}

std::optional<PitDuration> TerminalPlatform::NextWake() {
    std::optional<std::chrono::nanoseconds> wake;  // since the start
    const auto earliest = [&wake](std::chrono::nanoseconds t) {
        wake = wake ? std::min(*wake, t) : t;
    };
    if (lastScreen_ != nullptr && textMode_ && lastScreen_->AnyBlinking()) {
        // The terminal draws its own cursor; only the cells' phase matters here.
        earliest(
            blink_clock::NextChange(host_.SinceStart(std::chrono::steady_clock::now()), false));
    }
    // An escape sequence's end waits with the keys while the terminal is given back.
    if (const auto escape = decoder_.Deadline(); escape && stop_ == Stop::none) {
        earliest(host_.SinceStart(*escape));
    }
    return wake ? std::optional{FromNanosecondsCeil(*wake)} : std::nullopt;
}

void TerminalPlatform::Sleep(std::optional<Wake> wake) {
    timespec timeout{};
    if (wake) {
        const auto ns = std::max(std::chrono::nanoseconds{0},
                                 host_.SteadyAt(wake->at) - std::chrono::steady_clock::now())
                            .count();
        timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    }
    // The writer's notice only while output waits for it: it stays readable after the
    // writer's last write until the next hand-over takes it. Keys are not read while the
    // terminal is given back for a stop, so they do not wake the sleep then either.
    pollfd fds[3] = {{stop_ == Stop::none ? STDIN_FILENO : -1, POLLIN, 0},
                     {signal_relay::WakeFd(), POLLIN, 0},
                     {session_.OutputFd(), POLLIN, 0}};
    // A hang-up shows here as well; the next CollectInput finds it.
    ppoll(fds, outputWaiting_ ? 3 : 2, wake ? &timeout : nullptr, nullptr);
}

void TerminalPlatform::DiscardPendingKeys() {
    tcflush(STDIN_FILENO, TCIFLUSH);
    decoder_.Reset();
    decoded_.clear();
}

void TerminalPlatform::EnterTextMode() {
    // The mode switch clears the display.
    textMode_ = true;
    renderer_.Invalidate();
}

bool TerminalPlatform::BlinkVisible(SteadyTime now) const {
    return blink_clock::PhaseAt(host_.SinceStart(now)).cellsVisible;
}

void TerminalPlatform::Redraw() {
    if (lastScreen_ == nullptr || !textMode_) {
        return;
    }
    if (stop_ != Stop::none || !session_.OutputTaken()) {
        // The terminal has not taken the last frame yet (or is given back for a stop): this
        // one is drawn once it has, as the screen then is, taking in every change made
        // meanwhile.
        frameWanted_ = true;
        outputWaiting_ = true;
        return;
    }
    frameWanted_ = false;
    drawnBlinkVisible_ = BlinkVisible(std::chrono::steady_clock::now());
    renderer_.Draw(*lastScreen_, drawnBlinkVisible_);
    SendOutput();
}

void TerminalPlatform::SendOutput() {
    outputWaiting_ = stop_ != Stop::none || !session_.OutputTaken();
    if (!outputWaiting_) {
        session_.Send();
    }
}

void TerminalPlatform::RefreshBlink() {
    if (lastScreen_ == nullptr || !textMode_) {
        return;
    }
    if (BlinkVisible(std::chrono::steady_clock::now()) != drawnBlinkVisible_ &&
        lastScreen_->AnyBlinking()) {
        Redraw();
    }
}

void TerminalPlatform::Present(const ScreenModel& screen) {
    lastScreen_ = &screen;
    HandleSignals();
    if (!endRequest_) {
        Redraw();
    }
}

void TerminalPlatform::RingBell() {
    // Held in curses while the terminal has not taken the last frame, then sent with the
    // next output.
    beep();
    SendOutput();
}

}  // namespace noughts
