// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/sound/heard_tones.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tests/sound/wave_analysis.hpp"

namespace noughts::testing {

namespace {

constexpr double timerHz = 1193180.0;
// Half periods of one tone differ by at most one count (an odd divisor's high half is one
// count longer); the samples place each edge to a few thousandths of a count.
constexpr double sameToneCounts = 1.5;

// The half period of divisor `d` at `level`, in counts, as the PC's timer makes it.
double HalfCounts(std::int32_t d, int level) {
    return level > 0 ? (d + 1) / 2 : d / 2;
}

// Positions below are on the phrase's sounding time: samples from the phrase's start with
// the silences inside it taken out.
struct Edge {
    double at = 0;
    int level = 0;         // after the edge
    bool restart = false;  // a tone starting afresh after a silence, not a change of the wave
};

struct Interval {
    double from = 0;
    double to = 0;
    int level = 0;
    bool endsInRestart = false;
    double counts = 0;
};

enum class Role { regular, change };

// The roles of the half periods: `regular` ones belong to one tone, and a `change` is the half
// period in which one tone gave way to the next. Half periods of one tone come in groups of
// nearly equal length; every tone of the game has at least one whole half period, and a change
// lies between two tones. So a single half period between two changes is a tone of its own,
// as low tones of a few hundredths of a second show, and the single one right before a group
// is that group's change.
std::vector<Role> Roles(const std::vector<Interval>& intervals) {
    const std::size_t n = intervals.size();
    std::vector<std::size_t> groupOf(n, 0);
    std::vector<std::size_t> groupSize;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0 || intervals[i - 1].endsInRestart ||
            std::abs(intervals[i].counts - intervals[i - 1].counts) > sameToneCounts) {
            groupSize.push_back(0);
        }
        groupOf[i] = groupSize.size() - 1;
        ++groupSize.back();
    }
    std::vector<Role> roles(n, Role::regular);
    bool nextIsChange = false;  // the phrase starts with a tone
    for (std::size_t i = 0; i < n; ++i) {
        if (groupSize[groupOf[i]] > 1) {
            nextIsChange = true;
            continue;
        }
        const bool groupFollows = i + 1 < n && groupSize[groupOf[i + 1]] > 1;
        if (nextIsChange || groupFollows || intervals[i].endsInRestart) {
            roles[i] = Role::change;
            nextIsChange = false;
        } else {
            nextIsChange = true;
        }
    }
    return roles;
}

std::int32_t DivisorOf(const std::vector<Interval>& intervals, std::size_t from, std::size_t to) {
    if (to - from >= 2) {
        std::vector<double> sums;
        for (std::size_t i = from; i + 1 < to; ++i) {
            sums.push_back(intervals[i].counts + intervals[i + 1].counts);
        }
        std::nth_element(sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(sums.size() / 2),
                         sums.end());
        return static_cast<std::int32_t>(std::lround(sums[sums.size() / 2]));
    }
    return static_cast<std::int32_t>(std::lround(2 * intervals[from].counts));
}

struct SoundingTone {
    double start = 0;
    double end = 0;
    std::int32_t divisor = 0;
    bool cut = false;
};

// The start of a phrase that cannot be what was played: a tone of no length, or a first tone
// that does not start with its high half period.
void MarkCutStart(std::vector<SoundingTone>& tones, const std::vector<Edge>& edges,
                  double countsPerSample) {
    if (tones.front().end - tones.front().start <= 0 && tones.size() > 1) {
        tones.erase(tones.begin());
        tones.front().start = 0;
        tones.front().cut = true;
    }
    // A phrase starts with the high half period of its first tone.
    const SoundingTone& first = tones.front();
    if (first.divisor != 0 && edges.size() > 1 &&
        (edges.front().level < 0 ||
         std::abs(edges[1].at * countsPerSample - HalfCounts(first.divisor, 1)) > sameToneCounts)) {
        tones.front().cut = true;
    }
}

// The tones of one phrase, on its sounding time from 0 to `length`.
std::vector<SoundingTone> ReadTones(const std::vector<Edge>& edges, double length,
                                    double countsPerSample) {
    std::vector<Interval> intervals;
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        intervals.push_back({edges[e].at, edges[e + 1].at, edges[e].level, edges[e + 1].restart,
                             (edges[e + 1].at - edges[e].at) * countsPerSample});
    }
    const std::vector<Role> roles = Roles(intervals);
    std::vector<SoundingTone> tones{{0, length, 0}};
    std::size_t i = 0;
    while (i < intervals.size()) {
        if (roles[i] == Role::change) {
            // Every change leads into a tone with a whole half period of its own; two in a row
            // mean that the wave lost a piece.
            if (i + 1 < intervals.size() && roles[i + 1] == Role::change) {
                tones.back().cut = true;
            }
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < intervals.size() && roles[end] == Role::regular &&
               !intervals[end - 1].endsInRestart &&
               std::abs(intervals[end].counts - intervals[end - 1].counts) <= sameToneCounts) {
            ++end;
        }
        const std::int32_t divisor = DivisorOf(intervals, i, end);
        if (i == 0) {
            tones.back().divisor = divisor;
        } else {
            double start = intervals[i].from;
            bool cut = false;
            if (!intervals[i - 1].endsInRestart) {
                // The wave kept its level through the change, and the new tone's first edge
                // came one of its own half periods after the change. A change shorter than
                // that is no change: samples are missing there.
                const Interval& change = intervals[i - 1];
                start = change.to - HalfCounts(divisor, change.level) / countsPerSample;
                cut = start < change.from - sameToneCounts / countsPerSample;
                start = std::clamp(start, change.from, change.to);
            }
            if (cut && std::abs(tones.back().divisor - divisor) <= 1) {
                tones.back().cut = true;
                i = end;
                continue;
            }
            tones.back().end = start;
            tones.back().cut = tones.back().cut || cut;
            tones.push_back({start, length, divisor, cut});
        }
        i = end;
    }
    MarkCutStart(tones, edges, countsPerSample);
    return tones;
}

struct Piece {
    double start = 0;   // in the samples
    double offset = 0;  // samples minus sounding time
    double end = 0;
};

}  // namespace

double HeardTone::FrequencyHz() const {
    return divisor > 0 ? timerHz / divisor : 0.0;
}

double HeardTone::LengthCounts(int sampleRateHz) const {
    return soundingSamples * timerHz / sampleRateHz;
}

std::vector<HeardPhrase> ReadPhrases(std::span<const std::int16_t> samples, int sampleRateHz,
                                     std::int16_t amplitude, double breakSamples) {
    const WaveAnalysis wave(samples, amplitude);
    const double countsPerSample = timerHz / sampleRateHz;
    const std::vector<double>& allEdges = wave.Edges();
    const std::vector<int>& allLevels = wave.EdgeLevels();
    const std::vector<SoundRun>& runs = wave.Runs();
    const auto levelAt = [&](double position) {
        const auto index = static_cast<std::size_t>(std::floor(position));
        return samples[std::min(index, samples.size() - 1)] > 0 ? 1 : -1;
    };

    std::vector<HeardPhrase> phrases;
    std::size_t e = 0;
    std::size_t r = 0;
    while (r < runs.size()) {
        HeardPhrase phrase;
        std::vector<Piece> pieces;
        std::vector<Edge> edges;
        double offset = runs[r].startSample;
        int level = levelAt(runs[r].startSample);
        // The phrase starts with a tone's first half period.
        edges.push_back({0, level, false});
        do {
            const SoundRun& run = runs[r];
            if (!pieces.empty()) {
                const double gap = run.startSample - pieces.back().end;
                phrase.gapSamples.push_back(gap);
                offset += gap;
                const int startLevel = levelAt(run.startSample);
                if (startLevel != level) {
                    edges.push_back({run.startSample - offset, startLevel, true});
                    level = startLevel;
                }
            }
            pieces.push_back({run.startSample, offset, run.endSample});
            while (e < allEdges.size() && allEdges[e] <= run.startSample) {
                ++e;
            }
            for (; e < allEdges.size() && allEdges[e] < run.endSample; ++e) {
                edges.push_back({allEdges[e] - offset, allLevels[e], false});
                level = allLevels[e];
            }
            ++r;
        } while (r < runs.size() && runs[r].startSample - runs[r - 1].endSample < breakSamples);

        const double length = pieces.back().end - pieces.back().offset;
        const std::vector<SoundingTone> tones = ReadTones(edges, length, countsPerSample);
        // Back from sounding time to the samples: a tone starts in the piece where it sounds
        // first and ends in the piece where it sounds last.
        const auto toSamples = [&pieces](double at, bool isStart) {
            for (const Piece& piece : pieces) {
                const double pieceEnd = piece.end - piece.offset;
                if (isStart ? at < pieceEnd : at <= pieceEnd) {
                    return at + piece.offset;
                }
            }
            return pieces.back().end;
        };
        // A change placed from the new tone's half period may lie a count or so off the end
        // of a piece; that much does not make the tone sound in the next piece.
        const double margin = sameToneCounts / countsPerSample;
        const auto pieceCount = [&pieces, margin](double from, double to) {
            int count = 0;
            for (const Piece& piece : pieces) {
                count += piece.start - piece.offset < to - margin &&
                                 piece.end - piece.offset > from + margin
                             ? 1
                             : 0;
            }
            return std::max(count, 1);
        };
        for (const SoundingTone& tone : tones) {
            phrase.tones.push_back({toSamples(tone.start, true), toSamples(tone.end, false),
                                    tone.end - tone.start, tone.divisor,
                                    pieceCount(tone.start, tone.end), tone.cut});
        }
        phrases.push_back(std::move(phrase));
    }
    return phrases;
}

}  // namespace noughts::testing
