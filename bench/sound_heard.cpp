// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/sound_heard.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "bench/report.hpp"
#include "tests/sound/heard_tones.hpp"

namespace noughts::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Both synthesisers render the same square waves at this peak.
constexpr std::int16_t amplitude = 5000;
// A phrase is exact when it has no silence inside and its length is right to a sample.
constexpr double exactMs = 1000.0 / testing::PulseServer::sampleRateHz;
// The targets for the lag from the screen event to the first sample of its sound.
constexpr double lagMedianTargetMs = 45.0;
constexpr double lagWorstTargetMs = 80.0;

double SamplesMs(double samples) {
    return samples * 1000.0 / testing::PulseServer::sampleRateHz;
}

// One silence inside is enough to fail a phrase, even when its total length is right, because a
// dropout can be made up by a shorter tone elsewhere.
bool Exact(const PhraseHeard& phrase, double expectedMs) {
    return phrase.gapsMs.empty() && std::abs(phrase.lengthMs - expectedMs) <= exactMs;
}

int CountExact(const std::vector<PhraseHeard>& phrases, double expectedMs) {
    return static_cast<int>(
        std::count_if(phrases.begin(), phrases.end(),
                      [&](const PhraseHeard& p) { return Exact(p, expectedMs); }));
}

// Numbers count from 1 over the whole list, exact phrases included, so they tell which phrase of
// the session broke. A third pair heard 1 ms too long reads "pair 3 33.61 ms (+1.00)". Only the
// plus is added here, as a negative difference brings its own sign.
std::string Faults(const std::vector<PhraseHeard>& phrases, double expectedMs, const char* what) {
    std::string text;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        const PhraseHeard& p = phrases[i];
        if (Exact(p, expectedMs)) {
            continue;
        }
        text += std::string(text.empty() ? "" : "; ") + what + " " + std::to_string(i + 1) + " " +
                Fixed(p.lengthMs, 2) + " ms (" + (p.lengthMs >= expectedMs ? "+" : "") +
                Fixed(p.lengthMs - expectedMs, 2) + ")";
        if (!p.gapsMs.empty()) {
            text += ", " + std::to_string(p.gapsMs.size()) + " silences:";
            for (const double gap : p.gapsMs) {
                text += ' ';
                text += Fixed(gap, 1);
            }
            text += " ms";
        }
    }
    return text.empty() ? "none" : text;
}

// From each moment shown to the phrase heard closest to it.
std::vector<double> Lags(const std::vector<Clock::time_point>& shown,
                         const std::vector<PhraseHeard>& phrases,
                         const testing::Recording& recording, bool byChange) {
    std::vector<double> lags;
    for (const Clock::time_point at : shown) {
        // A moment with no phrase inside the window adds nothing, so the result can be shorter
        // than the list of moments and the two must not be paired by index.
        std::optional<double> best;
        for (const PhraseHeard& phrase : phrases) {
            const Clock::time_point heard =
                recording.TimeOf(byChange ? phrase.changeSample : phrase.startSample);
            const double lag = std::chrono::duration<double, std::milli>(heard - at).count();
            // The window from -100 to 200 ms is 300 ms wide, as long as pauseBeforeMove, so
            // phrases that far apart cannot both fall into it. Negative lags are let in on
            // purpose: PrintLag has to see a sound that came before the screen.
            if (lag > -100.0 && lag < 200.0 && (!best || std::abs(lag) < std::abs(*best))) {
                best = lag;
            }
        }
        if (best) {
            lags.push_back(*best);
        }
    }
    return lags;
}

// Takes its own copy, since it sorts. For an even count the median is the upper of the two middle
// values: with four values it is the third smallest.
std::string Spread(std::vector<double> values) {
    if (values.empty()) {
        return "none matched";
    }
    std::sort(values.begin(), values.end());
    return "median " + Fixed(values[values.size() / 2], 1) + " ms, from " +
           Fixed(values.front(), 1) + " to " + Fixed(values.back(), 1) + " ms (" +
           std::to_string(values.size()) + ")";
}

}  // namespace

// At 48000 Hz a request of 1024 samples lasts 21.3 ms and one of 512 lasts 10.7 ms; both are
// rounded up, so that the recording never asks for less than the player does.
int RecordingLatencyMs(testing::AudioClient client) {
    return client == testing::AudioClient::sdlPipeWire ? 22 : shortRecordingLatencyMs;
}

// Needs from <= to <= the number of samples, as subspan does not check its bounds. Positions found
// in the span are relative to `from`, so it is added back to make them valid for
// Recording::TimeOf.
HeardSession Classify(const testing::Recording& recording, std::size_t from, std::size_t to) {
    const std::span<const std::int16_t> samples =
        std::span(recording.samples).subspan(from, to - from);
    HeardSession session;
    for (const testing::HeardPhrase& phrase : testing::ReadPhrases(
             samples, recording.sampleRateHz, amplitude, 0.15 * recording.sampleRateHz)) {
        PhraseHeard heard;
        heard.startSample = phrase.StartSample() + static_cast<double>(from);
        heard.lengthMs = SamplesMs(phrase.LengthSamples());
        for (const double gap : phrase.gapSamples) {
            heard.gapsMs.push_back(SamplesMs(gap));
        }
        // The divisor of 523 Hz is 1193180 / 523, about 2281. A win's sweep that ran together with
        // the pair before it still has 32 tones or more, but begins with that divisor, and so it
        // lands in `others` instead of passing for a sweep.
        const std::int32_t first = phrase.tones.front().divisor;
        if (phrase.tones.size() >= 32 && std::abs(first - 2281) > 2) {
            session.sweeps.push_back(heard);
        } else if (phrase.tones.size() <= 4 && heard.lengthMs < 2 * pairMs) {
            // When only one tone was told apart, the change is reckoned from the start: the first
            // tone lasts 3 periods of 2048 timer ticks, which is 5.15 ms.
            heard.changeSample =
                phrase.tones.size() > 1
                    ? phrase.tones[1].startSample + static_cast<double>(from)
                    : heard.startSample + 3 * 2048 * recording.sampleRateHz / timerHz;
            session.pairs.push_back(heard);
        } else {
            ++session.others;
        }
    }
    return session;
}

// Each half says "none" for itself, so a session without faults reads "none; none".
std::string Faults(const HeardSession& session) {
    return Faults(session.sweeps, sweepMs, "sweep") + "; " + Faults(session.pairs, pairMs, "pair");
}

int ExactSweeps(const HeardSession& session) {
    return CountExact(session.sweeps, sweepMs);
}

std::string Tally(const HeardSession& s) {
    return "sweeps exact " + std::to_string(ExactSweeps(s)) + " of " +
           std::to_string(s.sweeps.size()) + ", pairs " +
           std::to_string(CountExact(s.pairs, pairMs)) + " of " + std::to_string(s.pairs.size());
}

// Phrases in `others` count neither for nor against. A session with no sweep and no pair gives 0,
// the same as one where nothing was exact.
double Fraction(const HeardSession& s) {
    const std::size_t all = s.sweeps.size() + s.pairs.size();
    return all == 0 ? 0.0
                    : static_cast<double>(ExactSweeps(s) + CountExact(s.pairs, pairMs)) /
                          static_cast<double>(all);
}

ScreenToSound MatchToScreen(const std::vector<Clock::time_point>& answers,
                            const std::vector<Clock::time_point>& banners,
                            const HeardSession& session, const testing::Recording& recording) {
    // A pair is timed from its second tone and a sweep from its start, which is what the two flags
    // select. Sweeps leave changeSample at 0, so they must not be matched by it.
    return {Lags(answers, session.pairs, recording, true),
            Lags(banners, session.sweeps, recording, false)};
}

// Both kinds of lag go into one sorted list, so the median is taken over all sounds together. A
// missed target shows only in the verdict; the return value is 1 only when nothing matched.
int PrintLag(const std::string& name, const ScreenToSound& lags, const std::string& more) {
    std::vector<double> all = lags.pairLags;
    all.insert(all.end(), lags.sweepLags.begin(), lags.sweepLags.end());
    std::sort(all.begin(), all.end());
    if (all.empty()) {
        Print({name, "n/a", "no sound matched to the screen", "", Verdict::failed});
        return 1;
    }
    const double median = all[all.size() / 2];
    // Sorted order makes front the earliest and back the worst. Lags of 20, 30 and 90 ms have a
    // good median of 30 but miss on the worst.
    const bool within =
        all.front() >= 0.0 && median <= lagMedianTargetMs && all.back() <= lagWorstTargetMs;
    Print({name,
           "median " + Fixed(median, 1) + " ms, worst " + Fixed(all.back(), 1) + " ms, earliest " +
               Fixed(all.front(), 1) + " ms after the screen",
           std::to_string(all.size()) + " sounds" + more, "never before, median 45 ms, worst 80 ms",
           within ? Verdict::ok : Verdict::miss});
    return 0;
}

std::string LagSources(const ScreenToSound& lags) {
    return "the computer's o to its 196 Hz tone heard: " + Spread(lags.pairLags) +
           "; a win's first banner write to its first tone heard: " + Spread(lags.sweepLags);
}

}  // namespace noughts::bench
