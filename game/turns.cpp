// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/turns.hpp"

#include <cassert>

#include "game/colours.hpp"
#include "game/entry_check.hpp"
#include "game/line_check.hpp"
#include "game/texts.hpp"
#include "player/choosers.hpp"

namespace noughts {

namespace {

constexpr int promptRow = 18;
constexpr int entryColumn = 41;  // just after the 40 characters of the prompt
constexpr int messageRow = 22;
constexpr int messageColumn = 25;
constexpr int messageEraseLength = 32;

constexpr int firstToneHz = 523;
constexpr float firstToneTicks = 0.1f;
constexpr int secondToneHz = 196;
constexpr float secondToneTicks = 0.5f;

constexpr int centre = 5;

}  // namespace

Stage PlayerTurn(GameContext& context) {
    Console& console = context.console;
    GameState& state = context.state;

    int square = 0;
    for (;;) {
        console.SetColour(colour::yellow);
        console.MoveCursor(promptRow, 1);
        const Text entry = console.ReadLine(texts::movePrompt);
        CheckDigitEntry(state, entry);
        console.MoveCursor(promptRow, entryColumn);
        console.WriteSpaces(state.entryLength);
        if (state.entryError == 1) {
            state.entryError = 0;
            RejectEntry(state, console);
        }
        if (state.rejected == 1) {
            state.rejected = 0;
            continue;
        }
        square = entry.front() - '0';
        if (square == 0) {
            RejectEntry(state, console);
            state.rejected = 0;
            continue;
        }
        if (state.board[square] != Empty) {
            ReportImpossibleMove(console);
            continue;
        }
        break;
    }

    console.SetColour(colour::lightCyan);
    console.MoveCursor(state.cellRow[square], state.cellCol[square]);
    console.WriteText(texts::playerMark, true);
    state.board[square] = PlayerMark;
    ++state.moveCount;
    // At strength 3 the first off-centre square fixes the board's orientation for the book.
    if (state.level == 3 && state.firstOffCentre == 0 && square != centre) {
        state.firstOffCentre = square;
    }

    CheckLines(state, PlayerMark);
    if (state.lineFound == 1) {
        return Stage::ShowPlayerWin;
    }
    if (state.moveCount == 9) {
        return Stage::ShowDraw;
    }
    return Stage::ComputerTurn;
}

Stage ComputerTurn(GameContext& context) {
    GameState& state = context.state;
    assert(state.moveCount < 9);
    if (state.level == 1) {
        state.computerSquare = ChooseWeak(state, context.draw);
    } else if (state.level == 2) {
        state.computerSquare = ChooseMedium(state, context.draw);
    } else {
        state.computerSquare = ChooseUnbeatable(state, context.draw);
    }
    return Stage::PlaceComputerMark;
}

Stage PlaceComputerMark(GameContext& context) {
    Console& console = context.console;
    GameState& state = context.state;
    const int square = state.computerSquare;
    assert(square >= 1 && square <= 9 && state.board[square] == Empty);

    console.PlayTone(firstToneHz, firstToneTicks);
    console.PlayTone(secondToneHz, secondToneTicks);
    console.SetColour(colour::yellow);
    console.MoveCursor(state.cellRow[square], state.cellCol[square]);
    console.WriteText(texts::computerMark, true);
    state.board[square] = ComputerMark;
    ++state.moveCount;

    CheckLines(state, ComputerMark);
    if (state.lineFound == 1) {
        return Stage::ShowComputerWin;
    }
    if (state.moveCount == 9) {
        return Stage::ShowDraw;
    }
    return Stage::PlayerTurn;
}

void ReportImpossibleMove(Console& console) {
    console.SetColour(colour::lightMagenta);
    console.MoveCursor(messageRow, messageColumn);
    console.WriteText(texts::impossibleMove, true);
    console.Beep();
    console.WaitKey();
    console.MoveCursor(messageRow, messageColumn);
    console.WriteSpaces(messageEraseLength);
}

}  // namespace noughts
