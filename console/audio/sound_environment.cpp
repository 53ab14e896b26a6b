// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/audio/sound_environment.hpp"

#include <sys/stat.h>

#include <cstdlib>

namespace noughts {

std::optional<std::string> EnvironmentSetting(const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset, so PreferPipeWire can read name.front() without a check.
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

bool SdlDriverChosen() {
    return EnvironmentSetting("SDL_AUDIODRIVER").has_value();
}

bool SocketAt(const std::string& path) {
    struct stat status {};
    // stat follows symbolic links, so a link to a socket counts; a missing path gives false.
    return stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace noughts
