// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <vector>

#include "console/audio/sound_scheduler.hpp"
#include "console/pit_time.hpp"

namespace noughts {

// How the page's scheduler places its blocks for the speaker's worklet (web/speaker-worklet.js),
// which plays a block as soon as it comes to an empty queue and every later one against the
// one before, on the audio thread. The worklet tells the page how far behind the scheduler's
// frames it plays, and the page's audio clock counts that in, so the scheduler's frames are
// those heard.
//
// - No lead: a phrase starts where the audio clock stands, and the worklet plays it at once.
//   The console hands every tone over while the tone before still sounds, which is what keeps
//   a phrase whole, not a lead.
// - A block up to 20 ms behind the audio clock still follows the one before: the worklet plays
//   it at once if its queue has run dry, and back to back if it has not. The main thread reads
//   a clock that moves by a whole callback of the audio thread at a time (10 ms and more), so
//   the second tone of the computer's pair, handed over with the first, often finds it past
//   the end of the first (5 ms); moved to the clock, it would leave a gap in the pair. Only
//   farther behind does the scheduler take the sound for ended and start afresh.
// - The join and the finish as for scheduled blocks: the finish no longer has to come before
//   the last samples are played, as every block carries its tail (WorkletTail).
inline constexpr SoundScheduler::Timing workletTiming{
    .leadTime = PitDuration{0},
    .minimumLead = PitDuration{-pitFrequencyHz * 20 / 1000},
    .joinGap = SoundScheduler::scheduledTiming.joinGap,
    .finishDelay = SoundScheduler::scheduledTiming.finishDelay,
};

// The samples that the scheduler's Finish would render now: the sample across the end of the
// sound queued so far, partly sound and partly silence. The worklet plays them after a block
// when nothing follows it, so the phrase ends exactly on time with no lead, however late the
// finish comes; a block that does follow takes their place. The scheduler is left as it was.
inline std::vector<std::int16_t> WorkletTail(const SoundScheduler& scheduler,
                                             std::int64_t currentFrame) {
    SoundScheduler probe = scheduler;
    const SoundScheduler::Block rest = probe.Finish(currentFrame);
    return {rest.samples.begin(), rest.samples.end()};
}

}  // namespace noughts
