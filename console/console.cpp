// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/console.hpp"

#include <algorithm>
#include <cstdlib>

#include "console/entry_view.hpp"
#include "console/field_parse.hpp"
#include "console/line_entry.hpp"
#include "console/number_text.hpp"

namespace noughts {

namespace {

// How long the break message stands before keys count again: 9 clock ticks, about half a
// second, so that keys still being typed at Ctrl+C do not end the program unseen.
constexpr PitDuration breakPause = clockTick * 9;

// A key as PollKey gives it: its character, or 0 and the scan code.
Text KeyText(Key key) {
    if (key.IsExtended()) {
        return Text{'\0', static_cast<char>(key.scan)};
    }
    return Text(1, static_cast<char>(key.code));
}

}  // namespace

Console::Console(Platform& platform) : platform_(platform) {}

void Console::PresentIfChanged(std::uint64_t revisionBefore) {
    if (screen_.Revision() != revisionBefore) {
        platform_.Present(screen_);
    }
}

void Console::WaitUntil(PitDuration deadline) {
    while (platform_.Now() < deadline) {
        platform_.Wait(keys_, deadline, false);
    }
}

Key Console::TakeKey() {
    for (;;) {
        platform_.CollectKeys(keys_);
        if (const auto key = keys_.Pop()) {
            return *key;
        }
        platform_.Wait(keys_, std::nullopt, true);
    }
}

void Console::WriteCharacters(TextView text) {
    for (const char code : text) {
        screen_.PutChar(static_cast<std::uint8_t>(code));
    }
}

void Console::SetUpScreen() {
    if (textModeEntered_) {
        return;
    }
    // The mode switch clears the display and resets the colours; the function-key line that
    // row 25 held is hidden, so it stays blank.
    platform_.EnterTextMode();
    textModeEntered_ = true;
    screen_.SetColours(7, 0, 0);
    screen_.Clear();
    screen_.SetCursorVisible(false);
    platform_.Present(screen_);
}

void Console::SetColour(int foreground) {
    SetColour(foreground, screen_.Background(), screen_.BorderColour());
}

void Console::SetColour(int foreground, int background) {
    SetColour(foreground, background, screen_.BorderColour());
}

void Console::SetColour(int foreground, int background, int border) {
    const auto before = screen_.Revision();
    screen_.SetColours(foreground, background, border);
    PresentIfChanged(before);
}

void Console::ClearScreen() {
    screen_.Clear();
    platform_.Present(screen_);
}

void Console::MoveCursor(int row, int column) {
    const auto before = screen_.Revision();
    screen_.MoveCursor(row, column);
    PresentIfChanged(before);
}

void Console::WriteText(TextView text, bool lineEnd) {
    const auto before = screen_.Revision();
    screen_.WriteText(text.data(), static_cast<int>(text.size()), lineEnd);
    PresentIfChanged(before);
}

void Console::WriteNumber(float value, bool lineEnd) {
    WriteText(NumberText(value) + ' ', lineEnd);
}

void Console::WriteSpaces(int count) {
    const auto before = screen_.Revision();
    screen_.WriteSpaces(count);
    PresentIfChanged(before);
}

void Console::TabTo(int column) {
    const auto before = screen_.Revision();
    screen_.TabTo(column);
    PresentIfChanged(before);
}

Text Console::EnterLine() {
    LineEntry entry;
    EntryView view(screen_);
    screen_.SetCursorVisible(true);
    platform_.Present(screen_);
    for (;;) {
        switch (entry.Feed(TakeKey())) {
            case LineEntry::Outcome::changed:
                view.Show(entry);
                platform_.Present(screen_);
                break;
            case LineEntry::Outcome::unchanged:
                break;
            case LineEntry::Outcome::refused:
                Beep();
                break;
            case LineEntry::Outcome::finished:
                screen_.LineEnd();
                screen_.SetCursorVisible(false);
                platform_.Present(screen_);
                return entry.Contents();
            case LineEntry::Outcome::broken:
                view.PlaceCursor(entry.Contents().size(), entry.Contents().size());
                Break();
        }
    }
}

void Console::Break() {
    keys_.Clear();
    WriteCharacters("*Break*");
    screen_.LineEnd();
    WriteCharacters("Hit any key to return to system");
    screen_.SetCursorVisible(false);
    platform_.Present(screen_);
    WaitUntil(platform_.Now() + breakPause);
    keys_.Clear();
    platform_.DiscardPendingKeys();
    TakeKey();
    EndProgram();
}

Text Console::ReadLine(TextView prompt) {
    WriteCharacters(prompt);
    return EnterLine();
}

Text Console::ReadField(TextView prompt) {
    for (;;) {
        WriteCharacters(prompt);
        WriteCharacters("? ");
        const Text entry = EnterLine();
        if (auto field = ParseField(entry)) {
            return *std::move(field);
        }
        screen_.LineEnd();
        WriteCharacters("Redo from start");
        screen_.LineEnd();
        platform_.Present(screen_);
    }
}

Text Console::PollKey() {
    platform_.CollectKeys(keys_);
    const auto key = keys_.Pop();
    return key ? KeyText(*key) : Text{};
}

Text Console::WaitKey() {
    return KeyText(TakeKey());
}

int Console::ScreenCharAt(int row, int column) const {
    return screen_
        .At(std::clamp(row, 1, ScreenModel::rows), std::clamp(column, 1, ScreenModel::columns))
        .code;
}

void Console::Beep() {
    WaitUntil(tones_.QueuedUntil());
    platform_.Alert();
}

void Console::PlayTone(int frequencyHz, float durationTicks) {
    if (durationTicks == 0.0f) {
        platform_.StopTones();
        tones_.Clear(platform_.Now());
        return;
    }
    const int units = ToneTimeline::UnitsFor(durationTicks);
    if (units == 0) {
        return;
    }
    // The player takes the next tone when less than two of its periods are left, which is in
    // effect the end of the tone before: the program goes on exactly when the sound before has
    // ended, and the new tone starts there, without a gap. The tone is handed to the platform
    // before that wait, while the tone before still sounds: the sound output has every tone of
    // a phrase long before it is due, so a program that wakes late from its wait, on a busy
    // machine, never leaves a gap in the sound.
    const PitDuration previousEnd = tones_.QueuedUntil();
    platform_.QueueTone(tones_.Schedule(platform_.Now(), frequencyHz, units));
    WaitUntil(previousEnd);
}

float Console::RandomUnit() {
    return random_.Next();
}

void Console::ReseedFromClock() {
    random_.Reseed(RandomGenerator::SecondsSinceMidnight(platform_.LocalTime()));
}

void Console::EndProgram() {
    platform_.StopTones();
    tones_.Clear(platform_.Now());
    platform_.Exit(0);
    // Exit does not return; the compiler cannot see that through the virtual call.
    std::abort();
}

}  // namespace noughts
