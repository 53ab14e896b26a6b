// SPDX-License-Identifier: GPL-2.0-or-later

// The harness itself: what tmux reports must come out as the cells a terminal shows, or every
// other test here would check the wrong thing.
#include <gtest/gtest.h>

#include "tests/e2e/pane_capture.hpp"
#include "tests/e2e/tmux_session.hpp"

namespace noughts::e2e {
namespace {

TEST(PaneCaptureTest, ReadsGlyphsAndLooksCarriedAcrossRows) {
    const PaneCapture capture(
        "\x1b[38;5;83m\x1b[48;5;130mA\x1b[5m\xe2\x94\x8c\x1b[0m\x1b[39m\x1b[49m b\n"
        "\x1b[92mx\x1b[38;2;255;255;85my\n",
        4, 3);
    EXPECT_EQ(capture.Text(1, 1, 4), "A\u250C b");
    EXPECT_EQ(PcColourOf(capture.At(1, 1).foreground), 10);
    EXPECT_EQ(PcColourOf(capture.At(1, 1).background), 6);
    EXPECT_FALSE(capture.At(1, 1).blink);
    EXPECT_TRUE(capture.At(1, 2).blink);
    EXPECT_EQ(capture.At(1, 3).background, TerminalColour{});
    EXPECT_EQ(PcColourOf(capture.At(2, 1).foreground), 10);  // bright green, ANSI 10
    EXPECT_EQ(PcColourOf(capture.At(2, 2).foreground), 14);  // FFFF55
    EXPECT_FALSE(capture.At(2, 3).reported);
    EXPECT_FALSE(capture.At(3, 1).reported);
}

TEST(PaneCaptureTest, MapsTheAnsiOrderToThePcOrder) {
    // ANSI red is 1, PC red is 4; ANSI bright blue is 12, PC light blue is 9.
    EXPECT_EQ(PcColourOf({TerminalColour::Kind::indexed, 1, 0}), 4);
    EXPECT_EQ(PcColourOf({TerminalColour::Kind::indexed, 12, 0}), 9);
    EXPECT_EQ(PcColourOf({TerminalColour::Kind::indexed, 130, 0}), 6);  // af5f00, brown
    EXPECT_EQ(PcColourOf({TerminalColour::Kind::indexed, 87, 0}), 11);  // 5fffff
    EXPECT_EQ(PcColourOf({}), std::nullopt);
    EXPECT_EQ(PcColourOf({TerminalColour::Kind::direct, 0, 0xFF8000}), std::nullopt);
}

TEST(PaneCaptureTest, GivesWideCharactersTwoCells) {
    const PaneCapture capture("\xe4\xb8\x80z\n", 4, 1);
    EXPECT_EQ(capture.At(1, 1).glyph, "\u4E00");
    EXPECT_TRUE(capture.At(1, 2).widePadding);
    EXPECT_EQ(capture.At(1, 3).glyph, "z");
}

TEST(TmuxSessionTest, ShowsWhatTheProgramWroteAndItsExitStatus) {
    TmuxSession tmux({"/bin/sh", "-c",
                      "printf '\\033[38;5;83;48;5;130m\\342\\224\\214x\\033[0m %s\\n' \"$TERM\"; "
                      "IFS= read -r line; printf '<%s>' \"$line\"; IFS= read -r line; exit 3"},
                     TmuxSession::Options{30, 8, {}, {}});
    const auto shown = tmux.WaitForText("xterm-256color");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Text(1, 1, 2), "\u250Cx");
    EXPECT_EQ(PcColourOf(shown->At(1, 2).foreground), 10);
    EXPECT_EQ(PcColourOf(shown->At(1, 2).background), 6);
    tmux.Type("\u00BB5 ");
    tmux.Press({"Enter"});
    EXPECT_TRUE(tmux.WaitForText("<\u00BB5 >"));
    // Only then the line that ends the program: tmux throws away what a program wrote last
    // when the program ends before tmux has read it.
    tmux.Press({"Enter"});
    const auto exit = tmux.WaitForExit();
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->status.value_or(3), 3);
}

}  // namespace
}  // namespace noughts::e2e
