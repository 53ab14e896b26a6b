// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/number_text.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace noughts {

namespace {

// Digits of a magnitude in scientific form: digits[0] is the leading digit, exponent the power
// of ten that it stands for.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

// The exact decimal expansion of a float: every float is a dyadic fraction whose expansion
// ends within 112 significant digits, and the C library's printf (glibc's and the browser
// build's musl alike) prints digits exactly. The character after the first digit is the
// locale's decimal point, whatever it is.
DecimalDigits ExactDigits(float magnitude) {
    std::array<char, 160> buffer{};
    const int length =
        std::snprintf(buffer.data(), buffer.size(), "%.120e", static_cast<double>(magnitude));
    const std::string text(buffer.data(), static_cast<std::size_t>(length));
    const auto e = text.find('e');
    DecimalDigits out;
    out.digits.push_back(text[0]);
    out.digits.append(text, 2, e - 2);
    out.exponent = std::atoi(text.c_str() + e + 1);
    return out;
}

// Rounds to `count` significant digits, looking only at the digit after the last one kept
// (5 to 9 rounds up). A carry through all nines gives 1 followed by zeros, one power higher.
void RoundHalfUp(DecimalDigits& number, std::size_t count) {
    const bool up = number.digits.size() > count && number.digits[count] >= '5';
    number.digits.resize(count, '0');
    if (!up) {
        return;
    }
    for (std::size_t i = count; i-- > 0;) {
        if (number.digits[i] != '9') {
            ++number.digits[i];
            return;
        }
        number.digits[i] = '0';
    }
    number.digits.front() = '1';
    ++number.exponent;
}

Text ExponentForm(const std::string& digits, int exponent) {
    Text text(1, digits.front());
    if (digits.size() > 1) {
        text += '.';
        text.append(digits, 1);
    }
    text += 'E';
    text += exponent >= 0 ? '+' : '-';
    const std::string power = std::to_string(std::abs(exponent));
    if (power.size() < 2) {
        text += '0';
    }
    return text + power;
}

// `exponent` is the power of ten of the last digit (magnitude = digits x 10^exponent).
Text FixedForm(const std::string& digits, int exponent) {
    const int n = static_cast<int>(digits.size());
    const int before = exponent + n;
    if (before >= n) {
        return digits + std::string(static_cast<std::size_t>(before - n), '0');
    }
    if (before > 0) {
        return digits.substr(0, static_cast<std::size_t>(before)) + '.' +
               digits.substr(static_cast<std::size_t>(before));
    }
    return '.' + std::string(static_cast<std::size_t>(-before), '0') + digits;
}

}  // namespace

Text NumberText(float value) {
    const Text sign = std::signbit(value) && value != 0.0f ? "-" : " ";
    if (std::isnan(value)) {
        return " NaN";
    }
    if (std::isinf(value)) {
        return sign + "Inf";
    }
    if (value == 0.0f) {
        return " 0";
    }
    DecimalDigits number = ExactDigits(std::fabs(value));
    RoundHalfUp(number, 16);
    RoundHalfUp(number, 7);
    std::string digits = number.digits;
    digits.erase(digits.find_last_not_of('0') + 1);
    const int n = static_cast<int>(digits.size());
    const int lastDigitExponent = number.exponent - (n - 1);
    if (std::abs(lastDigitExponent) > 7 || lastDigitExponent + n > 7) {
        return sign + ExponentForm(digits, number.exponent);
    }
    return sign + FixedForm(digits, lastDigitExponent);
}

}  // namespace noughts
