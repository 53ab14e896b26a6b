#pragma once

#include "console/console.hpp"
#include "game/game_state.hpp"

namespace noughts {

// The one check of typed answers: entryLength becomes the entry's length, and entryError
// becomes 1 unless the entry is a single digit 0..9. It never clears entryError.
void CheckDigitEntry(GameState& state, TextView entry);

// The answer to a refused entry: a beep, then rejected = 1.
void RejectEntry(GameState& state, Console& console);

}  // namespace noughts
