// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>

#include "console/key_queue.hpp"
#include "console/platform.hpp"
#include "console/random_generator.hpp"
#include "console/screen_model.hpp"
#include "console/text.hpp"
#include "console/tone_timeline.hpp"

namespace noughts {

// The console services the game is written against: the 25 x 80 colour text screen, the
// keyboard with its line entry, the speaker's tones, the time of day and the random
// generator, with the exact behaviour of the PC's text console. Everything the game shows,
// reads or sounds goes through here; the platform behind it does the I/O.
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
    Text ReadLine(TextView prompt);
    Text ReadField(TextView prompt);
    // The next waiting key as 0, 1 or 2 characters; never waits.
    Text PollKey();
    // The next key, waiting for one to be typed; the wait blocks in the kernel.
    Text WaitKey();
    int ScreenCharAt(int row, int column) const;
    void Beep();
    void PlayTone(int frequencyHz, float durationTicks);
    float RandomUnit();
    void ReseedFromClock();
    [[noreturn]] void EndProgram();

    const ScreenModel& Screen() const { return screen_; }

private:
    // Implementation details live in console.cpp; see the members below.
    void PresentIfChanged(std::uint64_t revisionBefore);
    void WaitUntil(PitDuration deadline);
    // The next key, blocking until one is typed.
    Key TakeKey();
    void WriteCharacters(TextView text);
    // The line entry of ReadLine and ReadField, with its line end.
    Text EnterLine();
    // Ctrl+C during a line entry, with the cursor at the end of the entry.
    [[noreturn]] void Break();

    Platform& platform_;
    ScreenModel screen_{};
    KeyQueue keys_{};
    ToneTimeline tones_{};
    RandomGenerator random_{};
    bool textModeEntered_ = false;
};

}  // namespace noughts
