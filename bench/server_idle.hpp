// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <string>

namespace noughts::bench {

// What a private sound server itself uses while the game waits at a prompt after a sound,
// next to the same server with no client: its processor time and wake-ups per minute, over
// `span` each, on PulseAudio and on PipeWire (its daemon, pulse server and session manager).
// Prints one line per server and notes on standard error. Returns the number of failures.
int MeasureServerIdle(const std::string& game, std::chrono::milliseconds span);

}  // namespace noughts::bench
