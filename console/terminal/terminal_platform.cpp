// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/terminal_platform.hpp"

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "console/audio/silent_speaker.hpp"
#include "console/key_queue.hpp"
#include "console/terminal/signal_relay.hpp"
#include "console/textmode/blink_clock.hpp"

namespace noughts {

TerminalPlatform::TerminalPlatform(Sound sound)
    : decoder_(EscapeTimeoutFromEnvironment(std::getenv("ESCDELAY"))) {
#ifdef PR_SET_TIMERSLACK
    // The waits for the tones pace the result animations; the kernel's default slack of
    // 50 us would add itself to every one of them.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    // Opened after the session has sent standard error away from the screen.
    speaker_ = sound == Sound::muted ? std::make_unique<SilentSpeaker>() : OpenSpeaker(epoch_);
}

TerminalPlatform::~TerminalPlatform() {
    Restore();
}

void TerminalPlatform::Restore() {
    if (speaker_) {
        speaker_->Stop();
        speaker_.reset();
    }
    session_.Restore();
}

PitDuration TerminalPlatform::Now() {
    return FromNanoseconds(std::chrono::steady_clock::now() - epoch_);
}

TimeOfDay TerminalPlatform::LocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return TimeOfDay{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                     static_cast<int>(now.tv_nsec / 10'000'000)};
}

void TerminalPlatform::HandleSignals() {
    signal_relay::DrainWake();
    if (const int signalNumber = signal_relay::PendingTermination(); signalNumber != 0) {
        EndBySignal(signalNumber);
    }
    if (signal_relay::TakeStopRequest()) {
        StopAndContinue(false);
    }
    if (signal_relay::TakeContinue()) {
        // Stopped by someone else (SIGSTOP), who may have changed the modes meanwhile.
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

void TerminalPlatform::EndBySignal(int signalNumber) {
    Restore();
    // Ends the process as the signal would have, so that the parent sees the true cause.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
    std::_Exit(128 + signalNumber);
}

void TerminalPlatform::FlushOutput() {
    while (!session_.Flush()) {
        signal_relay::DrainWake();
        if (const int signalNumber = signal_relay::PendingTermination(); signalNumber != 0) {
            EndBySignal(signalNumber);
        }
    }
}

void TerminalPlatform::StopAndContinue(bool wholeGroup) {
    if (!signal_relay::StopCanBeResumed()) {
        return;
    }
    session_.Release();
    FlushOutput();
    signal_relay::StopForJobControl(wholeGroup);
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
            // Readable with nothing to read, or hung up: the terminal is gone.
            EndBySignal(SIGHUP);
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
                EndBySignal(SIGHUP);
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
        } else if (decoded.key == Key::Character(keycode::ctrlZ) &&
                   signal_relay::StopCanBeResumed()) {
            // Ctrl+Z stops the program, as in every full-screen program started from a shell
            // with job control; without one it stays a key without a function.
            stop = true;
        } else {
            TypeKey(keys, decoded.key, *this);
            typed = true;
        }
    }
    decoded_.clear();
    if (rejected) {
        Alert();
    }
    // A key is what the computer's tones and the beeps follow: the sound output gets ready now.
    if (typed) {
        speaker_->Prepare();
    }
    if (stop) {
        StopAndContinue(true);
    }
}

void TerminalPlatform::CollectKeys(KeyQueue& keys) {
    HandleSignals();
    ReadInput(keys);
    RefreshBlink();
}

void TerminalPlatform::Wait(KeyQueue& keys, std::optional<PitDuration> deadline, bool untilKey) {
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
        std::optional<SteadyTime> wake = end;
        const auto earliest = [&wake](SteadyTime t) { wake = wake ? std::min(*wake, t) : t; };
        if (lastScreen_ != nullptr && textMode_ && lastScreen_->AnyBlinking()) {
            earliest(NextBlinkToggle(now));
        }
        if (const auto escape = decoder_.Deadline()) {
            earliest(*escape);
        }
        timespec timeout{};
        if (wake) {
            const auto ns = std::max(std::chrono::nanoseconds{0}, *wake - now).count();
            timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
            timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        }
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_relay::WakeFd(), POLLIN, 0}};
        ppoll(fds, 2, wake ? &timeout : nullptr, nullptr);
        // A hang-up shows here as well; the next CollectKeys finds it.
    }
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
    return blink_clock::PhaseAt(now - epoch_).cellsVisible;
}

TerminalPlatform::SteadyTime TerminalPlatform::NextBlinkToggle(SteadyTime now) const {
    // The terminal draws its own cursor; only the cells' phase matters here.
    return epoch_ + blink_clock::NextChange(now - epoch_, false);
}

void TerminalPlatform::Redraw() {
    if (lastScreen_ == nullptr || !textMode_) {
        return;
    }
    drawnBlinkVisible_ = BlinkVisible(std::chrono::steady_clock::now());
    renderer_.Draw(*lastScreen_, drawnBlinkVisible_);
    FlushOutput();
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
    Redraw();
}

void TerminalPlatform::QueueTone(const Tone& tone) {
    speaker_->QueueTone(tone);
}

void TerminalPlatform::StopTones() {
    speaker_->Stop();
}

void TerminalPlatform::Alert() {
    if (!speaker_->Alert()) {
        beep();
        FlushOutput();
    }
}

void TerminalPlatform::Exit(int status) {
    Restore();
    std::exit(status);
}

}  // namespace noughts
