// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace noughts::bench {

// The tone player's period: 2048 counts of the PC's 1193180 Hz timer, in seconds.
inline constexpr double playerPeriodS = 2048.0 / 1193180.0;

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
// `fraction` as a percentage of three significant digits.
std::string Percent(double fraction);

// A span of the steady clock in milliseconds, and in seconds.
double Ms(std::chrono::steady_clock::duration span);
double S(std::chrono::steady_clock::duration span);
// The middle one of `spans` (the upper of the two middle ones), zero when there are none.
std::chrono::steady_clock::duration Median(std::vector<std::chrono::steady_clock::duration> spans);

// Met when `measured` is within `tolerance` (a fraction) of `exact`.
Verdict Within(double measured, double exact, double tolerance);

// Prints the figure tone-sweep-64 from the seconds between the first write of a win's banner
// and its last. Each PlayTone returns when the tone before has ended, so the write after the
// 63rd call comes 62 x 16 = 992 player periods after the first write; the whole sweep of 64
// tones, 64 x 16 periods, is in the same ratio.
void PrintToneSweep(double firstToLastS);

}  // namespace noughts::bench
