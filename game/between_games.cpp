// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/between_games.hpp"

#include <optional>

#include "console/key.hpp"
#include "game/colours.hpp"
#include "game/game_screen.hpp"
#include "game/pointer_targets.hpp"
#include "game/texts.hpp"

namespace noughts {

namespace {

// Shared by the cursor move and the click target, so that the cells that light up are those the
// prompt is written on.
constexpr int promptRow = 23;
constexpr int promptColumn = 6;

}  // namespace

Stage BetweenGames(GameContext& context) {
    Console& console = context.console;
    GameState& state = context.state;

    state.board.fill(Empty);
    state.firstOffCentre = 0;
    // The flag is cleared along with the restore, so a level chosen afterwards is not overwritten
    // before the next game.
    if (state.levelRestorePending == 1) {
        state.levelRestorePending = 0;
        state.level = Strength::Unbeatable;
    }
    // Goes before the prompt's cursor and colours are set, since it changes both.
    DrawScoreboard(state, console);
    console.MoveCursor(promptRow, promptColumn);
    console.SetColour(colour::magenta, colour::green);
    console.WriteText(texts::betweenGamesPrompt, true);

    std::optional<Text> answer;
    {
        // A click is a key other than those the prompt names: the next game.
        const PointerTargetScope anyKey(
            console, AnyKeyTarget(TextCells(promptRow, promptColumn,
                                            static_cast<int>(texts::betweenGamesPrompt.size()))));
        answer = console.WaitKey();
    }
    if (!answer) {
        return Stage::End;
    }
    const Text& key = *answer;
    // StartGame clears the screen and draws the grid without choosing colours, so the prompt's
    // magenta on green must not be left set.
    console.SetColour(colour::lightGreen, colour::brown);
    if (key == "c" || key == "C") {
        return Stage::SelectLevel;
    }
    if (key == "0") {
        state.playerPoints = 0.0f;
        state.computerPoints = 0.0f;
        return Stage::SelectLevel;
    }
    if (key == Text(1, static_cast<char>(keycode::escape))) {
        console.EndProgram();
        return Stage::End;
    }
    // Enter, which a click types, matches none of the tests above and ends up here.
    return Stage::StartGame;
}

}  // namespace noughts
