// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/screen_model.hpp"
#include "console/text.hpp"

namespace noughts {

// Where a square's mark stands on the screen, counted from 1.
struct SquareCell {
    int row = 0;
    int column = 0;
};

// What the game writes where, as the game itself has it (its tables of cell positions and its
// texts, in code page 437): the page hands these over, so that the announcer keeps no copy.
struct AnnouncerCues {
    std::array<SquareCell, 9> squares{};  // squares 1 to 9
    char playerMark = 0;
    char computerMark = 0;
    TextView yourPoints{};  // the labels that stand before the points
    TextView myPoints{};
    TextView playerWinLeft{};  // the two halves of each banner, and the draw's
    TextView playerWinRight{};
    TextView computerWinLeft{};
    TextView computerWinRight{};
    TextView draw{};
};

// Turns the screens the player sees, one after the other, into sentences that say what
// happened, in the order a sighted player sees it: the marks taken ("You took square 5.",
// "I took square 1."), the result ("You win.", "I win.", "Draw."), the score ("Your points 1,
// my points 0."), the other texts that appear, and the prompt whenever the game asks again.
// Box-drawing characters, the banner's runs and the marks' blinking are never read out.
class Announcer {
public:
    explicit Announcer(const AnnouncerCues& cues);

    // The sentences for what changed since the screen handed over last.
    std::vector<std::string> Next(const ScreenModel& screen);

private:
    enum class Result { none, playerWin, computerWin, draw };

    struct Seen {
        std::array<std::string, ScreenModel::rows> rows{};  // code page 437, one per row
        bool cursorVisible = false;
        int cursorRow = 0;
        int cursorColumn = 0;
    };

    // Where the game waits for an answer: the text before `column` is the prompt's.
    struct Prompt {
        int row = 0;
        int column = 0;
    };

    Result ResultOn(const Seen& seen) const;
    std::optional<std::pair<std::string, std::string>> PointsOn(const Seen& seen) const;
    bool IsBoardRow(int row) const;
    bool IsScoreRow(const std::string& row) const;
    bool IsBannerRow(const std::string& row) const;
    // The row's words, as they are read out: what the row says before `endColumn`.
    static std::string Words(const std::string& row, int endColumn);

    AnnouncerCues cues_;
    std::array<TextView, 5> cueBanners_;
    Seen last_{};
    std::optional<Prompt> prompt_{};
};

// The sentences as the page's live region reads them: one after the other, a blank between.
std::string JoinSentences(const std::vector<std::string>& sentences);

}  // namespace noughts
