// SPDX-License-Identifier: GPL-2.0-or-later

// The window's failures to start, which need no display. The window itself is tested end to
// end under Xvfb (tests/window).
#include "console/window/window_platform.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace noughts {
namespace {

std::string StartError(const char* fontPath) {
    try {
        WindowPlatform platform{SoundOutput::speaker, fontPath};
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

TEST(WindowPlatform, AMissingFontEndsTheStartWithItsReasonBeforeAnyWindow) {
    EXPECT_EQ(StartError("/nonexistent/default8x16.psf.gz"),
              "cannot use the console font /nonexistent/default8x16.psf.gz: No such file or "
              "directory (it comes with the console-data package)");
}

TEST(WindowPlatform, WithoutADisplayTheStartFailsWithSdlsReason) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("DISPLAY");
    const std::string error = StartError(consoleFontPath);
    EXPECT_EQ(error.rfind("cannot open a window: ", 0), 0u) << error;
}

}  // namespace
}  // namespace noughts
