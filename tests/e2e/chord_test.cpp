// SPDX-License-Identifier: GPL-2.0-or-later

// The chords that a terminal sends as Esc and a key, typed through tmux: each is the PC's
// chord, a key or nothing, and never the Esc key that would end the program between games or
// clear an answer.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"

namespace noughts::e2e {
namespace {

struct Chord {
    const char* name;
    // tmux key names, sent by one command, as the terminal sends a chord: in one write.
    std::string_view key;
    std::string_view secondKey = {};
    // Whether the PC had a key for the chord, which starts the next game between games.
    bool isAKey = true;
    // Alt+P is Esc P, which also begins a terminal's control string (DCS): only the escape
    // timeout tells them apart, so a key that follows must come after it, as a person's does.
    bool beginsAString = false;
};

void PrintTo(const Chord& chord, std::ostream* out) {
    *out << chord.name;
}

// tmux sends these as: Esc CR, Esc Tab, Esc ^A, Esc ^L, Esc ^C, Esc Esc, Esc DEL, Esc ^H,
// Esc 5, Esc P and Esc [1;4A.
const Chord chords[] = {
    {"AltEnter", "M-Enter", {}, false},
    {"AltTab", "M-Tab"},
    {"CtrlAltA", "C-M-a"},
    {"CtrlAltL", "C-M-l"},
    {"CtrlAltC", "C-M-c"},
    {"EscEsc", "Escape", "Escape", false},
    {"AltBackspace", "M-BSpace"},
    {"CtrlAltH", "C-M-h"},
    {"Alt5", "M-5"},
    {"AltP", "M-P", {}, true, true},
    {"AltShiftUp", "M-S-Up"},
};

void PressChord(GamePane& pane, const Chord& chord) {
    if (chord.secondKey.empty()) {
        pane.Press({chord.key});
    } else {
        pane.Press({chord.key, chord.secondKey});
    }
    if (chord.beginsAString) {
        // Past the decoder's escape timeout (25 ms by default; the pane sets no ESCDELAY).
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

class ChordTest : public testing::TestWithParam<Chord> {};

// Inside an answer, no chord changes it: the PC gave nothing for some, and the entry refuses
// the others. A digit typed after the chord joins the answer.
TEST_P(ChordTest, InsideAnAnswerLeavesItAsItWas) {
    GamePane pane;
    ASSERT_TRUE(pane.WaitFor(ShowsStrengthPrompt, "the strength prompt"));
    pane.Type("12");
    ASSERT_TRUE(pane.WaitForTextAt(19, 46, "12"));
    PressChord(pane, GetParam());
    pane.Type("3");
    const auto typed = pane.WaitForTextAt(19, 46, "123");
    ASSERT_TRUE(typed);
    EXPECT_TRUE(RowReads(*typed, 19, levelPrompt + "123"));
    EXPECT_TRUE(RowReads(*typed, 20, ""));
    EXPECT_EQ(typed->Cursor(), (std::pair{19, 49}));
}

// Between games the program goes on with its score: a chord that is a key starts the next
// game; one that gives nothing waits, and the next key starts it.
TEST_P(ChordTest, BetweenGamesKeepsTheProgramAndItsScore) {
    GamePane pane;
    ASSERT_TRUE(pane.WaitFor(ShowsStrengthPrompt, "the strength prompt"));
    pane.Answer("1");
    ASSERT_TRUE(pane.WaitFor(ShowsStarterPrompt, "the who-starts prompt"));
    ASSERT_TRUE(PlayGame(pane, '1'));
    const GameScreen before = pane.Screen();
    ASSERT_TRUE(ShowsBetweenGamesPrompt(before));
    PressChord(pane, GetParam());
    // "y" is typed at the next game's who-starts prompt; where the chord is no key, "x" is
    // the key that starts that game.
    pane.Type(GetParam().isAKey ? "y" : "xy");
    const auto next = pane.WaitFor(
        [](const GameScreen& s) { return s.Text(18, 1, 33) == std::string(starterPrompt) + "y"; },
        "the next game's who-starts prompt with the answer \"y\"");
    ASSERT_TRUE(next);
    EXPECT_TRUE(RowReads(*next, 18, std::string(starterPrompt) + "y"));
    for (const int row : {1, 2, 3}) {
        EXPECT_EQ(next->Row(row), before.Row(row)) << "the score boxes, row " << row;
    }
    EXPECT_FALSE(pane.Tmux().Dead());
}

INSTANTIATE_TEST_SUITE_P(Chords, ChordTest, testing::ValuesIn(chords),
                         [](const testing::TestParamInfo<Chord>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace noughts::e2e
