// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <initializer_list>

#include "console/text.hpp"

namespace noughts {

// A text of N code page 437 bytes built at compile time, for texts that mix plain characters
// with the box-drawing and symbol codes.
template <std::size_t N>
struct FixedText {
    std::array<char, N> chars{};

    constexpr TextView View() const { return TextView{chars.data(), N}; }
};

// The pieces one after the other; together they must be exactly N characters long.
template <std::size_t N>
constexpr FixedText<N> JoinText(std::initializer_list<TextView> pieces) {
    FixedText<N> text{};
    std::size_t length = 0;
    for (TextView piece : pieces) {
        for (char c : piece) {
            assert(length < N);
            text.chars[length++] = c;
        }
    }
    assert(length == N);
    return text;
}

// N times the character `c`.
template <std::size_t N>
constexpr FixedText<N> RepeatText(char c) {
    FixedText<N> text{};
    text.chars.fill(c);
    return text;
}

}  // namespace noughts
