// SPDX-License-Identifier: GPL-2.0-or-later

// `noughts --mute`: no audio device is ever opened and the terminal bell never rings, through
// a refused answer and a whole game with its tones, and the game keeps its pace. The audio
// goes to SDL's disk driver, which writes what it plays to a file that it creates when the
// device opens; and a driver that does not exist makes an unmuted game ring the bell for its
// beeps. The unmuted cases show that both signs are seen when they are there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"

namespace noughts::e2e {
namespace {

struct MuteCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* driver;
    bool deviceOpened;
    // Unset: not checked (a beep before the device has opened rings the bell).
    std::optional<bool> bellRang;
};

void PrintTo(const MuteCase& c, std::ostream* out) {
    *out << c.name;
}

class MuteTest : public testing::TestWithParam<MuteCase> {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "noughts-mute-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path folder_;
};

TEST_P(MuteTest, NoDeviceAndNoBell) {
    const MuteCase& c = GetParam();
    const std::filesystem::path soundFile = folder_ / "sound.raw";
    GamePane pane(GamePane::Options{
        80,
        25,
        {std::string("SDL_AUDIODRIVER=") + c.driver, "SDL_DISKAUDIOFILE=" + soundFile.string()},
        {"AUDIODEV"},
        c.arguments});
    ASSERT_TRUE(pane.WaitFor(ShowsStrengthPrompt, "the strength prompt"));
    // A refused answer beeps.
    pane.Answer("x");
    ASSERT_TRUE(pane.WaitFor(
        [](const GameScreen& s) { return ShowsStrengthPrompt(s) && s.Text(19, 46, 1) == " "; },
        "the refused answer blanked"));
    // A game to a win, seen while its banner is still moving: the waits for the tones pace it
    // as they do with sound.
    const auto game = PlayUntilWinAnimation(pane);
    ASSERT_TRUE(game && game->inWinAnimation);
    ASSERT_TRUE(pane.WaitFor(ShowsBetweenGamesPrompt, "the between-games prompt"));
    pane.Press({"Escape"});
    EXPECT_EQ(pane.WaitForExitAndCheckTerminal(), 0);

    EXPECT_EQ(std::filesystem::exists(soundFile), c.deviceOpened);
    if (c.bellRang) {
        EXPECT_EQ(pane.Tmux().Format("#{window_bell_flag}"), *c.bellRang ? "1" : "0");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MuteTest,
    testing::Values(MuteCase{"MutedWithADevice", {"--mute"}, "disk", false, false},
                    MuteCase{"MutedWithoutADevice", {"-m"}, "noughts-no-such-driver", false, false},
                    MuteCase{"SoundingWithADevice", {}, "disk", true, std::nullopt},
                    MuteCase{"SoundingWithoutADevice", {}, "noughts-no-such-driver", false, true}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace noughts::e2e
