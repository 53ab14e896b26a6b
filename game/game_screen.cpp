// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/game_screen.hpp"

#include <optional>

#include "console/number_text.hpp"
#include "console/screen_model.hpp"
#include "game/colours.hpp"
#include "game/entry_check.hpp"
#include "game/texts.hpp"

namespace noughts {

namespace {

constexpr int gridRow = 6;
constexpr int gridColumn = 35;
constexpr int leftBoxColumn = 1;
constexpr int rightBoxColumn = 58;
constexpr int boxWidth = 22;
constexpr int promptRow = 18;
// What ReadField shows after its prompt; the answer is typed right after it.
constexpr TextView fieldMarker = "? ";
constexpr int answerColumn = static_cast<int>(texts::starterPrompt.size() + fieldMarker.size()) + 1;

void DrawScoreBox(Console& console, int column, TextView label, float points) {
    console.MoveCursor(1, column);
    console.WriteText(texts::boxTop, true);
    console.MoveCursor(2, column);
    console.WriteText(label, false);
    // The number as WriteNumber writes it, and the blanks after it.
    const Text written = NumberText(points) + ' ' + Text(texts::afterPoints);
    const auto room = static_cast<std::size_t>(ScreenModel::columns + 1 - column) - label.size();
    if (written.size() <= room) {
        console.WriteNumber(points, false);
        console.WriteText(texts::afterPoints, true);
    } else {
        // Past the screen's last column the console would write the number, or the blanks
        // after it, on the next row, over the left box's bottom line: only what fits on this
        // row is written, with no line end.
        console.WriteText(TextView(written).substr(0, room), false);
    }
    // The right wall goes on last, so that a long number cannot wipe it out.
    console.MoveCursor(2, column + boxWidth - 1);
    console.WriteText(texts::boxWall, true);
    console.MoveCursor(3, column);
    console.WriteText(texts::boxBottom, true);
}

// The cleared game screen: grid, score boxes and cell labels.
void DrawGameScreen(const GameState& state, Console& console) {
    console.ClearScreen();
    console.MoveCursor(gridRow, gridColumn);
    console.WriteText(texts::gridCellRow, true);
    for (TextView row :
         {texts::gridDivider, texts::gridCellRow, texts::gridDivider, texts::gridCellRow}) {
        console.TabTo(gridColumn);
        console.WriteText(row, true);
    }
    DrawScoreboard(state, console);
    // Each label is written one column to the left of its cell: the number text puts a blank
    // in front of the digit, so the digit lands on the cell itself, where the mark will go.
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            const int square = state.labelBase[r] + c;
            console.MoveCursor(state.cellRow[square], state.cellCol[square] - 1);
            console.WriteNumber(static_cast<float>(square), true);
        }
    }
}

}  // namespace

Stage StartGame(GameContext& context) {
    DrawGameScreen(context.state, context.console);
    return Stage::AskStarter;
}

void DrawScoreboard(const GameState& state, Console& console) {
    console.SetColour(colour::white, colour::brown);
    DrawScoreBox(console, leftBoxColumn, texts::yourPoints, state.playerPoints);
    DrawScoreBox(console, rightBoxColumn, texts::myPoints, state.computerPoints);
    console.SetColour(colour::lightGreen);
}

Stage AskStarter(GameContext& context) {
    Console& console = context.console;
    GameState& state = context.state;

    for (;;) {
        console.MoveCursor(promptRow, 1);
        const auto scrollsBefore = console.Screen().ScrollCount();
        const std::optional<Text> answer = console.ReadField(texts::starterPrompt);
        if (!answer) {
            return Stage::End;
        }
        if (console.Screen().ScrollCount() != scrollsBefore) {
            // Every "Redo from start" of the field entry moves the prompt three rows down, and
            // the third one scrolls the grid away from the cells the marks are drawn on. The
            // board is still empty here, so the game screen is drawn again, with the answer
            // on the prompt's own row, before the answer is looked at.
            DrawGameScreen(state, console);
            console.MoveCursor(promptRow, 1);
            console.WriteText(Text(texts::starterPrompt) + Text(fieldMarker) + *answer, false);
        }
        const auto digit = TakeDigitAnswer(state, console, *answer, promptRow, answerColumn);
        if (!digit) {
            continue;
        }
        state.starter = *digit;
        if (state.starter > 2) {
            BlankRefusedDigit(console, promptRow, answerColumn);
            continue;
        }
        if (state.starter == 0) {
            console.EndProgram();
            return Stage::End;
        }
        state.moveCount = 0;
        return state.starter == 2 ? Stage::ComputerTurn : Stage::PlayerTurn;
    }
}

}  // namespace noughts
