// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace noughts {

// Ends the process by `signalNumber`, as its default action does, so that the parent sees the
// true cause. Call once everything is given back.
[[noreturn]] void EndBySignal(int signalNumber);

}  // namespace noughts
