// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/sound/heard_tones.hpp"
#include "tests/sound/monitor_recording.hpp"

namespace noughts::testing {

// Keeps what a failed check of the sound heard, for reading after the run: the recording as a
// WAV file and, beside it, a text of the phrases read from it (every tone's place, length and
// divisor, every stretch of sound inside a phrase, so where its silences lie, and when the
// chunks of samples around them arrived). The files go into the folder
// NOUGHTS_SOUND_EVIDENCE names, or the system's temporary folder, named after the test.
// Returns a line that names them, for the failure's message.
std::string KeepRecording(const std::string& testName, const Recording& recording,
                          const std::vector<HeardPhrase>& phrases, std::int16_t amplitude);

}  // namespace noughts::testing
