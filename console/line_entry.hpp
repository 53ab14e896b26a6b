// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>

#include "console/key.hpp"
#include "console/text.hpp"

namespace noughts {

// The editing core of a typed answer (BASIC's INPUT line): the text typed so far and the entry
// position 0..length, changed one key at a time. Knows nothing of the screen; the console
// shows the entry after every key.
class LineEntry {
public:
    static constexpr std::size_t maxLength = 255;

    enum class Outcome {
        changed,    // text or position moved: show the entry again
        unchanged,  // an editing key with nothing to do (Left at the start, Del at the end)
        refused,    // a key without a function here, or a character beyond the limit: beep
        finished,   // Enter: the entry is complete
        broken,     // Ctrl+C or Ctrl+Break: the program is to be stopped
    };

    Outcome Feed(Key key);

    const Text& Contents() const { return text_; }
    std::size_t Position() const { return position_; }

private:
    Outcome Character(char code);
    Outcome Extended(std::uint8_t scan);

    Text text_{};
    std::size_t position_ = 0;  // 0..text_.size()
    // Overwrite (the PC default) puts a character over the one at the entry position; insert,
    // toggled by Ins, pushes the rest to the right.
    bool insertMode_ = false;
};

}  // namespace noughts
