// SPDX-License-Identifier: GPL-2.0-or-later

// The game played by the mouse in a real terminal: the terminal is asked for its mouse
// reports while the game runs and for their end when it leaves, and the reports that a
// terminal sends for the first button (SGR form) click the squares, as the keys would type
// them. The pane is larger than the screen, so every click goes through the centring.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <utility>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"

namespace noughts::e2e {
namespace {

GamePane::Options LargerPane() {
    GamePane::Options options;
    options.width = 100;
    options.height = 31;
    return options;
}

// Where the label of a free square stands, in the pane's own rows and columns.
std::optional<std::pair<int, int>> LabelInPane(const GameScreen& screen, int square) {
    for (int row = 6; row <= 10; ++row) {
        for (int column = 35; column <= 45; ++column) {
            if (screen.Text(row, column, 1) == std::string(1, static_cast<char>('0' + square))) {
                return std::pair{screen.TopRow() + row - 1, screen.LeftColumn() + column - 1};
            }
        }
    }
    return std::nullopt;
}

// The report a terminal sends for the first button at the pane's cell: `final` M for a press
// (button 0) or a move while held (button 32), m for a release.
std::string Report(int button, std::pair<int, int> cell, char final) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(cell.second) + ";" +
           std::to_string(cell.first) + final;
}

std::string Click(std::pair<int, int> cell) {
    return Report(0, cell, 'M') + Report(0, cell, 'm');
}

// The pane's mouse modes: the normal tracking, the button-event tracking (which takes the
// normal one's place) and the SGR form.
std::string MouseModes(TmuxSession& tmux) {
    return tmux.Format("#{mouse_standard_flag}#{mouse_button_flag}#{mouse_sgr_flag}");
}

TEST(TerminalMouse, AWholeGameByClicksThenAClickForTheNextGameAndTheModesGiveBack) {
    GamePane pane(LargerPane());
    ASSERT_TRUE(pane.WaitFor(ShowsStrengthPrompt, "the strength prompt"));
    EXPECT_EQ(MouseModes(pane.Tmux()), "011");
    pane.Answer("1");
    ASSERT_TRUE(pane.WaitFor(ShowsStarterPrompt, "the who-starts prompt"));
    pane.Answer("1");

    int moves = 0;
    for (;;) {
        const auto turn = pane.WaitFor(
            [](const GameScreen& s) {
                const Board b = ReadBoard(s);
                return ShowsBetweenGamesPrompt(s) ||
                       (Count(b, 'o') == Count(b, 'x') && ShowsMovePrompt(s));
            },
            "the player's turn or the end of the game");
        ASSERT_TRUE(turn);
        if (ShowsBetweenGamesPrompt(*turn)) {
            break;
        }
        const Board board = ReadBoard(*turn);
        int square = 1;
        while (board[static_cast<std::size_t>(square - 1)] != static_cast<char>('0' + square)) {
            ++square;
        }
        const auto label = LabelInPane(*turn, square);
        ASSERT_TRUE(label) << turn->Dump();
        // Beside the label, on the compartment's edges in turn.
        pane.Tmux().SendBytes(Click({label->first, label->second + (moves % 2 == 0 ? 1 : -1)}));
        ASSERT_TRUE(pane.WaitForTextAt(SquareRow(square), SquareColumn(square), "x"));
        ++moves;
    }
    EXPECT_GE(moves, 3);

    // Between games a click anywhere on the screen is a key that starts the next game.
    const GameScreen end = pane.Screen();
    pane.Tmux().SendBytes(Click({end.TopRow() + 1, end.LeftColumn() + 1}));
    ASSERT_TRUE(pane.WaitFor(ShowsStarterPrompt, "the next game's who-starts prompt"));
    pane.Answer("0");
    EXPECT_EQ(pane.WaitForExitAndCheckTerminal(), 0);
    EXPECT_EQ(MouseModes(pane.Tmux()), "000");
}

TEST(TerminalMouse, APressThatSlidesOffTypesNothingAndOtherButtonsAndTheWheelNeither) {
    GamePane pane(LargerPane());
    ASSERT_TRUE(ReachFirstMovePrompt(pane));
    const GameScreen screen = pane.Screen();
    const auto five = LabelInPane(screen, 5);
    const auto six = LabelInPane(screen, 6);
    ASSERT_TRUE(five && six) << screen.Dump();
    pane.Tmux().SendBytes(Report(0, *five, 'M') + Report(32, *six, 'M') + Report(0, *six, 'm') +
                          Report(2, *five, 'M') + Report(2, *five, 'm') + Report(64, *five, 'M'));
    // The keys come after the reports: once 9 is marked, the reports have all been read.
    pane.Answer("9");
    const auto marked = pane.WaitForTextAt(SquareRow(9), SquareColumn(9), "x");
    ASSERT_TRUE(marked);
    const Board board = ReadBoard(*marked);
    EXPECT_EQ(Count(board, 'x'), 1) << marked->Dump();
    EXPECT_EQ(board[8], 'x') << marked->Dump();
}

// A stop gives the shell the terminal without the mouse's reports, and fg asks for them again.
TEST(TerminalMouse, AStopEndsTheReportsAndTheContinueAsksForThemAgain) {
    GamePane::Options options = LargerPane();
    options.fromInteractiveShell = true;
    GamePane pane(options);
    ASSERT_TRUE(ReachFirstMovePrompt(pane));
    pane.Press({"C-z"});
    ASSERT_TRUE(pane.Tmux().WaitForText("Stopped"));
    EXPECT_EQ(MouseModes(pane.Tmux()), "000");
    pane.Type("fg");
    pane.Press({"Enter"});
    const auto back = pane.WaitFor(ShowsMovePrompt, "the move prompt again");
    ASSERT_TRUE(back);
    EXPECT_EQ(MouseModes(pane.Tmux()), "011");
    const auto five = LabelInPane(*back, 5);
    ASSERT_TRUE(five) << back->Dump();
    pane.Tmux().SendBytes(Click(*five));
    EXPECT_TRUE(pane.WaitForTextAt(SquareRow(5), SquareColumn(5), "x"));
}

// A signal ends the game through the terminal's restore, a crash through the crash handler's;
// both end the reports.
class MouseEndTest : public testing::TestWithParam<int> {};

TEST_P(MouseEndTest, ASignalOrACrashEndsTheReports) {
    GamePane::Options options = LargerPane();
    // The sanitizers of the debug build report a crash after the game's own handler has
    // restored the terminal; their report goes to a file, not over the screen's last lines.
    options.environment.insert(options.environment.end(),
                               {"ASAN_OPTIONS=log_path={scratch}/sanitizer",
                                "UBSAN_OPTIONS=log_path={scratch}/sanitizer"});
    GamePane pane(options);
    ASSERT_TRUE(ReachFirstMovePrompt(pane));
    EXPECT_EQ(MouseModes(pane.Tmux()), "011");
    const auto pid = pane.Pid();
    ASSERT_TRUE(pid);
    ASSERT_EQ(kill(*pid, GetParam()), 0);
    EXPECT_TRUE(pane.WaitForExitAndCheckTerminal());
    EXPECT_EQ(MouseModes(pane.Tmux()), "000");
}

INSTANTIATE_TEST_SUITE_P(Signals, MouseEndTest, testing::Values(SIGTERM, SIGSEGV),
                         [](const testing::TestParamInfo<int>& param) {
                             return std::string(param.param == SIGTERM ? "Term" : "Segv");
                         });

}  // namespace
}  // namespace noughts::e2e
