// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/support/scripted_picker.hpp"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

namespace noughts::test {

// Answers requests for a square from a queue that a test fills, and turns a pick the test ruled
// out into an exception. Pick records the offered set, runs the hook, then takes the front of the
// queue; with the queue empty it either fails or falls back on LowestSquare. Square numbers serve
// directly as positions in the set, which leaves 0 free to mean that no square was found.
SquareSet Squares(std::initializer_list<int> squares) {
    SquareSet set;
    for (const int square : squares) {
        set.set(static_cast<std::size_t>(square));
    }
    return set;
}

int LowestSquare(const SquareSet& squares) {
    for (int square = 1; square <= 9; ++square) {
        if (squares.test(static_cast<std::size_t>(square))) {
            return square;
        }
    }
    return 0;
}

ScriptedPicker::ScriptedPicker(std::deque<int> queue, Unqueued unqueued)
    : queued(std::move(queue)), unqueued_(unqueued) {}

int ScriptedPicker::Pick(const SquareSet& allowed) {
    offered.push_back(allowed);
    if (onPick) {
        // Runs before the queue is looked at, so the hook can still queue the answer to this very
        // pick.
        onPick();
    }
    if (!queued.empty()) {
        const int square = queued.front();
        queued.pop_front();
        // The range check comes first, so that test is not asked about a negative number cast to a
        // huge size_t.
        if (square < 1 || square > 9 || !allowed.test(static_cast<std::size_t>(square))) {
            throw std::logic_error("the queued square " + std::to_string(square) +
                                   " is not one of " + allowed.to_string());
        }
        return square;
    }
    if (unqueued_ == Unqueued::fail) {
        throw std::logic_error("a pick from " + allowed.to_string() +
                               " that the test did not expect");
    }
    const int square = LowestSquare(allowed);
    if (square == 0) {
        throw std::logic_error("a pick from no square at all");
    }
    return square;
}

}  // namespace noughts::test
