// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/entry_view.hpp"

#include <cassert>

namespace noughts {

// Redraws a line entry in place over the screen model, starting at the cursor cell captured on
// construction. Show must run before PlaceCursor, since it corrects the start row for scrolling.
EntryView::EntryView(ScreenModel& screen)
    : screen_(screen), startRow_(screen.CursorRow()), startColumn_(screen.CursorColumn()) {}

void EntryView::Show(const LineEntry& entry) {
    const std::uint64_t scrollsBefore = screen_.ScrollCount();
    screen_.PlaceCursor(startRow_, startColumn_);
    const Text& text = entry.Contents();
    for (const char code : text) {
        screen_.PutChar(static_cast<std::uint8_t>(code));
    }
    // Blanks follow the text directly, so shortening 5 characters to 3 writes two.
    for (std::size_t i = text.size(); i < shownLength_; ++i) {
        screen_.PutChar(' ');
    }
    // Writing may have scrolled the text area, taking the first character up with it.
    startRow_ -= static_cast<int>(screen_.ScrollCount() - scrollsBefore);
    assert(startRow_ >= 1);
    shownLength_ = text.size();
    PlaceCursor(entry.Position(), text.size());
}

void EntryView::PlaceCursor(std::size_t position, std::size_t length) {
    if (position == 0 && length == 0) {
        screen_.PlaceCursor(startRow_, startColumn_);
        return;
    }
    const int startCell = (startRow_ - 1) * ScreenModel::columns + (startColumn_ - 1);
    if (position < length) {
        const int cell = startCell + static_cast<int>(position);
        screen_.PlaceCursor(cell / ScreenModel::columns + 1, cell % ScreenModel::columns + 1);
        return;
    }
    // Counting from the last character keeps the cursor on its row: three characters from column
    // 78 give column 81, not column 1 below.
    const int last = startCell + static_cast<int>(position) - 1;
    screen_.PlaceCursor(last / ScreenModel::columns + 1, last % ScreenModel::columns + 2);
}

}  // namespace noughts
