// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/field_parse.hpp"

namespace noughts {

namespace {
// Extracts a single field from an answer by finding its first nonblank character, then taking
// either the quoted or the plain path.
constexpr char blank = ' ';
constexpr char quote = '"';
constexpr char comma = ',';
}  // namespace

std::optional<Text> ParseField(TextView entry) {
    const auto start = entry.find_first_not_of(blank);
    if (start == TextView::npos) {
        return Text{};
    }
    if (entry[start] == quote) {
        const auto close = entry.find(quote, start + 1);
        if (close == TextView::npos) {
            return Text{entry.substr(start + 1)};
        }
        if (entry.find_first_not_of(blank, close + 1) != TextView::npos) {
            return std::nullopt;
        }
        // For "a,b" in quotes after two blanks, start is 2 and close is 6, giving three
        // characters; the comma is kept.
        return Text{entry.substr(start + 1, close - start - 1)};
    }
    const auto end = entry.find(comma, start);
    if (end != TextView::npos) {
        return std::nullopt;
    }
    // The nonblank at start guarantees a match here.
    const auto last = entry.find_last_not_of(blank);
    return Text{entry.substr(start, last - start + 1)};
}

}  // namespace noughts
