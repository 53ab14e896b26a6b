// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/sound/game_phrases.hpp"
#include "tests/sound/heard_tones.hpp"

namespace noughts::testing {

// Checks the tones heard in `phrases`, all phrases one after the other, against the phrases
// queued, `expected`: the tones of each played back to back, the phrases one after the other
// with silences between them (or none, when one phrase follows another at once).
//
// Each queued tone is paired, in order, with a heard tone of its pitch. A tone is heard well
// when it has its pair, sounds whole (no silence inside it or between it and a tone of its own
// phrase, nothing cut) and lasts exactly as long as it was queued for. A sound server or an
// audio thread put aside on a busy machine stalls the output now and then, which leaves
// silences, drops samples and spoils the tones around, as many as the load makes: the
// benchmark measures that, and a test must not fail on it. What the speaker renders has no
// silence inside a phrase (its own tests read its samples exactly), so a silence or a cut wave
// inside a phrase is the output's. The check therefore passes when
// - every tone not heard well is spoilt where the output stalled: touched by a silence or a
//   cut, or next to a tone of its phrase that is (a cut moves the change between the two, and
//   can read as a short tone never queued), or lost between two heard neighbours of its phrase
//   with a silence or a cut between them; and every heard tone that pairs with none is
//   touched by a silence or a cut, or next to a tone that is;
// - at least half the tones are heard well, and every kind of tone (its divisor and length)
//   that was queued at least three times at least once, since a fault of the sound path shows
//   in every tone of its kind.
// The tones spoilt and the silences are reported in the test's output.
::testing::AssertionResult TonesHeardAsQueued(
    const std::vector<HeardPhrase>& phrases, const std::vector<std::vector<ExpectedTone>>& expected,
    int sampleRateHz);

}  // namespace noughts::testing
