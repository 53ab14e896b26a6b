// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/pixel_renderer.hpp"

#include <gtest/gtest.h>

#include "console/textmode/palette.hpp"
#include "console/textmode/tests/system_font.hpp"

namespace noughts {
namespace {

constexpr std::uint32_t Rgb(int colour) {
    return 0xFF000000 | PaletteRgb(colour);
}

class PixelRendererTest : public ::testing::Test {
protected:
    // Writes `code` at (row, column) in the given colours (foreground 16..31 blinks).
    void Put(int row, int column, std::uint8_t code, int foreground, int background) {
        screen_.SetColours(foreground, background, screen_.BorderColour());
        screen_.MoveCursor(row, column);
        screen_.PutChar(code);
    }

    void Render(BlinkPhase phase = {}) { RenderFrame(screen_, font_, phase, frame_); }

    // The 9 pixels of scan line y of the cell at (row, column), as lit (foreground) or not.
    std::string ScanLine(int row, int column, int y, std::uint32_t foreground) const {
        std::string line;
        for (int x = 0; x < 9; ++x) {
            const std::uint32_t pixel = frame_.At((column - 1) * 9 + x, (row - 1) * 16 + y);
            line += pixel == foreground ? '#' : '.';
        }
        return line;
    }

    // The glyph's own bits for scan line y, and what the ninth column should show.
    std::string Expected(std::uint8_t code, int y, bool ninthRepeats) const {
        std::string line;
        const unsigned bits = font_.Row(code, y);
        for (int x = 0; x < 8; ++x) {
            line += (bits & (0x80u >> x)) != 0 ? '#' : '.';
        }
        line += ninthRepeats && (bits & 1u) != 0 ? '#' : '.';
        return line;
    }

    Font8x16 font_ = SystemFont();
    ScreenModel screen_{};
    PixelFrame frame_{};
};

TEST_F(PixelRendererTest, GlyphsComeFromTheFontAndTheNinthColumnJoinsLineDrawingOnly) {
    struct GlyphCase {
        std::uint8_t code;
        bool ninthRepeats;
    };
    // C0..DF repeat the eighth column; B0..BF and DB's neighbours outside the range do not.
    const GlyphCase cases[] = {
        {'x', false},  {'o', false},  {0xC4, true},  {0xC5, true},  {0xDA, true},
        {0xC0, true},  {0xDF, true},  {0xDB, true},  {0xB0, false}, {0xB1, false},
        {0xB3, false}, {0xE0, false}, {0xFE, false}, {0xAF, false}, {0xBF, false},
    };
    int column = 1;
    for (const GlyphCase& c : cases) {
        Put(5, column, c.code, 11, 6);
        column += 2;
    }
    Render();
    column = 1;
    bool someNinthLit = false;
    bool someEighthBitOutsideRange = false;
    for (const GlyphCase& c : cases) {
        for (int y = 0; y < 16; ++y) {
            EXPECT_EQ(ScanLine(5, column, y, Rgb(11)), Expected(c.code, y, c.ninthRepeats))
                << "code " << int{c.code} << " scan line " << y;
            const bool eighth = (font_.Row(c.code, y) & 1u) != 0;
            someNinthLit = someNinthLit || (c.ninthRepeats && eighth);
            someEighthBitOutsideRange = someEighthBitOutsideRange || (!c.ninthRepeats && eighth);
            // Unlit pixels are the cell's background.
            for (int x = 0; x < 9; ++x) {
                const std::uint32_t pixel = frame_.At((column - 1) * 9 + x, 4 * 16 + y);
                EXPECT_TRUE(pixel == Rgb(11) || pixel == Rgb(6));
            }
        }
        column += 2;
    }
    // The cases show both rules at work, whatever the font's details.
    EXPECT_TRUE(someNinthLit);
    EXPECT_TRUE(someEighthBitOutsideRange);
    // A horizontal line joins its neighbour without a gap.
    Put(7, 10, 0xC4, 10, 6);
    Put(7, 11, 0xC4, 10, 6);
    Render();
    for (int y = 0; y < 16; ++y) {
        if ((font_.Row(0xC4, y) & 0x80u) != 0) {
            EXPECT_EQ(ScanLine(7, 10, y, Rgb(10)) + ScanLine(7, 11, y, Rgb(10)),
                      std::string(18, '#'));
        }
    }
}

TEST_F(PixelRendererTest, BlinkingCellsShowOnlyTheirBackgroundInTheHiddenPhase) {
    Put(8, 40, 'x', 16 + 11, 6);  // blinking light cyan on brown
    Put(8, 41, 'o', 14, 6);       // steady yellow
    Render({true, true});
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(ScanLine(8, 40, y, Rgb(11)), Expected('x', y, false)) << y;
    }
    Render({false, true});
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(ScanLine(8, 40, y, Rgb(6)), std::string(9, '#')) << y;
        EXPECT_EQ(ScanLine(8, 41, y, Rgb(14)), Expected('o', y, false)) << y;
    }
}

TEST_F(PixelRendererTest, TheCursorIsAnUnderlineOnScanLines13And14WhileItsPhaseIsOn) {
    Put(19, 46, ' ', 10, 6);
    screen_.MoveCursor(19, 46);
    screen_.SetCursorVisible(true);
    Render({true, true});
    for (int y = 0; y < 16; ++y) {
        const std::string expected = y == 13 || y == 14 ? std::string(9, '#') : std::string(9, '.');
        EXPECT_EQ(ScanLine(19, 46, y, Rgb(10)), expected) << y;
    }
    Render({true, false});
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(ScanLine(19, 46, y, Rgb(10)), std::string(9, '.')) << y;
    }
    screen_.SetCursorVisible(false);
    Render({true, true});
    EXPECT_EQ(ScanLine(19, 46, 13, Rgb(10)), std::string(9, '.'));
    // A pending wrap shows the cursor on column 80.
    screen_.MoveCursor(3, 80);
    screen_.PutChar('a');
    screen_.SetCursorVisible(true);
    Render({true, true});
    EXPECT_EQ(ScanLine(3, 80, 14, Rgb(10)), std::string(9, '#'));
    // Over a blinking character in its hidden phase the underline keeps the character's colour.
    Put(8, 40, 'x', 16 + 11, 6);
    screen_.MoveCursor(8, 40);
    Render({false, true});
    EXPECT_EQ(ScanLine(8, 40, 13, Rgb(11)), std::string(9, '#'));
    EXPECT_EQ(ScanLine(8, 40, 5, Rgb(6)), std::string(9, '#'));
}

TEST_F(PixelRendererTest, EveryPixelHasItsCellsColoursAndTheBorderIsReported) {
    screen_.SetColours(10, 6, 6);
    screen_.Clear();
    Render();
    for (int y = 0; y < PixelFrame::height; y += 7) {
        for (int x = 0; x < PixelFrame::width; x += 5) {
            ASSERT_EQ(frame_.At(x, y), Rgb(6)) << x << ", " << y;
        }
    }
    EXPECT_EQ(frame_.borderRgb, 0xAA5500u);
    screen_.SetColours(10, 6, 1);
    Render();
    EXPECT_EQ(frame_.borderRgb, 0x0000AAu);
}

}  // namespace
}  // namespace noughts
