// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <stdexcept>
#include <vector>

#include "console/key_queue.hpp"
#include "console/platform.hpp"
#include "console/text.hpp"

namespace noughts {

// Thrown when the console waits for a key and the script has none left: the way a test stops
// a program that would otherwise wait for ever.
class HeadlessScriptEnded : public std::runtime_error {
public:
    HeadlessScriptEnded() : std::runtime_error("the key script has ended") {}
};

// Thrown by Exit: the program ended with `status`.
class HeadlessExit : public std::exception {
public:
    explicit HeadlessExit(int exitStatus) : status(exitStatus) {}
    const char* what() const noexcept override { return "the program ended"; }
    int status = 0;
};

// A platform for tests: scripted keys, a virtual clock that jumps to the end of every wait
// instead of sleeping, and a record of everything shown and sounded.
class HeadlessPlatform final : public Platform {
public:
    // --- Script
    // One character key per byte, typed now: Type("5\r") types 5, then Enter.
    void Type(TextView text);
    void Press(Key key);
    // Keys that arrive when the virtual clock reaches `when`.
    void TypeAt(PitDuration when, TextView text);
    void PressAt(PitDuration when, Key key);
    // Keys typed or scheduled that the console has not collected yet.
    std::size_t KeysLeft() const { return script_.size(); }
    void SetLocalTime(const TimeOfDay& time) { localTime_ = time; }
    // Moves the virtual clock on, as if the program had computed for `duration`.
    void Advance(PitDuration duration) { now_ += duration; }

    // --- Record
    const ScreenModel& Screen() const { return screen_; }
    int PresentCount() const { return presentCount_; }
    bool TextModeEntered() const { return textModeEntered_; }
    const std::vector<Tone>& Tones() const { return tones_; }
    // The clock time at which each tone was queued.
    const std::vector<PitDuration>& ToneHandovers() const { return toneHandovers_; }
    // The clock time of every Alert.
    const std::vector<PitDuration>& Alerts() const { return alerts_; }
    // The clock time of every StopTones.
    const std::vector<PitDuration>& ToneStops() const { return toneStops_; }
    // Every Wait with a deadline, as (start, deadline): how long the console waited.
    struct TimedWait {
        PitDuration from{0};
        PitDuration until{0};
    };
    const std::vector<TimedWait>& TimedWaits() const { return timedWaits_; }

    // --- Platform
    PitDuration Now() override { return now_; }
    TimeOfDay LocalTime() override { return localTime_; }
    void CollectKeys(KeyQueue& keys) override;
    void Wait(KeyQueue& keys, std::optional<PitDuration> deadline, bool untilKey) override;
    void DiscardPendingKeys() override;
    void EnterTextMode() override { textModeEntered_ = true; }
    void Present(const ScreenModel& screen) override;
    void QueueTone(const Tone& tone) override {
        tones_.push_back(tone);
        toneHandovers_.push_back(now_);
    }
    void StopTones() override { toneStops_.push_back(now_); }
    void Alert() override { alerts_.push_back(now_); }
    [[noreturn]] void Exit(int status) override;

private:
    struct ScriptedKey {
        PitDuration when{0};
        Key key{};
    };
    // A program that polls in a loop without ever waiting would spin for ever on a script
    // whose keys lie in the future or have run out; after this many empty polls with no wait
    // between them the clock jumps to the next key, or the script ends.
    static constexpr int emptyPollLimit = 100000;

    void Schedule(PitDuration when, Key key);
    // Moves the keys whose time has come into `keys`.
    void CollectDue(KeyQueue& keys);
    bool KeyDue() const { return !script_.empty() && script_.front().when <= now_; }

    PitDuration now_{0};
    TimeOfDay localTime_{};
    std::deque<ScriptedKey> script_{};  // in order of arrival
    int emptyPolls_ = 0;
    ScreenModel screen_{};
    int presentCount_ = 0;
    bool textModeEntered_ = false;
    std::vector<Tone> tones_{};
    std::vector<PitDuration> toneHandovers_{};
    std::vector<PitDuration> alerts_{};
    std::vector<PitDuration> toneStops_{};
    std::vector<TimedWait> timedWaits_{};
};

}  // namespace noughts
