// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "console/native/native_host.hpp"
#include "console/platform.hpp"
#include "console/terminal/bell_speaker.hpp"
#include "console/terminal/key_decoder.hpp"
#include "console/terminal/renderer.hpp"
#include "console/terminal/terminal_session.hpp"

namespace noughts {

// The real machine: the terminal on standard input and output, the sound device, the steady
// and the real-time clocks. Everything runs on the game's thread; curses is used for output
// only, and keys are read from standard input and decoded here. Every sleep is the console's
// one loop's, a ppoll on standard input, the signals' wake-up and, while output waits for the
// terminal, the writer's notice; input is read only as far as it is there. A frame is handed
// to the writer only once the terminal has taken the one before: meanwhile the frames asked
// for come to one, drawn when the terminal is ready, so that a stalled terminal holds up
// nothing but the writer; a stop of job control waits for the terminal the same way.
class TerminalPlatform final : public Platform {
public:
    // Takes over the terminal. Throws std::runtime_error when there is none.
    explicit TerminalPlatform(SoundOutput sound = SoundOutput::speaker);
    TerminalPlatform(const TerminalPlatform&) = delete;
    TerminalPlatform& operator=(const TerminalPlatform&) = delete;

    PitDuration Now() override { return host_.Now(); }
    TimeOfDay LocalTime() override { return host_.LocalTime(); }

    void CollectInput(KeyQueue& keys) override;
    std::optional<PitDuration> NextWake() override;
    void Sleep(std::optional<Wake> wake) override;
    void DiscardPendingKeys() override;
    std::optional<ProgramEnd> EndRequest() override { return endRequest_; }

    void EnterTextMode() override;
    void Present(const ScreenModel& screen) override;

    Speaker& Sound() override { return bell_; }

private:
    using SteadyTime = std::chrono::steady_clock::time_point;

    // Signals noted by the handlers: a termination ends the program, a stop request stops
    // it, a continue or a resize redraws.
    void HandleSignals();
    // Notes a termination signal, once; the console then ends the program.
    bool TerminationNoted();
    // Hands curses' output to the writer if the terminal has taken all before it; otherwise
    // it waits in curses for the loop's next look at the writer.
    void SendOutput();
    // A stop of job control: the terminal is given back as at the end, the process stops
    // (with the rest of its group for Ctrl+Z, as the terminal stops the group; alone for a
    // SIGTSTP sent to it) once the terminal has taken that, and once continued it takes the
    // terminal again and paints the whole screen as it was. Nothing happens when nothing
    // could continue the process.
    void StopAndContinue(bool wholeGroup);
    // The stop asked for, if the terminal has taken everything.
    void StopOnceTaken();
    // Takes the terminal again after a stop and paints everything.
    void Repaint(bool afresh);
    // Reads what standard input holds and decodes it into `keys`.
    void ReadInput(KeyQueue& keys);
    void Deliver(KeyQueue& keys);
    bool BlinkVisible(SteadyTime now) const;
    // Draws again when the blink phase changed since the last frame.
    void RefreshBlink();
    void Redraw();
    void RingBell();

    // The session first: the sound starts once standard error is sent away from the screen,
    // and stops before the terminal is given back.
    TerminalSession session_{};
    Renderer renderer_{session_.Utf8()};
    KeyDecoder decoder_;
    NativeHost host_;
    BellSpeaker bell_{host_.Sound(), [this] { RingBell(); }};
    std::vector<DecodedKey> decoded_{};
    std::optional<ProgramEnd> endRequest_{};
    const ScreenModel* lastScreen_ = nullptr;
    bool textMode_ = false;
    bool drawnBlinkVisible_ = true;
    // Output held back until the terminal has taken the last: anything (a bell), or a frame.
    bool outputWaiting_ = false;
    bool frameWanted_ = false;
    // A stop asked for, the terminal given back, waiting for the terminal to take that.
    enum class Stop { none, alone, wholeGroup };
    Stop stop_ = Stop::none;
};

}  // namespace noughts
