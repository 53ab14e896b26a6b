// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/line_entry.hpp"

#include <cassert>

namespace noughts {

namespace {
// The BIOS puts a key with code 0 and scan code 0 into the buffer for Ctrl+Break.
constexpr Key ctrlBreak = Key::Extended(0);
}  // namespace

// Applies one key to the text and position and reports the result. Breaks are tested first, then
// keys without a character, then editing keys; what remains is text.
LineEntry::Outcome LineEntry::Feed(Key key) {
    // The Ctrl+Break key has code 0, so it also counts as extended; tested later, it would be
    // refused as an unknown scan code.
    if (key == ctrlBreak || key.code == keycode::ctrlC) {
        return Outcome::broken;
    }
    if (key.IsExtended()) {
        return Extended(key.scan);
    }
    switch (key.code) {
        case keycode::enter:
            return Outcome::finished;
        case keycode::escape:
            if (text_.empty()) {
                return Outcome::unchanged;
            }
            text_.clear();
            position_ = 0;
            return Outcome::changed;
        case keycode::backspace:
            if (position_ == 0) {
                return Outcome::unchanged;
            }
            // Stepping back first makes the position index the character to erase, and leaves the
            // cursor where it stood.
            --position_;
            text_.erase(position_, 1);
            return Outcome::changed;
        default:
            break;
    }
    if (key.code < 32) {
        return Outcome::refused;
    }
    return Character(static_cast<char>(key.code));
}

LineEntry::Outcome LineEntry::Character(char code) {
    // With "abc" and position 1, typing X gives "aXbc" in insert mode and "aXc" otherwise.
    // Overwriting adds no length, so it still works in a full entry; at the end of the text a
    // character is always added.
    const bool grows = insertMode_ || position_ == text_.size();
    if (grows) {
        if (text_.size() >= maxLength) {
            return Outcome::refused;
        }
        text_.insert(position_, 1, code);
    } else {
        text_[position_] = code;
    }
    ++position_;
    assert(text_.size() <= maxLength);
    return Outcome::changed;
}

// Moves stay within 0 and the text length, the end position included, which Character relies on
// for its insertion point.
LineEntry::Outcome LineEntry::Extended(std::uint8_t scan) {
    const std::size_t before = position_;
    switch (scan) {
        case scancode::left:
            position_ = position_ > 0 ? position_ - 1 : 0;
            break;
        case scancode::right:
            position_ = position_ < text_.size() ? position_ + 1 : position_;
            break;
        case scancode::home:
            position_ = 0;
            break;
        case scancode::end:
            position_ = text_.size();
            break;
        case scancode::del:
            if (position_ == text_.size()) {
                return Outcome::unchanged;
            }
            text_.erase(position_, 1);
            return Outcome::changed;
        case scancode::insert:
            // The mode flips, but neither text nor position does, hence unchanged.
            insertMode_ = !insertMode_;
            return Outcome::unchanged;
        default:
            return Outcome::refused;
    }
    // A move that was stopped at either end counts as unchanged.
    return position_ == before ? Outcome::unchanged : Outcome::changed;
}

}  // namespace noughts
