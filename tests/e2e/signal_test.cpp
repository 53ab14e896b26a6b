// SPDX-License-Identifier: GPL-2.0-or-later

// Signals from outside, and the suspend key, at several moments. A termination or a crash
// ends the program and leaves the terminal as it found it (settings, normal screen, cursor),
// whatever it was doing. A stop gives the terminal back to the shell the same way; the
// shell's fg brings the game's screen back as it was and the game goes on. Where nothing
// could continue a stopped program, the stop is ignored.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"
#include "tests/e2e/same_screen.hpp"

namespace noughts::e2e {
namespace {

enum class Moment { title, lineEntry, winAnimation, keyWait };

const char* MomentName(Moment moment) {
    switch (moment) {
        case Moment::title:
            return "AtTheTitle";
        case Moment::lineEntry:
            return "DuringLineEntry";
        case Moment::winAnimation:
            return "DuringTheWinAnimation";
        case Moment::keyWait:
            return "WaitingForAKey";
    }
    return "";
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGTERM:
            return "Term";
        case SIGHUP:
            return "Hup";
        case SIGINT:
            return "Int";
        case SIGQUIT:
            return "Quit";
        case SIGSEGV:
            return "Segv";
        case SIGBUS:
            return "Bus";
        case SIGFPE:
            return "Fpe";
        case SIGILL:
            return "Ill";
        case SIGABRT:
            return "Abrt";
        case SIGTSTP:
            return "Tstp";
        default:
            return "Other";
    }
}

std::optional<PlayedGame> Reach(GamePane& pane, Moment moment) {
    switch (moment) {
        case Moment::title:
            if (!pane.WaitFor(ShowsStrengthPrompt, "the strength prompt")) {
                return std::nullopt;
            }
            return PlayedGame{};
        case Moment::lineEntry:
            if (!pane.WaitFor(ShowsStrengthPrompt, "the strength prompt")) {
                return std::nullopt;
            }
            pane.Answer("2");
            if (!pane.WaitFor(ShowsStarterPrompt, "the who-starts prompt")) {
                return std::nullopt;
            }
            pane.Type("1,");
            if (!pane.WaitForTextAt(18, 33, "1,")) {
                return std::nullopt;
            }
            return PlayedGame{};
        case Moment::winAnimation: {
            auto game = PlayUntilWinAnimation(pane);
            if (!game || !game->inWinAnimation) {
                return std::nullopt;
            }
            return game;
        }
        case Moment::keyWait:
            if (!ReachKeyWait(pane)) {
                return std::nullopt;
            }
            return PlayedGame{};
    }
    return std::nullopt;
}

struct SignalCase {
    int signal = SIGTERM;
    Moment moment = Moment::title;
};

std::string CaseName(const SignalCase& c) {
    return std::string(SignalName(c.signal)) + MomentName(c.moment);
}

void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << CaseName(c);
}

bool IsCrash(int signal) {
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL ||
           signal == SIGABRT;
}

GamePane::Options OptionsFor(const SignalCase& c) {
    GamePane::Options options;
    if (IsCrash(c.signal)) {
        // The sanitizers of the debug build report a crash after the game's own handler has
        // restored the terminal; their report goes to a file, not over the screen's last lines.
        options.environment.insert(options.environment.end(),
                                   {"ASAN_OPTIONS=log_path={scratch}/sanitizer",
                                    "UBSAN_OPTIONS=log_path={scratch}/sanitizer"});
    }
    return options;
}

class SignalTest : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalTest, EndsTheProgramAndRestoresTheTerminal) {
    GamePane pane(OptionsFor(GetParam()));
    ASSERT_TRUE(Reach(pane, GetParam().moment));
    if (GetParam().moment == Moment::keyWait) {
        // What a crash must undo: the cursor is hidden here.
        ASSERT_FALSE(pane.Screen().Cursor()) << pane.Screen().Dump();
    }
    const auto pid = pane.Pid();
    ASSERT_TRUE(pid);
    ASSERT_EQ(kill(*pid, GetParam().signal), 0);
    const auto status = pane.WaitForExitAndCheckTerminal();
    ASSERT_TRUE(status);
    // How it ends is not prescribed; the status goes into the test report.
    testing::Test::RecordProperty("exit_status", *status);
}

std::vector<SignalCase> AllCases() {
    std::vector<SignalCase> cases;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        for (const Moment moment : {Moment::title, Moment::lineEntry, Moment::winAnimation}) {
            cases.push_back({signal, moment});
        }
    }
    for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        cases.push_back({signal, Moment::keyWait});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, testing::ValuesIn(AllCases()),
                         [](const auto& param) { return CaseName(param.param); });

bool MatchesScreen(const GameScreen& expected, const GameScreen& actual) {
    return SameScreen(expected, actual);
}

struct StopCase {
    bool typed = false;  // Ctrl+Z typed, or SIGTSTP sent from outside
    Moment moment = Moment::lineEntry;
};

std::string StopCaseName(const StopCase& c) {
    return std::string(c.typed ? "CtrlZ" : "Tstp") + MomentName(c.moment);
}

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << StopCaseName(c);
}

class StopTest : public testing::TestWithParam<StopCase> {};

TEST_P(StopTest, GivesTheTerminalToTheShellAndComesBackAsItWas) {
    GamePane::Options options;
    options.fromInteractiveShell = true;
    GamePane pane(options);
    std::optional<PlayedGame> game;
    if (GetParam().moment == Moment::lineEntry) {
        ASSERT_TRUE(ReachTypedMove(pane));
        game = PlayedGame{};
    } else {
        game = Reach(pane, GetParam().moment);
        ASSERT_TRUE(game);
    }
    const GameScreen before = pane.Screen();
    const auto pid = pane.Pid();
    ASSERT_TRUE(pid);
    if (GetParam().typed) {
        pane.Press({"C-z"});
    } else {
        ASSERT_EQ(kill(*pid, SIGTSTP), 0);
    }

    // The shell has the terminal, as it was before the game.
    ASSERT_TRUE(pane.Tmux().WaitForText("Stopped"));
    pane.ExpectTheShellHasTheTerminal();

    pane.Type("fg");
    pane.Press({"Enter"});
    if (GetParam().moment == Moment::lineEntry) {
        // The same screen, the typed answer and the cursor after it included; and the game
        // plays on from there.
        const auto back = pane.WaitFor(
            [&](const GameScreen& s) { return MatchesScreen(before, s); }, "the screen as it was");
        if (!back) {
            EXPECT_TRUE(SameScreen(before, pane.Screen()));
            return;
        }
        pane.Press({"Enter"});
        game = ContinueGame(pane, 0);
        ASSERT_TRUE(game);
    } else {
        // The banner goes on from where it stopped, to its end.
        ASSERT_TRUE(pane.WaitFor(ShowsBetweenGamesPrompt, "the between-games prompt"));
    }
    ExpectResultDisplay(pane, *game);
    pane.Press({"Escape"});
    EXPECT_EQ(pane.WaitForExitAndCheckTerminal(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stops, StopTest,
                         testing::Values(StopCase{true, Moment::lineEntry},
                                         StopCase{false, Moment::lineEntry},
                                         StopCase{false, Moment::winAnimation},
                                         StopCase{true, Moment::winAnimation}),
                         [](const auto& param) { return StopCaseName(param.param); });

TEST(StopWithoutJobControl, CtrlZIsAKeyWithoutAFunctionAndSigtstpIsIgnored) {
    // The wrapper script is the pane's session leader: nothing could continue the game.
    GamePane pane;
    ASSERT_TRUE(pane.WaitFor(ShowsStrengthPrompt, "the strength prompt"));
    pane.Type("1");
    pane.Press({"C-z"});
    pane.Type("2");
    ASSERT_TRUE(pane.WaitForTextAt(19, 46, "12"));
    const auto pid = pane.Pid();
    ASSERT_TRUE(pid);
    ASSERT_EQ(kill(*pid, SIGTSTP), 0);
    pane.Type("3");
    ASSERT_TRUE(pane.WaitForTextAt(19, 46, "123"));
    ASSERT_EQ(kill(*pid, SIGTERM), 0);
    EXPECT_TRUE(pane.WaitForExitAndCheckTerminal());
}

}  // namespace
}  // namespace noughts::e2e
