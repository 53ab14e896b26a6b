// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace noughts {

// The stages of the cycle of games. Each stage routine does its work and names the stage
// that follows; RunStages runs them one after the other, so no stage calls the next and the
// stack stays flat however many games are played. End: the program has ended.
enum class Stage {
    SelectLevel,
    StartGame,
    AskStarter,
    PlayerTurn,
    ComputerTurn,
    PlaceComputerMark,
    ShowPlayerWin,
    ShowComputerWin,
    ShowDraw,
    BetweenGames,
    End,
};

}  // namespace noughts
