// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/report.hpp"

#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace noughts::bench {

namespace {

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
    out << std::setprecision(digits) << value;
    return out.str();
}

}  // namespace noughts::bench
