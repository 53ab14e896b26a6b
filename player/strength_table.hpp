// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <optional>
#include <string_view>

#include "model/game_state.hpp"
#include "model/strength.hpp"
#include "player/choosers.hpp"
#include "player/square_picker.hpp"

namespace noughts {

// How a strength plays: the computer's square for the board of `state`, always an Empty cell.
// It may change the state's Unbeatable fields (firstOffCentre, level, levelRestorePending).
using Chooser = int (*)(GameState& state, SquarePicker& picker);

// One strength: the digit that chooses it at the strength prompt, its name in that prompt and
// the chooser that plays it.
struct StrengthRow {
    Strength strength = Strength::Weak;
    char digit = '0';
    std::string_view name{};
    Chooser choose = nullptr;
};

// Every strength, one row each, in the order of the enumeration. The strength prompt is
// written from this table, so a new strength is an enumerator and its row.
inline constexpr std::array strengthTable{
    StrengthRow{Strength::Weak, '1', "Weak",
                [](GameState& state, SquarePicker& picker) { return ChooseWeak(state, picker); }},
    StrengthRow{Strength::Medium, '2', "Medium",
                [](GameState& state, SquarePicker& picker) { return ChooseMedium(state, picker); }},
    StrengthRow{Strength::Unbeatable, '3', "Unbeatable", ChooseUnbeatable},
};

namespace detail {
consteval bool RowsFollowTheEnumeration() {
    for (std::size_t i = 0; i < strengthTable.size(); ++i) {
        if (static_cast<std::size_t>(strengthTable[i].strength) != i) {
            return false;
        }
    }
    return true;
}
}  // namespace detail
static_assert(detail::RowsFollowTheEnumeration(), "one row per strength, in enumeration order");

// The row of `strength`.
constexpr const StrengthRow& RowOf(Strength strength) {
    const auto index = static_cast<std::size_t>(strength);
    assert(index < strengthTable.size());
    return strengthTable[index];
}

// The strength that the digit `value` (0..9) chooses at the strength prompt, if any.
constexpr std::optional<Strength> StrengthOfDigit(int value) {
    for (const StrengthRow& row : strengthTable) {
        if (row.digit - '0' == value) {
            return row.strength;
        }
    }
    return std::nullopt;
}

}  // namespace noughts
