// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/headless/headless_platform.hpp"

#include <algorithm>
#include <cassert>

namespace noughts {

void HeadlessPlatform::Type(TextView text) {
    TypeAt(now_, text);
}

void HeadlessPlatform::Press(Key key) {
    PressAt(now_, key);
}

void HeadlessPlatform::TypeAt(PitDuration when, TextView text) {
    for (const char code : text) {
        Schedule(when, Key::Character(static_cast<std::uint8_t>(code)));
    }
}

void HeadlessPlatform::PressAt(PitDuration when, Key key) {
    Schedule(when, key);
}

void HeadlessPlatform::Schedule(PitDuration when, Key key) {
    // Keys for the same moment keep the order in which the script gave them.
    const auto place = std::upper_bound(
        script_.begin(), script_.end(), when,
        [](PitDuration t, const ScriptedKey& scripted) { return t < scripted.when; });
    script_.insert(place, ScriptedKey{when, key});
}

void HeadlessPlatform::CollectKeys(KeyQueue& keys) {
    if (!KeyDue() && keys.Empty() && ++emptyPolls_ >= emptyPollLimit) {
        emptyPolls_ = 0;
        if (script_.empty()) {
            throw HeadlessScriptEnded();
        }
        now_ = std::max(now_, script_.front().when);
    }
    CollectDue(keys);
}

void HeadlessPlatform::CollectDue(KeyQueue& keys) {
    while (KeyDue()) {
        emptyPolls_ = 0;
        TypeKey(keys, script_.front().key, *this);
        script_.pop_front();
    }
}

void HeadlessPlatform::Wait(KeyQueue& keys, std::optional<PitDuration> deadline, bool untilKey) {
    assert(deadline || untilKey);
    if (deadline) {
        timedWaits_.push_back(TimedWait{now_, *deadline});
    }
    emptyPolls_ = 0;
    CollectDue(keys);
    if (untilKey && !keys.Empty()) {
        return;
    }
    const bool keyFirst =
        untilKey && !script_.empty() && (!deadline || script_.front().when <= *deadline);
    if (keyFirst) {
        now_ = std::max(now_, script_.front().when);
    } else if (deadline) {
        now_ = std::max(now_, *deadline);
    } else {
        throw HeadlessScriptEnded();
    }
    CollectDue(keys);
}

void HeadlessPlatform::DiscardPendingKeys() {
    while (KeyDue()) {
        script_.pop_front();
    }
}

void HeadlessPlatform::Present(const ScreenModel& screen) {
    screen_ = screen;
    ++presentCount_;
}

void HeadlessPlatform::Exit(int status) {
    throw HeadlessExit(status);
}

}  // namespace noughts
