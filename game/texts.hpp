// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>

#include "console/text.hpp"
#include "game/fixed_text.hpp"
#include "player/strength_table.hpp"

namespace noughts::texts {

// Every text the game shows, as code page 437 bytes. Texts with box-drawing or symbol codes
// are assembled from the cp437 constants, so no glyph depends on the source file's encoding.

namespace glyph {
// Each view points at the constant itself. The length 1 is given because a lone character has no
// terminating null to measure by.
inline constexpr TextView guillemet{&cp437::guillemet, 1};
inline constexpr TextView blackSquare{&cp437::blackSquare, 1};
inline constexpr TextView vertical{&cp437::boxVertical, 1};
inline constexpr TextView cross{&cp437::boxCross, 1};
inline constexpr TextView topLeft{&cp437::boxTopLeft, 1};
inline constexpr TextView topRight{&cp437::boxTopRight, 1};
inline constexpr TextView bottomLeft{&cp437::boxBottomLeft, 1};
inline constexpr TextView bottomRight{&cp437::boxBottomRight, 1};
// These two own their characters, unlike the views above, so they are named objects: the pieces
// joined below take views of them.
inline constexpr auto threeHorizontal = RepeatText<3>(cp437::boxHorizontal);
inline constexpr auto twentyHorizontal = RepeatText<20>(cp437::boxHorizontal);
}  // namespace glyph

namespace built {
using namespace glyph;

// The strength prompt offers the rows of the strength table, digit and name, in their order:
// "Choose level (1=Weak,2=Medium,3=Unbeatable) »". `put` takes the pieces one by one.
constexpr void WriteLevelPrompt(auto&& put) {
    put("Choose level (");
    // The comma goes before each row but the first, so none trails after the last, whatever the
    // table's length.
    for (std::size_t i = 0; i < strengthTable.size(); ++i) {
        if (i > 0) {
            put(",");
        }
        put(TextView{&strengthTable[i].digit, 1});
        put("=");
        put(strengthTable[i].name);
    }
    put(") ");
    put(guillemet);
}
// Runs the writer once just to add up the piece sizes. With the present table that is 14 + 6 + 1 +
// 8 + 1 + 12 + 2 + 1 = 45. A longer strength name lengthens the prompt, and the answer column in
// the title stage moves with it.
constexpr std::size_t LevelPromptLength() {
    std::size_t length = 0;
    WriteLevelPrompt([&length](TextView piece) { length += piece.size(); });
    return length;
}
// The second run of the same writer fills a buffer of exactly the measured length. Both runs must
// yield the same pieces; since this is evaluated at compile time, writing past the end of the
// buffer would fail to compile.
inline constexpr auto levelPrompt = [] {
    FixedText<LevelPromptLength()> text{};
    std::size_t length = 0;
    WriteLevelPrompt([&](TextView piece) {
        for (char c : piece) {
            text.chars[length++] = c;
        }
    });
    return text;
}();
// The template argument is the total length in characters: 3 + 1 + 3 + 1 + 3 = 11. It has to be
// changed together with the pieces.
inline constexpr auto gridCellRow = JoinText<11>({"   ", vertical, "   ", vertical, "   "});
inline constexpr auto gridDivider = JoinText<11>(
    {threeHorizontal.View(), cross, threeHorizontal.View(), cross, threeHorizontal.View()});
// 1 + 20 + 1 = 22 columns, the width of the score boxes.
inline constexpr auto boxTop = JoinText<22>({topLeft, twentyHorizontal.View(), topRight});
inline constexpr auto boxBottom = JoinText<22>({bottomLeft, twentyHorizontal.View(), bottomRight});
inline constexpr auto yourPoints = JoinText<15>({vertical, " Your points: "});
// The two blanks before the colon make this as long as the player's label, 15 characters with the
// wall, so both scores start at the same distance from their wall.
inline constexpr auto myPoints = JoinText<15>({vertical, " My points  : "});
// 39 characters and the guillemet, which puts the typed move on column 41.
inline constexpr auto movePrompt =
    JoinText<40>({"Give me your move (number from 1 to 9) ", guillemet});
inline constexpr auto playerBannerLeft = JoinText<4>({blackSquare, "YOU"});
inline constexpr auto computerBannerLeft = JoinText<2>({blackSquare, "I"});
// Four characters, as wide as the player's "WIN!".
inline constexpr auto computerBannerRight = JoinText<4>({"WIN", blackSquare});
}  // namespace built

// --- Title screen
inline constexpr TextView presenterLine = "       noughts presents:";
inline constexpr TextView titleLine = "           D    W    E    X       vestridane         (1990)";
inline constexpr TextView creditLine = "Made by the noughts team";
// Has no trailing blanks: the noughts continue on the same row, and their five leading blanks make
// the gap between the groups.
inline constexpr TextView titleCrosses = "            x   x   x";
inline constexpr TextView titleNoughts = "     o   o   o";
// How to play, for a newcomer: rows 15 and 16, 72 and 68 characters.
inline constexpr TextView firstNotice =
    "   Type the number of a square, 1 to 9, then Enter. Three in a row wins!";
inline constexpr TextView secondNotice =
    "   Between games: C new level, 0 new score, Esc quits, other: replay";
// The views from here on refer to the arrays in built, which last for the whole program, so they
// can be passed around freely.
inline constexpr TextView levelPrompt = built::levelPrompt.View();

// --- Game screen
inline constexpr TextView gridCellRow = built::gridCellRow.View();
inline constexpr TextView gridDivider = built::gridDivider.View();
inline constexpr TextView boxTop = built::boxTop.View();
inline constexpr TextView boxBottom = built::boxBottom.View();
inline constexpr TextView boxWall = glyph::vertical;
inline constexpr TextView yourPoints = built::yourPoints.View();
inline constexpr TextView myPoints = built::myPoints.View();
// Two blanks are enough to cover a score that was two characters longer, as when 1.5 gives way to
// 2.
inline constexpr TextView afterPoints = "  ";
// Ends in a blank in place of the guillemet, which keeps the answer apart from the bracket.
inline constexpr TextView starterPrompt = "Who starts (0=EXIT,1=YOU,2=I) ";

// --- Turns
inline constexpr TextView movePrompt = built::movePrompt.View();
inline constexpr TextView impossibleMove = "Impossible move. Press a key";
inline constexpr TextView playerMark = "x";
inline constexpr TextView computerMark = "o";

// --- Results
inline constexpr TextView playerBannerLeft = built::playerBannerLeft.View();
inline constexpr TextView playerBannerRight = "WIN!";
inline constexpr TextView computerBannerLeft = built::computerBannerLeft.View();
inline constexpr TextView computerBannerRight = built::computerBannerRight.View();
inline constexpr TextView drawBanner = "D R A W !";

// --- Between games
inline constexpr TextView betweenGamesPrompt =
    "Press a key or 'C' for changing level or '0' for reinitialize points";

}  // namespace noughts::texts
