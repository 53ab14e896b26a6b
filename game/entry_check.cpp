// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/entry_check.hpp"

namespace noughts {

void CheckDigitEntry(GameState& state, TextView entry) {
    state.entryLength = static_cast<int>(entry.size());
    // The length is tested first because front() needs at least one character; an empty entry is
    // refused here with length 0.
    if (state.entryLength != 1) {
        state.entryError = 1;
        return;
    }
    const auto code = static_cast<unsigned char>(entry.front());
    if (code < '0' || code > '9') {
        state.entryError = 1;
    }
}

void RejectEntry(GameState& state, Console& console) {
    console.Beep();
    state.rejected = 1;
}

std::optional<int> TakeDigitAnswer(GameState& state, Console& console, TextView answer, int row,
                                   int answerColumn) {
    CheckDigitEntry(state, answer);
    if (state.entryError == 1) {
        // CheckDigitEntry only ever sets this flag, so left at 1 it would refuse the next valid
        // digit too.
        state.entryError = 0;
        console.MoveCursor(row, answerColumn);
        // Blanks as many cells as were typed, two for "12".
        console.WriteSpaces(state.entryLength);
        RejectEntry(state, console);
    }
    if (state.rejected == 1) {
        state.rejected = 0;
        return std::nullopt;
    }
    // One digit is certain here, so '2' gives 2.
    return answer.front() - '0';
}

void BlankRefusedDigit(Console& console, int row, int answerColumn) {
    console.MoveCursor(row, answerColumn);
    console.WriteSpaces(1);
}

}  // namespace noughts
