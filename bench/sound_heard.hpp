// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/sound/monitor_recording.hpp"
#include "tests/sound/pulse_server.hpp"

namespace noughts::bench {

// What the benchmarks hear of the game's sound, in a terminal and in the window alike: the
// phrases of a recording told apart, held against their exact lengths, and matched with the
// moments the screen showed what they belong to.

inline constexpr double timerHz = 1193180.0;
inline constexpr double pairMs = 19 * 2048 * 1000.0 / timerHz;     // 32.612 ms
inline constexpr double sweepMs = 1024 * 2048 * 1000.0 / timerHz;  // 1757.616 ms

// The game's phrases stand at least this far apart: the player waits before each move.
inline constexpr std::chrono::milliseconds pauseBeforeMove{300};

// What the recording of a player's sink asks for: as short as the player's own request, never
// shorter. The lag to the sound is measured to a block of the sink, and the sink's graph runs
// at the shortest request of its clients, so the path stays as the player alone makes it. SDL
// asks for 512 samples, on PipeWire's native driver for 1024; the game's stream on PipeWire's
// pulse server for blocks of 512.
inline constexpr int shortRecordingLatencyMs = 11;
int RecordingLatencyMs(testing::AudioClient client);

struct PhraseHeard {
    double startSample = 0;
    double changeSample = 0;  // pairs: where the second tone begins
    double lengthMs = 0;
    std::vector<double> gapsMs;
};

struct HeardSession {
    std::vector<PhraseHeard> pairs;
    std::vector<PhraseHeard> sweeps;
    int others = 0;  // phrases that are neither
};

// The phrases heard between two positions of the recording, told apart by their tones: the
// computer's two tones begin at 523 Hz, a sweep has 64 tones.
HeardSession Classify(const testing::Recording& recording, std::size_t from, std::size_t to);

// The sweeps and pairs that were not exact, with their lengths and silences, or "none".
std::string Faults(const HeardSession& session);
// "sweeps exact N of M, pairs N of M".
std::string Tally(const HeardSession& session);
int ExactSweeps(const HeardSession& session);
// The share of the session's sweeps and pairs that were exact.
double Fraction(const HeardSession& session);

// How far the sound lagged the screen, in milliseconds: from each of the computer's marks
// shown to its 196 Hz tone heard, and from each win's first banner write to its sweep's first
// tone, matched by time.
struct ScreenToSound {
    std::vector<double> pairLags;
    std::vector<double> sweepLags;
};
ScreenToSound MatchToScreen(const std::vector<std::chrono::steady_clock::time_point>& answers,
                            const std::vector<std::chrono::steady_clock::time_point>& banners,
                            const HeardSession& session, const testing::Recording& recording);

// Prints the figure `name`: the lag's median, worst and earliest, with the number of sounds
// and `more` beside it, against never before the screen, median 45 ms, worst 80 ms; or a
// failure when no sound matched. Returns the number of failures.
int PrintLag(const std::string& name, const ScreenToSound& lags, const std::string& more = "");
// The note that tells the two kinds of lag apart.
std::string LagSources(const ScreenToSound& lags);

}  // namespace noughts::bench
