// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

#include "player/square_picker.hpp"

namespace noughts::test {

// The set of the given squares (1..9).
SquareSet Squares(std::initializer_list<int> squares);

// The lowest square of `squares`, 0 when there is none.
int LowestSquare(const SquareSet& squares);

// The computer's picks under the test's control: each pick answers with the next queued
// square, which must be one of those offered. Once the queue is empty, a pick answers with
// the lowest square offered, or, with `Unqueued::fail`, fails the test: the test expects the
// rule alone to decide. Every offered set is remembered.
//
// A failure is an exception (std::logic_error), which GoogleTest reports with its message.
class ScriptedPicker final : public SquarePicker {
public:
    enum class Unqueued { takeLowest, fail };

    explicit ScriptedPicker(std::deque<int> queue = {}, Unqueued unqueued = Unqueued::takeLowest);

    int Pick(const SquareSet& allowed) override;

    std::deque<int> queued{};
    std::vector<SquareSet> offered{};
    std::function<void()> onPick{};  // called at every pick

private:
    Unqueued unqueued_ = Unqueued::takeLowest;
};

}  // namespace noughts::test
