// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <optional>

#include "console/console.hpp"
#include "model/game_state.hpp"

namespace noughts {

// The one check of typed answers: entryLength becomes the entry's length, and entryError
// becomes 1 unless the entry is a single digit 0..9. It never clears entryError.
void CheckDigitEntry(GameState& state, TextView entry);

// The answer to a refused entry: a beep, then rejected = 1.
void RejectEntry(GameState& state, Console& console);

// The first steps of the strength and who-starts prompts, whose answer was typed from
// (row, answerColumn): an answer that is not a single digit is blanked there and refused
// with a beep, and nothing is returned, so that the prompt asks again; otherwise the digit.
std::optional<int> TakeDigitAnswer(GameState& state, Console& console, TextView answer, int row,
                                   int answerColumn);

// Blanks the one digit typed at (row, answerColumn) that the prompt's range refuses; no beep.
void BlankRefusedDigit(Console& console, int row, int answerColumn);

}  // namespace noughts
