// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/standard_output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace noughts {

int PrintAndCloseStandardOutput(std::string_view text) {
    bool failed = false;
    int error = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
        failed = true;
        error = errno;
    }
    // The text usually waits in the stream's buffer until the close writes it.
    if (std::fclose(stdout) != 0 && !failed) {
        failed = true;
        error = errno;
    }
    if (!failed) {
        return 0;
    }
    if (error != 0) {
        std::fprintf(stderr, "noughts: write error: %s\n", std::strerror(error));
    } else {
        std::fputs("noughts: write error\n", stderr);
    }
    return 1;
}

}  // namespace noughts
