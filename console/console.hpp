// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "console/key_queue.hpp"
#include "console/platform.hpp"
#include "console/pointer_pad.hpp"
#include "console/program_end.hpp"
#include "console/random_generator.hpp"
#include "console/screen_model.hpp"
#include "console/text.hpp"
#include "console/tone_timeline.hpp"

namespace noughts {

// The console services the game is written against: the 25 x 80 colour text screen, the
// keyboard with its line entry, the speaker's tones, the time of day and the random
// generator, with the exact behaviour of the PC's text console. Everything the game shows,
// reads or sounds goes through here; the platform behind it does the I/O.
//
// The console runs the one wait loop of every front end: a wait for a key, a deadline or the
// end of a tone takes in the platform's input, sleeps until the earlier of the deadline and the
// platform's own next wake, and goes round again.
//
// The program ends through EndProgram, called by the game or by the console itself (the
// break, or an end that the platform's host asked for: the window closed, a hang-up, a
// signal). From then on every operation returns at once and changes nothing: the reads return
// nullopt, so that the game leaves its stages, and StartProgram hands the end to `main`.
class Console {
public:
    explicit Console(Platform& platform);

    void SetUpScreen();
    void SetColour(int foreground);
    void SetColour(int foreground, int background);
    void SetColour(int foreground, int background, int border);
    void ClearScreen();
    void MoveCursor(int row, int column);
    void WriteText(TextView text, bool lineEnd);
    void WriteNumber(float value, bool lineEnd);
    void WriteSpaces(int count);
    void TabTo(int column);
    // The reads return nullopt when the program ends during them.
    [[nodiscard]] std::optional<Text> ReadLine(TextView prompt);
    [[nodiscard]] std::optional<Text> ReadField(TextView prompt);
    // The next waiting key as 0, 1 or 2 characters; never waits.
    Text PollKey();
    // The next key, waiting for one to be typed; the wait blocks in the kernel.
    [[nodiscard]] std::optional<Text> WaitKey();
    int ScreenCharAt(int row, int column) const;
    void Beep();
    void PlayTone(int frequencyHz, float durationTicks);
    // A tone of a phrase handed over whole.
    struct PhraseTone {
        int frequencyHz = 0;
        float durationTicks = 0.0f;
    };
    // Queues every tone of a phrase known at once (a win's sweep) behind the sound that
    // remains, without waiting, and returns the moment at which each starts: the moment at
    // which PlayTone would have returned for it. The sound output then holds the whole phrase
    // from the start, so that no late wake of the program can break it, while the caller paces
    // its screen by those moments with WaitUntil.
    std::vector<PitDuration> QueuePhrase(std::span<const PhraseTone> tones);
    // Waits until `moment` on the platform clock, taking in keys meanwhile.
    void WaitUntil(PitDuration moment) { WaitFor(moment, false); }
    float RandomUnit();
    void ReseedFromClock();
    // Stops the sound and ends the program with status 0.
    void EndProgram();
    // The parts of the screen that a click types keys with, from now until they are cleared
    // or replaced (see PointerPad); a press held on the old ones is dropped.
    void SetPointerTargets(std::vector<PointerTarget> targets);
    void ClearPointerTargets() { SetPointerTargets({}); }

    // Whether the program has ended, and how.
    bool Ended() const { return end_.has_value(); }
    std::optional<ProgramEnd> End() const { return end_; }

    const ScreenModel& Screen() const { return screen_; }

private:
    // Implementation details live in console.cpp; see the members below.
    void Present();
    // Lights the part that a held press of the pointer lights, when that has changed.
    void ShowPress();
    void PresentIfChanged(std::uint64_t revisionBefore);
    // The wait loop: until `deadline` (when given) or, with `untilKey`, until a key waits, or
    // until the program ends.
    void WaitFor(std::optional<PitDuration> deadline, bool untilKey);
    // Queues a tone of `units` behind the sound that remains and hands it to the speaker.
    // Returns where the sound before it ends.
    PitDuration HandOver(PitDuration now, int frequencyHz, int units);
    // Ends the program as the platform's host asked, when it has.
    void TakeEndRequest();
    void Finish(ProgramEnd end);
    // The next key, blocking until one is typed; nullopt when the program ends first.
    std::optional<Key> TakeKey();
    void WriteCharacters(TextView text);
    // The line entry of ReadLine and ReadField, with its line end.
    std::optional<Text> EnterLine();
    // Ctrl+C during a line entry, with the cursor at the end of the entry: the break message,
    // a key, and the end of the program.
    void Break();

    Platform& platform_;
    ScreenModel screen_{};
    KeyQueue keys_{};
    ToneTimeline tones_{};
    RandomGenerator random_{};
    bool textModeEntered_ = false;
    std::optional<ProgramEnd> end_{};
};

// The pointer's targets of one prompt: set for as long as the scope lasts.
class PointerTargetScope {
public:
    PointerTargetScope(Console& console, std::vector<PointerTarget> targets) : console_(console) {
        console_.SetPointerTargets(std::move(targets));
    }
    ~PointerTargetScope() { console_.ClearPointerTargets(); }
    PointerTargetScope(const PointerTargetScope&) = delete;
    PointerTargetScope& operator=(const PointerTargetScope&) = delete;

private:
    Console& console_;
};

}  // namespace noughts
