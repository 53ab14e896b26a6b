// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/shown_rows.hpp"

#include <algorithm>

#include "console/textmode/shown_cell.hpp"

namespace noughts {

// Compares each cell as it looks in this phase with the copy kept from the last call, and brings
// the copy up to date on the way. The cursor is compared apart from the cells, by its place. The
// result is one span, so unchanged rows between two changed ones are in it.
std::optional<ShownRows::Range> ShownRows::Update(const ScreenModel& screen, BlinkPhase phase) {
    const bool cursorDrawn = screen.CursorVisible() && phase.cursorVisible;
    const int cursorRow = cursorDrawn ? screen.CursorRow() : 0;
    const int cursorColumn = cursorDrawn ? screen.VisibleCursorColumn() : 0;
    std::optional<Range> changed;
    const auto mark = [&changed](int row) {
        changed = changed ? Range{std::min(changed->first, row), std::max(changed->last, row)}
                          : Range{row, row};
    };
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        // With nothing known, each row counts as changed, but the cells are still compared so that
        // the copy gets filled.
        bool rowChanged = !known_;
        for (int column = 1; column <= ScreenModel::columns; ++column) {
            Cell& shown =
                cells_[static_cast<std::size_t>((row - 1) * ScreenModel::columns + (column - 1))];
            const Cell now = ShownCell(screen.At(row, column), phase.cellsVisible);
            if (shown != now) {
                shown = now;
                rowChanged = true;
            }
        }
        if (rowChanged) {
            mark(row);
        }
    }
    if (known_ && (cursorRow != cursorRow_ || cursorColumn != cursorColumn_)) {
        // Both the new and the old row need painting, one to draw the underline and one to remove
        // it: a move from row 5 to row 7 gives 5 to 7. Row 0 means not drawn.
        for (const int row : {cursorRow, cursorRow_}) {
            if (row != 0) {
                mark(row);
            }
        }
    }
    known_ = true;
    cursorRow_ = cursorRow;
    cursorColumn_ = cursorColumn;
    return changed;
}

}  // namespace noughts
