// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <stdexcept>
#include <vector>

#include "console/headless/recorded_speaker.hpp"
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
    // The pointer, in order with the keys: one event, or a click (a press and its release)
    // at a cell of the screen.
    void Point(PointerEvent event);
    void PointAt(PitDuration when, PointerEvent event);
    void Click(int row, int column);
    // Keys and pointer events typed or scheduled that the console has not collected yet.
    std::size_t KeysLeft() const { return script_.size(); }
    void SetLocalTime(const TimeOfDay& time) { localTime_ = time; }
    // Moves the virtual clock on, as if the program had computed for `duration`.
    void Advance(PitDuration duration) { now_ += duration; }
    // Asks the console to end the program, as a window's close button or a signal does.
    void RequestEnd(ProgramEnd end) { endRequest_ = end; }

    // --- Record
    const ScreenModel& Screen() const { return screen_; }
    // What was shown when the console waited beyond the script: the screen of that wait,
    // before the program unwound from it.
    const ScreenModel& ScreenWhenScriptEnded() const { return screenWhenScriptEnded_; }
    int PresentCount() const { return presentCount_; }
    bool TextModeEntered() const { return textModeEntered_; }
    const std::vector<Tone>& Tones() const { return speaker_.Tones(); }
    // The clock time at which each tone was queued.
    const std::vector<PitDuration>& ToneHandovers() const { return speaker_.Handovers(); }
    // The clock time of every alert.
    const std::vector<PitDuration>& Alerts() const { return speaker_.Alerts(); }
    // The clock time of every stop of the sound.
    const std::vector<PitDuration>& ToneStops() const { return speaker_.Stops(); }
    // Every sleep until a deadline, as (start, deadline): how long the console waited.
    struct TimedWait {
        PitDuration from{0};
        PitDuration until{0};
    };
    const std::vector<TimedWait>& TimedWaits() const { return timedWaits_; }

    // --- Platform
    PitDuration Now() override { return now_; }
    TimeOfDay LocalTime() override { return localTime_; }
    // Collects the keys whose time has come.
    void CollectInput(KeyQueue& keys) override;
    std::optional<PitDuration> NextWake() override { return std::nullopt; }
    // Jumps the clock to the wake or to the next scripted key, whichever comes first; a sleep
    // for input alone when the script has no key left throws HeadlessScriptEnded.
    void Sleep(std::optional<Wake> wake) override;
    void DiscardPendingKeys() override;
    std::optional<ProgramEnd> EndRequest() override { return endRequest_; }
    void EnterTextMode() override { textModeEntered_ = true; }
    void Present(const ScreenModel& screen) override;
    Speaker& Sound() override { return speaker_; }

private:
    struct ScriptedKey {
        PitDuration when{0};
        Key key{};
        std::optional<PointerEvent> pointer{};  // in place of the key
    };
    // A program that polls in a loop without ever waiting would spin for ever on a script
    // whose keys lie in the future or have run out; after this many empty polls with no wait
    // between them the clock jumps to the next key, or the script ends.
    static constexpr int emptyPollLimit = 100000;

    void Schedule(ScriptedKey entry);
    [[noreturn]] void EndScript();
    // Moves the keys whose time has come into `keys`.
    void CollectDue(KeyQueue& keys);
    bool KeyDue() const { return !script_.empty() && script_.front().when <= now_; }

    PitDuration now_{0};
    TimeOfDay localTime_{};
    std::deque<ScriptedKey> script_{};  // in order of arrival
    int emptyPolls_ = 0;
    ScreenModel screen_{};
    ScreenModel screenWhenScriptEnded_{};
    int presentCount_ = 0;
    bool textModeEntered_ = false;
    std::optional<ProgramEnd> endRequest_{};
    RecordedSpeaker speaker_{now_};
    std::vector<TimedWait> timedWaits_{};
};

}  // namespace noughts
