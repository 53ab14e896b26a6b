// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/stage_loop.hpp"

#include <cassert>

#include "game/between_games.hpp"
#include "game/game_screen.hpp"
#include "game/results.hpp"
#include "game/title.hpp"
#include "game/turns.hpp"

namespace noughts {

Stage RunStage(GameContext& context, Stage stage) {
    switch (stage) {
        case Stage::SelectLevel:
            return SelectLevel(context);
        case Stage::StartGame:
            return StartGame(context);
        case Stage::AskStarter:
            return AskStarter(context);
        case Stage::PlayerTurn:
            return PlayerTurn(context);
        case Stage::ComputerTurn:
            return ComputerTurn(context);
        case Stage::PlaceComputerMark:
            return PlaceComputerMark(context);
        case Stage::ShowPlayerWin:
            return ShowPlayerWin(context);
        case Stage::ShowComputerWin:
            return ShowComputerWin(context);
        case Stage::ShowDraw:
            return ShowDraw(context);
        case Stage::BetweenGames:
            return BetweenGames(context);
        case Stage::End:
            return Stage::End;
    }
    assert(false && "unknown stage");
    return Stage::SelectLevel;
}

void RunStages(GameContext& context, Stage first) {
    // A stage in which the program ended (a signal in the middle of an animation, say) finishes
    // at once, since the console does nothing more, and the loop stops after it.
    for (Stage stage = first; stage != Stage::End && !context.console.Ended();) {
        stage = RunStage(context, stage);
    }
}

}  // namespace noughts
