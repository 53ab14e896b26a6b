// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/renderer.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "console/screen_model.hpp"
#include "console/terminal/colour_depth.hpp"
#include "console/terminal/colour_mapping.hpp"
#include "console/terminal/curses_output.hpp"
#include "console/terminal/narrow_glyphs.hpp"
#include "tests/support/vt_screen.hpp"

namespace noughts {
namespace {

// A character written on the screen model, in PC colours (a foreground of 16..31 blinks).
struct Placed {
    // Rows and columns count from 1, on the screen model as well as on the terminal.
    int row = 1;
    int column = 1;
    std::uint8_t code = 32;
    // A blinking colour is written as 16 plus the colour, so 16 + 15 is blinking white.
    int foreground = 7;
    int background = 0;
};

// A cell of the terminal as it must show, in the PC colours that it stands for; a foreground
// of -1 stands for the terminal's own colours.
struct Shown {
    // A position on the terminal, which differs from the one on the model when the screen is
    // centred: on 30 rows by 100 columns, the model's 1,1 shows at 3,11.
    int row = 1;
    int column = 1;
    char32_t glyph = U' ';
    int foreground = 7;
    int background = 0;
};

// Used for both coordinate systems: where the model puts its cursor, and where the terminal has to
// show it.
struct Cursor {
    int row = 1;
    int column = 1;
    bool visible = false;
};

struct RendererCase {
    const char* name = "";
    // The name under which curses looks up the terminal's description.
    const char* terminal = "xterm-256color";
    // Serves only to work out the expected colours. The renderer is not told it, so it has to
    // agree with what curses finds in the description of the terminal.
    ColourDepth depth = ColourDepth::indexed256;  // what that terminal offers
    int rows = ScreenModel::rows;
    int columns = ScreenModel::columns;
    // Chooses the locale and the renderer's mode together, so that curses and the renderer agree
    // on the character set.
    bool utf8 = true;
    bool blinkVisible = true;
    int border = 0;
    std::vector<Placed> placed{};
    Cursor cursor{};  // on the screen model
    // Written after the first frame, for a second one with this border (-1: no second frame).
    std::vector<Placed> thenPlaced{};
    int thenBorder = -1;
    // Only the cells listed here are checked.
    std::vector<Shown> shown{};
    Cursor shownCursor{};  // on the terminal
};

void PrintTo(const RendererCase& c, std::ostream* out) {
    *out << c.name;
}

// What a cell of terminal `term` of `depth` shows for a PC foreground and background: the
// mapped colours, and on a terminal without colours reverse video for a background other than
// black.
test::VtAttribute Expected(const Shown& s, const char* term, ColourDepth depth) {
    if (s.foreground < 0) {
        return test::VtAttribute{};
    }
    // The expected colours come from the same mapping that colour_mapping_test.cpp checks. For 10
    // on 6 on an eight-colour xterm it gives colour 2 in bold on colour 1.
    const TerminalPair pair = MapPcPair(s.foreground, s.background, depth, AnsiPaletteOf(term));
    if (depth == ColourDepth::none) {
        // No colour is expected to be set, hence -1 twice. Reverse depends on the PC background
        // before mapping: 14 on 1 is reversed, 7 on 0 is not.
        return test::VtAttribute{-1, -1, pair.foreground.bold, false, s.background != 0};
    }
    return test::VtAttribute{pair.foreground.number, pair.background.number, pair.foreground.bold,
                             false, false};
}

// Everything the renderer sends for one frame of the screen model, from the start of curses
// on a terminal of the case's type and size, read by a terminal emulator of that size.
class RendererTest : public testing::TestWithParam<RendererCase> {
protected:
    void SetUp() override {
        // The locale has to be set before newterm, because curses relies on it for writing
        // characters outside ASCII.
        ASSERT_NE(std::setlocale(LC_ALL, GetParam().utf8 ? "C.UTF-8" : "C"), nullptr);
        // An input that is not a terminal lets the test run without one, and no key can reach it.
        input_ = std::fopen("/dev/null", "r");
        ASSERT_NE(input_, nullptr);
        screen_ = newterm(GetParam().terminal, output_.Stream(), input_);
        ASSERT_NE(screen_, nullptr);
        // The size has to be imposed, as no real window stands behind the stream. It also has to
        // be in place before the test body creates the renderer.
        resizeterm(GetParam().rows, GetParam().columns);
        // A terminal without colours, such as vt100, skips this. Elsewhere start_color must come
        // before any colour pair is set up, and use_default_colors allows pairs with the
        // terminal's own colours.
        if (has_colors()) {
            start_color();
            use_default_colors();
        }
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when an assertion in SetUp has failed, so the screen and
        // the input may still be null here.
        if (screen_ != nullptr) {
            endwin();
            delscreen(screen_);
        }
        if (input_ != nullptr) {
            std::fclose(input_);
        }
        // The locale belongs to the whole process, so it is put back for the tests that follow.
        std::setlocale(LC_ALL, "C");
    }

    // Has to outlive the curses screen, which writes to its stream. TearDown deletes the screen
    // before the members are destroyed.
    CursesOutput output_;
    std::FILE* input_ = nullptr;
    SCREEN* screen_ = nullptr;
};

void Write(ScreenModel& model, const std::vector<Placed>& placed, int border,
           const Cursor& cursor) {
    for (const Placed& p : placed) {
        // Colours and position are set before the character, since PutChar takes neither. The
        // border goes along each time because SetColours sets all three.
        model.SetColours(p.foreground, p.background, border);
        model.MoveCursor(p.row, p.column);
        model.PutChar(p.code);
    }
    model.SetColours(7, 0, border);
    // The cursor is placed last, because writing the characters has moved it.
    model.MoveCursor(cursor.row, cursor.column);
    model.SetCursorVisible(cursor.visible);
}

TEST_P(RendererTest, TheTerminalShowsTheScreen) {
    const RendererCase& c = GetParam();
    Renderer renderer(c.utf8);
    ScreenModel model;
    Write(model, c.placed, c.border, c.cursor);
    renderer.Draw(model, c.blinkVisible);
    // The second frame uses the same model and renderer, so cells missing from thenPlaced keep
    // their contents: the B at 1,2 must still show after the A beside it became a C.
    if (c.thenBorder >= 0) {
        Write(model, c.thenPlaced, c.thenBorder, c.cursor);
        renderer.Draw(model, c.blinkVisible);
    }
    test::VtScreen terminal(c.rows, c.columns);
    // The emulator reads everything sent since newterm in one go, so the checks see the state
    // after the last frame. What endwin sends comes only later, in TearDown.
    terminal.Feed(output_.Take());

    for (const Shown& s : c.shown) {
        const test::VtCell& cell = terminal.At(s.row, s.column);
        EXPECT_EQ(static_cast<std::uint32_t>(cell.glyph), static_cast<std::uint32_t>(s.glyph))
            << "at " << s.row << "," << s.column;
        const test::VtAttribute expected = Expected(s, c.terminal, c.depth);
        EXPECT_EQ(cell.attribute.foreground, expected.foreground)
            << "at " << s.row << "," << s.column;
        EXPECT_EQ(cell.attribute.background, expected.background)
            << "at " << s.row << "," << s.column;
        EXPECT_EQ(cell.attribute.bold, expected.bold) << "at " << s.row << "," << s.column;
        EXPECT_EQ(cell.attribute.reverse, expected.reverse) << "at " << s.row << "," << s.column;
        // Blinking comes from drawing or hiding the glyph according to the phase passed to Draw,
        // so the terminal's own blink attribute must stay off.
        EXPECT_FALSE(cell.attribute.blink) << "at " << s.row << "," << s.column;
    }
    EXPECT_EQ(terminal.CursorVisible(), c.shownCursor.visible);
    // A hidden cursor has no position worth comparing, which is why such cases can give 0,0.
    if (c.shownCursor.visible) {
        EXPECT_EQ(terminal.CursorRow(), c.shownCursor.row);
        EXPECT_EQ(terminal.CursorColumn(), c.shownCursor.column);
    }
}

// Shared by three cases, which show the same cells in 256 colours, in eight and in none.
const std::vector<Placed> someCells{
    {1, 1, 'A', 14, 1},
    {2, 5, 0xC9, 15, 4},   // double top left corner
    {2, 6, 0xCD, 15, 4},   // double horizontal line
    {12, 40, 0x03, 4, 7},  // heart
    {25, 79, 'z', 0, 3},
    {25, 80, 'Z', 10, 6},  // the bottom right corner, which must not scroll the terminal
};

// On 30 by 100, the 25 by 80 screen is moved by (30 - 25) / 2 = 2 rows and (100 - 80) / 2 = 10
// columns, so its last cell shows at 27,90 and a cursor at 10,20 shows at 12,30. With 24 rows the
// model's row 25 is left out, and a cursor on it is hidden. In the hidden blink phase the cell is
// a space in the background colour, 1 on 1. The notice for a terminal that is too small uses the
// terminal's own colours, hence -1.
INSTANTIATE_TEST_SUITE_P(
    Frames, RendererTest,
    testing::Values(
        RendererCase{.name = "GlyphsColoursAndCursorOnEightyByTwentyFive",
                     .placed = someCells,
                     .cursor = {18, 39, true},
                     .shown = {{1, 1, U'A', 14, 1},
                               {1, 2, U' ', 7, 0},
                               {2, 5, U'╔', 15, 4},
                               {2, 6, U'═', 15, 4},
                               {12, 40, U'♥', 4, 7},
                               {25, 79, U'z', 0, 3},
                               {25, 80, U'Z', 10, 6}},
                     .shownCursor = {18, 39, true}},
        RendererCase{.name = "EightColoursShowBrightAsBold",
                     .terminal = "xterm",
                     .depth = ColourDepth::standard8,
                     .placed = someCells,
                     .shown = {{1, 1, U'A', 14, 1}, {12, 40, U'♥', 4, 7}, {25, 80, U'Z', 10, 6}}},
        RendererCase{.name = "NoColoursShowABackgroundInReverse",
                     .terminal = "vt100",
                     .depth = ColourDepth::none,
                     .placed = someCells,
                     .cursor = {5, 5, true},
                     .shown = {{1, 1, U'A', 14, 1}, {1, 2, U' ', 7, 0}, {25, 79, U'z', 0, 3}},
                     .shownCursor = {5, 5, true}},
        RendererCase{
            .name = "WithoutUnicodeLinesComeFromTheLineDrawingSet",
            .utf8 = false,
            .placed = {{3, 3, 0xC4, 7, 0}, {3, 4, 0xB3, 7, 0}, {3, 5, 0x82, 7, 0}},
            .shown = {{3, 3, U'─', 7, 0},
                      {3, 4, U'│', 7, 0},
                      {3, 5, static_cast<char32_t>(Cp437NarrowGlyph(0x82).character), 7, 0}}},
        RendererCase{.name = "HiddenBlinkPhaseShowsTheBackground",
                     .blinkVisible = false,
                     .placed = {{5, 10, 'X', 16 + 15, 1}, {5, 11, 'Y', 15, 1}},
                     .shown = {{5, 10, U' ', 1, 1}, {5, 11, U'Y', 15, 1}}},
        RendererCase{.name = "VisibleBlinkPhaseShowsTheGlyph",
                     .placed = {{5, 10, 'X', 16 + 15, 1}},
                     .shown = {{5, 10, U'X', 15, 1}}},
        RendererCase{.name = "ALargerTerminalCentresTheScreenInTheBorderColour",
                     .rows = 30,
                     .columns = 100,
                     .border = 2,
                     .placed = {{1, 1, 'A', 14, 1}, {25, 80, 'Z', 10, 6}},
                     .cursor = {10, 20, true},
                     .shown = {{1, 1, U' ', 2, 2},
                               {3, 10, U' ', 2, 2},
                               {3, 11, U'A', 14, 1},
                               {27, 90, U'Z', 10, 6},
                               {27, 91, U' ', 2, 2},
                               {30, 100, U' ', 2, 2}},
                     .shownCursor = {12, 30, true}},
        RendererCase{.name = "ALaterFrameShowsWhatChangedAndTheNewBorder",
                     .rows = 30,
                     .columns = 100,
                     .border = 2,
                     .placed = {{1, 1, 'A', 14, 1}, {1, 2, 'B', 14, 1}},
                     .thenPlaced = {{1, 1, 'C', 12, 3}},
                     .thenBorder = 5,
                     .shown = {{1, 1, U' ', 5, 5},
                               {3, 10, U' ', 5, 5},
                               {3, 11, U'C', 12, 3},
                               {3, 12, U'B', 14, 1},
                               {30, 100, U' ', 5, 5}}},
        RendererCase{.name = "TwentyFourRowsShowTheTextRowsAlone",
                     .rows = 24,
                     .placed = {{1, 1, 'A', 14, 1}, {24, 80, 'Y', 7, 0}, {25, 1, 'Z', 7, 0}},
                     .cursor = {25, 5, true},
                     .shown = {{1, 1, U'A', 14, 1}, {24, 80, U'Y', 7, 0}},
                     .shownCursor = {0, 0, false}},
        RendererCase{.name = "ATooSmallTerminalShowsANotice",
                     .rows = 20,
                     .columns = 60,
                     .placed = {{1, 1, 'A', 14, 1}},
                     .cursor = {1, 2, true},
                     .shown = {{1, 1, U' ', -1}, {11, 10, U'P', -1}, {11, 50, U'4', -1}},
                     .shownCursor = {0, 0, false}}),
    [](const testing::TestParamInfo<RendererCase>& param) { return param.param.name; });

}  // namespace
}  // namespace noughts
