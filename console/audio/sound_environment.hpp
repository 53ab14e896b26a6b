// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <optional>
#include <string>

namespace noughts {

// What the environment says of the sound servers and drivers, read the way their own client
// libraries read it: a variable set but empty counts as unset.

// The value of the environment variable `name`, unless it is unset or empty.
std::optional<std::string> EnvironmentSetting(const char* name);
// True where the user has chosen one of SDL's audio drivers (SDL_AUDIODRIVER).
bool SdlDriverChosen();
// True where `path` names a Unix socket: a sound server's, as it leaves it in its runtime
// folder.
bool SocketAt(const std::string& path);

}  // namespace noughts
