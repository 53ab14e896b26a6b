// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/key_queue.hpp"

#include "console/speaker.hpp"

namespace noughts {

// Typed keys and clicks meet in one first-in, first-out queue; a key that finds no room is dropped
// and sounds the alert.
bool KeyQueue::Push(Key key) {
    if (keys_.size() >= capacity) {
        return false;
    }
    keys_.push_back(key);
    return true;
}

std::optional<Key> KeyQueue::Pop() {
    if (keys_.empty()) {
        return std::nullopt;
    }
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
}

void TypeKey(KeyQueue& keys, std::optional<Key> key, Speaker& speaker) {
    if (!key || !keys.Push(*key)) {
        speaker.Alert();
    }
}

void PointAt(KeyQueue& keys, PointerEvent event, Speaker& speaker) {
    // Take gives a view of the keys, not a copy, so the loop relies on TypeKey leaving the targets
    // alone.
    for (const Key key : keys.Pointer().Take(event)) {
        TypeKey(keys, key, speaker);
    }
}

}  // namespace noughts
