// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace noughts {

// Makes descriptors 0, 1 and 2 valid: each one that is closed gets /dev/null. Called before
// the program opens anything, so that nothing it opens later lands on one of them and is
// then taken for standard input, output or error (a wake-up pipe on descriptor 2 would be
// replaced when standard error is sent away).
void OpenStandardDescriptors();

}  // namespace noughts
