// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace noughts::bench {

// The SDL speaker's reaction times on SDL's disk driver, which plays at a real device's pace:
// how much of a long tone still sounds after Stop (sdl-stop-tail), and how late the first
// sample of a tone comes when the tone opens the device closed for quiet again
// (sdl-reopen-start). Prints one line each. Returns the number of failures.
int MeasureSdlSpeakerTiming();

}  // namespace noughts::bench
