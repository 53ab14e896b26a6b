// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>

namespace noughts::bench {

enum class Verdict { ok, miss, info, failed };

// One printed figure: its name, the value measured, the ratio to its reference or limit (with
// what that is), the target and whether it is met.
struct Figure {
    std::string name;
    std::string value;
    std::string ratio;
    std::string target;
    Verdict verdict = Verdict::info;
};

// Prints the figure as one aligned line on standard output.
void Print(const Figure& figure);
// A line of explanation on standard error, below the figures it belongs to.
void Note(const std::string& text);

// Fixed-point text of `value` with `decimals` digits after the point.
std::string Fixed(double value, int decimals);
// Text of `value` with `digits` significant digits, in the shorter of fixed or exponent form.
std::string Significant(double value, int digits);

}  // namespace noughts::bench
