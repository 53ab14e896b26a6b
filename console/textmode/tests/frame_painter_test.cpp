// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/frame_painter.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "console/textmode/tests/system_font.hpp"

namespace noughts {
namespace {

// Runs one painter through a series of screen changes and holds it against a full render after
// each. The painter lives as long as the fixture, so each step builds on the picture the last one
// left, and the order of the steps matters. PaintAndCompare checks the pixels and the border, and
// returns the painted rectangle for the test to judge.
class FramePainterTest : public testing::Test {
protected:
    // Paints `screen_` in `phase` and checks the picture against RenderFrame's.
    std::optional<PixelRect> PaintAndCompare(BlinkPhase phase, const char* step) {
        const auto changed = painter_.Paint(screen_, font_, phase);
        PixelFrame whole;
        RenderFrame(screen_, font_, phase, whole);
        EXPECT_EQ(painter_.Frame().borderRgb, whole.borderRgb) << step;
        for (int y = 0; y < PixelFrame::height; ++y) {
            for (int x = 0; x < PixelFrame::width; ++x) {
                if (painter_.Frame().At(x, y) != whole.At(x, y)) {
                    ADD_FAILURE() << step << ": pixel " << x << ", " << y;
                    // Stops at the first wrong pixel, as a bad step could otherwise report up to
                    // 288,000 failures.
                    return changed;
                }
            }
        }
        return changed;
    }

    // The rectangle is x, y, width, height: cell (8, 40) gives 351, 112, 9, 16.
    static constexpr PixelRect CellRect(int row, int column) {
        return PixelRect{(column - 1) * 9, (row - 1) * 16, 9, 16};
    }

    Font8x16 font_ = SystemFont();
    ScreenModel screen_{};
    FramePainter painter_{};
};

TEST_F(FramePainterTest, ThePictureIsAlwaysRenderFramesAndOnlyChangedCellsArePainted) {
    const BlinkPhase on{true, true};
    EXPECT_EQ(PaintAndCompare(on, "first"), (PixelRect{0, 0, 720, 400}));
    EXPECT_EQ(PaintAndCompare(on, "unchanged"), std::nullopt);

    screen_.SetColours(10, 6, 6);
    screen_.Clear();
    EXPECT_EQ(PaintAndCompare(on, "cleared brown"), (PixelRect{0, 0, 720, 400}));

    screen_.MoveCursor(8, 40);
    screen_.SetColours(16 + 11, 6, 6);  // blinking light cyan
    screen_.PutChar('x');
    screen_.MoveCursor(10, 44);
    screen_.SetColours(14, 6, 6);
    // The marks span columns 40 to 44 and rows 8 to 10, so the box is 5 cells wide and 3 high and
    // takes in unchanged cells between them.
    screen_.PutChar('o');
    // The bounding box of the two cells.
    EXPECT_EQ(PaintAndCompare(on, "two marks"), (PixelRect{39 * 9, 7 * 16, 5 * 9, 3 * 16}));
    EXPECT_EQ(PaintAndCompare({false, true}, "blink hides the x"), CellRect(8, 40));
    // The cursor has not been made visible yet, so its phase alters no cell.
    EXPECT_EQ(PaintAndCompare({false, false}, "no cursor shown, nothing else"), std::nullopt);

    screen_.MoveCursor(19, 46);
    screen_.SetCursorVisible(true);
    EXPECT_EQ(PaintAndCompare({false, true}, "cursor on"), CellRect(19, 46));
    EXPECT_EQ(PaintAndCompare({false, false}, "cursor off"), CellRect(19, 46));
    // The cell the cursor left was painted without it in the phase before.
    screen_.MoveCursor(8, 40);
    EXPECT_EQ(PaintAndCompare({false, true}, "cursor over the hidden x"), CellRect(8, 40));

    screen_.SetColours(14, 6, 1);
    // The painter's result speaks of cells alone, so a new border gives nullopt; the new colour
    // itself is still compared inside PaintAndCompare.
    EXPECT_EQ(PaintAndCompare({false, true}, "border only"), std::nullopt);
    screen_.LineEnd();
    // With the call above this makes 21 line ends from row 8, more than the 25 rows can take
    // without scrolling.
    for (int i = 0; i < 20; ++i) {
        screen_.LineEnd();  // scrolls the text area
    }
    // Only asks that something was painted; the comparison with the full render proves that the
    // moved rows are right.
    EXPECT_TRUE(PaintAndCompare({true, true}, "scrolled"));
}

}  // namespace
}  // namespace noughts
