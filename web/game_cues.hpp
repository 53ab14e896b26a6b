// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>

#include "console/browser/announcer.hpp"
#include "game/texts.hpp"
#include "model/tables.hpp"

namespace noughts {

// The game's own cell positions and texts, for the page's announcer.
inline AnnouncerCues GameCues() {
    AnnouncerCues cues{
        .playerMark = texts::playerMark.front(),
        .computerMark = texts::computerMark.front(),
        .yourPoints = texts::yourPoints,
        .myPoints = texts::myPoints,
        .playerWinLeft = texts::playerBannerLeft,
        .playerWinRight = texts::playerBannerRight,
        .computerWinLeft = texts::computerBannerLeft,
        .computerWinRight = texts::computerBannerRight,
        .draw = texts::drawBanner,
    };
    for (std::size_t i = 0; i < cues.squares.size(); ++i) {
        cues.squares[i] = SquareCell{builtin::cellRow[i], builtin::cellCol[i]};
    }
    return cues;
}

}  // namespace noughts
