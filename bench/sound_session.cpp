// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/sound_session.hpp"

#include "bench/game_script.hpp"

namespace noughts::bench {

// On failure the moments gathered so far are returned with `failure` set, so callers should look
// at that before using the lists.
ShownMoments PlayForSound(PtySession& game, int wins, std::chrono::milliseconds pause) {
    constexpr std::chrono::milliseconds patience{5000};
    ShownMoments shown;
    if (!game.WaitFor(ShowsStrengthPrompt, patience)) {
        shown.failure = "no strength prompt";
        return shown;
    }
    game.Send("1\r");
    PlayStyle style;
    style.pause = pause;
    style.patience = patience;
    // The bound keeps a run of draws from going on forever: for 4 wins at most 26 games are
    // played.
    for (int round = 0; round < 4 * wins + 10 && shown.wins < wins; ++round) {
        if (!game.WaitFor(ShowsStarterPrompt, patience)) {
            shown.failure = "no who-starts prompt";
            return shown;
        }
        const GameRecord record = PlayGame(game, style, game.Counters());
        if (record.outcome == Outcome::failed) {
            shown.failure = record.failure;
            return shown;
        }
        shown.answers.insert(shown.answers.end(), record.answers.begin(), record.answers.end());
        // A game without a banner start still adds its answers above, but does not count towards
        // `wins`.
        if (record.bannerStart) {
            shown.banners.push_back(*record.bannerStart);
            ++shown.wins;
        }
        // The sweep's last tone outlasts the prompt that follows it.
        game.ReadFor(pause);
        // The key leaves the prompt after the game; the next round then waits for the starter
        // prompt.
        game.Send(" ");
    }
    if (shown.wins < wins) {
        shown.failure = "too many draws";
    }
    return shown;
}

}  // namespace noughts::bench
