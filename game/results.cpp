// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/results.hpp"

#include <array>
#include <cstddef>
#include <vector>

#include "game/colours.hpp"
#include "game/texts.hpp"

namespace noughts {

namespace {

constexpr int bannerRow = 14;
constexpr int sweepSteps = 32;
// Where the two texts of the banner stand at the first step; at each step after it they move
// one column towards each other.
constexpr int leftTextFirstColumn = 3;
constexpr int rightTextFirstColumn = 72;
constexpr int lowestToneHz = 37;
constexpr int toneStepHz = 5;
constexpr int falloffStartHz = 160;
constexpr float sweepToneTicks = 0.5f;

constexpr int drawColumn = 36;

// The character codes of `x` (120) and `o` (111) leave these remainders when divided by 16.
constexpr int crossRemainder = 8;
constexpr int noughtRemainder = 15;

struct WinDisplay {
    int blinkColour = 0;
    TextView mark{};
    int bannerForeground = 0;
    int bannerBackground = 0;
    TextView leftText{};
    TextView rightText{};
};

// The sweep: at each step a tone up and a tone down, mirrored about the middle.
constexpr std::array<Console::PhraseTone, 2 * sweepSteps> SweepTones() {
    std::array<Console::PhraseTone, 2 * sweepSteps> tones{};
    for (int i = 1; i <= sweepSteps; ++i) {
        const auto step = static_cast<std::size_t>(2 * (i - 1));
        tones[step] = {toneStepHz * i + lowestToneHz, sweepToneTicks};
        tones[step + 1] = {falloffStartHz - toneStepHz * i + lowestToneHz, sweepToneTicks};
    }
    return tones;
}

// The two texts move towards each other one column per step, at the pace of the tones: each
// text goes up when the tone before the one it comes with starts, as if each tone were played
// in turn and waited for the tone before it. The tones are handed over all at once, as soon
// as the first text stands, so that the sound holds the whole sweep however late the program
// wakes on a busy machine.
void ShowWin(GameContext& context, const WinDisplay& display) {
    Console& console = context.console;
    const GameState& state = context.state;

    console.SetColour(display.blinkColour);
    for (int position = 1; position <= 3; ++position) {
        const int square = state.winCells[position];
        console.MoveCursor(state.cellRow[square], state.cellCol[square]);
        console.WriteText(display.mark, true);
    }
    console.SetColour(display.bannerForeground, display.bannerBackground);
    static constexpr std::array sweep = SweepTones();
    std::vector<PitDuration> starts;
    for (int i = 1; i <= sweepSteps; ++i) {
        const auto step = static_cast<std::size_t>(2 * (i - 1));
        console.MoveCursor(bannerRow, leftTextFirstColumn + (i - 1));
        console.WriteText(display.leftText, true);
        if (i == 1) {
            starts = console.QueuePhrase(sweep);
        }
        if (console.Ended()) {
            // Ended as a text was shown (by a signal, say): the console does nothing more, and
            // a phrase asked for after the end has no starts to wait for.
            return;
        }
        console.WaitUntil(starts[step]);
        console.MoveCursor(bannerRow, rightTextFirstColumn - (i - 1));
        console.WriteText(display.rightText, true);
        console.WaitUntil(starts[step + 1]);
    }
}

}  // namespace

Stage ShowPlayerWin(GameContext& context) {
    ShowWin(context, WinDisplay{.blinkColour = colour::lightCyan + colour::blink,
                                .mark = texts::playerMark,
                                .bannerForeground = colour::red,
                                .bannerBackground = colour::green,
                                .leftText = texts::playerBannerLeft,
                                .rightText = texts::playerBannerRight});
    context.state.playerPoints += 1.0f;
    return Stage::BetweenGames;
}

Stage ShowComputerWin(GameContext& context) {
    ShowWin(context, WinDisplay{.blinkColour = colour::yellow + colour::blink,
                                .mark = texts::computerMark,
                                .bannerForeground = colour::green,
                                .bannerBackground = colour::red,
                                .leftText = texts::computerBannerLeft,
                                .rightText = texts::computerBannerRight});
    context.state.computerPoints += 1.0f;
    return Stage::BetweenGames;
}

Stage ShowDraw(GameContext& context) {
    Console& console = context.console;
    GameState& state = context.state;

    for (int s = 1; s <= 9; ++s) {
        const int row = state.cellRow[s];
        const int column = state.cellCol[s];
        if (console.ScreenCharAt(row, column) % 16 == crossRemainder) {
            console.MoveCursor(row, column);
            console.SetColour(colour::lightCyan + colour::blink);
            console.WriteText(texts::playerMark, true);
        }
        if (console.ScreenCharAt(row, column) % 16 == noughtRemainder) {
            console.MoveCursor(row, column);
            console.SetColour(colour::yellow + colour::blink);
            console.WriteText(texts::computerMark, true);
        }
    }
    console.MoveCursor(bannerRow, drawColumn);
    console.SetColour(colour::lightRed, colour::red);
    console.WriteText(texts::drawBanner, true);
    state.playerPoints += 0.5f;
    state.computerPoints += 0.5f;
    return Stage::BetweenGames;
}

}  // namespace noughts
