// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/window/game_replica.hpp"

#include <algorithm>
#include <set>

#include "console/console.hpp"
#include "console/headless/headless_platform.hpp"
#include "console/random_generator.hpp"
#include "game/start_program.hpp"

namespace noughts::window_test {

namespace {

// Replays recorded key presses through the game on a headless platform, once for each start time
// that could have seeded its random numbers differently. The constructor turns a span of time into
// candidate times, Press adds keys, and Replay returns one outcome per candidate in the same
// order. Keep drops candidates by position, so its flags must follow the order of the latest
// Replay, and later replays cover only those left.
constexpr long nanosecondsPerHundredth = 10'000'000;

// The time of day as the window platform reads it at the instant `seconds`, `hundredths`.
TimeOfDay LocalTimeAt(time_t seconds, int hundredths) {
    tm local{};
    localtime_r(&seconds, &local);
    // tm_sec can be 60 in a leap second, which is held at 59.
    return TimeOfDay{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), hundredths};
}

}  // namespace

GameReplica::GameReplica(const timespec& from, const timespec& to) {
    const auto inHundredths = [](const timespec& t) {
        // Rounds down to whole hundredths: 12 s and 345,000,000 ns give 1200 + 34 = 1234.
        return static_cast<long long>(t.tv_sec) * 100 + t.tv_nsec / nanosecondsPerHundredth;
    };
    std::set<std::uint32_t> seeds;
    // Both ends count, so two instants within the same hundredth still give one candidate.
    for (long long at = inHundredths(from); at <= inHundredths(to); ++at) {
        const TimeOfDay time =
            LocalTimeAt(static_cast<time_t>(at / 100), static_cast<int>(at % 100));
        RandomGenerator generator;
        generator.Reseed(RandomGenerator::SecondsSinceMidnight(time));
        // Times that leave the generator in the same state are interchangeable as seeds, so only
        // the first is kept.
        if (seeds.insert(generator.State()).second) {
            times_.push_back(time);
        }
    }
}

void GameReplica::Press(Key key, PitDuration sinceStart) {
    keys_.push_back(TimedKey{key, sinceStart});
}

std::vector<GameReplica::Outcome> GameReplica::Replay() const {
    std::vector<Outcome> outcomes;
    for (const TimeOfDay& time : times_) {
        // Built anew for each candidate, so that no key or screen content carries over from the
        // replay before.
        HeadlessPlatform platform;
        platform.SetLocalTime(time);
        for (const TimedKey& key : keys_) {
            platform.PressAt(key.when, key.key);
        }
        Console console{platform};
        std::optional<int> exitStatus;
        try {
            exitStatus = StartProgram(console).status;
        } catch (const HeadlessScriptEnded&) {
            // The game waits for the next key: the screen the window shows by now.
        }
        outcomes.push_back(Outcome{console.Screen(), exitStatus});
    }
    return outcomes;
}

void GameReplica::Keep(const std::vector<bool>& keep) {
    std::vector<TimeOfDay> kept;
    for (std::size_t i = 0; i < times_.size(); ++i) {
        // `keep` must have an entry for every candidate, as the index is not checked.
        if (keep[i]) {
            kept.push_back(times_[i]);
        }
    }
    times_ = std::move(kept);
}

}  // namespace noughts::window_test
