// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/turns.hpp"

#include <cassert>
#include <optional>

#include "game/colours.hpp"
#include "game/entry_check.hpp"
#include "game/line_check.hpp"
#include "game/pointer_targets.hpp"
#include "game/texts.hpp"
#include "model/first_off_centre.hpp"
#include "player/strength_table.hpp"

namespace noughts {

namespace {

constexpr int promptRow = 18;
// ReadLine echoes the entry right after the prompt.
constexpr int entryColumn = static_cast<int>(texts::movePrompt.size()) + 1;
constexpr int messageRow = 22;
constexpr int messageColumn = 25;
constexpr int messageEraseLength = 32;

constexpr int firstToneHz = 523;
constexpr float firstToneTicks = 0.1f;
constexpr int secondToneHz = 196;
constexpr float secondToneTicks = 0.5f;

// The rules of a mark, the same for both sides but for the orientation rule: the player's marks
// go through it here, the computer's through the Unbeatable chooser when it picks them.
Stage RecordMark(GameState& state, int square, CellValue mark) {
    assert(square >= 1 && square <= 9 && state.board[square] == Empty);
    state.board[square] = mark;
    ++state.moveCount;
    if (mark == PlayerMark) {
        RecordFirstOffCentre(state, square);
    }
    CheckLines(state, mark);
    if (state.lineFound == 1) {
        return mark == PlayerMark ? Stage::ShowPlayerWin : Stage::ShowComputerWin;
    }
    // The line comes first: a ninth mark that completes one is a win.
    if (state.moveCount == 9) {
        return Stage::ShowDraw;
    }
    return mark == PlayerMark ? Stage::ComputerTurn : Stage::PlayerTurn;
}

}  // namespace

Stage PlayerTurn(GameContext& context) {
    Console& console = context.console;
    GameState& state = context.state;

    int square = 0;
    for (;;) {
        console.SetColour(colour::yellow);
        console.MoveCursor(promptRow, 1);
        std::optional<Text> answer;
        {
            const PointerTargetScope squares(console, SquareTargets(state));
            answer = console.ReadLine(texts::movePrompt);
        }
        if (!answer) {
            return Stage::End;
        }
        const Text& entry = *answer;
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
            // The digit 0 passes the entry check but names no square: it is answered with the
            // beep of a refused entry. RejectEntry also sets `rejected`, and left at 1 it would
            // refuse the next answer as well, however good, so it is put back at once and the
            // prompt simply asks again.
            RejectEntry(state, console);
            state.rejected = 0;
            continue;
        }
        if (state.board[square] != Empty) {
            if (!ReportImpossibleMove(console)) {
                return Stage::End;
            }
            continue;
        }
        break;
    }

    console.SetColour(colour::lightCyan);
    console.MoveCursor(state.cellRow[square], state.cellCol[square]);
    console.WriteText(texts::playerMark, true);
    return RecordPlayerMark(state, square);
}

Stage ComputerTurn(GameContext& context) {
    GameState& state = context.state;
    assert(state.moveCount < 9);
    // The chooser is looked up at every turn: after a fall-back of the Unbeatable strength
    // the rest of the game is Medium play.
    state.computerSquare = RowOf(state.level).choose(state, context.picker);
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
    return RecordComputerMark(state);
}

bool ReportImpossibleMove(Console& console) {
    console.SetColour(colour::lightMagenta);
    console.MoveCursor(messageRow, messageColumn);
    console.WriteText(texts::impossibleMove, true);
    {
        // From the message on, a click is the key it asks for, during the beep as well.
        const PointerTargetScope anyKey(
            console, AnyKeyTarget(TextCells(messageRow, messageColumn,
                                            static_cast<int>(texts::impossibleMove.size()))));
        console.Beep();
        if (!console.WaitKey()) {
            return false;
        }
    }
    console.MoveCursor(messageRow, messageColumn);
    console.WriteSpaces(messageEraseLength);
    return true;
}

Stage RecordPlayerMark(GameState& state, int square) {
    return RecordMark(state, square, PlayerMark);
}

Stage RecordComputerMark(GameState& state) {
    return RecordMark(state, state.computerSquare, ComputerMark);
}

}  // namespace noughts
