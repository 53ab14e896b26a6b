// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string_view>

namespace noughts {

// Writes `text` to standard output and closes it, so that an error of the last write (a full
// disk, a closed pipe) is seen too. Returns the exit status: 0, or 1 after a message on
// standard error when the text did not get out whole.
int PrintAndCloseStandardOutput(std::string_view text);

}  // namespace noughts
