// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/sound/tone_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <utility>

namespace noughts::testing {

namespace {

// A tone with a single whole half period shows its divisor only to a count, and its change
// from the tone before to that count (0.84 us).
constexpr double lengthToleranceCounts = 1.05;
constexpr std::int32_t divisorTolerance = 1;

struct Heard {
    HeardTone tone;
    long queued = -1;  // the queued tone paired with it
};

bool SamePitch(const HeardTone& heard, const ExpectedTone& expected) {
    return heard.divisor != 0 && std::abs(heard.divisor - expected.divisor) <= divisorTolerance;
}

// For each queued tone, the index of the heard tone paired with it, or -1: the pairing in
// order that pairs the most tones.
std::vector<long> Pair(const std::vector<Heard>& heard, const std::vector<ExpectedTone>& queued) {
    const std::size_t n = heard.size();
    const std::size_t m = queued.size();
    // paired[i][j]: the most pairs between the first i heard and the first j queued tones.
    std::vector<std::vector<int>> paired(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            paired[i][j] = std::max(paired[i - 1][j], paired[i][j - 1]);
            if (SamePitch(heard[i - 1].tone, queued[j - 1])) {
                paired[i][j] = std::max(paired[i][j], paired[i - 1][j - 1] + 1);
            }
        }
    }
    std::vector<long> pairs(m, -1);
    std::size_t i = n;
    std::size_t j = m;
    while (i > 0 && j > 0) {
        if (SamePitch(heard[i - 1].tone, queued[j - 1]) &&
            paired[i][j] == paired[i - 1][j - 1] + 1) {
            pairs[j - 1] = static_cast<long>(i - 1);
            --i;
            --j;
        } else if (paired[i][j] == paired[i - 1][j]) {
            --i;
        } else {
            --j;
        }
    }
    return pairs;
}

}  // namespace

::testing::AssertionResult TonesHeardAsQueued(
    const std::vector<HeardPhrase>& phrases,
    const std::vector<std::vector<ExpectedTone>>& queuedPhrases, int sampleRateHz) {
    std::vector<Heard> heard;
    std::size_t silences = 0;
    for (const HeardPhrase& phrase : phrases) {
        silences += phrase.gapSamples.size();
        for (const HeardTone& tone : phrase.tones) {
            heard.push_back({tone});
        }
    }
    std::vector<ExpectedTone> expected;
    std::vector<std::size_t> phraseOf;
    for (std::size_t p = 0; p < queuedPhrases.size(); ++p) {
        expected.insert(expected.end(), queuedPhrases[p].begin(), queuedPhrases[p].end());
        phraseOf.insert(phraseOf.end(), queuedPhrases[p].size(), p);
    }
    const std::vector<long> pairs = Pair(heard, expected);
    for (std::size_t j = 0; j < pairs.size(); ++j) {
        if (pairs[j] >= 0) {
            heard[static_cast<std::size_t>(pairs[j])].queued = static_cast<long>(j);
        }
    }
    // A silence between two heard tones spoils both, unless it lies between two phrases.
    const auto stalledBetween = [&](std::size_t a, std::size_t b) {
        if (heard[b].tone.startSample <= heard[a].tone.endSample) {
            return false;
        }
        return heard[a].queued < 0 || heard[b].queued < 0 ||
               phraseOf[static_cast<std::size_t>(heard[a].queued)] ==
                   phraseOf[static_cast<std::size_t>(heard[b].queued)];
    };

    // Whether heard tones `a` and `b`, next to each other, belong to one phrase.
    const auto samePhrase = [&](std::size_t a, std::size_t b) {
        return heard[a].queued < 0 || heard[b].queued < 0 ||
               phraseOf[static_cast<std::size_t>(heard[a].queued)] ==
                   phraseOf[static_cast<std::size_t>(heard[b].queued)];
    };
    // Whether heard tone `m` shows a stall of its own: a silence inside it or part of its
    // wave gone. A neighbour's cut also moves the change between the two, and a cut can read
    // as a short tone that was never queued.
    const auto damaged = [&](std::size_t m) {
        return heard[m].tone.pieces > 1 || heard[m].tone.cut;
    };
    const auto disturbs = [&](std::size_t k, std::size_t m) {
        return stalledBetween(std::min(k, m), std::max(k, m)) ||
               (samePhrase(k, m) && (damaged(m) || heard[m].queued < 0));
    };
    // Whether the output stalled at heard tone `k`: a silence inside it or next to it within
    // its phrase, part of its wave gone, or a neighbour in its phrase damaged so.
    const auto stalledAt = [&](std::size_t k) {
        return damaged(k) || (k > 0 && disturbs(k, k - 1)) ||
               (k + 1 < heard.size() && disturbs(k, k + 1));
    };

    std::ostringstream spoilt;  // by a stall
    std::ostringstream wrong;   // with no stall to explain it
    std::size_t wellCount = 0;
    std::size_t spoiltCount = 0;
    std::size_t wrongCount = 0;
    // Per kind of tone: how often queued, how often heard well.
    std::map<std::pair<std::int32_t, std::int64_t>, std::pair<int, int>> kinds;
    for (std::size_t j = 0; j < expected.size(); ++j) {
        auto& kind = kinds[{expected[j].divisor, expected[j].lengthCounts}];
        ++kind.first;
        std::ostringstream what;
        what << " tone " << j << " (divisor " << expected[j].divisor << ")";
        bool stalled = false;
        if (pairs[j] < 0) {
            // Lost inside its phrase where the output stalled: its neighbours are heard, with a
            // silence or a cut between them.
            const bool inside = j > 0 && j + 1 < expected.size() &&
                                phraseOf[j - 1] == phraseOf[j] && phraseOf[j + 1] == phraseOf[j];
            if (inside && pairs[j - 1] >= 0 && pairs[j + 1] >= 0) {
                const auto before = static_cast<std::size_t>(pairs[j - 1]);
                const auto after = static_cast<std::size_t>(pairs[j + 1]);
                stalled = heard[after].tone.startSample > heard[before].tone.endSample ||
                          heard[before].tone.cut || heard[after].tone.cut ||
                          heard[before].tone.pieces > 1 || heard[after].tone.pieces > 1;
            }
            what << " not heard;";
        } else {
            const auto k = static_cast<std::size_t>(pairs[j]);
            const double lengthCounts = heard[k].tone.LengthCounts(sampleRateHz);
            stalled = stalledAt(k);
            if (!stalled &&
                std::abs(lengthCounts - static_cast<double>(expected[j].lengthCounts)) <=
                    lengthToleranceCounts) {
                ++wellCount;
                ++kind.second;
                continue;
            }
            what << " lasts " << lengthCounts << " counts of " << expected[j].lengthCounts << ";";
        }
        (stalled ? spoilt : wrong) << what.str();
        ++(stalled ? spoiltCount : wrongCount);
    }
    for (std::size_t k = 0; k < heard.size(); ++k) {
        if (heard[k].queued < 0) {
            std::ostringstream what;
            what << " a tone of divisor " << heard[k].tone.divisor << " heard but not queued;";
            (stalledAt(k) ? spoilt : wrong) << what.str();
            ++(stalledAt(k) ? spoiltCount : wrongCount);
        }
    }

    std::ostringstream report;
    report << expected.size() << " tones queued, " << heard.size() << " heard in " << phrases.size()
           << " phrases with " << silences << " silences inside them; " << wellCount
           << " heard well; spoilt where the output stalled:" << spoilt.str()
           << " wrong:" << wrong.str();
    if (wrongCount > 0) {
        return ::testing::AssertionFailure() << report.str();
    }
    // A fault that leaves a silence at every tone would pass for stalls otherwise.
    if (2 * wellCount < expected.size()) {
        return ::testing::AssertionFailure() << report.str() << " too few heard well";
    }
    for (const auto& [kind, counts] : kinds) {
        if (counts.first >= 3 && counts.second == 0) {
            return ::testing::AssertionFailure()
                   << report.str() << " the tone of divisor " << kind.first << " for "
                   << kind.second << " counts is never heard well in " << counts.first << " times";
        }
    }
    if (spoiltCount > 0) {
        std::cout << "note: the output stalled: " << report.str() << "\n";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace noughts::testing
