// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/pointer_pad.hpp"

#include <utility>

namespace noughts {

// Turns a press and a release on the same target into that target's keys, remembering in between
// which target was pressed and whether the pointer is over it. Setting new targets drops a press
// under way, because its index belongs to the old list.
void PointerPad::SetTargets(std::vector<PointerTarget> targets) {
    targets_ = std::move(targets);
    pressed_.reset();
    over_ = false;
}

std::optional<std::size_t> PointerPad::TargetAt(int row, int column) const {
    // Where areas overlap, the first target in the list wins.
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        if (targets_[i].area.Contains(row, column)) {
            return i;
        }
    }
    return std::nullopt;
}

std::span<const Key> PointerPad::Take(PointerEvent event) {
    const std::optional<std::size_t> at = TargetAt(event.row, event.column);
    switch (event.action) {
        case PointerEvent::Action::press:
            pressed_ = at;
            over_ = at.has_value();
            return {};
        case PointerEvent::Action::move:
            // Two empty optionals compare equal, so without the first test a move over bare screen
            // would count as over a target.
            over_ = pressed_ && at == pressed_;
            return {};
        case PointerEvent::Action::release: {
            const std::optional<std::size_t> pressed = std::exchange(pressed_, std::nullopt);
            over_ = false;
            if (pressed && at == pressed) {
                return targets_[*pressed].keys;
            }
            return {};
        }
    }
    return {};
}

std::optional<CellRect> PointerPad::Lit() const {
    if (pressed_ && over_) {
        return targets_[*pressed_].lit;
    }
    return std::nullopt;
}

}  // namespace noughts
