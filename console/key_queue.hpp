// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "console/key.hpp"

namespace noughts {

// Keys typed and not yet taken, oldest first. The PC's buffer held 15 keys and beeped when
// full; this one holds a whole pasted paragraph, and drops what comes beyond that.
class KeyQueue {
public:
    static constexpr std::size_t capacity = 4096;

    // Returns false (and drops the key) when the queue is full.
    bool Push(Key key);
    std::optional<Key> Pop();
    bool Empty() const { return keys_.empty(); }
    std::size_t Size() const { return keys_.size(); }
    void Clear() { keys_.clear(); }

private:
    std::deque<Key> keys_{};
};

}  // namespace noughts
