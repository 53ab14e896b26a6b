// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "console/console.hpp"
#include "console/headless/headless_platform.hpp"
#include "console/headless/screen_text.hpp"
#include "game/game_context.hpp"
#include "game/prepare_run.hpp"
#include "game/stage.hpp"
#include "game/stage_loop.hpp"
#include "model/game_state.hpp"
#include "tests/support/scripted_picker.hpp"

namespace noughts::test {

// How a run of the stages stopped.
struct RunEnd {
    bool scriptEnded = false;         // the game waited for a key that the script did not have
    std::optional<int> exitStatus{};  // the program ended with this status
};

// The game on a headless console, with the tables filled as at start-up and the computer's
// picks scripted.
class GameTest : public testing::Test {
protected:
    void SetUp() override { PrepareRun(state, console); }

    // Runs the stages from `first` until the program ends or waits for a key beyond the
    // script. The game state keeps what the stages did, so a test can look and go on.
    RunEnd Run(Stage first) {
        RunEnd end;
        try {
            RunStages(context, first);
            if (const auto ended = console.End()) {
                end.exitStatus = ended->status;
            }
        } catch (const HeadlessScriptEnded&) {
            end.scriptEnded = true;
        }
        return end;
    }

    // Runs one stage routine; the script must last until it hands over.
    Stage RunOne(Stage stage) { return RunStage(context, stage); }

    // A screen with the game drawn and the move count at 0, as the who-starts prompt leaves it.
    void ShowGameScreen() {
        console.SetUpScreen();
        console.SetColour(10, 6, 6);
        EXPECT_EQ(RunOne(Stage::StartGame), Stage::AskStarter);
        state.moveCount = 0;
    }

    // What the player saw last.
    const ScreenModel& Shown() const { return platform.Screen(); }
    std::string Row(int row, int column = 1, int length = ScreenModel::columns) const {
        return RowText(Shown(), row, column, length);
    }
    Attribute Colours(int row, int column) const { return AttributeAt(Shown(), row, column); }
    std::size_t Beeps() const { return platform.Alerts().size(); }

    HeadlessPlatform platform;
    Console console{platform};
    GameState state{};
    ScriptedPicker picker;
    GameContext context{console, state, picker};
};

inline Attribute Colour(int foreground, int background, bool blink = false) {
    return Attribute{static_cast<std::uint8_t>(foreground), static_cast<std::uint8_t>(background),
                     blink};
}

}  // namespace noughts::test

namespace noughts {

// Lets failed checks of colours say which colours they saw.
inline std::ostream& operator<<(std::ostream& out, const Attribute& attribute) {
    return out << static_cast<int>(attribute.foreground) << " on "
               << static_cast<int>(attribute.background) << (attribute.blink ? " blinking" : "");
}

}  // namespace noughts
