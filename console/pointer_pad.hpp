// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "console/cell_rect.hpp"
#include "console/key.hpp"

namespace noughts {

// A part of the screen that types keys when it is clicked, as long as the game offers it:
// `area` takes the press, `lit` is what lights up while the press is held, `keys` are typed
// when the press is let go over `area`.
struct PointerTarget {
    CellRect area{};
    CellRect lit{};
    std::vector<Key> keys{};
};

// What a front end hands over of its pointer (a mouse's first button, a pen, a finger): a
// press, a move while pressed, or a release, at a cell of the 25 x 80 screen. Row and column
// 0 stand for a place off the screen (a window's border, a terminal's surround).
struct PointerEvent {
    enum class Action : std::uint8_t { press, move, release };
    Action action = Action::press;
    int row = 0;
    int column = 0;
    friend constexpr bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

// The screen's targets as a pad of keys: a press on a target lights it; a release over the
// same target types its keys, while one that has slid off types nothing. A press off every
// target does nothing. Setting new targets, or none, drops a press held on the old ones.
class PointerPad {
public:
    void SetTargets(std::vector<PointerTarget> targets);
    void ClearTargets() { SetTargets({}); }
    // Takes in one event; returns the keys to type (empty for none). The keys stay valid
    // until the targets change.
    std::span<const Key> Take(PointerEvent event);
    // The cells to light now: those of the target pressed, while the pointer is over it.
    std::optional<CellRect> Lit() const;

private:
    std::optional<std::size_t> TargetAt(int row, int column) const;

    std::vector<PointerTarget> targets_{};
    std::optional<std::size_t> pressed_{};
    bool over_ = false;  // the pointer is over the target pressed
};

}  // namespace noughts
