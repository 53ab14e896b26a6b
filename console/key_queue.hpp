// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "console/key.hpp"
#include "console/pointer_pad.hpp"

namespace noughts {

class Speaker;

// Keys typed and not yet taken, oldest first. The PC's buffer held 15 keys and beeped at a key
// that did not fit; this one holds a whole pasted paragraph, and refuses what comes beyond.
// Beside the keys it holds the pointer's targets, the parts of the screen that type keys when
// clicked: a front end hands its clicks over where it hands its keys, so that both keep the
// order in which they came.
class KeyQueue {
public:
    static constexpr std::size_t capacity = 4096;

    // Returns false (and drops the key) when the queue is full. Front ends hand over typed
    // keys through TypeKey instead.
    bool Push(Key key);
    std::optional<Key> Pop();
    bool Empty() const { return keys_.empty(); }
    std::size_t Size() const { return keys_.size(); }
    void Clear() { keys_.clear(); }

    PointerPad& Pointer() { return pointer_; }
    const PointerPad& Pointer() const { return pointer_; }

private:
    std::deque<Key> keys_{};
    PointerPad pointer_{};
};

// How every front end hands a typed key to the console: into the queue, or, when the queue is
// full, refused with the alert, as the PC's keyboard buffer beeped when full. A key the PC had
// no code for (nullopt: a character code page 437 lacks, or malformed text) is refused the
// same way, as the PC's keyboard handler beeped at a key it could not buffer. Each refused key
// sounds the alert, as each one did on the PC.
void TypeKey(KeyQueue& keys, std::optional<Key> key, Speaker& speaker);

// How every front end hands its pointer to the console: the event goes to the targets the
// console has set, and the keys a click on one of them types go through TypeKey, as typed
// keys do. Never types anything where no target stands.
void PointAt(KeyQueue& keys, PointerEvent event, Speaker& speaker);

}  // namespace noughts
