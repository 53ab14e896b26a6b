// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>

#include "console/line_entry.hpp"
#include "console/screen_model.hpp"

namespace noughts {

// Shows a line entry on the screen, from the cell where the prompt left the cursor (which may
// be the pending wrap after column 80). The entry flows over the right edge and scrolls the
// text area like any written text; the start cell moves up with every scroll, so the entry
// stays in one piece.
class EntryView {
public:
    explicit EntryView(ScreenModel& screen);

    // Writes the entry from the start cell in the current attribute, blanks the cells that it
    // covered before and no longer does, and puts the cursor at the entry position.
    void Show(const LineEntry& entry);
    // Puts the cursor at `position` of an entry of `length` characters already shown. At the
    // end of the entry this is right after its last character, a pending wrap after column 80.
    void PlaceCursor(std::size_t position, std::size_t length);

    // The cell of the entry's first character, as it stands after the scrolls so far; the
    // column is 81 while the entry starts after a prompt that ended in column 80.
    int StartRow() const { return startRow_; }
    int StartColumn() const { return startColumn_; }

private:
    ScreenModel& screen_;
    int startRow_ = 1;
    int startColumn_ = 1;  // 1..81
    std::size_t shownLength_ = 0;
};

}  // namespace noughts
