// SPDX-License-Identifier: GPL-2.0-or-later

#include <algorithm>
#include <cstdint>
#include <string>

#include "console/key.hpp"
#include "game/start_program.hpp"
#include "game/tests/game_fixture.hpp"
#include "game/texts.hpp"

namespace noughts::test {
namespace {

using SessionTest = GameTest;

// The games below, at strength 1 with the computer's squares scripted.
constexpr const char* drawMoves = "1\r3\r8\r4\r9\r";  // with the computer on 2, 5, 7, 6
constexpr const char* winMoves = "1\r4\r7\r";         // with the computer on 2, 3

TEST_F(SessionTest, TitleThenAWinALossAndDrawsWithTheRunningScore) {
    platform.Type("1\r");  // strength
    platform.Type("1\r");  // the player starts
    platform.Type(drawMoves);
    picker.queued = {2, 5, 7, 6};
    ASSERT_TRUE(Run(Stage::SelectLevel).scriptEnded);
    EXPECT_EQ(Row(2, 1, 22), "\xB3 Your points:  .5   \xB3");
    EXPECT_EQ(Row(2, 58, 22), "\xB3 My points  :  .5   \xB3");
    EXPECT_EQ(Row(14, 36, 9), "D R A W !");

    platform.Type(" ");
    platform.Type("1\r");
    platform.Type(winMoves);
    picker.queued = {2, 3};
    ASSERT_TRUE(Run(Stage::BetweenGames).scriptEnded);
    EXPECT_EQ(Row(2, 1, 22), "\xB3 Your points:  1.5  \xB3");
    EXPECT_EQ(Row(2, 58, 22), "\xB3 My points  :  .5   \xB3");
    EXPECT_EQ(Row(14, 35, 3), "YOU");

    platform.Type("x");
    platform.Type("2\r");  // the computer starts
    platform.Type("5\r9\r");
    picker.queued = {1, 2, 3};
    ASSERT_TRUE(Run(Stage::BetweenGames).scriptEnded);
    EXPECT_EQ(Row(2, 1, 22), "\xB3 Your points:  1.5  \xB3");
    EXPECT_EQ(Row(2, 58, 22), "\xB3 My points  :  1.5  \xB3");
    EXPECT_EQ(Row(14, 35, 1), "I");

    platform.Press(Key::Extended(scancode::up));
    platform.Type("1\r");
    platform.Type(drawMoves);
    picker.queued = {2, 5, 7, 6};
    ASSERT_TRUE(Run(Stage::BetweenGames).scriptEnded);
    // Two characters shorter than 1.5, with nothing of it left behind.
    EXPECT_EQ(Row(2, 1, 22), "\xB3 Your points:  2    \xB3");
    EXPECT_EQ(Row(2, 58, 22), "\xB3 My points  :  2    \xB3");

    // "C" goes back to the title and keeps the score.
    platform.Type("C");
    ASSERT_TRUE(Run(Stage::BetweenGames).scriptEnded);
    EXPECT_EQ(TrimmedRowText(Shown(), 3), std::string(texts::titleLine));
    platform.Type("3\r");
    ASSERT_TRUE(Run(Stage::SelectLevel).scriptEnded);
    EXPECT_EQ(state.level, Strength::Unbeatable);
    EXPECT_EQ(Row(2, 1, 22), "\xB3 Your points:  2    \xB3");
    EXPECT_EQ(Row(8, 40, 1), "5");
    EXPECT_TRUE(picker.queued.empty());
}

TEST_F(SessionTest, KeysTypedDuringTonesAndTheAnimationAreTakenInOrder) {
    platform.Type("1\r2\r");  // strength 1, the computer starts
    picker.queued = {1, 2, 3};
    // The player's moves arrive while the computer's tones sound.
    platform.TypeAt(playerPeriod * 4, "5\r");
    // During the win animation: the key between games, the strength and the starter.
    const PitDuration duringSweep = clockTick * 10;
    platform.TypeAt(playerPeriod * 200, "9\r");
    platform.TypeAt(duringSweep, "c2\r0\r");

    const RunEnd end = Run(Stage::SelectLevel);

    ASSERT_TRUE(end.exitStatus.has_value()) << "a key was lost";
    EXPECT_EQ(*end.exitStatus, 0);
    EXPECT_EQ(state.computerPoints, 1.0f);
    EXPECT_EQ(state.level, Strength::Medium);
    const auto& tones = platform.Tones();
    ASSERT_EQ(tones.size(), 6u + 64u);
    EXPECT_LT(tones[0].start, playerPeriod * 4);
    EXPECT_GT(tones[1].End(), playerPeriod * 4);
    EXPECT_LT(tones[6].start, duringSweep);
    EXPECT_GT(tones.back().start, duringSweep);
}

TEST_F(SessionTest, ThousandGamesRunInTheStageLoopOnAFlatStack) {
    constexpr int games = 1000;
    // Each game's keys come a while after the previous game's, as a player would type them:
    // the console's key queue is no store for a thousand games at once.
    const auto gameStart = [](int game) { return clockTick * 100 * game; };
    platform.Type("1\r");
    for (int game = 1; game <= games; ++game) {
        platform.TypeAt(gameStart(game), "1\r");
        platform.TypeAt(gameStart(game), winMoves);
        if (game < games) {
            platform.TypeAt(gameStart(game), game % 2 == 0 ? " " : "\r");
        }
        picker.queued.push_back(2);
        picker.queued.push_back(3);
    }
    platform.PressAt(gameStart(games), Key::Character(keycode::escape));

    // Where the stack stands each time the computer chooses, through the same stages.
    std::uintptr_t lowest = UINTPTR_MAX;
    std::uintptr_t highest = 0;
    picker.onPick = [&] {
        volatile char marker = 0;
        const auto at = reinterpret_cast<std::uintptr_t>(&marker);
        lowest = std::min(lowest, at);
        highest = std::max(highest, at);
    };

    const RunEnd end = Run(Stage::SelectLevel);

    ASSERT_TRUE(end.exitStatus.has_value());
    EXPECT_EQ(*end.exitStatus, 0);
    EXPECT_EQ(state.playerPoints, 1000.0f);
    EXPECT_EQ(Row(2, 1, 22), "\xB3 Your points:  1000 \xB3");
    EXPECT_TRUE(picker.queued.empty());
    EXPECT_EQ(picker.offered.size(), 2u * games);
    EXPECT_LT(highest - lowest, 4096u);
}

// The whole program, with its own picker over the console's generator: the time of day seeds it
// before the computer's first pick.
TEST(StartProgramTest, SeedsFromTheTimeOfDayAndEndsWithStatusZero) {
    const struct {
        TimeOfDay time;
        int row;  // where the computer's first o lands
        int column;
    } cases[] = {
        {TimeOfDay{0, 0, 0, 0}, 10, 36},  // first value .7641413: square 7
        {TimeOfDay{12, 0, 0, 0}, 8, 40},  // first value .5505335: square 5
    };
    for (const auto& c : cases) {
        HeadlessPlatform platform;
        platform.SetLocalTime(c.time);
        platform.Type("1\r2\r");
        Console console{platform};
        EXPECT_THROW(StartProgram(console), HeadlessScriptEnded);
        EXPECT_EQ(platform.Screen().At(c.row, c.column).code, 'o');
        EXPECT_EQ(RowText(platform.Screen(), 18, 1, 5), "Give ");

        HeadlessPlatform again;
        again.SetLocalTime(c.time);
        again.Type("3\r0\r");
        Console fresh{again};
        EXPECT_EQ(StartProgram(fresh), ProgramEnd::WithStatus(0));
        EXPECT_TRUE(again.TextModeEntered());
    }
}

}  // namespace
}  // namespace noughts::test
