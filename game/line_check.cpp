// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/line_check.hpp"

#include <array>

namespace noughts {

void CheckLines(GameState& state, CellValue mark) {
    state.lineFound = 0;
    std::array<int, 4> lineHit{};    // positions 1..3 of the line being examined
    std::array<int, 4> lineCells{};  // the cells at those positions that hold the mark
    int index = 1;
    for (int line = 1; line <= 8; ++line) {
        for (int position = 1; position <= 3; ++position) {
            const int cell = state.lineTable[index];
            if (state.board[cell] == mark) {
                lineHit[position] = 1;
                lineCells[position] = cell;
            }
            ++index;
        }
        if (lineHit[1] + lineHit[2] + lineHit[3] == 3) {
            state.lineFound = 1;
            for (int position = 1; position <= 3; ++position) {
                state.winCells[position] = lineCells[position];
            }
        }
        lineHit.fill(0);
    }
}

}  // namespace noughts
