// SPDX-License-Identifier: GPL-2.0-or-later

// Pasted junk at every prompt: escape sequences, control codes, invalid UTF-8, characters
// that code page 437 lacks and lines far beyond the limit. The screen shows nothing but code
// page 437 glyphs, an entry never grows past 255 characters, and the game goes on.
#include <gtest/gtest.h>

#include <set>

#include "console/text/cp437_unicode.hpp"
#include "console/text/utf8_encode.hpp"
#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"

namespace noughts::e2e {
namespace {


const std::set<std::string>& Cp437Glyphs() {
    static const std::set<std::string> glyphs = [] {
        std::set<std::string> all{" "};
        for (const char32_t c : cp437ToUnicode) {
            all.insert(EncodeUtf8(c));
        }
        return all;
    }();
    return glyphs;
}

testing::AssertionResult OnlyCp437Glyphs(const GameScreen& screen) {
    for (int row = 1; row <= screen.ShownRows(); ++row) {
        for (int column = 1; column <= GameScreen::columns; ++column) {
            const std::string& glyph = screen.At(row, column).glyph;
            if (Cp437Glyphs().count(glyph) == 0) {
                return testing::AssertionFailure()
                       << "row " << row << ", column " << column << " shows '" << glyph
                       << "', which is no code page 437 glyph\n"
                       << screen.Dump();
            }
        }
    }
    return testing::AssertionSuccess();
}

// The junk: every kind of bad byte, then "é" (code page 437 has it, as 130) and 300 letters.
std::string Junk() {
    std::string junk = "\x1b[A\x1b[1;5D\x1b[200~\x1b]0;title\x07\x1bOQ\x01\x02\x07\x0b\x0c\x7f";
    junk += "\xff\xfe\xc3\x28\xe2\x82\x28\xed\xa0\x80\xf5\x80\x80\x80\xc0\xaf";
    junk += EncodeUtf8(0x4E2D) + EncodeUtf8(0x1F600);  // no code page 437 glyph: refused
    junk += "\x1b[201~";
    junk += EncodeUtf8(0xE9);
    junk += std::string(300, 'a');
    return junk;
}

// The entry as it flows from (row, column) over the following rows.
std::string EntryText(const GameScreen& screen, int row, int column, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        const int cell = (row - 1) * GameScreen::columns + column - 1 + i;
        text += screen.At(cell / GameScreen::columns + 1, cell % GameScreen::columns + 1).glyph;
    }
    return text;
}

class BadInputTest : public testing::Test {
protected:
    // Pastes the junk at a prompt whose entry starts at (row, column), checks the screen
    // and the entry's limit, then sends Enter.
    void PasteJunkAt(int row, int column) {
        pane_.Tmux().Paste(Junk());
        // What is left: the two "(" that cut short invalid UTF-8 sequences, then the é and
        // the letters up to the limit. The window title string goes whole, and the DEL after
        // it finds nothing to delete.
        const std::string expected = "((" + EncodeUtf8(0xE9) + std::string(252, 'a');
        const auto shown = pane_.WaitFor(
            [&](const GameScreen& s) { return EntryText(s, row, column, 256) == expected + " "; },
            "the pasted entry, cut at 255 characters");
        ASSERT_TRUE(shown);
        EXPECT_TRUE(OnlyCp437Glyphs(*shown));
        pane_.Press({"Enter"});
    }

    GamePane pane_;
};

TEST_F(BadInputTest, EveryPromptRefusesPastedJunkAndTheGameGoesOn) {
    ASSERT_TRUE(pane_.WaitFor(ShowsStrengthPrompt, "the strength prompt"));
    PasteJunkAt(19, 46);
    ASSERT_TRUE(pane_.WaitFor(ShowsStrengthPrompt, "the strength prompt again"));
    pane_.Answer("1");

    ASSERT_TRUE(pane_.WaitFor(ShowsStarterPrompt, "the who-starts prompt"));
    PasteJunkAt(18, 33);
    ASSERT_TRUE(pane_.WaitFor(ShowsStarterPrompt, "the who-starts prompt again"));
    pane_.Answer("1");

    ASSERT_TRUE(pane_.WaitFor(ShowsMovePrompt, "the move prompt"));
    PasteJunkAt(18, 41);
    const auto again = pane_.WaitFor(ShowsMovePrompt, "the move prompt again");
    ASSERT_TRUE(again);
    EXPECT_TRUE(OnlyCp437Glyphs(*again));
    EXPECT_EQ(Count(ReadBoard(*again), 'x'), 0);
    const auto game = ContinueGame(pane_, 0);
    ASSERT_TRUE(game);
    EXPECT_TRUE(OnlyCp437Glyphs(pane_.Screen()));
    pane_.Press({"Escape"});
    EXPECT_EQ(pane_.WaitForExitAndCheckTerminal(), 0);
}

}  // namespace
}  // namespace noughts::e2e
