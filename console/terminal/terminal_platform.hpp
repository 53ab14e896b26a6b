// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "console/audio/speaker.hpp"
#include "console/platform.hpp"
#include "console/terminal/key_decoder.hpp"
#include "console/terminal/renderer.hpp"
#include "console/terminal/terminal_session.hpp"

namespace noughts {

// The real machine: the terminal on standard input and output, the sound device, the steady
// and the real-time clocks. Everything runs on the game's thread; curses is used for output
// only, and keys are read from standard input and decoded here. Every wait is a ppoll on
// standard input and the signals' wake-up; input is read only as far as it is there.
class TerminalPlatform final : public Platform {
public:
    // Whether the speaker sounds, or stays silent and closed (muted), with the same timing.
    enum class Sound { on, muted };

    // Takes over the terminal. Throws std::runtime_error when there is none.
    explicit TerminalPlatform(Sound sound = Sound::on);
    ~TerminalPlatform() override;
    TerminalPlatform(const TerminalPlatform&) = delete;
    TerminalPlatform& operator=(const TerminalPlatform&) = delete;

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

    // Stops the sound and gives the terminal back; every way out passes here.
    void Restore();
    // Signals noted by the handlers: a termination ends the program, a stop request stops
    // it, a continue or a resize redraws.
    void HandleSignals();
    [[noreturn]] void EndBySignal(int signalNumber);
    // Sends curses' output to the terminal and waits until it is taken; a termination signal
    // meanwhile ends the program at once.
    void FlushOutput();
    // A stop of job control: the terminal is given back as at the end, the process stops
    // (with the rest of its group for Ctrl+Z, as the terminal stops the group; alone for a
    // SIGTSTP sent to it), and once continued it takes the terminal again and paints the
    // whole screen as it was. Nothing happens when nothing could continue the process.
    void StopAndContinue(bool wholeGroup);
    // Takes the terminal again after a stop and paints everything.
    void Repaint(bool afresh);
    // Reads what standard input holds and decodes it into `keys`.
    void ReadInput(KeyQueue& keys);
    void Deliver(KeyQueue& keys);
    bool BlinkVisible(SteadyTime now) const;
    SteadyTime NextBlinkToggle(SteadyTime now) const;
    // Draws again when the blink phase changed since the last frame.
    void RefreshBlink();
    void Redraw();

    SteadyTime epoch_ = std::chrono::steady_clock::now();
    TerminalSession session_{};
    Renderer renderer_{session_.Utf8()};
    KeyDecoder decoder_;
    std::unique_ptr<Speaker> speaker_{};
    std::vector<DecodedKey> decoded_{};
    const ScreenModel* lastScreen_ = nullptr;
    bool textMode_ = false;
    bool drawnBlinkVisible_ = true;
};

}  // namespace noughts
