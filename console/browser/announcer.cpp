// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/announcer.hpp"

#include <algorithm>
#include <cstdint>

#include "console/text/cp437_unicode.hpp"
#include "console/text/utf8_encode.hpp"

namespace noughts {

namespace {

// The box-drawing characters and block elements, and the small square of the banners: what
// they draw means nothing read out.
bool IsDrawing(char32_t character) {
    // The range includes both its ends. U+00BB, the right-pointing double angle quote, lies
    // outside it and needs its own test. Words turns whatever matches here into a blank.
    return (character >= U'\u2500' && character <= U'\u25A0') || character == U'\u00BB';
}

// Plain ASCII only: Words keeps doubled characters for these alone, so an accented letter counts
// as a sign there.
bool IsLetterOrDigit(char32_t character) {
    return (character >= U'0' && character <= U'9') || (character >= U'A' && character <= U'Z') ||
           (character >= U'a' && character <= U'z');
}

// A text that ends in a stop, a question or a colon reads as it is; any other ends with a stop.
std::string Sentence(std::string words) {
    // The check for empty text has to come first, as back() needs at least one character.
    if (!words.empty() && TextView(".!?:").find(words.back()) == TextView::npos) {
        words += '.';
    }
    return words;
}

// The points as the game wrote them after their label, as a reader says them: ".5" is 0.5.
std::optional<std::string> PointsAfter(const std::string& row, TextView label) {
    const auto at = row.find(label);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // Skips the padding between label and number; a label with only blanks after it counts as no
    // points.
    auto start = row.find_first_not_of(' ', at + label.size());
    if (start == std::string::npos) {
        return std::nullopt;
    }
    const auto end = row.find_first_of(' ', start);
    // With no blank after the number, npos as the count takes the rest of the row. The number has
    // at least one character, since start is on a non-blank, so front() below is valid.
    std::string number = row.substr(start, end == std::string::npos ? end : end - start);
    if (number.front() == '.') {
        number.insert(0, "0");
    }
    return number;
}

}  // namespace

Announcer::Announcer(const AnnouncerCues& cues)
    : cues_(cues),
      cueBanners_{cues.playerWinLeft, cues.playerWinRight, cues.computerWinLeft,
                  cues.computerWinRight, cues.draw} {
    // Next indexes and compares the last screen by column, so its rows need their full width
    // before the first call. Blank rows also make whatever stands on the first screen count as
    // new.
    for (std::string& row : last_.rows) {
        row.assign(ScreenModel::columns, ' ');
    }
}

// Compares the screen with the one of the call before and returns what to say, in speaking order:
// marks, result, points, other changed rows, then a prompt asked again. Each call replaces the
// remembered screen, so a change is reported only once.
std::vector<std::string> Announcer::Next(const ScreenModel& screen) {
    Seen now;
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        std::string& text = now.rows[static_cast<std::size_t>(row - 1)];
        text.reserve(ScreenModel::columns);
        for (int column = 1; column <= ScreenModel::columns; ++column) {
            text.push_back(static_cast<char>(screen.At(row, column).code));
        }
    }
    now.cursorVisible = screen.CursorVisible();
    now.cursorRow = screen.CursorRow();
    now.cursorColumn = screen.VisibleCursorColumn();

    std::vector<std::string> sentences;
    // The marks: the player's first, as the computer answers it.
    std::vector<std::string> computerMoves;
    for (int square = 1; square <= 9; ++square) {
        const SquareCell cell = cues_.squares[static_cast<std::size_t>(square - 1)];
        const auto index = static_cast<std::size_t>(cell.column - 1);
        const char before = last_.rows[static_cast<std::size_t>(cell.row - 1)][index];
        const char after = now.rows[static_cast<std::size_t>(cell.row - 1)][index];
        // Only a change to one of the two marks is spoken; a square that is cleared says nothing.
        if (after == before) {
            continue;
        }
        if (after == cues_.playerMark) {
            sentences.push_back("You took square " + std::to_string(square) + ".");
        } else if (after == cues_.computerMark) {
            // Held back so that square order doesn't decide: if the computer took 1 and the player
            // 5 since the last call, square 5 is spoken first.
            computerMoves.push_back("I took square " + std::to_string(square) + ".");
        }
    }
    sentences.insert(sentences.end(), computerMoves.begin(), computerMoves.end());

    const Result result = ResultOn(now);
    // A banner that stays is announced once. When it goes, the result becomes none silently, and
    // the same result can be announced again later.
    if (result != ResultOn(last_)) {
        switch (result) {
            case Result::none:
                break;
            case Result::playerWin:
                sentences.emplace_back("You win.");
                break;
            case Result::computerWin:
                sentences.emplace_back("I win.");
                break;
            case Result::draw:
                sentences.emplace_back("Draw.");
                break;
        }
    }

    const auto points = PointsOn(now);
    if (points && points != PointsOn(last_)) {
        sentences.push_back("Your points " + points->first + ", my points " + points->second + ".");
    }

    // A prompt whose text changed is a new text; while it stands, its entry is not read out.
    if (prompt_) {
        const auto index = static_cast<std::size_t>(prompt_->row - 1);
        const auto length = static_cast<std::size_t>(prompt_->column - 1);
        // Compares only the text before the entry: for a prompt at column 20, columns 1 to 19.
        // What is typed from column 20 on leaves the prompt standing.
        if (now.rows[index].compare(0, length, last_.rows[index], 0, length) != 0) {
            prompt_.reset();
        }
    }
    // The game asks again once the cursor shows, and asks anew where a new prompt stands,
    // though the cursor never left it (the keys of the answer before came all at once).
    const bool asks =
        now.cursorVisible && (!last_.cursorVisible || now.cursorRow != last_.cursorRow);
    // The cursor's column at this moment marks where the entry begins. It is kept while the cursor
    // moves along the row, so typed characters stay behind it.
    if (asks || (now.cursorVisible && !prompt_)) {
        prompt_ = Prompt{now.cursorRow, now.cursorColumn};
    }
    std::optional<int> readRow;
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        const auto index = static_cast<std::size_t>(row - 1);
        // These rows have sentences of their own above; reading them here would say the same thing
        // twice.
        if (IsBoardRow(row) || IsScoreRow(now.rows[index]) || IsBannerRow(now.rows[index])) {
            continue;
        }
        // The end is exclusive, so columns + 1 takes the whole row, and a prompt's row stops just
        // before its entry.
        const int end = prompt_ && prompt_->row == row ? prompt_->column : ScreenModel::columns + 1;
        const std::string words = Words(now.rows[index], end);
        // Compares the spoken words, not the raw cells, so a change in line drawing or spacing
        // alone is not read.
        if (words.empty() || words == Words(last_.rows[index], end)) {
            continue;
        }
        // The title's rows of marks are a picture.
        if (std::all_of(words.begin(), words.end(), [this](char c) {
                return c == ' ' || c == cues_.playerMark || c == cues_.computerMark;
            })) {
            continue;
        }
        sentences.push_back(Sentence(words));
        if (asks && row == now.cursorRow) {
            readRow = row;
        }
    }
    if (asks) {
        // Holds also when readRow is empty: a question asked again with unchanged text was passed
        // over by the loop and is read here. One just read is not repeated.
        if (readRow != now.cursorRow) {
            const std::string words =
                Words(now.rows[static_cast<std::size_t>(now.cursorRow - 1)], now.cursorColumn);
            if (!words.empty()) {
                sentences.push_back(Sentence(words));
            }
        }
    }
    // Must come last, as every comparison above needs the previous screen.
    last_ = std::move(now);
    return sentences;
}

Announcer::Result Announcer::ResultOn(const Seen& seen) const {
    for (const std::string& row : seen.rows) {
        // An empty cue would be found in every row, so it never counts as present.
        const auto has = [&row](TextView text) {
            return !text.empty() && row.find(text) != std::string::npos;
        };
        // Both halves must stand in the same row; a half-drawn banner gives no result yet.
        if (has(cues_.playerWinLeft) && has(cues_.playerWinRight)) {
            return Result::playerWin;
        }
        if (has(cues_.computerWinLeft) && has(cues_.computerWinRight)) {
            return Result::computerWin;
        }
        if (has(cues_.draw)) {
            return Result::draw;
        }
    }
    return Result::none;
}

std::optional<std::pair<std::string, std::string>> Announcer::PointsOn(const Seen& seen) const {
    for (const std::string& row : seen.rows) {
        auto mine = PointsAfter(row, cues_.yourPoints);
        auto yours = PointsAfter(row, cues_.myPoints);
        // Points count only when one row holds both, so a partly written score is not announced.
        if (mine && yours) {
            return std::pair{std::move(*mine), std::move(*yours)};
        }
    }
    return std::nullopt;
}

bool Announcer::IsBoardRow(int row) const {
    return std::any_of(cues_.squares.begin(), cues_.squares.end(),
                       [row](SquareCell cell) { return cell.row == row; });
}

// A banner's row says its result while both halves stand, and nothing before.
bool Announcer::IsBannerRow(const std::string& row) const {
    // One half is enough here, unlike in ResultOn, which keeps a half-drawn banner from being read
    // as ordinary text.
    return std::any_of(cueBanners_.begin(), cueBanners_.end(), [&row](TextView text) {
        return !text.empty() && row.find(text) != std::string::npos;
    });
}

bool Announcer::IsScoreRow(const std::string& row) const {
    return row.find(cues_.yourPoints) != std::string::npos ||
           row.find(cues_.myPoints) != std::string::npos;
}

std::string Announcer::Words(const std::string& row, int endColumn) {
    std::string words;
    char32_t previous = U' ';
    const auto end = std::min(row.size(), static_cast<std::size_t>(endColumn - 1));
    for (std::size_t i = 0; i < end; ++i) {
        // The cast matters where char is signed: byte 0xC4 must index entry 196, not a negative
        // one.
        char32_t character = cp437ToUnicode[static_cast<std::uint8_t>(row[i])];
        if (IsDrawing(character)) {
            character = U' ';
        }
        // Blanks become one, and so do runs of a sign.
        if (character == previous && (character == U' ' || !IsLetterOrDigit(character))) {
            continue;
        }
        previous = character;
        words += EncodeUtf8(character);
    }
    const auto first = words.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    // Leading blanks were already dropped, since previous starts as a blank; this removes the one
    // that may be left at the end.
    return words.substr(first, words.find_last_not_of(' ') - first + 1);
}

std::string JoinSentences(const std::vector<std::string>& sentences) {
    std::string joined;
    for (const std::string& sentence : sentences) {
        // Puts the blank between sentences only; an empty list gives an empty string.
        if (!joined.empty()) {
            joined += ' ';
        }
        joined += sentence;
    }
    return joined;
}

}  // namespace noughts
