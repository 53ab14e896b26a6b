// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace noughts::bench {

namespace {

// Turns measured values into text and prints them as a table, one line a figure. Figures go to
// standard output and notes to standard error, so the table can be captured alone. The number
// helpers give the strings that a caller puts into a Figure, together with the verdict it has
// reached.
const char* VerdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::ok:
            return "ok";
        case Verdict::miss:
            return "MISSED";
        case Verdict::info:
            return "-";
        case Verdict::failed:
            return "FAILED";
    }
    return "?";
}

std::string Padded(const std::string& text, std::size_t width) {
    // Text that fills its column or is longer still gets one blank, so two columns never run
    // together; the rest of that line then moves right.
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

}  // namespace

void Print(const Figure& figure) {
    std::cout << Padded(figure.name, 20) << Padded(figure.value, 34) << Padded(figure.ratio, 44)
              << Padded(figure.target, 22) << VerdictText(figure.verdict) << std::endl;
}

void Note(const std::string& text) {
    std::cerr << "  " << text << std::endl;
}

std::string Fixed(double value, int decimals) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(decimals) << value;
    return out.str();
}

std::string Significant(double value, int digits) {
    std::ostringstream out;
    // Without std::fixed the precision counts significant digits: with three, 0.12345 gives 0.123
    // and 1234567 gives 1.23e+06.
    out << std::setprecision(digits) << value;
    return out.str();
}

std::string Percent(double fraction) {
    return Significant(fraction * 100.0, 3) + "%";
}

double Ms(std::chrono::steady_clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

double S(std::chrono::steady_clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

std::chrono::steady_clock::duration Median(std::vector<std::chrono::steady_clock::duration> spans) {
    // The list was passed by value, so sorting leaves the caller's order alone.
    std::sort(spans.begin(), spans.end());
    return spans.empty() ? std::chrono::steady_clock::duration::zero() : spans[spans.size() / 2];
}

Verdict Within(double measured, double exact, double tolerance) {
    // The distance is relative, so `exact` must not be zero: 1.004 against 1.0 is off by 0.004 and
    // meets a tolerance of 0.005.
    return std::abs(measured / exact - 1.0) <= tolerance ? Verdict::ok : Verdict::miss;
}

void PrintToneSweep(double firstToLastS) {
    // Scales the 992 periods measured up to the 1024 of all the tones: 1.7027 s becomes about
    // 1.7576 s. The verdict below uses the unscaled time against 992 periods, which is the same
    // ratio.
    const double whole = firstToLastS * 1024.0 / 992.0;
    Print({"tone-sweep-64", Fixed(whole * 1000.0, 2) + " ms for the 64 tones",
           "ratio to 64x16x2048/1193180 s " + Fixed(whole / (1024.0 * playerPeriodS), 5),
           "target within 0.5%", Within(firstToLastS, 992.0 * playerPeriodS, 0.005)});
}

}  // namespace noughts::bench
