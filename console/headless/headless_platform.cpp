// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/headless/headless_platform.hpp"

#include <algorithm>

namespace noughts {

void HeadlessPlatform::Type(TextView text) {
    TypeAt(now_, text);
}

void HeadlessPlatform::Press(Key key) {
    PressAt(now_, key);
}

// Every character gets the same `when`, so the text stays in order only because Schedule puts
// equal moments behind one another. The cast keeps codes above 127 from turning negative where
// char is signed.
void HeadlessPlatform::TypeAt(PitDuration when, TextView text) {
    for (const char code : text) {
        Schedule(ScriptedKey{when, Key::Character(static_cast<std::uint8_t>(code))});
    }
}

void HeadlessPlatform::PressAt(PitDuration when, Key key) {
    Schedule(ScriptedKey{when, key});
}

void HeadlessPlatform::Point(PointerEvent event) {
    PointAt(now_, event);
}

void HeadlessPlatform::PointAt(PitDuration when, PointerEvent event) {
    Schedule(ScriptedKey{when, Key{}, event});
}

// Both events are due at once, so a single CollectDue takes the press and then the release.
void HeadlessPlatform::Click(int row, int column) {
    Point(PointerEvent{PointerEvent::Action::press, row, column});
    Point(PointerEvent{PointerEvent::Action::release, row, column});
}

void HeadlessPlatform::Schedule(ScriptedKey entry) {
    // Keys for the same moment keep the order in which the script gave them.
    const auto place = std::upper_bound(
        script_.begin(), script_.end(), entry.when,
        [](PitDuration t, const ScriptedKey& scripted) { return t < scripted.when; });
    script_.insert(place, entry);
}

void HeadlessPlatform::CollectInput(KeyQueue& keys) {
    // Counts only polls that find nothing due and no key still waiting in `keys`; CollectDue and
    // Sleep set the count back to 0.
    if (!KeyDue() && keys.Empty() && ++emptyPolls_ >= emptyPollLimit) {
        emptyPolls_ = 0;
        if (script_.empty()) {
            EndScript();
        }
        now_ = std::max(now_, script_.front().when);
    }
    CollectDue(keys);
}

void HeadlessPlatform::CollectDue(KeyQueue& keys) {
    while (KeyDue()) {
        emptyPolls_ = 0;
        const ScriptedKey& due = script_.front();
        if (due.pointer) {
            noughts::PointAt(keys, *due.pointer, speaker_);
        } else {
            TypeKey(keys, due.key, speaker_);
        }
        // Popped last, as `due` refers to this front entry.
        script_.pop_front();
    }
}

void HeadlessPlatform::Sleep(std::optional<Wake> wake) {
    // Recorded before any key is looked at, so a wait that a key interrupts appears once per
    // sleep: with a deadline of 100 and a key at 40, (0, 100) and then (40, 100).
    if (wake && wake->onTime) {
        timedWaits_.push_back(TimedWait{now_, wake->at});
    }
    emptyPolls_ = 0;
    if (KeyDue()) {
        return;
    }
    const bool keyFirst = !script_.empty() && (!wake || script_.front().when <= wake->at);
    if (keyFirst) {
        now_ = std::max(now_, script_.front().when);
    } else if (wake) {
        now_ = std::max(now_, wake->at);
    } else {
        EndScript();
    }
}

void HeadlessPlatform::EndScript() {
    screenWhenScriptEnded_ = screen_;
    throw HeadlessScriptEnded();
}

// Drops pointer events too, but keeps entries still in the future: a key meant to answer the break
// message must fall due after its pause.
void HeadlessPlatform::DiscardPendingKeys() {
    while (KeyDue()) {
        script_.pop_front();
    }
}

void HeadlessPlatform::Present(const ScreenModel& screen) {
    screen_ = screen;
    ++presentCount_;
}

}  // namespace noughts
