// SPDX-License-Identifier: GPL-2.0-or-later

// No sound device at all: the game is the same, its animation still paced, and nothing about
// the missing sound reaches the screen.
#include <gtest/gtest.h>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"

namespace noughts::e2e {
namespace {

struct DeviceCase {
    const char* name;
    std::vector<std::string> environment;
    std::vector<std::string> unset;
};

void PrintTo(const DeviceCase& c, std::ostream* out) {
    *out << c.name;
}

class SoundDeviceTest : public testing::TestWithParam<DeviceCase> {};

TEST_P(SoundDeviceTest, TheGameIsTheSameWithoutAMessage) {
    GamePane pane(GamePane::Options{80, 25, GetParam().environment, GetParam().unset});
    const auto title = pane.WaitFor(ShowsStrengthPrompt, "the strength prompt");
    ASSERT_TRUE(title);
    ExpectTitleScreen(*title);
    // A game to a win, seen while its banner is still moving: the tones' waits pace it.
    const auto game = PlayUntilWinAnimation(pane);
    ASSERT_TRUE(game && game->inWinAnimation);
    const auto end = pane.WaitFor(ShowsBetweenGamesPrompt, "the between-games prompt");
    ASSERT_TRUE(end);
    PlayedGame finished = *game;
    finished.inWinAnimation = false;
    ExpectResultDisplay(pane, finished);
    for (const int row : {4, 5, 11, 12, 13, 15, 16, 17, 24, 25}) {
        EXPECT_TRUE(RowReads(pane.Screen(), row, "")) << "a message on row " << row;
    }
    pane.Press({"Escape"});
    EXPECT_EQ(pane.WaitForExitAndCheckTerminal(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SoundDeviceTest,
    testing::Values(
        // What a machine without sound gives: SDL finds no driver that works.
        DeviceCase{"NoDriverWorks", {"SDL_AUDIODRIVER=noughts-no-such-driver"}, {}},
        // ALSA with a device that does not exist, which makes the library write errors.
        DeviceCase{"AlsaWithoutTheDevice",
                   {"SDL_AUDIODRIVER=alsa", "AUDIODEV=noughts-no-such-device"},
                   {}},
        // A pulse server named that is not there: the game's own stream finds nothing.
        DeviceCase{"PulseServerAbsent",
                   {"PULSE_SERVER=unix:/nonexistent/noughts-pulse"},
                   {"SDL_AUDIODRIVER", "AUDIODEV"}},
        // The environment as CI has it.
        DeviceCase{"DriverUnset", {}, {"SDL_AUDIODRIVER", "AUDIODEV"}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace noughts::e2e
