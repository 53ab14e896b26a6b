// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/random_generator.hpp"

#include <cstring>

namespace noughts {

namespace {
constexpr std::uint64_t modulus = std::uint64_t{1} << 24;
constexpr std::uint64_t multiplier = 16598013;
constexpr std::uint64_t increment = 12820163;
}  // namespace

float RandomGenerator::Next() {
    state_ = static_cast<std::uint32_t>((state_ * multiplier + increment) % modulus);
    return static_cast<float>(state_) / static_cast<float>(modulus);
}

void RandomGenerator::Reseed(float secondsSinceMidnight) {
    // The seed mixes the two upper 16-bit words of the double: the word with the sign and the
    // exponent, and the one below it that holds the top of the mantissa.
    // (memcpy rather than std::bit_cast, which the browser build's C++ library lacks.)
    const double widened = secondsSinceMidnight;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &widened, sizeof bits);
    const auto w3 = static_cast<std::uint32_t>(bits >> 48) & 0xFFFF;
    const auto w2 = static_cast<std::uint32_t>(bits >> 32) & 0xFFFF;
    state_ = ((w2 ^ w3) << 8) | (state_ & 0xFF);
}

float RandomGenerator::SecondsSinceMidnight(const TimeOfDay& time) {
    const int hundredths =
        ((time.hours * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths;
    // At most 8640000, exact in single precision, so the division rounds only once.
    return static_cast<float>(hundredths) / 100.0f;
}

}  // namespace noughts
