// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/console.hpp"

#include <algorithm>
#include <cassert>

#include "console/entry_view.hpp"
#include "console/field_parse.hpp"
#include "console/line_entry.hpp"
#include "console/number_text.hpp"

namespace noughts {

namespace {

// How long the break message stands before keys count again: 9 clock ticks, about half a
// second, so that keys still being typed at Ctrl+C do not end the program unseen.
constexpr PitDuration breakPause = clockTick * 9;

// A wake of the platform's own that falls due this shortly before a deadline is served with
// the deadline instead: a platform that sleeps to whole milliseconds (SDL's waits, a page's
// timers) could otherwise run past the deadline, which paces the tones. A blink two
// milliseconds late is not seen.
constexpr PitDuration wakeJoinsDeadline{pitFrequencyHz * 2 / 1000};

// A key as PollKey gives it: its character, or 0 and the scan code.
Text KeyText(Key key) {
    if (key.IsExtended()) {
        return Text{'\0', static_cast<char>(key.scan)};
    }
    return Text(1, static_cast<char>(key.code));
}

}  // namespace

Console::Console(Platform& platform) : platform_(platform) {}

void Console::Present() {
    platform_.Present(screen_);
    // Showing may have been cut short by a termination signal (a terminal that takes no
    // output), which ends the program at once.
    TakeEndRequest();
}

void Console::PresentIfChanged(std::uint64_t revisionBefore) {
    if (screen_.Revision() != revisionBefore) {
        Present();
    }
}

void Console::ShowPress() {
    if (Ended() || screen_.Pressed() == keys_.Pointer().Lit()) {
        return;
    }
    screen_.SetPressed(keys_.Pointer().Lit());
    Present();
}

void Console::SetPointerTargets(std::vector<PointerTarget> targets) {
    keys_.Pointer().SetTargets(std::move(targets));
    ShowPress();
}

void Console::WaitFor(std::optional<PitDuration> deadline, bool untilKey) {
    for (;;) {
        platform_.CollectInput(keys_);
        TakeEndRequest();
        ShowPress();
        if (Ended() || (untilKey && !keys_.Empty())) {
            return;
        }
        if (deadline && platform_.Now() >= *deadline) {
            return;
        }
        std::optional<Wake> wake;
        if (deadline) {
            wake = Wake{*deadline, true};
        }
        if (const auto own = platform_.NextWake();
            own && (!deadline || *own + wakeJoinsDeadline < *deadline)) {
            wake = Wake{*own, false};
        }
        platform_.Sleep(wake);
    }
}

void Console::TakeEndRequest() {
    if (!Ended()) {
        if (const auto request = platform_.EndRequest()) {
            Finish(*request);
        }
    }
}

void Console::Finish(ProgramEnd end) {
    if (Ended()) {
        return;
    }
    platform_.Sound().Stop();
    tones_.Clear(platform_.Now());
    end_ = end;
}

std::optional<Key> Console::TakeKey() {
    if (Ended()) {
        return std::nullopt;
    }
    WaitFor(std::nullopt, true);
    return Ended() ? std::nullopt : keys_.Pop();
}

void Console::WriteCharacters(TextView text) {
    for (const char code : text) {
        screen_.PutChar(static_cast<std::uint8_t>(code));
    }
}

void Console::SetUpScreen() {
    if (textModeEntered_ || Ended()) {
        return;
    }
    // The mode switch clears the display and resets the colours; the function-key line that
    // row 25 held is hidden, so it stays blank.
    platform_.EnterTextMode();
    textModeEntered_ = true;
    screen_.SetColours(7, 0, 0);
    screen_.Clear();
    screen_.SetCursorVisible(false);
    Present();
}

void Console::SetColour(int foreground) {
    SetColour(foreground, screen_.Background(), screen_.BorderColour());
}

void Console::SetColour(int foreground, int background) {
    SetColour(foreground, background, screen_.BorderColour());
}

void Console::SetColour(int foreground, int background, int border) {
    if (Ended()) {
        return;
    }
    const auto before = screen_.Revision();
    screen_.SetColours(foreground, background, border);
    PresentIfChanged(before);
}

void Console::ClearScreen() {
    if (Ended()) {
        return;
    }
    screen_.Clear();
    Present();
}

void Console::MoveCursor(int row, int column) {
    if (Ended()) {
        return;
    }
    const auto before = screen_.Revision();
    screen_.MoveCursor(row, column);
    PresentIfChanged(before);
}

void Console::WriteText(TextView text, bool lineEnd) {
    if (Ended()) {
        return;
    }
    const auto before = screen_.Revision();
    screen_.WriteText(text.data(), static_cast<int>(text.size()), lineEnd);
    PresentIfChanged(before);
}

void Console::WriteNumber(float value, bool lineEnd) {
    WriteText(NumberText(value) + ' ', lineEnd);
}

void Console::WriteSpaces(int count) {
    if (Ended()) {
        return;
    }
    const auto before = screen_.Revision();
    screen_.WriteSpaces(count);
    PresentIfChanged(before);
}

void Console::TabTo(int column) {
    if (Ended()) {
        return;
    }
    const auto before = screen_.Revision();
    screen_.TabTo(column);
    PresentIfChanged(before);
}

std::optional<Text> Console::EnterLine() {
    LineEntry entry;
    EntryView view(screen_);
    screen_.SetCursorVisible(true);
    Present();
    for (;;) {
        const std::optional<Key> key = TakeKey();
        if (!key) {
            return std::nullopt;
        }
        switch (entry.Feed(*key)) {
            case LineEntry::Outcome::changed:
                view.Show(entry);
                Present();
                break;
            case LineEntry::Outcome::unchanged:
                break;
            case LineEntry::Outcome::refused:
                Beep();
                break;
            case LineEntry::Outcome::finished:
                screen_.LineEnd();
                screen_.SetCursorVisible(false);
                Present();
                if (Ended()) {
                    return std::nullopt;
                }
                return entry.Contents();
            case LineEntry::Outcome::broken:
                view.PlaceCursor(entry.Contents().size(), entry.Contents().size());
                Break();
                return std::nullopt;
        }
    }
}

void Console::Break() {
    keys_.Clear();
    // The break's own key is a key of the keyboard: a click on the prompt's targets is not it.
    ClearPointerTargets();
    WriteCharacters("*Break*");
    screen_.LineEnd();
    WriteCharacters("Hit any key to return to system");
    screen_.SetCursorVisible(false);
    Present();
    WaitUntil(platform_.Now() + breakPause);
    keys_.Clear();
    platform_.DiscardPendingKeys();
    [[maybe_unused]] const auto anyKey = TakeKey();
    EndProgram();
}

std::optional<Text> Console::ReadLine(TextView prompt) {
    if (Ended()) {
        return std::nullopt;
    }
    WriteCharacters(prompt);
    return EnterLine();
}

std::optional<Text> Console::ReadField(TextView prompt) {
    while (!Ended()) {
        WriteCharacters(prompt);
        WriteCharacters("? ");
        const std::optional<Text> entry = EnterLine();
        if (!entry) {
            break;
        }
        if (auto field = ParseField(*entry)) {
            return *std::move(field);
        }
        screen_.LineEnd();
        WriteCharacters("Redo from start");
        screen_.LineEnd();
        Present();
    }
    return std::nullopt;
}

Text Console::PollKey() {
    if (Ended()) {
        return Text{};
    }
    platform_.CollectInput(keys_);
    TakeEndRequest();
    ShowPress();
    const auto key = Ended() ? std::nullopt : keys_.Pop();
    return key ? KeyText(*key) : Text{};
}

std::optional<Text> Console::WaitKey() {
    const std::optional<Key> key = TakeKey();
    return key ? std::optional{KeyText(*key)} : std::nullopt;
}

int Console::ScreenCharAt(int row, int column) const {
    return screen_
        .At(std::clamp(row, 1, ScreenModel::rows), std::clamp(column, 1, ScreenModel::columns))
        .code;
}

void Console::Beep() {
    if (Ended()) {
        return;
    }
    WaitUntil(tones_.QueuedUntil());
    if (!Ended()) {
        platform_.Sound().Alert();
    }
}

void Console::PlayTone(int frequencyHz, float durationTicks) {
    if (Ended()) {
        return;
    }
    if (durationTicks == 0.0f) {
        platform_.Sound().Stop();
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
    WaitUntil(HandOver(platform_.Now(), frequencyHz, units));
}

PitDuration Console::HandOver(PitDuration now, int frequencyHz, int units) {
    const PitDuration previousEnd = tones_.QueuedUntil();
    platform_.Sound().QueueTone(tones_.Schedule(now, frequencyHz, units));
    return previousEnd;
}

std::vector<PitDuration> Console::QueuePhrase(std::span<const PhraseTone> tones) {
    const PitDuration now = platform_.Now();
    if (Ended()) {
        return std::vector<PitDuration>(tones.size(), now);
    }
    std::vector<PitDuration> starts;
    starts.reserve(tones.size());
    for (const PhraseTone& tone : tones) {
        // A length of 0 stops the sound in PlayTone; a phrase has none.
        assert(tone.durationTicks > 0.0f);
        const int units = ToneTimeline::UnitsFor(tone.durationTicks);
        if (units == 0) {
            // PlayTone returns at once for a tone too short to sound.
            starts.push_back(starts.empty() ? now : starts.back());
        } else {
            // PlayTone returns once the tone before has ended.
            starts.push_back(std::max(now, HandOver(now, tone.frequencyHz, units)));
        }
    }
    return starts;
}

float Console::RandomUnit() {
    return random_.Next();
}

void Console::ReseedFromClock() {
    random_.Reseed(RandomGenerator::SecondsSinceMidnight(platform_.LocalTime()));
}

void Console::EndProgram() {
    Finish(ProgramEnd::WithStatus(0));
}

}  // namespace noughts
