// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <time.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "console/key.hpp"
#include "console/pit_time.hpp"
#include "console/screen_model.hpp"
#include "console/time_of_day.hpp"

namespace noughts::window_test {

// The game that a window's run plays, replayed on the headless console with the same keys,
// which gives the exact screen the window must show. The computer's squares come from the
// generator, which the game seeds once from the time of day in hundredths of a second, after
// its start and before its window appears; the test knows that span. Each hundredth in it is
// a candidate (one per distinct seeding), and every capture that matches rules out the
// candidates whose screens differ from it.
class GameReplica {
public:
    // `from` and `to`: CLOCK_REALTIME readings before the program started and after its window
    // appeared. Local times are taken in this process's time zone, which the program shares.
    GameReplica(const timespec& from, const timespec& to);

    // `key`, typed `sinceStart` after the program started: the console drops keys typed
    // before some moments (the end of the break's pause), so the replica types them when the
    // run did.
    void Press(Key key, PitDuration sinceStart);

    struct Outcome {
        ScreenModel screen;
        // Set when the program ended after the keys, with its exit status.
        std::optional<int> exitStatus;
    };
    // What each candidate shows after the keys so far, in the order of the candidates.
    std::vector<Outcome> Replay() const;
    // Keeps the candidates whose entry in `keep` is true.
    void Keep(const std::vector<bool>& keep);
    std::size_t Candidates() const { return times_.size(); }

private:
    std::vector<TimeOfDay> times_;
    struct TimedKey {
        Key key;
        PitDuration when;
    };
    std::vector<TimedKey> keys_;
};

}  // namespace noughts::window_test
