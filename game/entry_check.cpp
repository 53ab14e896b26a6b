#include "game/entry_check.hpp"

namespace noughts {

void CheckDigitEntry(GameState& state, TextView entry) {
    state.entryLength = static_cast<int>(entry.size());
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

}  // namespace noughts
