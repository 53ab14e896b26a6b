// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/e2e/same_screen.hpp"

namespace noughts::e2e {

namespace {

// Colours compare as the terminal was told them, so palette index 4 and a 24-bit value of the same
// shade count as different.
bool SameLooks(const PaneCell& a, const PaneCell& b) {
    if (a.glyph != b.glyph) {
        return false;
    }
    if (a.glyph == " ") {
        // One unreported side is enough to pass, whatever background the other blank has.
        return !a.reported || !b.reported || a.background == b.background;
    }
    // Unreported cells hold a space, so both cells are reported here and their looks are known.
    return a.foreground == b.foreground && a.background == b.background && a.blink == b.blink &&
           a.bold == b.bold && a.reverse == b.reverse;
}

}  // namespace

testing::AssertionResult SameScreen(const GameScreen& expected, const GameScreen& actual) {
    for (int row = 1; row <= GameScreen::rows; ++row) {
        for (int column = 1; column <= GameScreen::columns; ++column) {
            if (!SameLooks(expected.At(row, column), actual.At(row, column))) {
                return testing::AssertionFailure()
                       << "row " << row << ", column " << column << " differs; expected:\n"
                       << expected.Dump() << "shown:\n"
                       << actual.Dump();
            }
        }
    }
    // Reached only when all cells match; a hidden cursor differs from a shown one.
    if (expected.Cursor() != actual.Cursor()) {
        return testing::AssertionFailure() << "the cursor differs";
    }
    return testing::AssertionSuccess();
}

}  // namespace noughts::e2e
