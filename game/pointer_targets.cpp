// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/pointer_targets.hpp"

#include "console/key.hpp"
#include "console/screen_model.hpp"

namespace noughts {

namespace {

// A mark stands in the middle of its compartment, which is three cells wide between the
// grid's walls and one row high between its dividers.
constexpr int compartmentHalfWidth = 1;

}  // namespace

std::vector<PointerTarget> SquareTargets(const GameState& state) {
    std::vector<PointerTarget> targets;
    for (int square = 1; square <= 9; ++square) {
        const int row = state.cellRow[square];
        const int column = state.cellCol[square];
        const CellRect compartment{row, column - compartmentHalfWidth, row,
                                   column + compartmentHalfWidth};
        targets.push_back(PointerTarget{compartment,
                                        compartment,
                                        {Key::Character(static_cast<std::uint8_t>('0' + square)),
                                         Key::Character(keycode::enter)}});
    }
    return targets;
}

std::vector<PointerTarget> AnyKeyTarget(CellRect lit) {
    const CellRect screen{1, 1, ScreenModel::rows, ScreenModel::columns};
    return {PointerTarget{screen, lit, {Key::Character(keycode::enter)}}};
}

CellRect TextCells(int row, int column, int length) {
    return CellRect{row, column, row, column + length - 1};
}

}  // namespace noughts
